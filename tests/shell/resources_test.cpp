// The game's resources: menu bars, accelerators, icon and cursor.
#include "framework/app.h"
#include "framework/menu.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One item of a pop-up as the user reads it: id 0 a separator, -1 a sub-menu.
struct Item {
    int id;
    const char* text;
};

// Entries stand in menu order, and their index is the position expectItems looks up. The two -1
// entries sit at positions 8 and 12, which expectBar uses to reach the mail and production-type
// sub-menus, so an item added above them has to move those numbers too.
std::vector<Item> fileItemsFull()
{
    return {{40007, "新規ｹﾞｰﾑ(&N)"}, {40012, "ｹﾞｰﾑ再開(&O)"}, {40049, "ｹﾞｰﾑ終了(&C)"}, {0, ""},
            {40013, "上書きでｹﾞｰﾑ保存(&S)"}, {40014, "名前を付けてｹﾞｰﾑ保存(&A)"}, {0, ""},
            {40076, "通信ｹﾞｰﾑ(&V)"}, {-1, "ﾒｰﾙ対戦(&L)"}, {0, ""}, {40113, "ﾏｲ部隊(&M)"},
            {40134, "ﾊｰﾄﾞ部隊(&H)"}, {-1, "生産タイプ(&P)"}, {40048, "ﾙｰﾙ作成(&R)"}, {40112, "構成比率(&T)"},
            {0, ""}, {40015, "環境設定(&E)"}, {0, ""}, {40111, "ﾓｰﾄﾞ切替(&K)"}, {40132, "ﾓｰﾄﾞ切替2(&J)"},
            {0, ""}, {40008, "終了(&X)"}};
}

// The full list without its seven entries for the network game, mail play, 40134, the production
// types, 40048, 40112 and one separator: 15 entries instead of 22. No -1 is left, so this bar has
// no sub-menus to descend into.
std::vector<Item> fileItemsReduced()
{
    return {{40007, "新規ｹﾞｰﾑ(&N)"}, {40012, "ｹﾞｰﾑ再開(&O)"}, {40049, "ｹﾞｰﾑ終了(&C)"}, {0, ""},
            {40013, "上書きでｹﾞｰﾑ保存(&S)"}, {40014, "名前を付けてｹﾞｰﾑ保存(&A)"}, {0, ""},
            {40113, "ﾏｲ部隊(&M)"}, {0, ""}, {40015, "環境設定(&E)"}, {0, ""}, {40111, "ﾓｰﾄﾞ切替(&K)"},
            {40132, "ﾓｰﾄﾞ切替2(&J)"}, {0, ""}, {40008, "終了(&X)"}};
}

// The victory item goes in before the separator, so the two forms differ in length as well: 15
// entries with it, 14 without.
std::vector<Item> infoItems(bool withVictory)
{
    std::vector<Item> items = {{40002, "兵器一覧(&W)"}, {40003, "地形情報(&L)"}, {40055, "地形移動表(&M)"},
                               {40066, "地形回避表(&A)"}, {40060, "輸送可能地形(&Y)"}, {40001, "部隊表(&T)\tF7"},
                               {40075, "全滅部隊表(&D)"}, {40004, "陣営情報(&C)\tF3"}, {40005, "状況表(&O)"},
                               {40101, "戦果表(&P)"}, {40102, "履歴(&H)"}, {40020, "ﾙｰﾙ情報(&R)"}};
    if (withVictory) items.push_back({40109, "勝利条件(&V)"});
    items.push_back({0, ""});
    items.push_back({40061, "指令書(&I)"});
    return items;
}

const std::vector<Item> kSearchItems = {{40032, "次の部隊(&T)\tF1"}, {40033, "次の建物(&B)\tF2"}};
const std::vector<Item> kViewItems = {{40011, "大範囲表示(&L)"}, {40009, "中範囲表示(&M)"}, {40105, "小範囲表示(&S)"}};
const std::vector<Item> kGameItems = {{40019, "ﾀｰﾝ終了(&E)\tF12"}};
const std::vector<Item> kHelpItems = {{40059, "ﾍﾙﾌﾟ(&H)"}, {0, ""}, {40065, "Quillmark WEBﾍﾟｰｼﾞへ(&S)"},
                                      {0, ""}, {40045, "ﾊﾞｰｼﾞｮﾝ情報(&A)"}};
