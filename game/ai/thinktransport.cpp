/*
 * Carries troops across water or by air: a transport picks a landing place, troops board it, it
 * travels, they get off and it goes back to base. The steps are linked by the order kept in each
 * TroopRecord. A passenger's order holds the transport, the hex where that stood and the turn, in
 * words[2] to words[4]. A leg packs its destination in words[2] and counts a wait in words[3] and
 * words[4], while an air drop has column and row in words[0] and words[1], with words[3] 0 until a
 * place is chosen. Plan A checks or continues a standing order, plan B looks for a new one, and
 * commit makes the move.
 */
#include "game/ai/thinktransport.h"

#include "game/ai/destinationsearches.h"
#include "game/ai/targetsearches.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/ai/thinksupplyactions.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/moverange.h"

#include <algorithm>

namespace {

// How much dearer than the nearest landing hex of a shore a short sea leg's
// landing hex may be.
constexpr int kShortLegSlack = 10;
constexpr int kAircraftClass = 0;
constexpr int kShipClass = 4;
constexpr int kInfantryBoarding = 2;
// Bits 1 to 4 of a boarding mask. A passenger whose mask has none of them skips the test for spare
// hangars in the boarding plan.
constexpr int kOtherBoardingBits = 0x1E;
constexpr int kAnyCode = 57;
// Turns a leg stands still for infantry. Begun on turn 10 the counter is 3, on turn 11 it is 2, on
// turn 12 it is 1, and on turn 13 it reaches 0 and the transport leaves.
constexpr int kDestinationWaitTurns = 3;
// The counter that is compared with this starts at -1, so the first hit makes it 0 and the fifth
// makes it 4: at most five hits are kept.
constexpr int kHitsAfterFirst = 4;
constexpr int kDistanceClass = 3;

// On the troop's own hex, standing in a facility is enough even when the plain stop test fails. On
// every other hex the plain test alone decides.
bool canStopAt(VNQCGame& game, int country, int troop, int col, int row)
{
    const TroopRecord& t = game.troop(country, troop);
    if (col == t.col && row == t.row) return game.troopCanStopAt(t, col, row, country) || (t.flags & TroopInFacility);
    return game.troopCanStopAt(t, col, row, country);
}

// Own troops holding order 23 on the transport, of the code (57: any).
int countBoarders(VNQCThinkContext& context, int country, int transport, int code)
{
    return countOrderHolders(context, country, OrderPassenger, transport, code == kAnyCode ? -1 : code);
}

bool carriesInfantry(VNQCGame& game, const TroopRecord& t, int country)
{
    return game.findCargoOfType(t, country, CodeInfantry) != 0;
}

// Nearest first (the value is the distance); among equal distances the one
// listed last leads.
void sortNearestFirst(std::vector<HexAreaHit>& list)
{
    selectionSortHits(list.data(), static_cast<int>(list.size()),
                      [](const HexAreaHit& a, const HexAreaHit& b) { return a.value < b.value; });
}

}  // namespace

// Fills the list with facilities to take, nearest first, and returns their number. Each entry's
// extra is the index from 0, whereas the claim test takes index + 1.
int VNQCThinkProcAction::listTargetFacilities(std::vector<HexAreaHit>& list)
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    list.clear();
    const std::vector<FacilityRecord>& all = g.facilities();
    for (int f = 0; f < static_cast<int>(all.size()); ++f) {
        const FacilityRecord& fac = all[f];
        if (!g.isOnMap(fac.col, fac.row) || fac.state != 0) continue;
        // A facility without an owner passes. An owned one passes only when its owner is an enemy,
        // so neutral and allied ones drop out with the country's own.
        if (fac.hasOwner() && (fac.ownerCountry() == country || !g.isEnemy(country, fac.ownerCountry()))) continue;
        if (isFacilityClaimed(f + 1)) continue;
        list.push_back({static_cast<std::int16_t>(fac.col), static_cast<std::int16_t>(fac.row),
                        hexDistance({t.col, t.row}, {fac.col, fac.row}), f});
    }
    sortNearestFirst(list);
    return static_cast<int>(list.size());
}

