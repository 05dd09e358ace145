// The game object: everything a game is made of, from start-up to exit.
// One instance; reached through theGame().
#pragma once

#include "framework/app.h"
#include "framework/event.h"
#include "framework/font.h"
#include "framework/thread.h"
#include "game/battleanim/realfightdata.h"
#include "game/data/campaign.h"
#include "game/data/country.h"
#include "game/data/gameprogress.h"
#include "game/data/destroyedtroop.h"
#include "game/data/facility.h"
#include "game/data/gameoptions.h"
#include "game/data/history.h"
#include "game/data/hexcell.h"
#include "game/data/hexgrid.h"
#include "game/data/hexoccupancy.h"
#include "game/data/mapsectiontable.h"
#include "game/data/masterdata.h"
#include "game/data/anthemlist.h"
#include "game/data/battlepair.h"
#include "game/data/productiontype.h"
#include "game/data/ratiopresets.h"
#include "game/data/ruleslots.h"
#include "game/data/randompool.h"
#include "game/data/randomsource.h"
#include "game/data/fillrequest.h"
#include "game/data/supplyrequest.h"
#include "game/data/scenariotables.h"
#include "game/data/sightinglayers.h"
#include "game/data/troop.h"
#include "game/data/trooproster.h"
#include "game/data/weaponblock.h"
#include "game/data/troopref.h"
#include "game/data/warstats.h"
#include "game/data/actionlog.h"
#include "game/data/savegame.h"
#include "game/mapview/overlaycolours.h"
#include "game/mapview/tilesheets.h"
#include "game/mapview/visualmap.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VNQCCommandSession;
class VNQCThinkMap;
class VNQCCommandSession;
class VNQCSaveReader;

// The network-session object of the game: no operation of this program
// starts a session, so it stays inactive.
struct VNQCNetworkSession {
    int32_t fields[3] = {0, 0, 0};
    bool isActive() const { return false; }
};

enum PlayMode { PlaySimple = 0, PlayNormal = 1, PlayStrategic = 2 };

// How the running game was started.
enum class GameKind : uint16_t { FreeMap = 0, Campaign = 1, Scenario = 2, ShuffleCampaign = 3 };

#pragma pack(push, 1)
// One map of a shuffle campaign: a flag and the map's file name.
struct ShuffleMapEntry {
    uint8_t flag;
    char fileName[260];
};
// The rules a shuffle campaign plays all its maps with: chosen on its first
// map, then carried from map to map with the hard-roster flag of the header.
enum ShuffleRuleFlags : uint8_t { ShuffleRulesChosen = 0x01, ShuffleHardRoster = 0x02 };
struct ShuffleCampaignState {
    uint8_t active;
    uint8_t ruleFlags;    // 1, ShuffleRuleFlags
    int32_t entryCount;   // 2
    int32_t currentEntry; // 6
    RuleSet rules;        // 10
};
#pragma pack(pop)
static_assert(sizeof(ShuffleMapEntry) == 261);
static_assert(sizeof(ShuffleCampaignState) == 62);

class VNQCGame : public ktCOwnedObject, public VNQCRandomSource {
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
    bool isInitialised() const { return initialised_; }

    void setRestartFlag();
    static bool restartRequested();
    static void clearRestartFlag();

    bool isNetworkPlay() const;
    bool isUserCountry(int country) const;
    // Whether side n is played by a person here (its control byte is user).
    bool isPlayerSide(int n) const;
    bool isCurrentCountryNotLocal() const;

    void buildShuffleList(const std::vector<std::string>& names);
    std::string shuffleMapName(int entry) const;
    std::string shuffleMapPath(int entry) const;
    void clearShuffleList();
    // The shuffle campaign's course: whether one runs, which entry is the
    // current map, which entries have been played (entries outside the
    // list are ignored, and count as not played).
    void setShuffleActive(bool on) { shuffleState_.active = on ? 1 : 0; }
    void setShuffleEntry(int entry);
    void markShuffleEntryPlayed(int entry);
    bool isShuffleEntryPlayed(int entry) const;
    const ShuffleCampaignState& shuffleState() const { return shuffleState_; }
    // A shuffle map after the rules were chosen plays with the campaign's
    // rules and hard-roster flag instead of its own; false before.
    bool applyShuffleRules();
    // The game's rules and hard-roster flag become the campaign's.
    void keepShuffleRules();

    // False when every country slot is taken: the chosen side is then the user's.
    bool addCampaignUserCountry(int country);

    int playMode() const { return playMode_; }
    bool isSimplePlay() const { return playMode_ == PlaySimple; }
    int requestedPlayMode() const { return requestedPlayMode_; }
    void setRequestedPlayMode(int mode) { requestedPlayMode_ = mode; }

    VNQCGameOptions& options() { return options_; }
    const VNQCMasterData& masterData() const { return master_; }
    VNQCMasterData& masterData() { return master_; }
    // By layer, the widest interception area of any unit type, worked out
    // once while the master data is held still (the computer's turn, when
    // no unit type changes); null while it is not held.
    const int* heldInterceptionReach() const { return interceptionHeld_ ? interceptionReach_ : nullptr; }
    // Holds (worked out afresh) or lets go; answers whether it was held.
    bool holdInterceptionReach(bool on);
    VNQCRandomPool& randomPool() { return randomPool_; }
    // Every random number of the rules comes from the game's pool.
    int randomInt(int low, int high) override
    {
        return static_cast<int>(randomPool_.draw(static_cast<uint32_t>(low), static_cast<uint32_t>(high)));
    }
    VNQCProductionBanks& productionBanks() { return productionBanks_; }
    VNQCRuleSlots& ruleSlots() { return ruleSlots_; }
    VNQCRatioPresets& ratioPresets() { return ratioPresets_; }
    const VNQCAnthemList& anthems() const { return anthems_; }
    VNQCRealFightData& realFightData() { return *realFight_; }
    VNQCCustomColorTable& colourTable() { return *colours_; }
    HFONT font(int i) const { return fonts_[i].handle; }
    VNQCTileSheets& tileSheets() { return *tileSheets_; }
    bool hasTileSheets() const { return tileSheets_ != nullptr; }
    // The panel and marker pictures loaded at start-up, by kind.
    enum Picture { PictureCategory, PictureHq1, PictureHq2, PictureHqc1, PictureHqc2, PictureExnum,
                   PicturePanelButtons, PictureInfoButtons, PictureChooserArrow, kPictureCount };
    const ktCBitmap& picture(Picture p) const { return pictures_[p]; }
    CountryRecord& country(int i) { return countries_[i]; }
    uint8_t& civilAllianceMask() { return allianceBlock_[0]; }
    // The civil side's block: byte 0 its alliance mask, bytes 1 and 3 the first
    // civil goal's column and row, 2 and 4 the second's, 8 and 9 their enabled flags.
    const uint8_t* civilBlock() const { return allianceBlock_; }
    uint8_t* civilBlock() { return allianceBlock_; }
    HexCell* hexLayerA()
    {
        noteHexesWritable();
        return hexCells_.data();
    }
    const HexCell* hexLayerA() const { return hexCells_.data(); }
    // Changes whenever the hex cells are handed out for writing (a write
    // through a reference taken before that is not seen): what is worked
    // out from the cells alone holds while it reads alike. Unique among all
    // games of the process, so a game made where an old one was never
    // answers with the old one's figure.
    std::uint64_t hexRevision() const { return hexRevision_.load(std::memory_order_relaxed); }
    void noteHexesWritable();
    // A caller may write any bit through the layer: each may be set anywhere.
    uint16_t* flagLayer()
    {
        hexFlagsMaybeSet_ = 0xFFFF;
        return hexFlags_.data();
    }
    TroopRecord* troopList(int list) { return mapLists_[list].data(); }
    TroopRecord* reserveList(int list) { return reserveLists_[list].data(); }
    TroopRecord* carriedOverList() { return carriedOver_.data(); }
    int campaignUserSlot() const { return progress_.campaignUserSlot; }
    int campaignSourceCountry() const { return progress_.campaignSourceCountry; }
    // The second campaign entry flag: the game is a transferred campaign game.
    bool isTransferredCampaign() const { return campaignEntryFlags_[1] == 1; }
    void setTransferredCampaign(bool on) { campaignEntryFlags_[1] = on ? 1 : 0; }
    // Production this turn: rule 33, or the transferred campaign country's own turn.
    bool isProductionAllowed() const;
    VNQCThinkMap* thinkMap() { return thinkMap_.get(); }
    VNQCNetworkSession& networkSession() { return network_; }

    // Stock thresholds of the income rules: 80 % and 30 % of the largest
    // stock capacity and of the largest second stock value.
    const int32_t* stockThresholds() const { return stockThresholds_; }

    // ---- Countries, alliances, hex layers and facilities (game_world.cpp, game_hexes.cpp, game_facilities.cpp) ----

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
    // The hexes of the marked hex pictures, then the positions of the
    // troops with a victory mark.
    void collectObjectiveMarks(std::vector<HexPoint>& marks) const;
    // The hex's picture carries the objective mark.
    bool isObjectiveHex(int col, int row) const;

    // The troop list of list 0-8 for the troop windows: one reference per
    // record up to the limit, sorted by key 0-9; with descending the leading
    // run of troops on the map is reversed. Answers the entry count.
    int buildTroopList(int list, int key, bool descending);
    const std::vector<uint32_t>& troopListRefs(int list) const { return troopListRefs_[list]; }
    // Records of the carried-over list in use, read by the campaign's sorts.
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
    int rule(int n) const { return currentRules_.isOn(n) ? currentRules_.rules[n] : 0; }
    void setRule(int n, int value)
    {
        if (n >= 0 && n < ruleCount) currentRules_.rules[n] = static_cast<uint8_t>(value);
    }

    // The current map's size; layers are indexed by column + row x width.
    int mapWidth() const { return mapWidth_; }
    int mapHeight() const { return mapHeight_; }
    // Clamped to the 256 x 256 that the layers hold.
    void setMapSize(int width, int height);
    bool isOnMap(int col, int row) const { return col >= 0 && row >= 0 && col < mapWidth_ && row < mapHeight_; }

