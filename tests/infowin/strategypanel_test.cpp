// The strategic panel on a strategic game with facility records of the
// test's own: which facilities are listed, two pages for thirteen rows, the
// page buttons at the ends, the budget steps at 0 and 100, four clicks
// bring a row back, the game's facility changes only at the write-back,
// the intake and the purchase figure worked out by hand, the selection by
// hex and the leader line to the map window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/game.h"
#include "game/infowin/strategypanel.h"
#include "game/mapview/mapwindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

std::string fmt(const char* f, long long v)
{
    char t[32];
    std::snprintf(t, sizeof t, f, v);
    return t;
}

class StrategyPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness = std::make_unique<GameHarness>(PlayStrategic);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        ASSERT_EQ(game().progress().currentCountry, 0);
        // A stock terrain of the test's own: capacity 50, no fixed value.
        for (const FacilityRecord& f : game().facilities())
            if (f.hasOwner() && f.ownerCountry() == 0) {
                terrainType = f.terrainType;
                break;
            }
        ASSERT_GE(terrainType, 0);
        terrain = &const_cast<TerrainRecord&>(game().terrainRecord(terrainType));
        savedTerrain = *terrain;
        terrain->suppliesCapacity = 50;
        terrain->suppliesValue = 0;
        savedFacilities = game().facilities();
        // Only the test's facilities are listed: every other one loses its level.
        for (FacilityRecord& f : game().facilities()) f.intakeLevel = 0;
        host.emplace(400, 760);
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override
    {
        if (panel && IsWindow(panel->hwnd)) DestroyWindow(panel->hwnd);
        game().facilities() = savedFacilities;
        *terrain = savedTerrain;
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    // count facilities of country 0 at (30 + i, 1), level 1, stock 10 i.
    void addFacilities(int count)
    {
        for (int i = 0; i < count; ++i) {
            FacilityRecord f{};
            f.terrainType = static_cast<uint8_t>(terrainType);
            f.owner = 1;
            f.col = 30 + i;
            f.row = 1;
            f.intakeLevel = 1 + i % 3;
            f.stock = 10 * (i % 6);
            f.stockState = 0;
            game().facilities().push_back(f);
        }
    }
    void open()
    {
        panel = new VNQCStrategyInfoPanelWindow(&*host);
        ASSERT_TRUE(panel->create());
        panel->setTextLog(&log);
        panel->setViewAreaSource([](VNQCHqMap::ViewArea& v) {
            v = {0, 0, 10, 8};
            return true;
        });
        panel->rebuildFacilityList();
    }
    std::string textIn(RECT r)
    {
        std::string found = "<none>";
        for (const auto& d : log)
            if (EqualRect(&d.rect, &r)) found = d.text;
        return found;
    }
    void command(int id) { SendMessageA(panel->hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void clickRow(int row, UINT message = WM_LBUTTONDOWN)
    {
        SendMessageA(panel->hwnd, message, 0, MAKELPARAM(100, 408 + 24 * row + 5));
    }

    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    VNQCStrategyInfoPanelWindow* panel = nullptr;
    VNQCTextLog log;
    int terrainType = -1;
    TerrainRecord* terrain = nullptr;
    TerrainRecord savedTerrain{};
    std::vector<FacilityRecord> savedFacilities;
};

TEST_F(StrategyPanelTest, ListPagesBudgetAndWriteBack)
{
    addFacilities(13);
    // Not listed: another country's, an unusable one, one without a level.
    FacilityRecord other{};
    other.terrainType = static_cast<uint8_t>(terrainType);
    other.owner = 2, other.intakeLevel = 1, other.col = 50;
    FacilityRecord broken = other;
    broken.owner = 1, broken.state = 1, broken.col = 51;
    FacilityRecord idle = other;
    idle.owner = 1, idle.intakeLevel = 0, idle.col = 52;
    for (const FacilityRecord& f : {other, broken, idle}) game().facilities().push_back(f);
    open();
    ASSERT_EQ(panel->facilityList().size(), 13u);
    EXPECT_EQ(panel->pageCount(), 2);
    EXPECT_EQ(panel->page(), 0);
    // Row texts of the first page: state and stock/capacity.
    EXPECT_EQ(textIn({72, 412, 104, 428}), "備蓄");
    EXPECT_EQ(textIn({136, 412 + 24, 192, 428 + 24}), " 10/ 50");
    pumpFor(100);
    writeWindowShot(panel->hwnd, "strategypanel");

    // The last page shows one row; next on the last page does nothing.
    command(VNQCStrategyInfoPanelWindow::LastPage);
    EXPECT_EQ(panel->page(), 1);
    log.clear();
    command(VNQCStrategyInfoPanelWindow::NextPage);
    EXPECT_EQ(panel->page(), 1);
    EXPECT_TRUE(log.empty()) << "nothing redrawn";
    command(VNQCStrategyInfoPanelWindow::PreviousPage);
    EXPECT_EQ(panel->page(), 0);
    command(VNQCStrategyInfoPanelWindow::PreviousPage);
    EXPECT_EQ(panel->page(), 0);
    command(VNQCStrategyInfoPanelWindow::NextPage);
    log.clear();
    // Page 1 row 0 is the thirteenth facility: stock 10 x (12 mod 6) = 0.
    SendMessageA(panel->hwnd, WMUS_STRATEGY_REBUILD, 0, 0);
    EXPECT_EQ(panel->page(), 0) << "a rebuild starts at the first page";

    // The budget: 0 stays 0, 100 stays 100, steps of ten in between.
    int32_t& share = game().country(0).purchaseShare;
    share = 0;
    command(VNQCStrategyInfoPanelWindow::BudgetDown);
    EXPECT_EQ(share, 0);
    command(VNQCStrategyInfoPanelWindow::BudgetUp);
    EXPECT_EQ(share, 10);
    share = 100;
    command(VNQCStrategyInfoPanelWindow::BudgetUp);
    EXPECT_EQ(share, 100);
    command(VNQCStrategyInfoPanelWindow::BudgetDown);
    EXPECT_EQ(share, 90);

    // Four clicks on a row bring it back; each one shows the new state.
    const size_t firstOfTest = savedFacilities.size();
    for (int k = 1; k <= 4; ++k) {
        log.clear();
        clickRow(1);
        EXPECT_EQ(panel->facilityList()[1].stockState, k % 4);
        EXPECT_EQ(textIn({72, 412 + 24, 104, 428 + 24}), VNQCStrategyInfoPanelWindow::kStateNames[k % 4]);
    }
    // One more: the copy says 停止, the game still 備蓄 until the write-back.
    clickRow(1);
    ASSERT_EQ(panel->facilityList()[1].stockState, 1);
    EXPECT_EQ(game().facilities()[firstOfTest + 1].stockState, 0);
    SendMessageA(panel->hwnd, WMUS_STRATEGY_WRITE_BACK, 0, 0);
    EXPECT_EQ(game().facilities()[firstOfTest + 1].stockState, 1);
    EXPECT_EQ(game().facilities()[firstOfTest].stockState, 0);
    EXPECT_TRUE(panel->facilityList().empty());
}

TEST_F(StrategyPanelTest, IntakeAndPurchaseByHand)
{
    // Three facilities: level 2 with stock 0 buys 2, level 3 with stock 49
    // of 50 buys 1, a full one buys nothing: intake 3.
    addFacilities(3);
    auto& list = game().facilities();
    const size_t first = savedFacilities.size();
    list[first].intakeLevel = 2, list[first].stock = 0;
    list[first + 1].intakeLevel = 3, list[first + 1].stock = 49;
    list[first + 2].intakeLevel = 1, list[first + 2].stock = 50;
    // The map's own facilities change hands: no facility income covers the intake.
    for (size_t i = 0; i < first; ++i) list[i].owner = 0;
    std::vector<FacilityRecord> listed(list.begin() + static_cast<long>(first), list.end());
    EXPECT_EQ(VNQCStrategyInfoPanelWindow::intake(game(), listed), 3);
    open();
    const int s = game().strategicFacilityIncome(0);
    EXPECT_EQ(textIn({168, 320, 200, 336}), fmt("%4lld", 3));
    EXPECT_EQ(textIn({168, 296, 200, 312}), fmt("%4lld", std::min(s, 9999)));
    // Purchase: the intake less returned and distributed stock and the
    // facilities' income, priced; 0 when they cover it.
    ASSERT_LT(s, 3) << "the case needs an intake that income does not cover";
    const long long expected = game().scaledPrice(0, 3 - s);
    ASSERT_GT(expected, 0);
    EXPECT_EQ(textIn({56, 320, 120, 336}), fmt("%8lld", expected));
    // The full facility set to 還元 (three clicks) returns its 50: covered.
    for (int k = 0; k < 3; ++k) clickRow(2);
    ASSERT_EQ(panel->facilityList()[2].stockState, 3);
    EXPECT_EQ(textIn({56, 320, 120, 336}), fmt("%8lld", 0));
    // The funds block.
    const CountryRecord& c = game().country(0);
    EXPECT_EQ(textIn({56, 152, 120, 168}), fmt("%8lld", std::min<long long>(c.funds, 99999999)));
    EXPECT_EQ(textIn({72, 200, 112, 216}), fmt("%3lld", c.priceRate) + "％");
}

TEST_F(StrategyPanelTest, SelectionByHexAndLeaderLine)
{
    addFacilities(13);
    open();
    // The map window stands beside the panel: a window of that class.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VNQC_MAPWINDOW_CNAME";
    RegisterClassA(&wc);
    HWND map = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD, 0, 0, 10, 10, host->hwnd, nullptr, wc.hInstance,
                               nullptr);
    ASSERT_NE(map, nullptr);
    MSG msg{};
    while (PeekMessageA(&msg, map, 0, 0, PM_REMOVE)) {
    }
    // A hex without a listed facility selects nothing.
    SendMessageA(panel->hwnd, WMUS_STRATEGY_SELECT, 3, 3);
    EXPECT_FALSE(PeekMessageA(&msg, map, WMUS_NOTIFY_LINE_TO_HEX, WMUS_NOTIFY_LINE_TO_HEX, PM_REMOVE));
    EXPECT_EQ(panel->page(), 0);
    // The thirteenth facility, at (42, 1): page 1, its row 0 at y 420.
    SendMessageA(panel->hwnd, WMUS_STRATEGY_SELECT, 42, 1);
    EXPECT_EQ(panel->page(), 1);
    ASSERT_TRUE(PeekMessageA(&msg, map, WMUS_NOTIFY_LINE_TO_HEX, WMUS_NOTIFY_LINE_TO_HEX, PM_REMOVE));
    EXPECT_EQ(HIWORD(msg.wParam), 420);
    EXPECT_EQ(msg.lParam, (1 << 16) | 42);
    // A right click on a row blinks its hex and draws the line.
    SendMessageA(panel->hwnd, WMUS_STRATEGY_REBUILD, 0, 0);
    SendMessageA(panel->hwnd, WM_RBUTTONDOWN, 0, MAKELPARAM(100, 408 + 24 * 2 + 5));
    ASSERT_TRUE(PeekMessageA(&msg, map, WMUS_NOTIFY_BLINK, WMUS_NOTIFY_BLINK, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>((1 << 16) | 32));
    ASSERT_TRUE(PeekMessageA(&msg, map, WMUS_NOTIFY_LINE_TO_HEX, WMUS_NOTIFY_LINE_TO_HEX, PM_REMOVE));
    EXPECT_EQ(HIWORD(msg.wParam), 420 + 48);
    DestroyWindow(map);
}

}  // namespace
