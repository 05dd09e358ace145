// The move-and-act search's supply tests for the hexes a troop may move to
// answer as the game's own tests over the whole list of troops.
#include "game/ai/neighboursupply.h"
#include "game/data/game.h"
#include "tests/support/gameharness.h"

#include <gtest/gtest.h>

#include <vector>

TEST(NeighbourSupply, AnswersAsTheGameOverTheWholeListOnTheBundledArchipelago)
{
    GameHarness h(PlayNormal);
    ASSERT_TRUE(h.loadBundledMap("archipelago.dm3"));
    VNQCGame& game = h.game();
    int asked = 0, supplies = 0, supplied = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game.isTakingPart(c)) continue;
        for (int i = 0; i < game.troopCount(c); ++i) {
            const TroopRecord& t = game.troop(c, i);
            if (t.used != 1 || !game.isOnMap(t.col, t.row)) continue;
            // Radii from the troop's own hex alone to past its move: the
            // troops gathered must cover every hex's neighbours.
            for (const int radius : {0, 1, 3, 8}) {
                std::vector<HexPoint> hexes;
                for (int r = 0; r < game.mapHeight(); ++r)
                    for (int col = 0; col < game.mapWidth(); ++col)
                        if (hexDistance({t.col, t.row}, {col, r}) <= radius) hexes.push_back({col, r});
                const VNQCNeighbourSupply supply(game, c, i, hexes);
                for (const HexPoint& x : hexes) {
                    ++asked;
                    const bool gives = game.canSupplyAdjacentTroop(x.col, x.row, c, i);
                    const bool gets = game.hasAdjacentSupplier(x.col, x.row, c, i);
                    supplies += gives ? 1 : 0;
                    supplied += gets ? 1 : 0;
                    ASSERT_EQ(supply.canSupplyNeighbour(x.col, x.row), gives)
                        << "troop " << c << "/" << i << " at (" << x.col << ", " << x.row << ") radius " << radius;
                    ASSERT_EQ(supply.hasNeighbourSupplier(x.col, x.row), gets)
                        << "troop " << c << "/" << i << " at (" << x.col << ", " << x.row << ") radius " << radius;
                }
            }
        }
    }
    // The map must hold both answers for the comparison to mean anything.
    EXPECT_GT(asked, 1000);
    EXPECT_GT(supplies, 0);
    EXPECT_GT(supplied, 0);
}
