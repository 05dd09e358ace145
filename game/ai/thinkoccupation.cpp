/*
 * Plans and carries out marches that take facilities which are not yet the country's. The planning
 * methods leave their choice in the troop's order, or in chosenCol and chosenRow for the nearest
 * grab, and the commit methods read it back and turn it into moves. Distances come from movement
 * ranges, rangeA for the troop and a fresh one from rangeFor for a carrier, and thinkTurnsFor
 * makes walking and riding comparable in turns. Orders and objectives hold a facility as its index
 * plus one, so 1 must be taken off before a lookup. A carrier's move can shift the troop aboard,
 * after which rangeA has to be rebuilt before it is measured again.
 */
#include "game/ai/thinkoccupation.h"

#include "game/ai/destinationsearches.h"
#include "game/ai/rangesearches.h"
#include "game/ai/sectorscans.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkobjective.h"
#include "game/ai/thinkscript.h"
#include "game/ai/thinkwarsupport.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/hexoccupancy.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"

#include <algorithm>
#include <memory>

namespace {

// Unlike -1 this counts as a known number of turns: it loses to a smaller one but still passes a
// test for zero or more.
constexpr int kNoTurns = 999;
// Terrain number that the nearest-facility choice passes over.
constexpr int kNoCapture = 57;
// A troop whose order has this kind is left out of the nearest-facility choice.
constexpr int kOrderPassengerOfTransport = 23;
constexpr int kSectorRings = 100;
constexpr int kShareLow = 1;
constexpr int kShareHigh = 14;

// A troop's range as if it stood on (col, row), with points to spend.
void computeRangeFrom(VNQCMoveRange& range, int col, int row, int points)
{
    // The start hex, the points and the filter are set before compute(), and the targets are
    // marked on the finished range.
    range.addStartHex(col, row, false);
    range.setMovementPoints(points);
    range.setThinkMapFilter(true);
    range.compute();
    range.markTargets(false);
}

// An unowned facility counts, an owned one only if its owner is not allied. The country's own
// facilities get no separate check, so the test leans on isAllied alone.
bool isTakeable(VNQCGame& game, int country, const FacilityRecord& f)
{
    return !f.hasOwner() || !game.isAllied(country, f.ownerCountry());
}

// Range A of the think computed again from where the troop stands now
// (its settings stay); the commits after a ride measure on it alone.
void rebuildThinkRange(VNQCGame& game, int country, int troop, VNQCMoveRange* a)
{
    if (!a) return;
    const TroopRecord& t = game.troop(country, troop);
    a->addStartHex(t.col, t.row, false);
    a->setMovementPoints(t.fuel);
    a->compute();
    a->markTargets(false);
}

// The troop stores its carrier as index plus one, and a list of 0 stands for its own country.
// Carrier 4 of country 2 matches carrierIndex 5 with carrierList 0 or 3.
bool isCarriedBy(const TroopRecord& t, int country, int carrier)
{
    return (t.flags & TroopCarried) && t.carrierIndex == carrier + 1 && (t.carrierList == 0 || t.carrierList == country + 1);
}

// The pickup hex: the paired search on hexes the carrier can move onto.
// A hex where another unit stands in the carrier's layer (the passenger's
// own hex among them) takes no carrier; the passenger boards it elsewhere.
class VNQCPickupHexSearch : public VNQCPairedRendezvousHexSearch {
public:
    using VNQCPairedRendezvousHexSearch::VNQCPairedRendezvousHexSearch;

protected:
    bool turnsAt(int col, int row, int costA, int costB, int& turns, int& weightedB) const override
    {
        // Troop A of the pair is the carrier, as run() passes it first. A carrier whose type is
        // unknown finds no pickup hex at all.
        const UnitTypeRecord* type = game_.masterData().unitType(game_.troop(listA_, troopA_).unitTypeId);
        if (!type || game_.isOtherTroopAt(col, row, type->layer(), listA_, troopA_)) return false;
        return VNQCPairedRendezvousHexSearch::turnsAt(col, row, costA, costB, turns, weightedB);
    }
};

}  // namespace

