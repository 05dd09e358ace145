/*
 * Gives the think actions their shared lookups, order bookkeeping, facility searches and moves.
 * Orders are found through the context's work index but checked against the troop record before
 * they are used, and changes are reported back so that the index stays in step. The searches and
 * stepToward read a move range that the caller has already computed, while moveThinkTroop builds
 * its own through prepareThinkRange. Failure is told by plain values, such as -1 for an index,
 * {-1, -1} for a hex or 0 for a region.
 */
#include "game/ai/thinkwarsupport.h"

#include "game/ai/rulesearches.h"
#include "game/ai/targetsearches.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/sightinglayers.h"
#include "game/rules/moverange.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kMovementType22 = 22;

}  // namespace

// The index is checked before the record is read, so a -1 or an outdated troop number simply gives
// false. The list number itself must be valid.
bool isThinkTroopAlive(const VNQCGame& game, int list, int troop)
{
    return troop >= 0 && troop < game.troopCount(list) && isThinkTroopOnMap(game.troop(list, troop));
}

const UnitTypeRecord* thinkUnitType(const VNQCGame& game, const TroopRecord& t)
{
    return game.masterData().unitType(t.unitTypeId);
}

// The result is at least 1, also for an unknown unit type, so callers can divide by it. A pack
// number past the end is read as the last pack.
int thinkFuelCapacity(const VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = thinkUnitType(game, t);
    if (!type) return 1;
    const int fuel = type->packs[std::min<int>(t.pack, armamentPackCount - 1)].fuel;
    return std::max(fuel, 1);
}

// A pack number out of range gives 0 here, whereas thinkNormalMove reads one past the end as the
// last pack.
int packNormalMove(const UnitTypeRecord& type, int pack)
{
    return pack >= 0 && pack < armamentPackCount ? type.packs[pack].normalMove : 0;
}

// The two unit codes are tested before the layers, so these units keep their own kind whatever
// layer they move on. Other units between the last air layer and the sea layer give 0.
int thinkTransportKind(const UnitTypeRecord& type)
{
    if (type.code == CodeLandingShip) return TransportLandingShip;
    if (type.code == CodeHovercraft) return type.movementType == kMovementType22 ? TransportHovercraft22 : TransportHovercraft;
    if (type.layer() <= kAirLayerLast) return TransportAircraft;
    if (type.layer() >= kSeaLayer) return TransportShip;
    return 0;
}

// Region numbers start at 1 and the info entries at 0, so region 1 reads entry 0. Region 0, which
// thinkRegionAt returns for no region, is never active.
bool isThinkRegionActive(const VNQCThinkRegionMap& map, int region)
{
    if (region <= 0 || region > map.regionCount()) return false;
    const ThinkRegionInfo& info = map.regionInfo(region - 1);
    return info.otherFacilities + info.unownedFacilities + info.hostileUnits != 0;
}

int thinkNormalMove(const VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    return type ? type->packs[std::min<int>(t.pack, armamentPackCount - 1)].normalMove : 0;
}

int thinkRegionAt(const VNQCGame& game, int col, int row)
{
    const VNQCThinkMap* map = const_cast<VNQCGame&>(game).thinkMap();
    if (!map || !game.isOnMap(col, row)) return 0;
    return map->regionMap().regionAt(col, row);
}

bool ridesToGoal(const VNQCGame& game, int country, int troop)
{
    const TroopRecord& t = game.troop(country, troop);
    if (!(t.flags & TroopCarried)) return false;
    // A ride to a facility counts only while its fourth order word is 0; a passenger order counts
    // whatever its words hold.
    return (t.order.kind == OrderRideToFacility && t.order.words[3] == 0) || t.order.kind == OrderPassenger;
}

// Counts the living troops whose order of this kind names the target. A negative code accepts any
// unit type, and except leaves out one troop, such as the one that is asking.
int countOrderHolders(VNQCThinkContext& context, int country, int kind, int target, int code, int except)
{
    VNQCGame& game = context.game;
    int n = 0;
    for (int i : context.work.holders(kind, target)) {
        if (i == except || !isThinkTroopAlive(game, country, i)) continue;
        const TroopRecord& t = game.troop(country, i);
        // The index only narrows the search; the order in the record decides, so an entry that no
        // longer fits is not counted.
        if (t.order.kind != kind || t.order.words[2] != target) continue;
        if (code >= 0) {
            const UnitTypeRecord* type = thinkUnitType(game, t);
            if (!type || type->code != code) continue;
        }
        ++n;
    }
    return n;
}

