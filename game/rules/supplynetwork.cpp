/*
 * Builds one country's supply reach by flooding outwards from each source, separately for each
 * level. A flood writes distances and connection masks through tryExtend and notes the dead ends
 * it meets; prune then cuts these back in lineMask, while baseMask keeps the connections as found.
 * Sources added one after another share the maps, and a later one takes over only hexes it reaches
 * in fewer steps. The arrays are borrowed from the scratch pool and go back to it in the
 * destructor.
 */
#include "game/rules/supplynetwork.h"

#include "game/data/game.h"
#include "game/rules/scratchvectors.h"

#include <bit>

namespace {

constexpr int kAllDirections = 0x3F;
// The order in which a line leaves a hex: west and east first.
constexpr int kFloodOrder[6] = {HexWest, HexEast, HexNorthWest, HexSouthWest, HexNorthEast, HexSouthEast};

int facilityIndexAt(const VNQCGame& game, int col, int row)
{
    // The hex stores the index plus one: a stored 4 means facility 3, and 0 gives -1 for none.
    return game.hexOccupancy(col, row).facilityIndex - 1;
}

bool isUsableBridge(const FacilityRecord& f)
{
    return f.terrainType == TerrainTypeConnector && f.isUsable();
}

}  // namespace

int hexSupplyMask(const VNQCGame& game, int col, int row, int level)
{
    // Facilities other than usable bridges answer 0; the flood still leaves them on all sides
    // because it treats them as hubs.
    if (const FacilityRecord* f = game.facilityAt(col, row))
        return isUsableBridge(*f) ? game.facilityConnectionMask(facilityIndexAt(game, col, row)) & kAllDirections : 0;
    const HexCell& cell = game.hexCell(col, row);
    if (cell.terrainType == TerrainTypeOverlay) return game.hexConnectionMask(col, row) & kAllDirections;
    // An explicit mask replaces the roads and their grades, so it is the same at all levels.
    if (cell.secondMask != 0) return cell.secondMask & kAllDirections;
    int mask = cell.roadMask & kAllDirections;
    // With roads in directions 0, 1 and 2 of grades 1, 2 and 3, level 2 drops direction 0 and the
    // mask goes from 7 to 6.
    for (int d = 0; d < 6; ++d)
        if (cell.roadGrade[d] < level) mask &= ~(1 << d);
    return mask;
}

VNQCSupplyNetwork::VNQCSupplyNetwork(const VNQCGame& game, int country)
    : game_(game), country_(country), width_(game.mapWidth()), height_(game.mapHeight())
{
    const size_t hexes = static_cast<size_t>(width_) * height_;
    for (LevelMaps& m : levels_) {
        m.distance = takeScratchVector<std::uint16_t>();
        // A borrowed array comes back empty but with its old capacity, so assign can often fill it
        // without allocating.
        m.distance.assign(hexes, kUnreached);
        m.lineMask = takeScratchVector<std::uint8_t>();
        m.lineMask.assign(hexes, 0);
        m.baseMask = takeScratchVector<std::uint8_t>();
        m.baseMask.assign(hexes, 0);
    }
    headquarters_ = takeScratchVector<std::uint8_t>();
    headquarters_.assign(hexes, 0);
    // Returns only after the arrays are filled, so lookups work for a country number out of range
    // too; it just has no headquarters.
    if (country < 0 || country >= kCountryCount) return;
    for (int i = 0; i < game.troopCount(country); ++i) {
        const TroopRecord& t = game.troop(country, i);
        if (!VNQCGame::isTroopPresent(t) || !game.isOnMap(t.col, t.row)) continue;
        const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
        // The hex's own slots decide: a headquarters aboard or inside stands on no hex.
        if (type && type->code == UnitCodeHeadquarters && game.hasHeadquartersAt(t.col, t.row, country))
            headquarters_[index(t.col, t.row)] = 1;
    }
}

VNQCSupplyNetwork::~VNQCSupplyNetwork()
{
    for (LevelMaps& m : levels_) {
        giveBackScratchVector(m.distance);
        giveBackScratchVector(m.lineMask);
        giveBackScratchVector(m.baseMask);
    }
    giveBackScratchVector(headquarters_);
}

void VNQCSupplyNetwork::addSource(int col, int row)
{
    if (!game_.isOnMap(col, row)) return;
    for (int level = 1; level <= kLevels; ++level) flood(col, row, level);
}

bool VNQCSupplyNetwork::holdsStoppingFacility(int col, int row) const
{
    const FacilityRecord* f = game_.facilityAt(col, row);
    return f && !isUsableBridge(*f);
}