// The caller owns the returned range. No start hex is given here, unlike in computeRangeFrom, and
// callers pass the fuel as points so that the range reaches beyond a single turn's move.
std::unique_ptr<VNQCMoveRange> rangeFor(VNQCGame& game, int country, int troop, int points)
{
    auto range = std::make_unique<VNQCMoveRange>(game, country, troop);
    range->setMovementPoints(points);
    range->setSecondPass(true);
    range->setThinkMapFilter(true);
    range->compute();
    range->markTargets(false);
    return range;
}

// A cost of 7 at move 3 gives (7 + 2) / 3 = 3 turns, and a cost of 0 gives 0. The negative cost is
// tested first, so an unreachable goal stays -1 even for a troop without move points.
int thinkTurnsFor(int cost, int move)
{
    if (cost < 0) return -1;
    if (move <= 0) return kNoTurns;
    return (cost + move - 1) / move;
}

// The number is compared with the stored objective as it is, so 0 would match a troop that has no
// objective. The troop being planned is counted too if it holds the facility itself.
bool hasObjectiveHolder(VNQCGame& game, int country, int facilityPlusOne)
{
    for (int i = 0; i < game.troopCount(country); ++i) {
        const TroopRecord& t = game.troop(country, i);
        if (isThinkTroopOnMap(t) && t.objective == facilityPlusOne) return true;
    }
    return false;
}

// ---- The delivery estimate ----

VNQCTransportEstimate::VNQCTransportEstimate(VNQCGame& game, int carrierCountry, int carrier, int troopCountry, int troop,
                                             int facility, const VNQCMoveRange& carrierRange,
                                             const VNQCMoveRange& troopRange)
    : game_(game),
      carrierCountry_(carrierCountry),
      carrier_(carrier),
      troopCountry_(troopCountry),
      troop_(troop),
      facility_(facility),
      carrierRange_(carrierRange),
      troopRange_(troopRange)
{
}

// Works backwards: first the landing hex near the facility, then the pickup hex from which the
// carrier reaches that landing. The landing hex stays filled in when the pickup fails, while turns
// and cost go back to -1, so callers must test the part they need.
void VNQCTransportEstimate::run()
{
    const FacilityRecord& f = game_.facility(facility_);
    const TroopRecord& t = game_.troop(troopCountry_, troop_);
    const TroopRecord& c = game_.troop(carrierCountry_, carrier_);
    // The passenger's distance to the facility: its range from there.
    VNQCMoveRange fromFacility(game_, troopCountry_, troop_);
    // One range started at the facility prices all possible landing hexes at once for the
    // passenger's last leg on foot.
    computeRangeFrom(fromFacility, f.col, f.row, t.fuel);
    // Without stacking, or for a carrier on the passenger's own ground
    // layer, the centre (the facility, the passenger's hex) takes no second
    // unit: the carrier meets the passenger beside it.
    const UnitTypeRecord* carrierType = game_.masterData().unitType(c.unitTypeId);
    // A radius of 1 leaves out the centre hex and 0 allows it. With an unknown carrier type the
    // stacking rule decides alone.
    const int minRadius = (carrierType && carrierType->layer() == kGroundLayer) || !game_.rule(RuleStacking) ? 1 : 0;
    VNQCRendezvousHexSearch landing(game_, carrierCountry_, carrier_, troopCountry_, troop_, carrierRange_, fromFacility);
    landing.setMinRadius(minRadius);
    landing.run(f.col, f.row, t.fuel);
    // Without a landing hex all results keep the -1 they started with.
    if (landing.bestCol() < 0) return;
    landingCol = landing.bestCol();
    landingRow = landing.bestRow();
    turns = landing.bestTurns();
    cost = landing.bestCostB();
    // A passenger already aboard needs no pickup. The result then has a landing hex but pickupCol
    // -1, which the objective march reads as a cue to go straight for the landing.
    if (isCarriedBy(t, carrierCountry_, carrier_)) return;
    // A carrier that is itself carried or inside a facility gets no pickup, so the totals are
    // withdrawn.
    if (c.flags & (TroopCarried | TroopInFacility)) {
        turns = cost = -1;
        return;
    }
    VNQCMoveRange back(game_, carrierCountry_, carrier_);
    // The carrier's leg is measured from the landing hex outwards, so the search can weigh it
    // against the passenger's own way to the same pickup hex in troopRange_.
    computeRangeFrom(back, landingCol, landingRow, c.fuel);
    VNQCPickupHexSearch pickup(game_, carrierCountry_, carrier_, troopCountry_, troop_, back, troopRange_);
    pickup.setMinRadius(minRadius);
    pickup.run(t.col, t.row, t.fuel);
    if (pickup.bestCol() < 0) {
        turns = cost = -1;
        return;
    }
    pickupCol = pickup.bestCol();
    pickupRow = pickup.bestRow();
    // The totals cover both legs: a landing of 2 turns after a pickup of 1 turn makes 3.
    turns += pickup.bestTurns();
    cost += pickup.bestCostB();
}

