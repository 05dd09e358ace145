// The refill, supply and income dialogs run modally over a running game and
// driven by window messages from inside their modal loops: the user's
// choices end up in the requests, and what the dialogs show follows them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/fillrequest.h"
#include "game/data/game.h"
#include "game/data/supplyrequest.h"
#include "game/data/utility.h"
#include "game/infowin/servicedialogs.h"
#include "game/rules/turnrules.h"
#include "framework/dc.h"
#include "game/shell/bitmapbutton.h"
#include "tests/infowin/drawntextcheck.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/windowshot.h"

namespace {

// The high byte 0x02 is the one PALETTERGB sets. The text log's colours are compared whole, so a
// plain RGB value would not match.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kHighlight = 0x02000000 | RGB(0, 200, 240);

struct ButtonState {
    bool enabled, latched;
};
// Reads a button as the user would find it. A control that is not a VNQCBitmapButton counts as not
// latched.
ButtonState stateOf(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    auto* b = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(item));
    return {IsWindowEnabled(item) != 0, b && b->latched()};
}

// A normal game on its phase thread waiting in country 0's action phase.
class ServiceDialogTest : public ::testing::Test {
protected:
    // One game for the whole suite: the tests change a troop and the funds
    // and put them back.
    static void SetUpTestSuite()
    {
        harness = new GameHarness(PlayNormal);
        // Leaving here keeps started false, and each test then stops at the first check of SetUp.
        if (!harness->loadBundledMap("strait.dm3")) return;
        for (int c = 0; c < 8; ++c)
            if (harness->game().country(c).control != 0)
                harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->start();
        // The phase thread then waits in the user's action phase, which lets the tests alter the
        // troop and the funds between dialogs.
        started = harness->waitForUserPhase(0, PhaseAction);
    }
    static void TearDownTestSuite()
    {
        delete harness;
        harness = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(started);
        host.emplace(640, 480);
        ShowWindow(host->hwnd, SW_SHOW);
        // Takes the first present troop whose type has room for four members and a durability of
        // at least 10. The tests need both: they set strengths up to 10, and one of them adds two
        // members to two.
        for (int i = 0; i < game().troopCount(0); ++i) {
            const TroopRecord& t = game().troop(0, i);
            const UnitTypeRecord* type = game().masterData().unitType(t.unitTypeId);
            if (VNQCGame::isTroopPresent(t) && type && type->formationSize >= 4 && type->durability >= 10) {
                troop = i;
                break;
            }
        }
        ASSERT_GE(troop, 0);
        // The whole record is copied, so TearDown undoes whatever a test did to the troop.
        saved = game().troop(0, troop);
        savedFunds = game().country(0).funds;
    }
    void TearDown() override
    {
        // This also runs after a failed SetUp, when troop may still be -1 and there is no record
        // to put back.
        if (troop >= 0) game().troop(0, troop) = saved;
        game().country(0).funds = savedFunds;
        host.reset();
    }
    VNQCGame& game() { return harness->game(); }
    TroopRecord& subject() { return game().troop(0, troop); }
    // Looked up anew at each call, so a durability changed in the master data shows here at once.
    const UnitTypeRecord& type() { return *game().masterData().unitType(subject().unitTypeId); }
    // The price of one member at country 0's price rate.
    long long memberPrice()
    {
        // The floor of 1 keeps a member from being free, so price - 1 in the short-funds test
        // cannot fall below zero before it is cast to unsigned.
        return std::max<long long>(1, scaledUnitCount(type(), game().country(0).priceRate, 1, type().formationSize));
    }
    void setStrengths(std::vector<int> s)
    {
        // All ten places are written: {8, 10, 7} leaves 8, 10, 7 and seven zeros, so nothing of
        // the troop's earlier strengths remains.
        for (int i = 0; i < 10; ++i) subject().strengths[i] = static_cast<uint8_t>(i < int(s.size()) ? s[i] : 0);
    }

    static inline GameHarness* harness = nullptr;
    static inline bool started = false;
    std::optional<TestHostWindow> host;
    // Index into country 0's troops, or -1 while no suitable one has been found.
    int troop = -1;
    TroopRecord saved{};
    uint32_t savedFunds = 0;
};

