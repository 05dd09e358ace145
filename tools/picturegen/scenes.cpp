/*
 * Paints landscape, town and newspaper pictures out of simple shapes and writes them as 24-bit
 * bitmaps. Small helpers mix colours and fill bands of the canvas pixel by pixel, while others
 * draw objects such as vehicles and trees through a Pen that carries their origin and scale. The
 * scene functions call these helpers from the background forward, because later paint covers
 * earlier paint. sceneTable ties each scene function to a file name and canvas size, and
 * writeScenes runs through that table with a new canvas for each entry. Coordinates in the scenes
 * are fixed numbers, so the sizes in the table have to agree with them. The newspaper pages paint
 * another scene on a separate canvas and copy it in, shrunk and toned, as their photograph.
 */
#include "scenes.h"

#include "colours.h"
#include "draw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979;

// Clamps before narrowing, so computed tones may leave the byte range: 300 becomes 255, where a
// bare cast would wrap to 44.
Rgb rgb(int r, int g, int b) {
    auto ch = [](int v) { return std::uint8_t(std::clamp(v, 0, 255)); };
    return {ch(r), ch(g), ch(b)};
}

// Mixes a into b, with t = 0 giving a and t = 1 giving b. Callers may pass a t outside that range;
// the clamp turns it into the nearer end colour, which also keeps the channels within a byte.
Rgb lerp(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // The difference is taken in int, so a falling channel works too: from 200 to 100 at t = 0.25
    // gives 175.
    auto ch = [t](int x, int y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

// A vertical gradient over rows y0..y1 (exclusive).
void gradient(Canvas& c, int y0, int y1, Rgb top, Rgb bottom) {
    // Only the loop is clipped to the canvas. The colour still follows the unclipped y0 and y1, so
    // a band that is partly outside keeps its slope.
    for (int y = std::max(0, y0); y < std::min(c.height(), y1); ++y) {
        // Dividing by the row count less one makes the last row exactly the bottom colour: for
        // rows 0 to 130, row 129 gives 129 / 129 = 1. A band of one row takes the top colour,
        // which avoids a division by zero.
        const Rgb col = lerp(top, bottom, y1 - y0 > 1 ? double(y - y0) / (y1 - y0 - 1) : 0);
        for (int x = 0; x < c.width(); ++x) c.set(x, y, col);
    }
}

// Fine grain so that large areas do not look flat: each pixel a little
// lighter or darker, the same on every build.
void grain(Canvas& c, int y0, int y1, int seed, int amount) {
    // Works on the pixels already there, so it has to follow the ground it roughens and come
    // before objects that should stay even. A second pass over the same rows would add to the
    // first.
    for (int y = std::max(0, y0); y < std::min(c.height(), y1); ++y)
        for (int x = 0; x < c.width(); ++x) c.set(x, y, shade(c.at(x, y), 100 - amount + scatter(x, y, seed, 2 * amount + 1)));
}

// The skyline of a range of hills or dunes: a sum of waves above base.
void ridge(Canvas& c, double base, double amplitude, double waves, double phase, Rgb col, Rgb bottomCol) {
    const int w = c.width();
    for (int x = 0; x < w; ++x) {
        const double t = double(x) / w;
        // The weights 0.55, 0.3 and 0.15 add up to 1, so the skyline stays within amplitude of
        // base. The first wave runs through the given number of cycles across the width; the other
        // two are 2.65 and 5.85 times as fast, which breaks up the regular rhythm.
        const double top = base - amplitude * (0.55 * std::sin(t * waves * 2 * kPi + phase) +
                                               0.3 * std::sin(t * waves * 5.3 * kPi + 2 * phase) +
                                               0.15 * std::sin(t * waves * 11.7 * kPi + 3 * phase));
        // Fills down to the bottom edge of the canvas, so ridges go from far to near and any
        // foreground comes afterwards. Truncating top can start a row slightly above it, where
        // lerp clamps the negative position. The lower limit of 1 keeps the divisor from shrinking
        // towards zero when the skyline is close to the bottom edge.
        for (int y = std::max(0, int(top)); y < c.height(); ++y)
            c.set(x, y, lerp(col, bottomCol, (y - top) / std::max(1.0, c.height() - top)));
    }
}

void sun(Canvas& c, double cx, double cy, double r, Rgb core, Rgb glow) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // The half pixel measures from the pixel's centre, not its corner.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d < r) c.set(x, y, core);
            else if (d < 3 * r) c.set(x, y, lerp(glow, c.at(x, y), (d - r) / (2 * r)));
        }
}

