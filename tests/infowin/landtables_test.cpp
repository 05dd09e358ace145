// The three terrain tables on a running game: the rows of each play mode,
// the cell texts worked out from the terrain records by hand rules
// (supply line "＊", impassable "-", a negative evasion in red, the
// transport codes with and without rule 26), the vertical names, the
// fixed height and the whole-column widths, and the close request.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/vocabulary.h"
#include "game/infowin/landtables.h"
#include "game/shell/mainwindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

std::string nameOf(const TerrainRecord& t) { return std::string(t.name, strnlen(t.name, sizeof t.name)); }

class LandTablesTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        harness = std::make_unique<GameHarness>(GetParam());
        ASSERT_TRUE(harness->loadBundledMap(GetParam() == PlaySimple ? "meadow.sm3" : "strait.dm3"));
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        host.emplace(900, 760);
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override
    {
        if (window && IsWindow(window->hwnd)) DestroyWindow(window->hwnd);
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    bool simple() const { return GetParam() == PlaySimple; }
    void open(LandTableKind kind)
    {
        if (window && IsWindow(window->hwnd)) DestroyWindow(window->hwnd);
        log.clear();
        window = kind == LandTableMove    ? static_cast<VNQCLandTableWindow*>(new VNQCLandMoveListWindow(&*host))
                 : kind == LandTableAvoid ? static_cast<VNQCLandTableWindow*>(new VNQCLandAvoidListWindow(&*host))
                                          : static_cast<VNQCLandTableWindow*>(new VNQCLandTransportListWindow(&*host));
        window->setTextLog(&log);
        ASSERT_TRUE(window->create());
    }
    void repaintColumns()
    {
        log.clear();
        RedrawWindow(window->columns()->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // The value text drawn in column i (of the view) and row k.
    const VNQCDrawnText* cellAt(int i, int k)
    {
        const int top = VNQCLandTableWindow::kTopBlock + VNQCLandTableWindow::kRowHeight * k;
        for (const VNQCDrawnText& d : log)
            if (d.rect.left >= 20 * i && d.rect.left < 20 * i + 20 && d.rect.top >= top && d.rect.top < top + 20)
                return &d;
        return nullptr;
    }
    int terrainCount() { return static_cast<int>(game().masterData().terrain().size()); }
    int findCategory(int category)
    {
        for (int i = 0; i < terrainCount(); ++i)
            if (game().terrainRecord(i).category == category) return i;
        return -1;
    }

    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    VNQCLandTableWindow* window = nullptr;
    VNQCTextLog log;
};

TEST_P(LandTablesTest, RowsCellsSizeAndClose)
{
    const std::vector<int> movement = landTableRows(LandTableMove, simple());
    const std::vector<int> transport = landTableRows(LandTableTransport, simple());
    ASSERT_EQ(static_cast<int>(movement.size()), simple() ? 15 : 26);
    ASSERT_EQ(static_cast<int>(transport.size()), simple() ? 8 : 11);
    if (simple()) {
        // The simple sets, leaving no gap: row 4 is movement type 6, row 2 kind 3.
        EXPECT_EQ(movement[4], 6);
        EXPECT_EQ(movement[14], 22);
        EXPECT_EQ(transport[2], 3);
        EXPECT_EQ(transport[7], 10);
    }

    // The row labels: movement short names, the transport kinds' own names.
    open(LandTableMove);
    EXPECT_EQ(window->rowCount(), static_cast<int>(movement.size()));
    for (size_t k = 0; k < movement.size(); ++k) {
        const int top = 96 + 20 * static_cast<int>(k) + 4;
        auto it = std::find_if(log.begin(), log.end(), [&](const VNQCDrawnText& d) {
            return d.rect.left == 4 && d.rect.top == top;
        });
        ASSERT_NE(it, log.end()) << k;
        EXPECT_EQ(it->text, movementTypeShortName(movement[k]));
    }

    // Fixed height: frame + scroll bar + 20 per row + 96; the width holds
    // the labels and whole 20-pixel columns.
    RECT w{}, c{};
    GetWindowRect(window->hwnd, &w);
    GetClientRect(window->hwnd, &c);
    const int expectedClient = GetSystemMetrics(SM_CYHSCROLL) + 20 * window->rowCount() + 96;
    EXPECT_EQ(c.bottom, expectedClient);
    EXPECT_EQ((c.right - 64) % 20, 0) << c.right;
    RECT drag = w;
    drag.right += 13;  // a border dragged by a part of a column snaps
    drag.bottom += 50;
    SendMessageA(window->hwnd, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&drag));
    EXPECT_EQ(drag.bottom - drag.top, w.bottom - w.top);
    EXPECT_EQ((drag.right - drag.left - (w.right - w.left - c.right) - 64) % 20, 0);
    RECT left = w;
    left.left -= 40;
    SendMessageA(window->hwnd, WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&left));
    EXPECT_EQ(left.right, w.right) << "a left edge moves the left side";

    // Movement cells: "%d" of the cost, "-" when impassable, "＊" for a
    // supply line, column by column from the scroll position.
    repaintColumns();
    const int first = window->columns()->firstColumn();
    const int shown = std::min(terrainCount() - first, static_cast<int>((c.right - 64) / 20));
    ASSERT_GT(shown, 0);
    int checked = 0;
    for (int i = 0; i < shown; ++i) {
        const TerrainRecord& t = game().terrainRecord(first + i);
        for (size_t k = 0; k < movement.size(); ++k) {
            const VNQCDrawnText* d = cellAt(i, static_cast<int>(k));
            ASSERT_NE(d, nullptr) << i << "," << k;
            const int cost = t.moveCost[movement[k]];
            const std::string expected = t.category == 11 ? "＊" : cost == 0 ? "-" : std::to_string(cost);
            EXPECT_EQ(d->text, expected) << nameOf(t) << " row " << k;
            // The value's box stays inside its 20-pixel cell.
            const int top = 96 + 20 * static_cast<int>(k);
            const RECT box{20 * i + 3, top + 4, 20 * i + 15, top + 16};
            EXPECT_TRUE(EqualRect(&d->rect, &box)) << d->rect.left << "," << d->rect.top << "-" << d->rect.right
                                                   << "," << d->rect.bottom;
            ++checked;
        }
    }
    EXPECT_EQ(checked, shown * static_cast<int>(movement.size()));
    writeWindowShot(window->hwnd, simple() ? "landmove_simple" : "landmove");

    // Scrolling to the end shows the last record in the last column.
    SendMessageA(window->columns()->hwnd, WM_HSCROLL, SB_RIGHT, 0);
    repaintColumns();
    const int last = window->columns()->firstColumn() + shown - 1;
    EXPECT_EQ(last, terrainCount() - 1);

    // Close: the main window is asked, the window stays until it acts.
    SendMessageA(window->hwnd, WM_CLOSE, 0, 0);
    MSG msg{};
    EXPECT_TRUE(PeekMessageA(&msg, host->hwnd, WMUS_CLOSE_LANDMOVELIST, WMUS_CLOSE_LANDMOVELIST, PM_REMOVE));
    EXPECT_TRUE(IsWindow(window->hwnd));
}

