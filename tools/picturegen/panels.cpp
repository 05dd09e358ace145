#include "panels.h"

#include "colours.h"
#include "draw.h"
#include "text.h"

#include <cmath>

namespace {

const Rgb kBody{30, 38, 58}, kBodyAlt{36, 45, 68}, kRim{156, 176, 208}, kRimDark{14, 18, 28};
const Rgb kSlot{18, 22, 34}, kSection{64, 80, 112};
const Rgb kCaptionInk{168, 186, 216};

// A panel body filling (0, 0, w, h) with rounded corners left in the key.
void body(Canvas& c, int w, int h) {
    const Pen p(c, 0, 0, 1);
    p.fillRect(0, 0, w, h, kBody);
    p.frameRect(0, 0, w - 1, h - 1, kRim);
    p.frameRect(1, 1, w - 3, h - 3, kRimDark);
    for (int k = 0; k < 2; ++k) {
        c.set(k, 0, kKey), c.set(0, k, kKey);
        c.set(w - 1 - k, 0, kKey), c.set(w - 1, k, kKey);
        c.set(k, h - 1, kKey), c.set(0, h - 1 - k, kKey);
        c.set(w - 1 - k, h - 1, kKey), c.set(w - 1, h - 1 - k, kKey);
    }
}

void slot(const Pen& p, int x, int y, int w, int h) {
    p.fillRect(x - 1, y - 1, w + 2, h + 2, kSlot);
    p.frameRect(x - 1, y - 1, w + 1, h + 1, kSection);
}

// Six troop lines at y = 21 i + 10: symbol box at x 11, name from x 28.
void troopSection(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    for (int i = 0; i < 6; ++i) {
        const int y = 21 * i + 10;
        if (i % 2) p.fillRect(4, y - 2, 288, 20, kBodyAlt);
        slot(p, 11, y, 16, 16);
        p.fillRect(28, y + 17, 256, 1, kSection);
    }
}

void helicopter(const Pen& p, Rgb col) {
    p.fillEllipse(8, 9, 4, 2.5, col);
    p.line(1, 5, 15, 5, col);
    p.line(8, 5, 8, 7, col);
    p.line(11, 9, 15, 8, col);
    p.line(5, 13, 11, 13, col);
}

void jet(const Pen& p, Rgb col) {
    p.fillPolygon({{8, 1}, {10, 7}, {15, 10}, {10, 10}, {9, 14}, {11, 15}, {5, 15}, {7, 14}, {6, 10}, {1, 10}, {6, 7}}, col);
}

void flagSign(const Pen& p, Rgb col) {
    p.line(3, 2, 3, 15, col);
    p.fillPolygon({{4, 2}, {14, 5}, {4, 8}}, col);
}

// The terrain section with its top at y: tile box at (88, y), name from
// x 108, three marks at x 88, 156 and 248 on the line y + 22, each with a
// pictogram on its left.
void landSection(Canvas& c, int y) {
    const Pen p(c, 0, 0, 1);
    slot(p, 88, y, 16, 16);
    p.fillRect(108, y + 17, 160, 1, kSection);
    const int marks[3] = {88, 156, 248};
    for (int k = 0; k < 3; ++k) slot(p, marks[k], y + 22, 16, 16);
    // What each mark answers: airborne landing, helicopters, VTOL craft.
    flagSign(p.at(48, y + 22, 1), kRim);
    drawText(c, 84, y + 24, "空挺", kCaptionInk, kTextSize, Align::Right);
    helicopter(p.at(112, y + 22, 1), kRim);
    drawText(c, 152, y + 24, "ヘリ", kCaptionInk, kTextSize, Align::Right);
    jet(p.at(204, y + 22, 1), kRim);
    drawText(c, 244, y + 24, "VTOL", kCaptionInk, kTextSize, Align::Right);
}

// The two small icons: acted (a check mark) and carries cargo (a crate).
void icons(Canvas& c, int x, int y) {
    const Pen p(c, x, y, 1);
    p.fillRect(1, 1, 14, 14, colour::grey20);
    p.polyline({{3, 8}, {6, 12}, {13, 3}}, {248, 208, 64}, 2);
    const Pen q(c, x + 16, y, 1);
    q.fillRect(1, 3, 14, 11, {120, 84, 44});
    q.frameRect(1, 3, 13, 10, colour::grey20);
    q.line(1, 8, 15, 8, colour::grey20);
    q.line(8, 3, 8, 14, {200, 160, 88});
}

}  // namespace

// 296 x 160: the panel is the top 296 x 140; the icons sit at (0, 144) and
// (16, 144) below it.
void quickTroopPanel(const SheetContext&, Canvas& sheet) {
    Canvas panel(296, 140);
    body(panel, 296, 140);
    troopSection(panel);
    sheet.paste(panel, 0, 0);
    icons(sheet, 0, 144);
}

void quickLandPanel(const SheetContext&, Canvas& sheet) {
    body(sheet, sheet.width(), sheet.height());
    landSection(sheet, 9);
}

void quickTroopLandPanel(const SheetContext&, Canvas& sheet) {
    body(sheet, sheet.width(), sheet.height());
    troopSection(sheet);
    Pen(sheet, 0, 0, 1).fillRect(4, 139, 288, 1, kRim);
    landSection(sheet, 145);
}

// Opaque: the picture goes into (8, 8)-(288, 248), the name line at y 212.
void quickLabelPanel(const SheetContext&, Canvas& sheet) {
    const Pen p(sheet, 0, 0, 1);
    p.fillRect(0, 0, 296, 256, kBody);
    p.frameRect(0, 0, 295, 255, kRim);
    p.frameRect(7, 7, 281, 241, kRimDark);
    for (int y = 8; y < 248; ++y)
        for (int x = 8; x < 288; ++x) sheet.set(x, y, (x / 8 + y / 8) % 2 ? Rgb{40, 46, 60} : Rgb{46, 52, 66});
    p.fillRect(8, 206, 280, 30, {16, 20, 30});
}

// A dark field with a faint hex pattern of 16-pixel hexes; 64 x 48 tiles
// seamlessly (four hexes wide, four rows of 12 pixels).
void mapBackground(const SheetContext&, Canvas& sheet) {
    const Rgb ground{34, 40, 38}, line{46, 54, 50};
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) sheet.set(x, y, ground);
    for (int row = -1; row < 5; ++row)
        for (int col = -1; col < 5; ++col) {
            const int x0 = col * 16 + (row % 2 ? 8 : 0), y0 = row * 12;
            Canvas hex(16, 16, colour::white);
            maskToHex(hex);
            hexFrame(hex, line);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if (hex.at(x, y) == line) {
                        const int px = ((x0 + x) % 64 + 64) % 64, py = ((y0 + y) % 48 + 48) % 48;
                        sheet.set(px, py, line);
                    }
        }
}

void strategicBackground(const SheetContext&, Canvas& sheet) {
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.set(x, y, x % 16 == 0 || y % 16 == 0 ? Rgb{34, 46, 76} : Rgb{20, 28, 48});
}
