/*
 * Works out how likely one troop is to hit another, how many losses to expect and which weapon to
 * use, and stores the results in the two sides of a BattlePair. A hit chance starts from the
 * weapon's rate, is cut by electronic countermeasures in hitChance and then by the target's
 * evasion in finalHitChance; evasionAt in turn counts terrain, encirclement and experience.
 * chooseBestWeapon ranks the loaded slots with these same functions. For a pair the order matters:
 * filling a side wipes it, chooseWeapons reads the filled positions, and computeOdds reads the
 * chosen slots.
 */
#include "game/rules/battleodds.h"

#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/rules/moverange.h"

#include <algorithm>
#include <cstring>

namespace {

// Upper limit of a chance or an evasion in percent. hitChance and evasionAt may answer more, so
// their callers cap the result before using it in a formula.
constexpr int kMaxChance = 99;
// Class assumed for a target that is a map position or whose unit type is not found.
constexpr int kPositionClass = TargetHardArmour;
constexpr int kTorpedoMovement = 17;
// Guards the troop lookups: a position target or a negative code has no record behind it, so the
// helpers below test the code before calling game.troop.
bool isTroopCode(int code)
{
    return code >= 0 && code != BattlePairSide::kPositionTarget && code < 108;
}

const UnitTypeRecord* typeOf(const VNQCGame& game, const TroopRecord& t)
{
    return game.masterData().unitType(t.unitTypeId);
}

int targetClassOf(const VNQCGame& game, int targetCode, int targetIndex)
{
    if (!isTroopCode(targetCode)) return kPositionClass;
    const UnitTypeRecord* type = typeOf(game, game.troop(targetCode, targetIndex));
    return type ? type->targetClass() : kPositionClass;
}

// Answers 0 for a position or an unknown type; callers that divide by it have to check first.
int perMemberDurability(const VNQCGame& game, int code, int index)
{
    if (!isTroopCode(code)) return 0;
    const UnitTypeRecord* type = typeOf(game, game.troop(code, index));
    return type ? type->durability : 0;
}

// The evasion of a troop target against the attacker, as the odds count it.
int targetEvasion(const VNQCGame& game, int list, int index, int targetCode, int targetIndex)
{
    if (!isTroopCode(targetCode)) return 0;
    const TroopRecord& attacker = game.troop(list, index);
    const TroopRecord& target = game.troop(targetCode, targetIndex);
    const UnitTypeRecord* type = typeOf(game, attacker);
    // The evasion table is indexed by the attacker's armour class, whereas the hit rate in
    // hitChance is indexed by the target's target class.
    const int cls = type ? type->armourClass() : kPositionClass;
    return std::min(evasionAt(game, targetCode, targetIndex, target.col, target.row, list, index, cls), kMaxChance);
}

// Reuses a movement range the caller has already computed, when there is one; otherwise
// hasTorpedoRun computes a new one for this single question. A negative cost counts as unreachable
// in both cases.
bool hasWaterPath(VNQCGame& game, const TroopRecord& attacker, int country, int col, int row, int range,
                  const VNQCMoveRange* given)
{
    if (given) {
        const int cost = given->costAt(col, row, range);
        return cost >= 0 && cost <= range;
    }
    return hasTorpedoRun(game, country, attacker.col, attacker.row, col, row, range);
}

}  // namespace

// Treats the torpedo as a unit moving over the sea layer with the weapon's range as its movement
// points, so land in between can block a target that is near enough by plain hex distance. The
// settings must be made before compute, which costAt depends on.
bool hasTorpedoRun(VNQCGame& game, int country, int fromCol, int fromRow, int col, int row, int range)
{
    VNQCMoveRange water =
        VNQCMoveRange::fromPosition(game, country, fromCol, fromRow, kTorpedoMovement, kSeaLayer);
    water.setMode(1);
    water.setMarkUnits(false);
    water.setMovementPoints(range);
    water.compute();
    const int cost = water.costAt(col, row, range);
    return cost >= 0 && cost <= range;
}

// Lists 100 to 107 belong to countries 0 to 7, so 103 gives 3; other codes are passed through
// unchanged, the position code included.
int battleCountryOfCode(int code)
{
    if (code >= 100 && code < 108) return code - 100;
    return code;
}

