#include "game/ai/advancereach.h"

#include "game/data/game.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::atomic<bool> checking{false};
std::mutex checkLock;
VNQCAdvanceReachCheck checkCounts;

void count(std::uint64_t VNQCAdvanceReachCheck::*field)
{
    std::lock_guard<std::mutex> hold(checkLock);
    ++(checkCounts.*field);
}

}  // namespace

void VNQCAdvanceReach::setCheck(bool on) { checking = on; }

VNQCAdvanceReachCheck VNQCAdvanceReach::check()
{
    std::lock_guard<std::mutex> hold(checkLock);
    return checkCounts;
}

void VNQCAdvanceReach::resetCheck()
{
    std::lock_guard<std::mutex> hold(checkLock);
    checkCounts = {};
}

VNQCAdvanceReach::VNQCAdvanceReach(VNQCGame& game, int country, int troop)
    : game_(game), country_(country), troop_(troop), range_(game, country, troop)
{
}

void VNQCAdvanceReach::compute(VNQCMoveRange& range, int points, bool throughZones, bool windowOnly) const
{
    range.setMovementPoints(points);
    range.setMarkUnits(throughZones);
    range.setMarksInWindowOnly(throughZones && windowOnly);
    range.compute();
}

bool VNQCAdvanceReach::isCandidate(int other, bool peace) const
{
    if (other == country_ || !game_.isTakingPart(other)) return false;
    return peace ? game_.isAtPeace(country_, other) : game_.isEnemy(country_, other);
}

int VNQCAdvanceReach::stepInto(int col, int row) const
{
    // Read through the game as it stands: handing the cells out for writing
    // would outdate every table worked out from them.
    const VNQCGame& game = game_;
    const HexCell& cell = game.hexLayerA()[col + row * game.mapWidth()];
    const int code = (cell.river & 0x3F) == 0 ? cell.terrainType : game.effectiveTerrainType(col, row);
    return (cell.roadMask != 0 ? roaded_ : plain_)[code];
}

int VNQCAdvanceReach::leastCost(int other) const
{
    const HexPoint home = game_.startPosition(other);
    if (!game_.isOnMap(home.col, home.row)) return -1;
    const TroopRecord& t = game_.troop(country_, troop_);
    if (home.col == t.col && home.row == t.row) return 0;
    // A start the mover's terrain steps do not enter is reached by no range
    // (the troops and the buildings only close more), and none is reached
    // for less than the cheapest step for each hex of the distance.
    const int intoHome = stepInto(home.col, home.row);
    if (intoHome == 0) return -1;
    const int least = hexDistance({t.col, t.row}, home) * cheapestStep_;
    return least <= kReach ? least : -1;
}

int VNQCAdvanceReach::leastPoints(bool peace) const
{
    int least = -1;
    for (int i = 0; i < kCountryCount; ++i) {
        if (!isCandidate(i, peace)) continue;
        const int cost = leastCost(i);
        if (cost >= 0 && cost <= kReach && (least < 0 || cost < least)) least = cost;
    }
    return least;
}

int VNQCAdvanceReach::cheapestStart(const VNQCMoveRange& range, bool peace) const
{
    int chosen = -1, bestCost = 0;
    for (int i = 0; i < kCountryCount; ++i) {
        if (!isCandidate(i, peace)) continue;
        const HexPoint home = game_.startPosition(i);
        const int cost = range.normalCostAt(home.col, home.row);
        if (cost < 0 || (chosen >= 0 && cost >= bestCost)) continue;
        chosen = i;
        bestCost = cost;
    }
    return chosen;
}

int VNQCAdvanceReach::goalOf(const VNQCMoveRange& range, int points) const
{
    const int enemy = cheapestStart(range, false);
    if (enemy >= 0) return enemy;
    // The countries at peace count only when the whole range reaches no
    // enemy's start, or no range could.
    if (points < kReach && enemyLeast_ >= 0) return -1;
    return cheapestStart(range, true);
}

