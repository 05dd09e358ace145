// Where the hexes of the map lie in the map window: hex size, pixel
// position of a hex, the hex under a pixel, the counts of hexes a view
// shows, and the clipping of cell copies to the view. Pure arithmetic, so
// the drawing thread and the tests share it.
#pragma once

#include <windows.h>

#include "game/data/hexgrid.h"

// Hex size in pixels of the game's hex-size code 0, 1, 2.
int hexPixelSize(int sizeCode);

struct ViewGeometry {
    int d = 16;          // hex size in pixels
    int originCol = 0;   // hex at the top left of the view
    int originRow = 0;
    int viewWidth = 0;   // view rectangle size in pixels
    int viewHeight = 0;
};

// Client pixel of the top-left corner of a hex's d x d cell. The half-hex
// shift follows the parity of the absolute row.
POINT hexToPixel(const ViewGeometry& g, int col, int row);
// The hex under a client pixel, on the map or not.
HexPoint hexFromPoint(const ViewGeometry& g, int x, int y);
// Whole hexes that fit the view.
SIZE visibleHexCounts(int d, int viewWidth, int viewHeight);
// Hexes that cover the view, a partly covered hex counting as one.
SIZE coveringHexCounts(int d, int viewWidth, int viewHeight);
// The whole map of width x height hexes in pixels.
SIZE mapPixelSize(int d, int width, int height);

// Clips a copy of source rectangle src to client point (x, y) against a
// view of right x bottom pixels (its left and top are 0). False: nothing
// of it lands in the view.
bool clipCopyToView(int& x, int& y, RECT& src, int viewRight, int viewBottom);
// Clips a back-buffer rectangle r that is copied to surface point (x, y)
// against the view; false when nothing is left.
bool clipGrabFromView(int& x, int& y, RECT& r, int viewWidth, int viewHeight);
