// The situation table on a loaded map: the axis scales worked out by hand,
// the labels and line segments of small statistics, the averaging of
// snapshots that share a column, the countries the viewer may see, the
// country buttons and the tab kept for the run.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/game.h"
#include "game/data/vocabulary.h"
#include "game/data/warstats.h"
#include "game/infowin/situationwindow.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

using W = VNQCConditionInfoWindow;

// The argument order is top, step, label interval. The checks are EXPECT, so one wrong scale
// reports all its differing members.
void expectScale(const SituationScale& s, int top, int step, int label)
{
    EXPECT_EQ(s.top, top);
    EXPECT_EQ(s.step, step);
    EXPECT_EQ(s.labelEvery, label);
}

// The first argument is the largest value shown, the second the tab. Tab 2 differs from the others
// above 500 only: it has a top of 1000 but none of 2000, so 900 gives 1000 there and 2000 on tab
// 0, while 1500 gives 4000 there and 2000 on tab 3.
TEST(SituationScale, ValueTopIsTheFirstAtLeastTheLargestAndTheTroopCountTabHasItsOwnFifth)
{
    expectScale(situationValueScale(0, 0), 50, 1, 10);
    expectScale(situationValueScale(12, 0), 50, 1, 10);
    expectScale(situationValueScale(51, 0), 100, 1, 10);
    expectScale(situationValueScale(900, 2), 1000, 10, 100);
    expectScale(situationValueScale(900, 0), 2000, 20, 100);
    expectScale(situationValueScale(1500, 2), 4000, 50, 200);
    expectScale(situationValueScale(1500, 3), 2000, 20, 100);
    expectScale(situationValueScale(4001, 1), 5000, 50, 200);
    expectScale(situationValueScale(1000000, 6), 1000000, 10000, 100000);
    // Values beyond the last scale keep the top of 1000000 instead of failing.
    expectScale(situationValueScale(5000000, 6), 1000000, 10000, 100000);
}

TEST(SituationScale, TurnAxes)
{
    // A top includes its own turn: 50 still fits the first axis and 51 moves to the next. Past
    // 1000 turns the axis grows no further.
    expectScale(situationTurnScale(1), 50, 1, 10);
    expectScale(situationTurnScale(50), 50, 1, 10);
    expectScale(situationTurnScale(51), 100, 1, 10);
    expectScale(situationTurnScale(101), 250, 5, 50);
    expectScale(situationTurnScale(260), 500, 10, 50);
    expectScale(situationTurnScale(501), 1000, 10, 50);
    expectScale(situationTurnScale(4000), 1000, 10, 50);
}

TEST(SituationScale, TabsReadTheirStatistic)
{
    WarStatsSnapshot s{};
    s.country[3] = {11, 22, 33, 44, 55, 66, 77};
    // The tabs do not follow the order of the members: tabs 2 and 3 read the fifth and sixth, tabs
    // 4 and 5 the third and fourth. Seven different values make any swap show.
    const int expected[7] = {11, 22, 55, 66, 33, 44, 77};
    for (int t = 0; t < 7; ++t) EXPECT_EQ(situationValue(s, 3, t), expected[t]) << t;
    EXPECT_STREQ(situationTabCaption(2), "戦力部隊数");
    EXPECT_STREQ(situationTabCaption(6), "被害額");
}

