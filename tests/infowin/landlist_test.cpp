// The terrain list on a running game: the cell texts of a facility, of
// plain terrain and of a supply line, worked out by hand from records of
// the test's own; the columns the rules hide (the stored choice survives);
// rows in the order of the terrain numbers; the column choice; the fixed
// width; the close and toggle requests.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/infowin/landlistwindow.h"
#include "game/shell/mainwindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class LandListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness = std::make_unique<GameHarness>(PlayStrategic);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        game().options().set(OptLandListOption, -1);
        host.emplace(900, 600);
        ShowWindow(host->hwnd, SW_SHOW);
        record = &const_cast<TerrainRecord&>(game().terrainRecord(2));
        saved = *record;
    }
    void TearDown() override
    {
        if (options && IsWindow(options->hwnd)) DestroyWindow(options->hwnd);
        if (window && IsWindow(window->hwnd)) DestroyWindow(window->hwnd);
        *record = saved;
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    std::string cell(int n) { return landListCell(game(), 2, n).text; }
    void open()
    {
        window = new VNQCLandListWindow(&*host);
        window->setTextLog(&log);
        ASSERT_TRUE(window->create());
    }
    // A building with a capture durability: a facility row.
    void makeFacility()
    {
        record->category = 14;
        record->occupationDurability = 12;
        record->destructionDurability = 30;
        record->income = 120;
        record->suppliesValue = 0;
        record->suppliesCapacity = 50;
        const uint8_t sight[6] = {1, 2, 3, 4, 5, 6};
        std::memcpy(record->sight, sight, 6);
        record->storage = 4;
        record->replenishment = 1, record->repair = 0, record->ammunition = 2, record->refuel = 4;
        record->flags = TerrainHelicopterLanding | TerrainConcealment;
    }

    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    VNQCLandListWindow* window = nullptr;
    VNQCLandListOptionWindow* options = nullptr;
    VNQCTextLog log;
    TerrainRecord* record = nullptr;
    TerrainRecord saved{};
};