TEST_P(LandTablesTest, EvasionInRedBelowZeroAndTransportCodes)
{
    // A record of the test's own in the shown range: impassable for row 0,
    // negative evasion for row 1, positive for row 2.
    const std::vector<int> movement = landTableRows(LandTableAvoid, simple());
    TerrainRecord& t = const_cast<TerrainRecord&>(game().terrainRecord(1));
    const TerrainRecord saved = t;
    t.category = 1;
    t.moveCost[movement[0]] = 0;
    t.moveCost[movement[1]] = 2, t.evasion[movement[1]] = static_cast<uint8_t>(static_cast<int8_t>(-30));
    t.moveCost[movement[2]] = 1, t.evasion[movement[2]] = 25;
    open(LandTableAvoid);
    repaintColumns();
    ASSERT_EQ(window->columns()->firstColumn(), 0);
    const VNQCDrawnText* a = cellAt(1, 0);
    const VNQCDrawnText* b = cellAt(1, 1);
    const VNQCDrawnText* e = cellAt(1, 2);
    ASSERT_TRUE(a && b && e);
    EXPECT_EQ(a->text, "-");
    EXPECT_EQ(b->text, "30");
    EXPECT_EQ(b->colour, kRed);
    EXPECT_EQ(e->text, "25");
    EXPECT_EQ(e->colour, kBlack);
    writeWindowShot(window->hwnd, simple() ? "landavoid_simple" : "landavoid");
    t = saved;

    // Transport: codes of the built-in table, by hand. Record 35 (code 1
    // for the transport aircraft) is "○" on terrain up to category 12, on
    // a building "全" with rule 26, "味" without; record 56 is "＊".
    TerrainRecord& r35 = const_cast<TerrainRecord&>(game().terrainRecord(35));
    const TerrainRecord saved35 = r35;
    EXPECT_EQ(landTransportTable[35][0], 1);
    EXPECT_EQ(landTransportTable[0][0], 2);
    EXPECT_EQ(landTransportTable[56][10], 3);
    r35.category = 5;
    EXPECT_EQ(landTableCell(LandTableTransport, game(), 35, 0).text, "○");
    r35.category = 14;
    const int rule26 = game().rule(RuleBasingAtAnyBuilding);
    game().setRule(RuleBasingAtAnyBuilding, 1);
    EXPECT_EQ(landTableCell(LandTableTransport, game(), 35, 0).text, "全");
    game().setRule(RuleBasingAtAnyBuilding, 0);
    EXPECT_EQ(landTableCell(LandTableTransport, game(), 35, 0).text, "味");
    game().setRule(RuleBasingAtAnyBuilding, rule26);
    r35 = saved35;
    EXPECT_EQ(landTableCell(LandTableTransport, game(), 0, 0).text, "×");
    EXPECT_EQ(landTableCell(LandTableTransport, game(), 56, 4).text, "＊");
    // A record past the built-in table has no codes.
    EXPECT_EQ(landTableCell(LandTableTransport, game(), kLandTransportRows, 0).text, "");

    open(LandTableTransport);
    const std::vector<int> kinds = landTableRows(LandTableTransport, simple());
    for (size_t k = 0; k < kinds.size(); ++k) {
        const int top = 96 + 20 * static_cast<int>(k) + 4;
        auto it = std::find_if(log.begin(), log.end(), [&](const VNQCDrawnText& d) {
            return d.rect.left == 4 && d.rect.top == top;
        });
        ASSERT_NE(it, log.end()) << k;
        EXPECT_EQ(it->text, landTransportKindName(kinds[k]));
    }
    repaintColumns();
    const VNQCDrawnText* d = cellAt(0, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text, landTableCell(LandTableTransport, game(), 0, kinds[0]).text);
    writeWindowShot(window->hwnd, simple() ? "landcarry_simple" : "landcarry");
}

INSTANTIATE_TEST_SUITE_P(PlayModes, LandTablesTest, ::testing::Values(PlaySimple, PlayNormal));

// The vertical name: six characters at most, 12 pixels apart, the long
// vowel mark drawn upright 4 pixels to the right.
TEST(LandTableNames, SixCharactersTopToBottomWithTheLongVowelUpright)
{
    HDC dc = CreateCompatibleDC(nullptr);
    VNQCTextLog log;
    drawVerticalName(dc, 10, 2, "ホバークラフト基地", &log);
    ASSERT_EQ(log.size(), 6u);
    const char* const expected[6] = {"ホ", "バ", "l", "ク", "ラ", "フ"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(log[static_cast<size_t>(i)].text, expected[i]) << i;
        EXPECT_EQ(log[static_cast<size_t>(i)].rect.top, 2 + 12 * i);
        EXPECT_EQ(log[static_cast<size_t>(i)].rect.left, i == 2 ? 14 : 10);
    }
    log.clear();
    drawVerticalName(dc, 0, 0, "AB森", &log);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].text, "A");
    EXPECT_EQ(log[2].text, "森");
    DeleteDC(dc);
}

}  // namespace
