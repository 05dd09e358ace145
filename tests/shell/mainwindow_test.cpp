// The main window: its frame, menu bar, children and the screen saver.
#include "framework/app.h"
#include "game/shell/childwindows.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "tests/shell/testgame.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Asks the system for the live setting, which can differ from the one storedScreenSaver reads from
// the registry; the tests compare both.
BOOL screenSaverActive()
{
    BOOL active = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    return active;
}

// The user's stored setting, as the profile holds it.
std::string storedScreenSaver()
{
    char value[16] = {};
    DWORD size = sizeof value;
    // Only a string value is accepted. A missing value, another type or one too long for the
    // buffer gives "(none)", which matches neither "1" nor "0", so the caller's check fails
    // visibly.
    if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive", RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS) {
        return "(none)";
    }
    return value;
}

// The main window destroys itself and ends the loop by posting WM_QUIT:
// the tests' own loop takes it out again.
void dropQuit()
{
    MSG msg;
    // The filter runs from WM_QUIT to WM_QUIT, so this loop removes only quit messages. One left
    // behind would end a later message loop on this thread.
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// The map window's rectangle in its parent's client co-ordinates (its
// scroll bars are inside it).
RECT placeInParent(HWND child)
{
    RECT r{};
    GetWindowRect(child, &r);
    // A null source window means screen co-ordinates. The RECT is passed as two points, its top
    // left and bottom right corners, hence the count of 2.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string className(HWND window)
{
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

class MainWindowTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Destroying the window posts the quit message, so this comes before dropQuit. A test may
        // have destroyed the window already or never opened one, hence both checks.
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        dropQuit();
        theApp.mainWindow = nullptr;
    }
    VNQCMainWindow* open()
    {
        auto* main = new VNQCMainWindow();
        theApp.mainWindow = main;
        // EXPECT, not ASSERT: a fatal assertion needs a function returning void, and this one
        // returns the window.
        EXPECT_TRUE(main->createWindow());
        window_ = main->hwnd;
        return main;
    }
    HWND window_ = nullptr;
    ScopedProgramDataFolder data_;
};

}  // namespace

TEST_F(MainWindowTest, TheScreenSaverIsOffForTheRunAndTheUsersSettingIsNotWritten)
{
    // Both starting values are tried, since with TRUE alone a destructor that simply switched the
    // saver on would pass.
    for (BOOL before : {TRUE, FALSE}) {
        SCOPED_TRACE(before);
        // The user's own choice, stored in the profile as the control panel does.
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, before, nullptr, SPIF_UPDATEINIFILE);
        std::string stored = storedScreenSaver();
        ASSERT_EQ(stored, before ? "1" : "0");
        // No window is created here: the constructor alone must switch the saver off, and the
        // destructor must put it back.
        auto* main = new VNQCMainWindow();
        EXPECT_FALSE(screenSaverActive());
        EXPECT_EQ(storedScreenSaver(), stored);
        delete main;
        dropQuit();
        EXPECT_EQ(screenSaverActive(), before);
        EXPECT_EQ(storedScreenSaver(), stored);
    }
}

TEST_F(MainWindowTest, TheWindowHasItsClassTitleStyleIconAndTheMenuOfThePlayMode)
{
    VNQCMainWindow* main = open();
    EXPECT_EQ(className(main->hwnd), "VNQ3ZQ_MAINWINDOW_CNAME");
    char title[64] = {};
    GetWindowTextA(main->hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Varnokクォーラント3.0");
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(main->hwnd, GWL_STYLE));
    // WS_VISIBLE is masked out of both sides, as it is a state that showing the window changes; it
    // is checked by itself below.
    EXPECT_EQ(style & kMainWindowStyle & ~WS_VISIBLE, kMainWindowStyle & ~WS_VISIBLE);
    // Comparing with the whole mask demands every frame bit; a plain & would pass with just one of
    // them set.
    EXPECT_EQ(style & kMainWindowFrameStyle, kMainWindowFrameStyle);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_NE(GetClassLongPtrA(main->hwnd, GCLP_HICON), 0);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrA(main->hwnd, GCLP_HBRBACKGROUND)),
              static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    HMENU bar = GetMenu(main->hwnd);
    ASSERT_NE(bar, nullptr);
    // No game object: the full bar of the strategic mode.
    EXPECT_EQ(GetMenuItemCount(bar), 7);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 0)), 22);
    EXPECT_NE(main->wheelMessage(), 0u);
    // Registering the same name again returns the same number, so the test can compare without
    // knowing the value.
    EXPECT_EQ(main->wheelMessage(), RegisterWindowMessageA("MSWHEEL_ROLLMSG"));
}

TEST_F(MainWindowTest, ItFillsTheWorkAreaWithTheMapWindowAndHiddenPanels)
{
    VNQCMainWindow* main = open();
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT placed{};
    GetWindowRect(main->hwnd, &placed);
    EXPECT_TRUE(EqualRect(&placed, &area)) << placed.left << "," << placed.top << "," << placed.right << ","
                                           << placed.bottom << " in " << area.right << "," << area.bottom;
    ASSERT_NE(main->infoPanel(), nullptr);
    ASSERT_NE(main->mapWindow(), nullptr);
    ASSERT_NE(main->strategicPanel(), nullptr);
    EXPECT_EQ(GetParent(main->mapWindow()->hwnd), main->hwnd);
    EXPECT_TRUE(IsWindowVisible(main->mapWindow()->hwnd));
    EXPECT_FALSE(IsWindowVisible(main->infoPanel()->hwnd));
    EXPECT_FALSE(IsWindowVisible(main->strategicPanel()->hwnd));
    RECT client{};
    GetClientRect(main->hwnd, &client);
    RECT map = placeInParent(main->mapWindow()->hwnd);
    // With both panels hidden, the map has the whole client area to itself.
    EXPECT_TRUE(EqualRect(&client, &map));
}

TEST_F(MainWindowTest, ResizingFollowsTheClientAndMinimisingKeepsTheMap)
{
    VNQCMainWindow* main = open();
    // SWP_NOMOVE makes the two zeros ignored. 700 by 500 is the outer size, frame included, so the
    // map is compared with the measured client area.
    SetWindowPos(main->hwnd, nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOMOVE);
    RECT client{};
    GetClientRect(main->hwnd, &client);
    RECT map = placeInParent(main->mapWindow()->hwnd);
    EXPECT_TRUE(EqualRect(&client, &map));
    // A zero size stands for minimising, and the handler is called directly. The map must keep its
    // last rectangle instead of shrinking to nothing.
    main->onSize(0, 0);
    RECT after = placeInParent(main->mapWindow()->hwnd);
    EXPECT_TRUE(EqualRect(&after, &map));
}

TEST_F(MainWindowTest, DestroyingItEndsTheLoopAndRestoresTheScreenSaver)
{
    // Starts from on, so that a restored saver can be told from one left off. Without an update
    // flag the stored setting stays untouched.
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
    open();
    EXPECT_FALSE(screenSaverActive());
    DestroyWindow(window_);
    MSG msg{};
    // PM_REMOVE takes the quit message out here, so TearDown finds neither a window nor this
    // message.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_TRUE(screenSaverActive());
}
