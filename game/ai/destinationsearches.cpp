/*
 * Picks destination hexes for troops out of what their movement ranges reach. Each visit drops
 * hexes that fail its tests and then either adds a hit or replaces a running best, which the
 * caller reads after the walk. The free-reach searches share one visit and differ in turnedDown,
 * which walks a small probe around the candidate; the rendezvous searches likewise share a visit
 * and differ in turnsAt. Tests in a visit often guard later steps, such as the check for zero
 * moves before the divisions in turnsAt, so their order matters.
 */
#include "game/ai/destinationsearches.h"

#include "game/ai/sectorscans.h"
#include "game/ai/thinkmap.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"

#include <algorithm>

namespace {

// The movement type whose start distances the scores read.
constexpr int kScoreMovementType = 1;

// Rounds up for a of 0 or more and b above 0: 7 by 3 gives 3, 6 by 3 gives 2, 0 gives 0. Callers
// must rule out b == 0.
int ceilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

int targetCountryOf(VNQCGame& game, int country)
{
    // A country outside the table gets kCountryCount, one past the last valid index, as its
    // target.
    return country >= 0 && country < kCountryCount ? game.country(country).targetCountry : kCountryCount;
}

bool reachable(const VNQCMoveRange& range, int col, int row, int& cost)
{
    // cost is written in either case and is -1 when the hex can't be reached.
    cost = range.costAt(col, row, -1);
    return cost >= 0;
}

// Per-turn moves of the troop's current pack; 0 when it has none.
int movesPerTurn(const VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    return type && t.pack < armamentPackCount ? type->packs[t.pack].normalMove : 0;
}

}  // namespace

// ---- Reach without exposure, reach with spacing ----

VNQCFreeReachHexSearch::VNQCFreeReachHexSearch(VNQCGame& game, int country, int troop, const VNQCMoveRange& range)
    : VNQCSortedRangeHexSearch(game, range)
{
    const TroopRecord& t = game.troop(country, troop);
    // Can be null for an unknown unit type, so this constructor and those of the derived searches
    // test it before reading the type.
    troopType_ = game.masterData().unitType(t.unitTypeId);
    if (troopType_) {
        movementType_ = troopType_->movementType;
        layer_ = troopType_->layer();
    }
    allowance_ = game.moveAllowance(t);
    // Hits are scored by distance from the target country's start, not from that of the troop's
    // own country.
    targetCountry_ = targetCountryOf(game, country);
}

void VNQCFreeReachHexSearch::visit(int col, int row)
{
    int cost;
    if (!reachable(range_, col, row, cost) || cost > allowance_) return;
    if (game_.hasUnitAt(col, row, layer_)) return;
    // Comes last because turnedDown walks an area of its own around each hex that is still a
    // candidate.
    if (turnedDown(col, row)) return;
    addHit(col, row, game_.distanceFromStart(targetCountry_, movementType_, col, row), 0);
}

VNQCUnexposedReachHexSearch::VNQCUnexposedReachHexSearch(VNQCGame& game, int country, int troop,
                                                         const VNQCMoveRange& range)
    : VNQCFreeReachHexSearch(game, country, troop, range)
{
    if (troopType_) {
        // One layer is enough for the probe: the one where the unit type intercepts farthest,
        // together with its range there.
        interceptLayer_ = troopType_->widestInterceptLayer();
        interceptRange_ = troopType_->intercept[interceptLayer_];
    }
}

// Turns the hex down when any hex within the troop's own intercept range of it lies in a foreign
// intercept area, judged for the target country.
bool VNQCUnexposedReachHexSearch::turnedDown(int col, int row)
{
    VNQCForeignInterceptProbe probe(game_, targetCountry_, interceptLayer_);
    probe.run(col, row, interceptRange_);
    return probe.found();
}

void VNQCForeignInterceptProbe::visit(int col, int row)
{
    // The walk isn't stopped on a find; the remaining hexes just return here. Without intercept
    // layers nothing is found.
    if (found_) return;
    const VNQCInterceptLayers* layers = game_.interceptLayers();
    if (layers && layers->isInForeignArea(country_, col, row, layer_)) found_ = true;
}

