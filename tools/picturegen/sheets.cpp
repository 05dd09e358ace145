// One drawing function per sheet; sizes and cell layouts live in the table at
// the end. A new sheet is one more function and one more row.
#include "sheets.h"

#include "colours.h"
#include "datasheet.h"
#include "draw.h"
#include "effects.h"
#include "hexgeo.h"
#include "overlays.h"
#include "panels.h"
#include "symbols.h"
#include "text.h"
#include "tiles.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kTerrainCells = 40;       // terrain sheet: graphic numbers 0..39
constexpr int kBridgeDeckCell = 38;     // 16-pixel terrain sheet: the deck laid over a bridge facility
constexpr int kBuildingCells = 28;      // facility sheet: graphic numbers 0..27
constexpr int kBridgeCells = 9;         // bridge sheets: direction byte 1..9 (cell = direction - 1)
constexpr int kUnitCells = 64;          // unit sheets: symbol or icon id cells
constexpr int kCategoryCells = 68;      // category sheet: map symbol codes 0..65 (+2 spare)

int cellSize(const SheetContext& c) { return c.layout.cellWidth; }

// --- terrain ---------------------------------------------------------------

void terrainSheet(const SheetContext& c, Canvas& sheet) {
    const int d = cellSize(c);
    for (const TerrainType& t : c.terrains) {
        if (sheetOf(t) != TileSheet::Terrain || t.graphic >= kTerrainCells) continue;
        Canvas tile(d, d);
        drawTerrainTile(tile, terrainLook(t), t.number);
        sheet.paste(tile, d * t.graphic, 0);
        if (c.layout.rows > 1) {
            hexFrame(tile, colour::grey20);
            sheet.paste(tile, d * t.graphic, d);
        }
    }
    if (d == 16) {
        Canvas deck(d, d);
        drawBridgeDeck(deck);
        sheet.paste(deck, d * kBridgeDeckCell, 0);
    }
}

// --- facilities ------------------------------------------------------------

void buildingSheet(const SheetContext& c, Canvas& sheet) {
    const int d = cellSize(c);
    for (const TerrainType& t : c.terrains) {
        if (sheetOf(t) != TileSheet::Building || t.graphic >= kBuildingCells) continue;
        for (int destroyed = 0; destroyed < 2; ++destroyed) {
            Canvas base(d, d), owner(d, d);
            drawBuilding(base, owner, buildingKind(t), destroyed);
            sheet.paste(base, d * t.graphic, 2 * d * destroyed);
            sheet.paste(owner, d * t.graphic, 2 * d * destroyed + d);
        }
    }
}

// --- bridges ---------------------------------------------------------------

void bridgeSheet(const SheetContext& c, Canvas& sheet) {
    const int d = cellSize(c);
    struct Row {
        BridgeStyle style;
        bool ownerColoured, destroyed, framed;
    };
    // Rows 0-3: bridges without and with the owner's colour, whole and broken;
    // 4-5: the temporary bridge without and with the hex frame; 6-7: the
    // standard bridge whole and broken. Only rows 1 and 3 carry the owner
    // blue: the game rotates every row's colours.
    const Row rows[8] = {{BridgeStyle::Girder, false, false, false}, {BridgeStyle::Girder, true, false, false},
                         {BridgeStyle::Girder, false, true, false},  {BridgeStyle::Girder, true, true, false},
                         {BridgeStyle::Pontoon, false, false, false}, {BridgeStyle::Pontoon, false, false, true},
                         {BridgeStyle::Truss, false, false, false},  {BridgeStyle::Truss, false, true, false}};
    for (int r = 0; r < 8; ++r)
        for (int cell = 0; cell < kBridgeCells; ++cell) {
            Canvas tile(d, d);
            drawBridge(tile, cell, rows[r].style, rows[r].ownerColoured, rows[r].destroyed);
            if (rows[r].framed) frameOver(tile, 0, 0, d, frameColour());
            sheet.paste(tile, d * cell, d * r);
        }
}

// --- units -----------------------------------------------------------------

// Symbol id m sits at column m / 16, row m % 16; id m is unit-type code m - 1
// (id 0 stays empty), as the unit table numbers its symbols.
void unitSymbolSheet(const SheetContext& c, Canvas& sheet) {
    const int d = cellSize(c);
    for (int m = 1; m < kUnitCells && m - 1 < kUnitCodeCount; ++m)
        drawUnitSymbol(sheet, d * (m / 16), d * (m % 16), d, m - 1);
}

// The symbols of troops that have acted: the same cells, darker. Every
// channel is scaled alike, so the owner blue stays a blue of equal red and
// green for the hue rotation.
void actedUnitSymbolSheet(const SheetContext& c, Canvas& sheet) {
    unitSymbolSheet(c, sheet);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (sheet.at(x, y) != kKey) sheet.set(x, y, shade(sheet.at(x, y), 58));
}

