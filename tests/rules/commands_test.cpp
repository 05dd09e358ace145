// Troop commands in real games: the user's move through the command
// session on the harness's game (range display, the walk with its fuel,
// acted mark and dirty hexes, zones of control, mines, held hexes and pact
// borders), the command sets of the troop command window for situations
// built here, the automatic moves over two turns, and the launch mends.
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/windowservices.h"
#include "tests/rules/rulesmap.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The harness's windows, with the session's refreshes counted.
class CountingWindows : public VNQCWindowServices {
public:
    explicit CountingWindows(VNQCWindowServices& inner) : inner_(inner) {}
    HWND mainWindow() const override { return inner_.mainWindow(); }
    HWND mapWindow() const override { return inner_.mapWindow(); }
    void refreshInfoPanel() override { ++infoPanel; }
    void notifyHistoryChanged() override { ++history; }
    void notifyConditionTableChanged() override { ++conditions; }
    void requestRedraw(ktCEvent* done) override
    {
        ++redraws;
        inner_.requestRedraw(done);
    }
    int infoPanel = 0;
    int history = 0;
    int conditions = 0;
    int redraws = 0;

private:
    VNQCWindowServices& inner_;
};

// The user's side of the questions and notices.
class ScriptedUser : public VNQCCommandWindows {
public:
    bool confirmPactBorder(int country) override
    {
        asked.push_back(country);
        return answerYes;
    }
    void showEventNotice(CommandNotice kind, int a, int b) override { notices.push_back({kind, a, b}); }
    struct Notice {
        int kind, a, b;
    };
    bool answerYes = false;
    std::vector<int> asked;
    std::vector<Notice> notices;
    int count(CommandNotice kind) const
    {
        int n = 0;
        for (const Notice& x : notices) n += x.kind == kind;
        return n;
    }
};

constexpr int kTank = 302;

int historyOfKind(VNQCGame& game, int kind, int col, int row)
{
    int n = 0;
    for (uint32_t i = 0; i < game.historyCount(); ++i) {
        const HistoryEntry* e = game.historyEntry(i);
        n += e->kind == kind && e->col == col && e->row == row;
    }
    return n;
}

class Commands : public testing::Test {
protected:
    // A 12 x 10 field of plain hexes: territory of country 0 in the west
    // half, of country 1 in the east half; the user's tanks in the rows of
    // the scenarios, one tank of the computer's.
    void SetUp() override
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        VNQCMapSource source(h->game().masterData());
        std::string text = reinterpret_cast<const char*>(
            u8"size 12 10\nturns 20\ncountry 0 青の国 user funds=1000\ncountry 1 赤の国 comp funds=1000\n"
            u8"legend . 平地\nterrain\n");
        for (int r = 0; r < 10; ++r) text += "............\n";
        text += "territory\n";
        for (int r = 0; r < 10; ++r) text += "111111222222\n";
        // 0 plain move, 1 zone, 2 mines, 3 held hex, 4 its blocker, 5 pact, 6 route, 7 follower, 8 followed
        text += "troop 0 302 1 0\ntroop 0 302 1 2\ntroop 0 302 1 4\ntroop 0 302 1 6\ntroop 0 302 3 6\n"
                "troop 0 302 5 7\ntroop 0 302 0 8\ntroop 0 302 0 9\ntroop 0 302 3 9\n"
                "troop 1 302 4 3\n";
        source.parse(text);
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, ControlUser);
        h->setControl(1, ControlComputer);
        h->game().setRule(RuleProduction, 0);
        windows = std::make_unique<CountingWindows>(h->windows());
        session = std::make_unique<VNQCCommandSession>(h->game(), *windows);
        user = std::make_shared<ScriptedUser>();
        session->setCommandWindows(user);
    }
    void TearDown() override
    {
        session.reset();
        h.reset();
    }
    VNQCGame& game() { return h->game(); }
    TroopRecord& tank(int i) { return game().troop(0, i); }
    int cost(int col, int row) { return game().terrainMoveValue(col, row, game().masterData().unitType(kTank)->movementType); }
    bool slotHolds(int col, int row, int list, int index) { return game().isTroopAt(col, row, 3, list, index); }
    void startAtUserAction()
    {
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    }

    std::unique_ptr<GameHarness> h;
    std::unique_ptr<CountingWindows> windows;
    std::unique_ptr<VNQCCommandSession> session;
    std::shared_ptr<ScriptedUser> user;
};

}  // namespace

