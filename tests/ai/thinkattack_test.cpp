// The computer's attack and occupation actions in real games on the phase
// thread: country 0 is the computer, the others are users, so the thread
// stops at country 1's Action phase once the computer's turn is over.
// Each field is 20 x 14 plains with country 0's capital at (1, 7) and
// country 1's at (18, 7); the test adds its facilities and troops.
#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTank = 301;
constexpr int kEnemyTank = 302;
constexpr int kAttackPlane = 104;  // code 3, a bomb in slot 2
constexpr int kJammer = 107;       // code 6, an ECM weapon of range 3
constexpr int kFighter = 102;      // code 1, high altitude
constexpr int kMissileVehicle = 322;  // code 27 deployed, its missiles fly 9 hexes
constexpr int kTowedGun = 311;     // code 25 travelling, deploys as 312
constexpr int kTowedGunDeployed = 312;
constexpr int kInfantry = 411;
constexpr int kCarrier = 304;      // code 21, room for ten infantry

struct Site {
    int col, row;
    char symbol;  // T city, A airport
};

std::string field(const std::vector<Site>& sites, const std::string& troops, const std::string& extraCountries = "")
{
    std::string text = reinterpret_cast<const char*>(u8"size 20 14\nturns 30\n");
    text += std::string("country 0 ") + reinterpret_cast<const char*>(u8"青の国") + " comp funds=5000\n";
    text += std::string("country 1 ") + reinterpret_cast<const char*>(u8"赤の国") + " user funds=5000\n";
    text += extraCountries;
    text += reinterpret_cast<const char*>(u8"legend . 平地\nlegend C 首都\nlegend T 都市\nlegend A 空港\nterrain\n");
    for (int r = 0; r < 14; ++r) {
        std::string row(20, '.');
        if (r == 7) row[1] = row[18] = 'C';
        for (const Site& s : sites)
            if (s.row == r) row[s.col] = s.symbol;
        text += row + "\n";
    }
    text += "territory\n";
    for (int r = 0; r < 14; ++r) text += "11111111....22222222\n";
    return text + troops;
}

std::string troop(int list, int type, int col, int row)
{
    return "troop " + std::to_string(list) + " " + std::to_string(type) + " " + std::to_string(col) + " " +
           std::to_string(row) + "\n";
}

int historyCount(VNQCGame& g, int kind, int side)
{
    int n = 0;
    for (uint32_t k = 0; k < g.historyCount(); ++k) {
        const HistoryEntry* e = g.historyEntry(k);
        n += e->kind == kind && e->side0 == side;
    }
    return n;
}

class ComputerAction : public testing::Test {
protected:
    bool load(const std::string& text)
    {
        VNQCMapSource source(h.game().masterData());
        source.parse(text);
        if (!h.loadMapImage(source.build().image())) return false;
        VNQCGame& g = h.game();
        g.setRule(RuleProduction, 0);
        g.setRule(RuleRandomOrder, 0);
        g.setRule(RuleFogOfWar, 0);
        return true;
    }
    // Country 0's turn n has been played once country 1 waits in turn n.
    bool playComputerTurns(int n)
    {
        for (int turn = 1; turn <= n; ++turn) {
            if (!h.waitForUserPhase(1, PhaseAction, 20000)) return false;
            if (turn < n) h.endActionPhase();
        }
        return true;
    }
    VNQCGame& game() { return h.game(); }
    int indexOf(int list, int type)
    {
        for (int i = 0; i < game().troopCount(list); ++i)
            if (game().troop(list, i).unitTypeId == type) return i;
        return -1;
    }
    GameHarness h;
};

TEST_F(ComputerAction, ATankFiresOnAnEnemyWithinItsMove)
{
    ASSERT_TRUE(load(field({}, troop(0, kTank, 8, 7) + troop(1, kEnemyTank, 11, 7) + troop(1, kEnemyTank, 17, 2))));
    const int target = indexOf(1, kEnemyTank);
    ASSERT_GE(target, 0);
    const int before = game().troop(1, target).totalStrength();
    h.start();
    ASSERT_TRUE(playComputerTurns(1));
    EXPECT_GE(historyCount(game(), HistBattle, 0), 1);
    const TroopRecord& t = game().troop(0, indexOf(0, kTank));
    // It moved next to the enemy three hexes away and fired.
    EXPECT_EQ(hexDistance({t.col, t.row}, {11, 7}), 1);
    const TroopRecord& x = game().troop(1, target);
    EXPECT_TRUE(x.used == 0 || x.totalStrength() < before);
}

