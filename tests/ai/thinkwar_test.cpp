// The war actions of the computer's think on fixtures built for them, in
// real games on the phase thread: a carrier picks up an infantry troop and
// sets it down by a facility; a supply unit serves the troop with the least
// fuel; a transport aircraft carries infantry from its island to another
// island of the 64 x 48 map, where the infantry gets off; an engineer
// bridges the river between two regions; a troop placed without members is
// not sent to be replenished; a carrier and a transport stop waiting for a
// passenger that does not come; the open sea parts shores into regions;
// an advancing troop makes for a facility of the country at war in its
// range; an engineer starts a supply line where the network comes nearest.
// Every troop record is checked after each computer turn.
#include "tests/support/recordingwindows.h"
#include "game/ai/advancereach.h"
#include "game/ai/thinkcarrieractions.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkoccupation.h"
#include "game/ai/thinkregions.h"
#include "game/ai/thinkscript.h"
#include "game/ai/thinksupplyactions.h"
#include "game/ai/thinkwork.h"
#include "game/ai/thinktransport.h"
#include "game/ai/thinkwarsupport.h"
#include "game/data/game.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "game/data/sightinglayers.h"
#include "game/rules/commandrules.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "game/rules/windowservices.h"
#include "tests/ai/troopinvariants.h"
#include "tests/ai/actionphase.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

// Unit types of the bundled data.
constexpr int kTank = 302;           // code 19, boards as a heavy vehicle
constexpr int kCarrierVehicle = 304; // an armoured personnel carrier: carries infantry
constexpr int kSupplyVehicle = 401;  // code 36
constexpr int kInfantry = 411;       // code 37, occupies
constexpr int kEngineer = 421;       // code 38, builds
constexpr int kTransportPlane = 111; // code 10, carries vehicles and infantry
constexpr int kLandingShip = 661;    // code 50, a landing craft at sea
constexpr int kTemporaryBridge = 53;

std::string u8(const char8_t* s)
{
    return reinterpret_cast<const char*>(s);
}

// A plain field of width x height with country 0 (the computer) in the west
// and country 1 (a user, never played here) in the far east corner; rows
// may be changed by the caller before the troops are listed.
struct Field {
    int width, height;
    std::vector<std::string> rows;
    std::vector<std::string> troops;
    Field(int w, int h) : width(w), height(h), rows(h, std::string(w, '.'))
    {
        rows[h / 2][1] = 'C';
        rows[0][w - 1] = 'C';
    }
    std::string text(int turns = 20) const
    {
        std::string t = "size " + std::to_string(width) + " " + std::to_string(height) + "\nturns " + std::to_string(turns) + "\n";
        t += "country 0 " + u8(u8"青の国") + " comp funds=5000\n";
        t += "country 1 " + u8(u8"赤の国") + " user funds=5000\n";
        t += u8(u8"legend . 平地\nlegend C 首都\nlegend T 都市\nlegend R 深い河\nlegend f 森林\nterrain\n");
        for (const std::string& r : rows) t += r + "\n";
        // Country 0 owns the western third, country 1 the eastern corner.
        if (!territory) return t + troopLines();
        t += "territory\n";
        for (int r = 0; r < height; ++r) {
            std::string line(width, '.');
            for (int c = 0; c < width / 3; ++c) line[c] = '1';
            if (r < 2) line[width - 1] = line[width - 2] = '2';
            t += line + "\n";
        }
        return t + troopLines();
    }
    std::string troopLines() const
    {
        std::string t;
        for (const std::string& tr : troops) t += tr + "\n";
        return t;
    }
    bool territory = true;
    void troop(int list, int type, int col, int row)
    {
        troops.push_back("troop " + std::to_string(list) + " " + std::to_string(type) + " " + std::to_string(col) + " " +
                         std::to_string(row));
    }
};

bool load(GameHarness& h, const std::string& text)
{
    VNQCMapSource source(h.game().masterData());
    try {
        source.parse(text);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return false;
    }
    if (!h.loadMapImage(source.build().image())) return false;
    h.game().setRule(RuleProduction, 0);
    h.game().setRule(RuleRandomOrder, 0);
    return true;
}

int findTroop(VNQCGame& game, int list, int type)
{
    for (int i = 0; i < game.troopCount(list); ++i)
        if (game.troop(list, i).used == 1 && game.troop(list, i).unitTypeId == type) return i;
    return -1;
}

// ---- Carrier ----

// A field with an unowned city (at (20, 4) unless told) for the infantry
// to take, an infantry troop and an armoured carrier of country 0.
bool loadCarrierField(GameHarness& h, HexPoint infantryAt, HexPoint carrierAt, int& infantry, int& carrier,
                      HexPoint city = {20, 4})
{
    Field f(24, 9);
    f.rows[city.row][city.col] = 'T';
    f.troop(0, kInfantry, infantryAt.col, infantryAt.row);
    f.troop(0, kCarrierVehicle, carrierAt.col, carrierAt.row);
    if (!load(h, f.text())) return false;
    infantry = findTroop(h.game(), 0, kInfantry);
    carrier = findTroop(h.game(), 0, kCarrierVehicle);
    return infantry >= 0 && carrier >= 0;
}

TEST(WarActions, ACarrierPicksUpInfantryAndSetsItDownByAFacility)
{
    GameHarness h(PlayNormal);
    int infantry = -1, carrier = -1;
    // The city within the infantry's fuel of its capital (1, 4), where it
    // refuels: a passenger that runs low gets off to walk back there by its
    // own rule, whichever row the carrier rides along.
    const HexPoint city{16, 4};
    ASSERT_TRUE(loadCarrierField(h, {3, 4}, {5, 2}, infantry, carrier, city));
    h.setControl(1, ControlAbsent);
    h.start();
    bool carried = false, setDown = false;
    int faults = 0;
    std::string fault;
    int startDistance = hexDistance({3, 4}, city), droppedDistance = 0;
    playHeldComputerTurns(h, 12, 60000, [&](VNQCGame& g) {
        const std::vector<std::string> bad = troopInvariantFaults(g);
        if (!bad.empty() && faults++ == 0) fault = bad.front();
        if (g.progress().currentCountry != 0) return true;
        const TroopRecord& p = g.troop(0, infantry);
        if (p.flags & TroopCarried) {
            EXPECT_EQ(p.carrierIndex, carrier + 1);
            carried = true;
        } else if (carried && !setDown) {
            setDown = true;
            droppedDistance = hexDistance({p.col, p.row}, city);
        }
        return !setDown;
    });
    EXPECT_EQ(faults, 0) << fault;
    EXPECT_TRUE(carried) << "the carrier never took the infantry aboard";
    ASSERT_TRUE(setDown) << "the infantry was never set down";
    // Set down within the infantry's own reach of the city: nearer than it
    // could have walked in the turns it rode.
    EXPECT_LE(droppedDistance, 4);
    EXPECT_LT(droppedDistance, startDistance);
}

// The carrier meets its passenger where the passenger is soonest, not on
// the first hex by it where the carrier may stop: every hex beside the
// infantry but one is forest, and the carrier stops on the open one,
// wherever it lies around the infantry.
class CarrierMeeting : public testing::TestWithParam<int> {};

TEST_P(CarrierMeeting, TheCarrierStopsWhereThePassengerWalksLeast)
{
    const HexPoint infantryAt{6, 4};
    Field f(24, 9);
    f.rows[4][20] = 'T';
    HexPoint open{};
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        ASSERT_GE(hexNeighbour(n, infantryAt.col, infantryAt.row, d, f.width, f.height).col, 0);
        if (d == GetParam()) open = n;
        else f.rows[n.row][n.col] = 'f';
    }
    f.troop(0, kInfantry, infantryAt.col, infantryAt.row);
    // Near enough to reach every hex beside the infantry, forest or not.
    f.troop(0, kCarrierVehicle, 6, 1);
    GameHarness h(PlayNormal);
    ASSERT_TRUE(load(h, f.text()));
    const int infantry = findTroop(h.game(), 0, kInfantry), carrier = findTroop(h.game(), 0, kCarrierVehicle);
    ASSERT_GE(infantry, 0);
    ASSERT_GE(carrier, 0);
    h.setControl(1, ControlAbsent);
    h.start();
    HexPoint met{-1, -1};
    playHeldComputerTurns(h, 3, 30000, [&](VNQCGame& g) {
        if (g.progress().currentCountry != 0) return true;
        const TroopRecord& p = g.troop(0, infantry);
        if (!(p.flags & TroopCarried)) return true;
        met = {g.troop(0, carrier).col, g.troop(0, carrier).row};
        return false;
    });
    ASSERT_GE(met.col, 0) << "the infantry never boarded";
    EXPECT_EQ(met.col, open.col);
    EXPECT_EQ(met.row, open.row);
}

INSTANTIATE_TEST_SUITE_P(OpenSide, CarrierMeeting, testing::Values(0, 2, 3, 5));

// An infantry troop without fuel never boards: the carrier waits on the
// pick-up hex for a few of its turns and then lets the passenger go (it
// may choose it again), never holding one wait for ever.
TEST(WarActions, ACarrierStopsWaitingForAPassengerThatCannotBoard)
{
    GameHarness h(PlayNormal);
    int infantry = -1, carrier = -1;
    ASSERT_TRUE(loadCarrierField(h, {12, 4}, {15, 2}, infantry, carrier));
    VNQCGame& game = h.game();
    // Far from every facility and supplier: nothing refuels it.
    game.troop(0, infantry).fuel = 0;
    h.setControl(1, ControlAbsent);
    h.start();
    int waitsSeen = 0, longestWait = 0, faults = 0;
    bool boarded = false;
    std::string fault;
    playHeldComputerTurns(h, 10, 60000, [&](VNQCGame& g) {
        const std::vector<std::string> bad = troopInvariantFaults(g);
        if (!bad.empty() && faults++ == 0) fault = bad.front();
        if (g.progress().currentCountry != 0) return true;
        if (g.troop(0, infantry).flags & TroopCarried) boarded = true;
        const TroopOrder& o = g.troop(0, carrier).order;
        if (o.kind == OrderCarryPassenger && o.words[2] == infantry && o.words[3] != 0) {
            ++waitsSeen;
            longestWait = std::max(longestWait, g.progress().turn - o.words[3] + 1);
        }
        return true;
    });
    EXPECT_EQ(faults, 0) << fault;
    EXPECT_FALSE(boarded) << "a troop without fuel boarded";
    EXPECT_GT(waitsSeen, 0) << "the carrier never waited on a pick-up hex";
    // Seen after the turns it waited: the first and the next, never the
    // turn it gives up in.
    EXPECT_LT(longestWait, VNQCThinkProcActionCarryInfantry::kPickUpWaitTurns);
}

