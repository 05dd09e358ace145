// The start-mode question and the developer switch.
#include "framework/settings.h"
#include "game/shell/resource.h"
#include "game/shell/startmode.h"
#include "tests/support/dialogscript.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The fallback of -1 is none of the modes 0 to 2, so a test can tell that nothing was stored.
int storedMode()
{
    return ktCProfile(kEnvironmentSection, "SimpleMode").readInt(-1);
}

class StartModeTest : public testing::Test {
protected:
    // Deleted before as well as after each test, so a profile left by a run that broke off cannot
    // supply a mode or switch.
    void SetUp() override { DeleteFileA(profilePath().c_str()); }
    void TearDown() override { DeleteFileA(profilePath().c_str()); }
};

}  // namespace

TEST_F(StartModeTest, EachButtonWritesItsPlayMode)
{
    // The order matters: each button's index is the mode value it must store, so
    // IDC_MODE_STRATEGIC stands for 2.
    const int buttons[] = {IDC_MODE_SIMPLE, IDC_MODE_NORMAL, IDC_MODE_STRATEGIC};
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        DeleteFileA(profilePath().c_str());
        DialogScript script("設定確認", {[&](HWND d) { clickDialogItem(d, buttons[mode]); }});
        VNQCStartModeDialog dialog;
        EXPECT_TRUE(dialog.create());
        EXPECT_EQ(dialog.result, 1);
        EXPECT_EQ(storedMode(), mode);
    }
}

TEST_F(StartModeTest, EscapeAndTheCloseBoxKeepItOpen)
{
    // The first three steps each try to dismiss the dialog; the fourth presses a real choice so
    // that the call below can return.
    DialogScript script("設定確認", {
        [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); },
        [](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); },
        [](HWND d) {
            HWND button = GetDlgItem(d, IDC_MODE_NORMAL);
            SetFocus(button);
            // Posted to the focused button as a key, so the dialog's own keyboard handling has to
            // deal with Escape, unlike the ready-made IDCANCEL command above.
            PostMessageA(button, WM_KEYDOWN, VK_ESCAPE, 1);
        },
        [](HWND d) { clickDialogItem(d, IDC_MODE_STRATEGIC); },
    });
    runStartModeDialog();
    // One entry per step: the last three are true only if the dialog outlived the attempt before
    // them.
    EXPECT_EQ(script.openAtStep, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(storedMode(), 2);
}

TEST_F(StartModeTest, ItOpensCentredInTheWorkArea)
{
    RECT placed{};
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    DialogScript script("設定確認", {[&](HWND d) {
        // Read once it is the centred place, or after a few seconds (and
        // then it fails below).
        placed = placeOnceSettled(d, [&](const RECT& r) {
            // Half the space left over: a work area 1920 wide and a dialog 400 wide give left =
            // 760.
            return r.left == ((area.right - area.left) - (r.right - r.left)) / 2 &&
                   r.top == ((area.bottom - area.top) - (r.bottom - r.top)) / 2;
        });
        clickDialogItem(d, IDC_MODE_NORMAL);
    }});
    runStartModeDialog();
    int width = placed.right - placed.left;
    int height = placed.bottom - placed.top;
    // placed starts as all zeros, so this fails if the script step never ran.
    EXPECT_GT(width, 0);
    EXPECT_EQ(placed.left, ((area.right - area.left) - width) / 2);
    EXPECT_EQ(placed.top, ((area.bottom - area.top) - height) / 2);
}

TEST_F(StartModeTest, DeveloperSwitchNeedsTheExactValue)
{
    struct Case {
        const char* stored;  // null: no key
        bool on;
    };
    // The profile functions trim unquoted values: a kept trailing blank is quoted.
    const Case cases[] = {{nullptr, false}, {"MOSK", true}, {"mosk", false}, {"\"MOSK \"", false},
                          {"MOS", false},   {"MOSKX", false}, {"", false}, {"\"MOSK\"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        DeleteFileA(profilePath().c_str());
        // For null nothing is written, and the deletion above has removed the previous case's
        // value.
        if (c.stored) ktCProfile(kEnvironmentSection, "EPLJOB_BGVQ").writeString(c.stored);
        EXPECT_EQ(isDeveloperMode(), c.on);
    }
}