// ---- Code 2 ----

bool VNQCThinkProcActionOccupyTarget::canOccupyAtAll()
{
    // Both plans start with this test, so a troop with no known type, no fuel or no occupation
    // ability never gets a new order from them.
    const UnitTypeRecord* type = selfType();
    return type && self().fuel > 0 && (type->abilities & AbilityOccupation);
}

// Prefers a carrier that holds a carry order for the troop and falls back on the one the troop
// already sits in, if that is of layer 2 or 3. The range is filled only when an index is returned
// and is otherwise left untouched.
int VNQCThinkProcActionOccupyTarget::carrierOption(std::unique_ptr<VNQCMoveRange>& range)
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    // findCarrierFor answers index plus one, so its 0 for none becomes -1 here.
    int c = findCarrierFor(context(), country, troop) - 1;
    if (c < 0 && (t.flags & TroopCarried) && t.carrierIndex > 0 && (t.carrierList == 0 || t.carrierList == country + 1)) {
        const int carrier = t.carrierIndex - 1;
        if (carrier < g.troopCount(country))
            if (const UnitTypeRecord* ct = g.masterData().unitType(g.troop(country, carrier).unitTypeId);
                ct && (ct->layer() == 2 || ct->layer() == 3))
                c = carrier;
    }
    if (c < 0 || !rangeA) return -1;
    const TroopRecord& carrier = g.troop(country, c);
    const int cost = rangeA->normalCostAt(carrier.col, carrier.row);
    // A troop on foot must find the carrier on a marked hex, within one move and able to load it.
    // A troop already aboard skips all three tests.
    if (!rangeA->isMarked(carrier.col, carrier.row) && !isCarriedBy(t, country, c)) return -1;
    if (!isCarriedBy(t, country, c) && (cost < 0 || cost > g.moveAllowance(t))) return -1;
    if (!isCarriedBy(t, country, c) && !context().session.canLoad(country, troop, carrier.col, carrier.row)) return -1;
    range = rangeFor(g, country, c, carrier.fuel);
    return c;
}

void VNQCThinkProcActionOccupyTarget::chooseWay(int facility, int col, int row, int carrier,
                                                const VNQCMoveRange* carrierRange)
{
    VNQCGame& g = game();
    // The facility comes in as a plain index and goes into the order plus one. With a cost of 9 at
    // move 3 the walk takes 3 turns, and a carrier with cost 12 at move 6 takes 2, so the troop
    // rides.
    const int own = thinkTurnsFor(rangeA->normalCostAt(col, row), g.moveAllowance(self()));
    if (carrier >= 0 && carrierRange) {
        const TroopRecord& c = g.troop(country, carrier);
        // Counts only the carrier's way from where it stands now; the troop's walk to it is not
        // added.
        const int ride = thinkTurnsFor(carrierRange->normalCostAt(col, row), g.moveAllowance(c));
        // The carrier must be strictly faster to be worth the boarding.
        if (ride >= 0 && (own < 0 || ride < own)) {
            // A ride order holds the carrier's hex in words 0 and 1, the carrier in word 2 and the
            // facility plus one in word 4. A march order holds the facility's hex and then the
            // facility plus one in word 2. planA() and commit() read them by these positions.
            writeOrder(OrderRideToFacility, c.col, c.row, carrier, 0, facility + 1);
            return;
        }
    }
    writeOrder(OrderMarchOnFacility, col, row, facility + 1, 0, 0);
}

