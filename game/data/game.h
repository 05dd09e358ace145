// The game object: everything a game is made of, from start-up to exit.
// One instance; reached through theGame().
#pragma once

#include "framework/app.h"
#include "framework/font.h"
#include "game/battleanim/realfightdata.h"
#include "game/data/country.h"
#include "game/data/gameprogress.h"
#include "game/data/destroyedtroop.h"
#include "game/data/gameoptions.h"
#include "game/data/history.h"
#include "game/data/hexcell.h"
#include "game/data/masterdata.h"
#include "game/data/anthemlist.h"
#include "game/data/productiontype.h"
#include "game/data/ratiopresets.h"
#include "game/data/ruleslots.h"
#include "game/data/randompool.h"
#include "game/data/supplyrequest.h"
#include "game/data/scenariotables.h"
#include "game/data/troop.h"
#include "game/data/weaponblock.h"
#include "game/data/troopref.h"
#include "game/mapview/overlaycolours.h"
#include "game/mapview/tilesheets.h"
#include "game/mapview/visualmap.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VNQCThinkMap;

// The network-session object of the game: no operation of this program
// starts a session, so it stays inactive.
struct VNQCNetworkSession {
    int32_t fields[3] = {0, 0, 0};
    bool isActive() const { return false; }
};

enum PlayMode { PlaySimple = 0, PlayNormal = 1, PlayStrategic = 2 };

#pragma pack(push, 1)
// One map of a shuffle campaign: a flag and the map's file name.
struct ShuffleMapEntry {
    uint8_t flag;
    char fileName[260];
};
struct ShuffleCampaignState {
    uint8_t active;
    uint8_t unused1;
    int32_t entryCount;   // 2
    int32_t currentEntry; // 6
    uint8_t shellData[52];
};
#pragma pack(pop)
static_assert(sizeof(ShuffleMapEntry) == 261);
static_assert(sizeof(ShuffleCampaignState) == 62);

class VNQCGame : public ktCOwnedObject {
public:
    static constexpr int kMapHexes = 65536;
    static constexpr int kTroopListSize = 1000;
    static constexpr int kMapLists = 9;       // 0-7 countries, 8 the civil side
    static constexpr int kReserveLists = 8;   // missiles in flight, list codes 100+
    static constexpr int kDestroyedListSize = 100;
    static constexpr int kFontCount = 11;
    static constexpr int kShuffleListMax = 100;

    VNQCGame();
    ~VNQCGame() override;

    // The one-time start-up. askPlayMode runs the start-mode dialog when the
    // settings hold no play mode yet (it writes "SimpleMode").
    void init(const std::function<void()>& askPlayMode);

    void setRestartFlag();
    static bool restartRequested();
    static void clearRestartFlag();

    bool isNetworkPlay() const;
    bool isUserCountry(int country) const;

    void buildShuffleList(const std::vector<std::string>& names);
    std::string shuffleMapName(int entry) const;
    std::string shuffleMapPath(int entry) const;
    void clearShuffleList();
    const ShuffleCampaignState& shuffleState() const { return shuffleState_; }

    // False when every country slot is taken: nothing is changed then.
    bool addCampaignUserCountry(int country);

    int playMode() const { return playMode_; }
    bool isSimplePlay() const { return playMode_ == PlaySimple; }
    int requestedPlayMode() const { return requestedPlayMode_; }
    void setRequestedPlayMode(int mode) { requestedPlayMode_ = mode; }

