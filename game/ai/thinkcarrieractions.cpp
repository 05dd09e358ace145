/*
 * Runs the turns of own troops whose work depends on another own troop: a carrier that fetches
 * infantry and lands it near a facility to be taken, and escorts and followers that keep near a
 * partner. One planning step tests whether the order in hand still fits its partner, the other
 * looks for a new partner and writes the order, and the commit step reads that order back and
 * moves. The link between the two troops lives in the order words: word 2 holds the partner's or
 * carrier's index, word 3 the waiting turn or the set-down mark, and word 4 a facility index plus
 * one. Commits therefore need a written order and test again that the partner is alive.
 */
#include "game/ai/thinkcarrieractions.h"

#include "game/ai/destinationsearches.h"
#include "game/ai/rangesearches.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkobjective.h"
#include "game/ai/thinkoccupation.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/moverange.h"

#include <algorithm>

namespace {

constexpr int kMarchOnFacility = OrderMarchOnFacility;
constexpr int kOwnStrengthHeld = 20;

// Stricter than hasOccupationBit: the unit code must be infantry as well. New passengers and
// escorted troops are chosen with this test, while a passenger already ordered, or adopted from
// the cargo, needs the ability alone.
bool isOccupyingInfantry(VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = thinkUnitType(game, t);
    return type && type->code == CodeInfantry && (type->abilities & AbilityOccupation);
}

bool hasOccupationBit(VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = thinkUnitType(game, t);
    return type && (type->abilities & AbilityOccupation);
}

// The first hex, ring by ring around the centre, where the carrier may stop
// and that it reaches on its range.
HexPoint carrierStopNear(VNQCGame& game, int country, int carrier, const VNQCMoveRange& range, int col, int row,
                         int minRadius, int radius)
{
    const TroopRecord& c = game.troop(country, carrier);
    HexPoint found{-1, -1};
    VNQCHexAreaWalker walker(game);
    walker.setMinRadius(minRadius);
    walker.walk(col, row, radius, [&](int x, int y) {
        // The visitor returns nothing and so cannot end the walk; once a hex is found, the
        // remaining hexes fall through here and the first one stays.
        if (found.col >= 0) return;
        if (range.normalCostAt(x, y) < 0) return;
        // The carrier's own hex skips the stopping test, since it already stands there.
        if (!(x == c.col && y == c.row) && !game.carrierCanStopAt(c, country, x, y, false)) return;
        found = {x, y};
    });
    return found;
}

// The base search with its hits left in the order found: only the first
// the carrier reaches is wanted, and a whole sort of a wide walk is dear.
class PassengerBaseSearch : public VNQCBaseReachSearch {
public:
    using VNQCBaseReachSearch::VNQCBaseReachSearch;

protected:
    void result() override {}
};

// Where the carrier meets the passenger or sets it down next to a target:
// of the hexes around the target that the passenger reaches on its fuel
// and where the carrier's unit type can be based, the cheapest for the
// passenger that the carrier's range reaches (or the carrier's own hex).
// A passenger whose fuel reaches no such hex is met on the first hex by
// the target, ring by ring, where the carrier may stop.
HexPoint baseWithinPassengerReach(VNQCGame& game, int country, int carrier, const UnitTypeRecord& carrierType,
                                  const VNQCMoveRange& range, int passenger, int col, int row, int minRadius, int reach)
{
    const TroopRecord& c = game.troop(country, carrier);
    const int fuel = game.troop(country, passenger).fuel;
    PassengerBaseSearch bases(game, country, passenger, col, row, fuel, carrierType);
    bases.setMinRadius(minRadius);
    bases.runAt(col, row, fuel);
    // The carrier's own hex counts even if its range does not mark it, so a carrier already in
    // place is not sent elsewhere.
    const int first = bases.firstByValueThat([&](const HexAreaHit& hit) {
        return (hit.col == c.col && hit.row == c.row) || range.isMarked(hit.col, hit.row);
    });
    if (first >= 0) return {bases.hit(first).col, bases.hit(first).row};
    // Suitable hexes exist but the carrier reaches none of them, so the result is (-1, -1) and not
    // the ring search, which is kept for a passenger that has no such hex at all. On this result
    // setDown heads for the target itself and pickUp ends its turn.
    if (bases.resultCount() > 0) return {-1, -1};
    return carrierStopNear(game, country, carrier, range, col, row, minRadius, reach);
}

}  // namespace

