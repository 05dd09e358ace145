// The campaign from map to map: how a map ended for the campaign's user,
// the troops that survive it carried over in the carried list, the next
// map started with their scenario weapons, and their deployment on it.
#include "game/data/datapath.h"
#include "game/data/game.h"

#include "framework/error.h"
#include "framework/window.h"
#include "game/data/rulenumbers.h"
#include "game/shell/mainwindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The carrier and cargo flags are not in this mask, so a troop that goes back to waiting keeps its
// place in the cargo tree.
constexpr uint16_t kWaitingClearedFlags = TroopActed | TroopInFacility | TroopFought | TroopInProduction |
                                          TroopSupplyMark | 0x2000;
// An anthem number of 50 is entry 0 of customBgmNames_; lower numbers do not touch the custom
// music slots.
constexpr int kFirstCustomMusic = 50;
// The scenario texts' last byte of each of the nine fields.
constexpr int kTextEnds[] = {23, 65, 4867, 4929, 9731, 10293, 11195, 11257, 16059};
// Each start is the byte after the previous field's end: 23 is followed by 24, 65 by 66. The two
// tables must change together.
constexpr int kTextStarts[] = {0, 24, 66, 4868, 4930, 9732, 10294, 11196, 11258};

// The loss tests in this file begin at 101, so states 0 and 100 count as neither won nor lost.
bool isVictory(int state)
{
    return state >= 1 && state <= 99;
}

}  // namespace

// ---- How a map ended ----

bool VNQCGame::isCampaignUserVictorious() const
{
    // A user country at or beyond kCountryCount means there is none. The range test comes first
    // because the later terms index by it.
    const int u = campaign_.userCountry;
    return u < kCountryCount && isTakingPart(u) && isVictory(countries_[u].victoryState);
}

// A country can be out without a losing state: inPlay other than 1 is enough. An absent country is
// not reported as out, so endCampaignMap treats it as undecided.
bool VNQCGame::isCampaignUserOut() const
{
    const int u = campaign_.userCountry;
    if (u >= kCountryCount || countries_[u].control == ControlAbsent) return false;
    return countries_[u].victoryState >= 101 || countries_[u].inPlay != 1;
}

bool VNQCGame::hasVictoriousUser() const
{
    for (int c = 0; c < kCountryCount; ++c)
        if (isPlayerSide(c) && countries_[c].inPlay == 1 && isVictory(countries_[c].victoryState)) return true;
    return false;
}

// Being undecided is enough here: any state below 101 counts, including 0, as long as the country
// is still in play.
bool VNQCGame::hasUndefeatedHumanCountry() const
{
    for (int c = 0; c < kCountryCount; ++c)
        if (isPlayerSide(c) && countries_[c].inPlay == 1 && countries_[c].victoryState < 101) return true;
    return false;
}

bool VNQCGame::isUserVictorious() const
{
    if (isCampaignGame()) return isCampaignUserVictorious();
    // A negative result country means that there is nobody to judge, which counts as no victory.
    const int u = resultCountry();
    return u >= 0 && isVictory(countries_[u].victoryState);
}

// ---- Scenario texts ----

void VNQCGame::copyScenarioTexts(uint8_t* buffer) const
{
    // The buffer must hold the full size of scenarioTexts_. The terminators are written to the
    // copy alone, so a field filled to its last byte loses that byte there while the stored text
    // stays as loaded.
    std::memcpy(buffer, &scenarioTexts_, sizeof scenarioTexts_);
    for (int end : kTextEnds) buffer[end] = 0;
}

bool VNQCGame::hasScenarioTexts() const
{
    // A field counts as empty when its first byte is zero, so nine bytes decide for the whole
    // record.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&scenarioTexts_);
    return std::any_of(std::begin(kTextStarts), std::end(kTextStarts), [&](int at) { return bytes[at] != 0; });
}

bool VNQCGame::hasScenarioNews() const
{
    // The low byte alone decides: 0x0101 announces news, 0x0100 does not.
    return (scenarioTexts_.newsFlag & 0xFF) == 1;
}

// ---- The next map ----

// The campaign files carry no follow-up of their own: a won map leads to
// the next map of the file (the last one ends the campaign won); a lost or
// undecided map ends it.
VNQCGame::CampaignFollowUp VNQCGame::campaignFollowUpFor(int result) const
{
    // Result 0 is a won map. With campaignBlock 4 the block at index 5 is looked up: if it has a
    // size the answer is code 3 with map 5, otherwise code 1 with no map.
    if (result != 0) return {0, -1};
    const int next = progress_.campaignBlock + 1;
    if (next < Campaign::kMaxMaps && campaignBlockSize(campaign_.filePath, next) > 0) return {3, next};
    return {1, -1};
}

