// Orders of the stored troops' slots in the roster the game places from
// (the hard-rule store in a hard-rule game): used slots ahead of free
// ones, then ascending by the key; equal keys by slot, except names and
// unit-type names, which keep no tie-break.
#pragma once

#include "game/data/troopref.h"

#include <vector>

class VNQCGame;

enum StoredSortKey {
    StoredSortNumber = 0, StoredSortKind, StoredSortName, StoredSortUnitType, StoredSortMembers, StoredSortLevel,
    StoredSortFuel, StoredSortCost, kStoredSortKeys,
};

// The slot of each element is its low 16 bits (0xFFFF: an empty row); the
// other bits travel with it.
void sortStoredSlots(const VNQCGame& game, std::vector<TroopRef>& slots, int key);