// Fixture for a real window over a loaded map. A test sets the turn, appends snapshots and then
// calls open(); the window's drawing is checked through the two logs rather than by reading
// pixels, except for one colour check.
class SituationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current tab is static and survives a window, so it is reset before and after each
        // test; otherwise one test's tab would choose the next one's statistic.
        W::setCurrentTab(0);
        harness = std::make_unique<GameHarness>(PlayNormal);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        // Snapshots are placed by their index, so the table must start empty for the test's first
        // one to stand in column 0.
        game().clearWarStats();
        game().progress().viewingCountry = 0;
        // Rule 32 off limits the lines to the countries the viewer may see; tests that want all of
        // them set it to 1.
        game().setRule(32, 0);
        host.emplace(700, 560);
        // IsWindowVisible is true only when the parents are visible too, so the button checks need
        // a shown host.
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override
    {
        // The window goes first: it is built on the host, draws from the harness's game and writes
        // to logs that belong to the fixture.
        if (window && IsWindow(window->hwnd)) DestroyWindow(window->hwnd);
        W::setCurrentTab(0);
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    // Returns -1 when the map has no such country; callers must check before using it as an index
    // or a shift count.
    int enemyOfZero()
    {
        for (int c = 1; c < 8; ++c)
            if (game().country(c).control != 0 && !game().isAllied(c, 0)) return c;
        return -1;
    }
    // The outer index is the country, the inner one the snapshot: {{12}} is one snapshot with 12
    // for country 0. Each inner list must be at least as long as the first, which sets the count.
    // Countries left out stay at zero. The facilities member is what tab 0 shows.
    void addTerritory(std::vector<std::vector<int>> perCountry)
    {
        const size_t n = perCountry[0].size();
        for (size_t i = 0; i < n; ++i) {
            WarStatsSnapshot s{};
            for (size_t c = 0; c < perCountry.size(); ++c) s.country[c].facilities = perCountry[c][i];
            game().appendWarStats(s);
        }
    }
    void open()
    {
        window = new W(&*host);
        // The logs are attached before create() so that the first drawing is recorded as well.
        window->setLogs(&texts, &segments);
        ASSERT_TRUE(window->create());
        pumpFor(100);
    }
    // The position must match exactly. The fallback text differs from any label, so a missing
    // label fails with a readable message.
    std::string textAt(int left, int top)
    {
        for (const auto& t : texts)
            if (t.rect.left == left && t.rect.top == top) return t.text;
        return "<none>";
    }
    std::vector<SituationSegment> segmentsOf(int country)
    {
        std::vector<SituationSegment> out;
        for (const auto& s : segments)
            if (s.country == country) out.push_back(s);
        return out;
    }
    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    W* window = nullptr;
    VNQCTextLog texts;
    std::vector<SituationSegment> segments;
};

TEST_F(SituationTest, TurnOneAxesRunToFiftyWithLabelsEveryTen)
{
    game().progress().turn = 1;
    addTerritory({{12}});
    open();
    RECT client{};
    GetClientRect(window->hwnd, &client);
    EXPECT_EQ(client.right, 590);
    EXPECT_EQ(client.bottom, 470);
    char caption[32] = {};
    GetWindowTextA(window->hwnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "状況表");
    // Turn d sits at x = 61 + 10 d; value e at y = 406 - 8 e.
    EXPECT_EQ(textAt(161 - 12, 412), "10");
    EXPECT_EQ(textAt(561 - 12, 412), "50");
    EXPECT_EQ(textAt(0, 326 - 6), "10");
    EXPECT_EQ(textAt(0, 6 - 6), "50");
    EXPECT_EQ(texts.size(), 10u);  // five labels on each axis
    EXPECT_TRUE(segments.empty());  // one snapshot has no segment
}

