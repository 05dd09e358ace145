#include "game/data/troopsort.h"

#include <windows.h>

#include "game/data/game.h"

namespace {

const TroopRecord& troopOf(TroopRef ref)
{
    return theGame()->troopList(troopRefList(ref))[troopRefIndex(ref)];
}

int presenceWord(const TroopRecord& troop)
{
    return troop.carryOverHigh * 256 + troop.used;
}

int unitCodeOf(const TroopRecord& troop)
{
    const UnitTypeRecord* type = theGame()->masterData().unitType(troop.unitTypeId);
    return type ? type->code : 0;
}

const char* unitNameOf(const TroopRecord& troop)
{
    const UnitTypeRecord* type = theGame()->masterData().unitType(troop.unitTypeId);
    return type ? type->name : "";
}

// Equal keys: the smaller troop number stays ahead.
bool numberTie(const TroopRecord& a, const TroopRecord& b)
{
    return a.serial < b.serial;
}

// Runs the validity prefix, then the key comparison of two listed troops.
template <typename KeyBefore>
bool beforeByKey(const TroopRef* a, const TroopRef* b, KeyBefore keyBefore)
{
    const int validity = compareTroopRefValidity(*a, *b);
    if (validity != 0) return validity > 0;
    return keyBefore(troopOf(*a), troopOf(*b));
}

// A plain number key with the troop-number tie.
template <typename Key>
bool beforeByNumberKey(const TroopRef* a, const TroopRef* b, Key key)
{
    return beforeByKey(a, b, [key](const TroopRecord& x, const TroopRecord& y) {
        const auto kx = key(x);
        const auto ky = key(y);
        if (kx != ky) return kx < ky;
        return numberTie(x, y);
    });
}

}  // namespace

void selectionSortTroopRefs(std::vector<TroopRef>& refs, TroopRefComparator before)
{
    const size_t n = refs.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        TroopRef best = refs[i];
        size_t bestIndex = i;
        for (size_t j = i + 1; j < n; ++j) {
            TroopRef candidate = refs[j];
            if (!before(&best, &candidate)) {
                best = candidate;
                bestIndex = j;
            }
        }
        if (bestIndex != i) std::swap(refs[i], refs[bestIndex]);
    }
}

bool isListedTroop(TroopRef ref, int& list, int& index)
{
    list = troopRefList(ref);
    index = troopRefIndex(ref);
    if (list < 0 || list >= kCountryCount) return false;
    if (index >= theGame()->troopSlotCount(list)) return false;
    return presenceWord(theGame()->troopList(list)[index]) == 1;
}

int compareTroopRefValidity(TroopRef a, TroopRef b)
{
    int list = 0;
    int index = 0;
    const bool va = isListedTroop(a, list, index);
    const bool vb = isListedTroop(b, list, index);
    if (va && vb) return 0;
    if (!va && vb) return -1;
    return 1;
}

int troopStateRank(std::uint16_t flags)
{
    int rank = 0;
    if (flags & TroopInProduction) rank = 10;
    else if (flags & TroopInFacility) rank = 2;
    else if (flags & TroopCarried) rank = 4;
    else if (flags & TroopCarriesCargo) rank = 6;
    if (flags & TroopActed) rank = rank != 0 ? rank + 1 : 8;
    return rank;
}

bool troopRefBeforeByNumber(const TroopRef* a, const TroopRef* b)
{
    return beforeByKey(a, b, [](const TroopRecord& x, const TroopRecord& y) { return x.serial < y.serial; });
}

bool troopRefBeforeByUnitCode(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey(a, b, [](const TroopRecord& t) { return unitCodeOf(t); });
}

bool troopRefBeforeByState(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey(a, b, [](const TroopRecord& t) { return troopStateRank(t.flags); });
}

bool troopRefBeforeByPosition(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey(a, b, [](const TroopRecord& t) { return t.col * 256 + t.row; });
}

bool troopRefBeforeByName(const TroopRef* a, const TroopRef* b)
{
    return beforeByKey(a, b, [](const TroopRecord& x, const TroopRecord& y) {
        const int order = lstrcmpA(x.name, y.name);
        if (order != 0) return order < 0;
        return numberTie(x, y);
    });
}

bool troopRefBeforeByUnitName(const TroopRef* a, const TroopRef* b)
{
    return beforeByKey(a, b, [](const TroopRecord& x, const TroopRecord& y) {
        const int order = lstrcmpA(unitNameOf(x), unitNameOf(y));
        if (order != 0) return order < 0;
        return x.unitTypeId < y.unitTypeId;
    });
}

bool troopRefBeforeByMembers(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey(a, b, [](const TroopRecord& t) { return t.memberCount(); });
}

bool troopRefBeforeByLevel(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey(a, b, [](const TroopRecord& t) { return experienceLevel(t.experience); });
}

bool troopRefBeforeByFatigue(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey(a, b, [](const TroopRecord& t) { return t.fatigue; });
}

bool troopRefBeforeByFuel(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey(a, b, [](const TroopRecord& t) { return t.fuel; });
}

TroopRefComparator troopRefComparator(int key)
{
    static constexpr TroopRefComparator kByKey[TroopSortKeyCount] = {
        troopRefBeforeByNumber,   troopRefBeforeByUnitCode, troopRefBeforeByState, troopRefBeforeByPosition,
        troopRefBeforeByName,     troopRefBeforeByUnitName, troopRefBeforeByMembers, troopRefBeforeByLevel,
        troopRefBeforeByFatigue,  troopRefBeforeByFuel,
    };
    return key >= 0 && key < TroopSortKeyCount ? kByKey[key] : nullptr;
}
