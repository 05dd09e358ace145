// The map settings: before a loaded map, scenario or shuffle-campaign map is
// played, the user sees how it is set up (the list) and may change who plays
// each country, its name, production type, funds, limits, level, music,
// policy, composition ratio, alliances and pacts, and the map's day and
// night, income, turn limit, rules and victory conditions (the dialog).
//
// The main window's new-game flow, once the map is in the game object and
// before the session starts:
//
//   if (!runNewGameMapSettings(this)) return;   // the user abandoned the start
//   game->startSession();
//
// runNewGameMapSettings shows the list (OK, cancel and "設定変更"); after
// "設定変更" the settings dialog (kind 0) decides. True means: play starts
// (the settings are in the game object and each country's custom music file
// name is in the game progress).
#pragma once

#include "framework/dialog.h"
#include "game/data/country.h"
#include "game/data/game.h"
#include "game/data/productiontype.h"
#include "game/data/ruleslots.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ktCMCI;

// How the dialog is used.
enum MapSettingsKind : int {
    MapSettingsNewGame = 0,      // every new-game flow
    MapSettingsMail = 1,         // with a file name and the history choice
    MapSettingsLoadedGame = 2,   // a saved game being re-assigned: per-country settings locked
    MapSettingsMailLoaded = 3,   // kinds 1 and 2 together
    MapSettingsLocked = 4,       // every per-country and map control locked
    MapSettingsLockedNoCancel = 5,
};

// Shows the list for the loaded map and, after its "設定変更", the settings
// dialog of kind 0; parent owns both. True when play may start.
bool runNewGameMapSettings(ktCWindow* parent);

// Puts the list and the settings dialog into the steps that the game-file
// commands run before a new game starts (and the kind-2 dialog after a
// network load). The program calls it once before its main window opens.
void installMapSettingsSteps();

// The thumbnail and the building-count table of the loaded map, and the
// thumbnail's switch between the map image and the buildings.
void makeMapPreviewControls(ktCWindow* dialog, int previewId, int tableId, int tableY);
void showMapPreviewMode(HWND dialog, int previewId, bool buildings);

// After OK of a new game: for every country that takes part and whose music
// choice is a custom music entry of the game's list, that entry's file name
// goes into the country's slot of the game progress. A choice past the end
// of the list falls back to the first national anthem.
void copyCustomMusicChoices(VNQCGame& game);

// The victory-condition window that the dialog's "勝利条件設定" runs on the
// eight countries' settings (read-only when asked); true when it ended with
// OK and the settings hold the edited values. The information windows
// install it; without one the button stays disabled.
using VictoryConditionRunner =
    std::function<bool(ktCWindow* owner, VNQCGame::VictorySetting (&settings)[kCountryCount], bool readOnly)>;
void setVictoryConditionRunner(VictoryConditionRunner runner);
const VictoryConditionRunner& victoryConditionRunner();

class VNQCMapSettingsDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 106;
    static constexpr int kWidth = 648;
    static constexpr int kHeight = 578;
    static constexpr int kSimpleHeight = 542;

    VNQCMapSettingsDialog(ktCWindow* parent, int kind);
    ~VNQCMapSettingsDialog() override;

    // Its run() answers 1 after OK, 0 after cancel.

    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onNotify(WindowMessage& m, int id, NMHDR* header) override;
    int onInitDialog() override;
    int exchange(bool save) override;

    int kind() const { return kind_; }
    int countryCount() const { return countryCount_; }
    // The country shown in column c (0-3) of tab t (0 or 1); -1 for none.
    int countryAt(int tab, int column) const;
    // The column (0-3) of tab t that shows country a; -1 when it is elsewhere.
    int columnOf(int tab, int country) const;
    int shownTab() const { return shownTab_; }

    // The checks of a stored page and of OK; each shows its message and
    // answers false at the first failure (exposed for the tests' order).
    bool validatePage(int tab);
    void storePage(int tab);

private:
    void createColumn(int column, bool simple, int pageHeight);
    bool isLockedKind() const;
    HWND item(int id) const;
    std::vector<HWND> columnControls(int column) const;
    void cancel();
    bool applyOk();
    void refreshColumn(int column, bool enable);
    // The controls onInitDialog makes apart.
    void createMailControls();
    void createDayNightControls(const ScenarioHeader& header);
    HWND createCountryTabs(int page);
    // The parts of a column refreshColumn fills.
    void fillParticipation(int c, const CountryRecord& record, bool open, bool enable);
    void fillMusic(int c, const CountryRecord& record, bool enable);
    void fillProductionTypes(int c, int a, const CountryRecord& record, bool enable);
    void fillLevelAndShares(int c, const CountryRecord& record, bool enable);
    void refreshColumns(bool enable);
    void updateAllianceBoxes();
    void enableColumnAfterParticipation(int column);
    void enableDayNight();
    void enableIncome();
    void onParticipationChange(int column);
    void mergeAlliances(int column, int n);
    void onPactChange(int column, int n);
    void breakFullAlliance();
    void onPresetChange(int column);
    void updateRatioTotal(int column);
    void previewMusic(int column);
    void stopPreview();
    void runRules();
    void runVictoryConditions();
    void onTabChange();
    // The country's production type with its user unit types replaced by
    // scenario unit types; one that gets no scenario id is left out.
    void convertUserUnitTypes(int country, ProductionType& out);
    // A country's alliance mask as shown: its boxes when it is on the shown
    // tab, else its record.
    uint8_t shownAllianceMask(int country) const;
    void setShownAllianceMask(int country, uint8_t mask);
    bool isShownTakingPart(int country) const;

    ktCWindow* parent_;
    int kind_;
    bool editFlag_;
    bool musicStopped_ = false;
    CountryRecord backup_[kCountryCount];
    // Storing a page also copies a production type into the country's own
    // copy: cancel puts those back with the records.
    ProductionType typeBackup_[kCountryCount]{};
    // What cancel puts back of the rule and victory sub-dialogs.
    std::unique_ptr<ktCMCI> preview_;
    int countries_[kCountryCount];
    int countryCount_ = 0;
    bool updating_ = false;
    int shownTab_ = 0;
    uint8_t hardRuleFlag_ = 0;
};

class VNQCMapSettingsListDialog : public ktCDialog {
public:
    static constexpr int kWidth = 648;
    static constexpr int kHeight = 706;
    static constexpr int kSimpleHeight = 618;

    // buttonMode 1: OK and cancel, 0: OK only. settingsMode 1 offers
    // "設定変更"; 0 offers the rule and victory buttons in a campaign.
    VNQCMapSettingsListDialog(ktCWindow* parent, int buttonMode, int settingsMode);
    ~VNQCMapSettingsListDialog() override;

    // 1 OK (also after "設定変更"), 0 cancel.
    int run();
    // The user asked for the settings dialog ("設定変更").
    bool changeRequested() const { return changeRequest_; }

    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onInitDialog() override;

private:
    void createCountry(int country, bool simple, int boxHeight);
    ktCWindow* parent_;
    int buttonMode_;
    int settingsMode_;
    bool changeRequest_ = false;
};
