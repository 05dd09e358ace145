/*
 * Finds bank hexes from which a chain of bridgeable hexes leads to a hex of a region worth landing
 * on, and records each as a hit. For a bank hex that passes its filters, visit first probes every
 * usable neighbour as a bridge of one hex. Only when that probe touches no region does extend try
 * a second hex, with chainBelow searching the deeper ones level by level. These steps share one
 * depth map, so newGeneration has to run before the first setDepth of a new chain. The cheapest
 * bank with a hit narrows which later banks are considered.
 */
#include "game/ai/bridgesearch.h"

#include "game/ai/thinkregions.h"
#include "game/data/game.h"
#include "game/rules/moverange.h"
#include "game/rules/scratchvectors.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kNoConnectionTerrain = 47;
// The movement type whose entry decides the extra of a one-hex bridge.
constexpr int kLandingMovementType = 9;
// A bank may cost this much more than the cheapest bank with a hit. After a hit at cost 40, banks
// up to 50 are still looked at; before the first hit the limit is 1000 + 10.
constexpr int kBestCostSlack = 10;
// The slacks follow the chain length: 12 for the first hex, 13 for the second, and one more for
// each deeper level.
constexpr int kFirstProbeSlack = 12;
constexpr int kExtendSlack = 13;
constexpr int kFirstExtendDepth = 2;

bool isFacilityTerrain(int terrain)
{
    return terrain == TerrainTypeGate || terrain == TerrainTypeConnector;
}

}  // namespace

VNQCBridgeSiteSearch::VNQCBridgeSiteSearch(VNQCGame& game, const VNQCThinkRegionMap& regions,
                                           const VNQCMoveRange& ownRange, const VNQCMoveRange& farRange,
                                           int targetRegion, int country, int troop, BridgeTest canBridge)
    : VNQCHexAreaWalker(game), regions_(regions), ownRange_(ownRange), farRange_(farRange), targetRegion_(targetRegion),
      country_(country), troop_(troop), canBridge_(std::move(canBridge)), width_(game.mapWidth()),
      height_(game.mapHeight()), depth_(takeScratchVector<std::uint8_t>()), stamp_(takeScratchVector<std::uint32_t>())
{
    setStopAfterRing(true);
    const size_t hexes = static_cast<size_t>(width_) * height_;
    depth_.assign(hexes, kNoDepth);
    // Generation 0 matches these stamps, so until the first newGeneration the depths themselves
    // must read as kNoDepth.
    stamp_.assign(hexes, 0);
}

VNQCBridgeSiteSearch::~VNQCBridgeSiteSearch()
{
    giveBackScratchVector(depth_);
    giveBackScratchVector(stamp_);
}

void VNQCBridgeSiteSearch::newGeneration()
{
    // Wrapping to 0 would let stamps of old generations match again. Clearing them first and going
    // on from 1 leaves no stamp equal to the new generation.
    if (generation_ == std::numeric_limits<std::uint32_t>::max()) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        generation_ = 0;
    }
    ++generation_;
}

// True when depth is smaller than the one stored in this generation; an unstamped hex reads as
// 255. A hex entered at 3 takes a chain at 2 but not another at 3. Since 255 < 255 fails, no chain
// grows past depth 254.
bool VNQCBridgeSiteSearch::depthAbove(int col, int row, int depth) const
{
    const int i = col + row * width_;
    const int stored = stamp_[i] == generation_ ? depth_[i] : kNoDepth;
    return depth < stored;
}

void VNQCBridgeSiteSearch::setDepth(int col, int row, int depth)
{
    const int i = col + row * width_;
    stamp_[i] = generation_;
    depth_[i] = static_cast<std::uint8_t>(std::min(depth, kNoDepth));
}

// Bit i set means side i connects. The facility index of a hex counts from 1, with 0 for none,
// hence fi - 1. A gate or connector terrain without a facility connects on all sides.
int VNQCBridgeSiteSearch::connectionMask(int col, int row) const
{
    const int terrain = game_.effectiveTerrainType(col, row);
    if (isFacilityTerrain(terrain)) {
        const int fi = game_.hexOccupancy(col, row).facilityIndex;
        return fi == 0 ? 0xFF : game_.facilityConnectionMask(fi - 1);
    }
    if (terrain == TerrainTypeOverlay) return game_.hexConnectionMask(col, row);
    if (terrain == kNoConnectionTerrain) return 0;
    return 0xFF;
}

