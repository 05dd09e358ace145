/*
 * Builds the pictures of owner-drawn buttons in three ways. The hex tile renders its face once in
 * the constructor, from the running game's data, and does not follow later changes. The backed
 * button assembles owner background and colour-keyed face in its own bitmap at each draw, then
 * copies the result out. The five-state button keeps no picture of its own: the item state picks
 * an offset pair, which moves the item rectangle to the matching cell of a larger bitmap.
 */
#include "game/shell/imagebuttons.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/game.h"
#include "game/mapview/tilesheets.h"
#include "game/shell/sharedbitmaps.h"

#include <utility>

namespace {

constexpr COLORREF kMagenta = PALETTERGB(255, 0, 255);

}  // namespace

HexPicture hexPictureAt(const VNQCGame& game, int column, int row)
{
    HexPicture picture;
    const HexCell& cell = std::as_const(game).hexCell(column, row);
    picture.terrainType = cell.terrainType;
    // The low six bits are the shape and the bits above them the class: 0x45 gives shape 5, class
    // 1.
    picture.riverShape = cell.river & 0x3F;
    picture.riverClass = cell.river >> 6;
    picture.graphic = cell.graphic;
    // On a hex without a facility these fields keep the defaults of HexPicture.
    if (const FacilityRecord* facility = game.facilityAt(column, row)) {
        picture.hasFacility = true;
        picture.facilityOwner = facility->owner;
        picture.facilityState = facility->state;
        picture.facilityDirection = facility->directionOrCountdown;
    }
    return picture;
}

VNQCTileImage32::VNQCTileImage32(ktCWindow* parentWindow, int controlId, int atX, int atY, int column, int row)
    : ktCButton(parentWindow, controlId, BS_OWNERDRAW | WS_TABSTOP)
{
    createAt({atX, atY, 32, 32});
    HDC controlDc = GetDC(hwnd);
    normalFace = std::make_unique<ktCBitmap>(controlDc, 32, 32);
    ReleaseDC(hwnd, controlDc);
    {
        // The inner scope ends the memory DC before the button draws, because GDI lets a bitmap be
        // selected into only one DC at a time.
        ktCMemoryDC dc(nullptr);
        dc.select(normalFace->handle());
        RECT all{0, 0, 32, 32};
        // This black stays as the picture when there is no game, no tile sheets or the hex is off
        // the map.
        FillRect(dc.hdc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        VNQCGame* game = theGame();
        if (game && game->hasTileSheets() && game->isOnMap(column, row)) {
            try {
                game->tileSheets().drawHexPicture32(dc, 0, 0, hexPictureAt(*game, column, row));
            } catch (ktCError* e) {
                // A sheet that cannot be read leaves the picture black.
                delete e;
            }
        }
    }
    faceRect = {0, 0, 32, 32};
    EnableWindow(hwnd, FALSE);
}

VNQCBackedBitmapButton::VNQCBackedBitmapButton(ktCWindow* parentWindow, int controlId, int atX, int atY, int width,
                                               int height, ktCBitmap* ownerBackground)
    : VNQCBitmapButton(parentWindow, controlId, atX, atY, width, height),
      backgroundRect{atX, atY, atX + width, atY + height},
      background(ownerBackground)
{
    // The window's DC sets the colour format; a bitmap compatible with a fresh memory DC would be
    // monochrome.
    HDC screen = GetDC(hwnd);
    composeBitmap.createCompatible(screen, width, height);
    ReleaseDC(hwnd, screen);
}

void VNQCBackedBitmapButton::onDrawItem(DRAWITEMSTRUCT* item)
{
    if (!item) return;
    // Background and face are put together off the screen and copied in one
    // block, so the button never shows the background alone.
    ktCMemoryDC compose(item->hDC);
    compose.select(composeBitmap.handle());
    if (background && background->handle()) compose.drawBitmap(0, 0, background->handle(), backgroundRect);
    // A skip request leaves the face out of one drawing and counts only after an earlier one; it
    // is cleared below either way.
    if (!(skipNextDraw && composedOnce)) {
        if (const ktCBitmap* face = faceFor(item->itemState)) {
            compose.drawBitmapTransparent(0, 0, face->handle(), faceRect, kMagenta);
        }
    }
    BitBlt(item->hDC, 0, 0, item->rcItem.right, item->rcItem.bottom, compose.hdc, 0, 0, SRCCOPY);
    skipNextDraw = false;
    composedOnce = true;
}

// The index is ignored, so every button of this class gets the same cells.
ButtonFaces VNQCEventBackedButton88x24::facesFor(int)
{
    return stripColumn("event.bmp", 88, 24, 768, 0, 48, 0, 24, false, true);
}

VNQCEventBackedButton88x24::VNQCEventBackedButton88x24(ktCWindow* parentWindow, int index, int controlId, int atX,
                                                       int atY, ktCBitmap* ownerBackground)
    : VNQCBackedBitmapButton(parentWindow, controlId, atX, atY, 88, 24, ownerBackground)
{
    loadFaces(facesFor(index));
}

VNQCFiveStateButton::VNQCFiveStateButton(ktCWindow* parentWindow, int controlId, int atX, int atY, int width,
                                         int height)
    : ktCControl("Button", parentWindow, controlId, BS_OWNERDRAW | WS_TABSTOP)
{
    createAt({atX, atY, width, height});
}

// Adds to the present offsets, so repeated calls accumulate and the base values must be set first.
void VNQCFiveStateButton::offsetRows(int value)
{
    for (int& offset : rowOffsets) offset += value;
}

void VNQCFiveStateButton::offsetColumns(int value)
{
    for (int& offset : columnOffsets) offset += value;
}

int VNQCFiveStateButton::stateFor(UINT itemState) const
{
    // The order decides: a latched button looks pressed even when disabled, and a disabled one
    // that keeps its normal look can still show the focus cell.
    if ((itemState & ODS_SELECTED) || latched) return StatePressed;
    if (!keepNormalWhenDisabled && (itemState & ODS_DISABLED)) return StateDisabled;
    if (!noFocusImage && (itemState & ODS_FOCUS)) return StateFocus;
    return StateNormal;
}

void VNQCFiveStateButton::onDrawItem(DRAWITEMSTRUCT* item)
{
    if (!item || !bitmap || !bitmap->handle()) return;
    const int state = stateFor(item->itemState);
    RECT source = item->rcItem;
    // For change button 1 with focus, {0, 0, 72, 24} moves by (688, 328) to {688, 328, 760, 352}.
    OffsetRect(&source, columnOffsets[state], rowOffsets[state]);
    ktCDC dc(item->hDC);
    dc.drawBitmap(item->rcItem.left, item->rcItem.top, bitmap->handle(), source);
}

VNQCChangeButton::VNQCChangeButton(ktCWindow* parentWindow, int index, int controlId, int atX, int atY)
    : VNQCFiveStateButton(parentWindow, controlId, atX, atY, 72, 24)
{
    bitmap = acquireSharedBitmap(SharedChangeBtn);
    // Indexed by FiveState; pressed and spare share row 48.
    const int rows[5] = {0, 24, 48, 48, 72};
    for (int s = 0; s < 5; ++s) rowOffsets[s] = rows[s];
    offsetRows(304);
    offsetColumns(616 + 72 * index);
    focusOnHover = 1;
}

VNQCChangeButton::~VNQCChangeButton()
{
    // Balances the constructor's acquire; the bitmap belongs to the shared cache and must not be
    // deleted here.
    releaseSharedBitmap(SharedChangeBtn);
}