// An index of -1 means no next map, and startNextCampaignMap refuses it. The root and node matter
// when fromCatalogue is set.
void VNQCGame::setNextCampaignMap(int index, bool fromCatalogue, int root, int node)
{
    nextCampaignMap_ = index;
    nextCampaignFromCatalogue_ = fromCatalogue ? 1 : 0;
    nextCampaignIds_[0] = root;
    nextCampaignIds_[1] = node;
}

int VNQCGame::endCampaignMap(bool keepCarriedTroops)
{
    // Cleared first, so that a campaign ending here leaves no earlier choice behind for
    // startNextCampaignMap to pick up.
    setNextCampaignMap(-1, false, 0, 0);
    // Victory is tested before being out, because a country with a winning state whose inPlay is
    // no longer 1 would otherwise be taken as beaten. The values are 0 won, 1 undecided, 2 out.
    const int result = isCampaignUserVictorious() ? 0 : isCampaignUserOut() ? 2 : 1;
    const CampaignFollowUp f = campaignFollowUpFor(result);
    if (f.code != 2 && f.code != 3) return f.code;
    const int next = f.code == 3 ? f.nextMap : campaign_.mapNumber - 1;
    setNextCampaignMap(next, progress_.fromCatalogue == 1, progress_.catalogueRoot, progress_.catalogueNode);
    // Done while mapLists_ still holds the finished map's troops; loading the next map replaces
    // them. With keepCarriedTroops the carried list stays as it is.
    if (!keepCarriedTroops) carryOverPlayerTroops();
    return f.code;
}

// Expects endCampaignMap to have chosen the map. A bad index returns false before anything is
// touched; the later failures come after clearLoadedState has run.
bool VNQCGame::startNextCampaignMap()
{
    const int next = nextCampaignMap_;
    if (next < 0 || next >= Campaign::kMaxMaps) return false;
    clearLoadedState();
    const std::string path = campaign_.filePath;
    uint32_t low = 0, high = 0;
    fileWriteTime(path, low, high);
    // A campaign file whose write time differs from the recorded one is refused like a missing
    // file, since the block index was chosen from the file as it was recorded.
    if (!fileExists(path) || low != campaign_.lastWriteLow || high != campaign_.lastWriteHigh) {
        MessageBoxA(theApp.mainWindow ? theApp.mainWindow->hwnd : nullptr,
                    ("キャンペーンマップファイルが存在しないため、中止します。\n" + path).c_str(), "中止", MB_OK);
        return false;
    }
    // Comes before the load, while the carried type ids still belong to the finished map.
    carryOverScenarioWeapons();
    // mapNumber counts from one and the block index from zero: block 2 is map 3.
    campaign_.mapNumber = static_cast<uint8_t>(next + 1);
    VNQCCampaignFile file;
    std::vector<uint8_t> block;
    if (!file.read(path, nullptr, next, &block)) {
        resetGameState();
        MessageBoxA(theApp.mainWindow ? theApp.mainWindow->hwnd : nullptr, file.failureText().c_str(), "エラー",
                    MB_OK | MB_ICONERROR);
        return false;
    }
    // The load empties the music lists; the campaign's choices are read
    // against the lists the game had, so they are kept over it.
    std::vector<std::string> keptNames = bgmNames_, keptCustom = customBgmNames_;
    if (!loadMapFromMemory(block.data(), block.size())) return false;
    // The kept lists return when the load left both lists empty. If the map brought names of its
    // own, those stand, and the anthem numbers below are read against them.
    if (bgmNames_.empty() && customBgmNames_.empty()) {
        bgmNames_ = std::move(keptNames);
        customBgmNames_ = std::move(keptCustom);
    }
    std::snprintf(progress_.mapFilePath, sizeof progress_.mapFilePath, "%s", path.c_str());
    // The follow-up search adds one to this block when the map ends, so it must name the map just
    // loaded.
    progress_.campaignBlock = static_cast<uint16_t>(next);
    if (nextCampaignFromCatalogue_) progress_.setScenarioNode(nextCampaignIds_[0], nextCampaignIds_[1]);
    for (int c = 0; c < kCountryCount; ++c) {
        // Anthem 52 gives k = 2, the third custom name. A negative k is one of the numbers below
        // 50 and leaves the country's slot alone.
        const int k = countries_[c].anthem - kFirstCustomMusic;
        if (!isTakingPart(c) || k < 0) continue;
        // A choice beyond the list plays nothing, never the name a map
        // before left in the slot.
        if (k >= static_cast<int>(customBgmNames_.size())) progress_.customMusic[c][0] = '\0';
        else std::snprintf(progress_.customMusic[c], sizeof progress_.customMusic[c], "%s", customBgmNames_[static_cast<size_t>(k)].c_str());
    }
    return true;
}

