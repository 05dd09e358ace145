// The move-and-act search's supply tests for the hexes a troop may move
// to: whether the troop, standing there, could supply an own troop next to
// it, or be supplied by one. They answer as VNQCGame's canSupplyAdjacentTroop
// and hasAdjacentSupplier, but look only at the troops near enough to stand
// next to one of the hexes, gathered once for them all instead of the whole
// list for each hex.
#pragma once

#include "game/data/hexgrid.h"

#include <vector>

class VNQCGame;

class VNQCNeighbourSupply {
public:
    // Troop (index in country's list) with the hexes it may move to.
    VNQCNeighbourSupply(const VNQCGame& game, int country, int troop, const std::vector<HexPoint>& hexes);

    // The troop at (col, row) could supply an own troop next to it.
    bool canSupplyNeighbour(int col, int row) const;
    // An own troop next to (col, row) could supply the troop there.
    bool hasNeighbourSupplier(int col, int row) const;

private:
    const VNQCGame& game_;
    int country_;
    int troop_;
    // In list order: the troops in use, not carried, within one hex more
    // than the farthest of the hexes from the troop.
    std::vector<int> near_;
};
