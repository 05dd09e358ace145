// The palettes over the map on real windows: the troop command window's
// buttons for troop situations built here (checked against the command
// sets worked out by hand), its layout by the rules and its clicks; the
// tool window's buttons over a running game; the auto-move palette's
// steps and its group display.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/recordingwindows.h"
#include "framework/settings.h"
#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/rulenumbers.h"
#include "game/infowin/automovewindow.h"
#include "game/infowin/toolwindow.h"
#include "game/infowin/troopcommandwindow.h"
#include "game/mapview/mapwindow.h"
#include "game/rules/commandsession.h"
#include "game/rules/windowservices.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "tests/rules/rulesmap.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {


// Where a child lies in its parent's client area.
POINT placeOf(HWND child)
{
    RECT r{};
    GetWindowRect(child, &r);
    POINT p{r.left, r.top};
    ScreenToClient(GetParent(child), &p);
    return p;
}

int countPosted(const TestHostWindow& host, UINT message, WPARAM wParam)
{
    int n = 0;
    for (const TestHostWindow::Posted& p : host.received) n += p.message == message && p.wParam == wParam;
    return n;
}

// A real click on a button: its press and release report it.
void clickButton(HWND button)
{
    // The press and the release go to the button's own handlers one right
    // after the other: the press takes the focus and the mouse capture, and
    // a focus change the display reports late (on a loaded machine, between
    // the two when they were queued apart) made the button drop the press
    // and lose the click. The press's face is drawn on the pump after.
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    pumpFor(60);
}

// A button's normal face was cut from a drawn cell of its strip, not
// from the strip's empty background around the cells.
bool hasDrawnFace(const VNQCBitmapButton* b)
{
    const ktCBitmap* face = b ? b->faceFor(0) : nullptr;
    if (!face || !face->handle()) return false;
    const SIZE size = face->getSize();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, face->handle());
    // Two pixels inside the rim, away from the glyph in the middle.
    const COLORREF c = GetPixel(dc, 3, size.cy / 2);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return c != RGB(34, 38, 46) && c != RGB(38, 42, 50);
}

std::set<int> enabledIds(const std::vector<VNQCBitmapButton*>& buttons)
{
    std::set<int> ids;
    for (VNQCBitmapButton* b : buttons)
        if (IsWindowEnabled(b->hwnd)) ids.insert(b->id);
    return ids;
}

// ---- The troop command window over a small map of plain hexes ----

class TroopCommandWindowTest : public testing::Test {
protected:
    TroopCommandWindowTest()
    {
        game().progress().phase = PhaseAction;
        game().progress().currentCountry = 0;
        game().createDirtyHexSet();
        // A gun of range 2 that attacks, on a tank of its own.
        ArmamentRecord gun{};
        std::copy_n("gun", 3, gun.name);
        gun.range = 2;
        gun.power = 10;
        gun.weaponType = WeaponNormal;
        gun.flags = ArmamentDirect | ArmamentOnAttack;
        std::fill(std::begin(gun.hitRate), std::end(gun.hitRate), 50);
        EXPECT_TRUE(game().masterData().addUserArmament(gun));
        UnitTypeRecord gunner = *game().masterData().unitType(RulesMap::kTank);
        gunner.id = kGunner;
        gunner.weapons[0].armamentId =
            static_cast<uint16_t>(ArmamentIds::userFirst - 1 + game().masterData().userArmaments().size());
        gunner.packs[0].ammunition[0] = 5;
        game().masterData().addUnitType(gunner);
        attacker = map.place(0, kGunner, 1, 1);
        game().troop(0, attacker).fuel = 50;
        enemy = map.place(1, RulesMap::kTank, 3, 1);
        game().setCommandSession(sessionRef);
        setRules({{RuleBombing, 1}, {RuleReinforcement, 1}, {RuleStorage, 1},
                  {RuleSupplyPhase, 0}, {RuleMerge, 1}, {RuleDispersal, 0}});
    }
    ~TroopCommandWindowTest() override
    {
        closeWindow();
        game().setCommandSession(nullptr);
    }
    void setRules(std::vector<std::pair<int, int>> rules)
    {
        for (auto [n, v] : rules) game().setRule(n, v);
    }
    VNQCTroopCommandWindow& open(int troop, int col, int row, bool roadTest, bool plainMask, int x = 40, int y = 40)
    {
        closeWindow();
        window = new VNQCTroopCommandWindow(&host, x, y, 0, troop, col, row, roadTest, plainMask);
        return *window;
    }
    void closeWindow()
    {
        if (window && IsWindow(window->hwnd)) DestroyWindow(window->hwnd);
        window = nullptr;
        pumpFor(20);
    }
    void moveEnemyTo(int col)
    {
        TroopRecord& e = game().troop(1, enemy);
        game().setUnitAt(e.col, e.row, 3, 0, 0);
        e.col = static_cast<uint8_t>(col);
        game().setUnitAt(e.col, e.row, 3, hexSlotValue(1), enemy);
    }
    VNQCGame& game() { return map.game(); }

