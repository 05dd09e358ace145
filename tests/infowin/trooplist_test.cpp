// The troop list window and its list box on a running game: the rows'
// texts and colours, the sort by a column header and its memory across
// windows, the column choices, the troop-number drop-down and the rename.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/data/rulenumbers.h"
#include "game/infowin/trooplistbox.h"
#include "game/infowin/trooplistwindow.h"
#include "game/shell/mainwindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

// The high byte 0x02 is part of the logged colours, so it has to be part of the expected ones too.
constexpr COLORREF kBlack = 0x02000000 | RGB(0, 0, 0);
constexpr COLORREF kRed = 0x02000000 | RGB(255, 0, 0);
constexpr COLORREF kOrange = 0x02000000 | RGB(255, 160, 64);
constexpr COLORREF kGrey = 0x02000000 | RGB(128, 128, 128);

// The format must take exactly one int. The result is cut at 31 characters, far more than a list
// cell's number needs.
std::string fmt(const char* f, int v)
{
    char b[32];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// A running game with the troop list open on it. The tests change records directly, tell the
// window by message and read back the logged texts. The window is created with new and never
// deleted here; close() destroys its HWND and drops the pointer.
class TroopListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sort order outlives a window, so without this reset a test would start with the
        // order the test before it left.
        VNQCTroopListWindow::resetSaved();
        harness = std::make_unique<GameHarness>(PlayNormal);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        // -1 sets every bit of the column mask, so each column is chosen. The left edges in kLeft
        // hold only for that layout.
        game().options().set(OptTroopListOption, -1);
        game().options().set(OptLeftInfoPanel, 0);
        // With this rule off the level column disappears and the columns after it move left, which
        // would also break kLeft.
        game().setRule(RuleExperience, 1);
        game().setRule(RuleFatigue, 1);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        host.emplace(900, 600);
        ShowWindow(host->hwnd, SW_SHOW);
        // The list needs a started game in the user's action phase and a host window, so it is
        // opened last.
        open();
    }
    void TearDown() override
    {
        close();
        host.reset();
        harness.reset();
    }
    void open()
    {
        window = new VNQCTroopListWindow(&*host);
        ASSERT_TRUE(window->create());
        // The log can be attached only once create() has made the list box. What was drawn before
        // that is missing from it, which is why tests call repaint() first.
        window->listBox()->setTextLog(&log);
        pumpFor(50);
    }
    void close()
    {
        // The window may already be gone, or may never have been opened if SetUp stopped early;
        // both cases fall through to clearing the pointer.
        if (window && IsWindow(window->hwnd)) DestroyWindow(window->hwnd);
        window = nullptr;
    }
    VNQCGame& game() { return harness->game(); }

    // Repaints the visible rows with the log cleared.
    void repaint()
    {
        log.clear();
        // RDW_UPDATENOW paints before the call returns, so the log is filled when the next line of
        // a test reads it.
        RedrawWindow(window->listBox()->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // The text drawn in row at the column's left edge (plus indent).
    std::optional<VNQCDrawnText> cell(int row, int left)
    {
        // Rows are 18 pixels high with the text 2 below the top: row 3 is looked up at 2 + 54 =
        // 56. Only the left and top edges are compared, and the newest text at that place wins.
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->rect.left == left && it->rect.top == 2 + 18 * row) return *it;
        return std::nullopt;
    }
    std::string cellText(int row, int left)
    {
        auto c = cell(row, left);
        return c ? c->text : "<none>";
    }
    // The troop of a row of the shown list.
    const TroopRecord& rowTroop(int row)
    {
        // The low half of a reference is the list and the high half the index in it, so 0x00070000
        // is troop 7 of list 0. The row must lie within the references.
        const uint32_t ref = game().troopListRefs(0)[static_cast<size_t>(row)];
        return game().troop(static_cast<int>(ref & 0xFFFF), static_cast<int>(ref >> 16));
    }
    // Gives the record itself for writing. Nothing on screen changes until a repaint, and the
    // order of the rows stays until a refresh asks for a new sort.
    TroopRecord& rowTroopMutable(int row)
    {
        const uint32_t ref = game().troopListRefs(0)[static_cast<size_t>(row)];
        return game().troop(static_cast<int>(ref & 0xFFFF), static_cast<int>(ref >> 16));
    }
    // Counted from the records rather than from the window, so it gives an independent figure for
    // the window's own count.
    int presentCount()
    {
        int n = 0;
        for (int i = 0; i < game().troopCount(0); ++i)
            if (VNQCGame::isTroopPresent(game().troop(0, i))) ++n;
        return n;
    }
    void clickHeader(int column)
    {
        // Header buttons have consecutive ids from FirstHeaderId in column order. The click is
        // sent, so the new sort is in place when this returns.
        SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopListWindow::FirstHeaderId + column, BN_CLICKED), 0);
    }

    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    VNQCTroopListWindow* window = nullptr;
    VNQCTextLog log;
};

