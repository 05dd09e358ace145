// The main window's wiring of a running game: the refill and supply
// questions of the rules' thread answered by the real dialogs, the tool
// window ending the phase and the turn, and the auto-move palette driving
// the automatic moves through the game's command session.
#include "framework/app.h"
#include "framework/directdraw.h"
#include "game/data/fillrequest.h"
#include "game/data/gameoptions.h"
#include "game/data/rulenumbers.h"
#include "game/data/supplyrequest.h"
#include "game/editors/mergesplitdialogs.h"
#include "game/editors/armamentdialog.h"
#include "game/editors/buildingpopups.h"
#include "game/editors/deploydialog.h"
#include "game/editors/productiondialog.h"
#include "game/editors/ruleinfowindow.h"
#include "game/mapview/mapwindow.h"
#include "game/infowin/automovewindow.h"
#include "game/shell/childwindows.h"
#include "game/infowin/situationwindow.h"
#include "game/infowin/senkawindow.h"
#include "game/infowin/countryinfowindow.h"
#include "game/infowin/destroyedlistwindow.h"
#include "game/infowin/historywindow.h"
#include "game/infowin/trooplistwindow.h"
#include "game/infowin/victorywindow.h"
#include "game/infowin/thinkprogresswindow.h"
#include "game/infowin/weaponinfowindow.h"
#include "game/infowin/weaponlistwindow.h"
#include "game/infowin/landlistwindow.h"
#include "game/infowin/landtables.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/strategypanel.h"
#include "game/infowin/toolwindow.h"
#include "game/rules/commandsession.h"
#include "game/rules/refill.h"
#include "game/rules/battleodds.h"
#include "game/shell/battleconfirmation.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/environmentdialog.h"
#include "game/shell/gamecommands.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "game/shell/setupsteps.h"
#include "game/editors/mapsettingsdialog.h"
#include "game/shell/gamefiledialog.h"
#include "game/shell/smalldialogs.h"
#include "game/mapview/mapunitchooser.h"
#include "framework/settings.h"
#include "game/data/settingkeys.h"
#include "game/shell/windowservices.h"
#include "tests/shell/testgame.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowshot.h"
#include "tools/mapwriter/mapsource.h"
#include "tools/mapwriter/scenariobuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

void dropQuit()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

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

// A 12 x 10 field of plains: the user's country 0 in the west with two
// tanks, the computer's country 1 in the east with one.
class GameWindows : public testing::Test {
protected:
    void SetUp() override
    {
        VNQCMapSource source(h.game().masterData());
        std::string text = reinterpret_cast<const char*>(
            u8"size 12 10\nturns 20\ncountry 0 青の国 user funds=100000\ncountry 1 赤の国 comp funds=1000\n"
            u8"legend . 平地\nterrain\n");
        for (int r = 0; r < 10; ++r) text += "............\n";
        text += "territory\n";
        for (int r = 0; r < 10; ++r) text += "111111222222\n";
        text += "troop 0 302 1 2\ntroop 0 302 1 5\ntroop 1 302 10 5\n";
        source.parse(text);
        ASSERT_TRUE(h.loadMapImage(source.build().image()));
        h.setControl(0, ControlUser);
        h.setControl(1, ControlComputer);
        // The game's session with the real windows' notices and questions.
        session = h.game().commandSession();
        ASSERT_TRUE(session);
        session->setCommandWindows(std::make_shared<VNQCShellCommandWindows>());
        installPaletteMakers();
        main = new VNQCMainWindow();
        theApp.mainWindow = main;
        ASSERT_TRUE(main->createWindow());
        window = main->hwnd;
    }
    void TearDown() override
    {
        h.close();
        if (window && IsWindow(window)) DestroyWindow(window);
        theApp.mainWindow = nullptr;
        VNQCToolWindowSlots::setMaker(SlotToolWindow, nullptr);
        VNQCToolWindowSlots::setMaker(SlotAutoMove, nullptr);
        dropQuit();
    }
    VNQCGame& game() { return h.game(); }

    ScopedProgramDataFolder data;
    GameHarness h;
    VNQCCommandSession* session = nullptr;
    VNQCMainWindow* main = nullptr;
    HWND window = nullptr;
};

// The unit chooser runs modally: the timer closes it from inside its own
// loop with the chooser's close message, once it is shown.
VNQCUnitChooserPopup* closingChooser = nullptr;
bool chooserCloseSent = false;
void CALLBACK closeTheChooser(HWND, UINT, UINT_PTR, DWORD)
{
    VNQCUnitChooserPopup* popup = closingChooser;
    if (!popup || chooserCloseSent || !popup->hwnd || !IsWindowVisible(popup->hwnd)) return;
    chooserCloseSent = true;
    PostMessageA(popup->hwnd, kChooserClose, 0, 0);
}

// The cargo chooser: once the outer chooser shows, the timer asks it for
// the cargo of its first row; once the nested chooser of the cargo shows,
// it closes that one, then the outer one. A cargo chooser that has not come
// up within the deadline ends the outer one all the same (step 4).
VNQCUnitChooserPopup* cargoOuter = nullptr;
int cargoStep = 0;
bool cargoNestedShown = false;
DWORD cargoAsked = 0;
constexpr DWORD kCargoDeadlineMs = 15000;
void CALLBACK openTheCargo(HWND, UINT, UINT_PTR, DWORD)
{
    VNQCUnitChooserPopup* outer = cargoOuter;
    if (!outer || !outer->hwnd || !IsWindowVisible(outer->hwnd)) return;
    VNQCUnitChooserPopup* inner = VNQCUnitChooserPopup::innermost();
    if (cargoStep == 1 && inner == outer && GetTickCount() - cargoAsked > kCargoDeadlineMs) {
        cargoStep = 4;
        PostMessageA(outer->hwnd, kChooserClose, 0, 0);
        return;
    }
    if (cargoStep == 0) {
        cargoStep = 1;
        cargoAsked = GetTickCount();
        PostMessageA(outer->hwnd, kChooserOpenCargo, 0,
                     reinterpret_cast<LPARAM>(GetDlgItem(outer->hwnd, ChooserId::FirstState)));
    } else if (cargoStep == 1 && inner && inner != outer && inner->hwnd && IsWindowVisible(inner->hwnd)) {
        cargoStep = 2;
        cargoNestedShown = true;
        PostMessageA(inner->hwnd, kChooserClose, 0, 0);
    } else if (cargoStep == 2 && inner == outer) {
        cargoStep = 3;
        PostMessageA(outer->hwnd, kChooserClose, 0, 0);
    }
}

}  // namespace

TEST_F(GameWindows, TheRefillAndSupplyQuestionsOfTheRulesThreadAreAnsweredByTheRealDialogs)
{
    installEconomyQuestions(game(), shellWindowServices());
    game().options().set(OptAskSupply, 1);
    TroopRecord& tank = game().troop(0, 0);
    const UnitTypeRecord& type = *game().masterData().unitType(tank.unitTypeId);
    const int formation = tank.formationSize(type);
    ASSERT_GE(formation, 3);
    const int full = tank.strengths[0];
    ASSERT_GT(full, 2);
    // One member lost, one damaged.
    tank.strengths[formation - 1] = 0;
    tank.strengths[0] = static_cast<uint8_t>(full - 2);
    const int members = tank.memberCount();
    const uint32_t funds = game().country(0).funds;

    // The refill: the user takes the members only.
    std::atomic<bool> done{false};
    DialogScript refill("補充", {[&](HWND d) {
                                    writeWindowShot(d, "refill_dialog_in_game");
                                    clickDialogItem(d, 1003);
                                },
                                [&](HWND d) { clickDialogItem(d, 1000); }});
    std::thread rules([&] {
        game().fillTroop(0, 0, true, true, false);
        done = true;
    });
    const bool answered = pumpUntil([&] { return done.load(); }, 15000);
    rules.join();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(refill.finished());
    EXPECT_EQ(tank.memberCount(), members + 1);
    EXPECT_EQ(tank.strengths[0], full - 2);  // not repaired
    EXPECT_LT(game().country(0).funds, funds);

    // The supply question outside the user's Action phase: fuel only.
    game().progress().phase = PhaseSupply;
    VNQCSupplyRequest request;
    request.list = 0;
    request.index = 0;
    request.fuel = {1, 30, 1, 0};
    request.normal = {1, 40, 1, 0};
    done = false;
    DialogScript supply("補給", {[&](HWND d) {
                                    writeWindowShot(d, "supply_dialog_in_game");
                                    clickDialogItem(d, 1005);
                                },
                                [&](HWND d) { clickDialogItem(d, 1000); }});
    std::thread asker([&] {
        game().askSupply(request);
        done = true;
    });
    const bool supplied = pumpUntil([&] { return done.load(); }, 15000);
    asker.join();
    ASSERT_TRUE(supplied);
    EXPECT_TRUE(supply.finished());
    EXPECT_EQ(request.fuel.chosen, 1);
    EXPECT_EQ(request.normal.chosen, 0);

    // A question whose wait is gone (the record with it) is not shown.
    ktCEvent gone(0);
    PostMessageA(window, WMUS_REFILL_QUESTION, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(&gone));
    pumpFor(200);
    EXPECT_FALSE(FindWindowA("#32770", "補充"));
}

TEST_F(GameWindows, TheToolWindowEndsThePhaseAndTheTurnOfTheRealGame)
{
    game().setRule(RuleProduction, 1);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    MessageBoxInterceptor boxes(IDYES);
    PostMessageA(window, WMUS_OPEN_TOOLWINDOW, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return main->toolWindows().isOpen(SlotToolWindow); }));
    auto* tool = dynamic_cast<VNQCToolWindow*>(main->toolWindows().window(SlotToolWindow));
    ASSERT_TRUE(tool);
    ASSERT_TRUE(IsWindowVisible(tool->button(ToolEndAction)->hwnd));
    ASSERT_TRUE(IsWindowEnabled(tool->button(ToolEndAction)->hwnd));
    // The strip's faces are plain: each button carries its name.
    EXPECT_EQ(tool->button(ToolEndAction)->caption(), "行動フェイズ終了");
    EXPECT_EQ(tool->button(ToolEndTurn)->caption(), "ターン終了");
    EXPECT_EQ(tool->button(ToolHex32)->caption(), "32");
    writeWindowShot(window, "main_window_with_tool_window");
    clickButton(tool->button(ToolEndAction)->hwnd);
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseProduct));
    // The phase notice comes through the game's windows; here the test
    // passes it on.
    SendMessageA(tool->hwnd, WMUS_TOOL_PHASE_BUTTONS, 0, 0);
    EXPECT_FALSE(IsWindowVisible(tool->button(ToolEndAction)->hwnd));
    ASSERT_TRUE(IsWindowVisible(tool->button(ToolEndTurn)->hwnd));
    ASSERT_TRUE(IsWindowEnabled(tool->button(ToolEndTurn)->hwnd));
    writeWindowShot(tool->hwnd, "tool_window_production_phase");
    clickButton(tool->button(ToolEndTurn)->hwnd);
    // The computer's turn follows, then the user's second turn (a loaded
    // machine takes the computer's turn well past its usual seconds).
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction, 60000));
    EXPECT_EQ(h.progress().turn, 2);
}

