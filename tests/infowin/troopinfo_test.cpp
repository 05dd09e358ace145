// The troop detail window on a running game: the troop's status texts and
// colours, a stored troop, a troop seen by a country that is not its ally,
// paging in the troop list's order, the cargo page and a destroyed troop.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/trooproster.h"
#include "game/infowin/troopinfowindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

// The 0x02 in the high byte is what PALETTERGB puts there. The tests compare the whole COLORREF,
// so a plain RGB value would not equal a logged colour.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kRed = 0x02000000 | RGB(255, 0, 0);
constexpr COLORREF kOrange = 0x02000000 | RGB(255, 160, 64);

// The hook is installed as the address of a plain function, which cannot capture anything. The
// check of the running test therefore travels through this global.
std::function<void(VNQCTroopInfoWindow&)> g_whileOpen;
void whileOpen(VNQCTroopInfoWindow& w)
{
    // Calling an empty std::function throws, so a window opened with no check set goes straight on
    // to the close.
    if (g_whileOpen) g_whileOpen(w);
    // Posted, not sent: the close waits in the queue until the hook has returned, while a sent
    // WM_CLOSE would be handled inside the hook.
    PostMessageA(w.hwnd, WM_CLOSE, 0, 0);
}

// Each test gets its own game, host window and text log. Tests edit the game's records in place,
// open the window through run() and compare what was drawn at exact rectangles.
class TroopInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness = std::make_unique<GameHarness>(PlayNormal);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        // Country 0 becomes the user and the other countries in play become computer players. A
        // control of 0 is left as it is, so no further country joins the game.
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        // Paging follows the order of this list, so it is built before a window opens.
        // PagesInTheTroopListOrder builds it again by another key.
        game().buildTroopList(0, 0, false);
        host.emplace(800, 720);
        ShowWindow(host->hwnd, SW_SHOW);
        VNQCTroopInfoWindow::setOpenHook(&whileOpen);
    }
    // The hook and its check go first, because the stored lambda refers to locals of a run() that
    // has already returned. The host goes before the game.
    void TearDown() override
    {
        VNQCTroopInfoWindow::setOpenHook(nullptr);
        g_whileOpen = nullptr;
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    // Runs the window over (country, index); check runs while it is open
    // with the texts drawn so far.
    bool run(int country, int index, const std::function<void(VNQCTroopInfoWindow&, VNQCTextLog&)>& check,
             std::vector<int> order = {}, bool fromCarried = false)
    {
        // Set only from the hook, so run() returns false when the window refused to open and the
        // check never ran.
        bool opened = false;
        VNQCTroopInfoWindow window(&*host, country, index, fromCarried);
        window.setTextLog(&log);
        // An empty order leaves the window to its own stepping, which for a country's troops is
        // the order of the troop list.
        if (!order.empty()) window.setSteppingOrder(std::move(order));
        // The log is shared by the runs of a test. Texts left from an earlier window would
        // otherwise satisfy textAt() for the same rectangle.
        log.clear();
        // Captures by reference are enough here, since window.run() calls the hook before this
        // function returns. The lambda must not be called afterwards.
        g_whileOpen = [&](VNQCTroopInfoWindow& w) {
            opened = true;
            check(w, log);
        };
        window.run();
        return opened;
    }
    // The first present troop of list 0 whose unit type satisfies want.
    int findTroop(const std::function<bool(const TroopRecord&, const UnitTypeRecord&)>& want)
    {
        // Returns the index in list 0, or -1 if no troop fits. The type pointer is tested before
        // want is called, because want takes the type by reference.
        for (int i = 0; i < game().troopCount(0); ++i) {
            const TroopRecord& t = game().troop(0, i);
            const UnitTypeRecord* type = game().masterData().unitType(t.unitTypeId);
            if (VNQCGame::isTroopPresent(t) && type && want(t, *type)) return i;
        }
        return -1;
    }
    static std::optional<VNQCDrawnText> at(const VNQCTextLog& log, RECT r)
    {
        // Searched from the back, so after a repaint or a paging step the newest text at a
        // rectangle wins. All four edges must match; a text drawn one pixel off counts as not
        // drawn.
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->rect.left == r.left && it->rect.top == r.top && it->rect.right == r.right && it->rect.bottom == r.bottom)
                return *it;
        return std::nullopt;
    }
    static std::string textAt(const VNQCTextLog& log, RECT r)
    {
        auto d = at(log, r);
        return d ? d->text : "<none>";
    }
    static bool hasHangar(const UnitTypeRecord& t)
    {
        // The mask is spread over several bytes, and one non-zero byte is enough to count as a
        // hangar.
        return std::any_of(std::begin(t.hangarMask), std::end(t.hangarMask), [](uint8_t m) { return m != 0; });
    }

    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    VNQCTextLog log;
};