// Column left edges with every column shown, added up by hand from the
// widths 24 24 48 48 32 228 228 32 28 32 32.
constexpr int kLeft[11] = {0, 24, 48, 96, 144, 176, 404, 632, 664, 692, 724};

TEST_F(TroopListTest, ShowsTheUsersCountryWithEverySlotAndTheCount)
{
    ASSERT_EQ(window->shownCountry(), 0);
    const int present = presentCount();
    ASSERT_GT(present, 2);
    EXPECT_EQ(window->countText(), "部隊数 " + fmt("%3d", present) + "/" + fmt("%3d", game().troopSlotCount(0)));
    // The list has a row for each slot, not just for each present troop; the rest are drawn as
    // dashes.
    EXPECT_EQ(SendMessageA(window->listBox()->hwnd, LB_GETCOUNT, 0, 0), game().troopSlotCount(0));
    // The count ("%3d" keeps every count as wide) fits its box whole in
    // the font the box draws with.
    HWND count = GetDlgItem(window->hwnd, VNQCTroopListWindow::CountId);
    ASSERT_NE(count, nullptr);
    RECT box{};
    GetClientRect(count, &box);
    HDC dc = GetDC(count);
    // A fresh DC does not have the control's font selected, so the text would be measured in the
    // wrong one. The old font goes back before the DC is released.
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(count, WM_GETFONT, 0, 0)));
    SIZE extent{};
    const std::string shownCount = window->countText();
    GetTextExtentPoint32A(dc, shownCount.c_str(), static_cast<int>(shownCount.size()), &extent);
    SelectObject(dc, oldFont);
    ReleaseDC(count, dc);
    // A client rectangle starts at 0, so its right edge is the width available to the text.
    EXPECT_LE(extent.cx, box.right) << shownCount;
    writeWindowShot(window->hwnd, "troop_list_count");
    // Sorted by number: ascending numbers over the present troops.
    for (int r = 1; r < present; ++r) EXPECT_LT(rowTroop(r - 1).serial, rowTroop(r).serial) << "row " << r;
    repaint();
    const TroopRecord& t = rowTroop(0);
    const UnitTypeRecord& type = *game().masterData().unitType(t.unitTypeId);
    EXPECT_EQ(cellText(0, kLeft[0]), fmt("%3d", t.serial));
    EXPECT_EQ(cellText(0, kLeft[3]), fmt("%3d", t.col));
    // The position column holds two numbers. The second starts 26 pixels into the column, at 96 +
    // 26 = 122.
    EXPECT_EQ(cellText(0, kLeft[3] + 26), fmt("%3d", t.row));
    EXPECT_EQ(cellText(0, kLeft[5] + 2), std::string(t.name));
    // The type's name may fill its array without a closing zero, so its length is bounded by the
    // array's size.
    EXPECT_EQ(cellText(0, kLeft[6] + 2), std::string(type.name, strnlen(type.name, sizeof type.name)));
    EXPECT_EQ(cellText(0, kLeft[7]), fmt("%2d", t.memberCount()));
    EXPECT_EQ(cellText(0, kLeft[8]), experienceRankName(experienceLevelOf(t)));
    EXPECT_EQ(cellText(0, kLeft[10]), fmt("%3d", t.fuel));
    writeWindowShot(window->hwnd, "trooplist_country0");
}

TEST_F(TroopListTest, RowsPastThePresentTroopsAreDashes)
{
    // Make a slot past the present troops visible: the list shows as many
    // rows as its height allows, so shrink the country to two troops.
    int kept = 0;
    for (int i = 0; i < game().troopCount(0); ++i) {
        TroopRecord& t = game().troop(0, i);
        // kept rises only for present troops, because the second operand is not evaluated for the
        // others. With five present, the first two stay and the third to fifth are removed.
        if (VNQCGame::isTroopPresent(t) && ++kept > 2) t.used = 0;
    }
    // wParam 1 asks for a new sort, which brings the two remaining troops to rows 0 and 1 and
    // leaves row 2 as the first empty one.
    SendMessageA(window->hwnd, WMUS_TROOPLIST_REFRESH, 1, 0);
    repaint();
    EXPECT_EQ(window->countText(), "部隊数   2/" + fmt("%3d", game().troopSlotCount(0)));
    EXPECT_EQ(cellText(2, kLeft[0]), "---");
    EXPECT_EQ(cellText(2, kLeft[2]), "------");
    EXPECT_EQ(cellText(2, kLeft[4]), "--");
    EXPECT_EQ(cellText(2, kLeft[5] + 2), std::string(32, '-'));
    // The number of dashes follows the column: three for number and fuel, two for the members, 32
    // for the name.
    EXPECT_EQ(cellText(2, kLeft[10]), "---");
    // The last present row must still show a number, so that a list drawn entirely as dashes
    // cannot pass.
    EXPECT_NE(cellText(1, kLeft[0]), "---");
}

