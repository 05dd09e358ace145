// The rules' requests to the windows that wait until the window is done:
// a blink or a centring on the map, a progress report of the computer
// player. Each returns at once while no game runs or when the window is
// missing, and false when the game is being closed.
#pragma once

#include "game/rules/windowservices.h"

class VNQCGame;

bool requestBlink(VNQCGame& game, VNQCWindowServices& windows, int col, int row);
bool requestCentreOn(VNQCGame& game, VNQCWindowServices& windows, int col, int row);
// With wait, returns once the progress window has shown the value.
bool reportThinkProgress(VNQCGame& game, VNQCWindowServices& windows, int value, bool wait);