// Scales the hit chance by what evasion leaves, then adds the bonus and the country's level
// modifier unscaled. Hit 60 against evasion 20 with bonus 10 and modifier 0 gives 80 * 60 / 100 =
// 48, plus 10 = 58. A hit of 0 means the weapon cannot hit and stays 0 whatever the bonus; a sum
// of exactly 0 becomes 1, and 100 or more becomes 99.
int finalHitChance(const VNQCGame& game, int hit, int evasion, int bonus, int country)
{
    if (hit == 0) return 0;
    const int chance = bonus + game.levelHitModifier(country) + (100 - evasion) * hit / 100;
    if (chance >= 100) return kMaxChance;
    return chance == 0 ? 1 : chance;
}

// Strength of the jamming that covers (col, row) from the given country's own troops. The
// strongest jammer counts alone; jammers do not add up.
int jammingValue(const VNQCGame& game, int country, int list, int index, int col, int row, int layer)
{
    if (country < 0 || country >= kCountryCount) return 0;
    const TroopRecord& target = game.troop(list, index);
    const UnitTypeRecord* targetType = typeOf(game, target);
    const VNQCEcmLayers* ecm = game.ecmLayers();
    const bool inArea = ecm && game.isOnMap(col, row) && ecm->isInArea(country, col, row);
    // Without the country's countermeasure area over the hex, only a target whose own type has a
    // rank goes on to the search.
    if (!inArea && !(targetType && targetType->hasEcmRank())) return 0;
    int best = 0;
    for (int i = 0; i < game.troopCount(country); ++i) {
        const TroopRecord& t = game.troop(country, i);
        // A troop that is carried, inside a facility or still in production does not jam.
        if (!VNQCGame::isTroopPresent(t) || (t.flags & (TroopCarried | TroopInFacility | TroopInProduction))) continue;
        const UnitTypeRecord* type = typeOf(game, t);
        if (!type || type->layer() != layer || type->ecmRank == 0) continue;
        const int d = hexDistance({t.col, t.row}, {col, row});
        // The effect falls by 10 for each hex and ends beyond the rank: rank 3 gives 40 on its own
        // hex, 30 at distance 1, 10 at distance 3 and nothing at 4.
        if (type->ecmRank >= d) best = std::max(best, (type->ecmRank - d + 1) * 10);
    }
    return best;
}

// Chance before evasion, in percent and not capped. A result of 0 means the slot cannot hit this
// target at all, and the later steps rely on that. A negative col leaves countermeasures out, as
// weaponScore does on purpose; range and ammunition are not tested here.
int hitChance(const VNQCGame& game, int list, int index, int targetCode, int targetIndex, int col, int row, int slot)
{
    if (slot < 0 || slot >= weaponSlotCount) return 0;
    const TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = typeOf(game, t);
    if (!type || !game.canFight(t) || !type->slotArmament(game.masterData(), slot)) return 0;
    const int cls = targetClassOf(game, targetCode, targetIndex);
    int base = game.hitRateAt(t, slot, cls, game.dayNightState());
    if (base == 0) return 0;
    if (col >= 0 && isTroopCode(targetCode) && (type->weaponFlags(game.masterData(), slot) & ArmamentEcmAffected)) {
        const TroopRecord& target = game.troop(targetCode, targetIndex);
        const UnitTypeRecord* targetType = typeOf(game, target);
        const int ecmEvasion = targetType ? targetType->packs[target.pack % armamentPackCount].ecmEvasion : 0;
        const int jam = jammingValue(game, battleCountryOfCode(targetCode), targetCode, targetIndex, col, row,
                                     targetType ? targetType->layer() : 0);
        // The target's own countermeasures reduce the rate first, then the jamming around it: base
        // 60 with ecmEvasion 20 and jam 30 gives 48, then 70 * 48 / 100 = 33.
        base = (100 - jam) * ((100 - ecmEvasion) * base / 100) / 100;
        // Countermeasures never bring a usable weapon down to 0, since finalHitChance would then
        // read it as unable to hit.
        if (base <= 0) base = 1;
    }
    return base;
}

