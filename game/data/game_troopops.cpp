// Questions asked of one troop and the changes made to it: weapons and
// ranges, needs, supply, members, boarding and experience.
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int kMostFatigue = 50;
constexpr int kMostExperience = 2550;

// ceil(a / b) for a non-negative a; b of 0 counts as 1.
int64_t ceilDiv(int64_t a, int64_t b)
{
    if (b <= 0) b = 1;
    return (a + b - 1) / b;
}

// The formation size used as a divisor: never 0.
int divisorSize(const TroopRecord& t, const UnitTypeRecord& type)
{
    return std::max(t.formationSize(type), 1);
}

int nightScaled(int value, const UnitTypeRecord& type)
{
    return std::max(value * type.nightAbility / 100, 1);
}

}  // namespace

// ---- Weapons and ranges ----

bool VNQCGame::canFight(const TroopRecord& t) const
{
    return !(rule(RuleFatigue) && t.fatigue == kMostFatigue);
}

bool VNQCGame::slotReady(const TroopRecord& t, const UnitTypeRecord& type, int i) const
{
    return type.hasWeapon(i) && t.ammunition[i] > 0;
}

bool VNQCGame::canAttackLayer(const TroopRecord& t, int targetClass) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || !canFight(t)) return false;
    for (int i = 0; i < weaponSlotCount; ++i)
        if (slotReady(t, *type, i) && type->weaponHitRate(master_, i, targetClass) > 0) return true;
    return false;
}

int VNQCGame::longestWeaponRange(const TroopRecord& t, int targetClass, bool afterMove, int required,
                                 int excluded) const
{
    const int slot = weaponSlotInRange(t, targetClass, 0, afterMove, required, excluded);
    if (slot < 0) return 0;
    const UnitTypeRecord& type = *master_.unitType(t.unitTypeId);
    int best = 0;
    for (int i = slot; i < weaponSlotCount; ++i) {
        const int flags = type.weaponFlags(master_, i);
        const int need = required | (afterMove ? ArmamentAfterMove : 0);
        if (!slotReady(t, type, i) || type.isGuidedMissileWeapon(master_, i)) continue;
        if ((flags & need) != need || (flags & excluded) || type.weaponHitRate(master_, i, targetClass) <= 0) continue;
        best = std::max(best, type.weaponRange(master_, i));
    }
    return best;
}

int VNQCGame::weaponSlotInRange(const TroopRecord& t, int targetClass, int minRange, bool afterMove, int required,
                                int excluded) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || !canFight(t)) return -1;
    const int need = required | (afterMove ? ArmamentAfterMove : 0);
    for (int i = 0; i < weaponSlotCount; ++i) {
        const int flags = type->weaponFlags(master_, i);
        if (!slotReady(t, *type, i) || type->isGuidedMissileWeapon(master_, i)) continue;
        if ((flags & need) != need || (flags & excluded) || type->weaponHitRate(master_, i, targetClass) <= 0) continue;
        if (type->weaponRange(master_, i) >= minRange) return i;
    }
    return -1;
}

int VNQCGame::longestWeaponRangeOfKind(const TroopRecord& t, int weaponType, bool afterMoveOnly) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || !canFight(t)) return 0;
    int best = 0;
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!slotReady(t, *type, i) || type->weaponKind(master_, i) != weaponType) continue;
        if (afterMoveOnly && !(type->weaponFlags(master_, i) & ArmamentAfterMove)) continue;
        best = std::max(best, type->weaponRange(master_, i));
    }
    return best;
}

int VNQCGame::attackStrength(const TroopRecord& t, int slot) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || !canFight(t)) return 0;
    const int members = t.memberCount();
    if (type->code == UnitCodeWarhead) {
        const int bombing = type->weaponBombing(master_, 0);
        if (bombing == 0) return 0;
        int b = type->weaponAttacks(0) * bombing;
        if (t.formationSize(*type) == 1) b = b * t.strengthTenths(*type) / 10;
        return std::max(b, 1) * members;
    }
    if (slot < 0) return type->code == UnitCodeEngineers ? members * 5 : t.strengthTenths(*type);
    return type->weaponAttacks(slot) * type->weaponBombing(master_, slot) * members;
}

