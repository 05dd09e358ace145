// The main window with a game object: the layer settings, the questions
// that end a phase, a turn or a country's game, the tool-window slots, the
// strategic screen and the menu state.
#include "framework/app.h"
#include "framework/settings.h"
#include "game/data/rulenumbers.h"
#include "game/data/settingkeys.h"
#include "game/editors/ruleitems.h"
#include "game/infowin/thinkprogresswindow.h"
#include "game/infowin/toolwindow.h"
#include "game/shell/childwindows.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "game/shell/windowservices.h"
#include "tests/support/windowshot.h"
#include "tests/shell/testgame.h"
#include "tests/support/dialogscript.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/phasewaiter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

int readSetting(const char* key, int fallback = -1)
{
    return ktCProfile(kEnvironmentSection, key).readInt(fallback);
}

void writeSetting(const char* key, int value)
{
    ktCProfile(kEnvironmentSection, key).writeInt(value);
}

void dropQuit()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Runs a check each time a message box of this thread opens; installed
// after the interceptor, so it sees the box before it is answered.
class BoxWatcher {
public:
    explicit BoxWatcher(std::function<void()> check) : check_(std::move(check))
    {
        active_ = this;
        hook_ = SetWindowsHookExA(WH_CBT, &BoxWatcher::hookProc, nullptr, GetCurrentThreadId());
    }
    ~BoxWatcher()
    {
        UnhookWindowsHookEx(hook_);
        active_ = nullptr;
    }

private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE && active_) active_->check_();
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline BoxWatcher* active_ = nullptr;
    std::function<void()> check_;
    HHOOK hook_ = nullptr;
};

// A tool window of the framework's own allocation: it goes with its native
// window, as the game's tool windows do.
class SlotWindow : public ktCWindow {
public:
    SlotWindow() : ktCWindow("VNQ_TEST_SLOT", nullptr, 0)
    {
        style = WS_POPUP | WS_CAPTION;
        x = y = 20;
        cx = 200;
        cy = 100;
        create();
    }
};

// How often a test window received the message.
int countReceived(const TestHostWindow& window, UINT message)
{
    int count = 0;
    for (const TestHostWindow::Posted& p : window.received) count += p.message == message;
    return count;
}

void pumpPosted()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        DispatchMessageA(&msg);
    }
}

bool isChecked(HMENU menu, UINT id)
{
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

bool isGreyed(HMENU menu, UINT id)
{
    return (GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
}

std::string itemText(HMENU menu, UINT id)
{
    char text[128] = {};
    GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

class MainWindowGame : public testing::Test {
protected:
    void SetUp() override { DeleteFileA(profilePath().c_str()); }
    void TearDown() override
    {
        closeWindow();
        theApp.mainWindow = nullptr;
        DeleteFileA(profilePath().c_str());
    }
    VNQCMainWindow& open()
    {
        auto* main = new VNQCMainWindow();
        theApp.mainWindow = main;
        EXPECT_TRUE(main->createWindow());
        window_ = main->hwnd;
        main_ = main;
        return *main;
    }
    // The shown main window with the real progress window it opened, or
    // null when none came.
    VNQCThinkProgressWindow* openWithProgressWindow()
    {
        installThinkProgressWindow();
        VNQCMainWindow& main = open();
        ShowWindow(main.hwnd, SW_SHOWNOACTIVATE);
        PostMessageA(main.hwnd, WMUS_OPEN_THINKPROGRESS, 1, 0);
        pumpPosted();
        return dynamic_cast<VNQCThinkProgressWindow*>(main.toolWindows().window(SlotThinkProgress));
    }
    ScopedProgramDataFolder data_;
    void closeWindow()
    {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        window_ = nullptr;
        main_ = nullptr;
        dropQuit();
    }
    // A game under way, waiting for the user in the given phase.
    void waitForUser(int phase)
    {
        game->progress().turn = 1;
        game->progress().phase = static_cast<uint16_t>(phase);
        game->progress().currentCountry = 2;
        game->startSession();
        phase_.start(*game, phase == PhaseAction);
    }
    HMENU barPopup(int index) { return GetSubMenu(GetMenu(window_), index); }
    void openPopup(int index) { SendMessageA(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(barPopup(index)), index); }

    ScopedTestGame game;
    HWND window_ = nullptr;
    VNQCMainWindow* main_ = nullptr;
    PhaseWaiter phase_;
};

}  // namespace

TEST_F(MainWindowGame, TheLayerMasksComeFromTheSettingsAndGoBackAtTheEnd)
{
    game->setRule(RuleFogOfWar, 1);
    game->setRule(RuleLayeredSight, 1);
    writeSetting("ScoutLayerButtonInfo", 0x15);
    writeSetting("UnitLayerButtonInfo", 0x2A);
    writeSetting("ECMAreaButtonInfo", 2);
    writeSetting("InterceptAreaButtonInfo", 5);
    open();
    EXPECT_EQ(game->scoutingLayerMask(), 0x15);
    EXPECT_EQ(game->unitLayerMask(), 0x2A);
    EXPECT_EQ(game->ecmAreaMask(), 2);
    EXPECT_EQ(game->interceptionAreaMask(), 5);
    game->scoutingLayerMask() = 0x3F;
    game->unitLayerMask() = 0x09;
    game->ecmAreaMask() = 4;
    game->interceptionAreaMask() = 3;
    closeWindow();
    EXPECT_EQ(readSetting("UnitLayerButtonInfo"), 0x09);
    EXPECT_EQ(readSetting("ECMAreaButtonInfo"), 4);
    EXPECT_EQ(readSetting("InterceptAreaButtonInfo"), 3);
    // The scouting mask is written by its own command, not at the end.
    EXPECT_EQ(readSetting("ScoutLayerButtonInfo"), 0x15);
    // And the next run finds them again.
    game->unitLayerMask() = game->ecmAreaMask() = game->interceptionAreaMask() = 0;
    open();
    EXPECT_EQ(game->unitLayerMask(), 0x09);
    EXPECT_EQ(game->ecmAreaMask(), 4);
    EXPECT_EQ(game->interceptionAreaMask(), 3);
}

TEST_F(MainWindowGame, MissingLayerSettingsShowEveryLayerAndTheScoutingMaskNeedsBothRules)
{
    for (int rule : {RuleFogOfWar, RuleLayeredSight}) {
        SCOPED_TRACE(rule);
        game->setRule(RuleFogOfWar, rule == RuleFogOfWar ? 0 : 1);
        game->setRule(RuleLayeredSight, rule == RuleLayeredSight ? 0 : 1);
        game->scoutingLayerMask() = 0x21;
        writeSetting("ScoutLayerButtonInfo", 0x04);
        open();
        EXPECT_EQ(game->scoutingLayerMask(), 0x21);
        EXPECT_EQ(game->unitLayerMask(), kEveryLayerMask);
        EXPECT_EQ(game->ecmAreaMask(), VNQCGame::kEveryAreaMask);
        EXPECT_EQ(game->interceptionAreaMask(), VNQCGame::kEveryAreaMask);
        closeWindow();
        DeleteFileA(profilePath().c_str());
    }
}

TEST_F(MainWindowGame, EndingTheActionPhaseAnswersItOnlyWhenConfirmed)
{
    struct Case {
        bool production;
        int showTurnEnd;
        int answer;        // of the one box; 0: no box
        bool ends;
        UINT toolNotice;   // posted when the user says no
    };
    const Case cases[] = {
        {false, 1, IDYES, true, 0},
        {false, 1, IDNO, false, WMUS_TOOL_ENABLE_END_TURN},
        {false, 0, 0, true, 0},
        {true, 1, 0, true, 0},  // production follows: the turn does not end yet
    };
    VNQCMainWindow& main = open();
    TestHostWindow tool;
    TestHostWindow troopList;
    main.toolWindows().place(SlotToolWindow, &tool);
    main.toolWindows().place(SlotTroopList, &troopList);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.production << c.showTurnEnd << c.answer);
        waitForUser(PhaseAction);
        game->setRule(RuleProduction, c.production ? 1 : 0);
        game->options().set(OptShowTurnEnd, c.showTurnEnd);
        game->setSavedFlag(1);
        tool.received.clear();
        MessageBoxInterceptor boxes(IDCANCEL);
        if (c.answer) boxes.queueAnswer(c.answer);
        std::vector<bool> listEnabled;
        BoxWatcher watcher([&] { listEnabled.push_back(IsWindowEnabled(troopList.hwnd) != FALSE); });
        main.confirmEndActionPhase();
        ASSERT_EQ(boxes.boxes().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes.boxes()[0].text, "ターンを終了します。よろしいですか？");
            EXPECT_EQ(boxes.boxes()[0].owner, main.hwnd);
            ASSERT_FALSE(listEnabled.empty());
            for (bool enabled : listEnabled) EXPECT_FALSE(enabled);
        }
        EXPECT_TRUE(IsWindowEnabled(troopList.hwnd));
        EXPECT_EQ(phase_.finish(), c.ends ? 1 : -1);
        EXPECT_EQ(game->savedFlag(), c.ends ? 0 : 1);
        pumpPosted();
        if (c.toolNotice) {
            EXPECT_EQ(countReceived(tool, c.toolNotice), 1);
        } else {
            EXPECT_TRUE(tool.received.empty());
        }
    }
}

