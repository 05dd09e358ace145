// Battles on the game's battle pair with a scripted random pool: the
// outcome of each matchup, the order of draws, the odds on a copy, the
// rules that change a fight, treaties and the hand-off to the display.
#include "game/rules/battle.h"

#include "game/data/game.h"
#include "game/rules/battledisplay.h"
#include "game/rules/battleodds.h"
#include "game/rules/occupation.h"
#include "tests/rules/battleworld.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <functional>

namespace {

using Members = std::array<int, 10>;

Members strengthsOf(const TroopRecord& t)
{
    Members m{};
    for (int k = 0; k < 10; ++k) m[k] = t.strengths[k];
    return m;
}

struct Sides {
    int attackerList, attacker, defenderList, defender;
    int victim = -1;  // a troop of list 1 the splash may hit
};

// Fills the game's pair for an attack of a on d and chooses the weapons.
void prepare(VNQCGame& game, const Sides& s)
{
    BattlePair& pair = game.battlePair();
    setBattleAttacker(game, pair, s.attackerList, s.attacker);
    setBattleDefender(game, pair, s.defenderList, s.defender);
    chooseWeapons(game, pair);
    computeOdds(game, pair);
}

struct Matchup {
    const char* name;
    std::function<Sides(BattleWorld&)> setUp;
    std::vector<int> rules;
    std::vector<int> script;  // empty: the pool's default pattern
    // Expected:
    int attackerHits, defenderHits, areaHits;
    bool misfire, attackerCritical, defenderCritical, counter;
    Members attackerAfter, defenderAfter;  // the troops' strengths after the battle
    int attackerExperience, defenderExperience;
    int cursorAfter;
    Members victimAfter;
};

Sides tankAgainstTank(BattleWorld& w)
{
    const HexPoint a{3, 2};
    const HexPoint d = w.neighbour(a, 0);
    return {0, w.place(0, BattleWorld::kTank, a.col, a.row), 1, w.place(1, BattleWorld::kTank, d.col, d.row)};
}

// The gun fires three hexes away; beside the target stand an enemy tank
// (hit by the splash) and an own tank (spared: rule 30 is off).
Sides artilleryAtRange(BattleWorld& w)
{
    const HexPoint a{1, 2};
    HexPoint d = a;
    for (int k = 0; k < 3; ++k) d = w.neighbour(d, HexEast);
    EXPECT_EQ(hexDistance(a, d), 3);
    EXPECT_GE(d.col, 0);
    Sides s{0, w.place(0, BattleWorld::kArtillery, a.col, a.row), 1, w.place(1, BattleWorld::kTank, d.col, d.row)};
    int placed = 0;
    for (int dir = 0; dir < 6 && placed < 2; ++dir) {
        const HexPoint n = w.neighbour(d, dir);
        if (n.col < 0 || hexDistance(a, n) < 3) continue;
        if (placed++ == 0)
            s.victim = w.place(1, BattleWorld::kTank, n.col, n.row);
        else
            w.place(0, BattleWorld::kTank, n.col, n.row);
    }
    return s;
}

Sides aircraftAgainstAntiAir(BattleWorld& w)
{
    const HexPoint a{6, 2};
    const HexPoint d = w.neighbour(a, 3);
    return {0, w.place(0, BattleWorld::kAircraft, a.col, a.row), 1, w.place(1, BattleWorld::kAntiAir, d.col, d.row)};
}

Sides shipAgainstSubmarine(BattleWorld& w)
{
    const int row = w.game().mapHeight() - 1;
    return {0, w.place(0, BattleWorld::kDestroyer, 4, row), 1, w.place(1, BattleWorld::kSubmarine, 5, row)};
}

Sides infantryAgainstCity(BattleWorld& w)
{
    const HexPoint a{7, 3};
    const HexPoint d = w.neighbour(a, 0);
    w.world().addFacility(d.col, d.row, WtCity, 1);
    return {0, w.place(0, BattleWorld::kInfantry, a.col, a.row), 1, w.place(1, BattleWorld::kInfantry, d.col, d.row)};
}

// The first two rows are worked out by hand (below); the other three were
// recorded once from a run and checked against their odds: the ship's row
// draw by draw (one depth charge of 12 leaves the submarine 3 of 15; the
// torpedo misses), the aircraft's and the infantry's by their chances
// (42 and 49 percent against 49 and 56), their damage within E + 2D and
// their draws (criticals, two rolls, one per shot, one per hit).
//
// Tank against tank, adjacent, level 0, experience and critical hits on.
// Odds: hit 60, evasion 10 each side: final = (100 - 10) x 60 / 100 = 54.
//   draws 0, 1  criticals: 3 < (0 + 1) x 5 -> the attacker hits in full;
//               40 -> the defender does not.
//   attacker    E = min(10, (8 x 3 + 1) / 4 = 6) x (2 x 3 x 54 / 100 = 3) = 18;
//   draw 2      roll 5: 60 x 100 / 100 = 60 -> p = 54;
//   draws 3-8   10 20 53 0 hit, 80 54 miss: shots 0, 2, 3, 5 take 8 each from
//               the first live member at i mod 10: m0 10->2, m2 10->2,
//               m0 2->0, m1 10->2: defender 0 2 2, 4 hits.
//   defender    ceiling E + 2D = 18 + 20 = 38; draw 9 roll 10:
//               60 x 105 / 100 = 63 -> p = 90 x 63 / 100 = 56;
//   draws 10-18 shot 0: 55 hit, damage 4 + 3 % 8 = 7 (below 8): m0 10->3;
//               shots 1, 2: 56, 99 miss; shot 3: 30 hit, damage 4 + 7 = 11
//               -> 8, m0 takes 3 -> 0; shot 4: 12 hit, 4 + 12 % 8 = 8:
//               m1 10->2; shot 5: 70 miss: attacker 0 2 10, 3 hits.
//   experience  each lost 1 member: ((0 + 1) x 1 + 5) x 10 = 60 each.
//   19 draws; the troops keep their live members packed to the front.
//
// Artillery three hexes away, area shell, misfire rule on, level 0.
// Odds: hit 40 against the tank's 20 evasion: final 80 x 40 / 100 = 32.
//   draw 0      misfire: 7 of 0..9 is not 0.
//   attacker    E = min(10, 8) x (1 x 2 x 32 / 100 = 0) = 0, ceiling 20;
//   draw 1      roll 0: 40 x 95 / 100 = 38 -> p = 80 x 38 / 100 = 30;
//   draws 2-4   shot 0: 29 hit, damage 5 + 3 = 8: m0 10->2; shot 1: 30 miss.
//   draw 5      the area's unused roll.
//   draws 6-8   victim roll 10: 40 x 105 / 100 = 42 -> p = 80 x 42 / 100 = 33;
//               shot 0: 32 hit, splash (10 + 1) / 2 = 5: m0 10->5; 33 miss.
//   no counter (the tank's cannon does not reach); nobody lost a member:
//   (0 + 5) x 10 = 50 each; the victim keeps its experience. 9 draws.
const Matchup kMatchups[] = {
    {"tank against tank", tankAgainstTank, {RuleExperience, RuleCriticalHits},
     {3, 40, 5, 10, 80, 20, 53, 54, 0, 10, 55, 3, 56, 99, 30, 7, 12, 12, 70},
     4, 3, 0, false, true, false, true,
     {2, 10}, {2, 2}, 60, 60, 19, {}},
    {"artillery firing indirectly", artilleryAtRange, {RuleExperience, RuleMisfire},
     {7, 0, 29, 3, 30, 4, 10, 32, 33},
     2, 0, 1, false, false, false, false,
     {8, 8}, {2, 10, 10}, 50, 50, 9, {5, 10, 10}},
    {"aircraft against anti-air", aircraftAgainstAntiAir, {RuleExperience, RuleCriticalHits}, {},
     3, 4, 0, false, false, false, true,
     {}, {3}, 60, 120, 21, {}},
    {"ship against submarine", shipAgainstSubmarine, {RuleExperience, RuleCriticalHits}, {},
     1, 0, 0, false, false, false, true,
     {20}, {3}, 50, 50, 8, {}},
    {"infantry against a fortified city", infantryAgainstCity, {RuleExperience, RuleCriticalHits}, {},
     7, 6, 0, false, false, false, true,
     {2, 1}, {3}, 80, 70, 41, {}},
};

class BattleMatchups : public testing::TestWithParam<Matchup> {};

TEST_P(BattleMatchups, OutcomeFollowsThePool)
{
    const Matchup& m = GetParam();
    BattleWorld w;
    const Sides s = m.setUp(w);
    VNQCGame& game = w.game();
    for (int r : m.rules) game.setRule(r, 1);
    w.scriptPool(m.script);
    prepare(game, s);
    const uint32_t historyBefore = game.historyCount();

    const BattleOutcome out = runBattle(game);

    EXPECT_EQ(out.hits[0], m.attackerHits);
    EXPECT_EQ(out.hits[1], m.defenderHits);
    EXPECT_EQ(out.areaHits, m.areaHits);
    EXPECT_EQ(out.misfire, m.misfire);
    EXPECT_EQ(out.critical[0], m.attackerCritical);
    EXPECT_EQ(out.critical[1], m.defenderCritical);
    EXPECT_EQ(out.counterAttacked, m.counter);
    EXPECT_EQ(strengthsOf(game.troop(s.attackerList, s.attacker)), m.attackerAfter);
    EXPECT_EQ(strengthsOf(game.troop(s.defenderList, s.defender)), m.defenderAfter);
    EXPECT_EQ(game.troop(s.attackerList, s.attacker).experience, m.attackerExperience);
    EXPECT_EQ(game.troop(s.defenderList, s.defender).experience, m.defenderExperience);
    EXPECT_EQ(game.randomPool().position(), m.cursorAfter);
    if (s.victim >= 0) {
        EXPECT_EQ(strengthsOf(game.troop(1, s.victim)), m.victimAfter);
        EXPECT_EQ(game.troop(1, s.victim).experience, 0);
    }
    // One battle entry, one more for each area victim.
    EXPECT_EQ(game.historyCount() - historyBefore, 1u + (m.areaHits > 0 ? 1u : 0u));
    EXPECT_TRUE(game.troop(s.attackerList, s.attacker).flags & TroopFought);
    EXPECT_FALSE(game.isBattleInProgress());
}

INSTANTIATE_TEST_SUITE_P(Table, BattleMatchups, testing::ValuesIn(kMatchups),
                         [](const testing::TestParamInfo<Matchup>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
