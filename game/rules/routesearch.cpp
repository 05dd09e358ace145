/*
 * Runs two breadth-first searches that share one set of per-hex distances and marks. Each entry
 * point resets that state, has walkArea collect the hexes joined by roads and facilities, and then
 * hands over to searchOutward, which spreads over hexes open to building. One search queues the
 * whole area at distance 0 and collects network hexes. The other marks the area as the goal,
 * starts from a single hex and lets tracePath read the way back out of the distances. Results last
 * until the next search.
 */
#include "game/rules/routesearch.h"

#include "game/data/game.h"

namespace {

constexpr int kAllDirections = 0x3F;
constexpr int kSearchOrder[6] = {HexWest, HexEast, HexNorthWest, HexSouthWest, HexNorthEast, HexSouthEast};

}  // namespace

VNQCRouteSearch::VNQCRouteSearch(const VNQCGame& game, int country)
    : game_(game), country_(country), width_(game.mapWidth()), height_(game.mapHeight())
{
    // Gives the arrays their size at once, so distance() and marks() can be read before a first
    // search.
    reset(0);
}

void VNQCRouteSearch::reset(std::uint8_t mode)
{
    const size_t hexes = static_cast<size_t>(width_) * height_;
    distance_.assign(hexes, -1);
    marks_.assign(hexes, 0);
    queue_.clear();
    queueHead_ = 0;
    results_.clear();
    mode_ = mode;
    found_ = false;
    foundHex_ = {-1, -1};
}

int VNQCRouteSearch::walkMask(int col, int row) const
{
    if (game_.facilityAt(col, row)) return kAllDirections;
    const HexCell& cell = game_.hexCell(col, row);
    if (cell.terrainType == TerrainTypeOverlay) return game_.hexConnectionMask(col, row);
    return cell.roadMask & kAllDirections;
}

// A facility is judged by its state and owner alone, whatever side the walk comes from. A hex
// without one needs a connection pointing back, so a road drawn on one side of the border only
// does not join two hexes.
bool VNQCRouteSearch::canEnterArea(int col, int row, int backBit) const
{
    if (const FacilityRecord* f = game_.facilityAt(col, row)) {
        if (!f->isUsable()) return false;
        return f->terrainType == TerrainTypeConnector || (f->hasOwner() && game_.isAllied(country_, f->ownerCountry()));
    }
    return (walkMask(col, row) & backBit) != 0;
}

template <typename Visit>
void VNQCRouteSearch::walkArea(HexPoint seed, Visit visit)
{
    if (!game_.isOnMap(seed.col, seed.row)) return;
    std::vector<HexPoint> area{seed};
    // The seed is taken without asking canEnterArea, so even a hex with no roads forms an area of
    // one.
    marks_[index(seed.col, seed.row)] |= MarkVisited;
    visit(seed);
    for (size_t head = 0; head < area.size(); ++head) {
        const HexPoint h = area[head];
        const int mask = walkMask(h.col, h.row);
        for (int d : kSearchOrder) {
            if (!(mask & (1 << d))) continue;
            HexPoint n{};
            if (hexNeighbour(n, h.col, h.row, d, width_, height_).col < 0) continue;
            std::uint8_t& m = marks_[index(n.col, n.row)];
            if ((m & MarkVisited) || !canEnterArea(n.col, n.row, 1 << oppositeDirection(d))) continue;
            m |= MarkVisited;
            visit(n);
            area.push_back(n);
        }
    }
}

bool VNQCRouteSearch::canCross(int col, int row) const
{
    // The facility rule is that of canEnterArea, but no back connection is asked for: the road is
    // still to be built.
    if (const FacilityRecord* f = game_.facilityAt(col, row))
        return f->isUsable() && (f->terrainType == TerrainTypeConnector ||
                                 (f->hasOwner() && game_.isAllied(country_, f->ownerCountry())));
    return (game_.effectiveTerrain(col, row).flags & TerrainRoadBuilding) != 0;
}

