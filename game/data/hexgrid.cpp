/*
 * Finds neighbours and step counts on a hex grid whose odd rows sit half a hex to the right.
 */
#include "game/data/hexgrid.h"

#include <cstdlib>

HexPoint hexNeighbour(HexPoint& out, int col, int row, int direction, int width, int height)
{
    int s = row & 1;
    switch (direction) {
    case HexWest: out = {col - 1, row}; break;
    case HexEast: out = {col + 1, row}; break;
    case HexSouthWest: out = {col - 1 + s, row + 1}; break;
    case HexSouthEast: out = {col + s, row + 1}; break;
    case HexNorthEast: out = {col + s, row - 1}; break;
    case HexNorthWest: out = {col - 1 + s, row - 1}; break;
    default: out = {col, row}; break;
    }
    if (out.col < 0 || out.row < 0 || out.col >= width || out.row >= height)
        out = {-1, -1};
    return out;
}

int hexDistance(HexPoint a, HexPoint b)
{
    int dx = std::abs(a.col - b.col);
    int dy = std::abs(a.row - b.row);
    bool oddRow = (a.row & 1) != 0;
    bool favourable = (oddRow && a.col < b.col) || (!oddRow && a.col > b.col);
    // Row steps also shift columns, at once when the start row leans the target's way: (2,2) to
    // (1,1) is 1 + 0 = 1, to (3,1) is 1 + 1 = 2.
    if (favourable)
        return dx < (dy + 1) / 2 ? dy : dx + dy / 2;
    return dx < dy / 2 ? dy : dx + (dy + 1) / 2;
}
