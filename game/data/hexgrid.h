// Geometry of the hex map: offset coordinates (column, row), odd rows
// shifted half a hex to the right. Directions 0 W, 1 SW, 2 SE, 3 E, 4 NE,
// 5 NW; 6 stands for the hex itself.
#pragma once

struct HexPoint {
    int col;
    int row;
    bool operator==(const HexPoint&) const = default;
};

enum HexDirection { HexWest = 0, HexSouthWest, HexSouthEast, HexEast, HexNorthEast, HexNorthWest, HexSelf };

// The direction back from the neighbour towards direction.
constexpr int oppositeDirection(int direction) { return (direction + 3) % 6; }

// The neighbour towards direction, also stored in out; (-1, -1) when it
// lies off a map of width x height hexes.
HexPoint hexNeighbour(HexPoint& out, int col, int row, int direction, int width, int height);

// Number of hex steps between two cells.
int hexDistance(HexPoint a, HexPoint b);