// Takes the caller's pen, so position and size are in that pen's units; the scenes pass one with
// scale 1, which makes them pixels. The four ellipses share one colour and merge into a single
// outline.
void cloud(const Pen& p, double x, double y, double size, Rgb col) {
    p.fillEllipse(x, y, size, size * 0.45, col);
    p.fillEllipse(x - size * 0.7, y + size * 0.1, size * 0.6, size * 0.32, col);
    p.fillEllipse(x + size * 0.75, y + size * 0.08, size * 0.7, size * 0.35, col);
    p.fillEllipse(x + size * 0.1, y - size * 0.25, size * 0.55, size * 0.35, col);
}

// Waves: short light strokes over water between y0 and y1.
void waves(Canvas& c, int y0, int y1, Rgb light, int seed) {
    Pen p(c, 0, 0, 1);
    // Rows lie 4 pixels apart, and scatter varies the first stroke and the gaps so that the
    // strokes do not line up in columns.
    for (int y = y0; y < y1; y += 4)
        for (int x = scatter(y, 0, seed, 23); x < c.width(); x += 18 + scatter(x, y, seed, 20)) {
            // Strokes grow towards the viewer: with y0 = 116 the first row has length 3 and the
            // row at 164 has 3 + 48 * 0.12 = 8.76.
            const double len = 3 + (y - y0) * 0.12;
            p.line(x, y, x + len, y, light);
        }
}

// A tank facing right, its hull's lower left corner at (x, y), s pixels a unit.
void tank(Canvas& c, double x, double y, double s, Rgb body) {
    // Shapes are given in the pen's units with y negative upwards, so the tank stands on y and
    // grows from there. At s = 1.5 the tracks are 33 pixels wide and the barrel ends 40.5 pixels
    // right of x.
    Pen p(c, x, y, s);
    const Rgb dark = shade(body, 60), light = shade(body, 125);
    p.fillPolygon({{0, -3}, {2, 0}, {20, 0}, {22, -3}, {21, -6}, {1, -6}}, dark);
    // Wheel centres run from 3.5 to 18.5 units, so with a radius of 1.5 the wheels stay inside the
    // dark track shape painted before them.
    for (int i = 0; i < 5; ++i) p.fillCircle(3.5 + i * 3.75, -2, 1.5, colour::grey20);
    p.fillPolygon({{-0.5, -6}, {22.5, -6}, {21, -9}, {1, -9}}, body);
    p.fillPolygon({{6, -9}, {16, -9}, {15, -13}, {8, -13}}, light);
    p.line(15, -11.5, 27, -11.8, dark, 1.2);
}

// Faces right, with y as the ground line: the wheels have their centres 1.7 units up and a radius
// of 1.7, so they just touch it.
void truck(Canvas& c, double x, double y, double s, Rgb body) {
    Pen p(c, x, y, s);
    p.fillRect(0, -9, 13, 7, body);
    p.fillRect(13.5, -7, 5, 5, shade(body, 80));
    p.fillRect(15, -6.3, 2.5, 2, colour::grey85);
    p.fillRect(-0.3, -9.6, 13.6, 1, shade(body, 70));
    for (double wx : {3.0, 10.0, 16.0}) p.fillCircle(wx, -1.7, 1.7, colour::grey20);
}

// A grey warship facing left, waterline at y.
void warship(Canvas& c, double x, double y, double s, Rgb hull) {
    Pen p(c, x, y, s);
    // The hull reaches one unit below the waterline, so the ship sits in the water rather than on
    // it.
    p.fillPolygon({{0, -3}, {6, 1}, {52, 1}, {56, -4}}, hull);
    p.fillRect(16, -8, 22, 5, shade(hull, 115));
    p.fillRect(21, -13, 10, 5, shade(hull, 125));
    p.fillRect(25, -19, 2, 6, shade(hull, 70));
    p.line(10, -5, 4, -6, shade(hull, 60), 1.2);
    p.fillRect(8, -6, 5, 3, shade(hull, 90));
    p.line(26, -19, 34, -16, shade(hull, 60), 0.5);
}

void landingCraft(Canvas& c, double x, double y, double s, Rgb hull) {
    Pen p(c, x, y, s);
    p.fillPolygon({{0, -5}, {2, 1}, {24, 1}, {28, -6}, {24, -6}, {22, -3}, {4, -3}}, hull);
    p.fillRect(3, -8, 4, 5, shade(hull, 120));
    // The circles span about 5.3 to 3.1 units above y, just over the hull's inner edge at 3, so
    // they show above the side.
    for (int i = 0; i < 4; ++i) p.fillCircle(10 + i * 3.2, -4.2, 1.1, shade(hull, 55));
}

