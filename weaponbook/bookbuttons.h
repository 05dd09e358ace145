// The encyclopedia's picture buttons carry their labels: the game's faces
// with the text written over them in the encyclopedia's fonts.
#pragma once

#include "game/shell/bitmapbutton.h"
#include "weaponbook/bookdata.h"

#include <string>

template <class Button>
class VNQCBookButton : public Button {
public:
    VNQCBookButton(ktCWindow* parent, int index, int id, int x, int y, const char* label, bool small = false)
        : Button(parent, index, id, x, y), label_(label), small_(small)
    {
    }
    void onDrawItem(DRAWITEMSTRUCT* item) override
    {
        Button::onDrawItem(item);
        if (!item) return;
        const VNQCWeaponBookData* book = theBook();
        drawButtonLabel(item, label_.c_str(), this->latched(),
                        book ? (small_ ? book->smallFont() : book->mediumFont()) : nullptr);
    }

private:
    std::string label_;
    bool small_;
};