TEST_F(ServiceDialogTest, RefillWithOnlyMembersToAddOffersAddOnly)
{
    setStrengths({10, 10});
    game().country(0).funds = 100000000;
    // Two members to add and no points to restore, so adding is the only choice with anything to
    // do.
    VNQCFillRequest request{0, troop, 2, 0, 0, 0, 0};
    ButtonState restoreOnly{}, addOnly{}, both{};
    // The buttons exist only while the dialog is open, so their states are copied out from inside
    // the modal loop before OK (1000) ends it.
    DialogScript script("補充", {[&](HWND d) {
                                     restoreOnly = stateOf(d, 1002);
                                     addOnly = stateOf(d, 1003);
                                     both = stateOf(d, 1004);
                                     clickDialogItem(d, 1000);
                                 }});
    VNQCFillTroopDialog dialog(&*host, request);
    EXPECT_EQ(game().inputFlag(), 0);  // cleared while the dialog exists
    EXPECT_EQ(dialog.run(), 1);
    ASSERT_TRUE(script.finished());
    EXPECT_FALSE(restoreOnly.enabled);
    EXPECT_FALSE(both.enabled);
    EXPECT_TRUE(addOnly.enabled);
    // The one choice open is latched without a click.
    EXPECT_TRUE(addOnly.latched);
    EXPECT_FALSE(restoreOnly.latched || both.latched);
    EXPECT_EQ(request.addChosen, 1);
    EXPECT_EQ(request.restoreChosen, 0);
    EXPECT_EQ(request.addCount, 2);
    const int full = type().durability;
    // The two members already there keep their 10, and the two added ones come in at the type's
    // full durability.
    EXPECT_EQ(dialog.shownStrengths(), (std::vector<int>{10, 10, full, full}));
}

TEST_F(ServiceDialogTest, RestoringFivePointsFillsEightTenAndSeven)
{
    // A durability of 10 makes the three members lack 2, 0 and 3 points, which is just the 5 the
    // request offers. The old value is put back right after the run, before any check can end the
    // test.
    const uint8_t savedDurability = type().durability;
    game().masterData().unitType(subject().unitTypeId)->durability = 10;
    setStrengths({8, 10, 7});
    game().country(0).funds = 100000000;
    VNQCFillRequest request{0, troop, 0, 5, 1, 0, 0};
    VNQCTextLog log;
    DialogScript script("補充", {[&](HWND d) { clickDialogItem(d, 1000); }});
    VNQCFillTroopDialog dialog(&*host, request);
    dialog.setTextLog(&log);
    EXPECT_EQ(dialog.run(), 1);
    game().masterData().unitType(subject().unitTypeId)->durability = savedDurability;
    EXPECT_EQ(dialog.shownStrengths(), (std::vector<int>{10, 10, 10}));
    for (int i = 0; i < 3; ++i) {
        // The strength cells are 12 pixels wide and 40 apart, so the third one runs from 184 to
        // 196.
        auto t = lastTextAt(log, {104 + 40 * i, 120, 116 + 40 * i, 132});
        ASSERT_TRUE(t) << i;
        EXPECT_EQ(t->text, "10");
    }
    EXPECT_EQ(request.restoreChosen, 1);
    EXPECT_EQ(request.addChosen, 0);
    // Five of ten durability points cost half the scaled price, rounded down. Multiplying before
    // dividing matters in whole numbers: a price of 7 gives 35 / 10 = 3, while 5 / 10 taken first
    // would give 0.
    const long long cost = static_cast<long long>(scaledUnitCount(type(), game().country(0).priceRate, 1, 10)) * 5 / 10;
    auto total = lastTextAt(log, {40, 168, 76, 180});
    ASSERT_TRUE(total);
    EXPECT_EQ(total->text, fmt("%6d", static_cast<int>(cost)));
    auto left = lastTextAt(log, {184, 168, 238, 180});
    ASSERT_TRUE(left);
    EXPECT_EQ(left->text, fmt("%9d", static_cast<int>(100000000 - cost)));
}

