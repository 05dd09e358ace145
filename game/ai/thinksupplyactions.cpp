/*
 * Plans and carries out the trips by which troops get fuel, arms, members or a new base, or bring
 * supplies to others. In the planning classes planB picks a target and writes it into the troop's
 * order, and commit reads that order back and turns it into a move with a goal; where there is a
 * planA, it tells whether the order already held still stands. The order's words are thus the link
 * between the steps, and their meaning changes with the order kind, so the methods of a class must
 * agree on them. Costs come from the range lent to the action, and the plans that need it give up
 * without one.
 */
#include "game/ai/thinksupplyactions.h"

#include "game/ai/destinationsearches.h"
#include "game/ai/rangesearches.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/utility.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"

#include <algorithm>

namespace {
// Starting bound of the search for the troop with the least fuel; one holding this much or more
// would not be picked.
constexpr int kLowestFuelBound = 10000;
// Kept in word 4 of a refuel-from-troop order. planB writes the air service state there, so this
// must stay equal to the state that stands for a carrier.
constexpr int kBoardSupplier = 2;
// A change of arms drawn from a facility, not from a supplier troop.
constexpr int kArmsFromFacility = 8;

// Turns of fuel a troop keeps before it leaves for a base: two and a half
// moves, with the supplier's own half move when one comes to meet it.
int fuelMargin(int move, int otherMove)
{
    // Whole numbers, rounded down term by term: moves of 7 and 5 give 17 + 2 = 19.
    return move * 5 / 2 + otherMove / 2;
}

}  // namespace

// ---- Code 8: refuel and rearm ----

// ---- The armament-pack chooser ----

VNQCPackChooser::VNQCPackChooser(VNQCGame& game, int country, int troop, int facility)
    : game_(game), country_(country), troop_(troop), facility_(facility)
{
    // Packs are judged against the troops of the one country this country has as its target. The
    // civil side, or a country without a valid target, counts none.
    const int target = country >= 0 && country < kCountryCount ? game.country(country).targetCountry : kCountryCount;
    if (target < 0 || target >= kCountryCount) return;
    for (int i = 0; i < game.troopCount(target); ++i) {
        const TroopRecord& t = game.troop(target, i);
        if (t.used != 1 || (t.flags & TroopInProduction)) continue;
        if (const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId)) {
            const int layer = type->layer();
            // Counts the target's troops by layer. The choosers below ask only whether a layer has
            // any, not how many.
            if (layer >= 0 && layer < kAltitudeLayers) ++targets_[layer];
        }
    }
}

// Works in two rounds. Packs whose strongest layer holds targets come first; only if there are
// none does it accept packs that can attack an occupied layer at all. With targets on layer 3
// alone, a pack strongest on layer 1 that can also hit layer 3 is listed only in the second round.
std::vector<int> VNQCPackChooser::candidates() const
{
    std::vector<int> out;
    const UnitTypeRecord* type = game_.masterData().unitType(game_.troop(country_, troop_).unitTypeId);
    if (!type) return out;
    const VNQCMasterData& data = game_.masterData();
    for (int p = 0; p < armamentPackCount; ++p) {
        if (!type->hasPack(data, p)) continue;
        const int layer = type->strongestLayer(data, p);
        if (layer >= 0 && layer < kAltitudeLayers && targets_[layer] > 0) out.push_back(p);
    }
    if (!out.empty()) return out;
    for (int p = 0; p < armamentPackCount; ++p) {
        if (!type->hasPack(data, p)) continue;
        for (int layer = 0; layer < kAltitudeLayers; ++layer)
            if (targets_[layer] > 0 && type->canAttackLayer(data, p, layer)) {
                out.push_back(p);
                // One layer is enough. Going on could list the pack twice and double its chance in
                // the draw.
                break;
            }
    }
    return out;
}