// Gathers the addresses of the carried troops' type ids rather than their values, so that the
// weapon blocks can renumber them in place. The comparison of two types is lent to them as a
// callback.
void VNQCGame::carryOverScenarioWeapons()
{
    std::vector<uint16_t*> ids;
    for (int i = 0; i < carriedOverCount_; ++i)
        if (isTroopInUse(carriedOver_[static_cast<size_t>(i)])) ids.push_back(&carriedOver_[static_cast<size_t>(i)].unitTypeId);
    weaponBlocks_->carryOverScenarioTypes(ids, [this](int a, int b) { return isSameUnitType(a, b); });
}

// ---- Carrying troops over ----

int VNQCGame::nextCarriedTroopSerial() const
{
    // One entry more than the list size lets a serial index the table directly; entry 0 stays
    // unused.
    std::vector<bool> used(kTroopListSize + 1, false);
    for (int i = 0; i < carriedOverCount_; ++i) {
        const TroopRecord& t = carriedOver_[static_cast<size_t>(i)];
        if (isTroopInUse(t) && t.serial >= 1 && t.serial <= kTroopListSize) used[t.serial] = true;
    }
    // Takes the lowest gap: with 1, 2 and 4 in use the result is 3. The carrying methods call this
    // with fewer than kTroopListSize records, so one number is still free for them and -1 does not
    // arise there.
    for (int s = 1; s <= kTroopListSize; ++s)
        if (!used[static_cast<size_t>(s)]) return s;
    return -1;
}

// Cargo links are left alone, so a carrier and its load can wait together and be deployed again as
// one.
void VNQCGame::markCarriedWaiting(int n)
{
    TroopRecord& t = carriedOver_[static_cast<size_t>(n)];
    t.flags &= static_cast<uint16_t>(~kWaitingClearedFlags);
    // The marker is wider than the used byte, so its low byte goes there and the rest into
    // carryOverHigh. Both must be written together.
    t.used = kCarriedWaiting & 0xFF;
    t.carryOverHigh = kCarriedWaiting >> 8;
    t.col = t.row = 0;
    t.clearOrders();
}

void VNQCGame::markCarriedDeployed(int n, int copyIndex)
{
    TroopRecord& t = carriedOver_[static_cast<size_t>(n)];
    const TroopRecord& copy = mapLists_[campaign_.userCountry][static_cast<size_t>(copyIndex)];
    t.used = kCarriedDeployed;
    t.carryOverHigh = 0;
    t.col = copy.col;
    t.row = copy.row;
    // Taken from the copy, so the copy's position and facility flag must be set before this call.
    t.flags = copy.flags;
    t.clearOrders();
    // Written after clearOrders, which would wipe it. Withdrawal finds the map copy through this
    // word.
    t.order.words[0] = static_cast<uint16_t>(copyIndex);
}

void VNQCGame::carryOverPlayerTroops()
{
    const int u = campaign_.userCountry;
    if (u >= kCountryCount) return;
    for (int i = 0; i < troopCounts_[u]; ++i) {
        const TroopRecord& t = mapLists_[u][static_cast<size_t>(i)];
        // Cargo is skipped because carryOverTroop brings it along with its carrier; taking it here
        // too would duplicate it.
        if (!isTroopInUse(t) || (t.flags & TroopCarried)) continue;
        const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
        // A headquarters stays behind, and so does anything it carries, since its cargo is reached
        // through the carrier alone.
        if (type && type->code == UnitCodeHeadquarters) continue;
        carryOverTroop(i);
    }
}

