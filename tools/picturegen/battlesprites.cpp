// The pictures of the battle animation: the backgrounds of every terrain,
// the scrolling sky and the three-frame sea, the frame of an unseen side,
// the weapon sheets (shells, flashes, missiles, beams) and effect sheets
// (smoke trails, blasts, explosions, splashes) named by the battle tables,
// and one unit sheet per battle record of "unitdata.dat", drawn by the
// record's scene kind. Units face left, the way the defender sees them.
#include "battlesprites.h"

#include "canvas.h"
#include "draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The pattern goes straight to snprintf, so it must hold exactly one int conversion. "bg%02d.bmp"
// with 7 gives "bg07.bmp". A result longer than 31 characters would be cut off by the buffer size,
// not overflow.
std::string name(const char* pattern, int n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// The clamp lets callers pass a t outside 0 to 1, as explosion does with t * 1.2. It also keeps
// each channel between its two end values, so the cast to a byte cannot wrap. Halfway from 120 to
// 78 gives 99.
Rgb lerp(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto m = [t](int x, int y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Magenta must stay the key only where meant: drawn colours avoid it.
Rgb safe(Rgb c) { return c == kKey ? Rgb{254, 0, 254} : c; }

// ---- Backgrounds ----

enum class Ground { Grass, Forest, Desert, Snow, Town, Rock, Shore };

// Spreads the numbered files over the land types by remainder: 31 % 7 is 3, so Rock. Remainder 6
// falls to the default and gives Grass a second share. Shore never comes from here;
// writeBackgrounds picks it by file number.
Ground groundOfFile(int file)
{
    switch (file % 7) {
    case 0: return Ground::Grass;
    case 1: return Ground::Forest;
    case 2: return Ground::Desert;
    case 3: return Ground::Rock;
    case 4: return Ground::Town;
    case 5: return Ground::Snow;
    default: return Ground::Grass;
    }
}

// Paints only the columns from x0 to x0 + w - 1, so the sea frames can lie side by side on one
// canvas. Dividing by h - 1 makes the last row exactly the bottom colour, and the max avoids a
// division by zero for a single row.
void skyGradient(Canvas& c, int x0, int w, int h, Rgb top, Rgb bottom)
{
    for (int y = 0; y < h; ++y)
        for (int x = x0; x < x0 + w; ++x) c.set(x, y, lerp(top, bottom, double(y) / std::max(1, h - 1)));
}

// Draws one cloud per 60 pixels of width, so 8 on a 500 pixel picture and 16 on a 960 pixel one.
// Each is four overlapping ellipses 14 pixels apart, with half-widths shrinking from 22 to 16. The
// max keeps the scatter range at least 1 when h is 40 or less.
void clouds(Canvas& c, int x0, int w, int h, int seed)
{
    Pen pen(c, 0, 0, 1);
    for (int i = 0; i < w / 60; ++i) {
        const double cx = x0 + scatter(i, 1, seed, w), cy = 20 + scatter(i, 2, seed, std::max(1, h - 40));
        for (int k = 0; k < 4; ++k)
            pen.fillEllipse(cx + k * 14 - 20, cy + scatter(i, k, seed + 3, 8), 22 - k * 2, 9, Rgb{236, 240, 246});
    }
}

// Paints from back to front, each layer covering the last: sky, clouds, hills, plain, dashes, then
// the extras of the ground type. The seed moves the hills and is handed to scatter for clouds,
// dashes, trees and houses, so files sharing a ground type can still differ.
void groundBackground(Canvas& c, Ground g, int seed)
{
    const int horizon = 110;
    Rgb near{}, far{}, dot{};
    switch (g) {
    case Ground::Grass: far = {120, 150, 90}; near = {78, 120, 52}; dot = {60, 96, 40}; break;
    case Ground::Forest: far = {70, 100, 70}; near = {40, 78, 40}; dot = {24, 56, 28}; break;
    case Ground::Desert: far = {214, 190, 140}; near = {196, 160, 100}; dot = {170, 136, 84}; break;
    case Ground::Snow: far = {220, 226, 234}; near = {200, 210, 222}; dot = {170, 182, 200}; break;
    case Ground::Town: far = {150, 150, 140}; near = {120, 116, 108}; dot = {90, 88, 84}; break;
    case Ground::Rock: far = {140, 124, 104}; near = {110, 96, 80}; dot = {84, 72, 60}; break;
    case Ground::Shore: far = {200, 190, 150}; near = {176, 164, 120}; dot = {150, 140, 100}; break;
    }
    skyGradient(c, 0, c.width(), horizon, Rgb{90, 140, 210}, Rgb{190, 214, 236});
    clouds(c, 0, c.width(), horizon - 20, seed);
    Pen pen(c, 0, 0, 1);
    // Far hills, then the plain towards the viewer.
    for (int x = 0; x < c.width(); ++x) {
        // The two sines add up to at most 20 either way, so the hill top stays between rows 80 and
        // 120. Where it falls to row 110 or below, the inner loop does not run and sky meets the
        // plain directly.
        const int top = horizon - 10 - static_cast<int>(12 * std::sin((x + seed * 37) * 0.013) + 8 * std::sin(x * 0.031));
        for (int y = top; y < horizon; ++y) c.set(x, y, lerp(far, Rgb{110, 130, 150}, 0.35));
    }
    for (int y = horizon; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.set(x, y, lerp(far, near, double(y - horizon) / (c.height() - horizon)));
    for (int i = 0; i < 900; ++i) {
        const int y = horizon + scatter(i, 3, seed, c.height() - horizon);
        const int x = scatter(i, 4, seed, c.width());
        // Dashes grow towards the viewer to suggest depth: one at the horizon is 2 pixels wide,
        // one at row 299 is 1 + 189 / 40 + 1 = 6.
        const int len = 1 + (y - horizon) / 40;
        pen.fillRect(x, y, len + 1, 1, dot);
    }
    if (g == Ground::Forest)
        for (int i = 0; i < 40; ++i) {
            const int x = scatter(i, 5, seed, c.width()), y = horizon - 4 + scatter(i, 6, seed, 16);
            pen.fillPolygon({{double(x), double(y - 26)}, {x - 9.0, double(y)}, {x + 9.0, double(y)}}, Rgb{30, 70, 36});
        }
    if (g == Ground::Town)
        for (int i = 0; i < 22; ++i) {
            const int x = scatter(i, 7, seed, c.width()), hgt = 14 + scatter(i, 8, seed, 30);
            pen.fillRect(x, horizon - hgt, 18 + scatter(i, 9, seed, 14), hgt, Rgb{130, 126, 122});
            // Window rows start 4 pixels under the roof and repeat every 6, stopping 3 above the
            // horizon. A house 14 high gets two, at rows 100 and 106.
            for (int wy = horizon - hgt + 4; wy < horizon - 3; wy += 6) pen.fillRect(x + 3, wy, 3, 2, Rgb{230, 220, 150});
        }
    // Water replaces the first 50 rows of the plain, rows 110 to 159, along with any dashes there.
    // This must come after the plain and the dashes; what is left below serves as the beach.
    if (g == Ground::Shore)
        for (int y = horizon; y < horizon + 50; ++y)
            for (int x = 0; x < c.width(); ++x) c.set(x, y, lerp(Rgb{60, 110, 170}, Rgb{120, 170, 200}, (y - horizon) / 50.0));
}

// Draws one 500 x 300 frame starting at column x0, so the canvas must be at least x0 + 500 wide
// and 300 high.
void seaFrame(Canvas& c, int x0, int phase, int seed)
{
    const int horizon = 100;
    skyGradient(c, x0, 500, horizon, Rgb{80, 130, 205}, Rgb{186, 210, 234});
    for (int y = horizon; y < 300; ++y)
        for (int x = x0; x < x0 + 500; ++x) {
            const double t = double(y - horizon) / (300 - horizon);
            // Using x - x0 gives every frame the same pattern apart from its phase. The first sine
            // moves 2.1 radians a frame, so three frames make 6.3, almost a full turn, and that
            // part of the wave loops with hardly a jump.
            const double wave = std::sin((x - x0) * 0.05 + y * 0.3 + phase * 2.1) * std::sin(y * 0.11 + phase);
            Rgb base = lerp(Rgb{40, 90, 150}, Rgb{20, 60, 110}, t);
            // The product passes 0.7 only where both sines are strong and of the same sign, which
            // leaves separate light crests instead of continuous stripes.
            if (wave > 0.7) base = lerp(base, Rgb{200, 220, 240}, 0.5);
            c.set(x, y, base);
        }
    (void)seed;
}

void underwater(Canvas& c)
{
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            Rgb b = lerp(Rgb{30, 90, 120}, Rgb{6, 24, 50}, y / 300.0);
            // Lights one pixel in 97 along each row, because 7 and 97 share no factor. The hits
            // move 55 columns from one row to the next (x = 0 in row 0, x = 55 in row 1), so they
            // form a slanted lattice of specks.
            if ((x * 7 + y * 3) % 97 == 0) b = lerp(b, Rgb{120, 180, 200}, 0.4);
            c.set(x, y, b);
        }
    Pen pen(c, 0, 0, 1);
    for (int i = 0; i < 30; ++i) pen.fillCircle(scatter(i, 1, 9, 500), scatter(i, 2, 9, 300), 1 + scatter(i, 3, 9, 3), Rgb{140, 200, 220});
    // The sea bed has a wavy top edge within 8 rows of row 270. It is drawn after the bubbles, so
    // it hides those that fall below the edge.
    for (int x = 0; x < c.width(); ++x)
        for (int y = 270 + static_cast<int>(8 * std::sin(x * 0.04)); y < 300; ++y) c.set(x, y, Rgb{60, 60, 40});
}

void skyWide(Canvas& c, bool high)
{
    skyGradient(c, 0, c.width(), c.height(), high ? Rgb{30, 60, 140} : Rgb{70, 120, 200}, high ? Rgb{140, 180, 230} : Rgb{200, 222, 240});
    // Two passes with different seeds double the cloud count to 32 on the 960 pixel wide sky, and
    // the high and low skies use different seed pairs.
    clouds(c, 0, c.width(), c.height() - 20, high ? 5 : 6);
    clouds(c, 0, c.width(), c.height() - 20, high ? 15 : 16);
}

void writeBackgrounds(const std::string& folder)
{
    // The special numbers are tested first, and only what remains goes to groundBackground, so a
    // new special file needs its branch before the final else.
    for (int file = 0; file <= 62; ++file) {
        const std::string path = folder + "/" + name("bg%02d.bmp", file);
        if (file == 55 || file == 56) {
            Canvas c(960, 300);
            skyWide(c, file == 55);
            writeBmp(path, c, BmpDepth::True24);
        } else if ((file >= 49 && file <= 53) || file == 62) {
            Canvas c(1500, 300);
            // Lays the three phases at columns 0, 500 and 1000 of one 1500 pixel wide picture.
            for (int f = 0; f < 3; ++f) seaFrame(c, 500 * f, f, file);
            writeBmp(path, c, BmpDepth::True24);
        } else if (file == 54) {
            Canvas c(500, 300);
            underwater(c);
            writeBmp(path, c, BmpDepth::True24);
        } else if (file == 57) {
            Canvas c(500, 300);
            seaFrame(c, 0, 1, file);
            writeBmp(path, c, BmpDepth::True24);
        } else {
            Canvas c(500, 300);
            // These files take Shore instead of what their number would give; file 10, for
            // example, would otherwise be 10 % 7 = 3, Rock.
            const bool shore = file == 10 || file == 41 || file == 11 || file == 61 || file == 23 || file == 60;
            groundBackground(c, shore ? Ground::Shore : groundOfFile(file), file + 1);
            writeBmp(path, c, BmpDepth::True24);
        }
    }
    // The frame an unseen side shows: a dark plate with a riveted border.
    Canvas frame(500, 300, Rgb{28, 34, 44});
    Pen pen(frame, 0, 0, 1);
    // Every second row of squares starts 6 pixels in, which makes a checkerboard: row 0 starts at
    // x = 0, row 6 at x = 6, row 12 at x = 0 again.
    for (int y = 0; y < 300; y += 6)
        for (int x = (y / 6) % 2 * 6; x < 500; x += 12) pen.fillRect(x, y, 6, 6, Rgb{34, 40, 52});
    pen.frameRect(6, 6, 488, 288, Rgb{90, 100, 120});
    pen.frameRect(10, 10, 480, 280, Rgb{60, 68, 84});
    // Twelve rivets along the top and twelve along the bottom, from x = 20 to 460, each row
    // centred 16 pixels from its edge.
    for (int x = 20; x < 490; x += 40) {
        pen.fillCircle(x, 16, 2, Rgb{120, 128, 140});
        pen.fillCircle(x, 284, 2, Rgb{120, 128, 140});
    }
    pen.fillCircle(250, 150, 46, Rgb{44, 52, 66});
    pen.frameEllipse(250, 150, 46, 46, Rgb{90, 100, 120});
    pen.line(222, 150, 278, 150, Rgb{90, 100, 120}, 3);
    pen.line(250, 122, 250, 178, Rgb{90, 100, 120}, 3);
    writeBmp(folder + "/frame2.bmp", frame, BmpDepth::True24);
}

// ---- Weapon and effect sheets ----

// A shell pointing left in a w x h cell, bright at the nose.
void shell(Canvas& c, int x0, int y0, int w, int h, int variant)
{
    // The pen starts at the corner of the cell, so all coordinates below are relative to it. The
    // missile, flash, explosion and smoke drawers work the same way.
    Pen pen(c, x0, y0, 1);
    // The length is half the nominal width, capped at 30: widths 60, 50, 40 and 30 give 30, 25, 20
    // and 15. Callers use this to draw the same shell smaller in later columns. The radius is held
    // between 1.5 and 5 so that low cells still show a body.
    const double len = std::min(w * 0.5, 30.0), cy = h / 2.0, r = std::max(1.5, std::min(h * 0.18, 5.0));
    pen.fillEllipse(len / 2 + 2, cy, len / 2, r, Rgb{250, 220, 120});
    pen.fillEllipse(4, cy, 3, r * 0.8, Rgb{255, 250, 220});
    // Odd variants get a glow behind the tail. Callers pass the row as variant, so shells with and
    // without it alternate down the sheet.
    if (variant % 2) pen.fillEllipse(len + 4, cy, 6, r * 0.6, Rgb{250, 150, 60});
}

// A missile pointing along (dx, dy) in a cell.
void missile(Canvas& c, int x0, int y0, int w, int h, double dx, double dy, int variant)
{
    Pen pen(c, x0, y0, 1);
    // Scales the direction to length 1, so callers may pass any length, such as (-1, 0.2). Both
    // parts must not be zero, as that would divide by zero. Rows grow downwards, so a negative dy
    // points up.
    const double n = std::hypot(dx, dy);
    dx /= n;
    dy /= n;
    // The body runs 38 percent of the shorter side each way from the centre, so it fits the cell
    // at any angle. In a 60 x 44 cell that is 16.7 pixels each way.
    const double cx = w / 2.0, cy = h / 2.0, half = std::min(w, h) * 0.38;
    const Pt nose{cx + dx * half, cy + dy * half}, tail{cx - dx * half, cy - dy * half};
    pen.line(tail.x, tail.y, nose.x, nose.y, Rgb{220, 224, 228}, std::max(2.0, std::min(w, h) * 0.08));
    pen.fillCircle(nose.x, nose.y, std::max(1.5, std::min(w, h) * 0.05), Rgb{200, 60, 50});
    // This is the direction turned by a right angle. It spreads the base of the fins 5 pixels to
    // each side of the tail, while their tip lies 8 pixels forward along the body.
    const double px = -dy, py = dx;
    pen.fillPolygon({{tail.x + px * 5, tail.y + py * 5}, {tail.x - px * 5, tail.y - py * 5}, {tail.x + dx * 8, tail.y + dy * 8}},
                    Rgb{150, 156, 164});
    pen.fillCircle(tail.x - dx * 4, tail.y - dy * 4, 3 + variant % 2 * 2, Rgb{255, 190, 70});
}

// A muzzle flash of step i of n: grows, then shrinks.
void flash(Canvas& c, int x0, int y0, int w, int h, int i, int n)
{
    Pen pen(c, x0, y0, 1);
    // Counting from i + 1 over n + 1 keeps both ends of the sine out of the sequence, so neither
    // the first nor the last step is empty. With n = 3 the sizes are 0.71, 1 and 0.71.
    const double t = std::sin((i + 1) * kPi / (n + 1));
    const double rx = w * 0.45 * t, ry = h * 0.35 * t;
    // An ellipse with a radius under one pixel is left out, and the cell stays as it was.
    if (rx < 1 || ry < 1) return;
    pen.fillEllipse(w * 0.5, h * 0.5, rx, ry, Rgb{250, 150, 40});
    pen.fillEllipse(w * 0.5, h * 0.5, rx * 0.6, ry * 0.6, Rgb{255, 230, 120});
    pen.fillEllipse(w * 0.5, h * 0.5, rx * 0.25, ry * 0.25, Rgb{255, 255, 235});
}

// An explosion of step i of n: a fireball that swells and turns to smoke.
void explosion(Canvas& c, int x0, int y0, int w, int h, int i, int n, int seed)
{
    Pen pen(c, x0, y0, 1);
    // Dividing by n - 1 makes the last step reach t = 1, fully smoke. The max covers a sequence of
    // one step, which would otherwise divide by zero.
    const double t = double(i) / std::max(1, n - 1);
    // The square root makes the fireball swell fast at first and slowly later, from 18 to 48
    // percent of the shorter side. In a 140 x 160 cell the radius goes from 25.2 to 67.2.
    const double r = std::min(w, h) * (0.18 + 0.3 * std::sqrt(t));
    // The factor 1.2 turns the core to smoke before the rim: it is done at t = 0.83, and lerp
    // clamps everything past that.
    const Rgb hot = lerp(Rgb{255, 240, 170}, Rgb{90, 80, 76}, t * 1.2);
    const Rgb rim = lerp(Rgb{240, 120, 30}, Rgb{60, 56, 54}, t);
    for (int k = 0; k < 7; ++k) {
        // Seven lobes form a ring around the core. The seed turns the ring by that many radians,
        // and as the sheet writer passes the step number, the outline changes from step to step.
        const double a = k * 2 * kPi / 7 + seed;
        const double d = r * 0.45;
        pen.fillCircle(w / 2.0 + std::cos(a) * d, h * 0.6 + std::sin(a) * d * 0.7 - t * h * 0.15, r * 0.55, rim);
    }
    pen.fillCircle(w / 2.0, h * 0.6 - t * h * 0.15, r * 0.6, hot);
    // The white centre shows only early on: in steps 0 to 2 of an eight-step sequence, since step
    // 3 has t = 0.43. It is drawn last so that the core does not cover it.
    if (t < 0.4) pen.fillCircle(w / 2.0, h * 0.6, r * 0.3, Rgb{255, 255, 230});
}

// Smoke in a strip: soft puffs with gaps between them, lighter towards
// the end where the projectile flies.
void smokeStrip(Canvas& c, int x0, int y0, int w, int h, bool vertical, bool lightAtEnd)
{
    Pen pen(c, x0, y0, 1);
    const int len = vertical ? h : w, thick = vertical ? w : h;
    // One puff is placed every 5 pixels along the strip, whichever way it runs; len and thick hide
    // the difference between the two directions.
    for (int p = 2; p < len; p += 5) {
        const double t = double(p) / len;
        const double k = lightAtEnd ? t : 1 - t;
        const Rgb col = lerp(Rgb{150, 150, 150}, Rgb{226, 226, 222}, k);
        // The radius cycles through 18, 32 and 46 percent of the thickness. On a strip 13 thick
        // that is 2.3, 4.2 and 6.0 pixels, which gives the trail its uneven edge.
        const double r = thick * (0.18 + 0.14 * ((p / 5) % 3)) ;
        const double across = thick / 2.0 + (scatter(p, 1, len, 5) - 2) * thick / 10.0;
        if (vertical) pen.fillCircle(across, p, r, col);
        else pen.fillCircle(p, across, r, col);
    }
}

void staircaseStrip(Canvas& c, int w, int h) { smokeStrip(c, 0, 0, w, h, false, true); }

// Filled by position in the tables below: cell width, cell height, columns, rows. Swapping two
// numbers still compiles but changes the sheet's layout.
struct SheetCells {
    int cellW, cellH, columns, rows;
};

// The canvas holds exactly the cells and no margin: {60, 16, 4, 9} gives 240 x 144.
Canvas grid(const SheetCells& s) { return Canvas(s.cellW * s.columns, s.cellH * s.rows); }

void writeWeaponSheets(const std::string& folder)
{
    auto save = [&folder](const char* file, const Canvas& c) { writeBmp(folder + "/" + file, c, BmpDepth::True24); };
    // Shells of 60 x 16 in four sizes and six rows.
    for (const char* file : {"wp01.bmp", "wp02.bmp", "wp03.bmp", "wp04.bmp", "wp12.bmp"}) {
        // The column only shortens the shell. The cells stay 60 pixels apart, so the smaller
        // shells leave the right part of their cell unused.
        Canvas c = grid({60, 16, 4, 9});
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 9; ++row) shell(c, 60 * col, 16 * row, 60 - 10 * col, 16, row);
        save(file, c);
    }
    for (const char* file : {"wp07.bmp", "wp25.bmp"}) {
        // The shell keeps a 16 pixel band placed 20 rows down, which centres it in the 56 pixel
        // high cell (20 + 16 + 20).
        Canvas c = grid({60, 56, 4, 8});
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 8; ++row) shell(c, 60 * col, 56 * row + 20, 60 - 8 * col, 16, row);
        save(file, c);
    }
    for (const char* file : {"wp05.bmp", "wp06.bmp"}) {
        // The downward part of the direction grows with the row, from 0.2 to 1.1, so each row
        // dives more steeply than the one above.
        Canvas c = grid({60, 44, 4, 4});
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) missile(c, 60 * col, 44 * row, 60, 44, -1, 0.2 + row * 0.3, row);
        save(file, c);
    }
    {
        // The falling bomb at (0, 360).
        Canvas c(40, 376);
        // The bomb takes the last 16 rows of the 376 high picture, with its tail block on the
        // right because it faces left.
        Pen pen(c, 0, 360, 1);
        pen.fillEllipse(20, 8, 16, 5, Rgb{70, 76, 70});
        pen.fillRect(32, 3, 6, 10, Rgb{50, 54, 50});
        save("wp16.bmp", c);
    }
    for (const char* file : {"wp22.bmp", "wp28.bmp"}) {
        // Passing row + 1 of 3 skips the growing step: the upper row shows the flash at full size,
        // the lower one at 0.71 of it.
        Canvas c = grid({12, 12, 2, 2});
        for (int col = 0; col < 2; ++col)
            for (int row = 0; row < 2; ++row) flash(c, 12 * col, 12 * row, 12, 12, row + 1, 3);
        save(file, c);
    }
    for (const char* file : {"wp29.bmp", "wp23.bmp"}) {
        Canvas c = grid({60, 50, 1, 8});
        // Centred 22 pixels below and 10 right of the muzzle point: the
        // barrel's end on the vehicle sheets.
        for (int row = 0; row < 8; ++row) flash(c, 0, 50 * row, 20, 44, row, 8);
        save(file, c);
    }
    {
        // Two independent strips share this sheet: eight flashes 50 rows apart at the left edge,
        // and nine flashes 42 rows apart from column 64. They do not line up as one grid.
        Canvas c(118, 400);
        for (int row = 0; row < 8; ++row) flash(c, 0, 50 * row, 20, 44, row, 8);
        for (int row = 0; row < 9; ++row) flash(c, 64, 42 * row, 20, 38, row, 9);
        save("wp24.bmp", c);
    }
    {
        Canvas c = grid({80, 40, 4, 4});
        // Narrowing the nominal width from 80 to 50 does not shorten the missile, since its size
        // follows the shorter side, which stays 40. It only moves the centre left, from x = 40 to
        // 25.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) missile(c, 80 * col, 40 * row, 80 - 10 * col, 40, -1, -0.6, row);
        save("wp27.bmp", c);
    }
    for (const char* file : {"wp08.bmp", "wp09.bmp", "wp10.bmp", "wp11.bmp", "wp33.bmp"}) {
        Canvas c = grid({80, 80, 6, 4});
        for (int col = 0; col < 6; ++col)
            for (int row = 0; row < 4; ++row) {
                // The two upper rows and the last two columns point straight up; the other cells
                // point left and upwards.
                const bool up = row < 2 || col >= 4;
                missile(c, 80 * col, 80 * row, 80, 80, up ? 0 : -1, up ? -1 : -0.6, row);
            }
        save(file, c);
    }
    // Diagonal and flat missiles of the sea and air launchers.
    for (const char* file : {"wp13.bmp", "wp14.bmp", "wp15.bmp", "wp17.bmp", "wp18.bmp", "wp19.bmp", "wp20.bmp",
                             "wp21.bmp", "wp26.bmp", "wp30.bmp", "wp31.bmp", "wp32.bmp", "wp35.bmp", "wp37.bmp",
                             "wp38.bmp"}) {
        // Columns 0, 3, 6 and 9 hold level missiles, the others missiles climbing at 45 degrees to
        // the left.
        Canvas c = grid({60, 44, 10, 9});
        for (int col = 0; col < 10; ++col)
            for (int row = 0; row < 9; ++row) missile(c, 60 * col, 44 * row, 60, 44, -1, col % 3 == 0 ? 0 : -1, row);
        save(file, c);
    }
    {
        Canvas c(16, 16);
        Pen(c, 0, 0, 1).fillCircle(8, 8, 6, Rgb{60, 64, 60});
        save("wp40.bmp", c);
    }
    {
        Canvas c(4, 4, Rgb{255, 250, 200});
        save("wp34.bmp", c);
    }
    {
        // The beam: white core, blue edges.
        Canvas c(480, 3, Rgb{160, 200, 255});
        // Only the middle of the three rows is repainted; the rows above and below keep the blue
        // fill as the edges.
        for (int x = 0; x < 480; ++x) c.set(x, 1, Rgb{250, 250, 255});
        save("wp36.bmp", c);
    }
    {
        // The attacker diving in from the upper left.
        Canvas c(404, 149);
        Pen pen(c, 0, 0, 1);
        pen.fillPolygon({{400, 140}, {60, 40}, {20, 20}, {90, 30}, {380, 120}}, Rgb{70, 76, 86});
        pen.fillPolygon({{240, 80}, {150, 130}, {190, 130}, {280, 95}}, Rgb{56, 62, 70});
        pen.fillPolygon({{200, 70}, {170, 10}, {205, 10}, {250, 75}}, Rgb{56, 62, 70});
        pen.fillEllipse(360, 128, 16, 8, Rgb{255, 220, 120});
        save("wp39.bmp", c);
    }
}