    HexCell& hexCell(int col, int row)
    {
        noteHexesWritable();
        return hexCells_[hexIndex(col, row)];
    }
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
    // terrainMoveValue by effective terrain type, for a hex without a road
    // and for one with a road: the range search fills a whole map with them.
    void terrainMoveTables(int movementType, uint8_t (&plain)[256], uint8_t (&roaded)[256]) const;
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
    PillboxRecord& pillbox(int n) { return pillboxes_.at(n); }
    OverlayTerrainRecord& overlayTerrain(int n) { return overlayTerrains_.at(n); }
    std::vector<OverlayTerrainRecord>& overlayTerrains() { return overlayTerrains_; }
    // The capital hex, else the headquarters, else the best facility, else
    // the map centre.
    HexPoint findCapitalPosition(int country);
    void refreshCapitalPosition(int country);
    // Appends the positions of the country's capital facilities (facility
    // order), then of its headquarters troops on the map that are not in
    // production; answers how many it appended.
    int collectCapitalsAndHeadquarters(int country, std::vector<HexPoint>& positions) const;
    // Appends the first capital facility of the country; false when it has none.
    bool findCapital(int country, std::vector<HexPoint>& positions) const;

    // ---- Troop lists and troop operations (game_troops.cpp, game_troopops.cpp, game_troopaccess.cpp) ----

    // Codes below 100 address a map list, 100-107 a reserve list. No bounds
    // test: callers pass valid codes and indices below the count.
    TroopRecord& troop(int list, int index);
    const TroopRecord& troop(int list, int index) const;
    TroopLookup troopLookup();
    TroopLookup constTroopLookup() const;  // for the record accessors that only read
    int troopCount(int list) const;
    static bool isTroopInUse(const TroopRecord& t) { return t.used != 0 || t.carryOverHigh != 0; }
    static bool isTroopPresent(const TroopRecord& t) { return t.used == 1 && t.carryOverHigh == 0; }
    // Runs visit(index, troop) for each troop of the list that is on the
    // map and out of production.
    template <typename Visit>
    void forEachTroopOnMap(int list, Visit visit)
    {
        for (int i = 0; i < troopCount(list); ++i) {
            TroopRecord& t = troop(list, i);
            if (isTroopPresent(t) && !(t.flags & TroopInProduction)) visit(i, t);
        }
    }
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

    // The troop enters its country's destroyed list with the current turn
    // and the countries that see it.
    void recordDestroyedTroop(int country, int index);

    int usedTroopCount(int list) const;
    int onMapTroopCount(int list) const;
    int onMapMemberCount(int list) const;
    bool hasNoTroopOnMap() const;
    bool noTroopInsideFacility() const;
    bool checkMapUnitTypes() const;

    void clearPositionList() { positionList_.clear(); }
    int addPopupChoice(int low, int high);
    void popupChoice(int i, int& low, int& high) const;
    // The pair (low, high) is in the list (a troop as list and index).
    bool isInPositionList(int low, int high) const
    {
        const uint32_t packed = (static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF);
        return std::find(positionList_.begin(), positionList_.end(), packed) != positionList_.end();
    }

    // End of country list's turn: its aircraft pay fuel or crash, and its
    // troops lose their acted marks for the next turn.
    void consumeAirborneFuel(int list);
    // A crash's notice, the troop's destruction and the redrawing belong to
    // the rules engine and the windows, which install the handler; it is
    // called once the crash is recorded and the troop is off its hex.
    using AircraftCrashHandler = std::function<void(int list, int index)>;
    void setAircraftCrashHandler(AircraftCrashHandler handler) { aircraftCrashHandler_ = std::move(handler); }

    int restoreTroopFully(int list, int index);
    // The copy's index in target, -1 when target has no room for the troop
    // and all its cargo. Every copy takes a fresh serial number.
    int copyTroopToList(int target, int list, int index, int carrierIndexPlusOne);
    // The developer's placement: a new troop of the unit type at full
    // strength for the country on the hex, without price or production.
    // False (nothing changed) when the country's troops in use reach its
    // limit, the hex's terrain does not admit the unit type's movement or
    // the hex's slot of its layer is taken.
    bool placeNewTroop(int col, int row, int country, int unitTypeId);
    // The developer's edits of every troop on a hex: members of ten (a
    // troop of one member keeps that share of its durability, with the
    // experience of a fresh troop), and fuel in tenths of its pack's.
    void setStrengthOfTroopsAt(int col, int row, int members);
    void setFuelOfTroopsAt(int col, int row, int tenths);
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
    // Whether supplier can supply troop (list, index) at (col, row); a supply
    // truck serves VTOL aircraft and helicopters only on their bases there.
    // col -1 leaves the place out.
    bool canSupply(const TroopRecord& supplier, int list, int index, int col, int row) const;
    void fillSupplyRequest(VNQCSupplyRequest& request) const;
    // The funds of a country; the civil side has none.
    int64_t fundsOf(int side) const;
    void payFunds(int country, int64_t amount);

    bool canCarry(const TroopRecord& carrier, int list, int index) const;

    // Troops one carrier may hold, cargo of cargo included; also the deepest
    // cargo tree that a walk follows.
    static constexpr int kMaxCargoTree = 35;
    // The walk every cargo operation shares: visit(list, index, depth) for
    // each troop in the eight cargo slots of carrier (of list), in slot
    // order, that lies within its list, is in use and is not the carrier itself; depth
    // is the carrier's depth + 1, to be passed on when the visit walks the
    // cargo's own cargo. Nothing is visited below kMaxCargoTree levels, so a
    // damaged record whose cargo leads back into itself ends. The first
    // visit that answers true ends the walk, which then answers true.
    template <typename Visit>
    bool walkCargo(const TroopRecord& carrier, int list, int depth, Visit&& visit) const
    {
        if (depth > kMaxCargoTree) return false;
        for (int slot = 0; slot < 8; ++slot) {
            int cargoList = list;
            const int index = carrier.cargo(slot, cargoList) - 1;
            if (index < 0 || index >= troopCount(cargoList) || &troop(cargoList, index) == &carrier) continue;
            // A slot left naming a record no longer in use leads nowhere.
            if (!isTroopInUse(troop(cargoList, index))) continue;
            if (visit(cargoList, index, depth + 1)) return true;
        }
        return false;
    }
    // Troops carried, counted through the cargo of the cargo.
    int cargoCount(const TroopRecord& t, int list) const;
    bool carriesTroop(const TroopRecord& t, int list, int index, int ownList, bool directOnly) const;
    bool hasCargoRoomFor(const TroopRecord& t, int list, int index, int ownList) const;
    bool findTransportGoal(const TroopRecord& t, int& col, int& row, int list) const;
    // Whether troop (list, index) may board troop (ownList, ownIndex); col
    // -1 means the outermost carrier's own position.
    bool canLoadTroop(int list, int index, int ownList, int ownIndex, int col, int row, bool airBaseForm) const;
    bool canLoadOrRelay(int list, int index, int ownList, int ownIndex) const;
    bool canLoadAnywhere(int list, int index, int ownList, int ownIndex, int excludedList, int excludedIndex) const;
    void collectLoadTargets(std::vector<TroopRef>& targets, int list, int index, int ownList, int ownIndex) const;
    static void leftCarrier(TroopRecord& t, int index);
    static void leftFacility(TroopRecord& t, int index);
    static int leftCarrierIndex(const TroopRecord& t) { return t.lastLeftKind == 1 ? t.lastLeftIndex : -1; }
    static void leaveFacility(TroopRecord& t, int facilityIndexPlusOne);
    static void leaveCarrier(TroopRecord& t);
    bool hasCarrierLostStrength(TroopRecord& t);
    static void releaseObjective(TroopRecord& t);
    // Marks the troop acted; a ground or sea-surface troop on the map then
    // lets the current country know the mines of its kind in the six hexes
    // around it.
    void markActed(int list, int index, int currentCountry);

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

    // Troop accessors that need the game's other records (game_troopaccess.cpp).
    // troopCanStopAt: whether the troop may end a move at the hex (side: the
    // country asking); stored-inside rules for facilities under rule 6.
    bool troopCanStopAt(const TroopRecord& t, int col, int row, int side) const;
    // Whether a carrier of list can stop at (col, row) for boarding: the
    // air-base form asks the carrier's unit type, the other form
    // troopCanStopAt.
    bool carrierCanStopAt(const TroopRecord& carrier, int list, int col, int row, bool airBase) const;
    // The cargo slot value (index + 1) of the first carried troop of the code; 0 none.
    int findCargoOfType(const TroopRecord& t, int list, int code) const;
    // Every carried troop, and its own cargo, takes the carrier's position.
    void moveCargoAlong(const TroopRecord& t, int list);
    bool hasHangarRoomForType(const TroopRecord& t, int list, int unitTypeId) const;
    bool canSelfDestruct(const TroopRecord& t) const;
    int troopExperienceLevel(int list, int index) const;

    // The troop (list, index) standing at (col, row) can supply some other
    // troop of its list on a neighbouring hex; and the other way round.
    bool canSupplyAdjacentTroop(int col, int row, int list, int index) const;
    bool hasAdjacentSupplier(int col, int row, int list, int index) const;
    // Remove the first record on the hex; nothing when there is none.
    void removePillboxAt(int col, int row);
    void removeOverlayTerrainAt(int col, int row);

    // ---- Whether a troop may act (game_troopact.cpp) ----

    // False once the troop has acted (unless ignoreActed); a housed or
    // carried troop also needs a way out: no foreign unit on its hex, and a
    // carrier that can stop there (or, from an aircraft, an airborne drop).
    bool canTroopAct(int list, int index, bool ignoreActed) const;
    // A carried airborne troop whose outermost aircraft cannot stop at its
    // hex, with fuel and a hex to come down on.
    bool canDropFromAirCarrier(int list, int index) const;
    // The neighbours (direction order), then the hex itself, where troop
    // (list, index) could come down; answers how many it appended.
    int collectDisembarkHexes(int list, int index, int col, int row, std::vector<HexPoint>& out) const;
    // The troop itself when not carried, else the last carrier of the chain.
    void outermostCarrierOf(int list, int index, int& outList, int& outIndex) const;

    // ---- Resupply of one troop (game_supply.cpp) ----

