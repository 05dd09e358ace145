/*
 * Answers questions about one troop record and changes it: strength, cargo, armament pack, orders
 * and experience. Hangar use is not stored; it is worked out again from the cargo slots on each
 * question, with the carried troops found through the lookup and their types through the master
 * data. Loading asks for hangar room first and then writes a slot, while the carried-cargo flag
 * follows the slots. The experience functions share one threshold table, which turns points into
 * levels and levels back into their lowest points.
 */
#include "game/data/troop.h"

#include <algorithm>
#include <cstring>

#include "game/data/masterdata.h"

namespace {

// Entry k holds the points at which level k + 1 begins.
const int experienceThresholds[6] = {200, 500, 1000, 1700, 2500, 9999};
const char* const rankNames[6] = {"Ｅ", "Ｄ", "Ｃ", "Ｂ", "Ａ", "★"};
// Percentages by level; the user of the factor divides by 100.
const int experienceFactors[6] = {100, 110, 120, 130, 140, 150};
constexpr std::uint16_t civilCargoBit = 0x8000;
constexpr int civilList = 8;

// Marks the hangars that the troops already aboard use: each takes the
// free hangar of its kind with the smallest mask, then the smallest capacity.
void placeCargo(const TroopRecord& carrier, const UnitTypeRecord& type, const VNQCMasterData& data,
                const TroopLookup& troops, int list, bool used[unitHangarSlots])
{
    std::fill(used, used + unitHangarSlots, false);
    for (int slot = 0; slot < 8; ++slot) {
        // cargo() changes the list only for a civil slot, so it starts again from the carrier's
        // own list; otherwise one civil slot would redirect the slots after it.
        int cargoList = list;
        int index = carrier.cargo(slot, cargoList) - 1;
        if (index < 0)
            continue;
        const TroopRecord* carried = troops(cargoList, index);
        const UnitTypeRecord* carriedType = carried ? data.unitType(carried->unitTypeId) : nullptr;
        if (!carriedType)
            continue;
        int members = carried->memberCount();
        int chosen = -1;
        for (int h = 0; h < unitHangarSlots; ++h) {
            if (used[h] || !(type.hangarMask[h] & carriedType->boardingMask) || type.hangarCapacity[h] < members)
                continue;
            // The masks are compared as numbers. If a troop of 5 fits mask 1 with capacity 10 and
            // mask 3 with capacity 5, it takes mask 1, which leaves the hangar with the larger
            // mask free.
            if (chosen < 0 || type.hangarMask[h] < type.hangarMask[chosen] ||
                (type.hangarMask[h] == type.hangarMask[chosen] && type.hangarCapacity[h] < type.hangarCapacity[chosen]))
                chosen = h;
        }
        // A troop that fits no free hangar marks none. The result depends on slot order, since
        // earlier slots choose first.
        if (chosen >= 0)
            used[chosen] = true;
    }
}

}  // namespace

int TroopRecord::totalStrength() const
{
    int sum = 0;
    for (std::uint8_t s : strengths)
        sum += s;
    return sum;
}

int TroopRecord::memberCount() const
{
    return static_cast<int>(std::count_if(strengths, strengths + 10, [](std::uint8_t s) { return s != 0; }));
}

int TroopRecord::formationSize(const UnitTypeRecord& type) const
{
    // A warhead troop may have more live members than its type's formation, so the larger number
    // counts.
    if (type.code == UnitCodeWarhead)
        return std::max<int>(type.formationSize, memberCount());
    return type.formationSize;
}

int TroopRecord::strengthTenths(const UnitTypeRecord& type) const
{
    int size = formationSize(type);
    if (size == 1) {
        int durability = std::max<int>(type.durability, 1);
        // A single unit is measured by its durability and rounded up: strength 1 of 30 gives (10 +
        // 29) / 30 = 1, so a surviving unit does not show as 0. The lower limit of 1 on durability
        // prevents a division by zero.
        return (strengths[0] * 10 + durability - 1) / durability;
    }
    // Formations count live members and round down: 7 of 12 gives 70 / 12 = 5.
    return size > 0 ? memberCount() * 10 / size : 0;
}

int TroopRecord::cargo(int slot, int& list) const
{
    // The result is index + 1, or 0 for an empty slot. 0x8003 sets list to 8 and returns 3,
    // meaning index 2; without the civil bit the caller's list stays as it was.
    std::uint16_t value = cargoSlots[slot];
    if (value & civilCargoBit)
        list = civilList;
    return value & 0x7FFF;
}

bool TroopRecord::carriesNeutralTroop() const
{
    return std::any_of(cargoSlots, cargoSlots + 8, [](std::uint16_t v) { return (v & civilCargoBit) && (v & 0x7FFF); });
}

void TroopRecord::clearOrders()
{
    std::memset(&order, 0, sizeof(order));
}

void TroopRecord::clearRoute()
{
    std::memset(route, 0, sizeof(route));
    autoMove = 0;
}

