// A picture button whose strip cell carries no text: the button draws its
// caption over the face, grey while disabled and one pixel lower while
// pressed or latched.
#pragma once

#include "game/shell/bitmapbutton.h"

#include <windows.h>

#include <cstring>

HFONT captionButtonFont();
void drawButtonCaption(DRAWITEMSTRUCT* item, const char* caption, bool down);

template <typename Button>
class VNQCCaptioned : public Button {
public:
    VNQCCaptioned(ktCWindow* parent, int index, int id, int x, int y, const char* caption)
        : Button(parent, index, id, x, y), caption_(caption)
    {
    }
    void onDrawItem(DRAWITEMSTRUCT* item) override
    {
        Button::onDrawItem(item);
        drawButtonCaption(item, caption_, this->latched() || (item->itemState & ODS_SELECTED));
    }
    const char* caption() const { return caption_; }

private:
    const char* caption_;
};
