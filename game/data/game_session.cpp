// The session of a game: the per-game state reset before a load, the start
// of play after it and the close at its end, with the small queries of a
// running game. The phase thread comes with the rules engine: until then
// a start runs none and a close has none to stop.
#include "game/data/game.h"

#include <windows.h>

#include "framework/error.h"
#include "framework/window.h"
#include "game/ai/thinkmap.h"
#include "game/data/scenariocatalogue.h"

#include <algorithm>
#include <cstring>

namespace {

// Packs the local clock into one decimal number, two digits for each field below the year, so a
// later time gives a larger number and 14:07:09 ends in 140709. The 100LL makes the whole sum
// 64-bit, which the digits of a full date and time need. Two calls within the same second give the
// same number.
int64_t localTimeId()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    return ((((t.wYear * 100LL + t.wMonth) * 100 + t.wDay) * 100 + t.wHour) * 100 + t.wMinute) * 100 + t.wSecond;
}
}  // namespace

// Does everything clearLoadedState does and also takes the scenario's weapons out of the weapon
// blocks, which clearLoadedState leaves alone.
void VNQCGame::resetGameState()
{
    clearLoadedState();
    if (weaponBlocks_) weaponBlocks_->removeScenarioWeapons();
}

// The events and both picture tables must already exist, as they are used without a test, while
// the think map may be absent.
void VNQCGame::clearLoadedState()
{
    std::memset(&scenarioTexts_, 0, sizeof scenarioTexts_);
    headerHolder_.reset();
    master_.restoreTerrain();
    std::fill(hexCells_.begin(), hexCells_.end(), HexCell{});
    noteHexesWritable();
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
    if (thinkMap_) thinkMap_->forgetGame();
    // Walks whole lists instead of stopping at troopCounts_, so orders in records past the count
    // go too.
    for (auto& list : mapLists_)
        for (TroopRecord& t : list) t.clearOrders();
    events_->reset();
    hexPictures_->reset();
    newsPictures_->reset();
    progress_.reset();
    resetHistory();
    // Leaves control at 0 for each country, which evaluateGameResult reads as a country not in the
    // game.
    std::memset(countries_, 0, sizeof countries_);
    std::memset(allianceBlock_, 0, sizeof allianceBlock_);
    std::fill(productionTypes_.begin(), productionTypes_.end(), 0);
    std::memset(&currentRules_, 0, sizeof currentRules_);
    mapDisplayMode_ = 0;
    std::memset(terrainTitle_, 0, sizeof terrainTitle_);
    loadedHexes_.clear();
    visualMap_.freePicture();
}

// Runs once the map or saved game is loaded. A turn above 0 marks a loaded game, and turn 0 goes
// through startNewGame. The supply links, troop lists and phase thread come after that branch
// because they build on the owners and troops it leaves.
void VNQCGame::startSession()
{
    nextCampaignMap_ = -1;
    nextCampaignFromCatalogue_ = 0;
    nextCampaignIds_[0] = nextCampaignIds_[1] = 0;
    deploymentActive_ = false;
    // Only marks the maps as stale. resetDistanceMaps further down frees the blocks still stale by
    // then, so a block that storeDistanceMap has refilled in between is kept.
    for (DistanceMapBlock& block : distanceMaps_) block.valid = false;
    commandState_ = 255;
    createDirtyHexSet();
    dirtyHexes_->fill();
    nextTroopMarker_ = nextFacilityMarker_ = -1;

    if (progress_.turn > 0) {
        // A loaded game is seen by a user country when there is one.
        const int v = progress_.viewingCountry;
        if (v < 0 || v >= kCountryCount || !(isTakingPart(v) && countries_[v].control == ControlUser)) {
            // Goes round the countries starting after v and tries v itself last: with four
            // countries, v = 2 gives 3, 0, 1, 2. A negative v counts as 0, so country 0 is then
            // tried last. If no user country takes part, the viewer stays as it was.
            for (int step = 1; step <= kCountryCount; ++step) {
                const int c = ((v < 0 ? 0 : v) + step) % kCountryCount;
                if (isTakingPart(c) && countries_[c].control == ControlUser) {
                    progress_.viewingCountry = static_cast<int8_t>(c);
                    break;
                }
            }
        }
    } else {
        startNewGame();
    }

    // The supply links follow from the roads and facilities as they now
    // stand: a map carries none, and a new game has just changed owners.
    if (supplyUpdater_) supplyUpdater_(progress_.currentCountry);

    resetDistanceMaps();
    for (int c = 0; c < kCountryCount; ++c) {
        buildTroopList(c, troopListKey_[c], troopListDescending_[c]);
        destroyedOrder_[c].clear();
        // The slot goes in the upper 16 bits and the country in the lower: slot 3 of country 2 is
        // 3 * 65536 + 2 = 196610. The list starts in slot order.
        for (int i = 0; i < kDestroyedListSize; ++i) destroyedOrder_[c].push_back(static_cast<uint32_t>(i) << 16 | c);
    }
    delegated_ = false;
    // A thread that already exists is kept, and the factory may be unset or return null. The
    // session counts as running in either case.
    if (!phaseThread_ && phaseThreadFactory_) {
        phaseThread_ = phaseThreadFactory_();
        if (phaseThread_) phaseThread_->start();
    }
    running_ = true;
}

