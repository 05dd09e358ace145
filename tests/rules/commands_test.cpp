// Troop commands in real games: the user's move through the command
// session on the harness's game (range display, the walk with its fuel,
// acted mark and dirty hexes, zones of control, mines, held hexes and pact
// borders), the command sets of the troop command window for situations
// built here, the automatic moves over two turns, and the launch mends.
#include "game/data/gameoptions.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/windowservices.h"
#include "tests/rules/rulesmap.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include "tests/support/recordingwindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The countries whose pact borders the user was asked about, in order.
std::vector<int> askedBorders(const RecordingCommandWindows& user)
{
    std::vector<int> out;
    for (const WindowCall& c : user.log.callsOf("confirmPactBorder")) out.push_back(static_cast<int>(c.args[0]));
    return out;
}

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
        // The harness's windows, with the session's own calls kept apart.
        windows = std::make_unique<RecordingWindows>(h->windows().mainWindow(), h->windows().mapWindow(), nullptr, true);
        session = std::make_unique<VNQCCommandSession>(h->game(), *windows);
        user = std::make_shared<RecordingCommandWindows>();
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
    std::unique_ptr<RecordingWindows> windows;
    std::unique_ptr<VNQCCommandSession> session;
    std::shared_ptr<RecordingCommandWindows> user;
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
    EXPECT_EQ(windows->log.count("refreshInfoPanel"), 1);
    EXPECT_EQ(windows->log.count("notifyHistoryChanged"), 1);
    EXPECT_EQ(windows->log.count("notifyConditionTableChanged"), 1);
    EXPECT_EQ(windows->log.count("notifyResultTableChanged"), 0) << "a move changes no battle result";
    EXPECT_TRUE(game().dirtyHexes()->test(11, 9));  // the whole map is redrawn
    // A troop that has acted may not act again: its range is its own hex.
    EXPECT_FALSE(game().canTroopAct(0, 0, false));
    session->beginMoveCommand(0, 0, false);
    EXPECT_EQ(session->normalPoints(), 0);
    EXPECT_TRUE(game().hexFlags(3, 0) & DisplayReachable);
    EXPECT_FALSE(game().hexFlags(4, 0) & DisplayReachable);
    session->endTroopCommand(0);
}

