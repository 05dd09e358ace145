// The habits a window declares: closing on a right click or when its
// timer finds the work stopped, dragging by the surface, staying in the
// work area and keeping its placement, through real windows and dialogs.
#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/dialog.h"
#include "framework/settings.h"
#include "framework/window.h"
#include "tests/support/dialog_template.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A heap popup with a thick frame whose close destroys it; `alive` tells
// whether it still is.
class HabitWindow : public ktCWindow {
public:
    // The flag must outlive the window: it is set here and cleared in the destructor, which may
    // run in the middle of a message.
    explicit HabitWindow(bool* alive) : ktCWindow("VNQ_TEST_HABIT_WINDOW", nullptr, 0), alive_(alive)
    {
        style = WS_POPUP | WS_THICKFRAME | WS_VISIBLE;
        x = 60;
        y = 50;
        cx = 240;
        cy = 160;
        *alive_ = true;
        // Destroying the window also deletes this object, so nothing may use it after close has
        // run. A test can replace this function when it declares its habits.
        habits.close = [this] { DestroyWindow(hwnd); };
    }
    ~HabitWindow() override { *alive_ = false; }
    // What arrives here was not used up by a habit. The tests read the two counters to learn that
    // a message has passed through without closing the window.
    int onMessage(WindowMessage& m) override
    {
        if (m.message == WM_TIMER) ++timerTicks;
        if (m.message != WM_RBUTTONDOWN && m.message != WM_NCRBUTTONDOWN && m.message != WM_PARENTNOTIFY) return 0;
        // Answered here: the frame's default would track a menu.
        ++unansweredClicks;
        return 1;
    }
    int unansweredClicks = 0;
    int timerTicks = 0;

private:
    bool* alive_;
};

// The habits are declared before the window exists, so they hold from its first message on. The
// returned window owns itself and goes away with its handle.
HabitWindow* openWindow(bool* alive, const std::function<void(ktCWindowHabits&)>& declare)
{
    auto* window = new HabitWindow(alive);
    declare(window->habits);
    if (!window->create()) {
        // Without a window there is no destruction that could delete the object, so it is done by
        // hand.
        delete window;
        return nullptr;
    }
    return window;
}

LPARAM clientPoint(int x, int y) { return MAKELPARAM(x, y); }

struct RightClickCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*declare)(ktCWindowHabits&);
    UINT message;
    WPARAM wParam;
    bool closes;
};

// The entries come in pairs of a click that closes and one that does not, so no flag can stand in
// for another. For WM_PARENTNOTIFY the wParam names the child's mouse message, which is how a left
// click is told from a right one. For WM_NCRBUTTONDOWN it is the part of the frame that was hit.
const RightClickCase kRightClicks[] = {
    {"client right click", [](ktCWindowHabits& h) { h.closeOnRightClick = true; }, WM_RBUTTONDOWN, MK_RBUTTON, true},
    {"client right click undeclared", [](ktCWindowHabits&) {}, WM_RBUTTONDOWN, MK_RBUTTON, false},
    {"child right click", [](ktCWindowHabits& h) { h.closeOnChildRightClick = true; }, WM_PARENTNOTIFY,
     WM_RBUTTONDOWN, true},
    {"child right click, only the window's own declared", [](ktCWindowHabits& h) { h.closeOnRightClick = true; },
     WM_PARENTNOTIFY, WM_RBUTTONDOWN, false},
    {"child left click", [](ktCWindowHabits& h) { h.closeOnChildRightClick = true; }, WM_PARENTNOTIFY,
     WM_LBUTTONDOWN, false},
    {"frame right click", [](ktCWindowHabits& h) { h.closeOnFrameRightClick = true; }, WM_NCRBUTTONDOWN,
     HTCAPTION, true},
    {"frame right click undeclared", [](ktCWindowHabits& h) { h.closeOnRightClick = true; }, WM_NCRBUTTONDOWN,
     HTCAPTION, false},
};

}  // namespace

