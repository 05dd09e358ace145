// The economy and the end of a war in real games: income, production,
// refill and resupply with their questions, reinforcements, missiles,
// the war statistics and the victory rules; a scripted game of ten turns
// on the bundled strait, and small games built for one rule each.
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/data/utility.h"
#include "game/rules/game_supplylines.h"
#include "game/rules/refill.h"
#include "game/rules/turnrules.h"
#include "game/shell/mainwindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/passivecomputer.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int kTank = 301;          // formation 4, strength 12 per member, price 320
constexpr int kHeadquarters = 431;
constexpr int kCruiseMissile = 4754;
constexpr int kStraitIncome = 1020;  // capital 300, two cities 150, factory 120, port 120, airport 100, town 80

int troopLayer(VNQCGame& game, int list, int index)
{
    return game.masterData().unitType(game.troop(list, index).unitTypeId)->layer();
}

// Moves a troop of a map list to another hex, slot and record.
void moveTroop(VNQCGame& game, int list, int index, int col, int row)
{
    TroopRecord& t = game.troop(list, index);
    const int layer = troopLayer(game, list, index);
    game.setUnitAt(t.col, t.row, layer, 0, 0);
    t.col = static_cast<uint8_t>(col);
    t.row = static_cast<uint8_t>(row);
    game.setUnitAt(col, row, layer, hexSlotValue(list), index);
}

int troopAt(VNQCGame& game, int list, int col, int row)
{
    for (int i = 0; i < game.troopCount(list); ++i) {
        const TroopRecord& t = game.troop(list, i);
        if (VNQCGame::isTroopInUse(t) && t.col == col && t.row == row) return i;
    }
    return -1;
}

// A troop record of the list that waits in the list (a reinforcement due
// at turn due, or a missile in flight with due 1).
int addRecord(VNQCGame& game, int list, int unitTypeId, int col, int row, int due)
{
    const int i = game.takeTroopSlot(list);
    TroopRecord& t = game.troop(list, i);
    const UnitTypeRecord* type = game.masterData().unitType(unitTypeId);
    t.used = static_cast<uint8_t>(due & 0xFF);
    t.carryOverHigh = static_cast<uint8_t>(due >> 8);
    std::strcpy(t.name, "増援");
    t.unitTypeId = static_cast<uint16_t>(unitTypeId);
    for (int k = 0; k < type->formationSize; ++k) t.strengths[k] = type->durability;
    t.fullMemberCount = type->formationSize;
    t.col = static_cast<uint8_t>(col);
    t.row = static_cast<uint8_t>(row);
    t.selectPack(game.masterData(), type->initialPack);
    return i;
}

// History entries of a kind for the side up to and including a turn.
int historyCount(VNQCGame& game, int kind, int side, int lastTurn)
{
    int n = 0;
    for (uint32_t k = 0; k < game.historyCount(); ++k) {
        const HistoryEntry* e = game.historyEntry(k);
        n += e->kind == kind && e->side0 == side && e->turn <= lastTurn;
    }
    return n;
}

// The price of members of a unit type at the country's cost percent:
// formation x percent x unit price / 100 for a full formation, shared out.
int64_t memberPrice(const UnitTypeRecord& type, int costPercent, int n, int of)
{
    const int64_t full = std::max<int64_t>(int64_t(type.formationSize) * costPercent * type.price / 100, 1);
    return std::max<int64_t>(n * full / of, 1);
}

class Economy : public testing::Test {
protected:
    void SetUp() override { fresh(); }
    // One harness lives at a time: the old one goes before the new one comes.
    void fresh(int playMode = PlayNormal)
    {
        h.reset();
        h = std::make_unique<GameHarness>(playMode);
    }
    void TearDown() override { h.reset(); }
    VNQCGame& game() { return h->game(); }

    // A small field of plains described by the map source's text.
    void loadField(const char8_t* text)
    {
        VNQCMapSource source(game().masterData());
        source.parse(reinterpret_cast<const char*>(text));
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        // The user's turns pass through their Product phase.
        game().setRule(RuleProduction, 1);
    }

    std::unique_ptr<GameHarness> h;
};

// ---- The scripted game ----