bool VNQCGame::collectMissileWeapons(const TroopRecord& t, bool readyOnly, std::vector<int>& slots,
                                     bool afterMoveOnly) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || !canFight(t)) return false;
    bool any = false;
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!slotReady(t, *type, i) || type->weaponMissileUnit(master_, i) < 1) continue;
        if (readyOnly && t.reload[i] > 0) continue;
        if (afterMoveOnly && !(type->weaponFlags(master_, i) & ArmamentAfterMove)) continue;
        slots.push_back(i);
        any = true;
    }
    return any;
}

int VNQCGame::minMissileReload(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || !canFight(t)) return 0;
    int least = -1;
    for (int i = 0; i < weaponSlotCount; ++i)
        if (slotReady(t, *type, i) && type->weaponMissileUnit(master_, i) >= 1)
            least = least < 0 ? t.reload[i] : std::min<int>(least, t.reload[i]);
    return std::max(least, 0);
}

bool VNQCGame::collectSelfDestructWeapons(const TroopRecord& t, std::vector<int>& slots) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || !canFight(t)) return false;
    bool any = false;
    for (int i = 0; i < weaponSlotCount; ++i)
        if (slotReady(t, *type, i) && type->weaponKind(master_, i) == WeaponSelfDestruct) {
            slots.push_back(i);
            any = true;
        }
    return any;
}

int VNQCGame::ecmWeaponSlot(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || !canFight(t)) return -1;
    for (int i = 0; i < weaponSlotCount; ++i)
        if (slotReady(t, *type, i) && type->weaponKind(master_, i) == WeaponEcm) return i;
    return -1;
}

// ---- Needs and capacities ----

int VNQCGame::packAmmunitionCapacity(const TroopRecord& t, int slot) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || t.pack >= armamentPackCount) return 0;
    int value = type->packs[t.pack].ammunition[slot];
    if (const UnitTypeRecord* target = type->transformTargetType(master_))
        value = std::max<int>(value, target->packs[t.pack].ammunition[slot]);
    return value;
}

int VNQCGame::weaponSupplyPrice(const TroopRecord& t, int slot) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return 0;
    int price = type->weaponSupplyPrice(master_, slot);
    if (const UnitTypeRecord* target = type->transformTargetType(master_))
        price = std::max(price, target->weaponSupplyPrice(master_, slot));
    return price;
}

bool VNQCGame::needsFuel(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    return type && t.pack < armamentPackCount && t.fuel < type->packs[t.pack].fuel;
}

bool VNQCGame::needsRearming(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return false;
    for (int i = 0; i < weaponSlotCount; ++i)
        if (type->hasWeapon(i) && t.ammunition[i] < packAmmunitionCapacity(t, i)) return true;
    const UnitTypeRecord* target = type->transformTargetType(master_);
    if (!target) return false;
    for (int i = 0; i < weaponSlotCount; ++i)
        if (target->hasWeapon(i) && t.ammunition[i] < packAmmunitionCapacity(t, i)) return true;
    return false;
}

bool VNQCGame::needsAmmunition(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || t.pack >= armamentPackCount) return false;
    for (int i = 0; i < weaponSlotCount; ++i) {
        const int kind = type->weaponKind(master_, i);
        if (type->hasWeapon(i) && kind != WeaponSupply && kind != WeaponEngineering &&
            t.ammunition[i] < type->packs[t.pack].ammunition[i])
            return true;
    }
    return false;
}

bool VNQCGame::hasEmptySupplyOrEngineerWeapon(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return false;
    for (int i = 0; i < weaponSlotCount; ++i) {
        const int kind = type->weaponKindOrTarget(master_, i);
        if (packAmmunitionCapacity(t, i) > 0 && t.ammunition[i] == 0 &&
            (kind == WeaponEngineering || kind == WeaponSupply))
            return true;
    }
    return false;
}

