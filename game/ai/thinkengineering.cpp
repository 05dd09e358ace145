/*
 * Plans and carries out engineering work: bridging, sabotage, repair, supply roads, merging, mine
 * clearing, demolition and temporary bases. A planA tests whether the order the troop already
 * holds is still worth keeping; a planB looks for new work; a commit turns the chosen work into
 * one moveAndAct call. Most of the work passes between these steps through the four words of the
 * troop's order, whose layout differs by order kind, so a change to a writeOrder call must be
 * matched in that class's planA and commit. Merging and demolition keep their choice in members of
 * the action instead, so their commit depends on a successful planB on the same object.
 */
#include "game/ai/thinkengineering.h"

#include "game/ai/bridgesearch.h"
#include "game/ai/destinationsearches.h"
#include "game/ai/rangesearches.h"
#include "game/ai/targetsearches.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/ai/thinkscript.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "game/rules/routesearch.h"
#include "game/rules/troopactions.h"

#include <algorithm>

namespace {

// The dearest crossing that makes a bridge needless: a far bank that costs 11 from the work hex
// ends a standing bridge order, one that costs 12 keeps it.
constexpr int kHardToReach = 11;
constexpr int kMapObjectTerrain = 53;
constexpr int kBridgeAmmunition = 3;
constexpr int kBaseAmmunition = 6;
// Starting value for cheapest-hex searches; a cost must be below it to be taken.
constexpr int kNoCost = 10000;

// Either ability is enough here, while supply line work asks for AbilityConstruction alone.
bool mayWorkAsEngineer(const UnitTypeRecord& type)
{
    return (type.abilities & (AbilityEngineers | AbilityConstruction)) != 0;
}

// A facility without an owner counts as hostile. Sabotage planning adds its own owner test, so an
// unowned facility is not picked as a new target, yet an order already given survives when the
// target loses its owner.
bool isHostileFacility(VNQCGame& game, int country, const FacilityRecord& f)
{
    return f.state == 0 && (!f.hasOwner() || game.isEnemy(country, f.ownerCountry()));
}

}  // namespace

// ---- Code 26: bridge ----

bool VNQCThinkProcActionBridge::passesRegionTest(VNQCGame& game, int country, int policy, HexPoint work, HexPoint farSide)
{
    // Policy 0 takes any far bank. Policy 1 objects to one that is not the country's own, other
    // policies only to one held by an enemy.
    if (policy == 0) return true;
    const bool refused = policy == 1 ? !game.isHexOfCountry(country, farSide.col, farSide.row) : game.isHexOfEnemy(country, farSide.col, farSide.row);
    if (!refused) return true;
    // The objection counts only when both banks share a known region. With work in region 4, a far
    // bank in region 4 is refused, but one in region 7 passes; region 0 on the work side passes
    // too.
    const int a = thinkRegionAt(game, work.col, work.row);
    return !(a != 0 && a == thinkRegionAt(game, farSide.col, farSide.row));
}

bool VNQCThinkProcActionBridge::planA()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const TroopOrder& o = t.order;
    // Words 0 and 1 hold the work hex, word 2 the hex to be bridged and word 3 the far bank, the
    // last two packed as bytes.
    if (o.kind != OrderBridge || !rangeA) return false;
    const HexPoint work{o.words[0], o.words[1]};
    const HexPoint bridge = unpackHexBytes(o.words[2]);
    const HexPoint farSide = unpackHexBytes(o.words[3]);
    if (!g.isOnMap(work.col, work.row) || !g.isOnMap(farSide.col, farSide.row)) return false;
    if (!passesRegionTest(g, country, policy, work, farSide) || rangeA->normalCostAt(work.col, work.row) < 0) return false;
    if (!VNQCActionBridge(g, context().session, country, troop).canBridgeAt(bridge.col, bridge.row)) return false;
    // Banks the region map keeps apart still need the bridge, even when the
    // engineer itself could wade across.
    const int workRegion = thinkRegionAt(g, work.col, work.row);
    // A work hex in region 0 proves nothing about separation, so it falls through to the cost test
    // below.
    if (workRegion != 0 && workRegion != thinkRegionAt(g, farSide.col, farSide.row)) return true;
    // Still needed while the farSide side is dear to reach from the work hex.
    VNQCMoveRange across(g, country, troop);
    // The crossing is measured with the troop's whole fuel and from the work hex, not from where
    // the troop stands, so the answer does not change as the engineer approaches.
    across.setMovementPoints(t.fuel);
    across.addStartHex(work.col, work.row, false);
    across.setTarget(farSide.col, farSide.row);
    across.compute();
    const int cost = across.normalCostAt(farSide.col, farSide.row);
    // A negative cost means that the far bank was not reached at all, which keeps the order just
    // as a dear crossing does.
    return cost < 0 || cost > kHardToReach;
}

