// One battle resolution between two tanks on the bundled map "strait":
// weapons, odds, fire, counter-attack, experience, history and the
// write-back, against the floor of filling the pair and drawing the same
// count of numbers from the pool.
#include "bench/benchgame.h"
#include "bench/benchwindows.h"
#include "bench/benchtiming.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/rules/battle.h"
#include "game/rules/battleodds.h"
#include "game/ai/commandsearches.h"
#include "game/rules/commandsession.h"
#include "game/rules/weaponrange.h"
#include "game/rules/windowservices.h"

#include <cstdio>
#include <cstring>

namespace {

// Times a battle between two neighbouring ground troops, then the search for attack targets around
// a long-reaching troop. main picks the pair by trial, moves the defender beside the attacker and
// saves both records and both hexes; restore and fill bring that state back before a run, so each
// timed battle meets the same troops and numbers. An untimed battle comes first, because its count
// of draws sets the work of the floor. benchAttackTargets runs last, since it adds enemies that
// nothing removes.
constexpr int kRepetitions = 201;

// The attack-target collection of the troop of country 0 with the longest
// reach at ground units, with 50 enemy ground troops (copies of the enemy
// troop d) on the free hexes around it within that reach; the floor is a
// plain walk over the same rings that lists the units of every hex.
bool benchAttackTargets(VNQCGame& game, int attackerHint, int d)
{
    int shooter = attackerHint;
    int reach = 0;
    for (int i = 0; i < game.troopCount(0); ++i) {
        const TroopRecord& t = game.troop(0, i);
        if (!VNQCGame::isTroopPresent(t) || (t.flags & 0x004A)) continue;
        const int r = maxWeaponRangeAgainst(game, t, 3);
        // The strict comparison keeps the first troop among equals: reaches of 2, 4 and 4 leave
        // the second one as the shooter.
        if (r > reach) {
            reach = r;
            shooter = i;
        }
    }
    if (reach < 1) {
        std::fprintf(stderr, "no troop of country 0 reaches a ground unit\n");
        return false;
    }
    const TroopRecord& s = game.troop(0, shooter);
    const TroopRecord enemy = game.troop(1, d);
    int placed = 0;
    // Rings fill from the nearest outwards. A ring has at most six hexes per step of distance, so
    // a reach of 3 offers up to 6 + 12 + 18 = 36 places and stays short of 50, while a reach of 4
    // offers up to 60 and can meet the cap.
    for (int ring = 1; ring <= reach && placed < 50; ++ring) {
        for (int r = s.row - ring; r <= s.row + ring && placed < 50; ++r)
            for (int c = s.col - ring; c <= s.col + ring && placed < 50; ++c) {
                // The loops cover a square and the distance test cuts the ring out of it: for ring
                // 2 that is 25 hexes, of which at most 12 pass.
                if (!game.isOnMap(c, r) || hexDistance({s.col, s.row}, {c, r}) != ring || game.hasUnitAt(c, r, 3))
                    continue;
                const int i = game.takeTroopSlot(1);
                if (i < 0) break;
                TroopRecord& e = game.troop(1, i);
                e = enemy;
                // The assignment also brought the pattern's own position, so the new one must be
                // written after it; setUnitAt then makes the hex name this troop.
                e.col = static_cast<uint8_t>(c);
                e.row = static_cast<uint8_t>(r);
                game.setUnitAt(c, r, 3, hexSlotValue(1), i);
                ++placed;
            }
    }
    VNQCBenchNoWindows noWindows;
    VNQCCommandSession session(game, noWindows);
    VNQCAttackTargetSearch probe(session, 0, shooter, s.col, s.row, false);
    probe.run();
    std::printf("attack targets: troop %d (type %d) reaching %d hexes, %d enemies placed, %zu targets found\n", shooter,
                s.unitTypeId, reach, placed, probe.targets().size());
    const BenchFigures floor = benchCase("floor: walk the rings and list each hex's units", kRepetitions, [&] {
        std::vector<HexOccupant> units;
        int n = 0;
        for (int r = s.row - reach; r <= s.row + reach; ++r)
            for (int c = s.col - reach; c <= s.col + reach; ++c)
                if (game.isOnMap(c, r) && hexDistance({s.col, s.row}, {c, r}) <= reach) {
                    units.clear();
                    n += game.unitsAt(c, r, units);
                }
        if (n < 0) std::printf("-");
    });
    const BenchFigures collect = benchCase("attack targets: a troop with 50 enemies in range", kRepetitions, [&] {
        VNQCAttackTargetSearch search(session, 0, shooter, s.col, s.row, false);
        search.run();
    });
    benchRatio("attack targets", collect, floor);
    return true;
}

}  // namespace