int VNQCGame::missingMembers(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || type->code == UnitCodeHeadquarters) return 0;
    const int full = t.fullMemberCount == 0 ? 10 : t.fullMemberCount;
    return std::max(full - t.memberCount(), 0);
}

bool VNQCGame::needsRepair(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return false;
    const int size = std::min<int>(t.formationSize(*type), 10);
    for (int k = 0; k < size; ++k)
        if (t.strengths[k] > 0 && t.strengths[k] < type->durability) return true;
    return false;
}

int VNQCGame::cargoCount(const TroopRecord& t, int list) const
{
    return cargoCountBelow(t, list, 0);
}

// The depth stops a damaged record whose cargo leads back to itself.
int VNQCGame::cargoCountBelow(const TroopRecord& t, int list, int depth) const
{
    int n = 0;
    walkCargo(t, list, depth, [&](int cargoList, int index, int below) {
        n += 1 + cargoCountBelow(troop(cargoList, index), cargoList, below);
        return false;
    });
    return n;
}

int VNQCGame::moveAllowance(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || t.pack >= armamentPackCount) return 0;
    return std::min<int>(type->packs[t.pack].normalMove, t.fuel);
}

int VNQCGame::fastMoveAllowance(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || t.pack >= armamentPackCount) return 0;
    return std::min<int>(type->packs[t.pack].fastMove, t.fuel / 2);
}

int VNQCGame::sightRange(const TroopRecord& t, int layer, bool night) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || t.jammed) return 1;
    int range = rule(RuleLayeredSight) && layer >= 0 && layer < kAltitudeLayers ? type->sight[layer] : type->maxSight();
    if (night) range = nightScaled(range, *type);
    return range;
}

int VNQCGame::hitRateAt(const TroopRecord& t, int slot, int targetClass, bool night) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return 0;
    const int rate = type->weaponHitRate(master_, slot, targetClass);
    return rate > 0 && night ? nightScaled(rate, *type) : rate;
}

// ---- Supply ----

int VNQCGame::ammunitionOfKind(const TroopRecord& t, int weaponType) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return 0;
    int sum = 0;
    for (int i = 0; i < weaponSlotCount; ++i)
        if (type->weaponKind(master_, i) == weaponType) sum += t.ammunition[i];
    return sum;
}

void VNQCGame::useAmmunitionOfKind(TroopRecord& t, int weaponType, int n) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return;
    for (int i = 0; i < weaponSlotCount && n > 0; ++i) {
        if (type->weaponKind(master_, i) != weaponType) continue;
        const int taken = std::min<int>(t.ammunition[i], n);
        t.ammunition[i] = static_cast<uint8_t>(t.ammunition[i] - taken);
        n -= taken;
    }
}

const TroopRecord* VNQCGame::carrierOf(const TroopRecord& t) const
{
    if (t.carrierList == 0 || t.carrierIndex == 0) return nullptr;
    const int list = t.carrierList - 1;
    const int index = t.carrierIndex - 1;
    if (index >= troopCount(list)) return nullptr;
    return &troop(list, index);
}

bool VNQCGame::carrierSupplyStock(const TroopRecord& t) const
{
    const TroopRecord* carrier = carrierOf(t);
    return carrier && supplyStock(*carrier) > 0;
}

bool VNQCGame::isServicedByCarrier(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    const TroopRecord* carrier = carrierOf(t);
    const UnitTypeRecord* carrierType = carrier ? master_.unitType(carrier->unitTypeId) : nullptr;
    if (!type || !carrierType || type->code == UnitCodeHeadquarters || type->layer() >= kGroundLayer) return false;
    return (carrierType->code == UnitCodeAircraftCarrier || carrierType->code == UnitCodeHelicopterCarrier) &&
           supplyStock(*carrier) > 0;
}