void writeEffectSheets(const std::string& folder)
{
    auto save = [&folder](const char* file, const Canvas& c) { writeBmp(folder + "/" + file, c, BmpDepth::True24); };
    {
        Canvas c(800, 13);
        smokeStrip(c, 0, 0, 800, 13, false, true);
        save("ef02a.bmp", c);
    }
    {
        Canvas c(13, 800);
        // With the last flag false the vertical trail is lightest at its top, while the horizontal
        // one above is lightest at its right end.
        smokeStrip(c, 0, 0, 13, 800, true, false);
        save("ef02b.bmp", c);
    }
    for (auto [file, w, h] : {std::tuple{"ef02c.bmp", 744, 32}, std::tuple{"ef02d.bmp", 640, 26},
                              std::tuple{"ef02e.bmp", 700, 24}, std::tuple{"ef02f.bmp", 744, 20},
                              std::tuple{"ef02g.bmp", 680, 25}}) {
        Canvas c(w, h);
        staircaseStrip(c, w, h);
        save(file, c);
    }
    // One row of the sheet is one step of the animation, so cells.rows is also the step count. The
    // smoke flag selects a single growing puff instead of the explosion drawing.
    struct Sequence {
        const char* file;
        SheetCells cells;
        bool smoke;
    };
    const Sequence sequences[] = {
        {"ef03a.bmp", {34, 29, 1, 8}, true},    {"ef03b.bmp", {34, 29, 1, 8}, false},
        {"ef03c.bmp", {72, 75, 1, 8}, true},    {"ef03d.bmp", {70, 48, 1, 8}, true},
        {"ef03e.bmp", {72, 75, 1, 8}, true},    {"ef03g.bmp", {58, 60, 1, 14}, true},
        {"ef04a.bmp", {140, 160, 1, 8}, false}, {"ef04b.bmp", {110, 120, 1, 8}, false},
        {"ef04c.bmp", {70, 70, 1, 8}, false},   {"ef05a.bmp", {156, 88, 1, 8}, false},
        {"ef05b.bmp", {156, 88, 1, 8}, false},  {"ef06.bmp", {76, 105, 1, 8}, false},
        {"ef07.bmp", {136, 110, 1, 8}, false},  {"ef08a.bmp", {200, 120, 1, 8}, false},
        {"ef08b.bmp", {152, 95, 1, 8}, false},  {"ef09a.bmp", {138, 48, 1, 8}, false},
        {"ef09b.bmp", {138, 48, 1, 8}, false},  {"ef10b.bmp", {100, 47, 1, 8}, true},
        {"ef11.bmp", {136, 110, 1, 8}, false},
    };
    for (const Sequence& s : sequences) {
        Canvas c = grid(s.cells);
        for (int i = 0; i < s.cells.rows; ++i) {
            if (s.smoke) {
                Pen pen(c, 0, s.cells.cellH * i, 1);
                // The product with 0.3 is formed first, so the division by rows is not an integer
                // one. Over eight steps the puff grows from 15 to about 41 percent of the shorter
                // cell side, while its colour darkens.
                const double r = std::min(s.cells.cellW, s.cells.cellH) * (0.15 + 0.3 * i / s.cells.rows);
                pen.fillCircle(s.cells.cellW / 2.0, s.cells.cellH / 2.0, r, lerp(Rgb{240, 240, 236}, Rgb{170, 170, 170}, double(i) / s.cells.rows));
            } else {
                explosion(c, 0, s.cells.cellH * i, s.cells.cellW, s.cells.cellH, i, s.cells.rows, i);
            }
        }
        save(s.file, c);
    }
    // Dust and water splashes: three columns, sixteen rows of 140 x 80.
    for (auto [file, water] : {std::pair{"ef12.bmp", false}, std::pair{"ef13.bmp", true}}) {
        Canvas c = grid({140, 80, 3, 16});
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 3; ++col) {
                Pen pen(c, 140 * col, 80 * row, 1);
                // The 48 steps run left to right and then down: row 5, column 1 is step 16, so t =
                // 1/3. Swapping the loops would not change this, but reading the sheet column by
                // column would.
                const double t = (row * 3 + col) / 48.0;
                const Rgb tone = water ? lerp(Rgb{240, 248, 255}, Rgb{150, 190, 220}, t) : lerp(Rgb{200, 180, 140}, Rgb{150, 136, 110}, t);
                // Five drops rise and fall with the sine, those with odd k to 70 percent of the
                // height. Their spacing widens from 8 to nearly 24 pixels and they flatten as t
                // grows. With these numbers every drop stays inside its 140 x 80 cell.
                for (int k = 0; k < 5; ++k)
                    pen.fillEllipse(70 + (k - 2) * 16 * (0.5 + t), 70 - (10 + 40 * std::sin(t * kPi)) * (k % 2 ? 0.7 : 1), 8, 14 * (1 - t) + 4, tone);
            }
        save(file, c);
    }
}

