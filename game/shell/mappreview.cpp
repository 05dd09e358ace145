/*
 * Paints the map thumbnail, the table of building counts and the file list entries into bitmaps
 * that each control owns; onDrawItem() then merely copies the bitmap, so the drawing has to be
 * done beforehand. The data come either from the running game or from a source of raw hex records,
 * as liveSource says. In both cases the game's terrain table sorts each type into ground or
 * facility. The thumbnails share one set of colour sheets, built at the first request and indexed
 * by terrain type and by owner.
 */
#include "game/shell/mappreview.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/data/vocabulary.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int kRegular12 = 8;
constexpr int kRegular14 = 6;
constexpr int kBold14 = 7;
constexpr int kBold16 = 5;
constexpr int kOwners = 9;  // countries 0-7, then the neutral side
// The last column of the building sheet, after the eight countries.
constexpr int kNeutralColumn = 8;


COLORREF grey(int level)
{
    return PALETTERGB(level, level, level);
}

// Keeps a negative or huge size in a file's header from driving the loops; a negative one becomes
// 0, which sourceSize() rejects.
int clampSide(int value)
{
    return std::clamp(value, 0, Scenario::kMaxMapSide);
}

// A look into the source's buffer, not a copy: it is valid as long as that buffer is. The offsets
// are those of the raw record.
struct HexView {
    const uint8_t* record;
    uint8_t terrain() const { return record[0]; }
    uint8_t owner() const { return record[1]; }
    // The low six bits are non-zero where a river runs, and the top two give its kind.
    uint8_t river() const { return record[5]; }
};

// The map size of a source, clamped, and whether its buffer holds every hex.
bool sourceSize(const MapPreviewSource& source, int& width, int& height)
{
    if (!source.header || !source.hexes) return false;
    width = clampSide(source.header->width);
    height = clampSide(source.header->height);
    if (width == 0 || height == 0) return false;
    // Widened before the multiplication. hexCount is in hexes, not bytes, and a buffer longer than
    // needed is accepted.
    return static_cast<size_t>(width) * height <= source.hexCount;
}

// Row by row: at width 100, column 3 of row 2 is record 203. There is no range check, so
// sourceSize() must have succeeded and the hex must lie inside the map.
HexView hexOf(const MapPreviewSource& source, int width, int col, int row)
{
    return {source.hexes + (static_cast<size_t>(row) * width + col) * MapPreviewSource::kHexRecordSize};
}

// -1 for a type outside the table. Callers lean on this: drawRecord() passes -1 for a neighbour
// beyond the edge, and the result then fails its facility tests.
int categoryOf(const std::vector<TerrainRecord>& terrain, int type)
{
    return type >= 0 && static_cast<size_t>(type) < terrain.size() ? terrain[static_cast<size_t>(type)].category : -1;
}

// The terrain sheet's cell of a terrain type (the sheet has one a type).
int colourColumnOf(const std::vector<TerrainRecord>& terrain, int type)
{
    // The column is the type number itself; the check just rejects types the table does not have.
    if (type < 0 || static_cast<size_t>(type) >= terrain.size()) return -1;
    return type;
}

// The building table's row of a category; -1 for no row.
int buildingRow(int category)
{
    // The three city sizes share row 1, and every category from TerrainBase to
    // TerrainTemporaryBase goes to row 5.
    switch (category) {
    case TerrainCapital: return 0;
    case TerrainLargeCity:
    case TerrainMiddleCity:
    case TerrainSmallCity: return 1;
    case TerrainAirport: return 2;
    case TerrainFactory: return 3;
    case TerrainPort: return 4;
    default: return category >= TerrainBase && category <= TerrainTemporaryBase ? 5 : -1;
    }
}

// The building sheet's column of an owner byte: countries in their own
// column, the neutral side (and anything unknown) in the last.
int ownerColumn(int owner)
{
    // Owner 3 gives column 2; owner 0 gives column 8, and so does 9 or more.
    return owner >= 1 && owner <= 8 ? owner - 1 : kNeutralColumn;
}

