#include "framework/tooltip.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

TEST(ToolTip, AddedToolShowsItsTextOverTheWindow)
{
    TestHostWindow host;
    HWND tool = CreateWindowExA(0, "Static", "部隊", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 20, 20, 120, 40, host.hwnd,
                                nullptr, nullptr, nullptr);
    auto* tip = new ktCToolTip(&host);
    ASSERT_TRUE(tip->create());
    EXPECT_EQ(GetWindow(tip->hwnd, GW_OWNER), host.hwnd);
    EXPECT_FALSE(GetWindowLongA(tip->hwnd, GWL_STYLE) & WS_CHILD);
    ASSERT_TRUE(tip->addTool(tool, "補給が必要です"));
    EXPECT_EQ(SendMessageA(tip->hwnd, TTM_GETTOOLCOUNT, 0, 0), 1);

    char text[80] = {};
    TOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    info.hwnd = host.hwnd;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = text;
    SendMessageA(tip->hwnd, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, "補給が必要です");

    // The tip follows the tool's mouse messages by itself. Other test programs
    // share the display: keep the host on top and the cursor over the tool.
    SetWindowPos(host.hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(host.hwnd);
    POINT inside{60, 40};
    ClientToScreen(host.hwnd, &inside);
    POINT local{40, 20};
    // A move restarts the tip's delay: move once per attempt, then wait.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        SetCursorPos(inside.x, inside.y);
        SendMessageA(tool, WM_MOUSEMOVE, 0, MAKELPARAM(local.x, local.y));
        shown = pumpUntil([&] { return IsWindowVisible(tip->hwnd) != FALSE; }, 2000);
    }
    EXPECT_TRUE(shown);
}

}  // namespace