void VNQCGame::carryOverTroop(int index)
{
    // A full carried list drops the troop without a message.
    if (carriedOverCount_ >= kTroopListSize) return;
    const int n = carriedOverCount_;
    // Computed before the count goes up, so the new record's old map serial does not block a
    // number.
    const int serial = nextCarriedTroopSerial();
    TroopRecord& c = carriedOver_[static_cast<size_t>(n)];
    c = mapLists_[campaign_.userCountry][static_cast<size_t>(index)];
    ++carriedOverCount_;
    c.serial = static_cast<uint16_t>(serial);
    // Must precede markCarriedWaiting, which clears the production flag tested here.
    if (c.flags & TroopInProduction) c.productionTurnsLeft = 0;
    c.victoryMarks = 0;
    c.goalCol = c.goalRow = 0;
    c.clearRoute();
    markCarriedWaiting(n);
    // The record was copied whole, so its cargo slots still hold map list indexes; carryOverCargo
    // turns them into carried ones.
    if (c.flags & TroopCarriesCargo) carryOverCargo(n, 0);
}

// Rewrites one carrier's slots from map list indexes to carried list indexes, bringing each cargo
// troop over on the way. Example: carrier 4 with nine records in the list puts its first cargo in
// record 9, sets that record's carrierIndex to 5 and the slot to 9.
void VNQCGame::carryOverCargo(int carried, int depth)
{
    const int u = campaign_.userCountry;
    bool any = false;
    for (int slot = 0; slot < 8; ++slot) {
        TroopRecord& carrier = carriedOver_[static_cast<size_t>(carried)];
        // Reset for each slot, because cargo() reports the list of that slot's troop through it.
        int list = u;
        // Slots store the index plus one, so an empty slot becomes -1.
        const int index = carrier.cargo(slot, list) - 1;
        if (index < 0) continue;
        // Cargo of another list, beyond the list, too deep, or with no room
        // left in the carried list stays behind.
        if (list != u || index >= kTroopListSize || depth >= kMaxCargoTree || carriedOverCount_ >= kTroopListSize ||
            !isTroopInUse(mapLists_[u][static_cast<size_t>(index)])) {
            carrier.clearCargo(slot);
            continue;
        }
        const int n = carriedOverCount_;
        const int serial = nextCarriedTroopSerial();
        TroopRecord& c = carriedOver_[static_cast<size_t>(n)];
        c = mapLists_[u][static_cast<size_t>(index)];
        ++carriedOverCount_;
        c.carrierIndex = static_cast<uint16_t>(carried + 1);
        c.serial = static_cast<uint16_t>(serial);
        c.victoryMarks = 0;
        c.goalCol = c.goalRow = 0;
        c.clearRoute();
        markCarriedWaiting(n);
        carriedOver_[static_cast<size_t>(carried)].setCargo(slot, n);
        any = true;
        // A cargo troop may itself be a carrier. The depth limit ends the descent if damaged links
        // form a loop.
        if (c.flags & TroopCarriesCargo) carryOverCargo(n, depth + 1);
    }
    // With no cargo brought over, the flag must go too, or later steps would search empty slots.
    if (!any) carriedOver_[static_cast<size_t>(carried)].flags &= static_cast<uint16_t>(~TroopCarriesCargo);
}

// Drops the deployed records, which now live in the map list, closes the gaps and renumbers the
// links between those still waiting. Example: of four records, 0 and 2 are deployed, so newIndex
// is {0, 1, 0, 2}; a carrierIndex of 4 becomes 2, and one of 3 becomes 0.
void VNQCGame::compactCarriedTroops()
{
    std::vector<int> newIndex(static_cast<size_t>(carriedOverCount_), 0);
    int kept = 0;
    for (int i = 0; i < carriedOverCount_; ++i) {
        if (carriedMarker(carriedOver_[static_cast<size_t>(i)]) != kCarriedWaiting) continue;
        // kept is at most i, so moving a record down overwrites none that is still to be read.
        if (kept != i) carriedOver_[static_cast<size_t>(kept)] = carriedOver_[static_cast<size_t>(i)];
        newIndex[static_cast<size_t>(i)] = ++kept;
    }
    // The tail still holds old copies of moved records; zeroing it keeps them from passing for
    // troops.
    for (int i = kept; i < carriedOverCount_; ++i) std::memset(&carriedOver_[static_cast<size_t>(i)], 0, sizeof(TroopRecord));
    const int oldCount = carriedOverCount_;
    carriedOverCount_ = kept;
    auto renumber = [&](int indexPlusOne) {
        return indexPlusOne >= 1 && indexPlusOne <= oldCount ? newIndex[static_cast<size_t>(indexPlusOne - 1)] : 0;
    };
    // A second pass is needed because a link may point forward to a record whose new index was not
    // known during the first.
    for (int i = 0; i < kept; ++i) {
        TroopRecord& t = carriedOver_[static_cast<size_t>(i)];
        if (t.flags & TroopCarried) {
            t.carrierIndex = static_cast<uint16_t>(renumber(t.carrierIndex));
            // The carrier was deployed without this troop, so it goes on waiting as a troop of its
            // own.
            if (!t.carrierIndex) t.flags &= static_cast<uint16_t>(~TroopCarried);
        }
        if (!(t.flags & TroopCarriesCargo)) continue;
        bool any = false;
        for (int slot = 0; slot < 8; ++slot) {
            int list = campaign_.userCountry;
            const int k = t.cargo(slot, list);
            if (!k) continue;
            const int moved = list == campaign_.userCountry ? renumber(k) : 0;
            if (moved) t.setCargo(slot, moved - 1);
            else t.clearCargo(slot);
            any = any || moved;
        }
        if (!any) t.flags &= static_cast<uint16_t>(~TroopCarriesCargo);
    }
}

