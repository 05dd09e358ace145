// The destroyed-troop list on a running game with destroyed records of the
// test's own: what the viewing country may read of a row, the header sort
// and its reversal, and a record whose turn byte wrapped to 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/destroyedtroop.h"
#include "game/data/game.h"
#include "game/infowin/destroyedlistwindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

// Runs the destroyed-troop list window against a live game whose records the tests write
// themselves. SetUp brings a bundled map to country 0's action phase, empties the records of
// countries 0 and 1 and resets the sort state; a test then fills slots with put(), calls open()
// and drives the window with messages. Results are read in two ways: cell() looks up text captured
// by the last repaint(), and slots() reads the order kept in the game. The sort key and direction
// outlive a window and even a game, so each test has to start from a known setting.
class DestroyedListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness = std::make_unique<GameHarness>(PlayNormal);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        // Countries whose control is 0 stay as the map has them; of the others, only country 0 is
        // given to the user, so the wait below can name it.
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < VNQCGame::kDestroyedListSize; ++s) game().destroyedTroop(c, s) = DestroyedTroopRecord{};
        // This state must be reset before open(), because a new window takes its sorting from it.
        destroyedSortKey() = 0;
        destroyedSortDescending() = false;
        game().progress().viewingCountry = 0;
        host.emplace(600, 500);
        // The host has to be visible, since Windows sends no paint messages to the children of a
        // hidden window and the text log would stay empty.
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override
    {
        // The list window goes before its host and the game. A test that destroys the window
        // itself sets the pointer to null, which skips this step.
        if (window && IsWindow(window->hwnd)) DestroyWindow(window->hwnd);
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    // Numbers are cut to a byte, so turn 256 would be stored as 0. The name is copied without a
    // length check and must fit d.name with its terminator. seenBy is a bit mask: 0x01 lets viewer
    // 0 read the row, 0x02 does not.
    void put(int country, int slot, int turn, int serial, int col, int row, const char* name, int seenBy)
    {
        DestroyedTroopRecord& d = game().destroyedTroop(country, slot);
        d.turn = static_cast<uint8_t>(turn);
        d.serial = static_cast<uint8_t>(serial);
        d.col = static_cast<uint8_t>(col);
        d.row = static_cast<uint8_t>(row);
        std::strcpy(d.name, name);
        d.seenBy = static_cast<uint8_t>(seenBy);
        d.inUse = 1;
    }
    void open()
    {
        window = new VNQCDestroyTroopListWindow(&*host);
        ASSERT_TRUE(window->create());
        window->listBox()->setTextLog(&log);
    }
    void repaint()
    {
        log.clear();
        // RDW_UPDATENOW paints before the call returns, so the log is filled by the time cell()
        // reads it.
        RedrawWindow(window->listBox()->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    std::string cell(int row, int left)
    {
        for (const auto& d : log)
            if (d.rect.left == left && d.rect.top == 2 + 18 * row) return d.text;
        return "<none>";
    }
    std::vector<int> slots(int country, int n)
    {
        std::vector<int> out;
        // An order entry holds the slot in its upper 16 bits and the country in the lower ones, so
        // the shift leaves the slot.
        for (int i = 0; i < n; ++i) out.push_back(static_cast<int>(game().destroyedListOrder(country)[static_cast<size_t>(i)] >> 16));
        return out;
    }

    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    VNQCDestroyTroopListWindow* window = nullptr;
    // The list box writes here through a pointer, so the log must outlive the window; TearDown
    // destroys the window while the log still exists.
    VNQCTextLog log;
};

TEST_F(DestroyedListTest, RowsRevealOnlyWhatTheViewerSaw)
{
    put(0, 0, 5, 12, 7, 9, "seen", 0x01);
    put(0, 1, 6, 13, 8, 9, "unseen", 0x02);
    open();
    ASSERT_EQ(window->shownCountry(), 0);
    repaint();
    EXPECT_EQ(cell(0, 0), "  5");
    EXPECT_EQ(cell(0, 24), " 12");
    EXPECT_EQ(cell(0, 48), "  7");
    EXPECT_EQ(cell(0, 74), "  9");
    EXPECT_EQ(cell(0, 98), "seen");
    for (int left : {0, 24, 48, 74}) EXPECT_EQ(cell(1, left), "---") << left;
    // A hidden name is drawn as 32 dashes whatever its length, so it does not give away how long
    // the name is.
    EXPECT_EQ(cell(1, 98), std::string(32, '-'));
    writeWindowShot(window->hwnd, "destroyedlist");
    // In another country's list the viewer sees no serial numbers.
    put(1, 0, 5, 44, 1, 2, "enemy", 0x01);
    SendMessageA(window->hwnd, VNQCDestroyTroopListWindow::kShowCountry, 1, 0);
    repaint();
    EXPECT_EQ(cell(0, 0), "  5");
    // The seenBy bit is set for this row and its turn and name are readable, yet serial 44 stays
    // hidden.
    EXPECT_EQ(cell(0, 24), "---");
    EXPECT_EQ(cell(0, 98), "enemy");
}

TEST_F(DestroyedListTest, AWrappedTurnByteStillCountsAsUsed)
{
    // Turn 256 is stored as 0: the in-use marker keeps the record listed.
    put(0, 3, 0, 20, 1, 1, "wrapped", 0x01);
    put(0, 5, 9, 10, 1, 1, "later", 0x01);
    open();
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCDestroyTroopListWindow::FirstHeaderId + 1, BN_CLICKED), 0);
    // Both used records must come ahead of the empty slots, including slot 3 with its turn of 0.
    EXPECT_EQ(slots(0, 2), (std::vector<int>{5, 3}));  // by number: 10, 20
    repaint();
    EXPECT_EQ(cell(1, 98), "wrapped");
}

