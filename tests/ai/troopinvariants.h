// The states a troop record may never be in, checked over every list of a
// game: a troop on the map is the unit its hex names, a carried troop is in
// its carrier's cargo and stands where the carrier stands, every cargo slot
// names a carried troop that names its carrier back, every unit a hex names
// is a troop on that hex, and every standing order that names a troop names
// one of the list. Each fault is one line of the answer.
#pragma once

#include <string>
#include <vector>

class VNQCGame;

std::vector<std::string> troopInvariantFaults(const VNQCGame& game);