// A new game: absent countries leave the map with their troops, territory
// and facilities; victory marks no condition asks for are dropped.
void VNQCGame::startNewGame()
{
    progress_.gameId = localTimeId();
    for (int c = 0; c < kCountryCount; ++c) {
        if (isTakingPart(c)) {
            refreshCapitalPosition(c);
            continue;
        }
        // Clears the whole list, not just the counted part, so nothing of the absent country stays
        // behind the zeroed count.
        for (TroopRecord& t : mapLists_[c]) std::memset(&t, 0, sizeof t);
        troopCounts_[c] = 0;
    }
    // The troops of the countries left out are gone, and the rules of the
    // new game (set after the map was loaded) decide the slots: the slots
    // are built again from the records as a load builds them.
    placeTroopsOnHexes();
    const int cells = mapWidth() * mapHeight();
    clearAbsentCountryFacilities();
    noteHexesWritable();
    for (int i = 0; i < cells; ++i) {
        HexCell& h = hexCells_[i];
        // Territory holds the country plus one, so 3 means country 2 and 0 means nobody. The range
        // test keeps other values away from isTakingPart and leaves them unchanged.
        if (h.territory >= 1 && h.territory <= kCountryCount && !isTakingPart(h.territory - 1)) h.clearTerritory();
    }
    // One participating country with a condition is enough to keep the matching marks, so the
    // flags are gathered over all of them before anything is dropped.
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
                // The inverted mask removes just the key troop bits and keeps the rest of the
                // byte.
                t.victoryMarks &= static_cast<uint8_t>(~VictoryMarksKeyTroop);
                if (countries_[c].victoryConditions[2] == 0) t.victoryMarks &= static_cast<uint8_t>(~VictoryMarkTransport);
            }
        }
    // Transport marks on the civil side stay only if one and the same country has condition 2 set
    // and bit 0 of condition 3. A condition 3 of 3 qualifies, while 2 does not, since its bit 0 is
    // clear.
    bool civilGoal = false;
    for (int c = 0; c < kCountryCount; ++c)
        civilGoal |= isTakingPart(c) && countries_[c].victoryConditions[2] != 0 && (countries_[c].victoryConditions[3] & 1);
    if (!civilGoal)
        for (TroopRecord& t : mapLists_[kCivilSide]) t.victoryMarks &= static_cast<uint8_t>(~VictoryMarkTransport);
    // Both tallies come last: troops erased from facilities, dropped marks and capitals turned
    // into cities must not be counted.
    countGoalTroops();
    markCapitals();
}

