// The rules' requests to the windows that wait until the window is done:
// a blink, a centring or a redraw of the map, a progress report of the
// computer player. Each returns at once while no game runs or when the
// window is missing, and false when the game is being closed.
#pragma once

#include "game/rules/windowservices.h"

class VNQCGame;

bool requestBlink(VNQCGame& game, VNQCWindowServices& windows, int col, int row);
bool requestCentreOn(VNQCGame& game, VNQCWindowServices& windows, int col, int row);
// A redraw of the map that the caller waits for with waitForRedraw, after
// telling the other windows meanwhile; false when there is no map to wait
// for. drawn is the caller's automatic-reset event, kept between calls:
// making one is a call to the system, and the computer waits for a redraw
// after each command.
bool requestWaitedRedraw(VNQCGame& game, VNQCWindowServices& windows, ktCEvent& drawn);
bool waitForRedraw(VNQCGame& game, ktCEvent& drawn);
// With wait, returns once the progress window has shown the value.
bool reportThinkProgress(VNQCGame& game, VNQCWindowServices& windows, int value, bool wait);