TEST_F(MainWindowGame, TheEndOfPhaseCommandTellsTheToolWindowAndARefusalGivesItsButtonsBack)
{
    VNQCMainWindow& main = open();
    TestHostWindow tool;
    main.toolWindows().place(SlotToolWindow, &tool);
    waitForUser(PhaseAction);
    game->setRule(RuleProduction, 0);
    game->options().set(OptShowTurnEnd, 1);
    MessageBoxInterceptor boxes(IDNO);
    SendMessageA(main.hwnd, WM_COMMAND, ID_END_ACTION_PHASE, 0);
    pumpPosted();
    // The command tells the tool window first (no production: the end of
    // the turn), then the refusal brings the buttons back.
    EXPECT_EQ(countReceived(tool, WMUS_TOOL_DISABLE_END_TURN), 1);
    EXPECT_EQ(countReceived(tool, WMUS_TOOL_ENABLE_END_TURN), 1);
    EXPECT_EQ(phase_.finish(), -1);
}

TEST_F(MainWindowGame, EndingTheTurnNeedsTheUsersPhaseWait)
{
    VNQCMainWindow& main = open();
    TestHostWindow tool;
    main.toolWindows().place(SlotToolWindow, &tool);
    game->options().set(OptShowTurnEnd, 1);
    {
        // Nobody waits: nothing is asked, nothing changes.
        game->setSavedFlag(1);
        MessageBoxInterceptor boxes(IDYES);
        main.confirmEndTurn();
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(game->savedFlag(), 1);
    }
    struct Case {
        int showTurnEnd;
        int answer;
        bool ends;
    };
    for (const Case& c : {Case{1, IDYES, true}, Case{1, IDNO, false}, Case{0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.showTurnEnd << c.answer);
        waitForUser(PhaseProduct);
        game->options().set(OptShowTurnEnd, c.showTurnEnd);
        game->setSavedFlag(1);
        tool.received.clear();
        MessageBoxInterceptor boxes(IDCANCEL);
        if (c.answer) boxes.queueAnswer(c.answer);
        SendMessageA(main.hwnd, WMUS_END_TURN, 0, 0);
        ASSERT_EQ(boxes.boxes().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes.boxes()[0].text, "ターンを終了します。よろしいですか？");
            EXPECT_EQ(boxes.boxes()[0].caption, "確認");
        }
        EXPECT_EQ(game->savedFlag(), 0);
        EXPECT_EQ(phase_.finish(), c.ends ? 1 : -1);
        pumpPosted();
        EXPECT_EQ(countReceived(tool, WMUS_TOOL_ENABLE_END_TURN), c.ends ? 0 : 1);
    }
}

TEST_F(MainWindowGame, ASurrenderAnswersThePhaseThatWaits)
{
    VNQCMainWindow& main = open();
    TestHostWindow troopList;
    main.toolWindows().place(SlotTroopList, &troopList);
    for (int phase : {PhaseAction, PhaseProduct}) {
        SCOPED_TRACE(phase);
        waitForUser(phase);
        game->setSavedFlag(1);
        game->progress().currentCountry = static_cast<uint16_t>(phase - 2);
        int before = game->surrenderedCountry();
        {
            MessageBoxInterceptor boxes(IDNO);
            SendMessageA(main.hwnd, WM_COMMAND, ID_SURRENDER, 0);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, "降伏します。よろしいですか？");
        }
        EXPECT_EQ(game->savedFlag(), 0);
        EXPECT_EQ(game->surrenderedCountry(), before);
        EXPECT_TRUE(phase_.stillWaiting());
        bool listEnabledWhileAsked = true;
        {
            MessageBoxInterceptor boxes(IDYES);
            BoxWatcher watcher([&] { listEnabledWhileAsked = IsWindowEnabled(troopList.hwnd) != FALSE; });
            main.confirmSurrender();
        }
        EXPECT_FALSE(listEnabledWhileAsked);
        EXPECT_TRUE(IsWindowEnabled(troopList.hwnd));
        EXPECT_EQ(game->surrenderedCountry(), phase - 2);
        EXPECT_EQ(phase_.finish(), 1);
    }
}

TEST_F(MainWindowGame, ClosingAToolWindowForgetsItsShowKeyAndItsCompanion)
{
    VNQCMainWindow& main = open();
    VNQCToolWindowSlots& slots = main.toolWindows();
    TestHostWindow tool;
    slots.place(SlotToolWindow, &tool);
    auto* list = new SlotWindow();
    auto* columns = new SlotWindow();
    HWND listWindow = list->hwnd, columnWindow = columns->hwnd;
    slots.rememberShown(SlotTroopList);
    EXPECT_EQ(readSetting("ShowTroopList"), 1);
    slots.place(SlotTroopList, list);
    slots.place(SlotTroopListOption, columns);
    // The list's own close box: it tells the main window.
    PostMessageA(main.hwnd, WMUS_CLOSE_TROOPLIST, 0, 0);
    pumpPosted();
    EXPECT_FALSE(slots.isOpen(SlotTroopList));
    EXPECT_FALSE(slots.isOpen(SlotTroopListOption));
    EXPECT_FALSE(IsWindow(listWindow));
    EXPECT_FALSE(IsWindow(columnWindow));
    EXPECT_EQ(readSetting("ShowTroopList"), 0);
    EXPECT_EQ(countReceived(tool, WMUS_TOOL_TROOP_LIST_OPEN), 1);
    // An empty slot: the key is not touched.
    writeSetting("ShowTroopList", 1);
    PostMessageA(main.hwnd, WMUS_CLOSE_TROOPLIST, 0, 0);
    pumpPosted();
    EXPECT_EQ(readSetting("ShowTroopList"), 1);
    // A window without a key only goes.
    auto* weapons = new SlotWindow();
    HWND weaponWindow = weapons->hwnd;
    slots.place(SlotWeaponList, weapons);
    PostMessageA(main.hwnd, WMUS_CLOSE_WEAPONLIST, 0, 0);
    pumpPosted();
    EXPECT_FALSE(slots.isOpen(SlotWeaponList));
    EXPECT_FALSE(IsWindow(weaponWindow));
    EXPECT_EQ(countReceived(tool, WMUS_TOOL_WEAPON_LIST_OPEN), 1);
}