// Facilities of countries left out become unowned (a capital a large
// city, empty of stock and of troops); an owner's facility keeps only the
// stationed troops of its allies.
void VNQCGame::clearAbsentCountryFacilities()
{
    // May be negative when there is no such terrain. An absent country's capital then keeps its
    // terrain and loses only its owner, stock and troops.
    const int largeCity = master_.terrainIndexes().largeCity;
    // The civil side is no country but counts as present, so it is tested before isTakingPart is
    // asked.
    auto sideTakesPart = [&](int list) { return list == kCivilSide || isTakingPart(list); };
    for (FacilityRecord& f : facilities_) {
        if (!f.owner) continue;
        // Read before the owner is cleared below, because the slot loop still has to know whose
        // facility it was.
        const int owner = f.ownerCountry();
        const bool ownerPlays = isTakingPart(owner);
        if (!ownerPlays) {
            f.owner = 0;
            if (terrainRecord(f.terrainType).category == TerrainCapital && largeCity >= 0) {
                const TerrainRecord& city = terrainRecord(largeCity);
                // The record and the map cell both name the terrain, so they change together. Both
                // durabilities are replaced as well, as the capital's values do not belong to a
                // city.
                f.terrainType = static_cast<uint8_t>(largeCity);
                f.durability = city.destructionDurability;
                f.captureDurability = city.occupationDurability;
                if (isOnMap(f.col, f.row)) {
                    hexCell(f.col, f.row).terrainType = static_cast<uint8_t>(largeCity);
                    hexCell(f.col, f.row).graphic = city.graphic;
                }
            }
            f.stock = 0;
        }
        for (FacilitySlot& slot : f.slots) {
            if (!slot.listPlusOne) continue;
            const int list = slot.listPlusOne - 1;
            // The range tests come first, so a bad list or troop number never reaches eraseTroop.
            // Such a slot is simply emptied.
            const bool present = list < kMapLists && sideTakesPart(list) && slot.troop < kTroopListSize;
            // Three outcomes: an ally of a playing owner keeps its slot, any other present troop
            // is erased with its cargo and its slot emptied, and a troop of an absent side only
            // has its slot emptied.
            if (present && (!ownerPlays || !isAllied(owner, list))) eraseTroop(list, slot.troop);
            if (!present || !ownerPlays || !isAllied(owner, list)) slot = FacilitySlot{};
        }
    }
}

// Rebuilds the mask from nothing, with bit c for country c, so country 2 contributes 4. Several
// capitals of one country set the same bit.
void VNQCGame::markCapitals()
{
    progress_.hasCapitalMask = 0;
    for (const FacilityRecord& f : facilities_)
        if (f.owner && f.owner <= kCountryCount && terrainRecord(f.terrainType).category == TerrainCapital)
            progress_.hasCapitalMask |= static_cast<uint8_t>(1u << f.ownerCountry());
}

// Recounts from the records and also zeroes the delivered and lost tallies, so calling it in the
// middle of a game would wipe the progress made.
void VNQCGame::countGoalTroops()
{
    progress_.hasHeadquartersMask = 0;
    for (int list = 0; list < kMapLists; ++list) {
        int key = 0, transport = 0;
        for (int i = 0; i < troopCounts_[list]; ++i) {
            const TroopRecord& t = mapLists_[list][i];
            if (!isTroopInUse(t)) continue;
            // Key troops are counted by record but transports by member: two transports of 8 and
            // 10 members give 18.
            if (t.victoryMarks & VictoryMarksKeyTroop) ++key;
            if (t.victoryMarks & VictoryMarkTransport) transport += t.memberCount();
            const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
            // The mask has bits for countries only, so a headquarters in the civil list is passed
            // over.
            if (list < kCountryCount && type && type->code == UnitCodeHeadquarters)
                progress_.hasHeadquartersMask |= static_cast<uint8_t>(1u << list);
        }
        progress_.keyTroops[list] = static_cast<uint16_t>(key);
        progress_.transportMembers[list] = static_cast<uint16_t>(transport);
        progress_.deliveredMembers[list] = 0;
        progress_.lostTransportMembers[list] = 0;
    }
}

