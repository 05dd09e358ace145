// Hex directions in the 32-unit design of a cell and a painter that decides
// every pixel of a cell from its distance to lines, so that the overlay
// pieces of neighbouring hexes meet exactly on their shared sides.
//
// Directions: 0 west, 1 southwest, 2 southeast, 3 east, 4 northeast,
// 5 northwest. A side's midpoint is also the midpoint between the two hex
// centres, so a line from the centre to it continues straight into the
// neighbour.
#pragma once

#include "canvas.h"
#include "draw.h"

#include <functional>

constexpr Pt kCentre{16, 16};
Pt sideMidpoint(int dir);
// The two corners of side dir, in clockwise order.
Pt sideStart(int dir);
Pt sideEnd(int dir);

double distanceToSegment(Pt p, Pt a, Pt b);
// Signed distance of p from the line of side dir, positive inside the hex.
double insideDistance(Pt p, int dir);
// Where along side dir p lies: 0 at its start corner, 1 at its end.
double alongSide(Pt p, int dir);

// The gently winding line of a river arm from the centre to side dir; the
// curve leaves the side at the same angle as the neighbour's arm enters it.
std::vector<Pt> windingArm(int dir, double amplitude);
double distanceToPolyline(Pt p, const std::vector<Pt>& line);

// Calls paint(design point, pixel x, pixel y) for every pixel of the d x d
// cell at (x0, y0) that lies inside the hex; paint returns the new colour
// or the current one to leave it.
void paintHex(Canvas& c, int x0, int y0, int d, const std::function<Rgb(Pt, int, int, Rgb)>& paint);

// Pixels of a drawn overlay cell that lie on the hex outline take the frame
// colour, so the hex frame stays visible through overlays.
void frameOver(Canvas& c, int x0, int y0, int d, Rgb frame);

// Smooth deterministic value noise in 0..1 along one coordinate.
double noise1(double t, int seed);