void drawCentredText(HDC dc, const char* text, RECT box, COLORREF colour)
{
    SetTextColor(dc, colour);
    DrawTextA(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Made from the screen's DC because a bitmap compatible with a fresh memory DC would be
// monochrome.
HBITMAP makeBitmap(ktCBitmap& holder, int width, int height)
{
    HDC screen = GetDC(nullptr);
    holder.createCompatible(screen, width, height);
    ReleaseDC(nullptr, screen);
    return holder.handle();
}

// A control's picture, compatible with the control's window.
void makeControlBitmap(HWND hwnd, ktCBitmap& bitmap, int width, int height)
{
    HDC dc = GetDC(hwnd);
    bitmap.createCompatible(dc, width, height);
    ReleaseDC(hwnd, dc);
}

void fillBitmap(ktCBitmap& bitmap, int width, int height, COLORREF colour)
{
    ktCMemoryDC dc(nullptr);
    dc.select(bitmap.handle());
    dc.fillRect(0, 0, width, height, colour);
    // GDI allows a bitmap in one DC at a time, so it is let go here before anybody else selects
    // it.
    dc.deselect();
}

}  // namespace

// Finds how many hexes one thumbnail cell stands for (step), how many pixels it takes (cell) and
// where the centred picture starts. A file's map of 140 by 100 has step 2, so 70 by 50 cells, and
// cell 2 as both are within 72. The live map of the same size gets cell 1, since its test looks at
// the 140.
PreviewGeometry previewGeometry(int width, int height, bool liveSource)
{
    PreviewGeometry g;
    width = clampSide(width);
    height = clampSide(height);
    g.step = width > 128 || height > 128 ? 2 : 1;
    // The division drops a remainder: 131 hexes at step 2 make 65 columns, and the last hex column
    // starts no cell of its own.
    g.columns = width / g.step;
    g.rows = height / g.step;
    // The live map decides its cell size before halving, a file's preview after.
    if (liveSource) {
        g.cell = width <= 72 && height <= 72 ? 2 : 1;
    } else {
        g.cell = g.columns > 72 || g.rows > 72 ? 1 : 2;
    }
    g.x0 = (VNQCMapPreviewButton::kSize - g.cell * g.columns) / 2;
    g.y0 = (VNQCMapPreviewButton::kSize - g.cell * g.rows) / 2;
    return g;
}

// Counts by the owner byte as it stands, with 0 as the neutral side, so value[0] is neutral and
// value[1] to value[8] are the countries. A source that cannot be read gives the initial counts.
BuildingCounts countPreviewBuildings(const MapPreviewSource& source, const std::vector<TerrainRecord>& terrain)
{
    BuildingCounts counts;
    int width = 0, height = 0;
    if (!sourceSize(source, width, height)) return counts;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const HexView hex = hexOf(source, width, col, row);
            const int r = buildingRow(categoryOf(terrain, hex.terrain()));
            // Ground has no row, and owner bytes from 9 up would fall outside the table.
            if (r < 0 || hex.owner() >= kOwners) continue;
            ++counts.value[hex.owner()][r];
        }
    }
    return counts;
}

// Gives the same table as countPreviewBuildings(), but walks the game's facility list instead of
// every hex.
BuildingCounts countLiveBuildings()
{
    BuildingCounts counts;
    VNQCGame* game = theGame();
    if (!game) return counts;
    const std::vector<TerrainRecord>& terrain = game->masterData().terrain();
    for (const FacilityRecord& f : game->facilities()) {
        const int r = buildingRow(categoryOf(terrain, f.terrainType));
        if (r < 0 || f.owner >= kOwners) continue;
        ++counts.value[f.owner][r];
    }
    return counts;
}

// Three characters are all a table box shows: 7 becomes "  7", while 1000 becomes "999" with red
// set to mark that the true number is higher.
void formatBuildingCount(int value, char (&text)[8], bool& red)
{
    red = value > 999;
    if (red) {
        std::snprintf(text, sizeof text, "999");
    } else {
        std::snprintf(text, sizeof text, "%3d", value);
    }
}

