/*
 * Gives computer-led troops their area tasks: reaching contested sectors, guarding or haunting
 * facilities, advancing, patrolling at sea, taking firing positions and staying near home. planA
 * tests whether a goal the troop already has still holds, planB searches for a new one, and commit
 * turns it into a move through moveAndAct. The words of the troop's order carry the goal from
 * planning to commit and on to later turns; the advance keeps its goal in its own fields instead.
 * Facilities are stored as index plus one, so the methods of an action must agree on the layout of
 * the words.
 */
#include "game/ai/thinkareacontrol.h"

#include "game/ai/advancereach.h"
#include "game/ai/destinationsearches.h"
#include "game/ai/rangesearches.h"
#include "game/ai/rulesearches.h"
#include "game/ai/sectorscans.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkwarsupport.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/moverange.h"

#include <algorithm>

namespace {
constexpr int kFarRings = 100;
constexpr int kWeakOwnStrength = 10;
constexpr int kPortCategory = TerrainPort;
constexpr int kStrikeProbe = 6;

bool isScout(int code)
{
    return (code >= 7 && code <= 9) || (code >= 16 && code <= 18) || code == 22;
}

// Weak means fewer than ten points of own strength at the hex, or less than twice the other
// side's. Own 9 against nothing is weak; own 12 holds against 6 but not against 7, since 12 < 14.
bool weaklyHeld(const VNQCThinkMap& map, int col, int row, int category)
{
    const int own = map.categoryStrengthAtHex(VNQCThinkMap::SideOwn, col, row, category);
    const int others = map.layerStrengthAtHex(VNQCThinkMap::SideOther, col, row, category);
    return own < kWeakOwnStrength || own < 2 * others;
}

int facilityCount(const VNQCGame& game)
{
    return static_cast<int>(game.facilities().size());
}

}  // namespace

// ---- Code 7: front sector ----

bool VNQCThinkProcActionFrontSector::planA()
{
    // Keeps the sector while the other side is present there and own and allied strength is at
    // most double theirs: 5 against 10 stays contested, 5 against 11 ends the order, and so does a
    // sector the other side has left.
    VNQCGame& g = game();
    const VNQCThinkMap* map = g.thinkMap();
    const TroopOrder& o = self().order;
    if (o.kind != OrderFrontSector || !map) return false;
    const HexPoint s = unpackHexBytes(o.words[2]);
    if (s.col >= map->sectorColumns() || s.row >= map->sectorRows()) return false;
    const int c = selfType()->thinkCategory();
    const int e = map->layerStrength(VNQCThinkMap::SideOther, s.col, s.row, c);
    return e > 0 && 2 * e >= map->categoryStrength(VNQCThinkMap::SideOwnAndAllied, s.col, s.row, c);
}

bool VNQCThinkProcActionFrontSector::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    VNQCThinkMap* map = g.thinkMap();
    const TroopRecord& t = self();
    if (!map || !rangeA || !carriedAirMayAct(g, country, troop)) return false;
    const int c = selfType()->thinkCategory();
    int sx = 0, sy = 0;
    VNQCThinkMap::sectorOfHex(t.col, t.row, sx, sy);
    std::vector<HexPoint> sectors;
    {
        VNQCContestedRingScan contested(g, *map, c);
        contested.run(sx, sy, 0, kFarRings);
        for (int k = 0; k < contested.hits().count(); ++k) sectors.push_back({contested.hits().hit(k).col, contested.hits().hit(k).row});
    }
    // The facility scan replaces an empty contested list only. When contested sectors exist but
    // none can be reached, the plan fails without it.
    if (sectors.empty()) {
        VNQCFacilityShareRingScan share(g, *map, 1, 14);
        share.run(sx, sy, 0, kFarRings);
        for (int k = 0; k < share.hits().count(); ++k) sectors.push_back({share.hits().hit(k).col, share.hits().hit(k).row});
    }
    for (const HexPoint& s : sectors) {
        int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
        map->sectorHexBounds(s.col, s.row, c0, r0, c1, r1);
        VNQCNearestOpenHexSearch closest(g, *map, *rangeA);
        closest.zocAllowed = true;
        if (!closest.runForBox(c0, r0, c1, r1, t.fuel)) continue;
        const SearchBest& b = closest.best();
        // Words 0 and 1 hold the hex for commit, word 2 the sector packed into bytes, which planA
        // unpacks to test the strength again.
        writeOrder(OrderFrontSector, b.col, b.row, packHexBytes(s.col, s.row), 0, 0);
        return true;
    }
    return false;
}

