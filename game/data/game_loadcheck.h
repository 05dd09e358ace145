// The values of a loaded map's or save's records, checked before anything
// is played on them (see game_loadcheck.cpp).
#pragma once

#include <string>

class VNQCGame;

// Every troop of the map lists and (fromSave) every facility of the game
// just read; false with the first fault, in words for the user.
bool checkLoadedRecords(const VNQCGame& game, std::string& why, bool fromSave);
