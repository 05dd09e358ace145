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
#include "tests/support/foreground.h"
#include "tests/support/gameharness.h"
#include "tests/support/msgbox.h"
#include "tests/support/recordingwindows.h"
#include "tests/support/pump.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>
#include <windowsx.h>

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

// Nothing of one game's command or drag goes on into the next: a view reset
// (the game's end) closes an open command window, and the next game's start
// ends a right drag and the command that was under way.
TEST_F(MapOrders, TheEndOfAGameClosesTheCommandWindowAndTheNextStartEndsDragAndCommand)
{
    leftClick(kMover);
    leftClick({4, 3});
    leftClick({4, 3});
    ASSERT_NE(map().commandWindow(), nullptr);
    map().resetView();
    EXPECT_EQ(map().commandWindow(), nullptr);
    map().onStartGame();
    pumpFor(50);
    SendMessageA(map().hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
    ASSERT_TRUE(map().isDragging());
    map().onStartGame();
    EXPECT_FALSE(map().isDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    pumpFor(50);
    leftClick(kMover);
    ASSERT_NE(state().mode, ModeNone) << "a command under way";
    map().onStartGame();
    EXPECT_EQ(state().mode, ModeNone);
    EXPECT_EQ(state().active, 0);
    EXPECT_EQ(map().commandWindow(), nullptr);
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
    static void press(HWND box) { clickMiddleOf(box, true); }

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
    VNQCUnitChooserPopup capped(&map(), session.get(), ChooserTarget, 10, 10, many, {});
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
        VNQCUnitChooserPopup withCaption(&map(), session.get(), ChooserTarget, 10, 10, rows, {});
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
        if (game().freeTroopSlot(0) < 0) { ASSERT_GE(game().takeTroopSlot(0), 0); }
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

// Which rows each kind of chooser lets the user pick and whose cargo it
// offers. Country 0's second tank becomes a carrier of tanks; the first is
// the selected troop, the carrier its group.
TEST_F(MapOrders, TheChooserEnablesRowsByItsKind)
{
    VNQCMasterData& data = game().masterData();
    const UnitTypeRecord* tank = data.unitType(302);
    ASSERT_NE(tank, nullptr);
    UnitTypeRecord carrierType = *tank;
    carrierType.id = 9301;
    carrierType.hangarMask[0] = carrierType.hangarMask[1] = tank->boardingMask;
    carrierType.hangarCapacity[0] = carrierType.hangarCapacity[1] = 10;
    ASSERT_TRUE(data.addUnitType(carrierType));
    game().troop(0, 1).unitTypeId = carrierType.id;

    session->selectTroop(0, 0);
    session->beginRouteSetting();
    session->addTroopToGroup(0, 1);

    const ChooserEntry selected = makeChooserEntry(0, 0), carrier = makeChooserEntry(0, 1),
                       enemy = makeChooserEntry(1, 0), civil = makeChooserEntry(kCivilList, 0),
                       caption = makeChooserEntry(ChooserCaption, 0), hex = chooserHexEntry(3, 3),
                       facility = makeChooserEntry(ChooserFacility, 0);
    struct Case {
        int kind;
        ChooserEntry entry;
        bool selectable;
        const char* what;
    };
    const Case cases[] = {
        {ChooserGroupMember, selected, false, "the group's leader is in the group already"},
        {ChooserGroupMember, carrier, false, "a member is in the group already"},
        {ChooserGroupMember, enemy, true, "a troop outside the group"},
        {ChooserGroupMember, hex, false, "a hex is no member"},
        {ChooserGroupMember, caption, false, "a caption"},
        {ChooserCarrier, selected, false, "the troop to load is never its own carrier"},
        {ChooserCarrier, carrier, true, "a carrier with room for it"},
        {ChooserCarrier, enemy, false, "a tank has no room for a tank"},
        {ChooserCarrier, civil, false, "the civil list carries nothing"},
        {ChooserCarrier, caption, false, "a caption"},
        {ChooserAutoMoveTarget, hex, true, "the hex itself"},
        {ChooserAutoMoveTarget, enemy, true, "a troop outside the group"},
        {ChooserAutoMoveTarget, selected, false, "the selected troop"},
        {ChooserAutoMoveTarget, carrier, false, "a group member"},
        {ChooserAutoMoveTarget, civil, false, "the civil list"},
        {ChooserAutoMoveTarget, facility, false, "a facility"},
        {ChooserTarget, facility, true, "any target but a caption"},
        {ChooserTarget, caption, false, "a caption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VNQCUnitChooserPopup chooser(&map(), session.get(), c.kind, 10, 10, {}, {});
        EXPECT_EQ(chooser.isRowSelectable(c.entry), c.selectable) << "kind " << c.kind;
    }

    // Without a command there is no troop to load: no carrier can be picked.
    VNQCUnitChooserPopup noCommand(&map(), nullptr, ChooserCarrier, 10, 10, {}, {});
    EXPECT_FALSE(noCommand.isRowSelectable(carrier));

    // The selected troop rides in the carrier: a unit chooser offers it as
    // cargo, the carrier chooser of its own load never does (and so shows
    // no arrow where it would be the only cargo).
    TroopRecord& carrierTroop = game().troop(0, 1);
    TroopRecord& rider = game().troop(0, 0);
    const TroopRecord carrierBefore = carrierTroop, riderBefore = rider;
    carrierTroop.setCargo(0, 0);
    carrierTroop.flags |= TroopCarriesCargo;
    rider.flags |= TroopCarried;
    VNQCUnitChooserPopup command(&map(), session.get(), ChooserCommandUnit, 10, 10, {}, {});
    VNQCUnitChooserPopup load(&map(), session.get(), ChooserCarrier, 10, 10, {}, {});
    VNQCUnitChooserPopup members(&map(), session.get(), ChooserGroupMember, 10, 10, {}, {});
    EXPECT_EQ(command.cargoOf(0, 1), (std::vector<ChooserEntry>{selected}));
    EXPECT_TRUE(command.hasCargoToShow(carrier));
    EXPECT_TRUE(load.cargoOf(0, 1).empty());
    EXPECT_FALSE(load.hasCargoToShow(carrier));
    EXPECT_FALSE(members.hasCargoToShow(carrier));
    EXPECT_FALSE(command.hasCargoToShow(enemy));  // not the current country's
    carrierTroop = carrierBefore;
    rider = riderBefore;
    session->clearTroopGroup();
}

// The pointer resting on a troop shows the quick info when its time is up,
// but not while a weapon menu is open: the panel would cover its choices.
TEST_F(MapOrders, TheQuickInfoComesOnAHoveredTroopUnlessAWeaponMenuIsOpen)
{
    game().options().set(OptShowQuickTroop, 1);
    game().options().set(OptShowQuickLand, 0);  // an empty hex shows nothing
    game().options().set(OptShowQuickLabelBitmap, 0);
    game().options().set(OptShowTimeQuickInfo, 1);  // a tenth of a second
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    pumpFor(200);
    // The real pointer rests on the hex: the panel checks it is over the map.
    auto hover = [&](HexPoint hex) {
        const LPARAM at = pointOf(hex);
        POINT screen{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        ClientToScreen(map().hwnd, &screen);
        SetCursorPos(screen.x, screen.y);
        SendMessageA(map().hwnd, WM_MOUSEMOVE, 0, at);
    };
    constexpr HexPoint kEmpty{8, 1};
    ASSERT_TRUE(WindowFromPoint([&] {
                    POINT p{GET_X_LPARAM(pointOf(kAttacker)), GET_Y_LPARAM(pointOf(kAttacker))};
                    ClientToScreen(map().hwnd, &p);
                    return p;
                }()) == map().hwnd)
        << "the map is on top under the pointer";
    hover(kAttacker);
    EXPECT_TRUE(pumpUntil([&] { return map().isQuickShown(); }, 5000)) << "shown on the troop";
    hover(kEmpty);
    EXPECT_FALSE(map().isQuickShown()) << "gone from an empty hex";
    map().openWeaponMenu({0}, 0);
    hover(kAttacker);
    // The time is up a hundred times over: the panel stays away.
    EXPECT_FALSE(pumpUntil([&] { return map().isQuickShown(); }, 1500)) << "shown over the weapon menu";
    map().closeWeaponMenus();
    hover(kEmpty);
    hover(kAttacker);
    EXPECT_TRUE(pumpUntil([&] { return map().isQuickShown(); }, 5000)) << "shown again with the menu gone";
    SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The quick info's troop line: the unit's 16-pixel symbol from the small
// symbol sheet in its country's row, and the name green while the troop is
// one of the group a route is being set for.
TEST_F(MapOrders, TheQuickInfoShowsTheUnitSymbolAndTheRouteGroupInGreen)
{
    game().options().set(OptShowQuickTroop, 1);
    game().options().set(OptShowQuickLand, 0);
    game().options().set(OptShowQuickLabelBitmap, 0);
    const TroopRecord& t = game().troop(0, 1);
    const UnitTypeRecord* type = game().masterData().unitType(t.unitTypeId);
    ASSERT_NE(type, nullptr);
    const int slot = game().rule(RuleStacking) ? 0 : type->layer();
    const int y = 21 * slot + 10;

    // Pixels of the composed panel in a rectangle, top row first.
    auto panelPixels = [&](const RECT& r) {
        std::vector<COLORREF> px;
        ktCBitmap* panel = map().quickPanel();
        if (!panel) return px;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, panel->handle());
        for (int py = r.top; py < r.bottom; ++py)
            for (int px_ = r.left; px_ < r.right; ++px_) px.push_back(GetPixel(dc, px_, py));
        SelectObject(dc, old);
        DeleteDC(dc);
        return px;
    };
    auto greenNamePixels = [&] {
        int n = 0;
        for (COLORREF c : panelPixels(RECT{28, y, 200, y + 16})) n += c == RGB(0, 255, 0);
        return n;
    };

    map().composeQuickInfo(kAttacker.col, kAttacker.row);
    ASSERT_NE(map().quickPanel(), nullptr);
    EXPECT_EQ(greenNamePixels(), 0) << "a troop of no group is named in white";

    // The symbol: every opaque pixel of the sheet's cell (country 0's row).
    const HBITMAP sheet = game().picture(VNQCGame::PictureCategory).handle();
    ASSERT_NE(sheet, nullptr);
    const int sx = 16 * type->mapSymbolCode(game().masterData(), true), sy = 16;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, sheet);
    const std::vector<COLORREF> shown = panelPixels(RECT{11, y, 27, y + 16});
    int opaque = 0, same = 0;
    for (int py = 0; py < 16; ++py)
        for (int px = 0; px < 16; ++px) {
            const COLORREF c = GetPixel(dc, sx + px, sy + py);
            if (c == RGB(255, 0, 255)) continue;
            ++opaque;
            same += shown[static_cast<size_t>(py) * 16 + px] == c;
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_GE(opaque, 16) << "the sheet's cell holds a symbol";
    EXPECT_EQ(same, opaque) << "the panel shows the unit's symbol";

    session->selectTroop(0, 0);
    session->beginRouteSetting();
    session->addTroopToGroup(0, 1);
    map().composeQuickInfo(kAttacker.col, kAttacker.row);
    EXPECT_GT(greenNamePixels(), 5) << "a member of the route's group is named in green";
    session->clearTroopGroup();
}

namespace {

// Picks an item of the map's pop-up menu with the keys a user presses, from
// a second thread once the menu is on the screen: down to the first item,
// right into its sub-menu, down steps there, and Return.
class MenuKeys {
public:
    MenuKeys(HWND owner, int stepsInSubMenu) : owner_(owner), steps_(stepsInSubMenu), thread_([this] { run(); }) {}
    ~MenuKeys()
    {
        done_ = true;
        thread_.join();
    }
    bool menuSeen() const { return seen_; }

private:
    void run()
    {
        for (int tries = 0; tries < 1000 && !done_; ++tries, Sleep(20)) {
            HWND menu = FindWindowExA(nullptr, nullptr, "#32768", nullptr);
            if (!menu || !IsWindowVisible(menu)) continue;
            seen_ = true;
            std::vector<WPARAM> keys{VK_DOWN, VK_RIGHT};
            for (int i = 0; i < steps_; ++i) keys.push_back(VK_DOWN);
            keys.push_back(VK_RETURN);
            for (WPARAM k : keys) {
                PostMessageA(owner_, WM_KEYDOWN, k, 1);
                PostMessageA(owner_, WM_KEYUP, k, 1 | 0xC0000000u);
                Sleep(100);
            }
            return;
        }
    }
    HWND owner_;
    int steps_;
    std::atomic<bool> done_{false};
    std::atomic<bool> seen_{false};
    std::thread thread_;
};

}  // namespace

// Shift + right click: a drag for a player, the developer's edit pop-up
// with the switch on, whose 赤国部隊 places a troop of country 1 through
// the placement dialog on the hex clicked.
TEST_F(MapOrders, TheDevelopersShiftRightClickOpensTheEditsThatPlaceATroop)
{
    constexpr HexPoint kEmpty{4, 1};
    const LPARAM at = pointOf(kEmpty);
    host->developer = false;
    SendMessageA(map().hwnd, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, at);
    EXPECT_TRUE(map().isDragging()) << "without the switch the right button drags";
    SendMessageA(map().hwnd, WM_RBUTTONUP, MK_SHIFT, at);
    EXPECT_FALSE(map().isDragging());

    host->developer = true;
    host->placeUnitType = 302;
    const int before = game().troopCount(1);
    {
        MenuKeys keys(map().hwnd, 1);
        SendMessageA(map().hwnd, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, at);
        EXPECT_TRUE(keys.menuSeen()) << "the edit pop-up";
        EXPECT_FALSE(map().isDragging());
        EXPECT_EQ(map().mapEditPopup(), nullptr) << "gone with its menu loop";
    }
    SendMessageA(map().hwnd, WM_RBUTTONUP, MK_SHIFT, at);
    ASSERT_TRUE(pumpUntil([&] { return !host->placements.empty(); }, 10000)) << "the pick reaches the map";
    EXPECT_EQ(host->placements[0].col, kEmpty.col);
    EXPECT_EQ(host->placements[0].row, kEmpty.row);
    EXPECT_EQ(host->placements[0].country, 1);
    ASSERT_EQ(game().troopCount(1), before + 1);
    const TroopRecord& placed = game().troop(1, before);
    EXPECT_EQ(placed.unitTypeId, 302);
    EXPECT_EQ(placed.col, kEmpty.col);
    EXPECT_EQ(placed.row, kEmpty.row);
    EXPECT_EQ(host->log.count("refreshAfterProduction"), 1);

    // A placement the dialog refuses changes nothing and redraws nothing.
    host->placeUnitType = 0;
    SendMessageA(map().hwnd, WM_COMMAND, MapEditId::PlaceTroop + 1, 0);
    EXPECT_EQ(host->placements.size(), 2u);
    EXPECT_EQ(game().troopCount(1), before + 1);
    EXPECT_EQ(host->log.count("refreshAfterProduction"), 1);
    expectIdle();
}

// The strength and fuel edits of the units on the hex last clicked.
TEST_F(MapOrders, TheDevelopersEditsSetTheStrengthAndTheFuelOfTheUnitsOnTheHex)
{
    const LPARAM at = pointOf(kMover);
    map().setEditPoint(static_cast<int16_t>(LOWORD(at)), static_cast<int16_t>(HIWORD(at)));
    TroopRecord& t = game().troop(0, 0);
    const UnitTypeRecord* type = game().masterData().unitType(t.unitTypeId);
    ASSERT_NE(type, nullptr);
    const int size = t.formationSize(*type);
    ASSERT_GT(size, 3) << "the case needs a formation of more than three";
    const int capacity = type->packs[t.pack].fuel;
    ASSERT_GT(capacity, 0);

    struct Case {
        int id;
        int fullMembers;  // -1: the fuel case
        int fuel;
    };
    const Case cases[] = {
        {MapEditId::Strength + 3, 3, 0}, {MapEditId::Strength + 10, size, 0}, {MapEditId::Strength + 1, 1, 0},
        {MapEditId::Fuel + 0, -1, 0},    {MapEditId::Fuel + 10, -1, capacity}, {MapEditId::Fuel + 5, -1, 5 * capacity / 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SendMessageA(map().hwnd, WM_COMMAND, static_cast<WPARAM>(c.id), 0);
        if (c.fullMembers < 0) {
            EXPECT_EQ(t.fuel, c.fuel);
            continue;
        }
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(t.strengths[i], i < c.fullMembers ? type->durability : 0) << "member " << i;
        EXPECT_EQ(t.memberCount(), c.fullMembers);
    }
    // The enemy tank beside the edited hex is left alone.
    const TroopRecord& other = game().troop(1, 0);
    EXPECT_EQ(other.memberCount(), other.formationSize(*game().masterData().unitType(other.unitTypeId)));

    // A point off the map edits nothing.
    map().setEditPoint(-500, -500);
    SendMessageA(map().hwnd, WM_COMMAND, MapEditId::Strength + 2, 0);
    EXPECT_EQ(t.memberCount(), 1);
}

// 建物破壊 wrecks the city of the hex; with rule 24 it loses its owner.
TEST_F(MapBuildingClicks, TheDevelopersEditWrecksTheBuildingOfTheHex)
{
    constexpr HexPoint kCity{1, 1};
    FacilityRecord* city = game().facilityAt(kCity.col, kCity.row);
    ASSERT_NE(city, nullptr);
    ASSERT_GT(city->durability, 0);
    ASSERT_NE(city->owner, 0);
    // A plain hex has no building: nothing changes.
    const LPARAM plain = pointOf(HexPoint{4, 4});
    map().setEditPoint(static_cast<int16_t>(LOWORD(plain)), static_cast<int16_t>(HIWORD(plain)));
    const int durability = city->durability;
    SendMessageA(map().hwnd, WM_COMMAND, MapEditId::DestroyBuilding, 0);
    EXPECT_EQ(city->durability, durability);

    game().setRule(RuleRuinsOwnerless, 1);
    const LPARAM at = pointOf(kCity);
    map().setEditPoint(static_cast<int16_t>(LOWORD(at)), static_cast<int16_t>(HIWORD(at)));
    SendMessageA(map().hwnd, WM_COMMAND, MapEditId::DestroyBuilding, 0);
    EXPECT_EQ(city->durability, 0);
    EXPECT_EQ(city->owner, 0);
}

// With "FixedInfoPanel" off the panel comes while the pointer is within
// half a hex of the map's edge on the panel's side, and goes elsewhere;
// a fixed panel is never asked for.
TEST_F(MapOrders, ThePanelThatIsNotFixedFollowsThePointerToTheMapsEdge)
{
    RECT client{};
    GetClientRect(map().hwnd, &client);
    const int half = map().hexSize() / 2;
    auto moveTo = [&](int x) {
        SendMessageA(map().hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, client.bottom / 2));
    };
    struct Case {
        int fixed, left, x;
        std::vector<bool> asked;
    };
    const Case cases[] = {
        {0, 0, client.right - 1, {true}},
        {0, 0, client.right - half, {true}},
        {0, 0, client.right - half - 1, {false}},
        {0, 0, client.right / 2, {false}},
        {0, 0, 0, {false}},
        {0, 1, 0, {true}},
        {0, 1, half - 1, {true}},
        {0, 1, half, {false}},
        {0, 1, client.right - 1, {false}},
        {1, 0, client.right - 1, {}},
        {1, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fixed " << c.fixed << " left " << c.left << " x " << c.x);
        game().options().set(OptFixedInfoPanel, c.fixed);
        game().options().set(OptLeftInfoPanel, c.left);
        host->edgePanel.clear();
        moveTo(c.x);
        EXPECT_EQ(host->edgePanel, c.asked);
    }
    game().options().set(OptFixedInfoPanel, 1);
    game().options().set(OptLeftInfoPanel, 0);
}
