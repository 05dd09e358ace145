/*
 * Scans a coarse grid of sectors in two ways: over the hexes of a single sector, or over whole
 * sectors in square rings around a centre. Both run begin, then visit for the places in bounds,
 * then result. Most visits collect into a growing list of position, value and extra, which can be
 * sorted by either number; the distance fill writes into the caller's array instead. Ring scans
 * that collect put the ring in extra, which the ring sort and the shuffle work on.
 */
#include "game/ai/sectorscans.h"

#include "game/ai/thinkmap.h"
#include "game/data/game.h"
#include "game/rules/moverange.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int kRadarVehicleCode = 35;
}  // namespace

bool hitValueLess(const SectorScanHit& a, const SectorScanHit& b)
{
    // The comparison is unsigned, so a negative value sorts behind the positive ones: -1 counts as
    // 4294967295.
    return static_cast<std::uint32_t>(a.value) < static_cast<std::uint32_t>(b.value);
}

bool hitRingLess(const SectorScanHit& a, const SectorScanHit& b)
{
    return static_cast<std::uint32_t>(a.extra) < static_cast<std::uint32_t>(b.extra);
}

// ---- Hit list ----

SectorHitList::SectorHitList() : hits_(std::make_unique<SectorScanHit[]>(kGrowth)) {}

void SectorHitList::add(int col, int row, std::int32_t value, std::int32_t extra)
{
    if (count_ >= capacity_) {
        // The hits are copied before the assignment frees the old array, so references into the
        // list go stale here. The memcpy requires SectorScanHit to stay trivially copyable.
        auto bigger = std::make_unique<SectorScanHit[]>(capacity_ + kGrowth);
        std::memcpy(bigger.get(), hits_.get(), sizeof(SectorScanHit) * count_);
        hits_ = std::move(bigger);
        capacity_ += kGrowth;
    }
    hits_[count_++] = {static_cast<std::uint16_t>(col), static_cast<std::uint16_t>(row), value, extra};
}

void SectorHitList::swap(int a, int b)
{
    std::swap(hits_[a], hits_[b]);
}

template <typename Less>
void SectorHitList::selectionSort(Less less)
{
    // Ascending but not stable: for A5, B3, C3 the first pass settles on C, as B's equal value
    // does not hold it off, and the swap gives C3, B3, A5.
    for (int i = 0; i + 1 < count_; ++i) {
        int best = i;
        for (int j = i + 1; j < count_; ++j)
            if (!less(hits_[best], hits_[j])) best = j;  // a later hit that is not above wins
        if (best != i) swap(i, best);
    }
}

void SectorHitList::sortByValue()
{
    selectionSort([](const SectorScanHit& a, const SectorScanHit& b) { return hitValueLess(a, b); });
}

void SectorHitList::sortByRing()
{
    selectionSort([](const SectorScanHit& a, const SectorScanHit& b) { return hitRingLess(a, b); });
}

// Runs are found among neighbours only, so the list must be sorted by ring first. Each position of
// a run is swapped with one drawn from the whole run; a run of one draws no random number.
void SectorHitList::shuffleEqualRings(VNQCGame& game)
{
    for (int s = 0; s < count_;) {
        int j = 1;
        while (s + j < count_ && hits_[s + j].extra == hits_[s].extra) ++j;
        if (j > 1)
            for (int l = 0; l < j; ++l) {
                const int k = game.randomInt(0, j - 1);
                if (k != l) swap(s + l, s + k);
            }
        s += j;
    }
}

// ---- Sector scans ----

const std::int8_t VNQCSectorScan::kWeights[8][8] = {
    {5, 4, 3, 3, 3, 3, 4, 5}, {4, 3, 2, 2, 2, 3, 4, 5}, {4, 3, 2, 1, 1, 2, 3, 4}, {3, 2, 1, 0, 1, 2, 3, 4},
    {4, 3, 2, 1, 1, 2, 3, 4}, {4, 3, 2, 2, 2, 3, 4, 5}, {5, 4, 3, 3, 3, 3, 4, 5}, {5, 4, 4, 4, 4, 4, 5, 6},
};

VNQCSectorScan::VNQCSectorScan(VNQCGame& game, const VNQCThinkMap& map) : game_(game), map_(map) {}

