// Two computer countries fight out twenty turns on the bundled strait map
// through the real phase thread: both produce, both attack, facilities
// change hands, and a replay
// from the same pool repeats the war.
#include "game/data/game.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "tests/support/gameharness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace {

struct WarTally {
    std::array<int, 2> produced{};
    std::array<int, 2> battles{};
    std::array<int, 2> occupations{};
    std::array<int, 2> facilitiesAtEnd{};
    int lastTurn = 0;
};

WarTally tally(VNQCGame& g)
{
    WarTally t;
    for (uint32_t k = 0; k < g.historyCount(); ++k) {
        const HistoryEntry* e = g.historyEntry(k);
        if (e->side0 > 1) continue;
        if (e->kind == HistProductionDone) ++t.produced[e->side0];
        if (e->kind == HistBattle) ++t.battles[e->side0];
        if (e->kind == HistOccupation) ++t.occupations[e->side0];
    }
    for (const FacilityRecord& f : g.facilities())
        if (f.owner == 1 || f.owner == 2) ++t.facilitiesAtEnd[f.owner - 1];
    t.lastTurn = g.progress().turn;
    return t;
}

WarTally playWar(bool& reached)
{
    GameHarness h;
    reached = false;
    if (!h.loadBundledMap("strait.dm3")) return {};
    h.setControl(0, ControlComputer);
    h.setControl(1, ControlComputer);
    VNQCGame& g = h.game();
    g.setRule(RuleProduction, 1);
    h.start();
    reached = h.runUntilTurn(21, 60000) || g.progress().gameOver;
    const WarTally t = tally(g);
    h.close();
    return t;
}

TEST(ComputerWar, TwoComputersFightTwentyTurnsOnTheStrait)
{
    bool reached = false;
    const WarTally t = playWar(reached);
    std::printf("turn %d produced %d/%d battles %d/%d occupations %d/%d facilities %d/%d\n", t.lastTurn, t.produced[0],
                t.produced[1], t.battles[0], t.battles[1], t.occupations[0], t.occupations[1], t.facilitiesAtEnd[0],
                t.facilitiesAtEnd[1]);
    ASSERT_TRUE(reached);
    for (int side = 0; side < 2; ++side) {
        EXPECT_GT(t.produced[side], 0) << "side " << side;
        EXPECT_GT(t.battles[side], 0) << "side " << side;
        EXPECT_GT(t.facilitiesAtEnd[side], 0) << "side " << side;
    }
    // Within the twenty turns at least one facility changes hands.
    EXPECT_GT(t.occupations[0] + t.occupations[1], 0);
    // The same pool plays the same war.
    bool again = false;
    const WarTally u = playWar(again);
    ASSERT_TRUE(again);
    EXPECT_EQ(u.produced, t.produced);
    EXPECT_EQ(u.battles, t.battles);
    EXPECT_EQ(u.occupations, t.occupations);
    EXPECT_EQ(u.facilitiesAtEnd, t.facilitiesAtEnd);
}

}  // namespace
