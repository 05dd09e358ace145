/*
 * Draws the map's overlay sheets: rivers, roads, supply lines, coasts, borders, terrain blends,
 * pillboxes, mines and hex marks. The sheet functions at the end choose a column and row for each
 * picture, and the helpers above them paint one cell. Shapes are given in a 32 by 32 unit design
 * cell and scaled to the pixel size, while widths that must stay visible are measured in pixels.
 * Most helpers hand paintHex a function that gives a pixel's new colour, or its current one where
 * the overlay leaves it alone. Where a sheet has framed or toned copies, the frame goes on first
 * and fog or night after it, so the tone covers the frame too.
 */
#include "overlays.h"

#include "colours.h"
#include "hexgeo.h"
#include "tiles.h"
#include "tones.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Converts pixels to design units: one pixel is 2 units in a 16 pixel cell, 1 unit at 32 and two
// thirds of a unit at 48. Line widths multiplied by it keep their pixel count at each size.
double unitsPerPixel(int d) { return 32.0 / d; }

Rgb frameGrey() { return colour::grey20; }

// --- rivers ----------------------------------------------------------------

struct RiverLook {
    Rgb water, bank, current;
    double halfWidth;  // design units
};

// Indexed by k in riverSheet, so the order here fixes the sheet rows, and the third entry is the
// one painted with the frozen speckle.
const RiverLook kRivers[3] = {
    {{72, 136, 212}, {40, 86, 156}, {120, 176, 232}, 3.0},   // river
    {{40, 90, 178}, {24, 56, 124}, {72, 124, 204}, 4.2},     // deep river
    {{204, 228, 244}, {116, 156, 192}, {244, 250, 254}, 3.2}, // frozen river
};

// Distance (design units) of every pixel of a d x d cell to the arm towards
// each direction, computed once for all shapes and kinds.
struct ArmDistances {
    int d;
    std::vector<double> arm[6];
    // Measures from pixel centres, hence the added 0.5. One table per cell size serves all 63
    // shapes in their three kinds, framed and fogged, so the slow polyline distances are worked
    // out only six times per pixel.
    explicit ArmDistances(int size) : d(size) {
        const double unit = 32.0 / d;
        for (int i = 0; i < 6; ++i) {
            const std::vector<Pt> line = windingArm(i, 0.8);
            arm[i].resize(std::size_t(d) * d);
            for (int y = 0; y < d; ++y)
                for (int x = 0; x < d; ++x)
                    arm[i][std::size_t(y) * d + x] = distanceToPolyline({(x + 0.5) * unit, (y + 0.5) * unit}, line);
        }
    }
    // Bit i of shape switches on the arm towards direction i, and the nearest arm wins, so arms
    // join without seams. Shape 5, for example, compares arms 0 and 2. With no bit set the result
    // stays at 1e9, which lies outside any river.
    double to(int shape, int x, int y) const {
        double best = 1e9;
        for (int i = 0; i < 6; ++i)
            if (shape & (1 << i)) best = std::min(best, arm[i][std::size_t(y) * d + x]);
        return best;
    }
};

void drawRiver(Canvas& c, int x0, int y0, const ArmDistances& arms, int shape, const RiverLook& look, bool frozen) {
    const int d = arms.d;
    // Comes to one design unit, but at least one pixel: 2 units at size 16, and 1 unit at both 32
    // and 48.
    const double u = unitsPerPixel(d), bank = std::max(1.0, d / 32.0) * u;
    paintHex(c, x0, y0, d, [&](Pt, int px, int py, Rgb cur) {
        const double dist = arms.to(shape, px, py);
        // The tests run from the middle outwards, so the first match decides. A river of half
        // width 3.0 at size 32 has its current within 0.9 units, water up to 3 and bank up to 4.
        if (dist < look.halfWidth) {
            // The specks depend on pixel and shape only, so framed and fogged copies of a frozen
            // river carry the same ones.
            if (frozen && scatter(px, py, shape, 9) == 0) return look.current;
            // At size 16 a pixel covers 2 units, too coarse for a current line inside the water,
            // so it is left out there.
            if (d >= 32 && dist < look.halfWidth * 0.3) return look.current;
            return look.water;
        }
        if (dist < look.halfWidth + bank) return look.bank;
        return cur;
    });
}