// Returns the pack to change to, or -1 for no change. The facility is an index plus one, with -1
// standing for a change without a facility, where the rearming test is skipped; 0 and other
// negative values are refused.
int VNQCPackChooser::choosePack()
{
    if (facility_ != -1 && facility_ <= 0) return -1;
    if (facility_ > static_cast<int>(game_.facilities().size())) return -1;
    const TroopRecord& t = game_.troop(country_, troop_);
    const VNQCMasterData& data = game_.masterData();
    const UnitTypeRecord* type = data.unitType(t.unitTypeId);
    if (!type || !type->hasSeveralPacks(data)) return -1;
    if (facility_ > 0 && !game_.facility(facility_ - 1).canRearm(game_, country_, type->mobilityClass())) return -1;
    const int current = type->strongestLayer(data, t.pack);
    // A pack whose strongest layer still has targets is kept, even where others would do as well.
    if (current >= 0 && current < kAltitudeLayers && targets_[current] > 0) return -1;
    const std::vector<int> options = candidates();
    if (options.empty()) return -1;
    return options[game_.randomInt(0, static_cast<int>(options.size()) - 1)];
}

// Uses the same two rounds as the choice itself, so a pack that merely can attack an occupied
// layer suits only while no pack has its strongest layer there.
bool VNQCPackChooser::currentPackSuits() const
{
    const std::vector<int> options = candidates();
    return std::find(options.begin(), options.end(), game_.troop(country_, troop_).pack) != options.end();
}

// Turns a stop at a facility into a change of arms. Without a facility or a better pack the goal
// and arguments stay untouched, so callers set their own goal first and let this replace it.
void thinkPackCheckAtFacility(VNQCGame& game, int country, int troop, HexPoint at, int& goal, int& argA, int& argB)
{
    const FacilityRecord* f = game.facilityAt(at.col, at.row);
    if (!f) return;
    const int index = static_cast<int>(f - game.facilities().data());
    VNQCPackChooser chooser(game, country, troop, index + 1);
    const int pack = chooser.choosePack();
    if (pack < 0) return;
    goal = GoalChangeArms;
    argA = pack;
    // The source flag sits in the low bits, the column from bit 16 and the row from bit 24. Column
    // 5, row 3 gives 0x03050008; a column above 255 would run into the row.
    argB = kArmsFromFacility | (at.col << 16) | (at.row << 24);
}

bool VNQCThinkProcActionResupply::needsAmmunition(VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = thinkUnitType(game, t);
    if (!type) return false;
    // Away from the sea layer only the pack's key weapon counts, and it must be quite empty. A
    // pack without a key weapon asks for nothing.
    if (type->layer() != kSeaLayer) {
        const int key = type->packKeyWeapon(game.masterData(), t.pack);
        return key >= 0 && key < weaponSlotCount && t.ammunition[key] == 0;
    }
    int empty = 0, total = 0, capacity = 0;
    for (int s = 0; s < weaponSlotCount; ++s) {
        const int cap = game.packAmmunitionCapacity(t, s);
        // A slot that holds nothing in this pack is not an empty one and must not count as such.
        if (cap <= 0) continue;
        capacity += cap;
        total += t.ammunition[s];
        if (t.ammunition[s] == 0) ++empty;
    }
    if (capacity == 0) return false;
    // Two empty slots are enough, or a total below four tenths of capacity rounded up. With room
    // for 12 the bound is (48 + 9) / 10 = 5, so 4 rounds left ask for more and 5 do not.
    return empty > 1 || total < (capacity * 4 + 9) / 10;
}