// A cheap test made before the costly site search. True means only that a bridgeable hex lies near
// enough; false must be certain, because planB then gives up without searching.
bool VNQCThinkProcActionBridge::mayBridgeWithin(VNQCGame& game, int country, int troop, int points)
{
    const TroopRecord& t = game.troop(country, troop);
    const UnitTypeRecord* type = thinkUnitType(game, t);
    // Without a unit type or a map position no reach can be worked out, so the answer is true and
    // the decision is left to the full search.
    if (!type || !game.isOnMap(t.col, t.row)) return true;
    // The banks lie within the hexes the points cross (the troop's own hex
    // alone when no step is open), the bridged hexes one further.
    const int reach = hexesWithin(cheapestMoveStep(game, type->movementType), points) + 1;
    const HexPoint from{t.col, t.row};
    // The scan covers a square clamped to the map, and the distance test cuts off its corners.
    // With reach 3 and the troop on row 1, rows 0 to 4 are scanned.
    for (int row = std::max(0, t.row - reach); row <= std::min(game.mapHeight() - 1, t.row + reach); ++row)
        for (int col = std::max(0, t.col - reach); col <= std::min(game.mapWidth() - 1, t.col + reach); ++col)
            if ((game.effectiveTerrain(col, row).flags & TerrainBridging) && hexDistance(from, {col, row}) <= reach)
                return true;
    return false;
}

bool VNQCThinkProcActionBridge::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    VNQCThinkMap* map = g.thinkMap();
    const TroopRecord& t = self();
    if (!map || !rangeA || g.engineerAmmunition(t) < kBridgeAmmunition) return false;
    // Most engineers have no river near enough to bridge: their ranges and
    // the site search are spared.
    if (!mayBridgeWithin(g, country, troop, t.fuel) || !rangeC()) return false;
    // The search's callback holds this object by reference, so it must be declared before the
    // search and outlive its run.
    VNQCActionBridge bridge(g, context().session, country, troop);
    VNQCBridgeSiteSearch search(g, map->regionMap(), *rangeA, *rangeC(), thinkRegionAt(g, t.col, t.row), country, troop,
                                [&bridge](int c, int r) { return bridge.canBridgeAt(c, r); });
    search.run(t.col, t.row, t.fuel);
    const int own = thinkRegionAt(g, t.col, t.row);
    // Hits are tried in the search's order and the first that passes both region filters is taken;
    // nothing is ranked again here.
    for (int k = 0; k < search.resultCount(); ++k) {
        const HexAreaHit& h = search.hit(k);
        // The hit value carries four bytes, lowest first: bridge column, bridge row, far column,
        // far row. 0x05140613 gives the bridge hex (19, 6) and the far bank (20, 5).
        const HexPoint bridgeHex{h.value & 0xFF, (h.value >> 8) & 0xFF};
        const HexPoint farSide{(h.value >> 16) & 0xFF, (h.value >> 24) & 0xFF};
        // Built from the engineer's own bank toward another region: a bank
        // reached by wading would only bridge back.
        if (own != 0 && (thinkRegionAt(g, h.col, h.row) != own || thinkRegionAt(g, farSide.col, farSide.row) == own)) continue;
        // The same test is made in planA; without it here, an order could be written that planA
        // then refuses.
        if (!passesRegionTest(g, country, policy, {h.col, h.row}, farSide)) continue;
        writeOrder(OrderBridge, h.col, h.row, packHexBytes(bridgeHex.col, bridgeHex.row), packHexBytes(farSide.col, farSide.row), 0);
        return true;
    }
    return false;
}

void VNQCThinkProcActionBridge::commit()
{
    const TroopOrder o = self().order;
    const HexPoint bridge = unpackHexBytes(o.words[2]);
    const HexPoint farSide = unpackHexBytes(o.words[3]);
    // The order stores these hexes with packHexBytes while the goal is given them by packHexWords,
    // so they are unpacked and packed anew rather than passed through.
    moveAndAct(o.words[0], o.words[1], GoalBridge, 0, packHexWords(bridge.col, bridge.row), packHexWords(farSide.col, farSide.row));
}