TEST_F(TroopInfoTest, StatusShowsNamePositionMembersFatigueAndExperience)
{
    const int i = findTroop([](const TroopRecord&, const UnitTypeRecord&) { return true; });
    ASSERT_GE(i, 0);
    TroopRecord& t = game().troop(0, i);
    t.fatigue = 17;
    // 350 points: level 1 (from 200), 15 of the 30 tens to level 2.
    t.experience = 350;
    // The experience field shows figures only with this rule on. The second run turns it off to
    // get the dashes.
    game().setRule(RuleExperience, 1);
    const bool opened = run(0, i, [&](VNQCTroopInfoWindow&, VNQCTextLog& l) {
        EXPECT_EQ(textAt(l, {456, 46, 680, 60}), std::string(t.name));
        char position[32];
        // Both coordinates are padded with zeros to three digits: column 7, row 12 reads
        // "X:007,Y:012".
        std::snprintf(position, sizeof position, "X:%03d,Y:%03d", t.col, t.row);
        EXPECT_EQ(textAt(l, {524, 112, 615, 126}), position);
        EXPECT_EQ(textAt(l, {580, 90, 594, 104}), "17");
        EXPECT_EQ(textAt(l, {572, 68, 621, 82}), " 15/ 30");
    });
    ASSERT_TRUE(opened);
    game().setRule(RuleExperience, 0);
    // The troop still has its 350 points, so the dashes can only come from the rule.
    run(0, i, [&](VNQCTroopInfoWindow& w, VNQCTextLog& l) {
        EXPECT_EQ(textAt(l, {572, 68, 621, 82}), "---/---");
        writeWindowShot(w.hwnd, "troopinfo");
    });
}

TEST_F(TroopInfoTest, MembersRedAtAQuarterOrangeAtAHalf)
{
    const int i = findTroop([](const TroopRecord&, const UnitTypeRecord&) { return true; });
    ASSERT_GE(i, 0);
    TroopRecord& t = game().troop(0, i);
    // The colour limits depend on the type's full size, so the test sets that size itself. The
    // type record is shared by every troop of the type, which is why the old size is put back at
    // the end.
    auto* type = const_cast<UnitTypeRecord*>(game().masterData().unitType(t.unitTypeId));
    const auto savedSize = type->formationSize;
    const TroopRecord saved = t;
    type->formationSize = 8;
    // With 8 as the full size, 2 is exactly a quarter and 4 exactly a half, so both limits belong
    // to the warning colour. 5 is the first count above a half.
    for (auto [members, colour] : {std::pair{2, kRed}, std::pair{4, kOrange}, std::pair{5, kWhite}}) {
        // A member counts as live by its non-zero strength. Clearing the array first leaves
        // exactly the slots 0 to members - 1 filled.
        std::memset(t.strengths, 0, sizeof t.strengths);
        for (int k = 0; k < members; ++k) t.strengths[k] = 3;
        run(0, i, [&](VNQCTroopInfoWindow&, VNQCTextLog& l) {
            auto count = at(l, {490, 90, 504, 104});
            // A failed ASSERT leaves only this lambda. The loop goes on and the restoring lines at
            // the end still run.
            ASSERT_TRUE(count);
            EXPECT_EQ(count->text, std::to_string(members).insert(0, 1, ' '));
            EXPECT_EQ(count->colour, colour) << members << " of 8";
            EXPECT_EQ(textAt(l, {504, 90, 525, 104}), "/ 8");
            // A strength for each live member only: member k at
            // x = 504 + 42 (k mod 5), y = 132 + 22 (k div 5).
            auto strengthRect = [](int k) {
                // For 5 members the last live one is k = 4 at x = 672, y = 132, its text in {690,
                // 134, 704, 148}. The empty slot k = 5 starts the second row at x = 504, y = 154.
                const int x = 504 + 42 * (k % 5), y = 132 + 22 * (k / 5);
                return RECT{x + 18, y + 2, x + 32, y + 16};
            };
            EXPECT_EQ(textAt(l, strengthRect(members - 1)), " 3");
            EXPECT_EQ(textAt(l, strengthRect(members)), "<none>");
        });
    }
    type->formationSize = savedSize;
    t = saved;
}

