/*
 * Checks the list view wrapper against a real control inside a test host window. The fixture gives
 * each of its tests a fresh host and a report-style list, which the test fills through the wrapper
 * and reads back through the wrapper or with plain messages. The last test builds its own
 * icon-style list, because it needs one that has no system header.
 */
#include "framework/listview.h"
#include "tests/support/host.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

class ListViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        list = new ktCListView(&host, 20, LVS_REPORT | LVS_SINGLESEL);
        // A fatal failure in SetUp keeps the test body from running with a list that has no
        // window.
        ASSERT_TRUE(list->createAt({0, 0, 380, 250}));
    }
    TestHostWindow host;
    ktCListView* list = nullptr;
};

TEST_F(ListViewTest, ColumnsRowsAndCells)
{
    EXPECT_EQ(list->insertColumn(0, "名前", 120), 0);
    EXPECT_EQ(list->insertColumn(1, "種類", 80), 1);
    EXPECT_EQ(list->insertColumn(2, nullptr, 60), 2);
    EXPECT_EQ(SendMessageA(list->hwnd, LVM_GETCOLUMNWIDTH, 1, 0), 80);
    char heading[32] = {};
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = heading;
    column.cchTextMax = sizeof heading;
    SendMessageA(list->hwnd, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    EXPECT_STREQ(heading, "名前");

    // Column 0 inserts a new row and other columns fill a row that must exist; the answer is the
    // row, or -1. The data belongs to the row, so the 999 given with column 1 is dropped.
    EXPECT_EQ(list->setItemText(0, 0, "戦車", 501), 0);
    EXPECT_EQ(list->setItemText(0, 1, "陸", 999), 0);
    EXPECT_EQ(list->setItemText(1, 0, "駆逐艦", 502), 1);
    EXPECT_EQ(list->setItemText(1, 1, "海"), 1);
    // A row inserted in front moves the others down.
    EXPECT_EQ(list->setItemText(0, 0, "戦闘機", 503), 0);
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->cellText(0, 0), "戦闘機");
    EXPECT_EQ(list->cellText(1, 0), "戦車");
    EXPECT_EQ(list->cellText(1, 1), "陸");
    EXPECT_EQ(list->cellText(2, 1), "海");
    EXPECT_EQ(list->itemData(0), 503);
    EXPECT_EQ(list->itemData(1), 501);  // the sub-item did not change the row's data
    EXPECT_EQ(list->itemData(2, 1), 502);
    EXPECT_EQ(list->itemData(7), 0);
    EXPECT_EQ(list->setItemText(9, 1, "ない"), -1);
}

TEST_F(ListViewTest, HeaderIsFoundAndTakesTheFont)
{
    list->insertColumn(0, "名前", 120);
    HWND header = list->headerWindow();
    ASSERT_NE(header, nullptr);
    char name[32] = {};
    GetClassNameA(header, name, sizeof name);
    EXPECT_STREQ(name, "SysHeader32");
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
    list->setHeaderFont(font);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(header, WM_GETFONT, 0, 0)), font);
    // The header uses the font until its window is gone, so the window goes first and the font
    // after it.
    DestroyWindow(list->hwnd);
    DeleteObject(font);
}

TEST(ListViewHeader, WithoutASystemHeaderTheFirstChildServes)
{
    TestHostWindow host;
    auto* list = new ktCListView(&host, 21, LVS_ICON);
    ASSERT_TRUE(list->createAt({0, 0, 200, 200}));
    ASSERT_EQ(list->findChildByClass("SysHeader32"), nullptr);
    EXPECT_EQ(list->headerWindow(), nullptr);
    // A plain Static will do: with no SysHeader32 to be found, the first child is taken as the
    // header.
    HWND child = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, list->hwnd, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(list->headerWindow(), child);
    list->setHeaderFont(static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT)));
    EXPECT_EQ(SendMessageA(child, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(SYSTEM_FIXED_FONT)));
}

}  // namespace