// Capitals of owners 1 to 8 go to indexes 0 to 7, and neutral ones are not counted. The array is
// zeroed first, so a source that cannot be read reports no capitals.
void countPreviewCapitals(const MapPreviewSource& source, const std::vector<TerrainRecord>& terrain, int (&capitals)[8])
{
    std::fill(std::begin(capitals), std::end(capitals), 0);
    int width = 0, height = 0;
    if (!sourceSize(source, width, height)) return;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const HexView hex = hexOf(source, width, col, row);
            if (categoryOf(terrain, hex.terrain()) != TerrainCapital) continue;
            if (hex.owner() >= 1 && hex.owner() <= 8) ++capitals[hex.owner() - 1];
        }
    }
}

int fileListShadeGrey(int shade)
{
    static constexpr int kGreys[5] = {178, 140, 99, 64, 33};
    // The clamp keeps the index inside the table: shade 7 gives 33, the same as shade 4.
    return kGreys[std::clamp(shade, 0, 4)];
}

// ---- Colour sheets ----

VNQCPreviewSheets& VNQCPreviewSheets::instance()
{
    static VNQCPreviewSheets sheets;
    return sheets;
}

void VNQCPreviewSheets::build()
{
    // The accessors build while this is false, so the colours are those of the tile sheets present
    // at the first request.
    built_ = true;
    // A terrain's thumbnail colour is the mean of a 16-pixel tile, magenta
    // (transparent) pixels left out: the tile of the first terrain type of
    // its colour column, or its own tile when the table gives it no colour
    // column (column 0), so that every kind of ground keeps its own colour.
    for (COLORREF& c : colours_) c = RGB(0, 0, 0);
    VNQCGame* game = theGame();
    if (game && game->hasTileSheets()) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 16;
        info.bmiHeader.biHeight = -16;
        info.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel the rows have no padding, so the tile can be read as 256 values in a
        // row.
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP tile = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (tile && bits) {
            ktCMemoryDC dc(nullptr);
            dc.select(tile);
            const std::vector<TerrainRecord>& terrain = game->masterData().terrain();
            auto meanOf = [&](size_t t, COLORREF& out) {
                // Filled with magenta before each tile, so that pixels the tile leaves untouched
                // count as transparent and not as a remnant of the tile before.
                dc.fillRect(0, 0, 15, 15, RGB(255, 0, 255));
                try {
                    game->tileSheets().drawSmallTerrainTile(dc, 0, 0, static_cast<int>(t), 0, 0, 16);
                } catch (ktCError* e) {
                    // The framework throws errors by pointer, so the catcher deletes them. The
                    // type then keeps its black.
                    delete e;
                    return false;
                }
                // GDI may batch its drawing; without the flush the pixels read below could be
                // those from before it.
                GdiFlush();
                const auto* px = static_cast<const uint32_t*>(bits);
                long r = 0, g = 0, b = 0, n = 0;
                for (int i = 0; i < 256; ++i) {
                    // The bitmap stores red in the high byte and blue in the low one, the reverse
                    // of a COLORREF, hence the shifts and the RGB() at the end. The mask drops the
                    // unused top byte.
                    const uint32_t p = px[i] & 0xFFFFFF;
                    if (p == 0xFF00FF) continue;
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                    ++n;
                }
                // A fully transparent tile has no mean, and this also avoids a division by zero.
                if (n == 0) return false;
                out = RGB(r / n, g / n, b / n);
                return true;
            };
            // colours_ has kColumns entries, so types beyond that get no colour.
            const size_t types = std::min<size_t>(terrain.size(), kColumns);
            for (size_t t = 0; t < types; ++t) {
                // Facilities are painted from the building sheet, so their entries here stay
                // black.
                if (terrain[t].category > TerrainBuilding) continue;
                size_t source = t;
                // If types 4 and 9 share a non-zero column96, both take the mean of tile 4. The
                // search ends at t itself at the latest.
                if (terrain[t].column96 != 0) {
                    for (size_t u = 0; u < types; ++u) {
                        if (terrain[u].column96 == terrain[t].column96) {
                            source = u;
                            break;
                        }
                    }
                }
                meanOf(source, colours_[t]);
            }
            // Deselected first, as GDI does not delete a bitmap that is still selected into a DC.
            dc.deselect();
        }
        if (tile) DeleteObject(tile);
    }
    for (int cell = 1; cell <= 2; ++cell) {
        ktCMemoryDC dc(nullptr);
        // One sheet for each cell size, kColumns cells wide and two high: the plain colours above,
        // the dimmed ones below.
        dc.select(makeBitmap(terrain_[cell - 1], cell * kColumns, 2 * cell));
        for (int k = 0; k < kColumns; ++k) {
            const COLORREF c = colours_[k];
            // The corners are the cell's first and last pixel: type 3 at cell size 2 covers x 6 to
            // 7.
            dc.fillRect(k * cell, 0, k * cell + cell - 1, cell - 1, c);
            // The building view dims the ground so that the facilities stand out.
            const COLORREF dim = RGB((GetRValue(c) + 2 * 96) / 3, (GetGValue(c) + 2 * 96) / 3, (GetBValue(c) + 2 * 96) / 3);
            // Two parts of grey 96 to one part of colour: a channel of 240 becomes 144 and one of
            // 0 becomes 64. paintPreview() reaches this row through its offset v.
            dc.fillRect(k * cell, cell, k * cell + cell - 1, 2 * cell - 1, dim);
        }
        dc.deselect();
        ktCMemoryDC owners(nullptr);
        owners.select(makeBitmap(building_[cell - 1], cell * kOwners, cell));
        for (int o = 0; o < kOwners; ++o) {
            // The mask clears the top byte, which in a COLORREF would change how the colour is
            // looked up. The ninth column, for the neutral side, is white.
            const COLORREF c = o < 8 ? static_cast<COLORREF>(sideColourValue(o + 1) & 0xFFFFFF) : RGB(255, 255, 255);
            owners.fillRect(o * cell, 0, o * cell + cell - 1, cell - 1, c);
        }
        owners.deselect();
    }
}