    static constexpr int kGunner = 10150;
    RulesMap map{10, 6, [](int type, WorldTerrainChange& change) {
                     if (type == WtPlain) change.flags |= TerrainConstructionSite | TerrainRoadBuilding;
                 }};
    RecordingWindows noWindows;
    std::shared_ptr<VNQCCommandSession> sessionRef = std::make_shared<VNQCCommandSession>(map.game(), noWindows);
    VNQCCommandSession& session = *sessionRef;
    TestHostWindow host{640, 480};
    VNQCTroopCommandWindow* window = nullptr;
    int attacker = -1;
    int enemy = -1;
};

}  // namespace

TEST_F(TroopCommandWindowTest, TheButtonsFollowTheCommandSetOfEachSituation)
{
    // Each set worked out from the command tests for the situation. Bits:
    // 1 attack, 12 load, 19 disband, 26 move on (the end-of-action button).
    struct Case {
        const char* what;
        int enemyCol;
        bool afterMove;
        uint16_t flags;
        std::uint32_t commands;
        std::set<int> enabled;
    };
    const Case cases[] = {
        {"an enemy two hexes away, before moving", 3, false, 0, 0x4080002, {1000, 1016, 1025, 1017}},
        {"the same after moving, without an after-move weapon", 3, true, 0, 0x4000000, {1025, 1017}},
        {"the enemy three hexes away", 4, false, 0, 0x4080000, {1016, 1025, 1017}},
        {"a troop that has acted: only loading", 3, false, TroopActed, 0x1000, {1010, 1017}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moveEnemyTo(c.enemyCol);
        game().troop(0, attacker).flags = c.flags;
        VNQCTroopCommandWindow& w = open(attacker, 1, 1, c.afterMove, false);
        ASSERT_TRUE(w.hwnd);
        EXPECT_EQ(w.commandSet(), c.commands);
        EXPECT_EQ(enabledIds(w.buttons()), c.enabled);
        // Every button follows its own command's bit.
        for (VNQCBitmapButton* b : w.buttons()) {
            if (b->id == kCommandCancelButton) continue;
            const int command = b->id == kCommandEndOfAction ? CommandMove : VNQCTroopCommandWindow::commandOfButton(b->id);
            ASSERT_GE(command, 0) << b->id;
            EXPECT_EQ(IsWindowEnabled(b->hwnd) != FALSE, (c.commands >> command & 1) != 0) << b->id;
        }
    }
    game().troop(0, attacker).flags = 0;
    // The move target's window takes the set where the troop stands,
    // without loading and always with moving on.
    moveEnemyTo(3);
    VNQCTroopCommandWindow& plain = open(attacker, 1, 1, false, true);
    EXPECT_EQ(plain.commandSet(), session.commandMask(0, attacker, 1, 1));
    EXPECT_TRUE(plain.commandSet() & commandBit(CommandMove));
    EXPECT_FALSE(IsWindowEnabled(plain.button(1010)->hwnd));
    EXPECT_TRUE(IsWindowEnabled(plain.button(kCommandEndOfAction)->hwnd));
}

TEST_F(TroopCommandWindowTest, ButtonsOfRulesThatAreOffAreLeftOutAndTheirRowsCloseUp)
{
    struct Place {
        int id, x, y;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> rules;
        std::vector<Place> present;
        std::vector<int> absent;
    };
    using R = std::pair<int, int>;
    const Case cases[] = {
        {"destroying, reinforcing, storing, merging and splitting off",
         {R{15, 0}, R{47, 0}, R{6, 0}, R{7, 0}, R{18, 0}, R{28, 0}},
         {{1000, 38, 12}, {1001, 62, 12}, {1024, 86, 12}, {1011, 110, 12}, {1002, 38, 48}, {1015, 38, 130},
          {1016, 38, 164}, {1025, 8, 196}, {1017, 88, 196}},
         {1004, 1005, 1006, 1009, 1007, 1008}},
        {"every rule on, the supply phase too",
         {R{15, 1}, R{47, 1}, R{6, 1}, R{7, 1}, R{18, 1}, R{28, 1}},
         {{1004, 86, 12}, {1024, 110, 12}, {1011, 134, 12}, {1005, 62, 48}, {1006, 86, 48}, {1009, 110, 48},
          {1007, 38, 164}, {1008, 62, 164}, {1016, 86, 164}},
         {1015}},
        {"no destroying, reinforcing and storing on, merging without splitting",
         {R{15, 0}, R{47, 1}, R{6, 1}, R{7, 0}, R{18, 1}, R{28, 0}},
         {{1024, 86, 12}, {1006, 62, 48}, {1009, 86, 48}, {1007, 38, 164}, {1016, 62, 164}, {1015, 38, 130}},
         {1004, 1005, 1008}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRules(c.rules);
        VNQCTroopCommandWindow& w = open(attacker, 1, 1, false, false);
        for (const Place& p : c.present) {
            VNQCBitmapButton* b = w.button(p.id);
            ASSERT_TRUE(b) << p.id;
            const POINT at = placeOf(b->hwnd);
            EXPECT_EQ(at.x, p.x) << p.id;
            EXPECT_EQ(at.y, p.y) << p.id;
        }
        for (int id : c.absent) EXPECT_FALSE(w.button(id)) << id;
        RECT client{};
        GetClientRect(w.hwnd, &client);
        EXPECT_EQ(client.right, 176);
        EXPECT_EQ(client.bottom, 236);
    }
}

TEST_F(TroopCommandWindowTest, PressesReachTheMapWindowAndARightClickCancels)
{
    moveEnemyTo(3);
    VNQCTroopCommandWindow& w = open(attacker, 1, 1, false, false);
    clickButton(w.button(1000)->hwnd);
    EXPECT_EQ(countPosted(host, WMUS_NOTIFY_UNITCOMMAND, CommandAttack), 1);
    clickButton(w.button(kCommandEndOfAction)->hwnd);
    EXPECT_EQ(countPosted(host, WMUS_NOTIFY_PLAIN_MOVE, 0), 1);
    clickButton(w.button(1016)->hwnd);
    EXPECT_EQ(countPosted(host, WMUS_NOTIFY_UNITCOMMAND, CommandDisband), 1);
    // Right clicks anywhere: the body (a caption to the system), a button,
    // the close request.
    host.received.clear();
    PostMessageA(w.hwnd, WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 10));
    SendMessageA(w.hwnd, WM_PARENTNOTIFY, WM_RBUTTONDOWN, MAKELPARAM(40, 14));
    PostMessageA(w.hwnd, WM_CLOSE, 0, 0);
    pumpFor(60);
    EXPECT_EQ(countPosted(host, WMUS_NOTIFY_UNITCOMMAND, CommandCancel), 3);
    EXPECT_TRUE(IsWindow(w.hwnd));  // the map window closes it, not the window itself
    // The whole window drags like a caption.
    EXPECT_EQ(SendMessageA(w.hwnd, WM_NCHITTEST, 0, 0), HTCAPTION);
}

TEST_F(TroopCommandWindowTest, TheFireButtonCountsTheReloadAndTheShadowIsDithered)
{
    TroopRecord& t = game().troop(0, attacker);
    t.ammunition[0] = 5;
    t.reload[0] = 3;
    VNQCTroopCommandWindow& w = open(attacker, 1, 1, false, false);
    auto* fire = dynamic_cast<VNQCCommandButton24x24*>(w.button(1001));
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->showCount, 1);
    EXPECT_EQ(fire->count, 3);
    t.reload[0] = 0;
    VNQCTroopCommandWindow& again = open(attacker, 1, 1, false, false);
    EXPECT_EQ(dynamic_cast<VNQCCommandButton24x24*>(again.button(1001))->showCount, 0);

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(again.hwnd, region), ERROR);
    // Body, then the checkerboard right of it from row 8 and below it.
    const struct {
        int x, y;
        bool in;
    } points[] = {{0, 0, true},    {167, 227, true}, {168, 4, false},  {169, 8, true},  {170, 8, false},
                  {170, 9, true},  {169, 9, false},  {175, 8, true},   {176, 9, true},  {9, 228, true},
                  {10, 228, false}, {10, 229, true}, {177, 228, true}, {176, 235, true}, {8, 230, false}};
    for (const auto& p : points) EXPECT_EQ(PtInRegion(region, p.x, p.y) != FALSE, p.in) << p.x << "," << p.y;
    DeleteObject(region);
    EXPECT_TRUE(again.background());
    for (VNQCBitmapButton* b : again.buttons()) EXPECT_TRUE(hasDrawnFace(b)) << b->id;
    writeWindowShot(again.hwnd, "troop_command_window");
}