void tree(Canvas& c, double x, double y, double s, Rgb leaves) {
    Pen p(c, x, y, s);
    p.fillRect(-0.6, -4, 1.2, 4, Rgb{90, 64, 40});
    // The crown reaches down to 3 units above the foot and the trunk up to 4, an overlap that
    // leaves no gap between them.
    p.fillEllipse(0, -7, 3.2, 4, leaves);
    p.fillEllipse(-0.8, -7.8, 1.6, 2, shade(leaves, 125));
}

void palm(Canvas& c, double x, double y, double s) {
    Pen p(c, x, y, s);
    p.line(0, 0, 1.5, -14, Rgb{110, 80, 48}, 1.3);
    const Rgb leaf{40, 110, 50};
    for (int k = 0; k < 6; ++k) {
        // Six angles from 0.05 to 0.95 of a half turn, evenly spread and symmetrical about the
        // vertical.
        const double a = kPi * (0.05 + 0.18 * k);
        // The middle point rises above the crown at -14, while the tip ends between -12.5 and
        // -13.7, below the crown, so the fronds arch and droop.
        p.polyline({{1.5, -14}, {1.5 + 4 * std::cos(a), -14 - 2.5 * std::sin(a)},
                    {1.5 + 7 * std::cos(a), -12.5 - 1.2 * std::sin(a)}},
                   leaf, 1.1);
    }
}

// A town's row of houses and towers along the ground line y.
void skyline(Canvas& c, double x0, double x1, double y, int seed, Rgb wall, Rgb roof, bool lit) {
    Pen p(c, 0, 0, 1);
    // Only a house's left edge is tested against x1, so the last one can reach past it. Width and
    // height come from the position and the seed, so moving x0 changes the whole row and not just
    // its place.
    for (double x = x0; x < x1;) {
        const double w = 10 + scatter(int(x), seed, seed, 16);
        const double h = 12 + scatter(int(x), seed + 1, seed, 38);
        const Rgb face = shade(wall, 85 + scatter(int(x), 3, seed, 30));
        p.fillRect(x, y - h, w, h, face);
        p.fillRect(x, y - h - 2, w, 2, roof);
        // The limits keep the 2 by 3 windows off the walls' edges: a house 10 wide has window
        // columns at x + 2 and x + 6 only. Where scatter gives zero, the window is left out.
        for (double wy = y - h + 4; wy < y - 4; wy += 6)
            for (double wx = x + 2; wx < x + w - 3; wx += 4)
                if (scatter(int(wx), int(wy), seed, 3)) p.fillRect(wx, wy, 2, 3, lit ? Rgb{250, 220, 120} : shade(face, 60));
        x += w + 1;
    }
}

void smoke(Canvas& c, double x, double y, double size, int seed) {
    Pen p(c, 0, 0, 1);
    // Puffs climb, drift right, widen and grow paler, the later ones covering the earlier. At size
    // 8 the last is 28.8 pixels up with a radius of 8.72, and its grey has gone from 70 to 166.
    for (int i = 0; i < 9; ++i) {
        const double rise = i * size * 0.45;
        const double dx = (scatter(i, seed, seed, 9) - 4) * size * 0.12 + rise * 0.35;
        const int g = 70 + i * 12;
        p.fillCircle(x + dx, y - rise, size * (0.45 + 0.08 * i), rgb(g, g, g - 6));
    }
}

// The size is the pen's scale: the outer flame is 6 units wide and 6 high, so 3.2 gives about 19
// pixels each way. The brighter inner flame has to be drawn second.
void fire(Canvas& c, double x, double y, double size) {
    Pen p(c, x, y, size);
    p.fillPolygon({{-3, 0}, {-2, -4}, {-1, -2.5}, {0, -6}, {1.2, -3}, {2, -4.5}, {3, 0}}, Rgb{230, 90, 20});
    p.fillPolygon({{-1.6, 0}, {-0.8, -2.5}, {0, -1.5}, {0.6, -3.5}, {1.6, 0}}, Rgb{250, 200, 60});
}

void flag(Canvas& c, double x, double y, double s, Rgb cloth) {
    Pen p(c, x, y, s);
    p.line(0, 0, 0, -16, colour::grey40, 0.8);
    p.fillPolygon({{0.4, -16}, {9, -14.5}, {8, -12}, {9, -10}, {0.4, -11}}, cloth);
}

// ---- Scenes ----

