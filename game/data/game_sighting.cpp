// The sighting, interception and jamming layers of the current map and the
// fog-of-war questions that read them.
#include "game/data/game.h"

#include "game/ai/areamarkers.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"

#include <algorithm>

void VNQCGame::createSightLayers()
{
    sighting_ = std::make_unique<VNQCSightingLayers>(*this, mapWidth_, mapHeight_);
    intercept_ = std::make_unique<VNQCInterceptLayers>(*this, mapWidth_, mapHeight_);
    ecm_ = std::make_unique<VNQCEcmLayers>(*this, mapWidth_, mapHeight_);
}

void VNQCGame::releaseSightLayers()
{
    sighting_.reset();
    intercept_.reset();
    ecm_.reset();
}

bool VNQCGame::canCountrySeeTroop(int country, int list, int index) const
{
    const TroopRecord& t = troop(list, index);
    if (t.flags & kOffMapFlags) return isFriendOf(country, listCountry(list));
    return canCountrySeeTroopAt(country, list, index, t.col, t.row);
}

bool VNQCGame::canCountrySeeTroopAt(int country, int list, int index, int col, int row) const
{
    if (!rule(RuleFogOfWar)) return true;
    const TroopRecord& t = troop(list, index);
    if (!isTroopInUse(t)) return true;
    return canCountrySeeTroopOf(country, listCountry(list), master_.unitType(t.unitTypeId), col, row);
}

bool VNQCGame::canCountrySeeTroopOf(int country, int owner, const UnitTypeRecord* type, int col, int row) const
{
    if (isFriendOf(country, owner)) return true;
    const int layer = type ? type->layer() : 0;
    if (!sighting_ || !sighting_->isSeen(country, col, row, layer)) return false;
    const int rank = type ? concealmentRankAt(*type, col, row) : 0;
    return rank <= 0 || hasObserverWithin(country, owner, col, row, layer, rank);
}

// How many rings around it an observer must stand for a troop of the type
// to be seen at the hex; 0 when it cannot hide there.
int VNQCGame::concealmentRankAt(const UnitTypeRecord& type, int col, int row) const
{
    if (type.stealthRank > 0) return type.stealthRank;
    if (type.underwaterConcealmentRank > 0) return type.underwaterConcealmentRank;
    if (rule(RuleConcealment) && type.concealmentRank > 0 && isOnMap(col, row) &&
        (effectiveTerrain(col, row).flags & TerrainConcealment))
        return type.concealmentRank;
    return 0;
}

// A unit or a facility of the viewer's side, hostile to the hiding troop's
// owner, stands within the rank, found ring by ring, and its sight reaches
// the hex.
bool VNQCGame::hasObserverWithin(int viewer, int owner, int col, int row, int layer, int rank) const
{
    // The probe only reads the game.
    VNQCObserverProbe probe(const_cast<VNQCGame&>(*this), viewer, owner, layer);
    probe.run(col, row, rank);
    return probe.found();
}

int VNQCGame::facilitySightRange(const FacilityRecord& f, int layer) const
{
    const TerrainRecord& terrain = terrainRecord(f.terrainType);
    if (rule(RuleLayeredSight) && layer >= 0 && layer < kAltitudeLayers) return terrain.sight[layer];
    return *std::max_element(std::begin(terrain.sight), std::end(terrain.sight));
}

bool VNQCGame::seesOtherTroopAt(int col, int row, int layer, int list, int index) const
{
    HexOccupant o{};
    if (!unitAt(col, row, layer, o) || (o.list == list && o.index == index)) return false;
    return canCountrySeeTroop(listCountry(list), o.list, o.index);
}

bool VNQCGame::seesTroopInHex(int col, int row, int side, int layer) const
{
    const int first = layer == kAnyLayer ? 0 : layer;
    const int last = layer == kAnyLayer ? kAltitudeLayers - 1 : layer;
    HexOccupant o{};
    for (int l = first; l <= last; ++l)
        if (unitAt(col, row, l, o) && canCountrySeeTroop(side, o.list, o.index)) return true;
    for (int l = first; l <= last; ++l)
        if (secondUnitAt(col, row, l, o) && canCountrySeeTroop(side, o.list, o.index)) return true;
    return false;
}