// ---- Codes 4 and 5: carry an occupying infantry troop ----

int VNQCThinkProcActionCarryInfantry::passenger()
{
    return self().order.kind == OrderCarryPassenger ? self().order.words[2] : -1;
}

// The order stays valid while the passenger lives and can occupy, whether it is still waiting or
// already aboard; commit tells the two cases apart.
bool VNQCThinkProcActionCarryInfantry::planA()
{
    const int p = passenger();
    return p >= 0 && isThinkTroopAlive(game(), country, p) && hasOccupationBit(game(), game().troop(country, p));
}

// Infantry already in the cargo is taken before any search of the map. Otherwise the living,
// uncarried infantry with the lowest range cost wins, and a carrier whose own type can occupy
// takes no passenger.
bool VNQCThinkProcActionCarryInfantry::planB()
{
    VNQCGame& g = game();
    TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || (type->abilities & AbilityOccupation) || !rangeA) return false;
    if (t.flags & TroopCarriesCargo) {
        int chosen = -1;
        g.walkCargo(t, country, 0, [&](int list, int index, int) {
            if (list != country || !isOccupyingInfantry(g, g.troop(list, index))) return false;
            chosen = index;
            return true;
        });
        if (chosen >= 0) {
            writeOrder(OrderCarryPassenger, 0, 0, chosen, 0, 0);
            return true;
        }
    }
    int best = -1, bestCost = 0;
    for (int i = 0; i < g.troopCount(country); ++i) {
        if (i == troop || !isThinkTroopAlive(g, country, i)) continue;
        const TroopRecord& o = g.troop(country, i);
        if (!isOccupyingInfantry(g, o) || g.carriesTroop(t, country, i, country, false)) continue;
        if (!g.isOnMap(o.col, o.row) || findCarrierFor(context(), country, i) != 0) continue;
        const int cost = rangeA->normalCostAt(o.col, o.row);
        // A negative cost means the hex is outside the range. An equal cost does not replace the
        // choice, so with costs 7, 4 and 4 at indices 2, 5 and 9 troop 5 is taken.
        if (cost < 0 || (best >= 0 && cost >= bestCost)) continue;
        best = i;
        bestCost = cost;
    }
    if (best < 0) return false;
    writeOrder(OrderCarryPassenger, 0, 0, best, 0, 0);
    return true;
}

// Decides whether the carrier can afford to land at this hex: either the facility will refuel it
// once taken, or it keeps enough fuel to go on to a service facility. It uses selfType and rangeA
// unchecked, which commit has tested before the call gets here.
bool VNQCThinkProcActionCarryInfantry::acceptsDrop(int facility, int col, int row)
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const FacilityRecord& fac = g.facility(facility);
    const int mobility = selfType()->mobilityClass();
    // An unowned facility refuels the carrier once the passenger has taken
    // it, so its type's service alone counts.
    if (!fac.hasOwner() && fac.isUsable() && fac.typeRefuels(g, mobility)) return true;
    const int cost = rangeA->normalCostAt(col, row);
    const int left = static_cast<int>(t.fuel) - cost;
    // More than half the tank must remain after the flight to the hex. With a capacity of 80 and
    // 60 in the tank, a cost of 15 leaves 45 and passes, while a cost of 20 leaves exactly 40 and
    // is refused.
    if (cost < 0 || left <= thinkFuelCapacity(g, t) / 2) return false;
    // A fresh range starts at the landing hex with the fuel left there, because rangeA is measured
    // from the carrier's present position and would overstate what it can still reach.
    VNQCMoveRange back(g, country, troop);
    back.setMovementPoints(left);
    back.setSecondPass(true);
    back.addStartHex(col, row, false);
    back.compute();
    return findServiceFacility(g, country, troop, back, left, false) >= 0;
}