const std::vector<Item> kMailItems = {{40037, "新規ｹﾞｰﾑ(&N)"}, {40096, "通信ｹﾞｰﾑﾃﾞｰﾀからの再開(&V)"},
                                      {40038, "ｹﾞｰﾑ読込(&L)"}, {40039, "ｹﾞｰﾑ削除(&D)"}, {40040, "ｹﾞｰﾑ中断(&S)"},
                                      {40041, "ｹﾞｰﾑ再開(&R)"}, {0, ""}, {40095, "ﾒｰﾙ送信設定(&I)"},
                                      {40072, "履歴なしﾃﾞｰﾀへの変換(&E)"}};
const std::vector<Item> kProductItems = {{40034, "編集(&E)"}, {40035, "読込(&R)"}, {40036, "書出(&W)"}};

// Reads by position because separators and sub-menus have no command id to look up. The text comes
// back raw, with its & marks and the tab before a shortcut name, so the expected lists must spell
// those out. The buffer starts zeroed and gives an empty string if nothing is read.
std::string itemText(HMENU menu, int position)
{
    char text[128] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

// The count is asserted first so that the loop never asks for a position past the end. A failed
// ASSERT leaves only this helper; expectBar carries on with the next pop-up.
void expectItems(HMENU menu, const std::vector<Item>& expected)
{
    ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        int position = static_cast<int>(i);
        UINT state = GetMenuState(menu, position, MF_BYPOSITION);
        // Separators are known by their state bit alone and skip the text and id checks below.
        if (expected[i].id == 0) {
            EXPECT_TRUE(state & MF_SEPARATOR);
            continue;
        }
        EXPECT_EQ(itemText(menu, position), expected[i].text);
        // An item that opens a sub-menu has no command id of its own, so only the presence of the
        // sub-menu is checked here. Its contents are compared by a separate expectItems call in
        // expectBar.
        if (expected[i].id == -1) {
            EXPECT_NE(GetSubMenu(menu, position), nullptr);
        } else {
            EXPECT_EQ(static_cast<int>(GetMenuItemID(menu, position)), expected[i].id);
        }
    }
}

const char* const kBarTexts[] = {"ﾌｧｲﾙ(&F)", "情報(&I)", "検索(&S)", "ｳｨﾝﾄﾞｳ(&W)", "表示(&V)", "ｹﾞｰﾑ(&G)", "ﾍﾙﾌﾟ(&H)"};

// Checks one whole bar: the seven titles first, which are the same in both bars, then each pop-up
// by its position. Only the file, information and window pop-ups depend on which bar it is.
void expectBar(HMENU bar, bool full)
{
    ASSERT_EQ(GetMenuItemCount(bar), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(itemText(bar, i), kBarTexts[i]) << i;
    expectItems(GetSubMenu(bar, 0), full ? fileItemsFull() : fileItemsReduced());
    expectItems(GetSubMenu(bar, 1), infoItems(full));
    expectItems(GetSubMenu(bar, 2), kSearchItems);
    std::vector<Item> window = {{40021, "ﾂｰﾙ(&T)\tF5"}, {40104, "ｵｰﾄ移動(&A)\tF6"}};
    if (full) {
        window.push_back({0, ""});
        window.push_back({40103, "ﾁｬｯﾄ(&C)"});
    }
    expectItems(GetSubMenu(bar, 3), window);
    expectItems(GetSubMenu(bar, 4), kViewItems);
    expectItems(GetSubMenu(bar, 5), kGameItems);
    expectItems(GetSubMenu(bar, 6), kHelpItems);
    // Positions 8 and 12 are the -1 entries of fileItemsFull; the reduced list holds none, hence
    // the condition.
    if (full) {
        expectItems(GetSubMenu(GetSubMenu(bar, 0), 8), kMailItems);
        expectItems(GetSubMenu(GetSubMenu(bar, 0), 12), kProductItems);
    }
}

}  // namespace

