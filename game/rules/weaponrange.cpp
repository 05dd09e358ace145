/*
 * Works out what a troop's weapons can do against a target class. A shared walk over the weapon
 * slots drops those that are absent, out of ammunition or unable to hit the class, and hands the
 * rest to a callback that folds them into a longest range or a direct-fire flag. The interception
 * test checks the unit type's reach on the layer before it pays for that walk.
 */
#include "game/rules/weaponrange.h"

#include "game/data/armament.h"
#include "game/data/game.h"

#include <algorithm>

namespace {

// Calls each(slot) for every loaded slot whose weapon hits the class.
template <typename Each>
void forEachLoadedSlotAgainst(const VNQCGame& game, const TroopRecord& troop, int targetClass, Each each)
{
    const VNQCMasterData& data = game.masterData();
    const UnitTypeRecord* type = data.unitType(troop.unitTypeId);
    if (!type || !game.canFight(troop)) return;
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!type->hasWeapon(i) || troop.ammunition[i] == 0) continue;
        if (type->weaponHitRate(data, i, targetClass) <= 0) continue;
        each(*type, i);
    }
}

}  // namespace

int maxWeaponRangeAgainst(const VNQCGame& game, const TroopRecord& troop, int targetClass, bool* direct)
{
    const VNQCMasterData& data = game.masterData();
    int best = 0;
    bool anyDirect = false;
    forEachLoadedSlotAgainst(game, troop, targetClass, [&](const UnitTypeRecord& type, int i) {
        // A guided missile weapon leaves before either value is touched, so it adds neither range
        // nor a direct flag here; hasDirectFireWeaponAgainst has no such test.
        if (type.isGuidedMissileWeapon(data, i)) return;
        best = std::max(best, type.weaponRange(data, i));
        if (type.weaponFlags(data, i) & ArmamentDirect) anyDirect = true;
    });
    if (direct) *direct = anyDirect;
    return best;
}

bool hasDirectFireWeaponAgainst(const VNQCGame& game, const TroopRecord& troop, int targetClass)
{
    const VNQCMasterData& data = game.masterData();
    bool found = false;
    forEachLoadedSlotAgainst(game, troop, targetClass, [&](const UnitTypeRecord& type, int i) {
        if (type.weaponFlags(data, i) & ArmamentDirect) found = true;
    });
    return found;
}

bool canInterceptAtDistance(const VNQCGame& game, int list, int index, int distance, int layer, int targetClass)
{
    const TroopRecord& troop = game.troop(list, index);
    const UnitTypeRecord* type = game.masterData().unitType(troop.unitTypeId);
    if (!type || layer < 0 || layer >= 6) return false;
    const int reach = type->intercept[layer];
    // A reach of 0 rules the layer out even at distance 0, which the comparison alone would let
    // through.
    if (reach == 0 || reach < distance) return false;
    const int range = maxWeaponRangeAgainst(game, troop, targetClass);
    if (range <= 0 || range < distance) return false;
    // With reach 3 and range 2, distance 2 passes without a direct weapon, while distance 3 has
    // already failed on the range.
    return distance != 1 || hasDirectFireWeaponAgainst(game, troop, targetClass);
}