void VNQCThinkProcActionFrontSector::commit()
{
    const TroopOrder o = self().order;
    moveAndAct(o.words[0], o.words[1], GoalMove, 3, 0, 0);
}

// ---- Code 10: guard a weak own facility ----

bool VNQCThinkProcActionGuardFacility::planA()
{
    VNQCGame& g = game();
    const TroopOrder& o = self().order;
    // Word 2 holds the facility index plus one, so a word of 0 gives -1 and fails the range test
    // below.
    const int f = o.words[2] - 1;
    return o.kind == OrderGuardFacility && f >= 0 && f < facilityCount(g) && g.facility(f).owner == country + 1;
}

bool VNQCThinkProcActionGuardFacility::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    const VNQCThinkMap* map = g.thinkMap();
    const TroopRecord& t = self();
    if (!map || !rangeA) return false;
    const int c = selfType()->thinkCategory();
    // The sites within the fuel where the troop can rearm, cheapest first.
    VNQCRearmSiteSearch sites(g, country, troop, t.fuel, rangeA);
    sites.runFromTroop();
    for (int k = 0; k < sites.resultCount(); ++k) {
        const int f = sites.hit(k).extra - 1;
        const FacilityRecord& fac = g.facility(f);
        if (!weaklyHeld(*map, fac.col, fac.row, c)) continue;
        // Only living guards of this troop's category count, and not the troop itself, so its own
        // order does not block it. With policy 1 the limit is three: two others leave room, three
        // do not.
        int guards = 0;
        for (int i : context().work.holders(OrderGuardFacility, f + 1))
            if (i != troop && isThinkTroopAlive(g, country, i) && thinkUnitType(g, g.troop(country, i))->thinkCategory() == c)
                ++guards;
        if (guards >= guardLimit(policy)) continue;
        // 0xFFFF in words 0 and 1 means no hex chosen yet. The plan fixes only the facility, and
        // commit draws the hex around it.
        writeOrder(OrderGuardFacility, 0xFFFF, 0xFFFF, f + 1, 0, 0);
        return true;
    }
    return false;
}

// Makes the guard wander: a drawn hex is kept in the order until the troop stands on it, then a
// new one is drawn. The order is changed through a reference, so the hex is still there for a
// later commit.
void VNQCThinkProcActionGuardFacility::commit()
{
    VNQCGame& g = game();
    TroopRecord& t = self();
    TroopOrder& o = t.order;
    if (t.col == o.words[0] && t.row == o.words[1]) o.words[0] = o.words[1] = 0xFFFF;
    if (o.words[0] == 0xFFFF) {
        int radii[4] = {0, 1, 2, 3};
        for (int i = 0; i < 4; ++i) std::swap(radii[i], radii[g.randomInt(0, 3)]);
        const std::vector<int> hostile = hostileCountriesShuffled(g, country);
        // Leaving here or after the loop keeps 0xFFFF in the order, so a later commit draws again.
        if (hostile.empty()) return;
        const int other = hostile[g.randomInt(0, static_cast<int>(hostile.size()) - 1)];
        const FacilityRecord& fac = g.facility(o.words[2] - 1);
        for (int r : radii) {
            VNQCRandomNearHexSearch closest(g, other, 1, r, *rangeA);
            // The minimum equals the search radius, so only the ring at exactly that distance is
            // looked at.
            closest.setMinRadius(r);
            closest.run(fac.col, fac.row, r);
            if (closest.bestCol() < 0) continue;
            o.words[0] = static_cast<std::uint16_t>(closest.bestCol());
            o.words[1] = static_cast<std::uint16_t>(closest.bestRow());
            break;
        }
        if (o.words[0] == 0xFFFF) return;
    }
    moveAndAct(o.words[0], o.words[1], GoalMove, 3, 0, 0);
}