TEST_F(Economy, TenTurnsOnTheStraitEarnProduceRefillReinforceStrikeAndEndWithTheLastCapital)
{
    ASSERT_TRUE(h->loadBundledMap("strait.dm3"));
    VNQCGame& g = game();
    installSupplyRules(g);
    h->setControl(0, ControlUser);
    h->setControl(1, ControlComputer);
    h->setTurnRules([](VNQCGame& game) { return std::make_unique<PassiveComputerRules>(game); });
    for (auto [rule, value] : std::initializer_list<std::pair<int, int>>{
             {RuleProduction, 1}, {RuleReplenishment, 1}, {RuleRepair, 1}, {RuleProductionCount, 0},
             {RuleStorage, 0}, {RuleMissilePhase, 1}, {RuleProductionAnywhere, 0}, {RuleExperience, 0},
             {RuleSupplyPhase, 1}, {RuleSupplyCosts, 0}, {RuleSupplyLines, 0}, {RuleStacking, 0}})
        g.setRule(rule, value);
    g.options().set(OptAskSupply, 1);

    // The headquarters leaves the capital free for production.
    const int hq = troopAt(g, 0, 2, 8);
    ASSERT_GE(hq, 0);
    moveTroop(g, 0, hq, 1, 8);
    // A worn tank in the factory: one member lost, one at 5 of 12, fuel low.
    const int tank = troopAt(g, 0, 4, 7);
    ASSERT_GE(tank, 0);
    moveTroop(g, 0, tank, 5, 4);
    TroopRecord& worn = g.troop(0, tank);
    const UnitTypeRecord& tankType = *g.masterData().unitType(kTank);
    ASSERT_EQ(worn.unitTypeId, kTank);
    worn.strengths[0] = worn.strengths[1] = 12;
    worn.strengths[2] = 0;
    worn.strengths[3] = 5;
    worn.experience = 100;
    const int fullFuel = tankType.packs[worn.pack].fuel;
    worn.fuel = static_cast<uint16_t>(fullFuel / 2);
    ASSERT_GT(fullFuel, worn.fuel);
    // Reinforcements: one due at turn 3 on an open hex, one at turn 4 on
    // the hex of the first tank.
    const int onTime = addRecord(g, 0, kTank, 6, 7, 3);
    const int displaced = addRecord(g, 0, kTank, 3, 8, 4);
    ASSERT_GE(troopAt(g, 0, 3, 8), 0);
    // A cruise missile two hexes from the enemy factory.
    const int missile = addRecord(g, 100, kCruiseMissile, 15, 4, 1);
    g.troop(100, missile).missileWords[0] = 17;
    g.troop(100, missile).missileWords[1] = 4;
    std::vector<std::pair<int, HexPoint>> strikes;
    VNQCGame::MissileCombat combat;
    combat.strike = [&](int country, int, int col, int row) {
        EXPECT_EQ(country, 0);
        strikes.push_back({g.progress().turn, {col, row}});
    };
    g.setMissileCombat(combat);
    std::vector<std::pair<int, int>> notices;
    g.setGameEndNotice([&](int country, int reason) { notices.push_back({country, reason}); });

    int facilitiesOf0 = 0;
    for (const FacilityRecord& f : g.facilities()) facilitiesOf0 += f.owner == 1;
    // Waiting reinforcements hold their records: they count as in use.
    const int usedAtStart = g.usedTroopCount(0);
    const int costPercent = g.country(0).costPercent;
    ASSERT_GT(costPercent, 0);

    h->start();
    int64_t lastIncomeTotal = 0;
    int produced = -1;
    for (int turn = 1; turn <= 10; ++turn) {
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction)) << "turn " << turn;
        ASSERT_EQ(g.progress().turn, turn);
        const CountryRecord& c0 = g.country(0);
        if (turn == 1) {
            EXPECT_EQ(g.countryIncome(0), kStraitIncome);
            lastIncomeTotal = c0.incomeTotal;
            // Turn 1 earns nothing; the refill of the worn tank, repair
            // first, then the lost member, each at the Part's price.
            ASSERT_FALSE(h->refillQuestions().empty());
            EXPECT_EQ(h->refillQuestions().front().troop, tank);
            EXPECT_EQ(h->refillQuestions().front().addCount, 1);
            EXPECT_EQ(h->refillQuestions().front().restorePoints, 7);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(worn.strengths[k], 12) << k;
            EXPECT_EQ(worn.experience, 3 * 100 / 4);
            const int64_t replenishCost = memberPrice(tankType, costPercent, 1, 4);
            const int64_t repairCost = 7 * memberPrice(tankType, costPercent, 1, 10) / 12;
            EXPECT_EQ(c0.spendingTotal, replenishCost + repairCost);
            EXPECT_EQ(historyCount(g, HistReplenish, 0, 1), 1);
            EXPECT_EQ(historyCount(g, HistRepair, 0, 1), 1);
            // The supply question of the Supply phase refuelled it.
            ASSERT_FALSE(h->supplyQuestions().empty());
            EXPECT_EQ(worn.fuel, fullFuel);
            // The missile flew one step and struck next to its target.
            ASSERT_EQ(strikes.size(), 1u);
            EXPECT_EQ(strikes[0].first, 1);
            EXPECT_EQ(strikes[0].second.col, 17);
            EXPECT_EQ(strikes[0].second.row, 4);
            EXPECT_FALSE(VNQCGame::isTroopInUse(g.troop(100, missile)));
        } else {
            EXPECT_EQ(c0.incomeTotal - lastIncomeTotal, kStraitIncome) << "turn " << turn;
            lastIncomeTotal = c0.incomeTotal;
        }
        // Reinforcements come in their turn's Fill phase, not before.
        const TroopRecord& r1 = g.troop(0, onTime);
        EXPECT_EQ(VNQCGame::isTroopPresent(r1), turn >= 3) << "turn " << turn;
        if (turn == 3) {
            EXPECT_EQ(r1.col, 6);
            EXPECT_EQ(r1.row, 7);
            EXPECT_TRUE(g.isTroopAt(6, 7, 3, 0, onTime));
        }
        const TroopRecord& r2 = g.troop(0, displaced);
        EXPECT_EQ(VNQCGame::isTroopPresent(r2), turn >= 4) << "turn " << turn;
        if (turn == 4) { EXPECT_EQ(hexDistance({r2.col, r2.row}, {3, 8}), 1); }

        if (turn == 10) {
            // The capture of the enemy's last capital, as the occupation
            // leaves it, and the check that ends its command.
            FacilityRecord* capital = g.facilityAt(20, 8);
            ASSERT_NE(capital, nullptr);
            ASSERT_EQ(capital->owner, 2);
            g.transferFacilityStats(1, capital->terrainType, 2, capital->isUsable(), -1);
            capital->owner = 1;
            g.setVictoryCheckFlags(g.victoryCheckFlags() | VictoryCheckCapital);
            g.checkVictoryConditions(true);
            EXPECT_EQ(g.progress().gameOver, 1);
            h->endActionPhase();
            break;
        }
        h->endActionPhase();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseProduct)) << "turn " << turn;
        if (turn == 2) {
            // A tank at the capital.
            const uint16_t layers = g.canProduceAt(2, 8, 0, false, false);
            ASSERT_TRUE(layers & (1u << 3)) << layers;
            const uint32_t funds = g.country(0).funds;
            produced = g.produceTroop(2, 8, 0, kTank, 4, false);
            ASSERT_GE(produced, 0);
            EXPECT_EQ(int64_t(funds) - g.country(0).funds, memberPrice(tankType, costPercent, 4, 4));
            EXPECT_TRUE(g.isTroopAt(2, 8, 3, 0, produced));
        }
        h->endProductionPhase();
    }
    ASSERT_TRUE(h->waitForThreadEnd());
    EXPECT_EQ(h->postedCount(WMUS_GAME_END), 1);

    // The end: state 111 for the loser, removed from play; victory for the winner.
    EXPECT_EQ(g.country(1).victoryState, 111);
    EXPECT_EQ(g.country(1).inPlay, 2);
    EXPECT_EQ(g.troopCount(1), 0);
    EXPECT_EQ(g.country(0).victoryState, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::make_pair(1, 0));
    EXPECT_EQ(g.country(1).incomeTotal, 8000 + 8 * kStraitIncome);

    // The history holds every event.
    EXPECT_EQ(historyCount(g, HistProductionDone, 0, 10), 1);
    EXPECT_EQ(historyCount(g, HistReinforcement, 0, 3), 1);
    EXPECT_EQ(historyCount(g, HistReinforcement, 0, 10), 2);
    EXPECT_GE(historyCount(g, HistSupply, 0, 1), 1);

    // One snapshot at the start and one per turn opening; each turn's end
    // left the troops in use that the history accounts for.
    const std::vector<WarStatsSnapshot>& stats = g.warStats();
    ASSERT_EQ(stats.size(), 11u);
    for (int turn = 1; turn <= 9; ++turn) {
        const WarStatsCountry& s = stats[turn].country[0];
        const int expected = usedAtStart + historyCount(g, HistProductionDone, 0, turn);
        EXPECT_EQ(s.troopsInUse, expected) << "turn " << turn;
        EXPECT_EQ(s.facilities, facilitiesOf0) << "turn " << turn;
        EXPECT_EQ(s.facilityIncome, kStraitIncome) << "turn " << turn;
        EXPECT_EQ(stats[turn].country[1].facilityIncome, kStraitIncome) << "turn " << turn;
    }
    // The last turn: the capital and then the loser's other facilities went to the winner.
    EXPECT_EQ(stats[10].country[0].facilities, 14);
    EXPECT_EQ(stats[10].country[1].facilities, 0);
    EXPECT_EQ(stats[10].country[1].troopsInUse, 0);
}


// ---- Small games ----