    VNQCGameOptions& options() { return options_; }
    const VNQCMasterData& masterData() const { return master_; }
    VNQCMasterData& masterData() { return master_; }
    VNQCRandomPool& randomPool() { return randomPool_; }
    VNQCProductionBanks& productionBanks() { return productionBanks_; }
    VNQCRuleSlots& ruleSlots() { return ruleSlots_; }
    VNQCRatioPresets& ratioPresets() { return ratioPresets_; }
    const VNQCAnthemList& anthems() const { return anthems_; }
    VNQCRealFightData& realFightData() { return *realFight_; }
    VNQCCustomColorTable& colourTable() { return *colours_; }
    HFONT font(int i) const { return fonts_[i].handle; }
    VNQCTileSheets& tileSheets() { return *tileSheets_; }
    // The panel and marker pictures loaded at start-up, by kind.
    enum Picture { PictureCategory, PictureHq1, PictureHq2, PictureHqc1, PictureHqc2, PictureExnum,
                   PicturePanelButtons, PictureInfoButtons, PictureChooserArrow, kPictureCount };
    const ktCBitmap& picture(Picture p) const { return pictures_[p]; }
    CountryRecord& country(int i) { return countries_[i]; }
    uint8_t& civilAllianceMask() { return allianceBlock_[0]; }
    HexCell* hexLayerA() { return hexCells_.data(); }
    uint16_t* flagLayer() { return hexFlags_.data(); }
    TroopRecord* troopList(int list) { return mapLists_[list].data(); }
    TroopRecord* reserveList(int list) { return reserveLists_[list].data(); }
    TroopRecord* carriedOverList() { return carriedOver_.data(); }
    int campaignUserSlot() const { return campaignUserSlot_; }
    int campaignSourceCountry() const { return campaignSourceCountry_; }
    VNQCThinkMap* thinkMap() { return thinkMap_.get(); }
    VNQCNetworkSession& networkSession() { return network_; }

    // Stock thresholds of the income rules: 80 % and 30 % of the largest
    // stock capacity and of the largest second stock value.
    const int32_t* stockThresholds() const { return stockThresholds_; }

    // ---- Countries, alliances, hex layers and facilities (game_world.cpp) ----

    // ---- Troop lists, troop operations, rules of the game object (game_troops.cpp) ----

    // Rule bytes read by the troop operations (0 off, 1 on).
    int troopRule(int n) const;
    void setTroopRule(int n, int value);

    // Codes below 100 address a map list, 100-107 a reserve list. No bounds
    // test: callers pass valid codes and indices below the count.
    TroopRecord& troop(int list, int index);
    const TroopRecord& troop(int list, int index) const;
    TroopLookup troopLookup();
    TroopLookup constTroopLookup() const;  // for the record accessors that only read
    int troopCount(int list) const;
    static bool isTroopInUse(const TroopRecord& t) { return t.used != 0 || t.carryOverHigh != 0; }
    static bool isTroopPresent(const TroopRecord& t) { return t.used == 1 && t.carryOverHigh == 0; }
    DestroyedTroopRecord& destroyedTroop(int country, int i) { return destroyed_[country][i]; }
    void clearTroopLists();

    // The first free record below the list's count; -1 when there is none.
    int freeTroopSlot(int list) const;
    // A free record or a new one past the count, zeroed; -1 when the list
    // already holds as many records as it can.
    int takeTroopSlot(int list);
    // The country's troop limit, never above the list size (the civil side
    // has the whole list).
    int troopLimit(int list) const;
    int nextTroopSerial(int country) const;
    void collectFreeTroopNumbers(int country, std::vector<int>& numbers) const;

    // Whether country viewer sees troop (list, index).
    using TroopSightTest = std::function<bool(int viewer, int list, int index)>;
    void recordDestroyedTroop(int country, int index, int turn, const TroopSightTest& sees);

    int usedTroopCount(int list) const;
    int onMapTroopCount(int list) const;
    int onMapMemberCount(int list) const;
    bool hasNoTroopOnMap() const;
    bool noTroopInsideFacility() const;
    bool checkMapUnitTypes() const;

    void clearPositionList() { positionList_.clear(); }
    int addPopupChoice(int low, int high);
    void popupChoice(int i, int& low, int& high) const;

    // What the end-of-turn fuel rule asks of the hexes, the facilities and
    // the rest of the rules.
    struct AirborneFuelHooks {
        // A facility stands on the hex and can refuel the mobility class of country.
        std::function<bool(int col, int row, int country, int mobilityClass)> facilityRefuels;
        // The hex is a VTOL (class 1) or helicopter (class 2) base.
        std::function<bool(int col, int row, int mobilityClass)> isBaseAt;
        // Whether the hex lets country's aircraft rest without fuel: no
        // facility, or one owned by country or an ally.
        std::function<bool(int col, int row, int country)> facilityIsFriendly;
        // The crash: notice, slot emptied, troop destroyed, hex redrawn.
        std::function<void(int list, int index)> crash;
    };
    void consumeAirborneFuel(int list, const AirborneFuelHooks& hooks);