TEST_F(ServiceDialogTest, ShortFundsLowerTheAddedMembersInTheRequest)
{
    setStrengths({10});
    const long long price = memberPrice();
    struct Case {
        long long funds;
        int command;
        int expectedAdded;
    };
    // One member's price buys one of the three offered; less buys none.
    const Case cases[] = {{price, 1003, 1}, {price - 1, 1003, 0}, {price - 1, 1004, 0}};
    for (const Case& c : cases) {
        game().country(0).funds = static_cast<uint32_t>(c.funds);
        // A fresh request for each case, since the dialog writes the user's choices and the
        // lowered count into it.
        VNQCFillRequest request{0, troop, 3, 4, 0, 0, 0};
        int shownAdd = -1;
        // The dialog is built before the script here, because the second step reads from it.
        VNQCFillTroopDialog dialog(&*host, request);
        DialogScript script("補充", {[&](HWND d) { clickDialogItem(d, c.command); },
                                     [&](HWND d) {
                                         // Read in a step of its own, after the click on the
                                         // choice, so that it is the count settled by that choice.
                                         shownAdd = dialog.shownAddCount();
                                         clickDialogItem(d, 1000);
                                     }});
        EXPECT_EQ(dialog.run(), 1);
        EXPECT_EQ(shownAdd, c.expectedAdded) << c.funds << " " << c.command;
        // What is carried out is what was shown, not what was offered.
        EXPECT_EQ(request.addCount, c.expectedAdded);
        // Pressing an adding button is not enough: when the funds buy no member, the add flag
        // stays 0.
        EXPECT_EQ(request.addChosen, c.expectedAdded > 0 ? 1 : 0);
        // With 1004 the restoring stays chosen even though no member can be paid for.
        EXPECT_EQ(request.restoreChosen, c.command == 1004 ? 1 : 0);
        // With 1004 the restoring may still cost something, so a total of 0 is expected only for
        // adding alone.
        if (c.command == 1003 && c.expectedAdded == 0) {
            EXPECT_EQ(dialog.shownTotal(), 0);
        }
    }
}

TEST_F(ServiceDialogTest, CloseAndRightClickCancelTheRefill)
{
    setStrengths({10, 5});
    game().country(0).funds = 100000000;
    for (UINT message : {UINT(WM_CLOSE), UINT(WM_NCRBUTTONUP), UINT(WM_RBUTTONUP)}) {
        VNQCFillRequest request{0, troop, 2, 5, 0, 0, 0};
        // Posted rather than sent, so the step has returned before the dialog handles the message
        // and ends its loop.
        DialogScript script("補充", {[&](HWND d) { PostMessageA(d, message, 0, 0); }});
        VNQCFillTroopDialog dialog(&*host, request);
        // The answer 0 means cancelled, as against 1 for OK, and neither offer may then be marked
        // as chosen.
        EXPECT_EQ(dialog.run(), 0) << message;
        EXPECT_EQ(request.addChosen, 0) << message;
        EXPECT_EQ(request.restoreChosen, 0) << message;
    }
    EXPECT_EQ(game().inputFlag(), 1);  // given back when the dialogs went
}

TEST_F(ServiceDialogTest, RefillOfAUnitTypeWithoutDurabilityDividesByNothing)
{
    // A reference into the game's master data: the change applies to every troop of this type, so
    // it is undone as soon as the dialog has run.
    UnitTypeRecord& t = *game().masterData().unitType(subject().unitTypeId);
    const uint8_t savedDurability = t.durability;
    t.durability = 0;
    setStrengths({3, 2});
    game().country(0).funds = 100000000;
    VNQCFillRequest request{0, troop, 0, 4, 1, 0, 0};
    // Restoring is chosen by a click as well, so the cost is worked out again on the user's choice
    // and not only when the dialog opens.
    DialogScript script("補充", {[&](HWND d) { clickDialogItem(d, 1002); }, [&](HWND d) { clickDialogItem(d, 1000); }});
    VNQCFillTroopDialog dialog(&*host, request);
    const int answer = dialog.run();
    t.durability = savedDurability;
    EXPECT_EQ(answer, 1);
    // Without durability there is no share of a member to charge for, and the expected total is 0.
    EXPECT_EQ(dialog.shownTotal(), 0);
}