// --- roads -----------------------------------------------------------------

struct RoadLook {
    Rgb body, edge, line;
    double halfWidth;
    // The line colour is read only when centreLine is set, so the black in the other two entries
    // never reaches the sheet.
    bool edged, centreLine;
};

// class 1 main road, 2 road, 3 track
const RoadLook kRoads[3] = {
    {{100, 100, 104}, {44, 44, 48}, {236, 224, 150}, 2.3, true, true},
    {{184, 170, 138}, {104, 92, 72}, {0, 0, 0}, 1.7, true, false},
    {{156, 116, 74}, {112, 80, 50}, {0, 0, 0}, 1.1, false, false},
};

void drawRoadArm(Canvas& c, int x0, int y0, int d, int dir, const RoadLook& look) {
    const Pt m = sideMidpoint(dir);
    // The arm runs 8 per cent past the side's midpoint, so its rounded end falls beyond the side
    // and the road reaches the hex edge at full width.
    const Pt end{m.x + (m.x - kCentre.x) * 0.08, m.y + (m.y - kCentre.y) * 0.08};
    const double u = unitsPerPixel(d), edge = u * std::max(1.0, d / 40.0);
    // Keeps a narrow road from vanishing at small sizes: at 16 pixels the lower limit is 1.5
    // units, which widens the track from 1.1 but leaves the road at 1.7.
    const double hw = std::max(look.halfWidth, 0.75 * u);
    paintHex(c, x0, y0, d, [&](Pt p, int, int, Rgb cur) {
        const double dist = distanceToSegment(p, kCentre, end);
        const double fromCentre = std::hypot(p.x - kCentre.x, p.y - kCentre.y);
        if (dist < hw) {
            // Dashes are counted from the hex centre: 3 units of plain body, then 3 units of line,
            // repeating every 6. The line is about one pixel wide and needs a cell of at least 32
            // pixels.
            if (look.centreLine && d >= 32 && dist < 0.5 * u && std::fmod(fromCentre, 6.0) > 3.0) return look.line;
            return look.body;
        }
        // No edge round the centre: the other arms of the hex meet there.
        if (look.edged && dist < hw + edge && fromCentre > hw + edge) return look.edge;
        return cur;
    });
}

// --- supply lines and seals ------------------------------------------------------

const Rgb kSupply{248, 208, 64};
// Serves both as the outline and as the gaps between dashes, so a supply line reads as unbroken on
// any ground.
const Rgb kSupplyEdge{96, 64, 16};

// Paints one cell for a whole set of directions, bit i of mask standing for direction i, because
// arms drawn one after another would lay their outlines across each other near the centre.
void drawSupply(Canvas& c, int x0, int y0, int d, int mask) {
    const double u = unitsPerPixel(d), hw = std::max(1.1, 0.6 * u), edge = u;
    paintHex(c, x0, y0, d, [&](Pt p, int, int, Rgb cur) {
        const double fromCentre = std::hypot(p.x - kCentre.x, p.y - kCentre.y);
        double best = 1e9;
        for (int i = 0; i < 6; ++i)
            if (mask & (1 << i)) {
                const Pt m = sideMidpoint(i);
                best = std::min(best, distanceToSegment(p, kCentre, {m.x + (m.x - 16) * 0.08, m.y + (m.y - 16) * 0.08}));
            }
        const bool dash = std::fmod(fromCentre, 6.0) < 4.0;
        // The hub and its ring are tested before the arms, so they stay whole where the arms run
        // in. Further out, each 6 units along an arm hold 4 of bright dash and 2 of dark gap.
        if (fromCentre < 2.4) return kSupply;
        if (fromCentre < 2.4 + edge) return kSupplyEdge;
        if (best < hw) return dash ? kSupply : kSupplyEdge;
        if (best < hw + edge) return kSupplyEdge;
        return cur;
    });
}

// --- coasts ------------------------------------------------------------------