    int restoreTroopFully(int list, int index);
    // The copy's index in target, -1 when target has no room for the troop
    // and all its cargo. Every copy takes a fresh serial number.
    int copyTroopToList(int target, int list, int index, int carrierIndexPlusOne);
    static void stepInDirection(int& col, int& row, int direction);
    int levelHitModifier(int country) const;
    int levelEvasionModifier(int country) const;
    void setMoveLimit(bool on, int movesPerTurn);
    void consumeMovesLeft(int country, int moves);
    int localCountry() const { return 0; }

    // Operations on one troop record (game_troopops.cpp). The weapon
    // questions answer 0, -1 or false for a troop that cannot fight.
    bool canFight(const TroopRecord& t) const;
    bool canAttackLayer(const TroopRecord& t, int targetClass) const;
    int longestWeaponRange(const TroopRecord& t, int targetClass, bool afterMove, int required, int excluded) const;
    int longestStationaryWeaponRange(const TroopRecord& t, int c) const { return longestWeaponRange(t, c, false, 0, 0x80); }
    int longestAfterMoveWeaponRange(const TroopRecord& t, int c) const { return longestWeaponRange(t, c, true, 0, 0); }
    int longestMegaWeaponRange(const TroopRecord& t, int c, bool m) const { return longestWeaponRange(t, c, m, 0x04, 0); }
    int longestNonMegaWeaponRange(const TroopRecord& t, int c, bool m) const { return longestWeaponRange(t, c, m, 0, 0x04); }
    int weaponSlotInRange(const TroopRecord& t, int targetClass, int minRange, bool afterMove, int required,
                          int excluded) const;
    int megaWeaponSlotInRange(const TroopRecord& t, int c, int r, bool m) const { return weaponSlotInRange(t, c, r, m, 0x04, 0); }
    int nonMegaWeaponSlotInRange(const TroopRecord& t, int c, int r, bool m) const { return weaponSlotInRange(t, c, r, m, 0, 0x04); }
    int longestWeaponRangeOfKind(const TroopRecord& t, int weaponType, bool afterMoveOnly) const;
    int attackStrength(const TroopRecord& t, int slot) const;
    bool collectMissileWeapons(const TroopRecord& t, bool readyOnly, std::vector<int>& slots, bool afterMoveOnly) const;
    int minMissileReload(const TroopRecord& t) const;
    bool collectSelfDestructWeapons(const TroopRecord& t, std::vector<int>& slots) const;
    int ecmWeaponSlot(const TroopRecord& t) const;

    int packAmmunitionCapacity(const TroopRecord& t, int slot) const;
    int weaponSupplyPrice(const TroopRecord& t, int slot) const;
    bool needsFuel(const TroopRecord& t) const;
    bool needsRearming(const TroopRecord& t) const;
    bool needsAmmunition(const TroopRecord& t) const;
    bool hasEmptySupplyOrEngineerWeapon(const TroopRecord& t) const;
    int missingMembers(const TroopRecord& t) const;
    bool needsRepair(const TroopRecord& t) const;
    int moveAllowance(const TroopRecord& t) const;
    int fastMoveAllowance(const TroopRecord& t) const;
    int sightRange(const TroopRecord& t, int layer, bool night) const;
    int hitRateAt(const TroopRecord& t, int slot, int targetClass, bool night) const;

    int supplyStock(const TroopRecord& t) const { return ammunitionOfKind(t, WeaponSupply); }
    int supplyAmmunition(const TroopRecord& t) const { return ammunitionOfKind(t, WeaponSupply); }
    int engineerAmmunition(const TroopRecord& t) const { return ammunitionOfKind(t, WeaponEngineering); }
    void useSupplyStock(TroopRecord& t, int n) const { useAmmunitionOfKind(t, WeaponSupply, n); }
    void useEngineerAmmunition(TroopRecord& t, int n) const { useAmmunitionOfKind(t, WeaponEngineering, n); }
    bool carrierSupplyStock(const TroopRecord& t) const;
    bool isServicedByCarrier(const TroopRecord& t) const;
    // Whether supplier can supply troop (list, index); isBaseAt tells a VTOL
    // (class 1) or helicopter (class 2) base at (col, row).
    bool canSupply(const TroopRecord& supplier, int list, int index, int col, int row,
                   const std::function<bool(int col, int row, int mobilityClass)>& isBaseAt) const;
    void fillSupplyRequest(VNQCSupplyRequest& request) const;
    void payFunds(int country, int64_t amount);