// Gives the transport an air drop order with a place in it. Once the map and rangeA are there,
// every path writes an order with a words[3] other than 0, so callers can read 0 as "not chosen
// yet". The place can be the troop's own hex, which callers must test for.
void VNQCThinkProcAction::findRelocationFacility()
{
    VNQCGame& g = game();
    const VNQCThinkMap* map = g.thinkMap();
    const TroopRecord& t = self();
    if (!map || !rangeA) return;
    const VNQCThinkRegionMap& regions = map->regionMap();
    const int ownRegion = regions.regionAt(t.col, t.row);
    // A place must cost less than half the fuel: with 60 left, a cost of 29 passes and 30 does
    // not.
    const int bound = t.fuel / 2;
    // Candidates: a place the side may land in peace, somewhere other
    // troops do not already march on. One across the water or beyond the
    // troop's own land is worth a flight at any distance; within its own
    // land only a far one is, and an airfield nearer.
    std::vector<HexAreaHit> across, within;
    const std::vector<FacilityRecord>& all = g.facilities();
    for (int f = 0; f < static_cast<int>(all.size()); ++f) {
        const FacilityRecord& fac = all[f];
        if (!g.isOnMap(fac.col, fac.row)) continue;
        if (fac.hasOwner() && !g.isAllied(country, fac.ownerCountry())) continue;
        if (isFacilityClaimed(f + 1)) continue;
        const int d = hexDistance({t.col, t.row}, {fac.col, fac.row});
        const HexAreaHit item{static_cast<std::int16_t>(fac.col), static_cast<std::int16_t>(fac.row), d, f};
        if (regions.regionAt(fac.col, fac.row) != ownRegion)
            across.push_back(item);
        else if (d >= (g.terrainRecord(fac.terrainType).category == TerrainAirport ? 10 : 20))
            within.push_back(item);
    }
    // The list within the own land counts only when nothing at all lies across. If there are
    // entries across but none is usable, the search goes straight to the ring around the troop
    // below.
    std::vector<HexAreaHit>& list = across.empty() ? within : across;
    sortNearestFirst(list);
    const auto order = [&](int col, int row, int facilityWord) {
        writeOrder(OrderAirDrop, col, row, packHexBytes(col, row), facilityWord, 0);
    };
    // The nearest facility wins that is within the bound and has a drop hex at most 6 away in its
    // own region. The minimum radius of 1 keeps the drop off the facility's own hex.
    for (const HexAreaHit& c : list) {
        const int cost = rangeA->normalCostAt(c.col, c.row);
        if (cost < 0 || cost >= bound) continue;
        VNQCRegionHexSearch drop(g, *map, country, bound, *rangeA, regions.regionAt(c.col, c.row));
        drop.setMinRadius(1);
        drop.run(c.col, c.row, 6);
        if (drop.resultCount() > 0) {
            order(drop.hit(0).col, drop.hit(0).row, c.extra + 1);
            return;
        }
    }
    // Without a usable facility the drop goes to the own region, in a ring around the troop: with
    // fuel 90 from 20 to 45 hexes, with fuel 30 from 10 to 15. The 1 written as the facility word
    // here only marks the place as chosen.
    VNQCRegionHexSearch home(g, *map, country, bound, *rangeA, ownRegion);
    home.setMinRadius(std::min(t.fuel / 3, 20));
    home.run(t.col, t.row, t.fuel / 2);
    if (home.resultCount() > 0)
        order(home.hit(0).col, home.hit(0).row, 1);
    else
        order(t.col, t.row, 1);
}

namespace {

// Replaces the whole order of any troop, not just the acting one; kind 0 with zero words clears
// it. The old order is copied first because the work data needs both to keep its lists of order
// holders right, and those lists are what waitsForBoarders reads.
void setOrderOf(VNQCThinkContext& context, int country, int troop, std::uint8_t kind, int w0, int w1, int w2, int w3,
                int w4)
{
    TroopRecord& t = context.game.troop(country, troop);
    const TroopOrder before = t.order;
    t.order = TroopOrder{};
    t.order.kind = kind;
    const int w[5] = {w0, w1, w2, w3, w4};
    for (int i = 0; i < 5; ++i) t.order.words[i] = static_cast<std::uint16_t>(w[i]);
    if (country == context.work.country()) context.work.orderChanged(troop, before, t.order);
}

// Other order kinds give (-1, -1), which fails the map test and never equals the place of a
// transport on the map, so callers need no separate test of the kind.
HexPoint destinationOf(const TroopOrder& o)
{
    if (o.kind == OrderTransportLeg) return unpackHexBytes(o.words[2]);
    if (o.kind == OrderAirDrop) return {o.words[0], o.words[1]};
    return {-1, -1};
}

}  // namespace

// The region a transport serves from a hex. A hex with a region of its own gives that one;
// otherwise, as for a ship off a coast, the first of the six neighbours that has a region decides,
// in direction order. 0 means no land region touches the hex.
int transportStopRegion(const VNQCGame& game, int col, int row)
{
    const int own = thinkRegionAt(game, col, row);
    if (own != 0) return own;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        if (hexNeighbour(n, col, row, d, game.mapWidth(), game.mapHeight()).col < 0) continue;
        if (const int r = thinkRegionAt(game, n.col, n.row)) return r;
    }
    return 0;
}