    // Lets the user choose what a request takes; installed with the game's
    // windows and asked only for a user country with the AskSupply option,
    // where its absence is an error (std::logic_error).
    using SupplyChooser = std::function<void(VNQCSupplyRequest& request)>;
    void setSupplyChooser(SupplyChooser chooser) { supplyChooser_ = std::move(chooser); }
    void askSupply(VNQCSupplyRequest& request);
    // The index of the first unit of troop (list, index)'s own list on a
    // neighbouring hex (direction order), then with stacking on (col, row),
    // that can supply it there; -1 when none.
    int findSupplier(int list, int index, int col, int row) const;
    // The three sources: each narrows the request to what it can give,
    // lets the user choose and applies it.
    void supplyFromFacility(int facilityIndex, VNQCSupplyRequest& request);
    void supplyFromCarrier(VNQCSupplyRequest& request);
    void supplyFromUnit(VNQCSupplyRequest& request, int supplierIndex);
    // The carrier, the facility of the hex and an adjacent supplier in turn;
    // a user told in the Action phase when the funds cover nothing.
    void resupply(int list, int index);
    // Fuel and normal ammunition from an adjacent supplier only.
    void resupplyQuietly(int list, int index);

    // ---- Stored-troop rosters and save-file names (game_rosters.cpp) ----

    // The my-troops roster holds 100 entries, of which the simple play mode
    // offers and writes the first 30; the HD-troops roster holds 50.
    int myTroopCapacity() const { return isSimplePlay() ? 30 : 100; }
    static constexpr int hdTroopCapacity() { return kHdTroopRosterSize; }
    // No bounds test: n below the roster's size.
    StoredTroop& myTroop(int n) { return myTroops_.entry(n); }
    StoredTroop& hdTroop(int n) { return hdTroops_.entry(n); }
    // The first unused entry within the capacity; -1 when all are used.
    int freeMyTroopSlot() const { return myTroops_.freeSlot(myTroopCapacity()); }
    int freeHdTroopSlot() const { return hdTroops_.freeSlot(hdTroopCapacity()); }
    // The entry the troop went into; -1 (nothing changed) when none is free.
    int addMyTroop(const StoredTroop& troop) { return myTroops_.add(troop, myTroopCapacity()); }
    int addHdTroop(const StoredTroop& troop) { return hdTroops_.add(troop, hdTroopCapacity()); }
    void clearMyTroop(int n) { myTroops_.clear(n); }
    void clearHdTroop(int n) { hdTroops_.clear(n); }
    // The roster files of the program folder: "mytroop.dat" ("mytroop_simple.dat"
    // in the simple play mode) and "hdtroop.dat". A missing file empties the
    // roster; a damaged one is refused with a message (owned by the main
    // window, once: a second refusal of the same file is not shown) and
    // the roster kept as it was. True when a file was read.
    bool readMyTroopFile();
    bool readHdTroopFile();
    // Through a temporary file; a failure throws a ktCFileError, the old file
    // kept. A file the last read refused is never written over: it is first
    // renamed ("mytroop_damaged.dat" and so on), which the user is told.
    void writeMyTroopFile();
    void writeHdTroopFile();
    std::string myTroopFilePath() const;
    std::string hdTroopFilePath() const;
    // Stored troops are placed from the HD roster while this is set.
    bool isHdTroopGame() const { return hdTroopGame_; }
    void setHdTroopGame(bool on) { hdTroopGame_ = on; }
    // Placing a stored troop of the roster the game places from (the HD
    // roster in an HD-troop game). Whether the country may take another
    // troop; for the current country only with flag 1.
    bool canAddTroopTo(int country, int flag) const;
    int freeTroopCapacity(int country) const;
    // The country's funds cover entry n's cost at its cost percent.
    bool canAffordStoredTroop(int country, int n) const;
    bool isNextToOwnCapital(int country, int col, int row) const;
    // With rule 14, the ground layer's bit when the hex beside a capital has
    // room for a produced or placed ground troop; else 0.
    uint8_t capitalSideProductionMask(int col, int row) const;
    // Whether the current country may place entry n on the hex: into its
    // facility or onto the ground for a layer in layersA (intoFacility set),
    // onto the ground for a layer in layersB.
    bool canPlaceStoredTroop(int n, int col, int row, uint8_t layersA, uint8_t layersB, bool& intoFacility) const;
    const StoredTroop& placedRosterEntry(int n) const;
    // The extension of a save file of kind 1-3 (other kinds: the general
    // one) in the play mode.
    const char* saveFileExtension(int kind) const;

    // ---- Supply lines (game/rules/game_supplylines.cpp: the rules engine's part of the game object) ----

    // Every country that takes part floods its supply network and marks its
    // facilities connected or not; the viewing country's lines go to the
    // map's supply-line display. Without supply lines (simple play, or
    // normal play without rule 38) every facility counts as connected.
    // Clears the supply-dirty flag.
    void updateSupplyConnections(int viewingCountry);
    // One country's network and the links and display it decides.
    void supplyNetworkForCountry(int viewingCountry, int country);
    // The supply-line masks and network values of every hex become 0.
    void clearSupplyDisplay();
    // Set by a command that changed facilities or roads; its end recomputes.
    bool isSupplyDirty() const { return supplyDirty_; }
    void setSupplyDirty(bool on) { supplyDirty_ = on; }
    // The game object's own operations (the start of a session) reach the
    // supply rules through this hook, which the rules engine installs
    // (installSupplyRules); without one a session starts with the links
    // the map or save gave.
    using SupplyUpdater = std::function<void(int viewingCountry)>;
    void setSupplyUpdater(SupplyUpdater updater) { supplyUpdater_ = std::move(updater); }

    // ---- War statistics and victory-check flags (game_warstats.cpp) ----

    void appendWarStats(const WarStatsSnapshot& snapshot);
    const std::vector<WarStatsSnapshot>& warStats() const { return warStats_; }
    void clearWarStats() { warStats_.clear(); }
    // Counters of the last snapshot: nothing while there is none or for a
    // side outside 0-7; either way the statistics count as changed.
    void addKillStat(int country, int members);
    void addLossStat(int country, int unitTypeId, int members, int strengthTenths);
    bool statisticsChanged() const { return statisticsChanged_; }
    void setStatisticsChanged(bool on) { statisticsChanged_ = on; }
    // VictoryCheckFlag bits raised since the victory conditions were last
    // evaluated.
    uint8_t victoryCheckFlags() const { return victoryCheckFlags_; }
    void setVictoryCheckFlags(uint8_t bits) { victoryCheckFlags_ = bits; }

    // Facility counters of the last snapshot when a facility changes hands;
    // owner codes are country + 1, 0 none. A usable one takes its income
    // along; the loser's income moves at its own type unless lostType names
    // the type it had.
    void transferFacilityStats(int gainerCode, int facilityType, int loserCode, bool usable, int lostType);
    void removeFacilityIncomeStat(int ownerCode, int facilityType);
    void addFacilityIncomeStat(int ownerCode, int facilityType);
    // Troops in use and force value of every country, 0 for those that do
    // not take part.
    void storeTurnEndStats();

    // ---- Victory conditions (game_victory.cpp) ----

    // The map centre for a side above 7, else the cached capital position.
    HexPoint startPosition(int country) const;
    // The cached capital when it is still the country's type-31 facility;
    // (-1, -1) otherwise.
    HexPoint ownCapitalPosition(int country) const;
    // Decides the game as far as the current state allows: capital loss,
    // no troops, transport goal out of reach, then the scenario's own
    // conditions; notices only with showNotices.
    void checkVictoryConditions(bool showNotices);
    int victoriousCountry() const;
    int transportRequired(int country) const;
    bool isTransportGoalMet(int country) const;
    bool isTransportGoalReachable(int country) const;
    bool hasIntactCapital(int country) const;
    void handOverCapitals(int country);
    void removeCountryFromPlay(int country);
    int countActiveTroops(int list) const;
    int countInactiveTroops(int list) const;
    // Transport troops delivered by country during the running command.
    uint8_t& deliveredThisCommand(int country) { return deliveredThisCommand_[country]; }
    // The country the running command attacks; 255 none.
    uint8_t attackedCountry() const { return attackedCountry_; }
    void setAttackedCountry(int country) { attackedCountry_ = static_cast<uint8_t>(country); }
    // The country of the troop that commands the running operation (a
    // missile's owner in the Missile phase); -1 none.
    int commandingCountry() const { return commandingCountry_; }
    void setCommandingCountry(int country) { commandingCountry_ = country; }
    // The loss of a troop in a capital or a country's removal: the combat
    // rules install their destruction (destroyed list, history, counters);
    // without one the troop is recorded as destroyed and erased.
    using TroopDestroyer = std::function<void(int list, int index)>;
    void setTroopDestroyer(TroopDestroyer destroyer) { troopDestroyer_ = std::move(destroyer); }
    void destroyTroopForVictory(int list, int index);
    // The troops in the facility's slots and on its hex's second places
    // are destroyed and the places cleared.
    void destroyFacilityOccupants(FacilityRecord& f);
    // The game-end notice of a country (reason 0 capital lost, 1 troops
    // wiped out, 2 conditions achieved, 5 conditions out of reach); the
    // main window installs it.
    using GameEndNotice = std::function<void(int country, int reason)>;
    void setGameEndNotice(GameEndNotice notice) { gameEndNotice_ = std::move(notice); }
    // Shows the scenario event of that index where its moment comes (a
    // troop destroyed, a facility taken); the command session installs the
    // windows' event dialog, and an event due without one is an error
    // (std::logic_error).
    using ScenarioEventShower = std::function<void(int eventIndex)>;
    void setScenarioEventShower(ScenarioEventShower shower) { scenarioEventShower_ = std::move(shower); }
    void showScenarioEvent(int eventIndex) const
    {
        if (!scenarioEventShower_) missingWindowHook("scenario event window");
        scenarioEventShower_(eventIndex);
    }

    // ---- Distance maps (game/rules/distancemaps.cpp) ----

    // The movement cost from the country's reference position to the hex
    // for the movement type; the map is built on the first question.
    int32_t distanceFromStart(int country, int movementType, int col, int row);