// Fuel costs 300. Ammunition is normal 500 plus supply 200, together 700, so everything comes to
// 1000. The engineer entry is all zeros, and the tests expect it to stay unchosen.
VNQCSupplyRequest supplyRequest(int troop)
{
    VNQCSupplyRequest r;
    r.list = 0;
    r.index = troop;
    r.fuel = {1, 300, 1, 0};
    r.normal = {1, 500, 1, 0};
    r.engineer = {0, 0, 0, 0};
    r.supply = {1, 200, 1, 0};
    return r;
}

TEST_F(ServiceDialogTest, SupplyTheCountryCannotPayForOpensUnchosen)
{
    // Fuel (300) is paid for; the ammunition (700) is not.
    game().country(0).funds = 500;
    VNQCSupplyRequest request = supplyRequest(troop);
    ButtonState fuelOnly{}, ammunitionOnly{}, both{};
    int shownCost = -1;
    // The constructor already settles what can be paid for, which is why the request is checked
    // before run(). Of the 500, fuel takes 300, and neither the 500 alone nor the 200 left covers
    // the 700 for ammunition.
    VNQCSupplyTroopDialog dialog(&*host, request);
    EXPECT_EQ(request.fuel.chosen, 1);
    EXPECT_EQ(request.normal.chosen + request.supply.chosen, 0);
    DialogScript script("補給", {[&](HWND d) {
                                     fuelOnly = stateOf(d, 1005);
                                     ammunitionOnly = stateOf(d, 1006);
                                     both = stateOf(d, 1007);
                                     shownCost = dialog.shownCost();
                                     clickDialogItem(d, 1000);
                                 }});
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_TRUE(fuelOnly.enabled && fuelOnly.latched);
    EXPECT_FALSE(ammunitionOnly.enabled);
    EXPECT_FALSE(both.enabled);
    EXPECT_EQ(shownCost, 300);
    EXPECT_EQ(request.fuel.chosen, 1);
    // OK with no other click must carry out the opening choice unchanged.
    EXPECT_EQ(request.normal.chosen + request.engineer.chosen + request.supply.chosen, 0);
}

TEST_F(ServiceDialogTest, SupplyChoicesReachTheRequest)
{
    game().country(0).funds = 100000;
    struct Case {
        std::vector<int> clicks;
        int fuel, normal, supply, cost;
    };
    // The choices replace each other, so the last one clicked counts: 1006 and then 1005 leaves
    // fuel alone at 300. OK at once takes everything for 1000, and Cancel (1001) clears all the
    // flags even after a choice was clicked.
    const Case cases[] = {
        {{1000}, 1, 1, 1, 1000},
        {{1006, 1000}, 0, 1, 1, 700},
        {{1006, 1005, 1000}, 1, 0, 0, 300},
        {{1005, 1007, 1000}, 1, 1, 1, 1000},
        {{1006, 1001}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VNQCSupplyRequest request = supplyRequest(troop);
        VNQCTextLog log;
        VNQCSupplyTroopDialog dialog(&*host, request);
        dialog.setTextLog(&log);
        std::vector<std::function<void(HWND)>> steps;
        // The id is captured by value, because the loop variable is gone by the time the modal
        // loop runs the step.
        for (int id : c.clicks) steps.push_back([id](HWND d) { clickDialogItem(d, id); });
        DialogScript script("補給", steps);
        const int answer = dialog.run();
        EXPECT_EQ(answer, c.clicks.back() == 1000 ? 1 : 0);
        EXPECT_EQ(request.fuel.chosen, c.fuel);
        EXPECT_EQ(request.normal.chosen, c.normal);
        EXPECT_EQ(request.supply.chosen, c.supply);
        EXPECT_EQ(request.engineer.chosen, 0);
        // The figures are checked only after OK. For ammunition alone they are 700 and 100000 -
        // 700 = 99300, padded to six and nine places.
        if (answer == 1) {
            auto cost = lastTextAt(log, {40, 64, 76, 76});
            ASSERT_TRUE(cost);
            EXPECT_EQ(cost->text, fmt("%6d", c.cost));
            auto left = lastTextAt(log, {184, 64, 238, 76});
            ASSERT_TRUE(left);
            EXPECT_EQ(left->text, fmt("%9d", 100000 - c.cost));
        }
    }
}

namespace {

// Kept as plain RGB because GetPixel returns colours in that form. Comparisons with the text log
// add the high byte 0x02.
constexpr COLORREF kLabel = RGB(200, 212, 232);

std::string captionOf(HWND dialog, int id)
{
    auto* b = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(dialog, id)));
    // The fallback matches none of the expected names, so a wrong control shows up as a readable
    // failure.
    return b ? b->caption() : "(no picture button)";
}