// ---- Code 13: stay closest a facility ----

bool VNQCThinkProcActionRaidFacility::planA()
{
    VNQCGame& g = game();
    const TroopOrder& o = self().order;
    const int f = o.words[2] - 1;
    if (o.kind != OrderPresenceAtFacility || f < 0 || f >= facilityCount(g)) return false;
    const FacilityRecord& fac = g.facility(f);
    if (fac.hasOwner() && (fac.ownerCountry() == country || g.isAllied(country, fac.ownerCountry()))) return false;
    // Word 3 is the turn in which planB took the order. With policy 1 the limit is 4 + 2 = 6, so
    // an order of turn 10 holds through turn 15 and ends at 16.
    if (g.progress().turn >= o.words[3] + stayLimit(policy)) return false;
    // Equality still passes here, while planB turns down a facility already at the limit: a full
    // group stays together but takes nobody new.
    return countOrderHolders(context(), country, OrderPresenceAtFacility, f + 1) <= crowdingLimit(policy);
}

bool VNQCThinkProcActionRaidFacility::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    const VNQCThinkMap* map = g.thinkMap();
    const TroopRecord& t = self();
    if (!map || !rangeA || !carriedAirMayAct(g, country, troop)) return false;
    const int c = selfType()->thinkCategory();
    // Unowned and other countries' facilities within twice the move.
    VNQCFacilityByOwnerSearch sites(g, country, troop, 2 * g.moveAllowance(t), rangeA);
    sites.acceptNeutralAndForeign();
    sites.runFromTroop();
    std::vector<int> hits;
    for (int k = 0; k < sites.resultCount(); ++k) hits.push_back(sites.hit(k).extra - 1);
    const int n = static_cast<int>(hits.size());
    // A light shuffle: a quarter as many random swaps as hits, at least one. Eight hits get two
    // swaps, so the search order largely stands; with fewer than two hits there is nothing to
    // swap.
    for (int k = 0; k < std::max(1, n / 4) && n > 1; ++k)
        std::swap(hits[g.randomInt(0, n - 1)], hits[g.randomInt(0, n - 1)]);
    // The facility of the present order is passed over, so a troop whose stay has run out moves on
    // to another one. Without such an order, -1 matches no index.
    const int current = self().order.kind == OrderPresenceAtFacility ? self().order.words[2] - 1 : -1;
    for (int f : hits) {
        const FacilityRecord& fac = g.facility(f);
        if (f == current || !weaklyHeld(*map, fac.col, fac.row, c)) continue;
        if (countOrderHolders(context(), country, OrderPresenceAtFacility, f + 1, -1, troop) >= crowdingLimit(policy)) continue;
        // Words 0 and 1 carry no hex, as commit finds a new one each time. The current turn in
        // word 3 starts the stay that planA measures.
        writeOrder(OrderPresenceAtFacility, 0, 0, f + 1, g.progress().turn, 0);
        return true;
    }
    return false;
}