void landingBeach(Canvas& c) {
    gradient(c, 0, 130, {118, 160, 214}, {208, 222, 236});
    Pen p(c, 0, 0, 1);
    cloud(p, 60, 36, 18, {238, 242, 248});
    cloud(p, 200, 22, 14, {232, 238, 246});
    ridge(c, 108, 10, 1.3, 0.7, {92, 118, 86}, {70, 100, 70});
    // The ridge before this runs to the bottom edge; the sea hides all of it from row 112 down.
    gradient(c, 112, 170, {58, 104, 150}, {82, 140, 176});
    waves(c, 116, 168, {150, 190, 214}, 11);
    gradient(c, 170, 240, {214, 196, 150}, {190, 170, 124});
    grain(c, 170, 240, 5, 4);
    p.fillPolygon({{0, 172}, {280, 164}, {280, 174}, {0, 180}}, {236, 236, 228});
    landingCraft(c, 40, 158, 1.6, {96, 110, 96});
    landingCraft(c, 150, 150, 1.2, {96, 110, 96});
    warship(c, 200, 122, 1.2, {128, 136, 144});
    tank(c, 70, 206, 1.5, {92, 110, 72});
    tank(c, 150, 224, 1.7, {92, 110, 72});
    for (double x : {30.0, 46.0, 120.0, 132.0, 210.0}) {
        // The remainder picks the height from the column: 30 gives row 196 and 46 gives row 190.
        // The circle uses the same offset and so stays on its post.
        p.fillRect(x, 196 - (int(x) % 3) * 6, 2, 6, {60, 70, 50});
        p.fillCircle(x + 1, 194 - (int(x) % 3) * 6, 1.4, {80, 60, 44});
    }
    smoke(c, 250, 104, 8, 3);
}

void riverBridge(Canvas& c) {
    gradient(c, 0, 120, {136, 176, 222}, {224, 230, 238});
    Pen p(c, 0, 0, 1);
    cloud(p, 210, 30, 16, {244, 246, 250});
    ridge(c, 104, 16, 1.1, 2.1, {108, 138, 104}, {84, 120, 84});
    ridge(c, 130, 10, 2.0, 0.4, {94, 132, 72}, {80, 116, 62});
    gradient(c, 158, 240, {62, 112, 150}, {40, 82, 120});
    waves(c, 160, 236, {120, 168, 200}, 4);
    // Banks.
    p.fillPolygon({{0, 140}, {60, 150}, {40, 240}, {0, 240}}, {100, 130, 70});
    p.fillPolygon({{280, 140}, {222, 152}, {246, 240}, {280, 240}}, {100, 130, 70});
    // Piers, arches, deck and rails.
    for (double x : {70.0, 140.0, 210.0}) p.fillRect(x - 5, 150, 10, 70, {150, 144, 132});
    for (double x0 : {40.0, 110.0, 180.0}) {
        std::vector<Pt> arch;
        // Traces half an ellipse from (x0 + 65, 150) over (x0 + 30, 132) to (x0 - 5, 150). The
        // arches are 70 wide and 70 apart, so their ends meet, and the deck drawn later covers
        // their crowns.
        for (int k = 0; k <= 16; ++k) arch.push_back({x0 + 30 + 35 * std::cos(kPi * k / 16), 150 - 18 * std::sin(kPi * k / 16)});
        p.polyline(arch, {120, 112, 100}, 3);
    }
    p.fillRect(0, 126, 280, 8, {170, 164, 150});
    p.fillRect(0, 134, 280, 3, {110, 104, 96});
    for (int x = 0; x < 280; x += 8) p.line(x, 126, x, 120, {90, 90, 90});
    p.line(0, 120, 280, 120, {90, 90, 90});
    // Row 126 is the deck's top edge, so the wheels rest on it. The rails are already drawn and
    // pass behind the vehicles.
    truck(c, 100, 126, 1.3, {96, 108, 80});
    tank(c, 160, 126, 1.2, {92, 110, 72});
    for (double x : {14.0, 26.0, 258.0, 270.0}) tree(c, x, 148, 2.0, {54, 104, 52});
}