TEST_F(TroopCommandWindowTest, WithTheFixSettingTheWindowReopensWhereItWasLeft)
{
    game().options().set(OptTroopCommandFix, 0);
    VNQCTroopCommandWindow& first = open(attacker, 1, 1, false, false, 20, 30);
    POINT expected{20, 30};
    ClientToScreen(host.hwnd, &expected);
    RECT r{};
    GetWindowRect(first.hwnd, &r);
    EXPECT_EQ(r.left, expected.x);
    EXPECT_EQ(r.top, expected.y);
    // The user drags it away; closing keeps the place.
    SetWindowPos(first.hwnd, nullptr, 300, 220, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    closeWindow();
    game().options().set(OptTroopCommandFix, 1);
    VNQCTroopCommandWindow& second = open(attacker, 1, 1, false, false, 100, 5);
    GetWindowRect(second.hwnd, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 220);
    game().options().set(OptTroopCommandFix, 0);
}

namespace {

// ---- The tool window and the auto-move palette over a running game ----

class PaletteGameTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        harness = new GameHarness(PlayNormal);
        if (!harness->loadBundledMap("strait.dm3")) return;
        for (int c = 0; c < 8; ++c)
            if (harness->game().country(c).control != 0)
                harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        loaded = true;
    }
    static void TearDownTestSuite()
    {
        delete harness;
        harness = nullptr;
    }
    static void startGame()
    {
        if (started) return;
        harness->start();
        started = harness->waitForUserPhase(0, PhaseAction);
    }
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        // The game's own session, as the map orders use it.
        session = game().commandSession();
        ASSERT_TRUE(session);
    }
    void TearDown() override
    {
        for (ktCWindow* w : windows)
            if (IsWindow(w->hwnd)) DestroyWindow(w->hwnd);
        windows.clear();
        if (session) session->clearTroopGroup();
        game().setRule(RuleProduction, 1);
        game().setCommandRunning(false);
    }
    template <class W, class... A>
    W& make(A... args)
    {
        auto* w = new W(&host, args...);
        windows.push_back(w);
        return *w;
    }
    VNQCGame& game() { return harness->game(); }
    bool enabled(VNQCBitmapButton* b) { return b && IsWindowEnabled(b->hwnd); }
    bool visible(VNQCBitmapButton* b) { return b && IsWindowVisible(b->hwnd); }

    static inline GameHarness* harness = nullptr;
    static inline bool loaded = false;
    static inline bool started = false;
    TestHostWindow host{800, 600};
    VNQCToolWindowSlots slots;
    VNQCCommandSession* session = nullptr;
    std::vector<ktCWindow*> windows;
};

}  // namespace