// Sends the country's own troops aboard toward a goal on land and returns how many really got off.
// Troops of other countries in the cargo are passed over.
int disembarkPassengers(VNQCThinkContext& context, int country, int transport, int policy)
{
    VNQCGame& game = context.game;
    const TroopRecord& t = game.troop(country, transport);
    // The riders are collected before the first one moves, because getting off changes the very
    // cargo that the walk goes through.
    std::vector<int> riders;
    game.walkCargo(t, country, 0, [&](int list, int index, int) {
        if (list == country) riders.push_back(index);
        return false;
    });
    const int region = transportStopRegion(game, t.col, t.row);
    int left = 0;
    for (int p : riders) {
        TroopRecord& rider = game.troop(country, p);
        // Only a passenger order is cleared; a rider with another order keeps it. Left in place,
        // the order would still count the rider among the transport's boarders.
        if (rider.order.kind == OrderPassenger) setOrderOf(context, country, p, 0, 0, 0, 0, 0, 0);
        // Toward the nearest facility of the landing region the country
        // does not own; otherwise onto the nearest free land.
        HexPoint goal{-1, -1};
        int bestDistance = 1 << 30;
        for (const FacilityRecord& fac : game.facilities()) {
            // The owner is stored as country + 1. With region 0 the region test drops out and
            // facilities anywhere on the map compete.
            if (!game.isOnMap(fac.col, fac.row) || fac.owner == country + 1) continue;
            if (region != 0 && thinkRegionAt(game, fac.col, fac.row) != region) continue;
            const int d = hexDistance({t.col, t.row}, {fac.col, fac.row});
            // The strict comparison lets the facility listed first win among equal distances.
            if (d < bestDistance) goal = {fac.col, fac.row}, bestDistance = d;
        }
        int goalType = GoalOccupy;
        if (goal.col < 0) {
            goalType = GoalMove;
            // With no facility to head for, the first hex at distance 1 or 2 on which this rider
            // can stop is taken.
            VNQCHexAreaWalker walker(game);
            walker.setMinRadius(1);
            walker.walk(t.col, t.row, 2, [&](int c, int r) {
                if (goal.col < 0 && game.troopCanStopAt(rider, c, r, country)) goal = {c, r};
            });
        }
        // Without a goal the rider stays aboard and is not counted, though its passenger order is
        // already gone.
        if (goal.col < 0) continue;
        moveThinkTroop(context, country, p, policy, goal.col, goal.row, goalType);
        // The move can fail, so the flag is read again afterwards instead of counting each
        // attempt.
        if (!(game.troop(country, p).flags & TroopCarried)) ++left;
    }
    return left;
}

// ---- Code 27: choose a destination ----

bool VNQCThinkProcActionTransportPlan::planA()
{
    VNQCGame& g = game();
    TroopRecord& t = self();
    // An air drop order may come from a boarding troop with no place in it. It is filled in before
    // the order is read below, so the checks see the new destination.
    if (t.order.kind == OrderAirDrop && t.order.words[3] == 0) findRelocationFacility();
    const TroopOrder& o = t.order;
    if (o.kind != OrderTransportLeg && o.kind != OrderAirDrop) return false;
    const HexPoint d = destinationOf(o);
    if (!g.isOnMap(d.col, d.row)) return false;
    // Being there already is a success without a move. Commit then leaves finished alone, whereas
    // a transport that still has to travel is marked finished.
    if (t.col == d.col && t.row == d.row) {
        arrived = 1;
        return true;
    }
    // A leg stays valid only while the transport can still stop there and the region it serves is
    // still active; otherwise the plan fails.
    if (o.kind == OrderTransportLeg) {
        const VNQCThinkMap* map = g.thinkMap();
        return map && canStopAt(g, country, troop, d.col, d.row) &&
               isThinkRegionActive(map->regionMap(), transportStopRegion(g, d.col, d.row));
    }
    return g.isFlag16TerrainAt(d.col, d.row);
}

