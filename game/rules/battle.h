// The resolution of one battle on a filled BattlePair: misfire, critical
// hits, the attacker's fire, the area splash, the counter-attack,
// experience, history, mines, the hand-off to the battle display, the
// results written into the troops, destroyed troops removed and treaties
// broken. Every random number comes from the game's pool in one fixed
// order, so a replay that puts the pool's cursor back fights the same
// battle:
//   1. misfire (rule 20, ranged only): 0..N-1, and on a misfire 0..5 for
//      the first direction tried;
//   2. critical hits (rule 22): 0..99 for the attacker, then the defender;
//   3. the attacker's fire: its side roll 0..10, then per shot 0..99 and
//      per hit that is not critical the damage draw;
//   4. area effect: an unused side roll 0..10 of the attacker, then per
//      victim its side roll 0..10 and per shot 0..99;
//   5. the counter-attack as 3, for the defender;
//   6. mines on the target (rule 46): the count that goes off.
//
// Calling order: setBattleAttacker (or setBattleAttackerAt), setBattleDefender
// (or setBattlePosition), chooseWeapons (a slot may be overridden),
// computeOdds, then runBattle / resolveBattle.
#pragma once

#include "game/data/battlepair.h"
#include "game/data/hexoccupancy.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

class VNQCGame;
class VNQCWindowServices;
struct BattleSceneSide;

// Who runs the battle and how it may be shown.
struct BattleContext {
    // The commanding troop; a wiped-out defender that is this troop is left
    // to the command to remove. -1: none.
    int selectedList = -1;
    int selectedIndex = -1;
    // The battle runs on the phase thread: a shown battle is posted to the
    // main window and waited for.
    bool onPhaseThread = false;
    VNQCWindowServices* windows = nullptr;
    // The confirmation dialog asked to see this battle.
    bool displayRequested = false;
    DWORD displayTimeoutMs = 120000;
    // The defending user's answer to "反撃を行いますか？" (counter-attack
    // question, option "SelArms"): false declines; a weapon chosen in the
    // question is put in the pair, and showBattle set when the user asked
    // to watch the battle. None: the defender fires back.
    std::function<bool(BattlePair& pair, bool& showBattle)> askCounterAttack;
    // The battle display on the user-interface thread (modal); none: not shown.
    std::function<void(const BattleSceneSide (&scene)[2])> showModal;
};

struct BattleOutcome {
    int distance = 0;
    int battleLayer = 3;
    bool positionAttack = false;
    bool misfire = false;
    bool critical[2] = {false, false};
    int hits[2] = {0, 0};         // the attacker's include its area hits
    int areaHits = 0;
    bool firstStrike = false;
    bool counterAttacked = false;
    int experienceGain[2] = {0, 0};
    std::vector<HexOccupant> areaVictims;     // hit by the splash, in order
    std::vector<HexOccupant> areaDestroyed;
    bool shown = false;
    bool displayed = false;        // handed to the battle display
    int displayEnd = -1;           // BattleDisplayEnd of a phase-thread display
    int attackedCountry = 255;     // a wiped-out attacker's opponent
    std::uint8_t attackedCountries = 0;  // own or allied victims of a misfire
    bool defenderDestroyed = false;
};

// Resolves the game's pair.
BattleOutcome runBattle(VNQCGame& game, const BattleContext& context = {});
BattleOutcome resolveBattle(VNQCGame& game, BattlePair& pair, const BattleContext& context = {});

// The parts of a battle that draw from the pool, for the odds windows and
// the tests: a side's hit chance after the roll (vary: one draw 0..10).
int rollSideHitChance(VNQCGame& game, const BattlePair& pair, int side, bool vary);
int expectedBattleDamage(VNQCGame& game, const BattlePair& pair, int side, int* outHits = nullptr);
int damagePerHit(VNQCGame& game, const BattlePair& pair, int side);
// Fires side's shots into the other side's members after; answers the hits.
int distributeDamage(VNQCGame& game, BattlePair& pair, int side, bool full);
// The side's members after become the troop's strengths (crediting the
// other side), with its experience, fatigue, a round of ammunition and the
// fought flag.
void writeBackBattleSide(VNQCGame& game, const BattlePair& pair, int side, bool keepExperience = false);

// The start of a round: a facility loses durability and its troops with it.
void damageFacility(VNQCGame& game, int col, int row, int amount);
