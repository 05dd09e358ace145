/*
 * Orders weapons for sorted lists by looking up the unit type record behind each id in the running
 * game's master data. A caller turns a key number into a comparison function through the table at
 * the end. The comparisons by number share one template, which settles ties by sequence.
 */
#include "game/data/weaponsort.h"

#include <windows.h>

#include <cstdint>

#include "game/data/game.h"

namespace {

// An id without a record compares as an empty record.
const UnitTypeRecord& typeOf(TroopRef id)
{
    // Static, so the reference handed back outlives the call.
    static const UnitTypeRecord kNone{};
    const UnitTypeRecord* type = theGame()->masterData().unitType(static_cast<int>(id));
    return type ? *type : kNone;
}

// A number key, equal keys in catalogue order.
template <typename Key>
bool beforeByNumber(const TroopRef* a, const TroopRef* b, Key key)
{
    const UnitTypeRecord& x = typeOf(*a);
    const UnitTypeRecord& y = typeOf(*b);
    const auto kx = key(x);
    const auto ky = key(y);
    if (kx != ky) return kx < ky;
    return x.sequence < y.sequence;
}

}  // namespace

bool weaponBeforeByType(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumber(a, b, [](const UnitTypeRecord& t) { return t.code; });
}

bool weaponBeforeByName(const TroopRef* a, const TroopRef* b)
{
    // Compares by the user's locale rather than by byte value.
    return lstrcmpA(typeOf(*a).name, typeOf(*b).name) < 0;
}

bool weaponBeforeBySize(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumber(a, b, [](const UnitTypeRecord& t) { return t.formationSize; });
}

bool weaponBeforeByPrice(const TroopRef* a, const TroopRef* b)
{
    // Price of a whole formation: 10 at 300 gives 3,000 and sorts after 1 at 2,500. Widening first
    // keeps the product in 64 bits.
    return beforeByNumber(a, b, [](const UnitTypeRecord& t) { return std::int64_t(t.formationSize) * t.price; });
}

bool weaponBeforeAlways(const TroopRef*, const TroopRef*)
{
    return true;
}

TroopRefComparator weaponComparator(int key)
{
    // Indexed by key, so the entries must follow the order of the key values.
    static const TroopRefComparator kByKey[WeaponSortKeyCount] = {
        weaponBeforeByType, weaponBeforeByName, weaponBeforeBySize, weaponBeforeByPrice, weaponBeforeAlways,
    };
    return key >= 0 && key < WeaponSortKeyCount ? kByKey[key] : nullptr;
}