// Takes the first facility, nearest first, with a landing hex that suits both troops and that
// acceptsDrop allows. On success it also writes the passenger's ride order; on failure col, row
// and the order stay as they were.
bool VNQCThinkProcActionCarryInfantry::landingTarget(int p, int& col, int& row)
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const int fuel = g.troop(country, p).fuel;
    // A range step costs at least 1, so a carrier whose range starts where
    // it stands lands nowhere farther than its points from itself, and the
    // landing lies within the passenger's fuel of the facility: farther
    // facilities (the list is nearest first) need no range of their own.
    const bool fromOwnHex = rangeA->normalCostAt(t.col, t.row) == 0;
    // With 30 movement points and 12 fuel in the passenger, facilities more than 42 away are cut
    // off. The break below relies on the list being sorted by distance.
    const int farthest = rangeA->movementPoints() + fuel;
    std::vector<HexAreaHit> candidates;
    listTargetFacilities(candidates);
    for (const HexAreaHit& candidate : candidates) {
        if (fromOwnHex && candidate.value > farthest) break;
        // The passenger's walk from the facility: its cost at a hex is the
        // passenger's way there.
        VNQCMoveRange walk(g, country, p);
        walk.addStartHex(candidate.col, candidate.row, false);
        walk.setMovementPoints(fuel);
        walk.setSecondPass(true);
        walk.compute();
        VNQCRendezvousHexSearch landing(g, country, troop, country, p, *rangeA, walk);
        // Without the stacking rule the facility's own hex is left out and the search starts one
        // ring away.
        if (!g.rule(RuleStacking)) landing.setMinRadius(1);
        landing.run(candidate.col, candidate.row, fuel);
        if (landing.bestCol() < 0 || !acceptsDrop(candidate.extra, landing.bestCol(), landing.bestRow())) continue;
        // Storing the facility in the passenger's order lets setDown steer for the same one on
        // later turns without searching again.
        setRideOrder(p, candidate.extra);
        col = candidate.col;
        row = candidate.row;
        return true;
    }
    return false;
}

void VNQCThinkProcActionCarryInfantry::commit()
{
    VNQCGame& g = game();
    TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || !rangeA) return;
    int gc = -1, gr = -1;
    // A transport goal within range goes first and uses up this commit; the passenger's order is
    // kept for a later turn.
    if (g.findTransportGoal(t, gc, gr, country) && g.isOnMap(gc, gr) && rangeA->normalCostAt(gc, gr) >= 0) {
        layerMask = 0x1E | (type->layer() <= kAirLayerLast ? 0x01 : 0) | (type->layer() < kGroundLayer ? 0x20 : 0);
        moveAndAct(gc, gr, GoalMove, 0, 0, 0);
        return;
    }
    int p = passenger();
    if (p < 0 || !isThinkTroopAlive(g, country, p)) return;
    // Something is aboard, but not the passenger the order names. An occupying troop in the cargo
    // then replaces it, so the carrier delivers what it holds before fetching anyone else.
    if ((t.flags & TroopCarriesCargo) && !g.carriesTroop(t, country, p, country, false)) p = adoptPassengerAboard(p);
    const TroopRecord& pt = g.troop(country, p);
    // At least 1, so that the ring search still covers the neighbouring hexes when the passenger
    // has no movement left.
    const int reach = std::max(1, g.moveAllowance(pt));
    // A carrier on the ground layer, or any carrier when the stacking rule is off, must stop
    // beside the target hex and not on it.
    const int minRadius = type->layer() == kGroundLayer || !g.rule(RuleStacking) ? 1 : 0;
    if (g.carriesTroop(t, country, p, country, false)) setDown(p, minRadius, reach);
    else pickUp(p, minRadius, reach);
}

// Replaces the whole order of the passenger, so its former task is lost. The facility is stored
// plus one, which leaves 0 to mean none: facility 7 becomes 8, and -1 leaves the word at 0. The
// old order is copied first because orderChanged is given both.
void VNQCThinkProcActionCarryInfantry::setRideOrder(int p, int facility)
{
    TroopRecord& rider = game().troop(country, p);
    const TroopOrder before = rider.order;
    rider.order = TroopOrder{};
    rider.order.kind = OrderRideToFacility;
    rider.order.words[2] = static_cast<std::uint16_t>(troop);
    if (facility >= 0) rider.order.words[4] = static_cast<std::uint16_t>(facility + 1);
    context().work.orderChanged(p, before, rider.order);
}

