/*
 * Carries out the action of one computer-led troop: run asks the precondition and up to two plans,
 * then commit lets the troop move and act. moveAndAct collects the hexes in reach, scores them by
 * cost, distance to the goal and terrain, and then attacks, works at the goal or merely claims a
 * hex. The action needs its move range beforehand, since the search gives up without rangeA. The
 * commands issued here pass through runThinkCommand, which keeps the map analysis in step with the
 * troop's changes. Claims and orders go into the shared work object, so one troop's choice can
 * bind those that follow.
 */
#include "game/data/rulenumbers.h"
#include "game/ai/thinkaction.h"

#include "game/ai/goalranges.h"
#include "game/ai/hexareawalker.h"
#include "game/ai/neighboursupply.h"
#include "game/ai/thinkattackactions.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/data/game.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "game/rules/windowrequests.h"

#include <algorithm>
#include <optional>

namespace {
constexpr std::uint16_t kPassedFlag = 0x2000;
constexpr int kUnitCodeBomber = 5;
// Added to the score of a hex that has an alternative cost. As a unit of goal distance is worth 10
// points, it makes up for 50 units.
constexpr int kAlternativeBonus = 500;
constexpr int kGoalMargin = 20;
// At this distance the goal term in scoreHex is zero, so without a goal the hexes compete by cost
// and the small terrain terms.
constexpr int kNoGoalDistance = 100;
// Above the troop's cost to the goal and to its dearest asked hex: what a
// way back may cost more than the way there before the goal range's first
// budget falls short.
constexpr int kSnugMargin = 2;

// Only the troop's own walk: a candidate walker that visits nothing itself.
class CandidateWalker : public VNQCHexAreaWalker {
public:
    using VNQCHexAreaWalker::VNQCHexAreaWalker;
};

}  // namespace

// A record that passes may still lack a usable hex, so callers that need its position also test
// isOnMap or the off-map flags.
bool isThinkTroopOnMap(const TroopRecord& t)
{
    return t.used == 1 && t.carryOverHigh == 0 && !(t.flags & TroopInProduction);
}

VNQCThinkProcAction::VNQCThinkProcAction(VNQCThinkContext& context, int country_, int troop_, int policy_)
    : country(country_), troop(troop_), policy(policy_), context_(context)
{
    VNQCGame& g = context.game;
    // The bound is tested before the country record is read, so a number at or above kCountryCount
    // yields 0. choose hands the value on to the attack threshold.
    delegated = country_ < kCountryCount && g.country(country_).control == ControlUser && g.isDelegated() ? 1 : 0;
}

TroopRecord& VNQCThinkProcAction::self()
{
    return game().troop(country, troop);
}

const UnitTypeRecord* VNQCThinkProcAction::selfType()
{
    return game().masterData().unitType(self().unitTypeId);
}

bool VNQCThinkProcAction::precondition()
{
    return game().canTroopAct(country, troop, false);
}

// The pass flag is stored first because moveAndAct reads it. planB is asked only when planA fails,
// and commit runs only after one of them succeeded. True means the troop needs no further call:
// its country is out, it is gone, in production, has acted or passed, or the action has set
// finished.
bool VNQCThinkProcAction::run(bool pass)
{
    lastPass = pass ? 1 : 0;
    if (precondition() && (planA() || planB())) commit();
    VNQCGame& g = game();
    if (country < kCountryCount && !g.isTakingPart(country)) return true;
    // Looked up again after commit, which may have changed the troop or used it up.
    const TroopRecord& t = self();
    if (t.used != 1 || t.carryOverHigh != 0) return true;
    if (t.flags & (TroopInProduction | TroopActed | kPassedFlag)) return true;
    return finished == 1;
}

void VNQCThinkProcAction::writeOrder(std::uint8_t kind, int col, int row, int target, int param, int param2)
{
    TroopRecord& t = self();
    // A copy, because orderChanged needs the old order after the record has been overwritten. The
    // words are 16 bits wide, so a parameter of -1 is stored as 65535.
    const TroopOrder before = t.order;
    TroopOrder o{};
    o.kind = kind;
    o.words[0] = static_cast<std::uint16_t>(col);
    o.words[1] = static_cast<std::uint16_t>(row);
    o.words[2] = static_cast<std::uint16_t>(target);
    o.words[3] = static_cast<std::uint16_t>(param);
    o.words[4] = static_cast<std::uint16_t>(param2);
    t.order = o;
    // The work object follows the orders of one country only; for another the record alone
    // changes.
    if (country == context_.work.country()) context_.work.orderChanged(troop, before, o);
}