// The next-troop command walks the user's troops that can act, in turn:
// the map selects the troop and the panel shows it and its hex. Each
// turn the walk begins again with the first troop.
TEST_F(GameWindows, TheNextTroopCommandShowsEachTroopInTurnAndBeginsAgainEachTurn)
{
    game().setRule(RuleProduction, 0);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    VNQCInfoPanelWindow* panel = main->infoPanel();
    VNQCMapWindow* map = main->mapWindow();
    ASSERT_TRUE(panel && map);
    auto next = [&](int expected) {
        SCOPED_TRACE(expected);
        SendMessageA(window, WM_COMMAND, ID_NEXT_TROOP, 0);
        const TroopRecord& t = game().troop(0, expected);
        ASSERT_TRUE(pumpUntil([&] { return panel->shownTroop() == expected && panel->shownRow() == t.row; }))
            << "the panel shows troop " << panel->shownTroop();
        EXPECT_EQ(panel->shownList(), 0);
        EXPECT_EQ(panel->shownColumn(), t.col);
        EXPECT_EQ(map->selectedList(), 0);
        EXPECT_EQ(map->selectedIndex(), expected);
    };
    next(0);
    next(1);
    next(0);
    next(1);
    h.endActionPhase();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction, 60000));
    ASSERT_EQ(h.progress().turn, 2);
    next(0);
}

TEST_F(GameWindows, TheAutoMovePaletteSetsUpARouteAndRunsTheMoves)
{
    game().setRule(RuleProduction, 0);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    PostMessageA(window, WMUS_OPEN_TOOLWINDOW, 0, 0);
    PostMessageA(window, WMUS_AUTOMOVE_TOGGLE, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return main->toolWindows().isOpen(SlotAutoMove); }));
    auto* palette = dynamic_cast<VNQCAutoMoveSetWindow*>(main->toolWindows().window(SlotAutoMove));
    ASSERT_TRUE(palette);
    auto* tool = dynamic_cast<VNQCToolWindow*>(main->toolWindows().window(SlotToolWindow));
    ASSERT_TRUE(tool);

    // Begin: the main window starts the route setting and shuts the phase
    // buttons meanwhile.
    clickButton(palette->button(AutoMoveBegin)->hwnd);
    ASSERT_TRUE(pumpUntil([&] { return game().isRouteSettingRunning(); }));
    // The palette and the tool window follow on their own messages.
    EXPECT_TRUE(pumpUntil([&] {
        return palette->button(AutoMoveBegin)->latched() && IsWindowEnabled(palette->button(AutoMoveEnd)->hwnd) &&
               !IsWindowEnabled(tool->button(ToolEndTurn)->hwnd);
    }));
    EXPECT_TRUE(palette->button(AutoMoveBegin)->latched());
    EXPECT_TRUE(IsWindowEnabled(palette->button(AutoMoveEnd)->hwnd));
    EXPECT_FALSE(IsWindowEnabled(tool->button(ToolEndTurn)->hwnd));
    // The map adds a troop to the group: the palette shows it.
    session->addTroopToGroup(0, 0);
    ASSERT_TRUE(pumpUntil([&] { return palette->shownCount() == 1; }));
    EXPECT_EQ(palette->shownName(), std::string(game().troop(0, 0).name));
    EXPECT_TRUE(IsWindowEnabled(palette->button(AutoMoveDestination)->hwnd));
    writeWindowShot(palette->hwnd, "automove_palette_in_game");
    // The destination step.
    clickButton(palette->button(AutoMoveDestination)->hwnd);
    ASSERT_TRUE(pumpUntil([&] { return session->isRouteInputOff(); }));
    EXPECT_TRUE(pumpUntil([&] { return IsWindowEnabled(palette->button(AutoMoveStore)->hwnd) != FALSE; }));
    // The map stores the route for the group: the destination three hexes east.
    session->beginMoveCommand(0, 0, true);
    session->addRouteWaypoint(4, 2);
    session->storeRouteForGroup(false, 0, 0);
    session->endTroopCommand(0);
    EXPECT_EQ(game().troop(0, 0).autoMove, 1);
    // End: the group is emptied, the phase buttons come back.
    clickButton(palette->button(AutoMoveEnd)->hwnd);
    ASSERT_TRUE(pumpUntil([&] { return !game().isRouteSettingRunning(); }));
    EXPECT_TRUE(pumpUntil([&] { return session->groupSize() == 0 && IsWindowEnabled(tool->button(ToolEndTurn)->hwnd); }));
    EXPECT_EQ(session->groupSize(), 0);
    EXPECT_TRUE(IsWindowEnabled(tool->button(ToolEndTurn)->hwnd));

    // Run: the troop walks its route.
    ASSERT_TRUE(game().hasAutoMoveTroopPending());
    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(palette->button(AutoMoveRun)->hwnd) != FALSE; }));
    const int startCol = game().troop(0, 0).col;
    clickButton(palette->button(AutoMoveRun)->hwnd);
    // The move is played hex by hex on the phase thread: a loaded machine
    // takes seconds.
    ASSERT_TRUE(pumpUntil([&] { return game().troop(0, 0).col != startCol; }, 20000));
    EXPECT_GT(game().troop(0, 0).col, startCol);
    EXPECT_FALSE(game().hasAutoMoveTroopPending());
    EXPECT_TRUE(pumpUntil([&] { return !IsWindowEnabled(palette->button(AutoMoveRun)->hwnd); }));
    // Toggling closes the palette.
    PostMessageA(window, WMUS_AUTOMOVE_TOGGLE, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return !main->toolWindows().isOpen(SlotAutoMove); }));
}

TEST_F(GameWindows, TheBattleConfirmationShowsTheRulesOddsForEveryWeaponChosen)
{
    // The user's tank attacks the enemy tank from the next hex (the pair
    // only places them side by side).
    BattlePair pair;
    setBattleAttacker(game(), pair, 0, 0);
    setBattleDefender(game(), pair, 1, 0);
    pair.side[1].col = pair.side[0].col + 1;
    pair.side[1].row = pair.side[0].row;
    chooseWeapons(game(), pair);
    ASSERT_GE(pair.side[0].weaponSlot, 0);
    const BattlePair before = pair;

    // The source recomputes exactly what the rules compute for a slot.
    VNQCBattleOddsSource source = rulesBattleOddsSource(game(), pair);
    const UnitTypeRecord& type = *game().masterData().unitType(game().troop(0, 0).unitTypeId);
    int slotsTried = 0;
    for (int slot = 0; slot < 5; ++slot) {
        if (!type.hasWeapon(slot)) continue;
        ++slotsTried;
        VNQCBattleOdds in = battleOddsOfPair(game(), pair);
        in.side[0].slot = slot;
        const VNQCBattleOdds out = source(in);
        BattlePair copy = pair;
        copy.side[0].weaponSlot = static_cast<int16_t>(slot);
        computeOdds(game(), copy);
        EXPECT_EQ(out.side[0].hitChance, copy.side[0].hitChance) << slot;
        EXPECT_EQ(out.side[0].damagePerHit, copy.side[0].damage) << slot;
        EXPECT_EQ(out.side[0].shots, copy.side[0].shots) << slot;
        EXPECT_EQ(out.side[1].evasion, copy.side[1].evasion) << slot;
        EXPECT_EQ(out.side[0].finalHitChance,
                  copy.side[0].hitChance > 0 ? finalHitChance(game(), copy.side[0].hitChance, copy.side[1].evasion,
                                                              copy.side[0].experienceHitBonus, 0)
                                             : 0)
            << slot;
    }
    EXPECT_GT(slotsTried, 0);
    EXPECT_EQ(pair.side[0].weaponSlot, before.side[0].weaponSlot);  // the pair itself untouched

    // The dialog over the real main window: go ahead keeps the weapon.
    DialogScript go("戦闘確認", {[&](HWND d) {
                                   writeWindowShot(d, "battle_confirmation_in_game");
                                   clickDialogItem(d, 1000);
                               }});
    EXPECT_EQ(confirmBattle(main, game(), pair, 0, VNQCBattleConfirmDialog::ModeAttack), 1);
    EXPECT_TRUE(go.finished());
    EXPECT_EQ(pair.side[0].weaponSlot, before.side[0].weaponSlot);
    DialogScript stop("戦闘確認", {[&](HWND d) { clickDialogItem(d, 1001); }});
    EXPECT_EQ(confirmBattle(main, game(), pair, 0, VNQCBattleConfirmDialog::ModeAttack), 0);
    EXPECT_TRUE(stop.finished());
}

TEST_F(GameWindows, TheIncomeReportIsTheIncomeDialogAndEndsThePhasesWait)
{
    game().setReportedIncome(1234);
    std::string shown;
    DialogScript income("収入", {[&](HWND d) {
                                   RECT client{};
                                   GetClientRect(d, &client);
                                   shown = std::to_string(client.right) + "x" + std::to_string(client.bottom);
                                   writeWindowShot(d, "income_dialog_in_game");
                                   clickDialogItem(d, 1000);
                               }});
    std::atomic<bool> done{false};
    std::optional<int> answer;
    std::thread phase([&] {
        answer = game().waitForWindow(VNQCGame::WaitPhaseEnd,
                                      [&](ktCEvent&) { PostMessageA(window, WMUS_INCOME_REPORT, 0, 0); });
        done = true;
    });
    const bool ended = pumpUntil([&] { return done.load(); }, 15000);
    phase.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(income.finished());
    EXPECT_TRUE(answer.has_value());
    // The dialog sized itself on the shared empty template.
    EXPECT_EQ(shown, "264x168");
}

TEST_F(GameWindows, TheTroopListPauseOfADialogOnAnotherThreadReachesTheTroopList)
{
    TestHostWindow list;
    main->toolWindows().place(SlotTroopList, &list);
    // The battle confirmation on the phase thread posts its pause.
    std::thread other([&] { VNQCTroopListPause pause(window, {}); });
    other.join();
    PostMessageA(window, WMUS_ENABLE_TROOPLIST, 0, 0);
    pumpFor(50);
    EXPECT_FALSE(IsWindowEnabled(list.hwnd));
    PostMessageA(window, WMUS_ENABLE_TROOPLIST, 1, 0);
    pumpFor(50);
    EXPECT_TRUE(IsWindowEnabled(list.hwnd));
    main->toolWindows().place(SlotTroopList, nullptr);
}

