/*
 * Paints the ground cells of the hex map. drawTerrainTile covers the whole cell with grained
 * ground colour, lays one mark over it according to look.mark, and cuts the result to the hex at
 * the end. Most helpers draw through a Pen that maps a 32-unit design onto the cell, while
 * groundGrain and fields set pixels directly. Variation comes from scatter fed with the caller's
 * seed, so nothing is stored between calls. drawBridgeDeck stands apart: it lays neither ground
 * nor mask.
 */
#include "colours.h"
#include "draw.h"
#include "tiles.h"

#include <cmath>

namespace {

const Rgb kWater{56, 120, 200};
const Rgb kDeepWater{32, 80, 160};
const Rgb kFoam{200, 224, 248};
const Rgb kTrunk{104, 72, 40};

// The scale comes from the width alone, so a 16-pixel cell gets 0.5 and design point 16 lands on
// pixel 8. The cell is expected to be as high as it is wide.
Pen designPen(Canvas& tile) { return Pen(tile, 0, 0, tile.width() / 32.0); }

// (x, y) is the centre of the crown. The trunk starts there and runs r + 1 down, so only its last
// unit shows once the crown is painted over it; drawn later, it would cut through the leaves. The
// brighter inner circle sits up and to the left, as if lit from there.
void tree(const Pen& p, double x, double y, double r, Rgb leaf) {
    p.fillRect(x - 0.7, y, 1.4, r + 1, kTrunk);
    p.fillCircle(x, y, r, shade(leaf, 70));
    p.fillCircle(x - r * 0.2, y - r * 0.2, r * 0.75, leaf);
}

// (x, y) is the middle of the foot. The outline is the upper half of an ellipse in 17 points: i =
// 0 is the left foot, i = 8 the summit at y - h, i = 16 the right foot.
void hill(const Pen& p, double x, double y, double w, double h, Rgb ground) {
    std::vector<Pt> shape;
    for (int i = 0; i <= 16; ++i) {
        const double a = M_PI * i / 16;
        shape.push_back({x - w / 2 * std::cos(a), y - h * std::sin(a)});
    }
    p.fillPolygon(shape, shade(ground, 85));
    std::vector<Pt> light;
    // Stops at the summit, half of the outline's steps; the point (x, y) added afterwards closes
    // the lit left half down to the foot.
    for (int i = 0; i <= 8; ++i) {
        const double a = M_PI * i / 16;
        light.push_back({x - w / 2 * std::cos(a), y - h * std::sin(a)});
    }
    light.push_back({x, y});
    p.fillPolygon(light, shade(ground, 108));
    p.polyline(shape, shade(ground, 60));
}

// (x, y) is the middle of the foot. The whole triangle is filled dark first and the lit left face
// goes over it, its foot reaching a little past the middle so that the ridge slants.
void mountain(const Pen& p, double x, double y, double w, double h, Rgb rock, bool snow) {
    p.fillPolygon({{x - w / 2, y}, {x, y - h}, {x + w / 2, y}}, shade(rock, 75));
    p.fillPolygon({{x - w / 2, y}, {x, y - h}, {x + w * 0.05, y}}, shade(rock, 110));
    // The cap's lower corners lie exactly on the slopes: at 0.68 of the height the mountain has
    // 0.32 of its width left, which is 0.16 w to each side. Change both numbers together. The
    // frame comes afterwards so that it also outlines the snow.
    if (snow) p.fillPolygon({{x - w * 0.16, y - h * 0.68}, {x, y - h}, {x + w * 0.16, y - h * 0.68}}, colour::white);
    p.framePolygon({{x - w / 2, y}, {x, y - h}, {x + w / 2, y}}, shade(rock, 50));
}

// A band of water across the tile from west to east.
void riverBand(const Pen& p, double width, Rgb water, Rgb edge) {
    std::vector<Pt> top, bottom;
    for (int i = 0; i <= 16; ++i) {
        // x runs from 0 to 32 while the sine makes one full turn, so the band meets both the west
        // and the east edge at y = 16 and joins up with the same band in a neighbouring cell. The
        // width is measured vertically.
        const double x = i * 2.0, y = 16 + 2.2 * std::sin(i * M_PI / 8);
        top.push_back({x, y - width / 2});
        bottom.push_back({x, y + width / 2});
    }
    std::vector<Pt> shape = top;
    // The lower bank is added backwards so that the outline runs round the band; in forward order
    // the polygon would cross itself.
    for (auto it = bottom.rbegin(); it != bottom.rend(); ++it) shape.push_back(*it);
    p.fillPolygon(shape, water);
    p.polyline(top, edge);
    p.polyline(bottom, edge);
}

// Six small zigzag crests at fixed places, so they stay spread out; the seed only shifts each one
// sideways, by -1, 0 or 1 with scatter taken as giving 0 to 2.
void waves(const Pen& p, Rgb col, int seed) {
    const Pt at[] = {{7, 11}, {19, 9}, {12, 17}, {24, 16}, {6, 22}, {18, 23}};
    for (Pt w : at) {
        const double dx = scatter(int(w.x), int(w.y), seed, 3) - 1;
        p.polyline({{w.x + dx - 3, w.y + 1}, {w.x + dx - 1.5, w.y - 0.5}, {w.x + dx, w.y + 1}, {w.x + dx + 1.5, w.y - 0.5},
                    {w.x + dx + 3, w.y + 1}},
                   col);
    }
}

// The second argument of scatter, 1 or 2, keeps a dot's x and y independent of each other. With
// scatter(.., n) taken as 0 to n - 1, the dots fall within x 4 to 27 and y 8 to 23, near the
// middle of the hex.
void dots(const Pen& p, Rgb col, int seed, int count) {
    for (int i = 0; i < count; ++i) {
        const double x = 4 + scatter(i, 1, seed, 24), y = 8 + scatter(i, 2, seed, 16);
        p.fillRect(x, y, 1, 1, col);
    }
}

// Five stones at fixed places, where the seed only chooses the half-width s. The dark body goes
// first, the lighter face over it, and a line in darkened ground colour sets the stone on the
// ground.
void rocks(const Pen& p, Rgb ground, int seed) {
    const Pt at[] = {{8, 12}, {20, 10}, {14, 19}, {25, 19}, {7, 21}};
    for (Pt r : at) {
        const double s = 2 + scatter(int(r.x), int(r.y), seed, 2);
        p.fillPolygon({{r.x - s, r.y + 1}, {r.x - s / 2, r.y - s / 2}, {r.x + s / 2, r.y - s}, {r.x + s, r.y + 1}},
                      colour::grey55);
        p.fillPolygon({{r.x - s / 2, r.y - s / 2}, {r.x + s / 2, r.y - s}, {r.x + s / 4, r.y + 1}, {r.x - s, r.y + 1}},
                      colour::grey70);
        p.line(r.x - s, r.y + 1, r.x + s, r.y + 1, shade(ground, 55));
    }
}

// count may be at most 6, the number of places listed; nothing checks it.
void houses(const Pen& p, int count) {
    const Pt at[] = {{9, 12}, {18, 10}, {23, 16}, {12, 19}, {19, 21}, {6, 17}};
    for (int i = 0; i < count; ++i) {
        Pt h = at[i];
        p.fillRect(h.x - 2.5, h.y - 1, 5, 4, colour::grey85);
        p.fillPolygon({{h.x - 3, h.y - 1}, {h.x, h.y - 3.5}, {h.x + 3, h.y - 1}}, {176, 72, 56});
        p.frameRect(h.x - 2.5, h.y - 1, 5, 4, colour::grey40);
    }
}

// The ground with a faint grain, so wide areas of one terrain do not look
// like flat paint; water gets a quieter grain than land.
void groundGrain(Canvas& tile, Rgb g, int amplitude, int seed) {
    // An amplitude of 4 asks scatter for one of 9 values and subtracts 4, giving a shade from 96
    // to 104 percent. This works on pixels rather than design units, so the grain is one pixel
    // fine at any cell size.
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            tile.set(x, y, shade(g, 100 + scatter(x, y, seed, 2 * amplitude + 1) - amplitude));
}

// Fields: four plots of different crops with their furrows and hedges.
void fields(Canvas& tile, Rgb g) {
    const Rgb crop[4] = {shade(g, 96), {206, 190, 96}, {150, 184, 84}, {196, 176, 110}};
    const double unit = 32.0 / tile.width();
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) {
            // Takes the pixel's centre into design units, so the plots keep their shape at any
            // cell size: in a 16-pixel cell pixel 0 becomes 1.0.
            const double u = (x + 0.5) * unit, v = (y + 0.5) * unit;
            // Two slanting lines, a = 0 and b = 0, divide the cell, and the signs of a and b
            // choose the plot. At u = 25, v = 20, a is 14 and b is 1.25, which gives plot 3.
            const double a = u + v * 0.45 - 20, b = v - u * 0.35 - 10;
            const int plot = (a > 0 ? 1 : 0) + (b > 0 ? 2 : 0);
            // Odd and even plots are furrowed in different directions. The 40 keeps the first
            // argument of fmod positive, since u - 0.6 v can fall to about -19; a negative
            // remainder would always pass the test below 1.0 and darken the area solidly.
            const double furrow = plot % 2 ? std::fmod(u - v * 0.6 + 40, 3.4) : std::fmod(v + u * 0.5 + 40, 3.4);
            Rgb col = crop[plot];
            if (furrow < 1.0) col = shade(col, 84);
            // The limit grows with unit, so a hedge stays about a pixel to either side of its
            // line. Cells narrower than 32 pixels go without, where a hedge would take a larger
            // share of the plots.
            if (tile.width() >= 32 && (std::fabs(a) < 0.8 * unit * 1.2 || std::fabs(b) < 0.8 * unit * 1.2)) col = {96, 132, 64};
            tile.set(x, y, col);
        }
}

}  // namespace

