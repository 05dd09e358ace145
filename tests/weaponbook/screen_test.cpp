// What a user of the encyclopedia sees: the real program started, stepped
// through its entries with its own buttons, and the model view read back
// from the display as the X server holds it (not from the device's back
// buffer).
#include "tests/weaponbook/bookfixture.h"

#include "framework/bitmap.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"
#include "weaponbook/bookmessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// A picture's pixels as 0x00RRGGBB, top row first.
std::vector<std::uint32_t> picturePixels(const ktCBitmap& b, int w, int h)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, b.handle(), 0, h, out.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (std::uint32_t& p : out) p &= 0xFFFFFFu;
    return out;
}

std::uint32_t rgbOf(COLORREF c) { return static_cast<std::uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// What the view shows on the display, compared with its background picture.
struct ViewOnScreen {
    int black = 0;       // pixels of exact black
    int model = 0;       // pixels outside the background's colours around them
    int samples = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;  // the model's extent
};

ViewOnScreen measureView(const std::vector<COLORREF>& shown, const std::vector<std::uint32_t>& background, int w, int h)
{
    ViewOnScreen v;
    // The background is filtered onto the view: a pixel belongs to it when
    // each colour lies within the range of the picture's pixels around it.
    auto differs = [&](std::uint32_t p, int x, int y) {
        int outside = 0;
        for (int shift : {16, 8, 0}) {
            int low = 255, high = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int c = static_cast<int>(background[static_cast<std::size_t>(y + dy) * w + x + dx] >> shift & 255);
                    low = std::min(low, c);
                    high = std::max(high, c);
                }
            const int c = static_cast<int>(p >> shift & 255);
            outside += c < low - 16 ? low - 16 - c : c > high + 16 ? c - high - 16 : 0;
        }
        return outside > 24;
    };
    for (int y = 4; y < h - 4; y += 2)
        for (int x = 4; x < w - 4; x += 2) {
            const std::uint32_t p = rgbOf(shown[static_cast<std::size_t>(y) * w + x]);
            ++v.samples;
            if (p == 0) ++v.black;
            if (differs(p, x, y)) {
                ++v.model;
                v.left = std::min(v.left, x);
                v.right = std::max(v.right, x);
                v.top = std::min(v.top, y);
                v.bottom = std::max(v.bottom, y);
            }
        }
    return v;
}

// The program, started from the build's program folder.
class RunningBook {
public:
    RunningBook()
    {
        const std::string exe = builtProgramFolder() + "weaponbook.exe";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        std::string command = "\"" + exe + "\"";
        started = CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 builtProgramFolder().c_str(), &si, &process) != 0;
        if (!started) return;
        pumpUntil([&] {
            frame = FindWindowA(kBookFrameClass, nullptr);
            return frame && IsWindowVisible(frame);
        }, 15000);
        if (!frame) return;
        panel = FindWindowExA(frame, nullptr, kBookPanelClass, nullptr);
        if (panel) view = FindWindowExA(panel, nullptr, kBookModelViewClass, nullptr);
    }
    ~RunningBook()
    {
        if (!started) return;
        if (frame) PostMessageA(frame, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    // Steps with the panel's own buttons from entry `from` to `to`.
    void step(int from, int to) const
    {
        for (int i = from; i < to; ++i)
            SendMessageA(panel, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1001)));
        for (int i = to; i < from; ++i)
            SendMessageA(panel, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1000)));
    }
    // The view as the display shows it; false when the capture did not come.
    bool capture(std::vector<COLORREF>& pixels, int& w, int& h) const
    {
        RECT r{};
        GetWindowRect(view, &r);
        w = r.right - r.left;
        h = r.bottom - r.top;
        return readDisplayPixels(r, pixels);
    }

    bool started = false;
    PROCESS_INFORMATION process{};
    HWND frame = nullptr, panel = nullptr, view = nullptr;
};

}  // namespace

TEST(BookOnScreen, EveryBundledModelIsSeenOnTheDisplay)
{
    const VNQCWeaponBookData& book = bundledBook();
    RunningBook run;
    ASSERT_TRUE(run.started);
    ASSERT_NE(run.frame, nullptr) << "the program opened no frame";
    ASSERT_NE(run.view, nullptr);
    ktCBitmap background;
    background.loadFile(book.dataFile("info_heiki2.bmp", BookFolderBitmap).c_str());
    const SIZE size = background.getSize();
    ASSERT_EQ(size.cx, 360);
    ASSERT_EQ(size.cy, 150);
    const std::vector<std::uint32_t> picture = picturePixels(background, size.cx, size.cy);
    // The first entry of each model file.
    std::vector<int> entries;
    std::set<int> models;
    for (int i = 0; i < book.entryCount(); ++i)
        if (book.entry(i).modelNumber != 0 && models.insert(book.entry(i).modelNumber).second) entries.push_back(i);
    ASSERT_GE(entries.size(), 8u);
    int at = 0;
    for (int entry : entries) {
        run.step(at, entry);
        at = entry;
        char name[32];
        std::snprintf(name, sizeof name, "%03d", book.entry(entry).modelNumber);
        // Several frames for the model to come up; the capture is taken
        // again while it still shows the previous entry's picture, or a
        // first frame cleared before the background texture is in (a
        // loaded machine shows those for a while).
        ViewOnScreen seen;
        std::vector<COLORREF> pixels;
        int w = 0, h = 0;
        const DWORD until = GetTickCount() + 15000;
        do {
            Sleep(300);
            ASSERT_TRUE(IsWindowVisible(run.view)) << name;
            ASSERT_TRUE(run.capture(pixels, w, h)) << name << ": no display capture";
            ASSERT_EQ(w, 360);
            ASSERT_EQ(h, 150);
            seen = measureView(pixels, picture, w, h);
        } while ((seen.black > seen.samples / 20 || seen.model <= seen.samples / 120 || seen.model >= seen.samples * 3 / 4) &&
                 GetTickCount() < until);
        writeDisplayShot(std::string("weaponbook_model_") + name);
        // Not the black rectangle of a present that never reached the
        // screen, but the background with the model standing on it, clear
        // of the view's edges.
        EXPECT_LT(seen.black, seen.samples / 20) << name << ": the view is black on the display";
        EXPECT_GT(seen.model, seen.samples / 120) << name << ": no model on the display";
        EXPECT_LT(seen.model, seen.samples * 3 / 4) << name << ": the background is not on the display";
        EXPECT_GT(seen.right - seen.left, w / 8) << name;
    }
}
