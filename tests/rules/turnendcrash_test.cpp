// An aircraft that runs dry at its country's turn end falls: the user is
// told with the crash notice, the troop is destroyed, and the panel and
// the hex it stood on are shown again. A computer country's crash is
// destroyed the same way without a notice.
#include "game/data/gameoptions.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandhooks.h"
#include "tests/support/gameharness.h"
#include "tests/support/recordingwindows.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kFighter = 102;

class TurnEndCrash : public testing::Test {
protected:
    // Both countries have a fighter on open plain (where no aircraft
    // refuels) and a tank; control: who plays country 1.
    void load(CountryControl control)
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        VNQCMapSource source(h->game().masterData());
        std::string text = reinterpret_cast<const char*>(
            u8"size 10 6\nturns 20\ncountry 0 青の国 user funds=1000\ncountry 1 赤の国 comp funds=1000\n"
            u8"legend . 平地\nterrain\n");
        for (int r = 0; r < 6; ++r) text += "..........\n";
        text += "troop 0 102 2 2\ntroop 0 302 0 0\ntroop 1 102 7 3\ntroop 1 302 9 5\n";
        source.parse(text);
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, ControlUser);
        h->setControl(1, control);
        h->game().setRule(RuleProduction, 0);
        // One fuel point: less than any fighter's due at its turn's end.
        h->game().troop(0, 0).fuel = 1;
        h->game().troop(1, 0).fuel = 1;
    }
    VNQCGame& game() { return h->game(); }
    // The crash notices given for (list, index).
    int crashNotices(int list, int index)
    {
        int n = 0;
        for (const WindowCall& c : h->windows().log.callsOf("showEventNotice"))
            n += c.args[0] == NoticeCrash && c.args[1] == list && c.args[2] == index;
        return n;
    }
    // Whether the hex was redrawn after the crash notice (or, with none, at all).
    bool hexRedrawnAfterNotice(int col, int row)
    {
        bool afterNotice = crashNotices(0, 0) == 0;
        for (const WindowCall& c : h->windows().log.calls()) {
            if (c.name == "showEventNotice" && c.args[0] == NoticeCrash) afterNotice = true;
            if (afterNotice && c.name == "redrawHex" && c.args[0] == col && c.args[1] == row) return true;
        }
        return false;
    }

    std::unique_ptr<GameHarness> h;
};

}  // namespace

TEST_F(TurnEndCrash, TheUsersAircraftFallsWithItsNoticeAndTheHexIsShownAgain)
{
    load(ControlComputer);
    ASSERT_EQ(game().masterData().unitType(kFighter)->movementGroup(), 0);
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    EXPECT_EQ(crashNotices(0, 0), 0);
    h->endActionPhase();
    ASSERT_TRUE(h->runUntilTurn(2));

    EXPECT_NE(game().troop(0, 0).used, 1);
    EXPECT_EQ(crashNotices(0, 0), 1);
    EXPECT_TRUE(hexRedrawnAfterNotice(2, 2));
    EXPECT_GE(h->windows().log.count("refreshPanelTroop"), 1);
    // The computer's fighter fell at its own turn's end, without a notice.
    EXPECT_NE(game().troop(1, 0).used, 1);
    EXPECT_EQ(crashNotices(1, 0), 0);
}
