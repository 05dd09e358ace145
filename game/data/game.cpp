/*
 * Owns the start-up, shutdown and campaign set-up of the single game object. Start-up settles the
 * play mode first, because the master data, production types, rule slots and options are all
 * loaded according to it, and then builds the tables, colours and pictures in order of dependence.
 * Shutdown stops the phase thread before anything is freed and writes settings back only after a
 * complete start-up. The shuffle functions share one state record and one entry list, which are
 * filled, marked and cleared together. The rest answers who controls a country and fits the
 * campaign user's army into the loaded map's countries.
 */
#include "game/data/game.h"

#include "framework/settings.h"
#include "game/ai/thinkmap.h"
#include "game/data/datapath.h"
#include "game/data/rulenumbers.h"
#include "game/data/settingkeys.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>

namespace {

// Not owned: setTheGame only stores the address, and the destructor resets it when it still points
// at the object being destroyed.
VNQCGame* currentGame = nullptr;

// Set by a play-mode switch: the program starts itself again after quitting.
bool restartRequest = false;

// Play mode stored when none has been chosen yet.
constexpr int kNoPlayMode = 3;

struct FontSpec {
    int height;
    int weight;
};
// Picked by position by the windows that draw text.
constexpr FontSpec kFonts[VNQCGame::kFontCount] = {
    {24, 400}, {22, 400}, {20, 400}, {18, 400}, {16, 400}, {16, 700},
    {14, 400}, {14, 700}, {12, 400}, {12, 700}, {10, 400},
};
constexpr const char* kFontFace = "ＭＳ ゴシック";

ktCProfile environment(int key)
{
    return ktCProfile(kEnvironmentSection, settingKey(key));
}

// Copies at most size - 1 bytes and always terminates, so longer text is cut. The size must be at
// least 1, since size - 1 would wrap around for 0.
void copyBounded(char* destination, size_t size, const std::string& text)
{
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(destination, text.data(), n);
    destination[n] = '\0';
}

}  // namespace

VNQCGame* theGame()
{
    return currentGame;
}

void setTheGame(VNQCGame* game)
{
    currentGame = game;
}

bool readPhaseGuidanceFlag(int phase)
{
    // The phase is added to the first key, so the keys of the phases must stay consecutive and in
    // phase order. A switch that was never stored reads as on.
    return environment(SettingPhaseGuideFirst + phase).readBool(true);
}

VNQCGame::VNQCGame() { noteHexesWritable(); }

void VNQCGame::missingWindowHook(const char* what)
{
    throw std::logic_error(std::string("the game runs without its windows: no ") + what);
}

VNQCGame::~VNQCGame()
{
    stopPhaseThreadForExit();
    if (currentGame == this) currentGame = nullptr;
    // A start-up that ended early has not reached its last step, so the stored options are not
    // overwritten with values that were never read.
    if (!initialised_) return;
    options_.write(isSimplePlay());
    // The newly requested mode is stored only for a restart; the next start then finds it in the
    // settings and does not ask.
    if (restartRequest) environment(SettingSimpleMode).writeInt(requestedPlayMode_);
}

// A game still running here was left by an error out of the message loop:
// the thread reads and writes everything this object frees, so it is
// released from every wait and waited for first. One that does not end in
// time is handed over to delete itself when it does: its object is then
// never freed under it.
void VNQCGame::stopPhaseThreadForExit()
{
    if (!phaseThread_) return;
    resetThreadHandshake();
    if (phaseThread_->stop(kExitStopWaitMs)) {
        phaseThread_.reset();
        return;
    }
    // Ownership leaves the pointer here, as its destructor would otherwise delete a thread that is
    // still running.
    phaseThread_.release()->requestStopAndDelete();
}

void VNQCGame::setRestartFlag()
{
    restartRequest = true;
}

bool VNQCGame::restartRequested()
{
    // The flag lives outside the game object, so it can still be read after that object has been
    // destroyed.
    return restartRequest;
}

void VNQCGame::clearRestartFlag()
{
    restartRequest = false;
}