// The rules' notices reach the information windows that are open: each
// call posts its message, with its country, to the window of its slot, and
// to no other.
TEST_F(GameWindows, TheRulesNoticesReachTheOpenInformationWindows)
{
    struct Case {
        const char* what;
        std::function<void(VNQCWindowServices&)> call;
        std::vector<ToolWindowSlot> slots;
        UINT message;
        int country;  // -1: the wParam is not looked at
    };
    const Case cases[] = {
        {"history", [](VNQCWindowServices& w) { w.notifyHistoryChanged(); }, {SlotHistory}, WMUS_INFO_REFRESH, -1},
        {"battle results", [](VNQCWindowServices& w) { w.notifyResultTableChanged(); }, {SlotSenkaInfo},
         WMUS_INFO_REFRESH, -1},
        {"situation", [](VNQCWindowServices& w) { w.notifyConditionTableChanged(); },
         {SlotConditionInfo, SlotWinInfo}, WMUS_INFO_REFRESH, -1},
        {"country", [](VNQCWindowServices& w) { w.notifyCountryInfoChanged(); }, {SlotCountryInfo}, WMUS_INFO_REFRESH,
         -1},
        {"troop lists", [](VNQCWindowServices& w) { w.selectCountryInTroopLists(2); },
         {SlotTroopList, SlotDestroyTroopList}, WMUS_TROOPLIST_SHOW_COUNTRY, 2},
        // The history window's export button follows the phase.
        {"phase change", [](VNQCWindowServices& w) { w.notifyPhaseChanged(); }, {SlotHistory}, VNQCHistoryWindow::kPhaseChanged, -1},
    };
    const ToolWindowSlot watched[] = {SlotHistory, SlotSenkaInfo, SlotConditionInfo, SlotCountryInfo, SlotTroopList,
                                      SlotDestroyTroopList, SlotWinInfo};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In place, not on the window heap: a window made there deletes
        // itself when destroyed.
        std::optional<TestHostWindow> windows[std::size(watched)];
        for (size_t i = 0; i < std::size(watched); ++i) {
            windows[i].emplace();
            main->toolWindows().place(watched[i], &*windows[i]);
        }
        c.call(shellWindowServices());
        pumpFor(50);
        for (size_t i = 0; i < std::size(watched); ++i) {
            const bool addressed = std::find(c.slots.begin(), c.slots.end(), watched[i]) != c.slots.end();
            int seen = 0;
            for (const TestHostWindow::Posted& p : windows[i]->received) {
                if (p.message != c.message) continue;
                ++seen;
                if (c.country >= 0) { EXPECT_EQ(static_cast<int>(p.wParam), c.country); }
            }
            EXPECT_EQ(seen, addressed ? 1 : 0) << "slot " << watched[i];
        }
        for (ToolWindowSlot slot : watched) main->toolWindows().place(slot, nullptr);
    }
    // No country: the lists read -1 from the message.
    TestHostWindow troops, destroyed;
    main->toolWindows().place(SlotTroopList, &troops);
    main->toolWindows().place(SlotDestroyTroopList, &destroyed);
    shellWindowServices().selectCountryInTroopLists(-1);
    pumpFor(50);
    for (TestHostWindow* list : {&troops, &destroyed}) {
        ASSERT_EQ(list->received.size(), 1u);
        EXPECT_EQ(static_cast<int8_t>(list->received[0].wParam & 0xFF), -1);
        EXPECT_EQ(static_cast<int>(list->received[0].wParam), -1);
    }
    main->toolWindows().place(SlotTroopList, nullptr);
    main->toolWindows().place(SlotDestroyTroopList, nullptr);
}

// The information panel's layer and area buttons post their requests to
// the main window, which turns the layer or the side on or off on the map
// (and off again), and the other layers stay as they were.
TEST_F(GameWindows, ThePanelsLayerButtonsChangeTheMapsLayers)
{
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    struct Case {
        const char* what;
        UINT message;
        int bit;
        std::function<uint8_t&()> mask;
    };
    const Case cases[] = {
        {"unit layer, ground", WMUS_REQ_UNIT_LAYER, 3, [&]() -> uint8_t& { return game().unitLayerMask(); }},
        {"unit layer, very high", WMUS_REQ_UNIT_LAYER, 0, [&]() -> uint8_t& { return game().unitLayerMask(); }},
        {"scouting layer, sea", WMUS_REQ_SCOUT_LAYER, 4, [&]() -> uint8_t& { return game().scoutingLayerMask(); }},
        {"ECM area, enemy", WMUS_REQ_ECM_AREA, 2, [&]() -> uint8_t& { return game().ecmAreaMask(); }},
        {"interception area, own", WMUS_REQ_INTERCEPT_AREA, 0,
         [&]() -> uint8_t& { return game().interceptionAreaMask(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint8_t before = c.mask();
        const uint8_t toggled = static_cast<uint8_t>(before ^ (1u << c.bit));
        PostMessageA(window, c.message, static_cast<WPARAM>(c.bit), 0);
        EXPECT_TRUE(pumpUntil([&] { return c.mask() == toggled; }, 5000)) << int(c.mask()) << " from " << int(before);
        PostMessageA(window, c.message, static_cast<WPARAM>(c.bit), 0);
        EXPECT_TRUE(pumpUntil([&] { return c.mask() == before; }, 5000)) << int(c.mask()) << " from " << int(before);
    }
    // A layer beyond the six changes nothing.
    const uint8_t units = game().unitLayerMask();
    PostMessageA(window, WMUS_REQ_UNIT_LAYER, 6, 0);
    pumpFor(100);
    EXPECT_EQ(game().unitLayerMask(), units);
}

// The wheel over the main window gives the map the keyboard focus; a
// change of the screen's size makes the map's display again for that size.
TEST_F(GameWindows, TheWheelFocusesTheMapAndADisplayChangeRebuildsItsDisplay)
{
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    VNQCMapWindow* map = main->mapWindow();
    ASSERT_NE(map, nullptr);
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
    ASSERT_NE(GetFocus(), map->hwnd);
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(10, 10));
    EXPECT_EQ(GetFocus(), map->hwnd);
    SetFocus(window);
    if (const UINT wheel = main->wheelMessage()) {
        SendMessageA(window, wheel, 120, 0);
        EXPECT_EQ(GetFocus(), map->hwnd) << "the registered wheel message as well";
    }

    // A larger screen: the display is made for its size.
    const int width = GetSystemMetrics(SM_CXSCREEN) + 64, height = GetSystemMetrics(SM_CYSCREEN) + 32;
    ASSERT_NE(map->display(), nullptr);
    ASSERT_NE(map->display()->getScreenSize(0).cx, width);
    SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
    ASSERT_NE(map->display(), nullptr);
    EXPECT_EQ(map->display()->getScreenSize(0).cx, width);
    EXPECT_EQ(map->display()->getScreenSize(0).cy, height);
}

// A change of the supply-line setting in the environment settings shows
// the supply lines at once and the tool window's button follows; the
// labels' notice goes with the redraw. A setting left as it was tells the
// tool window nothing.
TEST_F(GameWindows, TheSupplyLineSettingReachesTheMapAndTheToolWindow)
{
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    TestHostWindow tool;
    main->toolWindows().place(SlotToolWindow, &tool);
    const auto flips = [&] {
        int n = 0;
        for (const TestHostWindow::Posted& p : tool.received) n += p.message == WMUS_TOOL_FLIP_SUPPLY_LINE;
        return n;
    };
    const auto labels = [&] {
        int n = 0;
        for (const TestHostWindow::Posted& p : tool.received) n += p.message == WMUS_TOOL_LABELS;
        return n;
    };
    game().options().set(OptSupplyLine, 0);
    game().supplyLineFlag() = 0;
    struct Step {
        bool click;
        uint8_t flag;
        int flips;
    };
    for (const Step& step : {Step{true, 1, 1}, Step{false, 1, 0}, Step{true, 0, 1}}) {
        SCOPED_TRACE(step.click ? "changed" : "as it was");
        tool.received.clear();
        DialogScript script("環境設定", {[&](HWND d) {
            if (step.click) SendMessageA(GetDlgItem(d, VNQCEnvironmentDialog::ItemSupplyLine), BM_CLICK, 0, 0);
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(VNQCEnvironmentDialog::ItemConfirm, BN_CLICKED), 0);
        }});
        runEnvironmentSettings(main);
        EXPECT_TRUE(script.finished());
        pumpFor(50);
        EXPECT_EQ(game().supplyLineFlag(), step.flag);
        EXPECT_EQ(flips(), step.flips);
        EXPECT_EQ(labels(), step.flips) << "the labels' notice with the redraw";
    }
    main->toolWindows().place(SlotToolWindow, nullptr);
}

// The information panel's side in the environment settings: the panel
// moves to the left edge of the main window's client area and back to the
// right, and the map fills the rest beside it, without a restart.
TEST_F(GameWindows, ThePanelsSideSettingMovesThePanelAndTheMap)
{
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    game().options().set(OptFixedInfoPanel, 1);
    game().options().set(OptLeftInfoPanel, 0);
    ShowWindow(window, SW_SHOW);
    main->showPanels();
    VNQCInfoPanelWindow* panel = main->infoPanel();
    VNQCMapWindow* map = main->mapWindow();
    ASSERT_TRUE(panel && map);
    SendMessageA(panel->hwnd, WMUS_PANEL_RELAYOUT, 0, 0);
    SendMessageA(map->hwnd, WMUS_NOTIFY_RELAYOUT, 0, 0);
    pumpFor(100);
    // Where a child stands in the main window's client area.
    const auto placeOf = [&](HWND child) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(placeOf(panel->hwnd).right, client.right) << "the panel starts on the right";
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "to the left" : "back to the right");
        DialogScript script("環境設定", {[&](HWND d) {
            const int item = left ? VNQCEnvironmentDialog::ItemPanelLeft : VNQCEnvironmentDialog::ItemPanelRight;
            SendMessageA(GetDlgItem(d, item), BM_CLICK, 0, 0);
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(VNQCEnvironmentDialog::ItemConfirm, BN_CLICKED), 0);
        }});
        runEnvironmentSettings(main);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(game().options().flag(OptLeftInfoPanel), left);
        const auto placed = [&] {
            const RECT p = placeOf(panel->hwnd), m = placeOf(map->hwnd);
            return left ? p.left == 0 && m.left >= p.right : p.right == client.right && m.right <= p.left;
        };
        EXPECT_TRUE(pumpUntil(placed, 5000)) << "panel " << placeOf(panel->hwnd).left << "-"
                                             << placeOf(panel->hwnd).right << ", map " << placeOf(map->hwnd).left
                                             << "-" << placeOf(map->hwnd).right;
    }
}