TEST(Resources, TheFullMenuBarHoldsEveryItemInOrder)
{
    ktCMenu bar(LoadMenuA(theApp.instance, MAKEINTRESOURCEA(IDR_MENU_FULL)));
    ASSERT_NE(bar.menu, nullptr);
    expectBar(bar.menu, true);
}

TEST(Resources, TheReducedMenuBarLeavesOutTheNetworkAndEditorItems)
{
    ktCMenu bar(LoadMenuA(theApp.instance, MAKEINTRESOURCEA(IDR_MENU_REDUCED)));
    ASSERT_NE(bar.menu, nullptr);
    expectBar(bar.menu, false);
}

TEST(Resources, TheGameMenuWithoutAGameOnlyShowsAGreyedTurnEnd)
{
    ktCMenu bar(LoadMenuA(theApp.instance, MAKEINTRESOURCEA(IDR_MENU_FULL)));
    HMENU game = GetSubMenu(bar.menu, 5);
    // The menu comes straight from the resource with no window attached, so the grey state is the
    // one stored in the resource and not one set while the program runs.
    EXPECT_TRUE(GetMenuState(game, 0, MF_BYPOSITION) & MF_GRAYED);
}

TEST(Resources, SimplePlayGetsTheReducedBarAndTheOtherModesTheFullOne)
{
    EXPECT_EQ(VNQCMainWindow::menuResourceFor(0), IDR_MENU_REDUCED);
    EXPECT_EQ(VNQCMainWindow::menuResourceFor(1), IDR_MENU_FULL);
    EXPECT_EQ(VNQCMainWindow::menuResourceFor(2), IDR_MENU_FULL);
}

// Room for 32 entries lets a table with more than twelve show up as a wrong count instead of being
// cut off at twelve.
TEST(Resources, TheAcceleratorsAreTheTwelveFunctionKeysWithoutModifiers)
{
    HACCEL table = LoadAcceleratorsA(theApp.instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    ASSERT_NE(table, nullptr);
    ACCEL entries[32] = {};
    int count = CopyAcceleratorTableA(table, entries, 32);
    const WORD commands[12] = {40032, 40033, 40004, 40063, 40021, 40104, 40001, 40108, 40067, 40106, 40107, 40069};
    ASSERT_EQ(count, 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // The virtual key codes of F1 to F12 follow one another, so the index gives the key: entry
        // 4 is F5 and must carry 40021. The order of the table therefore matters, not just its
        // contents.
        EXPECT_EQ(entries[i].key, VK_F1 + i);
        EXPECT_EQ(entries[i].cmd, commands[i]);
        // FNOINVERT has no bearing on which keys match, so it is masked out. FVIRTKEY alone then
        // means that neither Shift, Ctrl nor Alt is asked for.
        EXPECT_EQ(entries[i].fVirt & ~FNOINVERT, FVIRTKEY);
    }
    DestroyAcceleratorTable(table);
}

TEST(Resources, TheIconHasBothSizesAndTheCursorIsThirtyTwoPixels)
{
    for (int size : {32, 16}) {
        // Loaded without LR_SHARED, the icon belongs to this test and is destroyed at the end of
        // each round.
        HICON icon = static_cast<HICON>(LoadImageA(theApp.instance, MAKEINTRESOURCEA(IDI_GAME), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        GetObjectA(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        // GetIconInfo hands out fresh copies of both bitmaps, which the caller has to delete apart
        // from the icon itself.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    // LoadCursorA returns a shared cursor, so unlike the icon it is not destroyed here; only the
    // bitmaps from GetIconInfo are.
    HCURSOR cursor = LoadCursorA(theApp.instance, MAKEINTRESOURCEA(IDC_DRAG_SCROLL));
    ASSERT_NE(cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 16u);
    EXPECT_EQ(info.yHotspot, 16u);
    // A monochrome cursor has no colour bitmap; its mask holds both halves.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}
