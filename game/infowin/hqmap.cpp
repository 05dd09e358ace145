/*
 * Paints the game map in miniature and turns mouse drags on it into origins for the map window's
 * view. build makes two bitmaps at the size geometry gives; until then draw and compose leave at
 * once. draw paints the cells into the first bitmap, and compose copies that into the second, adds
 * the view frame and puts the result into the panel, so a moving frame needs no new cells. onMouse
 * keeps the wanted origin in the drag fields, compose reads them while the drag lasts, and
 * postDragOrigin sends them on after the release.
 */
#include "game/infowin/hqmap.h"

#include "framework/dc.h"
#include "game/data/game.h"
#include "game/infowin/detailtext.h"
#include "game/mapview/mapview.h"
#include "game/mapview/mapwindow.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

void copyBitmap(HDC dest, int x, int y, HBITMAP source, int left, int top, int width, int height)
{
    if (!source || width <= 0 || height <= 0) return;
    ktCMemoryDC src(dest);
    src.select(source);
    BitBlt(dest, x, y, width, height, src.hdc, left, top, SRCCOPY);
}

// Maps wider or higher than 128 hexes are sampled at one hex in two.
int sampling(const VNQCGame& game) { return game.mapWidth() > 128 || game.mapHeight() > 128 ? 2 : 1; }

}  // namespace

VNQCHqMap::Geometry VNQCHqMap::geometry(int mapWidth, int mapHeight)
{
    Geometry g{};
    // A map of 64 x 64 gets two pixels a hex and fills the 128-pixel square. One of 200 x 150 gets
    // step 2 and scale 1, so it is 100 x 75 pixels and lands at left (128 - 100) / 2 + 8 = 22, top
    // 26 + 8 = 34.
    g.scale = mapWidth <= 64 && mapHeight <= 64 ? 2 : 1;
    g.step = mapWidth > 128 || mapHeight > 128 ? 2 : 1;
    g.width = mapWidth / g.step * g.scale;
    g.height = mapHeight / g.step * g.scale;
    g.left = (kSquare - g.width) / 2 + kSquareLeft;
    g.top = (kSquare - g.height) / 2 + kSquareLeft;
    return g;
}

void VNQCHqMap::reset()
{
    // The geometry and the badge picture stay, so contains can still answer true after a reset;
    // onMouse therefore asks for picture_ as well. A drag in progress ends without an origin being
    // posted.
    picture_.reset();
    composite_.reset();
    dragging_ = false;
}

void VNQCHqMap::build(HDC screen, const VNQCGame& game)
{
    reset();
    geo_ = geometry(game.mapWidth(), game.mapHeight());
    if (geo_.width <= 0 || geo_.height <= 0) return;
    picture_ = std::make_unique<ktCBitmap>(screen, geo_.width, geo_.height);
    composite_ = std::make_unique<ktCBitmap>(screen, geo_.width, geo_.height);
    // The badge does not depend on the map, so it outlives reset and is loaded again only while
    // there is none.
    if (!movesBadge_) movesBadge_ = loadDetailPicture("Q3-tekazu3.bmp", nullptr);
}

bool VNQCHqMap::contains(int x, int y) const
{
    return x >= geo_.left && x < geo_.left + geo_.width && y >= geo_.top && y < geo_.top + geo_.height;
}

