// The information panel's backgrounds (one per play mode, with the strip
// tiled below them), the moves badge and the battle confirmation's panel.
// Only frames and value slots: the texts are drawn by the program.
#include "panels.h"

#include "colours.h"
#include "draw.h"

namespace {

const Rgb kBody{30, 38, 58}, kRim{156, 176, 208}, kRimDark{14, 18, 28};
const Rgb kSlot{18, 22, 34}, kSection{64, 80, 112}, kLabel{96, 116, 150};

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

// A small label mark (a bar) in front of a value slot.
void mark(const Pen& p, int x, int y) { p.fillRect(x, y + 3, 6, 6, kLabel); }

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
    mark(p, 12, 206 + l.dt), slot(p, 52, 206 + l.dt, 42, 12);
    mark(p, 12, 226 + l.dt), slot(p, 52, 226 + l.dt, 60, 12);
    if (l.full) mark(p, 150, 226), slot(p, 168, 226, 24, 12);
    // The troop sheet.
    section(p, l.troop, l.hex - 4);
    const int t = l.troopShift;
    slot(p, 12, 272 + t, 192, 12);
    slot(p, 32, 292 + t, 96, 12), slot(p, 172, 292 + t, 30, 12);
    slot(p, 108, 312 + t, 42, 12), slot(p, 138, 332 + t, 12, 12);
    if (l.full) slot(p, 190, 312, 12, 12);
    for (int i = 0; i < 10; ++i) {
        const int x = 49 + 31 * (i % 5), y = 348 + t + 20 * (i / 5);
        p.fillRect(x, y + 17, 29, 1, kSection);
    }
    slot(p, 50, 390 + t, 64, 10);
    for (int i = 0; i < 5; ++i) p.fillRect(10, l.weaponTop + 16 * i + 13, 194, 1, kSection);
    // The hex sheet.
    section(p, l.hex, l.bottom);
    slot(p, 40, 552, 96, 12), slot(p, 176, 552, 24, 12);
    slot(p, 12, 574, 32, 32);
    slot(p, 104, 572, 66, 12);
    slot(p, 104, 592, 96, 12);
    if (l.full) {
        slot(p, 76, 612, 42, 12), slot(p, 124, 613, 64, 10);
        slot(p, 76, 632, 42, 12), slot(p, 124, 633, 64, 10);
        slot(p, 40, 652, 162, 12);
    } else {
        slot(p, 56, 612, 72, 12);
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
