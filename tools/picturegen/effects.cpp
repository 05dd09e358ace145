#include "effects.h"

#include "colours.h"
#include "draw.h"
#include "hexgeo.h"

#include <algorithm>
#include <cmath>

namespace {

const Rgb kFire[3] = {{248, 228, 104}, {240, 144, 48}, {200, 64, 32}};

// Frame f of 8 of an explosion in the d x d cell at (x, y): a flash, a
// fireball of billowing puffs, then smoke rising and thinning.
void explosion(Canvas& c, int x, int y, int d, int f, bool large) {
    const Pen p(c, x, y, d / 32.0);
    const double size = large ? 1.0 : 0.78;
    const double grow[8] = {0.25, 0.45, 0.62, 0.75, 0.85, 0.9, 0.95, 1.0};
    const double R = 13 * size * grow[f];
    const Rgb smoke[3] = {{88, 84, 80}, {128, 124, 118}, {168, 164, 156}};
    const double rise = f >= 4 ? (f - 3) * 1.5 : 0;
    for (int layer = 0; layer < 3; ++layer) {
        for (int k = 0; k < 7; ++k) {
            const double a = k * 2 * M_PI / 7 + f * 0.4 + layer;
            const double dist = R * (0.55 - 0.18 * layer), r = R * (0.5 - 0.1 * layer) + (k % 2) * 0.6;
            const double px = 16 + dist * std::cos(a), py = 16 - rise + dist * std::sin(a) * 0.85;
            Rgb col;
            if (f <= 2) col = layer == 0 ? kFire[2] : layer == 1 ? kFire[1] : kFire[0];
            else if (f <= 4) col = layer == 0 ? smoke[0] : layer == 1 ? kFire[2] : kFire[1];
            else col = smoke[std::min(2, layer + (f == 7 ? 1 : 0))];
            if (f == 7 && (k + layer) % 2) continue;  // the smoke thins out
            p.fillCircle(px, py, r, col);
        }
    }
    if (f <= 3) p.fillCircle(16, 16, R * (f == 0 ? 0.7 : 0.35), f == 0 ? Rgb{252, 248, 224} : kFire[0]);
    if (f <= 1)
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4 + 0.2;
            p.line(16 + R * std::cos(a), 16 + R * std::sin(a), 16 + (R + 4) * std::cos(a), 16 + (R + 4) * std::sin(a),
                   kFire[0], 1.2);
        }
}

void stipple(Canvas& c, int x0, int y0, int d, Rgb col, int phase) {
    paintHex(c, x0, y0, d, [&](Pt, int px, int py, Rgb cur) { return (px + py + phase) % 2 == 0 ? col : cur; });
}

void rim(Canvas& c, int x0, int y0, int d, Rgb col, double widthPx) {
    const double u = 32.0 / d;
    paintHex(c, x0, y0, d, [&](Pt p, int, int, Rgb cur) {
        double in = 1e9;
        for (int dir = 0; dir < 6; ++dir) in = std::min(in, insideDistance(p, dir));
        return in < widthPx * u ? col : cur;
    });
}

void crosshair(Canvas& c, int x0, int y0, int d, Rgb col) {
    const Pen p(c, x0, y0, d / 32.0);
    const double w = d == 16 ? 2 : 1.5;
    p.frameEllipse(16, 16, 8, 8, colour::grey20);
    for (double r = 7; r <= 8.6; r += 0.5) p.frameEllipse(16, 16, r, r, col);
    p.line(16, 3, 16, 11, col, w);
    p.line(16, 21, 16, 29, col, w);
    p.line(4, 16, 11, 16, col, w);
    p.line(21, 16, 28, 16, col, w);
    p.fillCircle(16, 16, 1.5, col);
}

void damage(Canvas& c, int x0, int y0, int d) {
    const Pen p(c, x0, y0, d / 32.0);
    p.polyline({{6, 8}, {12, 14}, {10, 18}, {16, 24}}, colour::black, 1.5);
    p.polyline({{26, 9}, {20, 15}, {23, 19}, {18, 25}}, colour::black, 1.5);
    p.fillEllipse(16, 22, 7, 3, colour::grey20);
    p.fillPolygon({{12, 22}, {14, 14}, {16, 18}, {18, 11}, {20, 22}}, kFire[1]);
    p.fillPolygon({{14, 22}, {16, 17}, {18, 22}}, kFire[0]);
}

