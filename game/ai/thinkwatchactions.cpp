/*
 * Plans and carries out the turn of scouting troops, radar vehicles and civil-side troops. For the
 * first two, planA judges whether a standing order still holds, planB looks for new work, and
 * commit turns the result into a move or a transformation. The order's words carry the state
 * between turns: the goal hex, a target key and, for watches, the turn the clock last started, 0
 * while it has not. The civil actions write no order and choose their hex in commit.
 */
#include "game/ai/thinkwatchactions.h"

#include "game/ai/destinationsearches.h"
#include "game/ai/rulesearches.h"
#include "game/ai/sectorscans.h"
#include "game/ai/thinkmap.h"
#include "game/data/game.h"
#include "game/rules/moverange.h"

#include <algorithm>

namespace {

// Highest sight density at which a sector still deserves a patrol: 7 keeps the order in planA, 8
// drops it.
constexpr int kDenseSight = 7;
constexpr int kWatchTurns = 3;
constexpr int kPicketTurns = 6;
constexpr int kProbeRadius = 4;
constexpr int kWatchRadius = 8;
constexpr int kFarRings = 100;

int currentTurn(VNQCGame& game)
{
    return game.progress().turn;
}

bool ownUnitOfKindWithin(VNQCGame& game, int country, int code, int col, int row, int minRadius, int radius)
{
    VNQCOwnUnitKindProbe probe(game, country, code);
    probe.setMinRadius(minRadius);
    probe.run(col, row, radius);
    return probe.found();
}

bool foreignUnitWithin(VNQCGame& game, int country, int layer, int col, int row, int radius)
{
    VNQCForeignUnitSearch search(game, country, 1 << layer, false, true, true);
    search.run(col, row, radius);
    return search.found();
}

}  // namespace

// ---- Code 1: patrol ----

bool VNQCThinkProcActionPatrol::isAntiSubmarine()
{
    const int code = selfType()->code;
    return code == 9 || code == 17 || code == 18;
}

bool VNQCThinkProcActionPatrol::isReconnaissance()
{
    const int code = selfType()->code;
    return code == 8 || code == 16;
}

int VNQCThinkProcActionPatrol::sightLayer()
{
    return selfType()->bestSightLayer();
}

bool VNQCThinkProcActionPatrol::planA()
{
    VNQCGame& g = game();
    const VNQCThinkMap* map = g.thinkMap();
    TroopRecord& t = self();
    const TroopOrder& o = t.order;
    if (!map || !selfType()) return false;
    if (o.kind == OrderSectorPatrol) {
        int sx = 0, sy = 0;
        VNQCThinkMap::sectorOfHex(o.words[0], o.words[1], sx, sy);
        if (map->sightDensity(sx, sy, sightLayer()) > kDenseSight) return false;
        return !(t.col == o.words[0] && t.row == o.words[1]);
    }
    if (o.kind != OrderFacilityWatch) return false;
    const int f = o.words[2] - 1;
    // The order stores the facility index plus one, so an empty word gives -1 and fails here. A
    // facility that has gained an owner ends the watch.
    if (f < 0 || f >= static_cast<int>(g.facilities().size()) || g.facility(f).hasOwner()) return false;
    if (t.col != o.words[0] || t.row != o.words[1]) return true;
    const int layer = sightLayer();
    // Another own unit of the same type code close by makes this watch redundant. The probe is
    // capped at 4 hexes: sight 6 probes 4, sight 2 probes 2.
    if (ownUnitOfKindWithin(g, country, selfType()->code, t.col, t.row, 1, std::min<int>(kProbeRadius, selfType()->sight[layer])))
        return false;
    if (t.order.words[3] == 0) t.order.words[3] = static_cast<std::uint16_t>(currentTurn(g));
    if (foreignUnitWithin(g, country, layer, t.col, t.row, g.sightRange(t, layer, g.dayNightState()))) {
        t.order.words[3] = static_cast<std::uint16_t>(currentTurn(g));
        return true;
    }
    // With the clock at turn 10 and nothing sighted, the watch holds through turn 12 and ends on
    // 13; a sighting on 12 moves that end to 15.
    return currentTurn(g) < t.order.words[3] + kWatchTurns;
}

