// Parts of the computer's attack search on small fixtures, asked directly
// while the game waits for the user: the torpedo's run along water, the
// count of enemies an area weapon would catch around a hex, the
// self-destruct attack of a troop armed with nothing but its charge, and
// how far the search reaches for an enemy.
#include "game/ai/thinkaction.h"
#include "game/ai/thinkattackactions.h"
#include "game/ai/thinkwork.h"
#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSubmarine = 701;  // a long torpedo of range 4
constexpr int kEnemyTank = 302;
constexpr int kOwnTank = 301;
constexpr int kEngineers = 421;  // bridge kit, rifle and an explosive charge in slot 2
constexpr int kShip = 622;

std::string troop(int list, int type, int col, int row)
{
    return "troop " + std::to_string(list) + " " + std::to_string(type) + " " + std::to_string(col) + " " +
           std::to_string(row) + "\n";
}

// 16 x 12: coastal water in the west (columns 0-5; a torpedo runs on the
// terrains of the coast, reefs, ports, locks and bridges) cut by a land
// spit along row 5 from column 0 to 3; plains east of it with both capitals. Both countries
// are the user's, so the thread waits in country 0's Action phase.
std::string field(const std::string& troops, const char8_t* water = u8"沿岸")
{
    std::string text = reinterpret_cast<const char*>(u8"size 16 12\nturns 30\n");
    text += std::string("country 0 ") + reinterpret_cast<const char*>(u8"青の国 user funds=0\n");
    text += std::string("country 1 ") + reinterpret_cast<const char*>(u8"赤の国 user funds=0\n");
    text += reinterpret_cast<const char*>(u8"legend . 平地\nlegend ~ ") + std::string(reinterpret_cast<const char*>(water)) +
            reinterpret_cast<const char*>(u8"\nlegend C 首都\nterrain\n");
    for (int r = 0; r < 12; ++r) {
        std::string row = "~~~~~~..........";
        if (r == 5) row.replace(0, 4, "....");
        if (r == 2) row[8] = 'C';
        if (r == 9) row[14] = 'C';
        text += row + "\n";
    }
    text += "territory\n";
    for (int r = 0; r < 12; ++r) text += r < 6 ? "1111111111111111\n" : "2222222222222222\n";
    return text + troops;
}

// The search's parts as a test reaches them.
class Probe : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    using VNQCThinkProcAction::countAreaTargets;
    using VNQCThinkProcAction::findAttack;
    using VNQCThinkProcAction::isSelfDestructMode;
};

class AttackParts : public testing::Test {
protected:
    void start(const std::string& troops, const char8_t* water = u8"沿岸")
    {
        VNQCMapSource source(h.game().masterData());
        source.parse(field(troops, water));
        ASSERT_TRUE(h.loadMapImage(source.build().image()));
        g().setRule(RuleProduction, 0);
        g().setRule(RuleFogOfWar, 0);
        h.start();
        ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
        session = g().commandSession();
        ASSERT_NE(session, nullptr);
        context = std::make_unique<VNQCThinkContext>(VNQCThinkContext{g(), *session, work, &stop});
    }
    VNQCGame& g() { return h.game(); }
    int indexOf(int list, int type)
    {
        for (int i = 0; i < g().troopCount(list); ++i)
            if (g().troop(list, i).unitTypeId == type) return i;
        return -1;
    }
    int slotOfKind(int type, int kind)
    {
        const UnitTypeRecord* u = g().masterData().unitType(type);
        for (int s = 0; u && s < weaponSlotCount; ++s)
            if (u->hasWeapon(s) && u->weaponKind(g().masterData(), s) == kind) return s;
        return -1;
    }
    GameHarness h{PlayNormal};
    VNQCCommandSession* session = nullptr;
    VNQCThinkWork work;
    std::atomic<bool> stop{false};
    std::unique_ptr<VNQCThinkContext> context;
};

// The coastal waters and the open sea of the bundled terrain alike.
class TorpedoWaters : public AttackParts, public testing::WithParamInterface<const char8_t*> {};

TEST_P(TorpedoWaters, ATorpedoReachesOnlyAlongWater)
{
    start(troop(0, kSubmarine, 2, 3) + troop(1, kShip, 2, 7) + troop(1, kShip, 5, 3), GetParam());
    // The water is water for ships and not land of a region.
    ASSERT_GT(g().effectiveTerrain(3, 3).moveCost[17], 0);
    ASSERT_EQ(g().effectiveTerrain(3, 3).moveCost[3], 0);
    const int sub = indexOf(0, kSubmarine);
    ASSERT_GE(sub, 0);
    const int torpedo = slotOfKind(kSubmarine, WeaponTorpedo);
    ASSERT_GE(torpedo, 0);
    const int range = g().masterData().unitType(kSubmarine)->weaponRange(g().masterData(), torpedo);
    ASSERT_EQ(range, 4);
    const TroopRecord& t = g().troop(0, sub);
    // (2, 7) is four hexes off but behind the spit on row 5: by water the
    // way round its end at column 4 is longer than four.
    EXPECT_EQ(hexDistance({2, 3}, {2, 7}), 4);
    EXPECT_FALSE(thinkTorpedoReaches(g(), 0, t, torpedo, 2, 3, 2, 7));
    // (5, 3): three hexes of water.
    EXPECT_TRUE(thinkTorpedoReaches(g(), 0, t, torpedo, 2, 3, 5, 3));
    // From (4, 7), south of the spit, the ship at (2, 7) is two hexes off by water.
    EXPECT_TRUE(thinkTorpedoReaches(g(), 0, t, torpedo, 4, 7, 2, 7));
    // Another weapon is not bound to the water.
    for (int s = 0; s < weaponSlotCount; ++s)
        if (s != torpedo) { EXPECT_TRUE(thinkTorpedoReaches(g(), 0, t, s, 2, 3, 2, 7)) << "slot " << s; }
}