bool VNQCGame::canSupply(const TroopRecord& supplier, int list, int index, int col, int row) const
{
    const UnitTypeRecord* own = master_.unitType(supplier.unitTypeId);
    const UnitTypeRecord* target = master_.unitType(troop(list, index).unitTypeId);
    if (!own || !target) return false;
    const int bit = own->code == UnitCodeSupplyTruck ? SupplierVehicle
                    : own->code == UnitCodeTanker    ? SupplierTanker
                    : own->code == UnitCodeSupplyShip ? SupplierShip
                                                   : 0;
    if (bit == 0 || !(target->supplier & bit) || supplyStock(supplier) <= 0) return false;
    if (col == -1 || own->code != UnitCodeSupplyTruck) return true;
    const int mobility = target->mobilityClass();
    if (mobility == 1) return isVtolBaseAt(col, row, -1);
    if (mobility == 2) return isHelicopterBaseAt(col, row, -1);
    return true;
}

void VNQCGame::fillSupplyRequest(VNQCSupplyRequest& r) const
{
    const TroopRecord& t = troop(r.list, r.index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || type->code == UnitCodeHeadquarters || t.pack >= armamentPackCount) return;
    const bool costs = rule(RuleSupplyCosts) != 0;
    const bool strategic = playMode_ == PlayStrategic;
    const int members = t.memberCount();
    const int size = divisorSize(t, *type);
    const int64_t funds = fundsOf(listCountry(r.list));

    if (needsFuel(t)) {
        r.fuel.needed = 1;
        if (costs) r.fuel.cost = static_cast<int32_t>(ceilDiv(int64_t(members) * (type->packs[t.pack].fuel - t.fuel), size));
        r.fuel.affordable = r.fuel.chosen = funds >= r.fuel.cost ? 1 : 0;
    }
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!type->hasWeaponOrTarget(master_, i)) continue;
        const int missing = packAmmunitionCapacity(t, i) - t.ammunition[i];
        if (missing <= 0) continue;
        const int kind = type->weaponKindOrTarget(master_, i);
        SupplyPart& part = kind == WeaponEngineering ? r.engineer : kind == WeaponSupply ? r.supply : r.normal;
        part.needed = 1;
        const bool free = strategic && &part != &r.normal;
        if (costs && !free)
            part.cost += static_cast<int32_t>(ceilDiv(int64_t(weaponSupplyPrice(t, i)) * members * missing, size));
    }
    for (SupplyPart* part : {&r.normal, &r.engineer, &r.supply}) part->affordable = part->chosen = part->needed;
    if (!r.normal.needed && !r.engineer.needed && !r.supply.needed) return;
    if (funds < int64_t(r.normal.cost) + r.engineer.cost + r.supply.cost)
        for (SupplyPart* part : {&r.normal, &r.engineer, &r.supply}) part->affordable = part->chosen = 0;
}

int64_t VNQCGame::fundsOf(int side) const
{
    return side >= 0 && side < kCountryCount ? int64_t(countries_[side].funds) : 0;
}

void VNQCGame::payFunds(int country, int64_t amount)
{
    if (country < 0 || country >= kCountryCount || amount <= 0) return;
    CountryRecord& c = countries_[country];
    c.funds = static_cast<uint32_t>(std::max<int64_t>(int64_t(c.funds) - amount, 0));
}

