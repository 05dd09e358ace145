/*
 * Drives the scroll control and its thumb as a user would and checks where the thumb stands and
 * which positions reach the host. The fixture builds a 200-pixel bar with a range of 0 to 99 and a
 * page of 10; the tests then send mouse messages or set positions and compare pixels. Position
 * changes are posted to the host window, which collects them, so messages must be pumped before
 * they are counted. The repeat tests also run on real timers, and the last ones read drawn pixels
 * back.
 */
#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/scroll.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

namespace {

constexpr int kNotifyId = 77;

// A horizontal bar 200 x 20 whose thumb moves in x 10..189 (180 pixels),
// or the same turned upright.
class ScrollTest : public testing::Test {
protected:
    // The thumb starts as 5 by 5 pixels; setRange() gives it its real size from thumbArea, so the
    // area must be set first. The area's right and bottom edges belong to it.
    void build(bool horizontal)
    {
        int w = horizontal ? 200 : 20;
        int h = horizontal ? 20 : 200;
        track = new ktCScrollControl(&host, kNotifyId, 10, 10, w, h, horizontal);
        ASSERT_NE(track->hwnd, nullptr);
        EXPECT_FALSE(IsWindowVisible(track->hwnd));
        thumb = new ktCScrollThumb(track, 0, 0, 5, 5, horizontal);
        ASSERT_NE(thumb->hwnd, nullptr);
        track->setThumb(thumb);
        track->thumbArea = horizontal ? RECT{10, 0, 189, 19} : RECT{0, 10, 19, 189};
        ShowWindow(track->hwnd, SW_SHOWNA);
    }
    void SetUp() override
    {
        build(true);
        track->setRange(0, 99, 10);
        drainPositions();
    }

    // Position messages that reached the host so far, emptied.
    std::vector<int> drainPositions()
    {
        // Posted messages arrive only while the queue is pumped. The checks inside the loop also
        // fail on any message that is not a position of this bar.
        pumpFor(20);
        std::vector<int> positions;
        for (const auto& r : host.received) {
            EXPECT_EQ(r.message, static_cast<UINT>(kScrollPositionChanged));
            EXPECT_EQ(r.wParam, static_cast<WPARAM>(kNotifyId));
            positions.push_back(static_cast<int>(r.lParam));
        }
        host.received.clear();
        return positions;
    }

    // A mouse message as the system delivers it: at a screen point, in the
    // window's client co-ordinates of that moment.
    static void mouseAt(HWND window, UINT message, WPARAM keys, POINT screen)
    {
        ScreenToClient(window, &screen);
        SendMessageA(window, message, keys, MAKELPARAM(screen.x, screen.y));
    }
    POINT onThumb(int dx = 0) const
    {
        RECT r{};
        GetWindowRect(thumb->hwnd, &r);
        return {r.left + 2 + dx, r.top + 2};
    }
    POINT onTrack(int trackX) const
    {
        POINT p{trackX, 5};
        ClientToScreen(track->hwnd, &p);
        return p;
    }
    // Presses on the thumb, moves and releases at screen points. The thumb has to hold the capture
    // from press to release, as the pointer may run far outside it.
    void dragThumb(int dx)
    {
        POINT start = onThumb();
        mouseAt(thumb->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, start);
        EXPECT_EQ(GetCapture(), thumb->hwnd);
        // In two steps, the second one after the thumb has moved.
        POINT half{start.x + dx / 2, start.y};
        mouseAt(thumb->hwnd, WM_MOUSEMOVE, MK_LBUTTON, half);
        POINT end{start.x + dx, start.y};
        mouseAt(thumb->hwnd, WM_MOUSEMOVE, MK_LBUTTON, end);
        mouseAt(thumb->hwnd, WM_LBUTTONUP, 0, end);
        EXPECT_EQ(GetCapture(), nullptr);
    }
    // No message is pumped between press and release, so a click gives one step and never a
    // repeat.
    void click(int trackX)
    {
        POINT p = onTrack(trackX);
        mouseAt(track->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, p);
        mouseAt(track->hwnd, WM_LBUTTONUP, 0, p);
    }

