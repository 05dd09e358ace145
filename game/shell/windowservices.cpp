#include "game/shell/windowservices.h"

#include "game/editors/campaigndialogs.h"

#include "framework/app.h"
#include "game/data/game.h"
#include "game/infowin/automovewindow.h"
#include "game/infowin/battleconfirm.h"
#include "game/infowin/destroyedlistwindow.h"
#include "game/infowin/historywindow.h"
#include "game/infowin/thinkprogresswindow.h"
#include "game/infowin/toolwindow.h"
#include "game/infowin/trooplistwindow.h"
#include "game/infowin/victorywindow.h"
#include "game/shell/childwindows.h"
#include "game/shell/capturenotice.h"
#include "game/shell/countryentry.h"
#include "game/shell/eventnotice.h"
#include "game/shell/scenarioeventwindow.h"
#include "game/shell/setupsteps.h"
#include "game/shell/startmode.h"
#include "game/shell/gameendnotice.h"
#include "game/shell/gamecommands.h"
#include "game/shell/mainwindow.h"
#include "game/mapview/mapwindow.h"

namespace {

constexpr DWORD kBattleWaitSlice = 500;

}  // namespace

VNQCShellWindowServices& shellWindowServices()
{
    static VNQCShellWindowServices services;
    return services;
}

VNQCCommandWindows& VNQCShellWindowServices::commandWindows()
{
    static VNQCShellCommandWindows windows;
    return windows;
}

VNQCMainWindow* VNQCShellWindowServices::main()
{
    return dynamic_cast<VNQCMainWindow*>(theApp.mainWindow);
}

HWND VNQCShellWindowServices::mainWindow() const
{
    VNQCMainWindow* window = main();
    return window ? window->hwnd : nullptr;
}

void VNQCShellWindowServices::forwardToThinkWindow(int value, bool signalWhenShown)
{
    if (const HWND window = mainWindow())
        PostMessageA(window, WMUS_THINK_PROGRESS, static_cast<WPARAM>(value), signalWhenShown ? 1 : 0);
}

void VNQCShellWindowServices::closeThinkWindow()
{
    if (const HWND window = mainWindow()) PostMessageA(window, WMUS_CLOSE_THINKPROGRESS, 0, 0);
}

void VNQCShellWindowServices::showThinkStopPressed()
{
    VNQCMainWindow* window = main();
    ktCWindow* think = window ? window->toolWindows().window(SlotThinkProgress) : nullptr;
    if (think && think->hwnd) PostMessageA(think->hwnd, WMUS_THINK_FACE_WAITING, 0, 0);
}

void VNQCShellWindowServices::requestQuit()
{
    if (const HWND window = mainWindow()) PostMessageA(window, WMUS_QUIT, 0, 0);
}

HWND VNQCShellWindowServices::mapWindow() const
{
    VNQCMainWindow* window = main();
    return window && window->mapWindow() ? window->mapWindow()->hwnd : nullptr;
}

bool VNQCShellWindowServices::isMainWindowShown() const
{
    const HWND window = mainWindow();
    return window && IsWindowVisible(window) && !IsIconic(window);
}

HWND shownPanel(VNQCMainWindow& window)
{
    VNQCGame* game = theGame();
    ktCWindow* panel = game && game->isStrategicScreenShown() && window.strategicPanel()
                           ? static_cast<ktCWindow*>(window.strategicPanel())
                           : static_cast<ktCWindow*>(window.infoPanel());
    return panel ? panel->hwnd : nullptr;
}

namespace {

void postToInfoPanel(VNQCMainWindow* window, UINT message, WPARAM wParam = 0)
{
    if (window && window->infoPanel() && window->infoPanel()->hwnd)
        PostMessageA(window->infoPanel()->hwnd, message, wParam, 0);
}

}  // namespace

// The panel takes the new game after the map's first draw was asked for:
// its HQ map and buttons follow the game's map and rules.
void VNQCShellWindowServices::notifyGameStart()
{
    if (const HWND map = mapWindow()) PostMessageA(map, WMUS_NOTIFY_STARTGAME, 0, 0);
    VNQCMainWindow* window = main();
    postToInfoPanel(window, WMUS_PANEL_GAME_START);
    postToInfoPanel(window, WMUS_PANEL_SUMMARY);
}