// A command in which a troop lost members (as in a battle that destroys no
// troop) ends with the battle-results table's notice; the next command,
// which loses nothing, does not.
TEST_F(Commands, ACommandThatCostMembersRefreshesTheBattleResults)
{
    startAtUserAction();
    for (const bool loses : {true, false}) {
        SCOPED_TRACE(loses ? "members lost" : "nothing lost");
        windows->log.clear();
        const uint32_t lostBefore = game().country(1).membersLost;
        session->beginMoveCommand(0, 1, false);
        if (loses) {
            uint8_t strengths[10] = {};
            const TroopRecord& enemy = game().troop(1, 0);
            ASSERT_GE(enemy.memberCount(), 2);
            for (int k = 0; k < enemy.memberCount() - 1; ++k) strengths[k] = 10;
            game().setMembers(1, 0, strengths, 0);
            ASSERT_EQ(game().country(1).membersLost, lostBefore + 1);
        }
        session->endTroopCommand(0);
        EXPECT_EQ(windows->log.count("notifyResultTableChanged"), loses ? 1 : 0);
        EXPECT_FALSE(game().statisticsChanged()) << "the change was taken";
    }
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
    EXPECT_EQ(user->noticeCount(NoticeLandMines), 2);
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
    EXPECT_EQ(askedBorders(*user), std::vector<int>{1});
    EXPECT_EQ(game().country(0).peaceMask, 0x02);
    EXPECT_EQ(game().country(1).peaceMask, 0x01);
    EXPECT_EQ(tank(5).col, 5);
    EXPECT_TRUE(slotHolds(5, 7, 0, 5));
    user->pactBorderAnswer = true;
    ASSERT_TRUE(session->confirmPactBorders(path));
    session->moveTroop(path, 6, 7, CommandMove, 0, 0, true);
    EXPECT_EQ(tank(5).col, 6);
    EXPECT_EQ(game().country(0).peaceMask, 0);
    EXPECT_EQ(game().country(1).peaceMask, 0);
    EXPECT_EQ(user->noticeCount(NoticePactBroken), 1);
    session->endTroopCommand(0);
    // Asked once per country and order: a second leg over it asks no more.
    EXPECT_TRUE(session->confirmPactBorders(path));
    EXPECT_EQ(askedBorders(*user).size(), 2u);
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

constexpr int kApc = 10140;        // a carrier of infantry, four to a formation
constexpr int kEngineer = 10141;   // builds and clears mines, eight engineering loads
constexpr int kSupplyTruck = 10142;
constexpr int kThirstyTank = 10143;  // a tank that a supply truck serves, 50 fuel
constexpr int kPlane = 10144;        // an aircraft that a supply truck serves

// Command sets on a small map of plain hexes on which pillboxes and roads
// may be built, the game in the Action phase of country 0.
class CommandSets : public testing::Test {
protected:
    CommandSets()
    {
        game().progress().phase = PhaseAction;
        game().progress().currentCountry = 0;
        game().createDirtyHexSet();
        VNQCMasterData& data = game().masterData();
        const int engineering = addArmament(WeaponEngineering);
        const int supplies = addArmament(WeaponSupply);
        UnitTypeRecord apc = *data.unitType(RulesMap::kTank);
        apc.id = kApc;
        apc.formationSize = 4;
        apc.hangarMask[0] = 0x02;
        apc.hangarCapacity[0] = 4;
        apc.packs[0].normalMove = 6;
        apc.packs[0].fuel = 50;
        data.addUnitType(apc);
        UnitTypeRecord engineer = apc;
        engineer.id = kEngineer;
        engineer.formationSize = 1;
        engineer.hangarCapacity[0] = 0;
        engineer.abilities = AbilityConstruction | AbilityMineClearing;
        engineer.weapons[0].armamentId = static_cast<uint16_t>(engineering);
        engineer.packs[0].ammunition[0] = 8;
        data.addUnitType(engineer);
        UnitTypeRecord truck = apc;
        truck.id = kSupplyTruck;
        truck.code = UnitCodeSupplyTruck;
        truck.formationSize = 1;
        truck.hangarCapacity[0] = 0;
        truck.weapons[0].armamentId = static_cast<uint16_t>(supplies);
        truck.packs[0].ammunition[0] = 20;
        data.addUnitType(truck);
        UnitTypeRecord thirsty = apc;
        thirsty.id = kThirstyTank;
        thirsty.formationSize = 1;
        thirsty.hangarCapacity[0] = 0;
        thirsty.supplier = SupplierVehicle;
        data.addUnitType(thirsty);
        UnitTypeRecord plane = *data.unitType(RulesMap::kAircraft);
        plane.id = kPlane;
        plane.supplier = SupplierVehicle;
        plane.packs[0].normalMove = 10;
        plane.packs[0].fuel = 100;
        data.addUnitType(plane);
    }
    int addArmament(int weaponType)
    {
        ArmamentRecord a{};
        std::copy_n("work", 4, a.name);
        a.weaponType = static_cast<uint8_t>(weaponType);
        EXPECT_TRUE(game().masterData().addUserArmament(a));
        return ArmamentIds::userFirst - 1 + static_cast<int>(game().masterData().userArmaments().size());
    }
    int place(int type, int col, int row, int fuel = 50)
    {
        const int i = map.place(0, type, col, row);
        game().troop(0, i).fuel = static_cast<uint16_t>(fuel);
        return i;
    }
    VNQCGame& game() { return map.game(); }
    RulesMap map{10, 6, [](int type, WorldTerrainChange& change) {
                     if (type == WtPlain) change.flags |= TerrainConstructionSite | TerrainRoadBuilding;
                 }};
    RecordingWindows noWindows;
    VNQCCommandSession session{map.game(), noWindows};
};

}  // namespace

