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

void VNQCShellWindowServices::notifyGameStart()
{
    if (const HWND map = mapWindow()) PostMessageA(map, WMUS_NOTIFY_STARTGAME, 0, 0);
}

void VNQCShellWindowServices::notifyPhaseChanged()
{
    if (VNQCMainWindow* window = main()) window->toolWindows().notify(SlotToolWindow, WMUS_TOOL_PHASE_BUTTONS);
}

void VNQCShellWindowServices::notifyProductionPhase()
{
    if (VNQCMainWindow* window = main()) window->toolWindows().notify(SlotToolWindow, WMUS_TOOL_PRODUCTION_PHASE);
}

void VNQCShellWindowServices::refreshInfoPanel()
{
    VNQCMainWindow* window = main();
    VNQCGame* game = theGame();
    if (window && game && game->playMode() == PlayStrategic && window->strategicPanel())
        PostMessageA(window->strategicPanel()->hwnd, WMUS_PANEL_REFRESH, 0, 0);
}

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

void VNQCShellWindowServices::requestRedraw(ktCEvent* done)
{
    if (const HWND map = mapWindow()) {
        PostMessageA(map, WMUS_NOTIFY_REDRAW, reinterpret_cast<WPARAM>(done), 0);
        return;
    }
    if (done) done->set();
}