void VNQCGame::choosePlayMode(const std::function<void()>& askPlayMode)
{
    ktCProfile simpleMode = environment(SettingSimpleMode);
    // A missing value reads as 3 and brings up the dialog. The setting is then read again, because
    // the dialog answers by writing it: if 3 is still stored, the range test below turns it into
    // strategic play (2).
    if (simpleMode.readInt(kNoPlayMode) >= kNoPlayMode && askPlayMode) askPlayMode();
    int mode = simpleMode.readInt(PlayStrategic);
    // A stored value the dialog left unusable must not become a play mode.
    if (mode < PlaySimple || mode > PlayStrategic) mode = PlayStrategic;
    playMode_ = requestedPlayMode_ = mode;
    restartRequest = false;
}

// Gives every list its full 1000 records at once and sets the counts to 0, so a record's existence
// says nothing about its use.
void VNQCGame::allocateLayersAndLists()
{
    hexCells_.assign(kMapHexes, HexCell{});
    noteHexesWritable();
    hexFlags_.assign(kMapHexes, 0);
    thinkMap_ = std::make_unique<VNQCThinkMap>();
    auto constructedList = [] {
        std::vector<TroopRecord> list(kTroopListSize);
        for (TroopRecord& troop : list) {
            std::memset(&troop, 0, sizeof troop);
            // Must follow the memset, which would wipe whatever values mark the orders as cleared.
            troop.clearOrders();
        }
        return list;
    };
    carriedOver_ = constructedList();
    carriedOverCount_ = 0;
    for (int i = 0; i < kMapLists; ++i) {
        mapLists_[i] = constructedList();
        troopCounts_[i] = 0;
    }
    for (int i = 0; i < kReserveLists; ++i) {
        reserveLists_[i] = constructedList();
        reserveCounts_[i] = 0;
    }
}

void VNQCGame::createFonts()
{
    for (int i = 0; i < kFontCount; ++i) fonts_[i].create(kFonts[i].height, kFonts[i].weight, kFontFace);
}

void VNQCGame::loadMasterData()
{
    const bool full = !isSimplePlay();
    master_.loadTerrain();
    master_.loadArmaments(false);
    if (full) master_.loadArmaments(true);
    master_.loadUnitTypes(false, isSimplePlay());
    if (full) master_.loadUnitTypes(true, isSimplePlay());
    // Taken after both armament and unit-type passes, so that a single notice can cover the
    // standard and the user data.
    showUnmatchedArmaments(master_.takeUnmatchedArmaments(), nullptr);
    productionBanks_.loadStandard(playMode_);
    productionBanks_.loadUser(playMode_);  // simple play: 100 empty slots, no file
    ruleSlots_.load(playMode_);
    ratioPresets_.load();
    anthems_.load();
}

// Works out the 80 % and 30 % marks in whole numbers, multiplying before dividing: a largest
// capacity of 250 gives 200 and 75, while 33 gives 26 and 9. The two maxima are independent and
// may come from different terrains; an empty terrain table gives 0 throughout.
void VNQCGame::computeStockThresholds()
{
    int32_t capacity = 0;
    int32_t second = 0;
    for (const TerrainRecord& t : master_.terrain()) {
        capacity = std::max(capacity, t.suppliesCapacity);
        second = std::max(second, t.suppliesValue);
    }
    stockThresholds_[0] = capacity * 80 / 100;
    stockThresholds_[1] = capacity * 30 / 100;
    stockThresholds_[2] = second * 80 / 100;
    stockThresholds_[3] = second * 30 / 100;
}

void VNQCGame::loadSheets()
{
    // Dereferences the colour table, so init must have created it before the sheets are loaded.
    tileSheets_ = std::make_unique<VNQCTileSheets>(master_, *colours_, options_.ref(OptShowUnitIcon),
                                                   dataPath("", DataFolderBitmap), dataPath("", DataFolderMapUnit));
    auto load = [this](Picture p, const char* name) {
        pictures_[p].loadFile(dataPath(name, DataFolderBitmap).c_str());
    };
    tileSheets_->loadTerrainSheets();
    tileSheets_->loadSmallTileSheets();
    load(PictureCategory, "category.bmp");
    load(PictureHq1, "hq1.bmp");
    load(PictureHq2, "hq2.bmp");
    load(PictureHqc1, "hqc1.bmp");
    load(PictureHqc2, "hqc2.bmp");
    tileSheets_->loadUnitIconSheet();
    load(PictureExnum, "exnum.bmp");
    load(PicturePanelButtons, "panel_btn.bmp");
    load(PictureInfoButtons, "info_btn.bmp");
    load(PictureChooserArrow, "stparrow.bmp");
}

