// The values of a loaded map's or save's records, checked before anything
// is played on them (see game_loadcheck.cpp).
#pragma once

#include <string>

class VNQCGame;

// Every troop of the map lists and (fromSave) every facility of the game
// just read; false with the first fault, in words for the user.
bool checkLoadedRecords(const VNQCGame& game, std::string& why, bool fromSave);

// The first fault of one troop's standing order and of its carrier and
// cargo links, in words for the user after the troop's name, or null: an
// order of a kind the rules have, naming no troop beyond its list; a
// carried troop in a cargo slot of its carrier and where the carrier
// stands; every cargo slot naming a troop aboard; the cargo mark with the
// slots. Linked troops are both on the map or both still to arrive. counts
// holds the number of troops of each map list.
const char* troopLinkFault(const VNQCGame& game, const int* counts, int list, int index);