// ---- Deployment ----

void VNQCGame::collectDeployHexes(std::vector<HexPoint>& hexes) const
{
    // Collected row by row, which is also the order the automatic deployment falls back on for
    // hexes at equal distance.
    for (int row = 0; row < mapHeight_; ++row)
        for (int col = 0; col < mapWidth_; ++col)
            if (hexCell(col, row).marks13 & 1) hexes.push_back({col, row});
}

bool VNQCGame::mapHasDeployHexes() const
{
    for (int i = 0; i < mapWidth_ * mapHeight_; ++i)
        if (hexCells_[static_cast<size_t>(i)].marks13 & 1) return true;
    return false;
}

void VNQCGame::collectDeployCentres(std::vector<HexPoint>& centres) const
{
    collectCapitalsAndHeadquarters(campaign_.userCountry, centres);
}

void VNQCGame::beginCampaignDeploy(const std::function<void()>& markAreas)
{
    const int u = campaign_.userCountry;
    deploymentActive_ = true;
    // Ground is open from the start. An unowned, own or allied port adds bits 4 and 5, an airport
    // bits 0 to 2.
    deployLayerMask_ = 1u << kGroundLayer;
    for (const FacilityRecord& f : facilities_) {
        if (f.owner && !isAllied(f.ownerCountry(), u)) continue;
        const int category = terrainRecord(f.terrainType).category;
        if (category == TerrainPort) deployLayerMask_ |= 0x30;
        if (category == TerrainAirport) deployLayerMask_ |= 0x07;
    }
    // Raised but not lowered, so that the list covers every slot the limit allows during
    // deployment.
    troopCounts_[u] = std::max(troopCounts_[u], troopLimit(u));
    // With a limit of 50 and 12 troops in use, 38 may still come. Cargo costs one each, just like
    // its carrier.
    deployableTotal_ = deployableLeft_ = troopLimit(u) - usedTroopCount(u);
    progress_.viewingCountry = static_cast<int8_t>(u);
    // Hexes marked in the map take precedence; markAreas is called when there are none. The
    // collection below has to follow it to see the new marks.
    if (!mapHasDeployHexes() && markAreas) markAreas();
    std::vector<HexPoint> hexes;
    collectDeployHexes(hexes);
    // The user sees the deployment hexes at each altitude layer, whatever stands near them.
    if (sighting_)
        for (const HexPoint& h : hexes)
            for (int layer = 0; layer < kAltitudeLayers; ++layer) sighting_->setSeen(u, h.col, h.row, layer);
}

// Blocks until the deployment is answered. A false return means the wait was broken off; the
// carried list is then left uncompacted, with its deployed markers still in it.
bool VNQCGame::runCampaignDeploy(const std::function<void()>& markAreas)
{
    beginCampaignDeploy(markAreas);
    auto announce = [this] {
        if (deployAnnouncer_) {
            deployAnnouncer_();
        } else if (theApp.mainWindow && theApp.mainWindow->hwnd) {
            // Posting returns at once, so the wait can begin before the window handles the
            // message.
            PostMessageA(theApp.mainWindow->hwnd, WMUS_OPEN_CAMPAIGNDEPLOY, 0, 0);
        } else {
            // No window to ask: the troops go where the automatic
            // deployment puts them.
            autoDeployCarriedTroops();
            answerCampaignDeploy(1);
        }
    };
    if (!waitCampaignDeploy(announce)) {
        deploymentActive_ = false;
        return false;
    }
    deploymentActive_ = false;
    // Compaction ends the chance to withdraw, because it removes the records that know their map
    // copies.
    compactCarriedTroops();
    const int u = campaign_.userCountry;
    countries_[u].targetCountry = kCivilSide;
    // Copies start the map without orders, whatever was left in them during deployment.
    for (int i = 0; i < troopCounts_[u]; ++i)
        if (isTroopInUse(mapLists_[u][static_cast<size_t>(i)])) mapLists_[u][static_cast<size_t>(i)].clearOrders();
    return true;
}