// Pixels of the label colour the picture holds in r.
int labelPixels(const ktCBitmap* picture, RECT r)
{
    // -1 keeps a missing picture apart from a picture without label pixels, which gives 0.
    if (!picture || !picture->handle()) return -1;
    ktCMemoryDC dc(nullptr);
    dc.select(picture->handle());
    int n = 0;
    // Right and bottom are left out, as usual for Windows rectangles: {148, 168, 182, 180} covers
    // 34 by 12 pixels.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (GetPixel(dc.hdc, x, y) == kLabel) ++n;
    // A bitmap can be selected into only one device context at a time, so it is let go here to
    // leave it free for the dialog's own drawing.
    dc.deselect();
    return n;
}

}  // namespace

// The strips' faces are plain: every button carries its name, and every
// figure a caption drawn into the picture, which survives a redrawn area.
TEST_F(ServiceDialogTest, EveryButtonIsNamedAndEveryFigureCaptioned)
{
    setStrengths({10, 6});
    game().country(0).funds = 100000000;
    struct Named {
        int id;
        const char* caption;
    };
    auto expectNamed = [](HWND d, std::initializer_list<Named> names) {
        for (const Named& n : names) EXPECT_EQ(captionOf(d, n.id), n.caption) << n.id;
    };
    auto hasText = [](const VNQCTextLog& log, const char* text, RECT r) {
        auto t = lastTextAt(log, r);
        // False as well when nothing was drawn in that rectangle, so a missing caption fails the
        // check instead of reading an empty result.
        return t && t->text == text && t->colour == (0x02000000 | kLabel);
    };
    {
        VNQCFillRequest request{0, troop, 2, 4, 0, 0, 0};
        VNQCTextLog log;
        VNQCFillTroopDialog dialog(&*host, request);
        dialog.setTextLog(&log);
        // Starting at -1 makes the check for more than 20 pixels fail if the step never ran.
        int before = -1, after = -1;
        DialogScript script("補充", {[&](HWND d) {
                                         expectNamed(d, {{1002, "回復のみ"}, {1003, "増員のみ"}, {1004, "回復と増員"},
                                                         {1000, "OK"}, {1001, "キャンセル"}});
                                         before = labelPixels(dialog.picture(), {148, 168, 182, 180});
                                         clickDialogItem(d, 1003);
                                     },
                                     [&](HWND d) {
                                         // The choice redrew the result area, in which the caption stands.
                                         after = labelPixels(dialog.picture(), {148, 168, 182, 180});
                                         writeWindowShotTo(windowShotsFolder(), d, "refill_named", 150);
                                         clickDialogItem(d, 1000);
                                     }});
        EXPECT_EQ(dialog.run(), 1);
        ASSERT_TRUE(script.finished());
        EXPECT_GT(before, 20);
        // Equal counts show that the caption came through the redraw whole. The lower bound of 20
        // only proves that there is text, without fixing the shapes of its letters.
        EXPECT_EQ(after, before);
        EXPECT_EQ(request.addChosen, 1);
        EXPECT_TRUE(hasText(log, "現在", {8, 56, 38, 68}));
        EXPECT_TRUE(hasText(log, "費用", {8, 168, 38, 180}));
        EXPECT_TRUE(hasText(log, "残金", {148, 168, 182, 180}));
    }
    {
        // Enough for the whole 1000 of the supply request, so no choice is ruled out for lack of
        // money.
        game().country(0).funds = 100000;
        VNQCSupplyRequest request = supplyRequest(troop);
        VNQCTextLog log;
        VNQCSupplyTroopDialog dialog(&*host, request);
        dialog.setTextLog(&log);
        DialogScript script("補給", {[&](HWND d) {
                                         expectNamed(d, {{1005, "燃料のみ"}, {1006, "弾薬のみ"}, {1007, "燃料と弾薬"},
                                                         {1000, "OK"}, {1001, "キャンセル"}});
                                         writeWindowShotTo(windowShotsFolder(), d, "supply_named", 150);
                                         clickDialogItem(d, 1000);
                                     }});
        EXPECT_EQ(dialog.run(), 1);
        ASSERT_TRUE(script.finished());
        EXPECT_TRUE(hasText(log, "費用", {8, 64, 38, 76}));
        EXPECT_TRUE(hasText(log, "残金", {148, 64, 182, 76}));
        EXPECT_GT(labelPixels(dialog.picture(), {148, 64, 182, 76}), 20);
    }
    {
        VNQCTextLog log;
        VNQCIncomeDialog dialog(&*host);
        dialog.setTextLog(&log);
        DialogScript script("収入", {[&](HWND d) {
                                         expectNamed(d, {{1000, "OK"}});
                                         writeWindowShotTo(windowShotsFolder(), d, "income_named", 150);
                                         clickDialogItem(d, 1000);
                                     }});
        EXPECT_EQ(dialog.run(), 1);
        ASSERT_TRUE(script.finished());
        EXPECT_TRUE(hasText(log, "今回の収入", {16, 12, 180, 24}));
        EXPECT_TRUE(hasText(log, "資金", {16, 36, 180, 48}));
        EXPECT_TRUE(hasText(log, "物価", {16, 60, 180, 72}));
    }
}