// ---- Code 33: sabotage ----

bool VNQCThinkProcActionSabotage::planA()
{
    VNQCGame& g = game();
    const TroopOrder& o = self().order;
    if (o.kind != OrderSabotage) return false;
    // Word 2 is the facility index plus one. Zero means that the target is a map object without a
    // facility, found through the hex in word 3.
    const int f = o.words[2] - 1;
    if (f >= 0) return f < static_cast<int>(g.facilities().size()) && isHostileFacility(g, country, g.facility(f));
    const HexPoint h = unpackHexBytes(o.words[3]);
    // The object counts as present while its hex keeps this terrain; when the terrain changes, the
    // order lapses.
    return g.isOnMap(h.col, h.row) && g.hexCell(h.col, h.row).terrainType == kMapObjectTerrain;
}

bool VNQCThinkProcActionSabotage::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || !rangeA || !g.rule(RuleBombing) || !mayWorkAsEngineer(*type)) return false;
    // A carried troop that has a march order or an objective keeps that task and is not diverted
    // to sabotage.
    if ((t.flags & TroopCarried) && (t.order.kind == OrderMarchOnFacility || t.objective != 0)) return false;
    const int move = std::max(1, packNormalMove(*type, t.pack));
    // With a move of 4 the radius is 16 under policy 0, 12 under policy 2 and 8 otherwise.
    const int radius = 2 * move + (policy == 2 ? move : policy == 0 ? 2 * move : 0);
    // Starting one above the radius lets a hex costing exactly the radius qualify. Later
    // candidates must be strictly cheaper, so the first of equals stays.
    int best = -1, bestCost = radius + 1;
    HexPoint work{-1, -1};
    const std::vector<FacilityRecord>& all = g.facilities();
    for (int f = 0; f < static_cast<int>(all.size()); ++f) {
        const FacilityRecord& fac = all[f];
        if (!g.isOnMap(fac.col, fac.row) || !fac.hasOwner() || !isHostileFacility(g, country, fac)) continue;
        if (!isFacilityWelcome(g, f + 1, country, true)) continue;
        // The work is done from a hex beside the facility, so the cost compared is that of the
        // neighbour and the facility's own hex need not be reachable.
        for (int d = 0; d < 6; ++d) {
            HexPoint n{};
            if (hexNeighbour(n, fac.col, fac.row, d, g.mapWidth(), g.mapHeight()).col < 0) continue;
            const int cost = rangeA->normalCostAt(n.col, n.row);
            if (cost < 0 || cost >= bestCost || !rangeA->isMarked(n.col, n.row)) continue;
            best = f, bestCost = cost, work = n;
        }
    }
    if (best >= 0) {
        writeOrder(OrderSabotage, work.col, work.row, best + 1, packHexBytes(all[best].col, all[best].row), 0);
        return true;
    }
    // A cautious country without an enemy facility in reach cuts the gates,
    // connectors and roads that the enemy's regions can do without.
    VNQCThinkMap* map = g.thinkMap();
    if (policy != 1 || !map) return false;
    const int half = t.fuel / 2;
    VNQCSabotageSiteSearch sites(g, *map, country, *rangeA, half);
    sites.run(t.col, t.row, half);
    for (int k = 0; k < sites.resultCount(); ++k) {
        const HexAreaHit& h = sites.hit(k);
        // The object's column sits in the low 16 bits and its row above them: 0x0007000C is column
        // 12, row 7.
        const HexPoint object{h.extra & 0xFFFF, h.extra >> 16};
        const FacilityRecord* fac = g.facilityAt(object.col, object.row);
        // The subtraction gives an index only because facilityAt points into the same vector.
        // Without a facility the index is -1, which writes 0 into word 2, the mark of a plain map
        // object.
        const int index = fac ? static_cast<int>(fac - all.data()) : -1;
        if (fac && (isFacilityClaimed(index + 1) || !isFacilityWelcome(g, index + 1, country, true))) continue;
        writeOrder(OrderSabotage, h.col, h.row, index + 1, packHexBytes(object.col, object.row), 0);
        return true;
    }
    return false;
}