// Three countries side by side, a capital and a tank each, a city for
// countries 0 and 1 and an airport for country 2; country 0 the user.
const char8_t* const kThreeCapitals =
    u8"size 9 3\nturns 20\nincome 1 100\n"
    u8"country 0 青の国 user funds=5000\ncountry 1 赤の国 comp funds=5000\ncountry 2 緑の国 comp funds=5000\n"
    u8"legend . 平地\nlegend C 首都\nlegend c 都市\nlegend A 空港\n"
    u8"terrain\nC.ccC..AC\n.........\n.........\n"
    u8"territory\n111222333\n111222333\n111222333\n"
    u8"troop 0 301 1 1\ntroop 1 301 4 1\ntroop 2 301 7 1\n";

class SmallGame : public Economy {
protected:
    // The three countries, started and waiting in the user's first Action
    // phase: the test acts as a command of the user interface would.
    void startThree(int playMode = PlayNormal)
    {
        if (playMode != PlayNormal) fresh(playMode);
        loadField(kThreeCapitals);
        installSupplyRules(game());
        h->setControl(0, ControlUser);
        h->setControl(1, ControlComputer);
        h->setControl(2, ControlComputer);
        for (int c = 0; c < 3; ++c) std::memset(game().country(c).victoryConditions, 0, 4);
        game().setGameEndNotice([this](int country, int reason) { notices.push_back({country, reason}); });
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    }
    FacilityRecord& capitalOf(int country)
    {
        static const int columns[3] = {0, 4, 8};
        return *game().facilityAt(columns[country], 0);
    }
    int tankOf(int country) { return troopAt(game(), country, 1 + 3 * country, 1); }
    void loseTroops(int country)
    {
        const int i = tankOf(country);
        ASSERT_GE(i, 0);
        game().setUnitAt(game().troop(country, i).col, game().troop(country, i).row, 3, 0, 0);
        game().eraseTroop(country, i);
    }
    void check(uint8_t flags)
    {
        game().setVictoryCheckFlags(static_cast<uint8_t>(game().victoryCheckFlags() | flags));
        game().checkVictoryConditions(true);
    }
    void markObjective(int col, int row)
    {
        ScenarioHexPicture& p = game().hexPictures().record(0);
        std::strcpy(p.caption, "目標");
        p.col = static_cast<uint8_t>(col);
        p.row = static_cast<uint8_t>(row);
        p.objective = 1;
        game().hexOccupancy(col, row).hexPicture = 1;
    }
    uint16_t state(int country) { return game().country(country).victoryState; }

    std::vector<std::pair<int, int>> notices;
};

TEST_F(SmallGame, EachDefeatRuleFiresAloneAndTheGameGoesOnWhileEnemiesRemain)
{
    startThree();
    VNQCGame& g = game();
    // A destroyed capital is a lost one.
    capitalOf(1).state = 1;
    check(VictoryCheckCapital);
    EXPECT_EQ(state(1), 111);
    EXPECT_EQ(g.country(1).inPlay, 2);
    EXPECT_EQ(g.progress().gameOver, 0);
    // The capital went to the current country as a big city.
    EXPECT_EQ(capitalOf(1).owner, 1);
    EXPECT_EQ(capitalOf(1).terrainType, g.masterData().terrainIndexes().largeCity);
    // No troops left.
    loseTroops(2);
    check(VictoryCheckTroopLost);
    EXPECT_EQ(state(2), 112);
    // The user's country is the last one: it wins, and the game is over with
    // the kind of the last defeat.
    EXPECT_EQ(state(0), 1);
    EXPECT_EQ(g.progress().gameOver, 2);
    EXPECT_EQ(notices, (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}}));
}

TEST_F(SmallGame, CapitalLossComesBeforeNoTroopsAndNoTroopsBeforeTheTransportGoal)
{
    startThree();
    VNQCGame& g = game();
    // Country 1 loses both its capital and its troops: the capital rule decides.
    capitalOf(1).owner = 1;
    loseTroops(1);
    // Country 2 has no troops and its transport goal is out of reach.
    g.country(2).victoryConditions[2] = 50;
    g.progress().transportMembers[2] = 4;
    loseTroops(2);
    check(VictoryCheckCapital);
    EXPECT_EQ(state(1), 111);
    EXPECT_EQ(state(2), 112);
    // The game ends with the first kind of defeat of the evaluation.
    EXPECT_EQ(g.progress().gameOver, 1);
}

TEST_F(SmallGame, TransportGoalOutOfReachDefeatsOutsideSimplePlayOnly)
{
    startThree();
    VNQCGame& g = game();
    g.country(2).victoryConditions[2] = 50;
    g.progress().transportMembers[2] = 3;
    EXPECT_EQ(g.transportRequired(2), 2);  // the ceiling of 3 x 50 %
    EXPECT_FALSE(g.isTransportGoalMet(2));
    EXPECT_FALSE(g.isTransportGoalReachable(2));
    check(VictoryCheckTroopLost);
    EXPECT_EQ(state(2), 113);
    EXPECT_EQ(g.progress().gameOver, 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::make_pair(2, 5));
}

TEST_F(SmallGame, SimplePlayHasNoTransportDefeat)
{
    startThree(PlaySimple);
    VNQCGame& g = game();
    g.country(2).victoryConditions[2] = 50;
    g.progress().transportMembers[2] = 3;
    check(VictoryCheckTroopLost);
    EXPECT_EQ(state(2), 0);
    EXPECT_EQ(g.country(2).inPlay, 1);
}

TEST_F(SmallGame, AMarkedCapitalTakenWinsWithItsOwnerAndAlliesAndDefeatsTheRest)
{
    startThree();
    VNQCGame& g = game();
    g.country(0).victoryConditions[0] = 1;
    markObjective(4, 0);
    check(0);
    EXPECT_EQ(g.progress().gameOver, 0);  // not held yet
    capitalOf(1).owner = 1;
    check(0);
    EXPECT_EQ(g.progress().gameOver, 3);
    EXPECT_EQ(state(0), 3);
    EXPECT_EQ(state(1), 103);
    EXPECT_EQ(state(2), 103);
    EXPECT_EQ(g.victoriousCountry(), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::make_pair(0, 2));
}

TEST_F(SmallGame, NoMarkedFacilityGivesNobodyTheObjectiveVictory)
{
    startThree();
    game().country(0).victoryConditions[0] = 1;
    check(0);
    EXPECT_EQ(game().progress().gameOver, 0);
    EXPECT_EQ(state(0), 0);
}

TEST_F(SmallGame, KeyTroopsConditionsCountTheEnemiesThatHadThem)
{
    startThree();
    VNQCGame& g = game();
    g.progress().keyTroops[1] = 1;
    g.troop(1, tankOf(1)).victoryMarks = VictoryMarkKeyTroop;
    g.country(0).victoryConditions[1] = 1;
    check(0);
    EXPECT_EQ(g.progress().gameOver, 0);
    loseTroops(1);
    check(0);
    EXPECT_EQ(state(0), 3);
    EXPECT_EQ(state(2), 103);
}