void VNQCSectorScan::run(int sx, int sy)
{
    sectorX_ = sx;
    sectorY_ = sy;
    begin();
    int c0, r0, c1, r1;
    map_.sectorHexBounds(sx, sy, c0, r0, c1, r1);
    // A clipped sector keeps its middle near the table's centre.
    const int firstRow = (7 - (r1 - r0)) / 2;
    // With five columns c1 - c0 is 4 and the offset (7 - 4) / 2 = 1, so table columns 1 to 5 are
    // used and the middle hex gets column 3, where the weight 0 sits. A sector must not exceed
    // eight hexes either way, or the table is overrun.
    const int firstCol = (7 - (c1 - c0)) / 2;
    // Cleared after begin, so a stop raised in begin has no effect.
    stop_ = false;
    for (int row = r0; row <= r1 && !stop_; ++row)
        for (int col = c0; col <= c1; ++col) {
            hexWeight_ = kWeights[firstRow + row - r0][firstCol + col - c0];
            visit(col, row);
            if (stop_) break;
        }
    result();
}

VNQCSectorFacilityScan::VNQCSectorFacilityScan(VNQCGame& game, const VNQCThinkMap& map, int country)
    : VNQCSectorScan(game, map), country_(country)
{
}

void VNQCSectorFacilityScan::visit(int col, int row)
{
    const int fi = game_.hexOccupancy(col, row).facilityIndex;
    // Index 0 means no facility; the others are one-based, hence the - 1 below.
    if (fi == 0 || fi > static_cast<int>(game_.facilities().size())) return;
    const FacilityRecord& f = game_.facility(fi - 1);
    bool take;
    if (!f.hasOwner()) take = takeUnowned;
    else if (f.ownerCountry() == country_) take = takeOwn;
    else if (game_.isAllied(f.ownerCountry(), country_)) take = takeAllied;
    else take = takeOther;
    if (take) hits_.add(col, row, hexWeight_, fi);
}

VNQCSectorReachScan::VNQCSectorReachScan(VNQCGame& game, const VNQCThinkMap& map, int proximityCountry,
                                         const VNQCMoveRange& range)
    : VNQCSectorScan(game, map), range_(range), proximityCountry_(proximityCountry)
{
}

void VNQCSectorReachScan::visit(int col, int row)
{
    const int cost = range_.costAt(col, row, -1);
    // A hex that weighs more than the last hit ends the whole scan, so weights never rise from one
    // hit to the next: after hits at 3 and 2, a hex at 3 stops it.
    if (lastWeight < hexWeight_) {
        stop_ = true;
        return;
    }
    if (cost < 0 || hexWeight_ < minWeight) return;
    // With both terrain flags set, only A is tested.
    if (needTerrainA) {
        if (!game_.terrainSetA(col, row)) return;
    } else if (needTerrainB && !game_.terrainSetB(col, row)) {
        return;
    }
    if (proximityKind != kNoProximity) {
        VNQCOwnUnitKindProbe probe(game_, proximityCountry_, proximityKind);
        probe.run(col, row, proximityRadius);
        if (probe.found()) return;
    }
    // The weight dominates while costs stay below 1000: cost 30 at weight 2 gives 2030, behind
    // cost 999 at weight 1 with 1999.
    hits_.add(col, row, cost + 1000 * hexWeight_, 0);
    lastWeight = hexWeight_;
}

void VNQCOwnUnitKindProbe::visit(int col, int row)
{
    if (found_) return;
    units_.clear();
    game_.unitsAt(col, row, units_);
    const VNQCMasterData& data = game_.masterData();
    for (const HexOccupant& o : units_) {
        if (o.country != country_) continue;
        const UnitTypeRecord* type = data.unitType(game_.troop(o.list, o.index).unitTypeId);
        if (!type || type->code != code_) continue;
        if (code_ == kRadarVehicleCode) {
            // A radar vehicle that sees further once transformed does not
            // count as spacing.
            const UnitTypeRecord* target = type->transformTargetType(data);
            // Equal sight is enough to be skipped, 6 against 6 for example. Without a transform
            // target the vehicle counts.
            if (target && target->sight[kHighLayer] >= type->sight[kHighLayer]) continue;
        }
        found_ = true;
        stop();
        return;
    }
}

// ---- Ring scans ----

VNQCSectorRingScan::VNQCSectorRingScan(VNQCGame& game, const VNQCThinkMap& map)
    : game_(game), map_(map), gridColumns_(map.sectorColumns()), gridRows_(map.sectorRows())
{
}