// Runs first in the suite: the game has not started yet.
TEST_F(PaletteGameTest, BeforeTheUsersPhaseTheToolAndAutoMoveButtonsAreShut)
{
    ASSERT_FALSE(started);
    VNQCToolWindow& tool = make<VNQCToolWindow>(&slots);
    EXPECT_FALSE(visible(tool.button(ToolEndAction)));
    EXPECT_FALSE(enabled(tool.button(ToolEndAction)));
    EXPECT_TRUE(visible(tool.button(ToolEndTurn)));
    EXPECT_FALSE(enabled(tool.button(ToolEndTurn)));
    EXPECT_FALSE(enabled(tool.button(ToolNextTroop)));
    EXPECT_FALSE(enabled(tool.button(ToolNextFacility)));
    for (int id : {ToolTroopList, ToolCountryInfo, ToolConditionInfo, ToolWeaponList, ToolLandList, ToolRuleInfo})
        EXPECT_FALSE(enabled(tool.button(id))) << id;

    VNQCAutoMoveSetWindow& palette = make<VNQCAutoMoveSetWindow>();
    EXPECT_FALSE(enabled(palette.button(AutoMoveBegin)));
    EXPECT_FALSE(enabled(palette.button(AutoMoveRun)));
    EXPECT_FALSE(enabled(palette.button(AutoMoveEnd)));
    // Clicks outside the user's Action phase post nothing.
    SendMessageA(palette.hwnd, WM_COMMAND, AutoMoveBegin, 0);
    SendMessageA(palette.hwnd, WM_COMMAND, AutoMoveRun, 0);
    pumpFor(30);
    EXPECT_EQ(countPosted(host, WMUS_AUTOMOVE_BEGIN_ROUTE, 0), 0);
    EXPECT_EQ(countPosted(host, WMUS_AUTOMOVE_RUN, 0), 0);
}

