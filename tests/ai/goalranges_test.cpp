// The move-and-act search's goal range: built with a budget smaller than
// the whole map's when that answers the troop's hex and the hexes it may
// move to, it must answer them as the whole-map range does, falling back
// to a larger budget whenever the smaller one leaves one of them out.
#include "game/ai/goalranges.h"
#include "game/ai/thinkmap.h"
#include "game/data/game.h"
#include "game/rules/moverange.h"
#include "tests/support/gameharness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The range the search's candidates come from: what the troop reaches
// within its fuel through the map analysis' open hexes, troops marked.
std::unique_ptr<VNQCMoveRange> troopRange(VNQCGame& game, int country, int troop)
{
    auto range = std::make_unique<VNQCMoveRange>(game, country, troop);
    range->setMovementPoints(game.troop(country, troop).fuel);
    range->setMarkUnits(true);
    range->setMarksInWindowOnly(true);
    range->setSecondPass(true);
    range->setAvoidMinefields(true);
    range->setThinkMapFilter(true);
    range->compute();
    return range;
}

std::unique_ptr<VNQCMoveRange> wholeMapGoalRange(VNQCGame& game, int country, int troop, HexPoint goal)
{
    auto range = std::make_unique<VNQCMoveRange>(game, country, troop);
    range->addStartHex(goal.col, goal.row, false);
    range->setMovementPoints(kGoalRangePoints);
    range->setThinkMapFilter(true);
    range->compute();
    return range;
}

// How the goal range's first budget was weighed: how its budget is given.
enum class Budget {
    AsTheSearchGivesIt,  // the troop's own dearest hex, the search's bound
    DearestUnderstated,  // a dearest of 0: the first budget misses far hexes
    BoundTooTight,       // a bound at the troop's cost to the goal
};

struct Tally {
    int compared = 0;
    int firstBudgetKept = 0;
    int fellBackToBound = 0;
    int fellBackToWholeMap = 0;
};

}  // namespace

TEST(GoalRanges, AnswerTheTroopAndItsMovesAsTheWholeMapRangeOnTheBundledArchipelago)
{
    GameHarness h(PlayNormal);
    ASSERT_TRUE(h.loadBundledMap("archipelago.dm3"));
    VNQCGame& game = h.game();
    ASSERT_NE(game.thinkMap(), nullptr);
    Tally tally[3];
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game.isTakingPart(c)) continue;
        game.thinkMap()->update(game, c);
        for (int i = 0; i < game.troopCount(c); ++i) {
            const TroopRecord& t = game.troop(c, i);
            if (t.used != 1 || !game.isOnMap(t.col, t.row) || !game.masterData().unitType(t.unitTypeId)) continue;
            const std::unique_ptr<VNQCMoveRange> a = troopRange(game, c, i);
            const int allowance = game.moveAllowance(t);
            // The hexes the search weighs: within the move's radius and reached.
            std::vector<HexPoint> moves;
            int dearest = 0;
            HexPoint farthest{t.col, t.row};
            for (int r = 0; r < game.mapHeight(); ++r)
                for (int col = 0; col < game.mapWidth(); ++col) {
                    const int cost = a->normalCostAt(col, r);
                    if (cost < 0) continue;
                    if (cost > a->normalCostAt(farthest.col, farthest.row)) farthest = {col, r};
                    if (hexDistance({t.col, t.row}, {col, r}) > allowance) continue;
                    moves.push_back({col, r});
                    dearest = std::max(dearest, cost);
                }
            // Goals: the troop's own hex, the dearest it reaches, and a
            // corner of the map it may not reach at all.
            for (const HexPoint goal : {HexPoint{t.col, t.row}, farthest, HexPoint{0, 0}}) {
                const int reachCost = a->normalCostAt(goal.col, goal.row);
                const std::unique_ptr<VNQCMoveRange> whole = wholeMapGoalRange(game, c, i, goal);
                for (const Budget way : {Budget::AsTheSearchGivesIt, Budget::DearestUnderstated, Budget::BoundTooTight}) {
                    const int bound = reachCost < 0 ? kGoalRangePoints
                                      : way == Budget::BoundTooTight ? reachCost
                                                                      : 2 * reachCost + 4 * allowance + 20;
                    const int given = way == Budget::DearestUnderstated ? 0 : dearest;
                    const std::unique_ptr<VNQCMoveRange> got =
                        buildGoalRange(game, c, i, goal, reachCost, given, bound, moves);
                    Tally& n = tally[static_cast<int>(way)];
                    ++n.compared;
                    const int first = reachCost + given + 2;
                    if (got->movementPoints() == kGoalRangePoints) ++n.fellBackToWholeMap;
                    else if (got->movementPoints() == bound && reachCost >= 0 && first < bound) ++n.fellBackToBound;
                    else if (got->movementPoints() < bound) ++n.firstBudgetKept;
                    EXPECT_LE(got->movementPoints(), kGoalRangePoints);
                    ASSERT_EQ(got->normalCostAt(t.col, t.row), whole->normalCostAt(t.col, t.row))
                        << "troop " << c << "/" << i << " goal (" << goal.col << ", " << goal.row << ")";
                    // The search stops where the goal cannot reach the troop.
                    if (whole->normalCostAt(t.col, t.row) < 0) continue;
                    for (const HexPoint& m : moves)
                        ASSERT_EQ(got->normalCostAt(m.col, m.row), whole->normalCostAt(m.col, m.row))
                            << "troop " << c << "/" << i << " goal (" << goal.col << ", " << goal.row << ") hex ("
                            << m.col << ", " << m.row << ")";
                }
            }
        }
    }
    // Every way the budget is chosen must have been taken: the small first
    // budget kept, and the fall-backs to the bound and to the whole map.
    const Tally& plain = tally[static_cast<int>(Budget::AsTheSearchGivesIt)];
    const Tally& understated = tally[static_cast<int>(Budget::DearestUnderstated)];
    const Tally& tight = tally[static_cast<int>(Budget::BoundTooTight)];
    EXPECT_GT(plain.compared, 60);
    EXPECT_GT(plain.firstBudgetKept, plain.compared / 2);
    EXPECT_GT(understated.fellBackToBound, 0);
    EXPECT_GT(tight.fellBackToWholeMap, 0);
    EXPECT_GT(plain.fellBackToWholeMap, 0);
}