// Clears the whole order of every listed holder that names this troop. Unlike countOrderHolders it
// does not ask whether the holder is on the map, so troops elsewhere do not keep a reference to it
// either.
void releaseOrdersNaming(VNQCThinkContext& context, int country, int troop, std::initializer_list<int> kinds)
{
    VNQCGame& game = context.game;
    for (int kind : kinds) {
        // Copied: clearing an order changes the index being read.
        const std::vector<int> holders = context.work.holders(kind, troop);
        for (int i : holders) {
            if (i < 0 || i >= game.troopCount(country)) continue;
            TroopRecord& t = game.troop(country, i);
            if (t.order.kind != kind || t.order.words[2] != troop) continue;
            const TroopOrder before = t.order;
            t.order = TroopOrder{};
            // Only changes to troops of the country the work object belongs to are reported to its
            // index.
            if (country == context.work.country()) context.work.orderChanged(i, before, t.order);
        }
    }
}

std::vector<int> hostileCountriesShuffled(VNQCGame& game, int country)
{
    std::vector<int> out;
    // Countries at peace are taken only when the first pass found no enemy, so the list never
    // mixes the two.
    for (int pass = 0; pass < 2 && out.empty(); ++pass)
        for (int i = 0; i < kCountryCount; ++i) {
            if (i == country || !game.isTakingPart(i)) continue;
            if (pass == 0 ? game.isEnemy(country, i) : game.isAtPeace(country, i)) out.push_back(i);
        }
    // Shuffled so that callers going through the list from the front do not favour low country
    // numbers.
    for (int i = 0; i < static_cast<int>(out.size()); ++i)
        std::swap(out[i], out[game.randomInt(0, static_cast<int>(out.size()) - 1)]);
    return out;
}

namespace {

// Fuel is a condition in every case, ammunition only when rearm is set.
bool servesTroop(VNQCGame& game, const FacilityRecord& fac, int country, int mobility, bool rearm)
{
    return game.isOnMap(fac.col, fac.row) && fac.canRefuel(game, country, mobility) &&
           (!rearm || fac.canRearm(game, country, mobility));
}

}  // namespace

// Returns the index of the chosen facility or -1, and writes its cost, or -1, to cost when that is
// given. The range must already be computed for this troop, since reachability and cost are read
// from it alone.
int findServiceFacility(VNQCGame& game, int country, int troop, const VNQCMoveRange& range, int points, bool rearm,
                        int* cost)
{
    const TroopRecord& t = game.troop(country, troop);
    const UnitTypeRecord* type = thinkUnitType(game, t);
    if (cost) *cost = -1;
    if (!type) return -1;
    const int mobility = type->mobilityClass();
    const int layer = type->layer();
    // A command leaves the interception areas to be worked out again by
    // their next reader: they are asked for only once a site is in question.
    const VNQCInterceptLayers* intercept = nullptr;
    bool interceptAsked = false;
    const auto inForeignArea = [&](const FacilityRecord& fac) {
        if (!interceptAsked) {
            intercept = game.interceptLayers();
            interceptAsked = true;
        }
        // Without interception layers no site counts as lying in a foreign area, so the first
        // sweep is then the only one.
        return intercept && intercept->isInForeignArea(country, fac.col, fac.row, layer);
    };
    // Without storage a troop on a producing site stands in the way of what
    // is built there: a site that produces nothing is taken when it costs at
    // most one move more. Of the facilities that were the cheapest so far in
    // turn, the last quiet one is that site; they are asked from the
    // cheapest back, and only while within the move (the production test
    // walks the rings around each).
    const bool prefer = !game.rule(RuleStorage);
    const std::vector<FacilityRecord>& all = game.facilities();
    std::vector<std::pair<int, int>> cheaper;
    // The first sweep keeps out of the enemy's interception areas; only when
    // it finds nothing does the second take them too.
    for (int sweep = 0; sweep < 2; ++sweep) {
        // One above the points, so a site that costs exactly the points still passes the test
        // below. At equal cost the site met first stays.
        int bestCost = points + 1;
        bool skipped = false;
        cheaper.clear();
        for (int f = 0; f < static_cast<int>(all.size()); ++f) {
            const FacilityRecord& fac = all[f];
            if (!servesTroop(game, fac, country, mobility, rearm)) continue;
            const int c = range.normalCostAt(fac.col, fac.row);
            if (c < 0 || c >= bestCost) continue;
            if (sweep == 0 && inForeignArea(fac)) {
                skipped = true;
                continue;
            }
            // Costs in this list strictly fall, so its last entry is the cheapest. Sites met at
            // costs 9, 5, 7 and 3 leave 9, 5 and 3; the one at 7 was dearer than the 5 before it.
            cheaper.push_back({f, c});
            bestCost = c;
        }
        if (!cheaper.empty()) {
            std::pair<int, int> chosen = cheaper.back();
            if (prefer) {
                // With those costs and an allowance of 4 the limit is 7: the site at 3 is asked
                // first, then the one at 5, and the 9 is out. If only the 3 can produce, the 5 is
                // taken. If both can, the cheapest stays chosen.
                const int within = bestCost + game.moveAllowance(t);
                for (auto it = cheaper.rbegin(); it != cheaper.rend() && it->second <= within; ++it) {
                    const FacilityRecord& fac = all[it->first];
                    if (!game.canProduceAt(fac.col, fac.row, country, false, false)) {
                        chosen = *it;
                        break;
                    }
                }
            }
            if (cost) *cost = chosen.second;
            return chosen.first;
        }
        // When no site was held back for its area, a second sweep would meet the same sites and
        // again find nothing.
        if (!skipped) break;
    }
    return -1;
}