bool VNQCThinkProcAction::isReachableThisTurn(int col, int row)
{
    if (!rangeA || !game().isOnMap(col, row)) return false;
    const int cost = rangeA->normalCostAt(col, row);
    // Both ends count: with an allowance of 6, costs 0 to 6 pass, and a negative cost means the
    // range does not reach the hex.
    return cost >= 0 && cost <= game().moveAllowance(self());
}

// A troop off the map has no hex to hold and is just marked as acted. Otherwise it is sent to its
// own hex with the same ranges. run(true) makes this a last pass, in which claims of other troops
// no longer bar the hex.
bool VNQCThinkProcAction::holdPosition()
{
    TroopRecord& t = self();
    if (t.flags & kOffMapFlags) {
        game().markActed(country, troop, game().progress().currentCountry);
        return true;
    }
    VNQCThinkProcActionMoveTo move(context_, country, troop, policy);
    if (provider_) move.setRanges(provider_);
    else move.setRanges(rangeA, rangeB_, rangeC_);
    move.targetCol = t.col;
    move.targetRow = t.row;
    return move.run(true);
}

void VNQCThinkProcActionMoveTo::commit()
{
    // Column -1 means that no target was set. The attack permission is 0, so the move does not
    // look for a battle.
    if (targetCol != -1) moveAndAct(targetCol, targetRow, GoalMove, 0, 0, 0);
}

// ---- The common move-and-act search ----

// One run of moveAndAct: the troop's figures gathered once, then the
// candidates scored and the best one carried out.
class VNQCMoveAndAct {
public:
    VNQCMoveAndAct(VNQCThinkProcAction& action) : a_(action), game_(action.game()), work_(action.context().work) {}

    void run(int gc, int gr, int type, int attack, int argA, int argB);

private:
    // The hex a run settles on and what it does there.
    struct Choice {
        // A goal hex must score above this, so 0 also stands for nothing chosen, and run then
        // issues no command.
        int best = 0;
        HexPoint hex{-1, -1};
        bool isClaim = false;
        ThinkAttackChoice attack;
    };

    bool prepare(int gc, int gr, int type);
    std::vector<HexPoint> collectCandidates(int allowance) const;
    Choice choose(const std::vector<HexPoint>& candidates, const VNQCMoveRange* toGoal, int type, int attack);
    void weighGoalHex(Choice& choice, HexPoint h, int score, bool moved, int type) const;
    void carryOut(const Choice& choice, HexPoint goal, int type, int argA, int argB, bool fast);
    int scoreHex(int type, int c, int r, int cost, int d) const;
    int goalCommand(int type, int c, int r, int argA, int argB, bool atGoal) const;
    bool isClaimable(int type) const;
    bool skipsOwnUnitTest(int type) const;
    bool isPortBlockedByMines() const;
    bool wantsFastMove(int c, int r) const;
    bool canBuildRoadTowards(int c, int r) const;
    void buildReturnCostMap();
    void execute(int c, int r, int cmd, int argA, int argB, bool fast);

    VNQCThinkProcAction& a_;
    VNQCGame& game_;
    VNQCThinkWork& work_;
    const UnitTypeRecord* type_ = nullptr;
    // prepare sets at most one of these two. choose leaves out hexes by them, and execute turns
    // them into the stop rule of the command.
    bool isSupplier_ = false;
    bool needsSupply_ = false;
};

// A goal column of -1 means no goal; then only an attack can bring the troop to act. The search
// object lives for this one call, so nothing it gathered carries over to the next.
void VNQCThinkProcAction::moveAndAct(int goalCol, int goalRow, int goalType, int attackPermission, int argA, int argB)
{
    VNQCMoveAndAct search(*this);
    search.run(goalCol, goalRow, goalType, attackPermission, argA, argB);
}

bool VNQCMoveAndAct::isClaimable(int type) const
{
    // For these goals a hex held by an own troop that has not acted yet may be reserved; for the
    // others such a hex is passed over.
    switch (type) {
    case GoalOccupy: case GoalBoard: case GoalBridge: case GoalMoveOutsideZonesClaimed: case GoalRoad:
    case GoalHandleMines: case GoalRefuelMove: case GoalMoveClaimed:
        return true;
    default:
        return false;
    }
}

bool VNQCMoveAndAct::skipsOwnUnitTest(int type) const
{
    // These goals may end in a hex where an own troop stands, so its presence does not rule the
    // hex out.
    return type == GoalBoard || type == GoalStore || type == GoalChangeArms || type == GoalMerge;
}

