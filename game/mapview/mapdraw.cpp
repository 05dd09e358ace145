// The drawing loop of the map: the dirty hexes of the view in a fixed layer
// order, the reuse of the back buffer after a scroll, and the label passes
// drawn after all hexes so that no neighbour covers a label.
#include "game/mapview/mapwindow.h"

#include "framework/directdraw.h"
#include "framework/error.h"
#include "game/data/game.h"
#include "game/data/vocabulary.h"
#include "game/mapview/mapbackpainter.h"
#include "game/mapview/mapsurfaces.h"
#include "game/mapview/mapview.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr int kOverlayTerrainType = 53;

}  // namespace

void VNQCMapWindow::drawMap(int alreadyLocked)
{
    VNQCGame* game = theGame();
    if (!display_ || !view_ || !game || !game->dirtyHexes()) return;
    if (!alreadyLocked) lock("drawMap");
    VNQCHexBitSet& dirty = *game->dirtyHexes();
    const int d = hexSize();
    const int rowStep = 3 * d / 4;
    const int viewWidth = viewRect_.right - viewRect_.left;
    const int viewHeight = viewRect_.bottom - viewRect_.top;
    const SIZE counts = coveringHexCounts(d, viewWidth, viewHeight);
    const int cols = counts.cx;
    const int rows = counts.cy;
    const int originCol = view_->originCol;
    const int originRow = view_->originRow;
    const int mapW = game->mapWidth();
    const int mapH = game->mapHeight();
    mayPresent_ = 0;

    if (game->visualMapFlag() && view_->hasPicture()) {
        for (int r = originRow - 1; r <= originRow + rows - 1; ++r)
            for (int c = originCol - 1; c <= originCol + cols - 1; ++c) dirty.set(c, r);
        blitToBack(0, 0, SurfPicture, RECT{0, 0, viewWidth, viewHeight});
    } else if (lastOriginCol_ != -1 && lastHexSize_ == d && (lastOriginCol_ != originCol || lastOriginRow_ != originRow)) {
        // Move what is still valid; the uncovered strips are dirty since
        // their hexes left the view.
        shiftBackBuffer((originCol - lastOriginCol_) * d, (originRow - lastOriginRow_) * rowStep, viewWidth, viewHeight);
    }

    const int y0 = (-3 * d) / 4;
    for (int r = 0; r <= originRow - 2 && r < mapH; ++r)
        for (int c = 0; c < mapW; ++c) dirty.set(c, r);
    {
        // The hexes' cells are copied with the surfaces locked for the whole
        // loop; the labels below take the back buffer's DC, so it ends first.
        VNQCBackPainter painter(*display_, directPainting_);
        for (int i = -1; i <= rows - 1; ++i) {
            const int r = originRow + i;
            const int y = y0 + (i + 1) * rowStep;
            int x = (r & 1) * (d / 2) - d;
            for (int j = -1; j <= cols - 1; ++j) {
                const int c = originCol + j;
                drawHexLayers(x, y, c, r);
                if (x >= 0 && x + d <= viewWidth && y >= 0 && y + d <= viewHeight) {
                    dirty.clear(c, r);
                } else {
                    dirty.set(c, r);
                }
                x += d;
            }
            if (r >= 0 && r < mapH) {
                for (int c = 0; c <= originCol - 2 && c < mapW; ++c) dirty.set(c, r);
                for (int c = std::max(0, originCol + cols); c < mapW; ++c) dirty.set(c, r);
            }
        }
        counters_.cellsCopied += painter.copies();
    }
    for (int r = std::max(0, originRow + rows); r < mapH; ++r)
        for (int c = 0; c < mapW; ++c) dirty.set(c, r);

    beginTextDC();
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = -1; i <= rows - 1; ++i) {
            const int r = originRow + i;
            const int y = y0 + (i + 1) * rowStep;
            int x = (r & 1) * (d / 2) - d;
            for (int j = -1; j <= cols - 1; ++j, x += d) drawHexLabels(x, y, originCol + j, r, pass);
        }
    }
    endTextDC();

    if (!alreadyLocked) unlock("drawMap");
    mayPresent_ = 1;
    const bool moved = lastOriginCol_ != originCol || lastOriginRow_ != originRow || lastHexSize_ != d;
    lastOriginCol_ = originCol;
    lastOriginRow_ = originRow;
    lastHexSize_ = d;
    if (moved && commandHost_) commandHost_->viewMoved();
}

