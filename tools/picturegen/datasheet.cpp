// The backgrounds of the unit data sheets: frames and cells on the grid the
// sheet painters write their values into.
#include "datasheet.h"

#include "colours.h"
#include "draw.h"
#include "text.h"
#include "tiles.h"

namespace {

const Rgb kFrame{96, 112, 144};
const Rgb kCell{20, 24, 32};
const Rgb kCaption{176, 192, 220};

void caption(Canvas& c, int x, int y, const char* words, Align align = Align::Left) {
    drawText(c, x, y, words, kCaption, kTextSize, align);
}

void cell(const Pen& p, int x, int y, int w, int h) {
    p.fillRect(x, y, w, h, kCell);
    p.frameRect(x, y, w, h, kFrame);
}

void sheetBackground(Canvas& sheet, Rgb base) {
    const Pen p(sheet, 0, 0, 1);
    p.fillRect(0, 0, sheet.width(), sheet.height(), base);
    p.frameRect(0, 0, sheet.width(), sheet.height(), colour::grey55);
    // Header: name, kind, target class, movement type.
    cell(p, 32, 9, 232, 20);
    cell(p, 68, 31, 120, 20);
    cell(p, 304, 9, 120, 20);
    cell(p, 374, 31, 64, 20);
    // Picture box, unit icon, formation size, price, production.
    cell(p, 10, 46, 364, 162);
    cell(p, 388, 76, 38, 38);
    cell(p, 394, 121, 22, 20);
    cell(p, 380, 153, 64, 20);
    cell(p, 370, 185, 72, 20);
    // Hangars and the three layer rows.
    for (int i = 0; i < 8; ++i) cell(p, 106 + 84 * (i % 4), 206 + 22 * (i / 4), 80, 22);
    const int columns[6] = {126, 180, 234, 292, 366, 420};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 6; ++c) cell(p, columns[c] - 4, 253 + 22 * row, c == 3 ? 48 : 22, 20);
    caption(sheet, 40, 35, "種別");
    caption(sheet, 270, 13, "分類");
    caption(sheet, 346, 35, "移動");
    caption(sheet, 420, 125, "編成");
    caption(sheet, 382, 141, "価格");
    caption(sheet, 380, 173, "生産");
    caption(sheet, 14, 213, "格納");
    // Sight and interception by altitude layer, evasion by the attacker's
    // class; each value's column is named left of its box.
    caption(sheet, 14, 256, "索敵"), caption(sheet, 14, 278, "回避"), caption(sheet, 14, 300, "迎撃");
    const char* const layers[6] = {"超", "高", "低", "地", "海", "中"};
    const char* const classes[6] = {"超", "空", "ﾍﾘ", "装", "艦", "潜"};
    for (int c = 0; c < 6; ++c)
        for (int row = 0; row < 3; ++row)
            caption(sheet, columns[c] - 6, 256 + 22 * row, row == 1 ? classes[c] : layers[c], Align::Right);
    // Ability grid or movement costs.
    p.frameRect(8, 348, 432, 104, kFrame);
    // Pack block: slot rows, durability, fuel, moves.
    p.frameRect(448, 258, 264, 104, kFrame);
    for (int i = 0; i < 5; ++i) p.fillRect(452, 263 + 20 * i, 256, 16, kCell);
    for (int r = 0; r < 3; ++r) {
        cell(p, 536, 363 + 22 * r, 56, 20);
        if (r < 2) cell(p, 636, 363 + 22 * r, 58, 20);
    }
    caption(sheet, 456, 244, "兵装");
    caption(sheet, 603, 244, "回数", Align::Centre);
    caption(sheet, 657, 244, "弾数", Align::Centre);
    caption(sheet, 500, 367, "耐久"), caption(sheet, 604, 367, "燃料");
    caption(sheet, 500, 389, "移動"), caption(sheet, 604, 389, "高速");
    caption(sheet, 500, 411, "軽減");
    // Weapon table: heading band and five rows.
    p.fillRect(8, 500, 704, 20, shade(kFrame, 60));
    for (int i = 0; i < 5; ++i) p.frameRect(8, 523 + 20 * i, 704, 20, shade(kFrame, 70));
    const int separators[] = {146, 176, 208, 434, 474, 522, 562, 598, 634, 666};
    for (int x : separators) p.fillRect(x, 500, 1, 123, shade(kFrame, 70));
    // The headings: name, power, range, the hit rates against the nine
    // target classes, use, fire, the flags, bombing, warhead, supply cost.
    caption(sheet, 20, 504, "兵器名");
    caption(sheet, 161, 504, "威力", Align::Centre);
    caption(sheet, 192, 504, "射程", Align::Centre);
    const char* const targets[9] = {"超", "空", "ﾍﾘ", "硬", "軟", "艦", "潜", "弾", "巡"};
    for (int k = 0; k < 9; ++k) caption(sheet, 219 + 24 * k, 504, targets[k], Align::Centre);
    caption(sheet, 454, 504, "用途", Align::Centre);
    caption(sheet, 498, 504, "射法", Align::Centre);
    caption(sheet, 542, 504, "移動後", Align::Centre);
    caption(sheet, 580, 504, "メガ", Align::Centre);
    caption(sheet, 616, 504, "爆撃", Align::Centre);
    caption(sheet, 650, 504, "弾頭", Align::Centre);
    caption(sheet, 689, 504, "補給", Align::Centre);
}

}  // namespace