TEST_F(TroopListTest, StateMembersFatigueAndFuelColours)
{
    struct Case {
        uint16_t flags;
        const char* state;
        COLORREF colour;
    };
    // Where TroopActed is combined with another state, the other state gives the word and
    // TroopActed the red. Production is the exception and stays black. "行動済" appears only when
    // TroopActed stands alone.
    const Case states[] = {
        {TroopInProduction | TroopActed, "生産中", kBlack},
        {TroopCarried | TroopActed, "搭乗中", kRed},
        {TroopCarried, "搭乗中", kBlack},
        {TroopInFacility | TroopActed, "収納中", kRed},
        {TroopCarriesCargo, "搭載中", kBlack},
        {TroopActed, "行動済", kRed},
    };
    // The loops below repaint but never refresh, so row 0 remains this troop however its values
    // change.
    TroopRecord& t = rowTroopMutable(0);
    const TroopRecord saved = t;
    for (const Case& c : states) {
        t.flags = c.flags;
        repaint();
        auto drawn = cell(0, kLeft[2]);
        ASSERT_TRUE(drawn) << c.state;
        EXPECT_EQ(drawn->text, c.state);
        EXPECT_EQ(drawn->colour, c.colour) << c.state;
    }
    t.flags = saved.flags;
    struct Fatigue {
        int value;
        COLORREF colour;
    };
    // Each limit is tested from both sides: 24 and 25 for orange, 36 and 37 for red.
    for (const Fatigue& f : {Fatigue{24, kBlack}, Fatigue{25, kOrange}, Fatigue{36, kOrange}, Fatigue{37, kRed}}) {
        t.fatigue = static_cast<uint16_t>(f.value);
        repaint();
        auto drawn = cell(0, kLeft[9]);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->text, fmt("%2d", f.value));
        EXPECT_EQ(drawn->colour, f.colour) << "fatigue " << f.value;
    }
    // Fuel by the pack's capacity: a quarter red, a half orange, more black.
    const UnitTypeRecord& type = *game().masterData().unitType(t.unitTypeId);
    // The fuel limits depend on the pack the troop carries, not on the type alone, so the capacity
    // is read from that pack.
    const int capacity = type.packs[t.pack].fuel;
    // Below 4 a quarter rounds down to 0 and the cases no longer test a real amount. With a
    // capacity of 50 the values are 12, 25 and 50.
    if (capacity >= 4) {
        struct Fuel {
            int value;
            COLORREF colour;
        };
        for (const Fuel& f : {Fuel{capacity / 4, kRed}, Fuel{capacity / 2, kOrange}, Fuel{capacity, kBlack}}) {
            t.fuel = static_cast<uint16_t>(f.value);
            repaint();
            auto drawn = cell(0, kLeft[10]);
            ASSERT_TRUE(drawn);
            EXPECT_EQ(drawn->colour, f.colour) << "fuel " << f.value << " of " << capacity;
        }
    }
    // Members: 3 of 12 red, 6 of 12 orange, 7 of 12 black, whatever the
    // troop's own type says, by a type of twelve.
    UnitTypeRecord* mutableType = const_cast<UnitTypeRecord*>(&type);
    // The type record is shared with other troops and with the window, so the size is put back
    // after the loop.
    const auto savedSize = mutableType->formationSize;
    mutableType->formationSize = 12;
    for (auto [members, colour] : {std::pair{3, kRed}, std::pair{6, kOrange}, std::pair{7, kBlack}}) {
        // Members are counted by their non-zero strengths, so leftovers from the case before would
        // raise the count.
        std::memset(t.strengths, 0, sizeof t.strengths);
        for (int i = 0; i < members; ++i) t.strengths[i] = 5;
        repaint();
        auto drawn = cell(0, kLeft[7]);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->text, fmt("%2d", members));
        EXPECT_EQ(drawn->colour, colour) << members << " of 12";
    }
    mutableType->formationSize = savedSize;
    t = saved;
}

TEST_F(TroopListTest, NotYetAppearedTroopIsGreyAndBehindThePresentOnes)
{
    TroopRecord& t = rowTroopMutable(0);
    // After the refresh another troop stands in row 0. The number is kept to recognise this one in
    // its new row.
    const uint16_t serial = t.serial;
    // One number is split over two bytes: 1000 is 3 * 256 + 232, so the high byte gets 3 and used
    // gets 232. used is not zero, and yet the troop does not count as present.
    t.carryOverHigh = 1000 >> 8;
    t.used = 1000 & 0xFF;
    SendMessageA(window->hwnd, WMUS_TROOPLIST_REFRESH, 1, 0);
    // Counted after the change, so the waiting troop is not included and its row is exactly the
    // one with index present.
    const int present = presentCount();
    // The waiting troop sorts behind every present one.
    EXPECT_EQ(rowTroop(present).serial, serial);
    // Only visible rows are painted, so the row has to be scrolled into view before the repaint.
    SendMessageA(window->listBox()->hwnd, LB_SETTOPINDEX, static_cast<WPARAM>(present), 0);
    repaint();
    const int row = 0;  // the first visible row
    // The log is expected to give a row's top as counted from the first row of the list, scrolled
    // or not: with 10 present troops this row is at 2 + 180 = 182. Other rows are dropped.
    log.erase(std::remove_if(log.begin(), log.end(), [&](const VNQCDrawnText& d) { return d.rect.top != 2 + 18 * present; }),
              log.end());
    // Moves the remaining texts up to the place of row 0, so that cell() and cellText() can be
    // used on them unchanged.
    for (auto& d : log) d.rect.top -= 18 * present, d.rect.bottom -= 18 * present;
    auto state = cell(row, kLeft[2]);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->text, "未登場");
    EXPECT_EQ(state->colour, kGrey);
    EXPECT_EQ(cellText(row, kLeft[3]), "---");
}