    // ---- Income, strategic stock and production (game/rules/income.cpp, game/rules/production.cpp) ----

    int countryIncome(int country) const;
    // The factor of production prices; 100 for the civil side.
    int countryCostPercent(int side) const { return side >= 0 && side < kCountryCount ? countries_[side].costPercent : 100; }
    int strategicFacilityIncome(int country) const;
    int countSpecialFacilities(int country) const;
    int releaseArrivedStock(int country);
    int offeredStock(int country) const;
    int drainOfferedStock(int country, int amount);
    int takeOfferedStockUnits(int country, int count);
    int stockDemand(int country) const;
    static int stockStepForLevel(int level) { return level >= 0 && level <= 3 ? level : 0; }
    int64_t scaledPrice(int country, int64_t units) const;
    int64_t unitsForAmount(int country, int64_t amount) const;
    int64_t purchaseBudget(int country) const;
    static int64_t stockToFunds(int64_t units) { return units * 10; }
    int64_t countryStock(int country) const;
    int stockFacilityCount(int country) const;
    int resourceFacilityCount(int country) const;
    int countFacilitiesOwned(int country) const;
    // The new funds. Spending that takes the current user country's funds
    // below the MoneyAlarm threshold sounds the alarm (PlayMoneyAlarm).
    uint32_t spendFunds(int country, int64_t amount);
    // The main window's sound effect of the low-funds alarm; an alarm due
    // without one is an error (std::logic_error).
    using MoneyAlarm = std::function<void(int soundEffect)>;
    void setMoneyAlarm(MoneyAlarm alarm) { moneyAlarm_ = std::move(alarm); }
    uint32_t addFunds(int country, int64_t amount);
    // The Income phase's stock step of strategic play; whether materiel
    // was bought.
    bool placeStrategicStock(int country);
    // Bit n: the country may produce into altitude layer n at the hex.
    uint16_t canProduceAt(int col, int row, int country, bool nearCapital, bool ignoreOccupancy);
    // The new troop's index, -1 when refused (nothing changed then).
    int produceTroop(int col, int row, int country, int unitTypeId, int members, bool stationed, int index = -1);

    // ---- Fill, replenishment and repair (game/rules/refill.cpp) ----

    int fillGrade(int country, int index);
    int replenishStep(int country, int index);
    int repairStep(int country, int index);
    int replenishableMembers(int country, int index);
    int repairableStrength(int country, int index, bool free);
    void fillTroop(int country, int index, bool replenish, bool repair, bool byCarrier);
    void fillCarriedTroop(int country, int index) { fillTroop(country, index, false, true, true); }
    void replenishMembers(int country, int index, int count, bool record);
    void applyReplenish(int country, int index, int count, int flag);
    void repairStrength(int country, int index, int amount, bool byCarrier);
    void applyRepair(int country, int index, int amount, int flag, bool byCarrier);
    void applyRepairFromCarrier(int country, int index, int amount, int flag) { applyRepair(country, index, amount, flag, true); }
    int packSupplyCost(int country, int index, int pack) const;
    void resupplyCurrentCountry();
    bool canMergeWith(int list, int index, int partnerList, int partnerIndex) const;
    // The user's choice of a refill; installed with the game's windows (the
    // refill question). A computer country takes both parts without asking;
    // a user country's refill without one is an error (std::logic_error).
    using RefillChooser = std::function<void(VNQCFillRequest& request)>;
    void setRefillChooser(RefillChooser chooser) { refillChooser_ = std::move(chooser); }
    // After a refill changed troop (list, index): its experience before,
    // and whether the country paid for it. Installed by the user interface.
    using RefillDone = std::function<void(int list, int index, int oldExperience, bool paid)>;
    void setRefillDone(RefillDone done) { refillDone_ = std::move(done); }

    // ---- Reinforcement arrival (game/rules/reinforcements.cpp) ----

    // Brings in the country's reinforcements whose turn has come; shown is
    // told of each arrival the viewing side may see (the reinforcement
    // first, then its cargo). Answers how many troops arrived.
    // arrivalTurn: the turn the troop was due, which keys the scenario's
    // arrival event.
    using ArrivalShown = std::function<void(const std::vector<TroopRef>& arrivals, bool firstOfCall, int arrivalTurn)>;
    int arriveReinforcements(int country, const ArrivalShown& shown = {});
    void arriveCargo(int country, int index, std::vector<TroopRef>& arrivals);
    void clearCountryTroops(int country);

    // ---- Missiles and end-of-phase interceptions (game/rules/missiles.cpp) ----

    // The parts that belong to move execution and combat: one flight step
    // toward the target (true when the missile is on or next to it), the
    // strike of the missile at the target hex, and the interception of a
    // troop (whether it was exposed to one). Without them a missile flies
    // straight, a strike fights no battle, nothing is intercepted and a
    // broken pact only clears the two peace bits.
    struct MissileCombat {
        std::function<bool(int country, int index)> flyStep;
        std::function<void(int country, int index, int col, int row)> strike;
        std::function<bool(int country, int index)> intercept;
        // A pact broken by a strike on a partner's territory (a, b countries).
        std::function<void(int a, int b)> breakPact;
        // The end of a flight step begun by flyStep (the step's command ends).
        std::function<void()> endStep;
        // The struck hex shown at once; the windows told after each troop
        // the end of an Action phase exposed to interception.
        std::function<void(int col, int row)> showStrike;
        std::function<void()> interceptionShown;
    };
    void setMissileCombat(MissileCombat combat) { missileCombat_ = std::move(combat); }
    void missileFlightStep(int country, int index);
    void launchReserveMissile(int country, int index);
    void endOfPhaseInterceptions(int country);

    // ---- Weapon list (game_weaponlist.cpp) ----

    // The unit-type ids of production type n (0 all types; 1-149 standard
    // type n - 1, 150 and above the bank slot n) that are enabled, no
    // warhead, no deployed form and in a layer of the filter. With n 0 a
    // running game lists standard and scenario types, otherwise standard
    // and user types. An n that names no production type lists nothing.
    void buildWeaponList(int n);
    // Reverses the list, or sorts it by key 0-4 (another key keeps the
    // order); the key is remembered either way.
    void sortWeaponList(int key, bool reverse);
    const std::vector<uint32_t>& weaponList() const { return weaponList_; }
    int weaponListNumber() const { return weaponListNumber_; }
    int weaponListKey() const { return weaponListKey_; }
    // Bit L: altitude layer L is shown.
    uint8_t weaponLayerFilter() const { return weaponLayerFilter_; }
    void setWeaponLayerFilter(uint8_t mask) { weaponLayerFilter_ = mask; }

    // ---- Sighting, interception and jamming layers (game_sighting.cpp) ----

    // Made for the map's size when a map is loaded, freed when the game
    // closes or is reset; null while no map is loaded.
    void createSightLayers();
    void releaseSightLayers();
    VNQCSightingLayers* sightingLayers() { return sighting_.get(); }
    const VNQCSightingLayers* sightingLayers() const { return sighting_.get(); }
    // The interception and jamming areas, worked out again first when a
    // computer command left them stale.
    VNQCInterceptLayers* interceptLayers()
    {
        refreshInterceptAreas();
        return intercept_.get();
    }
    const VNQCInterceptLayers* interceptLayers() const
    {
        const_cast<VNQCGame*>(this)->refreshInterceptAreas();
        return intercept_.get();
    }
    VNQCEcmLayers* ecmLayers()
    {
        refreshEcmAreas();
        return ecm_.get();
    }
    const VNQCEcmLayers* ecmLayers() const
    {
        const_cast<VNQCGame*>(this)->refreshEcmAreas();
        return ecm_.get();
    }
    // The areas as they stand, for the map's painting on the window's
    // thread: only the phase thread works them out (a redraw that a
    // computer command asks for refreshes them first).
    const VNQCInterceptLayers* paintedInterceptLayers() const { return intercept_.get(); }
    const VNQCEcmLayers* paintedEcmLayers() const { return ecm_.get(); }
    // Fog of war: whether country sees troop (list, index). A carried or
    // stationed troop is seen by its own side and allies only; otherwise the
    // answer is that of canCountrySeeTroopAt at the troop's hex.
    bool canCountrySeeTroop(int country, int list, int index) const;
    // Without fog of war, for a free record and for the troop's own side and
    // allies: seen. Otherwise the hex must be seen in the troop's layer, and
    // a troop that can hide there needs a hostile observer close enough.
    bool canCountrySeeTroopAt(int country, int list, int index, int col, int row) const;
    // The same with fog of war on, for a troop in use of owner's side whose
    // type (null for none) the caller has at hand.
    bool canCountrySeeTroopOf(int country, int owner, const UnitTypeRecord* type, int col, int row) const;
    // A facility's sight on the layer: its terrain's value for the layer with
    // layered sight, else the largest of the six.
    int facilitySightRange(const FacilityRecord& f, int layer) const;
    // The layer's slot holds another troop that the country of list sees.
    bool seesOtherTroopAt(int col, int row, int layer, int list, int index) const;
    // Some unit in the layer (kAnyLayer: any), first slot set then second,
    // that side sees.
    bool seesTroopInHex(int col, int row, int side, int layer) const;

    // ---- Sighting, zones of control and interception rules (game/rules/sighting.cpp) ----

    // Fog of war on: every layer cleared, then every facility's and troop's
    // sight marked; off: every layer filled.
    void recomputeSighting();
    // After a command lost a troop: the current country keeps what it has
    // seen this turn, the others are marked afresh.
    void recomputeSightingForCurrent();
    // The current country and its allies keep theirs; the others afresh.
    void recomputeEnemySighting();
    void markAllFacilitySighting();
    void markFacilitySighting(int facility);
    void markCountrySighting(int country);
    // The troop's sight around (col, row) on every layer, for its country;
    // markDirty also queues the hexes for redrawing.
    void markTroopSighting(int col, int row, int list, int index, bool markDirty);
    // The interception and jamming areas and the transport-goal marks.
    void recomputeZones();
    // A computer turn ends a thousand commands on the largest map, most of
    // which no area is read after: they only mark the areas stale, and the
    // next reader (or the end of the turn) works them out. The jamming areas,
    // which the computer's choice of hexes reads after every move, are
    // worked out apart from the dearer interception areas.
    void markZonesStale() { interceptStale_ = ecmStale_ = true; }
    void refreshZones()
    {
        refreshInterceptAreas();
        refreshEcmAreas();
    }
    void refreshInterceptAreas()
    {
        if (interceptStale_) recomputeAreas(true, false);
    }
    void refreshEcmAreas()
    {
        if (ecmStale_) recomputeAreas(false, true);
    }
    bool areZonesStale() const { return interceptStale_ || ecmStale_; }
    void markTroopZones(int list, int index) { markTroopAreas(list, index, true, true); }
    // The start of a country's phase ends its jamming: its bit leaves the
    // jammed mask of every troop on the map.
    void clearSeenBit(int country);