TEST_F(ServiceDialogTest, IncomeReportHighlightsTheCeilingAndTheLargestIncome)
{
    CountryRecord& c = game().country(0);
    // TearDown gives back only the troop and the funds, so this test keeps the cap itself and
    // restores it after the cases.
    const uint32_t savedCap = c.fundsCap;
    struct Case {
        long long income;
        uint32_t funds, cap;
        int market;
        std::string incomeText, priceText;
        COLORREF incomeColour, fundsColour;
    };
    // The first case has funds equal to the cap and an income above eight digits: both are
    // highlighted and 123456789 is shown as 99999999. The second stays one below the cap, 4999 of
    // 5000, so both figures are white. Rule 9 decides between the price rate in percent and "--".
    const Case cases[] = {
        {123456789, 5000, 5000, 0, "99999999", "--", kHighlight, kHighlight},
        {1200, 4999, 5000, 1, "1200", fmt("%d%%", c.priceRate), kWhite, kWhite},
    };
    for (const Case& k : cases) {
        // The game values are set before the dialog is built, so it finds them whether it reads
        // them on construction or while running.
        game().setReportedIncome(k.income);
        c.funds = k.funds;
        c.fundsCap = k.cap;
        game().setRule(9, k.market);
        VNQCTextLog log;
        VNQCIncomeDialog dialog(&*host);
        dialog.setTextLog(&log);
        DialogScript script("収入", {[&](HWND d) { clickDialogItem(d, 1000); }});
        EXPECT_EQ(dialog.run(), 1);
        auto income = lastTextAt(log, {192, 12, 252, 24});
        ASSERT_TRUE(income);
        EXPECT_EQ(income->text, k.incomeText);
        EXPECT_EQ(income->colour, k.incomeColour);
        auto funds = lastTextAt(log, {192, 36, 252, 48});
        ASSERT_TRUE(funds);
        EXPECT_EQ(funds->text, fmt("%u", k.funds));
        EXPECT_EQ(funds->colour, k.fundsColour);
        auto price = lastTextAt(log, {228, 60, 252, 72});
        ASSERT_TRUE(price);
        EXPECT_EQ(price->text, k.priceText);
    }
    c.fundsCap = savedCap;
    // A right press closes it as the close box does, with 0.
    for (UINT message : {UINT(WM_NCRBUTTONDOWN), UINT(WM_RBUTTONDOWN), UINT(WM_CLOSE)}) {
        VNQCIncomeDialog dialog(&*host);
        DialogScript script("収入", {[&](HWND d) { PostMessageA(d, message, 0, 0); }});
        EXPECT_EQ(dialog.run(), 0) << message;
    }
}