void desertHeadquarters(Canvas& c) {
    gradient(c, 0, 160, {96, 150, 214}, {236, 218, 180});
    // The sun goes before the ridges, which then cover the lower part of its glow.
    sun(c, 220, 46, 14, {255, 250, 226}, {250, 230, 170});
    ridge(c, 128, 12, 1.2, 1.0, {206, 170, 112}, {196, 156, 100});
    ridge(c, 160, 14, 0.9, 2.6, {224, 190, 126}, {204, 166, 104});
    grain(c, 120, 240, 7, 5);
    Pen p(c, 0, 0, 1);
    // A sand-bagged command tent with its antenna and flag.
    p.fillPolygon({{70, 190}, {100, 150}, {170, 150}, {200, 190}}, {170, 150, 100});
    p.fillPolygon({{100, 150}, {136, 136}, {170, 150}}, {190, 170, 118});
    p.fillRect(122, 166, 26, 24, {60, 50, 36});
    // The bags are 18 pixels wide but 17 apart, so neighbours overlap and form a closed row.
    for (int i = 0; i < 9; ++i) p.fillEllipse(64 + i * 17, 194, 9, 5, {180, 160, 112});
    p.line(186, 150, 186, 96, colour::grey40, 1.2);
    for (int k = 0; k < 4; ++k) p.line(186, 100 + k * 8, 176 + k * 2, 110 + k * 8, colour::grey55);
    flag(c, 100, 150, 1.4, {56, 56, 184});
    truck(c, 206, 214, 1.6, {170, 150, 96});
    tank(c, 20, 222, 1.5, {168, 146, 92});
    palm(c, 250, 196, 2.0);
    palm(c, 262, 200, 1.6);
}

void convoyRoad(Canvas& c) {
    gradient(c, 0, 100, {150, 180, 214}, {226, 230, 232});
    ridge(c, 96, 14, 1.4, 1.9, {118, 134, 110}, {100, 120, 92});
    gradient(c, 100, 240, {122, 152, 84}, {96, 130, 66});
    grain(c, 100, 240, 9, 6);
    Pen p(c, 0, 0, 1);
    // A road running from the horizon to the front.
    p.fillPolygon({{130, 100}, {150, 100}, {250, 240}, {30, 240}}, {128, 122, 110});
    for (int k = 0; k < 7; ++k) {
        // The power bunches the dashes of the centre line near the horizon: the first covers about
        // 2 rows, the last about 15, from row 209 to row 224.
        const double t0 = std::pow(k / 7.0, 1.6), t1 = std::pow((k + 0.5) / 7.0, 1.6);
        p.fillPolygon({{140 - 1 + t0 * 0, 100 + t0 * 140}, {140 + 1 + t0 * 3, 100 + t0 * 140},
                       {140 + 1 + t1 * 3, 100 + t1 * 140}, {140 - 1, 100 + t1 * 140}},
                      {230, 226, 200});
    }
    // The trucks go from far to near, the scale rising with y from 0.7 to 2.2, so a nearer one
    // would cover a farther one.
    truck(c, 132, 118, 0.7, {96, 108, 80});
    truck(c, 120, 142, 1.0, {96, 108, 80});
    truck(c, 100, 180, 1.5, {96, 108, 80});
    truck(c, 70, 232, 2.2, {96, 108, 80});
    for (double x : {20.0, 40.0, 220.0, 246.0, 262.0}) tree(c, x, 120 + int(x) % 40, 2.2, {50, 96, 46});
    // Refugees walking beside the road.
    for (int i = 0; i < 6; ++i) {
        const double x = 190 + i * 9, y = 170 + i * 10;
        p.fillRect(x, y - 9, 3, 7, rgb(80 + i * 10, 70, 60));
        p.fillCircle(x + 1.5, y - 11, 1.8, {220, 190, 160});
        p.fillRect(x, y - 2, 1, 3, colour::grey20);
        p.fillRect(x + 2, y - 2, 1, 3, colour::grey20);
    }
}

void ruinedFacility(Canvas& c) {
    gradient(c, 0, 150, {96, 88, 92}, {190, 150, 120});
    gradient(c, 150, 240, {110, 100, 92}, {80, 72, 64});
    Pen p(c, 0, 0, 1);
    skyline(c, 0, 280, 170, 17, {120, 114, 110}, {80, 76, 72}, false);
    // Broken walls of the works in front.
    p.fillPolygon({{40, 200}, {40, 120}, {60, 110}, {70, 130}, {90, 118}, {100, 140}, {120, 126}, {130, 200}}, {110, 100, 92});
    p.fillRect(150, 100, 14, 100, {120, 110, 100});
    p.fillPolygon({{150, 100}, {164, 100}, {158, 92}}, {120, 110, 100});
    for (int y = 134; y < 194; y += 14)
        for (int x = 50; x < 124; x += 16) p.fillRect(x, y, 7, 8, {40, 34, 30});
    // Painted after the works, this ground cuts their lower edge off at row 200.
    gradient(c, 200, 240, {92, 84, 76}, {70, 62, 56});
    grain(c, 150, 240, 13, 8);
    for (int i = 0; i < 30; ++i)
        p.fillPolygon({{20.0 + i * 8, 212.0 + (i * 7) % 20}, {26.0 + i * 8, 206.0 + (i * 5) % 16}, {31.0 + i * 8, 214.0 + (i * 3) % 18}},
                      rgb(130 + (i * 13) % 40, 120, 108));
    // Smoke comes before the fires, so the flames stay visible in front of it.
    smoke(c, 90, 120, 16, 5);
    smoke(c, 190, 140, 12, 8);
    fire(c, 84, 126, 3.2);
    fire(c, 186, 146, 2.4);
    fire(c, 120, 198, 2.0);
}