bool VNQCThinkProcActionResupply::planA()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const TroopOrder& o = t.order;
    const UnitTypeRecord* type = selfType();
    if (!type) return false;
    if (o.kind == OrderRefuelAtFacility) {
        // This order holds the plain facility index, unlike the rebase and replenish orders, which
        // hold it plus one.
        const int f = o.words[2];
        if (f >= static_cast<int>(g.facilities().size())) return false;
        const FacilityRecord& fac = g.facility(f);
        // From half a tank up the order no longer stands, whatever the ammunition.
        if (static_cast<int>(t.fuel) >= thinkFuelCapacity(g, t) / 2) return false;
        if (context().session.isInInterceptArea(country, troop, fac.col, fac.row)) return false;
        return fac.canRefuel(g, country, type->mobilityClass());
    }
    if (o.kind == OrderRefuelFromTroop) {
        const int list = o.words[2], index = o.words[3];
        if (list >= kCountryCount || !isThinkTroopAlive(g, list, index)) return false;
        const TroopRecord& s = g.troop(list, index);
        if (g.supplyStock(s) <= 0) return false;
        // Word 4 tells the two ways apart: boarding needs room to load the troop, while being
        // supplied needs the other troop to be able to supply it.
        if (o.words[4] == kBoardSupplier) return g.canLoadTroop(country, troop, list, index, -1, -1, false);
        return g.canSupply(s, country, troop, -1, -1);
    }
    return false;
}

// True once the fuel is no more than the way there plus the margin. With moves of 6 and 4 and a
// cost of 5 that is 15 + 2 + 5, so the troop turns back at 22 fuel or less.
bool VNQCThinkProcActionResupply::goesBackFor(int cost, int otherMove)
{
    const TroopRecord& t = self();
    const int move = packNormalMove(*selfType(), t.pack);
    return fuelMargin(move, otherMove) + cost >= static_cast<int>(t.fuel);
}

bool VNQCThinkProcActionResupply::planB()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || !rangeA) return false;
    if ((t.flags & TroopCarried) && g.isServicedByCarrier(t)) return false;
    // A transport whose passenger rides to a usable facility without an owner, where the transport
    // could refuel, does not break off the trip for fuel. The passenger's word 4 holds that
    // facility plus one.
    if (t.order.kind == OrderCarryPassenger) {
        const int p = t.order.words[2];
        if (isThinkTroopAlive(g, country, p)) {
            const TroopOrder& po = g.troop(country, p).order;
            const int f = po.words[4] - 1;
            if (po.kind == OrderRideToFacility && f >= 0 && f < static_cast<int>(g.facilities().size())) {
                const FacilityRecord& fac = g.facility(f);
                if (!fac.hasOwner() && fac.isUsable() && fac.canRefuel(g, country, type->mobilityClass())) return false;
            }
        }
    }
    const bool ammo = needsAmmunition(g, t);
    // The carrier the troop left is tried before any search. If it can take the troop back, either
    // missing ammunition or low fuel is reason enough.
    const int left = VNQCGame::leftCarrierIndex(t);
    if (left >= 0 && isThinkTroopAlive(g, country, left)) {
        const TroopRecord& c = g.troop(country, left);
        const int f = g.isOnMap(c.col, c.row) ? rangeA->normalCostAt(c.col, c.row) : -1;
        if (f >= 0 && g.supplyStock(c) > 0 && g.canLoadTroop(country, troop, country, left, -1, -1, false)) {
            const UnitTypeRecord* ct = thinkUnitType(g, c);
            if (ammo || goesBackFor(f, ct ? packNormalMove(*ct, c.pack) : 0)) {
                writeOrder(OrderRefuelFromTroop, c.col, c.row, country, left, kBoardSupplier);
                return true;
            }
        }
    }
    const int state = context().work.airServiceState();
    // In these states no facility in range serves the troop, so the matter is settled here among
    // troops, with or without an order. States 0 and 1 go on to the facilities.
    if (state == 2 || state == 3) {
        // Starting one above the fuel lets a cost equal to the fuel still pass. The strict
        // comparison leaves a tie to the earlier troop.
        int best = -1, bestCost = static_cast<int>(t.fuel) + 1;
        for (int i = 0; i < g.troopCount(country); ++i) {
            if (i == troop || !isThinkTroopAlive(g, country, i)) continue;
            const TroopRecord& o = g.troop(country, i);
            if (g.supplyStock(o) <= 0 || !g.isOnMap(o.col, o.row)) continue;
            if (state == 2 ? !g.canLoadTroop(country, troop, country, i, -1, -1, false) : !g.canSupply(o, country, troop, -1, -1))
                continue;
            const int cost = rangeA->normalCostAt(o.col, o.row);
            if (cost < 0 || cost >= bestCost) continue;
            best = i;
            bestCost = cost;
        }
        if (best < 0) return false;
        const TroopRecord& o = g.troop(country, best);
        const UnitTypeRecord* ot = thinkUnitType(g, o);
        // Missing ammunition alone justifies boarding a carrier, but not a trip to a supplier, for
        // which the fuel must be low.
        if ((ammo && state == 2) || goesBackFor(bestCost, ot ? packNormalMove(*ot, o.pack) : 0)) {
            writeOrder(OrderRefuelFromTroop, o.col, o.row, country, best, state);
            return true;
        }
        return false;
    }
    // The range of a large map is dear and most troops want none here: a
    // troop with no facility of the kind within its fuel even along the
    // cheapest steps has none to go to, and one standing on such a facility
    // has it at no cost.
    const bool rearm = ammo && !g.rule(RuleStorage);
    const ServiceFacilityEstimate estimate = estimateServiceFacility(g, country, troop, t.fuel, rearm);
    if (!estimate.anyWithin) return false;
    int cost = 0;
    const int f = estimate.here >= 0 ? estimate.here : findServiceFacility(g, country, troop, *rangeA, t.fuel, rearm, &cost);
    if (f < 0) return false;
    const FacilityRecord& fac = g.facility(f);
    // Take 20 fuel, a move of 6 and a base at cost 4: 4 + 15 is below 20, so fuel is ample. With a
    // tank of 60 the troop stays, as 20 is not under a third; with one of 63 it goes, if the base
    // lies within this turn's move.
    if (!ammo && cost + fuelMargin(packNormalMove(*type, t.pack), 0) < static_cast<int>(t.fuel)) {
        // Fuel for more than two and a half moves beyond the base: only a
        // base within this turn's move, and only below a third of the tank.
        const bool closest = cost <= g.moveAllowance(t);
        if (!closest || static_cast<int>(t.fuel) >= thinkFuelCapacity(g, t) / 3) return false;
    }
    writeOrder(OrderRefuelAtFacility, fac.col, fac.row, f, 0, 0);
    return true;
}