TEST_F(PaletteGameTest, TheToolWindowFollowsTheHexSizeThePhaseAndTheRules)
{
    startGame();
    ASSERT_TRUE(started);
    game().setHexSizeCode(1);
    game().setRule(RuleSupplyLines, 0);
    VNQCToolWindow& tool = make<VNQCToolWindow>(&slots);
    RECT client{};
    GetClientRect(tool.hwnd, &client);
    EXPECT_EQ(client.right, 176);
    EXPECT_EQ(client.bottom, 208);
    // The size buttons are a radio group.
    EXPECT_TRUE(tool.button(ToolHex32)->latched());
    EXPECT_FALSE(enabled(tool.button(ToolHex32)));
    for (int id : {ToolHex16, ToolHex48}) {
        EXPECT_FALSE(tool.button(id)->latched());
        EXPECT_TRUE(enabled(tool.button(id)));
    }
    game().setHexSizeCode(2);
    SendMessageA(tool.hwnd, WMUS_TOOL_HEX_SIZE, 0, 0);
    EXPECT_TRUE(tool.button(ToolHex48)->latched());
    EXPECT_TRUE(enabled(tool.button(ToolHex32)));
    game().setHexSizeCode(1);
    SendMessageA(tool.hwnd, WMUS_TOOL_HEX_SIZE, 0, 0);
    // Normal play without supply lines: no supply-line button.
    EXPECT_FALSE(visible(tool.button(ToolSupplyLine)));
    // The user's Action phase with production: the end of the phase.
    EXPECT_TRUE(visible(tool.button(ToolEndAction)));
    EXPECT_TRUE(enabled(tool.button(ToolEndAction)));
    EXPECT_FALSE(visible(tool.button(ToolEndTurn)));
    for (int id : {ToolTroopList, ToolCountryInfo, ToolConditionInfo, ToolWeaponList, ToolLandList, ToolRuleInfo})
        EXPECT_TRUE(enabled(tool.button(id))) << id;
    // Every button has its faces in the strip.
    for (int id = ToolNextTroop; id <= ToolEndTurn; ++id) {
        if (VNQCBitmapButton* b = tool.button(id)) {
            EXPECT_TRUE(hasDrawnFace(b)) << id;
        }
    }
    writeWindowShot(tool.hwnd, "tool_window");

    // A click while a command runs is ignored.
    game().setCommandRunning(true);
    clickButton(tool.button(ToolEndAction)->hwnd);
    EXPECT_EQ(countPosted(host, WMUS_END_ACTION_PHASE, 0), 0);
    EXPECT_TRUE(enabled(tool.button(ToolEndAction)));
    game().setCommandRunning(false);
    clickButton(tool.button(ToolEndAction)->hwnd);
    EXPECT_EQ(countPosted(host, WMUS_END_ACTION_PHASE, 0), 1);
    EXPECT_FALSE(enabled(tool.button(ToolEndAction)));

    // Without production the end-of-turn button ends the action phase.
    game().setRule(RuleProduction, 0);
    SendMessageA(tool.hwnd, WMUS_TOOL_PHASE_BUTTONS, 0, 0);
    EXPECT_TRUE(visible(tool.button(ToolEndTurn)));
    EXPECT_TRUE(enabled(tool.button(ToolEndTurn)));
    EXPECT_FALSE(visible(tool.button(ToolEndAction)));
    host.received.clear();
    clickButton(tool.button(ToolEndTurn)->hwnd);
    EXPECT_EQ(countPosted(host, WMUS_END_ACTION_PHASE, 0), 1);
    EXPECT_EQ(countPosted(host, WMUS_END_TURN, 0), 0);

    // A real click on "next troop" counts; a command id alone does not.
    host.received.clear();
    SendMessageA(tool.hwnd, WM_COMMAND, ToolNextTroop, 0);
    EXPECT_EQ(countPosted(host, WMUS_TOOLREQ_NEXT_TROOP, 0), 0);
    clickButton(tool.button(ToolNextTroop)->hwnd);
    EXPECT_EQ(countPosted(host, WMUS_TOOLREQ_NEXT_TROOP, 0), 1);
    // A window button posts its request and flips its own latch.
    const bool before = tool.button(ToolTroopList)->latched();
    clickButton(tool.button(ToolTroopList)->hwnd);
    EXPECT_EQ(countPosted(host, WMUS_TOOLREQ_TROOP_LIST, 0), 1);
    EXPECT_NE(tool.button(ToolTroopList)->latched(), before);
    // The size buttons post the width.
    clickButton(tool.button(ToolHex48)->hwnd);
    EXPECT_EQ(countPosted(host, WMUS_TOOLREQ_HEX_WIDTH, 48), 1);
    // Closing asks the main window; dragging works by any point.
    PostMessageA(tool.hwnd, WM_CLOSE, 0, 0);
    pumpFor(30);
    EXPECT_EQ(countPosted(host, WMUS_CLOSE_TOOLWINDOW, 0), 1);
    EXPECT_EQ(SendMessageA(tool.hwnd, WM_NCHITTEST, 0, 0), HTCAPTION);

    game().setRule(RuleSupplyLines, 1);
    VNQCToolWindow& withLines = make<VNQCToolWindow>(&slots);
    EXPECT_TRUE(visible(withLines.button(ToolSupplyLine)));
    game().setRule(RuleSupplyLines, 0);
}