void weaponSheetBackground(const SheetContext&, Canvas& sheet) { sheetBackground(sheet, {32, 36, 48}); }
// The troop's own state right of the header: experience, members and
// fatigue, place, the members' strength and a transport goal.
void troopSheetBackground(const SheetContext&, Canvas& sheet) {
    sheetBackground(sheet, {36, 40, 36});
    caption(sheet, 456, 68, "経験");
    caption(sheet, 456, 90, "員数"), caption(sheet, 552, 90, "疲労");
    caption(sheet, 456, 112, "位置");
    caption(sheet, 456, 134, "各員");
    caption(sheet, 456, 178, "目標");
}

// The encyclopedia's sheet: the weapon sheet with a frame round the model view.
void bookSheetBackground(const SheetContext&, Canvas& sheet) {
    sheetBackground(sheet, {30, 38, 44});
    const Pen p(sheet, 0, 0, 1);
    p.frameRect(9, 53, 366, 156, colour::grey55);
    p.frameRect(8, 52, 368, 158, kFrame);
}

// Behind the models: a sky that pales to the horizon over a ground grid.
void modelViewBackground(const SheetContext&, Canvas& sheet) {
    const int w = sheet.width(), h = sheet.height();
    const int horizon = h * 3 / 5;
    for (int y = 0; y < h; ++y) {
        Rgb row;
        if (y < horizon) {
            const int t = 255 * y / horizon;
            row = {static_cast<uint8_t>(70 + 90 * t / 255), static_cast<uint8_t>(100 + 80 * t / 255),
                   static_cast<uint8_t>(150 + 70 * t / 255)};
        } else {
            const int t = 255 * (y - horizon) / (h - horizon);
            row = {static_cast<uint8_t>(120 - 50 * t / 255), static_cast<uint8_t>(118 - 40 * t / 255),
                   static_cast<uint8_t>(96 - 40 * t / 255)};
        }
        for (int x = 0; x < w; ++x) sheet.set(x, y, row);
    }
    const Pen p(sheet, 0, 0, 1);
    for (int k = 1; k <= 6; ++k) {
        const int y = horizon + (h - horizon) * k * k / 36;
        p.line(0, y, w, y, {84, 84, 66});
    }
    for (int k = -8; k <= 8; ++k) p.line(w / 2 + k * 12, horizon, w / 2 + k * 60, h, {84, 84, 66});
}

// Three rows of 19 cells (22 wide, 34 apart), a value box under each
// terrain position: terrains 1 to 55, then 57 and 58. Above each box the
// middle of the terrain's 16-pixel map tile says which terrain it is.
void moveCostBackground(const SheetContext& c, Canvas& sheet) {
    const Pen p(sheet, 0, 0, 1);
    p.fillRect(0, 0, sheet.width(), sheet.height(), {28, 32, 40});
    p.frameRect(0, 0, sheet.width(), sheet.height(), kFrame);
    for (int i = 0; i < 57; ++i) {
        const int x = (i % 19) * 22 + 12 - 2;
        const int y = (i / 19) * 34 + 22 - 2;
        const int number = i < 55 ? i + 1 : i + 2;
        p.fillRect(x, y - 14, 16, 12, shade(kFrame, 80));
        for (const TerrainType& t : c.terrains) {
            if (t.number != number) continue;
            Canvas tile(16, 16);
            if (sheetOf(t) == TileSheet::Terrain) {
                drawTerrainTile(tile, terrainLook(t), number);
            } else {
                Canvas owner(16, 16);
                drawBuilding(tile, owner, buildingKind(t), false);
                tile.pasteKeyed(owner, 0, 0);
            }
            Canvas band(16, 12, shade(kFrame, 80));
            for (int v = 0; v < 12; ++v)
                for (int u = 0; u < 16; ++u)
                    if (tile.at(u, v + 2) != kKey) band.set(u, v, tile.at(u, v + 2));
            sheet.paste(band, x, y - 14);
            break;
        }
        cell(p, x, y, 16, 16);
    }
}