TEST_F(SituationTest, SegmentsJoinTheTurnsAndZeroRunsDrawNothing)
{
    const int enemy = enemyOfZero();
    game().setRule(32, 1);  // every country's line
    // The turn only selects the reach of the axis, here 50; the four snapshots take columns 0 to
    // 3.
    game().progress().turn = 3;
    std::vector<std::vector<int>> values(8, std::vector<int>(4, 0));
    values[0] = {10, 20, 0, 0};
    addTerritory(values);
    open();
    // Top 50: a value v is 8 v pixels high; a turn is 10 pixels wide.
    const std::vector<SituationSegment> zero = segmentsOf(0);
    ASSERT_EQ(zero.size(), 2u);
    // Lines run one pixel right of the label positions, so snapshot 0 is at x = 62. The value 10
    // gives y = 406 - 80 = 326, and 20 gives 246.
    EXPECT_EQ(zero[0].x1, 62);
    EXPECT_EQ(zero[0].y1, 326);
    EXPECT_EQ(zero[0].x2, 72);
    EXPECT_EQ(zero[0].y2, 246);
    EXPECT_EQ(zero[1].x1, 72);
    EXPECT_EQ(zero[1].y1, 246);
    EXPECT_EQ(zero[1].x2, 82);
    // A step from 20 down to 0 is still drawn; only a step with zero at both ends is left out.
    EXPECT_EQ(zero[1].y2, 406);
    if (enemy >= 0) {
        EXPECT_TRUE(segmentsOf(enemy).empty());
    }
    EXPECT_EQ(segments.size(), 2u);  // the last step stays at zero

    // The line is in the country's side colour on the picture.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, window->graph()->handle());
    // GetPixel returns a colour with a zero high byte, so the mask makes the two comparable. The
    // argument is 1 for country 0.
    const COLORREF want = sideColourValue(1) & 0xFFFFFF;
    bool found = false;
    // x = 67 is halfway along the first segment, where the line is at y = (326 + 246) / 2 = 286.
    // Six pixels either way allow for rounding and line width.
    for (int y = 280; y <= 292; ++y) found = found || GetPixel(dc, 67, y) == want;
    EXPECT_TRUE(found);
    EXPECT_EQ(GetPixel(dc, 300, 100), RGB(0, 0, 0));
    // The bitmap is taken out of the context before that is deleted, since a bitmap can be
    // selected into only one context at a time and the window still uses it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    writeWindowShot(window->hwnd, "situation");
}

TEST_F(SituationTest, SnapshotsSharingAColumnAreAveragedIntoTheNext)
{
    // Half a pixel a turn puts snapshots 0 to 4 in columns 0, 0, 1, 1 and 2, so five snapshots
    // leave two segments.
    game().progress().turn = 600;  // 1000 turns on 500 pixels
    addTerritory({{0, 10, 30, 50, 70}});
    open();
    // Top 100 (largest 70): a value v is 4 v pixels high. Snapshot 1 shares
    // column 0 with snapshot 0, snapshot 3 column 1 with snapshot 2.
    ASSERT_EQ(segments.size(), 2u);
    // (10 + 30) / 2 = 20: 80 pixels.
    EXPECT_EQ(segments[0].x1, 62);
    // The line starts from snapshot 0 alone, value 0; the 10 that shares its column is carried
    // into the next point.
    EXPECT_EQ(segments[0].y1, 406);
    EXPECT_EQ(segments[0].x2, 63);
    EXPECT_EQ(segments[0].y2, 326);
    // (50 + 70) / 2 = 60: 240 pixels.
    EXPECT_EQ(segments[1].x1, 63);
    EXPECT_EQ(segments[1].y1, 326);
    EXPECT_EQ(segments[1].x2, 64);
    EXPECT_EQ(segments[1].y2, 166);
}

TEST_F(SituationTest, OnlyCountriesTheViewerMaySeeHaveButtonsAndLines)
{
    const int enemy = enemyOfZero();
    ASSERT_GE(enemy, 0) << "the map needs a country not allied with country 0";
    game().progress().turn = 2;
    // The same 5 in both snapshots gives a flat line, which is drawn because it is not zero. A
    // missing line can then only come from the permission.
    std::vector<std::vector<int>> values(8, std::vector<int>(2, 5));
    addTerritory(values);
    open();
    // Bit c of the mask stands for country c.
    EXPECT_TRUE(window->permittedMask() & 1);
    EXPECT_FALSE(window->permittedMask() & (1 << enemy));
    // A country that may not be seen still has its button, only hidden, so a later refresh can
    // show it.
    ASSERT_NE(window->markButton(enemy), nullptr);
    EXPECT_FALSE(IsWindowVisible(window->markButton(enemy)->hwnd));
    EXPECT_TRUE(IsWindowVisible(window->markButton(0)->hwnd));
    EXPECT_TRUE(window->markButton(0)->latched());
    EXPECT_TRUE(segmentsOf(enemy).empty());
    EXPECT_EQ(segmentsOf(0).size(), 1u);

    game().setRule(32, 1);
    SendMessageA(window->hwnd, WMUS_INFO_REFRESH, 0, 0);
    EXPECT_TRUE(IsWindowVisible(window->markButton(enemy)->hwnd));
    EXPECT_EQ(segmentsOf(enemy).size(), 1u);

    // Countries are numbered 0 to 7, so 8 matches none of them.
    game().progress().viewingCountry = 8;  // nobody views: axes only
    SendMessageA(window->hwnd, WMUS_INFO_REFRESH, 0, 0);
    EXPECT_EQ(window->permittedMask(), 0);
    // This also relies on a redraw starting the segment log afresh, as the earlier lines were
    // recorded in it.
    EXPECT_TRUE(segments.empty());
    EXPECT_FALSE(texts.empty());
    for (int c = 0; c < 8; ++c)
        if (window->markButton(c)) {
            EXPECT_FALSE(IsWindowVisible(window->markButton(c)->hwnd)) << c;
        }
}

