/*
 * Tests single hexes for walks over the rings around a centre: the base walker calls visit, and
 * the tests add hits, keep a best hex or raise a found flag. Searches that need one answer stop
 * the walk at once. The reach and approach searches instead remember the ring of their success and
 * turn away farther ones, which relies on rings being visited from the centre outward. Nothing
 * here resets those flags, rings and best values, so a search object serves one run.
 */
#include "game/ai/rulesearches.h"

#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/troopref.h"
#include "game/rules/moverange.h"
#include "game/rules/weaponrange.h"

namespace {
// The ring of the visit; the centre is ring 0.
int ringOf(const VNQCHexAreaWalker& w, int col, int row)
{
    return col == w.centreCol() && row == w.centreRow() ? 0 : w.ringCounter();
}

}  // namespace

// ---- Putting a troop back on the map ----

VNQCPlaceHexSearch::VNQCPlaceHexSearch(VNQCGame& game, int country, int troop)
    : VNQCHexAreaWalker(game), country_(country)
{
    const TroopRecord& t = game.troop(country, troop);
    if (const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId)) {
        movementType_ = type->movementType;
        layer_ = type->layer();
        mobilityClass_ = type->mobilityClass();
    }
    // For a troop off the map the home territory stays 0, so qualifies then accepts only hexes
    // whose territory is 0 or above kCountryCount.
    if (game.isOnMap(t.col, t.row)) homeTerritory_ = game.hexCell(t.col, t.row).territory;
}

bool VNQCPlaceHexSearch::qualifies(int col, int row) const
{
    if (game_.terrainMoveValue(col, row, movementType_) <= 0) return false;
    if ((layer_ == 4 || layer_ == 5) && game_.effectiveTerrain(col, row).category == TerrainBridge) return false;
    if (layer_ == kGroundLayer) {
        if (const FacilityRecord* f = game_.facilityAt(col, row)) {
            // State 1 bars a gate to ground troops whoever owns it. In other states an unowned or
            // allied gate lets them pass.
            if (f->terrainType == TerrainTypeGate &&
                (f->state == 1 || (f->hasOwner() && !game_.isAllied(f->ownerCountry(), country_))))
                return false;
            if (f->terrainType == TerrainTypeConnector && f->state == 1) return false;
        }
    }
    const int territory = game_.hexCell(col, row).territory;
    // Another country's land is refused even when that country is an ally, since alliance is not
    // asked here.
    if (territory != 0 && territory != homeTerritory_ && territory <= kCountryCount) return false;
    return !game_.hasUnitAt(col, row, layer_);
}

void VNQCPlaceHexSearch::visit(int col, int row)
{
    if (resultCount() > 0) return;
    if (qualifies(col, row)) {
        addHit(col, row, 0, 0);
        stop();
        return;
    }
    // The facility is the fallback for this same hex, so a nearer facility wins over a farther
    // open hex.
    if (!mayEnterFacility_) return;
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f || f->ownerCountry() != country_ || !f->hasOwner() || !f->acceptsUnit(game_, country_, mobilityClass_))
        return;
    // The occupancy index is one-based, so it stays distinct from the 0 of an open hex.
    addHit(col, row, 0, game_.hexOccupancy(col, row).facilityIndex);
    stop();
}

// ---- Hexes a range reaches ----

VNQCReachHexSearch::VNQCReachHexSearch(VNQCGame& game, const VNQCMoveRange& range, int limit)
    : VNQCHexAreaWalker(game), foundRing_(limit + 1), limit_(limit), range_(range)
{
}

void VNQCReachHexSearch::visit(int col, int row)
{
    const int ring = ringOf(*this, col, row);
    // Before the first hit, rings up to limit + 1 get through. After a hit in ring 2 the rest of
    // ring 2 can still join, but ring 3 is turned away.
    if (foundRing_ < ring) return;
    const int cost = range_.costAt(col, row, -1);
    if (cost < 0 || cost > limit_ || game_.hasUnitAt(col, row, range_.layer())) return;
    addHit(col, row, cost, 0);
    foundRing_ = ring;
}

VNQCApproachHexSearch::VNQCApproachHexSearch(VNQCGame& game, const VNQCMoveRange& costRange,
                                             const VNQCMoveRange& markRange)
    : VNQCHexAreaWalker(game), costRange_(costRange), markRange_(markRange)
{
}