TEST(WindowHabits, RightClicksCloseWhereDeclared)
{
    for (const RightClickCase& c : kRightClicks) {
        SCOPED_TRACE(c.name);
        bool alive = false;
        HabitWindow* window = openWindow(&alive, c.declare);
        ASSERT_NE(window, nullptr);
        // Kept apart from the object, which may be deleted by the time the handle is checked.
        HWND hwnd = window->hwnd;
        // Posted and not sent, so the click comes through the message loop as a real one would.
        PostMessageA(hwnd, c.message, c.wParam, clientPoint(20, 20));
        if (c.closes) {
            EXPECT_TRUE(pumpUntil([&] { return !alive; }, 10000));
            EXPECT_FALSE(IsWindow(hwnd));
            continue;
        }
        // "Did not close" can be checked only after the click has been dealt with, so the test
        // waits for the slot to count it.
        ASSERT_TRUE(pumpUntil([&] { return window->unansweredClicks > 0 || !alive; }, 10000));
        EXPECT_TRUE(alive);
        EXPECT_TRUE(IsWindow(hwnd));
        DestroyWindow(hwnd);
        EXPECT_FALSE(alive);
    }
}

TEST(WindowHabits, CloseRequestGoesThroughTheDeclaredClose)
{
    bool alive = false;
    int asked = 0;
    // This replaces the close that would destroy the window, so a request does no more than count.
    HabitWindow* window = openWindow(&alive, [&](ktCWindowHabits& h) { h.close = [&] { ++asked; }; });
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageA(window->hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(alive) << "the declared close decides; the default destroy does not run";
    // WM_CLOSE would again just count, so the window is destroyed directly.
    DestroyWindow(window->hwnd);
}

TEST(WindowHabits, MovingKeepsAStripInTheWorkArea)
{
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        bool alive = false;
        HabitWindow* window = openWindow(&alive, [&](ktCWindowHabits& h) { h.keepInWorkArea = keep; });
        ASSERT_NE(window, nullptr);
        // Dragged far past the bottom right corner, then far past the top left.
        RECT past{area.right + 500, area.bottom + 400, area.right + 740, area.bottom + 560};
        RECT dragged = past;
        // WM_MOVING passes the rectangle by pointer, and the window moves it by changing it in
        // place. The test works on a copy so that the original is left to compare with.
        LRESULT answer = SendMessageA(window->hwnd, WM_MOVING, WMSZ_TOP, reinterpret_cast<LPARAM>(&dragged));
        if (keep) {
            EXPECT_EQ(answer, TRUE);
            // A left edge before the area's right edge means that at least one column is still
            // visible. The size checks make sure the rectangle was shifted and not cut.
            EXPECT_LT(dragged.left, area.right);
            EXPECT_LT(dragged.top, area.bottom);
            EXPECT_EQ(dragged.right - dragged.left, 240);
            EXPECT_EQ(dragged.bottom - dragged.top, 160);
        } else {
            EXPECT_TRUE(EqualRect(&dragged, &past));
        }
        RECT before{area.left - 2000, area.top - 1000, area.left - 1760, area.top - 840};
        dragged = before;
        SendMessageA(window->hwnd, WM_MOVING, WMSZ_TOP, reinterpret_cast<LPARAM>(&dragged));
        // On this side the right and bottom edges count, since they are the ones that must stay
        // inside.
        if (keep) {
            EXPECT_GT(dragged.right, area.left);
            EXPECT_GT(dragged.bottom, area.top);
            EXPECT_EQ(dragged.right - dragged.left, 240);
        } else {
            EXPECT_TRUE(EqualRect(&dragged, &before));
        }
        DestroyWindow(window->hwnd);
    }
}

// A picture of one colour, as big as the test window's client area.
std::unique_ptr<ktCBitmap> solidPicture(COLORREF colour)
{
    HDC screen = GetDC(nullptr);
    // The screen DC is needed only to make the bitmap and is given back at once.
    auto picture = std::make_unique<ktCBitmap>(screen, 240, 160);
    ReleaseDC(nullptr, screen);
    ktCMemoryDC dc(nullptr, picture->handle());
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT all{0, 0, 240, 160};
    FillRect(dc.hdc, &all, brush);
    // The brush was passed to FillRect and never selected into the DC, so it can be deleted right
    // after the fill.
    DeleteObject(brush);
    return picture;
}