void VNQCHqMap::draw(VNQCGame& g, int drawType, bool withBadge, const TextWriter& writer)
{
    if (!picture_) return;
    const int c = geo_.scale;
    const HBITMAP terrainSheet = g.picture(c == 2 ? VNQCGame::PictureHq2 : VNQCGame::PictureHq1).handle();
    const HBITMAP markerSheet = g.picture(c == 2 ? VNQCGame::PictureHqc2 : VNQCGame::PictureHqc1).handle();
    if (!terrainSheet || !markerSheet) return;
    const int s = geo_.step;
    // Row of the terrain sheet, in pixels: type 0 reads the top row of cells, types 1 and 2 the
    // row one cell height below it.
    const int r = drawType == 0 ? 0 : c;
    const int viewer = g.progress().viewingCountry;
    ktCMemoryDC dc(nullptr);
    dc.select(picture_->handle());
    ktCMemoryDC terrain(dc.hdc);
    terrain.select(terrainSheet);
    ktCMemoryDC markers(dc.hdc);
    markers.select(markerSheet);
    std::vector<HexOccupant> occupants;
    const int columns = geo_.width / c, rows = geo_.height / c;
    for (int j = 0; j < rows; ++j) {
        for (int k = 0; k < columns; ++k) {
            const int hx = k * s, hy = j * s;
            const int dx = c * k, dy = c * j;
            // With step 2 a cell stands for a block of four hexes: cell k = 3, j = 5 covers (6,
            // 10), (7, 10), (6, 11) and (7, 11). With step 1 only the first entry counts.
            int covered[4][2] = {{hx, hy}, {hx + 1, hy}, {hx, hy + 1}, {hx + 1, hy + 1}};
            const int coveredCount = s == 2 ? 4 : 1;
            auto marker = [&](int cell) { BitBlt(dc.hdc, dx, dy, c, c, markers.hdc, cell * c, 0, SRCCOPY); };
            if (drawType == 2 && viewer >= 0 && viewer < 8) {
                // The first troop the viewer can see in the block decides the cell and ends both
                // loops; its marker then replaces terrain and facility. A viewer outside 0 to 7
                // skips this search and gets the terrain picture.
                int seenCountry = -1;
                for (int h = 0; h < coveredCount && seenCountry < 0; ++h) {
                    if (!g.isOnMap(covered[h][0], covered[h][1])) continue;
                    occupants.clear();
                    g.unitsAt(covered[h][0], covered[h][1], occupants);
                    for (const HexOccupant& o : occupants)
                        if (g.canCountrySeeTroop(viewer, o.list, o.index)) {
                            seenCountry = o.country;
                            break;
                        }
                }
                if (seenCountry >= 0) {
                    marker(std::min(seenCountry, 8));
                    continue;
                }
            }
            const TerrainRecord& own = g.effectiveTerrain(hx, hy);
            int category = own.category;
            const FacilityRecord* facility = nullptr;
            // A facility on any hex of the block stands for the whole block, so that sampling does
            // not lose it. Its hex supplies the category, but the plain terrain drawn further down
            // still comes from the block's first hex.
            for (int h = 0; h < coveredCount; ++h) {
                if (!g.isOnMap(covered[h][0], covered[h][1])) continue;
                if (const FacilityRecord* f = g.facilityAt(covered[h][0], covered[h][1])) {
                    facility = f;
                    category = g.effectiveTerrain(covered[h][0], covered[h][1]).category;
                    break;
                }
            }
            if (category > 12 && facility) {
                // Type 2 gives every facility shown here cell 8, the same as one without an owner,
                // which keeps the country cells free for troops. The other types show the owner's
                // cell.
                marker(drawType == 2 || !facility->hasOwner() ? 8 : facility->ownerCountry());
                continue;
            }
            BitBlt(dc.hdc, dx, dy, c, c, terrain.hdc, own.number * c, r, SRCCOPY);
        }
    }
    terrain.deselect();
    markers.deselect();
    const int country = g.progress().currentCountry;
    // The badge goes into picture_, so compose carries it along until the next draw. The test
    // country < 8 must come before the country record is read.
    if (withBadge && g.scenarioHeader().moveLimitOn && country < 8 && g.country(country).control == 1)
        drawMovesBadge(dc.hdc, g.country(country).movesLeft, writer);
}

void VNQCHqMap::drawMovesBadge(HDC dc, int n, const TextWriter& writer)
{
    VNQCGame* g = theGame();
    if (!g || !movesBadge_ || !movesBadge_->handle()) return;
    const SIZE b = movesBadge_->getSize();
    // Positions count from the corner of the miniature, not of the panel: the badge sits in its
    // lower right corner. Without a writer the badge appears with no number.
    const int left = geo_.width - b.cx, top = geo_.height - b.cy;
    copyBitmap(dc, left, top, movesBadge_->handle(), 0, 0, b.cx, b.cy);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, g->font(8));
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", n);
    SetTextColor(dc, kWhite);
    if (writer) writer(dc, digits, left + 2, top + 2, left + 14, top + 14);
    SelectObject(dc, oldFont);
}