// ---- Unit sheets ----

Rgb body(int seed) { return safe(lerp(Rgb{88, 100, 70}, Rgb{110, 112, 104}, (seed % 5) / 4.0)); }

void drawSoldiers(Canvas& c, int w, int h, int seed)
{
    Pen pen(c, 0, 0, 1);
    for (int k = 0; k < 3; ++k) {
        // Puts the three figures at 20 pixels from the left, the middle, and 20 pixels from the
        // right. The middle one stands 6 rows higher, as if further back.
        const double x = 20 + k * (w - 40) / 2.0, base = h - 4 - (k % 2) * 6;
        const Rgb cloth = body(seed + k);
        pen.fillRect(x - 5, base - 34, 10, 18, cloth);
        pen.fillRect(x - 5, base - 16, 4, 16, shade(cloth, 80));
        pen.fillRect(x + 1, base - 16, 4, 16, shade(cloth, 80));
        pen.fillCircle(x, base - 40, 5, Rgb{220, 180, 150});
        pen.fillEllipse(x, base - 44, 6, 3, shade(cloth, 70));
        pen.line(x - 16, base - 28, x + 4, base - 26, Rgb{40, 40, 40}, 2);
    }
}

void drawVehicle(Canvas& c, int w, int h, int seed, bool gun)
{
    Pen pen(c, 0, 0, 1);
    const Rgb hull = body(seed);
    const double base = h - 8;
    pen.fillPolygon({{10, base - 22}, {w - 8.0, base - 24}, {w - 4.0, base - 8}, {16, base - 6}}, hull);
    pen.fillRect(14, base - 8, w - 24, 8, Rgb{46, 46, 44});
    for (double x = 20; x < w - 16; x += 16) pen.fillCircle(x, base - 3, 5, Rgb{80, 80, 76});
    pen.fillPolygon({{w * 0.35, base - 24}, {w * 0.42, base - 40}, {w * 0.72, base - 40}, {w * 0.78, base - 24}}, shade(hull, 88));
    // The barrel ends where the weapon's muzzle point places its flash.
    if (gun) pen.line(12, base - 30, w * 0.4, base - 31, Rgb{50, 54, 48}, 4);
    else pen.fillRect(w * 0.2, base - 32, w * 0.15, 8, shade(hull, 80));
}