// The main window cannot be dragged smaller than its smallest working
// size, and restoring it brings back the computer's progress window that
// went with it.
TEST_F(GameWindows, TheMainWindowKeepsItsSmallestSizeAndItsRestoreShowsTheProgressWindow)
{
    MINMAXINFO limits{};
    SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_GT(limits.ptMinTrackSize.x, GetSystemMetrics(SM_CXMINTRACK));
    EXPECT_GT(limits.ptMinTrackSize.y, GetSystemMetrics(SM_CYMINTRACK));
    ShowWindow(window, SW_SHOW);
    SetWindowPos(window, nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_GE(r.right - r.left, limits.ptMinTrackSize.x) << "a sizing to less stops at the smallest size";
    EXPECT_GE(r.bottom - r.top, limits.ptMinTrackSize.y);

    installThinkProgressWindow();
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    SendMessageA(window, WMUS_OPEN_THINKPROGRESS, 1, 0);
    ktCWindow* progress = main->toolWindows().window(SlotThinkProgress);
    ASSERT_TRUE(progress && progress->hwnd);
    ShowWindow(window, SW_MINIMIZE);
    ShowWindow(progress->hwnd, SW_HIDE);
    SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(pumpUntil([&] { return IsWindowVisible(progress->hwnd) != FALSE; }, 3000));
    EXPECT_FALSE(IsIconic(window));
    main->toolWindows().close(SlotThinkProgress);
    VNQCToolWindowSlots::setMaker(SlotThinkProgress, nullptr);
}

// The map's merge, split and armament orders open the real dialogs over
// the map and carry their answer back: OK gives the members the dialog
// settled on, a cancel gives nothing.
TEST_F(GameWindows, TheMapsMergeSplitAndArmamentOrdersOpenTheRealDialogs)
{
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    VNQCMapWindow* map = main->mapWindow();
    ASSERT_NE(map, nullptr);
    VNQCMapCommandHost& host = map->commandHost();
    const int before = game().troop(0, 0).memberCount();
    ASSERT_GE(before, 2) << "a troop of several members splits";
    TestHostWindow list;
    main->toolWindows().place(SlotTroopList, &list);
    bool listPaused = false;
    {
        int members = -1;
        DialogScript script("分散", {[&](HWND d) {
                                listPaused = !IsWindowEnabled(list.hwnd);
                                clickDialogItem(d, VNQCMergeDialog::CmdOk);
                            }});
        EXPECT_TRUE(host.runSplitDialog(0, 0, 1, 2, 2, 2, members));
        EXPECT_TRUE(script.finished());
        EXPECT_GE(members, 1);
        EXPECT_LT(members, before);
    }
    {
        int members = -1;
        DialogScript script("分散", {[](HWND d) { clickDialogItem(d, VNQCMergeDialog::CmdCancel); }});
        EXPECT_FALSE(host.runSplitDialog(0, 0, 1, 2, 2, 2, members));
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(members, -1);
    }
    {
        int members = -1;
        DialogScript script("合流", {[](HWND d) { clickDialogItem(d, VNQCMergeDialog::CmdCancel); }});
        EXPECT_FALSE(host.runMergeDialog(0, 0, 1, 1, 4, members));
        EXPECT_TRUE(script.finished()) << "the merge dialog came up";
    }
    {
        int pack = -1;
        const TroopRecord& t = game().troop(0, 0);
        DialogScript script("武装交換 - " + std::string(t.name, strnlen(t.name, sizeof t.name)), {[](HWND d) { clickDialogItem(d, VNQCArmChangeDialog::CmdCancel); }});
        EXPECT_FALSE(host.runArmChangeDialog(0, 0, pack));
        EXPECT_TRUE(script.finished()) << "the armament dialog came up";
    }
    EXPECT_EQ(game().troop(0, 0).memberCount(), before) << "the dialogs change nothing themselves";
    EXPECT_TRUE(listPaused) << "the troop list waits while the dialog is open";
    EXPECT_TRUE(pumpUntil([&] { return IsWindowEnabled(list.hwnd) != FALSE; }, 3000)) << "and is given back";
    main->toolWindows().place(SlotTroopList, nullptr);
}

// Every custom message that one window of the running program posts to
// another has a handler in its receiver: each row is a message as its
// sender posts it, handed to the real receiver, which must take it. A
// message nothing handles is a failing row.
TEST_F(GameWindows, EveryPostedMessageIsAnsweredByItsReceiver)
{
    installTroopListWindows();
    installHistoryWindows();
    installDestroyedTroopListWindow();
    installCountryInfoWindow();
    installSenkaInfoWindow();
    installSituationWindow();
    installVictoryConditionWindow();
    installThinkProgressWindow();
    installWeaponListWindow();
    installLandListWindows();
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    const ToolWindowSlot opened[] = {SlotToolWindow, SlotAutoMove, SlotTroopList, SlotDestroyTroopList, SlotHistory,
                                     SlotCountryInfo, SlotSenkaInfo, SlotConditionInfo, SlotWinInfo, SlotWeaponList,
                                     SlotLandList};
    for (ToolWindowSlot slot : opened) ASSERT_TRUE(main->toolWindows().open(slot, main)) << "slot " << slot;
    pumpFor(200);
    {
        // A list's option button shows its option window or hides it.
        const std::pair<UINT, ToolWindowSlot> toggles[] = {{WMUS_TOGGLE_HISTORYOPTION, SlotHistoryOption},
                                                           {WMUS_TOGGLE_TROOPLISTOPTION, SlotTroopListOption},
                                                           {WMUS_TOGGLE_LANDLISTOPTION, SlotLandListOption}};
        for (const auto& [id, option] : toggles) {
            SCOPED_TRACE(option);
            ktCWindow* companion = main->toolWindows().window(option);
            ASSERT_TRUE(companion && companion->hwnd) << "the list's option window is made with it";
            const bool shown = IsWindowVisible(companion->hwnd) != FALSE;
            for (const bool expected : {!shown, shown}) {
                WindowMessage m{id, 0, 0, 0};
                EXPECT_EQ(main->onMessage(m), 1) << "message " << id << " is not handled";
                EXPECT_EQ(IsWindowVisible(companion->hwnd) != FALSE, expected);
            }
        }
    }
    {
        // The messages whose receiver opens a modal dialog: the test answers
        // the dialog, which shows that the receiver took the message.
        ASSERT_EQ(game().progress().phase, PhaseAction);
        struct ModalRow {
            const char* sender;
            const char* message;
            UINT id;
            const char* caption;
            std::function<void(HWND)> answer;
        };
        const ModalRow modal[] = {
            {"phase thread", "income report", WMUS_INCOME_REPORT, "収入", [](HWND d) { clickDialogItem(d, 1000); }},
            {"phase thread", "phase guidance", WMUS_PHASE_GUIDANCE, VNQCPhaseGuideDialog::captionOf(PhaseAction),
             [](HWND d) { clickDialogItem(d, IDC_GUIDE_OK); }},
            // Cancelled, the choice of a new game leaves the running one.
            {"program start", "start flow", WMUS_OPEN_START_FLOW, "新規ゲーム",
             [](HWND d) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_GF_CANCEL, BN_CLICKED), 0); }},
        };
        for (const ModalRow& r : modal) {
            SCOPED_TRACE(std::string(r.sender) + " -> " + r.message);
            DialogScript script(r.caption, {r.answer});
            WindowMessage m{r.id, 0, 0, 0};
            EXPECT_EQ(main->onMessage(m), 1) << "message " << r.id << " is not handled";
            EXPECT_TRUE(script.finished()) << "the dialog " << r.caption << " did not come up";
            EXPECT_TRUE(game().isRunning());
            pumpFor(20);
        }
    }
    {
        // The ends of the phase and of the turn ask first (the turn's end is
        // asked about, and without production the action phase is the
        // turn's last); declined, the user's action phase goes on.
        const int production = game().rule(RuleProduction);
        const int showTurnEnd = game().options().value(OptShowTurnEnd);
        game().setRule(RuleProduction, 0);
        game().options().set(OptShowTurnEnd, 1);
        for (const UINT id : {WMUS_END_ACTION_PHASE, WMUS_END_TURN}) {
            SCOPED_TRACE(id == WMUS_END_ACTION_PHASE ? "end of phase" : "end of turn");
            MessageBoxInterceptor boxes(IDNO);
            WindowMessage m{id, 0, 0, 0};
            EXPECT_EQ(main->onMessage(m), 1) << "message " << id << " is not handled";
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, "ターンを終了します。よろしいですか？");
            pumpFor(50);
            EXPECT_TRUE(game().isWaitingForUserPhase());
            EXPECT_EQ(game().progress().phase, PhaseAction);
        }
        game().setRule(RuleProduction, production);
        game().options().set(OptShowTurnEnd, showTurnEnd);
    }
    {
        // The unit chooser's close (a right press anywhere, through its
        // mouse hook) ends it without a pick.
        const std::vector<ChooserEntry> first{makeChooserEntry(0, 0)};
        VNQCUnitChooserPopup chooser(main->mapWindow(), nullptr, ChooserCommandUnit, 40, 40, first, {});
        closingChooser = &chooser;
        chooserCloseSent = false;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, closeTheChooser);
        EXPECT_FALSE(chooser.run());
        KillTimer(nullptr, timer);
        closingChooser = nullptr;
        EXPECT_TRUE(chooserCloseSent) << "the chooser came up and took its close";
        EXPECT_EQ(chooser.result, 0);
    }
    {
        // The state arrow of a carrier's row asks its chooser for the cargo:
        // the chooser opens the cargo's own chooser beside it. The second
        // tank rides in the first for the while.
        TroopRecord& carrier = game().troop(0, 0);
        TroopRecord& rider = game().troop(0, 1);
        const TroopRecord carrierBefore = carrier, riderBefore = rider;
        carrier.setCargo(0, 1);
        carrier.flags |= TroopCarriesCargo;
        rider.flags |= TroopCarried;
        const std::vector<ChooserEntry> first{makeChooserEntry(0, 0)};
        VNQCUnitChooserPopup chooser(main->mapWindow(), session, ChooserCommandUnit, 40, 40, first, {});
        ASSERT_TRUE(chooser.hasCargoToShow(first[0])) << "the carrier's row has its arrow";
        cargoOuter = &chooser;
        cargoStep = 0;
        cargoNestedShown = false;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, openTheCargo);
        EXPECT_FALSE(chooser.run());
        KillTimer(nullptr, timer);
        cargoOuter = nullptr;
        carrier = carrierBefore;
        rider = riderBefore;
        EXPECT_TRUE(cargoNestedShown) << "the open-cargo request opened no chooser of the cargo";
        EXPECT_EQ(cargoStep, 3);
    }
    using Receiver = std::function<ktCWindow*()>;
    const Receiver mapWindow = [&]() -> ktCWindow* { return main->mapWindow(); };
    const Receiver panel = [&]() -> ktCWindow* { return main->infoPanel(); };
    const Receiver strategic = [&]() -> ktCWindow* { return main->strategicPanel(); };
    const Receiver mainWindow = [&]() -> ktCWindow* { return main; };
    const auto slot = [&](ToolWindowSlot s) -> Receiver { return [&, s] { return main->toolWindows().window(s); }; };
    struct Row {
        const char* sender;
        const char* message;
        Receiver receiver;
        UINT id;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Row rows[] = {
        // The rules' window services.
        {"game start", "map start", mapWindow, WMUS_NOTIFY_STARTGAME, 0, 0},
        {"game start", "panel start", panel, WMUS_PANEL_GAME_START, 0, 0},
        {"phase change", "panel summary", panel, WMUS_PANEL_SUMMARY, 0, 0},
        {"phase change", "tool phase buttons", slot(SlotToolWindow), WMUS_TOOL_PHASE_BUTTONS, 0, 0},
        {"phase change", "auto-move phase", slot(SlotAutoMove), WMUS_AUTOMOVE_PHASE_CHANGED, 0, 0},
        {"phase change", "history export state", slot(SlotHistory), VNQCHistoryWindow::kPhaseChanged, 0, 0},
        {"production phase", "tool production", slot(SlotToolWindow), WMUS_TOOL_PRODUCTION_PHASE, 0, 0},
        {"production phase", "auto-move production", slot(SlotAutoMove), WMUS_AUTOMOVE_PRODUCTION_PHASE, 0, 0},
        {"country info", "country window", slot(SlotCountryInfo), WMUS_INFO_REFRESH, 0, 0},
        {"condition table", "situation window", slot(SlotConditionInfo), WMUS_INFO_REFRESH, 0, 0},
        {"condition table", "victory window", slot(SlotWinInfo), WMUS_INFO_REFRESH, 0, 0},
        {"result table", "battle results", slot(SlotSenkaInfo), WMUS_INFO_REFRESH, 0, 0},
        {"history", "history window", slot(SlotHistory), WMUS_INFO_REFRESH, 0, 0},
        {"troop lists", "troop list refresh", slot(SlotTroopList), WMUS_TROOPLIST_REFRESH, 0, 0},
        {"troop lists", "destroyed list refresh", slot(SlotDestroyTroopList), WMUS_INFO_REFRESH, 0, 0},
        {"select country", "troop list country", slot(SlotTroopList), WMUS_TROOPLIST_SHOW_COUNTRY, 0, 0},
        {"select country", "destroyed list country", slot(SlotDestroyTroopList), VNQCDestroyTroopListWindow::kShowCountry, 0, 0},
        {"info panel", "draw HQ map", panel, WMUS_PANEL_DRAW_HQ, 0, 0},
        {"info panel", "strategic refresh", strategic, WMUS_STRATEGY_COMPOSE_HQ, 0, 0},
        {"panel troop", "troop again", panel, WMUS_PANEL_TROOP_AGAIN, 0, 0},
        {"panel hex", "hex again", panel, WMUS_PANEL_HEX_AGAIN, 0, 0},
        {"tool buttons", "info buttons", slot(SlotToolWindow), WMUS_TOOL_INFO_BUTTONS, 0, 0},
        {"think progress", "main window", mainWindow, WMUS_THINK_PROGRESS, 0, 0},
        {"redraw", "map redraw", mapWindow, WMUS_NOTIFY_REDRAW, 0, 0},
        {"day and night", "map sheets", mapWindow, WMUS_NOTIFY_LOADBITMAP_DAYNIGHT, 0, 0},
        // The command notices and the map orders' host.
        {"show troop", "panel troop", panel, WMUS_PANEL_TROOP, 0, 0},
        {"show hex", "panel hex", panel, WMUS_PANEL_HEX, 1, 1},
        {"evasion", "panel evasion", panel, WMUS_PANEL_EVASION, 1, 0},
        {"auto-move group", "auto-move window", slot(SlotAutoMove), WMUS_AUTOMOVE_GROUP_CHANGED, 0, 0},
        {"view moved", "panel compose", panel, WMUS_PANEL_COMPOSE_HQ, 0, 0},
        {"facility pick", "strategic select", strategic, WMUS_STRATEGY_SELECT, 1, 1},
        // The information panel's buttons and the main window's answers.
        {"scout button", "main window", mainWindow, WMUS_REQ_SCOUT_LAYER, 3, 0},
        {"unit button", "main window", mainWindow, WMUS_REQ_UNIT_LAYER, 3, 0},
        {"ECM button", "main window", mainWindow, WMUS_REQ_ECM_AREA, 1, 0},
        {"interception button", "main window", mainWindow, WMUS_REQ_INTERCEPT_AREA, 1, 0},
        {"layer toggle", "panel scout latches", panel, WMUS_PANEL_SCOUT_LATCHES, 0, 0},
        {"layer toggle", "panel unit latches", panel, WMUS_PANEL_UNIT_LATCHES, 0, 0},
        {"layer toggle", "panel ECM latches", panel, WMUS_PANEL_ECM_LATCHES, 0, 0},
        {"layer toggle", "panel interception latches", panel, WMUS_PANEL_INTERCEPT_LATCHES, 0, 0},
        {"settings", "panel relayout", panel, WMUS_PANEL_RELAYOUT, 0, 0},
        {"settings", "tool labels", slot(SlotToolWindow), WMUS_TOOL_LABELS, 0, 0},
        // The map window's requests from the other windows and the rules.
        {"rules, strategic panel", "map blink", mapWindow, WMUS_NOTIFY_BLINK, MAKELONG(2, 2), 0},
        {"HQ map", "map origin", mapWindow, WMUS_NOTIFY_NEWPOS_FROM_HQ, MAKELONG(0, 0), 0},
        {"troop list", "map troop blink", mapWindow, WMUS_NOTIFY_BLINK_TROOP, 0, 0},
        {"strategic panel", "map leader line", mapWindow, WMUS_NOTIFY_LINE_TO_HEX, MAKELONG(10, 420), MAKELONG(2, 2)},
        {"rules, campaign", "map centring", mapWindow, WMUS_NOTIFY_CENTERING_MAP, 5, 5},
        {"settings", "map relayout", mapWindow, WMUS_NOTIFY_RELAYOUT, 0, 0},
        {"settings, menu", "map pictures", mapWindow, WMUS_NOTIFY_RELOAD_BITMAP, 0, 0},
        {"settings", "map area pictures", mapWindow, WMUS_NOTIFY_RELOAD_BITMAP_INTECM, 0, 0},
        {"settings", "map unit pictures", mapWindow, WMUS_NOTIFY_RELOAD_BITMAP_UNIT, 0, 0},
        {"keyboard hook, main window", "map scroll key", mapWindow, WMUS_NOTIFY_SCROLLKEY, VK_LEFT, 0},
        {"map", "map scroll bars", mapWindow, WMUS_NOTIFY_SHOWSCROLLBAR, 0, 0},
        {"auto-move window", "map route begins", mapWindow, WMUS_NOTIFY_ROUTE_BEGIN, 0, 0},
        {"auto-move window", "map route cancelled", mapWindow, WMUS_NOTIFY_ROUTE_CANCELLED, 0, 0},
        {"troop command window", "map unit command", mapWindow, WMUS_NOTIFY_UNITCOMMAND, 27, 0},
        {"troop command window", "map plain move", mapWindow, WMUS_NOTIFY_PLAIN_MOVE, 0, 0},
        {"map", "map present", mapWindow, WMUS_NOTIFY_PRESENT, 0, 0},
        // The tool window's buttons follow the main window.
        {"main window", "tool hex size", slot(SlotToolWindow), WMUS_TOOL_HEX_SIZE, 0, 0},
        {"main window", "tool weapon list latch", slot(SlotToolWindow), WMUS_TOOL_WEAPON_LIST_OPEN, 0, 0},
        {"main window", "tool land list latch", slot(SlotToolWindow), WMUS_TOOL_LAND_LIST_OPEN, 0, 0},
        {"main window", "tool country latch", slot(SlotToolWindow), WMUS_TOOL_COUNTRY_INFO_OPEN, 0, 0},
        {"main window", "tool troop list latch", slot(SlotToolWindow), WMUS_TOOL_TROOP_LIST_OPEN, 0, 0},
        {"main window", "tool situation latch", slot(SlotToolWindow), WMUS_TOOL_CONDITION_INFO_OPEN, 0, 0},
        {"main window", "tool rules latch", slot(SlotToolWindow), WMUS_TOOL_RULE_INFO_OPEN, 0, 0},
        {"main window", "tool hex frame", slot(SlotToolWindow), WMUS_TOOL_FLIP_HEX_FRAME, 0, 0},
        {"main window", "tool border", slot(SlotToolWindow), WMUS_TOOL_FLIP_BORDER, 0, 0},
        {"settings", "tool supply line", slot(SlotToolWindow), WMUS_TOOL_FLIP_SUPPLY_LINE, 0, 0},
        {"end of phase", "tool end action off", slot(SlotToolWindow), WMUS_TOOL_DISABLE_END_ACTION, 0, 0},
        {"end of phase", "tool end action on", slot(SlotToolWindow), WMUS_TOOL_ENABLE_END_ACTION, 0, 0},
        {"end of turn", "tool end turn off", slot(SlotToolWindow), WMUS_TOOL_DISABLE_END_TURN, 0, 0},
        {"end of turn", "tool end turn on", slot(SlotToolWindow), WMUS_TOOL_ENABLE_END_TURN, 0, 0},
        {"map command", "tool phase buttons off", slot(SlotToolWindow), WMUS_TOOL_DISABLE_PHASE_BUTTONS, 0, 0},
        {"map command", "tool phase buttons on", slot(SlotToolWindow), WMUS_TOOL_ENABLE_PHASE_BUTTONS, 0, 0},
        {"main window", "auto-move refresh", slot(SlotAutoMove), WMUS_AUTOMOVE_REFRESH, 0, 0},
        {"troop list options", "troop list relayout", slot(SlotTroopList), WMUS_TROOPLIST_RELAYOUT, 0, 0},
        {"troop list box", "number choice closed", slot(SlotTroopList), WMUS_TROOPLIST_NUMBER_CLOSED, 0, 0},
        {"land list options", "land list columns", slot(SlotLandList), VNQCLandListWindow::kColumnsChanged, 0, 0},
        // A battle request without a scene to show ends at once, as does its end.
        {"rules", "battle display", mainWindow, WMUS_BATTLE_ANIMATION, 0, 1},
        {"battle player", "battle scene ends", mainWindow, WMUS_BATTLE_ANIMATION_DONE, 0, 0},
        {"main window", "route stored", mapWindow, WMUS_NOTIFY_ROUTE_STORED, 0, MAKELONG(2, 2)},
        {"main window", "strategic HQ map", strategic, WMUS_STRATEGY_DRAW_HQ, 0, 0},
        {"main window", "strategic facilities", strategic, WMUS_STRATEGY_REBUILD, 0, 0},
        {"settings", "strategic relayout", strategic, WMUS_STRATEGY_RELAYOUT, 0, 0},
        {"rules", "rules timer on", mainWindow, WMUS_ARM_TIMER3, 0, 0},
        {"rules", "rules timer off", mainWindow, WMUS_KILL_TIMER3, 0, 0},
        {"rules", "music stops", mainWindow, WMUS_COUNTRY_TURN_END, 0, 0},
        {"tool window", "visual map", mainWindow, WMUS_TOOLREQ_VISUAL_MAP, 0, 0},
        {"tool window", "visual map back", mainWindow, WMUS_TOOLREQ_VISUAL_MAP, 0, 0},
        {"rule information", "rule information closes", mainWindow, WMUS_CLOSE_RULEINFO, 0, 0},
        {"movement table", "movement table closes", mainWindow, WMUS_CLOSE_LANDMOVELIST, 0, 0},
        {"avoidance table", "avoidance table closes", mainWindow, WMUS_CLOSE_LANDAVOIDLIST, 0, 0},
        {"transport table", "transport table closes", mainWindow, WMUS_CLOSE_LANDTRANSPORTLIST, 0, 0},
        {"production types", "weapon list refresh", slot(SlotWeaponList), WMUS_INFO_REFRESH, 0, 0},
        {"main window", "weapon list types rebuilt", slot(SlotWeaponList), VNQCWeaponListWindow::kTypesRebuilt, 0, 0},
        {"phase thread", "land list redraw", slot(SlotLandList), WMUS_INFO_REDRAW, 0, 0},
        {"game start", "country window redraw", slot(SlotCountryInfo), WMUS_INFO_REDRAW, 0, 0},
        {"game start", "situation redraw", slot(SlotConditionInfo), WMUS_INFO_REDRAW, 0, 0},
        {"game start", "battle results redraw", slot(SlotSenkaInfo), WMUS_INFO_REDRAW, 0, 0},
        {"game start", "troop list shows the current country", slot(SlotTroopList), WMUS_TROOPLIST_SHOW_CURRENT, 0, 0},
        {"situation window", "situation page repaint", slot(SlotConditionInfo), VNQCConditionInfoWindow::kRepaintPage, 0, 0},
        {"main window", "panel strategic button", panel, WMUS_PANEL_STRATEGIC_BUTTON, 0, 0},
        {"main window", "strategic panel leave", strategic, WMUS_STRATEGY_WRITE_BACK, 0, 0},
        // The main window's answers to the other windows' requests.
        {"battle confirmation", "troop list on", mainWindow, WMUS_ENABLE_TROOPLIST, 1, 0},
        {"event notice", "troop list off", mainWindow, WMUS_DISABLE_TROOPLIST, 0, 0},
        {"event notice", "troop list back", mainWindow, WMUS_RESTORE_TROOPLIST, 0, 0},
        {"game-end notice", "fanfare on", mainWindow, WMUS_FANFARE_ON, 0, 0},
        {"game-end notice", "fanfare off", mainWindow, WMUS_FANFARE_OFF, 0, 0},
        {"rules", "music", mainWindow, WMUS_PLAY_BGM, 3, 0},
        {"settings", "music volume", mainWindow, WMUS_REAPPLY_BGM_VOLUME, 0, 0},
        {"rules", "turn's music ends", mainWindow, WMUS_COUNTRY_TURN_END, 0, 0},
        {"rules", "start phase ends", mainWindow, WMUS_START_PHASE_END, 0, 0},
        {"rules", "game start", mainWindow, WMUS_GAME_START, 0, 0},
        {"info panel", "strategic screen", mainWindow, WMUS_TOGGLE_STRATEGIC_SCREEN, 0, 0},
        {"progress window", "pause answered", mainWindow, WMUS_THINK_ANSWER_PAUSE, 0, 0},
        {"progress window", "turn taken back", mainWindow, WMUS_THINK_TAKE_TURN_BACK, 0, 0},
        {"map", "route target", mainWindow, WMUS_AUTOMOVE_FINISH_ROUTE, 0, MAKELONG(2, 2)},
        {"map", "route input ended", mainWindow, WMUS_AUTOMOVE_END_ROUTE, 0, 0},
        {"tool window", "hex width", mainWindow, WMUS_TOOLREQ_HEX_WIDTH, 32, 0},
        {"tool window", "hex frame", mainWindow, WMUS_TOOLREQ_HEX_FRAME, 0, 0},
        {"tool window", "hex frame back", mainWindow, WMUS_TOOLREQ_HEX_FRAME, 0, 0},
        {"tool window", "border", mainWindow, WMUS_TOOLREQ_BORDER, 0, 0},
        {"tool window", "border back", mainWindow, WMUS_TOOLREQ_BORDER, 0, 0},
        {"tool window", "supply line", mainWindow, WMUS_TOOLREQ_SUPPLY_LINE, 0, 0},
        {"tool window", "supply line back", mainWindow, WMUS_TOOLREQ_SUPPLY_LINE, 0, 0},
        {"tool window", "labels", mainWindow, WMUS_TOOLREQ_LABELS, 0, 0},
        {"tool window", "labels back", mainWindow, WMUS_TOOLREQ_LABELS, 0, 0},
        {"tool window", "next troop", mainWindow, WMUS_TOOLREQ_NEXT_TROOP, 0, 0},
        {"tool window", "next facility", mainWindow, WMUS_TOOLREQ_NEXT_FACILITY, 0, 0},
        // The computer's progress window, opened and closed by the rules.
        {"rules", "progress window opens", mainWindow, WMUS_OPEN_THINKPROGRESS, 1, 0},
        {"main window", "progress stop pressed", slot(SlotThinkProgress), WMUS_THINK_FACE_WAITING, 0, 0},
        {"main window", "progress stop released", slot(SlotThinkProgress), WMUS_THINK_FACE_RUNNING, 0, 0},
        {"progress window", "progress paused", slot(SlotThinkProgress), WMUS_THINK_PAUSED, 0, 0},
        {"progress window", "progress resumed", slot(SlotThinkProgress), WMUS_THINK_RESUMED, 0, 0},
        {"main window", "progress nothing", slot(SlotThinkProgress), WMUS_THINK_NOTHING, 0, 0},
        {"rules", "progress window closes", mainWindow, WMUS_CLOSE_THINKPROGRESS, 0, 0},
        // The windows' close requests, then the tool window's opening ones.
        {"history window", "history closes", mainWindow, WMUS_CLOSE_HISTORY, 0, 0},
        {"destroyed list", "destroyed list closes", mainWindow, WMUS_CLOSE_DESTROYTROOPLIST, 0, 0},
        {"battle results", "battle results close", mainWindow, WMUS_CLOSE_SENKAINFO, 0, 0},
        {"victory window", "victory window closes", mainWindow, WMUS_CLOSE_WININFO, 0, 0},
        {"troop list", "troop list closes", mainWindow, WMUS_CLOSE_TROOPLIST, 0, 0},
        {"country window", "country window closes", mainWindow, WMUS_CLOSE_COUNTRYINFO, 0, 0},
        {"situation window", "situation closes", mainWindow, WMUS_CLOSE_CONDITIONINFO, 0, 0},
        {"weapon list", "weapon list closes", mainWindow, WMUS_CLOSE_WEAPONLIST, 0, 0},
        {"land list", "land list closes", mainWindow, WMUS_CLOSE_LANDLIST, 0, 0},
        {"tool window", "troop list", mainWindow, WMUS_TOOLREQ_TROOP_LIST, 0, 0},
        {"tool window", "country window", mainWindow, WMUS_TOOLREQ_COUNTRY_INFO, 0, 0},
        {"tool window", "situation window", mainWindow, WMUS_TOOLREQ_CONDITION_INFO, 0, 0},
        {"tool window", "weapon list", mainWindow, WMUS_TOOLREQ_WEAPON_LIST, 0, 0},
        {"tool window", "land list", mainWindow, WMUS_TOOLREQ_LAND_LIST, 0, 0},
        {"tool window", "tool window closes", mainWindow, WMUS_CLOSE_TOOLWINDOW, 0, 0},
        // The phase thread's requests, with a payload that asks for no dialog:
        // no refill or supply record, no campaign deployment waiting, no
        // carried troop to place.
        {"refill rules", "refill question", mainWindow, WMUS_REFILL_QUESTION, 0, 0},
        {"supply rules", "supply question", mainWindow, WMUS_SUPPLY_QUESTION, 0, 0},
        {"campaign flow", "campaign deployment opens", mainWindow, WMUS_OPEN_CAMPAIGNDEPLOY, 0, 0},
        {"campaign deployment", "campaign deployment closes", mainWindow, WMUS_CLOSE_CAMPAIGNDEPLOY, 0, 0},
        {"main window", "deployment hexes", mapWindow, WMUS_NOTIFY_BEGIN_DEPLOY, static_cast<WPARAM>(-1), 0},
        {"phase thread", "map started", mainWindow, WMUS_GAME_MAP_STARTED, 0, 0},
        {"phase thread", "phase thread ended", mainWindow, WMUS_PHASE_THREAD_ENDED, 0, 0},
        {"phase thread", "turns begin", mainWindow, WMUS_GAME_TURNS_BEGIN, 0, 0},
        {"phase thread", "nothing to do", mainWindow, WMUS_NOTHING, 0, 0},
        // Another program's requests to open a map or a saved game by its
        // catalogue ids: taken only while no game runs (the quit below finds
        // the game still running).
        {"another program", "scenario by id", mainWindow, WMUS_OPEN_SCENARIO_BY_ID, 0, 0},
        {"another program", "saved game by id", mainWindow, WMUS_OPEN_SAVE_BY_ID, 0, 0},
        {"troop list", "troop list buttons", slot(SlotTroopList), WMUS_TROOPLIST_BUTTONS, 0, 0},
        // Last, as they forget the game's view: the main window's closing of a game.
        {"game close", "map view reset", mapWindow, WMUS_NOTIFY_RESETVIEW, 0, 0},
        {"game close", "panel forgets the game", panel, WMUS_PANEL_NO_GAME, 0, 0},
        {"game close", "weapon list without the game", slot(SlotWeaponList), VNQCWeaponListWindow::kGameClosed, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.sender) + " -> " + r.message);
        ktCWindow* receiver = r.receiver();
        ASSERT_TRUE(receiver && receiver->hwnd) << "the receiver exists";
        WindowMessage m{r.id, r.wParam, r.lParam, 0};
        EXPECT_EQ(receiver->onMessage(m), 1) << "message " << r.id << " is not handled";
        pumpFor(20);
    }
    EXPECT_FALSE(main->isBattleAnimationPending()) << "the battle request without a scene is over";
    {
        // The map's animations and its redraw of one hex end the phase
        // thread's wait on the map, which the rules hold while they play.
        const int col = game().troop(1, 0).col, row = game().troop(1, 0).row;
        struct MapRow {
            const char* message;
            UINT id;
            WPARAM wParam;
            LPARAM lParam;
        };
        const MapRow mapRows[] = {
            {"attack", WMUS_NOTIFY_ATTACK_ANIM, MAKELONG(col - 1, row), MAKELONG(col, row)},
            {"bomb", WMUS_NOTIFY_BOMB_ANIM, MAKELONG(6, 6), MAKELONG(0, 0)},
            {"area attack", WMUS_NOTIFY_MEGA_ATTACK_ANIM, MAKELONG(6, 6), 0},
            // Off the map: no troop is marked destroyed.
            {"troop destroyed", WMUS_NOTIFY_DESTROY_TROOP_ANIM, MAKELONG(200, 200), MAKELONG(1, 0)},
            {"hex redrawn", WMUS_NOTIFY_UPDATE_POS, 6, 6},
        };
        ASSERT_TRUE(game().isRunning()) << "a held wait of a stopped game is answered at once";
        for (const MapRow& r : mapRows) {
            SCOPED_TRACE(r.message);
            ktCEvent held;
            game().holdMapWait(&held);
            WindowMessage m{r.id, r.wParam, r.lParam, 0};
            EXPECT_EQ(main->mapWindow()->onMessage(m), 1) << "message " << r.id << " is not handled";
            EXPECT_TRUE(held.wait(0)) << "the map's wait is left held";
            game().signalBlinkDone();  // a row that failed leaves no wait on the stack behind
        }
        EXPECT_GT(game().troop(1, 0).memberCount(), 0) << "the animations change no troop";
    }
    {
        // The tool window's and the menu's open requests, one by one, each
        // with its window closed first: the window is open afterwards.
        installLandTableWindows();
        installRuleInfoWindow();
        const std::pair<UINT, ToolWindowSlot> opens[] = {
            {WMUS_OPEN_LANDLIST, SlotLandList},
            {WMUS_OPEN_LANDMOVELIST, SlotLandMoveList},
            {WMUS_OPEN_LANDAVOIDLIST, SlotLandAvoidList},
            {WMUS_OPEN_LANDTRANSPORTLIST, SlotLandTransportList},
            {WMUS_OPEN_WEAPONLIST, SlotWeaponList},
            {WMUS_OPEN_RULEINFO, SlotRuleInfo},
            {WMUS_OPEN_TOOLWINDOW, SlotToolWindow},
            {WMUS_OPEN_TROOPLIST, SlotTroopList},
            {WMUS_OPEN_DESTROYTROOPLIST, SlotDestroyTroopList},
            {WMUS_OPEN_COUNTRYINFO, SlotCountryInfo},
            {WMUS_OPEN_CONDITIONINFO, SlotConditionInfo},
            {WMUS_OPEN_SENKAINFO, SlotSenkaInfo},
            {WMUS_OPEN_HISTORY, SlotHistory},
            {WMUS_OPEN_WININFO, SlotWinInfo},
        };
        for (const auto& [id, opened] : opens) {
            SCOPED_TRACE(opened);
            main->toolWindows().close(opened);
            ASSERT_FALSE(main->toolWindows().isOpen(opened));
            WindowMessage m{id, 0, 0, 0};
            EXPECT_EQ(main->onMessage(m), 1) << "message " << id << " is not handled";
            EXPECT_TRUE(main->toolWindows().isOpen(opened)) << "message " << id << " opened no window";
        }
        // The tool window's rule button closes the rule information and
        // opens it again.
        for (const bool expected : {false, true}) {
            WindowMessage m{WMUS_TOOLREQ_RULE_INFO, 0, 0, 0};
            EXPECT_EQ(main->onMessage(m), 1) << "the tool window's rule request is not handled";
            EXPECT_EQ(main->toolWindows().isOpen(SlotRuleInfo), expected);
        }
        // A rule page hands its items' commands to the rule window: the
        // window's close button asks the main window to close it.
        ktCWindow* rules = main->toolWindows().window(SlotRuleInfo);
        ASSERT_TRUE(rules && rules->hwnd);
        SendMessageA(rules->hwnd, VNQCRuleDialog::kPageCommand, 1155, BN_CLICKED);
        EXPECT_TRUE(pumpUntil([&] { return !main->toolWindows().isOpen(SlotRuleInfo); }, 5000))
            << "the rule page's command did not reach its window";
    }
    {
        // The situation graph's page hands its buttons to the situation
        // window: a country's mark shows or hides its line.
        auto* situation = dynamic_cast<VNQCConditionInfoWindow*>(main->toolWindows().window(SlotConditionInfo));
        ASSERT_TRUE(situation && situation->hwnd);
        const uint8_t shown = situation->shownMask();
        SendMessageA(situation->hwnd, VNQCConditionInfoWindow::kForwardedCommand, VNQCConditionInfoWindow::kFirstMark,
                     BN_CLICKED);
        EXPECT_EQ(situation->shownMask(), static_cast<uint8_t>(shown ^ 1));
        // The victory window's panels hand theirs on: its cancel asks the
        // main window to close it.
        ktCWindow* victory = main->toolWindows().window(SlotWinInfo);
        ASSERT_TRUE(victory && victory->hwnd);
        SendMessageA(victory->hwnd, VNQCCommandPanel::kForwardedCommand, IDCANCEL, BN_CLICKED);
        EXPECT_TRUE(pumpUntil([&] { return !main->toolWindows().isOpen(SlotWinInfo); }, 5000))
            << "the victory panel's command did not reach its window";
        // The troop list turns back to the country whose turn it is.
        auto* troops = dynamic_cast<VNQCTroopListWindow*>(main->toolWindows().window(SlotTroopList));
        ASSERT_TRUE(troops && troops->hwnd);
        SendMessageA(troops->hwnd, WMUS_TROOPLIST_SHOW_COUNTRY, 1, 0);
        ASSERT_EQ(troops->shownCountry(), 1);
        SendMessageA(troops->hwnd, WMUS_TROOPLIST_SHOW_CURRENT, 0, 0);
        EXPECT_EQ(troops->shownCountry(), 0);
    }
    {
        // The auto-move palette's requests: the route setting begins, its
        // input pauses for the destination, it ends, and the run marks the
        // game as changed since its save.
        ASSERT_FALSE(game().isRouteSettingRunning());
        WindowMessage begin{WMUS_AUTOMOVE_BEGIN_ROUTE, 0, 0, 0};
        EXPECT_EQ(main->onMessage(begin), 1);
        EXPECT_TRUE(game().isRouteSettingRunning());
        session->addTroopToGroup(0, 0);
        WindowMessage pause{WMUS_AUTOMOVE_PAUSE_ROUTE, 0, 0, 0};
        EXPECT_EQ(main->onMessage(pause), 1);
        EXPECT_TRUE(session->isRouteInputOff());
        WindowMessage end{WMUS_AUTOMOVE_END_ROUTE, 0, 0, 0};
        EXPECT_EQ(main->onMessage(end), 1);
        EXPECT_FALSE(game().isRouteSettingRunning());
        EXPECT_EQ(session->groupSize(), 0);
        game().setSavedFlag(1);
        WindowMessage run{WMUS_AUTOMOVE_RUN, 0, 0, 0};
        EXPECT_EQ(main->onMessage(run), 1);
        EXPECT_EQ(game().savedFlag(), 0);
        pumpFor(50);
    }
    {
        // The level effect's poster waits on its event with no time-out: the
        // map sets it even for an effect it has nothing to show.
        ktCEvent effectShown;
        WindowMessage m{WMUS_NOTIFY_LEVEL_EFFECT, 0, reinterpret_cast<LPARAM>(&effectShown), 0};
        EXPECT_EQ(main->mapWindow()->onMessage(m), 1) << "the level effect is not handled";
        EXPECT_TRUE(effectShown.wait(0)) << "the level effect's poster is left waiting";
    }
    {
        // The production question is the main window's box; a request the
        // game no longer waits for takes no answer.
        MessageBoxInterceptor boxes(IDNO);
        WindowMessage m{WMUS_PRODUCTION_QUESTION, 0, 0, 0};
        EXPECT_EQ(main->onMessage(m), 1) << "the production question is not handled";
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "部隊の生産指示を行いますか？");
        EXPECT_EQ(boxes.boxes()[0].buttons, static_cast<UINT>(MB_YESNO));
    }
    {
        // The rules' quit asks to save the running game first; cancelled,
        // the game and its window stay.
        MessageBoxInterceptor boxes(IDCANCEL);
        WindowMessage m{WMUS_QUIT, 0, 0, 0};
        EXPECT_EQ(main->onMessage(m), 1) << "the quit is not handled";
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "このゲームを保存しますか？");
        EXPECT_TRUE(IsWindow(main->hwnd));
        EXPECT_TRUE(game().isRunning());
    }
    {
        // A weapon's detail window opens at the weapon list's request and
        // closes at its own, both posted to the main window.
        ASSERT_FALSE(game().masterData().standardUnitTypes().empty());
        const int weapon = game().masterData().standardUnitTypes().front().id;
        WindowMessage open{WMUS_OPEN_WEAPONINFO, static_cast<WPARAM>(weapon), 0, 0};
        EXPECT_EQ(main->onMessage(open), 1) << "the weapon detail request is not handled";
        ASSERT_EQ(weaponInfoEntries().size(), 1u);
        EXPECT_EQ(weaponInfoEntries()[0].unitTypeId, weapon);
        const HWND shown = weaponInfoEntries()[0].window->hwnd;
        EXPECT_TRUE(IsWindow(shown));
        WindowMessage close{WMUS_CLOSE_WEAPONINFO, static_cast<WPARAM>(weaponInfoEntries()[0].slot), 0, 0};
        EXPECT_EQ(main->onMessage(close), 1) << "the weapon detail close is not handled";
        EXPECT_TRUE(weaponInfoEntries().empty());
        EXPECT_FALSE(IsWindow(shown));
    }
    {
        // Last, as the continuation after a game leaves the game that ran:
        // outside a shuffle campaign it starts no map and shows no box.
        MessageBoxInterceptor boxes(IDOK);
        for (const UINT id : {WMUS_CONTINUE_AFTER_GAME, WMUS_NEXT_MAP_FAILED}) {
            WindowMessage m{id, 0, 0, 0};
            EXPECT_EQ(main->onMessage(m), 1) << "message " << id << " is not handled";
            pumpFor(20);
        }
        EXPECT_TRUE(boxes.boxes().empty());
    }
    {
        // Last of all, the game's end: the main window closes the game's
        // windows (the survivors' registration, if offered, declined).
        MessageBoxInterceptor boxes(IDNO);
        ASSERT_TRUE(main->toolWindows().isOpen(SlotTroopList));
        WindowMessage m{WMUS_GAME_END, 0, 0, 0};
        EXPECT_EQ(main->onMessage(m), 1) << "the game's end is not handled";
        EXPECT_FALSE(main->toolWindows().isOpen(SlotTroopList)) << "the game's windows stay after its end";
        for (const CapturedBox& box : boxes.boxes()) EXPECT_EQ(box.text, "生き残った部隊をマイ部隊に登録しますか？");
        pumpFor(50);
    }
    for (ToolWindowSlot s : opened) main->toolWindows().close(s);
    for (ToolWindowSlot s : {SlotThinkProgress, SlotLandMoveList, SlotLandAvoidList, SlotLandTransportList, SlotRuleInfo})
        main->toolWindows().close(s);
    for (ToolWindowSlot s : {SlotTroopList, SlotHistory, SlotHistoryOption, SlotTroopListOption, SlotDestroyTroopList,
                             SlotCountryInfo, SlotSenkaInfo, SlotConditionInfo, SlotWinInfo, SlotThinkProgress,
                             SlotWeaponList, SlotLandList, SlotLandListOption, SlotLandMoveList, SlotLandAvoidList,
                             SlotLandTransportList, SlotRuleInfo})
        VNQCToolWindowSlots::setMaker(s, nullptr);
}

