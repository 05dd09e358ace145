#include "game/rules/battledisplay.h"

#include "game/data/game.h"
#include "game/shell/mainwindow.h"

#include <atomic>
#include <mutex>

namespace {

// The waiting battle's completion flag; the main window reaches it only
// under the lock, and the waiter takes it out before its flag goes away.
std::mutex displayLock;
std::atomic<bool>* waitingFlag = nullptr;
// The scene the display reads: it outlives every wait, so a display that
// reads it after a wait gave up reads the last battle, never freed memory.
BattleSceneSide shownScene[2];

}  // namespace

void finishBattleDisplay()
{
    std::lock_guard<std::mutex> hold(displayLock);
    if (waitingFlag) *waitingFlag = true;
}

BattleDisplayEnd waitForBattleDisplay(VNQCGame& game, HWND mainWindow, const BattleSceneSide (&scene)[2], bool playSe,
                                      DWORD timeoutMs)
{
    if (!mainWindow) return BattleDisplayEnd::NoWindow;
    std::atomic<bool> done{false};
    {
        std::lock_guard<std::mutex> hold(displayLock);
        waitingFlag = &done;
        shownScene[0] = scene[0];
        shownScene[1] = scene[1];
    }
    BattleDisplayEnd end = BattleDisplayEnd::Finished;
    if (!PostMessageA(mainWindow, WMUS_BATTLE_ANIMATION, reinterpret_cast<WPARAM>(&shownScene[0]), playSe ? 1 : 0)) {
        end = BattleDisplayEnd::NoWindow;
    } else {
        const DWORD start = GetTickCount();
        while (!done) {
            if (game.isPhaseThreadStopping()) {
                end = BattleDisplayEnd::Stopped;
                break;
            }
            if (GetTickCount() - start >= timeoutMs) {
                end = BattleDisplayEnd::TimedOut;
                break;
            }
            Sleep(kBattleDisplayPollMs);
        }
    }
    std::lock_guard<std::mutex> hold(displayLock);
    waitingFlag = nullptr;
    return end;
}
