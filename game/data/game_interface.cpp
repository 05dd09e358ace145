// The game object's state that the game shell reads and writes: the input,
// replay and saved flags, the layer display masks and the display switches
// of the View menu.
#include "game/data/game.h"

#include "game/data/rulenumbers.h"

void VNQCGame::resetInterfaceState()
{
    // Every altitude layer and every kind of area shown.
    layerMasks_[0] = layerMasks_[1] = kEveryLayerMask;
    layerMasks_[2] = layerMasks_[3] = kEveryAreaMask;
    inputFlag_ = 1;
    automaticReplayFlag_ = 0;
    strategicScreen_ = 0;
}

bool VNQCGame::isScoutingByLayer() const
{
    return rule(RuleFogOfWar) && rule(RuleLayeredSight);
}

bool VNQCGame::isWaitingForUser() const
{
    if (!running_) return true;
    return (waitingForUser_ && !isBusy()) || (questionPending_ && questionWaiting_);
}

bool VNQCGame::canInterruptGame() const
{
    return running_ && !battleInProgress_ && isWaitingForUser();
}

bool VNQCGame::hasAutoMoveTroopPending() const
{
    int country = progress_.currentCountry;
    if (country < 0 || country >= kCountryCount) return false;
    for (int i = 0; i < troopCount(country); ++i) {
        const TroopRecord& t = troop(country, i);
        if (!isTroopPresent(t) || (t.flags & TroopInProduction) || t.autoMove != 1) continue;
        if (canTroopAct(country, i, false)) return true;
    }
    return false;
}

void VNQCGame::surrenderCountry(int country)
{
    if (country < 0 || country >= kCountryCount) return;
    surrenderedCountry_ = country;
}