// Rewrites both orders so that carrier and passenger name each other. The ride order gets no
// facility, so setDown has to search for one. With no occupying troop aboard, p comes back and
// nothing changes.
int VNQCThinkProcActionCarryInfantry::adoptPassengerAboard(int p)
{
    VNQCGame& g = game();
    int aboard = -1;
    g.walkCargo(self(), country, 0, [&](int list, int index, int) {
        if (list != country || !hasOccupationBit(g, g.troop(list, index))) return false;
        aboard = index;
        return true;
    });
    if (aboard < 0) return p;
    setRideOrder(aboard, -1);
    writeOrder(OrderCarryPassenger, 0, 0, aboard, 0, 0);
    return aboard;
}

void VNQCThinkProcActionCarryInfantry::setDown(int p, int minRadius, int reach)
{
    // Carry: toward the facility the passenger rides to, or one the
    // landing search finds; set down where it can reach it.
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const TroopRecord& pt = g.troop(country, p);
    int tc = -1, tr = -1;
    // Undoes the plus one of setRideOrder: a stored 8 gives facility 7, and a stored 0 gives -1,
    // which leads to the landing search.
    const int f = pt.order.kind == OrderRideToFacility ? pt.order.words[4] - 1 : -1;
    if (f >= 0 && f < static_cast<int>(g.facilities().size())) {
        const FacilityRecord& fac = g.facility(f);
        // The facility may have changed hands during the ride. It stays the target only while it
        // is unowned or an enemy's; otherwise tc stays -1 and landingTarget picks another.
        if (!fac.hasOwner() || g.isEnemy(country, fac.ownerCountry())) tc = fac.col, tr = fac.row;
    }
    if (tc < 0 && !landingTarget(p, tc, tr)) return;
    HexPoint drop = baseWithinPassengerReach(g, country, troop, *selfType(), *rangeA, p, tc, tr, minRadius, reach);
    if (drop.col < 0) drop = {tc, tr};
    if (t.col != drop.col || t.row != drop.row) moveAndAct(drop.col, drop.row, GoalMove, 0, 0, 0);
    // The move can end short of the drop hex. The position is read again through the reference,
    // and the passenger stays aboard until a later turn brings the carrier there.
    if (t.col != drop.col || t.row != drop.row) return;
    TroopRecord& rider = g.troop(country, p);
    if (rider.order.kind == OrderRideToFacility) rider.order.words[3] = 1;
    // Set down: the passenger leaves toward its facility.
    moveThinkTroop(context(), country, p, policy, tc, tr, GoalOccupy);
}

void VNQCThinkProcActionCarryInfantry::pickUp(int p, int minRadius, int reach)
{
    // Pick up: for a passenger bound for its objective, where the delivery
    // estimate meets it on the quickest way there; otherwise a hex closest
    // the passenger where the carrier may stop.
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const TroopRecord& pt = g.troop(country, p);
    HexPoint meet{-1, -1};
    // The objective is stored plus one, so 0 becomes -1 and skips the estimate, as does an index
    // beyond the facility list.
    if (const int objective = pt.objective - 1; objective >= 0 && objective < static_cast<int>(g.facilities().size())) {
        const auto passengerRange = rangeFor(g, country, p, pt.fuel);
        VNQCTransportEstimate delivery(g, country, troop, country, p, objective, *rangeA, *passengerRange);
        delivery.run();
        meet = {delivery.pickupCol, delivery.pickupRow};
    }
    if (meet.col < 0)
        meet = baseWithinPassengerReach(g, country, troop, *selfType(), *rangeA, p, pt.col, pt.row, minRadius, reach);
    if (meet.col < 0) return;
    if (t.col != meet.col || t.row != meet.row) moveAndAct(meet.col, meet.row, GoalMove, 0, 0, 0);
    // Waiting is counted only once the carrier stands on the meeting hex; turns spent on the way
    // do not bring giveUpAfterWaiting closer.
    if (t.col != meet.col || t.row != meet.row) return;
    moveThinkTroop(context(), country, p, policy, t.col, t.row, GoalBoard, country, troop);
    if (g.carriesTroop(self(), country, p, country, false)) {
        // The passenger is aboard, so the waiting clock in word 3 goes back to 0 and a later
        // pick-up starts counting afresh.
        self().order.words[3] = 0;
        const TroopRecord& rider = g.troop(country, p);
        // Aboard, the passenger rides until it is set down.
        if (rider.order.kind != OrderRideToFacility || rider.order.words[2] != troop) setRideOrder(p, -1);
        return;
    }
    giveUpAfterWaiting(p);
}

