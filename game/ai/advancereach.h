// The range an advancing troop heads for the nearest start on: a thousand
// points from the troop, through the troops' zones of control or past them,
// and the start of the country it reaches cheapest. A whole range of a
// thousand points covers the largest map, and every advancing troop of a
// turn would build one; the answers the advance reads (which start is
// cheapest, the way back from it, and the costs within this turn's
// allowance) lie within the cost of that start. So the range is built with
// fewer points first and with more only while no enemy start lies within
// them: a hex within the points has the cost a whole range gives it.
#pragma once

#include "game/data/hexgrid.h"
#include "game/rules/moverange.h"

#include <cstdint>

class VNQCGame;

// What the check found, over every build of the process (see setCheck).
struct VNQCAdvanceReachCheck {
    std::uint64_t builds = 0;    // tries built
    std::uint64_t widened = 0;   // of them, built again with more points
    std::uint64_t whole = 0;     // of them, built with the whole thousand
    std::uint64_t noStart = 0;   // tries that reached no start
    std::uint64_t checked = 0;   // with the check, a whole range built beside
    std::uint64_t differed = 0;  // with the check, an answer that differed
};

class VNQCAdvanceReach {
public:
    // The points of a whole range, and the fewest a first build takes.
    static constexpr int kReach = 1000;
    static constexpr int kFirstPoints = 125;

    VNQCAdvanceReach(VNQCGame& game, int country, int troop);

    // Builds the try (the troops marked with their zones, or not) and
    // answers the country whose start the range reaches cheapest: an enemy,
    // else, when it reaches no enemy's, a country at peace; -1 none.
    int build(bool throughZones);
    const VNQCMoveRange& range() const { return range_; }
    // The points the try was built with, or the whole thousand when the
    // range ran out of hexes before them: every hex whose cost lies within
    // them has its whole range's cost.
    int points() const { return points_; }

    // On: every try is also built as one whole range and the answers are
    // compared (the goal country, the way back from its start, each hex's
    // cost and target mark within the points), the counts in check().
    static void setCheck(bool on);
    static VNQCAdvanceReachCheck check();
    static void resetCheck();

private:
    void compute(VNQCMoveRange& range, int points, bool throughZones, bool windowOnly) const;
    bool isCandidate(int other, bool peace) const;
    // The least the other's start can cost in any range of the troop; -1
    // when none reaches it.
    int leastCost(int other) const;
    // The mover's step into the hex by the cells alone.
    int stepInto(int col, int row) const;
    // The least of the candidates' (enemies, or countries at peace) within
    // the whole range's points; -1 none.
    int leastPoints(bool peace) const;
    // The cheapest start among the enemies (peace: among the countries at
    // peace); -1 when the range reaches none. Ties go to the lower country.
    int cheapestStart(const VNQCMoveRange& range, bool peace) const;
    // The goal a range of the points answers, as the whole range would;
    // -1 when it takes more points to tell, or none.
    int goalOf(const VNQCMoveRange& range, int points) const;
    // Whether the range reached everything a whole one would.
    bool ranOut() const;
    bool answersAlike(const VNQCMoveRange& whole, int wholeGoal, int goal) const;

    VNQCGame& game_;
    int country_;
    int troop_;
    VNQCMoveRange range_;
    int points_ = 0;
    // The mover's steps by terrain code, off roads and on them.
    std::uint8_t plain_[256]{}, roaded_[256]{};
    int cheapestStep_ = 0, dearestStep_ = 0;
    // leastPoints(false) of this build.
    int enemyLeast_ = -1;
};