void armouredColumn(Canvas& c) {
    gradient(c, 0, 160, {60, 64, 110}, {236, 150, 96});
    sun(c, 60, 130, 18, {255, 214, 150}, {240, 150, 90});
    ridge(c, 140, 14, 1.0, 0.2, {60, 56, 64}, {50, 46, 54});
    gradient(c, 150, 240, {70, 62, 60}, {44, 40, 40});
    Pen p(c, 0, 0, 1);
    p.fillPolygon({{0, 196}, {280, 170}, {280, 186}, {0, 218}}, {96, 88, 82});
    for (int i = 0; i < 5; ++i) {
        // The step of 54 across and 5.2 up follows the slope of the road, so every tank stays on
        // it: the last is at (228, 191.2), where the road ends near row 192. The shrinking scale
        // makes the column recede to the right.
        const double x = 12 + i * 54, y = 212 - i * 5.2;
        tank(c, x, y, 1.5 - i * 0.1, {54, 60, 48});
    }
    for (int i = 0; i < 7; ++i) p.fillCircle(20 + i * 40, 42 - (i % 3) * 8, 1.0, {250, 250, 230});
}

void capitalCity(Canvas& c) {
    gradient(c, 0, 170, {122, 168, 222}, {222, 230, 240});
    Pen p(c, 0, 0, 1);
    cloud(p, 70, 34, 16, {246, 248, 252});
    skyline(c, 0, 280, 190, 23, {176, 170, 160}, {120, 110, 100}, false);
    // The palace: wings, columns, dome and flag.
    p.fillRect(70, 140, 140, 56, {220, 212, 196});
    p.fillRect(66, 134, 148, 6, {180, 172, 158});
    for (int x = 78; x < 206; x += 12) p.fillRect(x, 144, 5, 46, {236, 230, 218});
    p.fillRect(116, 110, 48, 24, {214, 206, 190});
    // Paint order shapes the dome: the wall hides this ellipse from row 110 down, and the second,
    // lower one leaves only a thin rim of it at the top.
    p.fillEllipse(140, 110, 24, 22, {120, 150, 140});
    p.fillRect(116, 110, 48, 26, {214, 206, 190});
    p.fillEllipse(140, 110, 24, 20, {110, 142, 130});
    p.fillRect(112, 108, 56, 4, {180, 172, 158});
    p.fillRect(138, 80, 4, 10, {200, 190, 150});
    flag(c, 140, 82, 1.0, {56, 56, 184});
    gradient(c, 196, 240, {150, 150, 144}, {120, 120, 116});
    for (int x = 0; x < 280; x += 20) p.fillRect(x, 214, 10, 3, {230, 230, 220});
    for (double x : {20.0, 40.0, 240.0, 262.0}) tree(c, x, 200, 2.2, {60, 110, 56});
}

void harbour(Canvas& c) {
    gradient(c, 0, 120, {128, 170, 216}, {222, 228, 236});
    Pen p(c, 0, 0, 1);
    cloud(p, 200, 30, 14, {244, 246, 250});
    skyline(c, 0, 120, 132, 31, {170, 160, 150}, {120, 80, 70}, false);
    p.fillRect(0, 132, 150, 26, {140, 134, 124});
    // The water covers the quay from row 146, the same row at which the pier added below ends (142
    // + 4).
    gradient(c, 146, 240, {60, 110, 150}, {40, 80, 118});
    waves(c, 160, 236, {130, 176, 204}, 21);
    p.fillRect(120, 132, 160, 10, {120, 116, 108});
    p.fillRect(120, 142, 160, 4, {90, 86, 80});
    // Cranes on the quay.
    for (double x : {150.0, 210.0}) {
        p.line(x, 132, x, 60, {200, 110, 40}, 3);
        p.line(x, 62, x + 50, 62, {200, 110, 40}, 2.5);
        p.line(x, 62, x - 14, 66, {200, 110, 40}, 2.5);
        p.line(x + 40, 62, x + 40, 100, colour::grey40, 0.6);
        // The load is 12 wide and starts at x + 34, which centres it under the cable at x + 40.
        p.fillRect(x + 34, 100, 12, 8, {70, 100, 160});
        p.line(x, 50, x + 50, 62, colour::grey55, 0.6);
    }
    // Containers stacked by the cranes.
    for (int i = 0; i < 6; ++i) p.fillRect(234 + (i % 3) * 15, 120 - (i / 3) * 8, 14, 7, i % 2 ? Rgb{170, 60, 50} : Rgb{60, 110, 150});
    warship(c, 110, 174, 2.2, {126, 134, 142});
}