bool VNQCSupplyRequest::apply(VNQCGame& game, std::int32_t* facilityStock) const
{
    const bool strategic = game.playMode() == PlayStrategic && facilityStock;
    if (strategic && *facilityStock < 1) return false;
    TroopRecord& t = game.troop(list, index);
    const VNQCMasterData& data = game.masterData();
    const UnitTypeRecord* type = data.unitType(t.unitTypeId);
    if (!type || t.pack >= armamentPackCount) return false;
    const bool costs = game.rule(RuleSupplyCosts) != 0;
    const int country = listCountry(list);
    const int64_t members = std::max(t.memberCount(), 1);
    const int size = divisorSize(t, *type);
    auto funds = [&] { return game.fundsOf(country); };
    bool supplied = false;
    bool tookStock = false;

    if (fuel.chosen) {
        const int missing = std::max(type->packs[t.pack].fuel - t.fuel, 0);
        int64_t amount = missing;
        if (costs) {
            amount = std::min<int64_t>(missing, funds() * size / members);
            game.payFunds(country, ceilDiv(amount * members, size));
        }
        t.fuel = static_cast<uint16_t>(t.fuel + amount);
        supplied |= amount > 0;
        if (strategic) {
            --*facilityStock;
            tookStock = true;
        }
    }
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!type->hasWeaponOrTarget(data, i)) continue;
        const int kind = type->weaponKindOrTarget(data, i);
        const bool fromStock = strategic && (kind == WeaponEngineering || kind == WeaponSupply);
        const SupplyPart& part = kind == WeaponEngineering ? engineer : kind == WeaponSupply ? supply : normal;
        const int missing = game.packAmmunitionCapacity(t, i) - t.ammunition[i];
        if (!part.chosen || missing <= 0) continue;
        int64_t amount = missing;
        if (fromStock) {
            amount = std::min<int64_t>(missing, std::max(*facilityStock, 0));
            *facilityStock -= static_cast<int32_t>(amount);
        } else {
            if (strategic && !tookStock) {
                if (*facilityStock < 1) continue;
                --*facilityStock;
                tookStock = true;
            }
            const int64_t price = game.weaponSupplyPrice(t, i);
            if (costs && price >= 1) {
                amount = std::min<int64_t>(missing, funds() * size / (price * members));
                game.payFunds(country, ceilDiv(price * members * amount, size));
            }
        }
        t.ammunition[i] = static_cast<uint8_t>(t.ammunition[i] + amount);
        supplied |= amount > 0;
    }
    if (supplied) game.history().addSupply(list, index, true);
    return supplied;
}

// ---- Boarding and cargo ----

bool VNQCGame::canCarry(const TroopRecord& carrier, int list, int index) const
{
    const UnitTypeRecord* type = master_.unitType(carrier.unitTypeId);
    const TroopRecord& t = troop(list, index);
    const UnitTypeRecord* other = master_.unitType(t.unitTypeId);
    if (!type || !other) return false;
    for (int h = 0; h < unitHangarSlots; ++h)
        if ((type->hangarMask[h] & other->boardingMask) && type->hangarCapacity[h] >= t.memberCount()) return true;
    return false;
}

bool VNQCGame::carriesTroop(const TroopRecord& t, int list, int index, int ownList, bool directOnly) const
{
    return carriesTroopBelow(t, list, index, ownList, directOnly, 0);
}

bool VNQCGame::carriesTroopBelow(const TroopRecord& t, int list, int index, int ownList, bool directOnly,
                                 int depth) const
{
    return walkCargo(t, ownList, depth, [&](int cargoList, int held, int below) {
        if (held == index && cargoList == list) return true;
        return !directOnly && carriesTroopBelow(troop(cargoList, held), list, index, cargoList, false, below);
    });
}

bool VNQCGame::hasCargoRoomFor(const TroopRecord& t, int list, int index, int ownList) const
{
    if (carriesTroop(t, list, index, ownList, false)) return true;
    return cargoCount(t, ownList) + cargoCount(troop(list, index), list) + 1 <= kMaxCargoTree;
}

bool VNQCGame::findTransportGoal(const TroopRecord& t, int& col, int& row, int list) const
{
    return findTransportGoalBelow(t, col, row, list, 0);
}

bool VNQCGame::findTransportGoalBelow(const TroopRecord& t, int& col, int& row, int list, int depth) const
{
    return walkCargo(t, list, depth, [&](int cargoList, int held, int below) {
        const TroopRecord& c = troop(cargoList, held);
        if (c.victoryMarks & VictoryMarkTransport) {
            col = c.goalCol;
            row = c.goalRow;
            return true;
        }
        return (c.flags & TroopCarriesCargo) && findTransportGoalBelow(c, col, row, cargoList, below);
    });
}

