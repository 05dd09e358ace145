// The action history of the game object.
#include "game/data/game.h"
