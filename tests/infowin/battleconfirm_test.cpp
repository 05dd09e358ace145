// The battle confirmation over a running game, with odds from a function
// of the test's own: the weapon choice, the recomputation, the answers,
// the first-strike preview on a copy, and the troop-list pause from
// another thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/infowin/battleconfirm.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindowmessages.h"
#include "tests/infowin/drawntextcheck.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

// Odds that follow the chosen slots, so a test can tell which slot they
// were computed for.
VNQCBattleOdds oddsFor(const VNQCBattleOdds& in)
{
    VNQCBattleOdds out = in;
    for (int s = 0; s < 2; ++s) {
        VNQCBattleSide& side = out.side[s];
        const int slot = side.slot;
        side.damagePerHit = slot < 0 ? 0 : 3 + slot;
        side.shots = slot < 0 ? 0 : 1 + slot;
        side.finalHitChance = 40 + 5 * slot;
        side.baseHit = 40;
        side.rawHitChance = 40;
        side.evasion = 20;
        side.baseEvasion = 20;
        side.rawEvasion = 20;
        side.encirclementReduction = 7;
        const int otherSlot = out.side[1 - s].slot;
        side.expectedHits = otherSlot < 0 ? 0 : 2 + otherSlot;
    }
    return out;
}

class BattleConfirmTest : public ::testing::Test {
protected:
    // One game for the suite; the dialogs change nothing in it.
    static void SetUpTestSuite()
    {
        harness = new GameHarness(PlayNormal);
        if (!harness->loadBundledMap("strait.dm3")) return;
        for (int c = 0; c < 8; ++c)
            if (harness->game().country(c).control != 0)
                harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->game().setRule(3, 0);  // every troop seen
        harness->start();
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
        host.emplace(800, 600);
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override { host.reset(); }
    VNQCGame& game() { return harness->game(); }

    VNQCBattleSide sideOf(int list, int index)
    {
        const TroopRecord& t = game().troop(list, index);
        VNQCBattleSide s;
        s.list = list;
        s.index = index;
        s.country = list;
        s.unitTypeId = t.unitTypeId;
        s.column = t.col;
        s.row = t.row;
        return s;
    }

    // A pair of an own attacker and an enemy defender placed (in the pair
    // only) at distance, where the choosing side has at least want
    // selectable weapons.
    bool findPair(int distance, int choosing, int want, VNQCBattleOdds& pair)
    {
        for (int a = 0; a < game().troopCount(0); ++a) {
            if (!VNQCGame::isTroopPresent(game().troop(0, a))) continue;
            for (int list = 1; list < 8; ++list) {
                if (!game().isEnemy(0, list)) continue;
                for (int d = 0; d < game().troopCount(list); ++d) {
                    if (!VNQCGame::isTroopPresent(game().troop(list, d))) continue;
                    VNQCBattleOdds p;
                    p.side[0] = sideOf(0, a);
                    p.side[1] = sideOf(list, d);
                    if (!placeAt(p, distance)) continue;
                    VNQCBattleConfirmDialog probe(&*host, p, oddsFor, 0,
                                                  choosing ? VNQCBattleConfirmDialog::ModeCounterAttack
                                                           : VNQCBattleConfirmDialog::ModeAttack);
                    std::vector<int> slots;
                    for (int s = 0; s < 5; ++s)
                        if (probe.weaponSelectable(choosing, s)) slots.push_back(s);
                    if (static_cast<int>(slots.size()) < want) continue;
                    const int other = 1 - choosing;
                    for (int s = 0; s < 5; ++s)
                        if (probe.weaponSelectable(other, s)) {
                            p.side[other].slot = s;
                            break;
                        }
                    p.side[choosing].slot = slots[0];
                    pair = oddsFor(p);
                    selectable = slots;
                    return true;
                }
            }
        }
        return false;
    }
    // The attacker's pair position moved to distance from the defender.
    bool placeAt(VNQCBattleOdds& p, int distance)
    {
        const HexPoint target{p.side[1].column, p.side[1].row};
        for (int row = std::max(0, target.row - 3); row <= std::min(game().mapHeight() - 1, target.row + 3); ++row)
            for (int col = std::max(0, target.col - 3); col <= std::min(game().mapWidth() - 1, target.col + 3); ++col)
                if (hexDistance({col, row}, target) == distance) {
                    p.side[0].column = col;
                    p.side[0].row = row;
                    return true;
                }
        return false;
    }

    static inline GameHarness* harness = nullptr;
    static inline bool started = false;
    std::optional<TestHostWindow> host;
    std::vector<int> selectable;
};

TEST_F(BattleConfirmTest, CounterAttackChoosesOnTheRightAndRecomputesOnAChange)
{
    VNQCBattleOdds pair;
    if (!findPair(1, 1, 2, pair)) GTEST_SKIP() << "no defender of the map has two weapons for a counter-attack";
    const TroopRecord before = game().troop(pair.side[1].list, pair.side[1].index);
    int calls = 0;
    VNQCTextLog log;
    const int second = selectable[1];
    std::vector<RECT> buttonRects;
    std::optional<VNQCBattleConfirmDialog> dialog;
    dialog.emplace(
        &*host, pair,
        [&](const VNQCBattleOdds& p) {
            ++calls;
            return oddsFor(p);
        },
        0, VNQCBattleConfirmDialog::ModeCounterAttack);
    dialog->setTextLog(&log);
    DialogScript script("戦闘確認", {[&](HWND d) {
                                        for (int s : selectable) {
                                            RECT r{};
                                            GetWindowRect(GetDlgItem(d, 1002 + s), &r);
                                            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
                                            buttonRects.push_back(r);
                                        }
                                        clickDialogItem(d, 1002 + selectable[0]);  // already chosen: nothing
                                    },
                                    [&](HWND d) { clickDialogItem(d, 1002 + second); },
                                    [&](HWND d) { clickDialogItem(d, 1001); }});
    EXPECT_EQ(dialog->run(), 0);
    EXPECT_EQ(game().inputFlag(), 0);  // cleared while the dialog exists
    ASSERT_EQ(buttonRects.size(), selectable.size());
    for (size_t i = 0; i < selectable.size(); ++i) {
        EXPECT_EQ(buttonRects[i].left, 312);
        EXPECT_EQ(buttonRects[i].top, 148 + 22 * selectable[i]);
    }
    EXPECT_EQ(calls, 1);  // the chosen weapon again changed nothing
    EXPECT_EQ(dialog->pair().side[1].slot, second);
    // The defender's damage per hit is drawn from the new odds at once.
    auto damage = lastTextAt(log, {352, 276, 370, 288});
    ASSERT_TRUE(damage);
    EXPECT_EQ(damage->text, fmt("%2d", 3 + second));
    // Cancel leaves the game as it was.
    const TroopRecord& after = game().troop(pair.side[1].list, pair.side[1].index);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(TroopRecord)), 0);
    dialog.reset();
    EXPECT_EQ(game().inputFlag(), 1);
}