TEST_F(SituationTest, AMarkButtonSwitchesItsCountrysLine)
{
    game().progress().turn = 2;
    addTerritory({{5, 6}});
    open();
    ASSERT_EQ(segmentsOf(0).size(), 1u);
    HWND mark = window->markButton(0)->hwnd;
    RECT r{};
    GetWindowRect(mark, &r);
    // With two points the call converts both corners of the rectangle, here from the screen to the
    // page.
    MapWindowPoints(nullptr, window->page()->hwnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.top, 424);
    // The click is delivered as the command a button sends its parent; the handler must change the
    // latch and the line together, and a second one must restore both.
    SendMessageA(window->page()->hwnd, WM_COMMAND, MAKEWPARAM(W::kFirstMark, BN_CLICKED), reinterpret_cast<LPARAM>(mark));
    pumpFor(50);
    EXPECT_EQ(window->shownMask() & 1, 0);
    EXPECT_FALSE(window->markButton(0)->latched());
    EXPECT_TRUE(segmentsOf(0).empty());
    SendMessageA(window->page()->hwnd, WM_COMMAND, MAKEWPARAM(W::kFirstMark, BN_CLICKED), reinterpret_cast<LPARAM>(mark));
    pumpFor(50);
    EXPECT_TRUE(window->markButton(0)->latched());
    EXPECT_EQ(segmentsOf(0).size(), 1u);
}

TEST_F(SituationTest, TheTabOutlivesTheWindowAndRightClickAsksToClose)
{
    game().progress().turn = 2;
    WarStatsSnapshot a{}, b{};
    a.country[0].troopsInUse = 900;  // tab 2 reads the force troop count
    b.country[0].troopsInUse = 900;
    game().appendWarStats(a);
    game().appendWarStats(b);
    open();
    HWND tabs = GetDlgItem(window->hwnd, W::kTabs);
    ASSERT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 7);
    // TCM_SETCURSEL does not make the control send TCN_SELCHANGE, so the notification is sent by
    // hand below.
    SendMessageA(tabs, TCM_SETCURSEL, 2, 0);
    NMHDR h{tabs, static_cast<UINT_PTR>(W::kTabs), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(window->hwnd, WM_NOTIFY, W::kTabs, reinterpret_cast<LPARAM>(&h));
    EXPECT_EQ(W::currentTab(), 2);
    // The top label belongs to y = 6. On tab 0 the same figure would give a top of 2000, so this
    // text also proves which scale was used.
    EXPECT_EQ(textAt(0, 6 - 6), "1000");  // 900 troops: the top 1000
    DestroyWindow(window->hwnd);
    window = nullptr;
    open();
    EXPECT_EQ(SendMessageA(GetDlgItem(window->hwnd, W::kTabs), TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(textAt(0, 6 - 6), "1000");
    // Emptied so that the count below covers only what the right click sends.
    host->received.clear();
    SendMessageA(window->hwnd, WM_RBUTTONDOWN, 0, 0);
    pumpFor(50);
    ASSERT_EQ(host->received.size(), 1u);
    // The window only asks its host to close it.
    EXPECT_EQ(host->received[0].message, WMUS_CLOSE_CONDITIONINFO);
}

}  // namespace