// Icon id n * 100 + k sits in cell k - 1 of sheet n; every numbered sheet holds
// the icons of unit-type codes 0.. in cells 0.., so ids 1..64 (sheet 0) and
// 101..164 (sheet 1) both name the icon of code k - 1.
void unitIconSheet(const SheetContext& c, Canvas& sheet) {
    const int d = cellSize(c);
    for (int k = 0; k < c.layout.columns && k < kUnitCodeCount; ++k) drawUnitIcon(sheet, d * k, 0, d, k);
}

// Column = map symbol code, row 0 no country, row c + 1 country c, drawn in
// each country's default colour (the sheet is not recoloured when loaded).
void categorySheet(const SheetContext& c, Canvas& sheet) {
    const int d = cellSize(c);
    Canvas plain(d * kCategoryCells, d);
    for (int code = 0; code < kCategoryCells && code < kUnitCodeCount; ++code) drawUnitSymbol(plain, d * code, 0, d, code);
    for (int row = 0; row < 9; ++row)
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < plain.width(); ++x) {
                Rgb px = plain.at(x, y);
                if (px == kKey) continue;
                if (row == 0) {
                    const int grey = std::max({px.r, px.g, px.b}) * 80 / 100;
                    px = {std::uint8_t(grey), std::uint8_t(grey), std::uint8_t(grey)};
                } else {
                    px = rotateHue(kCountryHue[row - 1], px);
                }
                sheet.set(x, y + d * row, px);
            }
}

// --- overview maps ---------------------------------------------------------

// Terrain colour cells by terrain number: row 0 the terrain's own colour,
// row 1 a plainer land, water or building colour.
void hqTerrainSheet(const SheetContext& c, Canvas& sheet) {
    const int d = cellSize(c);
    for (const TerrainType& t : c.terrains) {
        if (t.number < 0 || t.number >= c.layout.columns) continue;
        const TileSheet s = sheetOf(t);
        const TerrainLook look = terrainLook(t);
        Rgb own = s == TileSheet::Terrain ? look.ground : colour::grey70;
        Rgb plain = own.b > own.r && own.b > own.g ? Rgb{64, 112, 192}
                    : s == TileSheet::Terrain     ? Rgb{128, 176, 96}
                                                  : colour::grey55;
        Pen(sheet, 0, 0, 1).fillRect(d * t.number, 0, d, d, own);
        Pen(sheet, 0, 0, 1).fillRect(d * t.number, d, d, d, plain);
    }
}

// Marker cells: countries 0..7 in their default colours, cell 8 no owner.
void hqMarkerSheet(const SheetContext& c, Canvas& sheet) {
    const int d = cellSize(c);
    for (int i = 0; i < 9; ++i) {
        const Rgb col = i < 8 ? rotateHue(kCountryHue[i], colour::ownerLight) : colour::white;
        Pen(sheet, 0, 0, 1).fillRect(d * i, 0, d, d, col);
    }
}

// --- digits and marks --------------------------------------------------------