// One action of the script run on its own on the test's thread (the phase
// thread is not started), for country 0 in its Action phase of turn 1,
// with the three movement ranges the think gives a troop.
class DirectActions {
public:
    explicit DirectActions(VNQCGame& game) : game_(game)
    {
        GameProgress& p = game.progress();
        p.turn = 1;
        p.currentCountry = 0;
        p.phase = PhaseAction;
        game.recomputeSighting();
        game.recomputeZones();
        if (VNQCThinkMap* map = game.thinkMap()) map->update(game, 0);
        static RecordingWindows noWindows;
        session_ = installCommandSession(game, noWindows);
        work_.beginTurn(game, 0);
        context_ = std::make_unique<VNQCThinkContext>(VNQCThinkContext{game, *session_, work_, nullptr});
    }
    // A range as run gives it to the action: 'A' keeps to the open hexes
    // and marks its targets, 'C' marks no units.
    void prepareRange(VNQCMoveRange& r, int troop, char kind) const
    {
        r.setMovementPoints(game_.troop(0, troop).fuel);
        r.setMarkUnits(kind != 'C');
        r.setSecondPass(true);
        r.setAvoidMinefields(true);
        if (kind == 'A') r.setThinkMapFilter(true);
        r.compute();
        if (kind == 'A') r.markTargets(false);
    }
    // Whether the action of the code was made and run.
    bool run(int code, int troop)
    {
        VNQCMoveRange a(game_, 0, troop), b(game_, 0, troop), c(game_, 0, troop);
        prepareRange(a, troop, 'A');
        prepareRange(b, troop, 'B');
        prepareRange(c, troop, 'C');
        std::unique_ptr<VNQCThinkProcAction> action =
            createThinkAction(*context_, code, 0, troop, game_.country(0).thinkMode);
        EXPECT_NE(action, nullptr) << "code " << code;
        if (!action) return false;
        action->setRanges(&a, &b, &c);
        action->run(false);
        return true;
    }

private:
    VNQCGame& game_;
    std::shared_ptr<VNQCCommandSession> session_;
    VNQCThinkWork work_;
    std::unique_ptr<VNQCThinkContext> context_;
};

// An infantry troop at (6, 4) bound for the unowned city at (20, 4) and its
// carrier west of it at (2, 6): the carrier goes to pick it up where the
// delivery estimate (the carrier's range, the infantry's own) meets it on
// the quickest way to the city, on its side toward the city, not on the
// hex beside it that the carrier reaches first; within this turn's move.
TEST(WarActions, ACarrierPicksUpItsPassengerWhereTheDeliveryEstimateSays)
{
    GameHarness h(PlayNormal);
    int infantry = -1, carrier = -1;
    ASSERT_TRUE(loadCarrierField(h, {6, 4}, {2, 6}, infantry, carrier));
    VNQCGame& game = h.game();
    const FacilityRecord* city = game.facilityAt(20, 4);
    ASSERT_NE(city, nullptr);
    const int objective = static_cast<int>(city - game.facilities().data());
    game.troop(0, infantry).objective = static_cast<std::uint16_t>(objective + 1);
    TroopRecord& c = game.troop(0, carrier);
    c.order = TroopOrder{};
    c.order.kind = OrderCarryPassenger;
    c.order.words[2] = static_cast<std::uint16_t>(infantry);
    DirectActions direct(game);
    HexPoint pickup{-1, -1};
    {
        VNQCMoveRange a(game, 0, carrier);
        direct.prepareRange(a, carrier, 'A');
        const auto passenger = rangeFor(game, 0, infantry, game.troop(0, infantry).fuel);
        VNQCTransportEstimate delivery(game, 0, carrier, 0, infantry, objective, a, *passenger);
        delivery.run();
        pickup = {delivery.pickupCol, delivery.pickupRow};
        ASSERT_GE(pickup.col, 0) << "the estimate finds no pick-up hex";
        ASSERT_FALSE(pickup.col == 2 && pickup.row == 6) << "the carrier would not move";
        ASSERT_GE(a.normalCostAt(pickup.col, pickup.row), 0);
        ASSERT_LE(a.normalCostAt(pickup.col, pickup.row), game.moveAllowance(c)) << "the pick-up (" << pickup.col << "," << pickup.row << ") lies beyond this move";
    }
    ASSERT_TRUE(direct.run(4, carrier));
    EXPECT_EQ(c.col, pickup.col) << "the carrier stopped at " << int(c.col) << "," << int(c.row);
    EXPECT_EQ(c.row, pickup.row);
    EXPECT_TRUE(troopInvariantFaults(game).empty());
}

// A carrier with infantry aboard and no facility named lands it by the
// nearest facility from which the infantry can walk to it. The nearer city
// stands inside a ring of sea: the carrier reaches the plain beyond
// the ring, but the infantry cannot walk from there to the city, so with
// the ring the carrier makes for the farther city instead.
class CarrierLanding : public testing::TestWithParam<bool> {};

TEST_P(CarrierLanding, TheCarrierLandsByTheNearestCityTheInfantryCanWalkTo)
{
    const bool ringed = GetParam();
    const HexPoint carrierAt{6, 4}, nearCity{11, 4}, farCity{17, 4};
    Field f(24, 9);
    f.rows[nearCity.row][nearCity.col] = 'T';
    f.rows[farCity.row][farCity.col] = 'T';
    std::vector<HexPoint> ring;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        ASSERT_GE(hexNeighbour(n, nearCity.col, nearCity.row, d, f.width, f.height).col, 0);
        ring.push_back(n);
        if (ringed) f.rows[n.row][n.col] = 'S';
    }
    f.troop(0, kCarrierVehicle, carrierAt.col, carrierAt.row);
    f.troop(0, kInfantry, 2, 2);
    std::string text = f.text();
    const std::string legend = u8(u8"legend . 平地\n");
    text.insert(text.find(legend), u8(u8"legend S 海\n"));
    GameHarness h(PlayNormal);
    ASSERT_TRUE(load(h, text));
    VNQCGame& game = h.game();
    const int carrier = findTroop(game, 0, kCarrierVehicle), infantry = findTroop(game, 0, kInfantry);
    ASSERT_GE(carrier, 0);
    ASSERT_GE(infantry, 0);
    const FacilityRecord* nearFacility = game.facilityAt(nearCity.col, nearCity.row);
    const FacilityRecord* farFacility = game.facilityAt(farCity.col, farCity.row);
    ASSERT_NE(nearFacility, nullptr);
    ASSERT_NE(farFacility, nullptr);
    // Aboard the carrier, as a boarding leaves it, with no facility named.
    TroopRecord& inf = game.troop(0, infantry);
    game.setUnitAt(inf.col, inf.row, kGroundLayer, 0, 0);
    ASSERT_TRUE(game.troop(0, carrier).loadCargo(game.masterData(), game.constTroopLookup(), 0, infantry, 0));
    inf.flags |= TroopCarried;
    inf.carrierIndex = static_cast<std::uint16_t>(carrier + 1);
    inf.carrierList = 1;
    inf.col = static_cast<std::int16_t>(carrierAt.col);
    inf.row = static_cast<std::int16_t>(carrierAt.row);
    inf.order = TroopOrder{};
    inf.order.kind = OrderRideToFacility;
    inf.order.words[2] = static_cast<std::uint16_t>(carrier);
    TroopRecord& c = game.troop(0, carrier);
    c.order = TroopOrder{};
    c.order.kind = OrderCarryPassenger;
    c.order.words[2] = static_cast<std::uint16_t>(infantry);
    DirectActions direct(game);
    {
        // The fixture's premises: the carrier reaches hexes of the plain
        // just beyond the ring, and with the ring the infantry's walk from
        // the near city ends on the city itself.
        VNQCMoveRange a(game, 0, carrier);
        direct.prepareRange(a, carrier, 'A');
        ASSERT_GE(a.normalCostAt(nearCity.col - 2, nearCity.row), 0);
        ASSERT_GE(a.normalCostAt(farCity.col - 2, farCity.row), 0) << "the far city lies beyond the carrier's fuel";
        VNQCMoveRange walk(game, 0, infantry);
        walk.addStartHex(nearCity.col, nearCity.row, false);
        walk.setMovementPoints(inf.fuel);
        walk.setSecondPass(true);
        walk.compute();
        for (const HexPoint& n : ring)
            EXPECT_EQ(walk.normalCostAt(n.col, n.row) < 0, ringed) << "beside the near city at " << n.col << "," << n.row;
    }
    ASSERT_TRUE(direct.run(4, carrier));
    const FacilityRecord* chosen = ringed ? farFacility : nearFacility;
    const int chosenIndex = static_cast<int>(chosen - game.facilities().data());
    ASSERT_EQ(inf.order.kind, OrderRideToFacility);
    EXPECT_EQ(inf.order.words[4], chosenIndex + 1)
        << "bound for facility " << inf.order.words[4] - 1 << ", the carrier at " << int(c.col) << "," << int(c.row);
    // It set out toward that city.
    const HexPoint city = ringed ? farCity : nearCity;
    EXPECT_LT(hexDistance({c.col, c.row}, city), hexDistance(carrierAt, city));
    EXPECT_TRUE(troopInvariantFaults(game).empty());
}

