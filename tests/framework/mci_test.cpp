// The MCI device: open errors reach the user with the file name, a wave file
// plays through "waveaudio".
#include "framework/mci.h"

#include <gtest/gtest.h>

#include "framework/error.h"
#include "tests/framework/media_fixtures.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"

namespace {

// Shows the open error the way every catcher does and answers its box.
CapturedBox openErrorBox(const char* deviceType, const std::string& file)
{
    // Catches the box that showAndDelete opens, so it has to be alive before the device is tried.
    MessageBoxInterceptor boxes;
    try {
        ktCMCI device(deviceType, file.c_str());
        ADD_FAILURE() << "opened " << file;
    } catch (ktCError* e) {
        EXPECT_EQ(e->code(), ktCMCIError::Open);
        showAndDelete(e, nullptr);
    }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and an empty box returned.
    if (boxes.boxes().size() != 1) {
        ADD_FAILURE() << "boxes: " << boxes.boxes().size();
        return {};
    }
    return boxes.boxes()[0];
}

// A message-only window that keeps the result of the last MM_MCINOTIFY. The value is static
// because the window procedure has no object at hand, so it outlives the window and must be reset
// before each use.
struct NotifyWindow {
    NotifyWindow() : hwnd(createPlainWindow("VNQ_MCI_NOTIFY_TEST", proc, 0, {0, 0, 10, 10}, HWND_MESSAGE)) {}
    ~NotifyWindow() { DestroyWindow(hwnd); }

    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Window procedures are called by the system, and no exception may travel through it; the
        // guard turns one into a box and the answer 0.
        return guardCallback(hwnd, LRESULT(0), [&]() -> LRESULT {
            if (message == MM_MCINOTIFY) {
                lastNotify = static_cast<int>(wParam);
                return 0;
            }
            return DefWindowProcA(hwnd, message, wParam, lParam);
        });
    }

    HWND hwnd;
    static inline int lastNotify = 0;
};

}  // namespace

TEST(MCI, MissingFileShowsOpenErrorWithFileName)
{
    TempDir folder;
    std::string missing = folder.file("nothere.wav");
    CapturedBox box = openErrorBox("waveaudio", missing);
    EXPECT_EQ(box.caption, missing);
    EXPECT_EQ(box.text, "マルチメディアデバイスをオープンできませんでした");
}

TEST(MCI, UnplayableFileShowsOpenErrorWithFileName)
{
    TempDir folder;
    // The file exists but holds no wave header, so the open fails on its contents and not on its
    // name.
    std::string junk = folder.write("junk.wav", std::vector<uint8_t>(200, 0x5a));
    CapturedBox box = openErrorBox("waveaudio", junk);
    EXPECT_EQ(box.caption, junk);
    EXPECT_EQ(box.text, "マルチメディアデバイスをオープンできませんでした");
}

TEST(MCI, WaveFilePlaysToTheEndWithNotify)
{
    TempDir folder;
    std::string file = folder.write("tone.wav", waveImage(1, 22050, 16, 300));
    ktCMCI device("waveaudio", file.c_str());
    ASSERT_NE(device.deviceId(), 0u);
    NotifyWindow window;
    // Zero means no notification yet; the notify results, such as MCI_NOTIFY_SUCCESSFUL, are
    // non-zero.
    NotifyWindow::lastNotify = 0;
    DWORD start = GetTickCount();
    ASSERT_EQ(device.play(window.hwnd), 0u);
    // The call returned before the piece ended.
    EXPECT_LT(GetTickCount() - start, 250u);
    // The notification is a window message and arrives only while messages are pumped.
    EXPECT_TRUE(pumpUntil([] { return NotifyWindow::lastNotify != 0; }, 5000));
    EXPECT_EQ(NotifyWindow::lastNotify, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(device.mode(), static_cast<DWORD>(MCI_MODE_STOP));
}

TEST(MCI, WaitingPlayReturnsAtTheEndAndRewinds)
{
    TempDir folder;
    std::string file = folder.write("tone.wav", waveImage(2, 11025, 8, 200));
    ktCMCI device("waveaudio", file.c_str());
    EXPECT_EQ(device.setTimeFormat(MCI_FORMAT_MILLISECONDS, nullptr), 0u);
    // Without a window to notify, play waits for the end, so the device has stopped already when
    // it returns.
    EXPECT_EQ(device.play(nullptr), 0u);
    EXPECT_EQ(device.mode(), static_cast<DWORD>(MCI_MODE_STOP));
    MCI_SEEK_PARMS seek{};
    EXPECT_EQ(device.send(MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)), 0u);
    EXPECT_EQ(device.command(MCI_STOP, nullptr), 0u);
    EXPECT_EQ(device.close(), 0u);
    // A closed device answers every command with an error, never a crash.
    EXPECT_NE(device.play(nullptr), 0u);
}
