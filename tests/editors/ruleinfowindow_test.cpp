// The rule information windows opened over a running game's rules as the
// main window's slot opens them: what they show (name, items, forced rules),
// that nothing in them can be changed, their refresh, their close requests
// to the owner and where they appear.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/settings.h"
#include "game/data/game.h"
#include "game/editors/ruleinfowindow.h"
#include "game/editors/ruleitems.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "tests/editors/editortestkit.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"

namespace {

constexpr int kNameEdit = 1157;
constexpr int kOk = 1155;
constexpr int kCancel = 1156;

// Asks whether the given choice is the checked one, so "off" is proved by choice 0 being checked
// and not merely by choice 1 being clear. The buttons are searched for through all descendants;
// GetDlgItem would see direct children only.
bool shows(HWND window, int rule, int choice) { return itemChecked(findDescendant(window, ruleChoiceButtonId(rule, choice))); }

// Removes the stored placement key by key, since a null value makes WritePrivateProfileStringA
// delete the key. Other windows' entries in the same section stay.
void forgetPlacement()
{
    for (const char* suffix : {"WindowZoomed", "WindowIconic", "WindowPosLeft", "WindowPosTop", "WindowPosRight",
                               "WindowPosBottom"}) {
        const std::string key = std::string(kRuleInfoPlacementName) + suffix;
        WritePrivateProfileStringA(kWindowInfoSection, key.c_str(), nullptr, profilePath().c_str());
    }
}

class RuleInfoTest : public ::testing::Test {
protected:
    void open(int playMode)
    {
        harness.emplace(playMode);
        ASSERT_TRUE(harness->loadBundledMap(playMode == PlaySimple ? "meadow.sm3" : "strait.dm3"));
        host.emplace(900, 700);
        ShowWindow(host->hwnd, SW_SHOW);
        // Must happen before a window is opened, or it would appear where an earlier run left it.
        forgetPlacement();
    }
    // Runs while host and harness still exist, so the window is gone before its owner and the
    // game. The pointer is read here, so a test that destroys the window itself must set it to
    // null or open another one.
    void TearDown() override
    {
        if (window) DestroyWindow(window->hwnd);
        forgetPlacement();
    }
    // Remembers only the latest window; an earlier one has to be destroyed before the next call.
    ktCWindow* openWindow()
    {
        window = openRuleInfoWindow(&*host);
        return window;
    }
    // Counts the requests the host has received so far. Each comparison adds 1 or 0.
    int closeRequests() const
    {
        int n = 0;
        for (const auto& p : host->received) n += p.message == WMUS_CLOSE_RULEINFO;
        return n;
    }
    VNQCGame& game() { return harness->game(); }

    MessageBoxInterceptor guard{IDOK};
    std::optional<GameHarness> harness;
    std::optional<TestHostWindow> host;
    ktCWindow* window = nullptr;
};

}  // namespace