// Tries three things in turn: changing form, a stop found by a fresh search within this turn's
// move, and last the target of the order.
void VNQCThinkProcActionResupply::commit()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || !rangeA) return;
    // If the other form moves farther, the troop transforms where it stands and does nothing else
    // in this call.
    if (const UnitTypeRecord* other = type->transformTargetType(g.masterData());
        other && packNormalMove(*other, t.pack) > packNormalMove(*type, t.pack)) {
        moveAndAct(t.col, t.row, GoalTransform, 0, 0, 0);
        return;
    }
    int goal = GoalRefuelMove, argA = 0, argB = 0;
    HexPoint target{-1, -1};
    const TroopOrder o = t.order;
    const bool ammo = needsAmmunition(g, t);
    // When this holds, the search is skipped and the order followed directly: ammunition is
    // missing and a facility was ordered, or the supplying troop's hex is within range and fuel.
    // Otherwise the order is just the fallback.
    const bool fromOrder = (o.kind == OrderRefuelAtFacility && ammo) ||
                           (o.kind == OrderRefuelFromTroop && rangeA->normalCostAt(o.words[0], o.words[1]) >= 0 &&
                            rangeA->normalCostAt(o.words[0], o.words[1]) <= static_cast<int>(t.fuel));
    const int allowance = g.moveAllowance(t);
    if (!fromOrder) {
        VNQCResupplyHexSearch search(context().session, country, troop, *rangeA, allowance, type->mobilityClass());
        search.ammunition = ammo;
        search.neighbourSupply = !g.hasEmptySupplyOrEngineerWeapon(t);
        search.run(t.col, t.row, allowance);
        if (search.kind() == VNQCResupplyHexSearch::KindNeighbourSupply) {
            target = {search.foundCol(), search.foundRow()};
        } else if (search.kind() == VNQCResupplyHexSearch::KindFacility) {
            target = {search.foundCol(), search.foundRow()};
            // Storing is set only where the troop arrives this turn. The pack check comes after it
            // because a change of arms takes the place of storing.
            if (g.rule(RuleStorage) && isReachableThisTurn(target.col, target.row)) goal = GoalStore;
            thinkPackCheckAtFacility(g, country, troop, target, goal, argA, argB);
        } else if (search.kind() == VNQCResupplyHexSearch::KindCarrier) {
            target = {search.foundCol(), search.foundRow()};
            VNQCPackChooser chooser(g, country, troop, -1);
            if (const int pack = chooser.choosePack(); pack >= 0) {
                goal = GoalChangeArms;
                argA = pack;
                // A change of arms takes the carrier reference whole, while boarding takes its
                // list and index as separate arguments.
                argB = static_cast<int>(search.carrier());
            } else {
                goal = GoalBoard;
                argA = troopRefList(search.carrier());
                argB = troopRefIndex(search.carrier());
            }
        }
    }
    if (target.col < 0) {
        if (o.kind == OrderRefuelFromTroop) {
            const int list = o.words[2], index = o.words[3];
            if (list >= kCountryCount || !isThinkTroopAlive(g, list, index)) return;
            const TroopRecord& s = g.troop(list, index);
            // The other troop may have moved since the order was written, so its present hex is
            // used and not the one in words 0 and 1.
            target = {s.col, s.row};
            // If the hex is not marked or lies beyond this turn's move, the goal stays the plain
            // refuel move and the troop just closes in.
            if (o.words[4] == kBoardSupplier && rangeA->isMarked(s.col, s.row) && isReachableThisTurn(s.col, s.row)) {
                goal = GoalBoard;
                argA = list;
                argB = index;
            }
        } else if (o.kind == OrderRefuelAtFacility) {
            target = {o.words[0], o.words[1]};
            if (isReachableThisTurn(target.col, target.row) && g.rule(RuleStorage)) goal = GoalStore;
            if (g.isOnMap(target.col, target.row)) thinkPackCheckAtFacility(g, country, troop, target, goal, argA, argB);
        }
    }
    if (target.col < 0 || !g.isOnMap(target.col, target.row)) return;
    // Done before the move, so that escorts do not stay bound to a loaded troop that now turns off
    // for supplies.
    if (type->layer() > 1 && (t.flags & TroopCarriesCargo))
        releaseOrdersNaming(context(), country, troop, {OrderEscortShip, OrderEscortAirTransport});
    moveAndAct(target.col, target.row, goal, 0, argA, argB);
}