VNQCSpreadReachHexSearch::VNQCSpreadReachHexSearch(VNQCGame& game, int country, int troop, const VNQCMoveRange& range)
    : VNQCFreeReachHexSearch(game, country, troop, range), country_(country), troop_(troop)
{
    if (troopType_) {
        code_ = troopType_->code;
        sight_ = troopType_->maxSight();
    }
}

// Turns the hex down when an allied unit with the same code stands within the troop's sight of it,
// which keeps units of a kind spread out.
bool VNQCSpreadReachHexSearch::turnedDown(int col, int row)
{
    VNQCAlliedUnitKindProbe probe(game_, country_, code_, layer_, country_, troop_);
    probe.run(col, row, sight_);
    return probe.found();
}

void VNQCAlliedUnitKindProbe::visit(int col, int row)
{
    HexOccupant o{};
    if (!game_.unitAt(col, row, layer_, o) || !game_.isAllied(o.country, country_)) return;
    // The troop would otherwise find itself and rule out the hexes around its present position.
    if (o.list == askingList_ && o.index == askingIndex_) return;
    const UnitTypeRecord* type = game_.masterData().unitType(game_.troop(o.list, o.index).unitTypeId);
    // Codes are compared rather than type ids, so different unit types that share a code count as
    // the same kind.
    if (!type || type->code != code_) return;
    found_ = true;
    stop();
}

// ---- Best hexes ----

VNQCSpacedHexSearch::VNQCSpacedHexSearch(VNQCGame& game, const VNQCMoveRange& range, int country, int code,
                                         int spacingRadius, bool terrainA, bool terrainB)
    : VNQCRangeHexSearch(game, range), country_(country), code_(code), spacing_(spacingRadius), terrainA_(terrainA),
      terrainB_(terrainB)
{
}

void VNQCSpacedHexSearch::visit(int col, int row)
{
    const int ring = ringCounter();
    // A hex in a farther ring can't beat the best one, so the first hex of the next ring ends the
    // walk. With a best in ring 2, all of ring 2 is still compared and ring 3 stops it.
    if (best_.ring < kNoSearchValue && best_.ring < ring) {
        stop();
        return;
    }
    int cost;
    if (!reachable(range_, col, row, cost)) return;
    // terrainA takes precedence: when it is set, terrainB is not looked at.
    if (terrainA_) {
        if (!game_.terrainSetA(col, row)) return;
    } else if (terrainB_ && !game_.terrainSetB(col, row)) {
        return;
    }
    if (range_.isClosedHex(col, row)) return;
    if (code_ != VNQCSectorReachScan::kNoProximity) {
        // Walks an area for each candidate, so it runs after the tests that look at one hex only.
        VNQCOwnUnitKindProbe probe(game_, country_, code_);
        probe.run(col, row, spacing_);
        if (probe.found()) return;
    }
    // The nearer ring wins, then the lower cost; on a full tie the hex visited first stays.
    if (ring < best_.ring || (ring == best_.ring && cost < best_.cost)) best_ = {col, row, ring, cost};
}

VNQCNearestOpenHexSearch::VNQCNearestOpenHexSearch(VNQCGame& game, const VNQCThinkMap& map, const VNQCMoveRange& range)
    : VNQCRangeHexSearch(game, range), map_(map)
{
}

void VNQCNearestOpenHexSearch::visit(int col, int row)
{
    const int ring = ringCounter();
    if (best_.ring < kNoSearchValue && best_.ring < ring) {
        stop();
        return;
    }
    if (!range_.isMarked(col, row) || !map_.isOpenHex(col, row) || range_.isClosedHex(col, row)) return;
    if (!zocAllowed && range_.isInZoneOfControl(col, row)) return;
    // Here the alternative cost only decides whether a hex is allowed. The limit and the
    // comparison below still use the normal cost.
    if (alternativeCosts && (range_.isInInterceptZone(col, row) || range_.alternativeCostAt(col, row) == -1)) return;
    const int cost = range_.costAt(col, row, -1);
    if (cost < 0 || cost > costLimit) return;
    if (ring < best_.ring || (ring == best_.ring && cost < best_.cost)) best_ = {col, row, ring, cost};
}