// True for a sea unit in a facility, without mine-sweeping ability, when the marked neighbours all
// hold sea mines its country knows of. One marked neighbour without them is enough for false, and
// so is having no marked neighbour at all.
bool VNQCMoveAndAct::isPortBlockedByMines() const
{
    const TroopRecord& t = game_.troop(a_.country, a_.troop);
    if (!(t.flags & TroopInFacility) || !type_ || type_->layer() != kSeaLayer || (type_->abilities & AbilityMineSweeping))
        return false;
    const int bit = a_.country < kCountryCount ? 1 << a_.country : 0;
    bool anyMarked = false;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        if (hexNeighbour(n, t.col, t.row, d, game_.mapWidth(), game_.mapHeight()).col < 0) continue;
        if (!a_.rangeA->isMarked(n.col, n.row)) continue;
        anyMarked = true;
        const HexCell& cell = game_.hexCell(n.col, n.row);
        if (!(cell.mineKind == MinesSea && (cell.minesKnownBy & bit))) return false;
    }
    return anyMarked;
}

bool VNQCMoveAndAct::wantsFastMove(int c, int r) const
{
    if (!game_.rule(RuleFastMove)) return false;
    const TroopRecord& t = game_.troop(a_.country, a_.troop);
    const int p = a_.rangeA->costAt(c, r, -1);
    if (p < 0) return false;
    // The pack is capped at 3 before it serves as an index. The cost counts twice, and a third of
    // the capacity must remain: with capacity 60 and fuel 40, a cost of 10 leaves 20 and passes,
    // while 11 leaves 18 and fails.
    const int capacity = type_->packs[std::min<int>(t.pack, 3)].fuel;
    if (static_cast<int>(t.fuel) - 2 * p < capacity / 3) return false;
    const TerrainRecord& terrain = game_.effectiveTerrain(c, r);
    if (!(terrain.refuel & (1u << type_->mobilityClass()))) return false;
    return game_.fastMoveAllowance(t) > game_.moveAllowance(t);
}

// A result of 0 refuses the hex; the tests that refuse come first, and the points are added up
// after them.
int VNQCMoveAndAct::scoreHex(int type, int c, int r, int cost, int d) const
{
    const VNQCMoveRange& A = *a_.rangeA;
    if (type == GoalMoveOutsideZones && A.isInZoneOfControl(c, r)) return 0;
    if (A.isClosedHex(c, r)) return 0;
    if (const VNQCThinkMap* map = game_.thinkMap(); map && !map->isOpenHex(c, r)) return 0;
    const TroopRecord& t = game_.troop(a_.country, a_.troop);
    if (type_->layer() <= kAirLayerLast) {
        // An air troop must keep enough fuel for the way back, plus a quarter of its allowance if
        // more than one allowance is left. With fuel 50, cost 10 and allowance 20, the 40 left
        // become 35: a return cost of 35 passes, 36 does not. A hex without a way back needs
        // 10000.
        int left = static_cast<int>(t.fuel) - cost;
        const int allowance = game_.moveAllowance(t);
        if (allowance < left) left -= allowance / 4;
        const std::int32_t back = work_.returnCostMap()[r * VNQCThinkWork::kMapSide + c];
        const int need = back < 0 ? 10000 : back;
        if (left < need) return 0;
    }
    // The country must see the hex on each layer of the mask. Without sighting layers the test is
    // skipped.
    if (a_.layerMask) {
        const VNQCSightingLayers* sight = game_.sightingLayers();
        for (int i = 0; i < kAltitudeLayers; ++i)
            if ((a_.layerMask & (1 << i)) && sight && !sight->isSeen(a_.country, c, r, i)) return 0;
    }
    // Distance weighs five times as much as cost, and the goal itself gets a flat 2000. At cost
    // 10, a hex at distance 3 scores 180 + 970 = 1150 and the goal 180 + 2000 = 2180, so no bonus
    // for an alternative path lifts the former above the latter.
    int h = 2 * (100 - std::min(cost, 100)) + (d != 0 ? 10 * (100 - std::min(d, 100)) : 2000);
    // The evasion byte is read as signed, so terrain can also lower the score. This and the two
    // terms of 5 below are small and tell apart hexes that are otherwise nearly equal.
    h += static_cast<std::int8_t>(game_.effectiveTerrain(c, r).evasion[type_->movementType % 26]) / 10;
    if (const VNQCEcmLayers* ecm = game_.ecmLayers(); ecm && a_.country < kCountryCount && ecm->isInArea(a_.country, c, r))
        h += 5;
    if ((type_->layer() == kSeaLayer || type_->layer() == kUnderwaterLayer) && game_.nextToTerrainSetB(c, r)) h -= 5;
    return std::max(h, 0);
}