void dot(Canvas& c, int x0, int y0, int d, Rgb col, double r) {
    const Pen p(c, x0, y0, d / 32.0);
    p.fillCircle(16, 16, r + 32.0 / d, colour::grey20);
    p.fillCircle(16, 16, r, col);
}

// Bits 0-5 the outer edge along side i, 6-11 the inner edge (dashed),
// 12-17 the first half of side i, 18-23 its second half, 24-27 dots at the
// top, right, bottom and left corners.
void areaPiece(Canvas& c, int x0, int d, int bit) {
    const double u = 32.0 / d, band = std::max(2.0, d / 10.0) * u;
    const Rgb solid{120, 120, 232}, dark{40, 40, 128};
    if (bit < 24) {
        const int dir = bit % 6, style = bit / 6;
        paintHex(c, x0, 0, d, [&](Pt p, int, int, Rgb cur) {
            const double s = alongSide(p, dir), in = insideDistance(p, dir);
            if (in >= band) return cur;
            if (style == 1 && std::fmod(s * 18, 6.0) >= 3.5) return cur;
            if (style == 2 && s > 0.5) return cur;
            if (style == 3 && s < 0.5) return cur;
            return in < band - u || d == 16 ? solid : dark;
        });
        return;
    }
    const Pt at[4] = {{16, 4}, {28, 16}, {16, 28}, {4, 16}};
    const Pen p(c, x0, 0, d / 32.0);
    p.fillCircle(at[bit - 24].x, at[bit - 24].y, 2.5, dark);
    p.fillCircle(at[bit - 24].x, at[bit - 24].y, 1.6, solid);
}

}  // namespace

// Cells by (column, row): (0,0), (1,0) and (6,0) range marks, (2,0) hostile
// target, (3,0) friendly target, (4,0) blink, (5,0) damage, (8,0) group
// member and path preview, (9,0) stored route, (9,1) route leg end,
// (8,2) the hex beyond the map's edge, (0,3) command hex, (1,3) own-side
// target, (2,3) facility attention mark.
void effectSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    stipple(sheet, 0, 0, d, {240, 240, 208}, 0);
    stipple(sheet, d, 0, d, {248, 200, 72}, 0);
    stipple(sheet, 6 * d, 0, d, {120, 200, 244}, 0);
    crosshair(sheet, 2 * d, 0, d, {232, 48, 40});
    crosshair(sheet, 3 * d, 0, d, {64, 136, 240});
    rim(sheet, 4 * d, 0, d, {252, 248, 168}, d == 16 ? 2 : 3);
    damage(sheet, 5 * d, 0, d);
    dot(sheet, 8 * d, 0, d, {248, 160, 48}, 3.2);
    dot(sheet, 9 * d, 0, d, {96, 224, 240}, 3.0);
    {
        const Pen p(sheet, 9 * d, d, d / 32.0);
        p.line(15, 8, 15, 24, colour::grey20, 1.6);
        p.fillPolygon({{16, 8}, {25, 11}, {16, 14}}, {96, 224, 240});
        p.fillCircle(15, 24, 2.2, colour::grey20);
    }
    paintHex(sheet, 8 * d, 2 * d, d, [&](Pt p, int px, int py, Rgb) {
        const bool hatch = (px + 2 * py) % 7 == 0;
        double in = 1e9;
        for (int dir = 0; dir < 6; ++dir) in = std::min(in, insideDistance(p, dir));
        if (in < 32.0 / d) return Rgb{44, 48, 56};
        return hatch ? Rgb{38, 42, 50} : Rgb{28, 31, 38};
    });
    rim(sheet, 0, 3 * d, d, {248, 144, 40}, d == 16 ? 2 : 3);
    crosshair(sheet, d, 3 * d, d, {72, 208, 88});
    {
        const Pen p(sheet, 2 * d, 3 * d, d / 32.0);
        p.fillPolygon({{16, 5}, {27, 24}, {5, 24}}, colour::grey20);
        p.fillPolygon({{16, 8}, {24.5, 22.5}, {7.5, 22.5}}, {248, 208, 56});
        p.fillRect(15, 12, 2, 6, colour::black);
        p.fillRect(15, 19.5, 2, 2, colour::black);
    }
}

