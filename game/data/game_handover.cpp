// The turn handed between the user and the computer player (delegating a
// turn, resuming a stopped computer turn, taking up changed controls) and
// the user's own edits of troops that the windows offer (the troop list's
// serial numbers and marks, the troops that return for registration).
#include "game/ai/thinkmap.h"
#include "game/data/game.h"

#include <algorithm>

namespace {

// The first country from start on (cyclically) that the user controls and
// that is in play; -1 when there is none.
int nextUserCountryFrom(VNQCGame& game, int start)
{
    for (int step = 0; step < kCountryCount; ++step) {
        const int c = (start + step) % kCountryCount;
        if (game.country(c).control == ControlUser && game.country(c).inPlay == 1) return c;
    }
    return -1;
}

}  // namespace

bool VNQCGame::delegateActionPhase()
{
    if (progress_.phase != PhaseAction) return false;
    const int country = progress_.currentCountry;
    if (country < 0 || country >= kCountryCount || countries_[country].moveLimitOn != 0) return false;
    setDelegated(true);
    // The troops not yet on the map keep their turn for when they appear.
    for (int i = 0; i < troopCount(country); ++i) {
        TroopRecord& t = troop(country, i);
        if (t.carryOverHigh == 0) t.flags |= TroopActed;
    }
    answerActionPhase(0);
    return true;
}

bool VNQCGame::resumeStoppedTurn()
{
    setSavedFlag(0);
    int answer = 0;
    bool viewChanged = false;
    const int current = progress_.currentCountry;
    if (current >= 0 && current < kCountryCount && countries_[current].control == ControlUser) {
        progress_.viewingCountry = static_cast<int8_t>(current);
        viewChanged = true;
        answer = kUiAnswerTakeOver;
    }
    if (isUiRequestPending()) answerUiRequest(answer);
    return viewChanged;
}

bool VNQCGame::takeUpControlChange()
{
    const int current = progress_.currentCountry;
    if (current < 0 || current >= kCountryCount) return false;
    if (isUiRequestPending()) {
        if (countries_[current].control == ControlUser) {
            // The user takes the stopped computer turn over from here.
            clearHexLayerMarks();
            if (thinkMap_) thinkMap_->update(*this, current);
            progress_.viewingCountry = static_cast<int8_t>(current);
            answerUiRequest(kUiAnswerTakeOver);
        } else {
            const int viewing = nextUserCountryFrom(*this, std::max<int>(0, progress_.viewingCountry));
            if (viewing >= 0) progress_.viewingCountry = static_cast<int8_t>(viewing);
        }
        return true;
    }
    if (countries_[current].control != ControlComputer) return false;
    // The user's phase of a country the computer now plays ends, and the
    // computer plays it from its own view of the map.
    if (thinkMap_) thinkMap_->update(*this, current);
    const int v = progress_.viewingCountry;
    if (v >= 0 && v < kCountryCount && countries_[v].control == ControlComputer) {
        const int viewing = nextUserCountryFrom(*this, v + 1);
        if (viewing >= 0) progress_.viewingCountry = static_cast<int8_t>(viewing);
    }
    if (progress_.phase == PhaseAction) {
        answerActionPhase(0);
    } else {
        answerProductionPhase(0);
    }
    return true;
}

bool VNQCGame::setTroopSerial(int list, int index, int number)
{
    if (list < 0 || list > kCivilList || index < 0 || index >= troopCount(list)) return false;
    TroopRecord& t = troop(list, index);
    if (number != t.serial) {
        std::vector<int> free;
        collectFreeTroopNumbers(list, free);
        if (std::find(free.begin(), free.end(), number) == free.end()) return false;
    }
    t.serial = static_cast<uint16_t>(number);
    setSavedFlag(0);
    return true;
}

void VNQCGame::flipTroopUserMark(int list, int index)
{
    if (list < 0 || list > kCivilList || index < 0 || index >= troopCount(list)) return;
    TroopRecord& t = troop(list, index);
    t.userMark = t.userMark ? 0 : 1;
}

std::vector<TroopRef> VNQCGame::prepareReturningTroops(int country)
{
    std::vector<TroopRef> candidates;
    if (country < 0 || country >= kCountryCount) return candidates;
    forEachTroopOnMap(country, [&](int i, TroopRecord& t) {
        const UnitTypeRecord* before = master_.unitType(t.unitTypeId);
        restoreTroopFully(country, i);
        // A troop in its deployed form returns in its travelling form.
        if (before && before->isDeployedForm(master_))
            if (const UnitTypeRecord* target = before->transformTargetType(master_)) t.unitTypeId = target->id;
        // The scenario's own unit types and the headquarters stay behind.
        if (!before || before->id >= UnitTypeIds::scenarioFirst || before->code == UnitCodeHeadquarters) return;
        candidates.push_back(makeTroopRef(country, i));
    });
    return candidates;
}
