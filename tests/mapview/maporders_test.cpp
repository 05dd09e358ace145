// Orders given with the mouse on the real map window of a real game on its
// phase thread: picking an own troop (its range marked), the route leg by
// leg and the right click that steps back along it, the second click that
// opens the troop command window and the plain move, Escape, the attack
// with its questions and battle confirmation (the consents to break a pact
// are collected and the pact ends only when the order is given), a command
// without targets, and the unit chooser's rows and id ranges.
#include "framework/app.h"
#include "game/data/rulenumbers.h"
#include "game/mapview/mapunitchooser.h"
#include "game/mapview/mapwindow.h"
#include "game/rules/commandsession.h"
#include "game/shell/mainwindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/msgbox.h"
#include "tests/support/recordingwindows.h"
#include "tests/support/pump.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A 10 x 8 field of plain hexes, the west of country 0, the east of
// country 1, both played here and at peace. Tanks: country 0 at (2,3) and
// at (5,5) beside country 1's tank at (6,5).
constexpr HexPoint kMover{2, 3};
constexpr HexPoint kAttacker{5, 5};
constexpr HexPoint kDefender{6, 5};

class MapOrders : public testing::Test {
protected:
    void SetUp() override
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        VNQCMapSource source(h->game().masterData());
        std::string text = reinterpret_cast<const char*>(
            u8"size 10 8\nturns 20\ncountry 0 青の国 user funds=1000 peace=1\n"
            u8"country 1 赤の国 user funds=1000 peace=0\nlegend . 平地\nlegend c 都市\nterrain\n");
        for (int r = 0; r < 8; ++r) text += terrainRow(r) + "\n";
        text += "territory\n";
        for (int r = 0; r < 8; ++r) text += "1111111222\n";
        text += "troop 0 302 2 3\ntroop 0 302 5 5\ntroop 1 302 6 5\n";
        source.parse(text);
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, ControlUser);
        h->setControl(1, ControlUser);
        h->game().setRule(RuleProduction, 0);
        h->game().setRule(RuleFogOfWar, 0);
        session = std::make_unique<VNQCCommandSession>(h->game(), h->windows());
        host = std::make_shared<RecordingMapHost>();
        host->session = session.get();
        // Country 0's peace as it stood when the battle was confirmed.
        host->log.onCall = [this](const WindowCall& call) {
            if (call.name == "confirmBattle") peaceWhenAsked.push_back(session->game().country(0).peaceMask);
        };

        main_ = new VNQCMainWindow();
        theApp.mainWindow = main_;
        ASSERT_TRUE(main_->createWindow());
        window_ = main_->hwnd;
        ASSERT_NE(main_->mapWindow(), nullptr);
        map().setCommandHost(host);

        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        map().onStartGame();
        pumpFor(50);
    }
    void TearDown() override
    {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        theApp.mainWindow = nullptr;
        h->close();
        session.reset();
        h.reset();
    }

    // Row r of the terrain ("." plain, "c" a city).
    virtual std::string terrainRow(int) const { return ".........."; }
    VNQCMapWindow& map() { return *main_->mapWindow(); }
    VNQCGame& game() { return h->game(); }
    const MapCommandState& state() { return map().commandState(); }
    LPARAM pointOf(HexPoint hex)
    {
        const POINT p = map().hexToPixel(hex.col, hex.row);
        const int d = map().hexSize();
        return MAKELPARAM(p.x + d / 2, p.y + d / 2);
    }
    void leftClick(HexPoint hex) { SendMessageA(map().hwnd, WM_LBUTTONDOWN, MK_LBUTTON, pointOf(hex)); }
    void rightClick(HexPoint hex)
    {
        SendMessageA(map().hwnd, WM_RBUTTONDOWN, MK_RBUTTON, pointOf(hex));
        SendMessageA(map().hwnd, WM_RBUTTONUP, 0, pointOf(hex));
    }
    void command(int id) { SendMessageA(map().hwnd, WMUS_NOTIFY_UNITCOMMAND, static_cast<WPARAM>(id), 0); }
    int rangeHexes()
    {
        int n = 0;
        for (int r = 0; r < game().mapHeight(); ++r)
            for (int c = 0; c < game().mapWidth(); ++c) n += (game().hexFlags(c, r) & kRangeMarks) != 0;
        return n;
    }
    // Nothing of a command is left behind.
    void expectIdle()
    {
        EXPECT_EQ(state().active, 0);
        EXPECT_FALSE(game().isCommandRunning());
        EXPECT_EQ(game().inputFlag(), 1);
        EXPECT_FALSE(map().isLockHeldElsewhere());
        EXPECT_EQ(map().commandWindow(), nullptr);
        EXPECT_EQ(host->locks, host->unlocks);
        EXPECT_TRUE(game().isWaitingForUser());
    }

    MessageBoxInterceptor boxes{IDYES};
    std::unique_ptr<GameHarness> h;
    std::unique_ptr<VNQCCommandSession> session;
    std::shared_ptr<RecordingMapHost> host;
    std::vector<uint8_t> peaceWhenAsked;
    VNQCMainWindow* main_ = nullptr;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(MapOrders, APickedTroopShowsItsRangeAndRightClicksStepBackAlongItsRoute)
{
    leftClick(kMover);
    ASSERT_EQ(state().active, 1);
    EXPECT_EQ(state().mode, ModeMoveTarget);
    EXPECT_TRUE(game().isCommandRunning());
    EXPECT_EQ(host->locks, 1);
    EXPECT_EQ(session->selectedIndex(), 0);
    EXPECT_GT(rangeHexes(), 6) << "the hexes around the tank are marked reachable";
    // A click outside the range changes nothing.
    leftClick({9, 7});
    EXPECT_TRUE(session->routeHexes().empty());
    // Two legs: the route grows with each click on a marked hex.
    leftClick({3, 3});
    ASSERT_FALSE(session->routeHexes().empty());
    EXPECT_EQ(session->routeHexes().back(), (HexPoint{3, 3}));
    const size_t firstLeg = session->routeHexes().size();
    leftClick({4, 2});
    ASSERT_GT(session->routeHexes().size(), firstLeg);
    EXPECT_EQ(session->routeHexes().back(), (HexPoint{4, 2}));
    EXPECT_EQ(state().mode, ModeMoveTarget);
    // Right clicks remove the legs one at a time; the leg start becomes the command hex.
    rightClick({4, 2});
    EXPECT_EQ(session->routeHexes().size(), firstLeg);
    EXPECT_EQ(state().col, 3);
    EXPECT_EQ(state().row, 3);
    EXPECT_EQ(state().active, 1);
    rightClick({4, 2});
    EXPECT_TRUE(session->routeHexes().empty());
    EXPECT_EQ(state().active, 1);
    // With no leg left the command ends and the phase buttons unlock.
    rightClick({4, 2});
    expectIdle();
    EXPECT_EQ(rangeHexes(), 0);
    const TroopRecord& t = game().troop(0, 0);
    EXPECT_EQ(t.col, kMover.col);
    EXPECT_EQ(t.row, kMover.row);
}

