// Picture buttons of the setup dialogs that carry their label: the face
// comes from the button's strip, the text is written over it (white;
// yellow while the button is latched, as the chosen pack or sort column).
#pragma once

#include "game/data/game.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/imagebuttons.h"

#include <string>

namespace editorbuttons {

inline void drawLabel(DRAWITEMSTRUCT* item, const std::string& label, bool latched)
{
    VNQCGame* game = theGame();
    drawButtonLabel(item, label.c_str(), latched, game ? game->font(8) : nullptr);
}

}  // namespace editorbuttons

// A picture button of the plain strips (the column heads, the merge
// buttons) with its label.
template <class Button>
class VNQCLabelledButton : public Button {
public:
    VNQCLabelledButton(ktCWindow* parent, int index, int id, int x, int y, const char* label)
        : Button(parent, index, id, x, y), label_(label)
    {
    }
    void onDrawItem(DRAWITEMSTRUCT* item) override
    {
        Button::onDrawItem(item);
        editorbuttons::drawLabel(item, label_, this->latched());
    }

private:
    std::string label_;
};

// A button of "change_btn.bmp" with its label.
class VNQCLabelledChangeButton : public VNQCChangeButton {
public:
    VNQCLabelledChangeButton(ktCWindow* parent, int index, int id, int x, int y, const char* label)
        : VNQCChangeButton(parent, index, id, x, y), label_(label)
    {
    }
    void onDrawItem(DRAWITEMSTRUCT* item) override
    {
        VNQCChangeButton::onDrawItem(item);
        editorbuttons::drawLabel(item, label_, latched);
    }

private:
    std::string label_;
};
