// The weapon-range questions the interception rules ask of a troop: how far
// its loaded weapons reach a target class and whether one fires directly.
#pragma once

class VNQCGame;
struct TroopRecord;

// Largest range among the loaded, unguided weapons that hit the class;
// direct (when given) tells whether one of them fires directly. 0 for a troop
// that cannot fight.
int maxWeaponRangeAgainst(const VNQCGame& game, const TroopRecord& troop, int targetClass, bool* direct = nullptr);
// Some loaded weapon hits the class and fires directly.
bool hasDirectFireWeaponAgainst(const VNQCGame& game, const TroopRecord& troop, int targetClass);
// The troop's interception range on the layer and its weapon range against
// the class both reach the distance; next door only with a direct weapon.
bool canInterceptAtDistance(const VNQCGame& game, int list, int index, int distance, int layer, int targetClass);