bool VNQCThinkProcActionOccupyTarget::planA()
{
    // Checks whether the order the troop already has still holds, and answers false for other
    // kinds of order.
    if (!canOccupyAtAll() || !rangeA) return false;
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const TroopOrder o = t.order;
    if (o.kind == OrderMarchOnFacility) {
        const int f = o.words[2] - 1;
        if (f < 0 || f >= static_cast<int>(g.facilities().size())) return false;
        // A facility that is some troop's remembered objective is left to that troop; planB() has
        // its own branch for a troop with an objective.
        if (hasObjectiveHolder(g, country, f + 1)) return false;
        int turns = 0, cost = 0;
        VNQCReachEstimate reach(context(), country, troop);
        if (!reach.estimate(f, turns, cost)) return false;
        for (int other : context().work.holders(OrderMarchOnFacility, f + 1)) {
            if (other == troop) continue;
            int ot = 0, oc = 0;
            VNQCReachEstimate theirs(context(), country, other);
            // The other troop wins with fewer turns, or with equal turns and a cost that is no
            // higher. At 2 turns and cost 8 on both sides this troop gives way.
            if (theirs.estimate(f, ot, oc) && (ot < turns || (ot == turns && oc <= cost))) return false;
        }
        if (!isTakeable(g, country, g.facility(f))) return false;
        // A second look at the way: a carrier at hand that is faster.
        std::unique_ptr<VNQCMoveRange> carrierRange;
        const int c = findCarrierFor(context(), country, troop) - 1;
        if (c >= 0) {
            const TroopRecord& carrier = g.troop(country, c);
            const int reachCost = rangeA->normalCostAt(carrier.col, carrier.row);
            // Both allowances must be above zero, because thinkTurnsFor would otherwise answer
            // 999, which passes as a known count and could beat an own way of -1.
            if (rangeA->isMarked(carrier.col, carrier.row) && reachCost >= 0 && reachCost <= g.moveAllowance(t) &&
                context().session.canLoad(country, troop, carrier.col, carrier.row) && g.moveAllowance(t) > 0 &&
                g.moveAllowance(carrier) > 0) {
                carrierRange = rangeFor(g, country, c, carrier.fuel);
                const FacilityRecord& facility = g.facility(f);
                const int own = thinkTurnsFor(rangeA->normalCostAt(facility.col, facility.row), g.moveAllowance(t));
                const int ride = thinkTurnsFor(carrierRange->normalCostAt(facility.col, facility.row), g.moveAllowance(carrier));
                // Only the way changes here, not the facility; the plan stands whether or not the
                // order is rewritten.
                if (ride >= 0 && (own < 0 || ride < own)) writeOrder(OrderRideToFacility, carrier.col, carrier.row, c, 0, f + 1);
            }
        }
        return true;
    }
    if (o.kind == OrderRideToFacility) {
        const int c = o.words[2];
        const int f = o.words[4] - 1;
        if (c >= g.troopCount(country) || f < 0 || f >= static_cast<int>(g.facilities().size())) return false;
        // Once aboard, the only question left is whether the facility can still be taken.
        if (isCarriedBy(t, country, c)) return isTakeable(g, country, g.facility(f));
        const TroopRecord& carrier = g.troop(country, c);
        const UnitTypeRecord* type = selfType();
        // Before boarding, the carrier must still be on the map with hangar room for all members
        // of the troop.
        return isThinkTroopOnMap(carrier) && type &&
               carrier.hasHangarRoom(g.masterData(), g.constTroopLookup(), type->boardingMask, t.memberCount(), country);
    }
    return false;
}