TEST_F(MainWindowGame, TheEndOfAGameClosesItsWindowsButKeepsTheirShowKeys)
{
    VNQCToolWindowSlots slots;
    writeSetting("ShowCountryInfo", 1);
    writeSetting("ShowActionHistory", 1);
    auto* country = new SlotWindow();
    auto* history = new SlotWindow();
    auto* filter = new SlotWindow();
    TestHostWindow landList;  // not a window of the game
    slots.place(SlotCountryInfo, country);
    slots.place(SlotHistory, history);
    slots.place(SlotHistoryOption, filter);
    slots.place(SlotLandList, &landList);
    slots.closeGameWindows();
    for (ToolWindowSlot slot : {SlotCountryInfo, SlotHistory, SlotHistoryOption}) EXPECT_FALSE(slots.isOpen(slot));
    EXPECT_TRUE(slots.isOpen(SlotLandList));
    EXPECT_EQ(readSetting("ShowCountryInfo"), 1);
    EXPECT_EQ(readSetting("ShowActionHistory"), 1);
}

TEST_F(MainWindowGame, ACompanionIsShownHiddenAndDockedBesideItsList)
{
    VNQCMainWindow& main = open();
    VNQCToolWindowSlots& slots = main.toolWindows();
    TestHostWindow list(300, 200);
    TestHostWindow columns(120, 200);
    MoveWindow(list.hwnd, 40, 50, 300, 200, TRUE);
    ShowWindow(list.hwnd, SW_SHOW);
    ShowWindow(columns.hwnd, SW_HIDE);
    // No companion yet: nothing to toggle.
    slots.place(SlotLandList, &list);
    PostMessageA(main.hwnd, WMUS_TOGGLE_LANDLISTOPTION, 0, 0);
    pumpPosted();
    EXPECT_FALSE(slots.isCompanionVisible(SlotLandList));
    slots.place(SlotLandListOption, &columns);
    PostMessageA(main.hwnd, WMUS_TOGGLE_LANDLISTOPTION, 0, 0);
    pumpPosted();
    EXPECT_TRUE(slots.isCompanionVisible(SlotLandList));
    EXPECT_TRUE(slots.isOpen(SlotLandListOption));
    slots.dockCompanion(SlotLandList);
    RECT listFrame{}, placed{};
    GetWindowRect(list.hwnd, &listFrame);
    GetWindowRect(columns.hwnd, &placed);
    POINT origin{0, 0};
    ClientToScreen(list.hwnd, &origin);
    EXPECT_EQ(placed.left, listFrame.right);
    EXPECT_EQ(placed.top, origin.y);
    PostMessageA(main.hwnd, WMUS_TOGGLE_LANDLISTOPTION, 0, 0);
    pumpPosted();
    EXPECT_FALSE(slots.isCompanionVisible(SlotLandList));
    EXPECT_TRUE(IsWindow(columns.hwnd));
    slots.forgetAll();
}

TEST_F(MainWindowGame, TheStrategicScreenRestoresExactlyWhatWasShownBefore)
{
    VNQCMainWindow& main = open();
    SlotWindow* tool = new SlotWindow();
    HWND toolWindow = tool->hwnd;
    main.toolWindows().place(SlotToolWindow, tool);
    writeSetting("ShowTool", 1);
    game->setHexSizeCode(2);
    game->options().set(OptShowQuickTroop, 1);
    game->options().set(OptShowQuickLand, 0);
    game->options().set(OptShowQuickLabelBitmap, 1);
    game->supplyLineFlag() = 0;
    main.showInfoPanel();
    SendMessageA(main.hwnd, WMUS_TOGGLE_STRATEGIC_SCREEN, 0, 0);
    EXPECT_TRUE(game->isStrategicScreenShown());
    EXPECT_EQ(game->hexSizeCode(), 0);
    EXPECT_EQ(game->options().value(OptShowQuickTroop), 0);
    EXPECT_EQ(game->options().value(OptShowQuickLabelBitmap), 0);
    EXPECT_EQ(game->supplyLineFlag(), 1);
    EXPECT_FALSE(IsWindowVisible(main.infoPanel()->hwnd));
    EXPECT_TRUE(IsWindowVisible(main.strategicPanel()->hwnd));
    // The tool window leaves the strategic screen, but is still wanted.
    EXPECT_FALSE(main.toolWindows().isOpen(SlotToolWindow));
    EXPECT_FALSE(IsWindow(toolWindow));
    EXPECT_EQ(readSetting("ShowTool"), 1);
    // Changes made on the strategic screen do not outlive it.
    game->setHexSizeCode(1);
    SendMessageA(main.hwnd, WM_COMMAND, ID_STRATEGIC_SCREEN, 0);
    EXPECT_FALSE(game->isStrategicScreenShown());
    EXPECT_EQ(game->hexSizeCode(), 2);
    EXPECT_EQ(game->options().value(OptShowQuickTroop), 1);
    EXPECT_EQ(game->options().value(OptShowQuickLand), 0);
    EXPECT_EQ(game->options().value(OptShowQuickLabelBitmap), 1);
    EXPECT_EQ(game->supplyLineFlag(), 0);
    EXPECT_TRUE(IsWindowVisible(main.infoPanel()->hwnd));
    EXPECT_FALSE(IsWindowVisible(main.strategicPanel()->hwnd));
}

TEST_F(MainWindowGame, BeforeAnyGameTheViewMenuShowsGreyedPlaceholders)
{
    open();
    game->setHexSizeCode(1);
    openPopup(4);
    HMENU view = barPopup(4);
    for (UINT id : {ID_SCALE_LARGE, ID_SCALE_MEDIUM, ID_SCALE_SMALL, ID_HEX_FRAME, ID_SUPPLY_LINE, ID_BORDER,
                    ID_TERRAIN_LABEL, ID_VICTORY_LABEL, ID_STRATEGIC_SCREEN}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(isGreyed(view, id));
        EXPECT_FALSE(isChecked(view, id));
    }
    ASSERT_GE(GetMenuItemCount(view), 5);
    char text[64] = {};
    GetMenuStringA(view, 3, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "索敵(&V)");
    EXPECT_EQ(GetMenuItemID(view, 3), static_cast<UINT>(ID_MENU_PLACEHOLDER));
    GetMenuStringA(view, 4, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "部隊(&T)");
    EXPECT_EQ(GetMenuItemID(view, 4), static_cast<UINT>(ID_MENU_PLACEHOLDER));
    EXPECT_TRUE(GetMenuState(view, 4, MF_BYPOSITION) & MF_GRAYED);
    // Strategic mode: the way to the strategic panel ends the menu.
    EXPECT_EQ(itemText(view, ID_STRATEGIC_SCREEN), "戦略パネルへ(&K)");
    // A second opening rebuilds it rather than adding to it.
    int count = GetMenuItemCount(view);
    openPopup(4);
    EXPECT_EQ(GetMenuItemCount(view), count);
}

