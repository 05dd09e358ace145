// The information panel's backgrounds (one per play mode, with the strip
// tiled below them), the moves badge and the battle confirmation's panel.
// The information panel carries the captions beside its value slots; the
// battle confirmation writes its own captions, so its panel has frames and
// slots only. The values are drawn by the program.
#include "panels.h"

#include "colours.h"
#include "draw.h"
#include "text.h"

namespace {

const Rgb kBody{30, 38, 58}, kRim{156, 176, 208}, kRimDark{14, 18, 28};
const Rgb kSlot{18, 22, 34}, kSection{64, 80, 112}, kLabel{96, 116, 150};
const Rgb kCaption{168, 186, 216};

// A caption in the panel's 12-pixel text, its cell's top at y.
void caption(Canvas& c, int x, int y, const char* words, Align align = Align::Left) {
    drawText(c, x, y, words, kCaption, kTextSize, align);
}

void fill(Canvas& c, Rgb col) { Pen(c, 0, 0, 1).fillRect(0, 0, c.width(), c.height(), col); }

// A value slot whose inside is (x, y, w, h).
void slot(const Pen& p, int x, int y, int w, int h) {
    p.fillRect(x - 1, y - 1, w + 2, h + 2, kSlot);
    p.frameRect(x - 1, y - 1, w + 1, h + 1, kSection);
}

// A section band from top to bottom (exclusive) with a rim.
void section(const Pen& p, int top, int bottom) {
    p.frameRect(3, top, 209, bottom - top - 1, kSection);
    p.fillRect(4, top + 1, 208, 1, kLabel);
}

struct Layout {
    int summary, troop, hex, bottom;  // section tops and the last bottom
    int dt;                           // texts of the summary move by dt
    int troopShift;                   // troop sheet rows move by this
    int weaponTop, packTop;
    bool full;                        // normal and strategic mode
};

void infoPanel(Canvas& c, const Layout& l) {
    fill(c, kBody);
    const Pen p(c, 0, 0, 1);
    p.frameRect(0, 0, c.width() - 1, c.height() - 1, kRim);
    p.frameRect(1, 1, c.width() - 3, c.height() - 3, kRimDark);
    slot(p, 8, 8, 128, 128);
    // The summary: turn, day or night, phase, funds, price, country row.
    section(p, l.summary, l.troop - 4);
    caption(c, 12, 206 + l.dt, "ターン"), slot(p, 52, 206 + l.dt, 42, 12);
    caption(c, 12, 226 + l.dt, "資金"), slot(p, 52, 226 + l.dt, 60, 12);
    if (l.full) caption(c, 140, 226, "相場"), slot(p, 168, 226, 24, 12);
    // The troop sheet.
    section(p, l.troop, l.hex - 4);
    const int t = l.troopShift;
    slot(p, 12, 272 + t, 192, 12);
    slot(p, 32, 292 + t, 96, 12), slot(p, 172, 292 + t, 30, 12);
    caption(c, 144, 292 + t, "員数");
    slot(p, 108, 312 + t, 42, 12), slot(p, 138, 332 + t, 12, 12);
    caption(c, 82, 312 + t, "燃料");
    // Normal play lays the move label cell of the button sheet here.
    if (!l.full) caption(c, 110, 332 + t, "移動");
    if (l.full) caption(c, 162, 312, "疲労"), slot(p, 190, 312, 12, 12);
    // The members' strength: the unit type's durability in the first
    // column, each live member's in the grid.
    caption(c, 12, 352 + t, "耐久");
    for (int i = 0; i < 10; ++i) {
        const int x = 49 + 31 * (i % 5), y = 348 + t + 20 * (i / 5);
        p.fillRect(x, y + 17, 29, 1, kSection);
    }
    slot(p, 50, 390 + t, 64, 10);
    caption(c, 118, 389 + t, "経験");
    // The weapon rows' headings.
    const int head = l.weaponTop - 17;
    caption(c, 12, head, "兵器");
    caption(c, 128, head, "用途", Align::Centre);
    caption(c, 162, head, "射程", Align::Centre);
    caption(c, 194, head, "弾数", Align::Centre);
    p.fillRect(10, head + 13, 194, 1, kLabel);
    for (int i = 0; i < 5; ++i) p.fillRect(10, l.weaponTop + 16 * i + 13, 194, 1, kSection);
    // The hex sheet.
    section(p, l.hex, l.bottom);
    slot(p, 40, 552, 96, 12), slot(p, 176, 552, 24, 12);
    caption(c, 12, 552, "地形"), caption(c, 150, 552, "収入");
    slot(p, 12, 574, 32, 32);
    slot(p, 104, 572, 66, 12);
    caption(c, 52, 572, "索敵");
    slot(p, 104, 592, 96, 12);
    caption(c, 52, 592, "回避");
    if (l.full) {
        slot(p, 76, 612, 42, 12), slot(p, 124, 613, 64, 10);
        caption(c, 48, 612, "占領");
        slot(p, 76, 632, 42, 12), slot(p, 124, 633, 64, 10);
        caption(c, 48, 632, "耐久");
        slot(p, 40, 652, 162, 12);
        caption(c, 12, 652, "座標");
    } else {
        slot(p, 56, 612, 72, 12);
        caption(c, 14, 612, "座標");
    }
}

}  // namespace

