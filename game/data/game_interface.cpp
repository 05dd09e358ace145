// The game object's state that the game shell reads and writes: the input,
// replay and saved flags, the layer display masks, the display switches of
// the View menu and the hand-shakes of the user's action and production
// phases.
#include "game/data/game.h"

#include "game/data/rulenumbers.h"

void VNQCGame::resetInterfaceState()
{
    // Every altitude layer and every kind of area shown.
    layerMasks_[0] = layerMasks_[1] = 255;
    layerMasks_[2] = layerMasks_[3] = 7;
    inputFlag_ = 1;
    automaticReplayFlag_ = 0;
    strategicScreen_ = 0;
}

bool VNQCGame::isScoutingByLayer() const
{
    return rule(RuleScouting) && rule(RuleLayeredSight);
}

bool VNQCGame::isWaitingForUser() const
{
    if (!running_) return true;
    return waitingForUser_ != 0 && !isBusy();
}

bool VNQCGame::canInterruptGame() const
{
    return running_ && battleInProgress_ == 0 && isWaitingForUser();
}

ktCEvent* VNQCGame::openRequest(std::unique_ptr<ktCEvent>& request)
{
    std::lock_guard<std::mutex> hold(requestLock_);
    request = std::make_unique<ktCEvent>(0);
    waitingForUser_ = 1;
    return request.get();
}

int VNQCGame::closeRequest(std::unique_ptr<ktCEvent>& request)
{
    std::lock_guard<std::mutex> hold(requestLock_);
    waitingForUser_ = 0;
    if (!request) return 0;
    int answer = request->answer;
    request.reset();
    return answer;
}

void VNQCGame::answerRequest(std::unique_ptr<ktCEvent>& request, int flag)
{
    std::lock_guard<std::mutex> hold(requestLock_);
    // A late answer, after the wait has gone, changes nothing.
    if (request) request->answerWith(flag == 1 ? 1 : 0);
}

bool VNQCGame::hasAutoMoveTroopPending() const
{
    int country = progress_.currentCountry;
    if (country < 0 || country >= kCountryCount) return false;
    for (int i = 0; i < troopCount(country); ++i) {
        const TroopRecord& t = troop(country, i);
        if (!isTroopPresent(t) || (t.flags & TroopInProduction) || t.autoMove != 1) continue;
        // A troop that has acted this phase has had its move.
        if (!(t.flags & TroopActed)) return true;
    }
    return false;
}

void VNQCGame::surrenderCountry(int country)
{
    if (country < 0 || country >= kCountryCount) return;
    surrenderedCountry_ = country;
}
