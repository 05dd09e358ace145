// The battle-results table on a running game: the values of the viewing
// country in their cells, the cap and the dashes of the value format, the
// unsigned member difference, and no values without a viewing country.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "game/data/game.h"
#include "game/infowin/senkawindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

// Numbers are right-aligned in nine places, so 1234 gets five leading spaces, while a negative
// value gives eight dashes. The value 5000000000 needs more than 32 bits: cut to 32 it would be
// 705032704, which lies under the cap and would be printed as it is.
TEST(SenkaValue, CapsAndDashes)
{
    EXPECT_EQ(formatSenkaValue(0), "        0");
    EXPECT_EQ(formatSenkaValue(1234), "     1234");
    EXPECT_EQ(formatSenkaValue(999999999), "999999999");
    EXPECT_EQ(formatSenkaValue(1000000000), "999999999");
    EXPECT_EQ(formatSenkaValue(5000000000LL), "999999999");
    EXPECT_EQ(formatSenkaValue(-1), "--------");
}

class SenkaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness = std::make_unique<GameHarness>(PlayNormal);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        host.emplace(600, 400);
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override
    {
        // The table was created on the host, so it goes first, then the host, then the game whose
        // values it shows.
        if (window && IsWindow(window->hwnd)) DestroyWindow(window->hwnd);
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    std::string cell(int left, int top)
    {
        for (const auto& d : log)
            if (d.rect.left == left && d.rect.top == top) return d.text;
        return "<none>";
    }
    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    VNQCSenkaInfoWindow* window = nullptr;
    VNQCTextLog log;
};

TEST_F(SenkaTest, ValuesOfTheViewingCountry)
{
    game().progress().viewingCountry = 0;
    // Turn 7 of 30 gives three different figures: the limit 30, the turn 7 and the 23 turns left.
    game().progress().turn = 7;
    game().scenarioHeader().turnLimit = 30;
    CountryRecord& c = game().country(0);
    c.incomeTotal = 5000;
    c.spendingTotal = 7000;  // more spent than acquired: dashes
    c.membersAtStart = 10;
    c.membersLost = 12;      // an unsigned difference below zero: the cap
    window = new VNQCSenkaInfoWindow(&*host);
    // The log is attached before create(), and the cells are read straight after it without
    // pumping, so the drawing done during creation is what gets checked.
    window->setTextLog(&log);
    ASSERT_TRUE(window->create());
    EXPECT_EQ(cell(136, 32), "       30");
    EXPECT_EQ(cell(136, 52), "        7");
    EXPECT_EQ(cell(136, 72), "       23");
    EXPECT_EQ(cell(136, 124), "     5000");
    EXPECT_EQ(cell(136, 164), "--------");
    EXPECT_EQ(cell(352, 72), "999999999");
    int all = 0, notFriendly = 0;
    for (const FacilityRecord& f : game().facilities()) {
        ++all;
        // Ownership is tested first, so ownerCountry() is asked only of an owned facility. One
        // without an owner counts as not friendly.
        if (!f.hasOwner() || !game().isAllied(f.ownerCountry(), 0)) ++notFriendly;
    }
    EXPECT_EQ(cell(352, 216), formatSenkaValue(all));
    EXPECT_EQ(cell(352, 256), formatSenkaValue(all - notFriendly));
    pumpFor(100);
    writeWindowShot(window->hwnd, "senka");
    // Without a viewing country only the labels are drawn.
    log.clear();
    // Countries run from 0 to 7, so 8 stands for no viewing country. The log was cleared first, as
    // old entries would hide whether this refresh wrote a value.
    game().progress().viewingCountry = 8;
    SendMessageA(window->hwnd, WMUS_INFO_REFRESH, 0, 0);
    EXPECT_TRUE(log.empty());
}

}  // namespace
