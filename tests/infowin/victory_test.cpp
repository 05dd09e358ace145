// The victory-condition window on a loaded map: the five bytes of a country
// in its controls, the read-only view, the sections that follow what can be
// won on the map, the refused transport share, the bits that survive an
// edit and the modal run that hands the block back only after OK.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "game/data/game.h"
#include "game/data/vocabulary.h"
#include "game/infowin/victorywindow.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

using W = VNQCVictoryConditionWindow;

// A null handle gives an empty string, so a check for a non-empty caption also fails when the
// control does not exist. Text beyond 255 bytes is cut off by the buffer.
std::string textOf(HWND h)
{
    char t[256] = {};
    if (h) GetWindowTextA(h, t, sizeof t);
    return t;
}
// A null handle reads as not checked here and as disabled in isEnabled below, so a negative
// expectation alone does not prove that the control exists.
bool isOn(HWND h) { return h && SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool isEnabled(HWND h) { return h && IsWindowEnabled(h); }

// Each test gets a fresh game, a visible host and a map with nothing to win. A test fills block or
// marks the map first, then calls open(), drives the controls through messages and reads the
// result from window->block() or from the controls again.
class VictoryTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but TearDown still runs. That is why window starts
    // as null and is checked there.
    void SetUp() override
    {
        harness = std::make_unique<GameHarness>(PlayNormal);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        // Countries with control 0 stay out of the game. Of the others, country 0 becomes the
        // user's and the rest go to the computer, so the tests can rely on tab 0 being editable.
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        ASSERT_NE(game().country(0).control, 0);
        ASSERT_EQ(game().country(0).inPlay, 1);
        host.emplace(700, 500);
        ShowWindow(host->hwnd, SW_SHOW);
        // Nothing to win on the map until a test puts it there.
        for (FacilityRecord& f : game().facilities())
            if (game().isObjectiveHex(f.col, f.row)) f.owner = 1;
        // Marks the map brings along would open the troop or transport section on their own and
        // upset the checks for disabled controls.
        for (int c = 0; c < 8; ++c)
            for (int i = 0; i < game().troopCount(c); ++i) game().troop(c, i).victoryMarks = 0;
    }
    // The window goes before its host and the game behind it. The IsWindow check covers a window
    // that has already been closed.
    void TearDown() override
    {
        if (window && IsWindow(window->hwnd)) DestroyWindow(window->hwnd);
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    // A country other than 0 that takes part and is no ally of 0.
    int enemyOfZero()
    {
        // The search starts at 1, and -1 means no country qualifies. Callers assert on the result
        // before using it as an index.
        for (int c = 1; c < 8; ++c)
            if (game().country(c).control != 0 && game().country(c).inPlay == 1 && !game().isAllied(c, 0)) return c;
        return -1;
    }
    int firstTroopInUse(int c)
    {
        for (int i = 0; i < game().troopCount(c); ++i)
            if (VNQCGame::isTroopInUse(game().troop(c, i))) return i;
        return -1;
    }
    // The contents of block at the time of the call are what the window starts from, so a test
    // sets its bytes before this. The short pump lets queued messages be handled before the first
    // check.
    void open(bool readOnly)
    {
        window = new W(&*host, true, block, readOnly);
        ASSERT_TRUE(window->show());
        ASSERT_TRUE(window->hwnd);
        ShowWindow(window->hwnd, SW_SHOW);
        pumpFor(100);
    }
    HWND c(int id) { return window->control(id); }
    // BM_SETCHECK changes the mark without notifying anyone, so the click is then sent as the
    // forwarded command. The mark must change first, because the window reads the new state when
    // the command arrives.
    void clickCheck(int id)
    {
        SendMessageA(c(id), BM_SETCHECK, isOn(c(id)) ? BST_UNCHECKED : BST_CHECKED, 0);
        SendMessageA(window->hwnd, VNQCCommandPanel::kForwardedCommand, id, BN_CLICKED);
    }
    // TCM_SETCURSEL sends no notification, so TCN_SELCHANGE is delivered by hand. By then the tab
    // control already stands on t, and a window that refuses the change has to move the selection
    // back. The header may live on the stack because SendMessage returns only after it is handled.
    void chooseTab(int t)
    {
        SendMessageA(c(W::IdTabs), TCM_SETCURSEL, t, 0);
        NMHDR h{c(W::IdTabs), static_cast<UINT_PTR>(W::IdTabs), static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageA(window->hwnd, WM_NOTIFY, W::IdTabs, reinterpret_cast<LPARAM>(&h));
    }
    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    // Set to null by a test once the slots have closed the window, since TearDown reads the handle
    // through this pointer.
    W* window = nullptr;
    // Country t has the five bytes from 5 * t on: building, troop, transport share, combination
    // bits, outcome at the turn limit. All zero means no condition chosen and a draw at the limit.
    uint8_t block[W::kBlockSize] = {};
};

TEST_F(VictoryTest, ReadOnlyShowsTheBytesWithEveryControlDisabledAndOnlyOk)
{
    // Country 0: any one building, all troops, transport off, every
    // condition must hold (plus a foreign bit), a draw at the limit.
    const uint8_t zero[5] = {2, 1, 0, 0x03, 0};
    std::memcpy(block, zero, 5);
    open(true);
    EXPECT_EQ(textOf(window->hwnd), "勝利条件確認");
    RECT client{};
    GetClientRect(window->hwnd, &client);
    EXPECT_EQ(client.right, 316);
    EXPECT_EQ(client.bottom, 280);
    ASSERT_EQ(SendMessageA(c(W::IdTabs), TCM_GETITEMCOUNT, 0, 0), 8);
    for (int t = 0; t < 8; ++t) {
        char name[64] = {};
        TCITEMA item{};
        // TCM_GETITEM copies the caption into the buffer given here, so the buffer and its size
        // must be set before the message is sent.
        item.mask = TCIF_TEXT;
        item.pszText = name;
        item.cchTextMax = sizeof name;
        SendMessageA(c(W::IdTabs), TCM_GETITEMA, t, reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(name, sideColourName(t)) << t;
    }
    EXPECT_TRUE(isOn(c(W::IdBuilding)));
    EXPECT_FALSE(isOn(c(W::IdBuildingAll)));
    EXPECT_TRUE(isOn(c(W::IdBuildingAny)));
    EXPECT_TRUE(isOn(c(W::IdTroop)));
    EXPECT_TRUE(isOn(c(W::IdTroopAll)));
    EXPECT_FALSE(isOn(c(W::IdTransport)));
    // The share byte is 0, which means the condition is off, yet the field shows 100 as the
    // starting value.
    EXPECT_EQ(textOf(c(W::IdTransportShare)), "100");
    EXPECT_TRUE(isOn(c(W::IdAllConditions)));
    EXPECT_FALSE(isOn(c(W::IdAnyCondition)));
    EXPECT_FALSE(isOn(c(W::IdLimitVictory)));
    EXPECT_FALSE(isOn(c(W::IdLimitDefeat)));
    EXPECT_TRUE(isOn(c(W::IdLimitDraw)));
    // These loops rely on the control ids being consecutive, so a new id inside either range is
    // checked as well.
    for (int id = W::IdBuilding; id <= W::IdTurnLimitLabel; ++id) EXPECT_FALSE(isEnabled(c(id))) << id;
    for (int id = W::IdLimitVictory; id <= W::IdLimitDraw; ++id) EXPECT_FALSE(isEnabled(c(id))) << id;
    // The read-only window has no control with the OK id. Its single button keeps the Cancel id
    // and only carries the caption OK.
    EXPECT_EQ(GetDlgItem(window->hwnd, W::IdOk), nullptr);
    EXPECT_EQ(textOf(c(W::IdCancel)), "OK");
    EXPECT_EQ(textOf(c(W::IdConditionsGroup)), "勝利条件");
    EXPECT_EQ(textOf(c(W::IdAnyCondition)), "上記どれかひとつの条件を満たすと勝利となる。");
    EXPECT_EQ(textOf(c(W::IdTurnLimitLabel)), "ターン制限を越えた場合");
    writeWindowShot(window->hwnd, "victory_readonly");

    // Emptied so that the counts below cover only the close requests, first from the button and
    // then from a right click.
    host->received.clear();
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(W::IdCancel, BN_CLICKED), 0);
    pumpFor(50);
    ASSERT_EQ(host->received.size(), 1u);
    EXPECT_EQ(host->received[0].message, WMUS_CLOSE_WININFO);
    EXPECT_TRUE(IsWindow(window->hwnd));  // the main window closes it
    SendMessageA(window->hwnd, WM_RBUTTONDOWN, 0, 0);
    pumpFor(50);
    ASSERT_EQ(host->received.size(), 2u);
    EXPECT_EQ(host->received[1].message, WMUS_CLOSE_WININFO);
}

TEST_F(VictoryTest, SectionsFollowWhatTheMapOffersAndSetBytesStayWhenDisabled)
{
    const int enemy = enemyOfZero();
    ASSERT_GE(enemy, 0);
    block[0] = 1;  // a building condition set although nothing is left to take
    open(false);
    EXPECT_EQ(textOf(window->hwnd), "勝利条件設定");
    EXPECT_EQ(textOf(c(W::IdOk)), "OK");
    EXPECT_EQ(textOf(c(W::IdCancel)), "ｷｬﾝｾﾙ");
    EXPECT_TRUE(isOn(c(W::IdBuilding)));
    EXPECT_FALSE(isEnabled(c(W::IdBuilding)));
    EXPECT_FALSE(isEnabled(c(W::IdBuildingAll)));
    EXPECT_FALSE(isEnabled(c(W::IdTroop)));
    EXPECT_FALSE(isEnabled(c(W::IdTransport)));
    EXPECT_FALSE(isEnabled(c(W::IdTransportShare)));
    EXPECT_TRUE(isEnabled(c(W::IdLimitVictory)));
    EXPECT_TRUE(isEnabled(c(W::IdAnyCondition)));  // a condition is checked
    // Storing reads the mark of a disabled box too, so the building byte stays 1 instead of
    // falling to 0.
    ASSERT_TRUE(window->storeTab(0));
    EXPECT_EQ(window->block()[0], 1);

    // An objective building without an owner, an enemy key troop and a
    // transport troop of our own: every section opens.
    bool placed = false;
    // Owner 0 means nobody and owner n means country n - 1. Only the first objective building is
    // freed, which is enough to open the section.
    for (FacilityRecord& f : game().facilities())
        if (!placed && game().isObjectiveHex(f.col, f.row)) f.owner = 0, placed = true;
    ASSERT_TRUE(placed) << "the map has no objective building";
    const int enemyTroop = firstTroopInUse(enemy), ownTroop = firstTroopInUse(0);
    ASSERT_GE(enemyTroop, 0);
    ASSERT_GE(ownTroop, 0);
    game().troop(enemy, enemyTroop).victoryMarks = VictoryMarkKeyTroopToo;
    game().troop(0, ownTroop).victoryMarks = VictoryMarkTransport;
    // The map changed behind an open window, so the tab is shown again before the controls are
    // checked.
    ASSERT_TRUE(window->showTab(0, -1));
    EXPECT_TRUE(isEnabled(c(W::IdBuilding)));
    // The all/any radios need both an available section and a checked box. Building is checked
    // from its byte 1, while the troop box is not, so its radio stays disabled below.
    EXPECT_TRUE(isEnabled(c(W::IdBuildingAll)));
    EXPECT_TRUE(isEnabled(c(W::IdTroop)));
    EXPECT_FALSE(isEnabled(c(W::IdTroopAll)));  // not checked
    EXPECT_TRUE(isEnabled(c(W::IdTransport)));
    EXPECT_FALSE(isEnabled(c(W::IdTransportShare)));
    clickCheck(W::IdTransport);
    EXPECT_TRUE(isEnabled(c(W::IdTransportShare)));
    EXPECT_TRUE(isEnabled(c(W::IdTransportLabel)));
    writeWindowShot(window->hwnd, "victory_editing");

    // A building owned by an ally of the country is none to take.
    for (FacilityRecord& f : game().facilities())
        if (game().isObjectiveHex(f.col, f.row)) f.owner = static_cast<uint8_t>(enemy + 1);
    // Every objective building now belongs to this country, and the only key troop is its own.
    // Country 0's marked troop carries just the transport mark, so neither section has a target.
    ASSERT_TRUE(window->showTab(enemy, 0));
    EXPECT_FALSE(isEnabled(c(W::IdBuilding)));
    // The enemy's own key troop is no target for itself.
    EXPECT_FALSE(isEnabled(c(W::IdTroop)));
}

TEST_F(VictoryTest, CombinationRadiosFollowTheCheckedConditions)
{
    bool placed = false;
    for (FacilityRecord& f : game().facilities())
        if (!placed && game().isObjectiveHex(f.col, f.row)) f.owner = 0, placed = true;
    ASSERT_TRUE(placed);
    block[3] = 0x02;  // all must hold, though no condition is chosen yet
    open(false);
    // With no condition checked there is nothing to combine, so both radios are blank and disabled
    // although the bit is set. Checking a condition below brings the stored choice back.
    EXPECT_FALSE(isEnabled(c(W::IdAnyCondition)));
    EXPECT_FALSE(isOn(c(W::IdAnyCondition)));
    EXPECT_FALSE(isOn(c(W::IdAllConditions)));
    clickCheck(W::IdBuilding);
    EXPECT_TRUE(isEnabled(c(W::IdAnyCondition)));
    EXPECT_TRUE(isEnabled(c(W::IdAllConditions)));
    EXPECT_TRUE(isOn(c(W::IdAllConditions)));
    EXPECT_TRUE(isEnabled(c(W::IdBuildingAny)));
    // Only the command is sent, with no BM_SETCHECK, so the window itself must set this radio and
    // clear its partner.
    SendMessageA(window->hwnd, VNQCCommandPanel::kForwardedCommand, W::IdBuildingAny, BN_CLICKED);
    EXPECT_TRUE(isOn(c(W::IdBuildingAny)));
    EXPECT_FALSE(isOn(c(W::IdBuildingAll)));
    SendMessageA(window->hwnd, VNQCCommandPanel::kForwardedCommand, W::IdAnyCondition, BN_CLICKED);
    SendMessageA(window->hwnd, VNQCCommandPanel::kForwardedCommand, W::IdLimitDefeat, BN_CLICKED);
    ASSERT_TRUE(window->storeTab(0));
    // Any one building is 2. Choosing any condition clears bit 1, so 0x02 becomes 0, and a defeat
    // at the limit is 2.
    EXPECT_EQ(window->block()[0], 2);
    EXPECT_EQ(window->block()[3], 0);
    EXPECT_EQ(window->block()[4], 2);
    clickCheck(W::IdBuilding);  // nothing chosen again: both radios go
    EXPECT_FALSE(isEnabled(c(W::IdAllConditions)));
    EXPECT_FALSE(isOn(c(W::IdAnyCondition)));
    EXPECT_FALSE(isOn(c(W::IdAllConditions)));
}

TEST_F(VictoryTest, AShareOutsideOneToHundredKeepsTheTabAndOtherBitsSurvive)
{
    const int ownTroop = firstTroopInUse(0);
    ASSERT_GE(ownTroop, 0);
    game().troop(0, ownTroop).victoryMarks = VictoryMarkTransport;
    // Gives 0x43: bit 1 is the all-conditions choice, and bits 0 and 6 stand for bits the window
    // does not edit.
    block[3] = 0x41 | 0x02;
    // In place before the first refusal, so that the message boxes are caught and can be counted.
    MessageBoxInterceptor boxes;
    open(false);
    clickCheck(W::IdTransport);
    ASSERT_TRUE(isEnabled(c(W::IdTransportShare)));
    EXPECT_EQ(textOf(c(W::IdTransportShare)), "100");
    // An empty field and the values just outside each end of the range. Each must raise one box
    // and leave both the tab control and the window on tab 0.
    for (const char* bad : {"", "0", "101"}) {
        SetWindowTextA(c(W::IdTransportShare), bad);
        chooseTab(1);
        EXPECT_EQ(SendMessageA(c(W::IdTabs), TCM_GETCURSEL, 0, 0), 0) << bad;
        EXPECT_EQ(window->currentTab(), 0) << bad;
    }
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[0].caption, "注意");
    EXPECT_EQ(boxes.boxes()[0].text, "達成機数には1～100までを指定してください。");
    EXPECT_EQ(window->block()[2], 0);  // nothing stored by a refusal
    SetWindowTextA(c(W::IdTransportShare), "35");
    SendMessageA(window->hwnd, VNQCCommandPanel::kForwardedCommand, W::IdAnyCondition, BN_CLICKED);
    // Leaving the tab is what stores it: the share becomes 35, and 0x43 loses bit 1 and becomes
    // 0x41.
    chooseTab(1);
    EXPECT_EQ(window->currentTab(), 1);
    EXPECT_EQ(window->block()[2], 35);
    EXPECT_EQ(window->block()[3], 0x41);  // only bit 1 follows the radio
    // Coming back rebuilds the controls from the bytes: a non-zero share checks the transport box,
    // and the cleared bit 1 selects the any radio.
    chooseTab(0);
    EXPECT_EQ(textOf(c(W::IdTransportShare)), "35");
    EXPECT_TRUE(isOn(c(W::IdTransport)));
    EXPECT_TRUE(isOn(c(W::IdAnyCondition)));
}

TEST_F(VictoryTest, ACountryOutOfPlayIsShownDisabledEvenWhenEditing)
{
    int absent = -1;
    for (int t = 1; t < 8 && absent < 0; ++t)
        if (game().country(t).control == 0) absent = t;
    // On a map where all eight countries take part, the last one is taken out through inPlay
    // instead, so the test has a subject either way.
    if (absent < 0) {
        absent = 7;
        game().country(7).inPlay = 2;  // removed from the game
    }
    // The outcome byte of that country, for example 5 * 7 + 4 = 39 for country 7. The value 1 is a
    // victory, which must be shown even though its control is disabled.
    block[5 * absent + 4] = 1;
    open(false);
    ASSERT_TRUE(window->showTab(absent, 0));
    EXPECT_TRUE(isOn(c(W::IdLimitVictory)));
    for (int id = W::IdBuilding; id <= W::IdTurnLimitLabel; ++id) EXPECT_FALSE(isEnabled(c(id))) << id;
    for (int id = W::IdLimitVictory; id <= W::IdLimitDraw; ++id) EXPECT_FALSE(isEnabled(c(id))) << id;
    // Going back to a country in play must enable the controls again.
    ASSERT_TRUE(window->showTab(0, absent));
    EXPECT_TRUE(isEnabled(c(W::IdLimitVictory)));
}

TEST_F(VictoryTest, ModalRunHandsTheBlockBackOnlyAfterOk)
{
    VNQCGame::VictorySetting settings[kCountryCount] = {};
    // Country 2 is never touched in the dialog. Its outcome and the extra bit 0x10 show whether
    // the other countries pass through the run unchanged.
    settings[2].turnLimitOutcome = 1;
    settings[2].conditions[3] = 0x10;
    {
        // The script is set up before the call because a modal run returns only when the dialog
        // closes, so the steps have to act from within it.
        DialogScript script("勝利条件設定", {
            [](HWND d) {
                // The condition controls are children of the panel, while OK and Cancel belong to
                // the dialog itself.
                HWND panel = GetDlgItem(d, W::IdPanel);
                SendMessageA(GetDlgItem(panel, W::IdLimitDefeat), BM_SETCHECK, BST_CHECKED, 0);
                SendMessageA(GetDlgItem(panel, W::IdLimitDraw), BM_SETCHECK, BST_UNCHECKED, 0);
                clickDialogItem(d, W::IdCancel);
            },
        });
        EXPECT_FALSE(runVictoryConditionWindow(&*host, settings, false));
        EXPECT_TRUE(script.finished());
    }
    // The first run changed the radios to defeat and then cancelled, so the caller's outcome must
    // still be the draw it started with.
    EXPECT_EQ(settings[0].turnLimitOutcome, 0);
    {
        DialogScript script("勝利条件設定", {
            [](HWND d) {
                HWND panel = GetDlgItem(d, W::IdPanel);
                SendMessageA(GetDlgItem(panel, W::IdLimitDraw), BM_SETCHECK, BST_UNCHECKED, 0);
                // A real button notification, with the control's handle in lParam, sent to the
                // panel. The other tests send the forwarded command straight to the window
                // instead.
                SendMessageA(panel, WM_COMMAND, MAKEWPARAM(W::IdLimitDefeat, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(panel, W::IdLimitDefeat)));
            },
            [](HWND d) { clickDialogItem(d, W::IdOk); },
        });
        EXPECT_TRUE(runVictoryConditionWindow(&*host, settings, false));
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(settings[0].turnLimitOutcome, 2);   // the edited tab
    EXPECT_EQ(settings[2].turnLimitOutcome, 1);   // the others as they were
    EXPECT_EQ(settings[2].conditions[3], 0x10);
}

TEST_F(VictoryTest, TheMainWindowSlotOpensTheReadOnlyWindowOnTheGamesSettings)
{
    VNQCGame::VictorySetting settings[kCountryCount] = {};
    // The current settings are read first so that writing them back changes only the outcome of
    // country 0.
    game().getVictorySettings(settings);
    settings[0].turnLimitOutcome = 2;
    game().setVictorySettings(settings);
    // Has to come before the slot is opened below.
    installVictoryConditionWindow();
    VNQCToolWindowSlots slots;
    ASSERT_TRUE(slots.open(SlotWinInfo, &*host));
    // The cast gives null if the slot holds another kind of window, which the next check reports.
    window = dynamic_cast<W*>(slots.window(SlotWinInfo));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isReadOnly());
    EXPECT_TRUE(IsWindowVisible(window->hwnd));
    EXPECT_TRUE(isOn(c(W::IdLimitDefeat)));
    slots.close(SlotWinInfo);
    window = nullptr;
}

// The read-only window reads the game's conditions again on its refresh
// notice, on the tab it shows; a window being edited keeps its edits.
TEST_F(VictoryTest, TheReadOnlyWindowFollowsTheGameOnItsRefreshAndAnEditedOneKeepsItsEdits)
{
    VNQCGame::VictorySetting settings[kCountryCount] = {};
    game().getVictorySettings(settings);
    settings[0].turnLimitOutcome = 1;
    game().setVictorySettings(settings);
    installVictoryConditionWindow();
    VNQCToolWindowSlots slots;
    ASSERT_TRUE(slots.open(SlotWinInfo, &*host));
    window = dynamic_cast<W*>(slots.window(SlotWinInfo));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(isOn(c(W::IdLimitVictory)));
    // The game's outcome at the limit becomes a defeat, then a draw; the
    // window shows each once told, and only then.
    for (const uint8_t outcome : {uint8_t{2}, uint8_t{0}}) {
        SCOPED_TRACE(int(outcome));
        // Remembered before the game changes, so that the checks before the notice compare with
        // what was on screen. In the first pass that is victory, in the second defeat.
        const bool wasVictory = isOn(c(W::IdLimitVictory)), wasDefeat = isOn(c(W::IdLimitDefeat));
        settings[0].turnLimitOutcome = outcome;
        game().setVictorySettings(settings);
        // Gives queued messages a chance to be handled, so an update that came without the notice
        // would show up here.
        pumpFor(50);
        EXPECT_EQ(isOn(c(W::IdLimitVictory)), wasVictory) << "nothing changes before the notice";
        EXPECT_EQ(isOn(c(W::IdLimitDefeat)), wasDefeat);
        slots.notify(SlotWinInfo, WMUS_INFO_REFRESH);
        // Waits up to three seconds for the defeat radio to match: on for outcome 2, off for
        // outcome 0. The draw radio is checked afterwards because it must change together with it.
        EXPECT_TRUE(pumpUntil([&] { return isOn(c(W::IdLimitDefeat)) == (outcome == 2); }, 3000));
        EXPECT_EQ(isOn(c(W::IdLimitDraw)), outcome == 0);
        EXPECT_FALSE(isOn(c(W::IdLimitVictory)));
        EXPECT_EQ(window->block()[4], outcome);
        for (int id = W::IdLimitVictory; id <= W::IdLimitDraw; ++id) EXPECT_FALSE(isEnabled(c(id))) << "still read-only";
    }
    slots.close(SlotWinInfo);
    window = nullptr;

    // An editing window: the notice changes nothing of what is edited.
    block[4] = 1;
    open(false);
    // Cleared by hand so that the edit leaves defeat as the only radio set.
    SendMessageA(c(W::IdLimitVictory), BM_SETCHECK, BST_UNCHECKED, 0);
    clickCheck(W::IdLimitDefeat);
    // The game now says draw, which differs from both the stored victory and the edited defeat, so
    // a reload would be noticed.
    settings[0].turnLimitOutcome = 0;
    game().setVictorySettings(settings);
    SendMessageA(window->hwnd, WMUS_INFO_REFRESH, 0, 0);
    EXPECT_TRUE(isOn(c(W::IdLimitDefeat)));
    EXPECT_FALSE(isOn(c(W::IdLimitDraw)));
    // The edit lives only in the controls until the tab is stored, so the byte still holds the 1
    // the window was opened with.
    EXPECT_EQ(window->block()[4], 1) << "the window's own copy is kept";
}

}  // namespace