HBITMAP VNQCPreviewSheets::terrainSheet(int cell)
{
    if (!built_) build();
    // Any size but 2 gets the one-pixel sheet. The handle still belongs to the sheets and must not
    // be deleted by the caller.
    return terrain_[cell == 2 ? 1 : 0].handle();
}

HBITMAP VNQCPreviewSheets::buildingSheet(int cell)
{
    if (!built_) build();
    return building_[cell == 2 ? 1 : 0].handle();
}

COLORREF VNQCPreviewSheets::typeColour(int column)
{
    if (!built_) build();
    return column >= 0 && column < kColumns ? colours_[column] : RGB(0, 0, 0);
}

// ---- Thumbnail ----

VNQCMapPreviewButton::VNQCMapPreviewButton(ktCWindow* parentWindow, int controlId, int atX, int atY, DWORD style)
    : ktCControl("Button", parentWindow, controlId, style)
{
    createAt({atX, atY, kSize, kSize});
    // Disabled because it is just a picture: it takes no click and no focus. The bitmap comes
    // after createAt(), as it needs the window's DC.
    EnableWindow(hwnd, FALSE);
    makeControlBitmap(hwnd, bitmap_, kSize, kSize);
    clear();
}

VNQCMapPreviewButton::~VNQCMapPreviewButton() = default;

void VNQCMapPreviewButton::clear()
{
    fillBitmap(bitmap_, kSize, kSize, RGB(0, 0, 0));
}

// Changes the bitmap and does not ask for a repaint. Without a valid preview the old picture
// stays; clear() is what blanks it.
void VNQCMapPreviewButton::drawPreview()
{
    if (!validPreview) return;
    if (liveSource) {
        drawLive();
    } else {
        drawRecord();
    }
}