void VNQCThinkProcActionRaidFacility::commit()
{
    VNQCGame& g = game();
    const int f = self().order.words[2] - 1;
    if (f < 0 || f >= facilityCount(g)) return;
    const FacilityRecord& fac = g.facility(f);
    // Near the facility, off it, where the troop stays out of danger and
    // closes on the target's start.
    VNQCAdvanceSafeHexSearch safe(g, country, troop, rangeA);
    safe.excludedCol = fac.col;
    safe.excludedRow = fac.row;
    safe.risingOnly = true;
    safe.runAtFacility(f);
    if (safe.resultCount() == 0) return;
    HexPoint hex{safe.hit(0).col, safe.hit(0).row};
    // The spread search can only replace a hex already found: a scout with no result from the
    // first search has returned above. Without a spread hit it uses the first search's hex.
    if (isScout(selfType()->code)) {
        VNQCSpreadReachHexSearch spread(g, country, troop, *rangeA);
        spread.run(self().col, self().row, g.moveAllowance(self()));
        if (spread.resultCount() > 0) hex = {spread.hit(0).col, spread.hit(0).row};
    }
    moveAndAct(hex.col, hex.row, GoalMoveOutsideZones, 0, 0, 0);
}

// ---- Code 14: advance ----

void VNQCThinkProcActionAdvance::take(HexPoint h, int goal)
{
    // A negative column is a failed search and changes nothing, so callers may pass one on
    // unchecked. After the first success later targets are ignored.
    if (h.col < 0 || found) return;
    found = 1;
    targetCol = h.col;
    targetRow = h.row;
    goalType = goal;
}

// Works down a ladder of rules and stops at the first that sets found. Their order is the
// priority: holding a facility comes before a march, and getting out of a carrier or facility
// comes last, when no other goal was found.
bool VNQCThinkProcActionAdvance::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    const UnitTypeRecord* type = selfType();
    if (!type || !rangeA || !carriedAirMayAct(game(), country, troop)) return false;
    const int enterGoal = game().supplyStock(self()) > 0 ? GoalStore : GoalMoveOutsideZones;
    holdFacilityHere(*type);
    if (!found) makeForFacility(enterGoal);
    if (!found) makeForStart(*type, enterGoal);
    if (!found) takeSafeStep();
    if (!found) leaveShortCarrier(*type);
    if (!found) leaveFacility();
    return found != 0;
}

// 1: a ground troop on a facility it does not own stays on it.
void VNQCThinkProcActionAdvance::holdFacilityHere(const UnitTypeRecord& type)
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    if (type.layer() != kGroundLayer || (t.flags & TroopCarried)) return;
    const FacilityRecord* here = g.facilityAt(t.col, t.row);
    if (here && (!here->hasOwner() || !g.isAllied(country, here->ownerCountry())) && here->owner != country + 1)
        take({t.col, t.row}, GoalMoveOutsideZones);
}

// 2: a facility of a country at war within the reach of range A (the
// troop's fuel), about the nearest.
void VNQCThinkProcActionAdvance::makeForFacility(int goal)
{
    const TroopRecord& t = self();
    VNQCFacilityTargetSearch facilities(game(), country, troop, rangeA);
    facilities.enemyOnly = 1;
    facilities.run(t.col, t.row, t.fuel);
    if (facilities.resultCount() > 0) take({facilities.hit(0).col, facilities.hit(0).row}, goal);
}

// 3: toward the start of the nearest enemy, else peace partner, on a
// range of a thousand points: first through the zones of control, and only
// when that range reaches no start, a second past them.
void VNQCThinkProcActionAdvance::makeForStart(const UnitTypeRecord& type, int goal)
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    for (int attempt = 0; attempt < 2; ++attempt) {
        VNQCAdvanceReach reach(g, country, troop);
        const int chosen = reach.build(attempt == 0);
        if (chosen < 0) continue;
        const VNQCMoveRange& range = reach.range();
        HexPoint toward = g.startPosition(chosen);
        // An interceptor heads for a hex out of the other side's
        // interception, a scout for one away from its own kind, when this
        // turn's move reaches one.
        const int allowance = g.moveAllowance(t);
        if (type.canIntercept(g.masterData())) {
            VNQCUnexposedReachHexSearch unexposed(g, country, troop, range);
            unexposed.run(t.col, t.row, allowance);
            if (unexposed.resultCount() > 0) toward = {unexposed.hit(0).col, unexposed.hit(0).row};
        } else if (isScout(type.code)) {
            VNQCSpreadReachHexSearch spread(g, country, troop, range);
            spread.run(t.col, t.row, allowance);
            if (spread.resultCount() > 0) toward = {spread.hit(0).col, spread.hit(0).row};
        }
        // A start found ends the rule, with a step or without one: the
        // second range is for a troop whose first reaches no start at all.
        take(stepToward(g, country, troop, range, toward.col, toward.row), goal);
        // stepToward can fail with a negative column. Then found stays 0 and planB goes on to rule
        // 4, although this rule is over.
        return;
    }
}