// ---- Code 9: the player's automatic route ----

void VNQCThinkProcActionAutoMove::commit()
{
    VNQCGame& g = game();
    if (!g.canTroopAct(country, troop, false)) return;
    VNQCCommandSession& session = context().session;
    // The session is set to this troop before the step and closed after it; the step itself is
    // given no troop.
    session.resetCommandForTroop(country, troop);
    session.autoMoveStep(false);
    session.endAutoMoveCommand();
}

// ---- Code 21: rebase ----

bool planRebase(VNQCThinkContext& context, int country, int troop, const VNQCMoveRange& range, int& facilityPlusOne)
{
    VNQCGame& g = context.game;
    if (!carriedAirMayAct(g, country, troop)) return false;
    const TroopRecord& t = g.troop(country, troop);
    const UnitTypeRecord* type = thinkUnitType(g, t);
    if (!type) return false;
    const int mobility = type->mobilityClass();
    // Gathers the bases the troop could go to: owned by the country or an ally, with stationing
    // slots, able to refuel it and within range. The one it stands on is noted apart, as it is no
    // destination.
    std::vector<int> others;
    bool here = false;
    const std::vector<FacilityRecord>& all = g.facilities();
    for (int f = 0; f < static_cast<int>(all.size()); ++f) {
        const FacilityRecord& fac = all[f];
        if (!g.isOnMap(fac.col, fac.row) || !fac.hasOwner() || fac.state != 0) continue;
        if (fac.ownerCountry() != country && !g.isAllied(country, fac.ownerCountry())) continue;
        if (fac.stationingSlots(g) <= 0 || !fac.canRefuel(g, country, mobility)) continue;
        if (fac.col == t.col && fac.row == t.row) {
            here = true;
            continue;
        }
        if (range.normalCostAt(fac.col, fac.row) < 0) continue;
        others.push_back(f);
    }
    // Two bases are needed, counting the one underfoot. A troop at a base with one other in range
    // may go; a troop in the open with a single base in range may not. This also ensures that the
    // draw below has something to draw from.
    if (others.size() + (here ? 1 : 0) < 2) return false;
    facilityPlusOne = others[g.randomInt(0, static_cast<int>(others.size()) - 1)] + 1;
    return true;
}