TEST_F(DestroyedListTest, HeadersSortUsedFirstAndASecondClickReverses)
{
    put(0, 2, 3, 30, 5, 1, "charlie", 0x01);
    put(0, 4, 3, 10, 2, 8, "alpha", 0x01);
    put(0, 7, 3, 20, 2, 3, "bravo", 0x01);
    open();
    // Sends the notification a header button would send; the key is the header's offset from
    // FirstHeaderId. A new key sorts by it, and the same key again flips the direction.
    auto click = [&](int key) {
        SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCDestroyTroopListWindow::FirstHeaderId + key, BN_CLICKED), 0);
    };
    click(3);  // by name
    EXPECT_TRUE(window->headerLatched(3));
    EXPECT_FALSE(window->headerLatched(0));
    EXPECT_EQ(slots(0, 3), (std::vector<int>{4, 7, 2}));
    click(2);  // by position: column 2 row 3, column 2 row 8, column 5
    EXPECT_EQ(slots(0, 3), (std::vector<int>{7, 4, 2}));
    click(2);  // reversed: the used entries go last
    const std::vector<uint32_t>& order = game().destroyedListOrder(0);
    // The reversal mirrors the whole list of 100, empty entries included: places 0, 1 and 2 move
    // to 99, 98 and 97.
    EXPECT_EQ(static_cast<int>(order[99] >> 16), 7);
    EXPECT_EQ(static_cast<int>(order[98] >> 16), 4);
    EXPECT_EQ(static_cast<int>(order[97] >> 16), 2);
    EXPECT_TRUE(destroyedSortDescending());
}

TEST_F(DestroyedListTest, ANewGameStartsInSlotOrderAndKeepsTheSortKey)
{
    put(0, 2, 3, 30, 5, 1, "charlie", 0x01);
    put(0, 4, 3, 10, 2, 8, "alpha", 0x01);
    open();
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCDestroyTroopListWindow::FirstHeaderId + 3, BN_CLICKED), 0);
    // The first click chose the name key in ascending order; this second one on the same header
    // makes it descending.
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(VNQCDestroyTroopListWindow::FirstHeaderId + 3, BN_CLICKED), 0);
    // Descending by name: the used records last, alpha at the very end.
    ASSERT_EQ(static_cast<int>(game().destroyedListOrder(0)[99] >> 16), 4);
    ASSERT_EQ(static_cast<int>(game().destroyedListOrder(0)[98] >> 16), 2);
    DestroyWindow(window->hwnd);
    // Keeps TearDown from touching the destroyed window if an assertion below ends the test early.
    window = nullptr;

    harness->close();
    ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
    harness->start();
    ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
    // The order of the last game is gone: every country's rows are in slot order.
    for (int c = 0; c < 8; ++c) {
        const std::vector<uint32_t>& order = game().destroyedListOrder(c);
        ASSERT_EQ(order.size(), 100u) << c;
        // In slot order the entry for slot 5 of country 2 is 5 << 16 | 2, or 0x00050002.
        for (int s = 0; s < 100; ++s) ASSERT_EQ(order[static_cast<size_t>(s)], static_cast<uint32_t>(s) << 16 | c) << c;
    }
    // The chosen key and direction stay for the run and the next window uses them.
    EXPECT_EQ(destroyedSortKey(), 3);
    EXPECT_TRUE(destroyedSortDescending());
    for (int s = 0; s < VNQCGame::kDestroyedListSize; ++s) game().destroyedTroop(0, s) = DestroyedTroopRecord{};
    put(0, 6, 4, 1, 1, 1, "bravo", 0x01);
    put(0, 8, 4, 2, 1, 1, "alpha", 0x01);
    open();
    // No header was clicked in this window: the latch and the order below come from the kept key
    // and direction, applied on opening. Descending by name puts alpha from slot 8 last and bravo
    // from slot 6 before it.
    EXPECT_TRUE(window->headerLatched(3));
    EXPECT_EQ(static_cast<int>(game().destroyedListOrder(0)[99] >> 16), 8);
    EXPECT_EQ(static_cast<int>(game().destroyedListOrder(0)[98] >> 16), 6);
}

TEST_F(DestroyedListTest, TheCountryShownAtOpeningAndOnTheMainWindowsRequest)
{
    // Country 0 is the user, 1 the computer; the thread waits in 0's action phase.
    GameProgress& p = game().progress();
    // The cases overwrite the running game's own progress, so both values are put back at the end.
    const int current = p.currentCountry;
    const int viewing = p.viewingCountry;
    struct Case {
        const char* what;
        int current, viewing;
        // The expected shownCountry() after creation and after the request message; -1 means no
        // country is shown.
        int atOpening, onRequest;
    } const cases[] = {
        {"a user's turn shows the user", 0, 1, 0, 0},
        {"the computer's turn falls back to the viewer at opening only", 1, 1, 1, -1},
        {"no viewer, no country", 1, 8, -1, -1},
    };
    for (const Case& c : cases) {
        p.currentCountry = static_cast<uint16_t>(c.current);
        p.viewingCountry = static_cast<int8_t>(c.viewing);
        // Each case needs a new window, because the fallback to the viewer happens only at
        // opening. In the second case the window opens on country 1, and the request then changes
        // it to -1.
        open();
        EXPECT_EQ(window->shownCountry(), c.atOpening) << c.what;
        SendMessageA(window->hwnd, VNQCDestroyTroopListWindow::kShowViewersCountry, 0, 0);
        EXPECT_EQ(window->shownCountry(), c.onRequest) << c.what;
        DestroyWindow(window->hwnd);
        window = nullptr;
    }
    p.currentCountry = static_cast<uint16_t>(current);
    p.viewingCountry = static_cast<int8_t>(viewing);
}

}  // namespace
