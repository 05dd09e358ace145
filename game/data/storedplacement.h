// The placement of a stored troop (of the player's own roster or of the
// hard rule's) on the map at a campaign map's deployment.
#pragma once

class VNQCGame;

// Places store entry n of the roster the game places from at the hex for
// the current country (into the hex's facility or onto the ground) and
// clears the entry. The troop's index in its country's list, -1 when the
// entry is empty or out of range, the facility has no free slot or the
// country's list has no room (nothing changed).
int placeStoredTroop(VNQCGame& game, int n, int col, int row, bool intoFacility);