// Storing needs both the storage rule and a facility that accepts the unit; in any other case the
// troop simply moves there.
int rebaseGoalType(VNQCGame& game, int country, int troop, int facility)
{
    const TroopRecord& t = game.troop(country, troop);
    const UnitTypeRecord* type = thinkUnitType(game, t);
    const FacilityRecord& fac = game.facility(facility);
    if (!type || !game.rule(RuleStorage) || !fac.acceptsUnit(game, country, type->mobilityClass())) return GoalMove;
    return GoalStore;
}

// The order stands while the facility is still owned by the country or an ally and the troop has
// not arrived. The range is not asked again.
bool VNQCThinkProcActionRebase::planA()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const int f = t.order.words[2] - 1;
    if (t.order.kind != OrderRebase || f < 0 || f >= static_cast<int>(g.facilities().size())) return false;
    const FacilityRecord& fac = g.facility(f);
    if (!fac.hasOwner() || (fac.ownerCountry() != country && !g.isAllied(country, fac.ownerCountry()))) return false;
    return !(t.col == fac.col && t.row == fac.row);
}

bool VNQCThinkProcActionRebase::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    int f = 0;
    if (!rangeA || !planRebase(context(), country, troop, *rangeA, f)) return false;
    // The hex words stay zero: planA and commit find the base through word 2, which holds its
    // index plus one.
    writeOrder(OrderRebase, 0, 0, f, 0, 0);
    return true;
}

void VNQCThinkProcActionRebase::commit()
{
    VNQCGame& g = game();
    const int f = self().order.words[2] - 1;
    if (f < 0 || f >= static_cast<int>(g.facilities().size())) return;
    const FacilityRecord& fac = g.facility(f);
    // What the facility would do on arrival matters only if the troop gets there this turn; until
    // then it is a plain move.
    const int goal = isReachableThisTurn(fac.col, fac.row) ? rebaseGoalType(g, country, troop, f) : GoalMove;
    moveAndAct(fac.col, fac.row, goal, 0, 0, 0);
}

// ---- Code 22: replenish ----

bool VNQCThinkProcActionReplenish::kindFilter(int keep)
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || country >= kCountryCount) return false;
    // A troop placed without members, or a unit type without a formation,
    // has nothing to be replenished to.
    const int formation = t.formationSize(*type);
    if (formation <= 0 || t.fullMemberCount == 0) return false;
    // An order already held is judged more mildly than a new one. With a formation and full count
    // of 10, a troop of 6 gets no new order, as 6 is not below 5, but keeps one it has, as 6 is
    // below 10. So a troop that sets out does not turn back halfway.
    const int d = keep == 1 ? 1 : 2;
    const std::int64_t funds = g.fundsOf(country);
    const int rate = g.country(country).priceRate;
    const int members = t.memberCount();
    if (g.rule(RuleReplenishment) && members < t.fullMemberCount && members < formation / d) {
        const std::int64_t price = scaledUnitCount(*type, rate, formation - members, formation);
        // The price must be below the funds; a country that could just pay it does not qualify. If
        // members fail the test, repair may still pass.
        if (price < funds) return true;
    }
    if (g.rule(RuleRepair)) {
        const int tenths = t.strengthTenths(*type);
        // The bound shrinks with the troop's full count. At 8 of a formation of 10, a held order
        // stands below 8 tenths and a new one needs less than 4.
        if (tenths < t.fullMemberCount * (10 / d) / formation) {
            const std::int64_t price = scaledUnitCount(*type, rate, 10 - tenths, 10);
            if (price < funds) return true;
        }
    }
    return false;
}