TEST_F(ComputerAction, AnEnemyWithoutTroopsLeavesNothingToAttack)
{
    // Country 1 has its capital and no troop at all: the attack search
    // weighs its sides by their troop counts and must pass this one by.
    ASSERT_TRUE(load(field({}, troop(0, kTank, 8, 7) + troop(0, kTank, 4, 4))));
    ASSERT_EQ(game().usedTroopCount(1), 0);
    h.start();
    ASSERT_TRUE(playComputerTurns(2));
    EXPECT_EQ(historyCount(game(), HistBattle, 0), 0);
    EXPECT_EQ(game().usedTroopCount(0), 2);
    EXPECT_EQ(game().progress().turn, 2);
}

TEST_F(ComputerAction, AnAttackPlaneStrikesAnEnemyCity)
{
    // The enemy city at (14, 4), two turns' flight away; the only enemy
    // troop far out of reach.
    ASSERT_TRUE(load(field({{3, 7, 'A'}, {14, 4, 'T'}}, troop(0, kAttackPlane, 3, 7) + troop(1, kEnemyTank, 18, 13))));
    game().setRule(RuleBombing, 1);
    FacilityRecord* city = game().facilityAt(14, 4);
    ASSERT_NE(city, nullptr);
    ASSERT_EQ(city->owner, 2);
    const int durability = city->durability;
    ASSERT_GT(durability, 0);
    h.start();
    int struckTurn = 0;
    for (int turn = 1; turn <= 4 && struckTurn == 0; ++turn) {
        ASSERT_TRUE(h.waitForUserPhase(1, PhaseAction, 20000));
        if (city->durability < durability) struckTurn = turn;
        else h.endActionPhase();
    }
    EXPECT_GT(struckTurn, 0);
    EXPECT_LT(city->durability, durability);
    EXPECT_GE(historyCount(game(), HistDestruction, 0), 1);
}

TEST_F(ComputerAction, AMissileVehicleLaunchesOneTurnInThree)
{
    // The enemy city 7 hexes away, in the missiles' reach.
    ASSERT_TRUE(load(field({{14, 6, 'T'}}, troop(0, kMissileVehicle, 7, 7) + troop(1, kEnemyTank, 18, 13))));
    game().setRule(RuleBombing, 1);
    h.start();
    int launchTurn = 0;
    for (int turn = 1; turn <= 8 && launchTurn == 0; ++turn) {
        ASSERT_TRUE(h.waitForUserPhase(1, PhaseAction, 20000));
        if (historyCount(game(), HistMissileLaunch, 0) > 0) launchTurn = turn;
        else h.endActionPhase();
    }
    // The fixed pool decides the turn; the chance of none in eight is (2/3)^8.
    EXPECT_GT(launchTurn, 0);
    EXPECT_EQ(historyCount(game(), HistMissileLaunch, 0), 1);
    // The launcher spent one missile of its slot.
    const TroopRecord& launcher = game().troop(0, 0);
    EXPECT_EQ(launcher.ammunition[0] + 1, game().packAmmunitionCapacity(launcher, 0));
}

TEST_F(ComputerAction, ATowedGunGoesToAPositionNearAnOwnCityAndDeploys)
{
    ASSERT_TRUE(load(field({{5, 3, 'T'}}, troop(0, kTowedGun, 2, 10) + troop(1, kEnemyTank, 18, 13))));
    h.start();
    int deployedTurn = 0;
    for (int turn = 1; turn <= 6 && deployedTurn == 0; ++turn) {
        ASSERT_TRUE(h.waitForUserPhase(1, PhaseAction, 20000));
        const TroopRecord& g = game().troop(0, 0);
        if (g.unitTypeId == kTowedGunDeployed) deployedTurn = turn;
        else h.endActionPhase();
    }
    ASSERT_GT(deployedTurn, 0);
    const TroopRecord& g = game().troop(0, 0);
    // Its position lies within 4 hexes of the city and it keeps the order.
    EXPECT_LE(hexDistance({g.col, g.row}, {5, 3}), 4);
    EXPECT_EQ(g.order.kind, 20);
    EXPECT_EQ(g.order.words[0], g.col);
    EXPECT_EQ(g.order.words[1], g.row);
    EXPECT_GE(historyCount(game(), HistTransform, 0), 1);
}

