#include "framework/tooltip.h"

#include "framework/control.h"

#include <commctrl.h>

ktCToolTip::ktCToolTip(ktCWindow* ownerWindow)
    : ktCWindow(TOOLTIPS_CLASSA, ownerWindow, 0), owner(ownerWindow)
{
    loadCommonControls();
    // A tip is a pop-up owned by the window, never its child.
    style = WS_POPUP | TTS_ALWAYSTIP;
}

ktCToolTip::~ktCToolTip()
{
    // The tip window is the owner's: destroyed with it.
}

bool ktCToolTip::addTool(HWND toolWindow, const char* tipText)
{
    TOOLINFOA info{};
    // The oldest layout every version of the common controls accepts.
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = owner ? owner->hwnd : nullptr;
    info.uId = reinterpret_cast<UINT_PTR>(toolWindow);
    info.lpszText = const_cast<char*>(tipText);
    return SendMessageA(hwnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}
