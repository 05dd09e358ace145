// The session of a game: the per-game state reset before a load, the start
// of play after it and the close at its end, with the small queries of a
// running game. The phase thread comes with the rules engine: until then
// a start runs none and a close has none to stop.
#include "game/data/game.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t kKeyTroopMarks = 0x05;  // victory marks: key troop
constexpr uint8_t kTransportMark = 0x02;
constexpr int kHeadquartersCode = 39;

int64_t localTimeId()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    return ((((t.wYear * 100LL + t.wMonth) * 100 + t.wDay) * 100 + t.wHour) * 100 + t.wMinute) * 100 + t.wSecond;
}
}  // namespace

void VNQCGame::resetGameState()
{
    std::memset(&scenarioTexts_, 0, sizeof scenarioTexts_);
    headerHolder_.reset();
    std::fill(hexCells_.begin(), hexCells_.end(), HexCell{});
    std::fill(hexFlags_.begin(), hexFlags_.end(), 0);
    clearHexOccupancy();
    setMapSize(0, 0);
    releaseSightLayers();
    clearWarStats();
    setVictoryCheckFlags(0);
    facilities_.clear();
    pillboxes_.clear();
    overlayTerrains_.clear();
    briefingPicture_.clear();
    newsPagePicture_.clear();
    randomPool_.refill();
    clearTroopLists();
    for (auto& list : mapLists_)
        for (TroopRecord& t : list) t.clearOrders();
    events_->reset();
    hexPictures_->reset();
    newsPictures_->reset();
    progress_.reset();
    resetHistory();
    std::memset(countries_, 0, sizeof countries_);
    std::memset(allianceBlock_, 0, sizeof allianceBlock_);
    std::fill(productionTypes_.begin(), productionTypes_.end(), 0);
    std::memset(&currentRules_, 0, sizeof currentRules_);
    std::memset(terrainTitle_, 0, sizeof terrainTitle_);
    loadedHexes_.clear();
    visualMap_.freePicture();
}

void VNQCGame::startSession()
{
    if (progress_.turn > 0) {
        const int v = progress_.viewingCountry;
        if (v < 0 || v >= kCountryCount || !(isTakingPart(v) && countries_[v].control == ControlUser)) {
            for (int step = 1; step <= kCountryCount; ++step) {
                const int c = ((v < 0 ? 0 : v) + step) % kCountryCount;
                if (isTakingPart(c) && countries_[c].control == ControlUser) {
                    progress_.viewingCountry = static_cast<int8_t>(c);
                    break;
                }
            }
        }
        running_ = true;
        return;
    }
    progress_.gameId = localTimeId();
    for (int c = 0; c < kCountryCount; ++c) {
        if (isTakingPart(c)) continue;
        for (TroopRecord& t : mapLists_[c]) std::memset(&t, 0, sizeof t);
        troopCounts_[c] = 0;
    }
    const int cells = mapWidth() * mapHeight();
    for (int i = 0; i < cells; ++i) {
        HexCell& h = hexCells_[i];
        if (h.territory >= 1 && h.territory <= kCountryCount && !isTakingPart(h.territory - 1)) h.clearTerritory();
    }
    bool anyKeyTroops = false, anyCapital = false;
    for (int c = 0; c < kCountryCount; ++c)
        if (isTakingPart(c)) {
            anyCapital |= countries_[c].victoryConditions[0] != 0;
            anyKeyTroops |= countries_[c].victoryConditions[1] != 0;
        }
    if (!anyCapital)
        for (int i = 0; i < hexPictures_->kSize; ++i) hexPictures_->record(i).objective = 0;
    if (!anyKeyTroops)
        for (int c = 0; c < kCountryCount; ++c) {
            if (!isTakingPart(c)) continue;
            for (TroopRecord& t : mapLists_[c]) {
                t.victoryMarks &= static_cast<uint8_t>(~kKeyTroopMarks);
                if (countries_[c].victoryConditions[2] == 0) t.victoryMarks &= static_cast<uint8_t>(~kTransportMark);
            }
        }
    bool civilGoal = false;
    for (int c = 0; c < kCountryCount; ++c)
        civilGoal |= isTakingPart(c) && countries_[c].victoryConditions[2] != 0 && (countries_[c].victoryConditions[3] & 1);
    if (!civilGoal)
        for (TroopRecord& t : mapLists_[kCivilSide]) t.victoryMarks &= static_cast<uint8_t>(~kTransportMark);
    countGoalTroops();
    running_ = true;
}