// Sums the threat of the encircler's troops on the six neighbouring hexes and answers a fifth of
// it, at least 1 when there is any. The excluded troop is the one fighting the battle, which must
// not count as its own support. A neighbour adding 50 and another adding 20 make 70, so the bonus
// is 14.
int encirclementBonus(const VNQCGame& game, int encirclerList, int excludedList, int excludedIndex, int targetList,
                      int targetIndex, int col, int row)
{
    if (!game.rule(RuleEncirclement) || !isTroopCode(targetList)) return 0;
    int sum = 0;
    std::vector<HexOccupant> units;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, col, row, d, game.mapWidth(), game.mapHeight());
        // A negative column marks a neighbour outside the map.
        if (n.col < 0) continue;
        units.clear();
        game.unitsAt(n.col, n.row, units);
        for (const HexOccupant& u : units) {
            if (u.list != encirclerList || (u.list == excludedList && u.index == excludedIndex)) continue;
            const TroopRecord& t = game.troop(u.list, u.index);
            const UnitTypeRecord* type = typeOf(game, t);
            if (!type) continue;
            int best = 0;
            // Takes hitChance and not a chance after evasion: evasionAt calls this function, so
            // using evasion here would recurse without end. Each loaded slot counts, with no test
            // of its range or its direct or indirect flag.
            for (int s = 0; s < weaponSlotCount; ++s)
                if (t.ammunition[s] > 0)
                    best = std::max(best, std::min(hitChance(game, u.list, u.index, targetList, targetIndex, col, row, s),
                                                   kMaxChance));
            // A weakened troop threatens less: a best chance of 40 at 5 tenths of strength adds
            // 20.
            sum += best * t.strengthTenths(*type) / 10;
        }
    }
    if (sum <= 0) return 0;
    return std::max(sum / 5, 1);
}

// Percentage points that finalHitChance adds after evasion has been applied, so evasion does not
// reduce them; level 2 gives 10.
int experienceHitBonus(const TroopRecord& t)
{
    return experienceLevelOf(t) * 5;
}

// Added by evasionAt after terrain and encirclement, so neither changes it; level 2 gives 6.
int experienceEvasionBonus(const TroopRecord& t)
{
    return experienceLevelOf(t) * 3;
}

// Evasion of troop (list, index) as if it stood at (col, row), against an opponent of class
// targetClass. The opponent's list supplies the encirclers and the opponent itself is left out of
// them. The result is not capped at 99. A position off the map skips terrain and encirclement.
int evasionAt(const VNQCGame& game, int list, int index, int col, int row, int opponentList, int opponentIndex,
              int targetClass)
{
    const TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = typeOf(game, t);
    if (!type) return 0;
    const int cls = std::clamp(targetClass, 0, 6);
    const int e = type->evasion[cls] + game.levelEvasionModifier(battleCountryOfCode(list));
    int h = e;
    if (col >= 0 && game.isOnMap(col, row)) {
        const int terrain = game.effectiveTerrain(col, row).evasion[type->movementType % 26];
        const int c = encirclementBonus(game, opponentList, opponentList, opponentIndex, list, index, col, row);
        // Terrain changes the base by a percentage, then encirclement takes its share: e 20,
        // terrain 50 and c 14 give 20 + 10 = 30, then 86 * 30 / 100 = 25. With 6 for experience
        // the result is 31.
        h = (100 - c) * (e + e * terrain / 100) / 100;
    }
    const int result = h + experienceEvasionBonus(t);
    // A troop with some base evasion keeps at least 1, even when encirclement or bad terrain uses
    // it up.
    if (result <= 0) return e != 0 ? 1 : 0;
    return result;
}

// Rough ranking value: attacks times power times capped hit chance. The position -1 switches
// countermeasures off, and evasion is not counted either. chooseBestWeapon falls back on it when
// no slot promises losses.
int weaponScore(const VNQCGame& game, int list, int index, int targetCode, int targetIndex, int slot)
{
    const TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = typeOf(game, t);
    if (!type) return 0;
    const int hit = std::min(hitChance(game, list, index, targetCode, targetIndex, -1, -1, slot), kMaxChance);
    return type->weaponAttacks(slot) * type->weaponPower(game.masterData(), slot) * hit;
}

int expectedHits(const VNQCGame& game, int list, int index, int targetCode, int targetIndex, int col, int row, int slot)
{
    const TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = typeOf(game, t);
    if (!type) return 0;
    int g = std::min(hitChance(game, list, index, targetCode, targetIndex, col, row, slot), kMaxChance);
    if (g < 1) g = 0;
    const int f = finalHitChance(game, g, targetEvasion(game, list, index, targetCode, targetIndex),
                                 experienceHitBonus(t), battleCountryOfCode(list));
    // Rounded down, so a small troop can expect 0 hits: 2 attacks by 8 members at 58 percent give
    // 928 / 100 = 9.
    return type->weaponAttacks(slot) * t.memberCount() * f / 100;
}

