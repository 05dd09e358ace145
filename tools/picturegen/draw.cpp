/*
 * Rasterises shapes by mapping design units to canvas pixels with the pen's origin and scale, then
 * testing pixel centres or rounding edges. Frames and polylines are all reduced to line, so
 * outlines share its stepping and brush. The hex helpers work in whole pixels instead, and masking
 * and framing both rely on insideHex, so they agree on the boundary. The pen holds no drawing
 * state, so later shapes simply overwrite earlier ones.
 */
#include "draw.h"

#include <algorithm>
#include <cmath>

namespace {

// Floor instead of a plain cast, because a cast rounds towards zero: -0.5 must land in pixel -1,
// not in pixel 0.
int toPixel(double v) { return int(std::floor(v)); }

}  // namespace

void Pen::fillRect(double x, double y, double w, double h, Rgb col) const {
    // Both edges are rounded instead of the width, so rectangles that share an edge meet without
    // gap or overlap. At scale 0.5, x 15 and w 2 give edges 7.5 and 8.5, rounded to 8 and 9: one
    // pixel.
    int x0 = int(std::lround(ox + x * s)), y0 = int(std::lround(oy + y * s));
    int x1 = int(std::lround(ox + (x + w) * s)), y1 = int(std::lround(oy + (y + h) * s));
    if (x1 == x0) ++x1;
    if (y1 == y0) ++y1;
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) c.set(i, j, col);
}

void Pen::frameRect(double x, double y, double w, double h, Rgb col) const {
    polyline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}, col);
}

void Pen::fillPolygon(const std::vector<Pt>& pts, Rgb col) const {
    if (pts.size() < 3) return;
    std::vector<Pt> p;
    for (Pt q : pts) p.push_back({ox + q.x * s, oy + q.y * s});
    double top = p[0].y, bottom = p[0].y;
    for (Pt q : p) top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    for (int y = toPixel(top); y <= toPixel(bottom); ++y) {
        const double cy = y + 0.5;
        std::vector<double> xs;
        for (std::size_t i = 0; i < p.size(); ++i) {
            Pt a = p[i], b = p[(i + 1) % p.size()];
            // The half-open test counts a corner lying exactly on the scan line once where the
            // outline passes through it, and skips horizontal edges, which would divide by zero
            // below.
            if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy))
                xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings pair up as entry and exit, so overlapping parts follow the even-odd
        // rule. A span from 2.5 to 5.5 fills pixels 2 to 5.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = int(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x) c.set(x, y, col);
    }
}

void Pen::framePolygon(const std::vector<Pt>& pts, Rgb col) const {
    std::vector<Pt> closed = pts;
    if (!pts.empty()) closed.push_back(pts.front());
    polyline(closed, col);
}

void Pen::fillEllipse(double cx, double cy, double rx, double ry, Rgb col) const {
    const double px = ox + cx * s, py = oy + cy * s, ax = rx * s, ay = ry * s;
    for (int y = toPixel(py - ay); y <= toPixel(py + ay); ++y)
        for (int x = toPixel(px - ax); x <= toPixel(px + ax); ++x) {
            const double dx = (x + 0.5 - px) / ax, dy = (y + 0.5 - py) / ay;
            if (dx * dx + dy * dy <= 1.0) c.set(x, y, col);
        }
}

void Pen::frameEllipse(double cx, double cy, double rx, double ry, Rgb col) const {
    std::vector<Pt> ring;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double a = 2 * M_PI * i / steps;
        ring.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    polyline(ring, col);
}

void Pen::line(double x0, double y0, double x1, double y1, Rgb col, double width) const {
    const double ax = ox + x0 * s, ay = oy + y0 * s, bx = ox + x1 * s, by = oy + y1 * s;
    // Stepping along the longer axis moves at most one pixel at a time, leaving no gaps; the
    // minimum of one step keeps a zero-length line from dividing by zero.
    const double len = std::max(std::fabs(bx - ax), std::fabs(by - ay));
    const int steps = std::max(1, int(std::ceil(len)));
    const double half = std::max(0.0, (width * s - 1) / 2);
    const int r = int(std::lround(half));
    for (int i = 0; i <= steps; ++i) {
        const int x = toPixel(ax + (bx - ax) * i / steps), y = toPixel(ay + (by - ay) * i / steps);
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) c.set(x + dx, y + dy, col);
    }
}

void Pen::polyline(const std::vector<Pt>& pts, Rgb col, double width) const {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) line(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, col, width);
}

std::vector<Pt> hexCorners(double d) {
    return {{d / 2, 0}, {d, d / 4}, {d, 3 * d / 4}, {d / 2, d}, {0, 3 * d / 4}, {0, d / 4}};
}

bool insideHex(int x, int y, int d) {
    const double cx = x + 0.5, cy = y + 0.5, q = d / 4.0, half = d / 2.0;
    if (cx < 0 || cx > d || cy < 0 || cy > d) return false;
    // For d 32, column 0 has its centre at 0.5 and edge 7.75, so rows 8 to 23 are inside.
    const double edge = std::fabs(cx - half) / half * q;  // slant height at this column
    return cy >= edge && cy <= d - edge;
}

void maskToHex(Canvas& tile) {
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            if (!insideHex(x, y, tile.width())) tile.set(x, y, kKey);
}

void hexFrame(Canvas& tile, Rgb col) {
    const int d = tile.width();
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            if (!insideHex(x, y, d)) continue;
            // Neighbours beyond the cell count as outside, so the vertical sides in the first and
            // last columns are framed too.
            const bool edge = !insideHex(x - 1, y, d) || !insideHex(x + 1, y, d) || !insideHex(x, y - 1, d) ||
                              !insideHex(x, y + 1, d);
            if (edge) tile.set(x, y, col);
        }
}

int scatter(int a, int b, int seed, int n) {
    // Unsigned arithmetic wraps, so negative coordinates are fine; n must be positive.
    std::uint32_t h = std::uint32_t(a) * 73856093u ^ std::uint32_t(b) * 19349663u ^ std::uint32_t(seed) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return int(h % std::uint32_t(n));
}

Rgb shade(Rgb c, int percent) {
    auto ch = [&](int v) { return std::uint8_t(std::clamp(v * percent / 100, 0, 255)); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

Rgb mix(Rgb a, Rgb b, int p) {
    // Unlike shade, nothing is clamped, so p must stay within 0..100. Mixing 100 and 200 at 25
    // gives 125.
    auto ch = [&](int x, int y) { return std::uint8_t((x * (100 - p) + y * p) / 100); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}
