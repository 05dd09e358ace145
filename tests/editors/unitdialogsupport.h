// What the tests of the production, armament change, merge, split and
// weapon placement dialogs share: a running game on the phase thread
// waiting in a user phase of country 0, the driving of the dialogs' own
// controls by their real messages, and screenshots for a person to look
// at (set VNQ_EDITOR_SHOTS to a folder).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "game/data/game.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace unitdialogs {

inline std::string shotsFolder() { return shotsFolderFrom("VNQ_EDITOR_SHOTS"); }

// The window as the screen shows it, as a 24-bit BMP in the shots folder.
// A window just shown may not stand on the screen yet: it is given 100 ms.
inline void writeShot(HWND window, const char* name) { writeWindowShotTo(shotsFolder(), window, name, 100); }

// A list row chosen as the user's click would: the selection, then the
// notification the dialog acts on.
inline void selectRow(HWND dialog, int list, int row)
{
    SendDlgItemMessageA(dialog, list, LB_SETCURSEL, row, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, list)));
}
inline void doubleClickRow(HWND dialog, int list, int row)
{
    SendDlgItemMessageA(dialog, list, LB_SETCURSEL, row, 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_DBLCLK), reinterpret_cast<LPARAM>(GetDlgItem(dialog, list)));
}
inline void chooseComboItem(HWND dialog, int combo, int item)
{
    SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, item, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, combo)));
}
inline std::string itemText(HWND dialog, int id)
{
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}
inline std::string windowText(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}
inline bool enabled(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item && IsWindowEnabled(item);
}

// A game of the bundled strait map on the phase thread: country 0 a user,
// the others computers, every troop seen; the thread waits in country 0's
// phase (PhaseAction or PhaseProduct).
class RunningGame {
public:
    explicit RunningGame(int phase)
    {
        harness_.emplace(PlayNormal);
        if (!harness_->loadBundledMap("strait.dm3")) return;
        VNQCGame& g = harness_->game();
        for (int c = 0; c < 8; ++c)
            if (g.country(c).control != 0) harness_->setControl(c, c == 0 ? ControlUser : ControlComputer);
        g.setRule(3, 0);
        // Production on, and no count limit that would skip the phase.
        g.setRule(33, 1);
        g.setRule(50, 0);
        harness_->start();
        if (!harness_->waitForUserPhase(0, PhaseAction)) return;
        if (phase == PhaseProduct) {
            harness_->endActionPhase();
            if (!harness_->waitForUserPhase(0, PhaseProduct)) return;
        }
        ready_ = true;
    }
    bool ready() const { return ready_; }
    VNQCGame& game() { return harness_->game(); }
    GameHarness& harness() { return *harness_; }

private:
    std::optional<GameHarness> harness_;
    bool ready_ = false;
};

}  // namespace unitdialogs