void VNQCGame::leftCarrier(TroopRecord& t, int index)
{
    t.lastLeftKind = 1;
    t.lastLeftIndex = static_cast<uint16_t>(index);
}

void VNQCGame::leftFacility(TroopRecord& t, int index)
{
    t.lastLeftKind = 2;
    t.lastLeftIndex = static_cast<uint16_t>(index);
}

void VNQCGame::leaveFacility(TroopRecord& t, int facilityIndexPlusOne)
{
    t.flags &= static_cast<uint16_t>(~TroopInFacility);
    if (facilityIndexPlusOne > 0) leftFacility(t, facilityIndexPlusOne - 1);
}

void VNQCGame::leaveCarrier(TroopRecord& t)
{
    t.flags &= static_cast<uint16_t>(~TroopCarried);
    if (t.carrierIndex > 0) leftCarrier(t, t.carrierIndex - 1);
    t.carrierList = 0;
    t.carrierIndex = 0;
}

bool VNQCGame::hasCarrierLostStrength(TroopRecord& t)
{
    const TroopRecord* carrier = carrierOf(t);
    if (!carrier) return false;
    const int now = carrier->totalStrength();
    if (t.carrierStrength != 0 && now < t.carrierStrength) return true;
    t.carrierStrength = static_cast<uint16_t>(now);
    return false;
}

void VNQCGame::releaseObjective(TroopRecord& t)
{
    if (t.objective != 0 && t.order.kind == 3 && t.order.words[2] == t.objective) t.clearOrders();
    t.objective = 0;
}

void VNQCGame::outermostCarrier(int& list, int& index) const
{
    for (int depth = 0; depth <= kMaxCargoTree; ++depth) {
        const TroopRecord& t = troop(list, index);
        if (!(t.flags & TroopCarried) || t.carrierList == 0 || t.carrierIndex == 0) return;
        const int carrierList = t.carrierList - 1;
        const int carrierIndex = t.carrierIndex - 1;
        if (carrierIndex >= troopCount(carrierList)) return;
        list = carrierList;
        index = carrierIndex;
    }
}

// Steps 4 and 5 of boarding: the outermost carrier must be able to stop
// where the boarding happens (not for troops that board in the air or on
// water), and with rule 27 the troop may not be stronger than the carrier.
bool VNQCGame::passesStopAndStrength(int list, int index, int ownList, int ownIndex, int col, int row,
                                     bool airBaseForm) const
{
    const TroopRecord& t = troop(list, index);
    const TroopRecord& carrier = troop(ownList, ownIndex);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    const UnitTypeRecord* carrierType = master_.unitType(carrier.unitTypeId);
    if (!type || !carrierType) return false;
    if (!(type->boardingMask & 0xE1)) {
        int outerList = ownList, outerIndex = ownIndex;
        outermostCarrier(outerList, outerIndex);
        const TroopRecord& outer = troop(outerList, outerIndex);
        const int c = col == -1 ? outer.col : col;
        const int r = col == -1 ? outer.row : row;
        if (!carrierCanStopAt(outer, outerList, c, r, airBaseForm)) {
            int ownOuterList = list, ownOuterIndex = index;
            outermostCarrier(ownOuterList, ownOuterIndex);
            const bool sameTree = (t.flags & TroopCarried) && ownOuterList == outerList && ownOuterIndex == outerIndex;
            if (!sameTree) return false;
        }
    }
    return !(rule(RuleCarrierStrength) && t.strengthTenths(*type) > carrier.strengthTenths(*carrierType));
}

bool VNQCGame::canLoadTroop(int list, int index, int ownList, int ownIndex, int col, int row, bool airBaseForm) const
{
    if (ownList > 7) return false;
    const TroopRecord& carrier = troop(ownList, ownIndex);
    const TroopRecord& t = troop(list, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || (carrier.flags & TroopInProduction)) return false;
    if (!hasCargoRoomFor(carrier, list, index, ownList)) return false;
    if (!carrier.hasHangarRoom(master_, constTroopLookup(), type->boardingMask, t.memberCount(), ownList)) return false;
    return passesStopAndStrength(list, index, ownList, ownIndex, col, row, airBaseForm);
}