int main()
{
    std::unique_ptr<VNQCGame> game = startBenchGame("strait.dm3");
    if (!game) return 1;
    game->randomPool().refill();
    game->setRule(RuleExperience, 1);
    game->setRule(RuleCriticalHits, 1);
    game->setRule(RuleFatigue, 1);
    // The first two ground troops that fight each other with a counter-attack
    // when the defender stands beside the attacker.
    int a = -1, d = -1;
    HexPoint n{-1, -1};
    for (int i = 0; i < game->troopCount(0) && d < 0; ++i) {
        const TroopRecord& t = game->troop(0, i);
        const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
        if (!VNQCGame::isTroopPresent(t) || !type || type->layer() != 3) continue;
        // Reset for each attacker, so a hex found for an earlier troop is not taken for this
        // one's. A found pair ends both loops, and n still holds the hex beside attacker a.
        n = {-1, -1};
        for (int dir = 0; dir < 6 && (n.col < 0 || game->hasUnitAt(n.col, n.row, 3)); ++dir)
            hexNeighbour(n, t.col, t.row, dir, game->mapWidth(), game->mapHeight());
        if (n.col < 0) continue;
        for (int j = 0; j < game->troopCount(1) && d < 0; ++j) {
            TroopRecord& o = game->troop(1, j);
            const UnitTypeRecord* other = game->masterData().unitType(o.unitTypeId);
            if (!VNQCGame::isTroopPresent(o) || !other || other->layer() != 3) continue;
            // Only the record is moved for the trial and the hex occupancy stays untouched, so
            // putting this copy back undoes the whole move.
            const TroopRecord kept = o;
            o.col = static_cast<uint8_t>(n.col);
            o.row = static_cast<uint8_t>(n.row);
            BattlePair& pair = game->battlePair();
            setBattleAttacker(*game, pair, 0, i);
            setBattleDefender(*game, pair, 1, j);
            chooseWeapons(*game, pair);
            o = kept;
            if (pair.side[0].weaponSlot >= 0 && pair.side[1].weaponSlot >= 0) {
                a = i;
                d = j;
            }
        }
    }
    if (a < 0 || d < 0) {
        std::fprintf(stderr, "no two ground troops that fight each other\n");
        return 1;
    }
    TroopRecord& attacker = game->troop(0, a);
    TroopRecord& defender = game->troop(1, d);
    // The old hex is cleared while the record still holds its position; once that is overwritten,
    // the hex would go on naming a troop that has left.
    game->setUnitAt(defender.col, defender.row, 3, 0, 0);
    defender.col = static_cast<uint8_t>(n.col);
    defender.row = static_cast<uint8_t>(n.row);
    game->setUnitAt(n.col, n.row, 3, hexSlotValue(1), d);

    const TroopRecord savedAttacker = attacker;
    const TroopRecord savedDefender = defender;
    const HexOccupancy savedA = game->hexOccupancy(attacker.col, attacker.row);
    const HexOccupancy savedD = game->hexOccupancy(n.col, n.row);
    const auto restore = [&] {
        game->troop(0, a) = savedAttacker;
        game->troop(1, d) = savedDefender;
        game->hexOccupancy(savedAttacker.col, savedAttacker.row) = savedA;
        game->hexOccupancy(n.col, n.row) = savedD;
        // Back to the start of the pool, so each battle draws the same numbers and position()
        // afterwards is the count drawn.
        game->randomPool().setCursor(0, 0);
    };
    const auto fill = [&] {
        BattlePair& pair = game->battlePair();
        setBattleAttacker(*game, pair, 0, a);
        setBattleDefender(*game, pair, 1, d);
    };

    // The order matters: records back first, then the pair filled from them, weapons before odds,
    // and odds before the battle.
    restore();
    fill();
    chooseWeapons(*game, game->battlePair());
    computeOdds(*game, game->battlePair());
    const BattleOutcome sample = runBattle(*game);
    const int draws = game->randomPool().position();
    std::printf("sample battle: %d draws, hits %d / %d, counter %d\n", draws, sample.hits[0], sample.hits[1],
                sample.counterAttacked ? 1 : 0);

    // The floor repeats the battle's restore and fill, so both sides of the ratio carry that cost.
    // Of 201 sorted times the median is the one at index 100.
    const BenchFigures floor = benchCase("floor: fill the pair and draw as many numbers", kRepetitions, [&] {
        restore();
        fill();
        for (int i = 0; i < draws; ++i) game->randomInt(0, 99);
    });
    const BenchFigures battle = benchCase("one battle: weapons, odds and resolution", kRepetitions, [&] {
        restore();
        fill();
        chooseWeapons(*game, game->battlePair());
        computeOdds(*game, game->battlePair());
        runBattle(*game);
    });
    benchRatio("one battle", battle, floor);
    const BenchFigures odds = benchCase("odds on a copy of the pair", kRepetitions, [&] {
        BattlePair copy = game->battlePair();
        computeOdds(*game, copy);
    });
    benchRatio("odds on a copy", odds, floor);
    // The last timed battle left its results in the records; benchAttackTargets copies the
    // defender for each enemy it places, so it has to be as it was.
    restore();
    return benchAttackTargets(*game, a, d) ? 0 : 1;
}