void VNQCThinkProcActionSabotage::commit()
{
    VNQCGame& g = game();
    const TroopOrder o = self().order;
    HexPoint target = unpackHexBytes(o.words[3]);
    const int f = o.words[2] - 1;
    // A valid facility index takes precedence over the hex in word 3. A map object is checked once
    // more, and nothing is done if its terrain has changed since planning.
    if (f >= 0 && f < static_cast<int>(g.facilities().size())) target = {g.facility(f).col, g.facility(f).row};
    else if (!g.isOnMap(target.col, target.row) || g.hexCell(target.col, target.row).terrainType != kMapObjectTerrain) return;
    moveAndAct(o.words[0], o.words[1], GoalDemolish, 0, packHexWords(target.col, target.row), -1);
}

// ---- Code 34: restore ----

bool VNQCThinkProcActionRestore::planA()
{
    VNQCGame& g = game();
    const TroopOrder& o = self().order;
    const int f = o.words[2] - 1;
    if (o.kind != OrderRestoreFacility || f < 0 || f >= static_cast<int>(g.facilities().size())) return false;
    const FacilityRecord& fac = g.facility(f);
    // The order ends when the facility is mended, loses its owner or passes to a country that is
    // neither this one nor an ally.
    return fac.hasOwner() && (fac.ownerCountry() == country || g.isAllied(country, fac.ownerCountry())) && fac.isDamaged(g);
}

bool VNQCThinkProcActionRestore::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || !rangeA || !g.rule(RuleBombing) || !mayWorkAsEngineer(*type)) return false;
    // The search names the hex the work is done from: a bridge, dam or
    // shelter is mended from a free hex beside it, never from on top.
    VNQCRepairSiteSearch search(g, country, troop, 3 * std::max(1, packNormalMove(*type, t.pack)), rangeA);
    search.ownTerritory = policy == 1 ? 1 : 0;
    search.runFromTroop();
    if (search.resultCount() == 0) return false;
    const HexAreaHit& h = search.hit(0);
    const FacilityRecord* f = g.facilityAt(h.col, h.row);
    if (!f) return false;
    // The extra value is the packed standing hex plus one, so that 0 can mean none without
    // clashing with hex (0, 0). For 1289 the packed value is 1288, which is column 8, row 5. With
    // none, the facility's own hex is used.
    const int stand = h.extra - 1;
    const HexPoint work = stand >= 0 ? HexPoint{stand & 0xFF, (stand >> 8) & 0xFF} : HexPoint{h.col, h.row};
    // Words 0 and 1 name the hex to stand on, which may differ from the facility's; the facility
    // itself is known by word 2 alone.
    writeOrder(OrderRestoreFacility, work.col, work.row, static_cast<int>(f - g.facilities().data()) + 1, 0, 0);
    return true;
}

void VNQCThinkProcActionRestore::commit()
{
    VNQCGame& g = game();
    const TroopOrder o = self().order;
    const int f = o.words[2] - 1;
    if (f < 0 || f >= static_cast<int>(g.facilities().size())) return;
    // This goal takes the facility's column and row as two separate values, unlike demolition,
    // which takes them packed in one.
    moveAndAct(o.words[0], o.words[1], GoalRestore, 0, g.facility(f).col, g.facility(f).row);
}

// ---- Code 35: supply line ----

bool VNQCThinkProcActionSupplyLine::planA()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const TroopOrder& o = t.order;
    if (o.kind != OrderSupplyLine) return false;
    const int f = o.words[2] - 1;
    // The facility must still be the country's own, in state 0 and without the lowest supplyLinks
    // bit, and the troop needs at least one unit of engineer ammunition.
    const bool keeps = f >= 0 && f < static_cast<int>(g.facilities().size()) && g.engineerAmmunition(t) >= 1 &&
                       g.facility(f).owner == country + 1 && g.facility(f).state == 0 && !(g.facility(f).supplyLinks & 1);
    // Word 3 is the phase: 0 while walking to the start hex, 1 while laying the road. Standing on
    // the facility in phase 1 means the work is over. Unlike the other planA methods here, this
    // one clears the order itself.
    if (!keeps || (o.words[3] == 1 && t.col == g.facility(f).col && t.row == g.facility(f).row)) {
        clearOrder();
        return false;
    }
    return true;
}