// Ends the carrier's order when the passenger has not boarded within kPickUpWaitTurns. Word 3
// keeps the turn the wait began, with 0 for not begun, and that first turn counts as one: a wait
// begun on turn 10 counts 3 on turn 12.
void VNQCThinkProcActionCarryInfantry::giveUpAfterWaiting(int p)
{
    VNQCGame& g = game();
    TroopOrder& o = self().order;
    const int turn = g.progress().turn;
    if (o.words[3] == 0) o.words[3] = static_cast<std::uint16_t>(turn);
    if (turn - o.words[3] + 1 < kPickUpWaitTurns) return;
    TroopRecord& rider = g.troop(country, p);
    // The passenger's order is cleared only if it is a ride with this very carrier; any other task
    // it has taken up meanwhile is left alone.
    if (rider.order.kind == OrderRideToFacility && rider.order.words[2] == troop) {
        const TroopOrder before = rider.order;
        rider.order = TroopOrder{};
        context().work.orderChanged(p, before, rider.order);
    }
    clearOrder();
}

// ---- Code 6: escort an occupying infantry troop ----

bool VNQCThinkProcActionEscortInfantry::isEscortable(int i)
{
    // Infantry that goes off to refuel or replenish fails this test, so planA then lets the escort
    // order lapse. The occupation ability is not asked for here; planB adds it when choosing.
    VNQCGame& g = game();
    if (!isThinkTroopAlive(g, country, i)) return false;
    const TroopRecord& o = g.troop(country, i);
    const UnitTypeRecord* type = thinkUnitType(g, o);
    return type && type->code == CodeInfantry && o.order.kind != OrderRefuelAtFacility && o.order.kind != OrderReplenish;
}

bool VNQCThinkProcActionEscortInfantry::planA()
{
    const TroopOrder& o = self().order;
    return o.kind == OrderEscortInfantry && isEscortable(o.words[2]);
}

bool VNQCThinkProcActionEscortInfantry::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || !rangeA) return false;
    // The search is bounded by the fuel and by three normal moves, whichever is less. With 50 fuel
    // and a move of 8 the limit is 24, and since the cost must be below it, 23 is accepted and 24
    // is not.
    const int limit = std::min<int>(t.fuel, 3 * std::max(1, packNormalMove(*type, t.pack)));
    int best = -1, bestCost = limit;
    for (int i = 0; i < g.troopCount(country); ++i) {
        if (i == troop || !isEscortable(i)) continue;
        const TroopRecord& o = g.troop(country, i);
        if (!isOccupyingInfantry(g, o) || g.carriesTroop(t, country, i, country, false)) continue;
        // One escort of each unit code per infantry troop: a second of the same code looks
        // elsewhere, while one of another code may still join.
        if (countOrderHolders(context(), country, OrderEscortInfantry, i, type->code) > 0) continue;
        if (!g.isOnMap(o.col, o.row)) continue;
        const int cost = rangeA->normalCostAt(o.col, o.row);
        if (cost < 0 || cost >= bestCost) continue;
        best = i;
        bestCost = cost;
    }
    if (best < 0) return false;
    writeOrder(OrderEscortInfantry, 0, 0, best, 0, 0);
    return true;
}