// Rows: y 0 small and y 32 large explosions of 32 pixels, y 64 the 16-pixel
// ones (small from x 0, large from x 128), y 80 small and y 128 large
// explosions of 48 pixels; eight frames each.
void bombSheet(const SheetContext&, Canvas& sheet) {
    for (int f = 0; f < 8; ++f) {
        explosion(sheet, 32 * f, 0, 32, f, false);
        explosion(sheet, 32 * f, 32, 32, f, true);
        explosion(sheet, 16 * f, 64, 16, f, false);
        explosion(sheet, 128 + 16 * f, 64, 16, f, true);
        explosion(sheet, 48 * f, 80, 48, f, false);
        explosion(sheet, 48 * f, 128, 48, f, true);
    }
}

// Eight frames of the blast laid over a hex and all its neighbours.
void megabombSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    for (int f = 0; f < 8; ++f) {
        const double t = f / 7.0;
        paintHex(sheet, f * d, 0, d, [&](Pt p, int px, int py, Rgb cur) {
            const double r = std::hypot(p.x - 16, p.y - 16);
            const double wave = 4 + 12 * t;
            if (std::fabs(r - wave) < 1.8) return f < 6 ? kFire[0] : colour::grey70;
            if (r < wave - 1.8) {
                if (f >= 6) return (px + py) % 2 ? colour::grey55 : cur;
                return r < wave * 0.5 ? kFire[0] : scatter(px, py, f, 3) ? kFire[1] : kFire[2];
            }
            return cur;
        });
    }
}

// Up arrow at x 0, down arrow at x d.
void levelArrowSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    const Pen up(sheet, 0, 0, d / 32.0), down(sheet, d, 0, d / 32.0);
    up.fillPolygon({{16, 3}, {28, 16}, {21, 16}, {21, 29}, {11, 29}, {11, 16}, {4, 16}}, colour::grey20);
    up.fillPolygon({{16, 6}, {25, 15}, {19, 15}, {19, 27}, {13, 27}, {13, 15}, {7, 15}}, {96, 224, 96});
    down.fillPolygon({{16, 29}, {28, 16}, {21, 16}, {21, 3}, {11, 3}, {11, 16}, {4, 16}}, colour::grey20);
    down.fillPolygon({{16, 26}, {25, 17}, {19, 17}, {19, 5}, {13, 5}, {13, 17}, {7, 17}}, {232, 72, 56});
}

// Black is the key of this sheet. Dots of layers 0-5: 4 x 4 at (4 j, 0),
// 5 x 5 at (5 j, 4).
void mapLayerSheet(const SheetContext&, Canvas& sheet) {
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) sheet.set(x, y, colour::black);
    const Rgb layer[6] = {{248, 248, 248}, {120, 216, 248}, {248, 224, 72}, {120, 224, 104}, {72, 136, 248}, {200, 120, 232}};
    const Pen p(sheet, 0, 0, 1);
    for (int j = 0; j < 6; ++j) {
        p.fillRect(4 * j, 0, 3, 3, layer[j]);
        p.fillRect(5 * j, 4, 4, 4, layer[j]);
    }
}

// The 12 x 12 production mark: a gear.
void productionMarkSheet(const SheetContext&, Canvas& sheet) {
    const Pen p(sheet, 0, 0, 1);
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        p.fillRect(6 + 4.6 * std::cos(a) - 1, 6 + 4.6 * std::sin(a) - 1, 2, 2, colour::grey20);
    }
    p.fillCircle(6, 6, 4.2, colour::grey20);
    p.fillCircle(6, 6, 3.4, {232, 176, 64});
    p.fillCircle(6, 6, 1.4, colour::grey20);
}

// Red (the key) keeps the picture under it, magenta clears it: a fine
// checker that leaves every second pixel.
void bridgeMaskSheet(const SheetContext&, Canvas& sheet) {
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) sheet.set(x, y, (x + y) % 2 ? kKey : Rgb{255, 0, 0});
}

void areaSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    for (int bit = 0; bit < 28; ++bit) areaPiece(sheet, bit * d, d, bit);
}