TEST_F(MapOrders, TheSecondClickOpensTheCommandWindowAndAThirdMovesTheTroop)
{
    leftClick(kMover);
    leftClick({4, 3});
    ASSERT_TRUE(host->places.empty());
    leftClick({4, 3});
    ASSERT_EQ(host->places.size(), 1u);
    EXPECT_EQ(state().mode, ModeCommandAtTarget);
    EXPECT_EQ(host->places[0].col, 4);
    EXPECT_EQ(host->places[0].row, 3);
    EXPECT_TRUE(host->places[0].moved);
    EXPECT_FALSE(host->places[0].drop);
    EXPECT_NE(map().commandWindow(), nullptr);
    // A right click closes the window and steps back to the route.
    rightClick({4, 3});
    EXPECT_EQ(map().commandWindow(), nullptr);
    EXPECT_EQ(state().mode, ModeMoveTarget);
    leftClick({4, 3});
    leftClick({4, 3});
    ASSERT_EQ(host->places.size(), 2u);
    // The click on the command hex again: the plain move.
    leftClick({4, 3});
    expectIdle();
    const TroopRecord& t = game().troop(0, 0);
    EXPECT_EQ(t.col, 4);
    EXPECT_EQ(t.row, 3);
    EXPECT_TRUE(t.flags & TroopActed);
    EXPECT_EQ(host->places.size(), 2u);
}