// The lowest cost above 0 over all terrain values, with and without road. Entries of 0 are passed
// over, and 0 comes back when the movement type has no other entry.
int cheapestMoveStep(const VNQCGame& game, int movementType)
{
    std::uint8_t plain[256], roaded[256];
    game.terrainMoveTables(movementType, plain, roaded);
    int cheapest = 0;
    for (int t = 0; t < 256; ++t)
        for (int step : {plain[t], roaded[t]})
            if (step > 0 && (cheapest == 0 || step < cheapest)) cheapest = step;
    return cheapest;
}

// A cheap test to make before a move range is built. It takes straight distance at the cheapest
// step, and no real path is shorter than that. A result without anyWithin therefore rules a site
// out, while one with it says only that the full search is worthwhile.
ServiceFacilityEstimate estimateServiceFacility(VNQCGame& game, int country, int troop, int points, bool rearm)
{
    ServiceFacilityEstimate out;
    const TroopRecord& t = game.troop(country, troop);
    const UnitTypeRecord* type = thinkUnitType(game, t);
    // Off the map the range reaches nothing.
    if (!type || !game.isOnMap(t.col, t.row) || points < 0) return out;
    const int mobility = type->mobilityClass();
    const int reach = hexesWithin(cheapestMoveStep(game, type->movementType), points);
    const HexPoint from{t.col, t.row};
    const std::vector<FacilityRecord>& all = game.facilities();
    for (int f = 0; f < static_cast<int>(all.size()); ++f) {
        const FacilityRecord& fac = all[f];
        const int d = hexDistance(from, {fac.col, fac.row});
        // The distance is plain arithmetic, so it is tested before the facility is asked about
        // fuel and ammunition.
        if (d > reach) continue;
        if (!servesTroop(game, fac, country, mobility, rearm)) continue;
        out.anyWithin = true;
        // A site on the troop's own hex settles the question, and anyWithin is already set by
        // then.
        if (d == 0) {
            out.here = f;
            break;
        }
    }
    return out;
}

// Answers true wherever the question does not arise: the troop is not carried, is not an aircraft,
// or its carrier or the carrier's type cannot be found.
bool carriedAirMayAct(VNQCGame& game, int country, int troop)
{
    TroopRecord& t = game.troop(country, troop);
    if (!(t.flags & TroopCarried)) return true;
    const UnitTypeRecord* type = thinkUnitType(game, t);
    if (!type || type->layer() > kAirLayerLast) return true;
    // Carrier index and list are stored one higher than their value, and a list of 0 means the
    // troop's own country. Index 5 with list 0 is troop 4 of this country; with list 3 it is troop
    // 4 of list 2.
    const int carrier = t.carrierIndex - 1;
    const int list = t.carrierList ? t.carrierList - 1 : country;
    if (carrier < 0 || carrier >= game.troopCount(list)) return true;
    const TroopRecord& c = game.troop(list, carrier);
    const UnitTypeRecord* ctype = thinkUnitType(game, c);
    if (!ctype) return true;
    // An aircraft rides on until its carrier has been hit and an enemy able
    // to hit the carrier again is near.
    if (!game.hasCarrierLostStrength(t)) return false;
    // The threat is judged for the carrier, by its target class and from its hex, not for the
    // aircraft.
    VNQCEnemyArmedUnitProbe threat(game, country, ctype->targetClass());
    threat.run(c.col, c.row, VNQCEnemyArmedUnitProbe::kRadius);
    return threat.found();
}