    // ---- Action history (game_history.cpp) ----

    // The history, its parties read from this game's troops.
    VNQCActionHistory& history();
    uint32_t historyCount() const { return history_.count(); }
    const HistoryEntry* historyEntry(uint32_t n) const { return &history_.entry(n); }
    void resetHistory() { history_.reset(); }
    // The side file beside a save.
    std::string historySidePath(const std::string& savePath) const;
    void formatHistoryCsvLine(const HistoryEntry& entry, std::string& line, int viewingCountry) const;

    // ---- Save-game file (game_savefile.cpp) ----

    // Builds the save in memory and writes it through a temporary file
    // beside path that replaces the old save only when all of it was
    // written; with "WriteHistory" the history side file follows. A
    // failure is shown (owner the main window) and answers false; the old
    // save is then untouched. remember: path becomes the last save path.
    bool saveToFile(const std::string& path, bool remember, bool network = false);
    // The same through a replacement file the caller opened (committed here).
    bool saveToReplaceFile(ktCReplaceFile& file, bool remember, bool network = false);
    void writeSaveGame(ktCFile& out, bool network);
    std::vector<uint8_t> saveGameBytes(bool network = false);
    // False without a message when the file does not exist. A damaged file
    // (a wrong magic, a size word above its record, a count above its
    // list, anything that does not fit the file) is refused with a message
    // naming it; every failure leaves the game state reset.
    bool loadFromFile(const std::string& path, bool network = false);
    // The sections from memory; throws a ktCError when the bytes are not a
    // sound save (the game state is then partly overwritten: callers reset).
    void readSaveGame(const uint8_t* bytes, size_t size, const std::string& name, bool network);
    // The load command's part of the game: reset, load and, only when the
    // load succeeded, start the session.
    bool loadSavedGame(const std::string& path);
    // 1 when the 16 bytes are the magic for the flag, -1 otherwise.
    static int checkSaveMagic(const void* bytes, bool network);
    // The game-file dialog's preview; false (after a message for a damaged
    // file) when it cannot be given.
    bool readSavePreview(const std::string& path, SavePreview& preview, bool network = false);
    void readSavePreviewFromBytes(const uint8_t* bytes, size_t size, SavePreview& preview, bool network,
                                  const std::string& name) const;
    // The map view's top-left hex, stored with the save.
    void setViewPosition(int col, int row)
    {
        viewPosition_[0] = static_cast<uint16_t>(col);
        viewPosition_[1] = static_cast<uint16_t>(row);
    }
    int viewColumn() const { return viewPosition_[0]; }
    int viewRow() const { return viewPosition_[1]; }
    const std::string& lastSavePath() const { return lastSavePath_; }
    // The game-file commands: the file a game was loaded from, or none for a new game.
    void setLastSavePath(const std::string& path) { lastSavePath_ = path; }
    // Saves then carry no picture blobs.
    void setOmitPictures(bool on) { omitPictures_ = on; }

    // ---- Campaign flow, carried-over troops and deployment (game_campaignflow.cpp, game_campaignweapons.cpp) ----

    bool isCampaignUserVictorious() const;
    bool isCampaignUserOut() const;
    bool hasVictoriousUser() const;
    bool hasUndefeatedHumanCountry() const;
    bool isUserVictorious() const;
    // buffer: 16,063 bytes; each text's last byte is made 0.
    void copyScenarioTexts(uint8_t* buffer) const;
    bool hasScenarioTexts() const;
    bool hasScenarioNews() const;
    // What follows a campaign map by its result (0 won, 1 undecided, 2
    // out): code 0 the campaign ends, 1 it ends won, 2 the map is played
    // again, 3 the map nextMap (a block index) follows.
    struct CampaignFollowUp {
        int code = 0;
        int nextMap = -1;
    };
    CampaignFollowUp campaignFollowUpFor(int result) const;
    // The game end's campaign part: the next map named and, unless kept,
    // the user's troops carried over. Answers the follow-up code.
    int endCampaignMap(bool keepCarriedTroops);
    int nextCampaignMap() const { return nextCampaignMap_; }
    void setNextCampaignMap(int index, bool fromCatalogue, int root, int node);
    void carryOverPlayerTroops();
    void carryOverTroop(int index);
    TroopRecord& carriedTroop(int n) { return carriedOver_[n]; }
    int nextCarriedTroopSerial() const;
    void compactCarriedTroops();
    // Keeps the scenario unit types the carried troops use, merged and
    // renumbered from 9,999 down, their files moved to numbers from 30,000.
    void carryOverScenarioWeapons();
    // Loads the next campaign map for its briefing (the caller then starts
    // it); false (after a message) when the file is gone, changed or damaged.
    bool startNextCampaignMap();
    // Deployment (phase thread): the state, the areas (markAreas, the
    // rules' part, runs when the map marks no deployment hex) and the sight.
    void beginCampaignDeploy(const std::function<void()>& markAreas);
    // The window that the deployment request is announced to: by default
    // WMUS_OPEN_CAMPAIGNDEPLOY to the main window; without either the carried
    // troops are deployed automatically and the request answered.
    using DeployAnnouncer = std::function<void()>;
    void setCampaignDeployAnnouncer(DeployAnnouncer announcer) { deployAnnouncer_ = std::move(announcer); }
    // Begins, announces and waits; true when the user accepted. On yes
    // the carried list is compacted and the user's troops lose their orders.
    bool runCampaignDeploy(const std::function<void()>& markAreas);
    void collectDeployHexes(std::vector<HexPoint>& hexes) const;
    void collectDeployCentres(std::vector<HexPoint>& centres) const;
    bool mapHasDeployHexes() const;
    bool canPlaceCarriedTroopAt(int n, int col, int row) const;
    bool canDeployIntoFacility(int n, int col, int row) const;
    void deployCarriedTroop(int country, int n, int col, int row, bool intoFacility);
    bool deployToFirstFreeHex(const std::vector<HexPoint>& hexes, int country, int n);
    void autoDeployCarriedTroops();
    void withdrawDeployedTroop(int n);
    void withdrawAllDeployedTroops();
    void transformDeployedTroop(int n);
    bool isCarrierLayerDeployable(int n) const;
    bool canDeployCarriedTroop(int n) const;
    void markCarriedWaiting(int n);
    void markCarriedDeployed(int n, int copyIndex);
    // The index of carried troop n's copy in the user's list; a word, so
    // copies from 256 on are found again.
    static int deployedCopyIndex(const TroopRecord& carried) { return carried.order.words[0]; }
    int deployLayerMask() const { return deployLayerMask_; }
    int deployableTotal() const { return deployableTotal_; }
    int deployableLeft() const { return deployableLeft_; }
    // Carried-list marker word (byte 94 high, byte 0 low).
    static constexpr int kCarriedWaiting = 1000;
    static constexpr int kCarriedDeployed = 1;
    static int carriedMarker(const TroopRecord& t) { return t.carryOverHigh << 8 | t.used; }

    // ---- Action log (game_actionlog.cpp) ----

    VNQCActionLog& actionLog() { return *actionLog_; }
    // No operation of this program starts a mail game.
    bool isMailGame() const { return mailGame_; }
    bool isRecordedGame() const { return mailGame_ || isNetworkPlay(); }
    // The cursor a command took when it began (the action log's records).
    void takeCommandStartCursor();
    ActionCursor commandStartCursor() const { return commandCursor_; }
    void logActionsEnd();
    void logActionKind30(int troop, int flag, int amount);
    void logProduction(int unitTypeId, int col, int row, int pack, int troop, int members);
    void logProductionVariant(int unitTypeId, int col, int row, int pack, int troop, int members);
    void logTroopRename(int troop);
    void logTroopAction(const std::vector<HexPoint>& path, int troop, int kind, int col, int row, uint32_t arg1,
                        uint32_t arg2);
    VNQCInboundActions& inboundActions() { return inbound_; }
    // True when some country 0-7 present and in play is outside the mask.
    bool hasPlayingCountryOutside(int mask) const;
    // An alliance record of countries a and b; silent leaves the masks.
    void applyAllianceRecord(int a, int b, bool formed, bool accepted, bool silent);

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
    // Imports a production-type file into slot (0-149 standard, 150+ user)
    // with the user weapons it carries: 1 stored, 0 not such a file, -1
    // refused after a message (owned by owner).
    int importProductionType(const std::string& path, int slot, HWND owner);
    // Exports slot with the user weapons it names; false after a message.
    bool exportProductionType(const std::string& path, int slot, HWND owner) const;
    VNQCVisualMap& visualMap() { return visualMap_; }
    RuleSet& currentRules() { return currentRules_; }
    uint8_t* countryProductionType(int country) { return productionTypes_.data() + Scenario::kProductionTypeSize * country; }
    // Country 0-7 plays this game with the production type record (its
    // whole stored size); another country is ignored.
    void setCountryProductionType(int country, const uint8_t* record);
    // Rule slot n takes slot source's name, date, time and rules; a slot
    // number outside the loaded slots changes nothing.
    void setRuleSlot(int n, int source);
    // Per country: the four victory-condition bytes and the outcome at the
    // turn limit.
    struct VictorySetting {
        uint8_t conditions[4];
        uint8_t turnLimitOutcome;
    };
    void getVictorySettings(VictorySetting (&settings)[kCountryCount]) const;
    void setVictorySettings(const VictorySetting (&settings)[kCountryCount]);
    // The information panel beside the map, in pixels.
    static constexpr int infoPanelWidth() { return 216; }
    const std::vector<uint8_t>& briefingPicture() const { return briefingPicture_; }
    const std::vector<uint8_t>& newsPagePicture() const { return newsPagePicture_; }
    const char* terrainSetTitle() const { return terrainTitle_; }
    // The map's hexes as the file gave them (facility owners, missile
    // types, intervals and layer restrictions), kept for the facility list.
    const std::vector<ScenarioHexRecord>& loadedMapHexes() const { return loadedHexes_; }