bool VNQCBridgeSiteSearch::meetsRoadEnd(int col, int row) const
{
    for (int j = 0; j < 6; ++j) {
        HexPoint m{};
        if (hexNeighbour(m, col, row, j, width_, height_).col < 0) continue;
        if (!isFacilityTerrain(game_.effectiveTerrainType(m.col, m.row))) continue;
        const int fi = game_.hexOccupancy(m.col, m.row).facilityIndex;
        if (fi == 0) continue;
        // Side j of this hex is the opposite side seen from the neighbour, so that is the bit to
        // test in the neighbour's mask.
        if (game_.facilityConnectionMask(fi - 1) & (1 << oppositeDirection(j))) return true;
    }
    return false;
}

void VNQCBridgeSiteSearch::addBridgeHit(int bankCol, int bankRow, int bridgeCol, int bridgeRow, int nextCol,
                                        int nextRow, int extra)
{
    addHit(bankCol, bankRow, packBridge(bridgeCol, bridgeRow, nextCol, nextRow), extra);
    // visit turns down banks with a negative cost before any hit is made, so the -1 fallback can't
    // become the minimum.
    bestCost_ = std::min(bestCost_, ownRange_.costAt(bankCol, bankRow, -1));
}

// Looks for a region beyond the bridge hex (col, row). touched means that some region hex lies
// there, success that at least one is worth landing on. With landing set, for the first bridge
// hex, the far side must also connect and the hits are added here; otherwise the caller adds them.
VNQCBridgeSiteSearch::Probe VNQCBridgeSiteSearch::probe(int col, int row, int bankCol, int bankRow, bool landing,
                                                        int bound)
{
    Probe p;
    for (int i = 0; i < 6; ++i) {
        HexPoint m{};
        if (hexNeighbour(m, col, row, i, width_, height_).col < 0) continue;
        if (!game_.isHexSideOpen(col, row, i)) continue;
        // The bank and the hexes beside it don't count as the other side. For deeper links the
        // caller passes the previous chain hex as the bank.
        if (hexDistance({bankCol, bankRow}, m) <= 1) continue;
        const int region = regions_.regionAt(m.col, m.row);
        if (region <= 0) continue;
        if (landing && !(connectionMask(m.col, m.row) & (1 << oppositeDirection(i)))) continue;
        p.touched = true;
        // Empty or one-hex regions are no landing.
        const ThinkRegionInfo& info = regions_.regionInfo(region - 1);
        // touched is already set, so a region turned down here still keeps the callers from
        // building the chain past it.
        if (info.ownFacilities == 0 && info.alliedFacilities == 0 && info.otherFacilities == 0 &&
            info.unownedFacilities == 0 && info.flag20Contacts <= 1)
            continue;
        if (region == targetRegion_) {
            // In the target region a hex that the far range already reaches within the bound is no
            // gain. With a bank at far cost 20 the first bound is 32: a hex at 30 is skipped, one
            // at 33 or one not reached counts.
            const int farCost = farRange_.costAt(m.col, m.row, -1);
            if (farCost >= 0 && farCost <= bound) continue;
        }
        p.success = true;
        if (landing) {
            // Extra is 0 or 1 for a bridge of one hex, while chains carry their length of 2 or
            // more, so sorting by extra keeps the single bridges in front.
            const int extra = game_.terrainMoveValue(m.col, m.row, kLandingMovementType) == 0 ? 1 : 0;
            addBridgeHit(bankCol, bankRow, col, row, m.col, m.row, extra);
        }
    }
    return p;
}

bool VNQCBridgeSiteSearch::entersChain(int col, int row, int direction, int depth, HexPoint& next) const
{
    // The neighbour has to be on the map before the later tests run, because depthAbove indexes
    // the depth map with it.
    return hexNeighbour(next, col, row, direction, width_, height_).col >= 0 &&
           game_.isHexSideOpen(col, row, direction) && canBridge_(next.col, next.row) &&
           depthAbove(next.col, next.row, depth);
}