void VNQCApproachHexSearch::visit(int col, int row)
{
    const int ring = ringOf(*this, col, row);
    // foundRing_ starts at 1000, so the walk goes on until a marked hex has been taken, finishes
    // that ring and stops at the next.
    if (ring > foundRing_) {
        stop();
        return;
    }
    if (!markRange_.isMarked(col, row)) return;
    const int cost = costRange_.costAt(col, row, -1);
    const int second = markRange_.costAt(col, row, -1);
    // With costs 4 and 4 and second costs 3 and 2 the later hex wins; an unreachable one, whose
    // cost is negative, would beat both.
    if (cost < bestCost_ || (cost == bestCost_ && second < bestSecondCost_)) {
        bestCol_ = col;
        bestRow_ = row;
        foundRing_ = ring;
        bestCost_ = cost;
        bestSecondCost_ = second;
    }
}

// ---- Interceptors ----

VNQCInterceptorSearch::VNQCInterceptorSearch(VNQCGame& game, int targetCountry, int targetClass, int targetLayer)
    : VNQCHexAreaWalker(game), country_(targetCountry), targetClass_(targetClass), layer_(targetLayer)
{
}

void VNQCInterceptorSearch::visit(int col, int row)
{
    units_.clear();
    if (game_.unitsAt(col, row, units_) == 0) return;
    const int distance = hexDistance({centreCol(), centreRow()}, {col, row});
    for (const HexOccupant& u : units_) {
        if (!game_.isEnemy(country_, u.country)) continue;
        if (!canInterceptAtDistance(game_, u.list, u.index, distance, layer_, targetClass_)) continue;
        if (game_.isInPositionList(u.list, u.index)) continue;
        const TroopRecord& t = game_.troop(u.list, u.index);
        const int range = maxWeaponRangeAgainst(game_, t, targetClass_);
        // The test for 0 matters on the centre hex: at distance 0 the second test alone would let
        // a range of 0 pass.
        if (range <= 0 || range < distance) continue;
        if (distance == 1 && !hasDirectFireWeaponAgainst(game_, t, targetClass_)) continue;
        // The hex is left as 0, 0, so the unit has to be found through its TroopRef.
        addHit(0, 0, distance, static_cast<std::int32_t>(makeTroopRef(u.list, u.index)));
    }
}

// ---- Nearby command posts and foreign units ----

void VNQCCommandPostProbe::visit(int col, int row)
{
    if (found_) return;
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (f && f->hasOwner() && f->ownerCountry() == country_ &&
        game_.terrainRecord(f->terrainType).category == TerrainCapital) {
        found_ = true;
        stop();
        return;
    }
    units_.clear();
    game_.unitsAt(col, row, units_);
    for (const HexOccupant& u : units_) {
        if (u.country != country_) continue;
        const UnitTypeRecord* type = game_.masterData().unitType(game_.troop(u.list, u.index).unitTypeId);
        if (type && type->code == UnitCodeHeadquarters) {
            found_ = true;
            stop();
            return;
        }
    }
}

VNQCForeignUnitSearch::VNQCForeignUnitSearch(VNQCGame& game, int country, int layerMask, bool collect,
                                             bool visibleOnly, bool anyForeign)
    : VNQCHexAreaWalker(game), country_(country), layerMask_(layerMask), collect_(collect),
      visibleOnly_(visibleOnly), anyForeign_(anyForeign)
{
}

void VNQCForeignUnitSearch::visit(int col, int row)
{
    if (!collect_ && found_) return;
    units_.clear();
    game_.unitsAt(col, row, units_);
    for (const HexOccupant& u : units_) {
        // Allies drop out before anyForeign is looked at, so that flag only adds countries neither
        // allied nor at war.
        if (game_.isAllied(country_, u.country)) continue;
        if (!anyForeign_ && !game_.isEnemy(country_, u.country)) continue;
        if (visibleOnly_ && !game_.canCountrySeeTroop(country_, u.list, u.index)) continue;
        const UnitTypeRecord* type = game_.masterData().unitType(game_.troop(u.list, u.index).unitTypeId);
        // Each layer is one bit: a mask of 5 takes layers 0 and 2. A unit of unknown type has no
        // layer to test and is skipped.
        if (!type || !((layerMask_ >> type->layer()) & 1)) continue;
        found_ = true;
        if (!collect_) {
            stop();
            return;
        }
        addHit(col, row, 0, static_cast<std::int32_t>(makeTroopRef(u.list, u.index)));
    }
}