TEST_F(TroopInfoTest, StoredTroopHasNoFatigueNoPositionAndNoPaging)
{
    StoredTroop& s = game().myTroop(0);
    const StoredTroop saved = s;
    const TroopRecord& model = game().troop(0, findTroop([](const TroopRecord&, const UnitTypeRecord&) { return true; }));
    // Clearing the whole slot first keeps leftovers of the loaded game out of the window; the
    // lines below then fill in what this troop needs.
    s = StoredTroop{};
    s.used = 1;
    std::strcpy(s.name, "stored");
    s.unitTypeId = model.unitTypeId;
    std::memcpy(s.strengths, model.strengths, sizeof s.strengths);
    s.fuel = 5;
    // With kStoredCountry in place of a country, the index means a slot of the stored troops, here
    // slot 0.
    const bool opened = run(VNQCTroopInfoWindow::kStoredCountry, 0, [&](VNQCTroopInfoWindow& w, VNQCTextLog& l) {
        EXPECT_EQ(textAt(l, {456, 46, 680, 60}), "stored");
        EXPECT_EQ(textAt(l, {580, 90, 594, 104}), " 0");
        EXPECT_EQ(textAt(l, {524, 112, 615, 126}), "X: - ,Y: - ");
        // -1 stands for no neighbour on that side, and the button for that direction is then
        // hidden.
        EXPECT_EQ(w.previousIndex(), -1);
        EXPECT_EQ(w.nextIndex(), -1);
        EXPECT_FALSE(IsWindowVisible(w.control(VNQCTroopInfoWindow::NextId)));
    });
    EXPECT_TRUE(opened);
    s = saved;
}

TEST_F(TroopInfoTest, StepsThroughTheOpenersOrderOfStoredAndCarriedTroopsSkippingEmptyOnes)
{
    const TroopRecord& model = game().troop(0, findTroop([](const TroopRecord&, const UnitTypeRecord&) { return true; }));
    // The second troop must be of another type, so that unitTypeId() after a step proves that a
    // new record was loaded and not just a new index.
    const int other = findTroop([&](const TroopRecord& t, const UnitTypeRecord&) { return t.unitTypeId != model.unitTypeId; });
    ASSERT_GE(other, 0);
    const int otherType = game().troop(0, other).unitTypeId;
    // Stored slots 5, 2 (empty) and 3, in that order.
    std::vector<StoredTroop> saved;
    // Saved in the order 2, 3, 5. The restoring loop below must walk the same order, since it
    // pairs slots and copies by position.
    for (int slot : {2, 3, 5}) saved.push_back(game().myTroop(slot));
    auto store = [&](int slot, const char* name, int type) {
        StoredTroop& s = game().myTroop(slot);
        s = StoredTroop{};
        s.used = 1;
        std::strcpy(s.name, name);
        s.unitTypeId = type;
        std::memcpy(s.strengths, model.strengths, sizeof s.strengths);
    };
    store(5, "first", model.unitTypeId);
    game().myTroop(2) = StoredTroop{};
    store(3, "third", otherType);
    const bool opened = run(
        VNQCTroopInfoWindow::kStoredCountry, 5,
        [&](VNQCTroopInfoWindow& w, VNQCTextLog& l) {
            EXPECT_EQ(w.previousIndex(), -1);
            // The order is 5, 2, 3. Slot 2 is empty, so the step from 5 passes over it to 3, and
            // the way back from 3 passes over it to 5.
            EXPECT_EQ(w.nextIndex(), 3);
            EXPECT_TRUE(IsWindowVisible(w.control(VNQCTroopInfoWindow::NextId)));
            // Sent, so the step is complete when the call returns and the next lines can read the
            // new index and the newly drawn name.
            SendMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopInfoWindow::NextId, BN_CLICKED), 0);
            EXPECT_EQ(w.index(), 3);
            EXPECT_EQ(w.unitTypeId(), otherType);
            EXPECT_EQ(textAt(l, {456, 46, 680, 60}), "third");
            EXPECT_EQ(w.previousIndex(), 5);
            EXPECT_EQ(w.nextIndex(), -1);
        },
        {5, 2, 3});
    EXPECT_TRUE(opened);
    int k = 0;
    for (int slot : {2, 3, 5}) game().myTroop(slot) = saved[static_cast<size_t>(k++)];

    // Carried troops 0 and 2 with an empty record between them, stepped
    // from 2 back to 0.
    const int carriedBefore = game().carriedTroopCount();
    // Only the first three records are overwritten, so only those are copied. The count is kept
    // separately, because it is set separately.
    std::vector<TroopRecord> carriedSaved(game().carriedOverList(), game().carriedOverList() + 3);
    game().carriedTroop(0) = model;
    // The record is already a copy at this point, so renaming it leaves the troop on the map with
    // its own name.
    std::strcpy(game().carriedTroop(0).name, "carried zero");
    game().carriedTroop(1) = TroopRecord{};
    game().carriedTroop(2) = game().troop(0, other);
    std::strcpy(game().carriedTroop(2).name, "carried two");
    // The count includes the empty record in the middle; with 2 instead of 3, index 2 would lie
    // outside the list.
    game().setCarriedTroopCount(3);
    // The last argument makes index 2 a carried troop rather than troop 2 of country 0. The order
    // is 2, 1, 0, so the next button leads to a lower index.
    const bool carriedOpened = run(
        0, 2,
        [&](VNQCTroopInfoWindow& w, VNQCTextLog& l) {
            EXPECT_EQ(textAt(l, {456, 46, 680, 60}), "carried two");
            EXPECT_EQ(w.nextIndex(), 0);
            SendMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopInfoWindow::NextId, BN_CLICKED), 0);
            EXPECT_EQ(w.index(), 0);
            EXPECT_EQ(w.unitTypeId(), model.unitTypeId);
            EXPECT_EQ(textAt(l, {456, 46, 680, 60}), "carried zero");
            EXPECT_EQ(w.previousIndex(), 2);
        },
        {2, 1, 0}, true);
    EXPECT_TRUE(carriedOpened);
    std::copy(carriedSaved.begin(), carriedSaved.end(), game().carriedOverList());
    game().setCarriedTroopCount(carriedBefore);
}

