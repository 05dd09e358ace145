// The troop command window's numbered button: its count is drawn in the
// game's regular 14-pixel font, so this part stays with the game.
#include "game/data/game.h"
#include "game/shell/bitmapbutton.h"

#include <cstdio>
#include <cstring>

namespace {

// The game's shared 14-pixel regular font.
constexpr int kFont14Regular = 6;

}  // namespace

ButtonFaces VNQCCommandButton24x24::facesFor(int i)
{
    return stripColumn("Q3-com_btn.bmp", 24, 24, 24 * i, 0, 24, 48);
}

VNQCCommandButton24x24::VNQCCommandButton24x24(ktCWindow* parent, int index, int id, int x, int y)
    : VNQCBitmapButton(parent, id, x, y, facesFor(index))
{
}

void VNQCCommandButton24x24::onDrawItem(DRAWITEMSTRUCT* item)
{
    VNQCBitmapButton::onDrawItem(item);
    if (!item || showCount != 1) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    const int length = static_cast<int>(std::strlen(text));
    const int w = 7 * length;
    const int c = (24 - w) / 2;
    HDC dc = item->hDC;
    VNQCGame* game = theGame();
    HGDIOBJ oldFont = game && game->font(kFont14Regular) ? SelectObject(dc, game->font(kFont14Regular)) : nullptr;
    COLORREF oldColour = SetTextColor(dc, PALETTERGB(0, 0, 0));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    // A black outline around the white number.
    const RECT outline[4] = {{c - 1, 4, c + w - 1, 18}, {c + 1, 4, c + w - 1, 18}, {c - 1, 6, c + w - 1, 18},
                             {c + 1, 6, c + w - 1, 18}};
    for (RECT r : outline) DrawTextA(dc, text, length, &r, DT_LEFT | DT_NOPREFIX);
    SetTextColor(dc, PALETTERGB(255, 255, 255));
    RECT face{c, 5, c + w, 19};
    DrawTextA(dc, text, length, &face, DT_LEFT | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    if (oldFont) SelectObject(dc, oldFont);
}