bool VNQCGame::canPlaceCarriedTroopAt(int n, int col, int row) const
{
    const TroopRecord& t = carriedOver_[static_cast<size_t>(n)];
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || !isOnMap(col, row)) return false;
    const int layer = type->layer();
    // In the open a troop needs terrain it can move on and a free place in its own layer. The
    // range test on the layer comes before the lookup that uses it.
    if (terrainMoveValue(col, row, type->movementType) > 0 && layer >= 0 && layer < kAltitudeLayers &&
        !hasUnitAt(col, row, layer)) {
        // Layers numbered above the ground layer are also kept off terrain types 49 and 57.
        if (layer <= kGroundLayer) return true;
        const int terrain = effectiveTerrainType(col, row);
        if (terrain != 49 && terrain != 57) return true;
    }
    // A hex that fails in the open can still take the troop if a facility there has room.
    return canDeployIntoFacility(n, col, row);
}

// Stricter than acceptsUnit, which also admits allies: here the facility must belong to the user's
// own country, and the storage rule must be on.
bool VNQCGame::canDeployIntoFacility(int n, int col, int row) const
{
    if (!rule(RuleStorage) || !isOnMap(col, row)) return false;
    const UnitTypeRecord* type = master_.unitType(carriedOver_[static_cast<size_t>(n)].unitTypeId);
    const FacilityRecord* f = facilityAt(col, row);
    const int u = campaign_.userCountry;
    return type && f && f->owner == u + 1 && f->acceptsUnit(*this, u, type->mobilityClass());
}

// Copies a carried record into the map list, places it and then brings its cargo. Neither the hex
// nor deployableLeft_ is checked here, so the caller must have done it; without a free troop slot
// nothing happens.
void VNQCGame::deployCarriedTroop(int country, int n, int col, int row, bool intoFacility)
{
    const int c = freeTroopSlot(country);
    if (c < 0) return;
    TroopRecord& t = mapLists_[country][static_cast<size_t>(c)];
    t = carriedOver_[static_cast<size_t>(n)];
    t.col = static_cast<uint8_t>(col);
    t.row = static_cast<uint8_t>(row);
    // Replaces the low byte of the carried marker, which would make no sense in the map list.
    t.used = 1;
    t.carryOverHigh = 0;
    t.clearOrders();
    t.serial = static_cast<uint16_t>(nextTroopSerial(country));
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    FacilityRecord* f = intoFacility ? facilityAt(col, row) : nullptr;
    if (f) {
        t.flags |= TroopInFacility;
        // A stationed troop is entered in a facility slot and not in the hex's layer, which stays
        // free for another unit.
        for (FacilitySlot& slot : f->slots)
            if (!slot.listPlusOne) {
                slot = {static_cast<uint16_t>(country + 1), static_cast<uint16_t>(c)};
                break;
            }
    } else {
        setUnitAt(col, row, type ? type->layer() : kGroundLayer, country + 1, c);
    }
    // Follows the placing, because it copies the position and the facility flag into the carried
    // record.
    markCarriedDeployed(n, c);
    --deployableLeft_;
    if (t.flags & TroopCarriesCargo) deployCarriedCargo(country, c, 0);
}