namespace {

// What one thumbnail cell shows: a terrain, and over a facility the owner's
// building mark (withBuilding false: nothing where a facility stands).
struct PreviewCell {
    int terrain = 0;
    bool withBuilding = false;
    int owner = 0;
};

// Paints the thumbnail cell by cell; cellAt(c, r) picks what stands for
// the hexes from (c, r) that one cell covers.
template <class CellAt>
void paintPreview(HBITMAP target, const PreviewGeometry& g, int viewMode, const std::vector<TerrainRecord>& terrain,
                  CellAt cellAt)
{
    VNQCPreviewSheets& sheets = VNQCPreviewSheets::instance();
    ktCMemoryDC dc(nullptr);
    dc.select(target);
    dc.fillRect(0, 0, VNQCMapPreviewButton::kSize, VNQCMapPreviewButton::kSize, RGB(0, 0, 0));
    const int f = g.cell;
    // View mode 1 reads the dimmed lower row of the terrain sheet, which starts f pixels down.
    const int v = viewMode == 1 ? f : 0;
    // The sheets stay selected for the whole map: a DC made per hex costs
    // more than the copy itself.
    ktCMemoryDC terrainSheet(dc.hdc);
    terrainSheet.select(sheets.terrainSheet(f));
    ktCMemoryDC buildingSheet(dc.hdc);
    buildingSheet.select(sheets.buildingSheet(f));
    for (int j = 0; j < g.rows; ++j) {
        for (int i = 0; i < g.columns; ++i) {
            // The upper left hex of the cell's block: at step 2, cell 10 starts at hex 20.
            const PreviewCell shown = cellAt(g.step * i, g.step * j);
            const int t = shown.terrain;
            const int category = categoryOf(terrain, t);
            const int x = g.x0 + f * i, y = g.y0 + f * j;
            // An unknown terrain leaves the black of the first fill.
            if (category < 0) continue;
            // Ground up to and including TerrainBuilding comes from the terrain sheet; categories
            // above it get the owner's mark, or stay black without a building.
            if (category <= TerrainBuilding) {
                const int k = colourColumnOf(terrain, t);
                if (k < 0 || k >= VNQCPreviewSheets::kColumns) continue;
                BitBlt(dc.hdc, x, y, f, f, terrainSheet.hdc, f * k, v, SRCCOPY);
            } else if (shown.withBuilding) {
                // Owner 0 at cell size 2 reads from x 16, the white neutral column.
                const int b = f * ownerColumn(shown.owner);
                BitBlt(dc.hdc, x, y, f, f, buildingSheet.hdc, b, 0, SRCCOPY);
            }
        }
    }
    dc.deselect();
}

}  // namespace

void VNQCMapPreviewButton::drawRecord()
{
    int width = 0, height = 0;
    VNQCGame* game = theGame();
    if (!game || !sourceSize(source, width, height)) return;
    const std::vector<TerrainRecord>& terrain = game->masterData().terrain();
    const PreviewGeometry g = previewGeometry(width, height, false);
    // A river hides the ground type: 0x45 has river bits and kind 1, so it gives 15, while 0x80
    // has none of the low bits and keeps its terrain. drawLive() tells the same three cases apart
    // but takes the types from the master data.
    auto riverAware = [](const HexView& hex) -> int {
        if ((hex.river() & 0x3F) == 0) return hex.terrain();
        switch (hex.river() >> 6) {
        case 1: return 15;
        case 2: return 26;
        default: return 14;
        }
    };
    paintPreview(bitmap_.handle(), g, viewMode, terrain, [&](int c, int r) {
        const HexView hex = hexOf(source, width, c, r);
        int t = riverAware(hex);
        // At step 2 a cell covers four hexes, and just its upper left one has been read so far.
        // The others are tried in the order right, below, diagonal; the first facility wins.
        if (g.step == 2 && categoryOf(terrain, t) < TerrainBuilding) {
            // A facility in the skipped hexes shows in place of the ground.
            const int right = c + 1 < width ? hexOf(source, width, c + 1, r).terrain() : -1;
            const int below = r + 1 < height ? hexOf(source, width, c, r + 1).terrain() : -1;
            const int diagonal = c + 1 < width && r + 1 < height ? hexOf(source, width, c + 1, r + 1).terrain() : -1;
            if (categoryOf(terrain, right) >= TerrainBuilding) {
                t = right;
            } else if (categoryOf(terrain, below) >= TerrainBuilding) {
                t = below;
            } else if (categoryOf(terrain, diagonal) > TerrainBuilding) {
                t = diagonal;
            }
        }
        return PreviewCell{t, true, hex.owner()};
    });
}

