/*
 * Supplies the per-hex step of an area walk: visit marks one hex in a flag word, a game layer or a
 * byte map, or, in the probe, tests it for an observer. The two area markers read the walk's ring,
 * radius, side and step and turn them into outline bits through AreaEdgeBits. Buffers passed as
 * pointers stay the caller's and are indexed without a range check, so they must cover the map and
 * the hexes visited must lie on it.
 */
#include "game/ai/areamarkers.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/moverange.h"

#include <algorithm>

VNQCMoveFlagMarker::VNQCMoveFlagMarker(VNQCGame& game, std::uint32_t* flagWords, std::uint32_t bits)
    : VNQCHexAreaWalker(game), flags_(flagWords), bits_(bits), width_(game.mapWidth())
{
}

void VNQCMoveFlagMarker::visit(int col, int row)
{
    flags_[col + row * width_] |= bits_;
}

void VNQCDeployAreaMarker::visit(int col, int row)
{
    // The cell is fetched for writing only after the cost test, so hexes out of reach are left
    // untouched.
    if (range_.costAt(col, row, -1) >= 0) game_.hexCell(col, row).marks13 |= 0x01;
}

void VNQCHexFlagPainter::visit(int col, int row)
{
    if (set_) game_.setHexFlags(col, row, bits_);
    else game_.clearHexFlags(col, row, bits_);
}

VNQCSightingMarker::VNQCSightingMarker(VNQCGame& game, int country, int layer, bool markForRedraw)
    : VNQCHexAreaWalker(game), country_(country), layer_(layer), markForRedraw_(markForRedraw)
{
}

void VNQCSightingMarker::visit(int col, int row)
{
    if (VNQCSightingLayers* layers = game_.sightingLayers()) layers->setSeen(country_, col, row, layer_);
    if (markForRedraw_)
        if (VNQCHexBitSet* dirty = game_.dirtyHexes()) dirty->set(col, row);
}

namespace {

// Edge numbers by the side of the ring (0 the lower left side ... 5 the bottom).
constexpr int kRadiusTwoCorner[6] = {27, 22, 23, 24, 25, 26};
// Opposite sides share a number because such a hex is edged both outside and inside: side 0 has
// edges 6 and 3, side 3 has 3 and 6, and both use 21.
constexpr int kRadiusTwoSide[6] = {21, 19, 20, 21, 19, 20};
constexpr int kOuterSide[6] = {6, 1, 2, 3, 4, 5};
constexpr int kInnerCorner[6] = {7, 8, 9, 10, 11, 12};
constexpr int kInnerSide[6] = {3, 4, 5, 6, 1, 2};

// The last step of a side is the corner. On ring 3 of radius 3, side 0 gives bit 6 for steps 0 and
// 1 and bit 6 + 12 = 18 for step 2; rings further in keep the bits passed.
int outerRingBits(int ring, int radius, int side, int step, int bits)
{
    if (ring != radius) return bits;
    return step == ring - 1 ? 1 << (kOuterSide[side] + 12) : 1 << kOuterSide[side];
}

}  // namespace

int AreaEdgeBits::interception(int ring, int radius, int side, int step, bool nearRings)
{
    const bool corner = step == ring - 1;
    // Without the near rings, ring 2 is the inner border, and at radius 2 the outer one too, so it
    // needs bits that stand for both.
    if (!nearRings && ring == 2 && radius == 2)
        return corner ? 1 << kRadiusTwoCorner[side] : 1 << kRadiusTwoSide[side];
    int bits = outerRingBits(ring, radius, side, step, 1);
    // In a larger area ring 2 has only the inner border: side 1 gives bit 4 on step 0 and bit 8 on
    // the corner step.
    if (!nearRings && ring == 2) bits = step == 1 ? 1 << kInnerCorner[side] : 1 << kInnerSide[side];
    return bits;
}

int AreaEdgeBits::ecm(int ring, int radius, int side, int step)
{
    return outerRingBits(ring, radius, side, step, 1);
}

VNQCInterceptAreaMarker::VNQCInterceptAreaMarker(VNQCGame& game, int country, int areaLayer, bool edgeBits,
                                                 bool nearRings, int relation)
    : VNQCHexAreaWalker(game), country_(country), areaLayer_(areaLayer), edgeBits_(edgeBits),
      nearRings_(nearRings), relation_(relation)
{
}

void VNQCInterceptAreaMarker::visit(int col, int row)
{
    // The centre counts as ring 0 whatever the counter says.
    const bool centre = col == centreCol() && row == centreRow();
    const int ring = centre ? 0 : ringCounter();
    if (!nearRings_ && ring <= 1) return;
    const int bits = edgeBits_ ? AreaEdgeBits::interception(ring, radius(), side(), step(), nearRings_) : 0;
    if (VNQCInterceptLayers* layers = game_.interceptLayers())
        layers->markArea(country_, col, row, areaLayer_, edgeBits_, bits, relation_);
}

VNQCEcmAreaMarker::VNQCEcmAreaMarker(VNQCGame& game, int country, bool edgeBits, int relation)
    : VNQCHexAreaWalker(game), country_(country), edgeBits_(edgeBits), relation_(relation)
{
}

void VNQCEcmAreaMarker::visit(int col, int row)
{
    const bool centre = col == centreCol() && row == centreRow();
    // The centre has no side or corner, so it gets the plain inside bit 1; without edge bits the
    // value is 0.
    const int bits = edgeBits_ && !centre ? AreaEdgeBits::ecm(ringCounter(), radius(), side(), step())
                     : edgeBits_       ? 1
                                       : 0;
    if (VNQCEcmLayers* layers = game_.ecmLayers()) layers->markArea(country_, col, row, edgeBits_, bits, relation_);
}

VNQCObserverProbe::VNQCObserverProbe(VNQCGame& game, int observer, int watchedCountry, int layer)
    : VNQCHexAreaWalker(game), observer_(observer), watched_(watchedCountry), layer_(layer),
      night_(game.dayNightState())
{
}

bool VNQCObserverProbe::watches(int country) const
{
    // A country allied to both sides does not count as a watcher.
    return game_.isAllied(observer_, country) && !game_.isAllied(watched_, country);
}

void VNQCObserverProbe::visit(int col, int row)
{
    if (found_) return;
    const int ring = col == centreCol() && row == centreRow() ? 0 : ringCounter();
    units_.clear();
    game_.unitsAt(col, row, units_);
    for (const HexOccupant& u : units_) {
        if (!watches(u.country)) continue;
        // The ring is the distance back to the centre: on ring 3 a sight of 3 is enough, a sight
        // of 2 is not.
        if (game_.sightRange(game_.troop(u.list, u.index), layer_, night_) >= ring) {
            found_ = true;
            stop();
            return;
        }
    }
    const FacilityRecord* f = game_.facilityAt(col, row);
    // The owner is read only after hasOwner has passed, and a facility whose state is not 0 does
    // not watch.
    if (!f || !f->hasOwner() || f->state != 0 || !watches(f->ownerCountry())) return;
    if (game_.facilitySightRange(*f, layer_) >= ring) {
        found_ = true;
        stop();
    }
}

VNQCByteMapMarker::VNQCByteMapMarker(VNQCGame& game, std::uint8_t* bytes)
    : VNQCHexAreaWalker(game), bytes_(bytes), width_(game.mapWidth())
{
}

void VNQCByteMapMarker::visit(int col, int row)
{
    bytes_[col + row * width_] = 1;
}
