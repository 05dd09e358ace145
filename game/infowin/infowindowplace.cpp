#include "game/infowin/infowindowplace.h"

#include "framework/dc.h"
#include "framework/settings.h"
#include "game/data/game.h"
#include "game/shell/windowhelpers.h"

#include <string>

POINT infoWindowOrigin(ktCWindow* mainWindow)
{
    VNQCGame* game = theGame();
    POINT origin{game && game->options().flag(OptLeftInfoPanel) ? VNQCGame::infoPanelWidth()
                                                                : GetSystemMetrics(SM_CXVSCROLL),
                 0};
    if (mainWindow && mainWindow->hwnd) ClientToScreen(mainWindow->hwnd, &origin);
    return origin;
}

int rememberedPlace(const char* keyPrefix, const char* key, int fallback)
{
    return ktCProfile("WindowInfo", (std::string(keyPrefix) + key).c_str()).readInt(fallback);
}

ktCWindow* createdOrDiscarded(ktCWindow* window)
{
    if (!window) return nullptr;
    if (window->create()) return window;
    if (window->hwnd) DestroyWindow(window->hwnd);
    else delete window;
    return nullptr;
}

bool handleToolWindowHabits(ktCWindow& window, WindowMessage& m, const ToolWindowHabits& habits)
{
    auto raise = [&] { SetWindowPos(window.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); };
    auto askToClose = [&] {
        if (habits.closeRequest && habits.main && habits.main->hwnd)
            PostMessageA(habits.main->hwnd, habits.closeRequest, 0, 0);
    };
    switch (m.message) {
    case WM_MOVING:
        clampRectToWorkArea(*reinterpret_cast<RECT*>(m.lParam));
        m.result = TRUE;
        return true;
    case WM_LBUTTONDOWN: raise(); return false;
    case WM_PARENTNOTIFY:
        if (LOWORD(m.wParam) == WM_LBUTTONDOWN && habits.raiseOnChildClick) raise();
        if (LOWORD(m.wParam) == WM_RBUTTONDOWN && habits.closeOnChildRightClick) askToClose();
        return false;
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
        if (!habits.closeRequest) return false;
        askToClose();
        m.result = 0;
        return true;
    case WM_DESTROY:
        if (habits.placementName) window.savePlacement(habits.placementName);
        return false;
    default: return false;
    }
}

SIZE frameExtent(DWORD style, DWORD exStyle)
{
    RECT frame{0, 0, 100, 100};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {frame.right - frame.left - 100, frame.bottom - frame.top - 100};
}

int sidePanelLeft(ktCWindow* mainWindow, int panelWidth)
{
    VNQCGame* game = theGame();
    if ((game && game->options().flag(OptLeftInfoPanel)) || !mainWindow || !mainWindow->hwnd) return 0;
    RECT client{};
    GetClientRect(mainWindow->hwnd, &client);
    return client.right - panelWidth - client.left;
}

POINT companionPlace(ktCWindow* partner)
{
    if (!partner || !partner->hwnd) return {0, 0};
    RECT list{};
    GetWindowRect(partner->hwnd, &list);
    POINT clientTop{0, 0};
    ClientToScreen(partner->hwnd, &clientTop);
    return {list.right, clientTop.y};
}

bool paintFromPicture(HWND window, const ktCBitmap* picture, WindowMessage& m, bool repaintAfterErase)
{
    if (m.message == WM_PAINT) {
        ktCPaintDC dc(window);
        if (picture) {
            const SIZE s = picture->getSize();
            dc.drawBitmap(0, 0, picture->handle(), RECT{0, 0, s.cx, s.cy});
        }
        m.result = 0;
        return true;
    }
    if (m.message != WM_ERASEBKGND) return false;
    RECT r{};
    if (!picture || !GetUpdateRect(window, &r, FALSE)) return false;
    ktCDC(reinterpret_cast<HDC>(m.wParam)).drawBitmap(r.left, r.top, picture->handle(), r);
    if (repaintAfterErase) InvalidateRect(window, &r, FALSE);
    m.result = 1;
    return true;
}
