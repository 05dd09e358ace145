#include "game/shell/childwindows.h"

namespace {

// Hidden until a game shows them.
constexpr DWORD kPanelStyle = WS_CHILD | WS_CLIPSIBLINGS;

}  // namespace

VNQCInfoPanelWindow::VNQCInfoPanelWindow(ktCWindow* parentWindow)
    : ktCWindow("VNQ3ZQ_INFOPANEL_CNAME", parentWindow, 0)
{
    style = kPanelStyle;
    x = y = 0;
    cx = cy = 0;
}

VNQCMapWindow::VNQCMapWindow(ktCWindow* parentWindow) : ktCWindow("VNQ3ZQ_MAPWINDOW_CNAME", parentWindow, 0)
{
    style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    x = y = 0;
    cx = cy = 0;
}

void VNQCMapWindow::resize(int width, int height)
{
    MoveWindow(hwnd, 0, 0, width, height, TRUE);
}

VNQCStrategyInfoPanelWindow::VNQCStrategyInfoPanelWindow(ktCWindow* parentWindow)
    : ktCWindow("VNQ3ZQ_STRATEGYPANEL_CNAME", parentWindow, 0)
{
    style = kPanelStyle;
    x = y = 0;
    cx = cy = 0;
}