TEST_F(SmallGame, EveryConditionNeededWaitsForAllOfThem)
{
    startThree();
    VNQCGame& g = game();
    uint8_t* c = g.country(0).victoryConditions;
    c[0] = 2;  // one marked facility taken from another country
    c[1] = 2;  // some enemy has fewer key troops
    c[3] = 0x02;
    markObjective(4, 0);
    capitalOf(1).owner = 1;
    g.progress().keyTroops[2] = 1;
    g.troop(2, tankOf(2)).victoryMarks = VictoryMarkKeyTroop;
    check(0);
    EXPECT_EQ(g.progress().gameOver, 0);  // the key troops are not met yet
    c[3] = 0;
    check(0);
    EXPECT_EQ(state(0), 3);  // any one met condition wins without the flag
}

TEST_F(SmallGame, TwoWinnersAtOnceBothWinOnlyWhenAllied)
{
    for (bool allied : {false, true}) {
        SCOPED_TRACE(allied);
        fresh();
        notices.clear();
        startThree();
        VNQCGame& g = game();
        if (allied) {
            g.country(0).allianceMask |= 0x04;
            g.country(2).allianceMask |= 0x01;
        }
        // Both hold a condition that is met from the start.
        g.progress().keyTroops[1] = 3;
        g.country(0).victoryConditions[1] = 2;
        g.country(2).victoryConditions[1] = 2;
        check(0);
        EXPECT_EQ(state(0), 3);
        EXPECT_EQ(state(2), allied ? 3 : 103);
        EXPECT_EQ(state(1), 103);
        EXPECT_EQ(notices.size(), 1u);
    }
}

TEST_F(SmallGame, TheCurrentCountryIsEvaluatedFirst)
{
    startThree();
    VNQCGame& g = game();
    g.progress().keyTroops[1] = 3;
    g.country(0).victoryConditions[1] = 2;
    g.country(2).victoryConditions[1] = 2;
    // As if country 2 were moving: it comes first and wins alone.
    const uint16_t current = g.progress().currentCountry;
    g.progress().currentCountry = 2;
    check(0);
    g.progress().currentCountry = current;
    EXPECT_EQ(state(2), 3);
    EXPECT_EQ(state(0), 103);
}

TEST_F(SmallGame, CapitalsAreWatchedOnlyForCountriesThatHadOne)
{
    startThree();
    VNQCGame& g = game();
    g.progress().hasCapitalMask &= static_cast<uint8_t>(~0x02);
    capitalOf(1).state = 1;
    check(VictoryCheckCapital);
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(g.country(1).inPlay, 1);
}

TEST_F(SmallGame, NoTroopsSparesCountriesThatNeverHadAnyOrLostThemAllInProduction)
{
    startThree();
    VNQCGame& g = game();
    loseTroops(1);
    loseTroops(2);
    g.country(1).membersAtStart = 0;
    g.country(2).lostInProduction = g.country(2).troopsLost = 1;
    check(VictoryCheckTroopLost);
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(state(2), 0);
}

TEST_F(SmallGame, ADeliveringCountryWithoutTroopsIsDefeatedOnlyWhenNobodyWins)
{
    for (bool someoneWins : {false, true}) {
        SCOPED_TRACE(someoneWins);
        fresh();
        startThree();
        VNQCGame& g = game();
        loseTroops(2);
        g.deliveredThisCommand(2) = 1;
        if (someoneWins) {
            g.progress().keyTroops[1] = 3;
            g.country(0).victoryConditions[1] = 2;
        }
        check(VictoryCheckTroopLost);
        EXPECT_EQ(state(2), someoneWins ? 103 : 112);
    }
}

TEST_F(SmallGame, RemovalHandsFacilitiesToTheHeirOrToNobodyWithRule25)
{
    for (bool ownerless : {false, true}) {
        SCOPED_TRACE(ownerless);
        fresh();
        startThree();
        VNQCGame& g = game();
        g.setRule(RuleCapitalOwnerless, ownerless);
        capitalOf(1).state = 1;
        capitalOf(1).stock = 7;
        check(VictoryCheckCapital);
        EXPECT_EQ(capitalOf(1).owner, ownerless ? 0 : 1);
        EXPECT_EQ(capitalOf(1).stock, ownerless ? 0 : 7);
        // The city of country 1 follows its capital's heir.
        EXPECT_EQ(g.facilityAt(3, 0)->owner, ownerless ? 0 : 1);
        EXPECT_EQ(g.troopCount(1), 0);
    }
}

TEST_F(SmallGame, AnAircraftThatCrashesAtTurnEndDefeatsItsCountry)
{
    loadField(u8"size 6 2\nturns 20\ncountry 0 青の国 user funds=5000\ncountry 1 赤の国 comp funds=5000\n"
              u8"legend . 平地\nterrain\n......\n......\n"
              u8"troop 0 301 0 0\ntroop 1 102 5 1\n");
    h->setControl(0, ControlUser);
    h->setControl(1, ControlComputer);
    game().troop(1, 0).fuel = 1;
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    h->endActionPhase();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseProduct));
    h->endProductionPhase();
    ASSERT_TRUE(h->waitForThreadEnd());
    EXPECT_EQ(game().country(1).victoryState, 112);
    EXPECT_EQ(game().country(0).victoryState, 1);
    EXPECT_EQ(game().progress().turn, 1);
    EXPECT_EQ(game().progress().gameOver, 2);
}

TEST_F(SmallGame, TheTurnLimitDecidesByEachCountrysOutcome)
{
    loadField(u8"size 6 2\nturns 1\ncountry 0 青の国 user funds=5000 turnlimit=1\ncountry 1 赤の国 comp funds=5000 turnlimit=2\n"
              u8"legend . 平地\nterrain\n......\n......\n"
              u8"troop 0 301 0 0\ntroop 1 301 5 1\n");
    h->setControl(0, ControlUser);
    h->setControl(1, ControlComputer);
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    h->endActionPhase();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseProduct));
    h->endProductionPhase();
    ASSERT_TRUE(h->waitForThreadEnd());
    EXPECT_EQ(game().country(0).victoryState, 4);
    EXPECT_EQ(game().country(1).victoryState, 104);
    // The turn's end stored its statistics before the evaluation.
    ASSERT_EQ(game().warStats().size(), 2u);
    EXPECT_EQ(game().warStats()[1].country[0].troopsInUse, 1);
}

// ---- Income, stock and production ----

TEST_F(SmallGame, IncomeFollowsTheSwitchTheBonusFacilitiesAndTheRate)
{
    startThree();
    VNQCGame& g = game();
    // Two facilities of the bonus type (our terrain table keeps the type a
    // plain building; a table that made it a facility would list them so).
    for (int col : {1, 2}) {
        FacilityRecord f{};
        f.terrainType = 44;
        f.owner = 1;
        f.col = col;
        f.row = 2;
        g.facilities().push_back(f);
    }
    ASSERT_EQ(g.terrainRecord(44).income, 150);
    ScenarioHeader& header = g.scenarioHeader();
    header.incomeRate = 100;
    // Capital 300 + city 150 + two of 150 = 750, and 2 x 5 % of it.
    EXPECT_EQ(g.countSpecialFacilities(0), 2);
    EXPECT_EQ(g.countryIncome(0), 825);
    header.incomeRate = 50;
    EXPECT_EQ(g.countryIncome(0), 412);
    g.facilities().back().state = 1;  // destroyed: neither income nor bonus
    EXPECT_EQ(g.countryIncome(0), (600 + 600 * 5 / 100) * 50 / 100);
    header.incomeOn = 0;
    EXPECT_EQ(g.countryIncome(0), 0);
}