bool VNQCThinkProcActionTransportPlan::planB()
{
    VNQCGame& g = game();
    VNQCThinkMap* map = g.thinkMap();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!map || !type || !rangeA) return false;
    // A transport that cannot stop where it is gets a new destination only if it has cargo.
    if (!canStopAt(g, country, troop, t.col, t.row) && !(t.flags & TroopCarriesCargo)) return false;
    // A landing craft first looks for the nearest shore with facilities to
    // take; the leg it writes is taken up by plan A in the next pass.
    if ((type->layer() == kSeaLayer || type->layer() == kUnderwaterLayer) && (type->abilities & AbilityLanding) &&
        planShortSeaLeg())
        return false;
    const VNQCThinkRegionMap& regions = map->regionMap();
    const int kind = thinkTransportKind(*type);
    std::vector<int> list;
    // Regions are numbered from 1 but their records are indexed from 0, hence r - 1.
    for (int r = 1; r <= regions.regionCount(); ++r)
        if ((regions.regionInfo(r - 1).features & kind) && isThinkRegionActive(regions, r)) list.push_back(r);
    int gc = -1, gr = -1;
    int goalRegion = 0;
    // A transport goal with a known cost is taken at once. One that cannot be reached still gives
    // its region, which is then tried first.
    if (g.findTransportGoal(t, gc, gr, country) && g.isOnMap(gc, gr)) {
        if (rangeA->normalCostAt(gc, gr) >= 0) {
            writeOrder(OrderTransportLeg, 0, 0, packHexBytes(gc, gr), 0, 0);
            return true;
        }
        goalRegion = thinkRegionAt(g, gc, gr);
    }
    // Shuffling keeps the transports from all trying the regions in the same order.
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        std::swap(list[i], list[g.randomInt(0, static_cast<int>(list.size()) - 1)]);
    // The goal's region is removed and put in front, so it appears once and is tried even when the
    // filter on features and activity left it out.
    if (goalRegion > 0) {
        list.erase(std::remove(list.begin(), list.end(), goalRegion), list.end());
        list.insert(list.begin(), goalRegion);
    }
    if (list.empty()) return false;
    VNQCBaseSiteSearch sites(g, *map, country, *type, *rangeA, false);
    sites.run(t.col, t.row, t.fuel);
    const int own = transportStopRegion(g, t.col, t.row);
    const int target = g.country(country).targetCountry;
    const int d = target >= 0 && target < kCountryCount ? g.distanceFromStart(target, kDistanceClass, t.col, t.row) : -1;
    // The least distance for a new place in the region the transport already serves: a sixth of
    // the longer map side but at least 10. A map of 120 by 90 gives 20, one of 48 by 40 gives 10.
    const int md = std::max(10, std::max(g.mapWidth(), g.mapHeight()) / 6);
    const bool landingShip = type->code == CodeLandingShip;
    for (int r : list) {
        std::vector<HexPoint> hits;
        int sinceFirst = -1;
        for (int k = 0; k < sites.resultCount(); ++k) {
            const HexAreaHit& h = sites.hit(k);
            if (transportStopRegion(g, h.col, h.row) != r) continue;
            // The goal's region is free of both limits. Elsewhere a place too near in the own
            // region is skipped, and so is one farther from the target country's start than the
            // transport is now; d of -1 switches the second test off.
            if (r != goalRegion) {
                if (r == own && hexDistance({h.col, h.row}, {t.col, t.row}) < md) continue;
                if (d != -1 && target >= 0 && g.distanceFromStart(target, kDistanceClass, h.col, h.row) > d) continue;
            }
            hits.push_back({h.col, h.row});
            if (!landingShip && ++sinceFirst >= kHitsAfterFirst) break;
        }
        if (hits.empty()) continue;
        const int n = static_cast<int>(hits.size());
        // The pick is random within a part of the hits. In another region it is one of the first
        // five. A landing ship in its own region takes the later half: with 12 hits, lo is 6 and
        // hi is 11.
        int hi = n - 1;
        if (r != own) hi = std::min(hi, 4);
        const int lo = landingShip && r == own ? n / 2 : 0;
        const HexPoint pick = hits[g.randomInt(lo, std::max(lo, hi))];
        writeOrder(OrderTransportLeg, 0, 0, packHexBytes(pick.col, pick.row), 0, 0);
        return true;
    }
    return false;
}

// Writes a leg to a nearby shore with facilities to take and returns whether it did. It uses the
// map, the type and rangeA without testing them, so plan B must have checked all three before the
// call.
bool VNQCThinkProcActionTransportPlan::planShortSeaLeg()
{
    VNQCGame& g = game();
    VNQCThinkMap* map = g.thinkMap();
    const TroopRecord& t = self();
    const VNQCThinkRegionMap& regions = map->regionMap();
    // The search goes no farther than half a full tank, or the fuel left if that is less: capacity
    // 80 with 50 left gives 40, with 30 left gives 30.
    const int radius = std::min<int>(t.fuel, thinkFuelCapacity(g, t) / 2);
    VNQCBaseSiteSearch sites(g, *map, country, *selfType(), *rangeA, false);
    sites.run(t.col, t.row, radius);
    std::vector<HexAreaHit> hits(sites.results(), sites.results() + sites.resultCount());
    std::stable_sort(hits.begin(), hits.end(), [](const HexAreaHit& a, const HexAreaHit& b) { return a.value < b.value; });
    const int own = transportStopRegion(g, t.col, t.row);
    int region = 0, firstValue = 0;
    std::vector<HexPoint> landing;
    for (const HexAreaHit& h : hits) {
        const int r = transportStopRegion(g, h.col, h.row);
        // The cheapest hit on a different shore with unowned or other facilities fixes the region
        // and the base value. That hit then runs on into the tests below and becomes the first
        // landing hex.
        if (region == 0) {
            if (r <= 0 || r == own || r > regions.regionCount()) continue;
            const ThinkRegionInfo& info = regions.regionInfo(r - 1);
            if (info.otherFacilities == 0 && info.unownedFacilities == 0) continue;
            region = r;
            firstValue = h.value;
        }
        // The landing hexes of that shore within a little of the nearest;
        // the hits come cheapest first.
        if (h.value > firstValue + kShortLegSlack) break;
        if (r == region) landing.push_back({h.col, h.row});
    }
    if (landing.empty()) return false;
    const HexPoint pick = landing[g.randomInt(0, static_cast<int>(landing.size()) - 1)];
    writeOrder(OrderTransportLeg, 0, 0, packHexBytes(pick.col, pick.row), 0, 0);
    return true;
}

void VNQCThinkProcActionTransportPlan::commit()
{
    if (arrived == 0) finished = 1;
}

// ---- Code 28: board a transport ----