    // The rebuilding after a map's sections are in place: facility, pillbox
    // and overlay-terrain lists from the hexes; hex values and coast masks;
    // troops into the hex slots and facilities (fromSave: as a save left them).
    void buildFacilityLists();
    void prepareHexLayers();
    void relinkTroops(bool fromSave);
    // The hex slots of every troop on the map and in the reserves, built
    // afresh from the troop records under the stacking rule in force: the
    // slot of a unit is its layer with stacking and slot 0 without.
    void placeTroopsOnHexes();

    // Everything a map or a save brought, its scenario weapons and their
    // files included.
    void resetGameState();
    void startSession();
    void closeSession();
    bool isRunning() const { return running_; }
    bool dayNightState() const;
    bool hasTransportGoalTroop(int list) const;
    int keyTroopCount(int list) const;
    // The grading of country u at the end of a catalogue game with the
    // given facility counts (evaluateGameResult(u) counts the map's own).
    ResultEvaluation evaluateGameResult(int u, int facilities, int facilitiesNotFriendly) const;

    // ---- Campaign files, section table and music lists (game_campaign.cpp) ----

    // The 33 destinations of a scenario's sections inside the game object.
    void mapSectionTable(MapSectionTable& table);
    // Starts a campaign: its record and its first map. A file that is not a
    // campaign, cannot be read or is damaged is refused with a message
    // naming it; every failure leaves the game state reset and the
    // campaign state cleared.
    bool loadCampaignFile(const std::string& path);
    void clearCampaignState();
    CampaignState& campaignState() { return campaign_; }
    const CampaignState& campaignState() const { return campaign_; }
    bool isCampaignGame() const { return campaign_.active == 1; }
    int campaignUserCountry() const { return campaign_.userCountry; }
    // The first country that takes part and is played here becomes the
    // campaign's user country; the carried-over list is emptied.
    void chooseCampaignUserCountry();
    // The standard and the custom background-music names the shell fills.
    std::vector<std::string>& bgmNames() { return bgmNames_; }
    std::vector<std::string>& customBgmNames() { return customBgmNames_; }
    void clearBgmLists();

    // ---- Session leftovers: distance maps, destroyed-list order, clear records (game_session.cpp) ----

    static constexpr int kMovementTypes = 26;
    // A country's distance map of a movement type; null until stored.
    const std::vector<int32_t>* distanceMap(int country, int movementType) const;
    // Stores a computed map (width x height) and marks the block valid.
    void storeDistanceMap(int country, int movementType, std::vector<int32_t> map);
    bool distanceMapsValid(int country) const { return distanceMaps_[country].valid; }
    void invalidateDistanceMaps(int country) { distanceMaps_[country].valid = false; }
    bool anyDistanceMap(int country) const
    {
        for (const auto& map : distanceMaps_[country].maps)
            if (!map.empty()) return true;
        return false;
    }
    // Bytes the distance maps hold.
    size_t distanceMapBytes() const
    {
        size_t n = 0;
        for (const DistanceMapBlock& block : distanceMaps_)
            for (const auto& map : block.maps) n += map.capacity() * sizeof(int32_t);
        return n;
    }
    // Frees the maps of every block marked invalid.
    void resetDistanceMaps();
    // The destroyed-list window's order of country's 100 records
    // (index << 16 | country).
    const std::vector<uint32_t>& destroyedListOrder(int country) const { return destroyedOrder_[country]; }
    // The country whose result counts for the user: in a campaign the
    // campaign user country, else the current user country, else the
    // first user country by victory state; -1 when no country is present.
    int resultCountry() const;
    // The grading of country u with the facilities of the map.
    ResultEvaluation evaluateGameResult(int u) const;
    // At the end of a catalogue game: the map's clear level rises to the
    // result's rank + 1 and the clear records are written back. False
    // when the game did not come from the catalogue or the write failed.
    bool recordScenarioClear();
    // Clears a troop and its cargo without loss bookkeeping.
    void eraseTroop(int list, int index);
    // Clears a troop delivered at its goal and the cargo it carried there;
    // the members of a country's troops go to its delivered count.
    void eraseDeliveredTroop(int list, int index);
    // The next-troop and next-facility search starts again from the first.
    void clearNextMarkers() { nextTroopMarker_ = nextFacilityMarker_ = -1; }
    // Where the search of the next troop and the next facility stands: the
    // index found last, -1 before the first.
    int32_t& nextTroopMarker() { return nextTroopMarker_; }
    int32_t& nextFacilityMarker() { return nextFacilityMarker_; }

    // ---- Hand-shakes with the phase thread (game_handshake.cpp) ----

    // The phase thread comes from the rules engine, which installs the
    // factory; without one a session runs no thread.
    using PhaseThreadFactory = std::function<std::unique_ptr<ktCThread>()>;
    void setPhaseThreadFactory(PhaseThreadFactory factory) { phaseThreadFactory_ = std::move(factory); }
    bool isPhaseThreadFinished() const;
    // Asks the phase thread to stop without waiting and releases every
    // waiting side; whether the thread has finished (true without one).
    bool resetThreadHandshake();

    // Thread side. The phase waits return whether the phase ended (false:
    // the game is being closed); eachSlice runs after every 500 ms slice
    // in which no answer came.
    // announce runs once the waiting-for-user flag is up, so that the
    // windows it refreshes see the phase waiting.
    bool waitActionPhase(const std::function<void()>& eachSlice = {}, const std::function<void()>& announce = {});
    bool waitProductionPhase(const std::function<void()>& announce = {});
    int waitForUiAnswer();
    // The deployment request exists before announce tells the window of
    // it, so that an answer that comes at once is never lost.
    bool waitCampaignDeploy(const std::function<void()>& announce = {});
    // The events of a pending progress report and of a map blink or
    // centring; set at once when no game runs.
    void holdProgressWait(ktCEvent* event);
    void holdMapWait(ktCEvent* event);
    // The phase thread's other waits on a window. The thread owns the
    // event; the window ends the wait through the game, never through the
    // event itself, so a wait that gave up because the game is being
    // closed leaves nothing for a late answer to touch. announce tells the
    // window (posts its message, with the request's address where the
    // window answers one). The answer, or none when the game is being
    // closed.
    // WaitThinkEnd: the main window has closed the computer's progress window.
    enum WindowWait { WaitMapStart, WaitPhaseEnd, WaitQuestion, WaitGuidance, WaitThinkEnd, kWindowWaits };
    std::optional<int> waitForWindow(WindowWait kind, const std::function<void(ktCEvent& request)>& announce);
    // Whether the phase thread has been asked to stop (the game is being
    // closed); false without a thread.
    bool isPhaseThreadStopping() const;
    // The income the report of the Income phase shows.
    int64_t reportedIncome() const { return reportedIncome_; }
    void setReportedIncome(int64_t amount) { reportedIncome_ = amount; }
    // The computer turn's progress for the progress window: the total is
    // the country's troops in use, done those on the map that acted
    // already. advanceProgress counts one more troop handled and answers
    // the percentage (at most 100) to pass on when it moved by 4 or more
    // since the last one passed on, else -1. Phase thread only.
    void beginProgress(int country);
    int advanceProgress();

    // User-interface side; answers to requests that do not exist are ignored.
    void answerActionPhase(int flag);
    void answerProductionPhase(int flag);
    void answerUiRequest(int code);
    void answerCampaignDeploy(int flag);
    void setUiRequestPending() { questionPending_ = true; }
    bool isUiRequestPending() const { return running_ && questionPending_; }
    void signalThinkProgress();
    void signalBlinkDone();
    // The map window after its first complete draw of a game.
    void signalMapStart();
    // The main window after the income report and after the game end.
    void signalPhaseWait();
    // A request whose address a message carried (the production question,
    // the phase guidance): answered while it still waits, else ignored.
    void answerWindowRequest(ktCEvent* request, int answer);
    // Runs read while the question whose event a message carried still
    // waits (its record is then alive: the waiting thread cannot give up
    // meanwhile); false, without running it, for a question already gone.
    bool readWindowRequest(ktCEvent* request, const std::function<void()>& read);
    bool isWaitingForUserPhase() const { return waitingForUser_; }
    // The troop command session of the game (the rules install it): every
    // order of the user, the computer player and the missiles runs in it.
    VNQCCommandSession* commandSession() const { return commandSession_.get(); }
    void setCommandSession(std::shared_ptr<VNQCCommandSession> session) { commandSession_ = std::move(session); }
    bool isDelegated() const { return delegated_; }
    void setDelegated(bool on) { delegated_ = on; }
    bool isCampaignDeployActive() const { return deploymentActive_; }

    // ---- The turn between the user and the computer, the user's troop edits (game_handover.cpp) ----

    // The answer to the computer's stop request with which the user takes
    // the current country's turn over.
    static constexpr int kUiAnswerTakeOver = 4;
    // The current country's action phase handed to the computer: the
    // country's troops on the map are marked acted and the phase ends.
    // False, with nothing changed, outside the action phase, for no country
    // or under a move limit.
    bool delegateActionPhase();
    // The computer's stopped turn goes on, or the user takes it over where
    // the current country is the user's (which then becomes the viewing
    // country: true).
    bool resumeStoppedTurn();
    // After the players' controls changed in the running game: a stopped
    // computer turn of a country the user now plays is taken over; a
    // waiting user phase of a country the computer now plays is ended for
    // the computer; the viewing country moves to one the user plays.
    // Whether anything changed that the views show.
    bool takeUpControlChange();
    // The troop list's edits: a serial number that is the troop's own or
    // free in its list (false, nothing changed, for any other), and the
    // user's mark on a troop.
    bool setTroopSerial(int list, int index, int number);
    void flipTroopUserMark(int list, int index);
    // The country's troops on the map, out of production, restored fully
    // and in their travelling form for the registration of stored troops;
    // answers those that may be registered (not of the scenario's own unit
    // types, no headquarters).
    std::vector<TroopRef> prepareReturningTroops(int country);

