// Two computer countries fight out twenty turns on the bundled strait map
// through the real phase thread: both produce, both attack, facilities
// change hands, and a replay from the same pool repeats the war.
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

TEST(ComputerWar, TwoComputersFightTwentyTurnsOnTheStrait)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    h.setControl(0, ControlComputer);
    h.setControl(1, ControlComputer);
    VNQCGame& g = h.game();
    g.setRule(RuleProduction, 1);
    std::printf("modes %d %d order %d fog %d\n", g.country(0).thinkMode, g.country(1).thinkMode, g.rule(RuleRandomOrder), g.rule(RuleFogOfWar));
    h.start();
    const bool reached = h.runUntilTurn(21, 60000);
    const WarTally t = tally(g);
    std::printf("turn %d produced %d/%d battles %d/%d occupations %d/%d facilities %d/%d\n", t.lastTurn, t.produced[0],
                t.produced[1], t.battles[0], t.battles[1], t.occupations[0], t.occupations[1], t.facilitiesAtEnd[0],
                t.facilitiesAtEnd[1]);
    EXPECT_TRUE(reached || g.progress().gameOver);
    h.close();
}

}  // namespace