// The waits are released before the stop, which has no time limit, so that a waiting thread cannot
// hold up the close. The thread has to be gone before the lists and maps it may use are freed, and
// its pointer is emptied so that the next startSession can make a new one.
void VNQCGame::closeSession()
{
    releaseWaits();
    if (phaseThread_) {
        phaseThread_->stop(INFINITE);
        phaseThread_.reset();
    }
    facilities_.clear();
    pillboxes_.clear();
    overlayTerrains_.clear();
    warStats_.clear();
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
    dirtyHexes_.reset();
    freeDistanceMaps();
    resetHistory();
    master_.clearScenarioData();
    visualMap_.freePicture();
    releaseSightLayers();
}

// True at night. Nothing is stored, so the answer follows the current turn by itself.
bool VNQCGame::dayNightState() const
{
    const ScenarioHeader& h = headerHolder_.header();
    return isNightTurn(h.dayNightCycle(), h.nightSetting, progress_.turn);
}

bool VNQCGame::hasTransportGoalTroop(int list) const
{
    for (int i = 0; i < troopCount(list); ++i)
        if (isTroopInUse(troop(list, i)) && (troop(list, i).victoryMarks & VictoryMarkTransport)) return true;
    return false;
}

// Counts the records as they are now, while progress_.keyTroops holds the figure countGoalTroops
// stored. A troop with several key bits counts once.
int VNQCGame::keyTroopCount(int list) const
{
    int n = 0;
    for (int i = 0; i < troopCount(list); ++i)
        if (isTroopInUse(troop(list, i)) && (troop(list, i).victoryMarks & VictoryMarksKeyTroop)) ++n;
    return n;
}

// Only gathers the figures, and evaluateResult does the grading. The index u is not tested, so it
// must be a valid country; callers using resultCountry have to rule out -1 first.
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
    // Delivered troops have been erased from the map, so their members are added back: 120 on the
    // map and 30 delivered make 150. Without this a delivery would look like a loss.
    in.membersNow = onMapMemberCount(u) + static_cast<int64_t>(c.deliveredMembers);
    in.facilities = facilities;
    in.facilitiesNotFriendly = facilitiesNotFriendly;
    in.strategic = playMode_ == PlayStrategic;
    in.stockGained = c.stockGained;
    in.secondStock = c.secondStock;
    in.stockNow = countryStock(u);
    for (int o = 0; o < kCountryCount; ++o) {
        // Allies of u are summed with the others; only u itself and countries without control are
        // left out.
        if (o == u || !countries_[o].control) continue;
        in.othersAtStart += countries_[o].membersAtStart;
        in.othersLost += countries_[o].membersLost;
        in.othersOnMap += onMapMemberCount(o);
    }
    in.thresholds = h.gradeThresholds;
    return evaluateResult(in);
}

// Unowned facilities count as not friendly: of 10 with 6 allied, 3 hostile and 1 unowned, the
// figure is 4. The owner is tested first because an unowned facility has no country to compare.
ResultEvaluation VNQCGame::evaluateGameResult(int u) const
{
    int notFriendly = 0;
    for (const FacilityRecord& f : facilities_)
        if (!f.owner || !isAllied(f.ownerCountry(), u)) ++notFriendly;
    return evaluateGameResult(u, static_cast<int>(facilities_.size()), notFriendly);
}

// Picks the country whose result is shown: the campaign's user, else the current country if a
// player has it, else a player chosen by victory state. Returns -1 when every country is absent.
int VNQCGame::resultCountry() const
{
    if (isCampaignGame()) return campaign_.userCountry;
    const int current = progress_.currentCountry;
    if (current < kCountryCount && isPlayerSide(current)) return current;
    auto firstUser = [&](const std::function<bool(int state)>& fits) {
        for (int c = 0; c < kCountryCount; ++c)
            if (isPlayerSide(c) && fits(countries_[c].victoryState)) return c;
        return -1;
    };
    // The groups are tried in this order over all players, so the state outweighs the country
    // number: with states 0 and 5 for players 0 and 1, player 1 is chosen.
    for (const auto& fits : {std::function<bool(int)>([](int v) { return v >= 1 && v <= 99; }),
                             std::function<bool(int)>([](int v) { return v == 0 || v == 100; }),
                             std::function<bool(int)>([](int v) { return v > 100; })})
        if (const int c = firstUser(fits); c >= 0) return c;
    for (int c = 0; c < kCountryCount; ++c)
        if (countries_[c].control != ControlAbsent) return c;
    return -1;
}