// Returns 0 when the troop is just to move. At the goal the goal type settles the command.
// Elsewhere the troop may use its stop for occupying, a temporary base or a road, tried in that
// order.
int VNQCMoveAndAct::goalCommand(int type, int c, int r, int argA, int argB, bool atGoal) const
{
    VNQCCommandSession& session = a_.context().session;
    const TroopRecord& t = game_.troop(a_.country, a_.troop);
    if (atGoal) {
        switch (type) {
        case GoalOccupy: return CommandOccupy;
        case GoalBoard:
            // argA is the country and argB the index of the partner, so a troop named as its own
            // partner gets no command.
            if ((argA == a_.country && argB == a_.troop) || game_.carriesTroop(t, a_.country, argB, argA, false)) return 0;
            return CommandLoad;
        case GoalStore: return session.canStore(a_.country, a_.troop, c, r) ? CommandStore : 0;
        case GoalDestroy: case GoalDemolish: return CommandDestroy;
        case GoalChangeArms: return CommandChangeArms;
        case GoalTransform: return CommandTransform;
        case GoalBridge: return CommandBridge;
        case GoalJam: return CommandJam;
        case GoalRestore: return CommandRestore;
        case GoalRoad: return CommandRoad;
        case GoalMerge: return CommandMerge;
        case GoalClearMines: return CommandClearMines;
        case GoalSweepMines: return CommandSweepMines;
        case GoalHandleMines:
            // A troop with both abilities clears rather than sweeps.
            if (type_->abilities & AbilityMineClearing) return CommandClearMines;
            if (type_->abilities & AbilityMineSweeping) return CommandSweepMines;
            return 0;
        case GoalTemporaryBase: return CommandTemporaryBase;
        default: return 0;
        }
    }
    if (type == GoalOccupy && session.canOccupy(a_.country, a_.troop, c, r, true)) return CommandOccupy;
    if (type != GoalBridge && (type_->abilities & AbilityConstruction)) {
        // A temporary base only where the enemy's ground strength around is
        // next to nothing.
        const VNQCThinkMap* map = game_.thinkMap();
        if (game_.engineerAmmunition(t) >= 6 && session.canBuildTemporaryBase(a_.country, a_.troop, c, r) &&
            game_.hexCell(c, r).roadMask != 0 && (!map || map->threatAtHex(c, r) < 2)) {
            // Policy 0 allows a base anywhere, 1 on own territory, 2 anywhere but on enemy
            // territory, and another value nowhere. canBuildRoadTowards sets the same limits for 1
            // and 2 but lets other values pass.
            const bool byPolicy = a_.policy == 0 || (a_.policy == 1 && game_.isHexOfCountry(a_.country, c, r)) ||
                                  (a_.policy == 2 && !game_.isHexOfEnemy(a_.country, c, r));
            if (byPolicy) return CommandTemporaryBase;
        }
        // Otherwise the engineer lays road on its way.
        if (game_.engineerAmmunition(t) >= 1 && canBuildRoadTowards(c, r)) return CommandRoad;
    }
    return 0;
}

bool VNQCMoveAndAct::canBuildRoadTowards(int c, int r) const
{
    if (a_.policy == 1 && !game_.isHexOfCountry(a_.country, c, r)) return false;
    if (a_.policy == 2 && game_.isHexOfEnemy(a_.country, c, r)) return false;
    std::vector<HexPoint> path;
    if (!a_.rangeA || !a_.rangeA->tracePath(c, r, path, -1)) return false;
    const VNQCCommandSession& session = a_.context().session;
    const TroopRecord& t = game_.troop(a_.country, a_.troop);
    // The path is tested in pairs of successive hexes, starting from the troop's own, and the
    // first pair that can take a road settles the answer. The territory tests above look at the
    // destination alone.
    HexPoint from{t.col, t.row};
    for (const HexPoint& h : path) {
        if (session.canBuildRoadBetween(from, h)) return true;
        from = h;
    }
    return false;
}