// The back buffer's picture moved by (-dx, -dy) through the scroll copy.
void VNQCMapWindow::shiftBackBuffer(int dx, int dy, int viewWidth, int viewHeight)
{
    const int w = viewWidth - std::abs(dx);
    const int h = viewHeight - std::abs(dy);
    if (w <= 0 || h <= 0) return;
    // Kept from scroll to scroll: making a surface costs more than the
    // copy. A view that grew needs a bigger one.
    SIZE kept{};
    if (!display_->getSurfaceSize(SurfScrollCopy, kept) || kept.cx < viewWidth || kept.cy < viewHeight) {
        display_->releaseSurface(SurfScrollCopy);
        display_->createSurface(SurfScrollCopy, viewWidth, viewHeight);
    }
    grabFromBack(0, 0, SurfScrollCopy, RECT{std::max(dx, 0), std::max(dy, 0), std::max(dx, 0) + w, std::max(dy, 0) + h});
    try {
        display_->drawSurface(0, POINT{std::max(-dx, 0), std::max(-dy, 0)}, SurfScrollCopy, RECT{0, 0, w, h},
                              DDBLTFAST_WAIT);
    } catch (ktCError* e) {
        delete e;
    }
}

void VNQCMapWindow::drawHex(int col, int row, int alreadyLocked)
{
    VNQCGame* game = theGame();
    if (!display_ || !view_ || !game || !game->dirtyHexes()) return;
    const uint8_t couldPresent = mayPresent_;
    if (!alreadyLocked) lock("drawHex");
    mayPresent_ = 0;
    const int d = hexSize();
    const int viewWidth = viewRect_.right - viewRect_.left;
    const int viewHeight = viewRect_.bottom - viewRect_.top;
    const POINT p = hexToPixel(col, row);
    if (p.x > -d && p.y > -d && p.x < viewWidth + d && p.y < viewHeight + d) {
        drawPictureHex(p.x, p.y, col, row);
        drawHexLayers(p.x, p.y, col, row);
        if (isHexVisible(col, row)) game->dirtyHexes()->clear(col, row);
        const int cols = coveringHexCounts(d, viewWidth, viewHeight).cx;
        // Labels reach past their row: a capital's holder name under its
        // caption runs two rows down at 16 pixels, and the row below starts
        // inside this hex. Their labels are drawn again over the new hex,
        // in the order of the full drawing.
        beginTextDC();
        for (int pass = 0; pass < 3; ++pass)
            for (int r = row - 2; r <= row + 1; ++r) {
                const int y = hexToPixel(col, r).y;
                int x = (r & 1) * (d / 2) - d;
                for (int j = -1; j <= cols - 1; ++j, x += d) drawHexLabels(x, y, view_->originCol + j, r, pass);
            }
        endTextDC();
    }
    if (!alreadyLocked) unlock("drawHex");
    mayPresent_ = couldPresent;
}

