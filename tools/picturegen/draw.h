// Drawing primitives. Shapes are given in design units that a Pen maps to
// pixels, so one drawing serves every tile size (a 32-unit design drawn with
// scale 0.5 fills a 16-pixel cell). A pixel belongs to a filled shape when its
// centre lies inside; everything is integer-exact for a given input.
#pragma once

#include "canvas.h"

#include <vector>

struct Pt {
    double x, y;
};

struct Pen {
    Canvas& c;
    double ox = 0, oy = 0, s = 1;  // pixel = origin + unit * scale

    Pen(Canvas& canvas, double originX, double originY, double scale)
        : c(canvas), ox(originX), oy(originY), s(scale) {}
    Pen at(double x, double y, double scale) const { return Pen(c, ox + x * s, oy + y * s, s * scale); }

    void fillRect(double x, double y, double w, double h, Rgb col) const;
    void frameRect(double x, double y, double w, double h, Rgb col) const;
    void fillPolygon(const std::vector<Pt>& pts, Rgb col) const;
    void framePolygon(const std::vector<Pt>& pts, Rgb col) const;
    void fillEllipse(double cx, double cy, double rx, double ry, Rgb col) const;
    void frameEllipse(double cx, double cy, double rx, double ry, Rgb col) const;
    void fillCircle(double cx, double cy, double r, Rgb col) const { fillEllipse(cx, cy, r, r, col); }
    // A line of at least one pixel width (width in design units).
    void line(double x0, double y0, double x1, double y1, Rgb col, double width = 1) const;
    void polyline(const std::vector<Pt>& pts, Rgb col, double width = 1) const;
};

// The six corners of the game's pointed-top hex inside a d x d cell: rows of
// hexes overlap by a quarter, so the slanted edges take the top and bottom
// quarter of the cell.
std::vector<Pt> hexCorners(double d);
bool insideHex(int x, int y, int d);
// Sets every pixel of a d x d tile outside the hex to the key colour.
void maskToHex(Canvas& tile);
// Draws the one-pixel hex outline of a d x d tile.
void hexFrame(Canvas& tile, Rgb col);

// Deterministic pseudo-random value 0..n-1 for texture placement.
int scatter(int a, int b, int seed, int n);

// Colour helpers.
Rgb shade(Rgb c, int percent);  // percent of each channel, clipped to 0..255
Rgb mix(Rgb a, Rgb b, int percentB);