TEST_F(MapOrders, EscapeCancelsTheCommandAtEveryStep)
{
    leftClick(kMover);
    leftClick({3, 4});
    leftClick({3, 4});
    ASSERT_EQ(state().mode, ModeCommandAtTarget);
    for (int i = 0; i < 4 && state().active; ++i) SendMessageA(map().hwnd, WMUS_NOTIFY_SCROLLKEY, VK_ESCAPE, 0);
    expectIdle();
    EXPECT_EQ(game().troop(0, 0).col, kMover.col);
}

// The pact is agreed to before the battle confirmation; declining the
// battle leaves the pact as it was, confirming it ends the pact when the
// attack is carried out.
TEST_F(MapOrders, AnAttackAsksForThePactAndBreaksItOnlyWhenTheOrderIsGiven)
{
    ASSERT_TRUE(game().isAtPeace(0, 1));
    leftClick(kAttacker);
    leftClick(kAttacker);  // the own hex with an empty route: the command window at once
    ASSERT_EQ(host->places.size(), 1u);
    EXPECT_FALSE(host->places[0].moved);
    command(CommandAttack);
    ASSERT_EQ(state().mode, ModeAttackTarget);
    EXPECT_TRUE(host->open && !host->open->isShown()) << "the command window hides while the target is chosen";
    // A peace partner's troop is marked as a target that breaks a treaty.
    EXPECT_TRUE(game().hexFlags(kDefender.col, kDefender.row) & HexMarkFriendlyTarget);

    boxes.clear();
    host->battleAnswer = 0;
    leftClick(kDefender);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "攻撃確認");
    EXPECT_EQ(boxes.boxes()[0].text, "赤の国 の部隊へ攻撃を行います。\n不戦協定が破棄されますが、よろしいですか？");
    ASSERT_EQ(host->battles.size(), 1u);
    EXPECT_EQ(host->battles[0].side[0].code, 0);
    EXPECT_EQ(host->battles[0].side[1].code, 1);
    EXPECT_EQ(host->battles[0].side[1].revealed, 1);
    // The user said yes to the pact question, then no to the battle: no treaty has ended.
    EXPECT_EQ(peaceWhenAsked[0] & 2, 2);
    EXPECT_TRUE(game().isAtPeace(0, 1));
    EXPECT_EQ(state().mode, ModeAttackTarget);

    // A No to the pact question steps back without a battle.
    boxes.queueAnswer(IDNO);
    leftClick(kDefender);
    EXPECT_EQ(host->battles.size(), 1u);
    EXPECT_EQ(state().mode, ModeMoveTarget);
    EXPECT_TRUE(game().isAtPeace(0, 1));

    // Now the whole order: yes, and the battle confirmed.
    leftClick(kAttacker);
    ASSERT_EQ(state().mode, ModeCommandAtTarget);
    command(CommandAttack);
    host->battleAnswer = 1;
    leftClick(kDefender);
    ASSERT_EQ(host->battles.size(), 2u);
    EXPECT_EQ(peaceWhenAsked[1] & 2, 2) << "still at peace while the confirmation was open";
    expectIdle();
    EXPECT_FALSE(game().isAtPeace(0, 1));
    EXPECT_FALSE(game().isAtPeace(1, 0));
    EXPECT_EQ(game().battlePair().side[1].code, 1);
    EXPECT_TRUE(game().troop(0, 1).flags & TroopActed);
}