TEST_F(RuleInfoTest, ShowsTheRunningRulesUnderTheSlotNameWithNothingEditable)
{
    open(PlayNormal);
    game().ruleSlots().slot(2).name = "標準ルール";
    // A reference to the game's own set, so the check after the click sees what the window would
    // have written.
    RuleSet& rules = game().currentRules();
    // Class 2 points at slot 2, whose name was set above; the window takes its title text for the
    // set from there.
    rules.ruleClass = 2;
    rules.rules[3] = 1;
    rules.rules[17] = 0;
    rules.rules[33] = 1;
    ASSERT_NE(openWindow(), nullptr);
    HWND w = window->hwnd;
    EXPECT_TRUE(IsWindowVisible(w));
    char caption[64] = {};
    GetWindowTextA(w, caption, sizeof caption);
    EXPECT_STREQ(caption, "ルール情報");
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 436);
    EXPECT_EQ(itemText(w, kNameEdit), "標準ルール");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kNameEdit)));
    EXPECT_EQ(GetDlgItem(w, kCancel), nullptr);
    EXPECT_TRUE(shows(w, 3, 1));
    EXPECT_TRUE(shows(w, 17, 0));
    EXPECT_TRUE(shows(w, 33, 1));
    // Every item of the four pages is there and none can be clicked.
    int items = 0, enabledButtons = 0;
    // Rules without an item are skipped before their buttons are looked up. Each of the others has
    // two buttons, and both must be disabled.
    for (int n = 0; n < ruleCount; ++n) {
        if (!findRuleItem(n)) continue;
        ++items;
        for (int c = 0; c < 2; ++c) enabledButtons += IsWindowEnabled(findDescendant(w, ruleChoiceButtonId(n, c))) ? 1 : 0;
    }
    EXPECT_EQ(items, 49);
    EXPECT_EQ(enabledButtons, 0);
    clickTab(GetDlgItem(w, 1158), RulePageAttack);
    writeEditorShot(w, "rule_info_attack");
    clickTab(GetDlgItem(w, 1158), RulePageSides);
    writeEditorShot(w, "rule_info_sides");
    // A click on a disabled choice changes nothing: it reaches no handler.
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(ruleChoiceButtonId(3, 0), BN_CLICKED), 0);
    EXPECT_TRUE(shows(w, 3, 1));
    EXPECT_EQ(rules.rules[3], 1);
    // OK, the close box and a right click ask the owner to close it.
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(kOk, BN_CLICKED), 0);
    SendMessageA(w, WM_CLOSE, 0, 0);
    SendMessageA(w, WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
    // Gives requests that were posted, not sent, time to reach the host before they are counted.
    pumpFor(50);
    // The window only asks and does not destroy itself; closing is left to the owner.
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(closeRequests(), 3);
}

TEST_F(RuleInfoTest, ACustomSetShowsCustomAndARefreshTakesTheNewRules)
{
    open(PlayNormal);
    game().ruleSlots().slot(1).name = "一番";
    RuleSet& rules = game().currentRules();
    // A class shown as custom. The slot named above must not appear, although world mode is
    // switched on just below.
    rules.ruleClass = 200;
    rules.rules[12] = 1;
    game().setTransferredCampaign(true);
    ASSERT_NE(openWindow(), nullptr);
    HWND w = window->hwnd;
    // A custom set is named so even in world mode.
    EXPECT_EQ(itemText(w, kNameEdit), "カスタム");
    EXPECT_TRUE(shows(w, 12, 1));
    DestroyWindow(w);
    // World mode names a slot's set at the opening, the slot after a refresh.
    rules.ruleClass = 1;
    ASSERT_NE(openWindow(), nullptr);
    w = window->hwnd;
    EXPECT_EQ(itemText(w, kNameEdit), "転戦モード");
    // The game's rule changes behind the open window, which takes it over only with the refresh
    // message.
    rules.rules[12] = 0;
    SendMessageA(w, WMUS_INFO_REFRESH, 0, 0);
    EXPECT_EQ(itemText(w, kNameEdit), "一番");
    EXPECT_TRUE(shows(w, 12, 0));
    // A refresh sets the buttons anew, so it is checked that they are still disabled afterwards.
    EXPECT_FALSE(IsWindowEnabled(findDescendant(w, ruleChoiceButtonId(12, 0))));
    game().setTransferredCampaign(false);
}

TEST_F(RuleInfoTest, StrategicPlayShowsItsForcedRules)
{
    open(PlayStrategic);
    RuleSet& rules = game().currentRules();
    rules.ruleClass = 200;
    // Pairs of rule and forced value.
    const int forced[][2] = {{7, 1}, {8, 1}, {38, 1}, {39, 0}, {40, 0}, {41, 0}, {42, 0}};
    // Stores the opposite of each forced value, 0 for {7, 1} and 1 for {39, 0}, so a window that
    // showed the stored rules would fail for every pair.
    for (const auto& f : forced) rules.rules[f[0]] = static_cast<uint8_t>(1 - f[1]);
    ASSERT_NE(openWindow(), nullptr);
    for (const auto& f : forced) EXPECT_TRUE(shows(window->hwnd, f[0], f[1])) << "rule " << f[0];
}