bool VNQCThinkProcActionPatrol::planB()
{
    VNQCGame& g = game();
    const VNQCThinkMap* map = g.thinkMap();
    const UnitTypeRecord* type = selfType();
    if (!map || !type || !rangeC()) return false;
    const TroopRecord& t = self();
    const int layer = sightLayer();
    const bool antiSub = isAntiSubmarine();
    const bool recon = isReconnaissance();
    const int sight = g.sightRange(t, layer, g.dayNightState());
    VNQCSightDensityRingScan rings(g, *map, 0, kDenseSight, layer);
    rings.needTerrainB = recon;
    rings.needTerrainA = antiSub;
    int sx = 0, sy = 0;
    VNQCThinkMap::sectorOfHex(t.col, t.row, sx, sy);
    // A carried troop whose type layer is below 3 may search from its own sector; the others start
    // at ring 1 and so leave the sector they stand in.
    if ((t.flags & TroopCarried) && type->layer() < 3) rings.run(sx, sy, 0, 1);
    else rings.run(sx, sy, 1, kFarRings);
    for (int k = 0; k < rings.hits().count(); ++k) {
        const SectorScanHit& sector = rings.hits().hit(k);
        VNQCSectorFacilityScan facilities(g, *map, country);
        facilities.takeUnowned = true;
        facilities.run(sector.col, sector.row);
        for (int j = 0; j < facilities.hits().count(); ++j) {
            const int f = facilities.hits().hit(j).extra - 1;
            if (f < 0 || f >= static_cast<int>(g.facilities().size())) continue;
            const FacilityRecord& fac = g.facility(f);
            if (antiSub && fac.terrainType != 39 && fac.terrainType != 40) continue;
            bool watched = false;
            // Only a watcher on the map with the same best sight layer counts, so troops of
            // different layers may watch one facility.
            for (int other : context().work.holders(OrderFacilityWatch, f + 1)) {
                if (other == troop || other >= g.troopCount(country)) continue;
                const TroopRecord& w = g.troop(country, other);
                const UnitTypeRecord* wt = g.masterData().unitType(w.unitTypeId);
                if (isThinkTroopOnMap(w) && wt && wt->bestSightLayer() == layer) watched = true;
            }
            if (watched) continue;
            VNQCSpacedHexSearch spot(g, *rangeC(), country, type->code, sight, antiSub, recon);
            spot.setMinRadius(2);
            spot.run(fac.col, fac.row, kWatchRadius);
            if (!spot.best().found()) continue;
            // Word 3 stays 0 so that planA starts the clock on arrival and not when the order is
            // given.
            writeOrder(OrderFacilityWatch, spot.best().col, spot.best().row, f + 1, 0, 0);
            return true;
        }
        VNQCSectorReachScan reach(g, *map, country, *rangeC());
        reach.proximityKind = type->code;
        reach.proximityRadius = sight;
        reach.needTerrainA = antiSub;
        reach.needTerrainB = recon;
        reach.run(sector.col, sector.row);
        if (reach.hits().count() > 0) {
            const SectorScanHit& h = reach.hits().hit(0);
            // Words 2 and 3 hold the sector here, not a facility and a turn, so the order's kind
            // must be tested before they are read.
            writeOrder(OrderSectorPatrol, h.col, h.row, sector.col, sector.row, 0);
            return true;
        }
    }
    return false;
}

void VNQCThinkProcActionPatrol::commit()
{
    const TroopOrder o = self().order;
    moveAndAct(o.words[0], o.words[1], GoalMoveOutsideZones, isAntiSubmarine() ? 3 : 0, 0, 0);
    if (VNQCThinkMap* map = game().thinkMap()) map->updateSightDensity(game(), country);
}

// ---- Code 23: radar picket ----

bool VNQCThinkProcActionRadarPicket::foreignUnitNear(int layer)
{
    const TroopRecord& t = self();
    return foreignUnitWithin(game(), country, layer, t.col, t.row, game().sightRange(t, layer, game().dayNightState()));
}

bool VNQCThinkProcActionRadarPicket::ownRadarWithin(int col, int row, int radius)
{
    return ownUnitOfKindWithin(game(), country, selfType()->code, col, row, 0, radius);
}

bool VNQCThinkProcActionRadarPicket::planA()
{
    VNQCGame& g = game();
    TroopRecord& t = self();
    TroopOrder& o = t.order;
    if (o.kind != OrderRadarPicket) return false;
    const int f = o.words[2] - 1;
    if (f < 0 || f >= static_cast<int>(g.facilities().size()) || g.facility(f).owner != country + 1) return false;
    // A running clock means the radar is deployed. A sighting restarts it; without one, a clock
    // set on turn 10 holds through turn 16 and fails on 17, since the end turn itself still
    // counts.
    if (o.words[3] != 0) {
        for (int layer = 0; layer <= kAirLayerLast; ++layer)
            if (foreignUnitNear(layer)) {
                o.words[3] = static_cast<std::uint16_t>(currentTurn(g));
                return true;
            }
        return currentTurn(g) <= o.words[3] + kPicketTurns;
    }
    // Until its type matches word 4 the troop is not yet deployed. It keeps the order only while
    // no own unit of its type code stands within the sight the deployed form would have.
    if (t.unitTypeId != o.words[4]) {
        const UnitTypeRecord* deployed = g.masterData().unitType(o.words[4]);
        const int cover = deployed ? deployed->sight[kHighLayer] : 0;
        return !ownRadarWithin(o.words[0], o.words[1], cover);
    }
    o.words[3] = static_cast<std::uint16_t>(currentTurn(g));
    return true;
}