bool VNQCThinkProcActionBoardTransport::planA()
{
    // Decides between three cases: already aboard, still waiting for a transport that has not
    // moved, or an order that no longer holds.
    VNQCGame& g = game();
    TroopRecord& t = self();
    if (t.order.kind != OrderPassenger) return false;
    const int carrier = t.order.words[2];
    // carrierIndex is stored as index + 1, while the order holds the plain index.
    if ((t.flags & TroopCarried) && t.carrierIndex == carrier + 1 && isThinkTroopAlive(g, country, carrier)) {
        const TroopRecord& c = g.troop(country, carrier);
        const HexPoint d = destinationOf(c.order);
        // Set before either branch, because getting off or holding is done here already and commit
        // must not move the troop a second time.
        aboard = 1;
        if (c.order.kind == OrderTransportUnloaded || (d.col == c.col && d.row == c.row)) {
            // The transport is where it was going: get off here.
            disembarkPassengers(context(), country, carrier, policy);
            return true;
        }
        holdPosition();
        return true;
    }
    if (isThinkTroopAlive(g, country, carrier)) {
        const TroopRecord& c = g.troop(country, carrier);
        // The order remembers the hex the transport stood on. Once the transport has left it, or
        // can no longer load the troop, the order is cleared.
        if (packHexBytes(c.col, c.row) == t.order.words[3] && g.canLoadTroop(country, troop, country, carrier, -1, -1, false))
            return true;
    }
    clearOrder();
    return false;
}

// Looks for a transport for a troop that is not needed where it stands: in a region that is not
// active, or in the active home region. The choice among the suitable transports is random.
bool VNQCThinkProcActionBoardTransport::planB()
{
    VNQCGame& g = game();
    const VNQCThinkMap* map = g.thinkMap();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!map || !type || !rangeA || (t.flags & TroopCarried)) return false;
    const int region = thinkRegionAt(g, t.col, t.row);
    const bool active = isThinkRegionActive(map->regionMap(), region);
    const HexPoint home = g.startPosition(country);
    const int homeRegion = g.isOnMap(home.col, home.row) ? thinkRegionAt(g, home.col, home.row) : 0;
    if (active && region != homeRegion) return false;
    const int move = std::max(1, packNormalMove(*type, t.pack));
    // From an active region only a transport within two turns' move is worth the walk, so a move
    // of 6 gives 12. From a quiet region the troop may spend all its fuel.
    const int reach = active ? 2 * move : static_cast<int>(t.fuel);
    const bool airDrop = (type->abilities & AbilityAirborne) != 0;
    std::vector<int> candidates;
    for (int i = 0; i < g.troopCount(country); ++i) {
        if (i == troop || !isThinkTroopAlive(g, country, i)) continue;
        const TroopRecord& c = g.troop(country, i);
        const UnitTypeRecord* ct = thinkUnitType(g, c);
        if (!ct || c.order.kind == OrderTransportUnloaded || !g.isOnMap(c.col, c.row)) continue;
        const int mobility = ct->mobilityClass();
        if (mobility == kAircraftClass && !context().work.farAirBase) continue;
        if (mobility == kShipClass && !context().work.farNavalBase) continue;
        if (thinkTransportKind(*ct) == 0 && ct->code != CodeTransportPlane) continue;
        // An air-drop troop takes an empty flying transport on the load test
        // alone; every other passenger needs a hangar for its boarding type.
        const bool emptyFlyer = ct->layer() <= kAirLayerLast && !(c.flags & TroopCarriesCargo);
        if (!(airDrop && emptyFlyer) && !ct->canCarry(type->boardingMask)) continue;
        const int cost = rangeA->normalCostAt(c.col, c.row);
        if (cost < 0 || cost > reach) continue;
        if (!g.canLoadTroop(country, troop, country, i, -1, -1, false)) continue;
        const int boarders = countBoarders(context(), country, i, type->code);
        // Infantry accepts a transport with fewer than two infantry boarders, whatever else is
        // booked on it. Any other troop wants one that nobody has booked yet.
        if (type->code == CodeInfantry ? boarders >= 2 : countBoarders(context(), country, i, kAnyCode) > 0) continue;
        // Other troops with one of these boarding bits leave a transport alone unless it has at
        // least two free infantry hangars, so they do not take up the last one.
        if (type->code != CodeInfantry && (type->boardingMask & kOtherBoardingBits) &&
            c.freeHangarCount(g.masterData(), g.constTroopLookup(), kInfantryBoarding, country) <= 1)
            continue;
        candidates.push_back(i);
    }
    if (candidates.empty()) return false;
    const int chosen = candidates[g.randomInt(0, static_cast<int>(candidates.size()) - 1)];
    const TroopRecord& c = g.troop(country, chosen);
    // Counted before the order is written, since afterwards this troop would be counted itself.
    const bool noneYet = countBoarders(context(), country, chosen, kAnyCode) == 0;
    writeOrder(OrderPassenger, 0, 0, chosen, packHexBytes(c.col, c.row), g.progress().turn);
    const UnitTypeRecord* ct = thinkUnitType(g, c);
    // The empty flying transport gets a drop order whose words are all 0. The words[3] of 0 makes
    // its own plan choose the place later.
    if (airDrop && ct->layer() <= kAirLayerLast && !(c.flags & TroopCarriesCargo) && noneYet)
        setOrderOf(context(), country, chosen, OrderAirDrop, 0, 0, 0, 0, 0);
    return true;
}