void VNQCMapPreviewButton::drawLive()
{
    VNQCGame* game = theGame();
    if (!game || game->mapWidth() <= 0 || game->mapHeight() <= 0) return;
    const int width = game->mapWidth(), height = game->mapHeight();
    const std::vector<TerrainRecord>& terrain = game->masterData().terrain();
    const TerrainIndexes& special = game->masterData().terrainIndexes();
    const PreviewGeometry g = previewGeometry(width, height, true);
    auto terrainAt = [&](int c, int r) -> int {
        // as_const picks the const form of hexCell(), since drawing just reads the map.
        const HexCell& cell = std::as_const(*game).hexCell(c, r);
        if ((cell.river & 0x3F) == 0) return cell.terrainType;
        switch ((cell.river >> 6) & 3) {
        case 1: return special.deepRiver;
        case 2: return special.frozenRiver;
        default: return special.river;
        }
    };
    paintPreview(bitmap_.handle(), g, viewMode, terrain, [&](int c, int r) {
        int t = terrainAt(c, r);
        const FacilityRecord* facility = game->facilityAt(c, r);
        if (g.step == 2) {
            const int around[3][2] = {{c + 1, r}, {c, r + 1}, {c + 1, r + 1}};
            for (const auto& p : around) {
                // Neighbours past the right or lower edge are skipped before the game is asked
                // about them.
                if (p[0] >= width || p[1] >= height) continue;
                const int other = terrainAt(p[0], p[1]);
                if (categoryOf(terrain, other) > TerrainBuilding) {
                    t = other;
                    // Terrain and facility are taken from the same neighbour, so the mark shows
                    // the colour of that facility's owner.
                    facility = game->facilityAt(p[0], p[1]);
                    break;
                }
            }
        }
        return PreviewCell{t, facility != nullptr, facility ? int(facility->owner) : 0};
    });
}

void VNQCMapPreviewButton::onDrawItem(DRAWITEMSTRUCT* item)
{
    if (!item) return;
    ktCDC dc(item->hDC);
    dc.drawBitmap(item->rcItem.left, item->rcItem.top, bitmap_.handle(), RECT{0, 0, kSize, kSize});
}

// ---- Building table ----

VNQCBuildingCountTable::VNQCBuildingCountTable(ktCWindow* parentWindow, int controlId, int atX, int atY, DWORD style)
    : ktCControl("Button", parentWindow, controlId, style)
{
    createAt({atX, atY, kWidth, kHeight});
    EnableWindow(hwnd, FALSE);
    makeControlBitmap(hwnd, bitmap_, kWidth, kHeight);
    drawEmptyTable();
}

VNQCBuildingCountTable::~VNQCBuildingCountTable() = default;

