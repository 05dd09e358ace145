/*
 * Orders lists of troop references by a chosen key, for map troops, carried-over troops and
 * destroyed troops. A caller picks a comparator by key number and hands it to the selection sort.
 * Almost all comparators first settle whether both references name an existing entry and look at
 * the records only if they do. The records are found through the global game object on each
 * comparison, so the game must exist and its lists must not change during a sort.
 */
#include "game/data/troopsort.h"

#include <windows.h>

#include "game/data/game.h"

#include <cstring>

namespace {

int presenceWord(const TroopRecord& troop)
{
    // Both bytes form one 16-bit value, so a troop with carryOverHigh 1 and used 1 gives 257, not
    // 1.
    return troop.carryOverHigh * 256 + troop.used;
}

int unitCodeOf(const TroopRecord& troop)
{
    const UnitTypeRecord* type = theGame()->masterData().unitType(troop.unitTypeId);
    // A type missing from the master data sorts as code 0, and in the next function as an empty
    // name.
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

// The two comparator families differ in their validity prefix and in
// where their troops are.
struct MapListFamily {
    static int validity(TroopRef a, TroopRef b) { return compareTroopRefValidity(a, b); }
    static const TroopRecord& troop(TroopRef ref) { return theGame()->troopList(troopRefList(ref))[troopRefIndex(ref)]; }
};
// The whole reference is an index into the carried-over list here; no list code is packed into it.
struct CarriedFamily {
    static int validity(TroopRef a, TroopRef b) { return compareCarriedValidity(a, b); }
    static const TroopRecord& troop(TroopRef ref) { return theGame()->carriedOverList()[ref]; }
};

// Runs the validity prefix, then the key comparison of two valid troops.
template <typename Family, typename KeyBefore>
bool beforeByKey(const TroopRef* a, const TroopRef* b, KeyBefore keyBefore)
{
    const int validity = Family::validity(*a, *b);
    // This must come before Family::troop, which indexes without a test. Only two valid references
    // reach the key comparison.
    if (validity != 0) return validity > 0;
    return keyBefore(Family::troop(*a), Family::troop(*b));
}

// A plain number key with the troop-number tie.
template <typename Family, typename Key>
bool beforeByNumberKey(const TroopRef* a, const TroopRef* b, Key key)
{
    return beforeByKey<Family>(a, b, [key](const TroopRecord& x, const TroopRecord& y) {
        const auto kx = key(x);
        const auto ky = key(y);
        // Equal keys fall through to the troop number, which keeps the order independent of where
        // the troops stood before the sort, as long as their numbers differ.
        if (kx != ky) return kx < ky;
        return numberTie(x, y);
    });
}

int validityOf(bool va, bool vb)
{
    // The last case also covers two invalid references: a counts as ahead, whichever way round
    // they are passed. That is not a strict ordering, so these comparators do not meet the
    // requirements of std::sort.
    if (va && vb) return 0;
    if (!va && vb) return -1;
    return 1;
}

int positionKey(const TroopRecord& t)
{
    // Column first, then row: column 3, row 5 gives 773. The row is a single byte, so it cannot
    // run into the next column.
    return t.col * 256 + t.row;
}

bool byNumber(const TroopRecord& x, const TroopRecord& y)
{
    return x.serial < y.serial;
}

bool byName(const TroopRecord& x, const TroopRecord& y)
{
    // lstrcmpA compares by the user's locale, not by byte value, so strcmp would give another
    // order. Equal names have no tie rule here.
    return lstrcmpA(x.name, y.name) < 0;
}

bool byUnitName(const TroopRecord& x, const TroopRecord& y)
{
    return lstrcmpA(unitNameOf(x), unitNameOf(y)) < 0;
}

// The keys that both families compare alike.
template <typename Family>
bool beforeByUnitCode(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey<Family>(a, b, unitCodeOf);
}
template <typename Family>
bool beforeByPosition(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey<Family>(a, b, positionKey);
}
template <typename Family>
bool beforeByMembers(const TroopRef* a, const TroopRef* b)
{
    // Sorts by live members, not by the sum of their strengths.
    return beforeByNumberKey<Family>(a, b, [](const TroopRecord& t) { return t.memberCount(); });
}
template <typename Family>
bool beforeByLevel(const TroopRef* a, const TroopRef* b)
{
    // Compares levels, not points: 500 and 900 are both level 2, so their troop numbers decide.
    return beforeByNumberKey<Family>(a, b, [](const TroopRecord& t) { return experienceLevel(t.experience); });
}
template <typename Family>
bool beforeByFatigue(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey<Family>(a, b, [](const TroopRecord& t) { return t.fatigue; });
}
template <typename Family>
bool beforeByFuel(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey<Family>(a, b, [](const TroopRecord& t) { return t.fuel; });
}

}  // namespace

void selectionSortTroopRefs(std::vector<TroopRef>& refs, TroopRefComparator before)
{
    const size_t n = refs.size();
    // Stopping at i + 1 < n avoids n - 1, which would wrap around for an empty list.
    for (size_t i = 0; i + 1 < n; ++i) {
        TroopRef best = refs[i];
        size_t bestIndex = i;
        for (size_t j = i + 1; j < n; ++j) {
            TroopRef candidate = refs[j];
            // The candidate wins whenever best is not strictly ahead, so among full ties the last
            // one is taken: A1, A2, B with equal A keys becomes A2, A1, B. Testing
            // before(&candidate, &best) instead would change that order.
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
    // The order of the tests matters: list and index must be in range before the record is read.
    // Both outputs are written even when the answer is false.
    if (list < 0 || list >= kCountryCount) return false;
    if (index >= theGame()->troopCount(list)) return false;
    return presenceWord(theGame()->troopList(list)[index]) == 1;
}

int compareTroopRefValidity(TroopRef a, TroopRef b)
{
    int list = 0;
    int index = 0;
    const bool va = isListedTroop(a, list, index);
    const bool vb = isListedTroop(b, list, index);
    return validityOf(va, vb);
}

int troopStateRank(std::uint16_t flags)
{
    int rank = 0;
    // The first matching state wins, so a troop in production ranks 10 even if it is also carried.
    if (flags & TroopInProduction) rank = 10;
    else if (flags & TroopInFacility) rank = 2;
    else if (flags & TroopCarried) rank = 4;
    else if (flags & TroopCarriesCargo) rank = 6;
    // A troop that has acted comes directly after those in the same state that have not: carried
    // gives 4 or 5. With no other state the rank is 8, behind the cargo carriers at 6 and 7 but
    // ahead of production, while an idle troop stays at 0.
    if (flags & TroopActed) rank = rank != 0 ? rank + 1 : 8;
    return rank;
}

bool troopRefBeforeByNumber(const TroopRef* a, const TroopRef* b)
{
    // The number is the whole key, so nothing further separates two troops with the same one.
    return beforeByKey<MapListFamily>(a, b, byNumber);
}

bool troopRefBeforeByUnitCode(const TroopRef* a, const TroopRef* b)
{
    return beforeByUnitCode<MapListFamily>(a, b);
}

bool troopRefBeforeByState(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey<MapListFamily>(a, b, [](const TroopRecord& t) { return troopStateRank(t.flags); });
}

bool troopRefBeforeByPosition(const TroopRef* a, const TroopRef* b)
{
    return beforeByPosition<MapListFamily>(a, b);
}

bool troopRefBeforeByName(const TroopRef* a, const TroopRef* b)
{
    return beforeByKey<MapListFamily>(a, b, [](const TroopRecord& x, const TroopRecord& y) {
        const int order = lstrcmpA(x.name, y.name);
        // Troops with the same name are ordered by number, unlike in the carried-over list.
        if (order != 0) return order < 0;
        return numberTie(x, y);
    });
}

bool troopRefBeforeByUnitName(const TroopRef* a, const TroopRef* b)
{
    return beforeByKey<MapListFamily>(a, b, [](const TroopRecord& x, const TroopRecord& y) {
        const int order = lstrcmpA(unitNameOf(x), unitNameOf(y));
        if (order != 0) return order < 0;
        // Different types can share a name; the type id keeps troops of one type together. Troops
        // of the same type remain tied.
        return x.unitTypeId < y.unitTypeId;
    });
}

bool troopRefBeforeByMembers(const TroopRef* a, const TroopRef* b)
{
    return beforeByMembers<MapListFamily>(a, b);
}

bool troopRefBeforeByLevel(const TroopRef* a, const TroopRef* b)
{
    return beforeByLevel<MapListFamily>(a, b);
}

bool troopRefBeforeByFatigue(const TroopRef* a, const TroopRef* b)
{
    return beforeByFatigue<MapListFamily>(a, b);
}

bool troopRefBeforeByFuel(const TroopRef* a, const TroopRef* b)
{
    return beforeByFuel<MapListFamily>(a, b);
}

TroopRefComparator troopRefComparator(int key)
{
    // A comparator's place in this table is its key number, so the order must match the sort keys.
    static constexpr TroopRefComparator kByKey[TroopSortKeyCount] = {
        troopRefBeforeByNumber,  troopRefBeforeByUnitCode, troopRefBeforeByState,   troopRefBeforeByPosition,
        troopRefBeforeByName,    troopRefBeforeByUnitName, troopRefBeforeByMembers, troopRefBeforeByLevel,
        troopRefBeforeByFatigue, troopRefBeforeByFuel,
    };
    // An unknown key gives null, which the sort would call without a test; check it before
    // sorting.
    return key >= 0 && key < TroopSortKeyCount ? kByKey[key] : nullptr;
}

// ---- The carried-over troops ----

int compareCarriedValidity(TroopRef a, TroopRef b)
{
    const VNQCGame& game = *theGame();
    auto valid = [&](TroopRef ref) {
        // The cast turns a reference with its top bit set into a negative number, which is refused
        // before it can index the list. Any nonzero presence value counts here, where the map
        // lists demand exactly 1.
        return static_cast<int>(ref) >= 0 && static_cast<int>(ref) < game.carriedTroopCount() &&
               presenceWord(theGame()->carriedOverList()[ref]) != 0;
    };
    return validityOf(valid(a), valid(b));
}

int carriedStateRank(std::uint16_t flags)
{
    // Facility, production and acted flags play no part in this list. Carried comes before
    // carrying cargo, so a troop with both flags ranks 4.
    if (flags & TroopCarried) return 4;
    if (flags & TroopCarriesCargo) return 6;
    return 0;
}

bool carriedTroopBeforeByNumber(const TroopRef* a, const TroopRef* b)
{
    return beforeByKey<CarriedFamily>(a, b, byNumber);
}

bool carriedTroopBeforeByUnitCode(const TroopRef* a, const TroopRef* b)
{
    return beforeByUnitCode<CarriedFamily>(a, b);
}

bool carriedTroopBeforeByState(const TroopRef* a, const TroopRef* b)
{
    return beforeByNumberKey<CarriedFamily>(a, b, [](const TroopRecord& t) { return carriedStateRank(t.flags); });
}

bool carriedTroopBeforeByPosition(const TroopRef* a, const TroopRef* b)
{
    return beforeByPosition<CarriedFamily>(a, b);
}

bool carriedTroopBeforeByName(const TroopRef* a, const TroopRef* b)
{
    // Equal names are left tied, so their order follows from how the sort treats ties.
    return beforeByKey<CarriedFamily>(a, b, byName);
}

bool carriedTroopBeforeByUnitName(const TroopRef* a, const TroopRef* b)
{
    // Troops whose unit names match stay tied as well; the type id is not consulted.
    return beforeByKey<CarriedFamily>(a, b, byUnitName);
}

bool carriedTroopBeforeByMembers(const TroopRef* a, const TroopRef* b)
{
    return beforeByMembers<CarriedFamily>(a, b);
}

bool carriedTroopBeforeByLevel(const TroopRef* a, const TroopRef* b)
{
    return beforeByLevel<CarriedFamily>(a, b);
}

bool carriedTroopBeforeByFatigue(const TroopRef* a, const TroopRef* b)
{
    return beforeByFatigue<CarriedFamily>(a, b);
}

bool carriedTroopBeforeByFuel(const TroopRef* a, const TroopRef* b)
{
    return beforeByFuel<CarriedFamily>(a, b);
}

TroopRefComparator carriedTroopComparator(int key)
{
    // Holds the keys in the same order as the map-list table, so one key number means the same
    // sort in both lists.
    static constexpr TroopRefComparator kByKey[TroopSortKeyCount] = {
        carriedTroopBeforeByNumber,  carriedTroopBeforeByUnitCode, carriedTroopBeforeByState,
        carriedTroopBeforeByPosition, carriedTroopBeforeByName,    carriedTroopBeforeByUnitName,
        carriedTroopBeforeByMembers, carriedTroopBeforeByLevel,    carriedTroopBeforeByFatigue,
        carriedTroopBeforeByFuel,
    };
    return key >= 0 && key < TroopSortKeyCount ? kByKey[key] : nullptr;
}

// ---- The destroyed-troop lists ----

namespace {

// Country and slot of a reference; whether it names a used entry.
bool unpackDestroyedRef(TroopRef ref, int& country, int& slot)
{
    country = static_cast<int>(ref & 0xFFFF);
    slot = static_cast<int>(ref >> 16);
    // The range tests stand first because they guard the lookup. Neither half can be negative,
    // since both come from an unsigned value.
    return country < kCountryCount && slot < VNQCGame::kDestroyedListSize &&
           theGame()->destroyedTroop(country, slot).isUsed();
}

// 1: a ahead, -1: a not ahead, 0: both used, compare the keys.
int compareDestroyedUse(const TroopRef* a, const TroopRef* b)
{
    int c = 0, s = 0;
    const bool ua = unpackDestroyedRef(*a, c, s), ub = unpackDestroyedRef(*b, c, s);
    if (ua && !ub) return 1;
    if (!ua && ub) return -1;
    // Two unused entries count as a ahead, just as two invalid references do in the other
    // families.
    return ua ? 0 : 1;
}

// The key function also receives the slot numbers, which are not needed for finding the records
// but let a comparison break ties by slot.
template <typename Key>
bool destroyedOrder(const TroopRef* a, const TroopRef* b, Key key)
{
    const int use = compareDestroyedUse(a, b);
    if (use != 0) return use > 0;
    VNQCGame& game = *theGame();
    const int sa = static_cast<int>(*a >> 16), sb = static_cast<int>(*b >> 16);
    return key(game.destroyedTroop(static_cast<int>(*a & 0xFFFF), sa), game.destroyedTroop(static_cast<int>(*b & 0xFFFF), sb),
               sa, sb);
}

}  // namespace

// Compares slots alone: unused entries are not moved back, and the same slot in two countries is a
// tie.
bool destroyedSlotOrder(const TroopRef* a, const TroopRef* b) { return (*a >> 16) < (*b >> 16); }

bool destroyedSerialOrder(const TroopRef* a, const TroopRef* b)
{
    return destroyedOrder(a, b, [](const DestroyedTroopRecord& x, const DestroyedTroopRecord& y, int, int) {
        return x.serial < y.serial;
    });
}

bool destroyedPositionOrder(const TroopRef* a, const TroopRef* b)
{
    return destroyedOrder(a, b, [](const DestroyedTroopRecord& x, const DestroyedTroopRecord& y, int sa, int sb) {
        if (x.col != y.col) return x.col < y.col;
        if (x.row != y.row) return x.row < y.row;
        // Several troops can be listed for one hex; the lower slot then comes first.
        return sa < sb;
    });
}

bool destroyedNameOrder(const TroopRef* a, const TroopRef* b)
{
    return destroyedOrder(a, b, [](const DestroyedTroopRecord& x, const DestroyedTroopRecord& y, int, int) {
        // The name may fill its field with no terminator, so it is copied into a zeroed buffer one
        // byte longer before lstrcmpA reads it.
        char nx[sizeof x.name + 1] = {}, ny[sizeof y.name + 1] = {};
        std::memcpy(nx, x.name, sizeof x.name);
        std::memcpy(ny, y.name, sizeof y.name);
        return lstrcmpA(nx, ny) < 0;
    });
}

TroopRefComparator destroyedTroopComparator(int key)
{
    // This list has its own four keys; the numbers do not match those of the other two tables
    // beyond the first place.
    static constexpr TroopRefComparator kByKey[4] = {destroyedSlotOrder, destroyedSerialOrder, destroyedPositionOrder,
                                                     destroyedNameOrder};
    return key >= 0 && key < 4 ? kByKey[key] : nullptr;
}
