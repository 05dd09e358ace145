/*
 * Holds the view of the hex map (origin, rectangle, night flag) and paints the layers that depend
 * on it. The painters take a hex's pixel position from their caller, choose a cell of a sheet by
 * hex size, owner and type, and hand it to VNQCMapView::blit. That goes through blitClippedToBack,
 * which writes through an active back painter or else issues a DirectDraw blit. The visual-map
 * picture takes another path: it is rendered with GDI into its own off-screen surface, again
 * whenever the origin changes. Game state is fetched through theGame() on each call, and a missing
 * game gives a neutral result.
 */
#include "game/mapview/mapview.h"

#include "framework/directdraw.h"
#include "framework/error.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/mapview/mapbackpainter.h"
#include "game/mapview/mapsurfaces.h"

#include <algorithm>
#include <utility>

namespace {

// A plain pointer that is not owned here; whoever sets it must clear it when the view goes.
VNQCMapView* currentView = nullptr;

constexpr DWORD kKeyedBlit = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT;
constexpr DWORD kPlainBlit = DDBLTFAST_WAIT;

// The visual-map symbol column of a facility type on surface 12; -1 none.
int symbolColumn(int type)
{
    // Types 31 to 36 take columns 0 to 5 in order; the rest follow the sheet's own order, so 39
    // gives 6 but 37 gives 8. Type 49 has no entry because drawHexSymbols draws it from another
    // sheet.
    if (type >= 31 && type <= 36) return type - 31;
    switch (type) {
    case 37: return 8;
    case 38: return 9;
    case 39: return 6;
    case 40: return 7;
    case 41: return 10;
    case 42: return 14;
    case 43: return 18;
    case 44: return 15;
    case 45: return 13;
    case 46: return 12;
    case 47: return 16;
    case 48: return 17;
    default: return -1;
    }
}

constexpr int kPillboxType = 50;
constexpr int kOverlayTerrainType = 53;
constexpr int kDirectedSymbolType = 49;

}  // namespace

VNQCMapView* theMapView()
{
    return currentView;
}

void setTheMapView(VNQCMapView* view)
{
    currentView = view;
}

// The corner (x, y) and the source rectangle are clipped together, so a cell cut by the view's
// edge still shows the right part of its picture. A null source or a display without screens draws
// nothing.
void blitClippedToBack(ktCDirectDraw& display, ktCSurface* source, int x, int y, RECT src, int viewRight,
                       int viewBottom, bool keyed)
{
    if (!source || display.screens().empty()) return;
    // Never past the source either: a placeholder may be smaller than the
    // sheet it stands for.
    src.right = std::min<LONG>(src.right, source->width);
    src.bottom = std::min<LONG>(src.bottom, source->height);
    if (!clipCopyToView(x, y, src, viewRight, viewBottom)) return;
    // While a painter is active for this display the cell is copied by it, without a blit. If it
    // declines the copy, the code falls through to the blit below.
    if (VNQCBackPainter* painter = VNQCBackPainter::activeFor(display)) {
        if (painter->copy(*source, x, y, src, keyed)) return;
        painter->release();  // a blit needs the surfaces unlocked
    }
    try {
        display.screens().front()->drawSurface(POINT{x, y}, *source, src, keyed ? kKeyedBlit : kPlainBlit);
    } catch (ktCError* e) {
        delete e;  // the cell stays unpainted; the next drawing tries again
    }
}

VNQCMapView::VNQCMapView(ktCDirectDraw* manager) : display(manager) {}

int VNQCMapView::hexSize() const
{
    VNQCGame* game = theGame();
    return hexPixelSize(game ? game->hexSizeCode() : 0);
}

ViewGeometry VNQCMapView::geometry() const
{
    return ViewGeometry{hexSize(), originCol, originRow, viewRect.right - viewRect.left, viewRect.bottom - viewRect.top};
}

// The new origin is stored before the picture is drawn, because drawPicture reads it from the
// fields. Nothing is clamped here: centerOnHex passes raw values and updateScrollBars corrects
// them, and a map smaller than the view has a negative origin.
void VNQCMapView::setOrigin(int col, int row)
{
    const bool changed = col != originCol || row != originRow;
    originCol = col;
    originRow = row;
    VNQCGame* game = theGame();
    if (changed && game && game->visualMapFlag() && hasPicture()) drawPicture();
}

SIZE VNQCMapView::getMapPixelSize() const
{
    VNQCGame* game = theGame();
    if (!game) return SIZE{0, 0};
    return mapPixelSize(hexSize(), game->mapWidth(), game->mapHeight());
}

// With the rule on, doubt counts as fog: a viewing country outside 0-7 or missing sighting layers
// hide the hex. Otherwise one sighting on a layer of the scouting mask is enough to clear it.
bool VNQCMapView::isFogged(int col, int row) const
{
    VNQCGame* game = theGame();
    if (!game || !game->rule(RuleFogOfWar)) return false;
    const int viewer = game->progress().viewingCountry;
    if (viewer < 0 || viewer >= 8) return true;
    const VNQCSightingLayers* sight = game->sightingLayers();
    if (!sight) return true;
    return !sight->isSeenOnAny(viewer, col, row, game->scoutingLayerMask());
}

