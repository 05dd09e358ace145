// The game object of a benchmark program: started on the bundled data with
// a bundled map loaded, as a player loads it, and a random pool made from a
// fixed seed, so that every game of a run, and of every build, draws the
// same numbers.
#pragma once

#include "game/data/game.h"

#include <cstdint>
#include <memory>

// Null (after a message on standard error) when the map cannot be loaded.
std::unique_ptr<VNQCGame> startBenchGame(const char* mapFile);

// The country's Action phase of turn 1 set up as the think meets it: what
// it sees, the zones and its map analysis recomputed.
void prepareTurn(VNQCGame& game, int country);

// One range of every troop of the country: the floor's plain one, or as the
// computer player's think builds it for a troop (the troops marked in the
// window only, the safe map, known minefields kept off, its map analysis,
// the targets marked).
void rangeOfEveryTroop(VNQCGame& game, int country, bool asTheThink);

// What a played stretch left, for comparing builds: every troop record and
// the history, hashed. The same game must end the same.
std::uint64_t benchStateHash(VNQCGame& game);

// VNQ_RANGE_KEEP=0: the think keeps no range search (every range searched
// again, as with nothing kept); =check: each search laid out again from a
// kept one is built afresh as well and compared.
void keepRangesAsTheEnvironmentSays();
// The think's range searches and laid-out ones since the last report.
void reportRangeKeeping();