bool VNQCThinkProcActionSupplyLine::planB()
{
    VNQCGame& g = game();
    const VNQCThinkMap* map = g.thinkMap();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!map || !type || !rangeA || !g.rule(RuleSupplyLines) || !(type->abilities & AbilityConstruction)) return false;
    if (g.engineerAmmunition(t) <= 0) return false;
    const int region = thinkRegionAt(g, t.col, t.row);
    // Region numbers start at 1 and regionInfo counts from 0, hence the subtraction; the test for
    // region 0 must come first.
    if (region <= 0 || !(map->regionMap().regionInfo(region - 1).ownKeyFacilities & RegionOwnKeyFacility)) return false;
    int best = -1, bestCost = kNoCost;
    const std::vector<FacilityRecord>& all = g.facilities();
    for (int f = 0; f < static_cast<int>(all.size()); ++f) {
        const FacilityRecord& fac = all[f];
        if (!g.isOnMap(fac.col, fac.row) || fac.owner != country + 1 || fac.state != 0 || (fac.supplyLinks & 1)) continue;
        if (thinkRegionAt(g, fac.col, fac.row) != region) continue;
        // A facility for which this order is already held is passed over, so that two troops do
        // not work on the same line.
        if (countOrderHolders(context(), country, OrderSupplyLine, f + 1, -1, troop) > 0) continue;
        const int cost = rangeA->normalCostAt(fac.col, fac.row);
        if (cost < 0 || cost >= bestCost) continue;
        best = f, bestCost = cost;
    }
    if (best < 0) return false;
    // The road starts where the network comes nearest the facility, at
    // such a hex the troop can reach.
    VNQCRouteSearch route(g, country);
    route.searchFromNetwork(all[best].col, all[best].row);
    // The first result the troop can reach becomes the start, so the order of the route's results
    // decides. If none can be reached, no order is written.
    for (const HexPoint& node : route.results()) {
        if (rangeA->normalCostAt(node.col, node.row) < 0) continue;
        writeOrder(OrderSupplyLine, node.col, node.row, best + 1, 0, 0);
        return true;
    }
    return false;
}

void VNQCThinkProcActionSupplyLine::commit()
{
    VNQCGame& g = game();
    TroopRecord& t = self();
    // A reference, not a copy as in the other commits: the phase change below has to persist in
    // the troop's order.
    TroopOrder& o = t.order;
    if (o.words[3] == 0) {
        if (t.col != o.words[0] || t.row != o.words[1]) {
            moveAndAct(o.words[0], o.words[1], GoalMoveOutsideZonesClaimed, 0, 0, 0);
            return;
        }
        // Reached only on the start hex, so road laying can begin in the same call that ends the
        // walk. From the next call on, the start hex is no longer consulted.
        o.words[3] = 1;
    }
    const int f = o.words[2] - 1;
    if (f < 0 || f >= static_cast<int>(g.facilities().size())) return;
    const FacilityRecord& facility = g.facility(f);
    // The road is laid only where a way from here reaches the facility's
    // connected area.
    VNQCRouteSearch route(g, country);
    HexPoint next{-1, -1};
    // When no way is found, nothing is done and the order stays as it is, in phase 1.
    if (route.searchToArea({t.col, t.row}, {facility.col, facility.row}, next))
        moveAndAct(facility.col, facility.row, GoalRoad, 0, 0, 0);
}

// ---- Codes 37 and 38: merge ----