// Repaints the complete cell, so its earlier content does not matter. The order is fixed: grain,
// mark, mask.
void drawTerrainTile(Canvas& tile, const TerrainLook& look, int seed) {
    const Pen p = designPen(tile);
    const Rgb g = look.ground;
    // Water is told by colour, not by mark: blue must be strictly the largest channel. A neutral
    // grey therefore gets the land grain, while a bluish snow ground gets the quieter one.
    const bool waterGround = g.b > g.r && g.b > g.g;
    groundGrain(tile, g, waterGround ? 2 : 4, seed);
    // There is no default case, so a mark added to the enum without a case here shows as bare
    // ground.
    switch (look.mark) {
    case TerrainMark::None:
    case TerrainMark::Plain:
        break;
    case TerrainMark::Grass:
        for (int i = 0; i < 7; ++i) {
            // Each scattered mark passes its own pair of numbers to scatter (3 and 4 here, up to
            // 15 and 16 for rubble), with dots using 1 and 2. A new mark should take an unused
            // pair so that its pattern does not repeat another's.
            const double x = 5 + scatter(i, 3, seed, 22), y = 10 + scatter(i, 4, seed, 13);
            p.polyline({{x - 1, y - 1.5}, {x, y}, {x + 1, y - 1.5}}, shade(g, 70));
        }
        break;
    case TerrainMark::Trees:
        tree(p, 10, 12, 3.5, {72, 136, 56});
        tree(p, 21, 11, 3.5, {72, 136, 56});
        tree(p, 15, 19, 3.8, {64, 128, 52});
        tree(p, 25, 19, 3.0, {72, 136, 56});
        tree(p, 7, 20, 3.0, {64, 128, 52});
        break;
    case TerrainMark::DenseTrees: {
        // Listed row by row from the top, so that nearer crowns paint over the trunks behind them.
        const Pt at[] = {{8, 10}, {15, 9}, {22, 10}, {5, 16}, {12, 15}, {19, 15}, {26, 15}, {9, 21}, {16, 21}, {23, 21}};
        for (Pt t : at) tree(p, t.x, t.y, 3.3, {40, 96, 40});
        break;
    }
    case TerrainMark::Hills:
        hill(p, 11, 18, 14, 7, g);
        hill(p, 22, 22, 13, 6, g);
        break;
    case TerrainMark::Mountains:
        // The larger peak goes first; the smaller one stands lower in the cell and overlaps it as
        // the nearer of the two.
        mountain(p, 12, 22, 16, 13, {150, 120, 80}, false);
        mountain(p, 22, 24, 13, 10, {150, 120, 80}, false);
        break;
    case TerrainMark::HighMountains:
        mountain(p, 13, 23, 18, 17, {128, 108, 88}, true);
        mountain(p, 23, 25, 13, 12, {128, 108, 88}, true);
        break;
    case TerrainMark::Rocks:
        rocks(p, g, seed);
        break;
    case TerrainMark::Sand:
        dots(p, shade(g, 80), seed, 14);
        break;
    case TerrainMark::Marsh:
        for (int i = 0; i < 5; ++i) {
            const double x = 6 + scatter(i, 5, seed, 18), y = 10 + scatter(i, 6, seed, 12);
            p.line(x, y, x + 5, y, {72, 120, 176});
            p.polyline({{x + 1, y - 2}, {x + 2, y}, {x + 3, y - 2}}, shade(g, 60));
        }
        break;
    case TerrainMark::Snow:
        // drifts: soft blue shadows under white crests
        p.polyline({{5, 12}, {10, 10.5}, {15, 12}}, {200, 212, 230}, 1.4);
        p.polyline({{15, 20}, {21, 18.5}, {27, 20}}, {200, 212, 230}, 1.4);
        p.polyline({{6, 23}, {10, 22}, {13, 23}}, {200, 212, 230}, 1.2);
        p.polyline({{18, 9}, {22, 8}, {25, 9}}, {200, 212, 230}, 1.2);
        break;
    case TerrainMark::Fields:
        fields(tile, g);
        break;
    case TerrainMark::Town:
        houses(p, 6);
        break;
    case TerrainMark::River:
        riverBand(p, 5, kWater, shade(g, 70));
        break;
    case TerrainMark::DeepRiver:
        riverBand(p, 10, kDeepWater, shade(g, 70));
        break;
    case TerrainMark::FrozenRiver:
        riverBand(p, 6, {176, 208, 232}, colour::grey70);
        p.line(6, 15, 12, 17, colour::white);
        p.line(18, 14, 25, 17, colour::white);
        break;
    case TerrainMark::Road:
        // Runs the full 32 units at a fixed height, so roads in west-east neighbours connect.
        p.fillRect(0, 14, 32, 4, colour::grey55);
        p.line(0, 14, 32, 14, colour::grey40);
        p.line(0, 17.5, 32, 17.5, colour::grey40);
        for (int x = 2; x < 32; x += 6) p.line(x, 16, x + 2, 16, colour::grey85);
        break;
    case TerrainMark::Shallows:
        waves(p, kFoam, seed);
        dots(p, {200, 184, 120}, seed, 5);
        break;
    case TerrainMark::Beach:
        // The first five points are the shoreline, repeated in the foam line below; move them in
        // both places.
        p.fillPolygon({{0, 20}, {8, 18}, {16, 21}, {24, 18}, {32, 20}, {32, 32}, {0, 32}}, kWater);
        p.polyline({{0, 20}, {8, 18}, {16, 21}, {24, 18}, {32, 20}}, kFoam);
        dots(p, shade(g, 85), seed, 6);
        break;
    case TerrainMark::Shrubs:
        for (int i = 0; i < 7; ++i) {
            const double x = 6 + scatter(i, 7, seed, 20), y = 10 + scatter(i, 8, seed, 12);
            p.fillCircle(x, y, 1.8, {96, 136, 64});
        }
        break;
    case TerrainMark::Tundra:
        for (int i = 0; i < 6; ++i) {
            const double x = 6 + scatter(i, 9, seed, 20), y = 10 + scatter(i, 10, seed, 13);
            p.line(x, y, x + 3, y, shade(g, 75));
        }
        dots(p, colour::white, seed, 5);
        break;
    case TerrainMark::Volcano:
        mountain(p, 16, 25, 22, 16, {84, 68, 64}, false);
        // The glow's tip is the cone's summit, 25 - 16 = 9, so it has to follow if the mountain's
        // size changes.
        p.fillPolygon({{13, 12}, {16, 9}, {19, 12}}, {216, 64, 32});
        p.line(16, 12, 14, 20, {232, 104, 40}, 1.5);
        break;
    case TerrainMark::Canyon:
        p.polyline({{2, 12}, {9, 16}, {14, 13}, {20, 19}, {26, 16}, {31, 20}}, {96, 60, 36}, 2);
        // The same line moved 2 units down and drawn second, so a bright lip borders the dark
        // cleft.
        p.polyline({{2, 14}, {9, 18}, {14, 15}, {20, 21}, {26, 18}, {31, 22}}, shade(g, 115));
        break;
    case TerrainMark::Plateau:
        p.fillPolygon({{5, 21}, {9, 12}, {23, 12}, {27, 21}}, shade(g, 82));
        p.fillRect(9, 12, 14, 2, shade(g, 112));
        p.framePolygon({{5, 21}, {9, 12}, {23, 12}, {27, 21}}, shade(g, 55));
        break;
    case TerrainMark::Mud:
        for (int i = 0; i < 5; ++i) {
            const double x = 7 + scatter(i, 11, seed, 18), y = 11 + scatter(i, 12, seed, 11);
            p.fillEllipse(x, y, 2.8, 1.4, shade(g, 72));
        }
        break;
    case TerrainMark::Tideflat:
        for (int i = 0; i < 4; ++i) {
            const double x = 7 + scatter(i, 13, seed, 18), y = 11 + scatter(i, 14, seed, 11);
            p.fillEllipse(x, y, 3, 1.3, kWater);
        }
        break;
    case TerrainMark::Sea:
        waves(p, {96, 148, 216}, seed);
        break;
    case TerrainMark::Coast:
        waves(p, {140, 188, 236}, seed);
        break;
    case TerrainMark::Reef:
        waves(p, {96, 148, 216}, seed);
        p.fillEllipse(12, 16, 3, 1.6, colour::grey55);
        p.fillEllipse(21, 19, 2.4, 1.3, colour::grey55);
        p.fillEllipse(12, 15.5, 2, 0.8, colour::grey85);
        break;
    case TerrainMark::Pillbox:
        // The darker ellipse is larger and one unit lower, so it remains visible as a rim below
        // the dome.
        p.fillEllipse(16, 19, 8, 5, colour::grey40);
        p.fillEllipse(16, 18, 7, 4.2, colour::grey70);
        p.fillRect(11, 17, 10, 1.5, colour::black);
        break;
    case TerrainMark::Trench:
        p.polyline({{3, 16}, {8, 12}, {13, 18}, {18, 12}, {23, 18}, {29, 14}}, {88, 64, 40}, 2.5);
        break;
    case TerrainMark::Rubble:
        for (int i = 0; i < 9; ++i) {
            const double x = 5 + scatter(i, 15, seed, 22), y = 9 + scatter(i, 16, seed, 15);
            p.fillRect(x, y, 2, 1.5, i % 2 ? colour::grey40 : Rgb{150, 96, 72});
        }
        break;
    case TerrainMark::Ice:
        p.polyline({{5, 12}, {12, 15}, {16, 11}, {24, 14}}, {160, 196, 216});
        p.polyline({{12, 15}, {14, 22}, {22, 20}}, {160, 196, 216});
        break;
    case TerrainMark::Dunes:
        for (int i = 0; i < 3; ++i) {
            const double y = 12 + i * 5.0;
            p.polyline({{4, y + 2}, {10, y - 1}, {16, y + 2}}, shade(g, 78), 1.5);
            p.polyline({{16, y + 3}, {22, y}, {28, y + 3}}, shade(g, 78), 1.5);
        }
        break;
    }
    // Has to come last: the grain, the fields and marks such as the road and the beach paint
    // beyond the hex.
    maskToHex(tile);
}

// Draws only the deck and leaves other pixels as they are, so the caller must supply a cell
// already filled with the key colour. The dark edges go on after the surface because they overlap
// its borders by half a unit.
void drawBridgeDeck(Canvas& tile) {
    const Pen p = designPen(tile);
    p.fillRect(0, 13, 32, 6, colour::grey55);
    p.fillRect(0, 12, 32, 1.5, colour::grey20);
    p.fillRect(0, 18.5, 32, 1.5, colour::grey20);
    for (int x = 3; x < 32; x += 8) p.line(x, 16, x + 3, 16, colour::grey85);
}