    // ---- State the game shell reads and writes (game_interface.cpp) ----

    // The input flag: 1 while the map and the main window accept input;
    // modal pieces of the user interface clear it while they are open.
    // Read and written from both threads.
    uint8_t inputFlag() const { return inputFlag_; }
    void setInputFlag(uint8_t value) { inputFlag_ = value; }
    // Stores value and answers the flag as it was.
    uint8_t exchangeInputFlag(uint8_t value) { return inputFlag_.exchange(value); }
    // 1 while another player's recorded actions are replayed.
    uint8_t automaticReplayFlag() const { return automaticReplayFlag_; }
    void setAutomaticReplayFlag(uint8_t value) { automaticReplayFlag_ = value; }
    // 1 after a save or a load, 0 after every command that changes the game.
    uint8_t savedFlag() const { return savedFlag_; }
    void setSavedFlag(uint8_t value) { savedFlag_ = value; }

    // Layer display masks: the scouting and unit layers use bits 0-5 for the
    // six altitude layers (kEveryLayerMask); the ECM-area and interception-area
    // masks the AreaMaskBit bits.
    enum AreaMaskBit : uint8_t { AreaOwn = 0x01, AreaAllied = 0x02, AreaEnemy = 0x04, kEveryAreaMask = 0x07 };
    uint8_t& scoutingLayerMask() { return layerMasks_[0]; }
    uint8_t& unitLayerMask() { return layerMasks_[1]; }
    uint8_t& ecmAreaMask() { return layerMasks_[2]; }
    // The developer's analysis map the map shows: 0 none, up to 26.
    int mapDisplayMode() const { return mapDisplayMode_; }
    void setMapDisplayMode(int mode) { mapDisplayMode_ = mode; }
    uint8_t& interceptionAreaMask() { return layerMasks_[3]; }
    // Whether rules 3 and 4 both hold: scouting, by altitude layer.
    bool isScoutingByLayer() const;

    // The display state that the View menu shows and switches.
    int hexSizeCode() const { return mapViewState_; }  // 0, 1, 2: hexes of 16, 32, 48 pixels
    void setHexSizeCode(int code) { mapViewState_ = std::clamp(code, 0, 2); }
    uint8_t& visualMapFlag() { return displaySwitches_[0]; }
    uint8_t& hexFrameFlag() { return displaySwitches_[1]; }
    uint8_t& supplyLineFlag() { return displaySwitches_[2]; }
    uint8_t& borderFlag() { return displaySwitches_[3]; }
    uint8_t& strategicScreenFlag() { return strategicScreen_; }
    bool isStrategicScreenShown() const { return playMode_ == PlayStrategic && strategicScreen_ != 0; }

    // The command and hand-shake flags the menus and commands test; the
    // phase thread writes them while the user interface reads them.
    bool isCommandRunning() const { return commandFlag_; }  // a map command runs
    void setCommandRunning(bool on) { commandFlag_ = on; }
    bool isRouteSettingRunning() const { return routeSettingFlag_; }  // automatic-move route setting runs
    void setRouteSettingRunning(bool on) { routeSettingFlag_ = on; }
    bool isBusy() const { return commandFlag_ || routeSettingFlag_; }
    bool isBattleInProgress() const { return battleInProgress_; }
    void setBattleInProgress(bool on) { battleInProgress_ = on; }
    // A stop of the computer's turn (and with quit, of the program) that the
    // user asks for while a battle is resolved waits for the battle's end:
    // true when it was kept for it, false when no battle runs.
    bool deferDuringBattle(bool quit)
    {
        std::lock_guard<std::mutex> hold(battleRequestLock_);
        if (!battleInProgress_) return false;
        battleStopRequest_ = true;
        battleQuitRequest_ = quit;
        return true;
    }
    struct BattleRequests {
        bool stop = false;
        bool quit = false;
    };
    // The battle is over: what was asked during it, handed over once.
    BattleRequests endBattle()
    {
        std::lock_guard<std::mutex> hold(battleRequestLock_);
        battleInProgress_ = false;
        const BattleRequests asked{battleStopRequest_, battleQuitRequest_};
        battleStopRequest_ = battleQuitRequest_ = false;
        return asked;
    }
    GameKind gameKind() const { return gameKind_; }
    void setGameKind(GameKind kind) { gameKind_ = kind; }
    // True when no game runs, while the user's action or production phase
    // waits with no map command or route setting running, and while the
    // computer player waits for the answer to a pending question.
    bool isWaitingForUser() const;
    // A game runs, no battle is being resolved and the user is waited for.
    bool canInterruptGame() const;

    // The current country still has a troop on the map whose automatic move
    // has not run this phase.
    bool hasAutoMoveTroopPending() const;
    // The user gives up the current country's game. The rules that hand its
    // facilities over and decide the game take the recorded country.
    void surrenderCountry(int country);
    // The battle being fought (game/rules/battle.h resolves it).
    BattlePair& battlePair() { return battlePair_; }
    int surrenderedCountry() const { return surrenderedCountry_; }

    VNQCAnthemList& anthemList() { return anthems_; }

private:
    // A hook between the rules and the windows that the game needed and
    // nobody installed: the game was run without its windows attached.
    [[noreturn]] static void missingWindowHook(const char* what);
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
    bool interceptionHeld_ = false;
    int interceptionReach_[kAltitudeLayers] = {};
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
    std::atomic<std::uint64_t> hexRevision_{0};
    std::vector<uint16_t> hexFlags_;
    // Every display flag bit that may be set on some hex: a bit outside it
    // is set nowhere, and a clear of it over the whole map has nothing to do.
    uint16_t hexFlagsMaybeSet_ = 0xFFFF;
    std::vector<TroopRecord> mapLists_[kMapLists];
    int32_t troopCounts_[kMapLists]{};
    std::vector<TroopRecord> reserveLists_[kReserveLists];
    int32_t reserveCounts_[kReserveLists]{};
    std::vector<TroopRecord> carriedOver_;
    int32_t carriedOverCount_ = 0;

    ShuffleCampaignState shuffleState_{};
    std::vector<ShuffleMapEntry> shuffleList_;
    uint8_t campaignEntryFlags_[2]{};
    uint8_t displaySwitches_[5]{};
    int32_t mapViewState_ = 1;
    int32_t stockThresholds_[4]{};
    bool initialised_ = false;

    // ---- Maps, scenarios and sessions: members ----
    bool loadScenarioImage(const uint8_t* image, size_t size, const std::string& name);
    // The reset without the scenario weapons, which a campaign's next map
    // finds in place.
    void clearLoadedState();
    bool readScenarioSections(const uint8_t* image, size_t size, const std::string& name);
    bool afterMapLoad();
    void applyModeRules();
    void countGoalTroops();

    ScenarioTexts scenarioTexts_{};
    VNQCScenarioHeaderHolder headerHolder_;
    std::unique_ptr<VNQCScenarioEventTable> events_ = std::make_unique<VNQCScenarioEventTable>();
    std::unique_ptr<VNQCHexPictureTable> hexPictures_ = std::make_unique<VNQCHexPictureTable>();
    std::unique_ptr<VNQCNewsPictureTable> newsPictures_ = std::make_unique<VNQCNewsPictureTable>();
    GameProgress progress_{};
    std::unique_ptr<VNQCWeaponBlocks> weaponBlocks_;
    VNQCVisualMap visualMap_;
    std::vector<uint8_t> productionTypes_ = std::vector<uint8_t>(Scenario::kProductionTypeSize * kCountryCount);
    std::vector<uint8_t> briefingPicture_;
    std::vector<uint8_t> newsPagePicture_;
    char terrainTitle_[Scenario::kTerrainTitleSize]{};
    std::vector<ScenarioHexRecord> loadedHexes_;
    std::atomic<bool> running_{false};

    // ---- Countries, alliances, hex layers and facilities: members ----
    int hexIndex(int col, int row) const { return col + row * mapWidth_; }
    const TroopRecord* occupantTroop(const HexOccupant& occupant) const;
    bool isFriendOf(int side, int country) const { return country == side || isAllied(side, country); }
    bool landingAllowed(int col, int row, uint8_t flag, int side) const;
    bool facilityAdmits(int col, int row, int side) const;
    int findCapitals(int country, std::vector<HexPoint>& positions, bool firstOnly) const;

    RuleSet currentRules_{};  // the running game's rules
    int mapDisplayMode_ = 0;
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
    DestroyedTroopRecord destroyed_[kCountryCount][kDestroyedListSize]{};
    std::vector<uint32_t> positionList_;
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
    bool passesStopAndStrength(int list, int index, int ownList, int ownIndex, int col, int row,
                               bool airBaseForm) const;
    bool canLoadAnywhereBelow(int list, int index, int ownList, int ownIndex, int excludedList, int excludedIndex,
                              int depth) const;
    void collectLoadTargetsBelow(std::vector<TroopRef>& targets, int list, int index, int ownList, int ownIndex,
                                 int depth) const;
    // Whether the aircraft of country list ends its turn where it pays no fuel.
    bool restsWithoutFuel(const TroopRecord& t, int list, int mobilityClass) const;
    // The game object's part of a crash: recorded, fuel gone, off its hex.
    void recordCrash(int list, int index, int layer);
    AircraftCrashHandler aircraftCrashHandler_;
    void setMembersBelow(int list, int index, const uint8_t* strengths, int attacker, int depth);
    void cutCargoMembers(const TroopRecord& carrier, int list, int oldTenths, int newTenths, int attacker, int depth);
    int experienceDivisor_ = 0;

    // ---- Campaign files, section table and music lists: members ----
    CampaignState campaign_{};
    std::vector<std::string> bgmNames_;
    std::vector<std::string> customBgmNames_;