TEST_F(CommandSets, AllowedCommandsMatchTheSituations)
{
    // Each set worked out from the command tests for the situation. Bits:
    // 9 merge, 11 store, 16 pillbox, 17 road, 18 supply, 19 disband,
    // 23 mine clearing, 25 temporary base, 26 move on.
    game().setRule(RuleMerge, 1);
    // Row 1: a tank alone, and one onto a hex its own tank holds.
    const int tank = place(RulesMap::kTank, 1, 1);
    place(RulesMap::kTank, 3, 1);
    // Row 3: two carriers of two members each side by side (merge partners).
    const int apc = place(kApc, 1, 3);
    const int partner = place(kApc, 2, 3);
    for (int i : {apc, partner}) {
        game().troop(0, i).strengths[0] = game().troop(0, i).strengths[1] = 10;
    }
    // Row 5: an engineer beside a road; a tank short of fuel beside a supply
    // truck; an aircraft short of fuel beside it too, and one far from it.
    const int engineer = place(kEngineer, 1, 5);
    map.cell(2, 5).roadMask = 0x3F;
    for (int d = 0; d < 6; ++d) map.cell(2, 5).roadGrade[d] = 3;
    place(kSupplyTruck, 5, 5);
    const int thirsty = place(kThirstyTank, 6, 5, 10);
    const int plane = place(kPlane, 4, 5, 20);
    const int farPlane = place(kPlane, 9, 0, 20);
    // A tank stored in a facility of its own country.
    const int site = map.world().addFacility(6, 1, WtCity, 0);
    const int housed = game().troopCount(0);
    map.world().addTroop(0, housed, RulesMap::kTank, 6, 1);
    game().troop(0, housed).flags = TroopInFacility;
    ASSERT_TRUE(game().facility(site).addOccupant(game(), 0, housed));

    struct Case {
        const char* what;
        int troop;
        int col, row;
        bool afterMove;
        uint16_t flags;
        std::uint32_t allowed;
    };
    const Case cases[] = {
        {"tank before moving", tank, 1, 1, false, 0, 0x4080000},
        {"tank after moving", tank, 2, 1, true, 0, 0x4000000},
        {"tank having acted", tank, 1, 1, false, TroopActed, 0x4000000},
        {"tank onto its own tank", tank, 3, 1, true, 0, 0x0},
        {"carrier without cargo", apc, 1, 3, false, 0, 0x4080200},
        {"carrier with cargo", apc, 1, 3, false, TroopCarriesCargo, 0x4080000},
        {"engineer before moving", engineer, 1, 5, false, 0, 0x6890000},
        {"engineer moving onto the road", engineer, 2, 5, true, 0, 0x6830000},
        {"tank short of fuel beside a supplier", thirsty, 6, 5, false, 0, 0x40C0000},
        {"the same after moving", thirsty, 6, 5, true, 0, 0x4000000},
        {"aircraft low on fuel beside a supplier", plane, 4, 5, false, 0, 0x40C0000},
        {"aircraft low on fuel far from one", farPlane, 9, 0, false, 0, 0x4080000},
        {"tank stored in a facility, storing on", housed, 6, 1, false, TroopInFacility, 0x4080800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game().setRule(RuleStorage, c.troop == housed ? 1 : 0);
        TroopRecord& t = game().troop(0, c.troop);
        t.flags = c.flags;
        // The range of a move command is what merging and road building measure.
        session.beginMoveCommand(0, c.troop, false);
        EXPECT_EQ(session.allowedCommands(0, c.troop, c.col, c.row, c.afterMove), c.allowed);
        // The window for a move target never offers loading and always moving on.
        const std::uint32_t mask = session.commandMask(0, c.troop, c.col, c.row);
        EXPECT_FALSE(mask & commandBit(CommandLoad));
        EXPECT_TRUE(mask & commandBit(CommandMove));
        session.endTroopCommand(0);
    }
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
    // With the missile phase the launched record waits in the reserve list
    // (without it the real rules strike at once and clear it).
    game().setRule(RuleMissilePhase, 1);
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

TEST_F(CommandSets, AWaypointInAZoneOfControlEndsTheRouteAndRemovingItShowsTheWholeRangeAgain)
{
    game().setRule(RuleZoneOfControl, 1);
    const int apc = place(kApc, 1, 1);
    map.place(1, RulesMap::kTank, 4, 1);
    const auto marked = [&] {
        std::vector<HexPoint> hexes;
        for (int r = 0; r < game().mapHeight(); ++r)
            for (int c = 0; c < game().mapWidth(); ++c)
                if (game().hexFlags(c, r) & (DisplayReachable | DisplayReachableFast)) hexes.push_back({c, r});
        return hexes;
    };
    session.beginMoveCommand(0, apc, false);
    EXPECT_TRUE(game().hexFlags(2, 1) & DisplayReachable);
    // (3, 1) lies beside the enemy: the route cannot go on from there.
    session.addRouteWaypoint(3, 1);
    ASSERT_EQ(session.waypoints().size(), 1u);
    EXPECT_EQ(session.waypoints()[0].totalCost, 4);
    EXPECT_EQ(marked(), (std::vector<HexPoint>{{3, 1}}));
    EXPECT_EQ(session.routeCostTo(3, 1), 4);
    int col = -1, row = -1;
    session.removeLastRouteWaypoint(col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(session.waypoints().empty());
    EXPECT_TRUE(session.routeHexes().empty());
    EXPECT_TRUE(game().hexFlags(2, 1) & DisplayReachable);
    EXPECT_TRUE(game().hexFlags(1, 1) & DisplayLegStart);
    EXPECT_FALSE(game().hexFlags(1, 1) & DisplayPathPreview);
    session.endTroopCommand(0);
}

namespace {

// Combat rules of a test in which no battle is fought: an interception or
// an ambush is met and resolves nothing, a missile launched strikes nowhere;
// each is counted.
class BattlesWithoutHarm : public VNQCBattleHook {
public:
    bool fightInterception(VNQCGame&, int, int, int, int, int) override
    {
        ++interceptions;
        return false;
    }
    bool fightAmbush(VNQCGame&, int, int, int, int) override
    {
        ++ambushes;
        return false;
    }
    void launchReserveMissile(VNQCGame&, int, int) override { ++missiles; }
    int interceptions = 0, ambushes = 0, missiles = 0;
};

// Combat rules of a test: each interception wipes the mover out.
class DeadlyInterceptions : public BattlesWithoutHarm {
public:
    bool fightInterception(VNQCGame& game, int il, int ii, int ml, int mi, int) override
    {
        fights.push_back({il, ii});
        game.setMembers(ml, mi, nullptr, il);
        return true;
    }
    std::vector<HexPoint> fights;  // (list, index) of each interceptor
};

}  // namespace

TEST_F(CommandSets, InterceptionsGoThroughTheBattleHookAndALostTroopEndsTheMove)
{
    game().createSightLayers();
    game().setRule(RuleInterception, 1);
    game().progress().viewingCountry = 0;
    const int aa = map.place(1, RulesMap::kAntiAir, 6, 3);  // intercepts the high layer within 2
    game().recomputeZones();
    const std::vector<HexPoint> path{{2, 3}, {3, 3}, {4, 3}, {5, 3}};
    auto user = std::make_shared<RecordingCommandWindows>();
    session.setCommandWindows(user);

    // Without combat rules the interception is found and nobody is hurt:
    // the aircraft flies on, and the interceptor is not asked twice.
    auto harmless = std::make_shared<BattlesWithoutHarm>();
    session.setBattleHook(harmless);
    const int first = place(kPlane, 1, 3, 90);
    session.beginMoveCommand(0, first, false);
    session.moveTroop(path, 5, 3, CommandMove, 0, 0, true);
    EXPECT_EQ(harmless->interceptions, 1);
    EXPECT_EQ(game().troop(0, first).col, 5);
    EXPECT_FALSE(session.wasInterrupted());
    EXPECT_EQ(session.interceptors(), (std::vector<TroopRef>{makeTroopRef(1, aa)}));
    EXPECT_EQ(user->noticeCount(NoticeIntercepted), 1);
    session.endTroopCommand(0);

    // With them the aircraft is lost on the first hex inside the area.
    auto hook = std::make_shared<DeadlyInterceptions>();
    session.setBattleHook(hook);
    const int second = place(kPlane, 1, 2, 90);
    session.beginMoveCommand(0, second, false);
    session.moveTroop({{2, 2}, {3, 3}, {4, 3}, {5, 3}}, 5, 3, CommandMove, 0, 0, true);
    EXPECT_EQ(hook->fights, (std::vector<HexPoint>{{1, aa}}));
    EXPECT_TRUE(session.wasInterrupted());
    EXPECT_EQ(session.interruptedHex(), (HexPoint{4, 3}));
    EXPECT_EQ(game().troop(0, second).used, 0);  // removed from the game
    EXPECT_FALSE(game().isTroopAt(4, 3, 1, 0, second));
    EXPECT_FALSE(game().isTroopAt(1, 2, 1, 0, second));
    session.endTroopCommand(0);
}

TEST_F(CommandSets, AnInterceptorWithNothingToFireAtTheMoverIsPassedOverUnseen)
{
    // The test's anti-aircraft gun fires only in defence: it makes an
    // interception area, but in a battle of its own it has no weapon.
    game().createSightLayers();
    game().setRule(RuleInterception, 1);
    game().progress().viewingCountry = 0;
    const int aa = map.place(1, RulesMap::kAntiAir, 6, 3);
    game().recomputeZones();
    auto user = std::make_shared<RecordingCommandWindows>();
    session.setCommandWindows(user);
    session.setThreadCommand(true);
    const int plane = place(kPlane, 4, 3, 90);  // two hexes from the gun
    session.beginThreadCommand(0, plane);
    std::vector<TroopRef> interceptors;
    ASSERT_TRUE(session.collectInterceptors(plane, interceptors));
    ASSERT_EQ(interceptors, (std::vector<TroopRef>{makeTroopRef(1, aa)}));
    session.fightInterceptions(0, plane, CommandMove, interceptors);
    EXPECT_EQ(user->noticeCount(NoticeIntercepted), 0);
    EXPECT_TRUE(session.interceptors().empty());
    EXPECT_EQ(game().hexCell(4, 3).marks13, 0);
    // A hook that counts the gun as a weapon (the base's choice) lets it
    // intercept: marked and announced, and the battle is asked for.
    auto harmless = std::make_shared<BattlesWithoutHarm>();
    session.setBattleHook(harmless);
    session.fightInterceptions(0, plane, CommandMove, interceptors);
    EXPECT_EQ(harmless->interceptions, 1);
    EXPECT_EQ(user->noticeCount(NoticeIntercepted), 1);
    EXPECT_EQ(session.interceptors(), (std::vector<TroopRef>{makeTroopRef(1, aa)}));
    EXPECT_NE(game().hexCell(4, 3).marks13 & (1 << 1), 0);
    session.setThreadCommand(false);
    session.endTroopCommand(0);
}

TEST_F(CommandSets, AttackIsOfferedForASeenEnemyWithinReachOfAnAttackWeapon)
{
    ArmamentRecord gun{};
    std::copy_n("gun", 3, gun.name);
    gun.range = 2;
    gun.power = 10;
    gun.weaponType = WeaponNormal;
    gun.flags = ArmamentDirect | ArmamentOnAttack;
    std::fill(std::begin(gun.hitRate), std::end(gun.hitRate), 50);
    ASSERT_TRUE(game().masterData().addUserArmament(gun));
    UnitTypeRecord gunner = *game().masterData().unitType(RulesMap::kTank);
    gunner.id = 10150;
    gunner.weapons[0].armamentId =
        static_cast<uint16_t>(ArmamentIds::userFirst - 1 + game().masterData().userArmaments().size());
    gunner.packs[0].ammunition[0] = 5;
    game().masterData().addUnitType(gunner);
    const int attacker = place(gunner.id, 1, 1);
    const int enemy = map.place(1, RulesMap::kTank, 3, 1);
    struct Case {
        const char* what;
        int enemyCol;
        bool allied;
        bool afterMove;
        std::uint32_t allowed;
    };
    // 1 attack, 19 disband, 26 move on.
    const Case cases[] = {
        {"enemy two hexes away", 3, false, false, 0x4080002},
        {"after moving, without an after-move weapon", 3, false, true, 0x4000000},
        {"enemy three hexes away", 4, false, false, 0x4080000},
        {"allied troop two hexes away", 3, true, false, 0x4080000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TroopRecord& e = game().troop(1, enemy);
        game().setUnitAt(e.col, e.row, 3, 0, 0);
        e.col = static_cast<uint8_t>(c.enemyCol);
        game().setUnitAt(e.col, e.row, 3, hexSlotValue(1), enemy);
        game().country(0).allianceMask = c.allied ? 0x02 : 0;
        game().country(1).allianceMask = c.allied ? 0x01 : 0;
        EXPECT_EQ(session.allowedCommands(0, attacker, 1, 1, c.afterMove), c.allowed);
    }
}

TEST_F(CommandSets, MinesGoingOffShowTheBlastAndTheWreckWithTheBombingOption)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        RecordingWindows windows;
        VNQCCommandSession mined(game(), windows);
        game().options().set(OptMapOnBombAnim, on ? 1 : 0);
        // A tank of one member at strength 1: it is wrecked unless its
        // draw is 0, and either way the blast shows.
        const int tank = map.place(0, RulesMap::kTank, 2, 2);
        TroopRecord& t = game().troop(0, tank);
        std::fill(std::begin(t.strengths), std::end(t.strengths), 0);
        t.strengths[0] = 1;
        HexCell& cell = game().hexCell(2, 2);
        cell.mineKind = MinesLand;
        cell.mineCount = 2;
        mined.detonateMinesOnTroop(2, 2, 0, tank, 10);
        EXPECT_EQ(cell.mineCount, 1);
        if (!on) {
            EXPECT_EQ(windows.log.count("playBombAnimation"), 0);
            EXPECT_EQ(windows.log.count("playDestroyAnimation"), 0);
            continue;
        }
        const std::vector<WindowCall> bombs = windows.log.callsOf("playBombAnimation");
        ASSERT_EQ(bombs.size(), 1u);
        EXPECT_EQ(bombs[0].args[0], 2);
        EXPECT_EQ(bombs[0].args[1], 2);
        std::vector<HexPoint> wrecks;
        for (const WindowCall& c : windows.log.callsOf("playDestroyAnimation"))
            wrecks.push_back({static_cast<int>(c.args[0]), static_cast<int>(c.args[1])});
        const bool wrecked = game().troop(0, tank).totalStrength() == 0;
        const std::vector<HexPoint> expected = wrecked ? std::vector<HexPoint>{{2, 2}} : std::vector<HexPoint>{};
        EXPECT_EQ(wrecks, expected);
    }
}
