// The states a troop record may never be in, checked over every list of a
// game: a troop on the map is the unit its hex names, a carried troop is in
// its carrier's cargo and stands where the carrier stands, every cargo slot
// names a carried troop that names its carrier back, every unit a hex names
// is a troop on that hex, and every standing order that names a troop names
// one of the list. Each fault is one line of the answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

class VNQCGame;

std::vector<std::string> troopInvariantFaults(const VNQCGame& game);

class GameHarness;

// Plays the started game's computer turns one at a time: the think's
// closing hand-shake is held after each, afterTurn reads the game while the
// phase thread waits, and the turn goes on when it answers true. Ends at the
// game's end, after the turn lastTurn, or at the time-out; the number of
// computer turns seen.
int playHeldComputerTurns(GameHarness& h, int lastTurn, unsigned long timeoutMs,
                          const std::function<bool(VNQCGame&)>& afterTurn);
