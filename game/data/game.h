// The game object: everything a game is made of, from start-up to exit.
// One instance; reached through theGame().
#pragma once

#include "framework/app.h"
#include "framework/font.h"
#include "game/battleanim/realfightdata.h"
#include "game/data/country.h"
#include "game/data/facility.h"
#include "game/data/gameoptions.h"
#include "game/data/hexcell.h"
#include "game/data/hexgrid.h"
#include "game/data/hexoccupancy.h"
#include "game/data/masterdata.h"
#include "game/data/randompool.h"
#include "game/data/troop.h"
#include "game/mapview/overlaycolours.h"
#include "game/mapview/tilesheets.h"

#include <algorithm>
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

    // Relations between sides 0-8 (8 and above the civil side). A side is
    // allied with itself; the civil side is allied with the countries of its
    // own mask and at peace with nobody; an enemy is neither.
    bool isAllied(int a, int b) const;
    bool isAtPeace(int a, int b) const;
    bool isEnemy(int a, int b) const;
    // The alliance mask of a side with bit 8 for the civil side.
    uint16_t allianceMask(int side) const;
    // A country takes part while it has a controller and is in play.
    bool isTakingPart(int n) const;
    // After a map is loaded: alliances only with countries that have a
    // controller.
    void trimAlliancesToPresentCountries();

    // The most troops country n may hold, never more than its list; 200 for
    // a side outside 0-7.
    int troopSlotCount(int n) const;
    // Cuts every country's troop limit to the list size; readers of stored
    // countries call it so that no limit reaches past the list.
    void capTroopLimits();
    // Live members times unit price over the troops of list n on the map.
    int64_t forceValue(int n) const;
    // Goal hexes of the troops with a transport mark.
    void collectTransportGoals(std::vector<HexPoint>& goals) const;

    // The troop list of list 0-8 for the troop windows: one reference per
    // record up to the limit, sorted by key 0-9; with descending the leading
    // run of troops on the map is reversed. Answers the entry count.
    int buildTroopList(int list, int key, bool descending);
    const std::vector<uint32_t>& troopListRefs(int list) const { return troopListRefs_[list]; }
    // Records of the carried-over list in use by the campaign's sorts.
    int carriedTroopCount() const { return carriedOverCount_; }
    void setCarriedTroopCount(int n) { carriedOverCount_ = std::clamp(n, 0, kTroopListSize); }

    // After a map is loaded: every used troop at full strength and pack.
    void refillMapTroops();
    // After a save is read: every used troop cut back to its unit type.
    void clampTroopsToUnitTypes();

    // Unit types a and b are the same weapon: equal records apart from their
    // numbering and the ids of their armaments, with equal armaments.
    bool isSameUnitType(int a, int b) const;
    // The first scenario unit type that is the same as a standard one (and
    // has the same transform target); 0 for none.
    int findScenarioTwin(int standardId) const;

    // Rule n of the running game's rule set (0 off).
    int rule(int n) const { return n >= 0 && n < kRuleCount ? ruleBytes_[n + 1] : 0; }
    void setRule(int n, int value)
    {
        if (n >= 0 && n < kRuleCount) ruleBytes_[n + 1] = static_cast<uint8_t>(value);
    }

    // The current map's size; layers are indexed by column + row x width.
    int mapWidth() const { return mapWidth_; }
    int mapHeight() const { return mapHeight_; }
    // Clamped to the 256 x 256 that the layers hold.
    void setMapSize(int width, int height);
    bool isOnMap(int col, int row) const { return col >= 0 && row >= 0 && col < mapWidth_ && row < mapHeight_; }

    HexCell& hexCell(int col, int row) { return hexCells_[hexIndex(col, row)]; }
    const HexCell& hexCell(int col, int row) const { return hexCells_[hexIndex(col, row)]; }
    HexOccupancy& hexOccupancy(int col, int row) { return hexOccupancy_[hexIndex(col, row)]; }
    const HexOccupancy& hexOccupancy(int col, int row) const { return hexOccupancy_[hexIndex(col, row)]; }
    void clearHexOccupancy();
    int hexPictureIndex(int col, int row) const;
    int findPillbox(int col, int row) const;
    int findOverlayTerrain(int col, int row) const;

    // Terrain through rivers: a river picture makes the hex a river, deep
    // river or frozen river whatever its own terrain.
    int effectiveTerrainType(int col, int row) const;
    // A terrain type beyond the table reads as an empty record.
    const TerrainRecord& terrainRecord(int type) const;
    const TerrainRecord& effectiveTerrain(int col, int row) const { return terrainRecord(effectiveTerrainType(col, row)); }

    // Slots. Without rule 17 only the slot of layer 0 exists; without rule 45
    // the second set is the first.
    bool unitAt(int col, int row, int layer, HexOccupant& out) const;
    bool secondUnitAt(int col, int row, int layer, HexOccupant& out) const;
    void setUnitAt(int col, int row, int layer, int slotValue, int troop);
    void setSecondUnitAt(int col, int row, int layer, int slotValue, int troop);
    bool hasUnitAt(int col, int row, int layer) const;
    bool hasSecondUnitAt(int col, int row, int layer) const;
    int unitsAt(int col, int row, std::vector<HexOccupant>& out) const;
    int facilityOccupants(int col, int row, std::vector<HexOccupant>& out) const;

    // Side tests on one hex.
    bool hasEnemyUnitAt(int col, int row, int layer, int side) const;
    bool hasEnemyUnitInHex(int col, int row, int side) const;
    bool isTroopAt(int col, int row, int layer, int list, int index) const;
    bool isOtherTroopAt(int col, int row, int layer, int list, int index) const;
    bool hasFriendlyUnitAt(int col, int row, int layer, int side) const;
    bool hasFriendlyUnitInLayer(int col, int row, int layer, int side) const;
    bool hasHeadquartersAt(int col, int row, int country) const;
    bool hasFriendlyNeighbour(int col, int row, int side) const;
    int countAdjacentAlliedUnits(int col, int row, int side, int layer) const;
    bool nextToTerrainSetB(int col, int row) const;

    // Territory tests; territory values outside 1-8 answer false.
    bool isHexOfCountry(int side, int col, int row) const;
    bool isHexOfAlly(int side, int col, int row) const;
    bool isHexOfPeacePartner(int side, int col, int row) const;
    bool isHexOfEnemy(int side, int col, int row) const;

    bool terrainSetA(int col, int row) const;
    bool terrainSetB(int col, int row) const;
    int terrainMoveValue(int col, int row, int movementType) const;
    // Landing of helicopters and VTOL aircraft; side -1 tests the terrain.
    bool isHelicopterBaseAt(int col, int row, int side) const;
    bool isVtolBaseAt(int col, int row, int side) const;
    bool isFlag16TerrainAt(int col, int row) const;
    bool canBaseAtByClass(int mobilityClass, int col, int row, int side) const;
    bool canUnitTypeBaseAt(const UnitTypeRecord& type, int col, int row, int side) const;

    // Connections: six-bit direction masks.
    int hexConnectionMask(int col, int row) const;
    int facilityConnectionMask(int facilityIndex) const;
    int connectionMaskAt(int col, int row, int side) const;
    bool areHexesConnected(int col, int row, int direction, int side) const;
    bool isHexSideOpen(int col, int row, int direction) const;
    bool isPactBorderBetween(int col, int row, int fromCol, int fromRow, int side) const;
    void updateBorderMask(int col, int row);
    void updateBorderMasks();

    // Display flags; every change marks the hex in the dirty-hex set.
    uint16_t hexFlags(int col, int row) const { return hexFlags_[hexIndex(col, row)]; }
    void setHexFlags(int col, int row, uint16_t bits);
    void clearHexFlags(int col, int row, uint16_t bits);
    void clearHexFlagsEverywhere(uint16_t bits);
    void markDestroyedTroopHex(int col, int row, int side, int index);
    int destroyedTroopSide() const { return destroyedTroopSide_; }
    int destroyedTroopIndex() const { return destroyedTroopIndex_; }
    void clearHexLayerMarks();
    // Made for the current map size after a map is loaded.
    void createDirtyHexSet();
    VNQCHexBitSet* dirtyHexes() { return dirtyHexes_.get(); }

    // Facilities in hex order; a hex reaches its own through the occupancy.
    FacilityRecord& facility(int n) { return facilities_[n]; }
    const FacilityRecord& facility(int n) const { return facilities_[n]; }
    std::vector<FacilityRecord>& facilities() { return facilities_; }
    const std::vector<FacilityRecord>& facilities() const { return facilities_; }
    // Null when the hex has no facility.
    FacilityRecord* facilityAt(int col, int row);
    const FacilityRecord* facilityAt(int col, int row) const;
    std::vector<PillboxRecord>& pillboxes() { return pillboxes_; }
    std::vector<OverlayTerrainRecord>& overlayTerrains() { return overlayTerrains_; }
    // The capital hex, else the headquarters, else the best facility, else
    // the map centre.
    HexPoint findCapitalPosition(int country);
    void refreshCapitalPosition(int country);

    // ---- Troop lists, troop operations, rules of the game object (game_troops.cpp) ----

    // ---- Action history (game_history.cpp) ----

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

    // ---- Countries, alliances, hex layers and facilities: members ----
    static constexpr int kRuleCount = 51;
    int hexIndex(int col, int row) const { return col + row * mapWidth_; }
    const TroopRecord* occupantTroop(const HexOccupant& occupant) const;
    bool isFriendOf(int side, int country) const { return country == side || isAllied(side, country); }
    bool landingAllowed(int col, int row, uint8_t flag, int side) const;
    bool facilityAdmits(int col, int row, int side) const;

    uint8_t ruleBytes_[1 + kRuleCount]{};  // laid out as the stored rule set
    int mapWidth_ = 0;
    int mapHeight_ = 0;
    std::vector<HexOccupancy> hexOccupancy_ = std::vector<HexOccupancy>(kMapHexes);
    std::unique_ptr<VNQCHexBitSet> dirtyHexes_;
    int destroyedTroopSide_ = 0;
    int destroyedTroopIndex_ = 0;
    std::vector<FacilityRecord> facilities_;
    std::vector<PillboxRecord> pillboxes_;
    std::vector<OverlayTerrainRecord> overlayTerrains_;
    std::vector<uint32_t> troopListRefs_[kMapLists];
    int troopListKey_[kMapLists]{};
    bool troopListDescending_[kMapLists]{};

    // ---- Troop lists and troop operations: members ----

    // ---- Action history: members ----
};

// The game object, or null before the program's run has created it.
VNQCGame* theGame();
void setTheGame(VNQCGame* game);

// The phase-guidance switch of phase 0-6, read from the settings at each call.
bool readPhaseGuidanceFlag(int phase);
