// Playing a mutated game that loaded: every country taking part is the
// computer's, the game runs to the end of its current turn (or its own
// end), and every troop record is checked after the load and after every
// computer turn.
#pragma once

#include "tests/fuzz/fuzzdriver.h"

#include <string>

class GameHarness;

// After a load: the invariants, then the play. Played, or Fault with the
// first broken invariant and when it broke.
FuzzOutcome playLoadedGame(GameHarness& h, std::string& fault);