// Wide pages for the briefing and the news: 600 x 240.
void straitPanorama(Canvas& c) {
    gradient(c, 0, 120, {90, 138, 200}, {214, 224, 236});
    Pen p(c, 0, 0, 1);
    for (int i = 0; i < 5; ++i) cloud(p, 60 + i * 120, 30 + (i % 2) * 16, 16 + (i % 3) * 4, {240, 244, 250});
    ridge(c, 112, 20, 1.6, 0.3, {110, 132, 118}, {96, 120, 100});
    gradient(c, 120, 240, {48, 96, 146}, {30, 70, 116});
    waves(c, 122, 238, {110, 160, 200}, 31);
    // Near shore on the left, the far coast on the right.
    p.fillPolygon({{0, 150}, {90, 160}, {170, 200}, {200, 240}, {0, 240}}, {104, 140, 78});
    p.fillPolygon({{0, 150}, {90, 160}, {100, 168}, {0, 160}}, {216, 200, 150});
    for (double x : {20.0, 40.0, 58.0, 120.0}) tree(c, x, 188 + int(x) % 20, 2.4, {56, 104, 52});
    warship(c, 330, 170, 2.0, {124, 132, 140});
    warship(c, 470, 140, 1.2, {140, 146, 152});
    landingCraft(c, 230, 200, 1.6, {96, 110, 96});
    landingCraft(c, 290, 214, 1.4, {96, 110, 96});
    tank(c, 60, 226, 1.6, {92, 110, 72});
    smoke(c, 540, 110, 9, 2);
}

void desertPanorama(Canvas& c) {
    gradient(c, 0, 160, {80, 134, 204}, {238, 216, 176});
    sun(c, 480, 60, 18, {255, 250, 230}, {250, 226, 170});
    // The three ridges have rising bases, 130, 170 and 210; in any other order a farther one would
    // bury a nearer one.
    ridge(c, 130, 18, 2.2, 0.5, {210, 172, 116}, {198, 160, 104});
    ridge(c, 170, 20, 1.5, 2.0, {226, 192, 130}, {206, 168, 108});
    ridge(c, 210, 14, 1.1, 4.0, {236, 204, 142}, {214, 178, 118});
    grain(c, 110, 240, 17, 5);
    tank(c, 100, 200, 1.8, {170, 148, 94});
    tank(c, 170, 206, 1.6, {170, 148, 94});
    truck(c, 240, 200, 1.6, {170, 150, 96});
    for (double x : {400.0, 416.0, 430.0}) palm(c, x, 176, 2.0);
    Pen p(c, 0, 0, 1);
    p.fillRect(436, 160, 30, 16, {220, 200, 160});
    p.fillRect(470, 154, 22, 22, {214, 196, 156});
    p.fillEllipse(481, 154, 11, 8, {200, 180, 140});
}

void deltaPanorama(Canvas& c) {
    gradient(c, 0, 110, {120, 160, 206}, {222, 228, 234});
    Pen p(c, 0, 0, 1);
    for (int i = 0; i < 4; ++i) cloud(p, 90 + i * 150, 28 + (i % 2) * 14, 18, {240, 244, 248});
    gradient(c, 110, 240, {110, 146, 80}, {92, 130, 64});
    grain(c, 110, 240, 23, 5);
    // The river fans into arms towards the sea on the horizon.
    p.fillRect(0, 108, 600, 6, {90, 140, 180});
    for (int arm = 0; arm < 3; ++arm) {
        const double x0 = 300, x1 = 120 + arm * 180;
        std::vector<Pt> bank;
        for (int k = 0; k <= 20; ++k) {
            const double t = k / 20.0;
            bank.push_back({x0 + (x1 - x0) * (1 - t) + 8 * std::sin(t * 7 + arm), 240 - t * 130});
        }
        // The width comes to 12 for the middle arm and 10 for the outer two.
        p.polyline(bank, {70, 124, 170}, 10 - 2 * std::abs(arm - 1) + 2);
    }
    skyline(c, 40, 150, 170, 41, {190, 180, 170}, {150, 80, 60}, false);
    skyline(c, 430, 540, 160, 43, {190, 180, 170}, {150, 80, 60}, false);
    truck(c, 200, 226, 1.6, {96, 108, 80});
    truck(c, 240, 230, 1.6, {96, 108, 80});
    for (double x : {20.0, 180.0, 380.0, 560.0, 580.0}) tree(c, x, 200 + int(x) % 16, 2.2, {56, 100, 50});
}