bool VNQCThinkProcActionMerge::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || !rangeA || !g.rule(RuleMerge)) return false;
    const int formation = t.formationSize(*type);
    const int members = t.memberCount();
    // Only a troop at half its formation or less seeks a partner: of a formation of 10, 5 members
    // qualify and 6 do not. It must also be below its own full member count.
    if (formation <= 0 || members * 2 > formation || members >= t.fullMemberCount) return false;
    if ((t.victoryMarks & VictoryMarksAny) || t.storedTroopId > 0) return false;
    // Partners that have moved already, the largest combined troop first.
    VNQCMergePartnerSearch partners(g, country, troop, g.moveAllowance(t) * reachFactor, rangeA);
    partners.runFromTroop();
    const int layer = type->layer();
    for (int k = 0; k < partners.resultCount(); ++k) {
        const TroopRef ref = static_cast<TroopRef>(partners.hit(k).extra);
        const int i = troopRefIndex(ref);
        const TroopRecord& o = g.troop(troopRefList(ref), i);
        // For each partner the cheapest usable hex beside it is sought. A partner without one is
        // skipped, and the next in the search's order is tried.
        int bestCost = kNoCost;
        HexPoint work{-1, -1};
        for (int d = 0; d < 6; ++d) {
            HexPoint n{};
            if (hexNeighbour(n, o.col, o.row, d, g.mapWidth(), g.mapHeight()).col < 0) continue;
            const int cost = rangeA->normalCostAt(n.col, n.row);
            if (cost < 0 || cost >= bestCost) continue;
            // Another troop in the same layer blocks the hex. The troop's present hex is exempt,
            // so it can merge from where it stands.
            if (!(n.col == t.col && n.row == t.row) && g.isOtherTroopAt(n.col, n.row, layer, country, troop)) continue;
            // Direction d leads from the partner to the work hex, so (d + 3) % 6 leads back: for d
            // = 4 it is 1. The side is tested from the work hex, toward the partner.
            if (!g.isHexSideOpen(n.col, n.row, (d + 3) % 6)) continue;
            bestCost = cost, work = n;
        }
        if (work.col < 0) continue;
        // No order is written for a merge; the commit reads these members.
        workCol = work.col, workRow = work.row, partnerA = country, partnerB = i;
        return true;
    }
    return false;
}

void VNQCThinkProcActionMerge::commit()
{
    moveAndAct(workCol, workRow, GoalMerge, 0, partnerA, partnerB);
}

// ---- Codes 40 and 41: mines ----

bool VNQCThinkProcActionClearMinesHere::planB()
{
    const TroopRecord& t = self();
    VNQCCommandSession& s = context().session;
    return s.canClearMines(country, troop, t.col, t.row) || s.canSweepNavalMines(country, troop, t.col, t.row);
}

void VNQCThinkProcActionClearMinesHere::commit()
{
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    VNQCCommandSession& s = context().session;
    std::vector<HexPoint> hexes;
    // Land mines come first, and naval mines are tried only when this yields no hex. The first hex
    // collected is the one worked on, from the troop's present position.
    if ((type->abilities & AbilityMineClearing) && s.collectLandMineHexes(hexes, country, t.col, t.row, true) && !hexes.empty()) {
        moveAndAct(t.col, t.row, GoalClearMines, 0, packHexWords(hexes[0].col, hexes[0].row), 0);
        return;
    }
    // Emptied so that nothing left by the land search can be mistaken for a naval mine hex.
    hexes.clear();
    if ((type->abilities & AbilityMineSweeping) && s.collectNavalMineHexes(hexes, country, t.col, t.row, true) && !hexes.empty())
        moveAndAct(t.col, t.row, GoalSweepMines, 0, packHexWords(hexes[0].col, hexes[0].row), 0);
}

bool VNQCThinkProcActionClearMinefield::planA()
{
    VNQCGame& g = game();
    const TroopOrder& o = self().order;
    if (o.kind != OrderMineClearing || !g.isOnMap(o.words[0], o.words[1])) return false;
    // Words 0 and 1 name the mined hex itself, not a place to stand. The mines there must still be
    // of a kind the troop can handle, so the order lapses once they are gone.
    const int kind = g.hexCell(o.words[0], o.words[1]).mineKind;
    const int abilities = selfType()->abilities;
    return ((abilities & AbilityMineClearing) && kind == MinesLand) || ((abilities & AbilityMineSweeping) && kind == MinesSea);
}

bool VNQCThinkProcActionClearMinefield::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const int abilities = selfType()->abilities;
    if (!rangeA || !(abilities & (AbilityMineClearing | AbilityMineSweeping))) return false;
    // Land mine clearing searches as far as the whole fuel, sweeping alone half as far: with fuel
    // 40, 40 against 20. A troop with both abilities uses the larger radius for both kinds.
    const int radius = (abilities & AbilityMineClearing) ? t.fuel : t.fuel / 2;
    VNQCMineClearSiteSearch search(g, country, radius, *rangeA);
    search.landMines = (abilities & AbilityMineClearing) != 0;
    search.navalMines = (abilities & AbilityMineSweeping) != 0;
    search.run(t.col, t.row, radius);
    if (search.resultCount() == 0) return false;
    const HexAreaHit& h = search.hit(0);
    writeOrder(OrderMineClearing, h.col, h.row, h.col, h.row, 0);
    return true;
}