void VNQCShellWindowServices::notifyPhaseChanged()
{
    if (VNQCMainWindow* window = main()) {
        window->toolWindows().notify(SlotToolWindow, WMUS_TOOL_PHASE_BUTTONS);
        window->toolWindows().notify(SlotAutoMove, WMUS_AUTOMOVE_PHASE_CHANGED);
        // The history's export button is open in the user's action phase only.
        window->toolWindows().notify(SlotHistory, VNQCHistoryWindow::kPhaseChanged);
        postToInfoPanel(window, WMUS_PANEL_SUMMARY);
    }
}

void VNQCShellWindowServices::notifyProductionPhase()
{
    if (VNQCMainWindow* window = main()) {
        window->toolWindows().notify(SlotToolWindow, WMUS_TOOL_PRODUCTION_PHASE);
        window->toolWindows().notify(SlotAutoMove, WMUS_AUTOMOVE_PRODUCTION_PHASE);
    }
}

void VNQCShellWindowServices::notifyCountryInfoChanged()
{
    if (VNQCMainWindow* window = main()) {
        window->toolWindows().notify(SlotCountryInfo, WMUS_INFO_REFRESH);
        postToInfoPanel(window, WMUS_PANEL_SUMMARY);
    }
}

// The situation, battle-results and history windows read the game again;
// the victory-condition window with the situation, whose conditions it shows.
void VNQCShellWindowServices::notifyConditionTableChanged()
{
    if (VNQCMainWindow* window = main()) {
        window->toolWindows().notify(SlotConditionInfo, WMUS_INFO_REFRESH);
        window->toolWindows().notify(SlotWinInfo, WMUS_INFO_REFRESH);
    }
}

void VNQCShellWindowServices::notifyResultTableChanged()
{
    if (VNQCMainWindow* window = main()) window->toolWindows().notify(SlotSenkaInfo, WMUS_INFO_REFRESH);
}

void VNQCShellWindowServices::notifyHistoryChanged()
{
    if (VNQCMainWindow* window = main()) window->toolWindows().notify(SlotHistory, WMUS_INFO_REFRESH);
}

void VNQCShellWindowServices::notifyTroopListsChanged(int flag)
{
    if (VNQCMainWindow* window = main()) window->notifyTroopListsChanged(flag);
}

// The troop list and the destroyed-troop list show the country (-1: none).
void VNQCShellWindowServices::selectCountryInTroopLists(int country)
{
    if (VNQCMainWindow* window = main()) {
        const auto w = static_cast<WPARAM>(static_cast<INT_PTR>(country));
        window->toolWindows().notify(SlotTroopList, WMUS_TROOPLIST_SHOW_COUNTRY, w);
        window->toolWindows().notify(SlotDestroyTroopList, VNQCDestroyTroopListWindow::kShowCountry, w);
    }
}

// The map changed: the strategic panel redraws with its list, the
// information panel draws its HQ map again.
void VNQCShellWindowServices::refreshInfoPanel()
{
    VNQCMainWindow* window = main();
    VNQCGame* game = theGame();
    if (!window || !game) return;
    if (game->isStrategicScreenShown()) {
        if (window->strategicPanel()) PostMessageA(window->strategicPanel()->hwnd, WMUS_STRATEGY_COMPOSE_HQ, 0, 0);
        return;
    }
    postToInfoPanel(window, WMUS_PANEL_DRAW_HQ);
}

void VNQCShellWindowServices::refreshPanelTroop() { postToInfoPanel(main(), WMUS_PANEL_TROOP_AGAIN); }

void VNQCShellWindowServices::refreshPanelHex() { postToInfoPanel(main(), WMUS_PANEL_HEX_AGAIN); }

void VNQCShellWindowServices::updateToolWindowButtons()
{
    if (VNQCMainWindow* window = main()) window->toolWindows().notify(SlotToolWindow, WMUS_TOOL_INFO_BUTTONS);
}