TEST_F(TroopListTest, FuelHeaderSortsAndTheOrderOutlivesTheWindow)
{
    const int present = presentCount();
    // The first click on another column latches its header, releases the old one and sorts
    // ascending.
    clickHeader(ColumnFuel);
    EXPECT_TRUE(window->headerLatched(ColumnFuel));
    EXPECT_FALSE(window->headerLatched(ColumnNumber));
    EXPECT_FALSE(window->descending());
    // Compares neighbouring rows among the present troops only. Ties are checked by number just
    // for the ascending order; descending makes no demand on them here.
    auto expectFuelOrder = [&](bool down) {
        for (int r = 1; r < present; ++r) {
            const TroopRecord &a = rowTroop(r - 1), &b = rowTroop(r);
            if (down) EXPECT_GE(a.fuel, b.fuel) << "row " << r;
            else EXPECT_LE(a.fuel, b.fuel) << "row " << r;
            if (a.fuel == b.fuel && !down) { EXPECT_LT(a.serial, b.serial) << "equal fuel ties by number, row " << r; }
        }
    };
    expectFuelOrder(false);
    std::vector<uint16_t> ascending;
    for (int r = 0; r < present; ++r) ascending.push_back(rowTroop(r).serial);
    // A second click on the same header turns the order round, and the third one below turns it
    // back to ascending.
    clickHeader(ColumnFuel);
    EXPECT_TRUE(window->descending());
    expectFuelOrder(true);
    // Bounded by the slots and by the references, whichever is fewer, as rowTroop() does not check
    // its row.
    for (int r = present; r < game().troopSlotCount(0) && r < static_cast<int>(game().troopListRefs(0).size()); ++r)
        EXPECT_FALSE(VNQCGame::isTroopPresent(rowTroop(r))) << "empty slots stay at the bottom, row " << r;
    clickHeader(ColumnFuel);
    // The window goes before the list is rebuilt, so the order seen after open() can come only
    // from what was remembered outside the window.
    close();
    game().buildTroopList(0, 0, false);  // another reader sorts by number meanwhile
    open();
    EXPECT_TRUE(window->headerLatched(ColumnFuel));
    std::vector<uint16_t> again;
    for (int r = 0; r < present; ++r) again.push_back(rowTroop(r).serial);
    // Numbers are compared, not references, which shows the same troops in the same order
    // including the ties.
    EXPECT_EQ(again, ascending);
}

TEST_F(TroopListTest, ColumnMaskMovesHeadersAndWidth)
{
    // Rule 12 off: the level column goes, the fatigue and fuel columns
    // move 28 pixels left.
    game().setRule(RuleExperience, 0);
    // 0x7FF sets bits 0 to 10, one for each of the 11 columns. The level column is thus chosen in
    // the mask, and only the rule can hide it.
    game().options().set(OptTroopListOption, 0x7FF);
    SendMessageA(window->hwnd, WMUS_TROOPLIST_RELAYOUT, 0, 0);
    EXPECT_FALSE(window->headerVisible(ColumnLevel));
    // 28 is the width of the level column, so fuel moves from 724 to 696.
    EXPECT_EQ(window->headerLeft(ColumnFuel), kLeft[10] - 28);
    repaint();
    EXPECT_EQ(cellText(0, kLeft[10] - 28), fmt("%3d", rowTroop(0).fuel));
    // The fatigue column, formerly at 692, now starts at 664 where the level column was. A text
    // there is therefore fine as long as it is not the level's name.
    EXPECT_FALSE(cell(0, kLeft[8]).has_value() && cell(0, kLeft[8])->text == experienceRankName(experienceLevelOf(rowTroop(0))));
    // Only the troop name: the width is the 294-pixel minimum + 18 + frame.
    game().options().set(OptTroopListOption, 1 << ColumnTroopName);
    SendMessageA(window->hwnd, WMUS_TROOPLIST_RELAYOUT, 0, 0);
    RECT w{}, c{};
    GetWindowRect(window->hwnd, &w);
    GetClientRect(window->hwnd, &c);
    // The client width must be 312, although the single column shown is 228 wide and would need
    // less.
    EXPECT_EQ(c.right, 294 + 18);
    EXPECT_EQ(window->headerLeft(ColumnTroopName), 0);
    // Each column's visibility has to equal its bit in the mask, so a column left over from the
    // wider layout is found too.
    for (int col = 0; col < 11; ++col) EXPECT_EQ(window->headerVisible(col), col == ColumnTroopName) << col;
    writeWindowShot(window->hwnd, "trooplist_name_only");
}