// Fills the map from which scoreHex takes an air troop's fuel need for the way back. Zeros demand
// nothing, and -1 says that no way was found. Rows lie kMapSide apart whatever the width of the
// map in play, so writer and reader must use the same stride.
void VNQCMoveAndAct::buildReturnCostMap()
{
    std::vector<std::int32_t>& map = work_.returnCostMap();
    if (work_.airServiceState() == 0) {
        std::fill(map.begin(), map.end(), 0);
        return;
    }
    std::fill(map.begin(), map.end(), -1);
    // One range spread outwards from the places of service gives the return cost of all hexes at
    // once, instead of one search per candidate.
    VNQCMoveRange range(game_, a_.country, a_.troop);
    range.setMovementPoints(kGoalRangePoints);
    range.setThinkMapFilter(true);
    range.addStartHex(0, 0, false);
    int starts = 0;
    const int mobility = type_->mobilityClass();
    for (const FacilityRecord& f : game_.facilities()) {
        if (!game_.isOnMap(f.col, f.row)) continue;
        // The counter passes false for the first facility found and true for those after it.
        if (f.canRefuel(game_, a_.country, mobility)) range.addStartHex(f.col, f.row, starts++ > 0);
    }
    for (int i = 0; i < game_.troopCount(a_.country); ++i) {
        if (i == a_.troop) continue;
        const TroopRecord& o = game_.troop(a_.country, i);
        if (!isThinkTroopOnMap(o) || (o.flags & kOffMapFlags)) continue;
        if (game_.canCarry(o, a_.country, a_.troop)) {
            // A carrier without stock could take the troop aboard but has nothing to give it, so
            // it is no place to return to.
            if (game_.supplyStock(o) > 0) range.addStartHex(o.col, o.row, starts++ > 0);
        } else if (game_.canSupply(o, a_.country, a_.troop, -1, -1)) {
            range.addStartHex(o.col, o.row, false);
            starts = 1;
        }
    }
    // The map then keeps -1 throughout, which scoreHex turns into a need of 10000 for each hex.
    if (starts == 0) return;
    range.compute();
    for (int r = 0; r < game_.mapHeight(); ++r)
        for (int c = 0; c < game_.mapWidth(); ++c) map[r * VNQCThinkWork::kMapSide + c] = range.normalCostAt(c, r);
}

// Tries budgets from small to large and returns the last range built. It is not null, but it may
// still miss the troop or an asked hex if even the full budget falls short, so the caller has to
// check. With reachCost 12, dearest 6 and bound 68, the budgets are 20, then 68, then
// kGoalRangePoints.
std::unique_ptr<VNQCMoveRange> buildGoalRange(VNQCGame& game, int country, int troop, HexPoint goal, int reachCost,
                                              int dearest, int bound, const std::vector<HexPoint>& asked)
{
    // A range with a budget answers exactly every hex whose cost lies
    // within it and leaves the rest unreached, so the smallest budget that
    // reaches the asked hexes answers them as the whole budget would; its
    // box, filled and cleared hex by hex, is a fraction of the bound's.
    const HexPoint self{game.troop(country, troop).col, game.troop(country, troop).row};
    std::unique_ptr<VNQCMoveRange> range;
    // The costs spread from the goal, so a single range gives the distance of the troop and of all
    // asked hexes. A further call replaces the range before it.
    const auto build = [&](int points) {
        range = std::make_unique<VNQCMoveRange>(game, country, troop);
        range->addStartHex(goal.col, goal.row, false);
        range->setMovementPoints(points);
        range->setThinkMapFilter(true);
        range->compute();
    };
    const auto answersAll = [&] {
        if (range->normalCostAt(self.col, self.row) < 0) return false;
        for (const HexPoint& h : asked)
            if (range->normalCostAt(h.col, h.row) < 0) return false;
        return true;
    };
    bound = std::min(bound, kGoalRangePoints);
    // A tight budget needs a known cost to the goal; without one there is nothing to derive it
    // from.
    if (reachCost >= 0 && bound < kGoalRangePoints) {
        const int snug = reachCost + dearest + kSnugMargin;
        if (snug < bound) {
            build(snug);
            if (answersAll()) return range;
        }
    }
    build(bound);
    // With the bound already at the full budget, another build would only repeat the same answer.
    if (bound < kGoalRangePoints && !answersAll()) build(kGoalRangePoints);
    return range;
}

void advanceThinkProgress(VNQCThinkContext& context)
{
    const int value = context.game.advanceProgress();
    if (value >= 0) reportThinkProgress(context.game, context.session.windowServices(), value, false);
}