TEST_F(Commands, AUserMoveShowsTheRangeWalksThePathAndEndsWithTheRefreshes)
{
    game().setRule(RuleZoneOfControl, 1);
    startAtUserAction();
    ASSERT_EQ(cost(2, 0), cost(3, 0));
    const int step = cost(2, 0);
    ASSERT_GT(step, 0);
    // Fuel for exactly two steps: the move uses it up and the history says so.
    tank(0).fuel = static_cast<uint16_t>(2 * step);
    const uint32_t historyBefore = game().historyCount();

    session->beginMoveCommand(0, 0, false);
    EXPECT_TRUE(game().isCommandRunning());
    EXPECT_EQ(session->normalPoints(), 2 * step);
    const uint16_t own = game().hexFlags(1, 0);
    EXPECT_EQ(own & (DisplayCommander | DisplayLegStart | DisplayReachable), DisplayCommander | DisplayLegStart | DisplayReachable);
    EXPECT_TRUE(game().hexFlags(2, 0) & DisplayReachable);
    EXPECT_TRUE(game().hexFlags(3, 0) & DisplayReachable);
    EXPECT_FALSE(game().hexFlags(4, 0) & DisplayReachable);  // three steps away
    EXPECT_FALSE(game().hexFlags(8, 0) & DisplayReachable);

    game().dirtyHexes()->clearAll();
    session->moveSelectedTroop(3, 0, CommandMove, 0, 0, false);
    EXPECT_EQ(tank(0).col, 3);
    EXPECT_EQ(tank(0).row, 0);
    EXPECT_EQ(tank(0).fuel, 0);
    EXPECT_TRUE(tank(0).flags & TroopActed);
    EXPECT_TRUE(slotHolds(3, 0, 0, 0));
    EXPECT_FALSE(slotHolds(1, 0, 0, 0));
    EXPECT_TRUE(game().dirtyHexes()->test(2, 0));
    EXPECT_TRUE(game().dirtyHexes()->test(3, 0));
    ASSERT_EQ(game().historyCount(), historyBefore + 1);
    EXPECT_EQ(game().historyEntry(historyBefore)->kind, HistFuelOut);

    session->endTroopCommand(0);
    EXPECT_FALSE(game().isCommandRunning());
    for (int c = 0; c < 12; ++c) EXPECT_EQ(game().hexFlags(c, 0) & kCommandMarks, 0) << c;
    EXPECT_EQ(windows->infoPanel, 1);
    EXPECT_EQ(windows->history, 1);
    EXPECT_EQ(windows->conditions, 1);
    EXPECT_TRUE(game().dirtyHexes()->test(11, 9));  // the whole map is redrawn
    // A troop that has acted may not act again: its range is its own hex.
    EXPECT_FALSE(game().canTroopAct(0, 0, false));
    session->beginMoveCommand(0, 0, false);
    EXPECT_EQ(session->normalPoints(), 0);
    EXPECT_TRUE(game().hexFlags(3, 0) & DisplayReachable);
    EXPECT_FALSE(game().hexFlags(4, 0) & DisplayReachable);
    session->endTroopCommand(0);
}