void VNQCThinkProcActionBoardTransport::commit()
{
    VNQCGame& g = game();
    if (aboard) return;
    const int carrier = self().order.words[2];
    if (!isThinkTroopAlive(g, country, carrier)) return;
    const TroopRecord& c = g.troop(country, carrier);
    // Loading is tested again at the moment of the move. If it is no longer possible the troop
    // only moves to the transport's hex.
    const bool load = g.canLoadTroop(country, troop, country, carrier, -1, -1, false);
    moveAndAct(c.col, c.row, load ? GoalBoard : GoalMove, 0, country, carrier);
}

// ---- Code 29: carry the passengers ----

bool VNQCThinkProcActionTransportRun::planA()
{
    // Checks that the order still leads somewhere and that there is someone to carry. A flying
    // transport with neither a leg nor a drop order can get a drop order here because of its
    // cargo.
    VNQCGame& g = game();
    TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    const VNQCThinkMap* map = g.thinkMap();
    if (!type || !map) return false;
    if (t.order.kind == OrderTransportLeg) {
        const HexPoint d = destinationOf(t.order);
        int gc = -1, gr = -1;
        const bool hasGoal = g.findTransportGoal(t, gc, gr, country);
        // A leg that ends exactly at the current transport goal skips the checks below. Any other
        // must end on a hex where the transport can stop, not be reached yet, and serve a region
        // that is active or holds the goal.
        if (!(hasGoal && gc == d.col && gr == d.row)) {
            if (!g.isOnMap(d.col, d.row) || !canStopAt(g, country, troop, d.col, d.row)) return false;
            if (d.col == t.col && d.row == t.row) return false;
            const int region = transportStopRegion(g, d.col, d.row);
            if (region <= 0) return false;
            if (!isThinkRegionActive(map->regionMap(), region) &&
                !(hasGoal && g.isOnMap(gc, gr) && thinkRegionAt(g, gc, gr) == region))
                return false;
        }
    } else if (t.order.kind != OrderAirDrop) {
        // Only a flying transport with an own airborne troop aboard starts a drop without an
        // order.
        if (type->layer() > kAirLayerLast) return false;
        int dropper = -1;
        g.walkCargo(t, country, 0, [&](int list, int index, int) {
            const UnitTypeRecord* ct = thinkUnitType(g, g.troop(list, index));
            if (list != country || !ct || !(ct->abilities & AbilityAirborne)) return false;
            dropper = index;
            return true;
        });
        if (dropper < 0) return false;
        writeOrder(OrderAirDrop, 0, 0, 0, 0, 0);
        // The rider gets a passenger order for this transport, so that the boarding action treats
        // it as aboard and lets it off at the destination.
        if (g.troop(country, dropper).order.kind != OrderPassenger)
            setOrderOf(context(), country, dropper, OrderPassenger, 0, 0, troop, packHexBytes(t.col, t.row), g.progress().turn);
    }
    // A separate test, not an else branch, so a drop order written just above gets its place in
    // the same pass.
    if (t.order.kind == OrderAirDrop) {
        if (t.order.words[3] == 0) findRelocationFacility();
        const HexPoint d = destinationOf(t.order);
        if (t.order.words[3] == 0 || !g.isFlag16TerrainAt(d.col, d.row) || (d.col == t.col && d.row == t.row)) return false;
    }
    return (t.flags & TroopCarriesCargo) || countBoarders(context(), country, troop, kAnyCode) > 0;
}

// Tells whether a boarder is still on its way, and cancels the orders of those that have taken too
// long.
bool VNQCThinkProcActionTransportRun::waitsForBoarders()
{
    VNQCGame& g = game();
    bool waits = false;
    const int turn = g.progress().turn;
    // This must stay a copy: cancelling an order below changes the holder lists while the loop
    // runs.
    const std::vector<int> holders = context().work.holders(OrderPassenger, troop);
    for (int i : holders) {
        if (!isThinkTroopAlive(g, country, i)) continue;
        const TroopRecord& p = g.troop(country, i);
        if (p.order.kind != OrderPassenger || p.order.words[2] != troop) continue;
        if ((p.flags & TroopCarried) && p.carrierIndex == troop + 1) continue;
        // words[4] is the turn on which the passenger order was written, so the limit runs from
        // the booking and not from the last move.
        if (turn - static_cast<int>(p.order.words[4]) >= kBoarderWaitTurns) {
            setOrderOf(context(), country, i, 0, 0, 0, 0, 0, 0);
            continue;
        }
        waits = true;
    }
    return waits;
}