TEST_F(BattleConfirmTest, AnswersByButtonCloseBoxAndRightClick)
{
    VNQCBattleOdds pair;
    if (!findPair(1, 0, 1, pair)) GTEST_SKIP() << "no attacker of the map can fire at distance 1";
    struct Case {
        std::function<void(HWND)> step;
        int answer;
        bool animate;
    };
    const Case cases[] = {
        {[](HWND d) { clickDialogItem(d, 1000); }, 1, false},
        {[](HWND d) { clickDialogItem(d, 1008); }, 1, true},
        {[](HWND d) { clickDialogItem(d, 1001); }, 0, false},
        {[](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }, 0, false},
        {[](HWND d) { PostMessageA(d, WM_NCRBUTTONDOWN, HTCAPTION, 0); }, 0, false},
    };
    for (const Case& c : cases) {
        VNQCBattleConfirmDialog dialog(&*host, pair, oddsFor, 0, VNQCBattleConfirmDialog::ModeAttack);
        DialogScript script("戦闘確認", {c.step});
        EXPECT_EQ(dialog.run(), c.answer);
        EXPECT_EQ(dialog.animateRequested(), c.animate);
    }
}

// The buttons' faces are plain: each names what it does in the dialog's mode.
TEST_F(BattleConfirmTest, TheButtonsNameTheirActionByMode)
{
    VNQCBattleOdds pair;
    if (!findPair(1, 0, 1, pair)) GTEST_SKIP() << "no attacker of the map can fire at distance 1";
    struct Case {
        int mode;
        const char *go, *animate;
    };
    const Case cases[] = {
        {VNQCBattleConfirmDialog::ModeAttack, "攻撃", "アニメーションで攻撃"},
        {VNQCBattleConfirmDialog::ModeIntercept, "迎撃", "アニメーションで迎撃"},
        {VNQCBattleConfirmDialog::ModeDelegatedAttack, "攻撃", "アニメーションで攻撃"},
        {VNQCBattleConfirmDialog::ModeCounterAttack, "反撃", "アニメーションで反撃"},
    };
    auto captionOf = [](HWND d, int id) {
        auto* b = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(d, id)));
        return b ? b->caption() : std::string("(no picture button)");
    };
    for (const Case& c : cases) {
        std::string go, stop, animate;
        VNQCBattleConfirmDialog dialog(&*host, pair, oddsFor, 0, c.mode);
        DialogScript script("戦闘確認", {[&](HWND d) {
                                            go = captionOf(d, 1000);
                                            stop = captionOf(d, 1001);
                                            animate = captionOf(d, 1008);
                                            writeWindowShotTo(windowShotsFolder(), d, "battleconfirm_mode" + std::to_string(c.mode), 150);
                                            clickDialogItem(d, 1001);
                                        }});
        EXPECT_EQ(dialog.run(), 0);
        EXPECT_EQ(go, c.go) << c.mode;
        EXPECT_EQ(stop, "中止") << c.mode;
        EXPECT_EQ(animate, c.animate) << c.mode;
    }
}