// The troop commands of a game have the real notices and questions from
// its first turn: the program's windows give them to every session.
TEST_F(GameWindows, EverySessionOfTheProgramHasTheRealNoticeWindows)
{
    EXPECT_NE(dynamic_cast<VNQCShellCommandWindows*>(&shellWindowServices().commandWindows()), nullptr);
    VNQCCommandSession fresh(game(), shellWindowServices());
    EXPECT_NE(dynamic_cast<VNQCShellCommandWindows*>(&fresh.commandWindows()), nullptr);
}

// A shuffle campaign goes on with the next map of its list after a game.
// When no further map starts (the last one included) the campaign ends
// with its error box instead of staying on with no game to go on with.
TEST_F(GameWindows, AShuffleCampaignWhoseLastMapFailsToStartEndsWithItsBox)
{
    game().buildShuffleList({"gone-1.dm3", "gone-2.dm3", "gone-3.dm3"});
    game().setShuffleActive(true);
    game().setShuffleEntry(0);
    // The list is in a shuffled order: the maps after the first are tried.
    const std::string second = game().shuffleMapName(1), third = game().shuffleMapName(2);
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(third.empty());
    MessageBoxInterceptor boxes(IDOK);
    main->continueAfterGame();
    EXPECT_FALSE(game().isRunning());
    ASSERT_FALSE(boxes.boxes().empty());
    const CapturedBox& last = boxes.boxes().back();
    EXPECT_EQ(last.caption, "エラー");
    EXPECT_EQ(last.text, "シャッフルキャンペーンに使用できるマップが見つかりませんので、\nこれ以上継続する事ができません。\n"
                         "シャッフルキャンペーンを終了します。");
    EXPECT_EQ(last.owner, window);
    int endBoxes = 0;
    for (const CapturedBox& box : boxes.boxes()) endBoxes += box.caption == "エラー" && box.text == last.text;
    EXPECT_EQ(endBoxes, 1) << "one box for the end, after both maps were tried";
    // The maps after the played one were each tried once, in turn: each
    // failed load shows its own box, named by the file.
    ASSERT_EQ(boxes.boxes().size(), 3u);
    auto endsWith = [](const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(endsWith(boxes.boxes()[0].caption, "\\" + second)) << boxes.boxes()[0].caption;
    EXPECT_TRUE(endsWith(boxes.boxes()[1].caption, "\\" + third)) << boxes.boxes()[1].caption;
    EXPECT_EQ(game().shuffleState().active, 0);
    EXPECT_EQ(game().shuffleState().entryCount, 0);
    EXPECT_EQ(game().shuffleMapName(0), "");
}

// A shuffle campaign plays every map by the rules its first map was
// started with: the next map's own rules and hard-roster flag give way.
TEST_F(GameWindows, AShuffleCampaignsNextMapPlaysByTheRulesOfItsFirstMap)
{
    TempDir maps;
    ktCProfile folderSetting(kEnvironmentSection, "NewGamePath");
    std::string folderBefore;
    folderSetting.readString(folderBefore);
    folderSetting.writeString(maps.path().c_str());
    // Two maps that differ in two rules and the hard-roster flag.
    auto mapImage = [&](const char* name, int ruleOn, bool hardRoster) {
        VNQCMapSource source(game().masterData());
        std::string text = std::string("name ") + name + "\nsize 8 6\nrule " + std::to_string(ruleOn) + "\n" +
                           reinterpret_cast<const char*>(u8"country 0 青の国 user\ncountry 1 赤の国 comp\n"
                                                         u8"legend . 平地\nterrain\n");
        for (int r = 0; r < 6; ++r) text += "........\n";
        text += "troop 0 302 1 2\ntroop 1 302 6 3\n";
        source.parse(text);
        const VNQCScenarioBuilder built = source.build();
        std::vector<uint8_t> image = built.image();
        image[built.sectionOffset(Scenario::Header) + offsetof(ScenarioHeader, hdRosterOn)] = hardRoster ? 1 : 0;
        return image;
    };
    game().clearShuffleList();
    game().buildShuffleList({"shuffle-a.dm3", "shuffle-b.dm3"});
    const std::string first = game().shuffleMapName(0), second = game().shuffleMapName(1);
    maps.write(first, mapImage("first", RuleFatigue, true));
    maps.write(second, mapImage("second", RuleExperience, false));
    game().setShuffleEntry(0);
    installMapSettingsSteps();
    auto startWithTheList = [&](const std::function<bool()>& start) {
        DialogScript list("マップ設定一覧", {[](HWND d) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(1325, BN_CLICKED), 0); }});
        const bool started = start();
        EXPECT_TRUE(list.finished()) << "the map settings list was shown";
        return started;
    };
    auto mapName = [&] { return std::string(game().scenarioHeader().mapName); };

    ASSERT_TRUE(startWithTheList([&] { return main->startGameFromFile(game().shuffleMapPath(0), GameFileShuffle); }));
    EXPECT_EQ(mapName(), "first");
    EXPECT_TRUE(game().rule(RuleFatigue));
    EXPECT_FALSE(game().rule(RuleExperience));
    game().closeSession();
    ASSERT_TRUE(startWithTheList([&] {
        main->continueAfterGame();
        return game().isRunning();
    }));
    EXPECT_EQ(mapName(), "second");
    EXPECT_TRUE(game().rule(RuleFatigue)) << "the first map's rule";
    EXPECT_FALSE(game().rule(RuleExperience)) << "the second map's own rule";
    EXPECT_EQ(game().scenarioHeader().hdRosterOn, 1) << "the first map's hard-roster flag";
    EXPECT_EQ(game().shuffleState().currentEntry, 1);
    game().closeSession();
    setupSteps() = SetupSteps{};
    folderSetting.writeString(folderBefore.c_str());
}