void drawArtillery(Canvas& c, int w, int h, int seed)
{
    Pen pen(c, 0, 0, 1);
    const Rgb hull = body(seed);
    const double base = h - 8;
    pen.fillRect(w * 0.3, base - 20, w * 0.6, 16, hull);
    for (double x = w * 0.35; x < w * 0.9; x += 18) pen.fillCircle(x, base - 3, 6, Rgb{70, 70, 66});
    // The barrel points up and to the left, at 160 x 80 from (88, 54) to (8, 14). The block drawn
    // after it covers its lower end.
    pen.line(8, base - 58, w * 0.55, base - 18, Rgb{60, 64, 56}, 5);
    pen.fillRect(w * 0.5, base - 30, w * 0.2, 12, shade(hull, 85));
}

// Sizes are mostly fractions of the canvas, because shapeOf gives aircraft two sheet sizes, 300 x
// 150 and 260 x 120. The helicopter is a separate drawing that returns early; the rest is the
// aeroplane, nose at the left edge and exhaust at the right.
void drawAircraft(Canvas& c, int w, int h, int seed, bool helicopter)
{
    Pen pen(c, 0, 0, 1);
    const Rgb skin = safe(lerp(Rgb{130, 140, 150}, Rgb{100, 110, 96}, (seed % 3) / 2.0));
    const double cy = h * 0.5;
    if (helicopter) {
        pen.fillEllipse(w * 0.35, cy, w * 0.25, h * 0.18, skin);
        pen.fillRect(w * 0.55, cy - 4, w * 0.38, 8, skin);
        pen.fillRect(w * 0.9, cy - 16, 8, 24, shade(skin, 80));
        pen.line(w * 0.05, cy - h * 0.24, w * 0.7, cy - h * 0.24, Rgb{40, 40, 44}, 3);
        pen.fillRect(w * 0.33, cy - h * 0.24, 6, h * 0.08, Rgb{40, 40, 44});
        pen.fillEllipse(w * 0.2, cy - 2, w * 0.07, h * 0.08, Rgb{150, 200, 230});
        return;
    }
    pen.fillPolygon({{4, cy}, {w * 0.15, cy - h * 0.08}, {w * 0.95, cy - h * 0.06}, {w * 0.98, cy + h * 0.05}, {w * 0.15, cy + h * 0.07}}, skin);
    pen.fillPolygon({{w * 0.4, cy}, {w * 0.62, cy + h * 0.36}, {w * 0.72, cy + h * 0.36}, {w * 0.62, cy}}, shade(skin, 85));
    pen.fillPolygon({{w * 0.8, cy - h * 0.05}, {w * 0.9, cy - h * 0.34}, {w * 0.97, cy - h * 0.34}, {w * 0.95, cy}}, shade(skin, 85));
    pen.fillEllipse(w * 0.2, cy - h * 0.07, w * 0.07, h * 0.05, Rgb{150, 200, 230});
    pen.fillEllipse(w * 0.99 - 4, cy, 4, h * 0.04, Rgb{255, 180, 80});
}

