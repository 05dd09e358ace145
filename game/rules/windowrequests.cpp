/*
 * Posts a request to a window and blocks the calling thread until the window reports back. The
 * event lives on the waiting function's stack while the game holds on to it, so a wait given up
 * early first runs the matching release method. A missing window or a game that is not running
 * counts as success, without a wait.
 */
#include "game/rules/windowrequests.h"

#include "game/data/game.h"
#include "game/shell/childwindows.h"
#include "game/shell/mainwindow.h"

namespace {

constexpr DWORD kWaitSlice = 500;

// Waits for the window to set done; a close releases the stored wait, and
// a stop that came otherwise ends it here, letting go of the slot first.
bool waitForDone(VNQCGame& game, ktCEvent& done, void (VNQCGame::*release)())
{
    while (!done.wait(kWaitSlice))
        if (game.isPhaseThreadStopping()) {
            (game.*release)();
            return false;
        }
    // A close can set the event too, so a finished wait counts as done only when no stop is
    // pending.
    return !game.isPhaseThreadStopping();
}

bool requestOnMap(VNQCGame& game, VNQCWindowServices& windows, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND map = windows.mapWindow();
    if (!map || !game.isRunning()) return true;
    ktCEvent done(0);
    // Registered before the post, since the window may answer before PostMessageA returns.
    game.holdMapWait(&done);
    PostMessageA(map, message, wParam, lParam);
    return waitForDone(game, done, &VNQCGame::signalBlinkDone);
}

}  // namespace

bool requestBlink(VNQCGame& game, VNQCWindowServices& windows, int col, int row)
{
    // Column in the low word, row in the high word: column 5, row 3 gives 0x30005.
    return requestOnMap(game, windows, WMUS_NOTIFY_BLINK, static_cast<WPARAM>((col & 0xFFFF) | (row & 0xFFFF) << 16), 0);
}

bool requestCentreOn(VNQCGame& game, VNQCWindowServices& windows, int col, int row)
{
    return requestOnMap(game, windows, WMUS_NOTIFY_CENTERING_MAP, static_cast<WPARAM>(col), static_cast<LPARAM>(row));
}

bool reportThinkProgress(VNQCGame& game, VNQCWindowServices& windows, int value, bool wait)
{
    if (!wait) {
        windows.forwardToThinkWindow(value, false);
        return true;
    }
    const HWND main = windows.mainWindow();
    if (!main || !game.isRunning()) return true;
    ktCEvent shown(0);
    game.holdProgressWait(&shown);
    PostMessageA(main, WMUS_THINK_PROGRESS, static_cast<WPARAM>(value), 1);
    return waitForDone(game, shown, &VNQCGame::signalThinkProgress);
}
