// Automatic moves: each troop of the current country with an order walks
// one step along its stored route (waypoints, then a hex or a troop to
// follow) as far as its allowance reaches, by the ordinary move execution.
#include "game/ai/rulesearches.h"
#include "game/data/game.h"
#include "game/rules/commandsession.h"

#include <algorithm>
#include <cstring>

namespace {

// Route bytes of the troop record, from its byte 120.
constexpr int kWaypointBytes = 16;
// Two bytes, column and row, make one waypoint, so the 16 bytes before the count hold up to eight.
// Behind the follow byte come two words at 18 and 20: column and row of the destination, or list
// and index of the troop followed.
constexpr int kCountByte = 16;
constexpr int kFollowByte = 17;

// Low byte first: the bytes 44 and 1 give 44 + 256 = 300.
int routeWord(const TroopRecord& t, int at) { return t.route[at] | (t.route[at + 1] << 8); }

}  // namespace

bool VNQCCommandSession::followTargetGone(const TroopRecord& t, int country) const
{
    const int c = routeWord(t, 18);
    const int i = routeWord(t, 20);
    // List and index come from stored bytes, so both are checked before the troop is looked up.
    if (c < 0 || c >= kCountryCount || !game_.isTakingPart(c) || i >= game_.troopCount(c)) return true;
    const TroopRecord& target = game_.troop(c, i);
    if (!VNQCGame::isTroopPresent(target) || (target.flags & (TroopInProduction | TroopCarried))) return true;
    // An ally can be followed unseen; any other troop only as long as the country sees it.
    return !game_.isAllied(country, c) && !game_.canCountrySeeTroop(country, c, i);
}

// Moves the remaining pairs down by one and clears the last, so the next waypoint is again at byte
// 0. The count stops at zero.
void VNQCCommandSession::dropFirstWaypoint(TroopRecord& t) const
{
    std::memmove(t.route, t.route + 2, kWaypointBytes - 2);
    t.route[kWaypointBytes - 2] = 0;
    t.route[kWaypointBytes - 1] = 0;
    if (t.route[kCountByte] > 0) --t.route[kCountByte];
}

void VNQCCommandSession::runAutoMoves()
{
    const int country = game_.progress().currentCountry;
    if (country < 0 || country >= kCountryCount) return;
    autoMoveRunning_ = true;
    for (int i = 0; i < game_.troopCount(country); ++i) {
        const TroopRecord& t = game_.troop(country, i);
        if (!VNQCGame::isTroopPresent(t) || (t.flags & TroopInProduction) || t.autoMove != 1) continue;
        if (!game_.canTroopAct(country, i, false)) continue;
        // autoMoveStep takes its troop from the selection, so the command must be reset to this
        // troop first.
        resetCommandForTroop(country, i);
        autoMoveStep(false);
        endAutoMoveCommand();
        // The step just made may have ended the game or put the country out of it.
        if (isGameDecided() || !game_.isTakingPart(country)) break;
    }
    autoMoveRunning_ = false;
}