void VNQCThinkProcActionEscortInfantry::commit()
{
    VNQCGame& g = game();
    // An escort fights what it meets on the way before it follows.
    if (const ThinkAttackChoice choice = findAttack(); choice.found()) {
        executeAttack(choice.list, choice.index, choice.col, choice.row, choice.slot);
        return;
    }
    const int p = self().order.words[2];
    if (!isThinkTroopAlive(g, country, p)) return;
    const TroopRecord& pt = g.troop(country, p);
    if (pt.flags & TroopCarried) {
        // Carrier index and list are both stored plus one, and a list of 0 stands for the own
        // country. The escort boards only an own carrier that can load it and lies within its
        // range; otherwise it stays where it is this turn.
        const int carrier = pt.carrierIndex - 1;
        const int list = pt.carrierList ? pt.carrierList - 1 : country;
        if (list == country && carrier >= 0 && carrier < g.troopCount(list)) {
            const TroopRecord& c = g.troop(list, carrier);
            if (g.canLoadTroop(country, troop, list, carrier, -1, -1, false) && rangeA->isMarked(c.col, c.row))
                moveAndAct(c.col, c.row, GoalBoard, 0, country, carrier);
        }
        return;
    }
    HexPoint target{pt.col, pt.row};
    if (pt.order.kind != kMarchOnFacility) {
        const VNQCThinkMap* map = g.thinkMap();
        const int c = selfType()->thinkCategory();
        if (map) {
            const int own = map->categoryStrengthAtHex(VNQCThinkMap::SideOwn, pt.col, pt.row, c);
            const int others = map->layerStrengthAtHex(VNQCThinkMap::SideOther, pt.col, pt.row, c);
            // The escort is done when its own category is strong enough at the infantry's hex,
            // both in itself and at twice the others' strength: 20 against 10 ends the task, 20
            // against 11 does not. Infantry marching on a facility is never left on this ground.
            if (own >= kOwnStrengthHeld && own >= 2 * others) {
                finished = 1;
                return;
            }
        }
    } else if (pt.flags & TroopActed) {
        // Marching infantry that has already acted is met at the hex its order names, not at the
        // one it stands on now.
        target = {pt.order.words[0], pt.order.words[1]};
    }
    const TroopRecord& t = self();
    const int move = g.moveAllowance(t);
    // An escort inside a facility and less than one move from its target aims for the closest hex
    // it can reach there. If the search finds none, the target stays as it was.
    if ((t.flags & TroopInFacility) && hexDistance({t.col, t.row}, target) < move) {
        VNQCClosestReachHexSearch closest(g, country, troop, *rangeA);
        closest.run(target.col, target.row, move);
        if (closest.bestCol() >= 0) target = {closest.bestCol(), closest.bestRow()};
    }
    moveAndAct(target.col, target.row, GoalMove, 0, 0, 0);
}

// ---- Codes 16-20: escorts and followers ----

void VNQCThinkProcActionJoinPartner::commit()
{
    VNQCGame& g = game();
    const int p = self().order.words[2];
    if (!isThinkTroopAlive(g, country, p)) return;
    const TroopRecord& partner = g.troop(country, p);
    if (!g.isOnMap(partner.col, partner.row)) return;
    moveAndAct(partner.col, partner.row, GoalMove, 3, 0, 0);
}

// Shared choice of the cheapest partner for the order kind given. isCandidate decides who
// qualifies and is asked last, just for troops that would beat the best so far; equal costs keep
// the lower index.
bool VNQCThinkProcActionJoinPartner::planCheapest(std::uint8_t kind)
{
    VNQCGame& g = game();
    if (!rangeA) return false;
    int best = -1, bestCost = 0;
    for (int i = 0; i < g.troopCount(country); ++i) {
        if (i == troop || !isThinkTroopAlive(g, country, i)) continue;
        const TroopRecord& o = g.troop(country, i);
        if (!g.isOnMap(o.col, o.row)) continue;
        // The cost first: on a large map most troops lie beyond the range,
        // and the candidate test counts the orders already held.
        const int cost = rangeA->normalCostAt(o.col, o.row);
        if (cost < 0 || (best >= 0 && cost >= bestCost) || !isCandidate(i)) continue;
        best = i;
        bestCost = cost;
    }
    if (best < 0) return false;
    writeOrder(kind, 0, 0, best, 0, 0);
    return true;
}

// Carriers and helicopter carriers qualify loaded or empty, landing and transport ships only with
// cargo. planA asks the same question, so the escort of a transport ship ends once it has
// unloaded.
bool VNQCThinkProcActionEscortShip::needsEscort(VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = thinkUnitType(game, t);
    if (!type) return false;
    if (type->code == CodeCarrier || type->code == CodeHelicopterCarrier) return true;
    return (type->code == CodeLandingShip || type->code == CodeTransportShip) && (t.flags & TroopCarriesCargo);
}

