// The odds of a fight: hit chances, evasion, jamming and encirclement,
// the expected losses that choose a weapon, and the filling of the game's
// battle pair with its sides, weapons and odds. Nothing here draws a
// random number or changes the game; the odds windows and the battle
// confirmation call computeOdds on a copy of the pair.
//
// A troop is named by its list code (0-8 map lists, 100-107 reserve lists)
// and its index; a target code of BattlePairSide::kPositionTarget names a
// hex.
#pragma once

#include "game/data/battlepair.h"

class VNQCGame;
class VNQCMoveRange;
struct TroopRecord;
struct UnitTypeRecord;

// The side's country for a list code: the list, or list - 100 for a
// reserve list; codes that name no troop answer themselves.
int battleCountryOfCode(int code);

// ---- Odds of one weapon ----

// bonus + level modifier + (100 - evasion) x hit / 100, within 1..99; 0
// when the hit chance is 0.
int finalHitChance(const VNQCGame& game, int hit, int evasion, int bonus, int country);
// Base hit chance of the attacker's slot against a troop or a position;
// col < 0: no hex given (no jamming and ECM applied).
int hitChance(const VNQCGame& game, int list, int index, int targetCode, int targetIndex, int col, int row, int slot);
// The best jamming value of the country's jammers of the layer at the hex.
int jammingValue(const VNQCGame& game, int country, int list, int index, int col, int row, int layer);
// The encircler list's units around the target's hex (rule 21).
int encirclementBonus(const VNQCGame& game, int encirclerList, int excludedList, int excludedIndex, int targetList,
                      int targetIndex, int col, int row);
// Evasion of a troop against the class; col < 0: the unit type's value
// with the level modifier only.
int evasionAt(const VNQCGame& game, int list, int index, int col, int row, int opponentList, int opponentIndex,
              int targetClass);
int experienceHitBonus(const TroopRecord& t);
int experienceEvasionBonus(const TroopRecord& t);

int weaponScore(const VNQCGame& game, int list, int index, int targetCode, int targetIndex, int slot);
int expectedLosses(const VNQCGame& game, int list, int index, int targetCode, int targetIndex, int col, int row,
                   int slot);
int expectedHits(const VNQCGame& game, int list, int index, int targetCode, int targetIndex, int col, int row,
                 int slot);
int weaponDamagePerHit(const VNQCGame& game, int list, int index, int slot);

// The weapon that does the most harm at the distance (-1: measured), or -1.
// targetCol < 0: the target troop's hex. range: a water range already
// built for the attacker's torpedoes, or null. outLosses: the expected
// losses on the 0-10 scale.
struct WeaponChoice {
    int attackerCol = -1, attackerRow = -1;
    int targetCol = -1, targetRow = -1;
    int distance = -1;
    int required = 0;
    int excluded = 0;
    bool guided = false;
    const VNQCMoveRange* range = nullptr;
};
int chooseBestWeapon(VNQCGame& game, int list, int index, int targetCode, int targetIndex, const WeaponChoice& choice,
                     int* outLosses = nullptr);

// ---- Weapon queries ----

int maxLoadedWeaponRange(const VNQCGame& game, int list, int index);
int maxWeaponRangeAgainst(const VNQCGame& game, int list, int index, int targetClass, bool& outDirect);
// Whether a torpedo fired from (fromCol, fromRow) runs along water to
// (col, row) within range.
bool hasTorpedoRun(VNQCGame& game, int country, int fromCol, int fromRow, int col, int row, int range);
bool hasDirectFireWeaponAgainst(const VNQCGame& game, int list, int index, int targetClass);
int maxLoadedBombingRange(const VNQCGame& game, int list, int index, bool afterMoveOnly);

// ---- The pair ----

// Side 0 or 1 from a troop, or (code above 108) a position with the
// packed hex as index. Clears the self-destruct byte.
void fillBattleSide(const VNQCGame& game, BattlePair& pair, int side, int code, int index);
void setBattleAttacker(const VNQCGame& game, BattlePair& pair, int code, int index);
void setBattleDefender(const VNQCGame& game, BattlePair& pair, int code, int index);
void setBattleAttackerAt(const VNQCGame& game, BattlePair& pair, int code, int index, int col, int row, int mode);
void setBattlePosition(BattlePair& pair, int col, int row);
inline bool isPositionTarget(const BattlePair& pair, int side)
{
    return pair.side[side].code == BattlePairSide::kPositionTarget;
}
inline bool hasTroop(const BattlePair& pair, int side)
{
    return pair.side[side].code >= 0 && pair.side[side].code != BattlePairSide::kPositionTarget;
}
// The troop of a side that holds one.
TroopRecord& battleTroop(VNQCGame& game, const BattlePair& pair, int side);
const TroopRecord& battleTroop(const VNQCGame& game, const BattlePair& pair, int side);

void chooseWeapons(VNQCGame& game, BattlePair& pair);
// Hit chances, damage, shots and evasion of both sides for their slots.
void computeOdds(const VNQCGame& game, BattlePair& pair);
// Reloads live members and both member arrays from the troop.
void refreshBattleSide(const VNQCGame& game, BattlePair& pair, int side);
// Live members = the members after that are above 0.
void countSurvivors(BattlePair& pair, int side);
int strengthTenthsOf(const VNQCGame& game, const BattlePair& pair, int side, bool after);