TEST_F(RuleInfoTest, SimplePlayShowsTheFiveRulesOfItsOnePage)
{
    open(PlaySimple);
    RuleSet& rules = game().currentRules();
    rules.ruleClass = 0;
    rules.rules[22] = 1;
    ASSERT_NE(openWindow(), nullptr);
    HWND w = window->hwnd;
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 170);
    int items = 0;
    // Looks for choice 0 only, so a rule with two buttons counts once.
    for (int n = 0; n < ruleCount; ++n) items += findDescendant(w, ruleChoiceButtonId(n, 0)) ? 1 : 0;
    EXPECT_EQ(items, 5);
    EXPECT_TRUE(shows(w, 22, 1));
    RECT ok{};
    GetWindowRect(GetDlgItem(w, kOk), &ok);
    // Converts from screen to client coordinates. The RECT is passed as two points, hence the
    // count of 2.
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&ok), 2);
    // In the 400 x 170 client area this puts the button's corner 104 from the right edge and 32
    // from the bottom.
    EXPECT_EQ(ok.left, 296);
    EXPECT_EQ(ok.top, 138);
    writeEditorShot(w, "rule_info_simple");
}

TEST_F(RuleInfoTest, OpensBesideTheInfoPanelAndReappearsWhereItWasLeft)
{
    open(PlayNormal);
    // The expected x is in the host's client area: 216 with the option at 1, the width of a
    // vertical scroll bar with it at 0.
    struct Case {
        int leftPanel;
        int wantX;
    } cases[] = {{1, 216}, {0, GetSystemMetrics(SM_CXVSCROLL)}};
    for (const Case& c : cases) {
        game().options().set(OptLeftInfoPanel, c.leftPanel);
        ASSERT_NE(openWindow(), nullptr);
        // GetWindowRect answers in screen coordinates, so the wanted point is converted before the
        // comparison.
        POINT origin{c.wantX, 0};
        ClientToScreen(host->hwnd, &origin);
        RECT r{};
        GetWindowRect(window->hwnd, &r);
        EXPECT_EQ(r.left, origin.x) << c.leftPanel;
        EXPECT_EQ(r.top, origin.y) << c.leftPanel;
        DestroyWindow(window->hwnd);
        window = nullptr;
        // Destroying the window stores its position; without this the second case would open where
        // the first one stood.
        forgetPlacement();
    }
    ASSERT_NE(openWindow(), nullptr);
    // The zero sizes are ignored because of SWP_NOSIZE; only the position changes.
    SetWindowPos(window->hwnd, nullptr, 140, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Here the placement is deliberately kept, since the next window has to pick it up.
    DestroyWindow(window->hwnd);
    ASSERT_NE(openWindow(), nullptr);
    RECT r{};
    GetWindowRect(window->hwnd, &r);
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 90);
}

TEST_F(RuleInfoTest, TheSlotOpensOneWindowAndItsCloseEmptiesTheSlot)
{
    open(PlayNormal);
    installRuleInfoWindow();
    VNQCToolWindowSlots slots;
    ASSERT_TRUE(slots.open(SlotRuleInfo, &*host));
    ktCWindow* first = slots.window(SlotRuleInfo);
    ASSERT_NE(first, nullptr);
    // A second open succeeds too, but must hand back the existing window.
    ASSERT_TRUE(slots.open(SlotRuleInfo, &*host));
    EXPECT_EQ(slots.window(SlotRuleInfo), first);
    // The default of -1 tells a missing entry from a stored 0 or 1.
    EXPECT_EQ(ktCProfile(kEnvironmentSection, "ShowRuleInfo").readInt(-1), 1);
    // The handle is copied before the close, so that the check afterwards does not go through the
    // window object.
    HWND w = first->hwnd;
    slots.close(SlotRuleInfo);
    EXPECT_FALSE(slots.isOpen(SlotRuleInfo));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(ktCProfile(kEnvironmentSection, "ShowRuleInfo").readInt(-1), 0);
}
