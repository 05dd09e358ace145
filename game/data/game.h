// The game object: everything a game is made of, from start-up to exit.
// One instance; reached through theGame().
#pragma once

#include "framework/app.h"
#include "framework/font.h"
#include "game/battleanim/realfightdata.h"
#include "game/data/country.h"
#include "game/data/gameoptions.h"
#include "game/data/hexcell.h"
#include "game/data/masterdata.h"
#include "game/data/anthemlist.h"
#include "game/data/productiontype.h"
#include "game/data/ratiopresets.h"
#include "game/data/ruleslots.h"
#include "game/data/randompool.h"
#include "game/data/troop.h"
#include "game/mapview/overlaycolours.h"
#include "game/mapview/tilesheets.h"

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

    // ---- Countries, alliances, hex layers and facilities: members ----

    // ---- Troop lists and troop operations: members ----

    // ---- Action history: members ----
};

// The game object, or null before the program's run has created it.
VNQCGame* theGame();
void setTheGame(VNQCGame* game);

// The phase-guidance switch of phase 0-6, read from the settings at each call.
bool readPhaseGuidanceFlag(int phase);