// Takes no seed, so all kinds drawn here show the same picture whatever their sprite number.
void drawMissileBody(Canvas& c, int w, int h)
{
    Pen pen(c, 0, 0, 1);
    const double cy = h * 0.5;
    pen.fillRect(w * 0.12, cy - h * 0.08, w * 0.76, h * 0.16, Rgb{210, 214, 218});
    pen.fillPolygon({{2, cy}, {w * 0.12, cy - h * 0.08}, {w * 0.12, cy + h * 0.08}}, Rgb{180, 60, 50});
    pen.fillPolygon({{w * 0.75, cy}, {w * 0.92, cy - h * 0.3}, {w * 0.92, cy + h * 0.3}}, Rgb{150, 156, 164});
    pen.fillEllipse(w * 0.94, cy, w * 0.05, h * 0.1, Rgb{255, 190, 70});
}

void drawShip(Canvas& c, int w, int h, int seed, bool hover)
{
    Pen pen(c, 0, 0, 1);
    const Rgb grey = safe(lerp(Rgb{120, 126, 134}, Rgb{100, 108, 116}, (seed % 4) / 3.0));
    // All heights are measured from this water line at 78 percent of the canvas, so the ship moves
    // as a whole if it changes. On a 340 x 170 sheet it lies at about row 133.
    const double water = h * 0.78;
    if (hover) {
        pen.fillEllipse(w * 0.5, water - 8, w * 0.45, 14, Rgb{50, 50, 54});
        pen.fillRect(w * 0.15, water - 40, w * 0.7, 30, grey);
        pen.fillEllipse(w * 0.78, water - 52, 18, 18, shade(grey, 80));
        return;
    }
    pen.fillPolygon({{4, water - 26}, {w - 6.0, water - 30}, {w - 14.0, water + 6}, {w * 0.12, water + 6}}, grey);
    pen.fillRect(w * 0.35, water - 56, w * 0.25, 28, shade(grey, 90));
    pen.fillRect(w * 0.45, water - 80, w * 0.08, 26, shade(grey, 80));
    pen.line(w * 0.48, water - 80, w * 0.48, water - 100, Rgb{60, 60, 64}, 2);
    pen.fillRect(w * 0.14, water - 38, w * 0.1, 12, shade(grey, 85));
    pen.line(10, water - 34, w * 0.18, water - 32, Rgb{60, 60, 64}, 3);
    pen.fillRect(w * 0.7, water - 40, w * 0.1, 12, shade(grey, 85));
}

