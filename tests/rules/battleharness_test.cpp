// Battles, occupation, capital capture and surrender in a real game on its
// phase thread: the thread waits in the user's Action phase while the test,
// as the user interface, gives the commands.
#include "game/rules/battle.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/battledisplay.h"
#include "game/rules/battleodds.h"
#include "game/rules/occupation.h"
#include "game/shell/mainwindow.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

class BattleInGame : public testing::Test {
protected:
    // Country 0 (user) and country 1 (computer) face each other across the
    // middle; country 1 holds a capital (C) and a city (c) in its half.
    void SetUp() override
    {
        h = std::make_unique<GameHarness>();
        VNQCMapSource source(h->game().masterData());
        source.parse(reinterpret_cast<const char*>(
            u8"size 8 4\nturns 30\ncountry 0 青の国 user funds=1000\ncountry 1 赤の国 comp funds=1000\n"
            u8"legend . 平地\nlegend C 首都\nlegend c 都市\n"
            u8"terrain\nC.......\n........\n.....c.C\n........\n"
            u8"territory\n11112222\n11112222\n11112222\n11112222\n"
            u8"troop 0 302 2 1\ntroop 1 302 3 1\n"));
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, ControlUser);
        h->setControl(1, ControlComputer);
        h->game().setRule(RuleProduction, 0);
        h->game().setRule(RuleExperience, 1);
        h->game().setRule(RuleOccupationDurability, 0);
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    }
    void TearDown() override { h.reset(); }

    VNQCGame& game() { return h->game(); }
    int firstTroop(int list)
    {
        for (int i = 0; i < game().troopCount(list); ++i)
            if (VNQCGame::isTroopPresent(game().troop(list, i))) return i;
        return -1;
    }
    // The user's troop goes to the hex (as a move would leave it).
    void moveTo(int list, int index, int col, int row)
    {
        TroopRecord& t = game().troop(list, index);
        game().setUnitAt(t.col, t.row, 3, 0, 0);
        t.col = static_cast<uint8_t>(col);
        t.row = static_cast<uint8_t>(row);
        game().setUnitAt(col, row, 3, hexSlotValue(list), index);
    }
    void fillAttack(int a, int d)
    {
        BattlePair& pair = game().battlePair();
        setBattleAttacker(game(), pair, 0, a);
        setBattleDefender(game(), pair, 1, d);
        chooseWeapons(game(), pair);
        computeOdds(game(), pair);
    }

    std::unique_ptr<GameHarness> h;
};

TEST_F(BattleInGame, AttackIsAnsweredByACounterAttack)
{
    const int a = firstTroop(0);
    const int d = firstTroop(1);
    ASSERT_GE(a, 0);
    ASSERT_GE(d, 0);
    fillAttack(a, d);
    ASSERT_GE(game().battlePair().side[0].weaponSlot, 0);
    ASSERT_GE(game().battlePair().side[1].weaponSlot, 0);
    const int attackerTotal = game().troop(0, a).totalStrength();
    const int defenderTotal = game().troop(1, d).totalStrength();
    const int ammunition = game().troop(0, a).ammunition[game().battlePair().side[0].weaponSlot];
    const int cursor = game().randomPool().position();
    const uint32_t history = game().historyCount();

    BattleContext context;
    context.selectedList = 0;
    context.selectedIndex = a;
    context.windows = &h->windows();
    const BattleOutcome out = runBattle(game(), context);

    EXPECT_TRUE(out.counterAttacked);
    const BattlePair& pair = game().battlePair();
    // Each side's damage is what the pair's members after say, written into the troops.
    int attackerAfter = 0, defenderAfter = 0;
    for (int k = 0; k < 10; ++k) {
        attackerAfter += std::max<int>(pair.side[0].membersAfter[k], 0);
        defenderAfter += std::max<int>(pair.side[1].membersAfter[k], 0);
    }
    EXPECT_EQ(game().troop(0, a).totalStrength(), attackerAfter);
    if (VNQCGame::isTroopInUse(game().troop(1, d))) { EXPECT_EQ(game().troop(1, d).totalStrength(), defenderAfter); }
    EXPECT_LE(attackerAfter, attackerTotal);
    EXPECT_LE(defenderAfter, defenderTotal);
    EXPECT_EQ(out.hits[0] > 0, defenderAfter < defenderTotal);
    EXPECT_EQ(out.hits[1] > 0, attackerAfter < attackerTotal);
    // Rolls and one draw per shot, at the least, for both sides.
    EXPECT_GE(game().randomPool().position() - cursor, 2 + pair.side[0].shots + pair.side[1].shots);
    EXPECT_EQ(game().troop(0, a).ammunition[pair.side[0].weaponSlot], ammunition - 1);
    EXPECT_GE(game().troop(0, a).experience, 50);
    ASSERT_EQ(game().historyCount(), history + 1);
    EXPECT_EQ(game().historyEntry(history)->kind, HistBattle);
    EXPECT_FALSE(game().isBattleInProgress());
    // The game goes on: the user's phase still waits.
    EXPECT_TRUE(game().isWaitingForUserPhase());
}