// Seven-segment digits, so no font is needed.
void digit(const Pen& p, int n, Rgb col) {
    static const unsigned char segs[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const unsigned char s = segs[n];
    const double w = 4, h = 4;
    if (s & 1) p.fillRect(0, 0, w, 1, col);
    if (s & 2) p.fillRect(w - 1, 0, 1, h, col);
    if (s & 4) p.fillRect(w - 1, h, 1, h, col);
    if (s & 8) p.fillRect(0, 2 * h - 1, w, 1, col);
    if (s & 16) p.fillRect(0, h, 1, h, col);
    if (s & 32) p.fillRect(0, 0, 1, h, col);
    if (s & 64) p.fillRect(0, h - 0.5, w, 1, col);
}

// Two rows (10 and 12 pixels high): cells of 10 pixels, x 0-100 the counts
// 1 to 10, x 100-150 five marks: stationed troops, carried cargo, acted,
// supplied, picture label.
void exnumSheet(const SheetContext&, Canvas& sheet) {
    const int rowTop[2] = {0, 10}, rowHeight[2] = {10, 12};
    for (int r = 0; r < 2; ++r) {
        const double s = rowHeight[r] / 10.0;
        for (int n = 1; n <= 10; ++n) {
            const Pen cell(sheet, 10 * (n - 1), rowTop[r], s);
            cell.fillRect(0, 0, 10, 10, colour::black);
            if (n < 10) {
                digit(cell.at(3, 1, 1), n, colour::white);
            } else {
                digit(cell.at(0.5, 1, 1), 1, colour::white);
                digit(cell.at(5, 1, 1), 0, colour::white);
            }
        }
        const Pen m(sheet, 100, rowTop[r], s);
        m.fillRect(1, 1, 8, 8, colour::white);
        m.fillRect(3, 3, 4, 4, colour::black);
        m.fillRect(11, 5, 8, 4, {240, 200, 64});
        m.fillRect(13, 2, 4, 3, {240, 200, 64});
        m.fillCircle(25, 5, 3.5, colour::grey55);
        m.fillRect(32, 4, 6, 2, {64, 200, 64});
        m.fillRect(34, 2, 2, 6, {64, 200, 64});
        m.fillPolygon({{42, 9}, {42, 1}, {48, 3}, {43, 5}}, {240, 80, 64});
    }
}

// --- panels and buttons --------------------------------------------------------

struct ButtonStrip {
    int x, w, h, count;
    int ys[3];  // normal, pressed, disabled (-1 none)
};

void bevel(Canvas& c, int x, int y, int w, int h, bool pressed, bool disabled) {
    const Pen p(c, 0, 0, 1);
    const Rgb face = disabled ? Rgb{96, 100, 108} : pressed ? Rgb{60, 72, 96} : Rgb{84, 100, 132};
    p.fillRect(x, y, w, h, face);
    p.fillRect(x, y, w, 1, pressed ? colour::grey20 : colour::grey85);
    p.fillRect(x, y, 1, h, pressed ? colour::grey20 : colour::grey85);
    p.fillRect(x, y + h - 1, w, 1, pressed ? colour::grey85 : colour::grey20);
    p.fillRect(x + w - 1, y, 1, h, pressed ? colour::grey85 : colour::grey20);
}

void panelBackground(Canvas& sheet) {
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) sheet.set(x, y, (x / 4 + y / 4) % 2 ? Rgb{40, 44, 52} : Rgb{44, 48, 56});
}

void drawStrips(Canvas& sheet, const std::vector<ButtonStrip>& strips) {
    for (const ButtonStrip& s : strips)
        for (int i = 0; i < s.count; ++i)
            for (int state = 0; state < 3; ++state)
                if (s.ys[state] >= 0) bevel(sheet, s.x + s.w * i, s.ys[state], s.w, s.h, state == 1, state == 2);
}

void experienceMarks(Canvas& sheet, int right, int y) {
    for (int level = 0; level < 6; ++level) {
        const Pen p(sheet, right - 16 * level, y, 1);
        // A framed slot, so that level 0 reads as an empty mark, not a hole.
        p.fillRect(0, 0, 16, 16, {18, 22, 34});
        p.frameRect(0, 0, 15, 15, {64, 80, 112});
        for (int k = 0; k < std::min(level, 3); ++k) p.polyline({{3, 12.0 - 3 * k}, {8, 8.0 - 3 * k}, {13, 12.0 - 3 * k}}, {240, 200, 64});
        if (level > 3) p.fillCircle(8, 4, level - 2.5, {240, 200, 64});
    }
}

// The simple battle display's pieces, below the button faces: the bar
// under the weapon used in the battle (568 x 22 at (0, 168), the left half
// for the attacker, the right half for the defender), the critical-hit
// plate (76 x 16 at (0, 196); the display writes the word on it) and the
// 20 x 20 marker of the used weapon at (80, 196).
void battleDisplayCells(Canvas& sheet) {
    const Pen p(sheet, 0, 0, 1);
    for (int half = 0; half < 2; ++half)
        for (int x = 0; x < 284; ++x) {
            // Bright at the side's own edge, fading towards the middle.
            const int k = half == 0 ? x : 283 - x;
            const int v = 150 - k * 110 / 283;
            p.fillRect(284 * half + x, 168, 1, 22, Rgb{static_cast<unsigned char>(v / 4), static_cast<unsigned char>(v / 2),
                                                        static_cast<unsigned char>(v)});
        }
    for (int half = 0; half < 2; ++half) {
        p.fillRect(284 * half, 168, 284, 1, {150, 200, 255});
        p.fillRect(284 * half, 189, 284, 1, {20, 40, 80});
    }
    p.fillRect(0, 196, 76, 16, {150, 30, 20});
    p.frameRect(0, 196, 75, 15, {255, 230, 80});
    p.frameRect(1, 197, 73, 13, {90, 16, 10});
    p.fillRect(80, 196, 20, 20, kKey);
    p.fillPolygon({{83, 199}, {97, 206}, {83, 213}}, {150, 200, 255});
    p.framePolygon({{83, 199}, {97, 206}, {83, 213}}, {20, 40, 80});
}

