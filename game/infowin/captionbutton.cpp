/*
 * Draws a button's caption centred on one line inside the rectangle of its draw item, one pixel
 * down and right while pressed.
 */
#include "game/infowin/captionbutton.h"

#include "game/data/game.h"
#include "game/shell/windowhelpers.h"

HFONT captionButtonFont()
{
    return gameFont(8);  // the 12-pixel font
}

void drawButtonCaption(DRAWITEMSTRUCT* item, const char* caption, bool down)
{
    if (!item || !caption || !*caption) return;
    RECT r = item->rcItem;
    if (down) OffsetRect(&r, 1, 1);
    SetBkMode(item->hDC, TRANSPARENT);
    SetTextColor(item->hDC, (item->itemState & ODS_DISABLED) ? RGB(150, 150, 156) : RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(item->hDC, captionButtonFont());
    DrawTextA(item->hDC, caption, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The DC belongs to the caller, so its former font goes back in.
    SelectObject(item->hDC, old);
}
