// The victory-condition window ("勝利条件確認" / "勝利条件設定"): one tab per
// country with its building, troop and transport conditions, whether one or
// all of them must hold, and the outcome at the turn limit. It works on a
// private copy of the eight countries' five bytes each; a modal caller
// copies the block back after OK. Modeless (the main window's information
// menu) it is read-only, reads the running game again on WMUS_INFO_REFRESH and
// asks the main window to close it with WMUS_CLOSE_WININFO.
#pragma once

#include "framework/controls.h"
#include "game/data/game.h"
#include "game/infowin/infowindowmessages.h"
#include "game/shell/dialogbase.h"

#include <cstdint>

// A static panel that hands every command of its children to its parent as
// WM_USER+205 (wParam the control id, lParam the notification code).
class VNQCCommandPanel : public ktCStatic {
public:
    static constexpr UINT kForwardedCommand = WM_USER + 205;
    VNQCCommandPanel(ktCWindow* parent, int id);
    int onCommand(WindowMessage& m, int id, int code) override;
};

class VNQCVictoryConditionWindow : public VNQCDualModeDialog {
public:
    static constexpr int kBlockSize = 40;
    static constexpr int kClientWidth = 316, kClientHeight = 280;
    enum ControlId {
        IdOk = 1000,
        IdCancel = 1001,
        IdConditionsGroup = 1002,
        IdBuilding = 1003,
        IdBuildingAll = 1004,
        IdBuildingAny = 1005,
        IdTroop = 1006,
        IdTroopAll = 1007,
        IdTroopAny = 1008,
        IdTransport = 1009,
        IdTransportShare = 1010,
        IdTransportLabel = 1011,
        IdTransportPercent = 1012,
        IdAnyCondition = 1013,
        IdAllConditions = 1014,
        IdTurnLimitLabel = 1015,
        IdTurnLimitGroup = 1016,
        IdLimitVictory = 1017,
        IdLimitDefeat = 1018,
        IdLimitDraw = 1019,
        IdTabs = 1020,
        IdPanel = 1021,
    };

    // block: five bytes per country 0-7 (building, troop, transport share,
    // combination flags, outcome at the turn limit), copied in.
    VNQCVictoryConditionWindow(ktCWindow* parent, bool modeless, const uint8_t (&block)[kBlockSize], bool readOnly);

    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onNotify(WindowMessage& m, int id, NMHDR* header) override;
    int onInitDialog() override;

    // OK: stores the current tab; on success closes (a modal one with 1).
    void ok();
    // Shows tab t, storing tab previous first (-1: none); false when the
    // previous tab refused to be stored and stays chosen.
    bool showTab(int t, int previous);
    // Reads the controls into country t's five bytes; false (after the
    // "注意" message) when the transport share is outside 1-100.
    bool storeTab(int t);

    const uint8_t* block() const { return block_; }
    int currentTab() const { return currentTab_; }
    bool isReadOnly() const { return readOnly_ != 0; }
    HWND control(int id) const;

    // The read-only window shows the running game's conditions again, on
    // the tab it shows; an editing window keeps what is being edited.
    void refresh();

    // The availability of the sections for country c.
    static bool buildingAvailable(VNQCGame& game, int c);
    static bool troopAvailable(VNQCGame& game, int c);
    static bool transportAvailable(VNQCGame& game, int c);

private:
    void createControls();
    void placeWindow();
    void loadTab(int t);
    void applyEnabling();
    void closeWindow(int endValue);
    void checkRadio(int id, int first, int last);

    int readOnly_ = 0;
    int currentTab_ = 0;
    VNQCCommandPanel* panel_ = nullptr;
    ktCWindow* owner_ = nullptr;
    uint8_t block_[kBlockSize] = {};
};

// The 40-byte block of the game's settings and back.
void victoryBlockFromSettings(const VNQCGame::VictorySetting (&settings)[kCountryCount],
                              uint8_t (&block)[VNQCVictoryConditionWindow::kBlockSize]);
void victorySettingsFromBlock(const uint8_t (&block)[VNQCVictoryConditionWindow::kBlockSize],
                              VNQCGame::VictorySetting (&settings)[kCountryCount]);

// Runs the window modally on the settings; true after OK with the edited
// settings written back.
bool runVictoryConditionWindow(ktCWindow* owner, VNQCGame::VictorySetting (&settings)[kCountryCount], bool readOnly);

// The main window's read-only window in its tool-window slot.
// The slot maker the program gives the main window.
ktCWindow* makeVictoryConditionWindow(ktCWindow* owner, ktCWindow*);
void installVictoryConditionWindow();