void VNQCGame::countGoalTroops()
{
    progress_.hasHeadquartersMask = 0;
    for (int list = 0; list < kMapLists; ++list) {
        int key = 0, transport = 0;
        for (int i = 0; i < troopCounts_[list]; ++i) {
            const TroopRecord& t = mapLists_[list][i];
            if (!isTroopInUse(t)) continue;
            if (t.victoryMarks & kKeyTroopMarks) ++key;
            if (t.victoryMarks & kTransportMark) transport += t.memberCount();
            const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
            if (list < kCountryCount && type && type->code == kHeadquartersCode)
                progress_.hasHeadquartersMask |= static_cast<uint8_t>(1u << list);
        }
        progress_.keyTroops[list] = static_cast<uint16_t>(key);
        progress_.transportMembers[list] = static_cast<uint16_t>(transport);
        progress_.deliveredMembers[list] = 0;
        progress_.lostTransportMembers[list] = 0;
    }
}

void VNQCGame::closeSession()
{
    running_ = false;
    facilities_.clear();
    pillboxes_.clear();
    overlayTerrains_.clear();
    events_->reset();
    hexPictures_->reset();
    newsPictures_->reset();
    for (int c = 0; c < kCountryCount; ++c) {
        for (TroopRecord& t : mapLists_[c]) std::memset(&t, 0, sizeof t);
        troopCounts_[c] = 0;
        for (TroopRecord& t : reserveLists_[c]) std::memset(&t, 0, sizeof t);
        reserveCounts_[c] = 0;
    }
    std::memset(destroyed_, 0, sizeof destroyed_);
    resetHistory();
    master_.clearScenarioData();
    visualMap_.freePicture();
    releaseSightLayers();
}

bool VNQCGame::dayNightState() const
{
    const ScenarioHeader& h = headerHolder_.header();
    return isNightTurn(h.dayNightCycle(), h.nightSetting, progress_.turn);
}

bool VNQCGame::hasTransportGoalTroop(int list) const
{
    for (int i = 0; i < troopCount(list); ++i)
        if (isTroopInUse(troop(list, i)) && (troop(list, i).victoryMarks & kTransportMark)) return true;
    return false;
}

int VNQCGame::keyTroopCount(int list) const
{
    int n = 0;
    for (int i = 0; i < troopCount(list); ++i)
        if (isTroopInUse(troop(list, i)) && (troop(list, i).victoryMarks & kKeyTroopMarks)) ++n;
    return n;
}

ResultEvaluation VNQCGame::evaluateGameResult(int u, int facilities, int facilitiesNotFriendly) const
{
    ResultInputs in;
    const ScenarioHeader& h = headerHolder_.header();
    const CountryRecord& c = countries_[u];
    in.turnLimit = h.turnLimit;
    in.turn = progress_.turn;
    in.income = c.incomeTotal;
    in.spending = c.spendingTotal;
    in.membersAtStart = c.membersAtStart;
    in.membersLost = c.membersLost;
    in.membersNow = onMapMemberCount(u) + static_cast<int64_t>(c.deliveredMembers);
    in.facilities = facilities;
    in.facilitiesNotFriendly = facilitiesNotFriendly;
    in.strategic = playMode_ == PlayStrategic;
    in.stockGained = c.stockGained;
    in.secondStock = c.secondStock;
    for (int o = 0; o < kCountryCount; ++o) {
        if (o == u || !countries_[o].control) continue;
        in.othersAtStart += countries_[o].membersAtStart;
        in.othersLost += countries_[o].membersLost;
        in.othersOnMap += onMapMemberCount(o);
    }
    in.thresholds = h.gradeThresholds;
    return evaluateResult(in);
}
