// The nearest-facility grab asks a troop's range only about the facilities
// that hex distance times the movement's cheapest step leaves within the
// move: that bound must never pass over a facility the range puts within
// the move.
#include "game/ai/thinkmap.h"
#include "game/ai/thinkwarsupport.h"
#include "game/data/game.h"
#include "game/rules/moverange.h"
#include "tests/support/gameharness.h"

#include <gtest/gtest.h>

TEST(OccupyNearest, TheMoveBoundPassesEveryFacilityTheThinkRangeReachesOnTheBundledArchipelago)
{
    GameHarness h(PlayNormal);
    ASSERT_TRUE(h.loadBundledMap("archipelago.dm3"));
    VNQCGame& game = h.game();
    ASSERT_NE(game.thinkMap(), nullptr);
    int withinMove = 0, passedButBeyond = 0, leftOut = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game.isTakingPart(c)) continue;
        game.thinkMap()->update(game, c);
        for (int i = 0; i < game.troopCount(c); ++i) {
            const TroopRecord& t = game.troop(c, i);
            const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
            if (t.used != 1 || !type || !game.isOnMap(t.col, t.row)) continue;
            // The range the action reads: range A of the think's range set.
            VNQCMoveRange a(game, c, i);
            a.setMovementPoints(t.fuel);
            a.setMarkUnits(true);
            a.setMarksInWindowOnly(true);
            a.setSecondPass(true);
            a.setAvoidMinefields(true);
            a.setThinkMapFilter(true);
            a.compute();
            const int allowance = game.moveAllowance(t);
            const int step = cheapestMoveStep(game, type->movementType);
            for (const FacilityRecord& f : game.facilities()) {
                if (!game.isOnMap(f.col, f.row)) continue;
                const int d = hexDistance({t.col, t.row}, {f.col, f.row});
                const bool passed = d == 0 || (step > 0 && d * step <= allowance);
                const int cost = a.normalCostAt(f.col, f.row);
                const bool within = cost >= 0 && cost <= allowance;
                if (within) {
                    ++withinMove;
                    EXPECT_TRUE(passed) << "troop " << c << "/" << i << " facility (" << f.col << ", " << f.row
                                        << ") cost " << cost << " distance " << d << " step " << step;
                } else if (passed) {
                    ++passedButBeyond;
                } else {
                    ++leftOut;
                }
            }
        }
    }
    // Both answers of the range after the bound, and the facilities the
    // bound spares it, must occur for the comparison to mean anything.
    EXPECT_GT(withinMove, 0);
    EXPECT_GT(passedButBeyond, 0);
    EXPECT_GT(leftOut, withinMove);
}