TEST_F(TroopInfoTest, PagesInTheTroopListOrder)
{
    game().buildTroopList(0, 9, false);  // by fuel
    // A copy of the references. The high 16 bits of each are the troop's index and the low 16 bits
    // its list: 0x00050000 is troop 5 of list 0.
    const std::vector<uint32_t> refs = game().troopListRefs(0);
    std::vector<int> present;
    // The list also refers to slots without a present troop. Paging skips those, so the expected
    // neighbours are taken from the present ones alone.
    for (uint32_t r : refs)
        if (VNQCGame::isTroopPresent(game().troop(0, static_cast<int>(r >> 16)))) present.push_back(static_cast<int>(r >> 16));
    // Three are needed so that the middle one has a neighbour on either side.
    ASSERT_GE(present.size(), 3u);
    run(0, present[1], [&](VNQCTroopInfoWindow& w, VNQCTextLog&) {
        EXPECT_EQ(w.previousIndex(), present[0]);
        EXPECT_EQ(w.nextIndex(), present[2]);
        SendMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopInfoWindow::NextId, BN_CLICKED), 0);
        EXPECT_EQ(w.index(), present[2]);
        EXPECT_EQ(w.previousIndex(), present[1]);
    });
    run(0, present[0], [&](VNQCTroopInfoWindow& w, VNQCTextLog&) {
        EXPECT_EQ(w.previousIndex(), -1);
        EXPECT_FALSE(IsWindowVisible(w.control(VNQCTroopInfoWindow::PreviousId)));
    });
}