TEST_F(Economy, FundsSpendDownToZeroAndEarnUpToTheCap)
{
    loadField(kThreeCapitals);
    VNQCGame& g = game();
    CountryRecord& c = g.country(0);
    c.funds = 300;
    c.spendingTotal = 0;
    EXPECT_EQ(g.spendFunds(0, 500), 0u);
    EXPECT_EQ(c.spendingTotal, 300);
    c.fundsCap = 1000;
    EXPECT_EQ(g.addFunds(0, 700), 700u);
    EXPECT_EQ(g.addFunds(0, 700), 1000u);
    // Above the cap already: earning takes nothing away.
    c.funds = 1500;
    EXPECT_EQ(g.addFunds(0, 10), 1500u);
}

TEST_F(SmallGame, SpendingBelowTheThresholdSoundsTheAlarmOnceForTheCurrentUser)
{
    startThree();
    VNQCGame& g = game();
    std::vector<int> sounds;
    g.setMoneyAlarm([&](int sound) { sounds.push_back(sound); });
    g.options().set(OptPlayMoneyAlarm, 1);
    g.options().set(OptMoneyAlarm, 1000);
    g.country(0).funds = 1500;
    g.spendFunds(0, 400);  // 1,100: still above
    EXPECT_TRUE(sounds.empty());
    g.spendFunds(0, 200);  // 900: below
    EXPECT_EQ(sounds, std::vector<int>{18});
    g.spendFunds(0, 100);  // already below
    g.country(1).funds = 1500;
    g.spendFunds(1, 1000);  // not the current user country
    EXPECT_EQ(sounds.size(), 1u);
}

// The alarm and the scenario's events reach the game's windows through
// hooks that the game's start installs; a game that must sound or show one
// without them stops with an error instead of staying silent.
TEST_F(SmallGame, ADueAlarmOrEventWithoutTheWindowsHookIsAnError)
{
    startThree();
    VNQCGame& g = game();
    g.options().set(OptPlayMoneyAlarm, 1);
    g.options().set(OptMoneyAlarm, 1000);
    g.country(0).funds = 1500;
    EXPECT_NO_THROW(g.spendFunds(0, 600)) << "the game's start installed the alarm";
    EXPECT_NO_THROW(g.showScenarioEvent(0)) << "and the event window";
    g.setMoneyAlarm({});
    g.setScenarioEventShower({});
    g.country(0).funds = 1500;
    EXPECT_NO_THROW(g.spendFunds(0, 400)) << "no alarm is due above the threshold";
    EXPECT_THROW(g.spendFunds(0, 200), std::logic_error);
    EXPECT_THROW(g.showScenarioEvent(0), std::logic_error);
}

TEST_F(Economy, MaterielPricesFollowThePriceRateAndARateOfZeroDividesByNothing)
{
    loadField(kThreeCapitals);
    VNQCGame& g = game();
    CountryRecord& c = g.country(0);
    struct Case {
        int rate;
        int64_t unitPrice;
    };
    for (const Case k : {Case{60, 6}, Case{200, 20}, Case{100, 10}, Case{0, 1}, Case{5, 1}}) {
        c.priceRate = k.rate;
        EXPECT_EQ(g.scaledPrice(0, 3), 3 * k.unitPrice) << k.rate;
        EXPECT_EQ(g.unitsForAmount(0, 60), 60 / k.unitPrice) << k.rate;
    }
    c.funds = 1000;
    c.purchaseShare = 30;
    EXPECT_EQ(g.purchaseBudget(0), 300);
    EXPECT_EQ(VNQCGame::stockToFunds(7), 70);
}

TEST_F(Economy, OfferedStockIsTakenUnitByUnitOrDrainedInOrder)
{
    fresh(PlayStrategic);
    loadField(kThreeCapitals);
    VNQCGame& g = game();
    FacilityRecord& a = *g.facilityAt(2, 0);
    FacilityRecord& b = *g.facilityAt(3, 0);
    for (FacilityRecord* f : {&a, &b}) {
        f->owner = 1;
        f->supplyLinks = 1;
        f->stockState = 2;
    }
    a.stock = 5;
    b.stock = 1;
    EXPECT_EQ(g.offeredStock(0), 6);
    EXPECT_EQ(g.takeOfferedStockUnits(0, 3), 3);
    EXPECT_EQ(a.stock, 3);
    EXPECT_EQ(b.stock, 0);
    EXPECT_EQ(b.stockState, 1);
    EXPECT_EQ(g.drainOfferedStock(0, 10), 3);
    EXPECT_EQ(a.stock, 0);
    EXPECT_EQ(a.stockState, 1);
    // Intake level 0 asks for nothing even when empty; level 2 asks for 2.
    a.stockState = b.stockState = 0;
    a.intakeLevel = 0;
    b.intakeLevel = 2;
    EXPECT_EQ(g.stockDemand(0), 2);
}

TEST_F(Economy, TheStrategicStockStepFillsReceiversAndTurnsTheSurplusIntoFunds)
{
    fresh(PlayStrategic);
    loadField(kThreeCapitals);
    VNQCGame& g = game();
    for (FacilityRecord& f : g.facilities()) f.owner = 0;
    FacilityRecord& zone = *g.facilityAt(2, 0);
    zone.owner = 1;
    zone.supplyLinks = 1;
    zone.stockState = 0;
    zone.intakeLevel = 3;
    zone.stock = 0;
    CountryRecord& c = g.country(0);
    c.funds = 1000;
    c.fundsCap = 100000;
    c.incomeTotal = 0;
    // The city makes its output and takes 3 of it; the rest becomes 10 funds a unit.
    const int produced = g.terrainRecord(zone.terrainType).suppliesValue;
    ASSERT_GT(produced, 3);
    EXPECT_EQ(g.strategicFacilityIncome(0), produced);
    EXPECT_FALSE(g.placeStrategicStock(0));
    EXPECT_EQ(zone.stock, 3);
    EXPECT_EQ(c.funds, 1000u + 10u * (produced - 3));
    EXPECT_EQ(c.incomeTotal, 10 * (produced - 3));
}

TEST_F(SmallGame, ProductionIsRefusedOverTheLimitOrThePriceAndChangesNothing)
{
    startThree();
    VNQCGame& g = game();
    CountryRecord& c = g.country(0);
    const int before = g.usedTroopCount(0);
    const uint32_t history = g.historyCount();
    c.troopLimit = static_cast<uint16_t>(before);
    EXPECT_EQ(g.produceTroop(0, 1, 0, kTank, 4, false), -1);
    c.troopLimit = 100;
    c.funds = 10;
    EXPECT_EQ(g.produceTroop(0, 1, 0, kTank, 4, false), -1);
    EXPECT_EQ(g.usedTroopCount(0), before);
    EXPECT_EQ(c.funds, 10u);
    EXPECT_EQ(g.historyCount(), history);
    EXPECT_FALSE(g.hasUnitAt(0, 1, 3));
}