// The mirror of carryOverCargo: the copied carrier's slots name carried records and are rewritten
// to map list indexes. If carried record 7 lands in map slot 20, the slot is set to 20 and record
// 7 is marked deployed with copy 20.
void VNQCGame::deployCarriedCargo(int country, int copy, int depth)
{
    bool any = false;
    for (int slot = 0; slot < 8; ++slot) {
        TroopRecord& carrier = mapLists_[country][static_cast<size_t>(copy)];
        int list = country;
        const int k = carrier.cargo(slot, list) - 1;  // an index of the carried list
        if (k < 0) continue;
        // Cargo that finds no room is unlinked from the copy but stays waiting in the carried
        // list; compactCarriedTroops later frees it from its departed carrier.
        const int d = list == country && k < carriedOverCount_ && deployableLeft_ > 0 && depth < kMaxCargoTree
                          ? freeTroopSlot(country)
                          : -1;
        if (d < 0) {
            carrier.clearCargo(slot);
            continue;
        }
        TroopRecord& t = mapLists_[country][static_cast<size_t>(d)];
        t = carriedOver_[static_cast<size_t>(k)];
        t.used = 1;
        t.carryOverHigh = 0;
        t.clearOrders();
        // Cargo shares its carrier's hex, so the carrier must have been placed first.
        t.col = carrier.col;
        t.row = carrier.row;
        t.serial = static_cast<uint16_t>(nextTroopSerial(country));
        t.carrierList = static_cast<uint8_t>(country + 1);
        t.carrierIndex = static_cast<uint16_t>(copy + 1);
        mapLists_[country][static_cast<size_t>(copy)].setCargo(slot, d);
        markCarriedDeployed(k, d);
        --deployableLeft_;
        any = true;
        if (t.flags & TroopCarriesCargo) deployCarriedCargo(country, d, depth + 1);
    }
    if (!any) mapLists_[country][static_cast<size_t>(copy)].flags &= static_cast<uint16_t>(~TroopCarriesCargo);
}

// The order of the hexes decides the place. Where a facility accepts the troop it goes inside,
// even if the hex itself is free; with no fitting hex it stays waiting.
bool VNQCGame::deployToFirstFreeHex(const std::vector<HexPoint>& hexes, int country, int n)
{
    if (freeTroopSlot(country) < 0) return false;
    for (const HexPoint& h : hexes) {
        if (!canPlaceCarriedTroopAt(n, h.col, h.row)) continue;
        deployCarriedTroop(country, n, h.col, h.row, canDeployIntoFacility(n, h.col, h.row));
        return true;
    }
    return false;
}

// Frees troops whose carrier is missing or belongs to another list. Without this the automatic
// deployment would pass them over, since it skips everything marked as carried.
void VNQCGame::clearCarriedCargoLinks()
{
    for (int i = 0; i < carriedOverCount_; ++i) {
        TroopRecord& t = carriedOver_[static_cast<size_t>(i)];
        if (!isTroopInUse(t) || !(t.flags & TroopCarried)) continue;
        const int carrier = t.carrierIndex - 1;
        const bool gone = carrier < 0 || carrier >= carriedOverCount_ || !isTroopInUse(carriedOver_[static_cast<size_t>(carrier)]);
        if (gone || t.carrierList != campaign_.userCountry + 1) {
            t.carrierIndex = 0;
            t.carrierList = 0;
            t.flags &= static_cast<uint16_t>(~TroopCarried);
        }
    }
}

void VNQCGame::autoDeployCarriedTroops()
{
    const int u = campaign_.userCountry;
    std::vector<HexPoint> hexes, centres;
    collectDeployHexes(hexes);
    collectDeployCentres(centres);
    // Distance to the nearest capital or headquarters. With no centre each hex rates 10000, and
    // the stable sort then leaves the map order unchanged.
    auto rate = [&](const HexPoint& h) {
        int best = 10000;
        for (const HexPoint& c : centres) best = std::min(best, hexDistance(h, c));
        return best;
    };
    std::stable_sort(hexes.begin(), hexes.end(), [&](const HexPoint& a, const HexPoint& b) { return rate(a) < rate(b); });
    clearCarriedCargoLinks();
    bool seaBase = false, airBase = false;
    for (const FacilityRecord& f : facilities_) {
        if (f.owner && !isAllied(f.ownerCountry(), u)) continue;
        const int category = terrainRecord(f.terrainType).category;
        seaBase = seaBase || category == TerrainPort;
        airBase = airBase || category == TerrainAirport;
    }
    // Layer 3 goes first and so gets the hexes closest to the centres; the others share what is
    // left.
    for (int layer : {3, 0, 1, 2, 4, 5}) {
        if ((layer == kSeaLayer || layer == kUnderwaterLayer) && !seaBase) continue;
        if ((layer == kHighLayer || layer == kLowLayer) && !airBase) continue;
        // The allowance is tested again for each troop, because a carrier may have used up several
        // places with its cargo.
        for (int n = 0; n < carriedOverCount_ && deployableLeft_ > 0; ++n) {
            const TroopRecord& t = carriedOver_[static_cast<size_t>(n)];
            if (carriedMarker(t) != kCarriedWaiting || (t.flags & TroopCarried)) continue;
            const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
            if (!type || type->layer() != layer) continue;
            deployToFirstFreeHex(hexes, u, n);
        }
    }
}

