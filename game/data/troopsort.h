// Ordering of troop lists by a column: one selection sort over 32-bit
// elements and the comparators of the map troop lists, chosen by sort key.
#pragma once

#include <cstdint>
#include <vector>

#include "game/data/troopref.h"

// True when the first element is to stay ahead of the second.
using TroopRefComparator = bool (*)(const TroopRef* first, const TroopRef* second);

// In-place selection sort: a later candidate replaces the current best
// whenever the comparator does not keep the best ahead of it. The comparator
// sees copies, never elements of the vector.
void selectionSortTroopRefs(std::vector<TroopRef>& refs, TroopRefComparator before);

enum TroopSortKey {
    TroopSortNumber = 0, TroopSortUnitCode, TroopSortState, TroopSortPosition, TroopSortName,
    TroopSortUnitName, TroopSortMembers, TroopSortLevel, TroopSortFatigue, TroopSortFuel,
    TroopSortKeyCount,
};

// The comparators below read the troops of the current game (theGame()).
// A reference is listed when it names a troop of a country list 0-7 that
// stands on the map (presence word 1).
bool isListedTroop(TroopRef ref, int& list, int& index);
// 1: a ahead, -1: a not ahead, 0: both listed, compare the keys.
int compareTroopRefValidity(TroopRef a, TroopRef b);

bool troopRefBeforeByNumber(const TroopRef* a, const TroopRef* b);
bool troopRefBeforeByUnitCode(const TroopRef* a, const TroopRef* b);
bool troopRefBeforeByState(const TroopRef* a, const TroopRef* b);
bool troopRefBeforeByPosition(const TroopRef* a, const TroopRef* b);
bool troopRefBeforeByName(const TroopRef* a, const TroopRef* b);
bool troopRefBeforeByUnitName(const TroopRef* a, const TroopRef* b);
bool troopRefBeforeByMembers(const TroopRef* a, const TroopRef* b);
bool troopRefBeforeByLevel(const TroopRef* a, const TroopRef* b);
bool troopRefBeforeByFatigue(const TroopRef* a, const TroopRef* b);
bool troopRefBeforeByFuel(const TroopRef* a, const TroopRef* b);

// The comparator of a sort key 0-9; null for any other key.
TroopRefComparator troopRefComparator(int key);

// The campaign's carried-over troops: elements are indexes into the game's
// carried list, valid below its count when the troop's presence word is not
// 0 (troops not yet appeared included). Names sort without a tie-break.
int compareCarriedValidity(TroopRef a, TroopRef b);
bool carriedTroopBeforeByNumber(const TroopRef* a, const TroopRef* b);
bool carriedTroopBeforeByUnitCode(const TroopRef* a, const TroopRef* b);
bool carriedTroopBeforeByState(const TroopRef* a, const TroopRef* b);
bool carriedTroopBeforeByPosition(const TroopRef* a, const TroopRef* b);
bool carriedTroopBeforeByName(const TroopRef* a, const TroopRef* b);
bool carriedTroopBeforeByUnitName(const TroopRef* a, const TroopRef* b);
bool carriedTroopBeforeByMembers(const TroopRef* a, const TroopRef* b);
bool carriedTroopBeforeByLevel(const TroopRef* a, const TroopRef* b);
bool carriedTroopBeforeByFatigue(const TroopRef* a, const TroopRef* b);
bool carriedTroopBeforeByFuel(const TroopRef* a, const TroopRef* b);
TroopRefComparator carriedTroopComparator(int key);
// Carried state rank: aboard 4, carrying 6, else 0.
int carriedStateRank(std::uint16_t flags);

// The destroyed-troop lists: elements are slot << 16 | country; an element
// is used when it names a taken record of a country list 0-7. Key 0 keeps
// slot order whatever the use; keys 1-3 (number, position, name) put used
// records first.
bool destroyedSlotOrder(const TroopRef* a, const TroopRef* b);
bool destroyedSerialOrder(const TroopRef* a, const TroopRef* b);
bool destroyedPositionOrder(const TroopRef* a, const TroopRef* b);
bool destroyedNameOrder(const TroopRef* a, const TroopRef* b);
// The comparator of a destroyed-list key 0-3; null for any other key.
TroopRefComparator destroyedTroopComparator(int key);

// State rank of a flags word: idle 0, stored 2, aboard 4, carrying 6,
// acted 8, in production 10; acted adds 1 to a non-zero rank.
int troopStateRank(std::uint16_t flags);