// Button faces at the positions the game's panels read (cell x, width,
// height, count, then the normal, pressed and disabled rows).
void panelButtonSheet(const SheetContext&, Canvas& sheet) {
    panelBackground(sheet);
    drawStrips(sheet, {{0, 64, 20, 3, {0, 20, -1}},
                       {192, 30, 20, 6, {0, 20, -1}},
                       {320, 80, 24, 2, {72, 96, 120}},
                       {480, 20, 20, 6, {72, 112, 92}},
                       {600, 22, 24, 8, {128, 152, -1}},
                       {600, 64, 28, 1, {176, 232, -1}},
                       {560, 32, 20, 2, {16, 36, 56}},
                       {624, 32, 20, 2, {16, 36, 56}}});
    experienceMarks(sheet, 544, 16);
    panelPainterCells(sheet);
    battleDisplayCells(sheet);
}

// A 60 x 24 ability icon of the data sheets: a plate with the ability's
// name.
void abilityIcon(Canvas& sheet, int x, int y, const std::string& words, Rgb plate) {
    const Pen p(sheet, 0, 0, 1);
    p.fillRect(x, y, 60, 24, shade(plate, 45));
    p.fillRect(x + 2, y + 2, 56, 20, plate);
    p.frameRect(x + 2, y + 2, 55, 19, shade(plate, 160));
    drawText(sheet, x + 30, y + 6, words, colour::white, kTextSize, Align::Centre);
}

// A 56 x 18 tag of the detail windows (boarding and hangar kinds, the
// sighting and layer marks).
void tag(Canvas& sheet, int x, int y, const char* words, Rgb plate) {
    const Pen p(sheet, 0, 0, 1);
    p.fillRect(x, y, 56, 18, plate);
    p.frameRect(x, y, 55, 17, shade(plate, 170));
    drawText(sheet, x + 28, y + 3, words, colour::white, kTextSize, Align::Centre);
}

void abilityIcons(Canvas& sheet) {
    const Rgb night{56, 64, 120}, hide{60, 96, 80}, armour{110, 96, 64}, gear{70, 90, 130}, work{120, 84, 56};
    // Row 144: night fighting levels 1-10, stealth 1-2.
    for (int k = 0; k < 10; ++k) abilityIcon(sheet, 60 * k, 144, "夜戦" + std::to_string(k + 1), night);
    for (int v = 1; v <= 2; ++v) abilityIcon(sheet, 60 * (v + 9), 144, "ｽﾃﾙｽ" + std::to_string(v), hide);
    // Row 168: stealth 3-9, concealment 1-5; row 192: concealment 6-9,
    // underwater concealment 1-8; row 216 underwater 9.
    for (int v = 3; v <= 9; ++v) abilityIcon(sheet, 60 * (v - 3), 168, "ｽﾃﾙｽ" + std::to_string(v), hide);
    for (int v = 1; v <= 9; ++v) {
        const int x = v <= 5 ? 60 * (v + 6) : 60 * (v - 6), y = v <= 5 ? 168 : 192;
        abilityIcon(sheet, x, y, "隠蔽" + std::to_string(v), hide);
    }
    for (int v = 1; v <= 9; ++v) {
        const int x = v <= 8 ? 60 * (v + 3) : 0, y = v <= 8 ? 192 : 216;
        abilityIcon(sheet, x, y, "潜伏" + std::to_string(v), hide);
    }
    abilityIcon(sheet, 60, 216, "装甲硬", armour);
    abilityIcon(sheet, 120, 216, "装甲軟", armour);
    abilityIcon(sheet, 180, 216, "格納", gear);
    abilityIcon(sheet, 240, 216, "揚陸", gear);
    abilityIcon(sheet, 300, 216, "迎撃", gear);
    // ECM ranks 1-6 on row 216, 7-9 on row 240.
    for (int v = 1; v <= 9; ++v) {
        const int x = v <= 6 ? 60 * (v + 5) : 60 * (v - 7), y = v <= 6 ? 216 : 240;
        abilityIcon(sheet, x, y, "ECM" + std::to_string(v), night);
    }
    const struct {
        int x, y;
        const char* words;
    } singles[] = {{180, 240, "電子戦"}, {240, 240, "ﾐｻｲﾙ"}, {300, 240, "自爆"}, {360, 240, "変形"},
                   {420, 240, "空挺"},   {480, 240, "補給"}, {540, 240, "占領"}, {600, 240, "工兵"},
                   {660, 240, "破壊"},   {540, 72, "架橋"},  {600, 72, "道路"},  {660, 72, "ﾄｰﾁｶ"},
                   {540, 96, "仮設基地"}, {600, 96, "除雷"}, {660, 96, "掃海"},  {540, 120, "給油機"},
                   {600, 120, "補給車"}, {660, 120, "補給艦"}};
    for (const auto& a : singles) abilityIcon(sheet, a.x, a.y, a.words, a.y < 144 ? work : gear);
}