bool VNQCThinkProcActionOccupyTarget::planB()
{
    if (!canOccupyAtAll() || !rangeA) return false;
    VNQCGame& g = game();
    const TroopRecord& t = self();
    // A remembered objective goes before any search. The stored number is one too high for an
    // index, hence the minus 1 before it is compared with the size.
    if (t.objective != 0 && t.objective - 1 < static_cast<int>(g.facilities().size())) {
        const FacilityRecord& f = g.facility(t.objective - 1);
        writeOrder(OrderMarchOnFacility, f.col, f.row, t.objective, 0, 0);
        return true;
    }
    std::unique_ptr<VNQCMoveRange> carrierRange;
    const int carrier = carrierOption(carrierRange);
    VNQCCaptureTargetSearch search(g, country, troop, rangeA);
    // The near search gets a third of the fuel, rounded down: 50 gives 16.
    search.run(t.col, t.row, t.fuel / 3);
    for (int i = 0; i < search.resultCount(); ++i) {
        const int plusOne = search.hit(i).extra;
        // Hits are tried in the order the search returns them, and the first that is neither
        // claimed nor unwelcome is taken.
        if (isFacilityClaimed(plusOne) || !isFacilityWelcome(g, plusOne, country, delegated != 0)) continue;
        chooseWay(plusOne - 1, search.hit(i).col, search.hit(i).row, carrier, carrierRange.get());
        return true;
    }
    // The carrier range is null when carrierOption() found none; the callee tests for that.
    return planFromSectors(carrier, carrierRange.get());
}

bool VNQCThinkProcActionOccupyTarget::planFromSectors(int carrier, const VNQCMoveRange* carrierRange)
{
    VNQCGame& g = game();
    const VNQCThinkMap* map = g.thinkMap();
    if (!map) return false;
    const TroopRecord& t = self();
    int sx = 0, sy = 0;
    VNQCThinkMap::sectorOfHex(t.col, t.row, sx, sy);
    VNQCFacilityShareRingScan rings(g, *map, kShareLow, kShareHigh);
    // Sectors are worked through in the order of the scan, and the first one with a usable
    // facility ends the search. A cheaper facility in a later sector is therefore not considered.
    rings.run(sx, sy, 0, kSectorRings);
    struct Item {
        int facility;
        int col, row;
        std::uint32_t value;
        bool ride;
    };
    const int allowance = g.moveAllowance(t);
    for (int s = 0; s < rings.hits().count(); ++s) {
        VNQCSectorFacilityScan scan(g, *map, country);
        scan.takeUnowned = true;
        scan.takeOther = true;
        scan.run(rings.hits().hit(s).col, rings.hits().hit(s).row);
        std::vector<Item> items;
        for (int i = 0; i < scan.hits().count(); ++i) {
            const int f = scan.hits().hit(i).extra - 1;
            if (f < 0 || f >= static_cast<int>(g.facilities().size())) continue;
            const FacilityRecord& facility = g.facility(f);
            const int cost = rangeA->normalCostAt(facility.col, facility.row);
            int turns = thinkTurnsFor(cost, allowance);
            int best = cost;
            bool ride = false;
            if (carrier >= 0 && carrierRange) {
                const int rideCost = carrierRange->normalCostAt(facility.col, facility.row);
                const int rideTurns = thinkTurnsFor(rideCost, g.moveAllowance(g.troop(country, carrier)));
                // With equal turns the troop walks; riding needs strictly fewer turns or a
                // facility it cannot reach itself.
                if (rideTurns >= 0 && (turns < 0 || rideTurns < turns)) {
                    turns = rideTurns;
                    best = rideCost;
                    ride = true;
                }
            }
            // Turns outweigh cost: 2 turns at cost 12 give 2012 and go before 3 turns at cost 9
            // with 3009. An unreachable facility, or one at zero turns, gets the highest value and
            // so sorts last.
            const std::uint32_t value =
                turns < 1 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(best + turns * 1000);
            items.push_back({f, facility.col, facility.row, value, ride});
        }
        // The stable sort keeps the scan's order among facilities of equal value.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.value < b.value; });
        for (const Item& it : items) {
            // The list is sorted, so after the first unusable item all the rest are unusable too.
            if (it.value == 0xFFFFFFFFu) break;
            if (isFacilityClaimed(it.facility + 1) || !isFacilityWelcome(g, it.facility + 1, country, delegated != 0))
                continue;
            if (it.ride) {
                const TroopRecord& c = g.troop(country, carrier);
                writeOrder(OrderRideToFacility, c.col, c.row, carrier, 0, it.facility + 1);
            } else {
                writeOrder(OrderMarchOnFacility, it.col, it.row, it.facility + 1, 0, 0);
            }
            return true;
        }
    }
    return false;
}