// Outside a shuffle campaign the continuation shows nothing.
TEST_F(GameWindows, AGameEndOutsideAShuffleCampaignStartsNoMapAndShowsNoBox)
{
    game().buildShuffleList({"gone-1.dm3"});  // a list, but no campaign running
    MessageBoxInterceptor boxes(IDOK);
    main->continueAfterGame();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(game().shuffleState().entryCount, 1);
}

// On the strategic screen a click on a facility's hex selects that facility
// in the strategic panel: the panel turns to the page that lists it, and
// back again for a facility of the first page.
TEST(GameWindowsStrategic, AClickOnAFacilityOfTheStrategicScreenSelectsItInThePanel)
{
    ScopedProgramDataFolder data;
    GameHarness h(PlayStrategic);
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    for (int c = 0; c < 8; ++c)
        if (h.game().country(c).control != 0) h.setControl(c, c == 0 ? ControlUser : ControlComputer);
    auto* main = new VNQCMainWindow();
    theApp.mainWindow = main;
    ASSERT_TRUE(main->createWindow());
    const HWND window = main->hwnd;
    ShowWindow(window, SW_SHOW);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    VNQCGame& game = h.game();
    VNQCMapWindow* map = main->mapWindow();
    VNQCStrategyInfoPanelWindow* panel = main->strategicPanel();
    ASSERT_TRUE(map && panel);
    // The harness's rules thread talks to windows of its own: the main
    // window's map is told of the game as the program's services tell it.
    SendMessageA(map->hwnd, WMUS_NOTIFY_STARTGAME, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return map->isStarted(); }, 5000)) << "the map shows the game";
    SendMessageA(window, WMUS_TOGGLE_STRATEGIC_SCREEN, 0, 0);
    ASSERT_TRUE(game.isStrategicScreenShown());
    pumpFor(200);

    // One client point of each empty hex the view shows (no troop to take a
    // command, no facility of the map's own), in reading order.
    RECT client{};
    GetClientRect(map->hwnd, &client);
    std::vector<std::pair<HexPoint, POINT>> shown;
    for (int y = 8; y < client.bottom - 8; y += 6)
        for (int x = 8; x < client.right - 8; x += 6) {
            const HexPoint hex = map->hexFromPoint(x, y);
            if (!game.isOnMap(hex.col, hex.row) || game.facilityAt(hex.col, hex.row)) continue;
            std::vector<HexOccupant> units;
            if (game.unitsAt(hex.col, hex.row, units) > 0) continue;
            const bool known = std::any_of(shown.begin(), shown.end(), [&](const auto& s) {
                return s.first.col == hex.col && s.first.row == hex.row;
            });
            if (!known) shown.push_back({hex, POINT{x, y}});
        }
    const int rows = VNQCStrategyInfoPanelWindow::kRowsPerPage;
    ASSERT_GT(static_cast<int>(shown.size()), rows + 1) << "the view shows enough hexes";

    // The panel lists a page and one row of facilities of country 0 on
    // those hexes, and nothing else.
    int stockType = -1;
    for (const FacilityRecord& f : game.facilities())
        if (f.hasOwner() && f.ownerCountry() == 0) stockType = f.terrainType;
    ASSERT_GE(stockType, 0);
    const_cast<TerrainRecord&>(game.terrainRecord(stockType)).suppliesCapacity = 50;
    for (FacilityRecord& f : game.facilities()) f.intakeLevel = 0;
    for (int i = 0; i <= rows; ++i) {
        FacilityRecord f{};
        f.terrainType = static_cast<uint8_t>(stockType);
        f.owner = 1;
        f.col = shown[static_cast<size_t>(i)].first.col;
        f.row = shown[static_cast<size_t>(i)].first.row;
        f.intakeLevel = 1;
        game.facilities().push_back(f);
    }
    SendMessageA(panel->hwnd, WMUS_STRATEGY_REBUILD, 0, 0);
    ASSERT_EQ(static_cast<int>(panel->facilityList().size()), rows + 1);
    ASSERT_EQ(panel->page(), 0);

    const auto clickAt = [&](POINT p) {
        SendMessageA(map->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(map->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    };
    // The last listed facility is on the second page, the first on the first.
    const FacilityRecord last = panel->facilityList().back();
    const FacilityRecord first = panel->facilityList().front();
    // A point of the facility's hex where the view shows it now.
    const auto pointOf = [&](const FacilityRecord& f) {
        GetClientRect(map->hwnd, &client);
        for (int y = 8; y < client.bottom - 8; y += 6)
            for (int x = 8; x < client.right - 8; x += 6) {
                const HexPoint hex = map->hexFromPoint(x, y);
                if (hex.col == f.col && hex.row == f.row) return POINT{x, y};
            }
        return POINT{-1, -1};
    };
    ASSERT_GE(pointOf(last).x, 0);
    clickAt(pointOf(last));
    EXPECT_TRUE(pumpUntil([&] { return panel->page() == 1; }, 5000)) << "the page of the clicked facility";
    pumpFor(200);
    ASSERT_GE(pointOf(first).x, 0) << "the first facility is in view";
    clickAt(pointOf(first));
    EXPECT_TRUE(pumpUntil([&] { return panel->page() == 0; }, 5000)) << "and back to the first facility's";

    h.close();
    if (IsWindow(window)) DestroyWindow(window);
    theApp.mainWindow = nullptr;
    dropQuit();
}

// A building click on the map opens the real windows through the main
// window's host: the chooser at the hex answers the choice clicked, the
// deploy-or-store question its button, and the production and deployment
// dialogs come up over the map and answer that nothing was placed when
// they are left without a placement.
TEST(GameWindowsBuildings, TheMapsBuildingOrdersOpenTheChooserTheQuestionAndTheDialogs)
{
    ScopedProgramDataFolder data;
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    for (int c = 0; c < 8; ++c)
        if (h.game().country(c).control != 0) h.setControl(c, c == 0 ? ControlUser : ControlComputer);
    auto* main = new VNQCMainWindow();
    theApp.mainWindow = main;
    ASSERT_TRUE(main->createWindow());
    const HWND window = main->hwnd;
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    VNQCMapWindow* map = main->mapWindow();
    ASSERT_NE(map, nullptr);
    VNQCMapCommandHost& host = map->commandHost();
    const FacilityRecord* own = nullptr;
    for (const FacilityRecord& f : h.game().facilities())
        if (!own && f.hasOwner() && f.ownerCountry() == 0) own = &f;
    ASSERT_NE(own, nullptr) << "a facility of country 0";

    {
        int choice = -1;
        DialogScript script("", {[](HWND d) { clickDialogItem(d, VNQCProduceOrDeployPopup::ItemDeploy); }});
        choice = host.runBuildingChooser(map, 40, 40, false);
        EXPECT_TRUE(script.finished()) << "the chooser came up";
        EXPECT_EQ(choice, BuildingChoiceDeploy);
    }
    {
        bool ontoMap = true;
        DialogScript script("確認", {[](HWND d) { clickDialogItem(d, VNQCDeployOrStoreDialog::ItemStore); }});
        ontoMap = host.askDeployOntoMap(map);
        EXPECT_TRUE(script.finished()) << "the question came up";
        EXPECT_FALSE(ontoMap) << "into the facility";
    }
    {
        DialogScript script("生 産", {[](HWND d) { clickDialogItem(d, VNQCProductionDialog::CmdCancel); }});
        EXPECT_FALSE(host.runProductionDialog(map, own->col, own->row));
        EXPECT_TRUE(script.finished()) << "the production dialog came up";
    }
    {
        DialogScript script("マイ部隊配置", {[](HWND d) { clickDialogItem(d, VNQCDeployDialog::ItemClose); }});
        EXPECT_FALSE(host.runDeployDialog(map, own->col, own->row));
        EXPECT_TRUE(script.finished()) << "the deployment dialog came up";
    }

    h.close();
    if (IsWindow(window)) DestroyWindow(window);
    theApp.mainWindow = nullptr;
    dropQuit();
}
