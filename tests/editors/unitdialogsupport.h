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

namespace unitdialogs {

inline std::string shotsFolder()
{
    char folder[MAX_PATH] = {};
    return GetEnvironmentVariableA("VNQ_EDITOR_SHOTS", folder, MAX_PATH) ? folder : "";
}

// The window as the screen shows it, as a 24-bit BMP in the shots folder.
inline void writeShot(HWND window, const char* name)
{
    const std::string folder = shotsFolder();
    if (folder.empty() || !window) return;
    UpdateWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + stride * h;
    if (FILE* out = std::fopen((folder + "\\" + name + ".bmp").c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
        std::fwrite(bits, stride * h, 1, out);
        std::fclose(out);
    }
    SelectObject(memory, old);
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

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