void VNQCGame::init(const std::function<void()>& askPlayMode)
{
    choosePlayMode(askPlayMode);
    network_ = VNQCNetworkSession{};
    allocateLayersAndLists();
    std::memset(&shuffleState_, 0, sizeof shuffleState_);
    shuffleList_.clear();
    createFonts();
    loadMasterData();
    realFight_ = std::make_unique<VNQCRealFightData>();
    weaponBlocks_ = std::make_unique<VNQCWeaponBlocks>(master_, *realFight_);
    colours_ = std::make_unique<VNQCCustomColorTable>();
    // A colour table that fails to load is only reported; start-up goes on with the object as it
    // stands.
    if (!colours_->load(dataPath("", DataFolderProgram)))
        MessageBoxA(nullptr, colours_->notice().c_str(), "注意", MB_OK | MB_ICONWARNING);
    loadSheets();
    options_.read(isSimplePlay());
    readMyTroopFile();
    readHdTroopFile();
    campaignEntryFlags_[0] = campaignEntryFlags_[1] = 0;
    mapViewState_ = 1;
    displaySwitches_[0] = displaySwitches_[1] = 0;
    // Takes its start value from the options, which therefore have to be read before this point.
    displaySwitches_[2] = static_cast<uint8_t>(options_.value(OptSupplyLine));
    displaySwitches_[3] = displaySwitches_[4] = 1;
    resetInterfaceState();
    master_.computeChecksums(isSimplePlay());
    computeStockThresholds();
    // Set last, so an exception in any earlier step leaves the object marked as not started and
    // the destructor writes nothing.
    initialised_ = true;
}

bool VNQCGame::isProductionAllowed() const
{
    if (rule(RuleProduction)) return true;
    return isTransferredCampaign() && progress_.currentCountry == progress_.campaignUserSlot;
}

bool VNQCGame::isNetworkPlay() const
{
    // No operation of this program starts a network game.
    return false;
}

bool VNQCGame::isPlayerSide(int n) const
{
    if (n < 0 || n >= kCountryCount) return false;
    // Network play would limit this to the local country; it never runs here.
    if (isNetworkPlay()) return n == localCountry();
    return countries_[n].control == ControlUser;
}

bool VNQCGame::isCurrentCountryNotLocal() const
{
    return !isPlayerSide(progress_.currentCountry);
}

bool VNQCGame::isUserCountry(int n) const
{
    return n >= 0 && n < kCountryCount && countries_[n].control == ControlUser;
}

// Shuffles the indices of all names before cutting the list to 100, so with 150 names the later
// ones have the same chance of being kept. The new entries start out as not played.
void VNQCGame::buildShuffleList(const std::vector<std::string>& names)
{
    std::vector<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    // Fisher-Yates over the run-time generator: the random pool belongs to games.
    for (size_t i = order.size(); i > 1; --i) {
        // The range includes the element's own position; without it no name could stay where it is
        // and the orders would not be equally likely.
        size_t j = static_cast<size_t>(randomInRange(0, static_cast<int>(i) - 1));
        std::swap(order[i - 1], order[j]);
    }
    const size_t kept = std::min(names.size(), static_cast<size_t>(kShuffleListMax));
    shuffleList_.assign(kept, ShuffleMapEntry{});
    for (size_t i = 0; i < kept; ++i) {
        copyBounded(shuffleList_[i].fileName, sizeof shuffleList_[i].fileName, names[order[i]]);
    }
    shuffleState_.entryCount = static_cast<int32_t>(kept);
}

std::string VNQCGame::shuffleMapName(int entry) const
{
    if (entry < 0 || entry >= static_cast<int>(shuffleList_.size())) return {};
    return shuffleList_[entry].fileName;
}

std::string VNQCGame::shuffleMapPath(int entry) const
{
    std::string folder = dataPath("", DataFolderMap);
    // Dropped because a backslash is put in front of the file name below.
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    environment(SettingNewGamePath).readString(folder);
    return folder + "\\" + shuffleMapName(entry);
}