void drawCoast(Canvas& c, int x0, int y0, int d, int dir) {
    // The beach is built inwards from the side. With w at 5 units and size 32, sand reaches 3.4,
    // wet sand 4, foam 5 and surf 6. The strips after the sand are measured in pixels so that they
    // stay thin at each size.
    const double u = unitsPerPixel(d);
    const Rgb sand{228, 210, 154}, wet{194, 176, 122}, foam{236, 244, 250}, surf{150, 196, 232};
    paintHex(c, x0, y0, d, [&](Pt p, int, int, Rgb cur) {
        const double s = alongSide(p, dir), in = insideDistance(p, dir);
        // Narrows the beach to half its width at the side's two ends and gives it full width in
        // the middle. The square root needs s between 0 and 1, since the sine turns negative
        // outside that range.
        const double taper = 0.5 + 0.5 * std::sqrt(std::sin(M_PI * s));
        // The direction enters both the position and the seed of the noise, so the six sides get
        // different waterlines.
        const double w = (3.8 + 2.4 * noise1(s * 4 + dir, 11 + dir)) * taper;
        if (in < w - 1.6 * u) return sand;
        if (in < w - u) return wet;
        if (in < w) return foam;
        if (in < w + u && d >= 32) return surf;
        return cur;
    });
}

// --- borders -------------------------------------------------------------------

void drawBorder(Canvas& c, int x0, int y0, int d, int dir, int kind) {
    // The band is 2, 2.5 or 3.5 pixels deep for sizes 16, 32 and above. The side is treated as 18
    // units long, so dashes repeating every 6 units fit three times.
    const double u = unitsPerPixel(d), band = (d == 16 ? 2.0 : d == 32 ? 2.5 : 3.5) * u;
    paintHex(c, x0, y0, d, [&](Pt p, int, int, Rgb cur) {
        const double s = alongSide(p, dir), in = insideDistance(p, dir), len = s * 18;
        if (in >= band) return cur;
        switch (kind) {
        case 0:  // solid
            // The innermost pixel is darker to set the line off from the ground. At size 16 the
            // band has only two pixels, so it keeps a single colour.
            return in < band - u || d == 16 ? colour::owner : colour::ownerDark;
        case 1:  // dashed
            return std::fmod(len, 6.0) < 4.0 ? colour::owner : cur;
        case 2:  // dotted
            return std::fmod(len, 4.0) < 2.0 && in < band - (d > 16 ? u : 0) ? colour::ownerLight : cur;
        default:  // double line
            // One pixel at the side and one at the band's inner rim, with ground between. At size
            // 16 these two would fill the band and look like the solid border, so only the outer
            // one is drawn.
            return in < u || (in >= band - u && d > 16) ? colour::owner : cur;
        }
    });
}

// --- blending ------------------------------------------------------------------

// Smooth two-dimensional value noise in 0..1, lattice spacing `cell`.
double noise2(Pt p, double cell, int seed) {
    const double x = p.x / cell, y = p.y / cell;
    const int i = int(std::floor(x)), j = int(std::floor(y));
    // The fractions are eased with 3t² - 2t³, which is flat at 0 and 1, so no creases show along
    // the lattice lines. A quarter of the way across, for instance, the weight is about 0.16
    // instead of 0.25.
    const double fx = x - i, fy = y - j, u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    auto at = [&](int a, int b) { return scatter(a + 100, b + 100, seed, 1000) / 999.0; };
    const double top = at(i, j) + (at(i + 1, j) - at(i, j)) * u;
    const double bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * u;
    return top + (bottom - top) * v;
}