TEST(WindowHabits, TheBackgroundPictureIsWhatTheWindowShowsAndWhatItErases)
{
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    const auto first = solidPicture(red);
    const auto second = solidPicture(blue);
    bool alive = false;
    // The habit holds a bare pointer. The two pictures belong to the test and are declared before
    // the window, so they outlive it.
    HabitWindow* window = openWindow(&alive, [&](ktCWindowHabits& h) { h.background = first.get(); });
    ASSERT_NE(window, nullptr);
    HWND hwnd = window->hwnd;
    // Reads what is on the window at that moment, with a fresh DC for each pixel.
    const auto shownAt = [&](int x, int y) {
        HDC dc = GetDC(hwnd);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        return c;
    };
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // Two points far apart show that the picture covers the window and not just one corner.
    EXPECT_TRUE(pumpUntil([&] { return shownAt(20, 20) == red && shownAt(200, 140) == red; }, 10000));
    // The window changes its picture: the next paint shows the new one.
    window->habits.background = second.get();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_TRUE(pumpUntil([&] { return shownAt(20, 20) == blue && shownAt(200, 140) == blue; }, 10000));

    // The erase copies only the part under the update rectangle.
    ValidateRect(hwnd, nullptr);
    const RECT part{10, 10, 50, 40};
    InvalidateRect(hwnd, &part, FALSE);
    HDC screen = GetDC(nullptr);
    ktCBitmap target(screen, 240, 160);
    ReleaseDC(nullptr, screen);
    ktCMemoryDC into(nullptr, target.handle());
    const RECT all{0, 0, 240, 160};
    FillRect(into.hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The erase goes into a white bitmap of the test's own. The point (20, 20) lies inside the
    // rectangle 10..50 by 10..40 and turns blue, while (100, 100) lies outside and stays white.
    EXPECT_NE(SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(into.hdc), 0), 0);
    EXPECT_EQ(GetPixel(into.hdc, 20, 20), blue);
    EXPECT_EQ(GetPixel(into.hdc, 100, 100), RGB(255, 255, 255)) << "outside the update rectangle";
    // A bitmap cannot be deleted while it is selected into a DC, so it is taken out before the two
    // objects go away.
    into.deselect();
    DestroyWindow(hwnd);
}

TEST(WindowHabits, SurfaceDragAnswersCaptionWhereDeclared)
{
    using Drag = ktCWindowHabits::Drag;
    struct Case {
        Drag drag;
        LRESULT onClient;
        LRESULT onLeftEdge;
    };
    // HTCAPTION makes Windows drag the window as if by its title bar. ClientArea leaves the edge
    // as HTLEFT, so the window can still be resized there, while AnyPoint gives that up.
    for (const Case& c : {Case{Drag::None, HTCLIENT, HTLEFT}, Case{Drag::ClientArea, HTCAPTION, HTLEFT},
                          Case{Drag::AnyPoint, HTCAPTION, HTCAPTION}}) {
        SCOPED_TRACE(static_cast<int>(c.drag));
        bool alive = false;
        HabitWindow* window = openWindow(&alive, [&](ktCWindowHabits& h) { h.drag = c.drag; });
        ASSERT_NE(window, nullptr);
        RECT r{};
        GetWindowRect(window->hwnd, &r);
        // The hit test takes screen coordinates, so the client origin is converted first. The
        // point for the left edge is taken from the window rectangle, halfway down the thick
        // frame.
        POINT inside{0, 0};
        ClientToScreen(window->hwnd, &inside);
        EXPECT_EQ(SendMessageA(window->hwnd, WM_NCHITTEST, 0, MAKELPARAM(inside.x + 30, inside.y + 30)), c.onClient);
        EXPECT_EQ(SendMessageA(window->hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.left, (r.top + r.bottom) / 2)),
                  c.onLeftEdge);
        DestroyWindow(window->hwnd);
    }
}

TEST(WindowHabits, StopTimerClosesOnceTheWorkStops)
{
    constexpr UINT kTimer = 7;
    bool alive = false;
    bool running = true;
    HabitWindow* window = openWindow(&alive, [&](ktCWindowHabits& h) {
        h.stopTimer = kTimer;
        // The flag is captured by reference, so the test can stop the "work" later without
        // touching the window.
        h.running = [&] { return running; };
    });
    ASSERT_NE(window, nullptr);
    ASSERT_NE(SetTimer(window->hwnd, kTimer, 10, nullptr), 0u);
    // Another timer of the window is the window's own.
    PostMessageA(window->hwnd, WM_TIMER, kTimer + 1, 0);
    // One tick comes from the posted message, so at least two of the three are the stop timer's
    // own, seen while the work was still running.
    ASSERT_TRUE(pumpUntil([&] { return window->timerTicks >= 3 || !alive; }, 10000));
    EXPECT_TRUE(alive) << "the timer leaves a running window open";
    // The window asks again at its next tick and then closes.
    running = false;
    EXPECT_TRUE(pumpUntil([&] { return !alive; }, 10000));
}

