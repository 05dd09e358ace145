/*
 * Provides the side geometry of a 32-unit hex and the per-pixel loops that use it. Painters
 * receive each pixel's centre in design units, measure it against sides or curves, and return a
 * colour, so one rule serves every cell size. Directions index the tables unchecked and must be 0
 * to 5.
 */
#include "hexgeo.h"

#include <algorithm>
#include <cmath>

namespace {

// Each entry must stay the midpoint of the corners kSide names for that direction: side 0 joins
// (0, 24) and (0, 8), giving (0, 16).
const Pt kMid[6] = {{0, 16}, {8, 28}, {24, 28}, {32, 16}, {24, 4}, {8, 4}};
// Clockwise corners from the top: top, upper right, lower right, bottom,
// lower left, upper left.
const Pt kCorner[6] = {{16, 0}, {32, 8}, {32, 24}, {16, 32}, {0, 24}, {0, 8}};
// Side dir runs from corner kSide[dir][0] to kSide[dir][1].
const int kSide[6][2] = {{4, 5}, {3, 4}, {2, 3}, {1, 2}, {0, 1}, {5, 0}};

}  // namespace

Pt sideMidpoint(int dir) { return kMid[dir]; }
Pt sideStart(int dir) { return kCorner[kSide[dir][0]]; }
Pt sideEnd(int dir) { return kCorner[kSide[dir][1]]; }

double distanceToSegment(Pt p, Pt a, Pt b) {
    const double vx = b.x - a.x, vy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
    const double len2 = vx * vx + vy * vy;
    // Clamping measures beyond an end to that end point; a zero-length segment becomes the
    // distance to a.
    const double t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

// For the centre and side 0, the cross product is 256 and the length 16, giving 16.
double insideDistance(Pt p, int dir) {
    const Pt a = sideStart(dir), b = sideEnd(dir);
    const double vx = b.x - a.x, vy = b.y - a.y, len = std::hypot(vx, vy);
    // clockwise sides: the inside lies to the right of the direction of travel
    return ((p.y - a.y) * vx - (p.x - a.x) * vy) / len;
}

double alongSide(Pt p, int dir) {
    const Pt a = sideStart(dir), b = sideEnd(dir);
    const double vx = b.x - a.x, vy = b.y - a.y;
    return std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
}

std::vector<Pt> windingArm(int dir, double amplitude) {
    const Pt m = sideMidpoint(dir);
    const double vx = m.x - kCentre.x, vy = m.y - kCentre.y, len = std::hypot(vx, vy);
    const double nx = -vy / len, ny = vx / len;
    std::vector<Pt> pts;
    for (int i = 0; i <= 16; ++i) {
        // A full sine period puts the offset at zero at the centre, halfway and at the side, so
        // arms meet at fixed points whatever the amplitude.
        const double t = i / 16.0, off = amplitude * std::sin(2 * M_PI * t);
        pts.push_back({kCentre.x + t * vx + off * nx, kCentre.y + t * vy + off * ny});
    }
    // run a little past the side so the neighbour's arm overlaps it
    pts.push_back({m.x + vx * 0.08, m.y + vy * 0.08});
    return pts;
}

double distanceToPolyline(Pt p, const std::vector<Pt>& line) {
    // Fewer than two points leave this large value, which reads as far away.
    double best = 1e9;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, distanceToSegment(p, line[i], line[i + 1]));
    return best;
}

void paintHex(Canvas& c, int x0, int y0, int d, const std::function<Rgb(Pt, int, int, Rgb)>& paint) {
    const double unit = 32.0 / d;
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            if (!insideHex(x, y, d)) continue;
            // With d 16 a unit step is 2, so pixel 0 is sampled at 1, its centre.
            const Pt p{(x + 0.5) * unit, (y + 0.5) * unit};
            c.set(x0 + x, y0 + y, paint(p, x, y, c.at(x0 + x, y0 + y)));
        }
}

void frameOver(Canvas& c, int x0, int y0, int d, Rgb frame) {
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            // Key pixels are skipped so that the empty parts of an overlay gain no frame.
            if (!insideHex(x, y, d) || c.at(x0 + x, y0 + y) == kKey) continue;
            if (!insideHex(x - 1, y, d) || !insideHex(x + 1, y, d) || !insideHex(x, y - 1, d) || !insideHex(x, y + 1, d))
                c.set(x0 + x, y0 + y, frame);
        }
}

double noise1(double t, int seed) {
    const int i = int(std::floor(t));
    // The easing has zero slope at whole t, so neighbouring intervals join smoothly; f 0.25 gives
    // u 0.15625.
    const double f = t - i, u = f * f * (3 - 2 * f);
    const double a = scatter(i, 7, seed, 1000) / 999.0, b = scatter(i + 1, 7, seed, 1000) / 999.0;
    return a + (b - a) * u;
}