void VNQCThinkProcActionOccupyTarget::commit()
{
    // A ride order either brings the troop to its carrier or, once it is aboard, turns into a
    // march order that the second half of the method then carries out.
    VNQCGame& g = game();
    TroopRecord& t = self();
    TroopOrder o = t.order;
    if (o.kind == OrderRideToFacility) {
        const int c = o.words[2];
        const int f = o.words[4] - 1;
        if (isCarriedBy(t, country, c)) {
            if (f < 0 || f >= static_cast<int>(g.facilities().size())) {
                holdPosition();
                return;
            }
            const FacilityRecord& facility = g.facility(f);
            // The ride orders written here have 0 in word 3, so the troop stays aboard until the
            // facility is within this turn's reach. A 1 in that word skips the wait.
            if (o.words[3] != 1 && !isReachableThisTurn(facility.col, facility.row)) {
                holdPosition();
                return;
            }
            writeOrder(OrderMarchOnFacility, facility.col, facility.row, f + 1, 0, 0);
            // o is a copy, so it has to be read again for the test below to see the new kind of
            // order.
            o = t.order;
        } else {
            const TroopRecord& carrier = g.troop(country, c);
            // Boards only if the carrier still stands on the hex noted in the order and can load
            // the troop; otherwise the troop just moves towards that hex.
            if (carrier.col == o.words[0] && carrier.row == o.words[1] &&
                context().session.canLoad(country, troop, carrier.col, carrier.row))
                moveAndAct(carrier.col, carrier.row, GoalBoard, 0, country, c);
            else
                moveAndAct(o.words[0], o.words[1], GoalMove, 0, 0, 0);
            return;
        }
    }
    if (o.kind != OrderMarchOnFacility) return;
    if ((t.flags & TroopCarried) && !isReachableThisTurn(o.words[0], o.words[1])) {
        const FacilityRecord* f = g.facilityAt(o.words[0], o.words[1]);
        const int carrier = t.carrierIndex - 1;
        if (f && carrier >= 0 && carrier < g.troopCount(country)) {
            auto carrierRange = rangeFor(g, country, carrier, g.troop(country, carrier).fuel);
            // The difference to the start of the facilities array gives the index, which requires
            // that facilityAt points into that same array.
            VNQCTransportEstimate delivery(g, country, carrier, country, troop, static_cast<int>(f - g.facilities().data()),
                                           *carrierRange, *rangeA);
            delivery.run();
            // The troop leaves the carrier only on the landing hex. If there is none, landingCol
            // is -1, which matches no hex on the map, and the troop holds as well.
            if (delivery.landingCol != t.col || delivery.landingRow != t.row) {
                holdPosition();
                return;
            }
        }
    }
    moveAndAct(o.words[0], o.words[1], GoalOccupy, 0, 0, 0);
}

// ---- Code 3 ----

bool VNQCThinkProcActionObjectiveMarch::planA()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    if (t.objective == 0 || t.objective - 1 >= static_cast<int>(g.facilities().size())) return false;
    const FacilityRecord& f = g.facility(t.objective - 1);
    // The order is written without asking whether the facility can be reached; commit() measures
    // that and picks the way.
    writeOrder(OrderMarchOnFacility, f.col, f.row, t.objective, 0, 0);
    return true;
}

// Moves the carrier within the passenger's own action, so its position may have changed on return.
// The range lives until the end of this method because the move action only gets plain pointers to
// it.
void VNQCThinkProcActionObjectiveMarch::sendCarrier(int carrier, int col, int row)
{
    VNQCGame& g = game();
    auto a = rangeFor(g, country, carrier, g.troop(country, carrier).fuel);
    VNQCThinkProcActionMoveTo move(context(), country, carrier, policy);
    move.setRanges(a.get(), a.get(), a.get());
    move.targetCol = col;
    move.targetRow = row;
    move.run(true);
}