void infoPanelNormal(const SheetContext&, Canvas& sheet) {
    infoPanel(sheet, {196, 265, 546, 676, 0, 0, 440, 520, true});
}

void infoPanelSimple(const SheetContext&, Canvas& sheet) {
    infoPanel(sheet, {172, 249, 546, 640, -26, -16, 432, 516, false});
}

void infoPanelStrategic(const SheetContext& c, Canvas& sheet) {
    infoPanelNormal(c, sheet);
    // The strategic screen's switch sits in the HQ map's column.
    const Pen p(sheet, 0, 0, 1);
    p.frameRect(142, 6, 67, 31, kRim);
    // A facility's stock beside the coordinates.
    caption(sheet, 130, 652, "物資");
}

// The strip tiled below a background that is shorter than the panel.
void infoPanelUnder(const SheetContext&, Canvas& sheet) {
    fill(sheet, kBody);
    const Pen p(sheet, 0, 0, 1);
    p.fillRect(0, 0, 1, sheet.height(), kRim);
    p.fillRect(sheet.width() - 1, 0, 1, sheet.height(), kRim);
}

// 16 x 16: the moves left are written inside (2, 2)-(14, 14).
void movesBadge(const SheetContext&, Canvas& sheet) {
    fill(sheet, {120, 40, 40});
    Pen(sheet, 0, 0, 1).frameRect(0, 0, 15, 15, colour::white);
}

// 600 x 400: the two sides at x 0 and 300, their weapon rows from y 148,
// the odds rows at y 276, 310 and 344, the buttons' row at y 370.
void battlePanel(const SheetContext&, Canvas& sheet) {
    fill(sheet, kBody);
    const Pen p(sheet, 0, 0, 1);
    p.frameRect(0, 0, 599, 399, kRim);
    for (int side = 0; side < 2; ++side) {
        const int x = 300 * side;
        p.frameRect(x + 4, 4, 291, 359, kSection);
        slot(p, x + 12, 12, 32, 32);
        slot(p, x + 96, 12, 192, 12), slot(p, x + 96, 30, 192, 12);
        for (int i = 0; i < 10; ++i) p.fillRect(x + 68 + (i % 5) * 44, 72 + (i / 5) * 24 + 17, 40, 1, kSection);
        for (int i = 0; i < 5; ++i) p.fillRect(x + 10, 152 + 22 * i + 15, 280, 1, kSection);
        for (int row : {276, 310, 344}) p.fillRect(x + 10, row + 14, 280, 1, kSection);
    }
    p.fillRect(0, 366, 600, 1, kSection);
}