// Searches outward from the middle of the box, rounded down: columns 3 to 6 give 4. The radius is
// cut to the last ring that still meets the box. Rings also cover hexes outside it, so the best
// hex is checked against the box, and false can be returned while best_ holds a hex.
bool VNQCNearestOpenHexSearch::runForBox(int c0, int r0, int c1, int r1, int radius)
{
    const int col = (c0 + c1) / 2;
    const int row = (r0 + r1) / 2;
    run(col, row, std::min(radius, lastRingWithBox(col, row, c0, r0, c1, r1)));
    return best_.found() && best_.col >= c0 && best_.col <= c1 && best_.row >= r0 && best_.row <= r1;
}

VNQCCheapestOpenHexSearch::VNQCCheapestOpenHexSearch(VNQCGame& game, const VNQCMoveRange& range)
    : VNQCRangeHexSearch(game, range)
{
}

void VNQCCheapestOpenHexSearch::visit(int col, int row)
{
    if (!range_.isMarked(col, row)) return;
    if (!zocAllowed && range_.isInZoneOfControl(col, row)) return;
    if (avoidCoasts && game_.nextToTerrainSetB(col, row)) return;
    if (range_.isClosedHex(col, row)) return;
    if (alternativeCosts && (range_.isInInterceptZone(col, row) || range_.alternativeCostAt(col, row) == -1)) return;
    // Unlike in the nearest-hex search, the alternative cost also replaces the normal one for the
    // limit and the comparison.
    const int cost = alternativeCosts ? range_.alternativeCostAt(col, row) : range_.costAt(col, row, -1);
    // Distance plays no part, so the walk runs to its end. An equal cost doesn't replace the best,
    // which keeps the first hex visited.
    if (cost < 0 || cost > costLimit || cost >= best_.cost) return;
    best_.col = col;
    best_.row = row;
    best_.cost = cost;
}

VNQCClosestReachHexSearch::VNQCClosestReachHexSearch(VNQCGame& game, int country, int troop,
                                                     const VNQCMoveRange& range)
    : VNQCRangeHexSearch(game, range), country_(country), troop_(troop)
{
    if (const UnitTypeRecord* type = game.masterData().unitType(game.troop(country, troop).unitTypeId))
        layer_ = type->layer();
}

void VNQCClosestReachHexSearch::visit(int col, int row)
{
    if (!range_.isMarked(col, row) || range_.isClosedHex(col, row)) return;
    // Only another troop in the same layer blocks the hex; the troop's own position stays a
    // candidate.
    if (range_.isOccupiedInLayer(col, row, layer_) && game_.isOtherTroopAt(col, row, layer_, country_, troop_)) return;
    const int d = hexDistance({centreCol(), centreRow()}, {col, row});
    const int cost = range_.costAt(col, row, -1);
    // The hex closest to the walk's centre wins, and cost decides only between equal distances.
    if (d < bestDistance_ || (d == bestDistance_ && cost < bestCost_)) {
        bestCol_ = col;
        bestRow_ = row;
        bestDistance_ = d;
        bestCost_ = cost;
    }
}

// ---- Resupply ----

VNQCResupplyHexSearch::VNQCResupplyHexSearch(VNQCCommandSession& session, int country, int troop,
                                             const VNQCMoveRange& range, int costLimit, int mobilityClass)
    : VNQCRangeHexSearch(session.game(), range), session_(session), country_(country), troop_(troop),
      costLimit_(costLimit), mobilityClass_(mobilityClass)
{
    if (const UnitTypeRecord* type = game_.masterData().unitType(game_.troop(country, troop).unitTypeId))
        layer_ = type->layer();
}

// Records the hex and how the troop is supplied there, then ends the walk, so the first hex that
// serves is the answer.
void VNQCResupplyHexSearch::answer(int col, int row, int kind)
{
    foundCol_ = col;
    foundRow_ = row;
    kind_ = kind;
    stop();
}