// Blocked means that the connection ends at this hex, which makes it a dead end to cut back.
// Nothing means off the map or already reached in as few steps, which is no reason to prune.
VNQCSupplyNetwork::Extend VNQCSupplyNetwork::tryExtend(HexPoint hex, int distance, int backBit, int level)
{
    if (!onMap(hex)) return Nothing;
    const int mask = hexSupplyMask(game_, hex.col, hex.row, level);
    // A headquarters takes supply from any side, whatever the roads or the facility on its hex
    // say.
    if (!holdsHeadquarters(hex.col, hex.row)) {
        if (const FacilityRecord* f = game_.facilityAt(hex.col, hex.row)) {
            if (!f->isUsable()) return Blocked;
            if (f->terrainType != TerrainTypeConnector) {
                if (!f->hasOwner() || !game_.isAllied(country_, f->ownerCountry())) return Blocked;
            } else if (!(game_.facilityConnectionMask(facilityIndexAt(game_, hex.col, hex.row)) & backBit)) {
                return Blocked;
            }
        } else if (!(mask & backBit)) {
            return Blocked;
        }
    }
    LevelMaps& m = maps(level);
    const int i = index(hex.col, hex.row);
    // kUnreached is the highest value, so a first arrival passes. A hex at distance 4 is left
    // alone when reached from another at 3, but taken over when reached from one at 2.
    if (distance + 1 >= m.distance[i]) return Nothing;
    m.distance[i] = static_cast<std::uint16_t>(distance + 1);
    m.lineMask[i] = m.baseMask[i] = static_cast<std::uint8_t>(mask);
    return Queued;
}

void VNQCSupplyNetwork::flood(int col, int row, int level)
{
    LevelMaps& m = maps(level);
    const int source = index(col, row);
    // The source is set without the checks of tryExtend, so the flood starts from whatever stands
    // there.
    m.distance[source] = 0;
    m.lineMask[source] = m.baseMask[source] = static_cast<std::uint8_t>(hexSupplyMask(game_, col, row, level));
    queue_.assign(1, HexPoint{col, row});
    seeds_.clear();
    for (size_t head = 0; head < queue_.size(); ++head) {
        const HexPoint h = queue_[head];
        const int i = index(h.col, h.row);
        const int distance = m.distance[i];
        const int mask = m.baseMask[i];
        // Facilities and headquarters hand supply on in every direction and
        // are never a dead end of their own.
        const bool hub = holdsStoppingFacility(h.col, h.row) || holdsHeadquarters(h.col, h.row);
        for (int d : kFloodOrder) {
            if (!hub && !(mask & (1 << d))) continue;
            HexPoint n{};
            hexNeighbour(n, h.col, h.row, d, width_, height_);
            const Extend e = tryExtend(n, distance, 1 << oppositeDirection(d), level);
            // The seed is the blocked hex, facing back, so the first step of prune removes the
            // connection that leads to it.
            if (e == Queued) queue_.push_back(n);
            else if (e == Blocked && !hub) seeds_.push_back({n, oppositeDirection(d)});
        }
        // A single connection means the line ends here; its bit number is the direction to cut
        // back in, so mask 8 gives direction 3.
        if (!hub && std::popcount(static_cast<unsigned>(mask)) == 1)
            seeds_.push_back({h, std::countr_zero(static_cast<unsigned>(mask))});
    }
    // Pruning waits for the flood to finish: it sets distances back to kUnreached, which tryExtend
    // would take for open hexes.
    for (const PruneSeed& seed : seeds_) prune(seed, level);
}

// Walks back from a dead end along single connections, unreaching each hex
// that leads nowhere else, until a junction, a facility or a headquarters.
void VNQCSupplyNetwork::prune(const PruneSeed& seed, int level)
{
    LevelMaps& m = maps(level);
    HexPoint hex = seed.hex;
    int direction = seed.direction;
    // Every step clears a connection; the bound only guards masks that
    // point round in a circle without pointing back.
    for (int steps = static_cast<int>(m.distance.size()) * 6; steps > 0; --steps) {
        const int i = index(hex.col, hex.row);
        // A hex that still has another connection keeps its distance.
        if ((m.lineMask[i] & ~(1 << direction)) == 0) m.distance[i] = kUnreached;
        HexPoint n{};
        if (!onMap(hexNeighbour(n, hex.col, hex.row, direction, width_, height_))) return;
        const int j = index(n.col, n.row);
        m.lineMask[j] &= static_cast<std::uint8_t>(~(1 << oppositeDirection(direction)));
        if (holdsStoppingFacility(n.col, n.row) || holdsHeadquarters(n.col, n.row)) return;
        // A neighbour with connections 0 and 3, entered through 3, is left with 0 alone, and the
        // walk goes on that way. With three connections two would remain, and the walk stops at
        // the junction.
        if (std::popcount(static_cast<unsigned>(m.lineMask[j])) != 1) return;
        hex = n;
        direction = std::countr_zero(static_cast<unsigned>(m.lineMask[j]));
    }
}