INSTANTIATE_TEST_SUITE_P(NearCity, CarrierLanding, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Ringed" : "Open"; });

// A tank whose only foreign facility is a peace partner's capital on that
// partner's own territory has nothing to fire on: it takes a firing
// position around its own capital instead.
TEST(WarActions, AFiringPositionWithoutATargetStandsByTheOwnCapital)
{
    GameHarness h(PlayNormal);
    Field f(18, 9);
    f.troop(0, kTank, 9, 4);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    game.country(0).peaceMask |= 0x02;
    game.country(1).peaceMask |= 0x01;
    ASSERT_TRUE(game.isAtPeace(0, 1));
    const int tank = findTroop(game, 0, kTank);
    ASSERT_GE(tank, 0);
    const FacilityRecord* capital = game.facilityAt(1, 4);
    ASSERT_NE(capital, nullptr);
    const int index = static_cast<int>(capital - game.facilities().data());
    // The start of play records the capital as the country's position.
    game.country(0).capitalColumn = 1;
    game.country(0).capitalRow = 4;
    DirectActions direct(game);
    ASSERT_TRUE(direct.run(48, tank));
    const TroopRecord& t = game.troop(0, tank);
    ASSERT_EQ(t.order.kind, OrderStrikePosition);
    EXPECT_EQ(t.order.words[2], index + 1);
    const HexPoint position{t.order.words[0], t.order.words[1]};
    EXPECT_LE(hexDistance(position, {1, 4}), 7) << position.col << "," << position.row;
    EXPECT_LT(hexDistance({t.col, t.row}, {1, 4}), hexDistance({9, 4}, {1, 4})) << "the tank did not set out";
    EXPECT_TRUE(troopInvariantFaults(game).empty());
}

// ---- Escort ----

// The escort action of a tank at the side of an infantry troop, run on its
// own on the test's thread (the phase thread is not started): with an enemy
// tank in its reach it fires on it, without one it follows the infantry.
struct EscortRun {
    int battles = 0;
    HexPoint tankAfter{-1, -1};
    int targetSide = -1, targetType = -1;
};

EscortRun runEscort(bool withEnemy)
{
    EscortRun out;
    GameHarness h(PlayNormal);
    Field f(20, 9);
    f.troop(0, kTank, 4, 4);
    f.troop(0, kInfantry, 9, 4);
    if (withEnemy) f.troop(1, kTank, 6, 2);
    if (!load(h, f.text())) return out;
    VNQCGame& game = h.game();
    const int tank = findTroop(game, 0, kTank);
    const int infantry = findTroop(game, 0, kInfantry);
    EXPECT_GE(tank, 0);
    EXPECT_GE(infantry, 0);
    if (tank < 0 || infantry < 0) return out;
    TroopRecord& t = game.troop(0, tank);
    t.order = TroopOrder{};
    t.order.kind = OrderEscortInfantry;
    t.order.words[2] = static_cast<std::uint16_t>(infantry);
    DirectActions direct(game);
    if (!direct.run(6, tank)) return out;
    for (uint32_t k = 0; k < game.historyCount(); ++k) {
        const HistoryEntry& e = *game.historyEntry(k);
        if (e.kind != HistBattle || e.side0 != 0) continue;
        ++out.battles;
        out.targetSide = e.side1;
        out.targetType = e.unitType1;
    }
    out.tankAfter = {game.troop(0, tank).col, game.troop(0, tank).row};
    EXPECT_TRUE(troopInvariantFaults(game).empty());
    return out;
}

TEST(WarActions, AnEscortFiresOnAnEnemyInReachBeforeItFollows)
{
    const EscortRun fight = runEscort(true);
    EXPECT_EQ(fight.battles, 1);
    // The battle is the escort's, on the enemy tank.
    EXPECT_EQ(fight.targetSide, 1);
    EXPECT_EQ(fight.targetType, kTank);
    // Without an enemy the same escort moves toward its infantry at (9, 4).
    const EscortRun follow = runEscort(false);
    EXPECT_EQ(follow.battles, 0);
    EXPECT_LT(hexDistance(follow.tankAfter, {9, 4}), hexDistance({4, 4}, {9, 4}));
}

// ---- The analysis follows the commands ----

// The own sides' strength layers of the analysis as they stand, every
// sector, layer and category.
std::vector<int> ownStrengths(const VNQCThinkMap& map)
{
    std::vector<int> v;
    for (int side : {VNQCThinkMap::SideOwn, VNQCThinkMap::SideOwnAndAllied})
        for (int sy = 0; sy < map.sectorRows(); ++sy)
            for (int sx = 0; sx < map.sectorColumns(); ++sx)
                for (int k = 0; k < VNQCThinkMap::kLayers; ++k) {
                    v.push_back(map.layerStrength(side, sx, sy, k));
                    v.push_back(map.categoryStrength(side, sx, sy, k));
                }
    return v;
}

// A tank escorting an infantry troop two sectors east of it: it moves out
// of its sector (and, with an enemy tank in its reach, fights first). After
// the command the analysis holds the own strengths a fresh analysis of the
// game finds, without being built again.
class AnalysisFollows : public testing::TestWithParam<bool> {};

TEST_P(AnalysisFollows, TheOwnStrengthsAfterAComputerCommandAreThoseOfAFreshAnalysis)
{
    const bool withEnemy = GetParam();
    GameHarness h(PlayNormal);
    Field f(32, 9);
    f.troop(0, kTank, 6, 4);
    f.troop(0, kInfantry, 20, 4);
    if (withEnemy) f.troop(1, kTank, 9, 2);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    const int tank = findTroop(game, 0, kTank);
    const int infantry = findTroop(game, 0, kInfantry);
    ASSERT_GE(tank, 0);
    ASSERT_GE(infantry, 0);
    TroopRecord& t = game.troop(0, tank);
    t.order = TroopOrder{};
    t.order.kind = OrderEscortInfantry;
    t.order.words[2] = static_cast<std::uint16_t>(infantry);
    DirectActions direct(game);
    VNQCThinkMap& map = *game.thinkMap();
    const std::vector<int> before = ownStrengths(map);
    const HexPoint from{t.col, t.row};
    const std::uint32_t history = game.historyCount();
    ASSERT_TRUE(direct.run(6, tank));
    if (withEnemy) EXPECT_GT(game.historyCount(), history) << "the escort did not fight";
    else EXPECT_NE(t.col / VNQCThinkMap::kSectorSize, from.col / VNQCThinkMap::kSectorSize) << "the tank stayed in its sector";
    const std::vector<int> followed = ownStrengths(map);
    EXPECT_NE(followed, before);
    map.update(game, 0);
    EXPECT_EQ(followed, ownStrengths(map));
}

INSTANTIATE_TEST_SUITE_P(Commands, AnalysisFollows, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Fights" : "Moves"; });

// An engineer bridges the river that parts the field into two regions:
// when its turn ends, the region map of that turn's analysis (made before
// the bridge) already joins the banks. Production is off and the other
// country absent, so nothing analyses the map again in between.
TEST(WarActions, ABridgeJoinsTheRegionsInTheTurnItIsBuilt)
{
    GameHarness h(PlayNormal);
    Field f(18, 9);
    for (std::string& r : f.rows) r[8] = 'R';
    f.rows[5][13] = 'T';
    f.troop(0, kEngineer, 5, 4);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    game.thinkMap()->update(game, 0);
    const VNQCThinkRegionMap& regions = game.thinkMap()->regionMap();
    ASSERT_NE(regions.regionAt(5, 4), regions.regionAt(13, 5)) << "the river must part the regions";
    h.setControl(1, ControlAbsent);
    h.start();
    bool bridged = false, joined = false;
    playHeldComputerTurns(h, 6, 30000, [&](VNQCGame& g) {
        for (int r = 0; r < g.mapHeight(); ++r) bridged = bridged || g.effectiveTerrainType(8, r) == kTemporaryBridge;
        if (bridged) joined = regions.regionAt(5, 4) == regions.regionAt(13, 5);
        return !bridged;
    });
    ASSERT_TRUE(bridged) << "no bridge over the river";
    EXPECT_TRUE(joined) << "the region map still parts the bridged banks";
}

// ---- Facilities held by a category the analysis does not count ----

// An engineer (think category 6, which has no strength layer of its own)
// beside its country's capital and an unowned city. Every counted category
// and layer of every side reads as strongly held by the own side there, so
// a read of any other category in place of the engineer's would find both
// facilities safe: its own category has no strength, so the capital is
// weakly held to it (code 10 guards it) and so is the unowned city in the
// middle of the field (code 13 stays near it).
struct UncountedCase {
    const char* name;
    int code;
    int orderKind;
    HexPoint facility;
    HexPoint start;
};

class UncountedCategory : public testing::TestWithParam<UncountedCase> {};

TEST_P(UncountedCategory, AFacilityIsWeaklyHeldForACategoryWithoutStrength)
{
    const UncountedCase& k = GetParam();
    GameHarness h(PlayNormal);
    Field f(24, 9);
    f.rows[4][11] = 'T';
    f.troop(0, kEngineer, k.start.col, k.start.row);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    const int engineer = findTroop(game, 0, kEngineer);
    ASSERT_GE(engineer, 0);
    ASSERT_EQ(game.masterData().unitType(kEngineer)->thinkCategory(), VNQCThinkMap::kStoredCategories);
    const FacilityRecord* target = game.facilityAt(k.facility.col, k.facility.row);
    ASSERT_NE(target, nullptr);
    const int facility = static_cast<int>(target - game.facilities().data());
    game.updateSupplyConnections(0);
    DirectActions direct(game);
    VNQCThinkMap& map = *game.thinkMap();
    for (int sy = 0; sy < map.sectorRows(); ++sy)
        for (int sx = 0; sx < map.sectorColumns(); ++sx)
            for (int side = 0; side < VNQCThinkMap::kSides; ++side)
                for (int n = 0; n < VNQCThinkMap::kStoredCategories; ++n) {
                    const int value = side == VNQCThinkMap::SideOther ? 0 : 200;
                    map.setCategoryStrength(side, sx, sy, n, value);
                    map.setLayerStrength(side, sx, sy, n, value);
                }
    ASSERT_TRUE(direct.run(k.code, engineer));
    const TroopOrder& o = game.troop(0, engineer).order;
    EXPECT_EQ(o.kind, k.orderKind);
    EXPECT_EQ(o.words[2], facility + 1);
    EXPECT_TRUE(troopInvariantFaults(game).empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, UncountedCategory,
                         testing::Values(UncountedCase{"GuardsItsCapital", 10, OrderGuardFacility, {1, 4}, {3, 4}},
                                         UncountedCase{"StaysNearTheCity", 13, OrderPresenceAtFacility, {11, 4}, {9, 4}}),
                         [](const testing::TestParamInfo<UncountedCase>& info) { return std::string(info.param.name); });

// ---- Supply ----

TEST(WarActions, ASupplyUnitServesTheTroopWithTheLeastFuel)
{
    GameHarness h(PlayNormal);
    Field f(20, 9);
    // No base of its own: the tanks have nowhere to go for fuel themselves.
    f.territory = false;
    f.troop(0, kSupplyVehicle, 6, 4);
    f.troop(0, kTank, 8, 2);   // near, a little fuel short
    f.troop(0, kTank, 12, 6);  // farther, nearly dry: the neediest
    f.troop(0, kTank, 7, 6);   // near and full
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    const int supplier = findTroop(game, 0, kSupplyVehicle);
    ASSERT_GE(supplier, 0);
    int tanks[3] = {-1, -1, -1};
    for (int i = 0, k = 0; i < game.troopCount(0) && k < 3; ++i)
        if (game.troop(0, i).unitTypeId == kTank) tanks[k++] = i;
    ASSERT_GE(tanks[2], 0);
    // The bundled tank takes its fuel from a supply vehicle.
    const UnitTypeRecord* tankType = game.masterData().unitType(kTank);
    ASSERT_NE(tankType, nullptr);
    ASSERT_TRUE(tankType->supplier & SupplierVehicle);
    const int capacity = thinkFuelCapacity(game, game.troop(0, tanks[0]));
    game.troop(0, tanks[0]).fuel = static_cast<std::uint16_t>(capacity * 2 / 5);
    game.troop(0, tanks[1]).fuel = static_cast<std::uint16_t>(capacity / 8);
    const HexPoint needyStart{game.troop(0, tanks[1]).col, game.troop(0, tanks[1]).row};
    const int before = hexDistance({game.troop(0, supplier).col, game.troop(0, supplier).row}, needyStart);
    h.setControl(1, ControlAbsent);
    h.start();
    int order = -1, target = -1, after = -1;
    playHeldComputerTurns(h, 1, 30000, [&](VNQCGame& g) {
        if (g.progress().currentCountry != 0) return true;
        EXPECT_TRUE(troopInvariantFaults(g).empty());
        const TroopRecord& s = g.troop(0, supplier);
        order = s.order.kind;
        target = s.order.words[2];
        const TroopRecord& needy = g.troop(0, tanks[1]);
        after = hexDistance({s.col, s.row}, {needy.col, needy.row});
        return false;
    });
    EXPECT_EQ(order, OrderSupplyTroop);
    EXPECT_EQ(target, tanks[1]) << "not the troop with the least fuel";
    EXPECT_LT(after, before);
}

// Each unit type names the suppliers that serve it: ground troops,
// helicopters and the VTOL take from a supply vehicle, aircraft from a
// tanker, ships and submarines from a supply ship. A supplier is not served
// by its own kind (its stock comes from bases), and the headquarters and the
// warheads by none.
TEST(WarActions, BundledUnitTypesNameTheSuppliersThatServeThem)
{
    GameHarness h(PlayNormal);
    const VNQCMasterData& data = h.game().masterData();
    struct Case {
        int id;
        std::uint8_t served;
    };
    const Case cases[] = {
        {kTank, SupplierVehicle},   {kInfantry, SupplierVehicle},  {kEngineer, SupplierVehicle},
        {307, SupplierVehicle},     {201, SupplierVehicle},        {105, SupplierVehicle | SupplierTanker},
        {102, SupplierTanker},      {kTransportPlane, SupplierTanker}, {622, SupplierShip},
        {651, SupplierShip},        {701, SupplierShip},           {kSupplyVehicle, 0},
        {112, 0},                   {691, 0},                      {431, 0},
        {4761, 0},
    };
    for (const Case& c : cases) {
        const UnitTypeRecord* type = data.unitType(c.id);
        ASSERT_NE(type, nullptr) << c.id;
        EXPECT_EQ(type->supplier, c.served) << "unit type " << c.id;
    }
    // Every type of the three supplier codes serves some other type.
    for (const int code : {UnitCodeSupplyTruck, UnitCodeTanker, UnitCodeSupplyShip}) {
        const std::uint8_t bit = code == UnitCodeSupplyTruck ? SupplierVehicle
                                 : code == UnitCodeTanker    ? SupplierTanker
                                                             : SupplierShip;
        int served = 0;
        for (int id = 1; id < 5000; ++id)
            if (const UnitTypeRecord* t = data.unitType(id); t && t->code != code && (t->supplier & bit)) ++served;
        EXPECT_GT(served, 3) << "code " << code;
    }
}

// ---- The armament-pack chooser ----

// A bundled unit type with two packs whose strongest layers differ, the
// second one a layer of troops that stand on land, and a type of that layer.
struct PackPair {
    int type = -1, current = -1, better = -1, targetType = -1, currentLayer = -1, betterLayer = -1;
};

PackPair findPackPair(const VNQCMasterData& data)
{
    const auto typeOfLayer = [&](int layer) {
        for (int id = 1; id < 900; ++id)
            if (const UnitTypeRecord* t = data.unitType(id); t && t->layer() == layer) return id;
        return -1;
    };
    for (int id = 1; id < 900; ++id) {
        const UnitTypeRecord* t = data.unitType(id);
        if (!t || !t->hasSeveralPacks(data)) continue;
        for (int p = 0; p < armamentPackCount; ++p)
            for (int q = 0; q < armamentPackCount; ++q) {
                if (p == q || !t->hasPack(data, p) || !t->hasPack(data, q)) continue;
                const int lp = t->strongestLayer(data, p), lq = t->strongestLayer(data, q);
                if (lp == lq || lq > 3) continue;
                const int target = typeOfLayer(lq);
                if (target >= 0) return {id, p, q, target, lp, lq};
            }
    }
    return {};
}

TEST(WarActions, ThePackChooserTakesThePackForTheTargetCountrysLayers)
{
    GameHarness h(PlayNormal);
    const PackPair pair = findPackPair(h.game().masterData());
    ASSERT_GE(pair.type, 0) << "no bundled type with two packs for different layers";
    Field f(20, 9);
    f.troop(0, pair.type, 4, 4);
    f.troop(0, kTank, 3, 6);  // a single-pack troop of its own
    f.troop(1, pair.targetType, 15, 1);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    const VNQCMasterData& data = game.masterData();
    game.country(0).targetCountry = 1;
    const int troop = findTroop(game, 0, pair.type);
    const int tank = findTroop(game, 0, kTank);
    ASSERT_GE(troop, 0);
    ASSERT_GE(tank, 0);
    game.troop(0, troop).pack = static_cast<std::uint8_t>(pair.current);
    ASSERT_FALSE(data.unitType(kTank)->hasSeveralPacks(data));

    // The target country stands on the better pack's layer only: a change
    // to a pack whose strongest layer holds its troops.
    VNQCPackChooser away(game, 0, troop, -1);
    EXPECT_FALSE(away.currentPackSuits());
    for (int k = 0; k < 5; ++k) {
        const int pack = away.choosePack();
        ASSERT_GE(pack, 0);
        EXPECT_EQ(data.unitType(pair.type)->strongestLayer(data, pack), pair.betterLayer) << "pack " << pack;
    }
    // Already in a suiting pack, with a single pack, or at no usable
    // facility: no change.
    game.troop(0, troop).pack = static_cast<std::uint8_t>(pair.better);
    VNQCPackChooser suited(game, 0, troop, -1);
    EXPECT_TRUE(suited.currentPackSuits());
    EXPECT_EQ(suited.choosePack(), -1);
    EXPECT_EQ(VNQCPackChooser(game, 0, tank, -1).choosePack(), -1);
    game.troop(0, troop).pack = static_cast<std::uint8_t>(pair.current);
    EXPECT_EQ(VNQCPackChooser(game, 0, troop, 0).choosePack(), -1);
    EXPECT_EQ(VNQCPackChooser(game, 0, troop, static_cast<int>(game.facilities().size()) + 5).choosePack(), -1);
    // At the own capital the change is drawn from the facility there, the
    // source naming its hex.
    const HexPoint capital{1, 4};
    ASSERT_NE(game.facilityAt(capital.col, capital.row), nullptr);
    game.updateSupplyConnections(0);
    ASSERT_TRUE(game.facilityAt(capital.col, capital.row)->canRearm(game, 0, data.unitType(pair.type)->mobilityClass()));
    int goal = GoalStore, argA = 0, argB = 0;
    thinkPackCheckAtFacility(game, 0, troop, capital, goal, argA, argB);
    EXPECT_EQ(goal, GoalChangeArms);
    EXPECT_EQ(data.unitType(pair.type)->strongestLayer(data, argA), pair.betterLayer);
    EXPECT_EQ(argB & 0xFF, 8);
    EXPECT_EQ((argB >> 16) & 0xFF, capital.col);
    EXPECT_EQ((argB >> 24) & 0xFF, capital.row);
    // Carried out with storing off: the troop changes its pack on the
    // capital and stands there, its hex naming it.
    game.setRule(RuleStorage, 0);
    std::shared_ptr<VNQCCommandSession> session = beginActionPhase(game, 0);
    VNQCMoveRange range(game, 0, troop);
    range.setMovementPoints(game.troop(0, troop).fuel);
    range.setMarkUnits(true);
    range.compute();
    range.markTargets(false);
    ASSERT_GE(range.normalCostAt(capital.col, capital.row), 0);
    session->beginComputerCommand(0, troop, &range);
    session->computerMoveAndAct(capital.col, capital.row, CommandChangeArms, argA, argB, false);
    session->endComputerCommand();
    EXPECT_EQ(game.troop(0, troop).col, capital.col);
    EXPECT_EQ(game.troop(0, troop).row, capital.row);
    EXPECT_EQ(game.troop(0, troop).pack, argA);
    const std::vector<std::string> faults = troopInvariantFaults(game);
    EXPECT_TRUE(faults.empty()) << faults.front();
    game.troop(0, troop).pack = static_cast<std::uint8_t>(pair.current);
    // Without a target country nothing suits better.
    game.country(0).targetCountry = kCountryCount;
    EXPECT_EQ(VNQCPackChooser(game, 0, troop, -1).choosePack(), -1);
}

// One member left of the troop's formation; the formation size.
int leaveOneMember(VNQCGame& game, int troop)
{
    TroopRecord& t = game.troop(0, troop);
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    if (!type) return 0;
    std::uint8_t members[10] = {};
    members[0] = 10;
    game.setMembers(0, troop, members, -1);
    return t.formationSize(*type);
}

struct ReplenishCase {
    const char* name;
    int fullMembers;
    bool expectsOrder;
};

class Replenishment : public testing::TestWithParam<ReplenishCase> {};

// A troop placed without members has nothing to be replenished to: the need
// test refuses it instead of dividing by its formation.
TEST_P(Replenishment, OnlyATroopWithInitialMembersGoesToBeReplenished)
{
    const ReplenishCase c = GetParam();
    GameHarness h(PlayNormal);
    Field f(16, 9);
    f.rows[4][6] = 'T';
    f.troop(0, kInfantry, 4, 4);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    game.setRule(RuleReplenishment, 1);
    FacilityRecord* city = game.facilityAt(6, 4);
    ASSERT_NE(city, nullptr);
    city->owner = 1;
    const int infantry = findTroop(game, 0, kInfantry);
    ASSERT_GE(infantry, 0);
    const int formation = leaveOneMember(game, infantry);
    ASSERT_GT(formation, 2);
    game.troop(0, infantry).fullMemberCount = static_cast<std::uint8_t>(c.fullMembers < 0 ? formation : c.fullMembers);
    h.setControl(1, ControlAbsent);
    h.start();
    int kind = -1;
    playHeldComputerTurns(h, 1, 30000, [&](VNQCGame& g) {
        if (g.progress().currentCountry != 0) return true;
        kind = g.troop(0, infantry).order.kind;
        return false;
    });
    if (c.expectsOrder) EXPECT_EQ(kind, OrderReplenish);
    else EXPECT_NE(kind, OrderReplenish);
}

INSTANTIATE_TEST_SUITE_P(InitialMembers, Replenishment,
                         testing::Values(ReplenishCase{"Formation", -1, true}, ReplenishCase{"NoInitialMembers", 0, false}),
                         [](const testing::TestParamInfo<ReplenishCase>& info) { return std::string(info.param.name); });

// A troop ordered to a replenishing city beyond this turn's move: when a
// nearer city of its own that can take it lies within the move, it goes
// there this turn; without one it heads for the ordered city.
struct ReplenishStopCase {
    const char* name;
    bool nearCityServes;
};

class ReplenishStop : public testing::TestWithParam<ReplenishStopCase> {};

TEST_P(ReplenishStop, ATroopBoundForAFarCityStopsAtAReplenishingCityWithinItsMove)
{
    const ReplenishStopCase c = GetParam();
    GameHarness h(PlayNormal);
    Field f(30, 9);
    // Both cities inside country 0's western third (columns 0-9).
    const HexPoint start{5, 4}, nearCity{5, 6}, farCity{9, 4};
    f.rows[nearCity.row][nearCity.col] = 'T';
    f.rows[farCity.row][farCity.col] = 'T';
    f.troop(0, kInfantry, start.col, start.row);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    game.setRule(RuleReplenishment, 1);
    FacilityRecord* nearFacility = game.facilityAt(nearCity.col, nearCity.row);
    FacilityRecord* farFacility = game.facilityAt(farCity.col, farCity.row);
    ASSERT_NE(nearFacility, nullptr);
    ASSERT_NE(farFacility, nullptr);
    farFacility->owner = 1;
    // Unowned, the near city replenishes nobody.
    nearFacility->owner = c.nearCityServes ? 1 : 0;
    game.updateSupplyConnections(0);
    const int infantry = findTroop(game, 0, kInfantry);
    ASSERT_GE(infantry, 0);
    TroopRecord& t = game.troop(0, infantry);
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    ASSERT_NE(type, nullptr);
    t.fullMemberCount = static_cast<std::uint8_t>(leaveOneMember(game, infantry));
    ASSERT_TRUE(farFacility->canReplenish(game, 0, *type));
    ASSERT_EQ(nearFacility->canReplenish(game, 0, *type), c.nearCityServes);
    // The near city is two plain hexes off, within the infantry's move; the
    // ordered one four, beyond it.
    const int allowance = game.moveAllowance(t);
    ASSERT_GE(allowance, hexDistance(start, nearCity));
    ASSERT_LT(allowance, hexDistance(start, farCity));
    t.order = TroopOrder{};
    t.order.kind = OrderReplenish;
    t.order.words[0] = static_cast<std::uint16_t>(farCity.col);
    t.order.words[1] = static_cast<std::uint16_t>(farCity.row);
    t.order.words[2] = static_cast<std::uint16_t>(farFacility - game.facilities().data() + 1);
    DirectActions direct(game);
    ASSERT_TRUE(direct.run(22, infantry));
    const TroopRecord& after = game.troop(0, infantry);
    const HexPoint at{after.col, after.row};
    if (c.nearCityServes) {
        EXPECT_EQ(at.col, nearCity.col);
        EXPECT_EQ(at.row, nearCity.row);
    } else {
        EXPECT_LT(hexDistance(at, farCity), hexDistance(start, farCity)) << "not on its way to the ordered city";
        EXPECT_FALSE(at.col == nearCity.col && at.row == nearCity.row);
    }
    // The order stands: the far city is still where it is bound.
    EXPECT_EQ(after.order.kind, OrderReplenish);
    const std::vector<std::string> faults = troopInvariantFaults(game);
    EXPECT_TRUE(faults.empty()) << faults.front();
}

INSTANTIATE_TEST_SUITE_P(NearCity, ReplenishStop,
                         testing::Values(ReplenishStopCase{"Serves", true}, ReplenishStopCase{"Unowned", false}),
                         [](const testing::TestParamInfo<ReplenishStopCase>& info) { return std::string(info.param.name); });

// ---- Engineering ----

TEST(WarActions, AnEngineerBridgesTheRiverBetweenTwoRegions)
{
    GameHarness h(PlayNormal);
    Field f(18, 9);
    for (std::string& r : f.rows) r[8] = 'R';
    f.rows[5][13] = 'T';
    f.troop(0, kEngineer, 5, 4);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    const int engineer = findTroop(game, 0, kEngineer);
    ASSERT_GE(engineer, 0);
    game.thinkMap()->update(game, 0);
    const VNQCThinkRegionMap& regions = game.thinkMap()->regionMap();
    ASSERT_NE(regions.regionAt(5, 4), regions.regionAt(13, 5)) << "the river must part the regions";
    h.setControl(1, ControlAbsent);
    h.start();
    bool ordered = false;
    HexPoint bridged{-1, -1};
    int faults = 0;
    playHeldComputerTurns(h, 6, 30000, [&](VNQCGame& g) {
        if (!troopInvariantFaults(g).empty()) ++faults;
        if (g.troop(0, engineer).order.kind == OrderBridge) ordered = true;
        for (int r = 0; r < g.mapHeight(); ++r)
            if (g.effectiveTerrainType(8, r) == kTemporaryBridge) bridged = {8, r};
        return bridged.col < 0;
    });
    EXPECT_EQ(faults, 0);
    EXPECT_TRUE(ordered);
    ASSERT_GE(bridged.col, 0) << "no bridge over the river";
    // The bridge joins the two banks into one region.
    game.thinkMap()->update(game, 0);
    EXPECT_EQ(game.thinkMap()->regionMap().regionAt(5, 4), game.thinkMap()->regionMap().regionAt(13, 5));
}

// A bridge over the river between the engineer's bank and a city, worn
// down to a third of its durability: the engineer mends it from a hex of
// its bank beside it and never steps onto the bridge it mends.
TEST(WarActions, AnEngineerRepairsABrokenBridgeFromItsBank)
{
    GameHarness h(PlayNormal);
    Field f(18, 9);
    for (std::string& r : f.rows) r[8] = 'R';
    f.rows[4][8] = '=';
    f.rows[5][13] = 'T';
    f.troop(0, kEngineer, 4, 4);
    std::string text = f.text();
    text.insert(text.find("legend . "), u8(u8"legend = 橋\n"));
    ASSERT_TRUE(load(h, text));
    VNQCGame& game = h.game();
    game.setRule(RuleBombing, 1);
    const int engineer = findTroop(game, 0, kEngineer);
    ASSERT_GE(engineer, 0);
    FacilityRecord* bridge = game.facilityAt(8, 4);
    ASSERT_NE(bridge, nullptr) << "the bridge must be a facility";
    const int whole = game.terrainRecord(bridge->terrainType).destructionDurability;
    ASSERT_GT(whole, 2);
    bridge->durability = static_cast<decltype(bridge->durability)>(whole / 3);
    const int broken = bridge->durability;
    h.setControl(1, ControlAbsent);
    h.start();
    bool ordered = false, onBridge = false;
    HexPoint workedFrom{-1, -1};
    int faults = 0;
    playHeldComputerTurns(h, 8, 60000, [&](VNQCGame& g) {
        if (!troopInvariantFaults(g).empty()) ++faults;
        const TroopRecord& e = g.troop(0, engineer);
        if (e.order.kind == OrderRestoreFacility) ordered = true;
        if (e.col == 8 && e.row == 4) onBridge = true;
        if (g.facilityAt(8, 4)->durability <= broken) return true;
        workedFrom = {e.col, e.row};
        return false;
    });
    EXPECT_EQ(faults, 0);
    EXPECT_TRUE(ordered) << "the engineer was never ordered to restore";
    ASSERT_GE(workedFrom.col, 0) << "the bridge was never mended";
    EXPECT_FALSE(onBridge) << "the engineer stood on the bridge it mended";
    EXPECT_EQ(hexDistance(workedFrom, {8, 4}), 1);
    EXPECT_LT(workedFrom.col, 8) << "mended from the far bank";
}

// An engineer advancing on the enemy's capital across an open field lays
// road on its way: the new road lies between where it set out and where
// it stopped, and it stopped nearer the capital.
TEST(WarActions, AnEngineerLaysRoadTowardItsGoal)
{
    GameHarness h(PlayNormal);
    Field f(24, 9);
    f.troop(0, kEngineer, 3, 4);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    game.country(0).thinkMode = 0;  // no territory policy holds the road back
    const int engineer = findTroop(game, 0, kEngineer);
    ASSERT_GE(engineer, 0);
    const auto roads = [&] {
        std::vector<HexPoint> out;
        for (int r = 0; r < game.mapHeight(); ++r)
            for (int c = 0; c < game.mapWidth(); ++c)
                if (game.hexCell(c, r).roadMask != 0) out.push_back({c, r});
        return out;
    };
    ASSERT_TRUE(roads().empty());
    const HexPoint start{3, 4}, capital{23, 0};
    DirectActions direct(game);
    ASSERT_TRUE(direct.run(14, engineer));
    const TroopRecord& e = game.troop(0, engineer);
    const HexPoint end{e.col, e.row};
    EXPECT_LT(hexDistance(end, capital), hexDistance(start, capital)) << "the engineer did not advance";
    const std::vector<HexPoint> laid = roads();
    EXPECT_FALSE(laid.empty()) << "no road laid";
    const int walked = hexDistance(start, end);
    for (const HexPoint& p : laid) {
        EXPECT_LE(hexDistance(start, p), walked) << p.col << "," << p.row;
        EXPECT_LE(hexDistance(end, p), walked) << p.col << "," << p.row;
    }
    EXPECT_TRUE(troopInvariantFaults(game).empty());
}

// A tank near the enemy's capital (23, 0) with an enemy city six hexes
// south of it at (21, 8) within its range: the advance makes for the city,
// the nearest facility of the country at war, not for the capital; with
// the city unowned it makes for the capital.
class AdvanceOnFacility : public testing::TestWithParam<bool> {};

TEST_P(AdvanceOnFacility, AnAdvancingTroopMakesForAFacilityOfTheCountryAtWarInItsRange)
{
    const bool enemyCity = GetParam();
    GameHarness h(PlayNormal);
    Field f(24, 9);
    f.rows[8][21] = 'T';
    f.troop(0, kTank, 19, 3);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    const int tank = findTroop(game, 0, kTank);
    ASSERT_GE(tank, 0);
    FacilityRecord* city = game.facilityAt(21, 8);
    ASSERT_NE(city, nullptr);
    city->owner = enemyCity ? 2 : 0;
    ASSERT_TRUE(game.isEnemy(0, 1));
    const HexPoint start{19, 3}, capital{23, 0}, cityAt{21, 8};
    DirectActions direct(game);
    VNQCMoveRange reach(game, 0, tank);
    direct.prepareRange(reach, tank, 'A');
    ASSERT_GE(reach.normalCostAt(cityAt.col, cityAt.row), 0) << "the city is out of the tank's range";
    ASSERT_TRUE(direct.run(14, tank));
    const TroopRecord& t = game.troop(0, tank);
    const HexPoint end{t.col, t.row};
    if (enemyCity) {
        EXPECT_LT(hexDistance(end, cityAt), hexDistance(start, cityAt)) << end.col << "," << end.row;
        EXPECT_GT(hexDistance(end, capital), hexDistance(start, capital)) << end.col << "," << end.row;
    } else {
        EXPECT_LT(hexDistance(end, capital), hexDistance(start, capital)) << end.col << "," << end.row;
    }
    EXPECT_TRUE(troopInvariantFaults(game).empty());
}

INSTANTIATE_TEST_SUITE_P(WarActions, AdvanceOnFacility, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "EnemyCity" : "UnownedCity"; });

// Country 0's tank at (20, 6), north of a river along row 11 with one ford
// (20, 11); country 2's capital (20, 13) lies just south of it, country 1's
// (59, 0) far to the east, both beyond the tank's fuel. A troop on the ford
// closes the south with its zone of control, one on the ford (50, 3) of a
// river down column 50 the east. The tank heads for the start its range
// reaches cheapest through the zones; past them only when it reaches none
// that way; a country at peace only when the try reaches no enemy's start.
struct AdvanceTriesCase {
    const char* name;
    bool southHeld, eastHeld;
    int atPeaceWith;  // -1 none
    bool headsEast;
};

class AdvanceTries : public testing::TestWithParam<AdvanceTriesCase> {};

TEST_P(AdvanceTries, TheAdvanceTakesTheCheapestStartThroughTheZonesThenPastThemAndAPeacePartnerLast)
{
    const AdvanceTriesCase& k = GetParam();
    constexpr int w = 60, h = 15;
    std::vector<std::string> rows(h, std::string(w, '.'));
    rows[7][1] = 'C';
    rows[0][59] = 'C';
    rows[13][20] = 'C';
    for (int c = 0; c < w; ++c)
        if (c != 20) rows[11][c] = 'R';
    for (int r = 0; r < 11; ++r)
        if (r != 3) rows[r][50] = 'R';
    std::string t = "size 60 15\nturns 20\n";
    t += "country 0 " + u8(u8"青の国") + " comp funds=5000\n";
    t += "country 1 " + u8(u8"赤の国") + " user funds=5000\n";
    t += "country 2 " + u8(u8"緑の国") + " user funds=5000\n";
    t += u8(u8"legend . 平地\nlegend C 首都\nlegend R 深い河\nterrain\n");
    for (const std::string& r : rows) t += r + "\n";
    t += "territory\n";
    for (int r = 0; r < h; ++r) {
        std::string line(w, '.');
        for (int c = 0; c < 10; ++c) line[c] = '1';
        if (r < 2) line[59] = line[58] = '2';
        if (r > 11) std::fill(line.begin() + 15, line.begin() + 26, '3');
        t += line + "\n";
    }
    t += "troop 0 302 20 6\n";
    if (k.southHeld) t += "troop 2 302 20 11\n";
    if (k.eastHeld) t += "troop 1 302 50 3\n";
    GameHarness harness(PlayNormal);
    ASSERT_TRUE(load(harness, t));
    VNQCGame& game = harness.game();
    const HexPoint start{20, 6}, east{59, 0}, south{20, 13};
    game.country(0).capitalColumn = 1, game.country(0).capitalRow = 7;
    game.country(1).capitalColumn = east.col, game.country(1).capitalRow = east.row;
    game.country(2).capitalColumn = south.col, game.country(2).capitalRow = south.row;
    if (k.atPeaceWith >= 0) {
        game.country(0).peaceMask |= static_cast<std::uint8_t>(1u << k.atPeaceWith);
        game.country(k.atPeaceWith).peaceMask |= 0x01;
        ASSERT_TRUE(game.isAtPeace(0, k.atPeaceWith));
    }
    const int tank = findTroop(game, 0, kTank);
    ASSERT_GE(tank, 0);
    // Fuel for six plain hexes: neither capital (the south one seven hexes
    // away through the ford) is a facility the tank's own range reaches.
    game.troop(0, tank).fuel = 6;
    DirectActions direct(game);
    {
        VNQCMoveRange own(game, 0, tank);
        direct.prepareRange(own, tank, 'A');
        ASSERT_LT(own.normalCostAt(east.col, east.row), 0);
        ASSERT_LT(own.normalCostAt(south.col, south.row), 0);
    }
    // Every try is compared with a whole range of a thousand points.
    VNQCAdvanceReach::resetCheck();
    VNQCAdvanceReach::setCheck(true);
    const bool ran = direct.run(14, tank);
    VNQCAdvanceReach::setCheck(false);
    ASSERT_TRUE(ran);
    const VNQCAdvanceReachCheck check = VNQCAdvanceReach::check();
    EXPECT_GT(check.checked, 0u);
    EXPECT_EQ(check.differed, 0u);
    const TroopRecord& moved = game.troop(0, tank);
    const HexPoint end{moved.col, moved.row};
    if (k.headsEast) {
        EXPECT_LT(hexDistance(end, east), hexDistance(start, east)) << end.col << "," << end.row;
        EXPECT_GE(hexDistance(end, south), hexDistance(start, south)) << end.col << "," << end.row;
    } else {
        EXPECT_LT(hexDistance(end, south), hexDistance(start, south)) << end.col << "," << end.row;
    }
    EXPECT_TRUE(troopInvariantFaults(game).empty());
}

INSTANTIATE_TEST_SUITE_P(
    WarActions, AdvanceTries,
    testing::Values(
        // Through the zones only the far east start is reached.
        AdvanceTriesCase{"SouthHeld", true, false, -1, true},
        // Through the zones none: past them the nearer south.
        AdvanceTriesCase{"BothHeld", true, true, -1, false},
        // Nothing held: the nearer south.
        AdvanceTriesCase{"NoneHeld", false, false, -1, false},
        // The nearer start is a peace partner's: the enemy's far east.
        AdvanceTriesCase{"SouthAtPeace", false, false, 2, true},
        // The enemy's start only past the zones: the peace partner's,
        // reached through them, comes first.
        AdvanceTriesCase{"SouthHeldEastAtPeace", true, false, 1, true},
        // The peace partner's start is closed too: past the zones, the
        // enemy's south again.
        AdvanceTriesCase{"BothHeldEastAtPeace", true, true, 1, false}),
    [](const testing::TestParamInfo<AdvanceTriesCase>& info) { return std::string(info.param.name); });

// With supply lines on: an engineer between its capital (1, 4) and an own
// city (14, 4) that the network does not reach plans the city's line from
// where the network comes nearest it, on the capital's side, not from its
// own step toward the city.
TEST(WarActions, AnEngineerStartsASupplyLineWhereTheNetworkComesNearest)
{
    GameHarness h(PlayNormal);
    Field f(24, 9);
    f.rows[4][14] = 'T';
    f.troop(0, kEngineer, 8, 4);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    game.setRule(RuleSupplyLines, 1);
    const int engineer = findTroop(game, 0, kEngineer);
    ASSERT_GE(engineer, 0);
    ASSERT_GT(game.engineerAmmunition(game.troop(0, engineer)), 0);
    FacilityRecord* city = game.facilityAt(14, 4);
    ASSERT_NE(city, nullptr);
    city->owner = 1;
    game.updateSupplyConnections(0);
    ASSERT_FALSE(city->supplyLinks & 1) << "the network already reaches the city";
    const HexPoint capital{1, 4}, from{8, 4};
    DirectActions direct(game);
    ASSERT_TRUE(direct.run(35, engineer));
    const TroopOrder& o = game.troop(0, engineer).order;
    ASSERT_EQ(o.kind, 29);
    EXPECT_EQ(o.words[2], static_cast<int>(city - game.facilities().data()) + 1);
    const HexPoint start{o.words[0], o.words[1]};
    EXPECT_LT(hexDistance(start, capital), hexDistance(from, capital)) << start.col << "," << start.row;
    EXPECT_TRUE(troopInvariantFaults(game).empty());
}

// ---- A carried aircraft acts only when its carrier is in danger ----

// A fighter aboard an aircraft carrier at sea. It may leave the carrier to
// act only when the carrier has been hit since it last looked and an enemy
// able to hit the carrier stands within 8 hexes of it.
struct CarriedAirCase {
    const char* name;
    bool carrierHit;
    bool enemyNear;
    bool mayAct;
};

class CarriedAir : public testing::TestWithParam<CarriedAirCase> {};

TEST_P(CarriedAir, ACarriedAircraftActsOnlyWhenItsHitCarrierIsThreatened)
{
    constexpr int kAircraftCarrier = 651, kFighter = 102, kDestroyer = 622;
    const CarriedAirCase& k = GetParam();
    GameHarness h(PlayNormal);
    Field f(24, 9);
    for (int r = 2; r < 9; ++r)
        for (int c = 6; c < 22; ++c) f.rows[r][c] = '~';
    f.troop(0, kAircraftCarrier, 8, 5);
    f.troop(0, kFighter, 3, 4);
    f.troop(1, kDestroyer, k.enemyNear ? 12 : 21, k.enemyNear ? 5 : 8);
    std::string text = f.text();
    text.insert(text.find("legend . "), u8(u8"legend ~ 海\n"));
    ASSERT_TRUE(load(h, text));
    VNQCGame& game = h.game();
    const int carrier = findTroop(game, 0, kAircraftCarrier), fighter = findTroop(game, 0, kFighter);
    ASSERT_GE(carrier, 0);
    ASSERT_GE(fighter, 0);
    TroopRecord& plane = game.troop(0, fighter);
    TroopRecord& ship = game.troop(0, carrier);
    // Aboard the carrier, as a landing on it leaves it.
    game.setUnitAt(plane.col, plane.row, game.masterData().unitType(kFighter)->layer(), 0, 0);
    ASSERT_TRUE(ship.loadCargo(game.masterData(), game.constTroopLookup(), 0, fighter, 0));
    plane.flags |= TroopCarried;
    plane.carrierIndex = static_cast<std::uint16_t>(carrier + 1);
    plane.carrierList = 1;
    plane.col = ship.col;
    plane.row = ship.row;
    game.recomputeSighting();
    // The first look notes the carrier's strength.
    EXPECT_FALSE(carriedAirMayAct(game, 0, fighter));
    if (k.carrierHit) {
        ASSERT_GT(ship.strengths[0], 1);
        --ship.strengths[0];
    }
    EXPECT_EQ(carriedAirMayAct(game, 0, fighter), k.mayAct);
    // A troop not carried always may.
    EXPECT_TRUE(carriedAirMayAct(game, 0, carrier));
}

INSTANTIATE_TEST_SUITE_P(Dangers, CarriedAir,
                         testing::Values(CarriedAirCase{"SoundCarrierEnemyNear", false, true, false},
                                         CarriedAirCase{"HitCarrierNoEnemyNear", true, false, false},
                                         CarriedAirCase{"HitCarrierEnemyNear", true, true, true}),
                         [](const testing::TestParamInfo<CarriedAirCase>& info) { return std::string(info.param.name); });

// ---- An aircraft's base away from interception ----

// A transport aircraft low on fuel between two airports of its own: the
// nearer one at (7, 4), the other at (1, 2). Without interception it goes
// to the nearer one; with an enemy interception area over the nearer one
// it goes to a base outside every such area.
class RefuelAway : public testing::TestWithParam<bool> {};

TEST_P(RefuelAway, AnAircraftRefuelsAtABaseOutsideAnInterceptionArea)
{
    const bool intercepted = GetParam();
    GameHarness h(PlayNormal);
    Field f(30, 9);
    f.rows[4][7] = 'A';
    f.rows[2][1] = 'A';
    f.troop(0, kTransportPlane, 5, 4);
    std::string text = f.text();
    text.insert(text.find("legend . "), u8(u8"legend A 空港\n"));
    ASSERT_TRUE(load(h, text));
    VNQCGame& game = h.game();
    const int plane = findTroop(game, 0, kTransportPlane);
    ASSERT_GE(plane, 0);
    TroopRecord& t = game.troop(0, plane);
    t.fuel = static_cast<std::uint16_t>(thinkFuelCapacity(game, t) / 4);
    const FacilityRecord* nearBase = game.facilityAt(7, 4);
    const FacilityRecord* farBase = game.facilityAt(1, 2);
    ASSERT_TRUE(nearBase && farBase);
    game.updateSupplyConnections(0);
    const int layer = game.masterData().unitType(kTransportPlane)->layer();
    ASSERT_TRUE(nearBase->canRefuel(game, 0, game.masterData().unitType(kTransportPlane)->mobilityClass()));
    ASSERT_TRUE(farBase->canRefuel(game, 0, game.masterData().unitType(kTransportPlane)->mobilityClass()));
    DirectActions direct(game);
    game.createSightLayers();
    VNQCInterceptLayers* areas = game.interceptLayers();
    ASSERT_NE(areas, nullptr);
    if (intercepted) areas->markArea(1, 7, 4, layer, false, 0, 2);
    ASSERT_EQ(areas->isInForeignArea(0, 7, 4, layer), intercepted);
    ASSERT_TRUE(direct.run(8, plane));
    const TroopOrder& o = game.troop(0, plane).order;
    ASSERT_EQ(o.kind, OrderRefuelAtFacility);
    const FacilityRecord& chosen = game.facility(o.words[2]);
    if (!intercepted) {
        EXPECT_EQ(&chosen, nearBase);
        return;
    }
    EXPECT_NE(&chosen, nearBase);
    EXPECT_FALSE(areas->isInForeignArea(0, chosen.col, chosen.row, layer)) << chosen.col << "," << chosen.row;
}

INSTANTIATE_TEST_SUITE_P(Areas, RefuelAway, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Intercepted" : "Open"; });

// ---- Finding a service facility before the range ----

// A tank in the east of a 40 x 9 forest whose only facility within its
// fuel is country 0's city 18 hexes west, joined to it by a road along the
// row: the road makes the way cheaper than any estimate from the forest's
// step, so only the cheapest step of every terrain (with a road or without)
// bounds it from below.
struct RoadCase {
    const char* name;
    int tankCol;       // the city stands at column 12 of row 4
    int fuelLessRoad;  // fuel below the road's cost to the city
    bool reachable;    // the range reaches the city within the fuel
};

class ServiceEstimate : public testing::TestWithParam<RoadCase> {};

TEST_P(ServiceEstimate, TheEstimateNeverPassesOverAFacilityTheRangeReaches)
{
    const RoadCase& p = GetParam();
    GameHarness h(PlayNormal);
    Field f(40, 9);
    // Forest all round, dearer to cross than the road through it.
    for (std::string& row : f.rows)
        for (char& c : row)
            if (c == '.') c = 'F';
    f.rows[4][12] = 'T';
    std::string text = f.text();
    const std::string legend = "legend R ";
    ASSERT_NE(text.find(legend), std::string::npos);
    text.insert(text.find(legend), u8(u8"legend F 森林\n"));
    text += "roads\n";
    for (int r = 0; r < f.height; ++r) {
        std::string line(f.width, '.');
        if (r == 4)
            for (int c = 12; c <= 30; ++c) line[c] = '+';
        text += line + "\n";
    }
    text += "troop 0 " + std::to_string(kTank) + " " + std::to_string(p.tankCol) + " 4\n";
    ASSERT_TRUE(load(h, text));
    VNQCGame& game = h.game();
    // The facilities' links to their supply network, as a turn starts.
    game.updateSupplyConnections(0);
    const int tank = findTroop(game, 0, kTank);
    ASSERT_GE(tank, 0);
    const FacilityRecord* city = game.facilityAt(12, 4);
    ASSERT_NE(city, nullptr);
    const int cityIndex = static_cast<int>(city - game.facilities().data());
    const UnitTypeRecord* type = game.masterData().unitType(kTank);
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(city->canRefuel(game, 0, type->mobilityClass())) << "the fixture's city serves no tank";
    // The field's own step and the road's: the road must be the cheaper for
    // the fixture to show anything.
    std::uint8_t plain[256], roaded[256];
    game.terrainMoveTables(type->movementType, plain, roaded);
    const int terrain = game.hexCell(20, 4).terrainType;
    const int roadStep = roaded[terrain], fieldStep = plain[terrain];
    ASSERT_GT(roadStep, 0);
    ASSERT_LT(roadStep, fieldStep);
    ASSERT_LE(cheapestMoveStep(game, type->movementType), roadStep);
    const int distance = p.tankCol - 12;
    // Worked by hand: one road step per hex along the row.
    const int roadCost = distance * roadStep;
    const int fuel = roadCost - p.fuelLessRoad;
    ASSERT_GE(fuel, 0);
    // The forest's own step would put the city out of reach.
    if (distance > 0) {
        ASSERT_GT(distance * fieldStep, fuel);
    }
    game.troop(0, tank).fuel = static_cast<std::uint16_t>(fuel);

    VNQCMoveRange range(game, 0, tank);
    range.setMovementPoints(fuel);
    range.setMarkUnits(true);
    range.compute();
    int cost = -1;
    const int found = findServiceFacility(game, 0, tank, range, fuel, false, &cost);
    const ServiceFacilityEstimate estimate = estimateServiceFacility(game, 0, tank, fuel, false);
    if (p.reachable) {
        EXPECT_EQ(found, cityIndex);
        EXPECT_EQ(cost, roadCost);
        EXPECT_TRUE(estimate.anyWithin) << "the estimate passed over the city the road reaches";
    } else {
        EXPECT_EQ(found, -1);
    }
    EXPECT_EQ(estimate.here, distance == 0 ? cityIndex : -1);
}

INSTANTIATE_TEST_SUITE_P(WarActions, ServiceEstimate,
                         testing::Values(RoadCase{"ByTheRoadWithJustTheFuel", 30, 0, true},
                                         RoadCase{"ByTheRoadOneShort", 30, 1, false},
                                         RoadCase{"StandingOnTheCity", 12, 0, true}),
                         [](const testing::TestParamInfo<RoadCase>& i) { return std::string(i.param.name); });

// On the bundled 64 x 48 map, for every troop on it with its own fuel: no
// hex its range reaches costs less than the hex distance times the type's
// cheapest step, and the estimate agrees with the facility the range finds
// (with and without rearming).
TEST(WarActions, TheServiceEstimateIsALowerBoundOnTheBundledArchipelago)
{
    GameHarness h(PlayNormal);
    ASSERT_TRUE(h.loadBundledMap("archipelago.dm3"));
    VNQCGame& game = h.game();
    game.updateSupplyConnections(0);
    int troops = 0, found = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game.isTakingPart(c)) continue;
        for (int i = 0; i < game.troopCount(c); ++i) {
            const TroopRecord& t = game.troop(c, i);
            const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
            if (t.used != 1 || !type || !game.isOnMap(t.col, t.row)) continue;
            ++troops;
            const int step = cheapestMoveStep(game, type->movementType);
            VNQCMoveRange range(game, c, i);
            range.setMovementPoints(t.fuel);
            range.setMarkUnits(true);
            range.compute();
            for (int r = 0; r < game.mapHeight(); ++r)
                for (int col = 0; col < game.mapWidth(); ++col) {
                    const int cost = range.normalCostAt(col, r);
                    if (cost < 0) continue;
                    ASSERT_GE(cost, hexDistance({t.col, t.row}, {col, r}) * step)
                        << "troop " << c << "/" << i << " at (" << col << ", " << r << ")";
                }
            for (bool rearm : {false, true}) {
                int cost = -1;
                const int f = findServiceFacility(game, c, i, range, t.fuel, rearm, &cost);
                const ServiceFacilityEstimate estimate = estimateServiceFacility(game, c, i, t.fuel, rearm);
                if (f >= 0) {
                    ++found;
                    EXPECT_TRUE(estimate.anyWithin) << "troop " << c << "/" << i;
                }
                if (estimate.here >= 0) {
                    EXPECT_EQ(f, estimate.here) << "troop " << c << "/" << i;
                    EXPECT_EQ(cost, 0);
                }
            }
        }
    }
    // The map must give the comparison something to compare.
    EXPECT_GT(troops, 20);
    EXPECT_GT(found, 0);
}

// ---- The land regions of the bundled maps ----

// Every kind of ground the bundled maps lay where a foot soldier walks
// belongs to the land of the regions, so an island or a continent is one
// region between its rivers, not cut apart by its hills, fields or snow.
// Only the rivers (crossed by bridges, which lie outside the set too), the
// sea ice of the polar shores and the dune seas stand outside.
class LandRegions : public testing::TestWithParam<const char*> {};

TEST_P(LandRegions, EveryLandKindTheMapLaysIsLandOfARegion)
{
    GameHarness h(PlayNormal);
    ASSERT_TRUE(h.loadBundledMap(GetParam()));
    VNQCGame& game = h.game();
    game.thinkMap()->update(game, 0);
    const VNQCThinkRegionMap& regions = game.thinkMap()->regionMap();
    constexpr int kFoot = 14;
    // The game's names are in the game's code page.
    const auto gameText = [](const char8_t* text) {
        const std::string utf8 = u8(text);
        wchar_t wide[64] = {};
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide, 64);
        char local[64] = {};
        WideCharToMultiByte(932, 0, wide, -1, local, sizeof local, nullptr, nullptr);
        return std::string(local);
    };
    const std::set<std::string> outside = {gameText(u8"橋"), gameText(u8"氷原"), gameText(u8"砂丘")};
    std::map<std::string, int> strays;
    int walkable = 0, inRegions = 0;
    for (int r = 0; r < game.mapHeight(); ++r)
        for (int c = 0; c < game.mapWidth(); ++c) {
            if (game.terrainMoveValue(c, r, kFoot) <= 0) continue;
            ++walkable;
            const TerrainRecord& t = game.effectiveTerrain(c, r);
            if (regions.regionAt(c, r) > 0) {
                ++inRegions;
                continue;
            }
            if (t.category == TerrainRiver || t.category == TerrainDeepRiver || t.category == TerrainFrozenRiver) continue;
            if (outside.count(t.name)) continue;
            ++strays[std::to_string(game.effectiveTerrainType(c, r))];
        }
    std::string listed;
    for (const auto& [type, count] : strays) listed += "type " + type + " x" + std::to_string(count) + " ";
    EXPECT_TRUE(strays.empty()) << "walkable ground outside every region: " << listed;
    // The map gives the test ground to look at.
    EXPECT_GT(inRegions, 200) << inRegions << " of " << walkable;
}