void drawSubmarine(Canvas& c, int w, int h)
{
    Pen pen(c, 0, 0, 1);
    pen.fillEllipse(w * 0.5, h * 0.6, w * 0.46, h * 0.18, Rgb{44, 50, 58});
    pen.fillRect(w * 0.35, h * 0.28, w * 0.14, h * 0.2, Rgb{54, 60, 70});
    pen.fillPolygon({{w * 0.92, h * 0.6}, {w * 0.99, h * 0.35}, {w * 0.99, h * 0.85}}, Rgb{54, 60, 70});
}

struct UnitShape {
    int w, h;
};

// Must be kept in step with the switch in drawUnit: a kind added to only one of them gets the
// default size or the default vehicle. An unknown kind gets 160 x 80.
UnitShape shapeOf(int kind)
{
    switch (kind) {
    case 0: case 4: case 5: case 6: return {160, 80};
    case 3: return {220, 80};
    case 1: case 2: case 7: case 8: case 9: case 36: case 37: return {300, 150};
    case 20: case 22: case 23: case 24: case 25: case 26: return {260, 120};
    case 21: case 27: case 28: case 29: return {240, 90};
    case 30: case 32: return {340, 170};
    case 31: return {120, 60};
    default: return {160, 80};
    }
}

// Takes the size from the canvas, so the caller must have built it with shapeOf for the same kind.
void drawUnit(Canvas& c, int kind, int seed)
{
    const int w = c.width(), h = c.height();
    switch (kind) {
    case 0: case 5: drawSoldiers(c, w, h, seed); break;
    case 6: drawArtillery(c, w, h, seed); break;
    case 2: drawShip(c, w, h, seed, true); break;
    case 1: case 7: case 8: case 9: case 36: case 37: drawAircraft(c, w, h, seed, false); break;
    case 20: case 23: case 24: case 25: case 26: drawAircraft(c, w, h, seed, false); break;
    case 22: drawAircraft(c, w, h, seed, true); break;
    case 21: case 27: case 28: case 29: drawMissileBody(c, w, h); break;
    case 30: case 32: drawShip(c, w, h, seed, false); break;
    case 31: drawSubmarine(c, w, h); break;
    // Kinds 3 and 4 and unknown kinds end here as vehicles. Only kind 4 can lose its gun, when
    // seed % 3 is 1: sprite 1000 gets the box, sprite 1001 the barrel.
    default: drawVehicle(c, w, h, seed, kind != 4 || seed % 3 != 1); break;
    }
}