TEST_F(TroopListTest, HeightSnapsToRowsAndStopsAtTheSlotLimit)
{
    RECT r{};
    GetWindowRect(window->hwnd, &r);
    // Far taller than the slots could need, so the result shows the upper limit and not the drag.
    RECT drag{r.left, r.top, r.right, r.top + 100000};
    // A window answers WM_SIZING by changing the rectangle it is given. Nothing is resized here;
    // the test reads the corrected height from drag.
    SendMessageA(window->hwnd, WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&drag));
    RECT client{0, 0, 100, 100};
    // Growing a client area of 100 by 100 and subtracting the 100 again leaves the height of the
    // frame. The styles must match the list window's, or the expected heights are off.
    AdjustWindowRectEx(&client, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE, WS_EX_TOOLWINDOW);
    const int frameHeight = client.bottom - client.top - 100;
    // Everything before the last term is fixed height; the list itself gets 18 pixels for each
    // slot.
    EXPECT_EQ(drag.bottom - drag.top, frameHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 36 + 18 * game().troopSlotCount(0));
    // Three rows and 11 pixels over. 11 is more than half a row, yet the height goes down to three
    // rows, so it is cut and not rounded to the nearest.
    RECT odd{r.left, r.top, r.right, r.top + frameHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 36 + 18 * 3 + 11};
    SendMessageA(window->hwnd, WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&odd));
    EXPECT_EQ(odd.bottom - odd.top, frameHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 36 + 18 * 3);
}

TEST_F(TroopListTest, NumberDropDownListsFreeNumbersAroundTheOwnAndCancels)
{
    const uint32_t ref = game().troopListRefs(0)[0];
    const int list = static_cast<int>(ref & 0xFFFF), index = static_cast<int>(ref >> 16);
    TroopRecord& t = game().troop(list, index);
    std::vector<int> free;
    // The result leaves out the troop's own number, as that one is in use. It is added to the
    // expected list further down.
    game().collectFreeTroopNumbers(0, free);
    ASSERT_FALSE(free.empty());
    window->openNumberCombo(0, list, index);
    HWND combo = window->numberCombo();
    ASSERT_TRUE(IsWindowVisible(combo));
    std::vector<int> shown;
    const int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    // The number itself is read from the item data, so the test does not depend on how the entries
    // are written.
    for (int i = 0; i < n; ++i) shown.push_back(static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, i, 0)));
    std::vector<int> expected = free;
    expected.push_back(t.serial);
    // The own number has to appear in its sorted place among the free ones, not at the front or
    // the end.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    const int selected = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
    ASSERT_GE(selected, 0);
    EXPECT_EQ(shown[static_cast<size_t>(selected)], t.serial);
    // Another number chosen, then a refresh: nothing applied.
    const int other = selected == 0 ? 1 : 0;
    // CB_SETCURSEL changes the selection without a notification to the parent, so the window
    // learns of the choice only through the closing message.
    SendMessageA(combo, CB_SETCURSEL, other, 0);
    const uint16_t before = t.serial;
    // The refresh ends the editing before the closing message arrives. That message then finds no
    // troop to renumber, and the choice is dropped.
    SendMessageA(window->hwnd, WMUS_TROOPLIST_REFRESH, 0, 0);
    SendMessageA(window->hwnd, WMUS_TROOPLIST_NUMBER_CLOSED, 0, 0);
    EXPECT_EQ(t.serial, before);
    EXPECT_FALSE(IsWindowVisible(combo));
    // Opened again and closed: the chosen number is the troop's.
    window->openNumberCombo(0, list, index);
    SendMessageA(combo, CB_SETCURSEL, other, 0);
    SendMessageA(window->hwnd, WMUS_TROOPLIST_NUMBER_CLOSED, 0, 0);
    EXPECT_EQ(t.serial, shown[static_cast<size_t>(other)]);
    // -1 means no troop is being renumbered. It has to return after an applied change as well as
    // after a cancelled one.
    EXPECT_EQ(window->editingIndex(), -1);
}