INSTANTIATE_TEST_SUITE_P(BundledMaps, LandRegions,
                         testing::Values("strait.dm3", "archipelago.dm3", "channel.dm3", "continent.dm3", "delta.dm3",
                                         "dunes.dm3", "front.dm3", "oceania.dm3", "ridge.dm3", "tundra.dm3"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             std::string name = i.param;
                             return name.substr(0, name.find('.'));
                         });

// ---- Regional transport ----

// The bundled archipelago without its generated troops: the computer's
// country 0 keeps a tank on its island and a transport ship off its port.
std::string archipelagoWithoutTroops()
{
    std::ifstream in(std::string(VNQ_MAP_SOURCE_DIR) + "/archipelago.txt", std::ios::binary);
    std::string s, line;
    // Its pictures belong to the bundled build, not to this fixture.
    while (std::getline(in, line))
        if (line.rfind("picture", 0) != 0 && line.rfind("newspicture", 0) != 0 && line.rfind("news", 0) != 0) s += line + "\n";
    const std::string from = "landscape islands 4242 12";
    const size_t at = s.find(from);
    if (at == std::string::npos) return {};
    s.replace(at, from.size(), "landscape islands 4242 0");
    return s;
}

// Land that meets the open sea with no coast between: the sea parts the
// two shores, it does not join them into one region. The tidal flats on
// the western shore are land of its region, the coastal waters on the
// eastern one water like the sea.
TEST(WarActions, TheOpenSeaPartsTwoShoresIntoRegionsOfTheirOwn)
{
    GameHarness h(PlayNormal);
    Field f(12, 6);
    for (std::string& row : f.rows) {
        for (int c = 5; c <= 6; ++c) row[c] = 'S';
        row[4] = 'F';
        row[7] = 'K';
    }
    std::string text = f.text();
    const std::string legend = u8(u8"legend . 平地\n");
    text.insert(text.find(legend), u8(u8"legend S 海\nlegend F 干潟\nlegend K 沿岸\n"));
    ASSERT_TRUE(load(h, text));
    VNQCGame& game = h.game();
    ASSERT_EQ(game.effectiveTerrain(5, 2).category, TerrainSea) << "the fixture's sea is not the open sea";
    // The open sea is water, not land of a region.
    EXPECT_FALSE(game.terrainSetB(5, 2));
    game.thinkMap()->update(game, 0);
    const VNQCThinkRegionMap& regions = game.thinkMap()->regionMap();
    const int west = regions.regionAt(3, 2), east = regions.regionAt(8, 2);
    EXPECT_GT(west, 0);
    EXPECT_GT(east, 0);
    EXPECT_NE(west, east);
    EXPECT_EQ(regions.regionAt(5, 2), 0);
    EXPECT_EQ(regions.regionAt(6, 4), 0);
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(regions.regionAt(4, r), west) << "row " << r;
        EXPECT_EQ(regions.regionAt(7, r), 0) << "row " << r;
    }
}