TEST_F(PaletteGameTest, TheAutoMovePaletteStepsThroughARouteAndRunsPendingMoves)
{
    startGame();
    ASSERT_TRUE(started);
    int troop = -1;
    for (int i = 0; i < game().troopCount(0) && troop < 0; ++i)
        if (VNQCGame::isTroopPresent(game().troop(0, i)) && game().canTroopAct(0, i, false)) troop = i;
    ASSERT_GE(troop, 0);
    const TroopRecord saved = game().troop(0, troop);
    game().troop(0, troop).autoMove = 0;

    VNQCAutoMoveSetWindow& palette = make<VNQCAutoMoveSetWindow>();
    RECT client{};
    GetClientRect(palette.hwnd, &client);
    EXPECT_EQ(client.right, 296);
    EXPECT_EQ(client.bottom, 100);
    char caption[64] = {};
    GetWindowTextA(palette.hwnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "オート移動");
    EXPECT_TRUE(enabled(palette.button(AutoMoveBegin)));
    EXPECT_FALSE(enabled(palette.button(AutoMoveRun)));  // nothing pending
    // An empty group: a black name line and the count 0.
    EXPECT_EQ(palette.shownCount(), 0);
    EXPECT_EQ(palette.shownName(), "");
    ASSERT_TRUE(palette.picture());
    for (int id : {AutoMoveBegin, AutoMoveDestination, AutoMoveStore, AutoMoveRun, AutoMoveEnd})
        EXPECT_TRUE(hasDrawnFace(palette.button(id))) << id;

    // Begin: route setting on, the first step latched; the destination
    // waits for a troop in the group.
    SendMessageA(palette.hwnd, WM_COMMAND, AutoMoveBegin, 0);
    pumpFor(30);
    EXPECT_EQ(countPosted(host, WMUS_AUTOMOVE_BEGIN_ROUTE, 0), 1);
    session->beginRouteSetting();
    SendMessageA(palette.hwnd, WMUS_AUTOMOVE_REFRESH, 0, 0);
    EXPECT_TRUE(palette.button(AutoMoveBegin)->latched());
    EXPECT_FALSE(enabled(palette.button(AutoMoveBegin)));
    EXPECT_FALSE(enabled(palette.button(AutoMoveDestination)));
    EXPECT_FALSE(enabled(palette.button(AutoMoveStore)));
    EXPECT_TRUE(enabled(palette.button(AutoMoveEnd)));
    EXPECT_FALSE(enabled(palette.button(AutoMoveRun)));  // not while a route is set

    session->addTroopToGroup(0, troop);
    SendMessageA(palette.hwnd, WMUS_AUTOMOVE_GROUP_CHANGED, 0, 0);
    EXPECT_TRUE(enabled(palette.button(AutoMoveDestination)));
    EXPECT_EQ(palette.shownCount(), 1);
    EXPECT_EQ(palette.shownName(), std::string(game().troop(0, troop).name));
    writeWindowShot(palette.hwnd, "automove_palette");

    // The destination is being chosen: only the store step is open.
    session->pauseRouteInput();
    SendMessageA(palette.hwnd, WMUS_AUTOMOVE_REFRESH, 0, 0);
    EXPECT_TRUE(enabled(palette.button(AutoMoveStore)));
    EXPECT_FALSE(enabled(palette.button(AutoMoveDestination)));
    EXPECT_TRUE(palette.button(AutoMoveDestination)->latched());
    EXPECT_FALSE(enabled(palette.button(AutoMoveBegin)));
    SendMessageA(palette.hwnd, WM_COMMAND, AutoMoveStore, 0);
    pumpFor(30);
    SendMessageA(palette.hwnd, WM_COMMAND, AutoMoveEnd, 0);
    pumpFor(30);
    EXPECT_EQ(countPosted(host, WMUS_AUTOMOVE_FINISH_ROUTE, 0), 1);
    EXPECT_EQ(countPosted(host, WMUS_AUTOMOVE_END_ROUTE, 0), 1);
    session->clearTroopGroup();

    // A troop with an order: the run button opens, and shuts after a click
    // until the next refresh finds pending moves again.
    game().troop(0, troop).autoMove = 1;
    ASSERT_TRUE(game().hasAutoMoveTroopPending());
    SendMessageA(palette.hwnd, WMUS_AUTOMOVE_REFRESH, 0, 0);
    EXPECT_TRUE(enabled(palette.button(AutoMoveRun)));
    EXPECT_EQ(palette.shownCount(), 0);
    SendMessageA(palette.hwnd, WM_COMMAND, AutoMoveRun, 0);
    pumpFor(30);
    EXPECT_EQ(countPosted(host, WMUS_AUTOMOVE_RUN, 0), 1);
    EXPECT_FALSE(enabled(palette.button(AutoMoveRun)));
    SendMessageA(palette.hwnd, WMUS_AUTOMOVE_REFRESH, 0, 0);
    EXPECT_TRUE(enabled(palette.button(AutoMoveRun)));
    // The production phase shuts every step.
    SendMessageA(palette.hwnd, WMUS_AUTOMOVE_PRODUCTION_PHASE, 0, 0);
    for (int id : {AutoMoveBegin, AutoMoveDestination, AutoMoveStore, AutoMoveRun, AutoMoveEnd})
        EXPECT_FALSE(enabled(palette.button(id))) << id;
    PostMessageA(palette.hwnd, WM_CLOSE, 0, 0);
    pumpFor(30);
    EXPECT_EQ(countPosted(host, WMUS_AUTOMOVE_TOGGLE, 0), 1);
    game().troop(0, troop) = saved;
}
