#include "game/shell/windowservices.h"

#include "framework/app.h"
#include "game/data/game.h"
#include "game/shell/childwindows.h"
#include "game/shell/mainwindow.h"

VNQCShellWindowServices& shellWindowServices()
{
    static VNQCShellWindowServices services;
    return services;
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

void VNQCShellWindowServices::postToInfoPanel(UINT message, WPARAM wParam) const
{
    VNQCMainWindow* window = main();
    if (window && window->infoPanel()) PostMessageA(window->infoPanel()->hwnd, message, wParam, 0);
}

// The numbers below are the receiving tool windows' and panels' own
// messages; those windows come with the information windows.

void VNQCShellWindowServices::notifyGameStart()
{
    if (const HWND map = mapWindow()) PostMessageA(map, WMUS_NOTIFY_START_GAME, 0, 0);
    postToInfoPanel(WM_USER + 107);
}

void VNQCShellWindowServices::notifyPhaseChanged()
{
    VNQCMainWindow* window = main();
    if (!window) return;
    window->toolWindows().notify(SlotToolWindow, 106);
    window->toolWindows().notify(SlotAutoMove, 107);
    postToInfoPanel(WM_USER + 115);
    window->toolWindows().notify(SlotHistory, 106);
    window->toolWindows().notify(SlotTroopList, 110);
}

void VNQCShellWindowServices::notifyProductionPhase()
{
    VNQCMainWindow* window = main();
    if (!window) return;
    window->toolWindows().notify(SlotToolWindow, 116);
    window->toolWindows().notify(SlotAutoMove, 108);
    window->toolWindows().notify(SlotHistory, 106);
    window->toolWindows().notify(SlotTroopList, 110);
}

void VNQCShellWindowServices::notifyCountryInfoChanged()
{
    if (VNQCMainWindow* window = main()) window->toolWindows().notify(SlotCountryInfo, 105);
    postToInfoPanel(WM_USER + 115);
}

void VNQCShellWindowServices::notifyConditionTableChanged()
{
    if (VNQCMainWindow* window = main()) window->toolWindows().notify(SlotConditionInfo, 105);
}

void VNQCShellWindowServices::notifyResultTableChanged()
{
    if (VNQCMainWindow* window = main()) window->toolWindows().notify(SlotSenkaInfo, 105);
}

void VNQCShellWindowServices::notifyHistoryChanged()
{
    if (VNQCMainWindow* window = main()) window->toolWindows().notify(SlotHistory, 105);
}

void VNQCShellWindowServices::notifyTroopListsChanged(int flag)
{
    VNQCMainWindow* window = main();
    if (!window) return;
    window->toolWindows().notify(SlotTroopList, 105, static_cast<WPARAM>(flag));
    window->toolWindows().notify(SlotDestroyTroopList, 105);
}

void VNQCShellWindowServices::selectCountryInTroopLists(int country)
{
    VNQCMainWindow* window = main();
    if (!window) return;
    window->toolWindows().notify(SlotTroopList, 107, static_cast<WPARAM>(country));
    window->toolWindows().notify(SlotDestroyTroopList, 107, static_cast<WPARAM>(country));
}

void VNQCShellWindowServices::refreshInfoPanel()
{
    VNQCMainWindow* window = main();
    VNQCGame* game = theGame();
    if (window && game && game->playMode() == PlayStrategic) {
        if (window->strategicPanel()) PostMessageA(window->strategicPanel()->hwnd, WMUS_PANEL_REFRESH, 0, 0);
        return;
    }
    postToInfoPanel(WM_USER + 105);
}

void VNQCShellWindowServices::refreshPanelTroop()
{
    postToInfoPanel(WM_USER + 109);
}

void VNQCShellWindowServices::refreshPanelHex()
{
    postToInfoPanel(WM_USER + 111);
}

void VNQCShellWindowServices::updateToolWindowButtons()
{
    if (VNQCMainWindow* window = main()) window->toolWindows().notify(SlotToolWindow, 125);
}

// Shown from the phase thread, owned by the main window: the user sees it
// before the phase ends.
void VNQCShellWindowServices::showZeroMovesNotice()
{
    MessageBoxA(mainWindow(), "手数が０になりましたので、行動フェーズを終了します。", "フェーズ終了", MB_OK);
}

void VNQCShellWindowServices::requestRedraw(ktCEvent* done)
{
    if (const HWND map = mapWindow()) {
        PostMessageA(map, WMUS_NOTIFY_REDRAW, reinterpret_cast<WPARAM>(done), 0);
        return;
    }
    if (done) done->set();
}