// Pixels of the screen rectangle r (client coordinates of window) near
// colour, each channel within 8 (the display may round).
int pixelsNear(HWND window, RECT r, COLORREF colour)
{
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    const ScreenPicture shot = grabScreenRect(r);
    int n = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint8_t* p = &shot.rows[static_cast<size_t>(y) * shot.stride() + x * 3];
            if (std::abs(p[2] - GetRValue(colour)) <= 8 && std::abs(p[1] - GetGValue(colour)) <= 8 &&
                std::abs(p[0] - GetBValue(colour)) <= 8)
                ++n;
        }
    return n;
}

bool intersect(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

constexpr COLORREF kCaptionColour = RGB(200, 212, 232);

// Every figure of a troop side has its caption: each caption stands clear
// of every figure the dialog writes, on both sides, and is still on the
// screen after a weapon change has redrawn the odds rows from the clean
// picture.
TEST_F(BattleConfirmTest, EveryFigureIsCaptionedClearOfTheFiguresAndStaysAfterARedraw)
{
    VNQCBattleOdds pair;
    if (!findPair(1, 0, 2, pair)) GTEST_SKIP() << "no attacker of the map has two weapons at distance 1";
    VNQCTextLog log;
    VNQCBattleConfirmDialog dialog(&*host, pair, oddsFor, 0, VNQCBattleConfirmDialog::ModeAttack);
    dialog.setTextLog(&log);
    // The odds rows' captions, where a redraw of the rows could lose them.
    const RECT oddsCaptions[] = {{14, 276, 50, 288}, {104, 276, 142, 288}, {14, 310, 50, 322}, {14, 344, 50, 356},
                                 {144, 294, 168, 306}, {192, 328, 216, 340}};
    std::vector<int> before, after;
    std::string placeBefore, placeAfter;
    // The screen is read until every caption shows and two readings in a
    // row agree: on a loaded machine the dialog can be painted (or
    // uncovered, or put in its place by the window manager) well after it
    // is shown, at times more than ten seconds after, and a reading in the
    // middle of that finds part of a caption or none.
    auto count = [&](HWND d, std::vector<int>& into, std::string& place) {
        // Read off the screen: no window left by an earlier test may lie over it.
        SetWindowPos(d, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        const DWORD start = GetTickCount();
        std::vector<int> previous;
        for (;;) {
            settleWindow(d, 150);
            into.clear();
            for (int side = 0; side < 2; ++side)
                for (RECT r : oddsCaptions) {
                    OffsetRect(&r, 300 * side, 0);
                    into.push_back(pixelsNear(d, r, kCaptionColour));
                }
            const bool shown = std::all_of(into.begin(), into.end(), [](int n) { return n > 10; });
            if ((shown && into == previous) || GetTickCount() - start >= 40000) break;
            previous = into;
        }
        // Where the window stood for the last reading, for a failure's message.
        RECT r{};
        GetWindowRect(d, &r);
        place = fmt("at %ld,%ld-%ld,%ld%s%s", r.left, r.top, r.right, r.bottom, IsIconic(d) ? ", minimised" : "",
                    GetForegroundWindow() == d ? ", in front" : ", not in front");
    };
    DialogScript script("戦闘確認", {[&](HWND d) {
                                        count(d, before, placeBefore);
                                        clickDialogItem(d, 1002 + selectable[1]);
                                    },
                                    [&](HWND d) {
                                        count(d, after, placeAfter);
                                        writeWindowShotTo(windowShotsFolder(), d, "battleconfirm_captions", 150);
                                        clickDialogItem(d, 1001);
                                    }});
    EXPECT_EQ(dialog.run(), 0);
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(dialog.pair().side[0].slot, selectable[1]);
    std::vector<VNQCDrawnText> captions, figures;
    for (const VNQCDrawnText& t : log) ((t.colour & 0xFFFFFF) == kCaptionColour ? captions : figures).push_back(t);
    // Each side: three heading rows, the weapon columns, the odds rows.
    for (const char* text : {"兵種", "練度", "武装", "命", "威", "弾", "打撃力", "発射数", "夜間", "命中", "回避", "ECM",
                             "妨害", "地形", "包囲"})
        for (int side = 0; side < 2; ++side) {
            const bool found = std::any_of(captions.begin(), captions.end(), [&](const VNQCDrawnText& c) {
                return c.text == text && (c.rect.left >= 300) == (side == 1);
            });
            EXPECT_TRUE(found) << text << " side " << side;
        }
    ASSERT_FALSE(figures.empty());
    for (const VNQCDrawnText& c : captions)
        for (const VNQCDrawnText& f : figures)
            EXPECT_FALSE(intersect(c.rect, f.rect))
                << c.text << " (" << c.rect.left << "," << c.rect.top << ") over " << f.text << " (" << f.rect.left
                << "," << f.rect.top << ")";
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_GT(before[i], 10) << i << ", the dialog " << placeBefore;
        EXPECT_EQ(after[i], before[i]) << i << ", the dialog " << placeBefore << ", then " << placeAfter;
    }
}

// The weapon buttons show which weapon is chosen: the chosen one's face
// holds the gold pointer, every other one the pale pointer, and a choice
// moves the gold to the new button.
TEST_F(BattleConfirmTest, TheChosenWeaponsButtonShowsTheGoldPointer)
{
    VNQCBattleOdds pair;
    if (!findPair(1, 0, 2, pair)) GTEST_SKIP() << "no attacker of the map has two weapons at distance 1";
    const COLORREF gold = RGB(240, 200, 64), pale = RGB(208, 216, 232);
    struct Faces {
        std::vector<int> gold, pale;
    };
    // Read until every button shows a pointer of either colour: a loaded
    // machine can paint the dialog late. Two readings in a row must agree:
    // one taken while a button is being redrawn finds the old face.
    auto read = [&](HWND d) {
        SetWindowPos(d, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        const DWORD start = GetTickCount();
        Faces f, previous;
        for (;;) {
            settleWindow(d, 150);
            f = Faces{};
            bool drawn = true;
            for (int slot : selectable) {
                const RECT r{12, 148 + 22 * slot, 32, 168 + 22 * slot};
                f.gold.push_back(pixelsNear(d, r, gold));
                f.pale.push_back(pixelsNear(d, r, pale));
                drawn = drawn && (f.gold.back() > 30 || f.pale.back() > 30);
            }
            if ((drawn && f.gold == previous.gold && f.pale == previous.pale) || GetTickCount() - start >= 10000)
                return f;
            previous = f;
        }
    };
    Faces first, second;
    VNQCBattleConfirmDialog dialog(&*host, pair, oddsFor, 0, VNQCBattleConfirmDialog::ModeAttack);
    DialogScript script("戦闘確認", {[&](HWND d) {
                                        first = read(d);
                                        clickDialogItem(d, 1002 + selectable[1]);
                                    },
                                    [&](HWND d) {
                                        second = read(d);
                                        writeWindowShotTo(windowShotsFolder(), d, "battleconfirm_choice", 150);
                                        clickDialogItem(d, 1001);
                                    }});
    EXPECT_EQ(dialog.run(), 0);
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(first.gold.size(), selectable.size());
    ASSERT_EQ(second.gold.size(), selectable.size());
    // The pointer is a triangle of about 60 pixels.
    for (size_t i = 0; i < selectable.size(); ++i) {
        const bool chosenFirst = i == 0, chosenSecond = i == 1;
        EXPECT_EQ(first.gold[i] > 30, chosenFirst) << i << ": " << first.gold[i];
        EXPECT_EQ(first.pale[i] > 30, !chosenFirst) << i << ": " << first.pale[i];
        EXPECT_EQ(second.gold[i] > 30, chosenSecond) << i << ": " << second.gold[i];
        EXPECT_EQ(second.pale[i] > 30, !chosenSecond) << i << ": " << second.pale[i];
    }
}

TEST_F(BattleConfirmTest, FirstStrikePreviewLowersACopyOfTheDefender)
{
    VNQCBattleOdds pair;
    if (!findPair(2, 0, 1, pair)) GTEST_SKIP() << "no attacker of the map can fire at distance 2";
    if (pair.side[1].slot < 0) pair.side[1].slot = 0;  // the defender fires back
    const int savedRule = game().rule(RuleFirstStrike);
    game().setRule(44, 1);
    // The defender expects losses: a hit count of its whole strength.
    TroopRecord& defender = game().troop(pair.side[1].list, pair.side[1].index);
    const TroopRecord before = defender;
    pair.side[1].expectedHits = 10;
    pair.side[0].damagePerHit = 255;
    std::vector<std::vector<int>> seen;
    VNQCBattleConfirmDialog dialog(&*host, pair, oddsFor, 0, VNQCBattleConfirmDialog::ModeAttack);
    dialog.setExpectedHitsSource([&](const VNQCBattleOdds&, int side, const unsigned char (&s)[10]) {
        if (side == 0) seen.emplace_back(std::begin(s), std::end(s));
        return 1;
    });
    DialogScript script("戦闘確認", {[&](HWND d) { clickDialogItem(d, 1001); }});
    dialog.run();
    ASSERT_GE(dialog.expectedLosses(1), 1);
    ASSERT_FALSE(seen.empty());
    // The defender fires back weakened by its expected losses ...
    const std::vector<int> original(std::begin(defender.strengths), std::end(defender.strengths));
    EXPECT_NE(seen.front(), original);
    // ... in the preview only.
    EXPECT_EQ(std::memcmp(&before, &defender, sizeof(TroopRecord)), 0);
    game().setRule(44, savedRule);
}

TEST_F(BattleConfirmTest, EncirclementColumnWithoutItsRule)
{
    VNQCBattleOdds pair;
    if (!findPair(1, 0, 1, pair)) GTEST_SKIP() << "no attacker of the map can fire at distance 1";
    for (int rule : {0, 1}) {
        game().setRule(21, rule);
        VNQCTextLog log;
        VNQCBattleConfirmDialog dialog(&*host, pair, oddsFor, 0, VNQCBattleConfirmDialog::ModeAttack);
        dialog.setTextLog(&log);
        DialogScript script("戦闘確認", {[&](HWND d) { clickDialogItem(d, 1001); }});
        dialog.run();
        for (int side = 0; side < 2; ++side) {
            auto t = lastTextAt(log, {192 + 300 * side, 344, 216 + 300 * side, 356});
            ASSERT_TRUE(t);
            EXPECT_EQ(t->text, rule ? "- 7%" : " --");
        }
    }
}

TEST_F(BattleConfirmTest, FromAnotherThreadTheTroopListRequestIsPosted)
{
    std::atomic<int> direct{0};
    host->received.clear();
    std::thread worker([&] {
        VNQCTroopListPause pause(host->hwnd, [&](bool) { ++direct; });
    });
    worker.join();
    pumpFor(50);
    EXPECT_EQ(direct.load(), 0);
    std::vector<WPARAM> enables;
    for (const auto& p : host->received)
        if (p.message == WMUS_ENABLE_TROOPLIST) enables.push_back(p.wParam);
    EXPECT_EQ(enables, (std::vector<WPARAM>{0, 1}));

    // On the window's own thread the call is made at once.
    host->received.clear();
    std::vector<bool> calls;
    { VNQCTroopListPause pause(host->hwnd, [&](bool on) { calls.push_back(on); }); }
    pumpFor(20);
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(host->received.empty());
}

// A confirmation opened on a thread other than the owner's (as the phase
// thread opens a counter-attack) runs its own loop and is answered while
// the owner's thread keeps pumping.
TEST_F(BattleConfirmTest, OpensAndAnswersOnAnotherThread)
{
    VNQCBattleOdds pair;
    if (!findPair(1, 0, 1, pair)) GTEST_SKIP() << "no attacker of the map can fire at distance 1";
    pumpFor(50);  // what the search's dialogs posted
    host->received.clear();
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        VNQCBattleConfirmDialog dialog(&*host, pair, oddsFor, 0, VNQCBattleConfirmDialog::ModeIntercept);
        DialogScript script("戦闘確認", {[&](HWND d) { clickDialogItem(d, 1000); }});
        answer = dialog.run();
    });
    const bool answered = pumpUntil([&] { return answer.load() != -1; }, 10000);
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer.load(), 1);
    pumpFor(50);
    int posted = 0;
    for (const auto& p : host->received) posted += p.message == WMUS_ENABLE_TROOPLIST;
    EXPECT_EQ(posted, 2);
}

}  // namespace