// Runs act between the start and end of a computer command and then tells the map analysis what
// changed. The figures from before must be copied first, because t refers to the live record that
// the command alters.
void runThinkCommand(VNQCThinkContext& context, int country, int troop, VNQCMoveRange* range, int command,
                     const std::function<void(VNQCCommandSession&)>& act)
{
    VNQCGame& g = context.game;
    const TroopRecord& t = g.troop(country, troop);
    const UnitTypeRecord* type = g.masterData().unitType(t.unitTypeId);
    // What the analysis counted of the troop before the command: a troop off
    // the map or still in production counted for nothing.
    const bool counted = type && isThinkTroopOnMap(t) && g.isOnMap(t.col, t.row);
    const int oldCol = t.col, oldRow = t.row;
    const int oldStrength = counted ? t.strengthTenths(*type) : 0;
    context.session.beginComputerCommand(country, troop, range);
    act(context.session);
    context.session.endComputerCommand();
    VNQCThinkMap* map = g.thinkMap();
    // The analysis belongs to one country, so the commands of another leave it as it is.
    if (!map || map->country() != country) return;
    // Bridges and demolitions can change which hexes connect, so the regions are rebuilt before
    // the troop's change is entered.
    if (command == CommandBridge || command == CommandDestroy) map->regionMap().rebuild(g, country);
    // The list may be shorter after the command, so the index is checked before the record is read
    // again.
    if (!type || troop >= g.troopCount(country)) return;
    // A troop that came on the map (set down, built) adds at its new hex.
    const TroopRecord& after = g.troop(country, troop);
    // A counted troop is taken from its old hex with its old strength. One that was not counted
    // and now stands on the map gets its new hex as the old one, with strength 0, so nothing is
    // subtracted elsewhere.
    const bool fromHere = counted || !g.isOnMap(after.col, after.row);
    map->applyTroopChange(g, country, troop, fromHere ? oldCol : after.col, fromHere ? oldRow : after.row, oldStrength,
                          type->layer(), type->thinkCategory());
}

void VNQCMoveAndAct::execute(int c, int r, int cmd, int argA, int argB, bool fast)
{
    runThinkCommand(a_.context(), a_.country, a_.troop, a_.rangeA, cmd, [&](VNQCCommandSession& session) {
        const TroopRecord& t = game_.troop(a_.country, a_.troop);
        session.setComputerStopRule(isSupplier_ ? 3 : needsSupply_ ? 4 : 0, -1, -1);
        const bool moved = c != t.col || r != t.row;
        // If the troop stays, has no command, carries none of these flags and lacks no landing,
        // there is nothing to execute, and marking it as acted ends its turn.
        if (moved || cmd != 0 || (t.flags & 0x400A) || session.lacksLandingAt(a_.country, a_.troop, c, r))
            session.computerMoveAndAct(c, r, cmd, argA, argB, fast);
        else
            game_.markActed(a_.country, a_.troop, game_.progress().currentCountry);
    });
    advanceThinkProgress(a_.context());
}

// Refuses runs that cannot succeed and gathers what the later steps rely on. type_ must be set
// before isPortBlockedByMines reads it, and the return costs must be ready before choose scores an
// air troop.
bool VNQCMoveAndAct::prepare(int gc, int gr, int type)
{
    const TroopRecord& t = game_.troop(a_.country, a_.troop);
    type_ = game_.masterData().unitType(t.unitTypeId);
    if (!type_ || !a_.rangeA) return false;
    if (t.used == 0 && t.carryOverHigh == 0) return false;
    if (isPortBlockedByMines()) return false;
    const bool hasGoal = gc != -1;
    // A move value of 0 means that this movement type cannot enter the goal's terrain, so no range
    // is built for it.
    if (hasGoal && (!game_.isOnMap(gc, gr) || game_.terrainMoveValue(gc, gr, type_->movementType) == 0)) return false;
    if (type_->layer() <= kAirLayerLast) buildReturnCostMap();
    // Sets bits 0 to 4, so scoreHex refuses hexes the country does not see on those altitude
    // layers. The mask is kept in the action, not in this search.
    if (type_->code == kUnitCodeBomber) a_.layerMask = 0x1F;

    // For these four goals supply plays no part. For the others an empty stock makes the troop one
    // in need, and a stocked troop is a supplier only if it has a goal and stands outside a
    // facility.
    if (type != GoalMove && type != GoalOccupy && type != GoalStore && type != GoalRefuelMove) {
        needsSupply_ = game_.supplyStock(t) < 1;
        if (!needsSupply_ && hasGoal && !game_.facilityAt(t.col, t.row)) isSupplier_ = true;
    }
    return true;
}

std::vector<HexPoint> VNQCMoveAndAct::collectCandidates(int allowance) const
{
    const TroopRecord& t = game_.troop(a_.country, a_.troop);
    const VNQCMoveRange& A = *a_.rangeA;
    std::vector<HexPoint> candidates;
    CandidateWalker walker(game_);
    // Walks as many rings as the allowance has points and keeps the hexes with a normal cost. That
    // alone does not permit a stop there: the weighing of goals and attacks also asks isMarked.
    walker.walk(t.col, t.row, allowance, [&](int c, int r) {
        if (A.normalCostAt(c, r) >= 0) candidates.push_back({c, r});
    });
    return candidates;
}