void VNQCBuildingCountTable::drawEmptyTable()
{
    ktCMemoryDC dc(nullptr);
    dc.select(bitmap_.handle());
    // The rows under the picture take the dialog's face colour.
    dc.fillRect(0, 0, kWidth, kHeight, GetSysColor(COLOR_BTNFACE));
    // The grid is a 36-pixel label column and nine owner columns of 18, with a head and six rows
    // of 14, parted by one-pixel lines.
    dc.fillRect(0, 0, 208, 105, RGB(255, 255, 255));
    for (int x : {0, 37, 56, 75, 94, 113, 132, 151, 170, 189, 208}) dc.drawLine(x, 0, x, 105, RGB(0, 0, 0));
    for (int y : {0, 15, 30, 45, 60, 75, 90, 105}) dc.drawLine(0, y, 208, y, RGB(0, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc.hdc, gameFont(kRegular12));
    SetBkMode(dc.hdc, TRANSPARENT);
    const char* labels[6] = {"首 都", "都 市", "空 港", "工 場", "港", "施 設"};
    for (int i = 0; i < 6; ++i) {
        // y is the line below the row: for the first label it is 30, and the text box runs from 16
        // to 30.
        const int y = 30 + 15 * i;
        drawCentredText(dc.hdc, labels[i], RECT{1, y - 14, 37, y}, RGB(0, 0, 0));
    }
    SelectObject(dc.hdc, oldFont);
    // The owners' column marks; a missing picture leaves the heads empty.
    try {
        ktCBitmap marks;
        marks.loadFile(dataPath("cmark18_14.bmp", DataFolderBitmap).c_str());
        // Mark k is 18 pixels wide and lands at 38 + 19k, just right of a grid line: 38 for the
        // first, 190 for the ninth.
        for (int k = 0; k < 9; ++k) dc.drawBitmap(38 + 19 * k, 1, marks.handle(), RECT{18 * k, 0, 18 * k + 18, 14});
    } catch (ktCError* e) {
        delete e;
    }
    dc.deselect();
}

void VNQCBuildingCountTable::writeCounts(const BuildingCounts& counts)
{
    ktCMemoryDC dc(nullptr);
    dc.select(bitmap_.handle());
    HGDIOBJ oldFont = SelectObject(dc.hdc, gameFont(kRegular12));
    SetBkMode(dc.hdc, TRANSPARENT);
    for (int a = 0; a < kOwners; ++a) {
        // Owner 0, the neutral side, has the last column at 190; owners 1 to 8 stand at 38 to 171.
        // clearCounts() uses the same places, so change both together.
        const int x = a == 0 ? 190 : 19 * a + 19;
        for (int r = 0; r < 6; ++r) {
            const int y = 16 + 15 * r;
            // The text is drawn transparent, so the old number has to be wiped first. The box from
            // x to x + 17 lies between two grid lines and leaves them whole.
            dc.fillRect(x, y, x + 17, y + 13, RGB(255, 255, 255));
            char text[8];
            bool red = false;
            formatBuildingCount(counts.value[a][r], text, red);
            drawCentredText(dc.hdc, text, RECT{x, y, x + 18, y + 14}, red ? RGB(255, 0, 0) : RGB(0, 0, 0));
        }
    }
    SelectObject(dc.hdc, oldFont);
    dc.deselect();
}

// A source that cannot be read leaves the former numbers standing; clearCounts() removes them.
void VNQCBuildingCountTable::drawCounts()
{
    if (liveSource) {
        writeCounts(countLiveBuildings());
        return;
    }
    int width = 0, height = 0;
    VNQCGame* game = theGame();
    if (!game || !sourceSize(source, width, height)) return;
    writeCounts(countPreviewBuildings(source, game->masterData().terrain()));
}

// Blanks the number boxes alone; the grid, the labels and the marks stay, so drawEmptyTable() need
// not run again.
void VNQCBuildingCountTable::clearCounts()
{
    ktCMemoryDC dc(nullptr);
    dc.select(bitmap_.handle());
    for (int a = 0; a < kOwners; ++a) {
        const int x = a == 0 ? 190 : 19 * a + 19;
        for (int r = 0; r < 6; ++r) {
            const int y = 16 + 15 * r;
            dc.fillRect(x, y, x + 17, y + 13, RGB(255, 255, 255));
        }
    }
    dc.deselect();
}

void VNQCBuildingCountTable::onDrawItem(DRAWITEMSTRUCT* item)
{
    if (!item) return;
    ktCDC dc(item->hDC);
    dc.drawBitmap(item->rcItem.left, item->rcItem.top, bitmap_.handle(), RECT{0, 0, kWidth, kHeight});
}

// ---- File list entry ----

VNQCFileListButton::VNQCFileListButton(ktCWindow* parentWindow, int controlId, int atX, int atY, DWORD style)
    : ktCControl("Button", parentWindow, controlId, style)
{
    createAt({atX, atY, kWidth, kHeight});
    // Unlike the thumbnail and the table, this button is not disabled: it can take the focus,
    // which onDrawItem() marks.
    makeControlBitmap(hwnd, bitmap_, kWidth, kHeight);
    fillBitmap(bitmap_, kWidth, kHeight, RGB(0, 0, 0));
}

VNQCFileListButton::~VNQCFileListButton() = default;

// Stores the clamped values without drawing; they show after the next render().
void VNQCFileListButton::setStyle(int style, int shadeValue)
{
    textStyle = static_cast<uint8_t>(std::clamp(style, 0, 4));
    shade = static_cast<uint8_t>(std::clamp(shadeValue, 0, 4));
}

void VNQCFileListButton::setCaption(const char* text)
{
    // The zeros also end the copied text, and a null text leaves an empty caption. text must not
    // point into caption, which is wiped before it is read.
    std::memset(caption, 0, sizeof caption);
    if (!text) return;
    size_t n = 0;
    while (text[n] && n < sizeof caption - 1) {
        const bool lead = isShiftJisLeadByte(static_cast<unsigned char>(text[n]));
        // A two-byte character is taken if its second byte still fits before the final zero; a
        // lead byte at the end of the text is dropped as well.
        if (lead && (n + 1 >= sizeof caption - 1 || !text[n + 1])) break;  // never half a character
        n += lead ? 2 : 1;
    }
    std::memcpy(caption, text, n);
}

void VNQCFileListButton::render()
{
    ktCMemoryDC dc(nullptr);
    dc.select(bitmap_.handle());
    dc.fillRect(0, 0, kWidth, kHeight, grey(fileListShadeGrey(shade)));
    SIZE size{};
    HFONT fonts[3] = {gameFont(kBold16), gameFont(kBold14), gameFont(kRegular14)};
    HGDIOBJ oldFont = nullptr;
    const int length = static_cast<int>(std::strlen(caption));
    // Tries the fonts from the largest down and stops at the first that fits. If none does, the
    // last one stays selected and the caption is cut at the sides.
    for (int i = 0; i < 3; ++i) {
        HGDIOBJ previous = SelectObject(dc.hdc, fonts[i]);
        // Just the first font handed back is the DC's own; later ones are from this loop and must
        // not be put back at the end.
        if (!oldFont) oldFont = previous;
        GetTextExtentPoint32A(dc.hdc, caption, length, &size);
        if (size.cx <= kWidth) break;
    }
    // For a caption too wide by 20 pixels x is -10, so both ends lose the same amount.
    const int x = (kWidth - size.cx) / 2, y = (kHeight - size.cy) / 2;
    SetBkMode(dc.hdc, TRANSPARENT);
    // Styles 0 and 1 are dark text on a light edge, 2 and 3 light text on a dark one. Even styles
    // up to 2 have a shadow to the lower right, odd ones an outline on four sides, and 4 is light
    // text with no edge.
    const bool lightText = textStyle >= 2;
    const COLORREF first = grey(lightText ? 32 : 231);
    const COLORREF body = grey(lightText ? 231 : 32);
    auto put = [&](int dx, int dy, COLORREF colour) {
        SetTextColor(dc.hdc, colour);
        TextOutA(dc.hdc, x + dx, y + dy, caption, length);
    };
    switch (textStyle) {
    case 0:
    case 2:
        put(1, 1, first);
        break;
    case 1:
    case 3:
        put(-1, 0, first);
        put(0, -1, first);
        put(1, 0, first);
        put(0, 1, first);
        break;
    default:
        break;
    }
    // Drawn last, so that the text lies over its shadow or outline.
    put(0, 0, textStyle == 4 ? grey(231) : body);
    SelectObject(dc.hdc, oldFont);
    dc.deselect();
}

void VNQCFileListButton::onDrawItem(DRAWITEMSTRUCT* item)
{
    if (!item) return;
    ktCDC dc(item->hDC);
    dc.drawBitmap(item->rcItem.left, item->rcItem.top, bitmap_.handle(), RECT{0, 0, kWidth, kHeight});
    // The red frame, two pixels thick, goes onto the screen's copy and not into the bitmap, so a
    // change of focus needs no new render().
    if (item->itemState & ODS_FOCUS) {
        const RECT& r = item->rcItem;
        dc.frameRect(r.left, r.top, r.right - 1, r.bottom - 1, RGB(255, 0, 0));
        dc.frameRect(r.left + 1, r.top + 1, r.right - 2, r.bottom - 2, RGB(255, 0, 0));
    }
}
