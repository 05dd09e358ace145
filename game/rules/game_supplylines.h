// The rules engine's part of the game object's supply lines.
#pragma once

class VNQCGame;

// Lets the game object's own operations (the start of a session) recompute
// the supply connections through the rules engine.
void installSupplyRules(VNQCGame& game);