RECT VNQCHqMap::compose(const VNQCGame& g, HDC panel, const ViewArea* v)
{
    if (!composite_ || !picture_) return {0, 0, 0, 0};
    {
        // This block ends before composite_ is copied to the panel, because GDI lets a bitmap be
        // selected into only one memory DC at a time and copyBitmap selects it again.
        ktCMemoryDC dc(panel);
        dc.select(composite_->handle());
        copyBitmap(dc.hdc, 0, 0, picture_->handle(), 0, 0, geo_.width, geo_.height);
        if (v && (v->columns < g.mapWidth() || v->rows < g.mapHeight())) {
            const int c = geo_.scale;
            const int e = sampling(g);
            // The map window gets its new origin only after the release, so during a drag the
            // frame follows the drag fields instead of the view.
            const int column = dragging_ ? dragColumn_ : v->column;
            const int row = dragging_ ? dragRow_ : v->row;
            int left = c * column / e, top = c * row / e;
            // Sizes round up so that a partly covered cell is framed: 31 columns at scale 1 and
            // step 2 give (31 + 1) / 2 = 16 pixels. The limits below keep the frame inside the
            // picture.
            int width = (c * v->columns + e - 1) / e, height = (c * v->rows + e - 1) / e;
            left = std::max(left, 0);
            top = std::max(top, 0);
            width = std::min(width, geo_.width - left);
            height = std::min(height, geo_.height - top);
            if (width > 0 && height > 0) dc.frameRect(left, top, left + width - 1, top + height - 1, kWhite);
        }
    }
    copyBitmap(panel, geo_.left, geo_.top, composite_->handle(), 0, 0, geo_.width, geo_.height);
    return rect();
}

POINT VNQCHqMap::originForPoint(const VNQCGame& g, int px, int py, const ViewArea& v) const
{
    if (geo_.scale <= 0) return {0, 0};
    const int e = sampling(g);
    auto axis = [](int value, int visible, int size) {
        if (value < 0) return 0;
        if (value + visible > size) return std::max(size - visible, 0);
        return value;
    };
    // Puts the view's centre on the point, then axis holds it on the map. With 200 columns, 30
    // visible and left 22, px 72 gives 2 * 50 - 15 = 85; px 120 gives 181, which is cut to 200 -
    // 30 = 170. A view larger than the map starts at 0.
    const int column = e * (px - geo_.left) / geo_.scale - v.columns / 2;
    const int row = e * (py - geo_.top) / geo_.scale - v.rows / 2;
    return {axis(column, v.columns, g.mapWidth()), axis(row, v.rows, g.mapHeight())};
}

VNQCHqMap::DragStep VNQCHqMap::onMouse(UINT message, int x, int y, const VNQCGame& game, const ViewArea* view)
{
    auto follow = [&] {
        const POINT o = view ? originForPoint(game, x, y, *view) : POINT{0, 0};
        dragColumn_ = o.x;
        dragRow_ = o.y;
    };
    switch (message) {
    case WM_LBUTTONDOWN:
        // A drag can begin only on the miniature, but later moves are followed outside it too,
        // since originForPoint limits the result. The release keeps the origin of the last press
        // or move.
        if (!contains(x, y) || !picture_) return DragNone;
        follow();
        dragging_ = true;
        return DragMoved;
    case WM_MOUSEMOVE:
        if (!dragging_) return DragNone;
        follow();
        return DragMoved;
    case WM_LBUTTONUP:
        if (!dragging_) return DragNone;
        dragging_ = false;
        return DragReleased;
    default: return DragNone;
    }
}

bool VNQCHqMap::mapViewBeside(HWND parent, ViewArea& v)
{
    // FindWindowExA would search the desktop's children for a null parent, so that case is turned
    // away first. On a false answer v is left as it was.
    if (!parent) return false;
    HWND map = FindWindowExA(parent, nullptr, kMapWindowClassName, nullptr);
    auto* window = dynamic_cast<VNQCMapWindow*>(ktCWindow::fromHandle(map));
    if (!window || !window->view()) return false;
    const SIZE n = window->getVisibleCounts();
    v = {window->view()->originCol, window->view()->originRow, static_cast<int>(n.cx), static_cast<int>(n.cy)};
    return true;
}

void VNQCHqMap::postDragOrigin(HWND parent) const
{
    // To the map window: wParam (row << 16) | column.
    HWND map = parent ? FindWindowExA(parent, nullptr, kMapWindowClassName, nullptr) : nullptr;
    if (map)
        PostMessageA(map, WMUS_NOTIFY_NEWPOS_FROM_HQ,
                     (static_cast<WPARAM>(dragRow_) << 16) | (static_cast<WPARAM>(dragColumn_) & 0xFFFF), 0);
}