    bool canCarry(const TroopRecord& carrier, int list, int index) const;
    // Troops carried, counted through the cargo of the cargo.
    int cargoCount(const TroopRecord& t, int list) const;
    bool carriesTroop(const TroopRecord& t, int list, int index, int ownList, bool directOnly) const;
    bool hasCargoRoomFor(const TroopRecord& t, int list, int index, int ownList) const;
    bool findTransportGoal(const TroopRecord& t, int& col, int& row, int list) const;
    // Whether a carrier can stop at (col, row), as a base (the air-base
    // form) or by moving there.
    using CarrierStopTest = std::function<bool(const TroopRecord& carrier, int list, int col, int row, bool airBase)>;
    // Whether troop (list, index) may board troop (ownList, ownIndex); col
    // -1 means the outermost carrier's own position.
    bool canLoadTroop(int list, int index, int ownList, int ownIndex, int col, int row, bool airBaseForm,
                      const CarrierStopTest& canStop) const;
    bool canLoadOrRelay(int list, int index, int ownList, int ownIndex, const CarrierStopTest& canStop) const;
    bool canLoadAnywhere(int list, int index, int ownList, int ownIndex, int excludedList, int excludedIndex,
                         const CarrierStopTest& canStop) const;
    void collectLoadTargets(std::vector<TroopRef>& targets, int list, int index, int ownList, int ownIndex,
                            const CarrierStopTest& canStop) const;
    static void leftCarrier(TroopRecord& t, int index);
    static void leftFacility(TroopRecord& t, int index);
    static int leftCarrierIndex(const TroopRecord& t) { return t.lastLeftKind == 1 ? t.lastLeftIndex : -1; }
    static void leaveFacility(TroopRecord& t, int facilityIndexPlusOne);
    static void leaveCarrier(TroopRecord& t);
    bool hasCarrierLostStrength(TroopRecord& t);
    static void releaseObjective(TroopRecord& t);
    // Marks the troop acted; a ground or sea-surface troop on the map then
    // learns the mines of its kind in the six hexes around it (neighbour
    // gives the cell in direction 0-5, null off the map).
    using NeighbourCell = std::function<HexCell*(int col, int row, int direction)>;
    void markActed(int list, int index, int currentCountry, const NeighbourCell& neighbour);

    // The new strengths (count 10, or null: all members gone) of troop
    // (list, index); its cargo loses members in proportion.
    void setMembers(int list, int index, const uint8_t* strengths, int attacker);

    // Experience while rule 12 is on; a campaign divisor above 1 scales it.
    void setCampaignExperienceDivisor(int divisor) { experienceDivisor_ = divisor; }
    int campaignScaledAmount(int n) const;
    void addExperience(TroopRecord& t, int n) const;
    void gainExperienceSmall(TroopRecord& t) const;
    void gainExperienceLarge(TroopRecord& t) const;
    void gainExperienceForMembers(TroopRecord& t) const;

    // ---- Action history (game_history.cpp) ----

    // The history, its parties read from this game's troops.
    VNQCActionHistory& history();
    uint32_t historyCount() const { return history_.count(); }
    const HistoryEntry* historyEntry(uint32_t n) const { return &history_.entry(n); }
    void resetHistory() { history_.reset(); }
    // The turn and the sight test of the parties, until the game progress
    // and the sighting rules supply them (turn 0, nobody sees, before).
    void connectHistory(std::function<int()> turn,
                        std::function<bool(int viewer, int list, int index, int col, int row)> sees);
    void formatHistoryCsvLine(const HistoryEntry& entry, std::string& line, int viewingCountry) const;