// Tries the sources in a fixed order: a carrier on the hex, a supply unit on or beside it, then
// the facility. The first that fits decides the kind, so a hex with both a carrier and a facility
// answers as a carrier.
void VNQCResupplyHexSearch::visit(int col, int row)
{
    int cost;
    if (!range_.isMarked(col, row) || !reachable(range_, col, row, cost) || cost > costLimit_) return;
    if (session_.isInInterceptArea(country_, troop_, col, row)) return;
    const bool other = game_.isOtherTroopAt(col, row, layer_, country_, troop_);
    // Only troops of mobility class 2 or below look for a carrier. It must belong to the same
    // country, be able to load the troop on this hex and have supplies left.
    if (mobilityClass_ <= 2) {
        units_.clear();
        game_.unitsAt(col, row, units_);
        for (const HexOccupant& o : units_) {
            if (o.list != country_ || (o.list == country_ && o.index == troop_)) continue;
            if (!game_.canLoadTroop(country_, troop_, o.list, o.index, col, row, false)) continue;
            if (game_.supplyStock(game_.troop(o.list, o.index)) <= 0) continue;
            carrier_ = makeTroopRef(o.list, o.index);
            return answer(col, row, KindCarrier);
        }
    }
    // The troop has to stand on the hex itself to be supplied by a neighbour, so another troop in
    // its layer rules this out. A carrier has no such condition.
    if (neighbourSupply && !other) {
        if (session_.hasSupplyUnitAt(country_, troop_, col, row, col, row)) return answer(col, row, KindNeighbourSupply);
        for (int d = 0; d < 6; ++d) {
            HexPoint n{};
            if (hexNeighbour(n, col, row, d, game_.mapWidth(), game_.mapHeight()).col < 0) continue;
            if (session_.hasSupplyUnitAt(country_, troop_, n.col, n.row, col, row))
                return answer(col, row, KindNeighbourSupply);
        }
    }
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f) return;
    const bool serves = ammunition ? f->canRearm(game_, country_, mobilityClass_) : f->canRefuel(game_, country_, mobilityClass_);
    if (!serves) return;
    // With the storage rule the facility takes the unit in, so a troop already on the hex doesn't
    // matter. Without it the hex must be free in the troop's layer and canProduceAt must answer 0.
    if (game_.rule(RuleStorage)) {
        if (f->acceptsUnit(game_, country_, mobilityClass_)) answer(col, row, KindFacility);
    } else if (!other && game_.canProduceAt(col, row, country_, false, false) == 0) {
        answer(col, row, KindFacility);
    }
}

// ---- Candidate lists ----

VNQCLowCostHexSearch::VNQCLowCostHexSearch(VNQCGame& game, int country, const VNQCMoveRange& range)
    : VNQCRangeHexSearch(game, range), country_(country)
{
    // Leaves out the centre hex, so that staying put is no candidate.
    setMinRadius(1);
}

void VNQCLowCostHexSearch::visit(int col, int row)
{
    int cost;
    if (!reachable(range_, col, row, cost) || !range_.isMarked(col, row)) return;
    if (range_.isInZoneOfControl(col, row) || range_.isClosedHex(col, row) || range_.isInInterceptZone(col, row)) return;
    if (range_.alternativeCostAt(col, row) < 0) return;
    const int start = game_.distanceFromStart(country_, kScoreMovementType, col, row);
    // A new hex is compared with hit(0) alone and enters on a lower cost, or on the same cost with
    // a shorter start distance. Against cost 8 and distance 20, a hex with 8 and 19 enters, while
    // 8 and 20 or a cost of 9 does not.
    if (resultCount() > 0) {
        const HexAreaHit& first = hit(0);
        if (cost > first.value || (cost == first.value && start >= first.extra)) return;
    }
    addHit(col, row, cost, start);
}

