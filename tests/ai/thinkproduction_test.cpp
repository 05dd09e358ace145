// The production planner on the bundled strait map: the produced list,
// the reserve split between the share plan and the category rules, the
// out-of-money path, a debt, the weighted rotation and the minesweeper
// that waits for sea mines.
#include "game/ai/thinkproduction.h"
#include "game/data/game.h"
#include "game/data/productiontype.h"
#include "game/data/rulenumbers.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Country 1 (east) of the strait map: four production sites without
// stationing (its airport and capital are occupied): the cities at (18, 2)
// and (16, 12) and the factory at (17, 4) produce ground units, the port
// at (19, 14) ships. Its target is country 0, capital (2, 8).
class StraitPlanner : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
        VNQCGame& g = h.game();
        g.progress().turn = 1;
        // What the game start and the turn opening do before a Product phase.
        g.updateSupplyConnections(1);
        g.refreshCapitalPosition(0);
        g.refreshCapitalPosition(1);
        CountryRecord& c = g.country(1);
        c.ratioAir = 20;
        c.ratioGround = 60;
        c.ratioSea = 20;
        c.targetCountry = 0;
    }
    VNQCGame& game() { return h.game(); }
    GameHarness h;
};

TEST_F(StraitPlanner, TurnOneProducesTheGoldenListNearestTheTarget)
{
    VNQCThinkProduct p(game(), 1);
    ASSERT_TRUE(p.survey());
    // Worked out by hand from the map: 4 sites of one slot each; targets
    // from the troop limit 1000 and the ratios 20/60/20 (200, 600, 200).
    ASSERT_EQ(p.sites.size(), 4u);
    EXPECT_EQ(p.capacity, 4);
    EXPECT_EQ(p.airTarget, 200);
    EXPECT_EQ(p.groundTarget, 600);
    EXPECT_EQ(p.seaTarget, 200);
    p.plan();
    // Shares 0, 100, 100, 600, 100, 100 over 4 slots: layer 3's
    // accumulator alone reaches the sum of 1000 within four slots.
    const std::array<int, 6> slots{0, 0, 0, 4, 0, 0};
    EXPECT_EQ(p.layerSlots, slots);
    EXPECT_EQ(p.reserve, 0);
    ASSERT_EQ(p.priorityLists[1].size(), 4u);
    const std::int64_t before = game().country(1).funds;
    p.buy();
    // Three ground sites, nearest the target's capital first: (16, 12) at
    // 16 hexes, (17, 4) at 17, (18, 2) at 19; the port takes no ground unit,
    // so the fourth planned unit finds no site. The types come from the
    // fixed pool; each is a ground type of the share plan's kinds, its price
    // is that of a full formation (313: 1400, 331: 1120, 411: 400).
    struct Expected { int type, col, row, pack; };
    const Expected golden[] = {{313, 16, 12, 0}, {331, 17, 4, 0}, {411, 18, 2, 0}};
    ASSERT_EQ(p.produced.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.produced[i].unitTypeId, golden[i].type);
        EXPECT_EQ(p.produced[i].col, golden[i].col);
        EXPECT_EQ(p.produced[i].row, golden[i].row);
        EXPECT_EQ(p.produced[i].pack, golden[i].pack);
        const TroopRecord& t = game().troop(1, p.produced[i].troop);
        EXPECT_EQ(t.unitTypeId, golden[i].type);
        EXPECT_EQ(t.col, golden[i].col);
        EXPECT_EQ(t.row, golden[i].row);
        EXPECT_EQ(game().masterData().unitType(golden[i].type)->layer(), 3);
    }
    EXPECT_EQ(p.spent, 1400 + 1120 + 400);
    EXPECT_EQ(static_cast<std::int64_t>(game().country(1).funds), before - p.spent);
    EXPECT_EQ(p.outOfMoney, 0);
}

TEST_F(StraitPlanner, AnEnemyNearHomeOrdersTheSitesFromHome)
{
    // A visible tank of country 0 two hexes from country 1's capital.
    game().country(1).targetCountry = 0;
    TroopRecord& tank = game().troop(0, 0);
    game().setUnitAt(tank.col, tank.row, 3, 0, 0);
    tank.col = 19;
    tank.row = 10;
    game().setUnitAt(19, 10, 3, hexSlotValue(0), 0);
    VNQCThinkProduct p(game(), 1);
    ASSERT_TRUE(p.survey());
    ASSERT_EQ(p.enemyNearHome, 1);
    p.plan();
    p.buy();
    // From home (20, 8): (17, 4) at 5, then (18, 2) and (16, 12) at 6 in
    // the order of the earlier sort.
    ASSERT_GE(p.produced.size(), 1u);
    EXPECT_EQ(p.produced[0].col, 17);
    EXPECT_EQ(p.produced[0].row, 4);
}

