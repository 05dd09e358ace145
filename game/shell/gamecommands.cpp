/*
 * Connects the troop commands to the program's real windows and registers the functions that
 * create the tool windows. The command hooks look up the main window afresh on each call and cope
 * with there being none. Panel updates are posted, while the questions wait for an answer and
 * return it. The install functions fill the tables of makers and set-up steps, and the full
 * installs end with a check that the table is complete.
 */
#include "game/shell/gamecommands.h"

#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/editors/campaigndialogs.h"
#include "game/editors/mapsettingsdialog.h"
#include "game/editors/ruleinfowindow.h"
#include "game/infowin/automovewindow.h"
#include "game/infowin/countryinfowindow.h"
#include "game/infowin/destroyedlistwindow.h"
#include "game/infowin/historywindow.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/landlistwindow.h"
#include "game/infowin/landtables.h"
#include "game/infowin/senkawindow.h"
#include "game/infowin/servicedialogs.h"
#include "game/infowin/situationwindow.h"
#include "game/infowin/thinkprogresswindow.h"
#include "game/infowin/toolwindow.h"
#include "game/infowin/trooplistwindow.h"
#include "game/infowin/victorywindow.h"
#include "game/infowin/weaponlistwindow.h"
#include "game/rules/commandsession.h"
#include "game/shell/battleconfirmation.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/setupsteps.h"
#include "game/shell/windowhelpers.h"
#include "game/shell/windowservices.h"

#include "framework/app.h"

#include <cstring>
#include <string>

namespace {

// Null when there is no main window or it is of another type, so callers test the result before
// use.
VNQCMainWindow* mainWindow()
{
    return dynamic_cast<VNQCMainWindow*>(theApp.mainWindow);
}

}  // namespace

// Posted rather than sent: the command goes on without waiting for the panel, even when it runs on
// another thread.
void VNQCShellCommandWindows::showTroopInPanel(int list, int index)
{
    VNQCMainWindow* main = mainWindow();
    if (main && main->infoPanel()) PostMessageA(main->infoPanel()->hwnd, WMUS_PANEL_TROOP, list, index);
}

void VNQCShellCommandWindows::showPanelTerrainEvasion(bool on)
{
    VNQCMainWindow* main = mainWindow();
    if (main && main->infoPanel()) PostMessageA(main->infoPanel()->hwnd, WMUS_PANEL_EVASION, on ? 1 : 0, 0);
}

void VNQCShellCommandWindows::notifyAutoMoveSelection()
{
    if (VNQCMainWindow* main = mainWindow()) main->toolWindows().notify(SlotAutoMove, WMUS_AUTOMOVE_GROUP_CHANGED);
}

void VNQCShellCommandWindows::showEventNotice(CommandNotice kind, int a, int b)
{
    shellWindowServices().showEventNotice(kind, a, b);
}

// Waits for the user's answer, and only Yes returns true. For a country number outside the table
// the question is asked with no name.
bool VNQCShellCommandWindows::confirmPactBorder(int country)
{
    VNQCGame* game = theGame();
    VNQCMainWindow* main = mainWindow();
    std::string name;
    if (game && country >= 0 && country < kCountryCount) {
        const CountryRecord& c = game->country(country);
        name = fieldText(c.name, sizeof c.name);
    }
    const std::string text = name + " との国境を越えます。\n不戦協定が破棄されますが、よろしいですか？";
    // The earlier state is remembered so that a list already disabled by something else isn't
    // enabled when the box closes.
    const bool listWasEnabled = main && main->isTroopListEnabled();
    if (main) main->enableTroopList(false);
    const int answer = showMessageBox(main, text.c_str(), "確認", MB_YESNO | MB_ICONQUESTION);
    if (main && listWasEnabled) main->enableTroopList(true);
    return answer == IDYES;
}

int VNQCShellCommandWindows::confirmBattle(BattlePair& pair, BattleConfirmMode mode, bool& showBattle)
{
    VNQCGame* game = theGame();
    VNQCMainWindow* main = mainWindow();
    // Set before the early return, so the caller reads a defined value even when -1 says that no
    // question was asked.
    showBattle = false;
    if (!game || !main) return -1;
    return ::confirmBattle(main, *game, pair, 0, mode, &showBattle);
}

// The dialog runs on the main window's thread, where the user's orders
// run; an order carried out elsewhere takes the request as built.
void VNQCShellCommandWindows::chooseSupply(VNQCSupplyRequest& request)
{
    VNQCMainWindow* main = mainWindow();
    if (main && GetWindowThreadProcessId(main->hwnd, nullptr) == GetCurrentThreadId()) askSupplyTroop(main, request);
}

// The :: in the body is essential: without it the member would call itself without end.
void VNQCShellCommandWindows::bringMainWindowToFront()
{
    ::bringMainWindowToFront();
}

namespace {

// A window whose creation failed has no hwnd. It is deleted here and null is returned, so a caller
// never receives a half-made window. The second parameter is unused but belongs to the maker's
// signature.
ktCWindow* makeToolWindow(ktCWindow* owner, ktCWindow*)
{
    auto* main = dynamic_cast<VNQCMainWindow*>(owner);
    auto* window = new VNQCToolWindow(owner, main ? &main->toolWindows() : nullptr);
    if (window->hwnd) return window;
    delete window;
    return nullptr;
}

ktCWindow* makeAutoMoveWindow(ktCWindow* owner, ktCWindow*)
{
    auto* window = new VNQCAutoMoveSetWindow(owner);
    if (window->hwnd) return window;
    delete window;
    return nullptr;
}

}  // namespace

// Sets just these two slots and checks nothing; installToolWindowMakers fills the whole table,
// these two included.
void installPaletteMakers()
{
    VNQCToolWindowSlots::setMaker(SlotToolWindow, makeToolWindow);
    VNQCToolWindowSlots::setMaker(SlotAutoMove, makeAutoMoveWindow);
}

void installToolWindowMakers()
{
    // Designated initializers must follow the order in which the members are declared, so a new
    // maker goes at the matching place.
    VNQCToolWindowSlots::install({
        .landList = makeLandListWindow,
        .landMoveList = makeLandMoveListWindow,
        .landAvoidList = makeLandAvoidListWindow,
        .weaponList = makeWeaponListWindow,
        .ruleInfo = makeRuleInfoWindow,
        .toolWindow = makeToolWindow,
        .thinkProgress = makeThinkProgressWindow,
        .troopList = makeTroopListWindow,
        .destroyedTroopList = makeDestroyedTroopListWindow,
        .countryInfo = makeCountryInfoWindow,
        .conditionInfo = makeSituationWindow,
        .landTransportList = makeLandTransportListWindow,
        .autoMove = makeAutoMoveWindow,
        .senkaInfo = makeSenkaInfoWindow,
        .history = makeHistoryWindow,
        .historyOption = makeHistoryOptionWindow,
        .troopListOption = makeTroopListOptionWindow,
        .landListOption = makeLandListOptionWindow,
        .winInfo = makeVictoryConditionWindow,
    });
    VNQCToolWindowSlots::requireEveryMaker();
}

// The check comes last because both installers add steps it has to find.
void installSetupSteps()
{
    installMapSettingsSteps();
    installCampaignSteps();
    requireSetupSteps();
}