// 4: the next step that keeps out of zones of control and air threats.
void VNQCThinkProcActionAdvance::takeSafeStep()
{
    VNQCAdvanceHexSearch next(game(), country, troop, rangeA);
    next.runFromTroop();
    if (next.resultCount() > 0)
        take(stepToward(game(), country, troop, *rangeA, next.hit(0).col, next.hit(0).row), GoalMoveOutsideZones);
}

// 5: a carried troop whose carrier is running short of fuel gets off:
// paratroops come down beside it, a helicopter flies off to the nearest
// free hex it reaches.
void VNQCThinkProcActionAdvance::leaveShortCarrier(const UnitTypeRecord& type)
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    if (!(t.flags & TroopCarried)) return;
    // Both carrier numbers are stored plus one. A zero list stands for the troop's own country; a
    // zero index gives -1 and is caught by the bounds test.
    const int carrierList = t.carrierList ? t.carrierList - 1 : country;
    const int carrier = t.carrierIndex - 1;
    if (carrier < 0 || carrier >= g.troopCount(carrierList)) return;
    const TroopRecord& c = g.troop(carrierList, carrier);
    // Fuel for two normal moves is enough to stay aboard: at a normal move of 6 a carrier with 12
    // keeps its troop and one with 11 does not.
    if (c.fuel >= 2 * thinkNormalMove(g, c)) return;
    const int layer = type.layer();
    if (layer <= kHighLayer && (type.abilities & AbilityAirborne)) {
        std::vector<HexPoint> down;
        if (g.collectDisembarkHexes(country, troop, c.col, c.row, down) > 0)
            take(down[g.randomInt(0, static_cast<int>(down.size()) - 1)], GoalMoveOutsideZones);
    } else if (layer == kLowLayer) {
        const int points = g.moveAllowance(t);
        VNQCReachHexSearch off(g, *rangeA, points);
        off.setMinRadius(1);
        off.run(c.col, c.row, points);
        if (off.resultCount() > 0) take({off.hit(0).col, off.hit(0).row}, GoalMoveOutsideZones);
    }
}

// 6: a troop inside a facility moves out.
void VNQCThinkProcActionAdvance::leaveFacility()
{
    const TroopRecord& t = self();
    if (!(t.flags & TroopInFacility)) return;
    VNQCReachWithinHexSearch out(game(), *rangeA);
    out.setMinRadius(1);
    out.run(t.col, t.row, t.fuel);
    for (int k = 0; k < out.resultCount() && !found; ++k)
        if (rangeA->isMarked(out.hit(k).col, out.hit(k).row)) take({out.hit(k).col, out.hit(k).row}, GoalMoveOutsideZones);
}

void VNQCThinkProcActionAdvance::commit()
{
    // No order is written for this action, so the goal lives in this object's fields and commit
    // has to run on the object whose planB set them.
    moveAndAct(targetCol, targetRow, goalType, 0, 0, 0);
}

// ---- Code 15: naval patrol ----

bool VNQCThinkProcActionNavalPatrol::planA()
{
    const TroopRecord& t = self();
    return t.order.kind == OrderNavalPatrol && !(t.col == t.order.words[0] && t.row == t.order.words[1]);
}