// Expected damage in durability points, not in members; chooseBestWeapon divides it by the
// durability to get members.
int expectedLosses(const VNQCGame& game, int list, int index, int targetCode, int targetIndex, int col, int row,
                   int slot)
{
    const TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = typeOf(game, t);
    if (!type) return 0;
    int g = std::min(hitChance(game, list, index, targetCode, targetIndex, col, row, slot), kMaxChance);
    if (g < 1) g = 0;
    const int power = type->weaponPower(game.masterData(), slot);
    // A hit is counted as three quarters of the power, at least 1 unless the power is 0; power 10
    // gives 7.
    int l = power == 0 ? 0 : std::max(1, power * 3 / 4);
    const int durability = perMemberDurability(game, targetCode, targetIndex);
    // One hit cannot cost more than one member, so damage beyond its durability is lost: 7 against
    // durability 5 counts 5. A target type of durability 0 therefore yields no losses.
    if (isTroopCode(targetCode)) l = std::min(l, durability);
    const int f = finalHitChance(game, g, targetEvasion(game, list, index, targetCode, targetIndex),
                                 experienceHitBonus(t), battleCountryOfCode(list));
    // The inner parentheses round the hits down before the damage multiplies them: 9 hits of 5
    // give 45.
    return l * (f * type->weaponAttacks(slot) * t.memberCount() / 100);
}

// Adds 1 before dividing, so it can differ from the estimate in expectedLosses: power 5 gives 16 /
// 4 = 4 here and 3 there.
int weaponDamagePerHit(const VNQCGame& game, int list, int index, int slot)
{
    const UnitTypeRecord* type = typeOf(game, game.troop(list, index));
    return type ? (type->weaponPower(game.masterData(), slot) * 3 + 1) / 4 : 0;
}