int VNQCAdvanceReach::build(bool throughZones)
{
    const TroopRecord& t = game_.troop(country_, troop_);
    const UnitTypeRecord* type = game_.masterData().unitType(t.unitTypeId);
    if (!type) return -1;
    game_.terrainMoveTables(type->movementType, plain_, roaded_);
    cheapestStep_ = 0;
    dearestStep_ = 0;
    for (int code = 0; code < 256; ++code)
        for (int step : {plain_[code], roaded_[code]}) {
            if (step > 0 && (cheapestStep_ == 0 || step < cheapestStep_)) cheapestStep_ = step;
            dearestStep_ = std::max(dearestStep_, step);
        }
    enemyLeast_ = leastPoints(false);
    const int least = enemyLeast_ >= 0 ? enemyLeast_ : leastPoints(true);
    // With no start any range could reach there is nothing to build.
    int goal = -1;
    points_ = 0;
    if (least >= 0) {
        // An enemy start within the points is the cheapest of the whole
        // range: a cheaper one would lie within them too.
        const int allowance = game_.moveAllowance(t);
        for (points_ = std::min(kReach, std::max({kFirstPoints, allowance, least}));;
             points_ = std::min(kReach, points_ * 2)) {
            compute(range_, points_, throughZones, true);
            count(&VNQCAdvanceReachCheck::builds);
            if (points_ >= kReach) count(&VNQCAdvanceReachCheck::whole);
            goal = goalOf(range_, points_);
            // A range that ran out of hexes before its points did reaches
            // no more with the whole thousand.
            if (goal < 0 && points_ < kReach && ranOut()) {
                points_ = kReach;
                goal = goalOf(range_, points_);
            }
            if (goal >= 0 || points_ >= kReach) break;
            count(&VNQCAdvanceReachCheck::widened);
        }
    }
    // The targets of the last build only: the others answered nothing more.
    if (least >= 0) range_.markTargets(false);
    if (goal < 0) count(&VNQCAdvanceReachCheck::noStart);
    if (checking) {
        VNQCMoveRange whole(game_, country_, troop_);
        compute(whole, kReach, throughZones, false);
        whole.markTargets(false);
        count(&VNQCAdvanceReachCheck::checked);
        const int wholeGoal = goalOf(whole, kReach);
        const bool alike = least < 0 ? wholeGoal < 0 : answersAlike(whole, wholeGoal, goal);
        if (!alike) count(&VNQCAdvanceReachCheck::differed);
    }
    return goal;
}

bool VNQCAdvanceReach::ranOut() const
{
    // Every hex the search reached was taken further, and no step from one
    // went past the points, when the dearest costs a step less than them.
    // Nothing beyond the cheapest steps the points pay for is reached.
    const TroopRecord& t = game_.troop(country_, troop_);
    const int reach = cheapestStep_ > 0 ? points_ / cheapestStep_ : 0;
    const int x0 = std::max(0, t.col - reach), x1 = std::min(game_.mapWidth() - 1, t.col + reach);
    const int y0 = std::max(0, t.row - reach), y1 = std::min(game_.mapHeight() - 1, t.row + reach);
    const int enough = points_ - dearestStep_;
    for (int row = y0; row <= y1; ++row)
        for (int col = x0; col <= x1; ++col)
            if (range_.normalCostAt(col, row) > enough) return false;
    return true;
}

bool VNQCAdvanceReach::answersAlike(const VNQCMoveRange& whole, int wholeGoal, int goal) const
{
    if (wholeGoal != goal) return false;
    if (goal >= 0) {
        const HexPoint home = game_.startPosition(goal);
        std::vector<HexPoint> a, b;
        const bool tracedA = range_.tracePath(home.col, home.row, a, -1);
        const bool tracedB = whole.tracePath(home.col, home.row, b, -1);
        if (tracedA != tracedB || a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k].col != b[k].col || a[k].row != b[k].row) return false;
    }
    // Every hex within the points as the whole range has it: its cost, its
    // target mark and the marks of the troops' zones and interception.
    const std::uint32_t marks = MoveZoneEffective | MoveZoneNoEffect | MoveInterceptArea;
    for (int row = 0; row < game_.mapHeight(); ++row)
        for (int col = 0; col < game_.mapWidth(); ++col) {
            const int mine = range_.normalCostAt(col, row), theirs = whole.normalCostAt(col, row);
            if (mine >= 0 && mine != theirs) return false;
            if (theirs < 0 || theirs > points_) continue;
            if (mine != theirs || range_.isMarked(col, row) != whole.isMarked(col, row)) return false;
            if ((range_.flagsAt(col, row) & marks) != (whole.flagsAt(col, row) & marks)) return false;
        }
    return true;
}