bool VNQCThinkProcActionNavalPatrol::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    if (!rangeA) return false;
    for (int other : hostileCountriesShuffled(g, country)) {
        std::vector<HexPoint> goals;
        for (int f = 0; f < facilityCount(g); ++f) {
            const FacilityRecord& fac = g.facility(f);
            // Own ports count beside those of the country being looked at, so a patrol may also
            // head home.
            if (!g.isOnMap(fac.col, fac.row) || (fac.owner != other + 1 && fac.owner != country + 1)) continue;
            if (g.terrainRecord(fac.terrainType).category == kPortCategory) goals.push_back({fac.col, fac.row});
        }
        HexPoint step{-1, -1};
        if (!goals.empty()) {
            const HexPoint goal = goals[g.randomInt(0, static_cast<int>(goals.size()) - 1)];
            step = stepToward(g, country, troop, *rangeA, goal.col, goal.row);
        }
        // Without a port, or without a step toward the drawn one, the patrol aims near the other
        // country's start: a hex found within 10 of the troop, then a random one within 3 of that
        // hex. If this fails as well, the next country is tried.
        if (step.col < 0) {
            const TroopRecord& t = self();
            VNQCNearestToStartHexSearch closest(g, other, 1, *rangeA);
            closest.run(t.col, t.row, 10);
            if (closest.chosenCol() >= 0) {
                VNQCRandomReachHexSearch around(g, *rangeA);
                around.run(closest.chosenCol(), closest.chosenRow(), 3);
                step = {around.chosenCol(), around.chosenRow()};
            }
        }
        if (step.col < 0) continue;
        writeOrder(OrderNavalPatrol, step.col, step.row, step.col, step.row, 0);
        return true;
    }
    return false;
}

void VNQCThinkProcActionNavalPatrol::commit()
{
    const TroopOrder o = self().order;
    moveAndAct(o.words[0], o.words[1], GoalMoveOutsideZones, 3, 0, 0);
}

// ---- Code 48: firing position ----

bool VNQCThinkProcActionStrikePosition::isTargetFacility(int f)
{
    VNQCGame& g = game();
    if (f < 0 || f >= facilityCount(g)) return false;
    const FacilityRecord& fac = g.facility(f);
    if (!fac.hasOwner() || fac.ownerCountry() == country) return false;
    const int owner = fac.ownerCountry();
    // A peace partner's facility is a target only where its hex does not belong to that partner.
    return g.isEnemy(country, owner) || (g.isAtPeace(country, owner) && !g.isHexOfCountry(owner, fac.col, fac.row));
}

bool VNQCThinkProcActionStrikePosition::planA()
{
    TroopRecord& t = self();
    TroopOrder& o = t.order;
    if (o.kind != OrderStrikePosition || !isTargetFacility(o.words[2] - 1)) return false;
    if (t.col != o.words[0] || t.row != o.words[1]) return true;
    // Each check on the position adds one to word 4, so calling this test has a side effect.
    // Starting at 0, the word passes at 0, 1, 2 and 3 and fails at 4, which allows four checks.
    if (o.words[4] > kStayTurns) return false;
    ++o.words[4];
    return true;
}