void VNQCThinkProcActionTransportRun::commit()
{
    VNQCGame& g = game();
    TroopRecord& t = self();
    // With nobody aboard the transport stays where it is, even though plan A accepts one that only
    // has boarders on the way.
    if (!(t.flags & TroopCarriesCargo)) {
        finished = 1;
        return;
    }
    if (waitsForBoarders()) {
        finished = 1;
        return;
    }
    const int turn = g.progress().turn;
    // A leg without infantry but with room for it waits a few turns in a place where the transport
    // can stop.
    if (t.order.kind == OrderTransportLeg && canStopAt(g, country, troop, t.col, t.row) && !carriesInfantry(g, t, country) &&
        t.freeHangarCount(g.masterData(), g.constTroopLookup(), kInfantryBoarding, country) > 0) {
        TroopOrder& o = t.order;
        // Both words at 0 mean the wait has not begun. The turn stored beside the counter lets it
        // drop only once a turn, however often commit runs. At the end words[3] is 0 but words[4]
        // still holds a turn, so the wait does not begin again.
        if (o.words[3] == 0 && o.words[4] == 0) {
            o.words[3] = kDestinationWaitTurns;
            o.words[4] = static_cast<std::uint16_t>(turn);
        } else if (o.words[4] != turn && o.words[3] > 0) {
            --o.words[3];
            o.words[4] = static_cast<std::uint16_t>(turn);
        }
        if (o.words[3] > 0) {
            finished = 1;
            return;
        }
    }
    const HexPoint d = destinationOf(t.order);
    if (!g.isOnMap(d.col, d.row)) {
        finished = 1;
        return;
    }
    int goal = GoalMoveClaimed;
    if (g.rule(RuleStorage))
        if (const FacilityRecord* f = g.facilityAt(d.col, d.row); f && f->acceptsUnit(g, country, selfType()->mobilityClass()))
            goal = GoalStore;
    moveAndAct(d.col, d.row, goal, 0, 0, 0);
    // The move may have stopped short, so position and order are read again before anyone is let
    // off.
    TroopRecord& now = self();
    if (now.order.kind == OrderTransportLeg && now.col == d.col && now.row == d.row) {
        // The order changes before the riders leave, so if some cannot get off, the return action
        // finds the transport in the unloaded state and tries again.
        writeOrder(OrderTransportUnloaded, 0, 0, 0, 0, 0);
        disembarkPassengers(context(), country, troop, policy);
    } else if (now.order.kind == OrderAirDrop && now.col == d.col && now.row == d.row) {
        disembarkPassengers(context(), country, troop, policy);
    }
    finished = 1;
}

// ---- Code 30: back to base after unloading ----

bool VNQCThinkProcActionTransportReturn::planA()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    // For a transport in any other state the plan succeeds but commit does nothing.
    if (t.order.kind != OrderTransportUnloaded) {
        notUnloaded = 1;
        return true;
    }
    const VNQCThinkMap* map = g.thinkMap();
    // Riders left over in an active region get another chance to leave, and the transport holds
    // for it. Otherwise the order is cleared and the plan fails.
    if (map && canStopAt(g, country, troop, t.col, t.row) && (t.flags & TroopCarriesCargo) &&
        isThinkRegionActive(map->regionMap(), transportStopRegion(g, t.col, t.row))) {
        disembarkPassengers(context(), country, troop, policy);
        holdPosition();
        return true;
    }
    clearOrder();
    return false;
}

bool VNQCThinkProcActionTransportReturn::planB()
{
    int f = 0;
    if (!rangeA || !planRebase(context(), country, troop, *rangeA, f)) return false;
    // f is the facility index + 1, and commit takes the 1 off again.
    writeOrder(OrderRebase, 0, 0, f, 0, 0);
    return true;
}

void VNQCThinkProcActionTransportReturn::commit()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    if (notUnloaded || (t.flags & TroopActed) || t.order.kind != OrderRebase) return;
    const int f = t.order.words[2] - 1;
    if (f < 0 || f >= static_cast<int>(g.facilities().size())) return;
    const FacilityRecord& fac = g.facility(f);
    // The special rebase goal is used only when the base can be reached this turn; until then the
    // transport just moves closer.
    const int goal = isReachableThisTurn(fac.col, fac.row) ? rebaseGoalType(g, country, troop, f) : GoalMove;
    moveAndAct(fac.col, fac.row, goal, 0, 0, 0);
}

// ---- Code 50: leave a facility ----

void VNQCThinkProcActionLeaveFacility::commit()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    if (!rangeA) return;
    // The minimum radius of 1 leaves out the hex the troop stands on. Among the others the first
    // marked one in random order is taken; with none marked the troop stays.
    VNQCReachWithinHexSearch search(g, *rangeA);
    search.setMinRadius(1);
    search.run(t.col, t.row, t.fuel);
    std::vector<HexPoint> hits;
    for (int k = 0; k < search.resultCount(); ++k) hits.push_back({search.hit(k).col, search.hit(k).row});
    for (int i = 0; i < static_cast<int>(hits.size()); ++i)
        std::swap(hits[i], hits[g.randomInt(0, static_cast<int>(hits.size()) - 1)]);
    for (const HexPoint& h : hits)
        if (rangeA->isMarked(h.col, h.row)) {
            moveAndAct(h.col, h.row, GoalMove, 0, 0, 0);
            return;
        }
}

// ---- Codes 51-53: meet the troops of a quiet region ----