VNQCRendezvousHexSearch::VNQCRendezvousHexSearch(VNQCGame& game, int listA, int troopA, int listB, int troopB,
                                                 const VNQCMoveRange& rangeA, const VNQCMoveRange& rangeB)
    : VNQCHexAreaWalker(game), rangeA_(rangeA), rangeB_(rangeB), listA_(listA), troopA_(troopA), listB_(listB),
      troopB_(troopB)
{
    // Taken from each troop's current pack; 0 for an unknown type or a pack outside the table, in
    // which case visit accepts no hex.
    movesA_ = movesPerTurn(game, game.troop(listA, troopA));
    movesB_ = movesPerTurn(game, game.troop(listB, troopB));
}

bool VNQCRendezvousHexSearch::turnsAt(int col, int row, int costA, int costB, int& turns, int& weightedB) const
{
    // The first turn of B is not counted. With A needing 7 at 3 moves a turn and B 5 at 4, the
    // total is 3 + (2 - 1) = 4. A cost of 0 gives -1 here, which the next line leaves out.
    const int b = ceilDiv(costB, movesB_) - 1;
    turns = ceilDiv(costA, movesA_) + (b > 0 ? b : 0);
    // The factor makes a hex that A's range has not marked lose a tie in turns to a marked one,
    // unless B's cost there is 0 or extremely small by comparison.
    weightedB = rangeA_.isMarked(col, row) ? costB : costB * 1000;
    return true;
}

// Both ranges must have marked the hex, and the turns of both troops count in full.
bool VNQCPairedRendezvousHexSearch::turnsAt(int col, int row, int costA, int costB, int& turns, int& weightedB) const
{
    if (!rangeA_.isMarked(col, row) || !rangeB_.isMarked(col, row)) return false;
    turns = ceilDiv(costA, movesA_) + (costB + movesB_ - 1) / movesB_;
    const bool flagged = game_.troop(listA_, troopA_).flags & TroopActed;
    // A troop that has acted needs one more turn if it still has to move; one that hasn't acted
    // and already stands there saves one. With 2 turns for A and 1 for B the total is 3, or 4 if A
    // has acted.
    if (flagged && costA != 0) ++turns;
    if (!flagged && costA == 0) --turns;
    weightedB = costB;
    return true;
}

void VNQCRendezvousHexSearch::visit(int col, int row)
{
    int costA, costB;
    if (!reachable(rangeA_, col, row, costA) || !reachable(rangeB_, col, row, costB)) return;
    const UnitTypeRecord* typeA = game_.masterData().unitType(game_.troop(listA_, troopA_).unitTypeId);
    if (!typeA || !game_.canUnitTypeBaseAt(*typeA, col, row, listCountry(listA_))) return;
    // turnsAt divides by both values, so this has to come before the call.
    if (movesA_ == 0 || movesB_ == 0) return;
    int turns, weighted;
    if (!turnsAt(col, row, costA, costB, turns, weighted)) return;
    // Fewest turns win, then the lower weighted cost of B; on a full tie the earlier hex stays.
    if (turns < bestTurns_ || (turns == bestTurns_ && weighted < bestCostB_)) {
        bestCol_ = col;
        bestRow_ = row;
        bestTurns_ = turns;
        bestCostB_ = weighted;
    }
}

VNQCRandomNearHexSearch::VNQCRandomNearHexSearch(VNQCGame& game, int country, int movementClass, int minRadius,
                                                 const VNQCMoveRange& range)
    : VNQCRangeHexSearch(game, range), country_(country)
{
    setMinRadius(minRadius);
}

void VNQCRandomNearHexSearch::visit(int col, int row)
{
    int cost;
    if (!reachable(range_, col, row, cost) || game_.hexOccupancy(col, row).facilityIndex != 0) return;
    // The random part lets hexes with similar start distances change places from run to run. A
    // number is drawn for each hex that passes the test above, so changing that test also changes
    // how many draws the game makes.
    const int score = game_.distanceFromStart(country_, kScoreMovementType, col, row) + game_.randomInt(0, 10);
    if (score < bestScore_) {
        bestCol_ = col;
        bestRow_ = row;
        bestScore_ = score;
    }
}