void VNQCSectorRingScan::run(int centreX, int centreY, int minRing, int maxRing)
{
    centreX_ = centreX;
    centreY_ = centreY;
    minRing_ = minRing;
    maxRing_ = maxRing;
    begin();
    const auto inside = [this](int sx, int sy) { return sx >= 0 && sy >= 0 && sx < gridColumns_ && sy < gridRows_; };
    ring_ = 0;
    bool done = false;
    // The centre may lie outside the grid; ring 0 is then skipped and the later rings still find
    // the sectors inside.
    if (minRing == 0 && inside(centreX, centreY)) {
        visit(centreX, centreY);
        done = firstHitOnly && hits_.count() > 0;
    }
    // The last ring that can touch the grid: with 10 columns, 6 rows and centre 2, 1 it is the
    // largest of 2, 7, 1 and 4, so 7.
    const int farthest = std::max({centreX, gridColumns_ - centreX - 1, centreY, gridRows_ - centreY - 1});
    for (int h = 1; !done && h <= std::min(farthest, maxRing); ++h) {
        ring_ = h;
        if (h < minRing) continue;
        for (int sy : {centreY - h, centreY + h})
            for (int sx = centreX - h; sx <= centreX + h; ++sx)
                if (inside(sx, sy)) visit(sx, sy);
        // The corners belong to the rows above, so the sides leave them out and no sector is
        // visited twice: ring 1 has 3 + 3 + 2 = 8 sectors.
        for (int sx : {centreX - h, centreX + h})
            for (int sy = centreY - h + 1; sy <= centreY + h - 1; ++sy)
                if (inside(sx, sy)) visit(sx, sy);
    }
    result();
}

VNQCSightDensityRingScan::VNQCSightDensityRingScan(VNQCGame& game, const VNQCThinkMap& map, int minValue, int maxValue,
                                                   int layer)
    : VNQCSectorRingScan(game, map), minValue_(minValue), maxValue_(maxValue), layer_(layer)
{
}

void VNQCSightDensityRingScan::visit(int sx, int sy)
{
    const int v = map_.sightDensity(sx, sy, layer_);
    if (v < minValue_ || v > maxValue_) return;
    if (needTerrainB && map_.terrainShareB(sx, sy) <= 9) return;
    if (needTerrainA && map_.terrainShareA(sx, sy) < 10) return;
    const bool outside = map_.distanceFromHome(sx, sy) >= VNQCThinkMap::kOutsideFacilityBox;
    // Ring 2 outside becomes 102 and sorts behind ring 9 inside, and the shuffle cannot mix the
    // two groups while rings stay below 100.
    hits_.add(sx, sy, v, outside ? ring_ + 100 : ring_);
}

VNQCFacilityShareRingScan::VNQCFacilityShareRingScan(VNQCGame& game, const VNQCThinkMap& map, int minValue,
                                                     int maxValue)
    : VNQCSectorRingScan(game, map), minValue_(minValue), maxValue_(maxValue)
{
}

void VNQCFacilityShareRingScan::visit(int sx, int sy)
{
    const int v = map_.facilityShare(sx, sy);
    if (v >= minValue_ && v <= maxValue_) hits_.add(sx, sy, v, ring_);
}

VNQCContestedRingScan::VNQCContestedRingScan(VNQCGame& game, const VNQCThinkMap& map, int category)
    : VNQCSectorRingScan(game, map), category_(category)
{
}

void VNQCContestedRingScan::visit(int sx, int sy)
{
    const int enemy = map_.layerStrength(VNQCThinkMap::SideOther, sx, sy, category_);
    if (enemy <= 0) return;
    const int own = map_.categoryStrength(VNQCThinkMap::SideOwnAndAllied, sx, sy, category_);
    // Up to twice the enemy's strength still counts: against 10, own 20 gives 10 and 21 is
    // dropped, while own 4 gives -6.
    if (own > 2 * enemy) return;
    hits_.add(sx, sy, own - enemy, ring_);
}

VNQCDistanceFillScan::VNQCDistanceFillScan(VNQCGame& game, const VNQCThinkMap& map, std::uint8_t* cells, int columns,
                                           int rows)
    : VNQCSectorRingScan(game, map), cells_(cells)
{
    // The caller's size replaces the map's because it both bounds the walk and sets the row stride
    // in cells_, which must hold columns x rows bytes.
    gridColumns_ = columns;
    gridRows_ = rows;
}

void VNQCDistanceFillScan::visit(int sx, int sy)
{
    // The byte holds rings up to 255 before it wraps. Sectors outside the ring limits keep what
    // the caller put there.
    cells_[sy * gridColumns_ + sx] = static_cast<std::uint8_t>(ring_);
}