void infoButtonSheet(const SheetContext&, Canvas& sheet) {
    panelBackground(sheet);
    const std::vector<ButtonStrip> strips = {{0, 56, 24, 4, {0, 24, 48}},
                                             {344, 48, 16, 6, {54, 70, -1}},
                                             {0, 56, 24, 1, {72, 96, 120}},
                                             {56, 72, 24, 8, {72, 96, -1}},
                                             // Normal, pressed, disabled; the focus row
                                             // looks normal.
                                             {0, 80, 24, 8, {264, 312, 336}},
                                             {0, 80, 24, 8, {288, -1, -1}}};
    drawStrips(sheet, strips);
    experienceMarks(sheet, 320, 54);
    // Boarding kinds (row 0) and hangar kinds (row 18) by the first set bit
    // from bit 7 down; sighting (240, 36) unseen, (296, 36) seen; the
    // layers from (352, 36).
    const char* const kinds[8] = {"艦載機", "VTOL", "ヘリ", "重車両", "車両", "軽車両", "歩兵", "ﾎﾊﾞｰｸﾗﾌﾄ"};
    for (int n = 0; n < 8; ++n) {
        tag(sheet, 240 + 56 * n, 0, kinds[n], {72, 88, 60});
        tag(sheet, 240 + 56 * n, 18, kinds[n], {60, 72, 104});
    }
    tag(sheet, 240, 36, "未発見", {56, 64, 72});
    tag(sheet, 296, 36, "発見済", {140, 60, 52});
    const char* const layers[6] = {"超高空", "高空", "低空", "地上", "海上", "海中"};
    for (int l = 0; l < 6; ++l) tag(sheet, 352 + 56 * l, 36, layers[l], {52, 80, 120});
    abilityIcons(sheet);
    const Pen p(sheet, 0, 0, 1);
    for (int i = 0; i < 5; ++i) p.fillRect(0, 360 + 24 * i, 703, 20, {56, 72, 104});
    p.fillRect(0, 480, 704, 188, {24, 28, 36});
    p.frameRect(0, 480, 703, 187, colour::grey55);
    p.fillRect(676, 516, 20, 144, {56, 60, 72});
    p.fillRect(688, 0, 10, 24, colour::grey70);
}

// Two arrows of 9 x 9 in a 9 x 18 strip: up above, down below.
void stateArrowSheet(const SheetContext&, Canvas& sheet) {
    const Pen p(sheet, 0, 0, 1);
    p.fillPolygon({{0.5, 8}, {4.5, 1}, {8.5, 8}}, {240, 216, 64});
    p.fillPolygon({{0.5, 10}, {4.5, 17}, {8.5, 10}}, {240, 216, 64});
}

// The battle-results table: three groups of three value boxes in each of
// two columns on a light panel; the window writes labels and values.
void senkaSheet(const SheetContext&, Canvas& sheet) {
    const Pen p(sheet, 0, 0, 1);
    p.fillRect(0, 0, 432, 284, {212, 214, 220});
    for (int column = 0; column < 2; ++column)
        for (int group = 0; group < 3; ++group) {
            const int x = 4 + 216 * column, y = 8 + 92 * group;
            p.fillRect(x, y, 208, 18, {96, 112, 144});
            for (int k = 0; k < 3; ++k) {
                p.fillRect(x + 128, y + 22 + 20 * k, 76, 18, {248, 248, 250});
                p.frameRect(x + 128, y + 22 + 20 * k, 75, 17, {120, 124, 136});
            }
        }
}

// The cargo page of the troop detail window: a panel of 272 x 256 drawn
// at (444,204) whose eight rows of 20 pixels start 60 pixels down.
void cargoPageSheet(const SheetContext&, Canvas& sheet) {
    const Pen p(sheet, 0, 0, 1);
    p.fillRect(0, 0, 272, 256, {32, 36, 46});
    p.frameRect(0, 0, 271, 255, colour::grey55);
    p.fillRect(8, 8, 256, 20, {56, 72, 104});
    p.fillRect(8, 36, 256, 16, {44, 52, 70});
    for (int k = 0; k < 8; ++k) p.fillRect(8, 58 + 20 * k, 256, 18, {24, 28, 36});
    drawText(sheet, 136, 12, "搭載部隊", colour::white, kTextSize, Align::Centre);
    drawText(sheet, 32, 38, "部隊名", colour::grey85);
    drawText(sheet, 245, 38, "員数", colour::grey85, kTextSize, Align::Centre);
}