INSTANTIATE_TEST_SUITE_P(BundledWaters, TorpedoWaters, testing::Values(u8"沿岸", u8"海"),
                         [](const testing::TestParamInfo<const char8_t*>& info) {
                             return std::string(info.index == 0 ? "Coast" : "OpenSea");
                         });

TEST_F(AttackParts, AnAreaCountsTheVisibleEnemiesOnAndAroundAHex)
{
    // Enemy tanks on three neighbours of (10, 7), directions 0, 1 and 2;
    // an own tank on (13, 4).
    HexPoint n[3];
    for (int d = 0; d < 3; ++d) hexNeighbour(n[d], 10, 7, d, 16, 12);
    std::string troops = troop(0, kOwnTank, 13, 4);
    for (const HexPoint& p : n) troops += troop(1, kEnemyTank, p.col, p.row);
    start(troops);
    Probe action(*context, 0, indexOf(0, kOwnTank), 2);
    const UnitTypeRecord* tank = g().masterData().unitType(kEnemyTank);
    const unsigned tankClass = 1u << tank->targetClass();
    const unsigned all = (1u << targetClassCount) - 1;
    // An empty hex with three enemies around: 1 each.
    EXPECT_EQ(action.countAreaTargets(10, 7, all), 3);
    EXPECT_EQ(action.countAreaTargets(10, 7, tankClass), 3);
    // A weapon that cannot hit the tanks' class counts none.
    EXPECT_EQ(action.countAreaTargets(10, 7, all & ~tankClass), 0);
    // A hex with an own unit on it is no place to fire at.
    EXPECT_EQ(action.countAreaTargets(13, 4, all), 0);
    // Far from everyone: nothing.
    EXPECT_EQ(action.countAreaTargets(3, 10, all), 0);
    // The enemy's own hex counts 2, and each of the other two tanks next
    // to it 1 more; worked out from the three hexes' adjacency.
    int adjacent = 0;
    for (int k = 1; k < 3; ++k) adjacent += hexDistance(n[0], n[k]) == 1;
    EXPECT_EQ(action.countAreaTargets(n[0].col, n[0].row, all), 2 + adjacent);
}

class SelfDestruct : public AttackParts {
protected:
    // Engineers with the bridge kit and the rifle taken away: the charge
    // in slot 2 is all they carry.
    void chargeOnly()
    {
        UnitTypeRecord* u = g().masterData().unitType(kEngineers);
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->weaponKind(g().masterData(), 2), WeaponSelfDestruct);
        u->weapons[0].armamentId = 0;
        u->weapons[1].armamentId = 0;
    }
    struct Found {
        bool found = false;
        int list = -1, index = -1, col = -1, row = -1, kind = -1;
        bool reachable = false;  // the hex lies in the troop's range
    };
    // The charge-only engineers at the hex, an own tank far off, the enemy
    // as given: what the attack search finds.
    Found findWith(const std::string& enemy, HexPoint engineersAt)
    {
        Found f;
        start(troop(0, kEngineers, engineersAt.col, engineersAt.row) + troop(0, kOwnTank, 13, 2) + enemy);
        chargeOnly();
        const int engineers = indexOf(0, kEngineers);
        auto range = rangeOf(engineers);
        Probe action(*context, 0, engineers, 2);
        action.setRanges(range.get(), nullptr, nullptr);
        const ThinkAttackChoice choice = action.findAttack();
        f.found = choice.found();
        f.list = choice.list, f.index = choice.index, f.col = choice.col, f.row = choice.row, f.kind = choice.slot;
        f.reachable = f.found && range->normalCostAt(f.col, f.row) >= 0;
        return f;
    }
    std::unique_ptr<VNQCMoveRange> rangeOf(int troop)
    {
        auto range = std::make_unique<VNQCMoveRange>(g(), 0, troop);
        range->setMovementPoints(g().moveAllowance(g().troop(0, troop)));
        range->setSecondPass(true);
        range->compute();
        range->markTargets(false);
        return range;
    }
};