void VNQCMapWindow::drawHexLayers(int x, int y, int col, int row)
{
    VNQCGame* game = theGame();
    if (!game || !game->dirtyHexes() || !game->dirtyHexes()->test(col, row)) return;
    ++counters_.hexesPainted;
    const bool picture = game->visualMapFlag() && view_->hasPicture();
    if (!game->isOnMap(col, row)) {
        if (!picture) drawOffMapHex(x, y);
        return;
    }
    if (picture) {
        view_->drawHexSymbols(x, y, col, row);
    } else {
        drawHexTerrain(x, y, col, row);
    }
    const HexCell& hex = std::as_const(*game).hexCell(col, row);
    if (hex.terrainType != kOverlayTerrainType) drawHexRiver(x, y, col, row, hex.river & 0x3F, hex.river >> 6);
    drawHexRoadsAndSupply(x, y, col, row);
    if (game->isStrategicScreenShown()) {
        drawHexMarks(x, y, col, row);
        return;
    }
    drawHexFacilityMarks(x, y, col, row);
    drawHexMines(x, y, col, row);
    drawHexAreas(x, y, col, row);
    drawHexTroops(x, y, col, row);
    drawHexMarks(x, y, col, row);
    view_->drawHexBorders(x, y, col, row);
}

void VNQCMapWindow::drawPictureHex(int x, int y, int col, int row)
{
    VNQCGame* game = theGame();
    if (!game || !game->visualMapFlag() || !view_->hasPicture()) return;
    const int d = hexSize();
    const int viewWidth = viewRect_.right - viewRect_.left;
    const int viewHeight = viewRect_.bottom - viewRect_.top;
    int ox = 0, oy = 0;
    int left = x, top = y;
    if (left < 0) {
        ox = -left;
        left = 0;
    }
    if (top < 0) {
        oy = -top;
        top = 0;
    }
    const int w = std::min(x + d, viewWidth) - left;
    const int h = std::min(y + d, viewHeight) - top;
    if (w <= 0 || h <= 0) return;
    const int m = d == 16 ? 0 : d == 32 ? 16 : 48;
    releaseBackPainter();
    try {
        display_->copySurface(SurfBridgeScratch, POINT{0, 0}, SurfPicture, RECT{left, top, left + w, top + h},
                              DDBLTFAST_WAIT);
        // The mask's pixels outside the hex put the key colour over the
        // picture, so that only the hex-shaped part lands.
        display_->copySurface(SurfBridgeScratch, POINT{0, 0}, SurfHexMask, RECT{ox, oy + m, ox + w, oy + m + h},
                              DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    } catch (ktCError* e) {
        delete e;
    }
    blitToBack(left, top, SurfBridgeScratch, RECT{0, 0, w, h});
    game->dirtyHexes()->set(col, row);
}

void VNQCMapWindow::drawOffMapHex(int x, int y)
{
    const int d = hexSize();
    blitToBack(x, y, SurfEffects, RECT{8 * d, 2 * d, 9 * d, 3 * d});
}

void VNQCMapWindow::beginTextDC()
{
    // The back buffer's DC is costly to take: it is taken by the first
    // label that is drawn and kept until the outermost end.
    ++labelDCDepth_;
}

HDC VNQCMapWindow::textDC()
{
    if (labelDCDepth_ <= 0 || !display_) return nullptr;
    if (labelDC_.hdc) return labelDC_.hdc;
    releaseBackPainter();
    HDC dc = display_->getBackBufferDC(0);
    labelDC_.attach(dc);
    if (!dc) return nullptr;
    VNQCGame* game = theGame();
    const bool small = game && game->options().value(OptMapOnLabelSize) == 1;
    savedLabelFont_ = SelectObject(dc, labelFont(small ? 12 : 14));
    savedLabelMode_ = SetBkMode(dc, TRANSPARENT);
    return dc;
}

void VNQCMapWindow::endTextDC()
{
    if (labelDCDepth_ <= 0 || --labelDCDepth_ > 0) return;
    HDC dc = labelDC_.hdc;
    labelDC_.attach(nullptr);
    if (!dc) return;
    SetBkMode(dc, savedLabelMode_);
    SelectObject(dc, savedLabelFont_);
    display_->releaseBackBufferDC(0, dc);
}

void VNQCMapWindow::releaseBackPainter()
{
    if (!display_) return;
    if (VNQCBackPainter* painter = VNQCBackPainter::activeFor(*display_)) painter->release();
}