// A packed 24-bit picture of 48 by 36 pixels, one colour.
std::vector<uint8_t> packedPicture()
{
    const int w = 48, h = 36, stride = (w * 24 + 31) / 32 * 4;
    std::vector<uint8_t> packed(40 + static_cast<size_t>(stride) * h, 0x80);
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(packed.data(), &header, sizeof header);
    return packed;
}

TEST_F(MainWindowGame, TheVisualMapIsOfferedWithAPictureAndTheMenuAndTheToolWindowTurnItOnAndOff)
{
    open();
    openPopup(4);
    HMENU view = barPopup(4);
    EXPECT_TRUE(isGreyed(view, ID_VISUAL_MAP));  // no game
    waitForUser(PhaseAction);
    openPopup(4);
    EXPECT_EQ(itemText(view, ID_VISUAL_MAP), "ﾋﾞｼﾞｭｱﾙﾏｯﾌﾟ(&J)");
    EXPECT_TRUE(isGreyed(view, ID_VISUAL_MAP));  // a map without a picture
    game->visualMap().setPicture(packedPicture());
    ASSERT_TRUE(game->visualMap().hasPicture());
    game->visualMapFlag() = 0;
    openPopup(4);
    EXPECT_FALSE(isGreyed(view, ID_VISUAL_MAP));
    EXPECT_FALSE(isChecked(view, ID_VISUAL_MAP));
    SendMessageA(window_, WM_COMMAND, ID_VISUAL_MAP, 0);
    EXPECT_EQ(game->visualMapFlag(), 1);
    openPopup(4);
    EXPECT_TRUE(isChecked(view, ID_VISUAL_MAP));
    // The tool window's button asks for the same switch.
    SendMessageA(window_, WMUS_TOOLREQ_VISUAL_MAP, 0, 0);
    EXPECT_EQ(game->visualMapFlag(), 0);
    openPopup(4);
    EXPECT_FALSE(isChecked(view, ID_VISUAL_MAP));
    game->visualMap().freePicture();
    phase_.finish();
}

TEST_F(MainWindowGame, DuringAGameTheViewMenuFollowsTheDisplayAndTheLayerPopUpsTheirMasks)
{
    open();
    waitForUser(PhaseAction);
    game->setHexSizeCode(2);
    game->hexFrameFlag() = 1;
    game->borderFlag() = 0;
    game->options().set(OptMapOnLabel, 0);
    game->options().set(OptMapOnWinLabel, 1);
    game->unitLayerMask() = 0x05;  // very high altitude and low altitude
    game->setRule(RuleFogOfWar, 1);
    game->setRule(RuleLayeredSight, 0);
    openPopup(4);
    HMENU view = barPopup(4);
    EXPECT_TRUE(isChecked(view, ID_SCALE_SMALL));
    EXPECT_FALSE(isChecked(view, ID_SCALE_MEDIUM));
    EXPECT_FALSE(isGreyed(view, ID_SCALE_LARGE));
    EXPECT_TRUE(isChecked(view, ID_HEX_FRAME));
    EXPECT_FALSE(isChecked(view, ID_BORDER));
    EXPECT_FALSE(isChecked(view, ID_TERRAIN_LABEL));
    EXPECT_TRUE(isChecked(view, ID_VICTORY_LABEL));
    EXPECT_FALSE(isGreyed(view, ID_STRATEGIC_SCREEN));
    // Scouting without layers: no scouting entry at all, the units first.
    char text[64] = {};
    GetMenuStringA(view, 3, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "部隊(&T)");
    HMENU units = GetSubMenu(view, 3);
    ASSERT_NE(units, nullptr);
    SendMessageA(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(units), 3);
    EXPECT_TRUE(isChecked(units, ID_UNIT_VERY_HIGH));
    EXPECT_FALSE(isChecked(units, ID_UNIT_HIGH));
    EXPECT_TRUE(isChecked(units, ID_UNIT_LOW));
    EXPECT_FALSE(isChecked(units, ID_UNIT_UNDERSEA));
    // With layered scouting the scouting pop-up comes first and shows its mask.
    game->setRule(RuleLayeredSight, 1);
    game->scoutingLayerMask() = 0x20;
    openPopup(4);
    HMENU scouting = GetSubMenu(view, 3);
    ASSERT_NE(scouting, nullptr);
    SendMessageA(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(scouting), 3);
    EXPECT_TRUE(isChecked(scouting, ID_SCOUT_UNDERSEA));
    EXPECT_FALSE(isChecked(scouting, ID_SCOUT_VERY_HIGH));
    phase_.finish();
}

TEST_F(MainWindowGame, TheInformationMenuChecksTheOpenWindowsAndOpeningAMenuPausesInput)
{
    VNQCMainWindow& main = open();
    TestHostWindow weapons;
    TestHostWindow troops;
    main.toolWindows().place(SlotWeaponList, &weapons);
    main.toolWindows().place(SlotTroopList, &troops);
    game->setInputFlag(1);
    openPopup(1);
    EXPECT_EQ(game->inputFlag(), 0);
    HMENU information = barPopup(1);
    EXPECT_TRUE(isChecked(information, ID_WEAPON_LIST));
    EXPECT_FALSE(isGreyed(information, ID_WEAPON_LIST));
    EXPECT_FALSE(isChecked(information, ID_TERRAIN_INFO));
    // No game: the game's own tables are greyed, open or not.
    EXPECT_TRUE(isChecked(information, ID_TROOP_LIST));
    EXPECT_TRUE(isGreyed(information, ID_TROOP_LIST));
    EXPECT_TRUE(isGreyed(information, ID_ORDERS));
    SendMessageA(window_, WM_EXITMENULOOP, 0, 0);
    EXPECT_EQ(game->inputFlag(), 1);
    game->progress().turn = 1;
    game->startSession();
    main.toolWindows().place(SlotWeaponList, nullptr);
    openPopup(1);
    EXPECT_FALSE(isChecked(information, ID_WEAPON_LIST));
    EXPECT_FALSE(isGreyed(information, ID_TROOP_LIST));
    EXPECT_TRUE(isGreyed(information, ID_ORDERS));  // a free map has no orders
    // While the computer thinks, the tables wait.
    TestHostWindow progress;
    main.toolWindows().place(SlotThinkProgress, &progress);
    openPopup(1);
    EXPECT_TRUE(isGreyed(information, ID_WEAPON_LIST));
    EXPECT_TRUE(isGreyed(information, ID_TROOP_LIST));
    main.toolWindows().forgetAll();
}

TEST_F(MainWindowGame, TheFileMenuNamesTheOtherPlayModesAndTheStrategicScreenGreysIt)
{
    open();
    openPopup(0);
    HMENU file = barPopup(0);
    // The game object's play mode is strategic.
    EXPECT_EQ(itemText(file, ID_MODE_SWITCH), "ｼﾝﾌﾟﾙﾓｰﾄﾞへの切り替え(&K)");
    EXPECT_EQ(itemText(file, ID_MODE_SWITCH2), "通常ﾓｰﾄﾞへの切り替え(&J)");
    EXPECT_FALSE(isGreyed(file, ID_MODE_SWITCH));
    EXPECT_FALSE(isGreyed(file, ID_NEW_GAME));
    EXPECT_TRUE(isGreyed(file, ID_NETWORK_GAME));
    EXPECT_TRUE(isGreyed(file, ID_CLOSE_GAME));  // nothing to close
    game->progress().turn = 1;
    game->startSession();
    openPopup(0);
    EXPECT_TRUE(isGreyed(file, ID_MODE_SWITCH));
    EXPECT_TRUE(isGreyed(file, ID_MY_TROOPS));
    EXPECT_FALSE(isGreyed(file, ID_EXIT));
    game->strategicScreenFlag() = 1;
    openPopup(0);
    for (UINT id : {ID_NEW_GAME, ID_LOAD_GAME, ID_SAVE_GAME, ID_ENVIRONMENT, ID_EXIT}) EXPECT_TRUE(isGreyed(file, id));
}