TEST(WarActions, ATransportAircraftCarriesInfantryToAnotherIslandWhereItGetsOff)
{
    GameHarness h(PlayNormal);
    const std::string text = archipelagoWithoutTroops();
    ASSERT_FALSE(text.empty()) << "the archipelago's text was not found";
    // Country 0's island in the south: a transport aircraft on its airport
    // and an infantry troop a few hexes away.
    const std::string troops = "troop 0 " + std::to_string(kTransportPlane) + " 29 38\ntroop 0 " +
                               std::to_string(kInfantry) + " 27 40\n";
    ASSERT_TRUE(load(h, text + troops));
    VNQCGame& game = h.game();
    const int infantry = findTroop(game, 0, kInfantry);
    const int plane = findTroop(game, 0, kTransportPlane);
    ASSERT_GE(infantry, 0);
    ASSERT_GE(plane, 0);
    // Country 0 holds the airport of the north-eastern island: a transport
    // aircraft lands on airfields of its own side.
    FacilityRecord* airport = game.facilityAt(58, 12);
    ASSERT_NE(airport, nullptr);
    airport->owner = 1;
    for (int c = 0; c < 4; ++c) h.setControl(c, ControlComputer);
    game.thinkMap()->update(game, 0);
    const VNQCThinkRegionMap& regions = game.thinkMap()->regionMap();
    const int home = regions.regionAt(29, 40);
    const int target = regions.regionAt(58, 12);
    ASSERT_GT(home, 0);
    ASSERT_GT(target, 0);
    ASSERT_NE(home, target) << "the islands must be regions of their own";
    h.start();
    bool aboard = false, ashore = false;
    int faults = 0;
    std::string fault;
    int landedRegion = 0;
    playHeldComputerTurns(h, 20, 120000, [&](VNQCGame& g) {
        const std::vector<std::string> bad = troopInvariantFaults(g);
        if (!bad.empty() && faults++ == 0) fault = bad.front();
        if (g.progress().currentCountry != 0) return true;
        const TroopRecord& t = g.troop(0, infantry);
        if (t.flags & TroopCarried) {
            EXPECT_EQ(t.carrierIndex, plane + 1);
            aboard = true;
            return true;
        }
        if (!aboard) return true;
        const int region = thinkRegionAt(g, t.col, t.row);
        if (region != 0 && region != home) {
            ashore = true;
            landedRegion = region;
        }
        return !ashore;
    });
    EXPECT_EQ(faults, 0) << fault;
    EXPECT_TRUE(aboard) << "the infantry never boarded";
    EXPECT_TRUE(ashore) << "the infantry never got off on another island";
    EXPECT_EQ(landedRegion, target);
}

