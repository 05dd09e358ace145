// The action history of the game object.
#include "game/data/game.h"

VNQCActionHistory& VNQCGame::history()
{
    if (!historyConnected_) connectHistory({}, {});
    return history_;
}

void VNQCGame::connectHistory(std::function<int()> turn,
                              std::function<bool(int viewer, int list, int index, int col, int row)> sees)
{
    HistorySource source;
    source.data = &master_;
    source.troop = troopLookup();
    source.turn = std::move(turn);
    source.plays = [this](int n) {
        return countries_[n].control != ControlAbsent && countries_[n].inPlay == 1;
    };
    source.sees = std::move(sees);
    history_.setSource(std::move(source));
    historyConnected_ = true;
}

void VNQCGame::formatHistoryCsvLine(const HistoryEntry& entry, std::string& line, int viewingCountry) const
{
    ::formatHistoryCsvLine(entry, line, HistoryTextContext{&master_, viewingCountry});
}