void VNQCCommandSession::autoMoveStep(bool flag)
{
    const int list = selectedList_;
    const int index = selectedIndex_;
    if (list < 0 || list >= kCountryCount || index < 0 || index >= game_.troopCount(list)) return;
    TroopRecord& t = game_.troop(list, index);
    const int country = list;
    // One allowance for all legs of this step; each leg takes its cost from it.
    int allowance = game_.moveAllowance(t);
    HexPoint current{t.col, t.row};
    moveHexes_.clear();
    // Read once, because the route may be cleared below while the later decisions still need to
    // know what kind of order it was.
    const bool follow = t.route[kFollowByte] == 1;
    if (t.autoMove == 1 && follow && followTargetGone(t, country)) t.clearRoute();

    bool reached = false;
    HexPoint stop{-1, -1};
    while (t.autoMove == 1) {
        // Each pass handles one leg from current. The range is given the fuel, not the allowance,
        // so the path can lead beyond this step and is cut to the allowance afterwards.
        VNQCMoveRange range(game_, list, index);
        range.addStartHex(current.col, current.row, false);
        range.setMovementPoints(t.fuel);
        range.setSecondPass(true);
        range.setMarkUnits(true);
        range.compute();
        range.markTargets(true);

        // The leg's goal: the first waypoint, else the followed troop, else the destination.
        HexPoint goal{};
        bool taken = false;
        while (t.autoMove == 1) {
            const int waypoints = t.route[kCountByte];
            if (waypoints > 0) goal = {t.route[0], t.route[1]};
            else if (follow) goal = {game_.troop(routeWord(t, 18), routeWord(t, 20)).col, game_.troop(routeWord(t, 18), routeWord(t, 20)).row};
            else goal = {routeWord(t, 18), routeWord(t, 20)};
            // A goal out of range is still taken when it is more than 2 hexes away, since the
            // troop can at least draw nearer. A closer one without a way is dropped.
            if (!(goal == current))
                taken = game_.isOnMap(goal.col, goal.row) &&
                        (range.costAt(goal.col, goal.row, -1) >= 0 || hexDistance(current, goal) > 2);
            else
                taken = !(follow && waypoints > 0);
            if (taken) break;
            if (waypoints == 0) {
                t.clearRoute();
                break;
            }
            dropFirstWaypoint(t);
        }
        if (!taken) break;

        std::vector<HexPoint> path;
        if (goal == current) {
            path.push_back(current);
        } else if (range.isMarked(goal.col, goal.row)) {
            range.tracePath(goal.col, goal.row, path, -1);
        } else {
            // The goal cannot be entered, so a second range spreads from it and the approach
            // search uses both to choose a hex to head for. A negative bestCol means it found
            // none.
            VNQCMoveRange fromGoal = VNQCMoveRange(game_, list, index);
            fromGoal.addStartHex(goal.col, goal.row, false);
            fromGoal.setMovementPoints(t.fuel);
            fromGoal.setSecondPass(true);
            fromGoal.setMarkUnits(false);
            fromGoal.compute();
            VNQCApproachHexSearch approach(game_, fromGoal, range);
            approach.run(goal.col, goal.row, hexDistance(goal, {t.col, t.row}));
            if (approach.bestCol() >= 0) range.tracePath(approach.bestCol(), approach.bestRow(), path, -1);
            if (approach.bestCol() >= 0 && path.empty() && approach.bestCol() == current.col &&
                approach.bestRow() == current.row)
                path.push_back(current);
        }
        if (path.empty()) break;

        // Hexes the troop may cross but not stop on wait here until a free one follows. If A and C
        // are free and B and D are held, the move is A, B, C and stops at C.
        std::vector<HexPoint> heldBack;
        for (HexPoint h : path) {
            if (range.costAt(h.col, h.row, -1) > allowance) break;
            const bool valid = range.isMarked(h.col, h.row);
            if (valid && !game_.seesOtherTroopAt(h.col, h.row, layerOf(list, index), list, index)) {
                moveHexes_.insert(moveHexes_.end(), heldBack.begin(), heldBack.end());
                moveHexes_.push_back(h);
                heldBack.clear();
                stop = h;
            } else {
                heldBack.push_back(h);
            }
        }
        // The whole leg is charged even if the walk was cut short. With 6 left, a leg of 4 leaves
        // 2 for the next, while a leg of 9 gives -3 and ends the step.
        allowance -= std::max(0, range.costAt(path.back().col, path.back().row, -1));
        if (allowance < 1) break;
        if (t.route[kCountByte] > 0) {
            current = path.back();
            dropFirstWaypoint(t);
            continue;
        }
        // Set when the last leg was paid for, even if an occupied goal made the troop stop short.
        if (!follow) reached = true;
        break;
    }

    if (t.autoMove != 1) {
        if (game_.isUserCountry(country)) commandWindows().showEventNotice(NoticeAutoMoveArrived, list, index);
        return;
    }
    if (!moveHexes_.empty()) {
        game_.setHexFlags(t.col, t.row, DisplayCommander);
        // stop is the last hex in moveHexes_; held-back hexes behind it are left out.
        moveSelectedTroop(stop.col, stop.row, CommandPlainMove, 0, 0, flag);
    } else if (!follow) {
        if (game_.isUserCountry(country)) commandWindows().showEventNotice(NoticeAutoMoveStuck, list, index);
        t.clearRoute();
    }
    if (reached) t.clearRoute();
}
