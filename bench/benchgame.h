// The game object of a benchmark program: started on the bundled data with
// a bundled map loaded, as a player loads it, and a random pool made from a
// fixed seed, so that every game of a run, and of every build, draws the
// same numbers.
#pragma once

#include "game/data/game.h"

#include <memory>

// Null (after a message on standard error) when the map cannot be loaded.
std::unique_ptr<VNQCGame> startBenchGame(const char* mapFile);
