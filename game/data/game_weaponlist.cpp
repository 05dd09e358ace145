// The weapon list behind the weapon windows: the unit types of one
// production type (or of all) in the shown layers, in the chosen order.
#include "game/data/game.h"
#include "game/data/weaponsort.h"

#include <algorithm>

namespace {

constexpr int kFirstUserBankNumber = 150;

}  // namespace

// Numbers 1-149 name the standard production types 0-148, numbers from 150
// the user production types.
const ProductionType* VNQCGame::weaponListProductionType(int n) const
{
    if (n <= 0) return nullptr;
    return productionBanks_.slot(n < kFirstUserBankNumber ? n - 1 : n);
}

bool VNQCGame::isListedWeapon(const UnitTypeRecord& type) const
{
    return type.enabled != 0 && type.code != UnitCodeWarhead && !type.isDeployedForm(master_) &&
           type.layer() < 8 && (weaponLayerFilter_ >> type.layer() & 1);
}

void VNQCGame::buildWeaponList(int n)
{
    weaponList_.clear();
    weaponListNumber_ = n;
    const ProductionType* production = weaponListProductionType(n);
    if (n != 0 && !production) return;
    // Outside a game the scenario types of the last map are no weapons of
    // their own; inside one the user types are not in play.
    const int end = n == 0 && running_ ? UnitTypeIds::userFirst : UnitTypeIds::indexSize;
    for (int id = 0; id < end; ++id) {
        if (n == 0 && !running_ && id >= UnitTypeIds::scenarioFirst && id < UnitTypeIds::userFirst) continue;
        if (production && !production->has(id)) continue;
        const UnitTypeRecord* type = master_.unitType(id);
        if (type && isListedWeapon(*type)) weaponList_.push_back(static_cast<uint32_t>(id));
    }
}

void VNQCGame::sortWeaponList(int key, bool reverse)
{
    weaponListKey_ = key;
    if (reverse) {
        std::reverse(weaponList_.begin(), weaponList_.end());
        return;
    }
    if (TroopRefComparator before = weaponComparator(key)) selectionSortTroopRefs(weaponList_, before);
}
