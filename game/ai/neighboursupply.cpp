/*
 * Gathers the troops of one country that could matter to a set of hexes, then answers supply
 * questions for single hexes from that short list. Both tests read the troop records afresh
 * through the stored indexes, so the country's list must keep its order while the object is in
 * use.
 */
#include "game/ai/neighboursupply.h"

#include "game/data/game.h"

#include <algorithm>

VNQCNeighbourSupply::VNQCNeighbourSupply(const VNQCGame& game, int country, int troop, const std::vector<HexPoint>& hexes)
    : game_(game), country_(country), troop_(troop)
{
    const TroopRecord& self = game.troop(country, troop);
    const HexPoint from{self.col, self.row};
    int farthest = 0;
    for (const HexPoint& h : hexes) farthest = std::max(farthest, hexDistance(from, h));
    // A troop next to a hex lies within one hex more of the troop than the
    // hex itself does.
    const int count = game.troopCount(country);
    for (int i = 0; i < count; ++i) {
        if (i == troop) continue;
        const TroopRecord& other = game.troop(country, i);
        if (!VNQCGame::isTroopInUse(other) || (other.flags & TroopCarried)) continue;
        if (hexDistance(from, {other.col, other.row}) > farthest + 1) continue;
        near_.push_back(i);
    }
}

bool VNQCNeighbourSupply::canSupplyNeighbour(int col, int row) const
{
    const TroopRecord& supplier = game_.troop(country_, troop_);
    for (int i : near_) {
        const TroopRecord& other = game_.troop(country_, i);
        if (hexDistance({col, row}, {other.col, other.row}) != 1) continue;
        // The neighbour receives at its own hex; the asked hex serves only for the distance test
        // above.
        if (game_.canSupply(supplier, country_, i, other.col, other.row)) return true;
    }
    return false;
}

bool VNQCNeighbourSupply::hasNeighbourSupplier(int col, int row) const
{
    for (int i : near_) {
        const TroopRecord& other = game_.troop(country_, i);
        if (hexDistance({col, row}, {other.col, other.row}) != 1) continue;
        // The roles turn here: the neighbour gives, and the receiving hex is the asked one.
        if (game_.canSupply(other, country_, troop_, col, row)) return true;
    }
    return false;
}