int TroopRecord::selectPack(const VNQCMasterData& data, int p)
{
    const UnitTypeRecord* type = data.unitType(unitTypeId);
    // The pack number is stored even when the type is unknown or p is out of range; ammunition and
    // fuel then keep their old values.
    pack = static_cast<std::uint8_t>(p);
    if (!type || p < 0 || p >= armamentPackCount)
        return p;
    const UnitTypeRecord* target = type->transformTargetType(data);
    for (int i = 0; i < weaponSlotCount; ++i) {
        int value = type->packs[p].ammunition[i];
        // A type that can transform gets the larger load of its two forms in each weapon slot.
        // Fuel comes from the current type alone.
        if (target)
            value = std::max<int>(value, target->packs[p].ammunition[i]);
        ammunition[i] = static_cast<std::uint8_t>(value);
    }
    fuel = type->packs[p].fuel;
    return p;
}

bool TroopRecord::hasHangarRoom(const VNQCMasterData& data, const TroopLookup& troops, std::uint8_t mask, int members,
                                int list) const
{
    const UnitTypeRecord* type = data.unitType(unitTypeId);
    if (!type)
        return false;
    bool used[unitHangarSlots];
    placeCargo(*this, *type, data, troops, list, used);
    for (int h = 0; h < unitHangarSlots; ++h)
        if (!used[h] && (type->hangarMask[h] & mask) && type->hangarCapacity[h] >= members)
            return true;
    return false;
}

int TroopRecord::freeHangarCount(const VNQCMasterData& data, const TroopLookup& troops, std::uint8_t mask,
                                 int list) const
{
    const UnitTypeRecord* type = data.unitType(unitTypeId);
    if (!type)
        return 0;
    bool used[unitHangarSlots];
    placeCargo(*this, *type, data, troops, list, used);
    int count = 0;
    // Counts hangars by kind without looking at capacity, so a free one counted here may still be
    // too small for a given troop.
    for (int h = 0; h < unitHangarSlots; ++h)
        if (!used[h] && (type->hangarMask[h] & mask))
            ++count;
    return count;
}

bool TroopRecord::loadCargo(const VNQCMasterData& data, const TroopLookup& troops, int list, int index,
                            int carrierList)
{
    const TroopRecord* troop = troops(list, index);
    const UnitTypeRecord* type = troop ? data.unitType(troop->unitTypeId) : nullptr;
    // Room is tested with the slots as they are now, before the new troop takes one. The slot loop
    // can still fail when a hangar is free but all eight slots are taken.
    if (!type || !hasHangarRoom(data, troops, type->boardingMask, troop->memberCount(), carrierList))
        return false;
    for (int slot = 0; slot < 8; ++slot) {
        if (cargoSlots[slot] != 0)
            continue;
        // A plain slot records no list, so readers take it to mean the carrier's own list; only
        // civil cargo is marked. The carried troop's own record is not changed here.
        if (list == civilList)
            setNeutralCargo(slot, index);
        else
            setCargo(slot, index);
        flags |= TroopCarriesCargo;
        return true;
    }
    return false;
}

void TroopRecord::unloadCargo(int list, int index, int carrierList)
{
    for (int slot = 0; slot < 8; ++slot) {
        int slotList = carrierList;
        int value = cargo(slot, slotList);
        // Index and list must both match, because a civil troop and one of the carrier's list can
        // have the same index.
        if (value == index + 1 && slotList == list) {
            clearCargo(slot);
            break;
        }
    }
    if (std::all_of(cargoSlots, cargoSlots + 8, [](std::uint16_t v) { return v == 0; }))
        flags &= static_cast<std::uint16_t>(~TroopCarriesCargo);
}

void TroopRecord::setExperience(int points, bool force)
{
    // A troop with a stored-troop id cannot drop below its present level: at 600 points, setting
    // 300 stores 500. Other troops, and forced calls, take the points as given.
    if (!force && storedTroopId > 0)
        points = std::max(points, experienceLevelFloor(experienceLevel(experience)));
    experience = static_cast<std::uint16_t>(std::clamp(points, 0, 0xFFFF));
}

int experienceLevel(int points)
{
    int level = 0;
    // Counts the thresholds reached, so a threshold itself already belongs to the higher level:
    // 199 gives 0, 200 gives 1.
    for (int k = 0; k < 5; ++k)
        if (points >= experienceThresholds[k])
            ++level;
    return level;
}

int experienceLevelFloor(int level)
{
    return level <= 0 ? 0 : experienceThresholds[std::min(level, 5) - 1];
}

int experienceProgress(int points)
{
    int level = experienceLevel(points);
    if (level >= 5)
        return 100;
    int floor = experienceLevelFloor(level);
    // Percentage of the way to the next level: 600 points is level 2, so (600 - 500) * 100 / (1000
    // - 500) = 20. The top level has returned already because no further level bounds it.
    return (points - floor) * 100 / (experienceThresholds[level] - floor);
}

void experienceProgressParts(int points, int& done, int& span)
{
    int level = experienceLevel(points);
    if (level >= 5) {
        done = span = 100;
        return;
    }
    int floor = experienceLevelFloor(level);
    // The same progress in steps of ten points: 600 gives 10 of 50. The top level reports 100 of
    // 100, a full bar without a zero span.
    done = (points - floor) / 10;
    span = (experienceThresholds[level] - floor) / 10;
}

const char* experienceRankName(int level)
{
    return rankNames[std::clamp(level, 0, 5)];
}

int experienceFactor(int level)
{
    return experienceFactors[std::clamp(level, 0, 5)];
}

int experienceLevelOf(const TroopRecord& troop)
{
    return experienceLevel(troop.experience);
}