bool VNQCThinkProcActionEscortShip::planA()
{
    const TroopOrder& o = self().order;
    return o.kind == OrderEscortShip && isThinkTroopAlive(game(), country, o.words[2]) &&
           needsEscort(game(), game().troop(country, o.words[2]));
}

bool VNQCThinkProcActionEscortShip::isCandidate(int i)
{
    return needsEscort(game(), game().troop(country, i)) &&
           countOrderHolders(context(), country, OrderEscortShip, i, selfType()->code) == 0;
}

// Goes by exclusion: a loaded troop on an air layer counts as a transport unless its code is one
// of the fighter or attack helicopter codes. A new combat aircraft code that can carry cargo would
// have to be added here.
bool VNQCThinkProcActionEscortAirTransport::isLoadedAirTransport(VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = thinkUnitType(game, t);
    if (!type || !(t.flags & TroopCarriesCargo) || type->layer() > kAirLayerLast) return false;
    const int code = type->code;
    return code != CodeInterceptor && code != CodeFighter && code != CodeFighterAttacker && code != CodeAttackHelicopter;
}

bool VNQCThinkProcActionEscortAirTransport::planA()
{
    const TroopOrder& o = self().order;
    return o.kind == OrderEscortAirTransport && isThinkTroopAlive(game(), country, o.words[2]) &&
           isLoadedAirTransport(game(), game().troop(country, o.words[2]));
}

bool VNQCThinkProcActionEscortAirTransport::isCandidate(int i)
{
    VNQCGame& g = game();
    const TroopRecord& o = g.troop(country, i);
    if (!isLoadedAirTransport(g, o)) return false;
    constexpr int kHelicopterClass = 2;
    const UnitTypeRecord* otype = thinkUnitType(g, o);
    // A helicopter escorts other helicopters only, while escorts of other mobility classes may
    // take either kind.
    if (selfType()->mobilityClass() == kHelicopterClass && otype->mobilityClass() != kHelicopterClass) return false;
    return countOrderHolders(context(), country, OrderEscortAirTransport, i, selfType()->code) == 0;
}

bool VNQCThinkProcActionAccompany::kindFilter(int code) const
{
    switch (leaders_) {
    case LeadersFighters:
        return code == CodeInterceptor || code == CodeFighter || code == CodeFighterAttacker || code == CodeVtol;
    case LeadersTanks: return code == CodeMainTank || code == CodeTankDestroyer;
    // Takes the whole span of codes including both ends, so the warship codes must stay contiguous
    // in their numbering.
    case LeadersWarships: return code >= CodeWarshipFirst && code <= CodeWarshipLast;
    default: return false;
    }
}

// A troop being carried does not start following fighters; for tank and warship leaders being
// carried is no bar.
bool VNQCThinkProcActionAccompany::moverEligible()
{
    return leaders_ != LeadersFighters || !(self().flags & TroopCarried);
}

bool VNQCThinkProcActionAccompany::planA()
{
    VNQCGame& g = game();
    const TroopOrder& o = self().order;
    if (o.kind != OrderAccompanyLeader || !isThinkTroopAlive(g, country, o.words[2])) return false;
    const UnitTypeRecord* leader = thinkUnitType(g, g.troop(country, o.words[2]));
    // This troop already holds the order and is in the count, hence at most the limit, while
    // isCandidate counts the other followers and asks for fewer. With a limit of 3, a third
    // follower may join when two are there and keeps its place afterwards. A plain less-than here
    // would drop it again.
    return leader && kindFilter(leader->code) &&
           countOrderHolders(context(), country, OrderAccompanyLeader, o.words[2]) <= kFollowerLimit;
}

bool VNQCThinkProcActionAccompany::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    return moverEligible() && planCheapest(OrderAccompanyLeader);
}

bool VNQCThinkProcActionAccompany::isCandidate(int i)
{
    const UnitTypeRecord* leader = thinkUnitType(game(), game().troop(country, i));
    return leader && kindFilter(leader->code) &&
           countOrderHolders(context(), country, OrderAccompanyLeader, i, -1, troop) < kFollowerLimit;
}