    // ---- Session leftovers: members ----
    struct DistanceMapBlock {
        bool valid = false;
        std::vector<int32_t> maps[kMovementTypes];
    };
    void freeDistanceMaps();
    void startNewGame();
    void clearAbsentCountryFacilities();
    void eraseTroopBelow(int list, int index, int depth, bool delivered);
    void markCapitals();
    DistanceMapBlock distanceMaps_[kCountryCount];
    std::vector<uint32_t> destroyedOrder_[kCountryCount];
    int32_t nextCampaignMap_ = -1;
    uint8_t nextCampaignFromCatalogue_ = 0;
    int32_t nextCampaignIds_[2]{};
    uint8_t commandState_ = 255;
    int32_t nextTroopMarker_ = -1;
    int32_t nextFacilityMarker_ = -1;

    // ---- Hand-shakes with the phase thread: members ----
    // Each request is made and deleted by its waiter; answers and the
    // waiter's deletion meet under the lock, the waits run outside it.
    // A new request in slot, waited for (in slices with eachSlice between
    // them), taken out again; answers its answer.
    // announce runs once the request exists, before the wait.
    int waitRequest(std::unique_ptr<ktCEvent>& slot, int closeAnswer, const std::function<void()>& eachSlice,
                    std::atomic<bool>* waitingFlag = nullptr, const std::function<void()>& announce = {});
    void answerRequest(std::unique_ptr<ktCEvent>& slot, int answer);
    void releaseWaits();
    void holdWait(ktCEvent*& slot, ktCEvent* event);
    void releaseWait(ktCEvent*& slot);
    std::mutex handshakeLock_;
    std::unique_ptr<ktCEvent> actionRequest_;
    std::unique_ptr<ktCEvent> productionRequest_;
    std::unique_ptr<ktCEvent> generalRequest_;
    std::unique_ptr<ktCEvent> deployRequest_;
    ktCEvent* progressWait_ = nullptr;
    ktCEvent* mapWait_ = nullptr;
    ktCEvent* windowWaits_[kWindowWaits]{};
    std::atomic<int64_t> reportedIncome_{0};
    int progressTotal_ = 0;
    int progressDone_ = 0;
    int progressReported_ = 0;
    void answerWindowWait(WindowWait kind, int answer);
    std::atomic<bool> waitingForUser_{false};
    std::atomic<bool> questionWaiting_{false};  // the general request waits for its answer
    std::atomic<bool> questionPending_{false};
    std::atomic<bool> delegated_{false};
    std::shared_ptr<VNQCCommandSession> commandSession_;
    std::atomic<bool> deploymentActive_{false};
    std::unique_ptr<ktCThread> phaseThread_;
    PhaseThreadFactory phaseThreadFactory_;
    // The destructor's stop: the thread's think polls its stop flag, so it
    // ends well within this.
    static constexpr DWORD kExitStopWaitMs = 30000;
    void stopPhaseThreadForExit();
    void dropUnmatchedTroop(int list, int index);

    // ---- Resupply of one troop: members ----
    VNQCSupplyRequest supplyRequestFor(int list, int index) const;
    // One unit from the first supply weapon that has some, counted as a
    // supply unit used by country; false when none had any.
    bool giveSupplyUnit(TroopRecord& giver, int country);
    void reportNoSupplyFunds(int list) const;
    bool supplyFuelAndAmmunition(VNQCSupplyRequest& request);
    SupplyChooser supplyChooser_;

    // ---- Stored-troop rosters: members ----
    static constexpr int kMyTroopRosterSize = 100;
    static constexpr int kHdTroopRosterSize = 50;
    bool readRoster(VNQCTroopRoster& roster, const std::string& path, int capacity);
    void writeRoster(VNQCTroopRoster& roster, const std::string& path, int capacity);
    VNQCTroopRoster myTroops_{kMyTroopRosterSize};
    VNQCTroopRoster hdTroops_{kHdTroopRosterSize};
    bool hdTroopGame_ = false;

    // ---- Supply lines: members ----
    bool supplyDirty_ = false;
    SupplyUpdater supplyUpdater_;

    // ---- War statistics and victory-check flags: members ----
    WarStatsCountry* currentWarStats(int country);
    std::vector<WarStatsSnapshot> warStats_;
    bool statisticsChanged_ = false;
    uint8_t victoryCheckFlags_ = 0;
    uint8_t deliveredThisCommand_[kCountryCount]{};
    uint8_t attackedCountry_ = 255;
    int commandingCountry_ = -1;
    TroopDestroyer troopDestroyer_;
    GameEndNotice gameEndNotice_;
    ScenarioEventShower scenarioEventShower_;
    void gameEndNoticeStep(bool showNotices, int country, int reason);
    bool conditionsHold(int country, int (&cells)[3]) const;
    // The steps of checkVictoryConditions.
    struct VictoryCheck;
    void defeatCountry(VictoryCheck& check, int n, uint16_t state);
    void defeatCapitalLosers(VictoryCheck& check);
    void defeatWipedOut(VictoryCheck& check);
    void defeatCutOffTransports(VictoryCheck& check);
    void declareConditionWinners(VictoryCheck& check);
    void shareTheVictory();
    void endIfOneAllianceIsLeft(const VictoryCheck& check);

    // ---- Economy, fill and missiles: members ----
    RefillChooser refillChooser_;
    RefillDone refillDone_;
    MissileCombat missileCombat_;
    MoneyAlarm moneyAlarm_;
    bool straightMissileStep(int country, int index);

    // ---- Weapon list: members ----
    const ProductionType* weaponListProductionType(int n) const;
    bool isListedWeapon(const UnitTypeRecord& type) const;
    std::vector<uint32_t> weaponList_;
    int weaponListNumber_ = 0;
    int weaponListKey_ = 0;
    uint8_t weaponLayerFilter_ = kEveryLayerMask;

    // ---- Sighting, interception and jamming layers: members ----
    int concealmentRankAt(const UnitTypeRecord& type, int col, int row) const;
    bool hasObserverWithin(int viewer, int owner, int col, int row, int layer, int rank) const;
    // The rule-4 folding of a troop's sight: one walk of the largest range
    // serves every layer without layered sight.
    void markSightArea(int country, int col, int row, const int (&ranges)[kAltitudeLayers], bool markDirty);
    std::unique_ptr<VNQCSightingLayers> sighting_;
    std::unique_ptr<VNQCInterceptLayers> intercept_;
    std::unique_ptr<VNQCEcmLayers> ecm_;
    bool interceptStale_ = false;
    bool ecmStale_ = false;
    // The interception areas (with the transport-goal marks), the jamming
    // areas or both, brought up to date.
    void recomputeAreas(bool intercept, bool ecm);
    void markTroopAreas(int list, int index, bool intercept, bool ecm);
    // The jamming areas of the troops as they stand, in list and index order.
    void collectEcmSources(std::vector<VNQCAreaLayers::Source>& sources) const;
    std::vector<VNQCAreaLayers::Source> areaSources_;

    // ---- Save-game file, campaign flow and action log: members ----
    void readSaveSections(VNQCSaveReader& in, bool network);
    // The steps of readSaveSections, each a run of the file's sections in order.
    void readSaveHeader(VNQCSaveReader& in);
    void readSaveCountries(VNQCSaveReader& in);
    void readSaveHexes(VNQCSaveReader& in);
    void readSaveTroops(VNQCSaveReader& in);
    void readSaveSighting(VNQCSaveReader& in);
    void readSaveScenarioState(VNQCSaveReader& in);
    void readSavePictures(VNQCSaveReader& in);
    void readSaveShuffle(VNQCSaveReader& in);
    // The pictures a save left out, read again from the map the game was
    // started from (its campaign block in a campaign): a picture table's
    // blob section, and the visual-map picture, which is also looked for in
    // the visual-map folder. Empty when the file is gone or unreadable: the
    // save loads without them.
    std::vector<uint8_t> mapPictureSection(int section) const;
    std::vector<uint8_t> mapVisualPicture() const;
    void rebuildAfterSaveRead();
    bool writeHistorySide(const std::string& path) const;
    void clearCarriedCargoLinks();
    void deployCarriedCargo(int country, int copy, int depth);
    void returnCarriedCargo(int n, int depth);
    void carryOverCargo(int carried, int depth);
    uint16_t viewPosition_[2]{};
    std::string lastSavePath_;
    bool omitPictures_ = false;
    DeployAnnouncer deployAnnouncer_;
    uint8_t deployLayerMask_ = 0;
    int32_t deployableTotal_ = 0;
    int32_t deployableLeft_ = 0;
    std::unique_ptr<VNQCActionLog> actionLog_ = std::make_unique<VNQCActionLog>();
    bool mailGame_ = false;
    ActionCursor commandCursor_;
    VNQCInboundActions inbound_;

    // ---- Action history: members ----
    void connectHistory();
    VNQCActionHistory history_;
    bool historyConnected_ = false;

    // ---- State the game shell reads and writes: members ----
    void resetInterfaceState();

    std::atomic<uint8_t> inputFlag_{1};
    std::atomic<uint8_t> automaticReplayFlag_{0};
    std::atomic<uint8_t> savedFlag_{0};
    uint8_t layerMasks_[4]{};
    uint8_t strategicScreen_ = 0;
    int surrenderedCountry_ = -1;
    BattlePair battlePair_{};
    std::atomic<bool> commandFlag_{false};
    std::atomic<bool> routeSettingFlag_{false};
    std::atomic<bool> battleInProgress_{false};
    std::mutex battleRequestLock_;
    bool battleStopRequest_ = false;
    bool battleQuitRequest_ = false;
    std::atomic<GameKind> gameKind_{GameKind::FreeMap};
};

// The game object, or null before the program's run has created it.
VNQCGame* theGame();
void setTheGame(VNQCGame* game);

// The phase-guidance switch of phase 0-6, read from the settings at each call.
bool readPhaseGuidanceFlag(int phase);

// ---- State the game shell reads and writes: the input pause ----

// Clears the game's input flag for its life and puts the previous value
// back; does nothing while there is no game object.
class VNQCInputPause {
public:
    VNQCInputPause() : game_(theGame())
    {
        if (game_) saved_ = game_->exchangeInputFlag(0);
    }
    ~VNQCInputPause()
    {
        if (game_) game_->setInputFlag(saved_);
    }
    VNQCInputPause(const VNQCInputPause&) = delete;
    VNQCInputPause& operator=(const VNQCInputPause&) = delete;

private:
    VNQCGame* game_;
    uint8_t saved_ = 1;
};