struct SplitCase {
    int turn;
    int slots;  // the troop limit leaves this many
    int reserve;
    int share;
};

class ReserveSplit : public StraitPlanner, public testing::WithParamInterface<SplitCase> {};

TEST_P(ReserveSplit, GivesSixTenthsToTheCategoryRulesFromTurnTwo)
{
    const SplitCase& c = GetParam();
    game().progress().turn = c.turn;
    game().country(1).troopLimit = static_cast<uint16_t>(game().usedTroopCount(1) + c.slots);
    VNQCThinkProduct p(game(), 1);
    ASSERT_TRUE(p.survey());
    ASSERT_EQ(p.capacity, c.slots);
    p.plan();
    EXPECT_EQ(p.reserve, c.reserve);
    EXPECT_EQ(p.shareSlots, c.share);
    int rotated = 0;
    for (int n : p.layerSlots) rotated += n;
    EXPECT_EQ(rotated, c.share);
}

INSTANTIATE_TEST_SUITE_P(Turns, ReserveSplit,
                         testing::Values(SplitCase{1, 4, 0, 4}, SplitCase{2, 4, 2, 2}, SplitCase{2, 1, 1, 0},
                                         SplitCase{3, 3, 1, 2}));

TEST_F(StraitPlanner, AFailedBuyLowersTheLaterPassesToHalfTheIncome)
{
    game().country(1).funds = 1000;
    VNQCThinkProduct p(game(), 1);
    ASSERT_TRUE(p.survey());
    // Planned by hand: a unit dearer than the funds first, then infantry.
    p.addPlan(1, 331);  // 1120
    p.addPlan(2, 411);  // 400
    p.addPlan(3, 411);
    p.buy();
    EXPECT_EQ(p.outOfMoney, 1);
    const int income = game().countryIncome(1);
    ASSERT_GT(income, 0);
    EXPECT_EQ(p.budget, income / 2);
    // Pass 2 and 3 spend within half the income: infantry at 400 each.
    const int affordable = std::min<int>(income / 2 / 400, 2);
    EXPECT_EQ(static_cast<int>(p.produced.size()), affordable);
    for (const ProducedUnit& u : p.produced) EXPECT_EQ(u.unitTypeId, 411);
}

TEST_F(StraitPlanner, ADebtIsNoMoney)
{
    // Spending past zero leaves the stored funds wrapped.
    game().country(1).funds = 0xFFFFF000u;
    VNQCThinkProduct p(game(), 1);
    EXPECT_EQ(p.funds(), 0);
    p.run();
    EXPECT_TRUE(p.produced.empty());
    EXPECT_EQ(game().country(1).funds, 0xFFFFF000u);
    EXPECT_EQ(game().usedTroopCount(1), 12);
}

TEST(ThinkProductionRotation, SharesGoToTheLayersByWeight)
{
    // Worked by hand: sum 15; layer 3 reaches it at rounds 2, 3, 5 and 6,
    // layer 1 at round 5, layer 2 at round 8.
    EXPECT_EQ(VNQCThinkProduct::rotateShares({0, 3, 2, 10, 0, 0}, 6), (std::array<int, 6>{0, 1, 1, 4, 0, 0}));
    // Without shares every layer takes a slot in turn.
    EXPECT_EQ(VNQCThinkProduct::rotateShares({0, 0, 0, 0, 0, 0}, 8), (std::array<int, 6>{2, 2, 1, 1, 1, 1}));
    EXPECT_EQ(VNQCThinkProduct::rotateShares({0, 0, 0, 5, 0, 0}, 0), (std::array<int, 6>{}));
}