TEST_F(ComputerAction, AJammerJamsTheEnemyAndLeavesAPeacePartnerAlone)
{
    // Country 2 is at peace with country 0: its fighter is nearer the
    // jammer than the enemy's, with the same sight.
    const std::string third = std::string("country 2 ") + reinterpret_cast<const char*>(u8"緑の国") + " user funds=5000 peace=0\n";
    std::string text = field({{3, 7, 'A'}}, troop(0, kJammer, 3, 7) + troop(2, kFighter, 7, 3) + troop(1, kFighter, 10, 11) +
                                                troop(1, kEnemyTank, 18, 13), third);
    ASSERT_TRUE(load(text));
    CountryRecord& c0 = game().country(0);
    c0.peaceMask |= 1 << 2;
    game().country(2).peaceMask |= 1 << 0;
    ASSERT_FALSE(game().isEnemy(0, 2));
    ASSERT_TRUE(game().isEnemy(0, 1));
    h.start();
    ASSERT_TRUE(playComputerTurns(1));
    const TroopRecord& jammer = game().troop(0, 0);
    EXPECT_EQ(jammer.order.kind, 24);
    EXPECT_EQ(jammer.order.words[2], 1);  // target country
    EXPECT_EQ(jammer.order.words[3], indexOf(1, kFighter));
    EXPECT_NE(game().troop(1, indexOf(1, kFighter)).jammed & 1, 0);
    EXPECT_EQ(game().troop(2, 0).jammed & 1, 0);
    EXPECT_GE(historyCount(game(), HistJamming, 0), 1);
}

TEST_F(ComputerAction, InfantryOccupiesAnUnownedCityOnFoot)
{
    ASSERT_TRUE(load(field({{10, 7, 'T'}}, troop(0, kInfantry, 9, 7) + troop(1, kEnemyTank, 18, 13))));
    FacilityRecord* city = game().facilityAt(10, 7);
    ASSERT_NE(city, nullptr);
    ASSERT_EQ(city->owner, 0);
    h.start();
    ASSERT_TRUE(playComputerTurns(1));
    EXPECT_EQ(city->owner, 1);
    EXPECT_EQ(historyCount(game(), HistOccupation, 0), 1);
    const TroopRecord& t = game().troop(0, 0);
    EXPECT_EQ(t.col, 10);
    EXPECT_EQ(t.row, 7);
}

TEST_F(ComputerAction, AnOwnTankOnTheCityMakesWayForTheInfantry)
{
    // The tank stands on the unowned city the infantry would take: it
    // moves off to a hex of its reach, once, and the infantry walks in.
    ASSERT_TRUE(load(field({{10, 7, 'T'}}, troop(0, kInfantry, 9, 7) + troop(0, kTank, 10, 7) + troop(1, kEnemyTank, 18, 13))));
    VNQCGame& g = game();
    const int infantry = indexOf(0, kInfantry), tank = indexOf(0, kTank);
    ASSERT_TRUE(g.isTroopAt(10, 7, 3, 0, tank));
    FacilityRecord* city = g.facilityAt(10, 7);
    ASSERT_NE(city, nullptr);
    ASSERT_EQ(city->owner, 0);
    h.start();
    ASSERT_TRUE(playComputerTurns(1));
    EXPECT_EQ(city->owner, 1);
    EXPECT_EQ(g.troop(0, infantry).col, 10);
    EXPECT_EQ(g.troop(0, infantry).row, 7);
    const TroopRecord& t = g.troop(0, tank);
    EXPECT_FALSE(t.col == 10 && t.row == 7);
    EXPECT_TRUE(g.isTroopAt(t.col, t.row, 3, 0, tank));
}

TEST_F(ComputerAction, CarriedInfantryLeavesItsCarrierAndOccupies)
{
    ASSERT_TRUE(load(field({{11, 7, 'T'}}, troop(0, kCarrier, 9, 7) + troop(0, kInfantry, 9, 9) + troop(1, kEnemyTank, 18, 13))));
    VNQCGame& g = game();
    const int carrier = indexOf(0, kCarrier), infantry = indexOf(0, kInfantry);
    TroopRecord& inf = g.troop(0, infantry);
    // Aboard the carrier, as a boarding leaves it.
    g.setUnitAt(inf.col, inf.row, 3, 0, 0);
    ASSERT_TRUE(g.troop(0, carrier).loadCargo(g.masterData(), g.constTroopLookup(), 0, infantry, 0));
    inf.flags |= TroopCarried;
    inf.carrierIndex = static_cast<uint16_t>(carrier + 1);
    inf.carrierList = 1;
    inf.col = 9;
    inf.row = 7;
    FacilityRecord* city = g.facilityAt(11, 7);
    ASSERT_NE(city, nullptr);
    h.start();
    ASSERT_TRUE(playComputerTurns(1));
    EXPECT_EQ(city->owner, 1);
    EXPECT_FALSE(g.troop(0, infantry).flags & TroopCarried);
    EXPECT_EQ(g.troop(0, infantry).col, 11);
    EXPECT_GE(historyCount(g, HistOccupation, 0), 1);
}

