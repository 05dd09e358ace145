// The numbers of a merge and a split: which members move, and how fuel,
// experience, fatigue, formation counts and ammunition are shared by member
// counts (integer divisions throughout). The commands that run a merge or
// a split (hex slots, mines, pacts, history) build on these.
#pragma once

#include <cstdint>

struct TroopRecord;

// The fuel of one merge or split step: g is the terrain's movement value at
// the partner's or the split hex; after a fast move 2g, otherwise 2g plus the
// move's cost when that cost plus g exceeds the pack's normal move, else g.
int mergeStepFuel(int g, bool fastMove, int moveCost, int normalMove);

// The troop gives members to the partner so that the partner ends with
// total live members. slotsWithAmmunition: bit i when slot i of the troop's
// pack holds ammunition. Answers the members moved (0 when the partner
// already had the total: nothing changes then).
int mergeTroopNumbers(TroopRecord& troop, TroopRecord& partner, int total, int stepFuel, int formationSize,
                      std::uint8_t slotsWithAmmunition);

// The new troop (a copy of the troop) takes the troop's first count
// members; the troop keeps the rest. The new troop pays the step's fuel.
void splitTroopNumbers(TroopRecord& troop, TroopRecord& newTroop, int count, int stepFuel);