// Three islands parted by the open sea, each with shallows on a shore
// where a landing craft can put in: country 0's in the west, a near one
// (rows 3-8, the sea open round it) with an unowned town and a far one
// with another town and country 1's capital. A landing ship on the western island's shore takes the short sea leg
// to the nearest shore with facilities to take, whatever the draw: its
// landing hex lies off the near island.
TEST(WarActions, ALandingShipTakesTheShortSeaLegToTheNearestShoreWithFacilities)
{
    GameHarness h(PlayNormal);
    Field f(40, 12);
    for (int r = 0; r < 12; ++r)
        for (int c = 8; c < 30; ++c) {
            const bool nearLand = c >= 14 && c <= 17 && r >= 3 && r <= 8;
            if (!nearLand) f.rows[r][c] = c == 8 || c == 29 || (c == 13 && r >= 3 && r <= 8) ? 'W' : 'S';
        }
    f.rows[6][16] = 'T';
    f.rows[6][34] = 'T';
    f.troop(0, kLandingShip, 8, 6);  // in the shallows of its own shore, where it may stop
    std::string text = f.text();
    const std::string legend = u8(u8"legend . 平地\n");
    text.insert(text.find(legend), u8(u8"legend S 海\nlegend W 浅瀬\n"));
    ASSERT_TRUE(load(h, text));
    VNQCGame& game = h.game();
    const int ship = findTroop(game, 0, kLandingShip);
    ASSERT_GE(ship, 0);
    const UnitTypeRecord* type = game.masterData().unitType(kLandingShip);
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(type->abilities & AbilityLanding);
    ASSERT_EQ(type->layer(), 4);
    game.country(0).targetCountry = 1;
    game.thinkMap()->update(game, 0);
    const VNQCThinkRegionMap& regions = game.thinkMap()->regionMap();
    const int home = regions.regionAt(3, 6), nearIsland = regions.regionAt(16, 6), farIsland = regions.regionAt(34, 6);
    ASSERT_GT(home, 0);
    ASSERT_GT(nearIsland, 0);
    ASSERT_GT(farIsland, 0);
    ASSERT_NE(nearIsland, farIsland);
    ASSERT_NE(home, nearIsland);
    // Both other islands hold facilities to take: a plan that drew among
    // them would go to the far one about every other time.
    ASSERT_GT(regions.regionInfo(farIsland - 1).unownedFacilities + regions.regionInfo(farIsland - 1).otherFacilities, 0);
    ASSERT_GT(regions.regionInfo(nearIsland - 1).unownedFacilities, 0);
    DirectActions direct(game);
    for (int draw = 0; draw < 8; ++draw) {
        TroopRecord& t = game.troop(0, ship);
        t.order = TroopOrder{};
        ASSERT_TRUE(direct.run(27, ship));
        const TroopOrder& o = game.troop(0, ship).order;
        ASSERT_EQ(o.kind, OrderTransportLeg) << "draw " << draw;
        const HexPoint landing = unpackHexBytes(o.words[2]);
        EXPECT_EQ(transportStopRegion(game, landing.col, landing.row), nearIsland)
            << "draw " << draw << ": (" << landing.col << ", " << landing.row << ")";
        game.randomInt(0, 99);  // another draw for the next round
    }
    const std::vector<std::string> faults = troopInvariantFaults(game);
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// A passenger that never comes: a carrier vehicle without fuel is told to
// board from another island. The aircraft, with its infantry aboard, gives
// it up after three turns and flies.
TEST(WarActions, ATransportGivesUpAPassengerThatNeverComes)
{
    GameHarness h(PlayNormal);
    const std::string text = archipelagoWithoutTroops();
    ASSERT_FALSE(text.empty());
    const std::string troops = "troop 0 " + std::to_string(kTransportPlane) + " 29 38\ntroop 0 " +
                               std::to_string(kInfantry) + " 27 40\ntroop 0 " + std::to_string(kCarrierVehicle) + " 12 33\n";
    ASSERT_TRUE(load(h, text + troops));
    VNQCGame& game = h.game();
    const int plane = findTroop(game, 0, kTransportPlane);
    int stranded = -1;
    for (int i = 0; i < game.troopCount(0); ++i)
        if (game.troop(0, i).unitTypeId == kCarrierVehicle) stranded = i;
    ASSERT_GE(plane, 0);
    ASSERT_GE(stranded, 0);
    game.facilityAt(58, 12)->owner = 1;
    // The far island's troop was assigned to the aircraft in turn 1.
    TroopRecord& s = game.troop(0, stranded);
    s.fuel = 0;
    s.order = TroopOrder{};
    s.order.kind = OrderPassenger;
    s.order.words[2] = static_cast<std::uint16_t>(plane);
    s.order.words[3] = packHexBytes(29, 38);
    s.order.words[4] = 1;
    for (int c = 0; c < 4; ++c) h.setControl(c, ControlComputer);
    h.start();
    int leftOnTurn = 0, releasedOnTurn = 0;
    playHeldComputerTurns(h, 12, 60000, [&](VNQCGame& g) {
        if (g.progress().currentCountry != 0) return true;
        const TroopRecord& p = g.troop(0, plane);
        const TroopRecord& w = g.troop(0, stranded);
        if (!releasedOnTurn && !(w.order.kind == OrderPassenger && w.order.words[2] == plane)) releasedOnTurn = g.progress().turn;
        if (!leftOnTurn && (p.col != 29 || p.row != 38)) leftOnTurn = g.progress().turn;
        return leftOnTurn == 0;
    });
    ASSERT_GT(leftOnTurn, 0) << "the aircraft waited for ever";
    EXPECT_GT(releasedOnTurn, 0);
    // Assigned in turn 1, waited for in turns 2 and 3, given up in turn 4.
    EXPECT_LE(releasedOnTurn, 1 + VNQCThinkProcActionTransportRun::kBoarderWaitTurns);
    EXPECT_LE(leftOnTurn, 1 + VNQCThinkProcActionTransportRun::kBoarderWaitTurns);
}

}  // namespace