void VNQCThinkProcActionObjectiveMarch::commit()
{
    VNQCGame& g = game();
    TroopRecord& t = self();
    const int f = t.objective - 1;
    if (f < 0 || f >= static_cast<int>(g.facilities().size()) || !rangeA) return;
    const FacilityRecord& facility = g.facility(f);
    const int d = rangeA->normalCostAt(facility.col, facility.row);
    const int m = thinkNormalMove(g, t);
    int targetCol = facility.col, targetRow = facility.row, goal = GoalOccupy, argA = 0, argB = 0;
    const int turns = thinkTurnsFor(d, m);
    const bool carried = (t.flags & TroopCarried) != 0;
    // Noted before the carrier may move, to tell afterwards whether the troop was taken along.
    const HexPoint before{t.col, t.row};
    int carrier = -1;
    // The troop goes by itself if it arrives in one turn, or in two when it is not aboard. A cost
    // of 10 at move 6 is 2 turns: a troop on foot sets out, while a carried one looks for a
    // carrier first.
    if (!(d >= 0 && m > 0 && (turns == 1 || (turns == 2 && !carried)))) {
        carrier = findCarrierFor(context(), country, troop) - 1;
        if (carrier >= 0) {
            auto carrierRange = rangeFor(g, country, carrier, g.troop(country, carrier).fuel);
            VNQCTransportEstimate delivery(g, country, carrier, country, troop, f, *carrierRange, *rangeA);
            delivery.run();
            // A reference to the live record, so the tests after sendCarrier() see where the
            // carrier ended up.
            const TroopRecord& c = g.troop(country, carrier);
            // Either the troop is already aboard or no pickup was found; both ways the carrier
            // heads for the landing hex. Unless it stands there afterwards, the troop does nothing
            // more in this commit.
            if (delivery.pickupCol < 0) {
                if (delivery.landingCol >= 0 && (c.col != delivery.landingCol || c.row != delivery.landingRow))
                    sendCarrier(carrier, delivery.landingCol, delivery.landingRow);
                if (c.col != delivery.landingCol || c.row != delivery.landingRow) return;
            } else {
                if (c.col != delivery.pickupCol || c.row != delivery.pickupRow)
                    sendCarrier(carrier, delivery.pickupCol, delivery.pickupRow);
                // The troop sets out to board only once the carrier has reached the pickup hex;
                // otherwise it waits.
                if (c.col != delivery.pickupCol || c.row != delivery.pickupRow) return;
                targetCol = delivery.pickupCol;
                targetRow = delivery.pickupRow;
                goal = GoalBoard;
                argA = country;
                argB = carrier;
            }
        }
    }
    if (t.col != before.col || t.row != before.row) {
        // It rode along: the ranges start where it stands now.
        rebuildThinkRange(g, country, troop, rangeA);
    }
    if (goal == GoalOccupy && (targetCol != facility.col || targetRow != facility.row)) goal = GoalMove;
    moveAndAct(targetCol, targetRow, goal, 0, argA, argB);
    // If boarding worked and the carrier has not acted yet, it sets off with the troop in the same
    // turn.
    if (goal == GoalBoard && carrier >= 0 && isCarriedBy(self(), country, carrier)) {
        const TroopRecord& c = g.troop(country, carrier);
        if (!(c.flags & TroopActed)) {
            // The carrier may have moved since the first estimate, so its range is built afresh.
            // The older rangeA does not matter here, as run() returns before the pickup search for
            // a troop aboard.
            auto carrierRange = rangeFor(g, country, carrier, c.fuel);
            VNQCTransportEstimate delivery(g, country, carrier, country, troop, f, *carrierRange, *rangeA);
            delivery.run();
            if (delivery.landingCol >= 0) sendCarrier(carrier, delivery.landingCol, delivery.landingRow);
        }
    }
}

