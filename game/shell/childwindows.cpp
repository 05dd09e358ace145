/*
 * Sets up the strategic panel as a child window of size 0 by 0, which setHeight later sizes, docks
 * to one side of its parent and shows on request.
 */
#include "game/shell/childwindows.h"

#include "game/data/game.h"

namespace {

// Hidden until a game shows them.
constexpr DWORD kPanelStyle = WS_CHILD | WS_CLIPSIBLINGS;

}  // namespace

VNQCStrategyInfoPanelWindow::VNQCStrategyInfoPanelWindow(ktCWindow* parentWindow)
    : ktCWindow("VNQ3ZQ_STRATEGYPANEL_CNAME", parentWindow, 0)
{
    style = kPanelStyle;
    x = y = 0;
    cx = cy = 0;
}

void VNQCStrategyInfoPanelWindow::setHeight(int, int height, bool show)
{
    VNQCGame* game = theGame();
    const int width = VNQCGame::infoPanelWidth();
    int atX = 0;
    // Without the left-panel option, or without a game, the panel docks right: a client width of
    // 800 and a panel width of 200 give x 600.
    if (!(game && game->options().flag(OptLeftInfoPanel)) && parent && parent->hwnd) {
        RECT client{};
        GetClientRect(parent->hwnd, &client);
        atX = client.right - width - client.left;
    }
    SetWindowPos(hwnd, nullptr, atX, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (show) {
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
    }
}