bool VNQCGame::canLoadOrRelay(int list, int index, int ownList, int ownIndex) const
{
    if (ownList > 7) return false;
    const TroopRecord& carrier = troop(ownList, ownIndex);
    const TroopRecord& t = troop(list, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || (carrier.flags & TroopInProduction)) return false;
    if (!carrier.hasHangarRoom(master_, constTroopLookup(), type->boardingMask, t.memberCount(), ownList) &&
        !carriesTroop(carrier, list, index, ownList, true))
        return false;
    return passesStopAndStrength(list, index, ownList, ownIndex, -1, -1, false);
}

bool VNQCGame::canLoadAnywhere(int list, int index, int ownList, int ownIndex, int excludedList,
                               int excludedIndex) const
{
    return canLoadAnywhereBelow(list, index, ownList, ownIndex, excludedList, excludedIndex, 0);
}

bool VNQCGame::canLoadAnywhereBelow(int list, int index, int ownList, int ownIndex, int excludedList,
                                    int excludedIndex, int depth) const
{
    if (ownList > 7 || (ownList == excludedList && ownIndex == excludedIndex)) return false;
    const TroopRecord& carrier = troop(ownList, ownIndex);
    if ((carrier.flags & TroopInProduction) || !hasCargoRoomFor(carrier, list, index, ownList)) return false;
    if (canLoadOrRelay(list, index, ownList, ownIndex)) return true;
    return walkCargo(carrier, ownList, depth, [&](int cargoList, int held, int below) {
        return !(cargoList == list && held == index) &&
               canLoadAnywhereBelow(list, index, cargoList, held, -1, -1, below);
    });
}

void VNQCGame::collectLoadTargets(std::vector<TroopRef>& targets, int list, int index, int ownList,
                                  int ownIndex) const
{
    collectLoadTargetsBelow(targets, list, index, ownList, ownIndex, 0);
}

void VNQCGame::collectLoadTargetsBelow(std::vector<TroopRef>& targets, int list, int index, int ownList,
                                       int ownIndex, int depth) const
{
    if (ownList > 7 || (ownList == list && ownIndex == index)) return;
    const TroopRecord& carrier = troop(ownList, ownIndex);
    if (carrier.flags & TroopInProduction) return;
    if (canLoadOrRelay(list, index, ownList, ownIndex)) targets.push_back(makeTroopRef(ownList, ownIndex));
    walkCargo(carrier, ownList, depth, [&](int cargoList, int held, int below) {
        collectLoadTargetsBelow(targets, list, index, cargoList, held, below);
        return false;
    });
}

void VNQCGame::markActed(int list, int index, int currentCountry)
{
    TroopRecord& t = troop(list, index);
    t.flags |= TroopActed;
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || (t.flags & kOffMapFlags) || currentCountry < 0 || currentCountry >= kCountryCount) return;
    const int kind = type->layer() == kGroundLayer ? MinesLand : type->layer() == kSeaLayer ? MinesSea : MinesNone;
    if (kind == MinesNone) return;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, t.col, t.row, d, mapWidth_, mapHeight_);
        if (n.col < 0) continue;
        // Written only where it changes: a write hands the cells out anew.
        const HexCell& cell = std::as_const(*this).hexCell(n.col, n.row);
        const auto bit = static_cast<uint8_t>(1 << currentCountry);
        if (cell.mineKind == kind && !(cell.minesKnownBy & bit)) hexCell(n.col, n.row).minesKnownBy |= bit;
    }
}

// ---- Members ----

void VNQCGame::setMembers(int list, int index, const uint8_t* strengths, int attacker)
{
    setMembersBelow(list, index, strengths, attacker, 0);
}

