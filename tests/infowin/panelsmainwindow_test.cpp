// The terrain list, the three terrain tables and the country information
// window opened from the real main window's Information menu and closed
// through their own close requests; the strategic panel shown in the
// main window when the strategic screen is switched on, with its list.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/app.h"
#include "game/data/game.h"
#include "game/infowin/countryinfowindow.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/landlistwindow.h"
#include "game/infowin/landtables.h"
#include "game/infowin/strategypanel.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "tests/support/gameharness.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

// Only top-level windows of the calling thread are searched, so a window is found only if the
// test's own thread created it. The first visible one whose class name matches exactly is
// returned, and null if there is none.
HWND windowOfClass(const char* name)
{
    struct Find {
        const char* name;
        HWND found;
    } f{name, nullptr};
    // A lambda without captures converts to the plain callback pointer Windows wants, so the name
    // and the result travel through the address of f. That is sound because the enumeration ends
    // before this call returns.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Find*>(p);
            char cls[128] = {};
            GetClassNameA(w, cls, sizeof cls);
            // A hidden window of the same class is passed over, so a non-null result also proves
            // that the window is on show.
            if (std::string(cls) == f->name && IsWindowVisible(w)) {
                f->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

class PanelsOnTheMainWindow : public ::testing::Test {
protected:
    // Each test calls this itself instead of relying on SetUp, because the play mode differs
    // between them.
    void start(int mode)
    {
        harness = std::make_unique<GameHarness>(mode);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        // Countries with control 0 keep it. Of the others, country 0 goes to the user and 1 to 7
        // go to the computer, all before the game starts.
        for (int c = 0; c < 8; ++c)
            if (harness->game().country(c).control != 0)
                harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        // The installs come before the main window, so they are in place by the time a test sends
        // a menu command.
        installLandTableWindows();
        installLandListWindows();
        installCountryInfoWindow();
        main = new VNQCMainWindow();
        // Set before createWindow, so code that runs during creation already finds the main window
        // here.
        theApp.mainWindow = main;
        ASSERT_TRUE(main->createWindow());
        window = main->hwnd;
    }
    void TearDown() override
    {
        // The main window goes while the game still exists, and the messages left over are pumped
        // before the harness is released. The handle is still null when start() stopped before
        // creating the window.
        if (window && IsWindow(window)) DestroyWindow(window);
        theApp.mainWindow = nullptr;
        pumpFor(50);
        harness.reset();
    }

    std::unique_ptr<GameHarness> harness;
    VNQCMainWindow* main = nullptr;
    // A copy of the handle, so that TearDown can ask Windows about the window without going
    // through main.
    HWND window = nullptr;
};

TEST_F(PanelsOnTheMainWindow, TheInformationMenuOpensAndTheWindowsCloseThemselvesThroughIt)
{
    start(PlayNormal);
    struct Case {
        UINT command;
        ToolWindowSlot slot;
        const char* className;
    };
    const Case cases[] = {
        {ID_TERRAIN_INFO, SlotLandList, VNQCLandListWindow::kClassName},
        {ID_MOVE_TABLE, SlotLandMoveList, VNQCLandMoveListWindow::kClassName},
        {ID_EVASION_TABLE, SlotLandAvoidList, VNQCLandAvoidListWindow::kClassName},
        {ID_TRANSPORT_TERRAIN, SlotLandTransportList, VNQCLandTransportListWindow::kClassName},
        {ID_COUNTRY_INFO, SlotCountryInfo, VNQCCountryInfoWindow::kClassName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        SendMessageA(window, WM_COMMAND, c.command, 0);
        pumpFor(100);
        ASSERT_TRUE(main->toolWindows().isOpen(c.slot));
        HWND opened = windowOfClass(c.className);
        ASSERT_NE(opened, nullptr);
        // The slot's window and the one found on screen must be the same, not merely two windows
        // of one class.
        EXPECT_EQ(main->toolWindows().window(c.slot)->hwnd, opened);
        // The window's own close box: the main window closes it.
        SendMessageA(opened, WM_CLOSE, 0, 0);
        pumpFor(100);
        // Both sides are checked: the main window's slot is free again and the window handle
        // itself is dead.
        EXPECT_FALSE(main->toolWindows().isOpen(c.slot));
        EXPECT_FALSE(IsWindow(opened));
    }
    // The terrain list comes with its column choice, hidden, which ">>" shows.
    SendMessageA(window, WM_COMMAND, ID_TERRAIN_INFO, 0);
    pumpFor(100);
    ASSERT_TRUE(main->toolWindows().isOpen(SlotLandListOption));
    EXPECT_FALSE(main->toolWindows().isCompanionVisible(SlotLandList));
    auto* list = dynamic_cast<VNQCLandListWindow*>(main->toolWindows().window(SlotLandList));
    ASSERT_NE(list, nullptr);
    // This is the message a real button click sends to its parent: the control id in the low word,
    // BN_CLICKED in the high word and the button's handle in the LPARAM.
    SendMessageA(list->hwnd, WM_COMMAND, MAKEWPARAM(VNQCLandListWindow::ToggleId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(list->toggleButton()));
    pumpFor(100);
    EXPECT_TRUE(main->toolWindows().isCompanionVisible(SlotLandList));
    writeDisplayShot("landlist_with_columns");
}

TEST_F(PanelsOnTheMainWindow, TheStrategicScreenShowsTheStrategicPanelWithItsList)
{
    start(PlayStrategic);
    SendMessageA(window, WM_COMMAND, ID_STRATEGIC_SCREEN, 0);
    pumpFor(200);
    ASSERT_TRUE(harness->game().isStrategicScreenShown());
    VNQCStrategyInfoPanelWindow* panel = main->strategicPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(IsWindowVisible(panel->hwnd));
    EXPECT_FALSE(IsWindowVisible(main->infoPanel()->hwnd));
    // The list is the current country's listed facilities.
    size_t listed = 0;
    // The count uses the panel's own filter, so the check below ties the list's length to isListed
    // and does not test the filter's rule itself.
    for (const FacilityRecord& f : harness->game().facilities())
        listed += VNQCStrategyInfoPanelWindow::isListed(harness->game(), f) ? 1 : 0;
    EXPECT_EQ(panel->facilityList().size(), listed);
    RECT r{};
    GetWindowRect(panel->hwnd, &r);
    RECT client{};
    GetClientRect(window, &client);
    // The client rectangle starts at 0, so its bottom is its height. The panel's rectangle is in
    // screen coordinates, so its height has to be taken as a difference.
    EXPECT_EQ(r.bottom - r.top, client.bottom) << "the panel runs the client's height";
    writeDisplayShot("strategic_screen");
    // The same command a second time switches the strategic screen off again.
    SendMessageA(window, WM_COMMAND, ID_STRATEGIC_SCREEN, 0);
    pumpFor(100);
    EXPECT_FALSE(IsWindowVisible(panel->hwnd));
    EXPECT_TRUE(panel->facilityList().empty()) << "the states were written back";
}

}  // namespace