int VNQCThinkProcActionCollectPassengers::passengerIn(int region)
{
    // Finds a troop to fetch from a region of the right kind that is not active, or gives -1. A
    // troop that can occupy ends the search; otherwise each match replaces the one before. If
    // troops 3, 5 and 8 fit and 5 can occupy, the result is 5; if none can, it is 8.
    VNQCGame& g = game();
    const VNQCThinkMap* map = g.thinkMap();
    if (!map || region <= 0 || region > map->regionMap().regionCount()) return -1;
    const VNQCThinkRegionMap& regions = map->regionMap();
    if (!(regions.regionInfo(region - 1).features & regionKind) || isThinkRegionActive(regions, region)) return -1;
    const TroopRecord& t = self();
    int found = -1;
    for (int i = 0; i < g.troopCount(country); ++i) {
        if (i == troop || !isThinkTroopAlive(g, country, i)) continue;
        const TroopRecord& o = g.troop(country, i);
        const UnitTypeRecord* ot = thinkUnitType(g, o);
        if (!ot || (o.flags & TroopCarried) || !g.isOnMap(o.col, o.row) || thinkRegionAt(g, o.col, o.row) != region) continue;
        // The room must do for all members of the troop, not just for one.
        if (!t.hasHangarRoom(g.masterData(), g.constTroopLookup(), ot->boardingMask, o.memberCount(), country)) continue;
        found = i;
        if (ot->abilities & AbilityOccupation) break;
    }
    return found;
}

// Replaces the hex in the order with one that suits both troops. It needs rangeA, which both plans
// test first. If no common hex is found the order stays as it was.
void VNQCThinkProcActionCollectPassengers::chooseMeetingHex(int p)
{
    VNQCGame& g = game();
    const TroopRecord& pt = g.troop(country, p);
    VNQCMoveRange range(g, country, p);
    // The passenger's range covers all its fuel rather than one turn's move, so a meeting several
    // turns away can be found.
    range.setMovementPoints(pt.fuel);
    range.setMarkUnits(true);
    range.compute();
    range.markTargets(false);
    VNQCPairedRendezvousHexSearch meet(g, country, troop, country, p, *rangeA, range);
    meet.run(pt.col, pt.row, pt.fuel);
    if (meet.bestCol() >= 0) writeOrder(OrderCollectPassengers, meet.bestCol(), meet.bestRow(), 0, 0, 0);
}

bool VNQCThinkProcActionCollectPassengers::planA()
{
    VNQCGame& g = game();
    const TroopOrder& o = self().order;
    if (o.kind != OrderCollectPassengers || !rangeA || !g.isOnMap(o.words[0], o.words[1])) return false;
    // The order names only a hex, so the passenger is looked up again from the region there. It
    // can be a different troop from last time, and the meeting hex is worked out anew.
    const int p = passengerIn(transportStopRegion(g, o.words[0], o.words[1]));
    if (p < 0) return false;
    chooseMeetingHex(p);
    return true;
}

bool VNQCThinkProcActionCollectPassengers::planB()
{
    VNQCGame& g = game();
    VNQCThinkMap* map = g.thinkMap();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!map || !type || !rangeA || (t.flags & TroopCarried)) return false;
    const int radius = std::min<int>(t.fuel, thinkFuelCapacity(g, t) / 2);
    VNQCBaseSiteSearch sites(g, *map, country, *type, *rangeA, false);
    sites.run(t.col, t.row, radius);
    std::vector<std::pair<int, HexPoint>> hits;
    for (int k = 0; k < sites.resultCount(); ++k) hits.push_back({sites.hit(k).value, {sites.hit(k).col, sites.hit(k).row}});
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // One entry more than there are regions, because they are numbered from 1 and entry 0 stays
    // unused.
    std::vector<std::uint8_t> seen(map->regionMap().regionCount() + 1, 0);
    for (const auto& [cost, h] : hits) {
        const int region = transportStopRegion(g, h.col, h.row);
        // Each region is searched for passengers only once, at its cheapest landing hex, since the
        // hits are sorted by cost.
        if (region <= 0 || region >= static_cast<int>(seen.size()) || seen[region]) continue;
        seen[region] = 1;
        const int p = passengerIn(region);
        if (p < 0) continue;
        // The landing hex is written first so that the order still has a destination if no better
        // meeting hex turns up.
        writeOrder(OrderCollectPassengers, h.col, h.row, 0, 0, 0);
        chooseMeetingHex(p);
        return true;
    }
    return false;
}

void VNQCThinkProcActionCollectPassengers::commit()
{
    VNQCGame& g = game();
    const TroopOrder& o = self().order;
    if (!g.isOnMap(o.words[0], o.words[1])) return;
    int goal = GoalMove;
    // Under the storage rule a facility on the meeting hex that accepts this kind of unit takes
    // the transport in; otherwise it just stops on the hex.
    if (g.rule(RuleStorage))
        if (const FacilityRecord* f = g.facilityAt(o.words[0], o.words[1]); f && f->acceptsUnit(g, country, selfType()->mobilityClass()))
            goal = GoalStore;
    moveAndAct(o.words[0], o.words[1], goal, 0, 0, 0);
}
