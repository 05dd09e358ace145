// The start of a new game takes from its scenario which stored-troop roster
// its placements use.
#include "game/data/gameoptions.h"
#include "game/data/rulenumbers.h"
#include "tests/support/gameharness.h"
#include "tests/support/recordingwindows.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Both tests build a two-country map from text, load it into a fresh harness and adjust the loaded
// game before starting it. They check only once the phase thread waits for the user in country 0's
// action phase, so the opening has already run.
TEST(GameStart, TheScenariosHeaderChoosesTheStoredTroopRoster)
{
    for (const bool hd : {true, false}) {
        SCOPED_TRACE(hd);
        GameHarness h(PlayNormal);
        VNQCMapSource source(h.game().masterData());
        // The u8 prefix keeps the names UTF-8 whatever the narrow encoding; the cast is needed
        // where such literals are char8_t.
        source.parse(reinterpret_cast<const char*>(
            u8"size 6 4\nturns 20\ncountry 0 青の国 user funds=1000\ncountry 1 赤の国 comp funds=1000\n"
            u8"legend . 平地\nterrain\n......\n......\n......\n......\ntroop 0 302 1 1\ntroop 1 302 4 2\n"));
        ASSERT_TRUE(h.loadMapImage(source.build().image()));
        h.setControl(0, ControlUser);
        h.setControl(1, ControlComputer);
        h.game().setRule(RuleProduction, 0);
        h.game().scenarioHeader().hdRosterOn = hd ? 1 : 0;
        // Left the other way round by an earlier game.
        h.game().setHdTroopGame(!hd);
        h.start();
        ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
        // With hd true the header holds 1 while the flag was set to false, so a start that ignored
        // the header would fail in both passes.
        EXPECT_EQ(h.game().isHdTroopGame(), hd);
    }
}

TEST(GameStart, SpendingBelowTheAlarmThresholdSoundsTheAlarmOnceForTheUser)
{
    GameHarness h(PlayNormal);
    VNQCMapSource source(h.game().masterData());
    source.parse(reinterpret_cast<const char*>(
        u8"size 6 4\nturns 20\ncountry 0 青の国 user funds=1000\ncountry 1 赤の国 comp funds=1000\n"
        u8"legend . 平地\nterrain\n......\n......\n......\n......\ntroop 0 302 1 1\ntroop 1 302 4 2\n"));
    ASSERT_TRUE(h.loadMapImage(source.build().image()));
    h.setControl(0, ControlUser);
    h.setControl(1, ControlComputer);
    h.game().setRule(RuleProduction, 0);
    h.game().options().set(OptPlayMoneyAlarm, 1);
    h.game().options().set(OptMoneyAlarm, 500);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    VNQCGame& g = h.game();
    // Sounds played during the opening must not count below.
    h.windows().log.clear();
    g.spendFunds(0, 400);  // 1000 -> 600: still above
    EXPECT_EQ(h.windows().log.count("playSound"), 0);
    g.spendFunds(0, 200);  // 600 -> 400: falls below
    const std::vector<WindowCall> sounds = h.windows().log.callsOf("playSound");
    // Stops here on an empty log, since the next line reads the first entry.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].args[0], 18);
    g.spendFunds(0, 100);  // already below: no second alarm
    // This drop from 1000 to 0 also crosses 500, but country 1 is under computer control.
    g.spendFunds(1, 1000);  // the computer's funds: none
    EXPECT_EQ(h.windows().log.count("playSound"), 1);
}