TEST_F(LandListTest, CellsOfAFacilityPlainTerrainAndASupplyLine)
{
    makeFacility();
    for (int rule : {RuleAlliedReplenish, RuleAlliedRearm, RuleBasingAtAnyBuilding, RuleLayeredSight}) game().setRule(rule, 1);
    EXPECT_EQ(cell(0), " 120");
    EXPECT_EQ(cell(1), " 50");
    EXPECT_EQ(landListCell(game(), 2, 1).colour, kBlack);
    EXPECT_EQ(cell(2), "1/2/3/4/5/6");
    EXPECT_EQ(cell(3), "12");
    EXPECT_EQ(cell(4), "30");
    EXPECT_EQ(cell(5), "4");
    EXPECT_EQ(cell(6), "味");  // allied replenishment on
    EXPECT_EQ(cell(7), "×");   // no repair
    EXPECT_EQ(cell(8), "味");
    EXPECT_EQ(cell(9), "味");  // refuelling is always at allies
    EXPECT_EQ(cell(10), "○");
    EXPECT_EQ(cell(11), "×");
    EXPECT_EQ(cell(12), "全");  // helicopters at any building
    EXPECT_EQ(cell(13), "×");
    // The rules off: own facilities only, sight as its largest value.
    for (int rule : {RuleAlliedReplenish, RuleAlliedRearm, RuleBasingAtAnyBuilding, RuleLayeredSight}) game().setRule(rule, 0);
    EXPECT_EQ(cell(6), "自");
    EXPECT_EQ(cell(8), "自");
    EXPECT_EQ(cell(12), "味");
    EXPECT_EQ(cell(2), "6");
    // A resource value is shown in blue instead of the capacity.
    record->suppliesValue = 7;
    EXPECT_EQ(cell(1), "  7");
    EXPECT_EQ(landListCell(game(), 2, 1).colour, kBlue);

    // Plain terrain: no facility values, durability only when it has one,
    // services and landings as "○" / "×".
    record->category = 3;
    record->destructionDurability = 0;
    for (int n : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(cell(n), "-") << n;
    record->destructionDurability = 8;
    EXPECT_EQ(cell(4), " 8");
    EXPECT_EQ(cell(6), "○");
    EXPECT_EQ(cell(12), "○");

    // A supply line shows "＊" in every column.
    record->category = 11;
    for (int n = 0; n < kLandListColumns; ++n) EXPECT_EQ(cell(n), "＊") << n;
}

TEST_F(LandListTest, RulesHideColumnsButTheChoiceSurvives)
{
    EXPECT_EQ(landListTableWidth((1 << kLandListColumns) - 1), 840);
    EXPECT_EQ(landListTableWidth(0), 96);
    const int rule5 = game().rule(RuleOccupationDurability);
    game().setRule(RuleOccupationDurability, 0);
    EXPECT_FALSE(effectiveLandListMask(&game()) & (1 << 3));
    EXPECT_EQ(game().options().value(OptLandListOption) >> 3 & 1, 1) << "the stored bit stays";
    EXPECT_FALSE(isLandListColumnAllowed(&game(), 3));
    EXPECT_TRUE(isLandListColumnAllowed(nullptr, 3)) << "without a game every column";
    open();
    options = new VNQCLandListOptionWindow(&*host, window);
    ASSERT_TRUE(options->create());
    EXPECT_EQ(options->box(3), nullptr) << "no box for a hidden column";
    ASSERT_NE(options->box(8), nullptr);
    game().setRule(RuleOccupationDurability, 1);
    EXPECT_TRUE(effectiveLandListMask(&game()) & (1 << 3));
    game().setRule(RuleOccupationDurability, rule5);
}

TEST_F(LandListTest, RowsByNumberColumnChoiceWidthAndRequests)
{
    open();
    const int count = static_cast<int>(game().masterData().terrain().size());
    ASSERT_EQ(SendMessageA(window->listBox()->hwnd, LB_GETCOUNT, 0, 0), count);
    int previous = -1;
    for (int i = 0; i < count; ++i) {
        const int index = static_cast<int>(SendMessageA(window->listBox()->hwnd, LB_GETITEMDATA, i, 0));
        const int number = game().terrainRecord(index).number;
        EXPECT_GE(number, previous) << "row " << i;
        previous = number;
    }
    // The fixed width: table + scroll bar + frame.
    RECT w{}, c{};
    GetWindowRect(window->hwnd, &w);
    GetClientRect(window->hwnd, &c);
    const int mask = effectiveLandListMask(&game());
    EXPECT_EQ(window->shownMask(), mask);
    EXPECT_EQ(c.right, landListTableWidth(mask) + GetSystemMetrics(SM_CXVSCROLL));
    // The rows' height snaps to whole rows.
    RECT drag = w;
    drag.bottom += 25;
    SendMessageA(window->hwnd, WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&drag));
    EXPECT_EQ((drag.bottom - drag.top - (w.bottom - w.top - c.bottom) - 20) % 18, 0);

    // The first row as drawn: name, then each shown column's text in its box.
    log.clear();
    RedrawWindow(window->listBox()->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const int first = static_cast<int>(SendMessageA(window->listBox()->hwnd, LB_GETITEMDATA, 0, 0));
    const TerrainRecord& t = game().terrainRecord(first);
    auto at = [&](int left, int top) -> std::string {
        for (const auto& d : log)
            if (d.rect.left == left && d.rect.top == top) return d.text;
        return "<none>";
    };
    EXPECT_EQ(at(20, 3), std::string(t.name, strnlen(t.name, sizeof t.name)));
    int x = 95;
    for (int n = 0; n < kLandListColumns; ++n) {
        if (!(mask >> n & 1)) continue;
        EXPECT_EQ(at(x + landListColumn(n).leadIn, 3), landListCell(game(), first, n).text) << n;
        x += landListColumn(n).block;
    }
    // The headings: the label of each shown column, "道路" for the last.
    log.clear();
    RedrawWindow(window->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(at(20, 4), "地形");
    x = 95;
    for (int n = 0; n < kLandListColumns; ++n) {
        if (!(mask >> n & 1)) continue;
        EXPECT_EQ(at(x, 4), n == 16 ? std::string("道路") : std::string(landListColumn(n).label)) << n;
        x += landListColumn(n).block;
    }
    EXPECT_TRUE(IsWindowVisible(window->toggleButton()));
    pumpFor(200);
    writeWindowShot(window->hwnd, "landlist");

    // A column turned off in the choice: the stored bit goes, the list
    // narrows by the column's block.
    options = new VNQCLandListOptionWindow(&*host, window);
    ASSERT_TRUE(options->create());
    // 弾薬補給 (column 8) is always allowed; its block is 52 wide.
    ASSERT_NE(options->box(8), nullptr);
    ASSERT_EQ(SendMessageA(options->box(8), BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageA(options->box(8), BM_CLICK, 0, 0);
    EXPECT_EQ(game().options().value(OptLandListOption) >> 8 & 1, 0);
    EXPECT_EQ(game().options().value(OptLandListOption) >> 7 & 1, 1) << "no other bit changes";
    pumpFor(100);
    GetClientRect(window->hwnd, &c);
    EXPECT_EQ(window->tableWidth(), landListTableWidth(mask) - 52);
    EXPECT_EQ(c.right, window->tableWidth() + GetSystemMetrics(SM_CXVSCROLL));
    RECT after{};
    GetWindowRect(window->hwnd, &after);
    EXPECT_EQ(after.right, w.right) << "the right edge stays";

    // Every column off: the tile and the name only.
    game().options().set(OptLandListOption, 0);
    SendMessageA(window->hwnd, VNQCLandListWindow::kColumnsChanged, 0, 0);
    EXPECT_EQ(window->tableWidth(), 96);

    // The requests to the main window.
    MSG msg{};
    while (PeekMessageA(&msg, host->hwnd, 0, 0, PM_REMOVE)) {
    }
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCLandListWindow::ToggleId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(window->toggleButton()));
    EXPECT_TRUE(PeekMessageA(&msg, host->hwnd, WMUS_TOGGLE_LANDLISTOPTION, WMUS_TOGGLE_LANDLISTOPTION, PM_REMOVE));
    SendMessageA(window->hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PeekMessageA(&msg, host->hwnd, WMUS_CLOSE_LANDLIST, WMUS_CLOSE_LANDLIST, PM_REMOVE));
    EXPECT_TRUE(IsWindow(window->hwnd)) << "the main window closes it";
    EXPECT_EQ(SendMessageA(window->hwnd, WM_COMMAND, IDOK, 0), 0) << "Enter is swallowed";
    EXPECT_TRUE(IsWindow(window->hwnd));
}

}  // namespace