// While a battle is resolved the computer's turn does not stop at once:
// 停止, 委任解除 and a quit with the progress window open are kept for the
// battle's end (the rules carry them out there); a quit during a battle
// without the progress window is dropped.
TEST_F(MainWindowGame, StopDelegationCancelAndQuitDuringABattleWaitForItsEnd)
{
    VNQCMainWindow& main = open();
    TestHostWindow progress;
    game->progress().turn = 1;
    game->progress().phase = PhaseAction;
    game->progress().currentCountry = 1;
    game->startSession();
    main.toolWindows().place(SlotThinkProgress, &progress);
    struct Case {
        const char* name;
        UINT message;
        WPARAM command;
        bool delegated;
        bool quit;
    };
    const Case cases[] = {{"停止", WM_COMMAND, ID_STOP, false, false},
                          {"委任解除", WM_COMMAND, ID_UNDELEGATE, true, false},
                          {"a quit", WMUS_QUIT, 0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->setDelegated(c.delegated);
        game->setBattleInProgress(true);
        SendMessageA(main.hwnd, c.message, c.command, 0);
        EXPECT_FALSE(game->isUiRequestPending()) << "nothing stops before the battle's end";
        EXPECT_EQ(game->isDelegated(), c.delegated) << "the delegation ends with the battle";
        const VNQCGame::BattleRequests asked = game->endBattle();
        EXPECT_TRUE(asked.stop);
        EXPECT_EQ(asked.quit, c.quit);
    }
    main.toolWindows().forgetAll();
    game->setBattleInProgress(true);
    SendMessageA(main.hwnd, WMUS_QUIT, 0, 0);
    const VNQCGame::BattleRequests dropped = game->endBattle();
    EXPECT_FALSE(dropped.stop || dropped.quit);
    // Outside a battle 停止 stops the computer at once.
    game->setDelegated(false);
    main.toolWindows().place(SlotThinkProgress, &progress);
    SendMessageA(main.hwnd, WM_COMMAND, ID_STOP, 0);
    EXPECT_TRUE(game->isUiRequestPending());
    main.toolWindows().forgetAll();
}

TEST_F(MainWindowGame, TheGameMenuOffersWhatTheWaitingPhaseAllows)
{
    VNQCMainWindow& main = open();
    HMENU gameMenu = barPopup(5);
    openPopup(5);
    ASSERT_EQ(GetMenuItemCount(gameMenu), 1);
    EXPECT_EQ(GetMenuItemID(gameMenu, 0), static_cast<UINT>(ID_END_TURN));
    EXPECT_TRUE(isGreyed(gameMenu, ID_END_TURN));
    waitForUser(PhaseAction);
    game->setRule(RuleSupplyPhase, 1);
    game->setRule(RuleProduction, 1);
    openPopup(5);
    EXPECT_EQ(itemText(gameMenu, ID_END_ACTION_PHASE), "行動ﾌｪｲｽﾞ終了(&E)\tF12");
    EXPECT_FALSE(isGreyed(gameMenu, ID_END_ACTION_PHASE));
    EXPECT_FALSE(isGreyed(gameMenu, ID_DELEGATE_TURN));
    EXPECT_FALSE(isGreyed(gameMenu, ID_SURRENDER));
    EXPECT_EQ(GetMenuState(gameMenu, ID_SUPPLY_ALL, MF_BYCOMMAND), static_cast<UINT>(-1));
    // A running map command locks the phase's end.
    game->setCommandRunning(true);
    openPopup(5);
    EXPECT_TRUE(isGreyed(gameMenu, ID_END_ACTION_PHASE));
    EXPECT_TRUE(isGreyed(gameMenu, ID_SURRENDER));
    game->setCommandRunning(false);
    phase_.finish();
    // The computer's turn: only the stop.
    TestHostWindow progress;
    main.toolWindows().place(SlotThinkProgress, &progress);
    openPopup(5);
    ASSERT_EQ(GetMenuItemCount(gameMenu), 1);
    EXPECT_EQ(itemText(gameMenu, ID_STOP), "停止(&P)");
    game->setDelegated(true);
    openPopup(5);
    EXPECT_EQ(itemText(gameMenu, ID_UNDELEGATE), "委任解除(&P)");
    main.toolWindows().forgetAll();
}

// The Game menu in each state of a game: the items it holds, in order
// (separators left out), and which of them are enabled.
struct GameMenuItem {
    UINT id;
    bool enabled;
};
struct GameMenuState {
    const char* name;
    std::function<void(VNQCGame&, VNQCMainWindow&, PhaseWaiter&)> enter;
    std::vector<GameMenuItem> items;
};

std::vector<GameMenuItem> gameMenuItems(HMENU menu)
{
    std::vector<GameMenuItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT id = GetMenuItemID(menu, i);
        if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) continue;
        items.push_back({id, (GetMenuState(menu, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0});
    }
    return items;
}

std::string describe(const std::vector<GameMenuItem>& items)
{
    std::string text;
    for (const GameMenuItem& item : items) text += std::to_string(item.id) + (item.enabled ? "+ " : "- ");
    return text;
}

TEST_F(MainWindowGame, TheGameMenuHoldsWhatEachStateOfTheGameAllows)
{
    TestHostWindow progress;
    auto computerTurn = [&](VNQCGame& g, VNQCMainWindow& main, PhaseWaiter&) {
        g.progress().turn = 1;
        g.progress().phase = PhaseAction;
        g.progress().currentCountry = 1;
        g.startSession();
        main.toolWindows().place(SlotThinkProgress, &progress);
    };
    auto userWaits = [](bool automaticSupply) {
        return [automaticSupply](VNQCGame& g, VNQCMainWindow&, PhaseWaiter& phase) {
            g.setRule(RuleSupplyPhase, automaticSupply ? 1 : 0);
            g.setRule(RuleProduction, 1);
            g.progress().turn = 1;
            g.progress().phase = PhaseAction;
            g.progress().currentCountry = 2;
            g.startSession();
            phase.start(g, true);
        };
    };
    const std::vector<GameMenuState> states = {
        {"no game", [](VNQCGame&, VNQCMainWindow&, PhaseWaiter&) {}, {{ID_END_TURN, false}}},
        {"the user's action phase, supply by hand", userWaits(false),
         {{ID_SUPPLY_ALL, true}, {ID_DELEGATE_TURN, true}, {ID_END_ACTION_PHASE, true}, {ID_CHANGE_PLAYER, true},
          {ID_SURRENDER, true}}},
        {"the user's action phase, automatic supply", userWaits(true),
         {{ID_DELEGATE_TURN, true}, {ID_END_ACTION_PHASE, true}, {ID_CHANGE_PLAYER, true}, {ID_SURRENDER, true}}},
        {"the user's action phase during a map command",
         [&](VNQCGame& g, VNQCMainWindow& main, PhaseWaiter& phase) {
             userWaits(false)(g, main, phase);
             g.setCommandRunning(true);
         },
         {{ID_SUPPLY_ALL, false}, {ID_DELEGATE_TURN, false}, {ID_END_ACTION_PHASE, false}, {ID_CHANGE_PLAYER, false},
          {ID_SURRENDER, false}}},
        {"the computer's turn", computerTurn, {{ID_STOP, true}}},
        {"a delegated turn",
         [&](VNQCGame& g, VNQCMainWindow& main, PhaseWaiter& phase) {
             computerTurn(g, main, phase);
             g.setDelegated(true);
         },
         {{ID_UNDELEGATE, true}}},
        // After 停止 the computer waits on its question: only 再開 and the
        // change of player go on.
        {"the computer's turn stopped",
         [&](VNQCGame& g, VNQCMainWindow& main, PhaseWaiter& phase) {
             g.setRule(RuleSupplyPhase, 0);
             computerTurn(g, main, phase);
             SendMessageA(main.hwnd, WM_COMMAND, ID_STOP, 0);
         },
         {{ID_SUPPLY_ALL, false}, {ID_END_ACTION_PHASE, false}, {ID_RESUME, true}, {ID_CHANGE_PLAYER, true},
          {ID_SURRENDER, false}}},
        {"the computer's production phase stopped",
         [&](VNQCGame& g, VNQCMainWindow& main, PhaseWaiter& phase) {
             g.setRule(RuleSupplyPhase, 1);
             computerTurn(g, main, phase);
             g.progress().phase = PhaseProduct;
             SendMessageA(main.hwnd, WM_COMMAND, ID_STOP, 0);
         },
         {{ID_END_TURN, false}, {ID_RESUME, true}, {ID_CHANGE_PLAYER, true}, {ID_SURRENDER, false}}},
        {"a running game between the phases", [](VNQCGame& g, VNQCMainWindow&, PhaseWaiter&) { g.startSession(); },
         {{ID_END_TURN, false}}},
    };
    for (const GameMenuState& state : states) {
        SCOPED_TRACE(state.name);
        VNQCMainWindow& main = open();
        state.enter(*game, main, phase_);
        openPopup(5);
        const std::vector<GameMenuItem> shown = gameMenuItems(barPopup(5));
        ASSERT_EQ(shown.size(), state.items.size()) << describe(shown);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].id, state.items[i].id) << i << ": " << describe(shown);
            EXPECT_EQ(shown[i].enabled, state.items[i].enabled) << i << ": " << describe(shown);
        }
        phase_.finish();
        main.toolWindows().forgetAll();
        game->setCommandRunning(false);
        game->setDelegated(false);
        game->closeSession();
        closeWindow();
    }
}