void VNQCMoveAndAct::run(int gc, int gr, int type, int attack, int argA, int argB)
{
    if (!prepare(gc, gr, type)) return;
    const TroopRecord& t = game_.troop(a_.country, a_.troop);
    const bool hasGoal = gc != -1;
    bool fast = false;
    if (hasGoal && game_.rule(RuleFastMove) && (type == GoalOccupy || type == GoalStore || type == GoalChangeArms))
        fast = wantsFastMove(gc, gr);
    const int allowance = fast ? game_.fastMoveAllowance(t) : game_.moveAllowance(t);

    const VNQCMoveRange& A = *a_.rangeA;
    // The goal range's budget for a goal the troop reaches within its fuel:
    // one that covers the way back to it and this turn's reach around it.
    const int reachCost = hasGoal ? A.normalCostAt(gc, gr) : -1;
    // With a reachCost of 12 and an allowance of 6 the bound is 24 + 24 + 20 = 68. A goal the
    // range does not reach gets the full budget.
    const int bound = reachCost >= 0 ? std::min(2 * reachCost + 4 * allowance + kGoalMargin, kGoalRangePoints) : kGoalRangePoints;

    std::vector<HexPoint> candidates = collectCandidates(allowance);
    // If the normal allowance yields no hex at all, the fast one is tried for whatever goal is
    // set, and the command is then carried out as a fast move.
    if (candidates.empty() && !fast && game_.rule(RuleFastMove) && game_.fastMoveAllowance(t) > allowance) {
        fast = true;
        candidates = collectCandidates(game_.fastMoveAllowance(t));
    }

    // Distance to the goal of every hex the troop may move to.
    std::unique_ptr<VNQCMoveRange> toGoal;
    if (hasGoal) {
        int dearest = 0;
        for (const HexPoint& h : candidates) dearest = std::max(dearest, A.normalCostAt(h.col, h.row));
        toGoal = buildGoalRange(game_, a_.country, a_.troop, {gc, gr}, reachCost, dearest, bound, candidates);
        // A miss here means that even the full budget found no way between goal and troop, so the
        // run ends without a command.
        if (toGoal->normalCostAt(t.col, t.row) < 0) return;
    }

    const Choice choice = choose(candidates, toGoal.get(), type, attack);
    if (choice.best == 0 || choice.hex.col < 0) return;
    carryOut(choice, {gc, gr}, type, argA, argB, fast);
}

// Goes through the candidates in the order they were walked. A goal hex must beat the best score
// so far, so the first of equals stays.
VNQCMoveAndAct::Choice VNQCMoveAndAct::choose(const std::vector<HexPoint>& candidates, const VNQCMoveRange* toGoal,
                                              int type, int attack)
{
    const TroopRecord& t = game_.troop(a_.country, a_.troop);
    const VNQCMoveRange& A = *a_.rangeA;
    const int layer = type_->layer();
    Choice choice;
    const int threshold = attack ? thinkAttackThreshold(game_, a_.country, a_.delegated != 0) : 0;
    const bool selfDestruct = attack && a_.isSelfDestructMode();
    // Built once for all candidates, and only when the troop's supply role calls for it.
    std::optional<VNQCNeighbourSupply> supply;
    if (isSupplier_ || needsSupply_) supply.emplace(game_, a_.country, a_.troop, candidates);
    for (const HexPoint& h : candidates) {
        const int c = h.col, r = h.row;
        if (isSupplier_ && supply->canSupplyNeighbour(c, r)) continue;
        if (needsSupply_ && supply->hasNeighbourSupplier(c, r)) continue;
        // A hex claimed by another troop on this layer is left to it until the last pass, when
        // claims no longer count.
        if (!a_.lastPass)
            if (const ThinkTargetClaim* claim = work_.claimAt(c, r, layer); claim && claim->troop != a_.troop) continue;
        const bool moved = c != t.col || r != t.row;
        int cost = A.alternativeCostAt(c, r);
        // An existing alternative cost replaces the normal one and earns the bonus, which turns a
        // score of 1150 into 1650.
        int bonus = 0;
        if (cost >= 0) bonus = kAlternativeBonus;
        else cost = A.normalCostAt(c, r);
        const int d = toGoal ? toGoal->normalCostAt(c, r) : kNoGoalDistance;
        // Kept apart from the score because the attack test below must know whether scoreHex
        // refused the hex, which the bonus would hide.
        const int plain = scoreHex(type, c, r, cost, d);
        const int score = plain + bonus;
        if (toGoal && score > choice.best) weighGoalHex(choice, h, score, moved, type);
        if (attack && plain > 0 && A.isMarked(c, r)) {
            // The weighing calls raise best and fill the attack by reference. A changed best is
            // the sign that this hex now leads and has to be recorded along with the attack.
            const int before = choice.best;
            if (selfDestruct) a_.weighSelfDestructFrom(c, r, score, choice.best, choice.attack);
            else weighAttacksFrom(game_, a_, c, r, moved, score, threshold, choice.best, choice.attack);
            if (choice.best != before) {
                choice.hex = h;
                choice.isClaim = false;
            }
        }
    }
    return choice;
}