// Beyond the mild test the facility must still be able to replenish this type, which may have
// changed since the order was written.
bool VNQCThinkProcActionReplenish::planA()
{
    VNQCGame& g = game();
    const TroopOrder& o = self().order;
    const int f = o.words[2] - 1;
    if (o.kind != OrderReplenish || f < 0 || f >= static_cast<int>(g.facilities().size()) || !kindFilter(1)) return false;
    return g.facility(f).canReplenish(g, country, *selfType());
}

bool VNQCThinkProcActionReplenish::planB()
{
    if (ridesToGoal(game(), country, troop)) return false;
    VNQCGame& g = game();
    if (!rangeA || !kindFilter(0)) return false;
    const TroopRecord& t = self();
    // Picks the cheapest facility to reach within the fuel. A cost equal to the fuel still counts,
    // and of equal costs the lower index wins.
    int best = -1, bestCost = static_cast<int>(t.fuel) + 1;
    const std::vector<FacilityRecord>& all = g.facilities();
    for (int f = 0; f < static_cast<int>(all.size()); ++f) {
        const FacilityRecord& fac = all[f];
        if (!g.isOnMap(fac.col, fac.row) || !fac.canReplenish(g, country, *selfType())) continue;
        const int cost = rangeA->normalCostAt(fac.col, fac.row);
        if (cost < 0 || cost >= bestCost) continue;
        best = f;
        bestCost = cost;
    }
    if (best < 0) return false;
    writeOrder(OrderReplenish, all[best].col, all[best].row, best + 1, 0, 0);
    return true;
}

void VNQCThinkProcActionReplenish::commit()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    // A troop already inside a facility that can replenish it stays there, even if the order names
    // a different one.
    if (const FacilityRecord* here = g.facilityAt(t.col, t.row);
        here && (t.flags & TroopInFacility) && here->canReplenish(g, country, *selfType())) {
        holdPosition();
        return;
    }
    // Orders to carry or escort this infantry are released before it sets out.
    if (selfType()->code == CodeInfantry) releaseOrdersNaming(context(), country, troop, {OrderCarryPassenger, OrderEscortInfantry});
    const int f = t.order.words[2] - 1;
    if (f < 0 || f >= static_cast<int>(g.facilities().size())) return;
    const FacilityRecord& fac = g.facility(f);
    int goal = GoalMove, argA = 0, argB = 0;
    HexPoint target{fac.col, fac.row};
    if (!isReachableThisTurn(fac.col, fac.row)) {
        // The ordered facility lies beyond this turn's move: a nearer one
        // that can take the troop within the move serves this turn instead.
        const HexPoint stop = replenishStopThisTurn();
        // Without a nearer stop the result is off the map. The target then remains the ordered
        // facility, the next test fails and the troop just moves toward it.
        if (g.isOnMap(stop.col, stop.row)) target = stop;
        if (isReachableThisTurn(target.col, target.row)) {
            if (g.rule(RuleStorage)) goal = GoalStore;
            thinkPackCheckAtFacility(g, country, troop, target, goal, argA, argB);
        }
    } else if (g.rule(RuleStorage)) {
        goal = GoalStore;
        // Arms are changed only where the facility takes the unit in; otherwise the goal to store
        // stays as set.
        if (fac.acceptsUnit(g, country, selfType()->mobilityClass()))
            thinkPackCheckAtFacility(g, country, troop, target, goal, argA, argB);
    }
    moveAndAct(target.col, target.row, goal, 0, argA, argB);
}