    TestHostWindow host;
    ktCScrollControl* track = nullptr;
    ktCScrollThumb* thumb = nullptr;
};

TEST(ScrollRepeat, KeyboardSettingIndexesBecomeMilliseconds)
{
    const std::pair<int, UINT> delays[] = {{0, 250}, {1, 500}, {2, 750}, {3, 1000}, {-1, 250}, {9, 1000}};
    for (auto [index, ms] : delays) EXPECT_EQ(repeatDelayMs(index), ms) << index;
    // Speeds run in a straight line from 400 ms at 0 to 33 ms at 31: index 15 gives 400 - 15 * 367
    // / 31 = 400 - 177 = 223.
    const std::pair<int, UINT> speeds[] = {{0, 400}, {31, 33}, {15, 223}, {-3, 400}, {40, 33}};
    for (auto [index, ms] : speeds) EXPECT_EQ(repeatIntervalMs(index), ms) << index;
}

TEST_F(ScrollTest, WindowClassesAreTheFrameworksOwn)
{
    char name[64] = {};
    GetClassNameA(track->hwnd, name, sizeof name);
    EXPECT_STREQ(name, "KTCSCROLL_CONTROL");
    GetClassNameA(thumb->hwnd, name, sizeof name);
    EXPECT_STREQ(name, "KTCSCROLL_CONTROL_THUMB");
    EXPECT_EQ(GetParent(thumb->hwnd), track->hwnd);
    EXPECT_TRUE(GetWindowLongA(track->hwnd, GWL_STYLE) & WS_CLIPCHILDREN);
}

TEST_F(ScrollTest, RangeSizesAndPlacesTheThumb)
{
    EXPECT_EQ(track->thumbLength(), 18);  // 10 of 100 on 180 pixels
    RECT r{};
    GetWindowRect(thumb->hwnd, &r);
    // Across the bar the thumb takes the plain difference of the area's edges, 19 - 0, while along
    // it both edge pixels count.
    EXPECT_EQ(r.bottom - r.top, 19);
    EXPECT_EQ(track->position, 0);
    EXPECT_EQ(track->thumbCoord(), 10);
    EXPECT_TRUE(drainPositions().empty());  // setRange does not notify
}

struct PositionCase {
    int asked;
    int position;
    int coord;
};

class ScrollPositionTest : public ScrollTest, public testing::WithParamInterface<PositionCase> {};

TEST_P(ScrollPositionTest, PositionIsClampedAndTheThumbFollows)
{
    const PositionCase& c = GetParam();
    int answered = track->setPosition(c.asked, true);
    EXPECT_EQ(track->position, c.position);
    EXPECT_EQ(answered, c.coord);
    EXPECT_EQ(track->thumbCoord(), c.coord);
    std::vector<int> posted = drainPositions();
    // The bar already stands at 0, so a position clamped to 0 is no change and posts nothing.
    if (c.position == 0) {
        EXPECT_TRUE(posted.empty());
    } else {
        EXPECT_EQ(posted, std::vector<int>{c.position});
    }
}

// The last page must stay full, so the greatest position is 99 - 10 + 1 = 90. Pixels are cut to
// whole numbers: 89 * 180 / 100 = 160, plus 10 is 170.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollPositionTest,
                         testing::Values(PositionCase{50, 50, 100},    // 50 * 180 / 100 + 10
                                         PositionCase{89, 89, 170},
                                         PositionCase{90, 90, 172},    // flush: 10 + 180 - 18
                                         PositionCase{200, 90, 172},   // past the end
                                         PositionCase{-5, 0, 10}));

TEST_F(ScrollTest, SilentPositionAndUnchangedPositionPostNothing)
{
    track->setPosition(40, false);
    EXPECT_EQ(track->position, 40);
    EXPECT_TRUE(drainPositions().empty());
    track->setPosition(40, true);
    EXPECT_TRUE(drainPositions().empty());
}