bool VNQCThinkProcActionStrikePosition::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || !rangeC()) return false;
    if ((type->code == CodeCarrier || type->code == CodeHelicopterCarrier) && !(t.flags & TroopCarriesCargo)) return false;
    std::vector<int> targets;
    for (int f = 0; f < facilityCount(g); ++f) {
        if (!isTargetFacility(f) || !g.isOnMap(g.facility(f).col, g.facility(f).row)) continue;
        VNQCFirstReachableHexProbe probe(g, *rangeC());
        probe.run(g.facility(f).col, g.facility(f).row, kStrikeProbe);
        if (probe.foundCol() >= 0) targets.push_back(f);
    }
    // With no target in reach the troop stands by near its own capital.
    if (targets.empty()) {
        // planA rejects a facility the country owns itself, so such a stand-by order lasts only
        // until the next check, and targets are then looked for again.
        const HexPoint capital = g.ownCapitalPosition(country);
        if (const FacilityRecord* own = capital.col >= 0 ? g.facilityAt(capital.col, capital.row) : nullptr)
            targets.push_back(static_cast<int>(own - g.facilities().data()));
    }
    if (targets.empty()) return false;
    const int f = targets[g.randomInt(0, static_cast<int>(targets.size()) - 1)];
    const FacilityRecord& fac = g.facility(f);
    VNQCFirstReachableHexProbe probe(g, *rangeC());
    // The probe is repeated with the fuel as radius, because the capital was not probed above and
    // may lie farther from a reachable hex than kStrikeProbe.
    probe.run(fac.col, fac.row, t.fuel);
    if (probe.foundCol() < 0) return false;
    // The rings lie around the reachable hex, not the facility. Distances 3 to 6 are tried first
    // and 1 to 2 only when those are empty, so the probe hex itself is not chosen.
    for (const auto& [minR, r] : {std::pair{3, 6}, std::pair{1, 2}}) {
        VNQCReachWithinHexSearch around(g, *rangeC());
        around.setMinRadius(minR);
        around.run(probe.foundCol(), probe.foundRow(), r);
        if (around.resultCount() == 0) continue;
        const HexAreaHit& h = around.hit(g.randomInt(0, around.resultCount() - 1));
        writeOrder(OrderStrikePosition, h.col, h.row, f + 1, packHexBytes(h.col, h.row), 0);
        return true;
    }
    return false;
}

void VNQCThinkProcActionStrikePosition::commit()
{
    const TroopOrder o = self().order;
    moveAndAct(o.words[0], o.words[1], GoalMoveOutsideZones, 3, 0, 0);
}

// ---- Code 49: home guard ----

void VNQCThinkProcActionHomeGuard::commit()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const HexPoint home = g.startPosition(country);
    if (!g.isOnMap(home.col, home.row) || !rangeA) return;
    // Without stacking the guard keeps the capital's neighbours free while
    // new troops may still appear there.
    int minRadius = 0;
    if (!g.rule(RuleStacking)) {
        minRadius = 1;
        if (g.rule(RuleProduction) && g.rule(RuleCapitalSideProduction)) {
            const CountryRecord& r = g.country(country);
            // The ring is 2 while production beside the capital can still go on, else 1. With the
            // limit rule on, a count of 4 against a limit of 5 gives 2, and 5 against 5 gives 1;
            // with the rule off it is 2 throughout.
            minRadius = !g.rule(RuleProductionLimit) || r.productionCount < r.productionLimit ? 2 : 1;
        }
    }
    VNQCClosestReachHexSearch closest(g, country, troop, *rangeA);
    closest.setMinRadius(minRadius);
    // The move allowance is used as a radius around the home hex, not around the troop. A guard
    // with no hit stays where it is.
    closest.run(home.col, home.row, g.moveAllowance(t));
    if (closest.bestCol() < 0) return;
    moveAndAct(closest.bestCol(), closest.bestRow(), GoalMove, 2, 0, 0);
}

// ---- Code 54: goal hex ----

bool VNQCThinkProcActionGoalHex::planA()
{
    const TroopRecord& t = self();
    if (!(t.victoryMarks & VictoryMarkTransport) || !rangeA || !game().isOnMap(t.goalCol, t.goalRow)) return false;
    return rangeA->isMarked(t.goalCol, t.goalRow) && isReachableThisTurn(t.goalCol, t.goalRow);
}

void VNQCThinkProcActionGoalHex::commit()
{
    layerMask = 0x0E;
    moveAndAct(self().goalCol, self().goalRow, GoalMove, 0, 0, 0);
}
