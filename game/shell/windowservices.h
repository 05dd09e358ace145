// The real program's windows as the rules engine reaches them: the main
// window, its map window, the tool windows and the panels. Every notice
// only posts to the windows that are open.
#pragma once

#include "game/rules/windowservices.h"

class VNQCMainWindow;
class VNQCMapWindow;

class VNQCShellWindowServices : public VNQCWindowServices {
public:
    // The real notices and questions, the same from a game's first turn.
    VNQCCommandWindows& commandWindows() override;
    HWND mainWindow() const override;
    HWND mapWindow() const override;
    bool isMainWindowShown() const override;

    void notifyGameStart() override;
    void notifyPhaseChanged() override;
    void notifyProductionPhase() override;
    void notifyCountryInfoChanged() override;
    void notifyConditionTableChanged() override;
    void notifyResultTableChanged() override;
    void notifyHistoryChanged() override;
    void notifyTroopListsChanged(int flag) override;
    void selectCountryInTroopLists(int country) override;
    void refreshInfoPanel() override;
    void refreshPanelTroop() override;
    void refreshPanelHex() override;
    void updateToolWindowButtons() override;
    void showZeroMovesNotice() override;
    // A progress value the phase thread does not wait for: the main window
    // hands it to the progress window on its own thread.
    void forwardToThinkWindow(int value, bool signalWhenShown) override;
    void closeThinkWindow() override;
    void showThinkStopPressed() override;
    void requestQuit() override;
    void showOccupationNotice(const FacilityRecord& after, const FacilityRecord& before) override;
    void showFacilityNotice(const FacilityRecord& after, const FacilityRecord& before,
                            CaptureNoticeAction action) override;
    void showMapObjectNotice(int kind, int col, int row, int durabilityAfter, int durabilityBefore,
                             CaptureNoticeAction action) override;
    void showGameEndNotice(int country, int reason) override;
    void showEventNotice(int kind, int value1, int value2) override;
    void showArrivalNotice(const std::vector<TroopRef>& arrivals) override;
    void showScenarioEvent(int eventIndex) override;
    void showNextMapBriefing() override;
    void showCountryEntry() override;
    bool isDeveloperMode() const override;
    void showGhostTroopReport(const std::string& text) override;
    bool isSoundPlaying(int slot) const override;
    void requestBgm(int track, bool loop) override;
    void playChime() override;
    void playBattleAnimation(const void* scene, bool soundEffects) override;
    void checkDayNight() override;
    void requestRedraw(ktCEvent* done) override;
    void playLevelEffect(int list, int index, int col, int row, bool rose, bool wait) override;
    void redrawHex(int col, int row) override;
    void playSound(int slot) override;
    void playAttackAnimation(int fromCol, int fromRow, int toCol, int toRow) override;
    void playAreaAttackAnimation(int col, int row) override;
    void playBombAnimation(int col, int row, bool withSound, bool longForm) override;
    void playMeltdownAnimation(int col, int row, bool withSound, bool longForm) override;
    void playDestroyAnimation(int col, int row, int list, int index) override;

private:
    static VNQCMainWindow* main();
    // The map window while it exists (its animations take the map lock).
    static VNQCMapWindow* map();
};

// The panel beside the map that shows the game now: the strategic panel
// while the strategic screen is up, else the information panel (null when
// it does not exist).
HWND shownPanel(VNQCMainWindow& window);

// The one instance the program's game talks to.
VNQCShellWindowServices& shellWindowServices();