TEST_F(TroopInfoTest, CargoIsHiddenFromACountryThatIsNoAllyAndPagingStops)
{
    const int carrier = findTroop([](const TroopRecord&, const UnitTypeRecord& type) { return hasHangar(type); });
    ASSERT_GE(carrier, 0) << "the bundled map gives country 0 a troop with a hangar";
    int enemy = -1;
    // Takes the first country that is in the game and not allied to country 0; the loop condition
    // ends the search once one is found.
    for (int c = 1; c < 8 && enemy < 0; ++c)
        if (game().isTakingPart(c) && !game().isAllied(c, 0)) enemy = c;
    ASSERT_GE(enemy, 0);
    const int8_t savedViewer = game().progress().viewingCountry;
    // Only the viewer changes. The window is still opened on country 0's troop, now seen with the
    // eyes of the other side.
    game().progress().viewingCountry = static_cast<int8_t>(enemy);
    run(0, carrier, [&](VNQCTroopInfoWindow& w, VNQCTextLog& l) {
        EXPECT_EQ(w.previousIndex(), -1);
        EXPECT_EQ(w.nextIndex(), -1);
        ASSERT_TRUE(IsWindowVisible(w.control(VNQCTroopInfoWindow::CargoPageId)));
        // Emptied before the page is switched, so that the count below covers only what is drawn
        // from the click on.
        l.clear();
        SendMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopInfoWindow::CargoPageId, BN_CLICKED), 0);
        EXPECT_EQ(w.lowerPage(), 3);
        int hidden = 0;
        for (const VNQCDrawnText& d : l)
            if (d.text == "？？？？？？？？？？？？？？？？") ++hidden;
        EXPECT_EQ(hidden, 8);
        writeWindowShot(w.hwnd, "troopinfo_cargo_hidden");
    });
    game().progress().viewingCountry = savedViewer;
}

TEST_F(TroopInfoTest, PagingToATroopWithoutHangarLeavesTheCargoPage)
{
    game().buildTroopList(0, 0, false);
    const std::vector<uint32_t> refs = game().troopListRefs(0);
    // A troop with a hangar whose next present troop in the list has none.
    int from = -1, to = -1;
    // For each troop with a hangar the inner loop looks at the next present troop and no further.
    // With a carrier, an empty slot and a tank without hangar, from is the carrier and to the
    // tank.
    for (size_t k = 0; k + 1 < refs.size() && from < 0; ++k) {
        const TroopRecord& a = game().troop(0, static_cast<int>(refs[k] >> 16));
        if (!VNQCGame::isTroopPresent(a) || !hasHangar(*game().masterData().unitType(a.unitTypeId))) continue;
        for (size_t n = k + 1; n < refs.size(); ++n) {
            const TroopRecord& b = game().troop(0, static_cast<int>(refs[n] >> 16));
            if (!VNQCGame::isTroopPresent(b)) continue;
            if (!hasHangar(*game().masterData().unitType(b.unitTypeId))) {
                from = static_cast<int>(refs[k] >> 16);
                to = static_cast<int>(refs[n] >> 16);
            }
            // Reached at the first present troop, fitting or not, because that is the one the next
            // button would lead to.
            break;
        }
    }
    ASSERT_GE(from, 0);
    run(0, from, [&](VNQCTroopInfoWindow& w, VNQCTextLog&) {
        SendMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopInfoWindow::CargoPageId, BN_CLICKED), 0);
        ASSERT_EQ(w.lowerPage(), 3);
        ASSERT_EQ(w.nextIndex(), to);
        SendMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopInfoWindow::NextId, BN_CLICKED), 0);
        EXPECT_EQ(w.index(), to);
        // Page 3 is the cargo page. The new troop has none, so the window has to fall back to page
        // 2 and hide the button as well.
        EXPECT_EQ(w.lowerPage(), 2);
        EXPECT_FALSE(IsWindowVisible(w.control(VNQCTroopInfoWindow::CargoPageId)));
    });
}

TEST_F(TroopInfoTest, DestroyedTroopWarnsAndOpensNothing)
{
    const int i = findTroop([](const TroopRecord&, const UnitTypeRecord&) { return true; });
    TroopRecord& t = game().troop(0, i);
    const TroopRecord saved = t;
    // Both fields are cleared, since together they can also hold a number for a troop that has yet
    // to appear, as the troop list test does with 1000.
    t.used = 0;
    t.carryOverHigh = 0;
    // Must exist before run(), so that the warning is recorded instead of waiting for someone to
    // answer it.
    MessageBoxInterceptor boxes;
    EXPECT_FALSE(run(0, i, [](VNQCTroopInfoWindow&, VNQCTextLog&) {}));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "警告");
    EXPECT_EQ(boxes.boxes()[0].text, "すでにこの部隊は全滅しています。部隊詳細情報を閉じます。");
    t = saved;
    // Indexes outside the list name no troop either.
    boxes.clear();
    // One index past the list and one country past the eight: each must give its own box, hence
    // two after the clear.
    EXPECT_FALSE(run(0, 60000, [](VNQCTroopInfoWindow&, VNQCTextLog&) {}));
    EXPECT_FALSE(run(12, 0, [](VNQCTroopInfoWindow&, VNQCTextLog&) {}));
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

}  // namespace