// The neighbour's ground reaching over side dir as an ordered dither whose
// density falls from one half at the side to nothing at an irregular depth.
// The neighbour's own piece does the same the other way, so at the shared
// side both hexes show the two grounds half and half and the change runs
// smoothly across it. Only the ground is carried over (with a few specks of
// the neighbour's detail colour), so no cut-off trees or rocks appear.
void drawBlendPiece(Canvas& c, int x0, int y0, int d, int dir, Rgb ground, Rgb detail, int seed) {
    // Thresholds of a 4 by 4 ordered dither, holding 0 to 15 once each. At the side the density of
    // 0.5 passes values 0 to 7, so 8 of 16 pixels; halfway in, at 0.25, only 4 of 16 pass.
    static const int bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    paintHex(c, x0, y0, d, [&](Pt p, int px, int py, Rgb cur) {
        const double s = alongSide(p, dir), in = insideDistance(p, dir);
        const double w = (3.2 + 3.0 * noise1(s * 4, seed) + 2.0 * (noise2(p, 3.5, seed) - 0.5)) *
                         std::sqrt(std::sin(M_PI * s));
        // Leaving here first also keeps the division below away from a w of zero, which the sine
        // gives at the ends of the side.
        if (in >= w) return cur;
        const double density = 0.5 * (1 - in / w);
        // the dither pattern follows the map's pixels, so both sides of a side agree
        if ((bayer[(py % 4) * 4 + px % 4] + 0.5) / 16 >= density) return cur;
        if (scatter(px, py, seed, 11) == 0) return detail;
        // Varies the brightness by up to 4 per cent either way so the carried ground has grain.
        // The shifted seed keeps this grain apart from the choice of detail specks.
        return shade(ground, 100 + scatter(px, py, seed + 3, 9) - 4);
    });
}

// The colour of a tile's detail: its most common colour that is not its
// ground (trees of a forest, sand of a beach).
Rgb detailColour(const Canvas& tile, Rgb ground) {
    // Counts colours packed as 24 bit numbers, skipping the transparent key and anything within 40
    // of the ground in summed channel difference, since that is mere grain. With equal counts the
    // lowest packed number wins, which keeps the output repeatable.
    std::map<std::uint32_t, int> count;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) {
            const Rgb p = tile.at(x, y);
            if (p == kKey) continue;
            const int dist = std::abs(p.r - ground.r) + std::abs(p.g - ground.g) + std::abs(p.b - ground.b);
            if (dist > 40) ++count[(std::uint32_t(p.r) << 16) | (p.g << 8) | p.b];
        }
    std::uint32_t best = 0;
    int most = 0;
    for (const auto& [col, n] : count)
        if (n > most) most = n, best = col;
    // Tests the count and not the colour, because black packs to 0 and is a valid result. A tile
    // with nothing but ground gets a slightly darker ground colour.
    return most ? Rgb{std::uint8_t(best >> 16), std::uint8_t(best >> 8), std::uint8_t(best)} : shade(ground, 85);
}

// Several terrains may share one graphic; the first in the table represents it and later ones are
// ignored, so table order matters. Terrains drawn from other sheets are left out.
std::map<int, TerrainType> terrainByGraphic(const std::vector<TerrainType>& terrains) {
    std::map<int, TerrainType> out;
    for (const TerrainType& t : terrains)
        if (sheetOf(t) == TileSheet::Terrain && !out.count(t.graphic)) out[t.graphic] = t;
    return out;
}

// --- pillbox and mines -------------------------------------------------------------

void drawPillbox(Canvas& c, int x0, int y0, int d) {
    // The pen scales design units to pixels, by 1.5 at size 48 for example. The parts are painted
    // from back to front, with the firing slit and the post last so that nothing covers them.
    const Pen p(c, x0, y0, d / 32.0);
    p.fillEllipse(16, 20, 10, 6, {96, 104, 72});
    p.fillEllipse(16, 19, 8.5, 5, colour::grey40);
    p.fillEllipse(16, 18, 7.5, 4.2, {168, 168, 160});
    p.fillEllipse(15, 16.5, 4, 2, {200, 200, 192});
    p.fillRect(10.5, 18.5, 11, 1.8, colour::black);
    p.fillRect(15, 10, 2, 5, colour::grey40);
}

void drawLandMines(Canvas& c, int x0, int y0, int d) {
    const Pen p(c, x0, y0, d / 32.0);
    const Pt at[3] = {{10, 13}, {21, 12}, {15, 21}};
    for (Pt m : at) {
        // A dark ellipse slightly lower and larger than the mine goes down first and remains
        // visible as its shadow.
        p.fillEllipse(m.x, m.y + 0.8, 4, 2.6, colour::grey20);
        p.fillEllipse(m.x, m.y, 3.6, 2.2, {112, 116, 64});
        p.fillCircle(m.x, m.y - 0.3, 1.1, {232, 200, 64});
    }
    p.fillPolygon({{25, 17}, {29, 24}, {21, 24}}, {216, 40, 32});
    p.fillRect(24.6, 19, 0.9, 3, colour::white);
}