// Keeps two winners in one pass: the slot with the best expected losses, against troops only, and
// the slot with the best weaponScore. The first is preferred; -1 means that no slot passed the
// filters with a chance to hit. outLosses may be null and is set to 0 at once, so an early return
// leaves it defined.
int chooseBestWeapon(VNQCGame& game, int list, int index, int targetCode, int targetIndex, const WeaponChoice& choice,
                     int* outLosses)
{
    if (outLosses) *outLosses = 0;
    const TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = typeOf(game, t);
    if (!type || !game.canFight(t)) return -1;
    const VNQCMasterData& data = game.masterData();
    const bool troopTarget = isTroopCode(targetCode);
    int targetCol = choice.targetCol, targetRow = choice.targetRow;
    // A missing target position is taken from the target's record. A map position has no such
    // record, so its caller has to give the column and row.
    if (targetCol < 0 && troopTarget) {
        targetCol = game.troop(targetCode, targetIndex).col;
        targetRow = game.troop(targetCode, targetIndex).row;
    }
    const int attackerCol = choice.attackerCol >= 0 ? choice.attackerCol : t.col;
    // Tests the column, not the row, so that both coordinates come from the same source.
    const int attackerRow = choice.attackerCol >= 0 ? choice.attackerRow : t.row;
    const int distance =
        choice.distance >= 0 ? choice.distance : hexDistance({attackerCol, attackerRow}, {targetCol, targetRow});
    const int cls = targetClassOf(game, targetCode, targetIndex);
    const bool night = game.dayNightState();
    const TroopRecord* target = troopTarget ? &game.troop(targetCode, targetIndex) : nullptr;
    const int durability = perMemberDurability(game, targetCode, targetIndex);
    const int targetMembers = target ? target->memberCount() : 0;

    int lossSlot = -1, bestK = 0, bestW = 0;
    int scoreSlot = -1, bestScore = 0;
    for (int s = 0; s < weaponSlotCount; ++s) {
        if (!type->slotArmament(data, s) || t.ammunition[s] == 0) continue;
        if (type->weaponRange(data, s) < distance) continue;
        // The slot must match the request exactly: a guided request skips ordinary weapons and an
        // ordinary request skips guided ones.
        if (type->isGuidedMissileWeapon(data, s) != choice.guided) continue;
        const int flags = type->weaponFlags(data, s);
        // All required flags must be present, and a single excluded flag rules the slot out.
        if ((flags & choice.required) != choice.required || (flags & choice.excluded)) continue;
        // Distance 0 or 1 needs a direct-fire weapon, anything farther an indirect one.
        if (!(flags & (distance <= 1 ? ArmamentDirect : ArmamentIndirect))) continue;
        // Comes after the cheap filters because it may compute a whole movement range for the
        // slot.
        if (type->weaponKind(data, s) == WeaponTorpedo && targetCol >= 0 &&
            !hasWaterPath(game, t, battleCountryOfCode(list), targetCol, targetRow, type->weaponRange(data, s),
                          choice.range))
            continue;
        if (troopTarget) {
            const int w = expectedLosses(game, list, index, targetCode, targetIndex, targetCol, targetRow, s);
            if (w > 0) {
                // Members expected to fall, never more than the target has: 45 points at
                // durability 5 are 9 members, cut to 6 against a troop of 6. Without the cut,
                // overkill would win over a cheaper weapon that does the job.
                const int k = std::min(durability > 0 ? w / durability : targetMembers, targetMembers);
                bool better = lossSlot < 0 || k > bestK;
                if (!better && k == bestK) {
                    // Ties are settled in steps. When both slots wipe the target out, the cheaper
                    // supply price wins; otherwise the larger damage, then the better hit rate.
                    // lossSlot is valid here because the first candidate is accepted without a
                    // comparison.
                    if (k == targetMembers)
                        better = type->weaponSupplyPrice(data, s) < type->weaponSupplyPrice(data, lossSlot);
                    else if (w != bestW)
                        better = w > bestW;
                    else
                        better = type->weaponHitRate(data, s, cls) > game.hitRateAt(t, lossSlot, cls, night);
                }
                if (better) {
                    lossSlot = s;
                    bestK = k;
                    bestW = w;
                }
            }
        }
        const int score = weaponScore(game, list, index, targetCode, targetIndex, s);
        // The strict comparison keeps the lower slot on a tie and never picks a weapon whose score
        // is 0.
        if (score > bestScore) {
            bestScore = score;
            scoreSlot = s;
        }
    }
    // Turns the damage into tenths of the target's full formation, at least 1. Damage 45 against 6
    // members of durability 5 is cut to their 30 points; in a formation of 10 the scale is 50, so
    // 300 / 50 = 6. When only the score found a slot, outLosses stays 0.
    if (outLosses && target && bestW > 0) {
        const UnitTypeRecord* targetType = typeOf(game, *target);
        const int scale = targetType ? std::max(durability * target->formationSize(*targetType), 1) : 1;
        *outLosses = std::max(std::min(bestW, target->totalStrength()) * 10 / scale, 1);
    }
    return lossSlot >= 0 ? lossSlot : scoreSlot;
}

// ---- Weapon queries ----

int maxLoadedWeaponRange(const VNQCGame& game, int list, int index)
{
    const TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = typeOf(game, t);
    if (!type || !game.canFight(t)) return 0;
    int best = 0;
    // Guided missiles count here, unlike in the queries built on bestLoadedUnguidedWeapon.
    for (int s = 0; s < weaponSlotCount; ++s)
        if (type->hasWeapon(s) && t.ammunition[s] > 0) best = std::max(best, type->weaponRange(game.masterData(), s));
    return best;
}

namespace {

// The best of value over the loaded weapons of a troop that can fight,
// guided missiles aside; value answers 0 for a weapon that does not count.
template <typename Value>
int bestLoadedUnguidedWeapon(const VNQCGame& game, int list, int index, Value value)
{
    const TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = typeOf(game, t);
    if (!type || !game.canFight(t)) return 0;
    const VNQCMasterData& data = game.masterData();
    int best = 0;
    for (int s = 0; s < weaponSlotCount; ++s) {
        if (!type->hasWeapon(s) || t.ammunition[s] == 0 || type->isGuidedMissileWeapon(data, s)) continue;
        best = std::max(best, value(*type, data, s));
    }
    return best;
}

}  // namespace

int maxWeaponRangeAgainst(const VNQCGame& game, int list, int index, int targetClass, bool& outDirect)
{
    // Cleared first, because the lambda is not run at all for a troop that cannot fight or has
    // nothing loaded.
    outDirect = false;
    return bestLoadedUnguidedWeapon(game, list, index, [&](const UnitTypeRecord& type, const VNQCMasterData& data, int s) {
        if (type.weaponHitRate(data, s, targetClass) <= 0) return 0;
        // Set by any counted weapon with direct fire, not necessarily the one whose range is
        // returned.
        if (type.weaponFlags(data, s) & ArmamentDirect) outDirect = true;
        return type.weaponRange(data, s);
    });
}