TEST_F(SmallGame, ProductionNeedsACapitalOrHeadquartersWithinEightHexesUnlessRule13)
{
    startThree();
    VNQCGame& g = game();
    // Country 0's capital can produce ground troops, and the airport when
    // it is country 0's: the capital lies within eight hexes.
    EXPECT_TRUE(g.canProduceAt(0, 0, 0, false, false) & (1u << 3));
    g.facilityAt(7, 0)->owner = 1;
    EXPECT_EQ(g.canProduceAt(7, 0, 0, false, false), 0x07);
    // Without its capital and no headquarters, nowhere.
    capitalOf(0).owner = 0;
    EXPECT_EQ(g.canProduceAt(7, 0, 0, false, false), 0);
    g.setRule(RuleProductionAnywhere, 1);
    EXPECT_EQ(g.canProduceAt(7, 0, 0, false, false), 0x07);
    // Restriction byte 0x01 limits the airport to layer 0.
    g.facilityAt(7, 0)->layerRestriction = 0x01;
    EXPECT_EQ(g.canProduceAt(7, 0, 0, false, true), 0x01);
}

// A river drawn over a hex decides what may be produced there and what may
// stand on it, not the ground beneath.
TEST_F(SmallGame, ProductionReadsTheRiverOverAHexNotTheGroundBeneath)
{
    startThree();
    VNQCGame& g = game();
    ASSERT_TRUE(g.canProduceAt(0, 0, 0, false, false) & (1u << 3)) << "the capital produces ground troops";
    const int deepRiver = g.masterData().terrainIndexes().deepRiver;
    ASSERT_GE(deepRiver, 0);
    const TerrainRecord& river = g.terrainRecord(deepRiver);
    const UnitTypeRecord* tank = g.masterData().unitType(kTank);
    ASSERT_NE(tank, nullptr);
    ASSERT_EQ(river.production, 0) << "the deep river produces nothing";
    ASSERT_EQ(river.moveCost[tank->movementType % 26], 0) << "and holds no tank";

    g.hexCell(0, 0).river = static_cast<uint8_t>((1 << 6) | (1 << HexWest) | (1 << HexEast));

    EXPECT_EQ(g.canProduceAt(0, 0, 0, false, false), 0);
    const int before = g.usedTroopCount(0);
    EXPECT_EQ(g.produceTroop(0, 0, 0, kTank, 4, false), -1);
    EXPECT_EQ(g.usedTroopCount(0), before);
}

TEST_F(SmallGame, WithRule45AProducedTroopWaitsAndWritesNoHistoryYet)
{
    startThree();
    VNQCGame& g = game();
    g.setRule(RuleProductionCount, 1);
    const uint32_t history = g.historyCount();
    const int i = g.produceTroop(0, 0, 0, kTank, 4, false);
    ASSERT_GE(i, 0);
    EXPECT_TRUE(g.troop(0, i).flags & TroopInProduction);
    EXPECT_EQ(g.troop(0, i).productionTurnsLeft, g.masterData().unitType(kTank)->productionTurns());
    EXPECT_EQ(g.historyCount(), history);
    EXPECT_TRUE(g.hasSecondUnitAt(0, 0, 3));
}

// ---- Fill ----

TEST_F(SmallGame, FillGradesFollowTheDrawAndTheirTable)
{
    startThree();
    VNQCGame& g = game();
    const int tank = tankOf(0);
    struct Case {
        int experienceRule, storageRule, experience;
        int low, high, bonus;
    };
    const Case cases[] = {{0, 1, 0, 30, 90, 0}, {0, 0, 0, 30, 90, 2}, {1, 1, 1700, 60, 70, 0}, {1, 1, 0, 10, 40, 0}};
    for (const Case& k : cases) {
        g.setRule(RuleExperience, k.experienceRule);
        g.setRule(RuleStorage, k.storageRule);
        g.troop(0, tank).experience = static_cast<uint16_t>(k.experience);
        for (int n = 0; n < 200; ++n) {
            VNQCRandomPool copy = g.randomPool();
            const int c = static_cast<int>(copy.draw(0, 99));
            const int expected = (c < k.low ? 1 : c >= k.high ? 3 : 2) + k.bonus;
            ASSERT_EQ(g.fillGrade(0, tank), expected) << "draw " << c;
        }
    }
}

TEST_F(SmallGame, ReplenishmentDilutesExperienceAndStopsAtTheFunds)
{
    startThree();
    VNQCGame& g = game();
    constexpr int kInfantry = 411;  // formation 10
    const int i = g.produceTroop(1, 0, 0, kInfantry, 4, false);
    ASSERT_GE(i, 0);
    TroopRecord& t = g.troop(0, i);
    t.experience = 100;
    const UnitTypeRecord& type = *g.masterData().unitType(kInfantry);
    const int64_t price = memberPrice(type, g.country(0).costPercent, 1, 10);
    g.country(0).funds = static_cast<uint32_t>(10 * price);
    g.replenishMembers(0, i, 4, true);
    EXPECT_EQ(t.memberCount(), 8);
    EXPECT_EQ(t.experience, 50);
    EXPECT_EQ(g.country(0).funds, 6 * price);
    // Funds for one member and a bit: one member.
    g.country(0).funds = static_cast<uint32_t>(price + price / 2);
    g.replenishMembers(0, i, 2, true);
    EXPECT_EQ(t.memberCount(), 9);
    // Below one member's price: none, and no history.
    const uint32_t history = g.historyCount();
    g.country(0).funds = static_cast<uint32_t>(price - 1);
    g.replenishMembers(0, i, 1, true);
    EXPECT_EQ(t.memberCount(), 9);
    EXPECT_EQ(g.historyCount(), history);
}

TEST_F(SmallGame, RepairFillsTheLivingMembersInOrder)
{
    startThree();
    VNQCGame& g = game();
    constexpr int kHelicopter = 201;  // formation 4, strength 10 per member
    g.setRule(RuleProductionAnywhere, 1);
    const int i = g.produceTroop(1, 0, 0, kHelicopter, 4, false);
    ASSERT_GE(i, 0);
    TroopRecord& t = g.troop(0, i);
    const uint8_t start[4] = {10, 0, 3, 6};
    std::memcpy(t.strengths, start, 4);
    const uint32_t funds = g.country(0).funds;
    g.repairStrength(0, i, 25, false);
    EXPECT_EQ(t.strengths[0], 10);
    EXPECT_EQ(t.strengths[1], 0);
    EXPECT_EQ(t.strengths[2], 10);
    EXPECT_EQ(t.strengths[3], 10);
    const int64_t repaired = 7 + 4;
    const UnitTypeRecord& type = *g.masterData().unitType(kHelicopter);
    EXPECT_EQ(funds - g.country(0).funds, repaired * memberPrice(type, g.country(0).costPercent, 1, 10) / 10);
}

