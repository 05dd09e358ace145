// The game object of a benchmark program: started on the bundled data with
// a bundled map loaded, as a player loads it.
#pragma once

#include "game/data/game.h"

#include <memory>

// Null (after a message on standard error) when the map cannot be loaded.
std::unique_ptr<VNQCGame> startBenchGame(const char* mapFile);