void VNQCGame::setMembersBelow(int list, int index, const uint8_t* strengths, int attacker, int depth)
{
    TroopRecord& t = troop(list, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return;
    const int oldTenths = t.strengthTenths(*type);
    const int oldMembers = t.memberCount();
    uint8_t packed[10] = {};
    int n = 0;
    for (int k = 0; strengths && k < 10; ++k)
        if (strengths[k] > 0) packed[n++] = strengths[k];
    std::memcpy(t.strengths, packed, sizeof packed);
    const int newTenths = t.strengthTenths(*type);
    const int newMembers = t.memberCount();
    const int lost = std::max(oldMembers - newMembers, 0);

    if (list < kCountryCount) {
        countries_[list].membersLost += static_cast<uint32_t>(lost);
        statisticsChanged_ = true;
    }
    // A transport troop that loses members may put its goal out of reach,
    // the civil side's as much as a country's.
    if ((t.victoryMarks & VictoryMarkTransport) && lost > 0) victoryCheckFlags_ |= VictoryCheckTroopLost;
    if (list < kMapLists) cutCargoMembers(t, list, oldTenths, newTenths, attacker, depth);
    if (newTenths < oldTenths) {
        addKillStat(attacker, lost);
        addLossStat(list, t.unitTypeId, lost, oldTenths - newTenths);
    }
    if (newMembers > 0 || oldMembers == 0) return;
    if (attacker >= 0 && attacker < kCountryCount) ++countries_[attacker].enemiesDestroyed;
    if (list < kCountryCount) {
        ++countries_[list].troopsLost;
        if (t.flags & TroopInProduction) ++countries_[list].lostInProduction;
    }
}

// A carrier that lost strength takes its cargo down in proportion (or, with
// rule 27, to its own new strength).
void VNQCGame::cutCargoMembers(const TroopRecord& carrier, int list, int oldTenths, int newTenths, int attacker,
                               int depth)
{
    walkCargo(carrier, list, depth, [&](int cargoList, int held, int below) {
        TroopRecord& c = troop(cargoList, held);
        const UnitTypeRecord* type = master_.unitType(c.unitTypeId);
        if (!isTroopInUse(c) || !type) return false;
        const int e = c.strengthTenths(*type);
        int f;
        if (rule(RuleCarrierStrength)) {
            f = newTenths;
        } else {
            f = oldTenths > 0 ? e * newTenths / oldTenths : e;
            if (newTenths > 0) f = std::max(f, 1);
        }
        if (f >= e) return false;
        uint8_t kept[10] = {};
        if (type->formationSize == 1) {
            kept[0] = static_cast<uint8_t>(f * type->durability / 10);
            if (f > 0 && kept[0] == 0) kept[0] = 1;
        } else {
            const int keep = static_cast<int>(ceilDiv(int64_t(f) * type->formationSize, 10));
            for (int m = 0, taken = 0; m < 10 && taken < keep; ++m)
                if (c.strengths[m] > 0) kept[taken++] = c.strengths[m];
        }
        setMembersBelow(cargoList, held, kept, attacker, below);
        return false;
    });
}

// ---- Experience ----

int VNQCGame::campaignScaledAmount(int n) const
{
    if (experienceDivisor_ <= 1 || n <= 0) return n;
    return std::max(static_cast<int>(ceilDiv(n, experienceDivisor_)), 1);
}

void VNQCGame::addExperience(TroopRecord& t, int n) const
{
    t.setExperience(std::clamp(t.experience + n, 0, kMostExperience), false);
}

void VNQCGame::gainExperienceSmall(TroopRecord& t) const
{
    if (rule(RuleExperience)) addExperience(t, campaignScaledAmount(10));
}

void VNQCGame::gainExperienceLarge(TroopRecord& t) const
{
    if (rule(RuleExperience)) addExperience(t, campaignScaledAmount(50));
}

void VNQCGame::gainExperienceForMembers(TroopRecord& t) const
{
    if (rule(RuleExperience)) addExperience(t, campaignScaledAmount((t.memberCount() + 1) / 2 * 10));
}