void VNQCRouteSearch::searchFromNetwork(int col, int row)
{
    reset(0);
    for (int r = 0; r < height_; ++r)
        for (int c = 0; c < width_; ++c) {
            const FacilityRecord* f = game_.facilityAt(c, r);
            const bool connectedFacility =
                f && f->hasOwner() && game_.isAllied(country_, f->ownerCountry()) && (f->supplyLinks & 1);
            if (connectedFacility || game_.hexOccupancy(c, r).supplyLineMask != 0) marks_[index(c, r)] |= MarkNetwork;
        }
    // Area hexes start at distance 0, so none of them can count as closer later. Those that also
    // carry MarkNetwork therefore never turn up in the results.
    walkArea({col, row}, [&](HexPoint h) {
        distance_[index(h.col, h.row)] = 0;
        queue_.push_back(h);
    });
    searchOutward();
}

bool VNQCRouteSearch::searchToArea(HexPoint start, HexPoint target, HexPoint& next)
{
    reset(1);
    next = {-1, -1};
    walkArea(target, [&](HexPoint h) { marks_[index(h.col, h.row)] |= MarkTarget; });
    if (!game_.isOnMap(start.col, start.row)) return false;
    distance_[index(start.col, start.row)] = 0;
    queue_.push_back(start);
    searchOutward();
    if (!found_ || !tracePath()) return false;
    // The trace runs from the found hex down to distance 1, so its last entry is the neighbour of
    // start to move to.
    next = results_.back();
    return true;
}

void VNQCRouteSearch::searchOutward()
{
    while (queueHead_ < queue_.size()) {
        const HexPoint h = queue_[queueHead_++];
        const int a = distance_[index(h.col, h.row)];
        for (int d : kSearchOrder) {
            HexPoint n{};
            if (hexNeighbour(n, h.col, h.row, d, width_, height_).col < 0) continue;
            const int i = index(n.col, n.row);
            const bool closer = distance_[i] < 0 || a + 1 < distance_[i];
            // Tested before canCross, so a target hex counts as reached even where no road could
            // be built. Hexes leave the queue in order of distance, which makes the first hit a
            // nearest one.
            if (marks_[i] & MarkTarget) {
                distance_[i] = a + 1;
                found_ = true;
                foundHex_ = n;
                return;
            }
            // A network hex is recorded but not queued, so the search does not run on through the
            // network. Its distance keeps it from being listed twice.
            if (marks_[i] & MarkNetwork) {
                if (!closer) continue;
                distance_[i] = a + 1;
                marks_[i] |= MarkNetworkReached;
                results_.push_back(n);
                if (static_cast<int>(results_.size()) >= kMaxResults) return;
                continue;
            }
            if (!closer || !canCross(n.col, n.row)) continue;
            distance_[i] = a + 1;
            queue_.push_back(n);
        }
    }
}

// From the found hex down to the first step, each step to the nearest lower
// neighbour; the neighbour order turns round on odd steps so that a path
// does not hug one side.
bool VNQCRouteSearch::tracePath()
{
    HexPoint cur = foundHex_;
    results_.push_back(cur);
    // A hex found at distance 3 gives three entries, at distances 3, 2 and 1; the start itself, at
    // 0, is not added.
    for (int step = 0; distance_[index(cur.col, cur.row)] > 1; ++step) {
        HexPoint best{-1, -1};
        int bestDistance = distance_[index(cur.col, cur.row)];
        for (int k = 0; k < 6; ++k) {
            const int d = step % 2 == 0 ? k : 5 - k;
            HexPoint n{};
            if (hexNeighbour(n, cur.col, cur.row, d, width_, height_).col < 0) continue;
            const int nd = distance_[index(n.col, n.row)];
            if (nd >= 0 && nd < bestDistance) {
                best = n;
                bestDistance = nd;
            }
        }
        if (best.col < 0) return false;
        results_.push_back(best);
        cur = best;
    }
    return true;
}