// ---- Code 25 ----

bool VNQCThinkProcActionOccupyNearest::planB()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || !(type->abilities & AbilityOccupation) || t.order.kind == kOrderPassengerOfTransport || !rangeA) return false;
    const int allowance = g.moveAllowance(t);
    // No path costs less than its hexes times the movement's cheapest
    // step: the range is asked only about facilities that bound leaves
    // within the move. Most troops have none, and then need no range here.
    const int reach = hexesWithin(cheapestMoveStep(g, type->movementType), allowance);
    const auto mayBeWithinMove = [&](const FacilityRecord& f) {
        return hexDistance({t.col, t.row}, {f.col, f.row}) <= reach;
    };
    if (t.objective != 0 && t.objective - 1 < static_cast<int>(g.facilities().size())) {
        const FacilityRecord& f = g.facility(t.objective - 1);
        // A facility beyond the distance bound counts as unreachable without asking the range.
        const int cost = mayBeWithinMove(f) ? rangeA->normalCostAt(f.col, f.row) : -1;
        if (cost >= 0 && cost <= allowance) {
            chosenCol = f.col;
            chosenRow = f.row;
            return true;
        }
        // With its objective out of reach, the troop may grab another facility only if an enemy
        // owns that objective. Otherwise the plan fails here.
        if (!(f.hasOwner() && f.ownerCountry() < kCountryCount && g.isEnemy(country, f.ownerCountry()))) return false;
    }
    int bestCost = -1, bestBonus = -1;
    for (int i = 0; i < static_cast<int>(g.facilities().size()); ++i) {
        const FacilityRecord& f = g.facility(i);
        // The cheaper tests come first, so the range is asked only about facilities that pass
        // them.
        if (!g.isOnMap(f.col, f.row) || !isFacilityWelcome(g, i + 1, country, delegated != 0)) continue;
        const TerrainRecord& terrain = g.terrainRecord(f.terrainType);
        if (terrain.number == kNoCapture || !mayBeWithinMove(f)) continue;
        const int cost = rangeA->normalCostAt(f.col, f.row);
        if (cost < 0 || cost > allowance) continue;
        // Breaks ties in cost only: an owned production site scores 15, an unowned one 10, another
        // owned facility 5. Cost 4 with bonus 0 still beats cost 5 with bonus 15, and on a full
        // tie the lower index stays.
        const int bonus = (terrain.production ? 10 : 0) + (f.hasOwner() ? 5 : 0);
        if (bestCost < 0 || cost < bestCost || (cost == bestCost && bonus > bestBonus)) {
            bestCost = cost;
            bestBonus = bonus;
            chosenCol = f.col;
            chosenRow = f.row;
        }
    }
    return chosenCol >= 0;
}

void VNQCThinkProcActionOccupyNearest::commit()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type) return;
    // With no hex chosen, the facility in word 4 of the order is used, provided it is not allied
    // and can be reached this turn.
    if (chosenCol < 0) {
        const int f = t.order.words[4] - 1;
        if (f < 0 || f >= static_cast<int>(g.facilities().size())) return;
        const FacilityRecord& facility = g.facility(f);
        if (facility.hasOwner() && g.isAllied(country, facility.ownerCountry())) return;
        if (!isReachableThisTurn(facility.col, facility.row)) return;
        chosenCol = facility.col;
        chosenRow = facility.row;
    }
    // If an own troop on the same layer occupies the hex, it is stored out of the way where
    // possible. The range is then rebuilt, since the old one was computed with that troop in
    // place.
    if (!rangeA->isMarked(chosenCol, chosenRow)) {
        HexOccupant o{};
        if (g.unitAt(chosenCol, chosenRow, type->layer(), o) && o.list == country && o.index != troop && storeTroop(o.index))
            rebuildThinkRange(g, country, troop, rangeA);
    }
    // Asked again because the rebuild may have marked the hex; if it is still unmarked, the troop
    // does not move.
    if (rangeA->isMarked(chosenCol, chosenRow)) moveAndAct(chosenCol, chosenRow, GoalOccupy, 0, 0, 0);
}