TEST_F(BattleInGame, OccupyingACityChangesItsOwnerIncomeAndHistory)
{
    const int a = firstTroop(0);
    FacilityRecord* city = game().facilityAt(5, 2);
    ASSERT_NE(city, nullptr);
    ASSERT_EQ(city->owner, 2);
    ASSERT_FALSE(game().warStats().empty());
    const WarStatsCountry before0 = game().warStats().back().country[0];
    const WarStatsCountry before1 = game().warStats().back().country[1];
    const int income = game().terrainRecord(city->terrainType).income;
    moveTo(0, a, 5, 2);
    const uint32_t history = game().historyCount();

    const OccupationResult r = occupyFacility(game(), 0, a, &h->windows());

    EXPECT_TRUE(r.captured);
    EXPECT_EQ(city->owner, 1);
    const WarStatsCountry& after0 = game().warStats().back().country[0];
    const WarStatsCountry& after1 = game().warStats().back().country[1];
    EXPECT_EQ(after0.facilities, before0.facilities + 1);
    EXPECT_EQ(after1.facilities, before1.facilities - 1);
    EXPECT_EQ(after0.facilityIncome, before0.facilityIncome + income);
    EXPECT_EQ(after1.facilityIncome, before1.facilityIncome - income);
    ASSERT_EQ(game().historyCount(), history + 1);
    EXPECT_EQ(game().historyEntry(history)->kind, HistOccupation);
    EXPECT_EQ(game().country(1).victoryState, 0);
}

TEST_F(BattleInGame, CapturingTheCapitalConvertsItAndDefeatsItsCountry)
{
    const int a = firstTroop(0);
    game().progress().hasCapitalMask |= 0x02;
    moveTo(0, a, 7, 2);
    const int bigCity = game().masterData().terrainIndexes().largeCity;
    ASSERT_GE(bigCity, 0);

    EXPECT_TRUE(occupyFacility(game(), 0, a, &h->windows()).captured);
    EXPECT_EQ(game().facilityAt(7, 2)->terrainType, bigCity);
    EXPECT_EQ(game().hexCell(7, 2).terrainType, bigCity);
    EXPECT_EQ(game().facilityAt(7, 2)->owner, 1);
    ASSERT_TRUE(game().victoryCheckFlags() & VictoryCheckCapital);

    EXPECT_TRUE(decideCapitalLosses(game()));
    EXPECT_EQ(game().country(1).victoryState, 111);
    EXPECT_EQ(game().country(1).inPlay, 2);
    EXPECT_EQ(game().country(0).victoryState, 1);
    EXPECT_EQ(game().progress().gameOver, 1);
}

TEST_F(BattleInGame, SurrenderHandsTheCapitalOverAndDecidesTheGame)
{
    game().progress().hasCapitalMask |= 0x01;
    ASSERT_EQ(game().facilityAt(0, 0)->owner, 1);

    surrenderCountryNow(game(), 0, nullptr);

    EXPECT_FALSE(game().facilityAt(0, 0)->hasOwner());
    EXPECT_EQ(game().country(0).victoryState, 111);
    EXPECT_EQ(game().country(1).victoryState, 1);
    EXPECT_EQ(game().progress().gameOver, 1);
    EXPECT_EQ(game().surrenderedCountry(), 0);
}

TEST_F(BattleInGame, DisplayWaitEndsWhenTheGameIsClosed)
{
    const int a = firstTroop(0);
    const int d = firstTroop(1);
    fillAttack(a, d);
    game().options().set(OptShowFight, 1);
    h->setMainWindowShown(true);
    BattleContext context;
    context.windows = &h->windows();
    context.onPhaseThread = true;
    context.displayTimeoutMs = 60000;  // far longer than the test waits
    BattleOutcome out;
    std::atomic<bool> done{false};
    std::thread battle([&] {
        out = runBattle(game(), context);
        done = true;
    });
    // The scene reaches the main window and nobody ends the display.
    const bool posted = h->waitUntil([&] { return h->postedCount(WMUS_BATTLE_ANIMATION) > 0; });
    game().resetThreadHandshake();  // the close: the stop flag is raised
    const bool ended = h->waitUntil([&] { return done.load(); });
    battle.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(ended);
    EXPECT_EQ(out.displayEnd, static_cast<int>(BattleDisplayEnd::Stopped));
    EXPECT_FALSE(game().isBattleInProgress());
}

}  // namespace