TEST(WindowHabits, PlacementIsSavedOnDestroyAndRestoredByName)
{
    // Starts without a profile, so a placement left by an earlier run cannot satisfy the checks.
    DeleteFileA(profilePath().c_str());
    constexpr const char* kName = "HabitProbe";
    bool alive = false;
    HabitWindow* window = openWindow(&alive, [&](ktCWindowHabits& h) { h.placementName = kName; });
    ASSERT_NE(window, nullptr);
    MoveWindow(window->hwnd, 130, 95, 240, 160, TRUE);
    pumpFor(20);
    // The close destroys the window, and the placement is written on the way.
    SendMessageA(window->hwnd, WM_CLOSE, 0, 0);
    ASSERT_FALSE(alive);
    // The key is the placement name followed by "WindowPosLeft". The default of -1 cannot be
    // mistaken for the saved 130.
    EXPECT_EQ(ktCProfile(kWindowInfoSection, "HabitProbeWindowPosLeft").readInt(-1), 130);
    EXPECT_EQ(ktCProfile(kWindowInfoSection, "HabitProbeWindowPosTop").readInt(-1), 95);

    HabitWindow* again = openWindow(&alive, [&](ktCWindowHabits& h) { h.placementName = kName; });
    ASSERT_NE(again, nullptr);
    RECT opened{};
    GetWindowRect(again->hwnd, &opened);
    // Declaring a name is enough to save, but not to restore: 60 is the position from the
    // constructor.
    EXPECT_EQ(opened.left, 60) << "the window opens where it is made until it restores";
    again->restorePlacement(again->habits.placementName, false, true);
    RECT restored{};
    GetWindowRect(again->hwnd, &restored);
    EXPECT_EQ(restored.left, 130);
    EXPECT_EQ(restored.top, 95);
    // The width is unchanged, so restoring has moved the window and not resized it.
    EXPECT_EQ(restored.right - restored.left, 240);
    DestroyWindow(again->hwnd);
    DeleteFileA(profilePath().c_str());
}

namespace {

class HabitDialog : public ktCDialog {
public:
    // There is no template here; createTestDialog supplies it.
    HabitDialog() : ktCDialog(nullptr, nullptr, nullptr, Form::Modeless) {}
};

}  // namespace

// Dialogs answer through the dialog procedure's result slot.
TEST(WindowHabits, DialogsAnswerTheirHabitsToo)
{
    DialogTemplateBuilder tpl(WS_POPUP | WS_VISIBLE, 120, 80);
    HabitDialog dialog;
    int closed = 0;
    dialog.habits.drag = ktCWindowHabits::Drag::AnyPoint;
    dialog.habits.keepInWorkArea = true;
    dialog.habits.closeOnRightClick = true;
    // Does no more than count, so the dialog is still open after the right click and is destroyed
    // at the end.
    dialog.habits.close = [&] { ++closed; };
    HWND hwnd = createTestDialog(tpl, &dialog);
    ASSERT_NE(hwnd, nullptr);
    // The point need not lie on the dialog, because AnyPoint answers the same everywhere. The
    // message is sent and not handed to the dialog procedure, so the answer has to come all the
    // way back to the sender.
    EXPECT_EQ(SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTCAPTION);
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // Starts 100 beyond the right edge of the work area, so it has to be pulled back to leave a
    // strip in view.
    RECT dragged{area.right + 100, area.top, area.right + 300, area.top + 100};
    SendMessageA(hwnd, WM_MOVING, WMSZ_TOP, reinterpret_cast<LPARAM>(&dragged));
    EXPECT_LT(dragged.left, area.right);
    SendMessageA(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(closed, 1);
    DestroyWindow(hwnd);
}