void drawSeaMine(Canvas& c, int x0, int y0, int d) {
    const Pen p(c, x0, y0, d / 32.0);
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        // The eight horns run from radius 5 to 8.5 and are painted before the body of radius 6,
        // which hides their inner ends. The wave comes last, so the lowest horn, reaching down to
        // y 24.5, dips into it.
        p.line(16 + 5 * std::cos(a), 16 + 5 * std::sin(a), 16 + 8.5 * std::cos(a), 16 + 8.5 * std::sin(a), colour::grey20, 1.5);
    }
    p.fillCircle(16, 16, 6, colour::grey20);
    p.fillCircle(16, 16, 5, {64, 64, 72});
    p.fillCircle(14, 14, 1.8, colour::grey70);
    p.fillPolygon({{3, 23}, {9, 22}, {16, 24}, {23, 22}, {29, 23}, {29, 25}, {3, 25}}, {200, 224, 248});
}

}  // namespace

// Gives other code the same grey that the framed copies here use, so separately drawn hex frames
// can match them.
Rgb frameColour() { return frameGrey(); }

void riverSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    const ArmDistances arms(d);
    for (int k = 0; k < 3; ++k)
        for (int frame = 0; frame < 2; ++frame)
            for (int fog = 0; fog < 2; ++fog) {
                // Rows run by kind, then frame, then fog, in blocks of four whose first row this
                // function leaves untouched. A framed, fogged deep river lands in row 1 + 1 + 4 +
                // 8 = 14. The column is the shape's bit mask, so column 0 stays untouched as well.
                const int row = 1 + k + 4 * frame + 8 * fog;
                for (int shape = 1; shape < 64; ++shape) {
                    drawRiver(sheet, shape * d, row * d, arms, shape, kRivers[k], k == 2);
                    if (frame) frameOver(sheet, shape * d, row * d, d, frameGrey());
                }
                // Runs once after the whole row is drawn; inside the shape loop it would tone the
                // earlier cells again and again.
                if (fog) applyTone(sheet, Tone::Fog, 0, row * d, sheet.width(), d);
            }
}

void roadSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    for (int cls = 0; cls < 3; ++cls)
        for (int frame = 0; frame < 2; ++frame)
            for (int fog = 0; fog < 2; ++fog) {
                // Twelve rows with no gaps: a framed, fogged track is in row 2 + 3 + 6 = 11. Each
                // cell holds a single arm, so a hex with several roads needs several cells laid
                // over each other.
                const int row = cls + 3 * frame + 6 * fog;
                for (int dir = 0; dir < 6; ++dir) {
                    drawRoadArm(sheet, dir * d, row * d, d, dir, kRoads[cls]);
                    if (frame) frameOver(sheet, dir * d, row * d, d, frameGrey());
                }
                if (fog) applyTone(sheet, Tone::Fog, 0, row * d, sheet.width(), d);
            }
}

void coastSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    for (int frame = 0; frame < 2; ++frame)
        for (int dir = 0; dir < 6; ++dir) {
            drawCoast(sheet, dir * d, frame * d, d, dir);
            if (frame) frameOver(sheet, dir * d, frame * d, d, frameGrey());
        }
}

void sealSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    const double u = unitsPerPixel(d);
    for (int dir = 0; dir < 6; ++dir) {
        const Pt m = sideMidpoint(dir);
        // Builds a unit vector from the centre to the side. Each pixel is then measured along and
        // across it from q, 62 per cent of the way out, so one upright bar serves all six
        // directions.
        const double vx = (m.x - 16) / 16, vy = (m.y - 16) / 16;  // roughly unit length
        const double len = std::hypot(vx, vy), ax = vx / len, ay = vy / len;
        const Pt q{16 + (m.x - 16) * 0.62, 16 + (m.y - 16) * 0.62};
        paintHex(sheet, dir * d, 0, d, [&](Pt p, int, int, Rgb cur) {
            const double along = (p.x - q.x) * ax + (p.y - q.y) * ay, across = -(p.x - q.x) * ay + (p.y - q.y) * ax;
            const double ha = std::max(1.4, 0.8 * u), hc = 5.0;
            if (std::fabs(along) < ha && std::fabs(across) < hc)
                return std::fmod(across + 20, 4.0) < 2.0 ? Rgb{216, 40, 40} : Rgb{244, 240, 236};
            if (std::fabs(along) < ha + u && std::fabs(across) < hc + u) return colour::grey20;
            return cur;
        });
    }
}

void supplyLineSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    // The mask is also the column, and column 0, with no direction set, is left untouched.
    for (int mask = 1; mask < 64; ++mask) drawSupply(sheet, mask * d, 0, d, mask);
}

void supplyBuildingSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    const double u = unitsPerPixel(d);
    const Rgb dot{104, 232, 184};
    for (int dir = 0; dir < 6; ++dir) {
        const Pt m = sideMidpoint(dir);
        paintHex(sheet, dir * d, 0, d, [&](Pt p, int, int, Rgb cur) {
            double best = 1e9;
            // Places four dots at 0.42, 0.61, 0.80 and 0.99 of the way to the side. The limit just
            // above 1 leaves room for rounding in the repeated sum.
            for (double t = 0.42; t < 1.01; t += 0.19)
                best = std::min(best, std::hypot(p.x - (16 + (m.x - 16) * t), p.y - (16 + (m.y - 16) * t)));
            const double r = std::max(1.6, 1.0 * u);
            if (best < r) return dot;
            if (best < r + u) return colour::grey20;
            return cur;
        });
    }
}

void borderSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    for (int kind = 0; kind < 4; ++kind)
        for (int dir = 0; dir < 6; ++dir) drawBorder(sheet, dir * d, kind * d, d, dir, kind);
}

void blendSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    for (const auto& [graphic, t] : terrainByGraphic(c.terrains)) {
        // The graphic number is the column, so a terrain beyond the sheet's width has no place and
        // is skipped.
        if (graphic >= c.layout.columns) continue;
        Canvas tile(d, d);
        const TerrainLook look = terrainLook(t);
        // The tile is painted into a scratch canvas only to find its detail colour; none of it is
        // copied to the sheet.
        drawTerrainTile(tile, look, t.number);
        const Rgb detail = detailColour(tile, look.ground);
        for (int frame = 0; frame < 2; ++frame)
            for (int dir = 0; dir < 6; ++dir) {
                const int row = dir + 6 * frame;
                // The seed differs for each graphic and direction but not for the frame, so the
                // framed piece has exactly the same ragged edge as the plain one.
                drawBlendPiece(sheet, graphic * d, row * d, d, dir, look.ground, detail, graphic * 6 + dir);
                if (frame) frameOver(sheet, graphic * d, row * d, d, frameGrey());
            }
    }
}

void pillboxSheet(const SheetContext&, Canvas& sheet) {
    // The three sizes stand side by side, each x being the sum of the widths before it. Rows are
    // as high as the cell itself, so row 2 starts at y 96 for size 48 but at y 32 for size 16.
    const int sizes[3] = {48, 32, 16}, xs[3] = {0, 48, 80};
    for (int k = 0; k < 3; ++k) {
        const int d = sizes[k];
        for (int row = 0; row < 8; ++row) {
            // The row number is read as three switches: odd rows are framed, the upper two of each
            // four are fogged, and rows from 4 on are night. Row 6 is therefore fogged night
            // without a frame.
            const bool night = row >= 4, fog = row % 4 >= 2, frame = row % 2;
            drawPillbox(sheet, xs[k], row * d, d);
            if (frame) frameOver(sheet, xs[k], row * d, d, frameGrey());
            if (fog) applyTone(sheet, Tone::Fog, xs[k], row * d, d, d);
            if (night) applyTone(sheet, Tone::Night, xs[k], row * d, d, d);
        }
    }
}

void mineSheet(const SheetContext&, Canvas& sheet) {
    // Each size takes two cells, land mines and then the sea mine, so the next size starts two
    // widths further on: 2 x 48 = 96, and 96 + 2 x 32 = 160.
    const int sizes[3] = {48, 32, 16}, xs[3] = {0, 96, 160};
    for (int k = 0; k < 3; ++k) {
        drawLandMines(sheet, xs[k], 0, sizes[k]);
        drawSeaMine(sheet, xs[k] + sizes[k], 0, sizes[k]);
    }
}