TEST_F(ScrollTest, PageLargerThanTheRangeFillsTheArea)
{
    track->setRange(0, 9, 50);
    // A range of 0 to 9 has 10 positions, so the page is cut to 10 and 0 is the only position
    // left.
    EXPECT_EQ(track->page, 10);
    EXPECT_EQ(track->thumbLength(), 180);
    EXPECT_EQ(track->thumbCoord(), 10);
    EXPECT_EQ(track->position, 0);
}

TEST_F(ScrollTest, TinyPagesKeepAThreePixelThumbInsideTheArea)
{
    // In proportion the thumb would be 1 * 180 / 1000 = 0 pixels, so the minimum of 3 applies.
    track->setRange(0, 999, 1);
    EXPECT_EQ(track->thumbLength(), 3);
    // In proportion 998 lies at pixel 189, and three pixels from there would pass the end at 190,
    // so the thumb is held back.
    track->setPosition(998, false);
    EXPECT_LE(track->thumbCoord() + track->thumbLength(), 190);
    track->setPosition(999, false);
    EXPECT_EQ(track->thumbCoord(), 187);
}

TEST_F(ScrollTest, NewRangeKeepsThePositionWherePossible)
{
    track->setPosition(60, false);
    // 60 no longer fits, as the greatest position is now 49 - 10 + 1 = 40; the thumb is 10 of 50
    // on 180 pixels.
    track->setRange(0, 49, 10);
    EXPECT_EQ(track->position, 40);
    EXPECT_EQ(track->thumbLength(), 36);
    EXPECT_EQ(track->thumbCoord(), 10 + 180 - 36);
}

TEST_F(ScrollTest, RangesNotStartingAtZeroCountFromTheirMinimum)
{
    track->setRange(10, 109, 10);
    EXPECT_EQ(track->position, 10);
    EXPECT_EQ(track->thumbCoord(), 10);
    track->setPosition(60, false);
    EXPECT_EQ(track->thumbCoord(), 100);  // (60 - 10) * 180 / 100 + 10
    dragThumb(36);
    EXPECT_EQ(track->position, 80);  // 10 + 100 * 126 / 180
    dragThumb(1000);
    EXPECT_EQ(track->position, 100);
    track->setPosition(3, false);
    EXPECT_EQ(track->position, 10);
}

TEST_F(ScrollTest, DraggingTheThumbPostsTheNewPosition)
{
    // The two steps put the thumb at 25 and 40, that is at positions 100 * 15 / 180 = 8 and then
    // 16, so two are posted.
    dragThumb(30);
    EXPECT_EQ(track->thumbCoord(), 40);
    EXPECT_EQ(track->position, 16);  // 100 * 30 / 180
    std::vector<int> posted = drainPositions();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), 16);
    EXPECT_EQ(posted.size(), 2u);  // one per step that changed the position
}

TEST_F(ScrollTest, DraggingPastEitherEndStopsAtTheEdge)
{
    dragThumb(1000);
    EXPECT_EQ(track->thumbCoord(), 172);
    EXPECT_EQ(track->position, 90);
    EXPECT_EQ(drainPositions().back(), 90);
    dragThumb(-1000);
    EXPECT_EQ(track->thumbCoord(), 10);
    EXPECT_EQ(track->position, 0);
    EXPECT_EQ(drainPositions().back(), 0);
    // Already at the start: nothing moves, nothing is posted.
    dragThumb(-40);
    EXPECT_EQ(track->thumbCoord(), 10);
    EXPECT_TRUE(drainPositions().empty());
}

TEST_F(ScrollTest, MovesWithoutTheButtonDoNotDrag)
{
    POINT p = onThumb();
    mouseAt(thumb->hwnd, WM_MOUSEMOVE, 0, {p.x + 30, p.y});
    EXPECT_EQ(track->thumbCoord(), 10);
    EXPECT_TRUE(drainPositions().empty());
}