void VNQCThinkProcActionClearMinefield::commit()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const TroopOrder o = t.order;
    // The first pass takes only hexes beside the mines that the session lets the troop move to
    // now. If there is none, the second drops that condition and picks a hex to head for. If both
    // fail, the troop does nothing.
    for (int pass = 0; pass < 2; ++pass) {
        // One above the fuel, so that a hex costing exactly the fuel still qualifies.
        int bestCost = static_cast<int>(t.fuel) + 1;
        HexPoint best{-1, -1};
        for (int d = 0; d < 6; ++d) {
            HexPoint n{};
            if (hexNeighbour(n, o.words[0], o.words[1], d, g.mapWidth(), g.mapHeight()).col < 0) continue;
            if (pass == 0 && !context().session.canMove(country, troop, n.col, n.row)) continue;
            const int cost = rangeA->pathCostAt(n.col, n.row, -1);
            if (cost < 0 || cost >= bestCost || rangeA->isClosedHex(n.col, n.row)) continue;
            bestCost = cost, best = n;
        }
        if (best.col < 0) continue;
        moveAndAct(best.col, best.row, GoalHandleMines, 0, packHexWords(o.words[0], o.words[1]), 0);
        return;
    }
}

// ---- Code 46: demolish ----

bool VNQCThinkProcActionDemolish::planB()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    const VNQCThinkMap* map = g.thinkMap();
    if (!type || !rangeA || !map || !g.rule(RuleBombing) || !mayWorkAsEngineer(*type)) return false;
    const int allowance = g.moveAllowance(t);
    // Mode 0 searches with the troop's attack strength, mode 1 with its member count. Mode 1 is
    // used only when no target of mode 0 has a work hex within this turn's allowance.
    for (int mode = 0; mode < 2; ++mode) {
        VNQCRoadGapSearch gaps(g, country, mode == 0 ? g.attackStrength(t, 0) : t.memberCount(), mode);
        // The target may lie one hex beyond the allowance because the work is done from beside it.
        // With an allowance of 6 the search runs to 7, while the work hex itself may cost at most
        // 6.
        gaps.run(t.col, t.row, allowance + 1);
        for (int k = 0; k < gaps.resultCount(); ++k) {
            const HexAreaHit& target = gaps.hit(k);
            VNQCNearestOpenHexSearch closest(g, *map, *rangeA);
            // With minimum radius 1 and a search radius of 1, only the ring around the target is
            // considered, so the troop does not stand on the hex it demolishes.
            closest.setMinRadius(1);
            closest.run(target.col, target.row, 1);
            if (!closest.best().found()) continue;
            const int cost = rangeA->normalCostAt(closest.best().col, closest.best().row);
            if (cost < 0 || cost > allowance) continue;
            workCol = closest.best().col, workRow = closest.best().row, targetCol = target.col, targetRow = target.row;
            return true;
        }
    }
    return false;
}

void VNQCThinkProcActionDemolish::commit()
{
    moveAndAct(workCol, workRow, GoalDemolish, 0, packHexWords(targetCol, targetRow), -1);
}

// ---- Code 55: temporary base ----

bool VNQCThinkProcActionTemporaryBase::planA()
{
    const TroopOrder& o = self().order;
    // Both conditions can change after the order was given, so the site must still be reachable
    // and the session must still allow a base there.
    return o.kind == OrderTemporaryBase && rangeA && game().isOnMap(o.words[0], o.words[1]) &&
           rangeA->normalCostAt(o.words[0], o.words[1]) >= 0 &&
           context().session.canBuildTemporaryBase(country, troop, o.words[0], o.words[1]);
}

bool VNQCThinkProcActionTemporaryBase::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    const TroopRecord& t = self();
    if (!rangeA || g.engineerAmmunition(t) < kBaseAmmunition) return false;
    VNQCTemporaryBaseSiteSearch sites(context().session, country, troop, *rangeA, false);
    sites.run(t.col, t.row, t.fuel);
    if (sites.resultCount() == 0) return false;
    // The search's first hit is taken. The site is the hex the troop moves to, so words 0 and 1
    // are all that planA and the commit need.
    writeOrder(OrderTemporaryBase, sites.hit(0).col, sites.hit(0).row, 0, 0, 0);
    return true;
}

void VNQCThinkProcActionTemporaryBase::commit()
{
    const TroopOrder o = self().order;
    moveAndAct(o.words[0], o.words[1], GoalTemporaryBase, 0, 0, 0);
}