TEST_F(ComputerAction, InfantryBoardsItsCarrierWhenRidingIsFaster)
{
    // The city 10 hexes east: five turns on foot, two aboard.
    ASSERT_TRUE(load(field({{16, 3, 'T'}}, troop(0, kInfantry, 5, 3) + troop(0, kCarrier, 6, 3) + troop(1, kEnemyTank, 18, 13))));
    VNQCGame& g = game();
    g.setRule(RuleRandomOrder, 0);
    const int carrier = indexOf(0, kCarrier), infantry = indexOf(0, kInfantry);
    // The carrier's order to carry the infantry, as the carrier's own
    // action writes it.
    TroopOrder& o = g.troop(0, carrier).order;
    o = TroopOrder{};
    o.kind = 5;
    o.words[2] = static_cast<uint16_t>(infantry);
    h.start();
    ASSERT_TRUE(playComputerTurns(1));
    const TroopRecord& inf = g.troop(0, infantry);
    EXPECT_TRUE(inf.flags & TroopCarried);
    EXPECT_EQ(inf.carrierIndex, carrier + 1);
    // Aboard, it came further than its two hexes on foot.
    EXPECT_GT(inf.col, 7);
    EXPECT_EQ(g.troop(0, carrier).col, inf.col);
}

}  // namespace

namespace {

// Three enemy tanks two hexes apart around an empty hex, in reach of a
// computer rocket launcher (area hits, range 5). With hex targets allowed
// the launcher fires at the empty hex between them and its area catches
// all three; without them it fires at one tank.
int tanksHitByTheLauncher(bool hexTargets)
{
    GameHarness h;
    HexPoint n[3];
    for (int k = 0; k < 3; ++k) hexNeighbour(n[k], 12, 7, 2 * k, 20, 14);
    std::string troops = troop(0, 313, 8, 7);
    for (const HexPoint& p : n) troops += troop(1, kEnemyTank, p.col, p.row);
    VNQCMapSource source(h.game().masterData());
    source.parse(field({}, troops));
    EXPECT_TRUE(h.loadMapImage(source.build().image()));
    VNQCGame& g = h.game();
    g.setRule(RuleProduction, 0);
    g.setRule(RuleRandomOrder, 0);
    g.setRule(RuleFogOfWar, 0);
    g.setRule(RuleIndirectMines, hexTargets ? 1 : 0);
    std::vector<int> before;
    for (int i = 0; i < g.troopCount(1); ++i) before.push_back(g.troop(1, i).totalStrength());
    h.start();
    EXPECT_TRUE(h.waitForUserPhase(1, PhaseAction, 20000));
    int hit = 0;
    for (int i = 0; i < g.troopCount(1); ++i) hit += g.troop(1, i).used == 0 || g.troop(1, i).totalStrength() < before[i];
    h.close();
    return hit;
}

}  // namespace

TEST(AreaAttack, WithHexTargetsTheLauncherFiresBetweenTheEnemies)
{
    const int withHexes = tanksHitByTheLauncher(true);
    const int without = tanksHitByTheLauncher(false);
    std::printf("tanks hit: %d with hex targets, %d without\n", withHexes, without);
    EXPECT_EQ(withHexes, 3);
    EXPECT_LT(without, withHexes);
}

// Engineers with their bridge kit and rifle taken away carry only their
// explosive charge (and, here, take no facilities): on the computer's turn they blow themselves up beside
// an enemy tank, which is worth more than they are.
TEST_F(ComputerAction, ATroopArmedOnlyWithItsChargeBlowsItselfUpBesideAnEnemyTank)
{
    // A second enemy tank far off keeps country 1 in the game once the
    // first is gone.
    ASSERT_TRUE(load(field({}, troop(0, 421, 8, 7) + troop(0, kTank, 3, 3) + troop(1, kEnemyTank, 10, 7) +
                                   troop(1, kEnemyTank, 18, 12))));
    UnitTypeRecord* engineers = game().masterData().unitType(421);
    ASSERT_NE(engineers, nullptr);
    ASSERT_EQ(engineers->weaponKind(game().masterData(), 2), WeaponSelfDestruct);
    engineers->weapons[0].armamentId = 0;
    engineers->weapons[1].armamentId = 0;
    // Nor do they take facilities, or their march on the enemy's capital
    // would come first.
    engineers->abilities = static_cast<std::uint16_t>(engineers->abilities & ~AbilityOccupation);
    const int target = indexOf(1, kEnemyTank);
    const int before = game().troop(1, target).totalStrength();
    h.start();
    ASSERT_TRUE(playComputerTurns(1));
    EXPECT_EQ(historyCount(game(), HistSelfDestruct, 0), 1);
    const TroopRecord& x = game().troop(1, target);
    EXPECT_TRUE(x.used == 0 || x.totalStrength() < before);
}