// The label command steps through both labels, the terrain labels only,
// the victory labels only and none, and tells the tool window's buttons.
TEST_F(MainWindowGame, TheLabelCommandStepsThroughTheFourLabelDisplays)
{
    VNQCMainWindow& main = open();
    TestHostWindow tool;
    main.toolWindows().place(SlotToolWindow, &tool);
    auto labels = [&] {
        return std::make_pair(game->options().flag(OptMapOnLabel), game->options().flag(OptMapOnWinLabel));
    };
    auto show = [&](bool terrain, bool victory) {
        game->options().set(OptMapOnLabel, terrain ? 1 : 0);
        game->options().set(OptMapOnWinLabel, victory ? 1 : 0);
    };
    // No game: nothing to label.
    show(true, true);
    SendMessageA(window_, WM_COMMAND, ID_CYCLE_LABELS, 0);
    EXPECT_EQ(labels(), std::make_pair(true, true));
    waitForUser(PhaseAction);
    const struct {
        bool terrain, victory, nextTerrain, nextVictory;
    } steps[] = {{true, true, true, false}, {true, false, false, true}, {false, true, false, false},
                 {false, false, true, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.terrain) + std::to_string(step.victory));
        show(step.terrain, step.victory);
        tool.received.clear();
        SendMessageA(window_, WM_COMMAND, ID_CYCLE_LABELS, 0);
        pumpPosted();
        EXPECT_EQ(labels(), std::make_pair(step.nextTerrain, step.nextVictory));
        EXPECT_EQ(countReceived(tool, WMUS_TOOL_LABELS), 1);
    }
    phase_.finish();
    main.toolWindows().forgetAll();
}

namespace {

void setDeveloperSwitch(bool on)
{
    ktCProfile(kEnvironmentSection, settingKey(SettingDeveloperSwitch)).writeString(on ? "MOSK" : "");
}

// The position of the item with this text in the menu, or -1.
int positionOf(HMENU menu, const char* text)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char item[64] = {};
        GetMenuStringA(menu, i, item, sizeof item, MF_BYPOSITION);
        if (std::strcmp(item, text) == 0) return i;
    }
    return -1;
}

}  // namespace

// In developer mode the View menu of a running game ends with the analysis
// maps: none, the scouting rate by layer, the occupation rate, the three
// strengths by layer and the continent map, the shown one checked.
TEST_F(MainWindowGame, InDeveloperModeTheViewMenuOffersTheAnalysisMapsAndChecksTheOneShown)
{
    open();
    HMENU view = barPopup(4);
    waitForUser(PhaseAction);
    setDeveloperSwitch(false);
    openPopup(4);
    EXPECT_EQ(positionOf(view, "分析マップ"), -1) << "not for players";
    setDeveloperSwitch(true);
    openPopup(4);
    const int at = positionOf(view, "分析マップ");
    ASSERT_GE(at, 0);
    EXPECT_EQ(at, GetMenuItemCount(view) - 1) << "the last entry";
    HMENU analysis = GetSubMenu(view, at);
    ASSERT_NE(analysis, nullptr);
    // Each entry: its text, and the modes of its sub-menu (-1: a plain item).
    const struct {
        const char* text;
        int firstMode;
        bool popup;
    } entries[] = {{"なし", 0, false},       {"索敵率", 1, true},       {"占領率", 7, false},     {"自陣営戦力", 8, true},
                   {"同盟陣営戦力", 14, true}, {"敵陣営戦力", 20, true}, {"大陸マップ", 26, false}};
    ASSERT_EQ(GetMenuItemCount(analysis), 7);
    const char* const layers[6] = {"超高空(&V)", "高空(&H)", "低空(&L)", "地上(&A)", "海上(&S)", "海中(&U)"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(entries[i].text);
        char text[64] = {};
        GetMenuStringA(analysis, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, entries[i].text);
        HMENU sub = GetSubMenu(analysis, i);
        EXPECT_EQ(sub != nullptr, entries[i].popup);
        if (!sub) {
            EXPECT_EQ(GetMenuItemID(analysis, i), static_cast<UINT>(ID_ANALYSIS_FIRST + entries[i].firstMode));
            continue;
        }
        ASSERT_EQ(GetMenuItemCount(sub), 6);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(GetMenuItemID(sub, k), static_cast<UINT>(ID_ANALYSIS_FIRST + entries[i].firstMode + k));
            GetMenuStringA(sub, k, text, sizeof text, MF_BYPOSITION);
            EXPECT_STREQ(text, layers[k]);
        }
    }
    EXPECT_TRUE(isChecked(analysis, ID_ANALYSIS_FIRST)) << "none shown";
    // A choice becomes the map's display mode; the menu checks it next time.
    SendMessageA(window_, WM_COMMAND, ID_ANALYSIS_FIRST + 12, 0);
    EXPECT_EQ(game->mapDisplayMode(), 12);
    openPopup(4);
    analysis = GetSubMenu(view, positionOf(view, "分析マップ"));
    ASSERT_NE(analysis, nullptr);
    EXPECT_FALSE(isChecked(analysis, ID_ANALYSIS_FIRST));
    EXPECT_TRUE(isChecked(analysis, ID_ANALYSIS_FIRST + 12));
    EXPECT_FALSE(isChecked(analysis, ID_ANALYSIS_FIRST + 13));
    // The enemy strengths open as the sixth entry: the Game menu stays as it is.
    HMENU gameMenu = barPopup(5);
    openPopup(5);
    const int gameItems = GetMenuItemCount(gameMenu);
    HMENU enemy = GetSubMenu(analysis, 5);
    ASSERT_NE(enemy, nullptr);
    SendMessageA(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(enemy), 5);
    EXPECT_EQ(GetMenuItemCount(enemy), 6);
    EXPECT_EQ(GetMenuItemCount(gameMenu), gameItems);
    // The continent map is shown but never checked.
    SendMessageA(window_, WM_COMMAND, ID_ANALYSIS_LAST, 0);
    EXPECT_EQ(game->mapDisplayMode(), 26);
    openPopup(4);
    analysis = GetSubMenu(view, positionOf(view, "分析マップ"));
    ASSERT_NE(analysis, nullptr);
    EXPECT_FALSE(isChecked(analysis, ID_ANALYSIS_LAST));
    EXPECT_FALSE(isChecked(analysis, ID_ANALYSIS_FIRST));
    phase_.finish();
    // Without a game there is nothing to analyse.
    game->closeSession();
    openPopup(4);
    EXPECT_EQ(positionOf(view, "分析マップ"), -1);
    setDeveloperSwitch(false);
}