TEST_F(SmallGame, TheRefillQuestionAnswerDecidesWhatIsTaken)
{
    startThree();
    VNQCGame& g = game();
    h->setRefillAnswer(RefillRepair);
    // The question goes from the thread; asked from this (the window's)
    // thread the choice stands as computed.
    const int tank = tankOf(0);
    TroopRecord& t = g.troop(0, tank);
    t.strengths[3] = 0;
    t.strengths[2] = 4;
    g.setRule(RuleReplenishment, 1);
    g.setRule(RuleRepair, 1);
    moveTroop(g, 0, tank, 0, 0);  // into the capital
    g.fillTroop(0, tank, true, true, false);
    EXPECT_TRUE(h->refillQuestions().empty());
    EXPECT_EQ(t.memberCount(), 4);
    EXPECT_EQ(t.strengths[2], 12);
    // From the phase thread's Fill phase of the next turn, only the repair.
    t.strengths[3] = 0;
    t.strengths[2] = 4;
    h->endActionPhase();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseProduct));
    h->endProductionPhase();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    ASSERT_EQ(h->refillQuestions().size(), 1u);
    EXPECT_EQ(h->refillQuestions()[0].addCount, 1);
    EXPECT_EQ(t.strengths[2], 12);
    EXPECT_EQ(t.memberCount(), 3);
}

TEST_F(SmallGame, MergingIsRefusedIntoStoredOrMarkedTroopsAndAcrossTypes)
{
    startThree();
    VNQCGame& g = game();
    g.setRule(RuleProductionAnywhere, 1);
    const int a = g.produceTroop(1, 0, 0, kTank, 2, false);
    const int b = g.produceTroop(2, 1, 0, kTank, 2, false);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(g.canMergeWith(0, a, 0, b));
    EXPECT_FALSE(g.canMergeWith(0, a, 0, a));
    g.troop(0, b).storedTroopId = 5;
    EXPECT_FALSE(g.canMergeWith(0, a, 0, b));
    g.troop(0, b).storedTroopId = 0;
    g.troop(0, b).victoryMarks = VictoryMarkTransport;
    EXPECT_FALSE(g.canMergeWith(0, a, 0, b));
}

TEST_F(SmallGame, RefillOfADamagedUnitTypeRecordDividesByNothing)
{
    startThree();
    VNQCGame& g = game();
    // A unit type whose record gives no formation size, strength per
    // member or production turns.
    UnitTypeRecord broken = *g.masterData().unitType(kTank);
    broken.id = 10900;
    broken.formationSize = 0;
    broken.durability = 0;
    broken.productionTurnsByte = 0;
    g.masterData().addUnitType(broken);
    const int i = addRecord(g, 0, kTank, 0, 0, 1);
    TroopRecord& t = g.troop(0, i);
    t.unitTypeId = 10900;
    std::memset(t.strengths, 0, sizeof t.strengths);
    t.strengths[0] = 1;
    const uint32_t funds = g.country(0).funds;
    for (int delayed : {0, 1}) {
        g.setRule(RuleProductionCount, delayed);
        EXPECT_GE(g.replenishStep(0, i), 0);
        EXPECT_GE(g.repairStep(0, i), 0);
        // 0 or below: nothing to add.
        EXPECT_LE(g.replenishableMembers(0, i), 0);
        EXPECT_LE(g.repairableStrength(0, i, false), 0);
        g.fillTroop(0, i, true, true, false);
        g.repairStrength(0, i, 5, false);
        g.replenishMembers(0, i, 3, true);
        EXPECT_GE(g.packSupplyCost(0, i, 0), 0);
    }
    // A formation of one full member: nothing was added or paid.
    EXPECT_EQ(t.memberCount(), 1);
    EXPECT_EQ(g.country(0).funds, funds);
    g.addLossStat(0, 10900, 2, 3);
    g.storeTurnEndStats();
}

// ---- Reinforcements ----

TEST_F(Economy, AReinforcementWithNoPlaceWaitsUntilOneIsFree)
{
    loadField(u8"size 3 1\nturns 20\ncountry 0 青の国 user funds=5000\ncountry 1 赤の国 comp funds=5000\n"
              u8"legend . 平地\nterrain\n...\n"
              u8"troop 0 301 0 0\ntroop 0 301 1 0\ntroop 0 301 2 0\n");
    VNQCGame& g = game();
    h->setControl(0, ControlUser);
    h->setControl(1, ControlComputer);
    g.setRule(RuleStacking, 0);
    const int late = addRecord(g, 0, kTank, 1, 0, 2);
    h->start();
    for (int turn = 1; turn <= 3; ++turn) {
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        EXPECT_EQ(VNQCGame::isTroopPresent(g.troop(0, late)), turn >= 3) << turn;
        if (turn == 2) {
            // The third tank leaves: a place is free for the next Fill phase.
            g.setUnitAt(2, 0, 3, 0, 0);
            g.eraseTroop(0, troopAt(g, 0, 2, 0));
        }
        h->endActionPhase();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseProduct));
        h->endProductionPhase();
    }
    EXPECT_EQ(g.troop(0, late).col, 2);
    EXPECT_EQ(historyCount(g, HistReinforcement, 0, 3), 1);
}