    // ---- Maps, scenarios and sessions (game_maps.cpp, game_session.cpp) ----

    // A scenario file or a scenario image in memory (a campaign block) into
    // the game object. A damaged file (sizes, counts or offsets that do not
    // fit it, a map size outside 1-256, terrain outside the table, a weapon
    // block outside the file) is shown as damaged, naming the file; a wrong
    // magic fails silently. Every failure leaves the game state reset.
    bool loadMapFile(const std::string& path);
    bool loadMapFromMemory(const void* image, size_t size);

    ScenarioTexts& scenarioTexts() { return scenarioTexts_; }
    ScenarioHeader& scenarioHeader() { return headerHolder_.header(); }
    VNQCScenarioHeaderHolder& scenarioHeaderHolder() { return headerHolder_; }
    VNQCScenarioEventTable& scenarioEvents() { return *events_; }
    VNQCHexPictureTable& hexPictures() { return *hexPictures_; }
    VNQCNewsPictureTable& newsPictures() { return *newsPictures_; }
    GameProgress& progress() { return progress_; }
    VNQCWeaponBlocks& weaponBlocks() { return *weaponBlocks_; }
    VNQCVisualMap& visualMap() { return visualMap_; }
    RuleSet& currentRules() { return currentRules_; }
    uint8_t* countryProductionType(int country) { return productionTypes_.data() + Scenario::kProductionTypeSize * country; }
    const std::vector<uint8_t>& briefingPicture() const { return briefingPicture_; }
    const std::vector<uint8_t>& newsPagePicture() const { return newsPagePicture_; }
    const char* terrainSetTitle() const { return terrainTitle_; }
    int mapWidth() const { return headerHolder_.header().width; }
    int mapHeight() const { return headerHolder_.header().height; }
    // The map's hexes as the file gave them (facility owners, missile
    // types, intervals and layer restrictions), kept for the facility list.
    const std::vector<ScenarioHexRecord>& loadedMapHexes() const { return loadedHexes_; }

    void resetGameState();
    void startSession();
    void closeSession();
    bool isRunning() const { return running_; }
    bool dayNightState() const;
    bool hasTransportGoalTroop(int list) const;
    int keyTroopCount(int list) const;
    // The grading of country u at the end of a catalogue game; the
    // facility counts come from the caller until the facility list exists.
    ResultEvaluation evaluateGameResult(int u, int facilities, int facilitiesNotFriendly) const;

private:
    void choosePlayMode(const std::function<void()>& askPlayMode);
    void allocateLayersAndLists();
    void createFonts();
    void loadMasterData();
    void computeStockThresholds();
    void loadSheets();

    int playMode_ = PlayStrategic;
    int requestedPlayMode_ = PlayStrategic;
    VNQCGameOptions options_;
    VNQCMasterData master_;
    VNQCRandomPool randomPool_;
    VNQCProductionBanks productionBanks_;
    VNQCRuleSlots ruleSlots_;
    VNQCRatioPresets ratioPresets_;
    VNQCAnthemList anthems_;
    std::unique_ptr<VNQCRealFightData> realFight_;
    std::unique_ptr<VNQCCustomColorTable> colours_;
    std::unique_ptr<VNQCThinkMap> thinkMap_;
    VNQCNetworkSession network_;
    ktCFont fonts_[kFontCount];
    std::unique_ptr<VNQCTileSheets> tileSheets_;
    ktCBitmap pictures_[kPictureCount];

    CountryRecord countries_[kCountryCount]{};
    uint8_t allianceBlock_[10]{};
    std::vector<HexCell> hexCells_;
    std::vector<uint16_t> hexFlags_;
    std::vector<TroopRecord> mapLists_[kMapLists];
    int32_t troopCounts_[kMapLists]{};
    std::vector<TroopRecord> reserveLists_[kReserveLists];
    int32_t reserveCounts_[kReserveLists]{};
    std::vector<TroopRecord> carriedOver_;
    int32_t carriedOverCount_ = 0;