VNQCNearestToStartHexSearch::VNQCNearestToStartHexSearch(VNQCGame& game, int country, int movementClass,
                                                         const VNQCMoveRange& range)
    : VNQCRangeHexSearch(game, range), country_(country), movementClass_(movementClass)
{
}

void VNQCNearestToStartHexSearch::visit(int col, int row)
{
    int cost;
    if (!reachable(range_, col, row, cost)) return;
    // As unsigned, a negative distance becomes huge: -1 turns into 4294967295 and loses to every
    // real distance.
    const auto d = static_cast<unsigned>(game_.distanceFromStart(country_, movementClass_, col, row));
    if (d > smallest_) return;
    // A shorter distance throws out the hits collected so far, and equal ones add to them.
    // Distances 7, 5, 5, 6 leave the two hexes at 5.
    if (d < smallest_) {
        clearHits();
        smallest_ = d;
    }
    addHit(col, row, static_cast<std::int32_t>(d), 0);
}

void VNQCRandomReachHexSearch::visit(int col, int row)
{
    int cost;
    // Keeps every reached hex that isn't closed, with its cost as the value; no choice between
    // them is made here.
    if (reachable(range_, col, row, cost) && !range_.isClosedHex(col, row)) addHit(col, row, cost, 0);
}

VNQCTemporaryBaseSiteSearch::VNQCTemporaryBaseSiteSearch(VNQCCommandSession& session, int country, int troop,
                                                         const VNQCMoveRange& range, bool stopAfterRing)
    : VNQCSortedRangeHexSearch(session.game(), range), session_(session), country_(country), troop_(troop)
{
    setStopAfterRing(stopAfterRing);
}

void VNQCTemporaryBaseSiteSearch::visit(int col, int row)
{
    int cost;
    if (!reachable(range_, col, row, cost)) return;
    // Called for a reached hex before the building test, so reach alone counts for the ring, even
    // where no base can be built.
    continueRing();
    if (session_.canBuildTemporaryBase(country_, troop_, col, row)) addHit(col, row, cost, 0);
}

VNQCBaseSiteSearch::VNQCBaseSiteSearch(VNQCGame& game, const VNQCThinkMap& map, int country,
                                       const UnitTypeRecord& type, const VNQCMoveRange& range, bool stopAfterRing)
    : VNQCRangeHexSearch(game, range), map_(map), country_(country), type_(type)
{
    setStopAfterRing(stopAfterRing);
}

void VNQCBaseSiteSearch::visit(int col, int row)
{
    int cost;
    if (!reachable(range_, col, row, cost)) return;
    // As in the temporary base search, reach alone counts for the ring, whether or not the unit
    // type can base there.
    continueRing();
    if (map_.isOpenHex(col, row) && game_.canUnitTypeBaseAt(type_, col, row, country_)) addHit(col, row, cost, 0);
}

void VNQCMarkedReachHexSearch::visit(int col, int row)
{
    int cost;
    if (range_.isMarked(col, row) && reachable(range_, col, row, cost) && cost <= costLimit_) addHit(col, row, cost, 0);
}

void VNQCFirstReachableHexProbe::visit(int col, int row)
{
    int cost;
    if (!reachable(range_, col, row, cost)) return;
    foundCol_ = col;
    foundRow_ = row;
    // Ends at the first reached hex in walk order, which need not be the cheapest one.
    stop();
}

void VNQCReachWithinHexSearch::visit(int col, int row)
{
    int cost;
    // The cost goes into the extra here and the value stays 0, the other way round from the marked
    // search above.
    if (reachable(range_, col, row, cost) && cost <= costLimit) addHit(col, row, 0, cost);
}

void VNQCMarkedNearPointSearch::visit(int col, int row)
{
    // The limit is measured from a point of its own, which need not be the centre of the walk.
    // Without a range every hex within the limit is a hit.
    if (hexDistance({pointCol_, pointRow_}, {col, row}) > limit_) return;
    if (range_ && !range_->isMarked(col, row)) return;
    addHit(col, row, 0, 0);
}