TEST_F(StraitPlanner, AMinesweeperNamedSoWaitsForSeaMines)
{
    // A fixture type of kind 46 named exactly 掃海艇, beside the bundled
    // "MSC-2 掃海艇", which the name rule leaves alone.
    VNQCMasterData& data = game().masterData();
    UnitTypeRecord sweeper = *data.unitType(633);
    sweeper.id = 698;
    std::memset(sweeper.name, 0, sizeof sweeper.name);
    std::strcpy(sweeper.name, "掃海艇");
    ASSERT_TRUE(data.addUnitType(sweeper));
    reinterpret_cast<ProductionType*>(game().countryProductionType(1))->set(698);
    reinterpret_cast<ProductionType*>(game().countryProductionType(1))->set(633);
    {
        VNQCThinkProduct p(game(), 1);
        ASSERT_TRUE(p.survey());
        EXPECT_EQ(p.seaMinesPresent, 0);
        EXPECT_FALSE(p.isUnitTypeWanted(698));
        EXPECT_TRUE(p.isUnitTypeWanted(633));
        for (int i = 0; i < 20; ++i) EXPECT_NE(p.pickUnitType(4, 46), 698);
    }
    game().hexCell(10, 16).mineKind = MinesSea;
    VNQCThinkProduct p(game(), 1);
    ASSERT_TRUE(p.survey());
    EXPECT_EQ(p.seaMinesPresent, 1);
    EXPECT_TRUE(p.isUnitTypeWanted(698));
}

TEST_F(StraitPlanner, ReconnaissanceKindsWaitForTheFogOfWar)
{
    game().setRule(RuleFogOfWar, 0);
    VNQCThinkProduct p(game(), 1);
    ASSERT_TRUE(p.survey());
    const VNQCMasterData& data = game().masterData();
    int checked = 0;
    for (int id = 0; id < 10000; ++id) {
        const UnitTypeRecord* t = data.unitType(id);
        if (!t || !p.isProducible(id)) continue;
        const bool recon = t->code == 7 || t->code == 8 || t->code == 16 || t->code == 22;
        if (!recon) continue;
        ++checked;
        EXPECT_FALSE(p.isUnitTypeWanted(id)) << id;
    }
    EXPECT_GT(checked, 0);
    game().setRule(RuleFogOfWar, 1);
    VNQCThinkProduct q(game(), 1);
    ASSERT_TRUE(q.survey());
    for (int id = 0; id < 10000; ++id)
        if (q.isProducible(id) && data.unitType(id)->code == 22) { EXPECT_TRUE(q.isUnitTypeWanted(id)); }
}

TEST(ThinkProductionTargets, AirSlotsWithoutAnAirfieldGoToTheGroundWhenTheOtherRatiosAreZero)
{
    // Country 0 has its capital and a port on the northern sea, no
    // airfield: the air slots go to the other groups by their ratios, and
    // with both of those zero the ground takes all that is left.
    GameHarness h;
    std::string text = "size 20 14\nturns 30\n";
    text += std::string("country 0 ") + reinterpret_cast<const char*>(u8"青の国") + " comp funds=5000\n";
    text += std::string("country 1 ") + reinterpret_cast<const char*>(u8"赤の国") + " user funds=5000\n";
    text += reinterpret_cast<const char*>(u8"legend . 平地\nlegend ~ 海\nlegend C 首都\nlegend P 港\nterrain\n");
    for (int r = 0; r < 14; ++r) {
        std::string row(20, r < 2 ? '~' : '.');
        if (r == 7) row[1] = row[18] = 'C';
        if (r == 2) row[3] = 'P';
        text += row + "\n";
    }
    text += "territory\n";
    for (int r = 0; r < 14; ++r) text += r < 2 ? "....................\n" : "11111111....22222222\n";
    VNQCMapSource source(h.game().masterData());
    source.parse(text);
    ASSERT_TRUE(h.loadMapImage(source.build().image()));
    VNQCGame& g = h.game();
    g.progress().turn = 1;
    g.updateSupplyConnections(0);
    g.refreshCapitalPosition(0);
    g.refreshCapitalPosition(1);
    ASSERT_GT(g.troopLimit(0), 0);
    CountryRecord& c = g.country(0);
    c.ratioAir = 30;
    c.ratioGround = 0;
    c.ratioSea = 0;
    VNQCThinkProduct p(g, 0);
    ASSERT_TRUE(p.survey());
    ASSERT_EQ(p.ownAirfields, 0);
    ASSERT_EQ(p.ownProductionPorts, 1);
    EXPECT_EQ(p.airTarget, 0);
    EXPECT_EQ(p.seaTarget, 0);
    EXPECT_EQ(p.groundTarget, g.troopLimit(0));
    // With a sea ratio the air slots go to the sea: 30% of the limit.
    c.ratioSea = 10;
    VNQCThinkProduct q(g, 0);
    ASSERT_TRUE(q.survey());
    EXPECT_EQ(q.airTarget, 0);
    EXPECT_EQ(q.seaTarget, (g.troopLimit(0) * 10 + 99) / 100 + (g.troopLimit(0) * 30 + 99) / 100);
    EXPECT_EQ(q.groundTarget, g.troopLimit(0) - q.seaTarget);
}

}  // namespace
