/*
 * Sorts references to stored troops by one of eight keys. sortStoredSlots looks up a comparator by
 * key and passes it to selectionSortTroopRefs. The comparators receive nothing but two references,
 * so they reach the roster and the unit types through the shared pointer g_game. That pointer is
 * set just before the sort and cleared just after it, and no comparator may run outside that span.
 */
#include "game/editors/storedtroopsort.h"

#include "game/data/game.h"
#include "game/data/troopsort.h"
#include "game/data/trooproster.h"

#include <windows.h>

namespace {

// The comparators read the game that sorts (one sort at a time, on the
// user-interface thread).
const VNQCGame* g_game = nullptr;

// Null stands for a slot past the capacity of the roster in use as well as for an unused one, so
// both count as free.
const StoredTroop* usedEntry(TroopRef ref)
{
    const int n = static_cast<int>(ref & 0xFFFF);
    const int capacity = g_game->isHdTroopGame() ? VNQCGame::hdTroopCapacity() : g_game->myTroopCapacity();
    if (n >= capacity) return nullptr;
    const StoredTroop& s = g_game->placedRosterEntry(n);
    return s.used ? &s : nullptr;
}

const UnitTypeRecord* typeOf(const StoredTroop& s) { return g_game->masterData().unitType(s.unitTypeId); }

// Numeric order on whatever key extracts from the entry; tieBySlot makes equal keys fall back to
// the lower slot.
template <typename Key>
bool ascending(const TroopRef* a, const TroopRef* b, Key key, bool tieBySlot)
{
    const StoredTroop* x = usedEntry(*a);
    const StoredTroop* y = usedEntry(*b);
    // A used entry goes before a free one. Two free ones answer true in both directions, which the
    // selection sort is given as it is but std::sort would not accept.
    if (!x || !y) return x || !y;
    const auto kx = key(*x), ky = key(*y);
    if (kx != ky || !tieBySlot) return kx < ky;
    return (*a & 0xFFFF) < (*b & 0xFFFF);
}

bool byNumber(const TroopRef* a, const TroopRef* b)
{
    return ascending(a, b, [](const StoredTroop& s) { return static_cast<int>(s.slotPlusOne); }, true);
}
bool byKind(const TroopRef* a, const TroopRef* b)
{
    // A unit type missing from the master data sorts as code 0.
    return ascending(a, b, [](const StoredTroop& s) { const UnitTypeRecord* t = typeOf(s); return t ? t->code : 0; }, true);
}
// Texts compare byte-wise as lstrcmpA does; equal texts keep no order of
// their own (the later one becomes the sort's pick).
template <typename Text>
bool byText(const TroopRef* a, const TroopRef* b, Text text)
{
    const StoredTroop* x = usedEntry(*a);
    const StoredTroop* y = usedEntry(*b);
    if (!x || !y) return x || !y;
    return lstrcmpA(text(*x), text(*y)) < 0;
}
bool byName(const TroopRef* a, const TroopRef* b)
{
    return byText(a, b, [](const StoredTroop& s) { return s.name; });
}
bool byUnitType(const TroopRef* a, const TroopRef* b)
{
    return byText(a, b, [](const StoredTroop& s) { const UnitTypeRecord* t = typeOf(s); return t ? t->name : ""; });
}
bool byMembers(const TroopRef* a, const TroopRef* b)
{
    return ascending(a, b, [](const StoredTroop& s) { return s.memberCount(); }, true);
}
bool byLevel(const TroopRef* a, const TroopRef* b)
{
    return ascending(a, b, [](const StoredTroop& s) { return experienceLevel(s.experience); }, true);
}
bool byFuel(const TroopRef* a, const TroopRef* b)
{
    return ascending(a, b, [](const StoredTroop& s) { return static_cast<unsigned>(s.fuel); }, true);
}
bool byCost(const TroopRef* a, const TroopRef* b)
{
    // Compared as unsigned, so a negative cost would sort behind the positive ones.
    return ascending(a, b, [](const StoredTroop& s) { return static_cast<uint32_t>(s.cost(g_game->masterData())); }, true);
}

// Indexed by StoredSortKey, so the order here must match the enum.
constexpr TroopRefComparator kComparators[kStoredSortKeys] = {byNumber,  byKind,  byName, byUnitType,
                                                              byMembers, byLevel, byFuel, byCost};

}  // namespace

void sortStoredSlots(const VNQCGame& game, std::vector<TroopRef>& slots, int key)
{
    // An unknown key leaves the list in its present order.
    if (key < 0 || key >= kStoredSortKeys) return;
    g_game = &game;
    selectionSortTroopRefs(slots, kComparators[key]);
    g_game = nullptr;
}