// True only when the record reached the file. A game from outside the catalogue, or one without a
// result country, returns before any record is opened.
bool VNQCGame::recordScenarioClear()
{
    const int u = resultCountry();
    if (!progress_.fromCatalogue || u < 0) return false;
    try {
        VNQCClearRecords records(isTransferredCampaign());
        progress_.recordScenarioClear(evaluateGameResult(u), records);
        if (records.save()) return true;
        // A failed save comes back as false and is reported here, whereas thrown errors go to the
        // handler below, which also frees them. Both ways end in false.
        MessageBoxA(theApp.mainWindow ? theApp.mainWindow->hwnd : nullptr,
                    ("クリア記録を保存できませんでした。\n" + VNQCClearRecords::filePath(isTransferredCampaign())).c_str(),
                    "エラー", MB_OK | MB_ICONERROR);
    } catch (ktCError* e) {
        // A damaged record file is left as it is.
        showAndDelete(e, nullptr);
    }
    return false;
}

void VNQCGame::eraseTroop(int list, int index)
{
    eraseTroopBelow(list, index, 0, false);
}

void VNQCGame::eraseDeliveredTroop(int list, int index)
{
    eraseTroopBelow(list, index, 0, true);
}

// Erases the cargo first, since the walk finds it through this record, which is zeroed at the end.
// The troop count, hex slots and facility slots are not touched: other indexes stay valid, the
// emptied record remains as a gap, and callers must clear what still points to it.
void VNQCGame::eraseTroopBelow(int list, int index, int depth, bool delivered)
{
    if (index < 0 || index >= kTroopListSize) return;
    TroopRecord& t = troop(list, index);
    walkCargo(t, list, depth, [&](int cargoList, int held, int below) {
        eraseTroopBelow(cargoList, held, below, delivered);
        return false;
    });
    // Must come before the record is zeroed. Each nested troop adds its own members, so a carrier
    // of 10 with a cargo troop of 20 from the same country adds 30. The civil side has no country
    // record to add to.
    if (delivered && list < kCountryCount && isTroopInUse(t))
        countries_[list].deliveredMembers += static_cast<uint32_t>(t.memberCount());
    std::memset(&t, 0, sizeof t);
}

// ---- Distance maps ----

const std::vector<int32_t>* VNQCGame::distanceMap(int country, int movementType) const
{
    if (country < 0 || country >= kCountryCount || movementType < 0 || movementType >= kMovementTypes) return nullptr;
    // The valid flag is not consulted, so a stale map is still returned until resetDistanceMaps
    // frees it. An empty map gives null, the same as a bad index.
    const std::vector<int32_t>& map = distanceMaps_[country].maps[movementType];
    return map.empty() ? nullptr : &map;
}

// Marks the country's whole block valid, not just this movement type, so the next
// resetDistanceMaps keeps all maps of that country.
void VNQCGame::storeDistanceMap(int country, int movementType, std::vector<int32_t> map)
{
    if (country < 0 || country >= kCountryCount || movementType < 0 || movementType >= kMovementTypes) return;
    distanceMaps_[country].maps[movementType] = std::move(map);
    distanceMaps_[country].valid = true;
}

void VNQCGame::resetDistanceMaps()
{
    // Swapping with an empty vector gives the memory back, which clear() would not promise.
    for (DistanceMapBlock& block : distanceMaps_)
        if (!block.valid)
            for (auto& map : block.maps) std::vector<int32_t>().swap(map);
}

void VNQCGame::freeDistanceMaps()
{
    for (DistanceMapBlock& block : distanceMaps_) block.valid = false;
    resetDistanceMaps();
}
