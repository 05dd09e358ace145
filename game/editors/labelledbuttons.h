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
    HDC dc = item->hDC;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    const COLORREF colour = disabled ? RGB(150, 150, 150) : latched ? RGB(255, 255, 0) : RGB(255, 255, 255);
    const COLORREF oldColour = SetTextColor(dc, 0x02000000 | colour);
    HGDIOBJ oldFont = game ? SelectObject(dc, game->font(8)) : nullptr;
    RECT r = item->rcItem;
    if (item->itemState & ODS_SELECTED) OffsetRect(&r, 1, 1);
    DrawTextA(dc, label.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont) SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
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