void VNQCGame::setShuffleEntry(int entry)
{
    if (entry >= 0 && entry < static_cast<int>(shuffleList_.size())) shuffleState_.currentEntry = entry;
}

void VNQCGame::markShuffleEntryPlayed(int entry)
{
    if (entry >= 0 && entry < static_cast<int>(shuffleList_.size())) shuffleList_[entry].flag = 1;
}

bool VNQCGame::isShuffleEntryPlayed(int entry) const
{
    return entry >= 0 && entry < static_cast<int>(shuffleList_.size()) && shuffleList_[entry].flag == 1;
}

bool VNQCGame::applyShuffleRules()
{
    if (!(shuffleState_.ruleFlags & ShuffleRulesChosen)) return false;
    currentRules_ = shuffleState_.rules;
    // Written in both cases, so a map that has the flag set itself loses it when the campaign
    // plays without it.
    scenarioHeader().hdRosterOn = (shuffleState_.ruleFlags & ShuffleHardRoster) ? 1 : 0;
    return true;
}

void VNQCGame::keepShuffleRules()
{
    shuffleState_.rules = currentRules_;
    shuffleState_.ruleFlags = static_cast<uint8_t>(ShuffleRulesChosen |
                                                   (scenarioHeader().hdRosterOn ? ShuffleHardRoster : 0));
}

void VNQCGame::clearShuffleList()
{
    // This also clears the chosen-rules flag, so the next shuffle campaign has to have its rules
    // kept anew before they are applied.
    std::memset(&shuffleState_, 0, sizeof shuffleState_);
    shuffleList_.clear();
}

// Gives the campaign user the first absent country slot as a copy of country n, allied with it, or
// n itself when no slot is absent. Example: n = 2 with alliance mask 0x06 and slot 5 absent gives
// bit 0x20 and mask 0x26, which countries 1, 2 and 5 all receive.
bool VNQCGame::addCampaignUserCountry(int n)
{
    int slot = -1;
    for (int s = 0; s < kCountryCount; ++s) {
        if (countries_[s].control == ControlAbsent) {
            slot = s;
            break;
        }
    }
    if (slot >= 0) {
        countries_[slot] = countries_[n];
        CountryRecord& user = countries_[slot];
        copyBounded(user.name, sizeof user.name, "転戦ユーザ");
        // The copy would otherwise pursue the victory conditions of the country it was made from.
        std::memset(user.victoryConditions, 0, sizeof user.victoryConditions);
    } else {
        // Every slot holds a country of the map: the army is led as the
        // chosen side itself. Another country's slot would take that
        // country's alliances and leave the user no country to play.
        slot = n;
    }
    progress_.campaignUserSlot = static_cast<uint8_t>(slot);
    // Comes after the copy, which brought along the control byte of country n.
    countries_[slot].control = ControlUser;
    progress_.campaignSourceCountry = static_cast<uint8_t>(n);

    const uint8_t bit = static_cast<uint8_t>(1u << slot);
    const uint8_t mask = static_cast<uint8_t>(bit | countries_[n].allianceMask);
    for (int i = 0; i < kCountryCount; ++i) {
        if (mask & (1u << i)) countries_[i].allianceMask = mask;
    }
    if (civilAllianceMask() & (1u << n)) civilAllianceMask() |= bit;
    for (int i = 0; i < kCountryCount; ++i) {
        // The slot's own peace mask came with the copy; this adds the other direction, so that
        // both partners record the peace.
        if (countries_[n].peaceMask & (1u << i)) countries_[i].peaceMask |= bit;
    }
    for (int i = 0; i < kCountryCount; ++i) {
        // Leaves the user's slot as the only one under user control. Country n also goes to the
        // computer when the user got a separate slot, and absent countries stay absent.
        if (i != slot && countries_[i].control != ControlAbsent) countries_[i].control = ControlComputer;
    }
    return slot != n;
}

// Holding again while already held recalculates the values. The returned former state lets a
// nested caller put back what it found instead of ending an outer hold.
bool VNQCGame::holdInterceptionReach(bool on)
{
    const bool was = interceptionHeld_;
    if (on)
        for (int layer = 0; layer < kAltitudeLayers; ++layer) interceptionReach_[layer] = master_.farthestInterception(layer);
    interceptionHeld_ = on;
    return was;
}
