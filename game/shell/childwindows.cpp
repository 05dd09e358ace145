#include "game/shell/childwindows.h"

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