TEST_F(ScrollTest, ClicksStepByLineAndPage)
{
    track->setPosition(50, false);  // thumb at 100..117
    click(150);                     // after the thumb: a page less one
    EXPECT_EQ(track->position, 59);
    click(50);                      // before it
    EXPECT_EQ(track->position, 50);
    click(195);                     // beyond the area's end: one line
    EXPECT_EQ(track->position, 51);
    click(3);                       // before the area
    EXPECT_EQ(track->position, 50);
    EXPECT_EQ(drainPositions(), (std::vector<int>{59, 50, 51, 50}));
    EXPECT_EQ(track->activeTimer, 0);
    EXPECT_EQ(GetCapture(), nullptr);

    // With a page of 1 the page step less one would be 0; it still moves by one, or such a click
    // would do nothing.
    track->setRange(0, 99, 1);
    track->setPosition(50, false);
    click(20);
    EXPECT_EQ(track->position, 49);
}

// Holds the keyboard repeat settings, which apply to the user's whole session and not just this
// program, at their fastest while a test runs, and puts the old ones back afterwards.
class ScrollRepeatTest : public ScrollTest {
protected:
    void SetUp() override
    {
        ScrollTest::SetUp();
        SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &savedDelay, 0);
        SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &savedSpeed, 0);
        SystemParametersInfoA(SPI_SETKEYBOARDDELAY, 0, nullptr, 0);   // 250 ms
        SystemParametersInfoA(SPI_SETKEYBOARDSPEED, 31, nullptr, 0);  // 33 ms
    }
    void TearDown() override
    {
        SystemParametersInfoA(SPI_SETKEYBOARDDELAY, savedDelay, nullptr, 0);
        SystemParametersInfoA(SPI_SETKEYBOARDSPEED, savedSpeed, nullptr, 0);
    }
    int savedDelay = 1;
    int savedSpeed = 31;
};

TEST_F(ScrollRepeatTest, HoldingTheButtonRepeatsUntilReleased)
{
    POINT p = onTrack(195);
    DWORD start = GetTickCount();
    mouseAt(track->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, p);
    EXPECT_EQ(track->position, 1);
    EXPECT_EQ(track->activeTimer, 2);
    // No repeat before the delay.
    pumpUntil([&] { return track->position > 1; }, 2000);
    EXPECT_GE(GetTickCount() - start, 200u);
    ASSERT_TRUE(pumpUntil([&] { return track->position >= 5; }, 2000));
    mouseAt(track->hwnd, WM_LBUTTONUP, 0, p);
    EXPECT_EQ(track->activeTimer, 0);
    int released = track->position;
    pumpFor(300);
    EXPECT_EQ(track->position, released);
    std::vector<int> posted = drainPositions();
    ASSERT_GE(posted.size(), 5u);
    for (size_t i = 0; i < posted.size(); ++i) EXPECT_EQ(posted[i], static_cast<int>(i) + 1);
}

TEST_F(ScrollRepeatTest, PageRepeatGoesOnToTheEndOfTheRange)
{
    POINT p = onTrack(150);
    // Each page step is 9. The thumb covers the pointer at position 72, where it spans 139 to 156,
    // yet the repeat goes on, so it does not stop under the pointer.
    mouseAt(track->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, p);
    ASSERT_TRUE(pumpUntil([&] { return track->position == 90; }, 3000));
    // The timer may still be running when 90 is first seen, so its end is waited for.
    pumpUntil([&] { return track->activeTimer == 0; }, 500);
    EXPECT_EQ(track->activeTimer, 0);  // nothing left to repeat
    mouseAt(track->hwnd, WM_LBUTTONUP, 0, p);
    EXPECT_EQ(drainPositions(), (std::vector<int>{9, 18, 27, 36, 45, 54, 63, 72, 81, 90}));
}

TEST_F(ScrollRepeatTest, LostCaptureStopsAtTheNextTick)
{
    POINT p = onTrack(195);
    mouseAt(track->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, p);
    EXPECT_EQ(GetCapture(), track->hwnd);
    ReleaseCapture();  // the button went up outside the track
    // Longer than the 250 ms delay, so at least one tick has come; it finds the capture gone and
    // stops instead of stepping.
    pumpFor(400);
    EXPECT_EQ(track->position, 1);
    EXPECT_EQ(track->activeTimer, 0);
}