// Expects a score already above the best. A marked hex free of own troops is taken at once;
// otherwise a claim is considered.
void VNQCMoveAndAct::weighGoalHex(Choice& choice, HexPoint h, int score, bool moved, int type) const
{
    const int layer = type_->layer();
    if (a_.rangeA->isMarked(h.col, h.row)) {
        // The troop's present hex is exempt, since it would otherwise be in its own way.
        const bool ownInTheWay =
            moved && !skipsOwnUnitTest(type) && game_.seesTroopInHex(h.col, h.row, a_.country, layer);
        if (!ownInTheWay) {
            choice.best = score;
            choice.hex = h;
            choice.isClaim = false;
            // An attack found earlier must be dropped with the hex it belonged to, because
            // carryOut looks at the attack before the goal command.
            choice.attack = {};
            return;
        }
    }
    if (!isClaimable(type) || a_.lastPass) return;
    // A hex one of our own troops that has not acted yet holds: claimed for
    // the goal, the troop there moves on first.
    HexOccupant o{};
    if (game_.unitAt(h.col, h.row, layer, o) && o.list == a_.country && o.index != a_.troop &&
        !(game_.troop(o.list, o.index).flags & TroopActed)) {
        choice.best = score;
        choice.hex = h;
        choice.isClaim = true;
        choice.attack = {};
    }
}

// The outcomes are told apart in a fixed order: claim, self-destruction, attack, goal command. A
// slot of 100 or more means self-destruction and has to be caught before the ordinary attack,
// since found() holds for both. Slot 102 is passed on as 2.
void VNQCMoveAndAct::carryOut(const Choice& choice, HexPoint goal, int type, int argA, int argB, bool fast)
{
    const TroopRecord& t = game_.troop(a_.country, a_.troop);
    const HexPoint chosen = choice.hex;
    const ThinkAttackChoice& attackChoice = choice.attack;
    if (choice.isClaim) {
        // The troop stays where it is and no command is issued; the claim keeps other troops off
        // the hex in later choices, except on a last pass.
        work_.claim(a_.troop, chosen.col, chosen.row, type_->layer());
        work_.setDone(a_.troop);
        return;
    }
    if (attackChoice.found() && attackChoice.slot >= 100) {
        runThinkCommand(a_.context(), a_.country, a_.troop, a_.rangeA, CommandSelfDestruct, [&](VNQCCommandSession& session) {
            session.computerMoveAndAct(chosen.col, chosen.row, CommandSelfDestruct,
                                       static_cast<int>(makeTroopRef(attackChoice.list, attackChoice.index)),
                                       attackChoice.slot - 100, fast);
        });
        advanceThinkProgress(a_.context());
        return;
    }
    if (attackChoice.found()) {
        // If the area attack takes over, the ordinary attack must not follow.
        if (a_.tryAreaAttack(attackChoice.list, attackChoice.index, chosen.col, chosen.row, attackChoice.slot)) return;
        runThinkCommand(a_.context(), a_.country, a_.troop, a_.rangeA, CommandAttack, [&](VNQCCommandSession& session) {
            // The battle is prepared before the move, while t still holds the starting hex, so the
            // comparison tells whether the troop will have moved when it attacks.
            prepareThinkBattle(game_, a_.country, a_.troop, chosen.col, chosen.row,
                               chosen.col != t.col || chosen.row != t.row, attackChoice.list, attackChoice.index,
                               attackChoice.slot);
            session.computerMoveAndAct(chosen.col, chosen.row, CommandAttack,
                                       static_cast<int>(makeTroopRef(attackChoice.list, attackChoice.index)),
                                       attackChoice.slot, fast);
        });
        advanceThinkProgress(a_.context());
        return;
    }
    // Without a goal the goal column is -1, which a chosen hex cannot have, so the command is
    // picked as for a stop on the way.
    const bool atGoal = chosen.col == goal.col && chosen.row == goal.row;
    const int cmd = goalCommand(type, chosen.col, chosen.row, argA, argB, atGoal);
    execute(chosen.col, chosen.row, cmd, argA, argB, fast);
}