TEST_F(Commands, TheWalkStopsInAZoneHitsMinesBacksOffHeldHexesAndAsksAtPactBorders)
{
    game().setRule(RuleZoneOfControl, 1);
    // Mines: an unknown field of three, then a known field of one.
    HexCell& unknown = game().hexCell(2, 4);
    unknown.mineKind = MinesLand;
    unknown.mineCount = 3;
    HexCell& known = game().hexCell(3, 4);
    known.mineKind = MinesLand;
    known.mineCount = 1;
    known.minesKnownBy = 1;
    // The pact border on the side of (6, 7) that faces (5, 7).
    game().hexCell(6, 7).setBorderKind(0, 2);
    game().country(0).peaceMask = 0x02;
    game().country(1).peaceMask = 0x01;
    startAtUserAction();

    // Zone of control: the enemy at (4, 3) holds (4, 2); the walk ends there.
    session->beginMoveCommand(0, 1, false);
    session->moveTroop({{2, 2}, {3, 2}, {4, 2}, {5, 2}}, 5, 2, CommandMove, 0, 0, true);
    EXPECT_EQ(tank(1).col, 4);
    EXPECT_EQ(tank(1).row, 2);
    EXPECT_TRUE(slotHolds(4, 2, 0, 1));
    session->endTroopCommand(0);

    // Mines: both fields go off, the unknown one becomes known and loses a
    // mine, the known one of a single mine is cleared; the troop goes on.
    session->beginMoveCommand(0, 2, false);
    session->moveSelectedTroop(3, 4, CommandMove, 0, 0, false);
    EXPECT_EQ(historyOfKind(game(), HistLandMineHit, 2, 4), 1);
    EXPECT_EQ(historyOfKind(game(), HistLandMineHit, 3, 4), 1);
    EXPECT_EQ(game().hexCell(2, 4).mineCount, 2);
    EXPECT_TRUE(game().hexCell(2, 4).minesKnownBy & 1);
    EXPECT_EQ(game().hexCell(3, 4).mineKind, MinesNone);
    EXPECT_EQ(user->count(NoticeLandMines), 2);
    EXPECT_EQ(tank(2).col, 3);
    EXPECT_EQ(tank(2).row, 4);
    session->endTroopCommand(0);

    // A held hex at the end of the path: the troop stops on the free hex before it.
    session->beginMoveCommand(0, 3, false);
    session->moveTroop({{2, 6}, {3, 6}}, 3, 6, CommandMove, 0, 0, true);
    EXPECT_EQ(tank(3).col, 2);
    EXPECT_EQ(tank(3).row, 6);
    EXPECT_TRUE(slotHolds(2, 6, 0, 3));
    EXPECT_TRUE(slotHolds(3, 6, 0, 4));
    session->endTroopCommand(0);

    // The pact border: a No changes nothing, a Yes crosses and breaks the pact.
    session->beginMoveCommand(0, 5, false);
    const std::vector<HexPoint> path{{6, 7}};
    EXPECT_FALSE(session->confirmPactBorders(path));
    EXPECT_EQ(user->asked, std::vector<int>{1});
    EXPECT_EQ(game().country(0).peaceMask, 0x02);
    EXPECT_EQ(game().country(1).peaceMask, 0x01);
    EXPECT_EQ(tank(5).col, 5);
    EXPECT_TRUE(slotHolds(5, 7, 0, 5));
    user->answerYes = true;
    ASSERT_TRUE(session->confirmPactBorders(path));
    session->moveTroop(path, 6, 7, CommandMove, 0, 0, true);
    EXPECT_EQ(tank(5).col, 6);
    EXPECT_EQ(game().country(0).peaceMask, 0);
    EXPECT_EQ(game().country(1).peaceMask, 0);
    EXPECT_EQ(user->count(NoticePactBroken), 1);
    session->endTroopCommand(0);
    // Asked once per country and order: a second leg over it asks no more.
    EXPECT_TRUE(session->confirmPactBorders(path));
    EXPECT_EQ(user->asked.size(), 2u);
}

