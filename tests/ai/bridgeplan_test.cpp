// The bridge plan spares an engineer's ranges and its site search when no
// hex of bridging terrain lies near enough: the site search must then find
// no site, with the ranges the plan would have read.
#include "game/ai/bridgesearch.h"
#include "game/ai/thinkengineering.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/ai/thinkwarsupport.h"
#include "game/data/game.h"
#include "game/rules/moverange.h"
#include "tests/support/gameharness.h"

#include <gtest/gtest.h>

namespace {

VNQCMoveRange thinkRange(VNQCGame& game, int country, int troop, int points, bool withUnits, bool forThink)
{
    VNQCMoveRange range(game, country, troop);
    range.setMovementPoints(points);
    range.setMarkUnits(withUnits);
    range.setMarksInWindowOnly(withUnits);
    range.setSecondPass(true);
    range.setAvoidMinefields(true);
    range.setThinkMapFilter(forThink);
    range.compute();
    if (forThink) range.markTargets(false);
    return range;
}

}  // namespace

TEST(BridgePlan, NoSiteIsFoundWhereNoBridgingTerrainIsNearOnTheBundledContinent)
{
    GameHarness h(PlayNormal);
    // The large map: its rivers give both answers (the archipelago has none).
    ASSERT_TRUE(h.loadBundledMap("continent.dm3"));
    VNQCGame& game = h.game();
    ASSERT_NE(game.thinkMap(), nullptr);
    int spared = 0, searchedAndFound = 0, searchedInVain = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game.isTakingPart(c)) continue;
        game.thinkMap()->update(game, c);
        // Every seventh troop: enough of them for each answer, at a test's cost.
        for (int i = 0; i < game.troopCount(c); i += 7) {
            const TroopRecord& t = game.troop(c, i);
            if (t.used != 1 || !game.isOnMap(t.col, t.row) || !game.masterData().unitType(t.unitTypeId)) continue;
            // Points from none to the troop's fuel: the bound must hold for each.
            for (const int points : {0, 2, 6, static_cast<int>(t.fuel)}) {
                const VNQCMoveRange own = thinkRange(game, c, i, points, true, true);
                const VNQCMoveRange farSide = thinkRange(game, c, i, points, false, false);
                // Any hex of bridging terrain may be bridged: more sites than the
                // engineer's own test allows, none fewer.
                VNQCBridgeSiteSearch search(game, game.thinkMap()->regionMap(), own, farSide, thinkRegionAt(game, t.col, t.row), c, i,
                                            [&game](int col, int row) {
                                                return (game.effectiveTerrain(col, row).flags & TerrainBridging) != 0;
                                            });
                search.run(t.col, t.row, points);
                if (!VNQCThinkProcActionBridge::mayBridgeWithin(game, c, i, points)) {
                    ++spared;
                    EXPECT_EQ(search.resultCount(), 0) << "troop " << c << "/" << i << " points " << points;
                } else if (search.resultCount() > 0) {
                    ++searchedAndFound;
                } else {
                    ++searchedInVain;
                }
            }
        }
    }
    EXPECT_GT(spared, 0);
    EXPECT_GT(searchedAndFound, 0);
    EXPECT_GT(searchedInVain, 0);
}