// In developer mode the rule information with Shift held edits the running
// game's rules in the rule dialog: OK keeps the change, cancel drops it;
// without Shift it is the rule information window as for every player.
TEST_F(MainWindowGame, InDeveloperModeShiftWithTheRuleInformationEditsTheGamesRules)
{
    VNQCMainWindow& main = open();
    waitForUser(PhaseAction);
    setDeveloperSwitch(true);
    game->currentRules().ruleClass = 200;  // custom: every item can change
    game->setRule(RuleFatigue, 0);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE shiftBefore = keys[VK_SHIFT];
    auto holdShift = [&](bool held) {
        keys[VK_SHIFT] = held ? 0x80 : shiftBefore;
        SetKeyboardState(keys);
    };
    auto fatigueOnThen = [](int button) {
        return [button](HWND dialog) {
            struct Find {
                int id;
                HWND found;
            } find{ruleChoiceButtonId(RuleFatigue, 1), nullptr};
            EnumChildWindows(dialog, [](HWND child, LPARAM p) {
                auto* f = reinterpret_cast<Find*>(p);
                if (GetDlgCtrlID(child) != f->id) return TRUE;
                f->found = child;
                return FALSE;
            }, reinterpret_cast<LPARAM>(&find));
            ASSERT_NE(find.found, nullptr);
            SendMessageA(find.found, BM_CLICK, 0, 0);
            SendMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
        };
    };
    constexpr int kRuleOk = 1155, kRuleCancel = 1156;
    holdShift(true);
    {
        DialogScript script("ルール設定", {fatigueOnThen(kRuleCancel)});
        SendMessageA(window_, WM_COMMAND, ID_RULE_INFO, 0);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_FALSE(game->rule(RuleFatigue)) << "cancelled";
    {
        DialogScript script("ルール設定", {fatigueOnThen(kRuleOk)});
        // The tool window's button asks the same.
        SendMessageA(window_, WMUS_TOOLREQ_RULE_INFO, 0, 0);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_TRUE(game->rule(RuleFatigue)) << "kept with OK";
    EXPECT_FALSE(main.toolWindows().isOpen(SlotRuleInfo));
    // Without Shift the command is the window's: an open one closes.
    holdShift(false);
    auto* info = new SlotWindow();
    HWND infoWindow = info->hwnd;
    main.toolWindows().place(SlotRuleInfo, info);
    SendMessageA(window_, WM_COMMAND, ID_RULE_INFO, 0);
    EXPECT_FALSE(main.toolWindows().isOpen(SlotRuleInfo));
    EXPECT_FALSE(IsWindow(infoWindow));
    phase_.finish();
    setDeveloperSwitch(false);
}

// The map editor holds the production types' mutex while it edits them:
// the game refuses the three commands then, with its box.
TEST_F(MainWindowGame, TheProductionTypesAreNotEditedWhileTheMapEditorHoldsThem)
{
    open();
    HANDLE editor = CreateMutexA(nullptr, FALSE, "VNQ300_PRODUCT_EDIT");
    ASSERT_NE(editor, nullptr);
    for (UINT id : {ID_PRODUCT_EDIT, ID_PRODUCT_READ, ID_PRODUCT_WRITE}) {
        SCOPED_TRACE(id);
        MessageBoxInterceptor boxes;
        SendMessageA(window_, WM_COMMAND, id, 0);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "注意");
        EXPECT_EQ(boxes.boxes()[0].text, "生産タイプ編集は、ゲーム、マップエディタで同時に行うことは出来ません。");
        EXPECT_EQ(boxes.boxes()[0].buttons, static_cast<UINT>(MB_OK));
        EXPECT_EQ(boxes.boxes()[0].owner, nullptr);  // the holder may be another program
    }
    CloseHandle(editor);
}

// The tool window's buttons ask the main window; each request does its one
// thing once (the tool window has flipped its own latch already).
TEST_F(MainWindowGame, TheToolWindowsRequestsAreAnswered)
{
    VNQCMainWindow& main = open();
    TestHostWindow tool;
    main.toolWindows().place(SlotToolWindow, &tool);
    auto ask = [&](UINT request, WPARAM wParam = 0) {
        PostMessageA(main.hwnd, request, wParam, 0);
        pumpPosted();
    };
    const struct {
        UINT request;
        uint8_t& (VNQCGame::*flag)();
    } overlays[] = {
        {WMUS_TOOLREQ_HEX_FRAME, &VNQCGame::hexFrameFlag},
        {WMUS_TOOLREQ_BORDER, &VNQCGame::borderFlag},
        {WMUS_TOOLREQ_SUPPLY_LINE, &VNQCGame::supplyLineFlag},
    };
    for (const auto& o : overlays) {
        SCOPED_TRACE(o.request - WM_USER);
        uint8_t& flag = ((*game).*o.flag)();
        flag = 0;
        ask(o.request);
        EXPECT_EQ(flag, 1);
        ask(o.request);
        EXPECT_EQ(flag, 0);
    }
    for (UINT flip : {WMUS_TOOL_FLIP_HEX_FRAME, WMUS_TOOL_FLIP_BORDER, WMUS_TOOL_FLIP_SUPPLY_LINE})
        EXPECT_EQ(countReceived(tool, flip), 0) << "the tool window's latch is flipped once, by itself";

    // Labels: (terrain, victory) before -> both after.
    const struct {
        int terrain, victory, after;
    } labels[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (const auto& l : labels) {
        game->options().set(OptMapOnLabel, l.terrain);
        game->options().set(OptMapOnWinLabel, l.victory);
        ask(WMUS_TOOLREQ_LABELS);
        EXPECT_EQ(game->options().flag(OptMapOnLabel), l.after != 0) << l.terrain << l.victory;
        EXPECT_EQ(game->options().flag(OptMapOnWinLabel), l.after != 0) << l.terrain << l.victory;
    }

    // The hex width: the three widths, and nothing for any other number.
    game->setHexSizeCode(0);
    ask(WMUS_TOOLREQ_HEX_WIDTH, 48);
    EXPECT_EQ(game->hexSizeCode(), 2);
    ask(WMUS_TOOLREQ_HEX_WIDTH, 32);
    EXPECT_EQ(game->hexSizeCode(), 1);
    for (WPARAM odd : {WPARAM{0}, WPARAM{17}, WPARAM{64}, ~WPARAM{0}}) {
        ask(WMUS_TOOLREQ_HEX_WIDTH, odd);
        EXPECT_EQ(game->hexSizeCode(), 1) << odd;
    }
    ask(WMUS_TOOLREQ_HEX_WIDTH, 16);
    EXPECT_EQ(game->hexSizeCode(), 0);

    // A window button closes its open window and the latch hears the state.
    const struct {
        UINT request;
        ToolWindowSlot slot;
        UINT notice;
    } windows[] = {
        {WMUS_TOOLREQ_TROOP_LIST, SlotTroopList, WMUS_TOOL_TROOP_LIST_OPEN},
        {WMUS_TOOLREQ_COUNTRY_INFO, SlotCountryInfo, WMUS_TOOL_COUNTRY_INFO_OPEN},
        {WMUS_TOOLREQ_CONDITION_INFO, SlotConditionInfo, WMUS_TOOL_CONDITION_INFO_OPEN},
        {WMUS_TOOLREQ_RULE_INFO, SlotRuleInfo, WMUS_TOOL_RULE_INFO_OPEN},
        {WMUS_TOOLREQ_WEAPON_LIST, SlotWeaponList, WMUS_TOOL_WEAPON_LIST_OPEN},
        {WMUS_TOOLREQ_LAND_LIST, SlotLandList, WMUS_TOOL_LAND_LIST_OPEN},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.request - WM_USER);
        auto* open = new SlotWindow();
        HWND handle = open->hwnd;
        main.toolWindows().place(w.slot, open);
        const int before = countReceived(tool, w.notice);
        ask(w.request);
        EXPECT_FALSE(main.toolWindows().isOpen(w.slot));
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_EQ(countReceived(tool, w.notice), before + 1);
    }
    main.toolWindows().forgetAll();
}

// A click on the real progress window's button while a battle is resolved
// only asks for the stop at the battle's end (and takes back a quit asked
// before it): nothing is paused and the button keeps its face.
TEST_F(MainWindowGame, TheProgressWindowsButtonDuringABattleAsksForTheStopAtItsEnd)
{
    auto* think = openWithProgressWindow();
    ASSERT_NE(think, nullptr);
    VNQCMainWindow& main = *main_;
    game->startSession();
    game->setBattleInProgress(true);
    ASSERT_TRUE(game->deferDuringBattle(true));  // a quit asked before the click
    const RECT b = VNQCThinkProgressWindow::kButton;
    const LPARAM at = MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    SendMessageA(think->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(think->hwnd, WM_LBUTTONUP, 0, at);
    pumpPosted();
    EXPECT_FALSE(game->isUiRequestPending());
    EXPECT_EQ(think->buttonFace(), 0);
    EXPECT_FALSE(think->isButtonPressed());
    const VNQCGame::BattleRequests asked = game->endBattle();
    EXPECT_TRUE(asked.stop);
    EXPECT_FALSE(asked.quit);
    PostMessageA(main.hwnd, WMUS_CLOSE_THINKPROGRESS, 0, 0);
    pumpPosted();
}

// The computer's per-troop progress values come without a wait: through
// the main window they reach the real progress window, whose bar then
// covers value * 2 pixels from its left end.
TEST_F(MainWindowGame, AProgressValueWithoutAWaitMovesTheRealProgressBar)
{
    auto* think = openWithProgressWindow();
    ASSERT_NE(think, nullptr);
    VNQCMainWindow& main = *main_;
    ASSERT_TRUE(think->hasPictures());
    auto showWithin = [&](int value) {
        const DWORD until = GetTickCount() + 3000;
        while (think->shownValue() != value && GetTickCount() < until) {
            pumpPosted();
            Sleep(10);
        }
        return think->shownValue() == value;
    };
    // The bar is read off the screen: no window an earlier test left (or
    // one still closing on a loaded machine) may lie over it.
    SetWindowPos(think->hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A row of the bar as the screen shows it.
    auto barRow = [&] {
        RECT r{};
        GetWindowRect(think->hwnd, &r);
        HDC screen = GetDC(nullptr);
        std::vector<COLORREF> row;
        for (int x = 80; x < 280; ++x) row.push_back(GetPixel(screen, r.left + x, r.top + 50));
        ReleaseDC(nullptr, screen);
        return row;
    };
    shellWindowServices().forwardToThinkWindow(0, false);
    ASSERT_TRUE(showWithin(0));
    // The window's paint puts up its background, the next poll step (every
    // 100 ms) its empty bar: the row is taken once two looks several poll
    // steps apart agree, as the state the value of 40 must change.
    std::vector<COLORREF> empty = barRow();
    for (const DWORD until = GetTickCount() + 5000; GetTickCount() < until;) {
        pumpPosted();
        Sleep(450);
        pumpPosted();
        std::vector<COLORREF> again = barRow();
        if (again == empty) break;
        empty = std::move(again);
    }
    shellWindowServices().forwardToThinkWindow(40, false);
    ASSERT_TRUE(showWithin(40));
    // A poll step of the window copies the bar to the screen: a loaded
    // machine may take longer than one step.
    auto barAfterChange = [&](const std::vector<COLORREF>& before) {
        std::vector<COLORREF> row = barRow();
        for (const DWORD until = GetTickCount() + 3000; row == before && GetTickCount() < until; row = barRow()) {
            pumpPosted();
            Sleep(50);
        }
        Sleep(150);  // the copy may still be under way
        return barRow();
    };
    const std::vector<COLORREF> forty = barAfterChange(empty);
    writeWindowShot(think->hwnd, "think_progress_40");
    // 100: the whole 200 pixels.
    shellWindowServices().forwardToThinkWindow(100, false);
    ASSERT_TRUE(showWithin(100));
    const std::vector<COLORREF> full = barAfterChange(forty);
    writeWindowShot(think->hwnd, "think_progress_100");
    // Back to 0: the empty bar, read from a window that has long been on
    // the screen (a loaded machine can map a new window after its first
    // paints, so the first look may not show the bar yet).
    shellWindowServices().forwardToThinkWindow(0, false);
    ASSERT_TRUE(showWithin(0));
    const std::vector<COLORREF> emptyAgain = barAfterChange(full);
    // The number is written over the bar from x 167 to 207: its columns
    // change with the value and are left out.
    int changedInside = 0, changedOutside = 0, changed = 0, counted = 0;
    for (int x = 0; x < 200; ++x) {
        if (x + 80 >= 166 && x + 80 < 209) continue;
        (x < 80 ? changedInside : changedOutside) += forty[x] != emptyAgain[x];
        ++counted;
        changed += full[x] != emptyAgain[x];
    }
    EXPECT_GT(changedInside, 60) << "the 80 filled pixels show the country's bar";
    EXPECT_EQ(changedOutside, 0) << "the rest stays empty";
    EXPECT_GT(changed, counted * 3 / 4) << "the bar is filled to its right end";
    PostMessageA(main.hwnd, WMUS_CLOSE_THINKPROGRESS, 0, 0);
    pumpPosted();
    EXPECT_EQ(main.toolWindows().window(SlotThinkProgress), nullptr);
}