HexPoint VNQCThinkProcActionReplenish::replenishStopThisTurn()
{
    VNQCGame& g = game();
    // Its own range, built with the move allowance as points: only what
    // the troop reaches this turn counts.
    VNQCReplenishSiteSearch search(g, country, troop, g.moveAllowance(self()), nullptr);
    // Only the first hit is read below, so the search is asked for the cheapest site alone.
    search.cheapestOnly = true;
    search.enterFacility = 1;
    search.runFromTroop();
    if (search.resultCount() == 0) return {-1, -1};
    return {search.hit(0).col, search.hit(0).row};
}

// ---- Code 32: supply own troops ----

bool VNQCThinkProcActionSupply::wantsService(const TroopRecord& o)
{
    VNQCGame& g = game();
    return !g.hasEmptySupplyOrEngineerWeapon(o) || static_cast<int>(o.fuel) < thinkFuelCapacity(g, o) / 2;
}

// Looks first for a troop close by that needs fuel, and only then for the neediest one in range.
bool VNQCThinkProcActionSupply::planB()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    if (g.supplyStock(t) <= 0 || !rangeA) return false;
    for (int d = 0; d <= 6; ++d) {
        // Directions 0 to 5 give the neighbouring hexes, and 6 leaves the troop's own hex.
        // Neighbours off the map are skipped.
        HexPoint n{t.col, t.row};
        if (d < 6 && hexNeighbour(n, t.col, t.row, d, g.mapWidth(), g.mapHeight()).col < 0) continue;
        for (int i = 0; i < g.troopCount(country); ++i) {
            if (i == troop || !isThinkTroopAlive(g, country, i)) continue;
            const TroopRecord& o = g.troop(country, i);
            if (o.col != n.col || o.row != n.row || o.order.kind != OrderRefuelAtFacility) continue;
            if (static_cast<int>(o.fuel) >= thinkFuelCapacity(g, o) || !g.canSupply(t, country, i, -1, -1)) continue;
            if (!wantsService(o)) continue;
            // A troop beside this one is due at a facility for fuel and can be served from here.
            // This troop holds its place, and false says that no new order was written.
            holdPosition();
            return false;
        }
    }
    // The old order goes before the search, so a troop that finds no one to supply is left without
    // one.
    clearOrder();
    int best = -1, bestFuel = kLowestFuelBound;
    for (int i = 0; i < g.troopCount(country); ++i) {
        if (i == troop || !isThinkTroopAlive(g, country, i)) continue;
        const TroopRecord& o = g.troop(country, i);
        if (!g.isOnMap(o.col, o.row) || !g.canSupply(t, country, i, -1, -1) || !wantsService(o)) continue;
        if (rangeA->normalCostAt(o.col, o.row) < 0) continue;
        // Another troop already on its way to this one takes it off the list, so that suppliers
        // spread out.
        if (countOrderHolders(context(), country, OrderSupplyTroop, i, -1, troop) > 0) continue;
        // The neediest: the least fuel, not the nearest.
        if (static_cast<int>(o.fuel) >= bestFuel) continue;
        best = i;
        bestFuel = o.fuel;
    }
    if (best < 0) return false;
    const TroopRecord& o = g.troop(country, best);
    writeOrder(OrderSupplyTroop, o.col, o.row, best, 0, 0);
    return true;
}

// Heads for where the supplied troop stands now, not for the hex stored with the order, as it may
// have moved since.
void VNQCThinkProcActionSupply::commit()
{
    VNQCGame& g = game();
    const int i = self().order.words[2];
    if (self().order.kind != OrderSupplyTroop || !isThinkTroopAlive(g, country, i)) return;
    const TroopRecord& o = g.troop(country, i);
    const bool farSide = !isReachableThisTurn(o.col, o.row);
    const bool content = static_cast<int>(o.fuel) >= thinkFuelCapacity(g, o) / 2 && !g.needsRearming(o);
    // The plain move is for a troop that can be reached this turn and is below half a tank or
    // needs arms. With a tank of 40, one at 20 fuel that needs no arms gets the move outside the
    // zones instead.
    moveAndAct(o.col, o.row, farSide || content ? GoalMoveOutsideZones : GoalMove, 0, 0, 0);
}