// Tries each neighbour of the first bridge hex as the second link. A landing from there returns at
// once, as no extension is shorter than 2. The depth map is kept across the six sides, so a later
// side enters a hex again only by a shorter chain.
int VNQCBridgeSiteSearch::extend(int col, int row, int bankCol, int bankRow, int bound)
{
    int best = -1;
    for (int i = 0; i < 6; ++i) {
        HexPoint m{};
        if (!entersChain(col, row, i, kFirstExtendDepth, m)) continue;
        setDepth(m.col, m.row, kFirstExtendDepth);
        const Probe p = probe(m.col, m.row, col, row, false, bound);
        if (p.success) {
            addBridgeHit(bankCol, bankRow, col, row, m.col, m.row, kFirstExtendDepth);
            return kFirstExtendDepth;
        }
        if (p.touched) continue;
        const int below = chainBelow(m, kFirstExtendDepth + 1, bound + 1);
        if (below == -1) continue;
        addBridgeHit(bankCol, bankRow, col, row, m.col, m.row, below);
        best = best == -1 ? below : std::min(best, below);
    }
    return best;
}

int VNQCBridgeSiteSearch::chainBelow(HexPoint start, int depth, int bound)
{
    // Level by level, so that each hex is entered once, by the shortest
    // chain to it. Walked depth first, a hex was entered again whenever a
    // shorter chain reached it later, and everything beyond it with it: in
    // a wide bridgeable area that is nearly every chain through the area,
    // and the computer's turn never ended.
    int found = -1;
    // depth belongs to the hexes entered from start, not to start itself: extend has set start to
    // 2 and passes 3.
    level_.assign(1, start);
    for (; !level_.empty(); ++depth, ++bound) {
        nextLevel_.clear();
        for (const HexPoint x : level_)
            for (int i = 0; i < 6; ++i) {
                HexPoint m{};
                if (!entersChain(x.col, x.row, i, depth, m)) continue;
                setDepth(m.col, m.row, depth);
                const Probe p = probe(m.col, m.row, x.col, x.row, false, bound);
                // A link that lands ends its hex's chains: the hexes after it
                // are not followed from there.
                if (p.success) {
                    // Levels only get deeper, so the first landing is the shortest and later ones
                    // don't replace it.
                    if (found == -1) found = depth;
                    break;
                }
                if (!p.touched) nextLevel_.push_back(m);
            }
        level_.swap(nextLevel_);
    }
    return found;
}

void VNQCBridgeSiteSearch::visit(int col, int row)
{
    const int own = ownRange_.costAt(col, row, -1);
    const int farCost = farRange_.costAt(col, row, -1);
    // Comes before the cost limit, so a reached hex that is too dear for a bank still counts for
    // its ring.
    if (own >= 0) continueRing();
    if (own < 0 || own > bestCost_ + kBestCostSlack) return;
    const int terrain = game_.effectiveTerrainType(col, row);
    if (terrain == kNoConnectionTerrain) return;
    if (isFacilityTerrain(terrain) && game_.hexOccupancy(col, row).facilityIndex == 0) return;
    const int mask = connectionMask(col, row);
    for (int i = 0; i < 6; ++i) {
        if (!(mask & (1 << i))) continue;
        HexPoint n{};
        if (hexNeighbour(n, col, row, i, width_, height_).col < 0) continue;
        if (!canBridge_(n.col, n.row) || !game_.isHexSideOpen(col, row, i)) continue;
        if (meetsRoadEnd(n.col, n.row)) continue;
        const Probe p = probe(n.col, n.row, col, row, true, farCost + kFirstProbeSlack);
        // A first hex that borders a region gets no longer chain, even if the probe found no
        // landing there.
        if (p.success || p.touched) continue;
        // A fresh depth map; the first bridge hex is the chain's first link.
        newGeneration();
        setDepth(n.col, n.row, 1);
        extend(n.col, n.row, col, row, farCost + kExtendSlack);
    }
}