// Includes guided missiles, so it can answer true where maxWeaponRangeAgainst leaves outDirect
// false.
bool hasDirectFireWeaponAgainst(const VNQCGame& game, int list, int index, int targetClass)
{
    const TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = typeOf(game, t);
    if (!type || !game.canFight(t)) return false;
    const VNQCMasterData& data = game.masterData();
    for (int s = 0; s < weaponSlotCount; ++s)
        if (type->hasWeapon(s) && t.ammunition[s] > 0 && type->weaponHitRate(data, s, targetClass) > 0 &&
            (type->weaponFlags(data, s) & ArmamentDirect))
            return true;
    return false;
}

// 0 when no loaded bombing weapon qualifies. With afterMoveOnly, only weapons that may still fire
// after a move count.
int maxLoadedBombingRange(const VNQCGame& game, int list, int index, bool afterMoveOnly)
{
    return bestLoadedUnguidedWeapon(game, list, index, [&](const UnitTypeRecord& type, const VNQCMasterData& data, int s) {
        if (type.weaponBombing(data, s) <= 0) return 0;
        if (afterMoveOnly && !(type.weaponFlags(data, s) & ArmamentAfterMove)) return 0;
        return type.weaponRange(data, s);
    });
}

// ---- The pair ----

void fillBattleSide(const VNQCGame& game, BattlePair& pair, int side, int code, int index)
{
    BattlePairSide& s = pair.side[side];
    // Resets the whole side, its weapon slot, attack mode and odds included, so anything set by
    // hand has to follow this call.
    s = BattlePairSide{};
    pair.selfDestruct = 0;
    s.code = static_cast<int16_t>(code);
    s.index = static_cast<int16_t>(index);
    // For a position the index carries the hex, column in the low byte and row in the next: 3077
    // is 12 * 256 + 5, column 5, row 12. setBattlePosition packs it the same way.
    if (code > 108) {
        s.country = static_cast<int16_t>(code);
        s.col = index & 0xFF;
        s.row = (index >> 8) & 0xFF;
        return;
    }
    // A negative code leaves the side empty, with its default values.
    if (code < 0) return;
    const TroopRecord& t = game.troop(code, index);
    s.country = static_cast<int16_t>(battleCountryOfCode(code));
    s.unitType = t.unitTypeId;
    s.col = t.col;
    s.row = t.row;
    s.firingMembers = static_cast<int16_t>(t.memberCount());
    // Before and after start out equal; the difference that builds up between them is the side's
    // losses.
    for (int k = 0; k < 10; ++k) s.membersBefore[k] = s.membersAfter[k] = t.strengths[k];
    s.experienceBefore = s.experienceAfter = static_cast<int16_t>(t.experience);
}

void setBattleAttacker(const VNQCGame& game, BattlePair& pair, int code, int index)
{
    fillBattleSide(game, pair, 0, code, index);
}

void setBattleDefender(const VNQCGame& game, BattlePair& pair, int code, int index)
{
    fillBattleSide(game, pair, 1, code, index);
}

// Lets a troop attack from a hex other than the one in its record, which is not changed. The
// position is written after the fill, which would overwrite it, and the odds then read it from the
// pair. Mode 1 makes chooseWeapons ask for weapons that may fire after a move.
void setBattleAttackerAt(const VNQCGame& game, BattlePair& pair, int code, int index, int col, int row, int mode)
{
    fillBattleSide(game, pair, 0, code, index);
    pair.side[0].col = col;
    pair.side[0].row = row;
    pair.side[0].attackMode = static_cast<uint8_t>(mode);
}

void setBattlePosition(BattlePair& pair, int col, int row)
{
    BattlePairSide& s = pair.side[1];
    s = BattlePairSide{};
    s.code = s.country = BattlePairSide::kPositionTarget;
    s.index = static_cast<int16_t>((col & 0xFF) | (row & 0xFF) << 8);
    s.col = col;
    s.row = row;
}

// Looks the record up without a check, so the side must hold a troop; callers test hasTroop first.
TroopRecord& battleTroop(VNQCGame& game, const BattlePair& pair, int side)
{
    return game.troop(pair.side[side].code, pair.side[side].index);
}

const TroopRecord& battleTroop(const VNQCGame& game, const BattlePair& pair, int side)
{
    return game.troop(pair.side[side].code, pair.side[side].index);
}