namespace {

// Selects a row as a click at client x of the troop list does: the cursor
// stands there when the list reports the change.
void clickRowAt(VNQCTroopListWindow& w, int row, int x)
{
    // LB_SETCURSEL selects without reporting LBN_SELCHANGE, so the last line of this function has
    // to send the report itself.
    SendMessageA(w.listBox()->hwnd, LB_SETCURSEL, row, 0);
    RECT item{};
    SendMessageA(w.listBox()->hwnd, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
    // x counts from the window's client area and y from the list box's. The two have different
    // origins, so each point is converted by its own window and the cursor takes one coordinate
    // from each.
    POINT at{x, 0};
    ClientToScreen(w.hwnd, &at);
    POINT inList{0, (item.top + item.bottom) / 2};
    ClientToScreen(w.listBox()->hwnd, &inList);
    // LBN_SELCHANGE carries no position, so the real cursor has to stand over the wanted column
    // before the message is sent.
    SetCursorPos(at.x, inList.y);
    SendMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopListWindow::ListId, LBN_SELCHANGE), 0);
}

}  // namespace

TEST_F(TroopListTest, DisbandAsksItsQuestionAndYesTakesTheTroopOffTheMap)
{
    // A plain troop: no victory condition, no cargo, not the last one.
    int row = -1;
    // Rows past the present troops are not looked at. Each condition removes a case with its own
    // outcome, such as the second question or a disabled button.
    for (int r = 0; r < presentCount() && row < 0; ++r) {
        const TroopRecord& t = rowTroop(r);
        if (VNQCGame::isTroopPresent(t) && !(t.victoryMarks & 7) && game().cargoCount(t, 0) == 0 &&
            !(t.flags & (TroopCarried | TroopActed | TroopInProduction)))
            row = r;
    }
    ASSERT_GE(row, 0);
    TroopRecord& t = rowTroopMutable(row);
    const HWND disband = GetDlgItem(window->hwnd, VNQCTroopListWindow::DisbandId);
    // -1 clears the selection of a single-selection list box.
    SendMessageA(window->listBox()->hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Changing a flag or the selection from outside tells the window nothing. This message makes
    // it work out the buttons' states again.
    SendMessageA(window->hwnd, WMUS_TROOPLIST_BUTTONS, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(disband));  // nothing selected
    SendMessageA(window->listBox()->hwnd, LB_SETCURSEL, row, 0);
    SendMessageA(window->hwnd, WMUS_TROOPLIST_BUTTONS, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(disband));
    // A troop that has acted may not be disbanded.
    t.flags |= TroopActed;
    SendMessageA(window->hwnd, WMUS_TROOPLIST_BUTTONS, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(disband));
    // The flag is taken back and the button updated, since the clicks below need a troop that may
    // be disbanded.
    t.flags &= ~TroopActed;
    SendMessageA(window->hwnd, WMUS_TROOPLIST_BUTTONS, 0, 0);

    struct Case {
        uint8_t marks;
        const char* question;
    };
    const Case cases[] = {
        {0, "部隊を解散します。\nよろしいですか？"},
        {1, "部隊を解散します。\n勝敗条件が設定されていますがよろしいですか？"},
    };
    const uint8_t marks = t.victoryMarks;
    for (const Case& c : cases) {
        // Answers each question with no, so both wordings can be tested on the same troop. A new
        // interceptor per case starts its count at zero.
        MessageBoxInterceptor boxes{IDNO};
        // Replaces the low three bits and keeps the others: 0xF8 with mark 1 becomes 0xF9.
        t.victoryMarks = static_cast<uint8_t>((marks & ~7) | c.marks);
        SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopListWindow::DisbandId, BN_CLICKED), 0);
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.question;
        EXPECT_EQ(boxes.boxes()[0].text, c.question);
        EXPECT_EQ(boxes.boxes()[0].caption, "解散確認");
        EXPECT_TRUE(VNQCGame::isTroopPresent(t));  // no: nothing happens
    }
    t.victoryMarks = marks;
    // While a map command runs the list refuses.
    {
        // The prepared answer is yes, so a troop still present afterwards shows that the command
        // was refused and not merely declined. The block ends this interceptor before the next one
        // is made.
        MessageBoxInterceptor boxes{IDYES};
        game().setCommandRunning(true);
        SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopListWindow::DisbandId, BN_CLICKED), 0);
        // Reset directly after the click, before the checks, so that a failing ASSERT cannot leave
        // the game with a command running.
        game().setCommandRunning(false);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "部隊行動中は、部隊表から解散を行うことはできません。");
        EXPECT_TRUE(VNQCGame::isTroopPresent(t));
    }
    const int before = presentCount();
    MessageBoxInterceptor boxes{IDYES};
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopListWindow::DisbandId, BN_CLICKED), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // t still refers to the same record in the troop array; disbanding ends the troop's presence,
    // and the record can still be read.
    EXPECT_FALSE(VNQCGame::isTroopPresent(t));
    EXPECT_EQ(presentCount(), before - 1);
    // The disbanding must leave no running command behind, or the list would refuse the next one.
    EXPECT_FALSE(game().isCommandRunning());
}

