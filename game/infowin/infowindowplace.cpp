/*
 * Works out where the information windows open, creates them or clears them away, and fills in the
 * shared habits and message answers they have in common. Places are built in client coordinates
 * and turned into screen ones where a top-level window needs them. Habits are plain data set on
 * the window before it handles messages. The two message helpers return true when they have
 * answered, so that the caller stops there.
 */
#include "game/infowin/infowindowplace.h"

#include "framework/dc.h"
#include "framework/settings.h"
#include "game/data/game.h"
#include "game/infowin/datasheet.h"
#include "game/shell/windowhelpers.h"

#include <string>

POINT infoWindowOrigin(ktCWindow* mainWindow)
{
    VNQCGame* game = theGame();
    POINT origin{game && game->options().flag(OptLeftInfoPanel) ? VNQCGame::infoPanelWidth()
                                                                : GetSystemMetrics(SM_CXVSCROLL),
                 0};
    // Without a main window handle the point stays in client coordinates.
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
    // An existing handle is torn down through DestroyWindow, and a bare object is deleted. The two
    // ways exclude each other.
    if (window->hwnd) DestroyWindow(window->hwnd);
    else delete window;
    return nullptr;
}

void declareToolWindowHabits(ktCWindow& window, const ToolWindowHabits& tool)
{
    ktCWindowHabits& habits = window.habits;
    habits.keepInWorkArea = true;
    habits.raiseOnClick = tool.raiseOnClick;
    habits.raiseOnChildClick = tool.raiseOnChildClick;
    habits.placementName = tool.placementName;
    if (!tool.closeRequest) return;
    // The lambda outlives this call, so it copies the two values instead of keeping a reference to
    // `tool`. Posting lets the current message finish before the close request is handled.
    habits.close = [main = tool.main, request = tool.closeRequest] {
        if (main && main->hwnd) PostMessageA(main->hwnd, request, 0, 0);
    };
    habits.closeOnRightClick = true;
    habits.closeOnChildRightClick = tool.closeOnChildRightClick;
}

void declareGameDialogHabits(ktCWindow& dialog, std::function<void()> close, const VNQCGame* game, UINT gameTimer,
                             const char* placementName)
{
    ktCWindowHabits& habits = dialog.habits;
    habits.close = std::move(close);
    habits.closeOnRightClick = true;
    habits.closeOnFrameRightClick = true;  // a right click on the surface, which drags like a caption
    habits.drag = ktCWindowHabits::Drag::ClientArea;
    habits.keepInWorkArea = true;
    habits.stopTimer = gameTimer;
    habits.running = [game] { return game && game->isRunning(); };
    habits.placementName = placementName;
}

SIZE frameExtent(DWORD style, DWORD exStyle)
{
    // The 100 x 100 client area is only a probe: what the rectangle gains around it is the frame.
    // FALSE means no menu bar is counted.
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
    // A client area 1000 wide and a panel 216 wide give 784.
    return client.right - panelWidth - client.left;
}

POINT companionPlace(ktCWindow* partner)
{
    if (!partner || !partner->hwnd) return {0, 0};
    RECT list{};
    GetWindowRect(partner->hwnd, &list);
    POINT clientTop{0, 0};
    ClientToScreen(partner->hwnd, &clientTop);
    // The x comes from the outer frame and the y from the client area, so the companion starts
    // below the partner's caption.
    return {list.right, clientTop.y};
}

bool paintSheetBackground(HWND window, const ktCBitmap* background, WindowMessage& m)
{
    if (!background || (m.message != WM_PAINT && m.message != WM_ERASEBKGND)) return false;
    if (m.message == WM_PAINT) {
        ktCPaintDC dc(window);
        dc.drawBitmap(0, 0, background->handle(), {0, 0, kDataSheetWidth, kDataSheetHeight});
        m.result = 0;
        return true;
    }
    RECT update{};
    GetClipBox(reinterpret_cast<HDC>(m.wParam), &update);
    // Source and target share the same offset, which keeps a partial erase aligned with the whole
    // picture.
    ktCDC(reinterpret_cast<HDC>(m.wParam)).drawBitmap(update.left, update.top, background->handle(), update);
    m.result = 1;
    return true;
}

bool answerListRowHeight(WindowMessage& m, UINT listId, int rowHeight)
{
    // The cast reads nothing yet; the pointer is followed only after the message is known to be
    // WM_MEASUREITEM.
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(m.lParam);
    if (m.message != WM_MEASUREITEM || !measure || measure->CtlID != listId) return false;
    measure->itemHeight = static_cast<UINT>(rowHeight);
    m.result = TRUE;
    return true;
}