// Shown from the phase thread, owned by the main window: the user sees it
// before the phase ends.
void VNQCShellWindowServices::showZeroMovesNotice()
{
    MessageBoxA(mainWindow(), "手数が０になりましたので、行動フェーズを終了します。", "フェーズ終了", MB_OK);
}

bool VNQCShellWindowServices::isDeveloperMode() const { return ::isDeveloperMode(); }

// Shown from the phase thread, owned by the main window, like the notice above.
void VNQCShellWindowServices::showGhostTroopReport(const std::string& text)
{
    MessageBoxA(mainWindow(), text.c_str(), "幽霊部隊発生！", MB_OK);
}

VNQCMapWindow* VNQCShellWindowServices::map()
{
    VNQCMainWindow* window = main();
    VNQCMapWindow* map = window ? window->mapWindow() : nullptr;
    return map && map->hwnd && IsWindow(map->hwnd) ? map : nullptr;
}

// The map window posts itself the reload of the day or night sheets.
void VNQCShellWindowServices::checkDayNight()
{
    if (VNQCMapWindow* window = map()) window->checkDayNight(1);
}

// A caller on the map window's own thread would wait for a message its own
// queue cannot deliver while it waits: the map is redrawn in place then.
void VNQCShellWindowServices::requestRedraw(ktCEvent* done)
{
    if (VNQCMapWindow* window = map()) {
        if (done && GetWindowThreadProcessId(window->hwnd, nullptr) == GetCurrentThreadId()) {
            window->refresh();
            done->set();
            return;
        }
        if (PostMessageA(window->hwnd, WMUS_NOTIFY_REDRAW, reinterpret_cast<WPARAM>(done), 0)) return;
    }
    if (done) done->set();
}

void VNQCShellWindowServices::redrawHex(int col, int row)
{
    if (VNQCMapWindow* window = map()) window->OnNotifyUpdatePosMap(col, row);
}

void VNQCShellWindowServices::playSound(int slot)
{
    if (VNQCMainWindow* window = main()) window->playSound(slot);
}

void VNQCShellWindowServices::playAttackAnimation(int fromCol, int fromRow, int toCol, int toRow)
{
    if (VNQCMapWindow* window = map()) window->OnNotifyAttackAnim(fromCol, fromRow, toCol, toRow);
}

void VNQCShellWindowServices::playAreaAttackAnimation(int col, int row)
{
    if (VNQCMapWindow* window = map()) window->OnNotifyMegaAttackAnim(col, row);
}

void VNQCShellWindowServices::playBombAnimation(int col, int row, bool withSound, bool longForm)
{
    if (VNQCMapWindow* window = map()) window->OnNotifyBombAnim(col, row, withSound ? 1 : 0, longForm ? 1 : 0);
}

void VNQCShellWindowServices::playMeltdownAnimation(int col, int row, bool withSound, bool longForm)
{
    if (VNQCMapWindow* window = map())
        window->OnNotifyBombAnimByMeltDown(col, row, withSound ? 1 : 0, longForm ? 1 : 0);
}

void VNQCShellWindowServices::playDestroyAnimation(int col, int row, int list, int index)
{
    if (VNQCMapWindow* window = map()) window->OnNotifyDestroyTroopAnim(col, row, list, index);
}

// The map window plays it on whichever thread asks, waiting when told to.
void VNQCShellWindowServices::playLevelEffect(int list, int index, int col, int row, bool rose, bool wait)
{
    VNQCMainWindow* window = main();
    VNQCMapWindow* map = window ? window->mapWindow() : nullptr;
    if (!map || !map->hwnd) return;
    map->showLevelEffect(LevelEffect{static_cast<uint8_t>(rose ? 1 : 0), list, index, col, row}, wait);
}

// The notices are built on the caller's stack, run modally with the main
// window as owner and destroyed on return, on whichever thread runs the
// rule; without a main window nothing shows.
void VNQCShellWindowServices::showOccupationNotice(const FacilityRecord& after, const FacilityRecord& before)
{
    if (VNQCMainWindow* window = main()) VNQCOccupationNotice(window, after, before).run();
}

