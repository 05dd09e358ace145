// The history window on a running game with entries of the test's own:
// the page list, the kind filter and the viewer's listing mask, the
// incremental refill, the parties hidden from the viewer, the row lines,
// the option window's bits and the text export.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/game.h"
#include "game/infowin/historywindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowshot.h"

namespace {

// Gives an entry that the default viewer can list in full: the mask 0xFF has the bits of all eight
// countries, and both parties count as seen. Tests then change just the fields they are about.
HistoryEntry entry(int kind, int turn, int mask = 0xFF)
{
    HistoryEntry e{};
    e.kind = static_cast<uint8_t>(kind);
    e.turn = static_cast<uint16_t>(turn);
    e.countryMask = static_cast<uint8_t>(mask);
    e.col = 3;
    e.row = 4;
    e.side0 = 0;
    e.side1 = 1;
    std::strcpy(e.name0, "alpha");
    std::strcpy(e.name1, "bravo");
    e.seenBy0 = 0xFF;
    e.seenBy1 = 0xFF;
    return e;
}

// Runs the history window against a started game whose own history is replaced by entries the test
// appends. A test sets the filter, the viewer and the turn first, then opens the window, and reads
// back either its row indexes or the texts logged during a forced repaint. Entries added after
// opening need a refresh message before they appear.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness = std::make_unique<GameHarness>(PlayNormal);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        // Country 0 becomes the user and the other countries in play become computers; a control
        // of 0 is left as it is.
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        // Drops what the start of the game recorded, so that the indexes given by add() count from
        // 0 and no foreign rows appear.
        game().history().reset();
        game().progress().turn = 23;
        game().progress().viewingCountry = 0;
        // -1 sets all the filter bits, so every kind is listed until a test narrows it.
        game().options().set(OptHistoryOption, -1);
        // Takes the unit type of the first troop present in country 0, so that the entries refer
        // to a type the loaded game really has. It stays -1 if there is none, which the assertion
        // below catches.
        for (int i = 0; i < game().troopCount(0) && unitType < 0; ++i)
            if (VNQCGame::isTroopPresent(game().troop(0, i))) unitType = game().troop(0, i).unitTypeId;
        ASSERT_GE(unitType, 0);
        host.emplace(900, 600);
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override
    {
        // The window goes first because it refers to its host and to the game. The pointer alone
        // does not tell whether the window still exists, hence the IsWindow check.
        if (window && IsWindow(window->hwnd)) DestroyWindow(window->hwnd);
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    // Returns the index of the new entry, which the tests compare with rowEntries(). The first
    // entry makes the count 1 and so has index 0.
    int add(HistoryEntry e)
    {
        e.unitType0 = e.unitType1 = static_cast<uint16_t>(unitType);
        return static_cast<int>(game().history().append(e)) - 1;  // append answers the new count
    }
    void open()
    {
        window = new VNQCHistoryWindow(&*host);
        ASSERT_TRUE(window->create());
        window->list()->setTextLog(&log);
        ShowWindow(window->hwnd, SW_SHOWNOACTIVATE);
    }
    void repaint()
    {
        log.clear();
        // RDW_UPDATENOW paints before the call returns, so the log then holds the texts of this
        // one paint.
        RedrawWindow(window->list()->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    int countText(const std::string& t)
    {
        int n = 0;
        for (const auto& d : log) n += d.text == t;
        return n;
    }

    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    VNQCHistoryWindow* window = nullptr;
    VNQCTextLog log;
    int unitType = -1;
};

// Turns are grouped by tens. Turns start at 1, so the first page has nine of them, and the last
// page ends at the current turn: turn 23 gives 1-9, 10-19 and 20-23.
TEST_F(HistoryTest, TurnTwentyThreeHasThreePagesTheLastChosen)
{
    open();
    HWND combo = window->pageCombo();
    ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    char text[64];
    const char* expected[3] = {"001-009ターン", "010-019ターン", "020-023ターン"};
    for (int i = 0; i < 3; ++i) {
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, expected[i]);
    }
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(window->page(), 2);
}

TEST_F(HistoryTest, FilterBitNineListsCampsAndBasesOnly)
{
    const int production = add(entry(HistProductionDone, 21));
    const int camp = add(entry(HistCampSetUp, 21));
    const int base = add(entry(HistBaseBuilt, 22));
    add(entry(HistBattle, 22));
    (void)production;
    // 0x200 is bit 9 alone. Production and battle belong to other bits, so two of the four entries
    // remain, the newest first.
    game().options().set(OptHistoryOption, 0x200);
    open();
    EXPECT_EQ(window->rowEntries(), (std::vector<int>{base, camp}));
    repaint();
    EXPECT_EQ(countText("設営完了"), 1);
    EXPECT_EQ(countText("基地完了"), 1);
    EXPECT_EQ(countText("戦闘発生"), 0);
}

TEST_F(HistoryTest, ListingMaskPageAndIncrementalRefill)
{
    const int seen = add(entry(HistDisband, 20));
    add(entry(HistDisband, 21, 0x02));  // only country 1 sees it
    // Turn 12 belongs to the middle page, so this entry stays out of the list until that page is
    // chosen.
    const int earlier = add(entry(HistDisband, 12));
    open();
    EXPECT_EQ(window->rowEntries(), (std::vector<int>{seen}));
    const int later = add(entry(HistCrash, 23));
    // The refresh puts the entry added since opening in front of the rows already listed.
    SendMessageA(window->hwnd, WMUS_INFO_REFRESH, 0, 0);
    EXPECT_EQ(window->rowEntries(), (std::vector<int>{later, seen}));
    // The page of turns 10 to 19.
    SendMessageA(window->pageCombo(), CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand, as a
    // user's choice would send it.
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCHistoryWindow::PageComboId, CBN_SELCHANGE), 0);
    EXPECT_EQ(window->rowEntries(), (std::vector<int>{earlier}));
    // A new turn brings the page of that turn back.
    game().progress().turn = 31;
    SendMessageA(window->hwnd, WMUS_INFO_REFRESH, 0, 0);
    // Turn 31 opens a fourth page for turns 30 and 31. Its index is 3, and it is empty because no
    // entry has such a turn.
    EXPECT_EQ(window->page(), 3);
    EXPECT_EQ(SendMessageA(window->pageCombo(), CB_GETCOUNT, 0, 0), 4);
    EXPECT_TRUE(window->rowEntries().empty());
}

TEST_F(HistoryTest, NoViewerListsEverythingAndHidesAllButTheCivilSide)
{
    HistoryEntry battle = entry(HistBattle, 22, 0x01);
    battle.side1 = 8;  // the civil side
    battle.seenBy0 = battle.seenBy1 = 0;
    add(battle);
    add(entry(HistDisband, 22, 0x04));
    // Country 8 stands for no viewer. Both entries are listed although their masks name only
    // country 0 or country 2.
    game().progress().viewingCountry = 8;
    open();
    EXPECT_EQ(window->rowEntries().size(), 2u);
    repaint();
    // The disband's party and the battle's country party are unknown; the
    // civil side's party is shown by name.
    EXPECT_EQ(countText("Unknwon"), 2);
    EXPECT_EQ(countText("bravo"), 1);
    writeWindowShot(window->hwnd, "history_no_viewer");
}

TEST_F(HistoryTest, RowLinesMarkTheTurnChangeAndGroundAttacksHideTheTarget)
{
    // The newest entry is drawn first, so these three appear in reverse order.
    add(entry(HistDisband, 20));
    add(entry(HistGroundAttack, 21));
    add(entry(HistDisband, 21));
    open();
    repaint();
    auto lineBelow = [&](int row) -> std::string {
        // Rows are 18 pixels high with the line on their last pixel: rows 0, 1 and 2 have it at
        // 17, 35 and 53. A black line marks that the row below belongs to another turn; the last
        // row has none below and stays grey.
        for (const auto& d : log)
            if (d.rect.top == 17 + 18 * row && (d.text == "grey line" || d.text == "black line")) return d.text;
        return "<none>";
    };
    // Rows: turn 21, turn 21, turn 20.
    EXPECT_EQ(lineBelow(0), "grey line");
    EXPECT_EQ(lineBelow(1), "black line");
    EXPECT_EQ(lineBelow(2), "grey line");
    EXPECT_EQ(countText("地上攻撃"), 1);
    EXPECT_EQ(countText(" ? →  ?"), 1);
    writeWindowShot(window->hwnd, "history");
}

TEST_F(HistoryTest, EventLabelsFollowTheirValues)
{
    struct Case {
        int kind;
        uint32_t values;
        uint8_t side1;
        uint16_t oneSided;
        const char* label;
    };
    // One kind can have two labels. Restoration is complete when the value reaches side1, so 40 of
    // 40 is done and 30 of 40 is under way. A pack change fails when both 16-bit halves are equal:
    // 0x00010001 fails and 0x00010002 succeeds.
    const Case cases[] = {
        {HistRestoration, 40, 40, 0, "修復完了"},        {HistRestoration, 30, 40, 0, "修復実行"},
        {HistOccupation, 0, 0, 0, "占領完了"},           {HistOccupation, 5, 0, 0, "占領実行"},
        {HistSupply, 1, 0, 0, "補給完了"},               {HistSupply, 0, 0, 0, "補給不可"},
        {HistReplenish, 0, 0, 1, "補充完了"},            {HistReplenish, 0, 0, 0, "補充実行"},
        {HistPackChange, 0x00010001, 0, 0, "交換不可"},  {HistPackChange, 0x00010002, 0, 0, "交換完了"},
        {HistMerge, 0xFFFFFFFF, 0, 0, "合流失敗"},       {HistSplit, 3, 0, 0, "分散完了"},
        {HistDestruction, 0, 0, 0, "破壊完了"},          {HistCrash, 0, 0, 0, "燃料切れ"},
        {HistFuelOut, 0, 0, 0, "燃料切れ"},              {HistBaseBuilt, 0, 0, 0, "基地完了"},
    };
    for (const Case& c : cases) {
        HistoryEntry e = entry(c.kind, 1);
        e.values = c.values;
        e.side1 = c.side1;
        e.oneSided = c.oneSided;
        EXPECT_STREQ(historyEventLabel(e), c.label) << "kind " << c.kind;
    }
    EXPECT_EQ(historyFilterBit(HistBaseBuilt), 0x200);
    EXPECT_EQ(historyFilterBit(HistCampSetUp), 0x200);
    EXPECT_EQ(historyFilterBit(HistBattle), 1 << 14);
}

TEST_F(HistoryTest, OptionBoxSetsItsGroupOfBits)
{
    open();
    auto* option = new VNQCHistoryOptionWindow(&*host, window);
    ASSERT_TRUE(option->create());
    // "設営" is box 19 (1023): kinds 9 and 32, both bit 9.
    EXPECT_EQ(VNQCHistoryOptionWindow::boxBits(19), 0x200);
    EXPECT_EQ(VNQCHistoryOptionWindow::boxBits(0), 1 | 1 << 23);
    // BM_SETCHECK changes the box without telling the parent, so the click is sent separately. The
    // command id is 1004 plus the box number: 1004 + 19 = 1023.
    SendMessageA(option->box(19), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(option->hwnd, WM_COMMAND, MAKEWPARAM(1023, BN_CLICKED), 0);
    EXPECT_EQ(static_cast<unsigned>(game().options().value(OptHistoryOption)), ~0x200u);
    SendMessageA(option->box(0), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(option->hwnd, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
    // Box 0 clears its bits 0 and 23 on top of bit 9, which is still clear from the first click.
    EXPECT_EQ(static_cast<unsigned>(game().options().value(OptHistoryOption)), ~(0x200u | 1u | 1u << 23));
    DestroyWindow(option->hwnd);
}

TEST_F(HistoryTest, ExportWritesTheListedEntriesWithCrLf)
{
    const int a = add(entry(HistDisband, 3));
    add(entry(HistDisband, 4, 0x02));  // not the viewer's
    const int b = add(entry(HistCrash, 22));
    open();
    TempDir dir;
    const std::string path = dir.path() + "\\out.txt";
    ASSERT_TRUE(window->exportTo(path));
    // Binary mode keeps the CR LF pairs as they are in the file; text mode would turn them into
    // plain line feeds.
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string expected, line;
    // The file runs from the oldest entry to the newest, unlike the list, and covers turns 3 and
    // 22, which lie on different pages.
    for (int i : {a, b}) {
        line.clear();
        game().formatHistoryCsvLine(game().history().entry(static_cast<uint32_t>(i)), line, 0);
        expected += line + "\r\n";
    }
    EXPECT_EQ(all.str(), expected);
    EXPECT_FALSE(window->exportTo(dir.path() + "\\no such folder\\out.txt"));
}

TEST(HistoryExportName, KeepsTheNameInsideTheFolder)
{
    EXPECT_EQ(historyExportName("strait", 5), "strait_5.txt");
    EXPECT_EQ(historyExportName("..\\..\\evil", 2), ".._.._evil_2.txt");
    // Five characters follow the d and each becomes an underscore; the sixth underscore joins the
    // name to the number.
    EXPECT_EQ(historyExportName("a/b:c*d?\"<>|", 1), "a_b_c_d______1.txt");
    // A trail byte 0x5C is part of its character, not a folder separator.
    EXPECT_EQ(historyExportName("\x95\x5C", 9), "\x95\x5C_9.txt");
    // A name made of dots alone gets "history" in front.
    EXPECT_EQ(historyExportName("..", 3), "history.._3.txt");
}

}  // namespace