// Overwrites both slots, so a slot chosen by hand must be set afterwards and followed by
// computeOdds.
void chooseWeapons(VNQCGame& game, BattlePair& pair)
{
    BattlePairSide& a = pair.side[0];
    BattlePairSide& d = pair.side[1];
    a.weaponSlot = d.weaponSlot = -1;
    if (!hasTroop(pair, 0)) return;
    const VNQCMasterData& data = game.masterData();
    // An attacker from the lists at 100 and above takes its first slot of a missile or warhead
    // kind; range, ammunition and expected losses play no part.
    if (a.code >= 100) {
        const TroopRecord& t = battleTroop(game, pair, 0);
        const UnitTypeRecord* type = typeOf(game, t);
        for (int s = 0; type && s < weaponSlotCount; ++s) {
            const int kind = type->slotArmament(data, s) ? type->weaponKind(data, s) : WeaponNone;
            if (kind == WeaponMissile || kind == WeaponCruiseMissile || kind == WeaponBallisticMissile ||
                kind == WeaponWarhead) {
                a.weaponSlot = static_cast<int16_t>(s);
                break;
            }
        }
    } else {
        WeaponChoice c;
        c.attackerCol = a.col;
        c.attackerRow = a.row;
        c.targetCol = d.col;
        c.targetRow = d.row;
        c.required = a.attackMode == 1 ? ArmamentOnAttack | ArmamentAfterMove : ArmamentOnAttack;
        a.weaponSlot = static_cast<int16_t>(chooseBestWeapon(game, a.code, a.index, d.code, d.index, c));
    }
    // A defender that cannot see the attacker at its firing position keeps slot -1, and fillFire
    // then gives it no shots.
    if (hasTroop(pair, 1) && game.canCountrySeeTroopAt(d.country, a.code, a.index, a.col, a.row)) {
        WeaponChoice c;
        c.attackerCol = d.col;
        c.attackerRow = d.row;
        c.targetCol = a.col;
        c.targetRow = a.row;
        c.required = ArmamentOnDefence;
        d.weaponSlot = static_cast<int16_t>(chooseBestWeapon(game, d.code, d.index, a.code, a.index, c));
    }
}

namespace {

// Lists the separate terms behind a side's odds. hitChance and evasionAt work them out on their
// own, so a new term in those formulas has to be added here as well.
void fillBreakdown(const VNQCGame& game, BattlePair& pair, int side, int opponentClass, int opponentCode,
                   int opponentIndex)
{
    BattlePairSide& s = pair.side[side];
    const TroopRecord& t = battleTroop(game, pair, side);
    const UnitTypeRecord* type = typeOf(game, t);
    std::fill(std::begin(s.oddsBreakdown), std::end(s.oddsBreakdown), 0);
    if (!type) return;
    const int cls = std::clamp(opponentClass, 0, 6);
    if (s.weaponSlot >= 0) s.oddsBreakdown[0] = game.hitRateAt(t, s.weaponSlot, cls, game.dayNightState());
    s.oddsBreakdown[1] = experienceHitBonus(t);
    s.oddsBreakdown[2] = type->evasion[cls] + game.levelEvasionModifier(s.country);
    s.oddsBreakdown[3] = experienceEvasionBonus(t);
    // Entries 4 to 7 concern being fired at by a troop and stay 0 when the opponent is a position.
    if (!isTroopCode(opponentCode)) return;
    s.oddsBreakdown[4] = type->packs[t.pack % armamentPackCount].ecmEvasion;
    if (game.isOnMap(s.col, s.row)) s.oddsBreakdown[5] = game.effectiveTerrain(s.col, s.row).evasion[type->movementType % 26];
    s.oddsBreakdown[6] = jammingValue(game, s.country, s.code, s.index, s.col, s.row, type->layer());
    s.oddsBreakdown[7] = encirclementBonus(game, opponentCode, opponentCode, opponentIndex, s.code, s.index, s.col, s.row);
}

void fillFire(const VNQCGame& game, BattlePair& pair, int side)
{
    BattlePairSide& s = pair.side[side];
    const BattlePairSide& o = pair.side[1 - side];
    // Cleared before the checks, so a side without a troop or weapon shows no fire left over from
    // an earlier choice.
    s.rawHitChance = s.hitChance = s.experienceHitBonus = s.damage = s.shots = 0;
    if (!hasTroop(pair, side) || s.weaponSlot < 0) return;
    const TroopRecord& t = battleTroop(game, pair, side);
    const UnitTypeRecord* type = typeOf(game, t);
    if (!type) return;
    // Uses the opponent's position in the pair, so jamming is judged where the battle takes place.
    // Evasion is not yet taken off; computeOdds stores it separately.
    const int raw = hitChance(game, s.code, s.index, o.code, o.index, o.col, o.row, s.weaponSlot);
    s.rawHitChance = static_cast<int16_t>(raw);
    s.hitChance = static_cast<int16_t>(std::min(raw, kMaxChance));
    s.experienceHitBonus = static_cast<int16_t>(experienceHitBonus(t));
    s.damage = static_cast<int16_t>(type->weaponPower(game.masterData(), s.weaponSlot));
    s.shots = static_cast<int16_t>(type->weaponAttacks(s.weaponSlot));
}

int armourClassOfSide(const VNQCGame& game, const BattlePair& pair, int side)
{
    if (!hasTroop(pair, side)) return kPositionClass;
    const UnitTypeRecord* type = typeOf(game, battleTroop(game, pair, side));
    return type ? type->armourClass() : kPositionClass;
}

}  // namespace