std::vector<std::uint8_t> readAll(const std::string& path)
{
    // Binary mode and stream buffer iterators keep every byte, including line ends and blanks that
    // formatted reading would skip. An empty file gives an empty vector, which the caller's size
    // check rejects.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeUnitSheets(const std::string& unitFolder, const std::string& unitData)
{
    const std::vector<std::uint8_t> b = readAll(unitData);
    constexpr std::size_t kMagic = 16, kRecord = 58;
    // The first test has to come first, because the unsigned subtraction would wrap for a file
    // shorter than 16 bytes. Three records make 16 + 3 * 58 = 190 bytes. A file of just 16 bytes
    // passes and yields no pictures. The check also keeps every b[at + 57] below in range.
    if (b.size() < kMagic || (b.size() - kMagic) % kRecord != 0)
        throw std::runtime_error(unitData + " is not a file of 58-byte battle records");
    for (std::size_t at = kMagic; at < b.size(); at += kRecord) {
        const int kind = b[at + 2];
        // The sprite number is stored lowest byte first: D2 04 00 00 is 1234. The top byte is
        // widened to unsigned before its shift, as shifting it by 24 as an int could reach the
        // sign bit.
        const std::uint32_t sprite = b[at + 54] | b[at + 55] << 8 | b[at + 56] << 16 | std::uint32_t(b[at + 57]) << 24;
        // Larger numbers do not fit the four-digit file name, so those records get no picture. The
        // limit also makes the casts to int below lossless.
        if (sprite > 9999) continue;
        const UnitShape s = shapeOf(kind);
        Canvas c(s.w, s.h);
        // The sprite number doubles as the seed for colours and variants. Records sharing a number
        // write to the same path, so the picture belongs to the number and not to the record.
        drawUnit(c, kind, static_cast<int>(sprite));
        writeBmp(unitFolder + "/" + name("%04d.bmp", static_cast<int>(sprite)), c, BmpDepth::True24);
    }
}

}  // namespace

// The unit data is read only in the last step, so an unreadable file or one of the wrong size
// throws after the backgrounds, weapons and effects have been written.
void writeBattleSprites(const std::string& battleFolder, const std::string& unitFolder, const std::string& unitData)
{
    writeBackgrounds(battleFolder);
    writeWeaponSheets(battleFolder);
    writeEffectSheets(battleFolder);
    writeUnitSheets(unitFolder, unitData);
}