namespace {

Rgb countryColour(int c) { return c < 8 ? rotateHue(kCountryHue[c], colour::ownerLight) : Rgb{200, 200, 200}; }

Rgb dim(Rgb c) { return {static_cast<unsigned char>(c.r / 2), static_cast<unsigned char>(c.g / 2), static_cast<unsigned char>(c.b / 2)}; }

// n small dots in a row from (x, y).
void dots(const Pen& p, int x, int y, int n, Rgb col) {
    for (int i = 0; i < n; ++i) p.fillRect(x + 4 * i, y, 2, 2, col);
}

}  // namespace

// The battle confirmation's weapon buttons, 20 x 20 at x 480 (its only
// cell; the civil side's phase cells take the next two): the same pointer
// as the markers of the side that does not choose. Normal (y 72): raised,
// a pale pointer. Pressed (y 112): sunk, the pointer one pixel down and
// right. Disabled (y 92) is the weapon now chosen: sunk, the pointer gold.
void weaponChoiceFaces(Canvas& sheet, Rgb gold) {
    const Pen p(sheet, 0, 0, 1);
    struct Face {
        int y;
        bool sunk;
        Rgb face, pointer;
        int shift;
    };
    const Face faces[3] = {{72, false, {84, 100, 132}, {208, 216, 232}, 0},
                           {112, true, {60, 72, 96}, {208, 216, 232}, 1},
                           {92, true, {44, 52, 72}, gold, 0}};
    for (const Face& f : faces) {
        const Rgb light = colour::grey85, dark = colour::grey20;
        p.fillRect(480, f.y, 20, 20, f.face);
        p.fillRect(480, f.y, 20, 1, f.sunk ? dark : light);
        p.fillRect(480, f.y, 1, 20, f.sunk ? dark : light);
        p.fillRect(480, f.y + 19, 20, 1, f.sunk ? light : dark);
        p.fillRect(499, f.y, 1, 20, f.sunk ? light : dark);
        const double x = 486 + f.shift, y = f.y + 4 + f.shift;
        p.fillPolygon({{x, y}, {x + 10, y + 6}, {x, y + 12}}, f.pointer);
    }
}