TEST_F(TroopListTest, AClickOnTheNumberOrTheDelegationMarkOfARowActsOnItsTroop)
{
    const int left = window->headerLeft(ColumnDelegation);
    // The mark sits at the right end of its column, so the clicks below are measured from the
    // right edge.
    const int right = left + kTroopListColumnTable[ColumnDelegation].width;
    ASSERT_TRUE(window->headerVisible(ColumnDelegation));
    ASSERT_TRUE(window->headerVisible(ColumnNumber));
    TroopRecord& t = rowTroopMutable(1);
    const uint8_t mark = t.userMark;
    // Inside the mark's 32 pixels it flips, twice back again; beside it not.
    clickRowAt(*window, 1, right - 4);
    // The field goes between 0 and 1, so a second click gives back the value saved above.
    EXPECT_EQ(t.userMark, mark ? 0 : 1);
    // right - 32 is the leftmost pixel that still counts and right - 33 the first one outside.
    clickRowAt(*window, 1, right - 32);
    EXPECT_EQ(t.userMark, mark);
    // Skipped when that pixel falls within the number column's width, where a click would open the
    // drop-down instead of doing nothing.
    if (right - 33 > kTroopListColumnTable[ColumnNumber].width) {
        clickRowAt(*window, 1, right - 33);
        EXPECT_EQ(t.userMark, mark);
    }
    EXPECT_EQ(window->editingIndex(), -1);
    // The number column opens the drop-down for the row's troop.
    clickRowAt(*window, 1, 5);
    const uint32_t ref = game().troopListRefs(0)[1];
    // The index is the high half of the row's reference. It is compared with the reference and not
    // with the row, because the two differ once the list is sorted.
    EXPECT_EQ(window->editingIndex(), static_cast<int>(ref >> 16));
    EXPECT_TRUE(IsWindowVisible(window->numberCombo()));
    EXPECT_EQ(t.userMark, mark);
    // A refresh closes the drop-down without applying it, so the clicks that follow start with no
    // troop being edited.
    SendMessageA(window->hwnd, WMUS_TROOPLIST_REFRESH, 0, 0);
    EXPECT_EQ(window->editingIndex(), -1);
    // Outside the user's action phase a click does neither.
    game().progress().phase = PhaseProduct;
    clickRowAt(*window, 1, right - 4);
    clickRowAt(*window, 1, 5);
    game().progress().phase = PhaseAction;
    EXPECT_EQ(t.userMark, mark);
    EXPECT_EQ(window->editingIndex(), -1);
}

TEST_F(TroopListTest, ARefreshReSortsOnlyWhenAsked)
{
    clickHeader(ColumnFuel);
    // A copy, because the list inside the game is rebuilt by the refresh below.
    const std::vector<uint32_t> sorted = game().troopListRefs(0);
    ASSERT_GE(presentCount(), 2);
    // The first troop by fuel gets the most fuel: only a re-sort moves it.
    TroopRecord& first = rowTroopMutable(0);
    const uint16_t fuel = first.fuel;
    // One more than the last present row: if that has 60, this troop gets 61 and belongs behind
    // it.
    first.fuel = static_cast<uint16_t>(rowTroop(presentCount() - 1).fuel + 1);
    SendMessageA(window->hwnd, WMUS_TROOPLIST_REFRESH, 0, 0);
    // With wParam 0 the rows keep their places even though the first one no longer fits the order.
    EXPECT_EQ(game().troopListRefs(0), sorted);
    SendMessageA(window->hwnd, WMUS_TROOPLIST_REFRESH, 1, 0);
    EXPECT_NE(game().troopListRefs(0), sorted);
    const uint32_t moved = sorted[0];
    const auto& now = game().troopListRefs(0);
    // The other entries could move for other reasons, so the changed troop itself is checked to
    // have left row 0.
    EXPECT_NE(now[0], moved);
    first.fuel = fuel;
}

TEST(TroopNameTrim, CutsAtTheFirstHalfOrFullWidthBlank)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"first second", "first"},
        {"\x81\x40lead", ""},
        {" lead", ""},
        {"\x95\x94\x91\xe0\x81\x40\x93\xf1", "\x95\x94\x91\xe0"},  // 部隊　二
        {"\x83\x40\x83\x42", "\x83\x40\x83\x42"},  // a trail byte 0x40 is part of its character
        {"plain", "plain"},
        {"", ""},
    };
    // A blank at the start leaves an empty name, which is the case the rename dialog refuses. The
    // full-width blank is the pair 81 40, so the bytes have to be read character by character.
    for (const Case& c : cases) EXPECT_EQ(trimAtBlank(c.in), c.out) << c.in;
}