void VNQCShellWindowServices::showFacilityNotice(const FacilityRecord& after, const FacilityRecord& before,
                                                 CaptureNoticeAction action)
{
    VNQCMainWindow* window = main();
    if (!window) return;
    VNQCBuildingNotice(window, after, before, action).run();
}

void VNQCShellWindowServices::showMapObjectNotice(int kind, int col, int row, int durabilityAfter,
                                                  int durabilityBefore, CaptureNoticeAction action)
{
    VNQCMainWindow* window = main();
    if (!window) return;
    VNQCUnitBuildingNotice(window, kind, col, row, durabilityAfter, durabilityBefore, action).run();
}

void VNQCShellWindowServices::showGameEndNotice(int country, int reason)
{
    VNQCMainWindow* window = main();
    if (!window) return;
    // The troop list takes no clicks while the notice is up.
    VNQCTroopListPause pause(window->hwnd, [window](bool on) { window->enableTroopList(on); });
    VNQCGameEndNotice(window, country, reason).run();
}

void VNQCShellWindowServices::showEventNotice(int kind, int value1, int value2)
{
    if (VNQCMainWindow* window = main()) VNQCEventNoticeDialog(window, kind, value1, value2).run();
}

void VNQCShellWindowServices::showArrivalNotice(const std::vector<TroopRef>& arrivals)
{
    VNQCMainWindow* window = main();
    if (!window || arrivals.empty()) return;
    std::vector<EventNoticeTroop> troops;
    for (TroopRef r : arrivals)
        troops.push_back({static_cast<int16_t>(troopRefList(r)), static_cast<int16_t>(troopRefIndex(r)), 0});
    VNQCEventNoticeDialog(window, NoticeReinforcements, &troops).run();
}

void VNQCShellWindowServices::showScenarioEvent(int eventIndex)
{
    if (VNQCMainWindow* window = main()) VNQCScenarioEventDialog(window, eventIndex).run();
}

void VNQCShellWindowServices::showNextMapBriefing()
{
    VNQCMainWindow* window = main();
    if (!window) return;
    // A map without scenario texts has no briefing: the user reads its
    // settings instead, with OK only.
    VNQCGame* game = theGame();
    if (game && game->hasScenarioTexts()) showBriefing(window, 0);
    else runMapSettingsList(window, 0, 0);
}

void VNQCShellWindowServices::showCountryEntry()
{
    if (VNQCMainWindow* window = main()) VNQCCountryEntryWindow(window).run();
}

bool VNQCShellWindowServices::isSoundPlaying(int slot) const
{
    VNQCMainWindow* window = main();
    return window && window->isSoundPlaying(slot);
}

void VNQCShellWindowServices::requestBgm(int track, bool loop)
{
    if (VNQCMainWindow* window = main()) window->requestBgm(track, loop);
}

void VNQCShellWindowServices::playChime()
{
    if (VNQCMainWindow* window = main()) window->playChime();
}

// The main window owns the completion event; the wait holds its own
// handle to it, so a window that goes meanwhile leaves nothing dangling.
void VNQCShellWindowServices::playBattleAnimation(const void* scene, bool soundEffects)
{
    VNQCMainWindow* window = main();
    if (!window) return;
    // On the window's own thread a wait would starve the display of its
    // messages: it runs modally instead.
    if (GetWindowThreadProcessId(window->hwnd, nullptr) == GetCurrentThreadId()) {
        window->showBattleModal(scene, soundEffects);
        return;
    }
    HANDLE done = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), window->battleDone().event, GetCurrentProcess(), &done, SYNCHRONIZE,
                         FALSE, 0))
        return;
    window->armBattleAnimation();
    if (PostMessageA(window->hwnd, WMUS_BATTLE_ANIMATION, reinterpret_cast<WPARAM>(scene), soundEffects ? 1 : 0)) {
        VNQCGame* game = theGame();
        while (WaitForSingleObject(done, kBattleWaitSlice) == WAIT_TIMEOUT)
            if (!game || game->isPhaseThreadStopping() || !IsWindow(mainWindow())) break;
    }
    CloseHandle(done);
}