TEST_F(SelfDestruct, OnlyATroopArmedWithNothingButItsChargeIsInThatMode)
{
    start(troop(0, kEngineers, 10, 4) + troop(0, kOwnTank, 13, 2) + troop(1, kEnemyTank, 10, 6));
    const int engineers = indexOf(0, kEngineers);
    Probe mixed(*context, 0, engineers, 2);
    EXPECT_FALSE(mixed.isSelfDestructMode());
    chargeOnly();
    Probe charged(*context, 0, engineers, 2);
    EXPECT_TRUE(charged.isSelfDestructMode());
    // Alone on its side it keeps itself.
    g().troop(0, indexOf(0, kOwnTank)).used = 0;
    EXPECT_FALSE(charged.isSelfDestructMode());
}

TEST_F(SelfDestruct, ItGoesForAnEnemyWorthMoreThanItselfWithinItsMove)
{
    const Found f = findWith(troop(1, kEnemyTank, 10, 6), {10, 4});
    ASSERT_TRUE(f.found);
    EXPECT_EQ(f.list, 1);
    EXPECT_EQ(f.index, indexOf(1, kEnemyTank));
    EXPECT_EQ(f.kind, 100 + 2);
    // It blows itself up from a hex next to the tank, within its move.
    EXPECT_EQ(hexDistance({f.col, f.row}, {10, 6}), 1);
    EXPECT_TRUE(f.reachable);
}

TEST_F(SelfDestruct, AnEnemyOutOfReachIsLeftAlone)
{
    EXPECT_FALSE(findWith(troop(1, kEnemyTank, 10, 10), {10, 1}).found);
}

}  // namespace

namespace {

// How far the attack search reaches: a tank with little fuel, one enemy
// tank placed at the hex; the search must find a target at the very edge
// of its reach in every direction, and nothing a hex beyond.
class AttackReach : public AttackParts {
protected:
    static constexpr HexPoint kAttacker{10, 3};
    static constexpr int kFuel = 2;
    struct Seen {
        int reach = -1;
        int distance = -1;
        bool found = false;
        int list = -1, index = -1;
    };
    Seen findAt(HexPoint enemy)
    {
        Seen s;
        start(troop(0, kOwnTank, kAttacker.col, kAttacker.row) + troop(0, kOwnTank, 7, 0) +
              troop(1, kEnemyTank, enemy.col, enemy.row));
        const int tank = indexOf(0, kOwnTank);
        TroopRecord& t = g().troop(0, tank);
        t.fuel = kFuel;
        const int enemyIndex = indexOf(1, kEnemyTank);
        const UnitTypeRecord* et = g().masterData().unitType(kEnemyTank);
        const int cls = et ? et->targetClass() : 0;
        const int direct = g().longestStationaryWeaponRange(t, cls);
        const int moved = g().longestAfterMoveWeaponRange(t, cls);
        s.reach = std::max(direct > 0 ? direct : -1, moved > 0 ? g().moveAllowance(t) + moved : -1);
        s.distance = hexDistance(kAttacker, enemy);
        auto range = std::make_unique<VNQCMoveRange>(g(), 0, tank);
        range->setMovementPoints(g().moveAllowance(t));
        range->setSecondPass(true);
        range->compute();
        range->markTargets(false);
        Probe action(*context, 0, tank, 11);
        action.setRanges(range.get(), nullptr, nullptr);
        const ThinkAttackChoice choice = action.findAttack();
        s.found = choice.found();
        s.list = choice.list, s.index = choice.index;
        if (s.found) { EXPECT_EQ(s.index, enemyIndex); }
        return s;
    }
};

// An enemy hex and how far past the reach it lies: 0 at the very edge, 1
// a hex beyond. The edge is met straight along a row, straight down the
// rows and slanting; the hexes beyond include ones whose column and row
// differences are both within the reach.
struct ReachCase {
    HexPoint enemy;
    int past;
};

class AttackReachAt : public AttackReach, public testing::WithParamInterface<ReachCase> {};

TEST_P(AttackReachAt, AnEnemyAtTheEdgeOfTheReachIsFoundAndOneBeyondIsNot)
{
    const ReachCase c = GetParam();
    const Seen s = findAt(c.enemy);
    // Fuel 2 and the tank's gun: 3 hexes.
    ASSERT_EQ(s.reach, 3);
    ASSERT_EQ(s.distance, s.reach + c.past);
    EXPECT_EQ(s.found, c.past == 0);
    if (s.found) { EXPECT_EQ(s.list, 1); }
}

INSTANTIATE_TEST_SUITE_P(AroundTheTank, AttackReachAt,
                         testing::Values(ReachCase{{13, 3}, 0}, ReachCase{{7, 3}, 0}, ReachCase{{10, 6}, 0},
                                         ReachCase{{11, 0}, 0}, ReachCase{{12, 6}, 0}, ReachCase{{12, 5}, 0},
                                         ReachCase{{14, 3}, 1}, ReachCase{{6, 3}, 1}, ReachCase{{10, 7}, 1},
                                         ReachCase{{13, 6}, 1}, ReachCase{{8, 6}, 1}));

}  // namespace