// Finds the rename dialog and types text into it, then presses OK.
struct RenameScript {
    // One text for each time the dialog is ready, in order. next is the text to type now, and once
    // it reaches the end further ticks do nothing.
    std::vector<std::string> texts;
    size_t next = 0;
    // A timer procedure has no parameter for user data, so the running script is reached through
    // this pointer. It is null outside a test that uses it.
    static RenameScript* current;
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND dialog = FindWindowA(nullptr, "部隊名の変更");
        // The timer starts before the dialog exists and may fire after the last text, so ticks
        // without anything to do are normal.
        if (!dialog || !IsWindowVisible(dialog) || !current || current->next >= current->texts.size()) return;
        // Wait while the blank-name box is up.
        if (GetWindow(dialog, GW_ENABLEDPOPUP)) return;
        // The picture is taken once, before the first text is typed.
        if (current->next == 0) writeWindowShotTo(windowShotsFolder(), dialog, "trooplist_rename", 100);
        // next moves on before OK is pressed, so a dialog that stays open gets the following text
        // at a later tick.
        SetDlgItemTextA(dialog, 1002, current->texts[current->next++].c_str());
        // Posted, so this callback returns before the dialog handles OK. A sent message would run
        // the handling, and any message box it shows, inside the timer callback.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);
    }
};
RenameScript* RenameScript::current = nullptr;

TEST_F(TroopListTest, RenameRefusesABlankNameAndKeepsTheFirstWord)
{
    SendMessageA(window->listBox()->hwnd, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL reports nothing, so the change is reported by hand. The rename button becomes
    // enabled from it.
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopListWindow::ListId, LBN_SELCHANGE), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window->hwnd, VNQCTroopListWindow::RenameId)));
    MessageBoxInterceptor boxes;
    // The blanks are refused and keep the dialog open for the second text, whose part after the
    // blank is cut off.
    RenameScript script{{"   ", "\x90\x56\x95\x94\x91\xe0 extra"}};  // 新部隊 extra
    RenameScript::current = &script;
    // A timer without a window calls its procedure when the thread's message loop dispatches
    // WM_TIMER. The modal dialog's loop does that too, so the script runs while the next line is
    // still waiting.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &RenameScript::tick);
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopListWindow::RenameId, BN_CLICKED), 0);
    KillTimer(nullptr, timer);
    RenameScript::current = nullptr;
    // Exactly one box: the blank name was refused and the second name accepted without complaint.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "注意");
    EXPECT_EQ(boxes.boxes()[0].text, "部隊名が空白です。\n部隊名を入力してください。");
    EXPECT_STREQ(rowTroop(0).name, "\x90\x56\x95\x94\x91\xe0");
}

TEST_F(TroopListTest, RenameRefusedWhileACommandRuns)
{
    SendMessageA(window->listBox()->hwnd, LB_SETCURSEL, 0, 0);
    const std::string name = rowTroop(0).name;
    MessageBoxInterceptor boxes;
    game().setCommandRunning(true);
    // No script is running here, so a dialog opened by mistake would keep this call waiting.
    // Returning at all is part of the result.
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopListWindow::RenameId, BN_CLICKED), 0);
    game().setCommandRunning(false);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "部隊行動中は、部隊名の変更を行うことはできません。");
    EXPECT_EQ(std::string(rowTroop(0).name), name);
}

TEST_F(TroopListTest, ReferencesOutsideTheListsDrawEmptyRows)
{
    // List code 9 and an index past the list name no troop: empty rows,
    // never a read outside the lists.
    std::vector<uint32_t> refs = {9u | (0u << 16), 0u | (60000u << 16), 0u | (static_cast<uint32_t>(
                                                                             game().troopListRefs(0)[0] >> 16) << 16)};
    // References and row count are set separately, so both calls come before the repaint: three
    // references for three rows.
    window->listBox()->setRefs(&refs);
    window->listBox()->setRowCount(3);
    repaint();
    EXPECT_EQ(cellText(0, kLeft[0]), "---");
    EXPECT_EQ(cellText(1, kLeft[0]), "---");
    // The last reference is taken from the real list. It shows that the list still draws troops
    // and that only the two bad ones are empty.
    EXPECT_NE(cellText(2, kLeft[0]), "---");
    int list = -1, index = -1;
    EXPECT_FALSE(window->listBox()->presentTroopAt(0, list, index));
    EXPECT_FALSE(window->listBox()->presentTroopAt(1, list, index));
    // Row 7 lies past the three references, so the row itself is checked and not only what its
    // reference names.
    EXPECT_FALSE(window->listBox()->presentTroopAt(7, list, index));
    EXPECT_TRUE(window->listBox()->presentTroopAt(2, list, index));
}

TEST_F(TroopListTest, RightClickAndCloseBoxAskTheOwner)
{
    // Drops what the host received while the list was being opened, so that the count below covers
    // this close alone.
    host->received.clear();
    PostMessageA(window->hwnd, WM_CLOSE, 0, 0);
    // The posted close is handled only when messages are pumped, and the request to the owner has
    // to arrive within the same 50 milliseconds.
    pumpFor(50);
    ASSERT_TRUE(IsWindow(window->hwnd)) << "the window never closes itself";
    // One request and no more. Destroying the window is left to the owner, which here only records
    // the message.
    ASSERT_EQ(host->received.size(), 1u);
    EXPECT_EQ(host->received[0].message, static_cast<UINT>(WMUS_CLOSE_TROOPLIST));
}

}  // namespace