// The description scroll bar of the detail windows: the up arrow cell at
// (0,0), the down arrow cell at (20,0), both 20 x 20 on magenta, and the
// 18 x 24 thumb at (41,0) whose top and bottom 8 rows are its caps.
void scrollBarSheet(const SheetContext&, Canvas& sheet) {
    const Pen p(sheet, 0, 0, 1);
    p.fillRect(0, 0, 60, 24, {255, 0, 255});
    for (int cell = 0; cell < 2; ++cell) {
        const int x = 20 * cell;
        p.fillRect(x + 1, 1, 18, 18, {72, 84, 108});
        p.frameRect(x + 1, 1, 17, 17, colour::grey70);
        if (cell == 0) p.fillPolygon({{x + 4.5, 13.5}, {x + 10.0, 5.5}, {x + 15.5, 13.5}}, {232, 236, 244});
        else p.fillPolygon({{x + 4.5, 6.5}, {x + 10.0, 14.5}, {x + 15.5, 6.5}}, {232, 236, 244});
    }
    p.fillRect(41, 0, 18, 24, {96, 112, 144});
    p.fillRect(41, 0, 18, 1, colour::grey85);
    p.fillRect(41, 0, 1, 24, colour::grey85);
    p.fillRect(41, 23, 18, 1, colour::grey20);
    p.fillRect(58, 0, 1, 24, colour::grey20);
    for (int k = 0; k < 3; ++k) p.fillRect(45, 9 + 2 * k, 10, 1, colour::grey20);
}

}  // namespace

std::string variantFile(const SheetLayout& s, bool night, bool fogged) {
    return s.file + (fogged ? "_d" : "") + (night ? "n" : "") + ".bmp";
}