// A printed front page: the masthead, columns of type and a photograph.
void newspaper(Canvas& c, void (*photo)(Canvas&)) {
    gradient(c, 0, c.height(), {236, 230, 212}, {224, 216, 196});
    grain(c, 0, c.height(), 29, 3);
    Pen p(c, 0, 0, 1);
    const Rgb ink{52, 48, 44}, faint{128, 122, 112};
    p.fillRect(16, 10, 568, 30, ink);
    for (int k = 0; k < 12; ++k) p.fillRect(200 + k * 17, 16, 12, 18, {236, 230, 212});
    p.fillRect(16, 44, 568, 2, ink);
    p.fillRect(16, 50, 380, 14, shade(ink, 110));
    // The photograph, its tones those of print.
    Canvas picture(280, 240);
    photo(picture);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 210; ++x) {
            // Multiplying before dividing keeps the integer scaling exact enough to span the whole
            // picture: the last pixel (209, 159) reads (278, 238), still inside the canvas.
            const Rgb s = picture.at(x * 4 / 3, y * 3 / 2);
            // The weights add up to 10, so g stays within 0 to 255. Red and green are then raised
            // for a warm paper tone and need the limit: g = 240 gives 255, 255, 240. Blue is g
            // itself and cannot overflow.
            const int g = (s.r * 3 + s.g * 6 + s.b) / 10;
            c.set(16 + x, 72 + y, Rgb{std::uint8_t(std::min(255, g + 26)), std::uint8_t(std::min(255, g + 18)), std::uint8_t(g)});
        }
    p.frameRect(15.5, 71.5, 211, 161, ink);
    // Columns of type.
    for (int col = 0; col < 3; ++col)
        for (int line = 0; line < 20; ++line) {
            const double x = 240 + col * 118, y = 74 + line * 8;
            // Every sixth line may be cut much shorter than the rest, which reads as the end of a
            // paragraph.
            const double len = 104 - scatter(col, line, 37, line % 6 == 5 ? 60 : 14);
            p.fillRect(x, y, len, 3, faint);
        }
    p.fillRect(400, 50, 184, 14, shade(ink, 130));
}

// Scene::draw is a plain function pointer taking only a canvas, so each choice of photograph needs
// its own small function. The scene passed on must be one made for 280 x 240.
void newsLanding(Canvas& c) { newspaper(c, landingBeach); }
void newsDesert(Canvas& c) { newspaper(c, desertHeadquarters); }
void newsConvoy(Canvas& c) { newspaper(c, convoyRoad); }
void newsBridge(Canvas& c) { newspaper(c, riverBridge); }

}  // namespace

const std::vector<Scene>& sceneTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<Scene> table = {
        {"scene_landing", 280, 240, landingBeach},      {"scene_bridge", 280, 240, riverBridge},
        {"scene_headquarters", 280, 240, desertHeadquarters}, {"scene_convoy", 280, 240, convoyRoad},
        {"scene_ruins", 280, 240, ruinedFacility},      {"scene_column", 280, 240, armouredColumn},
        {"scene_capital", 280, 240, capitalCity},       {"scene_harbour", 280, 240, harbour},
        {"page_strait", 600, 240, straitPanorama},      {"page_desert", 600, 240, desertPanorama},
        {"page_delta", 600, 240, deltaPanorama},        {"news_landing", 600, 240, newsLanding},
        {"news_desert", 600, 240, newsDesert},          {"news_convoy", 600, 240, newsConvoy},
        {"news_bridge", 600, 240, newsBridge},
    };
    return table;
}

void writeScenes(const std::string& folder) {
    for (const Scene& s : sceneTable()) {
        // A canvas of its own for each scene keeps one picture's paint out of the next.
        Canvas c(s.width, s.height, Rgb{0, 0, 0});
        s.draw(c);
        writeBmp(folder + "/" + s.name + ".bmp", c, BmpDepth::True24);
    }
}