// The cells the panel painters and the battle confirmation copy out of
// "panel_btn.bmp", where the button faces leave room for them.
void panelPainterCells(Canvas& sheet) {
    const Pen p(sheet, 0, 0, 1);
    const Rgb gold{240, 200, 64}, dark{12, 16, 24};
    // Country marks (468 + 20 c, 0), 20 x 12, the civil side last.
    for (int c = 0; c < 9; ++c) {
        p.fillRect(468 + 20 * c, 0, 20, 12, kKey);
        p.fillRect(470 + 20 * c, 2, 16, 8, countryColour(c));
        p.frameRect(470 + 20 * c, 2, 15, 7, dark);
    }
    // Blinded mark: 48 x 16 at x 372 (clear) and 420 (blinded).
    for (int k = 0; k < 2; ++k) {
        const int x = 372 + 48 * k;
        p.fillRect(x, 0, 48, 16, dark);
        p.fillEllipse(x + 24, 8, 12, 5, k ? Rgb{96, 96, 96} : Rgb{200, 220, 255});
        p.fillCircle(x + 24, 8, 3, dark);
        if (k) p.line(x + 10, 14, x + 38, 2, {255, 64, 64}, 2);
    }
    // Move labels: (372, 16) normal, (400, 16) fast, 28 x 15.
    for (int k = 0; k < 2; ++k) {
        const int x = 372 + 28 * k;
        p.fillRect(x, 16, 28, 15, dark);
        for (int a = 0; a <= k; ++a) p.polyline({{x + 6.0 + 8 * a, 19}, {x + 12.0 + 8 * a, 23.5}, {x + 6.0 + 8 * a, 28}}, gold, 2);
    }
    // Bars: occupation (444, 32), durability and experience (444, 42),
    // the empty part (444, 52); 64 x 10 each.
    p.fillRect(444, 32, 64, 10, {96, 200, 96});
    p.fillRect(444, 42, 64, 10, {96, 160, 240});
    p.fillRect(444, 52, 64, 10, {40, 44, 56});
    for (int y : {32, 42}) p.fillRect(444, y, 64, 1, colour::white);
    // Day (524, 32) and night (542, 32), 18 x 18.
    p.fillRect(524, 32, 36, 18, dark);
    p.fillCircle(533, 41, 6, gold);
    p.fillCircle(551, 41, 6, {220, 220, 180});
    p.fillCircle(554, 39, 5, dark);
    // Country row: (24 i, 48) in play, (24 i, 60) the current country.
    for (int i = 0; i < 8; ++i) {
        p.fillRect(24 * i, 48, 24, 12, dim(countryColour(i)));
        p.fillRect(24 * i, 60, 24, 12, countryColour(i));
        p.frameRect(24 * i, 60, 23, 11, colour::white);
    }
    // Phase cells 40 x 14 at (40 c, 58 + 14 phase), the civil side at x 500:
    // the country's colour with one dot per phase.
    for (int phase = 1; phase <= 6; ++phase)
        for (int c = 0; c < 9; ++c) {
            const int x = c < 8 ? 40 * c : 500, y = 58 + 14 * phase;
            p.fillRect(x, y, 40, 14, dim(countryColour(c)));
            p.frameRect(x, y, 39, 13, countryColour(c));
            dots(p, x + 4, y + 6, phase, colour::white);
        }
    // Packs 40 x 16 at (192 + 40 j, 40), the current one at (192 + 40 j, 56).
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 2; ++k) {
            const int x = 192 + 40 * j, y = 40 + 16 * k;
            p.fillRect(x, y, 40, 16, k ? Rgb{96, 128, 200} : Rgb{44, 52, 72});
            p.frameRect(x, y, 39, 15, k ? colour::white : kSection);
            dots(p, x + 16, y + 7, j + 1, k ? colour::white : kLabel);
        }
    // Layer plates 36 x 36 behind the unit icon (layer 0 at (540, 112),
    // layer L at (504 + 36 L, 76)) and layer labels 24 x 13 at
    // (576 + 24 L, 112), both on the key colour. They take the place of
    // the unused faces 3 to 5 of the 20 x 20 strip.
    const Rgb layerColour[6] = {{150, 120, 70}, {90, 170, 90}, {90, 150, 220}, {150, 190, 240}, {60, 90, 200}, {40, 60, 140}};
    for (int layer = 0; layer < 6; ++layer) {
        const int x = layer == 0 ? 540 : 504 + 36 * layer, y = layer == 0 ? 112 : 76;
        p.fillRect(x, y, 36, 36, kKey);
        p.frameRect(x, y, 35, 35, layerColour[layer]);
        p.frameRect(x + 1, y + 1, 33, 33, dim(layerColour[layer]));
    }
    for (int layer = 0; layer < 6; ++layer) {
        const int x = 576 + 24 * layer;
        p.fillRect(x, 112, 24, 13, kKey);
        p.fillRect(x + 1, 113, 22, 11, dim(layerColour[layer]));
        dots(p, x + 3, 117, layer + 1, colour::white);
    }
    // The battle confirmation's markers (396, 56), (412, 56) and its cross
    // (428, 56), 16 x 16 on the key colour.
    p.fillRect(396, 56, 48, 16, kKey);
    p.fillPolygon({{398, 58}, {408, 64}, {398, 70}}, {160, 160, 160});
    p.fillPolygon({{414, 58}, {424, 64}, {414, 70}}, gold);
    p.line(430, 58, 442, 70, {255, 48, 48}, 2);
    p.line(442, 58, 430, 70, {255, 48, 48}, 2);
    weaponChoiceFaces(sheet, gold);
}