namespace {

// "16" in a name stands for the hex size.
std::string sized(const std::string& name, int d) {
    const std::size_t at = name.find("16");
    return at == std::string::npos ? name : name.substr(0, at) + std::to_string(d) + name.substr(at + 2);
}

std::vector<SheetLayout> buildTable() {
    using B = BmpDepth;
    const Folder bmp = Folder::Bitmaps;
    std::vector<SheetLayout> t;
    // Sheets drawn for every hex size: name with 16, cells of d x d.
    struct PerSize {
        const char* file;
        int columns, rows;
        BmpDepth depth;
        void (*draw)(const SheetContext&, Canvas&);
        const char* layout;
        unsigned variants;
    };
    const PerSize perSize[] = {
        {"Q3-land16_base", kTerrainCells, 2, B::True24, terrainSheet,
         "terrain tiles by graphic number; row 1 the same with the hex frame; 16 px: cell 38 the bridge deck",
         kNightAndFogged},
        {"Q3-land16_build", kBuildingCells, 4, B::Palette8, buildingSheet,
         "facilities by graphic number: row 0 base, 1 owner part, 2 destroyed base, 3 destroyed owner part",
         kNightAndFogged},
        {"Q3-bridge16", kBridgeCells, 8, B::Palette8, bridgeSheet,
         "bridges by direction - 1 (axis = cell mod 3); rows: plain, owner, broken, broken owner, "
         "temporary, temporary with the hex frame, standard, broken standard",
         kNightAndFogged},
        {"road_16", 64, 16, B::True24, riverSheet,
         "rivers (the river sheet keeps this name): column = shape bits (bit i: the river leaves towards side i), "
         "row = 1 + kind (river, deep, frozen) + 4 with the hex frame + 8 fogged; rows 0, 4, 8, 12 empty",
         kNight},
        {"Q3-road2_16", 6, 12, B::True24, roadSheet,
         "road halves by direction; row = class - 1 (main road, road, track) + 3 with the hex frame + 6 fogged",
         kNight},
        {"beach16", 6, 2, B::True24, coastSheet,
         "coast of a water hex towards land on side i; row 1 with the hex frame", kNightAndFogged},
        {"Q3-seal2_16", 6, 1, B::True24, sealSheet, "seal across the supply line towards side i", kDayOnly},
        {"hokyu16", 64, 1, B::True24, supplyLineSheet, "supply lines: column = direction bits 1..63", kDayOnly},
        {"hokyu_build16", 6, 1, B::True24, supplyBuildingSheet, "connection towards a facility on side i", kDayOnly},
        {"border16", 6, 4, B::Palette8, borderSheet,
         "country border on side i (column), side kind 0..3 (row): solid, dashed, dotted, double; owner blue",
         kDayOnly},
        {"markhex_16", 6, 1, B::True24, hexMarkSheet,
         "hex marks: 0 white, 1 yellow, 2 red, 3 cyan rims; 4 fog by day, 5 fog by night", kDayOnly},
        {"Q3-effect_16", 10, 4, B::Palette8, effectSheet,
         "effect cells: (0,0) (1,0) (6,0) range, (2,0) hostile target, (3,0) friendly target, (4,0) blink, "
         "(5,0) damage, (8,0) group and path, (9,0) route, (9,1) route leg end, (8,2) off the map, "
         "(0,3) command hex, (1,3) own-side target, (2,3) facility attention",
         kDayOnly},
        {"Lvicon_16", 2, 1, B::Palette8, levelArrowSheet, "level up arrow at x 0, level down arrow at x d", kDayOnly},
        {"megabomb_16", 8, 1, B::Palette8, megabombSheet, "eight blast frames", kDayOnly},
    };
    for (int d : {16, 32, 48})
        for (const PerSize& p : perSize)
            t.push_back({sized(p.file, d), bmp, d, d, p.columns, p.rows, p.depth, p.draw, p.layout, p.variants});
    for (int d : {16, 32, 48})
        for (int band = 1; band <= 4; ++band)
            t.push_back({"ecmint" + std::to_string(d) + "_" + std::to_string(band), bmp, d, d, 28, 1, B::Palette8,
                         areaSheet, "area edge pieces by bit 0..27", kDayOnly});

    const std::vector<SheetLayout> fixed = {
        {"hex_mask", bmp, 48, 48, kTerrainCells, 12, B::True24, blendSheet,
         "48 px blend pieces: column = the neighbour's graphic number, row = direction (+ 6 with the hex frame)",
         kNightAndFogged},
        {"unit16", bmp, 16, 16, 4, 16, B::Palette8, unitSymbolSheet,
         "map symbol m at column m / 16, row m % 16; m = unit-type code + 1"},
        {"unit16_e", bmp, 16, 16, 4, 16, B::Palette8, actedUnitSymbolSheet, "unit16.bmp of troops that have acted"},
        {"unit32", bmp, 32, 32, 4, 16, B::Palette8, unitSymbolSheet,
         "map symbol m at column m / 16, row m % 16; m = unit-type code + 1"},
        {"unit48", bmp, 48, 48, 4, 16, B::Palette8, unitSymbolSheet, "48-pixel form of unit32.bmp"},
        {"unit00_1", Folder::UnitIcons, 32, 32, kUnitCells, 1, B::Palette8, unitIconSheet,
         "icon id k (1..64): cell k - 1 = unit-type code k - 1"},
        {"unit00_2", Folder::UnitIcons, 48, 48, kUnitCells, 1, B::Palette8, unitIconSheet,
         "48-pixel form of unit00_1.bmp"},
        {"unit01_1", Folder::UnitIcons, 32, 32, kUnitCells, 1, B::Palette8, unitIconSheet,
         "icon id 100 + k: cell k - 1 = unit-type code k - 1"},
        {"unit01_2", Folder::UnitIcons, 48, 48, kUnitCells, 1, B::Palette8, unitIconSheet,
         "48-pixel form of unit01_1.bmp"},
        {"category", bmp, 16, 16, kCategoryCells, 9, B::Palette8, categorySheet,
         "column = map symbol code, row 0 no country, row c + 1 country c"},
        {"hq1", bmp, 1, 1, 64, 2, B::True24, hqTerrainSheet,
         "overview colour by terrain number; row 1 plain land/water/building"},
        {"hq2", bmp, 2, 2, 64, 2, B::True24, hqTerrainSheet, "2-pixel form of hq1.bmp"},
        {"hqc1", bmp, 1, 1, 9, 1, B::True24, hqMarkerSheet, "countries 0-7, cell 8 no owner"},
        {"hqc2", bmp, 2, 2, 9, 1, B::True24, hqMarkerSheet, "2-pixel form of hqc1.bmp"},
        {"exnum", bmp, 10, 22, 15, 1, B::Palette8, exnumSheet,
         "counts 1-10 and five marks; 10-pixel row at y 0, 12-pixel row at y 10"},
        {"panel_btn", bmp, 800, 264, 1, 1, B::True24, panelButtonSheet,
         "button faces and experience marks of the panels"},
        {"info_btn", bmp, 704, 668, 1, 1, B::True24, infoButtonSheet,
         "button faces, highlight strips and text panel of the detail windows"},
        {"info_heiki", bmp, 720, 660, 1, 1, B::True24, weaponSheetBackground, "weapon data sheet"},
        {"info_weapon", bmp, 720, 660, 1, 1, B::True24, bookSheetBackground, "encyclopedia data sheet"},
        {"info_heiki2", bmp, 360, 150, 1, 1, B::True24, modelViewBackground, "behind the encyclopedia's models"},
        {"info_butai", bmp, 720, 660, 1, 1, B::True24, troopSheetBackground, "troop data sheet"},
        {"info_move", bmp, 432, 104, 1, 1, B::True24, moveCostBackground, "movement-cost page"},
        {"Q3-senka", bmp, 432, 284, 1, 1, B::True24, senkaSheet, "battle-results table: boxes of the values"},
        {"info_carry", bmp, 272, 256, 1, 1, B::True24, cargoPageSheet,
         "cargo page of the troop detail window; rows of 20 pixels from y 58"},
        {"weapon_btn", bmp, 60, 24, 1, 1, B::True24, scrollBarSheet,
         "scroll bar: up arrow (0,0) and down arrow (20,0) 20 x 20 on magenta, thumb 18 x 24 at (41,0)"},
        {"stparrow", bmp, 9, 18, 1, 1, B::Palette8, stateArrowSheet, "up arrow over down arrow"},
        {"bomb", bmp, 384, 176, 1, 1, B::Palette8, bombSheet,
         "explosions, eight frames a row: y 0 small 32, y 32 large 32, y 64 small 16 (x 0) and large 16 (x 128), "
         "y 80 small 48, y 128 large 48"},
        {"maplayer", bmp, 30, 9, 1, 1, B::Palette8, mapLayerSheet,
         "layer dots 0-5 (black key): 4 x 4 at (4 j, 0), 5 x 5 at (5 j, 4)"},
        {"seisan", bmp, 12, 12, 1, 1, B::Palette8, productionMarkSheet, "production mark"},
        {"bridgemask", bmp, 48, 48, 1, 1, B::True24, bridgeMaskSheet, "checker of red (key, kept) and magenta"},
        {"hexframe", bmp, 48, 96, 1, 1, B::Palette8, hexFrameSheet, "hex outlines of 16, 32, 48 at y 0, 16, 48"},
        {"hexmask", bmp, 48, 96, 1, 1, B::Palette8, hexMaskSheet,
         "hex shapes (black key inside, magenta outside) of 16, 32, 48 at y 0, 16, 48"},
        {"tochika", bmp, 96, 384, 1, 1, B::True24, pillboxSheet,
         "pillbox: 48 px at x 0, 32 at x 48, 16 at x 80; row y = 4d night + 2d fogged + d with the hex frame"},
        {"jirai", bmp, 192, 48, 1, 1, B::Palette8, mineSheet,
         "mines: land and sea cell pairs of 48 at x 0, 32 at x 96, 16 at x 160"},
        {"Q3-strgland16_base", bmp, 16, 16, kTerrainCells, 2, B::True24, terrainSheet,
         "strategic-screen terrain tiles as Q3-land16_base.bmp"},
        {"Q3-stra_mark", bmp, 16, 16, 6, 5, B::True24, strategicMarkSheet,
         "row 0 stock marks, row 1 capacity marks (low, middle, full), rows 2-4 supply lines by class"},
        {"Q3-strgbeach16", bmp, 16, 16, 6, 2, B::True24, coastSheet, "strategic-screen coasts as beach16.bmp"},
        {"Q3-strgriver_16", bmp, 16, 16, 64, 16, B::True24, riverSheet, "strategic-screen rivers as road_16.bmp"},
        {"Q3-quicktroop", bmp, 296, 160, 1, 1, B::True24, quickTroopPanel,
         "troop panel 296 x 140; icons at (0, 144) acted and (16, 144) cargo"},
        {"quickland", bmp, 296, 56, 1, 1, B::True24, quickLandPanel, "terrain panel, section top 9"},
        {"quicktroopland", bmp, 296, 192, 1, 1, B::True24, quickTroopLandPanel,
         "troop and terrain panel, terrain section top 145"},
        {"quicklabel", bmp, 296, 256, 1, 1, B::True24, quickLabelPanel, "label picture background"},
        {"panel_bg", bmp, 216, 680, 1, 1, B::True24, infoPanelNormal, "information panel, normal play"},
        {"panel_bg_e", bmp, 216, 640, 1, 1, B::True24, infoPanelSimple, "information panel, simple play"},
        {"Q3-panel_bg_s", bmp, 216, 680, 1, 1, B::True24, infoPanelStrategic, "information panel, strategic play"},
        {"panel_under", bmp, 216, 32, 1, 1, B::True24, infoPanelUnder, "tiled below the information panel"},
        {"Q3-tekazu3", bmp, 16, 16, 1, 1, B::True24, movesBadge, "moves-left badge of the HQ map"},
        {"panel_fig1", bmp, 600, 400, 1, 1, B::True24, battlePanel, "battle confirmation panel"},
        {"think", bmp, 680, 248, 1, 1, B::True24, thinkProgressPanel, "computer-progress palette and its parts"},
        {"bg", bmp, 64, 48, 1, 1, B::True24, mapBackground, "background tile of the map area"},
        {"Q3-stra_bg", bmp, 64, 64, 1, 1, B::True24, strategicBackground, "background tile of the strategic screen"},
    };
    for (const SheetLayout& s : fixed)
        if (s.draw) t.push_back(s);
    return t;
}

}  // namespace

const std::vector<SheetLayout>& sheetTable() {
    static const std::vector<SheetLayout> table = buildTable();
    return table;
}
