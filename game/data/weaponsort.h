// Ordering of the weapon list: the comparators of its sort keys, handed to
// the shared selection sort. Elements are unit-type ids of the current
// game's master data (theGame()).
#pragma once

#include "game/data/troopsort.h"

enum WeaponSortKey {
    WeaponSortType = 0,     // unit-type code, then catalogue order
    WeaponSortName,         // name, byte-wise, no tie-break
    WeaponSortSize,         // formation size, then catalogue order
    WeaponSortPrice,        // formation size x unit price, then catalogue order
    WeaponSortKeep,         // every pair already in order: the list stays as it is
    WeaponSortKeyCount,
};

bool weaponBeforeByType(const TroopRef* a, const TroopRef* b);
bool weaponBeforeByName(const TroopRef* a, const TroopRef* b);
bool weaponBeforeBySize(const TroopRef* a, const TroopRef* b);
bool weaponBeforeByPrice(const TroopRef* a, const TroopRef* b);
bool weaponBeforeAlways(const TroopRef* a, const TroopRef* b);

// The comparator of a sort key 0-4; null for any other key.
TroopRefComparator weaponComparator(int key);