TEST_F(Commands, AutomaticMovesWalkATwoWaypointRouteOverTwoTurnsAndFollowATroop)
{
    startAtUserAction();
    const int step = cost(1, 8);
    const int perTurn = game().moveAllowance(tank(6)) / step;
    ASSERT_GE(perTurn, 2);
    ASSERT_LE(perTurn + 3, 11);
    // The user plans the route on the map: a waypoint one step short of a
    // turn's reach, the destination two steps beyond it.
    const HexPoint waypoint{perTurn - 1, 8};
    const HexPoint destination{perTurn + 2, 8};
    session->beginRouteSetting();
    session->beginMoveCommand(0, 6, false);
    session->addTroopToGroup(0, 6);
    session->addRouteWaypoint(waypoint.col, waypoint.row);
    session->addRouteWaypoint(destination.col, destination.row);
    ASSERT_EQ(session->waypoints().size(), 2u);
    session->storeRouteForGroup(false, 0, 0);
    session->endTroopCommand(0);
    session->clearTroopGroup();
    EXPECT_EQ(tank(6).autoMove, 1);
    EXPECT_EQ(tank(6).route[16], 1);
    EXPECT_EQ(tank(6).route[0], waypoint.col);
    EXPECT_EQ(tank(6).route[18], destination.col);
    EXPECT_EQ(tank(6).route[20], destination.row);

    // Troop 7 follows troop 8, which the user first moves away east.
    tank(7).autoMove = 1;
    tank(7).route[17] = 1;
    tank(7).route[18] = 0;
    tank(7).route[20] = 8;
    session->beginMoveCommand(0, 8, false);
    std::vector<HexPoint> away;
    for (int c = 4; c <= 3 + perTurn; ++c) away.push_back({c, 9});
    session->moveTroop(away, 3 + perTurn, 9, CommandMove, 0, 0, true);
    session->endTroopCommand(0);
    ASSERT_EQ(tank(8).col, 3 + perTurn);

    EXPECT_TRUE(game().hasAutoMoveTroopPending());
    session->runAutoMoves();
    EXPECT_FALSE(game().hasAutoMoveTroopPending());
    // Turn 1: through the waypoint and one step on.
    EXPECT_EQ(tank(6).col, perTurn);
    EXPECT_EQ(tank(6).row, 8);
    EXPECT_EQ(tank(6).autoMove, 1);
    EXPECT_EQ(tank(6).route[16], 0);
    // The follower used its whole allowance towards the troop it follows.
    EXPECT_EQ(tank(7).col, perTurn);
    EXPECT_EQ(tank(7).row, 9);
    EXPECT_EQ(tank(7).autoMove, 1);

    // Without production the turn goes on to the next Action phase.
    h->endActionPhase();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    EXPECT_EQ(h->progress().turn, 2);
    EXPECT_TRUE(game().hasAutoMoveTroopPending());
    session->runAutoMoves();
    // Turn 2: the destination is reached and the order ends; the follower
    // closes up beside its troop.
    EXPECT_EQ(tank(6).col, destination.col);
    EXPECT_EQ(tank(6).row, destination.row);
    EXPECT_EQ(tank(6).autoMove, 0);
    EXPECT_EQ(hexDistance({tank(7).col, tank(7).row}, {tank(8).col, tank(8).row}), 1);
    EXPECT_EQ(tank(7).autoMove, 1);
}

namespace {

// Command sets on a small map of plain hexes, the game in the Action phase.
class CommandSets : public testing::Test {
protected:
    CommandSets()
    {
        game().progress().phase = PhaseAction;
        game().progress().currentCountry = 0;
    }
    VNQCGame& game() { return map.game(); }
    RulesMap map{8, 4};
    VNQCWindowServices noWindows;
    VNQCCommandSession session{map.game(), noWindows};
};

}  // namespace