void VNQCMapView::blit(int x, int y, int surfaceId, RECT src) const
{
    if (!display) return;
    // The three saved-background surfaces hold copies of the back buffer, where each pixel counts,
    // so they are copied without a colour key.
    const bool keyed = surfaceId != SurfSavedBomb && surfaceId != SurfSavedAttack && surfaceId != SurfSavedMegaAttack;
    blitClippedToBack(*display, display->surface(surfaceId), x, y, src, viewRect.right, viewRect.bottom, keyed);
}

bool VNQCMapView::hasPicture() const
{
    VNQCGame* game = theGame();
    return game && game->visualMap().hasPicture();
}

// Fills only the picture surface; nothing reaches the back buffer here. Hex size, origin and view
// rectangle must be up to date before the call.
void VNQCMapView::drawPicture()
{
    VNQCGame* game = theGame();
    if (!game || !display || !hasPicture()) return;
    const VNQCDibImage* picture = game->visualMap().picture();
    const int width = viewRect.right - viewRect.left;
    const int height = viewRect.bottom - viewRect.top;
    const VNQCVisualMap::ViewCopy copy =
        game->visualMap().copyForView(hexSize(), getMapPixelSize(), originCol, originRow, SIZE{width, height});
    HDC dc = display->getSurfaceDC(SurfPicture);
    if (!dc) return;
    // Black goes down first, so that the parts of the view the picture does not cover keep nothing
    // of the previous drawing.
    if (copy.fillBlack) {
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    if (copy.any) {
        const RECT& to = copy.dest;
        const RECT& from = copy.source;
        if (copy.stretch) {
            // COLORONCOLOR drops surplus pixels instead of combining them, which suits a colour
            // picture being shrunk. The DC gets its former mode back afterwards.
            const int previous = SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, picture->memoryDC(), from.left,
                       from.top, from.right - from.left, from.bottom - from.top, SRCCOPY);
            SetStretchBltMode(dc, previous);
        } else {
            // Inside the picture at its own scale: one plain copy.
            BitBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, picture->memoryDC(), from.left,
                   from.top, SRCCOPY);
        }
    }
    // The surface cannot be blitted from while its DC is out, so every path after a successful
    // getSurfaceDC must reach this line.
    display->releaseSurfaceDC(SurfPicture, dc);
}

// Layers go down in order: frame, fog mark, then at most one symbol. A facility ends the method
// even when its type has no symbol, so the terrain symbols appear only on hexes without one.
void VNQCMapView::drawHexSymbols(int x, int y, int col, int row)
{
    VNQCGame* game = theGame();
    if (!game) return;
    const int d = hexSize();
    if (game->hexFrameFlag()) {
        // The three frame sizes are stacked in one sheet: 16 pixels at y 0, 32 at y 16, and 48 at
        // y 48 (16 + 32).
        const int m = d == 16 ? 0 : d == 32 ? 16 : 48;
        blit(x, y, SurfHexFrame, RECT{0, m, d, m + d});
    }
    // The fog mark is in column 4 by day and column 5 at night; with 32-pixel hexes that is x 128
    // or x 160.
    if (isFogged(col, row)) blit(x, y, SurfMarks, RECT{(night ? 5 : 4) * d, 0, (night ? 6 : 5) * d, d});
    auto cell = [d](int c, int r) { return RECT{c * d, r * d, c * d + d, r * d + d}; };
    if (const FacilityRecord* f = game->facilityAt(col, row)) {
        // Row 8 is the last one used, shared by every owner number from 8 up.
        const int owner = std::min<int>(f->owner, 8);
        if (f->terrainType == kDirectedSymbolType) {
            // The stored direction counts from 1 while columns count from 0; a value of 0 also
            // shows column 0 instead of going negative.
            const int column = f->directionOrCountdown ? f->directionOrCountdown - 1 : 0;
            blit(x, y, SurfSymbolsDirected, cell(column, owner));
            return;
        }
        const int column = symbolColumn(f->terrainType);
        if (column >= 0) blit(x, y, SurfSymbols, cell(column, owner));
        return;
    }
    const int terrain = game->effectiveTerrainType(col, row);
    if (terrain == kPillboxType) {
        blit(x, y, SurfSymbolsPillbox, cell(1, 0));
    } else if (terrain == kOverlayTerrainType && game->findOverlayTerrain(col, row) >= 0) {
        blit(x, y, SurfSymbolsOverlay, cell(std::as_const(*game).hexCell(col, row).graphic, 0));
    }
}

// Draws one cell per marked side: the column is the side, the row combines owner and border kind.
// Unowned hexes (territory 0) have no border.
void VNQCMapView::drawHexBorders(int x, int y, int col, int row)
{
    VNQCGame* game = theGame();
    if (!game || !game->borderFlag()) return;
    const HexCell& hex = std::as_const(*game).hexCell(col, row);
    const int owner = hex.territory;
    const int sides = game->hexOccupancy(col, row).borderMask;
    if (owner == 0 || sides == 0) return;
    const int d = hexSize();
    // Each owner has four rows, one per border kind. Owner 3 starts at row 8, so its kind 2 is row
    // 10; owners from 9 up share the band at row 32.
    const int band = 4 * (std::min(owner, 9) - 1);
    for (int side = 0; side < 6; ++side) {
        if (!(sides & (1 << side))) continue;
        // The mask keeps the kind within 0-3, so a row can't run into the next owner's band.
        const int kind = hex.borderKind(side) & 3;
        const int r = kind + band;
        blit(x, y, SurfBorders, RECT{side * d, r * d, side * d + d, r * d + d});
    }
}