TEST_F(ScrollTest, VerticalBarWorksAlongY)
{
    DestroyWindow(track->hwnd);
    build(false);
    track->setRange(0, 19, 5);
    EXPECT_EQ(track->thumbLength(), 45);
    RECT r{};
    GetWindowRect(thumb->hwnd, &r);
    EXPECT_EQ(r.right - r.left, 19);
    track->setPosition(10, true);
    EXPECT_EQ(track->thumbCoord(), 10 + 90);
    // 190 is the first pixel past the area and 3 lies before it, so both clicks step by one line.
    POINT below{5, 190};
    ClientToScreen(track->hwnd, &below);
    POINT above{5, 3};
    ClientToScreen(track->hwnd, &above);
    mouseAt(track->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, below);
    mouseAt(track->hwnd, WM_LBUTTONUP, 0, below);
    EXPECT_EQ(track->position, 11);
    mouseAt(track->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, above);
    mouseAt(track->hwnd, WM_LBUTTONUP, 0, above);
    EXPECT_EQ(track->position, 10);
    RECT t{};
    GetWindowRect(thumb->hwnd, &t);
    POINT grab{t.left + 3, t.top + 3};
    mouseAt(thumb->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, grab);
    mouseAt(thumb->hwnd, WM_MOUSEMOVE, MK_LBUTTON, {grab.x, grab.y + 1000});
    mouseAt(thumb->hwnd, WM_LBUTTONUP, 0, {grab.x, grab.y + 1000});
    EXPECT_EQ(track->position, 15);
    EXPECT_EQ(track->thumbCoord(), 190 - 45);
    EXPECT_EQ(drainPositions(), (std::vector<int>{10, 11, 10, 15}));
}

TEST_F(ScrollTest, BarWithoutImagesIsBlack)
{
    ShowWindow(track->hwnd, SW_SHOW);
    track->setPosition(50, false);
    // Paints at once, since the pixels are read straight afterwards without pumping.
    RedrawWindow(host.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HDC dc = GetDC(track->hwnd);
    EXPECT_EQ(GetPixel(dc, 3, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(GetPixel(dc, 105, 5) & 0xFFFFFF, 0u);  // on the thumb
    ReleaseDC(track->hwnd, dc);
}

}  // namespace

namespace {

class GreenThumb : public ktCScrollThumb {
public:
    using ktCScrollThumb::ktCScrollThumb;
    void paint(ktCDC& dc) override
    {
        RECT r{};
        GetClientRect(hwnd, &r);
        // fillRect takes its right and bottom edges as included, hence the minus one.
        dc.fillRect(0, 0, r.right - 1, r.bottom - 1, RGB(0, 255, 0));
    }
};

TEST(ScrollImages, TrackImageAndThumbPaintAreDrawn)
{
    TestHostWindow host;
    auto* track = new ktCScrollControl(&host, 5, 0, 0, 100, 20, true);
    auto* thumb = new GreenThumb(track, 0, 0, 10, 20, true);
    track->setThumb(thumb);
    track->thumbArea = {0, 0, 99, 19};
    std::vector<uint8_t> image = makeBmp({24, 100, 20, {}, [](int x, int) { return x < 50 ? RGB(255, 0, 0) : RGB(0, 0, 255); }});
    ktCBitmap picture;
    picture.createFromMemory(image.data(), image.size(), kPaletteBlack, kPaletteBlack);
    // The track is given the address of a local picture, so its window is destroyed at the end of
    // the test, before the picture goes.
    track->trackImage = &picture;
    ShowWindow(track->hwnd, SW_SHOW);
    // Two of ten positions on 100 pixels: 20 pixels for the thumb, 10 for each position.
    track->setRange(0, 9, 2);
    track->setPosition(4, false);  // thumb at 40..59
    RedrawWindow(host.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HDC dc = GetDC(host.hwnd);
    EXPECT_EQ(GetPixel(dc, 10, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 80, 5), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 45, 5), RGB(0, 255, 0));
    ReleaseDC(host.hwnd, dc);
    DestroyWindow(track->hwnd);
}

}  // namespace
