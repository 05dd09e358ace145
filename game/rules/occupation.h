// What follows from fights and captures: troops removed with their losses
// counted, facilities occupied and captured, a fallen capital turned into a
// big city, the surrender of a country, and alliances and pacts broken by
// attacks and occupations.
#pragma once

class VNQCGame;
class VNQCWindowServices;

// ---- Troop removal ----

// Removes a troop and, first, its cargo, with the loss bookkeeping:
// destroyed list, lost members, victory-check flags. keepRecord keeps the
// record (members and cargo zeroed, marked as recorded).
void destroyTroop(VNQCGame& game, int list, int index, bool keepRecord = false);
// Takes a troop off its hex slot, out of its facility and out of its
// carrier's cargo.
void takeTroopOffMap(VNQCGame& game, int list, int index);
// The disband command's removal: off the map, then destroyed. The
// country's count of troops lost in production is left alone; the
// no-troops defeat rule reads it.
void removeDisbandedTroop(VNQCGame& game, int list, int index);
// The developer's destruction of the building on a hex: its durability
// goes (a capital keeps one point), its stationed troops are destroyed
// and, under the ownerless-ruins rule, its owner is cleared. False when
// the hex holds no building.
bool destroyBuildingAt(VNQCGame& game, int col, int row);
// Installs the destruction of crashed aircraft as the game's crash handler.
void installTroopRemovalRules(VNQCGame& game);

// ---- Relations ----

void breakAlliances(VNQCGame& game, int country);
void breakPact(VNQCGame& game, int a, int b);
void leaveCivilAlliance(VNQCGame& game, int country);

// ---- Occupation ----

struct OccupationResult {
    bool happened = false;     // the troop stood on a facility it could occupy
    bool captured = false;
    int capturedTroops = 0;    // stationed troops taken over
    int destroyedTroops = 0;   // stationed troops lost instead
    bool troopLimitReached = false;  // the user was told the captures failed
};
// Command 3 of troop (list, index) on its own hex. With windows, the
// occupation notice, the level effect, the captured troops' notices and the
// scenario's capture event are shown; threadCommand: the phase thread runs
// the command.
OccupationResult occupyFacility(VNQCGame& game, int list, int index, VNQCWindowServices* windows = nullptr,
                                bool threadCommand = false);

// ---- Capitals and surrender ----

// The facility becomes the big-city type with its values capped.
void convertCapitalToCity(VNQCGame& game, int facilityIndex);
// A country subject to the capital condition without an intact capital
// loses (state 111) and leaves play; the game is over when only allies are
// left. Answers whether any country was defeated.
bool decideCapitalLosses(VNQCGame& game);
// The surrender of a country: its reference capital is taken from it (or it
// becomes subject to the capital condition), then the game is decided.
// The surrender of a country: its notice, its capital taken from it, the
// victory conditions evaluated and the windows refreshed (windows may be
// null where none shows the game).
void surrenderCountryNow(VNQCGame& game, int country, VNQCWindowServices* windows);