// The confirmation's animation button shows that battle even with the
// battle display off; a plain confirmation shows none.
TEST_F(MapOrders, TheConfirmationsAnimationButtonShowsThatBattle)
{
    game().options().set(OptShowFight, 0);
    game().country(0).peaceMask = 0;
    game().country(1).peaceMask = 0;
    for (const bool animate : {false, true}) {
        SCOPED_TRACE(animate ? "animation asked" : "plain attack");
        h->windows().log.clear();
        leftClick(kAttacker);
        leftClick(kAttacker);
        ASSERT_EQ(state().mode, ModeCommandAtTarget);
        command(CommandAttack);
        ASSERT_EQ(state().mode, ModeAttackTarget);
        host->battleAnswer = 1;
        host->battleAnimate = animate;
        leftClick(kDefender);
        expectIdle();
        EXPECT_EQ(host->battles.size(), animate ? 2u : 1u) << "the attack was confirmed";
        EXPECT_EQ(h->windows().log.count("playBattleAnimation"), animate ? 1 : 0);
        EXPECT_FALSE(session->takeBattleDisplayRequest()) << "the battle took the request";
        // The next turn's attack starts from a troop that may act again.
        game().troop(0, 1).flags &= static_cast<uint16_t>(~TroopActed);
    }
}

// Without anything to restore the command says so and the command window
// comes back, instead of staying hidden until a right click.
TEST_F(MapOrders, ACommandWithoutTargetsSaysSoAndShowsTheCommandWindowAgain)
{
    leftClick(kMover);
    leftClick(kMover);
    ASSERT_NE(host->open, nullptr);
    for (int id : {CommandRestore, CommandReinforce}) {
        boxes.clear();
        host->shows.clear();
        command(id);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "報告");
        EXPECT_EQ(boxes.boxes()[0].text, id == CommandRestore ? "修復できる目標がありません。" : "補強できる目標がありません。");
        EXPECT_EQ(host->shows, (std::vector<bool>{false, true}));
        EXPECT_EQ(state().mode, ModeCommandAtTarget);
    }
    command(CommandCancel);
    command(CommandCancel);
    rightClick(kMover);
    expectIdle();
}