// Rules whose income is known: the income rules come with the economy.
class KnownIncomeRules : public VNQCTurnRules {
public:
    explicit KnownIncomeRules(VNQCGame& game) : VNQCTurnRules(game) {}
    // Every country gets the same 1234, so the figure in the report is known in advance.
    std::optional<int64_t> countryIncome(int) override { return 1234; }
    // Adds the income as it stands, with no look at the country's funds cap.
    void creditIncome(int country, int64_t income) override
    {
        game_.country(country).funds += static_cast<uint32_t>(income);
    }
    // Reports the computer's turn as finished at once, so the other countries pass quickly and the
    // user's second turn comes round.
    int runThinkTurn(int, const std::atomic<bool>*) override { return ThinkFinished; }
};

// The Income phase of the user's second turn waits for the report; the
// real dialog answers it, and the phase thread goes on to the next phase.
TEST(IncomeHandshake, TheReportDialogEndsTheIncomePhasesWait)
{
    // A harness of its own rather than the suite's, since this test replaces the turn rules and
    // drives the phases onward.
    GameHarness h(PlayNormal);
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    for (int c = 0; c < 8; ++c)
        if (h.game().country(c).control != 0) h.setControl(c, c == 0 ? ControlUser : ControlComputer);
    h.game().options().set(OptShowIncome, 1);
    h.game().setRule(33, 0);  // no production phase
    // The rules, the option and the hold are all set before start(), so the phase thread runs
    // under them from its first phase.
    h.setTurnRules([](VNQCGame& g) { return std::make_unique<KnownIncomeRules>(g); });
    h.setMainWindowShown(true);
    // The income report is held for the test to answer, which is what keeps the phase thread in
    // the Income phase below.
    h.hold(GameHarness::AnswerIncomeReport);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    // Ends the user's first action phase. The computer countries take their turns, and the next
    // stop is the report of country 0's second turn.
    h.endActionPhase();
    ASSERT_TRUE(h.waitForHeld(GameHarness::AnswerIncomeReport, 60000));
    // The phase thread is waiting for the answer here, so the phase and the current country stand
    // still while they are read.
    EXPECT_EQ(h.progress().phase, PhaseIncome);
    EXPECT_EQ(h.progress().currentCountry, 0);
    TestHostWindow host(640, 480);
    ShowWindow(host.hwnd, SW_SHOW);
    VNQCTextLog log;
    int answer = -1;
    {
        // The inner block destroys the dialog before the wait is released, so the phase thread
        // goes on only once the dialog is gone.
        VNQCIncomeDialog dialog(&host);
        dialog.setTextLog(&log);
        DialogScript script("収入", {[&](HWND d) { clickDialogItem(d, 1000); }});
        answer = dialog.run();
    }
    EXPECT_EQ(answer, 1);
    auto income = lastTextAt(log, {192, 12, 252, 24});
    ASSERT_TRUE(income);
    EXPECT_EQ(income->text, "1234");
    auto funds = lastTextAt(log, {192, 36, 252, 48});
    ASSERT_TRUE(funds);
    // Compared with the country's funds while the phase thread is still held, so the amount cannot
    // move between the drawing and the check.
    EXPECT_EQ(funds->text, fmt("%u", h.game().country(0).funds));
    // Closing the dialog does not free the phase thread in this test: the answer is passed on by
    // this call.
    h.release(GameHarness::AnswerIncomeReport);
    // Waits for any phase other than Income, because the thread may already be past the next one
    // when the condition is looked at.
    EXPECT_TRUE(h.waitUntil([&] { return h.progress().phase != PhaseIncome; }));
}

}  // namespace