// Sets the deployed cargo below a carried record back to waiting and returns one place for each.
// Cargo that had stayed behind is still waiting and is skipped, so it is not credited twice.
void VNQCGame::returnCarriedCargo(int n, int depth)
{
    if (depth >= kMaxCargoTree) return;
    TroopRecord& t = carriedOver_[static_cast<size_t>(n)];
    for (int slot = 0; slot < 8; ++slot) {
        int list = campaign_.userCountry;
        const int k = t.cargo(slot, list) - 1;
        if (k < 0 || k >= carriedOverCount_ || carriedMarker(carriedOver_[static_cast<size_t>(k)]) != kCarriedDeployed) continue;
        returnCarriedCargo(k, depth + 1);
        markCarriedWaiting(k);
        ++deployableLeft_;
    }
}

void VNQCGame::withdrawDeployedTroop(int n)
{
    const int u = campaign_.userCountry;
    TroopRecord& carried = carriedOver_[static_cast<size_t>(n)];
    if (carriedMarker(carried) != kCarriedDeployed) return;
    // Read before markCarriedWaiting, which clears the order word holding the index.
    const int c = deployedCopyIndex(carried);
    if (c < 0 || c >= troopCounts_[u]) return;
    const TroopRecord& copy = mapLists_[u][static_cast<size_t>(c)];
    const UnitTypeRecord* type = master_.unitType(copy.unitTypeId);
    const int layer = type ? type->layer() : kGroundLayer;
    if (isOnMap(copy.col, copy.row)) {
        // The layer is cleared when it holds this very troop; for a stationed troop the hex may
        // belong to another unit.
        if (isTroopAt(copy.col, copy.row, layer, u, c)) setUnitAt(copy.col, copy.row, layer, 0, 0);
        if (FacilityRecord* f = facilityAt(copy.col, copy.row))
            for (FacilitySlot& slot : f->slots)
                if (slot.listPlusOne == u + 1 && slot.troop == c) slot = FacilitySlot{};
    }
    // The carried list is read before the copies go: their cargo links
    // name the map list, the carried records the carried list.
    returnCarriedCargo(n, 0);
    markCarriedWaiting(n);
    // Erased last, because copy refers to this record and its position was needed above.
    eraseTroop(u, c);
    ++deployableLeft_;
}

void VNQCGame::withdrawAllDeployedTroops()
{
    for (int n = 0; n < carriedOverCount_; ++n) {
        const int marker = carriedMarker(carriedOver_[static_cast<size_t>(n)]);
        // Cargo is left to its carrier's withdrawal, which already returns it and its place.
        if (marker == kCarriedDeployed && !(carriedOver_[static_cast<size_t>(n)].flags & TroopCarried)) withdrawDeployedTroop(n);
    }
}

void VNQCGame::transformDeployedTroop(int n)
{
    TroopRecord& carried = carriedOver_[static_cast<size_t>(n)];
    if (carriedMarker(carried) != kCarriedDeployed) return;
    TroopRecord& copy = mapLists_[campaign_.userCountry][static_cast<size_t>(deployedCopyIndex(carried))];
    const UnitTypeRecord* type = master_.unitType(copy.unitTypeId);
    if (!type || !type->hasTransformTarget()) return;
    // Both records change, so a troop withdrawn and deployed again keeps the new type.
    copy.unitTypeId = carried.unitTypeId = static_cast<uint16_t>(type->transformTargetId());
}

// Climbs to the outermost carrier, since its layer decides where the whole load can go. The depth
// limit ends the climb if links form a loop.
bool VNQCGame::isCarrierLayerDeployable(int n) const
{
    int k = n;
    for (int depth = 0; depth < kMaxCargoTree; ++depth) {
        const TroopRecord& t = carriedOver_[static_cast<size_t>(k)];
        const int carrier = t.carrierIndex - 1;
        if (!(t.flags & TroopCarried) || carrier < 0 || carrier >= carriedOverCount_) break;
        k = carrier;
    }
    const UnitTypeRecord* type = master_.unitType(carriedOver_[static_cast<size_t>(k)].unitTypeId);
    // The shift binds before the &: with the port bits 0x30 set, layer 4 gives 1.
    return type && type->layer() >= 0 && type->layer() < kAltitudeLayers && (deployLayerMask_ >> type->layer() & 1);
}

// Cargo cannot be deployed on its own, even when its carrier's layer is open.
bool VNQCGame::canDeployCarriedTroop(int n) const
{
    return isCarrierLayerDeployable(n) && !(carriedOver_[static_cast<size_t>(n)].flags & TroopCarried);
}