TEST_F(CommandSets, AllowedCommandsMatchTheSituations)
{
    // Worked out from the command tests: a tank with nothing around it may
    // disband (19) before moving and move on (26); after a move, or once it
    // has acted, it may only move on; onto a hex its own troop holds it may
    // do nothing, yet the move window always offers moving on and never
    // loading (12).
    const int tank = map.place(0, RulesMap::kTank, 1, 1);
    const int other = map.place(0, RulesMap::kTank, 3, 1);
    struct Case {
        const char* what;
        int col, row;
        bool afterMove;
        bool acted;
        std::uint32_t allowed;
        std::uint32_t mask;
    };
    const Case cases[] = {
        {"before moving", 1, 1, false, false, 0x4080000, 0x4000000},
        {"after moving", 2, 1, true, false, 0x4000000, 0x4000000},
        {"having acted", 1, 1, false, true, 0x4000000, 0x4000000},
        {"onto an own troop", 3, 1, true, false, 0x0, 0x4000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TroopRecord& t = game().troop(0, tank);
        t.flags = c.acted ? TroopActed : 0;
        EXPECT_EQ(session.allowedCommands(0, tank, c.col, c.row, c.afterMove), c.allowed);
        EXPECT_EQ(session.commandMask(0, tank, c.col, c.row), c.mask);
    }
    (void)other;
    // Outside the Action phase there is no disbanding.
    game().troop(0, tank).flags = 0;
    game().progress().phase = PhaseProduct;
    EXPECT_EQ(session.allowedCommands(0, tank, 1, 1, false), 0x4000000u);
    // Ids outside the commands are never possible.
    EXPECT_FALSE(session.canDoCommand(0, tank, 1, 1, 0, false));
    EXPECT_FALSE(session.canDoCommand(0, tank, 1, 1, CommandCancel, false));
    EXPECT_FALSE(session.canDoCommand(0, tank, 1, 1, 99, false));
}

TEST_F(CommandSets, AFullReserveListRefusesALaunchAndAFormationOfNoneStillLaunchesOne)
{
    UnitTypeRecord missile = *game().masterData().unitType(RulesMap::kTank);
    missile.id = 10130;
    missile.formationSize = 0;  // a damaged record: no members per formation
    missile.durability = 7;
    game().masterData().addUnitType(missile);
    const int site = map.world().addFacility(2, 2, WtCity, 0);
    FacilityRecord& f = game().facility(site);
    f.missileType = static_cast<uint16_t>(missile.id + 1);
    f.missilesLeft = 3;
    f.reloadInterval = 2;
    ASSERT_EQ(f.missileTypeRef(), missile.id + 1);
    const int reserve = kReserveListBase + 0;
    for (int i = 0; i < VNQCGame::kTroopListSize; ++i) {
        ASSERT_EQ(game().takeTroopSlot(reserve), i);
        game().troop(reserve, i).used = 1;
    }
    session.beginFacilityCommand(site);
    EXPECT_EQ(session.launchMissileFromFacility(5, 1, false), -1);
    EXPECT_EQ(f.missilesLeft, 3);
    EXPECT_EQ(game().troopCount(reserve), VNQCGame::kTroopListSize);
    // A free entry takes the next launch.
    game().troop(reserve, 500).used = 0;
    EXPECT_EQ(session.launchMissileFromFacility(5, 1, false), 500);
    EXPECT_EQ(f.missilesLeft, 2);
    EXPECT_EQ(f.directionOrCountdown, 2);
    const TroopRecord& m = game().troop(reserve, 500);
    EXPECT_EQ(m.unitTypeId, missile.id);
    EXPECT_EQ(m.memberCount(), 1);
    EXPECT_EQ(m.strengths[0], 7);
    EXPECT_EQ(m.col, 2);
    EXPECT_EQ(m.missileWords[0], 5);
    EXPECT_EQ(m.missileWords[1], 1);
    session.endCommand();
}

TEST_F(CommandSets, ZeroFiguresAreGuarded)
{
    // A troop of a type without movement or fuel gets a range of its own
    // hex; a move with no cost and no fuel divides by nothing.
    const int tank = map.place(0, RulesMap::kTank, 1, 1);
    TroopRecord& t = game().troop(0, tank);
    t.fuel = 0;
    game().createDirtyHexSet();
    session.beginMoveCommand(0, tank, false);
    EXPECT_EQ(session.normalPoints(), 0);
    EXPECT_TRUE(game().hexFlags(1, 1) & DisplayReachable);
    EXPECT_FALSE(game().hexFlags(2, 1) & DisplayReachable);
    session.moveTroop({}, 1, 1, CommandMove, 0, 0, true);
    EXPECT_EQ(t.fuel, 0);
    EXPECT_EQ(t.col, 1);
    session.endTroopCommand(0);
}