TEST_F(Economy, AReinforcementBringsItsCargo)
{
    loadField(u8"size 6 2\nturns 20\ncountry 0 青の国 user funds=5000\ncountry 1 赤の国 comp funds=5000\n"
              u8"legend . 平地\nterrain\n......\n......\ntroop 1 301 5 1\n");
    VNQCGame& g = game();
    h->setControl(0, ControlUser);
    h->setControl(1, ControlComputer);
    constexpr int kCarrierTruck = 304;
    constexpr int kInfantry = 411;
    const int carrier = addRecord(g, 0, kCarrierTruck, 1, 1, 1 + 1);
    const int rider = addRecord(g, 0, kInfantry, 1, 1, 2);
    g.troop(0, carrier).setCargo(0, rider);
    g.troop(0, carrier).flags |= TroopCarriesCargo;
    g.troop(0, rider).flags |= TroopCarried;
    g.troop(0, rider).carrierIndex = static_cast<uint16_t>(carrier + 1);
    g.troop(0, rider).carrierList = 1;
    // As the Fill phase of turn 2 calls it.
    g.progress().turn = 2;
    std::vector<TroopRef> shown;
    EXPECT_EQ(g.arriveReinforcements(0, [&](const std::vector<TroopRef>& arrivals, bool, int) { shown = arrivals; }), 2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(troopRefIndex(shown[1]), rider);
    EXPECT_TRUE(VNQCGame::isTroopPresent(g.troop(0, rider)));
    EXPECT_EQ(g.troop(0, rider).col, g.troop(0, carrier).col);
    EXPECT_EQ(historyCount(g, HistReinforcement, 0, 2), 2);
}

// ---- Missiles ----

TEST_F(Economy, AMissileBurnsFuelEachStepAndFallsWithoutStrikingWhenItRunsOut)
{
    for (bool leastFuel : {false, true}) {
        SCOPED_TRACE(leastFuel);
        fresh();
        loadField(kThreeCapitals);
        VNQCGame& g = game();
        g.setRule(RuleLeastFuel, leastFuel);
        const int m = addRecord(g, 100, kCruiseMissile, 0, 2, 1);
        TroopRecord& missile = g.troop(100, m);
        missile.missileWords[0] = 8;
        missile.missileWords[1] = 2;
        const UnitTypeRecord& type = *g.masterData().unitType(kCruiseMissile);
        const int move = type.packs[missile.pack].normalMove;
        ASSERT_GT(move, 3);
        const int burn = leastFuel ? move / 4 : move / 2;
        missile.fuel = static_cast<uint16_t>(burn + 1);
        int strikes = 0;
        VNQCGame::MissileCombat combat;
        combat.flyStep = [](int, int) { return false; };  // still on its way
        combat.strike = [&](int, int, int, int) { ++strikes; };
        g.setMissileCombat(combat);
        g.missileFlightStep(0, m);
        if (VNQCGame::isTroopInUse(missile)) {
            EXPECT_EQ(missile.fuel, 1);
            g.missileFlightStep(0, m);
        }
        EXPECT_FALSE(VNQCGame::isTroopInUse(missile));
        EXPECT_EQ(strikes, 0);
    }
}

TEST_F(Economy, AStrikeOnAPeacePartnersLandBreaksThePeace)
{
    loadField(kThreeCapitals);
    VNQCGame& g = game();
    g.country(0).peaceMask = 0x02;
    g.country(1).peaceMask = 0x01;
    const int m = addRecord(g, 100, kCruiseMissile, 4, 2, 1);
    g.troop(100, m).missileWords[0] = 4;
    g.troop(100, m).missileWords[1] = 1;
    g.missileFlightStep(0, m);
    EXPECT_FALSE(VNQCGame::isTroopInUse(g.troop(100, m)));
    EXPECT_EQ(g.country(0).peaceMask, 0);
    EXPECT_EQ(g.country(1).peaceMask, 0);
}

TEST_F(SmallGame, EndOfPhaseInterceptionsSpareTroopsThatActedAndMarkSurvivors)
{
    startThree();
    VNQCGame& g = game();
    g.setRule(RuleInterception, 1);
    std::vector<int> asked;
    VNQCGame::MissileCombat combat;
    combat.intercept = [&](int country, int index) {
        asked.push_back(index);
        return country == 0;
    };
    g.setMissileCombat(combat);
    const int tank = tankOf(0);
    g.troop(0, tank).flags &= static_cast<uint16_t>(~TroopActed);
    g.endOfPhaseInterceptions(0);
    EXPECT_EQ(asked, std::vector<int>{tank});
    EXPECT_TRUE(g.troop(0, tank).flags & TroopActed);
    g.endOfPhaseInterceptions(0);
    EXPECT_EQ(asked.size(), 1u);  // it has acted now
}

// ---- Distance maps ----

TEST_F(SmallGame, DistanceMapsAreBuiltOnlyWhenAskedForOneAtATime)
{
    startThree();
    VNQCGame& g = game();
    EXPECT_EQ(g.distanceMapBytes(), 0u);
    const int movement = g.masterData().unitType(kTank)->movementType;
    const HexPoint home = g.startPosition(0);
    EXPECT_EQ(g.distanceFromStart(0, movement, home.col, home.row), 0);
    const size_t one = size_t(g.mapWidth()) * g.mapHeight() * sizeof(int32_t);
    EXPECT_EQ(g.distanceMapBytes(), one);
    const int close = g.distanceFromStart(0, movement, 1, 0);
    const int distant = g.distanceFromStart(0, movement, 3, 2);
    EXPECT_GT(close, 0);
    EXPECT_GT(distant, close);
    EXPECT_EQ(g.distanceMapBytes(), one);
    g.distanceFromStart(1, movement, 0, 0);
    EXPECT_EQ(g.distanceMapBytes(), 2 * one);
    EXPECT_EQ(g.distanceFromStart(0, 99, 0, 0), -1);
    EXPECT_EQ(g.startPosition(8).col, g.mapWidth() / 2);
}

}  // namespace

// A refill that dilutes a troop's experience below its level moves its
// level mark where the viewing side sees it, and the country's information
// shows what the refill cost.
TEST_F(SmallGame, ARefillShowsTheLevelChangeToItsSideAndRefreshesTheCountryInformation)
{
    startThree();
    VNQCGame& g = game();
    g.setRule(RuleReplenishment, 1);
    g.options().set(OptLevelEffect, 1);
    constexpr int kInfantry = 411;  // formation 10
    for (const int viewer : {0, 1}) {
        SCOPED_TRACE(viewer);
        const int i = g.produceTroop(1, 0, 0, kInfantry, 4, false);
        ASSERT_GE(i, 0);
        TroopRecord& t = g.troop(0, i);
        t.experience = 500;  // the least of level 2: any new member brings it below
        g.country(0).funds = 100000;
        g.progress().viewingCountry = static_cast<int8_t>(viewer);
        h->windows().log.clear();
        g.fillTroop(0, i, true, false, false);
        const int members = t.memberCount();
        ASSERT_GT(members, 4);
        ASSERT_EQ(t.experience, 4 * 500 / members);
        ASSERT_LT(experienceLevel(t.experience), experienceLevel(500));
        const std::vector<WindowCall> effects = h->windows().log.callsOf("playLevelEffect");
        if (viewer == 0) {
            ASSERT_EQ(effects.size(), 1u);
            EXPECT_EQ(effects[0].args[0], 0);
            EXPECT_EQ(effects[0].args[1], i);
            EXPECT_EQ(effects[0].args[4], 0) << "the level fell";
        } else {
            EXPECT_TRUE(effects.empty()) << "the enemy sees no level mark";
        }
        EXPECT_EQ(h->windows().log.count("notifyCountryInfoChanged"), 1);
    }
}

// With "AskSupply" on the user chooses what a supply order of the own
// Action phase takes, at once; a computer's troop and the option off take
// what the request offers without a question.
TEST_F(SmallGame, TheUsersOwnSupplyOrderAsksTheSupplyQuestionWithItsOption)
{
    startThree();
    VNQCGame& g = game();
    const int own = tankOf(0), enemy = tankOf(1);
    ASSERT_GE(own, 0);
    ASSERT_GE(enemy, 0);
    RecordingCommandWindows& user = h->windows().commands;
    user.supplyAnswer = SupplyFuel;
    struct Case {
        bool ask;
        int list, index;
        bool asked;
    };
    for (const Case c : {Case{true, 0, own, true}, Case{false, 0, own, false}, Case{true, 1, enemy, false}}) {
        SCOPED_TRACE(std::to_string(c.ask) + " " + std::to_string(c.list));
        g.options().set(OptAskSupply, c.ask ? 1 : 0);
        VNQCSupplyRequest r;
        r.list = c.list;
        r.index = c.index;
        r.fuel.affordable = r.normal.affordable = 1;
        r.fuel.chosen = r.normal.chosen = 1;
        user.log.clear();
        g.askSupply(r);
        const std::vector<WindowCall> asked = user.log.callsOf("chooseSupply");
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(asked[0].args[0], c.list);
            EXPECT_EQ(asked[0].args[1], c.index);
        }
        EXPECT_EQ(r.fuel.chosen, 1);
        EXPECT_EQ(r.normal.chosen, c.asked ? 0 : 1) << "the question's answer takes only the fuel";
    }
}