void hexFrameSheet(const SheetContext&, Canvas& sheet) {
    const int sizes[3] = {16, 32, 48}, ys[3] = {0, 16, 48};
    for (int k = 0; k < 3; ++k) {
        // The frame is drawn on a white scratch tile and only the pixels of its exact grey are
        // copied, so the white inside never reaches the sheet. The fill must therefore differ from
        // the frame colour.
        Canvas tile(sizes[k], sizes[k], colour::white);
        maskToHex(tile);
        hexFrame(tile, frameGrey());
        for (int y = 0; y < sizes[k]; ++y)
            for (int x = 0; x < sizes[k]; ++x)
                if (tile.at(x, y) == frameGrey()) sheet.set(x, ys[k] + y, frameGrey());
    }
}

// Black is this sheet's transparent colour: black inside the hex keeps the
// picture, magenta outside clears it.
void hexMaskSheet(const SheetContext&, Canvas& sheet) {
    const int sizes[3] = {16, 32, 48}, ys[3] = {0, 16, 48};
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < sizes[k]; ++y)
            for (int x = 0; x < sizes[k]; ++x)
                if (insideHex(x, y, sizes[k])) sheet.set(x, ys[k] + y, colour::black);
}

void hexMarkSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    const double u = unitsPerPixel(d);
    const Rgb ring[4] = {{248, 248, 248}, {248, 216, 64}, {224, 56, 48}, {72, 200, 232}};
    for (int k = 0; k < 4; ++k)
        paintHex(sheet, k * d, 0, d, [&](Pt p, int px, int py, Rgb cur) {
            double in = 1e9;
            // The distance to the nearest of the six sides gives a ring of even depth, two pixels
            // at each size.
            for (int dir = 0; dir < 6; ++dir) in = std::min(in, insideDistance(p, dir));
            if (in < 2 * u) return ring[k];
            // Only the first mark also fills its inside, with every other pixel in a checkerboard,
            // so the ground still shows through.
            if (k == 0 && (px + py) % 2 == 0) return ring[k];
            return cur;
        });
    // fog over the visual map, by day and by night: a fine stipple
    const Rgb fog[2] = {{112, 116, 124}, {20, 24, 52}};
    for (int k = 0; k < 2; ++k)
        paintHex(sheet, (4 + k) * d, 0, d, [&](Pt, int px, int py, Rgb cur) { return (px + py) % 2 ? fog[k] : cur; });
}

void strategicMarkSheet(const SheetContext& c, Canvas& sheet) {
    const int d = c.layout.cellWidth;
    // rows 0 and 1: stock and capacity gauges, low / middle / full
    for (int row = 0; row < 2; ++row)
        for (int level = 0; level < 3; ++level) {
            const Pen p(sheet, level * d, row * d, d / 32.0);
            const Rgb fill = row == 0 ? Rgb{240, 200, 64} : Rgb{96, 200, 232};
            p.fillRect(7, 9, 18, 14, colour::grey20);
            p.fillRect(9, 11, 14, 10, colour::grey40);
            // The fill stands on the gauge's floor at y 21 and grows upwards by thirds of the 10
            // unit well, so its top lies at about 17.7, 14.3 and 11.
            p.fillRect(9, 21 - (level + 1) * 10 / 3.0, 14, (level + 1) * 10 / 3.0, fill);
        }
    // rows 2 to 4: supply lines by road class
    const Rgb line[3] = {{248, 208, 64}, {232, 144, 48}, {200, 96, 200}};
    for (int cls = 0; cls < 3; ++cls)
        for (int dir = 0; dir < 6; ++dir) {
            const Pt m = sideMidpoint(dir);
            // These rows follow the two gauge rows and use six columns, one per direction, where
            // the gauges use three. The coloured core is 1.4 units to either side, with a dark
            // outline up to 3.0.
            paintHex(sheet, dir * d, (2 + cls) * d, d, [&](Pt p, int, int, Rgb cur) {
                const double dist = distanceToSegment(p, kCentre, m);
                if (dist < 1.4) return line[cls];
                if (dist < 3.0) return colour::grey20;
                return cur;
            });
        }
}