    ShuffleCampaignState shuffleState_{};
    std::vector<ShuffleMapEntry> shuffleList_;
    int campaignUserSlot_ = 0;
    int campaignSourceCountry_ = 0;
    uint8_t displaySwitches_[5]{};
    int32_t mapViewState_ = 1;
    uint8_t mapViewBytes_[4]{};
    bool inputEnabled_ = true;
    int32_t stockThresholds_[4]{};
    bool initialised_ = false;

    // ---- Maps, scenarios and sessions: members ----
    bool loadScenarioImage(const uint8_t* image, size_t size, const std::string& name);
    bool readScenarioSections(const uint8_t* image, size_t size, const std::string& name);
    void convertScenarioCountries(const ScenarioCountryRecord* records);
    void convertScenarioHexes(const ScenarioHexRecord* records);
    bool afterMapLoad();
    void applyModeRules();
    void setRule(int n, bool on);
    void countGoalTroops();
    bool takesPart(int country) const;

    ScenarioTexts scenarioTexts_{};
    VNQCScenarioHeaderHolder headerHolder_;
    std::unique_ptr<VNQCScenarioEventTable> events_ = std::make_unique<VNQCScenarioEventTable>();
    std::unique_ptr<VNQCHexPictureTable> hexPictures_ = std::make_unique<VNQCHexPictureTable>();
    std::unique_ptr<VNQCNewsPictureTable> newsPictures_ = std::make_unique<VNQCNewsPictureTable>();
    GameProgress progress_{};
    std::unique_ptr<VNQCWeaponBlocks> weaponBlocks_;
    VNQCVisualMap visualMap_;
    RuleSet currentRules_{};
    std::vector<uint8_t> productionTypes_ = std::vector<uint8_t>(Scenario::kProductionTypeSize * kCountryCount);
    std::vector<uint8_t> briefingPicture_;
    std::vector<uint8_t> newsPagePicture_;
    char terrainTitle_[Scenario::kTerrainTitleSize]{};
    std::vector<ScenarioHexRecord> loadedHexes_;
    bool running_ = false;

    // ---- Countries, alliances, hex layers and facilities: members ----

    // ---- Troop lists and troop operations: members ----
    DestroyedTroopRecord destroyed_[kCountryCount][kDestroyedListSize]{};
    std::vector<uint32_t> positionList_;
    uint8_t troopRules_[64]{};
    static constexpr int kMaxCargoTree = 35;  // troops one carrier may hold, cargo of cargo included
    int cargoCountBelow(const TroopRecord& t, int list, int depth) const;
    bool carriesTroopBelow(const TroopRecord& t, int list, int index, int ownList, bool directOnly, int depth) const;
    bool findTransportGoalBelow(const TroopRecord& t, int& col, int& row, int list, int depth) const;
    int ammunitionOfKind(const TroopRecord& t, int weaponType) const;
    void useAmmunitionOfKind(TroopRecord& t, int weaponType, int n) const;
    // Whether slot i can fire: it exists and is loaded.
    bool slotReady(const TroopRecord& t, const UnitTypeRecord& type, int i) const;
    const TroopRecord* carrierOf(const TroopRecord& t) const;
    // The troop's outermost carrier (list, index), itself when not carried.
    void outermostCarrier(int& list, int& index) const;
    bool passesStopAndStrength(int list, int index, int ownList, int ownIndex, int col, int row, bool airBaseForm,
                               const CarrierStopTest& canStop) const;
    bool canLoadAnywhereBelow(int list, int index, int ownList, int ownIndex, int excludedList, int excludedIndex,
                              const CarrierStopTest& canStop, int depth) const;
    void collectLoadTargetsBelow(std::vector<TroopRef>& targets, int list, int index, int ownList, int ownIndex,
                                 const CarrierStopTest& canStop, int depth) const;
    void cutCargoMembers(const TroopRecord& carrier, int list, int oldTenths, int newTenths, int attacker);
    int experienceDivisor_ = 0;

    // ---- Action history: members ----
    VNQCActionHistory history_;
    bool historyConnected_ = false;
};

// The game object, or null before the program's run has created it.
VNQCGame* theGame();
void setTheGame(VNQCGame* game);

// The phase-guidance switch of phase 0-6, read from the settings at each call.
bool readPhaseGuidanceFlag(int phase);