bool VNQCThinkProcActionRadarPicket::planB()
{
    VNQCGame& g = game();
    const UnitTypeRecord* type = selfType();
    const UnitTypeRecord* other = type ? type->transformTargetType(g.masterData()) : nullptr;
    if (!type || !other || !rangeA) return false;
    const TroopRecord& t = self();
    // High-layer sight tells the two forms apart: with 2 now and 8 after the change the troop goes
    // on to seek a post; with 8 now and 2 after, or equal values, it counts as deployed.
    if (other->sight[kHighLayer] <= type->sight[kHighLayer]) {
        // Standing deployed with no watch to keep: pack up where it stands.
        transformFlag = 1;
        return true;
    }
    std::vector<int> own;
    for (int f = 0; f < static_cast<int>(g.facilities().size()); ++f)
        if (g.facility(f).owner == country + 1 && g.isOnMap(g.facility(f).col, g.facility(f).row)) own.push_back(f);
    if (own.empty()) return false;
    const int f = own[g.randomInt(0, static_cast<int>(own.size()) - 1)];
    const FacilityRecord& fac = g.facility(f);
    const HexPoint hq = g.startPosition(country);
    const int d = hexDistance(hq, {fac.col, fac.row});
    // The limit passed with the start position is the facility's distance from it, but at least 4:
    // distance 9 passes 9, distance 2 passes 4.
    VNQCMarkedNearPointSearch nearHits(g, hq.col, hq.row, std::max(d, kProbeRadius), rangeA);
    nearHits.run(fac.col, fac.row, kProbeRadius);
    if (nearHits.resultCount() == 0) return false;
    const HexAreaHit& h = nearHits.hit(g.randomInt(0, nearHits.resultCount() - 1));
    // One random facility and one random hex are tried; if that hex is already covered, the plan
    // fails without trying another.
    if (ownRadarWithin(h.col, h.row, other->sight[kHighLayer])) return false;
    (void)t;
    writeOrder(OrderRadarPicket, h.col, h.row, f + 1, 0, other->id);
    return true;
}

void VNQCThinkProcActionRadarPicket::commit()
{
    const TroopRecord& t = self();
    // Tested first because planB sets the flag without writing an order, so the order words mean
    // nothing in this case.
    if (transformFlag) {
        moveAndAct(t.col, t.row, GoalTransform, 0, 0, 0);
        return;
    }
    const TroopOrder o = t.order;
    if (o.words[3] != 0) {
        holdPosition();
        return;
    }
    // Once the transformation has given the troop the type in word 4, planA starts the clock and
    // later commits hold position.
    const bool onPicket = t.col == o.words[0] && t.row == o.words[1];
    moveAndAct(o.words[0], o.words[1], onPicket ? GoalTransform : GoalMove, 3, 0, 0);
}

// ---- Codes 43 and 44: the civil side ----

bool VNQCThinkProcActionCivilGoal::planB()
{
    const std::uint8_t* block = game().civilBlock();
    return block[8] == 1 || block[9] == 1;
}

void VNQCThinkProcActionCivilGoal::commit()
{
    VNQCGame& g = game();
    const std::uint8_t* block = g.civilBlock();
    const HexPoint goals[2] = {{block[1], block[3]}, {block[2], block[4]}};
    int cost[2] = {-1, -1};
    // A goal that is switched off or off the map keeps -1, and a negative cost from the range
    // rules it out the same way.
    for (int i = 0; i < 2; ++i)
        if (block[8 + i] == 1 && g.isOnMap(goals[i].col, goals[i].row)) cost[i] = rangeA->normalCostAt(goals[i].col, goals[i].row);
    if (cost[0] < 0 && cost[1] < 0) return;
    // The cheaper goal wins and a tie goes to the first: costs 12 and 12 pick goal 0, costs -1 and
    // 9 pick goal 1.
    const int pick = cost[0] >= 0 && (cost[1] < 0 || cost[1] >= cost[0]) ? 0 : 1;
    moveAndAct(goals[pick].col, goals[pick].row, GoalMoveOutsideZones, 0, 0, 0);
}

void VNQCThinkProcActionCivilWander::commit()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    // A random first direction, then the rest in turn: 4 gives 4, 5, 0, 1, 2, 3. If no neighbour
    // is on the map and outside a zone of control, no move is made.
    const int d = g.randomInt(0, 5);
    for (int i = 0; i < 6; ++i) {
        HexPoint n{};
        if (hexNeighbour(n, t.col, t.row, (d + i) % 6, g.mapWidth(), g.mapHeight()).col < 0) continue;
        if (rangeA->isInZoneOfControl(n.col, n.row)) continue;
        moveAndAct(n.col, n.row, GoalMoveOutsideZones, 0, 0, 0);
        return;
    }
}