// A stock facility destroyed by damage gives what it held back to its
// owner's stock, and with rule 45 the produced units waiting on its hex go
// with it.
TEST_F(BattleInGame, ADestroyedStockFacilityReturnsItsStockAndTakesItsWaitingUnits)
{
    int stockType = -1;
    const std::vector<TerrainRecord>& terrain = game().masterData().terrain();
    for (size_t k = 0; k < terrain.size() && stockType < 0; ++k)
        if (terrain[k].suppliesCapacity > 0 && terrain[k].category != TerrainCapital) stockType = static_cast<int>(k);
    ASSERT_GE(stockType, 0) << "the master data has a stock facility";
    for (const bool productionCount : {false, true}) {
        SCOPED_TRACE(productionCount);
        h->game().setRule(RuleProductionCount, productionCount ? 1 : 0);
        FacilityRecord* city = game().facilityAt(5, 2);
        ASSERT_NE(city, nullptr);
        city->terrainType = static_cast<uint8_t>(stockType);
        city->owner = 2;
        city->state = 0;
        city->durability = 10;
        city->stock = 7;
        const int waiting = firstTroop(1);
        ASSERT_GE(waiting, 0);
        if (productionCount) game().setSecondUnitAt(5, 2, 3, hexSlotValue(1), waiting);
        const int64_t before = game().country(1).secondStock;

        damageFacility(game(), 5, 2, 50);

        EXPECT_EQ(city->state, 1);
        EXPECT_EQ(city->stock, 0);
        EXPECT_EQ(game().country(1).secondStock, before + 7);
        EXPECT_EQ(VNQCGame::isTroopInUse(game().troop(1, waiting)), !productionCount);
        HexOccupant u{};
        if (productionCount) {
            EXPECT_FALSE(game().secondUnitAt(5, 2, 3, u));
        }
    }
}


// What the user asks while a battle is resolved waits for its end: the
// stop of a delegated turn ends the delegation and closes the progress
// window, the stop of the computer's own turn pauses it with the stop
// button shown pressed, and a quit is asked again. Outside a battle
// nothing is kept.
TEST_F(BattleInGame, RequestsDuringABattleAreCarriedOutWhenItEnds)
{
    EXPECT_FALSE(game().deferDuringBattle(true)) << "no battle runs";
    struct Case {
        const char* name;
        bool request, delegated, quit;
    };
    const Case cases[] = {{"nothing asked", false, false, false},
                          {"a stop", true, false, false},
                          {"a stop of a delegated turn", true, true, false},
                          {"a quit", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int a = firstTroop(0), d = firstTroop(1);
        ASSERT_GE(a, 0);
        ASSERT_GE(d, 0);
        const TroopRecord keptA = game().troop(0, a), keptD = game().troop(1, d);
        fillAttack(a, d);
        game().setDelegated(c.delegated);
        game().options().set(OptShowFight, 1);
        h->setMainWindowShown(true);
        h->windows().log.clear();
        bool keptDuringBattle = false, pendingDuringBattle = true;
        BattleContext context;
        context.windows = &h->windows();
        // The user asks while the battle is shown.
        context.showModal = [&](const BattleSceneSide(&)[2]) {
            if (c.request) keptDuringBattle = game().deferDuringBattle(c.quit);
            pendingDuringBattle = game().isUiRequestPending();
        };
        runBattle(game(), context);

        EXPECT_EQ(keptDuringBattle, c.request);
        EXPECT_FALSE(pendingDuringBattle) << "nothing stops before the battle's end";
        EXPECT_FALSE(game().isDelegated());
        const RecordingWindows& w = h->windows();
        EXPECT_EQ(w.log.count("closeThinkWindow"), c.request && c.delegated ? 1 : 0);
        EXPECT_EQ(w.log.count("showThinkStopPressed"), c.request && !c.delegated ? 1 : 0);
        EXPECT_EQ(game().isUiRequestPending(), c.request && !c.delegated);
        EXPECT_EQ(w.log.count("requestQuit"), c.quit ? 1 : 0);
        // Carried out once: the next battle asks nothing more.
        const VNQCGame::BattleRequests left = game().endBattle();
        EXPECT_FALSE(left.stop || left.quit);
        game().answerUiRequest(0);
        // The next case fights the same battle again.
        ASSERT_TRUE(VNQCGame::isTroopInUse(game().troop(1, d)));
        game().troop(0, a) = keptA;
        game().troop(1, d) = keptD;
    }
}
