// The developer's integrity report after a computer turn: troops that the
// hex slots, the carriers, the facilities or their own flags disagree
// about. It only reads the game.
#pragma once

#include <string>

class VNQCGame;

// One line per disagreement, each ending in a new line; empty when the
// records agree. Shift-JIS, as the message box shows it.
std::string ghostTroopReport(const VNQCGame& game);
