// The action history of the game object: its parties, sight, turn and
// places come from this game.
#include "game/data/game.h"

// The source is wired on the first call, so a history reached through here can already resolve
// troops, sight and places.
VNQCActionHistory& VNQCGame::history()
{
    if (!historyConnected_) connectHistory();
    return history_;
}

// The callbacks keep this game's address and read its state when asked, so a new turn needs no
// second connection.
void VNQCGame::connectHistory()
{
    HistorySource source;
    source.data = &master_;
    source.troop = troopLookup();
    source.turn = [this] { return static_cast<int>(progress_.turn); };
    source.plays = [this](int n) { return isTakingPart(n); };
    // A col of -1 means no hex was given, so the check without a position answers.
    source.sees = [this](int viewer, int list, int index, int col, int row) {
        return col == -1 ? canCountrySeeTroop(viewer, list, index) : canCountrySeeTroopAt(viewer, list, index, col, row);
    };
    source.facility = [this](int n) -> const FacilityRecord* {
        return n >= 0 && n < static_cast<int>(facilities_.size()) ? &facilities_[n] : nullptr;
    };
    // Coordinates off the map give null here and terrain 0 below, so neither lookup is made with
    // them.
    source.facilityAt = [this](int col, int row) { return isOnMap(col, row) ? facilityAt(col, row) : nullptr; };
    source.terrainAt = [this](int col, int row) { return isOnMap(col, row) ? effectiveTerrainType(col, row) : 0; };
    history_.setSource(std::move(source));
    historyConnected_ = true;
}

std::string VNQCGame::historySidePath(const std::string& savePath) const
{
    return historySideFilePath(savePath, isSimplePlay());
}

void VNQCGame::formatHistoryCsvLine(const HistoryEntry& entry, std::string& line, int viewingCountry) const
{
    ::formatHistoryCsvLine(entry, line, HistoryTextContext{&master_, viewingCountry});
}
