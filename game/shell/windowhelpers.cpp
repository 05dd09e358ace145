/*
 * Gathers stateless helpers for the shell's windows: raising the main window from another thread,
 * writing line ends as CR LF, sizing, centring and choosing a font. Sizing and centring work from
 * rectangles measured at the call, so a caller that needs both must resize first.
 */
#include "game/shell/windowhelpers.h"

#include "framework/app.h"
#include "framework/window.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"

#include <cstring>

void bringMainWindowToFront()
{
    if (!theApp.mainWindow || !theApp.mainWindow->hwnd) return;
    HWND main = theApp.mainWindow->hwnd;
    DWORD mainThread = GetWindowThreadProcessId(main, nullptr);
    DWORD ownThread = GetCurrentThreadId();
    if (mainThread == ownThread) {
        SetForegroundWindow(main);
        return;
    }
    // Joining the input state of the main window's thread lets this thread pass the foreground on;
    // it is undone at once so the two queues do not stay tied.
    if (!AttachThreadInput(ownThread, mainThread, TRUE)) return;
    SetForegroundWindow(main);
    AttachThreadInput(ownThread, mainThread, FALSE);
}

// Writes each piece whole or stops, answering false with the terminated text so far. "a", LF, "b"
// needs 5 bytes; with size 3 only "a" is written, because CR LF no longer fits.
bool convertLineBreaks(char* destination, std::size_t size, const char* source)
{
    if (size == 0) return false;
    std::size_t out = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(source);
    while (*p) {
        // The next piece of text: what it reads and what it is written as.
        char piece[2] = {static_cast<char>(p[0]), static_cast<char>(p[1])};
        std::size_t consumed = 1;
        std::size_t length = 1;
        // An existing CR LF is taken as a pair, or its LF would gain a second CR. A lead byte just
        // before the terminator is copied alone, so p does not step past the end.
        if ((isShiftJisLeadByte(p[0]) && p[1]) || (p[0] == '\r' && p[1] == '\n')) {
            consumed = length = 2;
        } else if (p[0] == '\n') {
            piece[0] = '\r';
            piece[1] = '\n';
            length = 2;
        }
        // One byte stays free for the terminator.
        if (out + length > size - 1) {
            destination[out] = '\0';
            return false;
        }
        std::memcpy(destination + out, piece, length);
        out += length;
        p += consumed;
    }
    destination[out] = '\0';
    return true;
}

void setClientSize(HWND window, int width, int height)
{
    RECT outer{};
    RECT inner{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    // The client rectangle starts at 0, so its right edge is its width. A window 416 wide outside
    // and 400 inside has 16 extra, and asking for 408 sets 424.
    int extraWidth = (outer.right - outer.left) - inner.right;
    int extraHeight = (outer.bottom - outer.top) - inner.bottom;
    SetWindowPos(window, nullptr, 0, 0, width + extraWidth, height + extraHeight, SWP_NOMOVE | SWP_NOZORDER);
}

void centreOverOwner(HWND window, HWND owner)
{
    RECT own{};
    GetWindowRect(window, &own);
    RECT area{};
    // A minimised owner has no usable client area, so the primary screen is used, as with no
    // owner.
    if (owner && !IsIconic(owner)) {
        GetClientRect(owner, &area);
        MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&area), 2);
    } else {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    int x = area.left + ((area.right - area.left) - (own.right - own.left)) / 2;
    int y = area.top + ((area.bottom - area.top) - (own.bottom - own.top)) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

HFONT gameFont(int index)
{
    VNQCGame* game = theGame();
    HFONT font = game && index >= 0 && index < VNQCGame::kFontCount ? game->font(index) : nullptr;
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}