namespace {

// Acts on the innermost chooser from a second thread once it is open. The
// test's thread is in the chooser's modal loop; a timer of that thread can
// wait behind its other messages for as long as they keep coming.
constexpr int kChooserPress = -1;  // a real right press on the chooser
constexpr int kChooserClosing = -2;  // the chooser's own close message
class ChooserAction {
public:
    explicit ChooserAction(int what, int then = 0) : what_(what), then_(then), thread_([this] { run(); }) {}
    ~ChooserAction()
    {
        done_ = true;
        thread_.join();
    }
    std::vector<int> seenIds;

private:
    void run()
    {
        for (int tries = 0; tries < 500 && !done_; ++tries, Sleep(20)) {
            VNQCUnitChooserPopup* chooser = VNQCUnitChooserPopup::innermost();
            HWND box = chooser ? chooser->hwnd : nullptr;
            if (!box || !IsWindow(box)) {
                if (acted_) return;  // closed by what was done
                continue;
            }
            if (acted_ && what_ != kChooserPress) return;
            if (!acted_) record(box);
            acted_ = true;
            if (what_ > 0) {
                // Posted, never sent: this thread must not wait on the
                // chooser's. The queue keeps the order of the two steps.
                PostMessageA(GetDlgItem(box, what_), BM_CLICK, 0, 0);
                if (then_ == kChooserClosing) PostMessageA(box, kChooserClose, 0, 0);
            } else if (what_ == kChooserClosing) {
                PostMessageA(box, kChooserClose, 0, 0);
            } else if (tries % 10 == 0) {
                press(box);  // again until it closes: on a busy display a press can be lost
            }
        }
    }
    void record(HWND box)
    {
        const int ids[] = {ChooserId::FirstUnit,  ChooserId::FirstUnit + 100, ChooserId::SecondUnit,
                           ChooserId::FirstState, ChooserId::FirstState + 100, ChooserId::SecondState,
                           ChooserId::Focus};
        for (int id : ids)
            if (GetDlgItem(box, id)) seenIds.push_back(id);
    }
    // The pointer is put on the chooser first: a press over another
    // program's window (the desktop's) never reaches the test's thread.
    static void press(HWND box)
    {
        RECT r{};
        GetWindowRect(box, &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        input[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        SendInput(2, input, sizeof(INPUT));
    }

    const int what_, then_;
    std::atomic<bool> done_{false};
    bool acted_ = false;
    std::thread thread_;
};

}  // namespace

// Each list has 101 control ids: a longer list is cut there instead of
// running into the ids of the next list.
TEST_F(MapOrders, TheChooserCapsEachListAtItsIdsAndReturnsThePickedRow)
{
    std::vector<ChooserEntry> many;
    for (int i = 0; i < 130; ++i) many.push_back(makeChooserEntry(0, i % 2));
    VNQCUnitChooserPopup capped(&map(), ChooserTarget, 10, 10, many, {});
    EXPECT_EQ(capped.firstList().size(), static_cast<size_t>(ChooserId::PerList));
    {
        ChooserAction click(ChooserId::FirstUnit + 100);
        ASSERT_TRUE(capped.run());
        EXPECT_EQ(capped.picked(), many[100]);
        EXPECT_EQ(click.seenIds, (std::vector<int>{ChooserId::FirstUnit, ChooserId::FirstUnit + 100,
                                                   ChooserId::FirstState, ChooserId::FirstState + 100,
                                                   ChooserId::Focus}));
    }

    // The map's pick: a caption row cannot be picked, a troop row can.
    std::vector<ChooserEntry> rows{makeChooserEntry(ChooserCaption, 2), makeChooserEntry(1, 0)};
    ChooserEntry picked = 0;
    {
        // The caption's button is disabled: the click does nothing and the close ends it.
        VNQCUnitChooserPopup withCaption(&map(), ChooserTarget, 10, 10, rows, {});
        ChooserAction clickThenClose(ChooserId::FirstUnit, kChooserClosing);
        EXPECT_FALSE(withCaption.run());
    }
    {
        ChooserAction click(ChooserId::FirstUnit + 1);
        EXPECT_TRUE(map().runUnitChooser(ChooserTarget, rows, {}, picked));
    }
    EXPECT_EQ(picked, makeChooserEntry(1, 0));
    EXPECT_EQ(game().inputFlag(), 1);
    // A right press anywhere closes it without a pick.
    {
        ChooserAction press(kChooserPress);
        EXPECT_FALSE(map().runUnitChooser(ChooserTarget, rows, {}, picked));
    }
    EXPECT_EQ(VNQCUnitChooserPopup::innermost(), nullptr);
}

namespace {

// The same field with a city of country 0 at (1, 1).
class MapBuildingClicks : public MapOrders {
protected:
    std::string terrainRow(int r) const override { return r == 1 ? ".c........" : ".........."; }
};

}  // namespace

// A production click on a building opens the production dialog; in a
// transferred campaign it opens the chooser at the hex offering the
// deployment alone, and only the deploy choice leads to the deployment of
// stored troops, with or without carried troops.
TEST_F(MapBuildingClicks, TheTransferredCampaignDeploysThroughTheChooserAndOthersProduce)
{
    constexpr HexPoint kCity{1, 1};
    game().setRule(RuleProductionAnywhere, 1);
    ASSERT_EQ(game().progress().currentCountry, 0);
    ASSERT_EQ(game().carriedTroopCount(), 0);
    ASSERT_NE(game().canProduceAt(kCity.col, kCity.row, 0, true, false), 0);
    ASSERT_EQ(game().canProduceAt(4, 4, 0, true, false), 0) << "a plain hex serves no production";

    map().onProductionClick(kCity.col, kCity.row);
    ASSERT_EQ(host->productions.size(), 1u);
    EXPECT_EQ(host->productions[0].col, kCity.col);
    EXPECT_EQ(host->productions[0].row, kCity.row);
    EXPECT_TRUE(host->choosers.empty());
    EXPECT_TRUE(host->deploys.empty());

    game().setTransferredCampaign(true);
    struct Case {
        int answer;
        size_t deploys;
    };
    for (const Case& k : {Case{BuildingChoiceNone, 0}, Case{BuildingChoiceDeploy, 1}}) {
        host->choosers.clear();
        host->deploys.clear();
        host->chooserAnswer = k.answer;
        map().onProductionClick(kCity.col, kCity.row);
        ASSERT_EQ(host->choosers.size(), 1u) << k.answer;
        EXPECT_TRUE(host->choosers[0].deployOnly);
        const POINT at = map().popupScreenPositionForHex(kCity.col, kCity.row);
        EXPECT_EQ(host->choosers[0].x, at.x);
        EXPECT_EQ(host->choosers[0].y, at.y);
        EXPECT_EQ(host->deploys.size(), k.deploys) << k.answer;
        EXPECT_EQ(host->productions.size(), 1u) << "no production in a transferred campaign";
        EXPECT_EQ(game().inputFlag(), 1);
    }
    ASSERT_EQ(host->deploys.size(), 1u);
    EXPECT_EQ(host->deploys[0].col, kCity.col);
    EXPECT_EQ(host->deploys[0].row, kCity.row);

    // A hex that serves no production opens nothing.
    host->choosers.clear();
    map().onProductionClick(4, 4);
    EXPECT_TRUE(host->choosers.empty());
    game().setTransferredCampaign(false);
}

// A deploy click on a hex that takes the carried troop both ways asks the
// deploy-or-store question; its answer puts the troop on the hex or into
// the city, and a hex that takes it only one way asks nothing.
TEST_F(MapBuildingClicks, ADeployClickOnAHexThatTakesTheTroopBothWaysAsksWhereItGoes)
{
    constexpr HexPoint kCity{1, 1};
    game().setRule(RuleStorage, 1);
    game().campaignState().userCountry = 0;
    const TroopRecord tank = game().troop(0, 0);
    const UnitTypeRecord* type = game().masterData().unitType(tank.unitTypeId);
    ASSERT_NE(type, nullptr);
    struct Case {
        bool ontoMap;
        HexPoint hex;
        int asked;
        bool standing;
    };
    for (const Case& k : {Case{true, kCity, 1, true}, Case{false, kCity, 1, false}, Case{false, HexPoint{4, 4}, 0, true}}) {
        SCOPED_TRACE(k.ontoMap ? "onto the map" : "stored");
        game().carriedTroop(0) = tank;
        game().markCarriedWaiting(0);
        game().setCarriedTroopCount(1);
        ASSERT_EQ(VNQCGame::carriedMarker(game().carriedTroop(0)), 1000);
        ASSERT_FALSE(game().hasUnitAt(k.hex.col, k.hex.row, type->layer()));
        ASSERT_EQ(game().canDeployIntoFacility(0, k.hex.col, k.hex.row), k.hex.col == kCity.col && k.hex.row == kCity.row);
        host->deployQuestions = 0;
        host->deployOntoMap = k.ontoMap;
        // A free record of the list for the troop.
        if (game().freeTroopSlot(0) < 0) ASSERT_GE(game().takeTroopSlot(0), 0);
        map().beginDeployMode(0);
        game().setHexFlags(k.hex.col, k.hex.row, HexMarkRange);
        map().onDeployClick(k.hex.col, k.hex.row);
        EXPECT_EQ(host->deployQuestions, k.asked);
        EXPECT_EQ(state().deployMode, 0);
        int placed = -1;
        for (int i = 0; i < game().troopCount(0); ++i) {
            const TroopRecord& t = game().troop(0, i);
            if (t.used == 1 && t.col == k.hex.col && t.row == k.hex.row) placed = i;
        }
        ASSERT_GE(placed, 0) << "the troop was placed";
        ASSERT_EQ(VNQCGame::carriedMarker(game().carriedTroop(0)), 1) << "the carried troop is marked placed";
        EXPECT_EQ(game().hasUnitAt(k.hex.col, k.hex.row, type->layer()), k.standing);
        // Clear the hex for the next case.
        game().troop(0, placed).used = 0;
        game().setUnitAt(k.hex.col, k.hex.row, type->layer(), 0, 0);
    }
}