// Can be run again after a slot or position in the pair changes, since each odds value is reset or
// recomputed. Each side's evasion is taken against the other's armour class, with a position
// counting as kPositionClass. The raw values are kept beside those capped at 99.
void computeOdds(const VNQCGame& game, BattlePair& pair)
{
    BattlePairSide& a = pair.side[0];
    BattlePairSide& d = pair.side[1];
    if (hasTroop(pair, 0)) fillBreakdown(game, pair, 0, armourClassOfSide(game, pair, 1), d.code, d.index);
    if (hasTroop(pair, 1)) fillBreakdown(game, pair, 1, armourClassOfSide(game, pair, 0), a.code, a.index);
    fillFire(game, pair, 0);
    fillFire(game, pair, 1);
    a.rawEvasion = a.evasion = d.rawEvasion = d.evasion = 0;
    if (hasTroop(pair, 0)) {
        const int e = evasionAt(game, a.code, a.index, a.col, a.row, d.code, d.index, armourClassOfSide(game, pair, 1));
        a.rawEvasion = static_cast<int16_t>(e);
        a.evasion = static_cast<int16_t>(std::min(e, kMaxChance));
    }
    if (hasTroop(pair, 1)) {
        const int e = evasionAt(game, d.code, d.index, d.col, d.row, a.code, a.index, armourClassOfSide(game, pair, 0));
        d.rawEvasion = static_cast<int16_t>(e);
        d.evasion = static_cast<int16_t>(std::min(e, kMaxChance));
    }
}

// Reloads the strengths after the troop's record has changed, and leaves position, weapon, odds
// and experience in the pair as they are. Losses noted in membersAfter are overwritten.
void refreshBattleSide(const VNQCGame& game, BattlePair& pair, int side)
{
    if (!hasTroop(pair, side)) return;
    BattlePairSide& s = pair.side[side];
    const TroopRecord& t = battleTroop(game, pair, side);
    s.firingMembers = static_cast<int16_t>(t.memberCount());
    for (int k = 0; k < 10; ++k) s.membersBefore[k] = s.membersAfter[k] = t.strengths[k];
}

// Makes the losses in membersAfter count for the side's later fire, for example before a
// counter-attack.
void countSurvivors(BattlePair& pair, int side)
{
    pair.side[side].firingMembers = static_cast<int16_t>(pair.side[side].liveAfter());
}

int strengthTenthsOf(const VNQCGame& game, const BattlePair& pair, int side, bool after)
{
    if (!hasTroop(pair, side)) return 0;
    const BattlePairSide& s = pair.side[side];
    // Works on a copy, so the pair's strengths can go through the record's own strengthTenths
    // without touching the real troop.
    TroopRecord copy = battleTroop(game, pair, side);
    const UnitTypeRecord* type = typeOf(game, copy);
    if (!type) return 0;
    const int16_t* members = after ? s.membersAfter : s.membersBefore;
    // The record holds bytes, so without the clamp a member at -1 would wrap round to 255.
    for (int k = 0; k < 10; ++k) copy.strengths[k] = static_cast<uint8_t>(std::clamp<int>(members[k], 0, 255));
    return copy.strengthTenths(*type);
}