// Returns the hex to move to this turn. {-1, -1} means no step could be worked out, while the
// troop's own hex means it should stay, so callers have to tell the two apart.
HexPoint stepToward(VNQCGame& game, int country, int troop, const VNQCMoveRange& range, int goalCol, int goalRow,
                    int referenceCountry)
{
    const TroopRecord& t = game.troop(country, troop);
    const int allowance = game.moveAllowance(t);
    std::vector<HexPoint> path;
    if (allowance <= 0 || !range.tracePath(goalCol, goalRow, path, -1)) return {-1, -1};
    // As far along the way as this turn's move goes; the troop stops on a
    // free hex about there, not always the same one.
    HexPoint last{t.col, t.row};
    int steps = 0;
    // With path costs 2, 5 and 9 and an allowance of 6, the second hex becomes last and steps is
    // 2. The first hex beyond the allowance ends the walk.
    for (const HexPoint& h : path) {
        const int cost = range.costAt(h.col, h.row, -1);
        if (cost < 0 || cost > allowance) break;
        last = h;
        ++steps;
    }
    VNQCReachHexSearch around(game, range, allowance);
    around.run(last.col, last.row, steps);
    if (around.resultCount() <= 0) return {-1, -1};
    const HexAreaHit& hit = around.hit(game.randomInt(0, around.resultCount() - 1));
    const HexPoint step{hit.col, hit.row};
    if (referenceCountry >= 0) {
        const UnitTypeRecord* type = thinkUnitType(game, t);
        if (!type) return {-1, -1};
        // With a reference country the step must bring the troop closer to that country's start
        // position. From 14 a step to 13 is taken and one to 14 is not. If the present hex has no
        // distance, any step that has one will do.
        const int from = game.distanceFromStart(referenceCountry, type->movementType, t.col, t.row);
        const int to = game.distanceFromStart(referenceCountry, type->movementType, step.col, step.row);
        if (to < 0 || (from >= 0 && to >= from)) return {t.col, t.row};
    }
    return step;
}

// Gives the ranges of the think actions the same settings. The setters must run before compute,
// which works from them, and the targets are marked on the finished range.
void prepareThinkRange(VNQCMoveRange& range, int points, bool openHexFilter)
{
    range.setMovementPoints(points);
    range.setMarkUnits(true);
    range.setSecondPass(true);
    range.setAvoidMinefields(true);
    range.setThinkMapFilter(openHexFilter);
    range.compute();
    range.markTargets(false);
}

namespace {

// The one move of moveThinkTroop.
class DirectedMove : public VNQCThinkProcAction {
public:
    DirectedMove(VNQCThinkContext& context, int country, int troop, int policy, int col, int row, int goal, int a, int b)
        : VNQCThinkProcAction(context, country, troop, policy), col_(col), row_(row), goal_(goal), a_(a), b_(b)
    {
    }

protected:
    // The caller has already decided the destination, so there is nothing to plan and the action
    // can go on to its commit.
    bool planA() override { return true; }
    void commit() override { moveAndAct(col_, row_, goal_, 0, a_, b_); }

private:
    int col_, row_, goal_, a_, b_;
};

}  // namespace

// False means that the troop does not exist or cannot act, and nothing was changed. True says that
// the move was run, not that the troop reached the goal.
bool moveThinkTroop(VNQCThinkContext& context, int country, int troop, int policy, int col, int row, int goalType,
                    int argA, int argB)
{
    VNQCGame& game = context.game;
    if (troop < 0 || troop >= game.troopCount(country) || !game.canTroopAct(country, troop, false)) return false;
    const TroopRecord& t = game.troop(country, troop);
    VNQCMoveRange a(game, country, troop), b(game, country, troop);
    // The points are the whole fuel rather than one turn's allowance, so a goal several turns away
    // can still have a path. The two ranges differ only in the open-hex filter.
    prepareThinkRange(a, t.fuel, true);
    prepareThinkRange(b, t.fuel, false);
    // Ranges B and C are alike here: both over every hex with the troops
    // marked, built before the move. One range serves as both.
    DirectedMove move(context, country, troop, policy, col, row, goalType, argA, argB);
    // The action is handed the addresses of these local ranges, so they have to outlive the run.
    move.setRanges(&a, &b, &b);
    move.run(true);
    return true;
}
