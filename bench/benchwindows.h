// The benchmark programs have no windows: their games are played by the
// rules alone. This is the one place that says so: every notice goes
// nowhere, nobody is asked (a question finds nobody there), a redraw is
// done at once, and the map orders give nothing.
#pragma once

#include "game/mapview/mapcommandhost.h"
#include "game/rules/commandhooks.h"
#include "game/rules/windowservices.h"

// Lets rule and map code run with no user and no screen by answering its calls with fixed values.
// VNQCBenchNoWindows goes into a command session and hands on the VNQCBenchNoCommandWindows it
// owns; VNQCBenchNoOrders stands apart, for the map window. None of them remembers a call, so an
// answer never depends on what came before, and one object can serve repeated timed runs.
class VNQCBenchNoCommandWindows : public VNQCCommandWindows {
public:
    void showTroopInPanel(int, int) override {}
    void showPanelTerrainEvasion(bool) override {}
    void notifyAutoMoveSelection() override {}
    void showEventNotice(CommandNotice, int, int) override {}
    bool confirmPactBorder(int) override { return false; }
    // The caller's flag is written as well as the result, so it is false afterwards whatever it
    // held before; the pair stays as it came.
    int confirmBattle(BattlePair&, BattleConfirmMode, bool& showBattle) override
    {
        showBattle = false;
        return -1;
    }
    void bringMainWindowToFront() override {}
    void chooseSupply(VNQCSupplyRequest&) override {}
};

class VNQCBenchNoWindows : public VNQCWindowServices {
public:
    // The reference points into this object, so the object has to outlive any session that uses
    // it; the benchmarks declare it before the session for that order.
    VNQCCommandWindows& commandWindows() override { return commands_; }
    HWND mainWindow() const override { return nullptr; }
    HWND mapWindow() const override { return nullptr; }
    bool isMainWindowShown() const override { return false; }
    void notifyGameStart() override {}
    void notifyPhaseChanged() override {}
    void notifyProductionPhase() override {}
    void notifyCountryInfoChanged() override {}
    void notifyConditionTableChanged() override {}
    void notifyResultTableChanged() override {}
    void notifyHistoryChanged() override {}
    void notifyTroopListsChanged(int) override {}
    void selectCountryInTroopLists(int) override {}
    void refreshInfoPanel() override {}
    void refreshPanelTroop() override {}
    void refreshPanelHex() override {}
    void updateToolWindowButtons() override {}
    void forwardToThinkWindow(int, bool) override {}
    void closeThinkWindow() override {}
    void showThinkStopPressed() override {}
    void requestQuit() override {}
    void requestBgm(int, bool) override {}
    void playChime() override {}
    // No sound is ever under way here, so a loop that waits for one to finish ends at its first
    // test.
    bool isSoundPlaying(int) const override { return false; }
    void showZeroMovesNotice() override {}
    void showCountryEntry() override {}
    void showOccupationNotice(const FacilityRecord&, const FacilityRecord&) override {}
    void showFacilityNotice(const FacilityRecord&, const FacilityRecord&, CaptureNoticeAction) override {}
    void showMapObjectNotice(int, int, int, int, int, CaptureNoticeAction) override {}
    void showGameEndNotice(int, int) override {}
    void showEventNotice(int, int, int) override {}
    void showArrivalNotice(const std::vector<TroopRef>&) override {}
    void showScenarioEvent(int) override {}
    void showNextMapBriefing() override {}
    void playBattleAnimation(const void*, bool) override {}
    void checkDayNight() override {}
    void playLevelEffect(int, int, int, int, bool, bool) override {}
    // The event is optional. When given, it is set before the call returns, because no window will
    // paint and set it later; a thread waiting on it would otherwise stay blocked.
    void requestRedraw(ktCEvent* done) override
    {
        if (done) done->set();
    }
    void redrawHex(int, int) override {}
    void playSound(int) override {}
    void playAttackAnimation(int, int, int, int) override {}
    void playAreaAttackAnimation(int, int) override {}
    void playBombAnimation(int, int, bool, bool) override {}
    void playMeltdownAnimation(int, int, bool, bool) override {}
    void playDestroyAnimation(int, int, int, int) override {}

private:
    VNQCBenchNoCommandWindows commands_;
};

// The map window of the drawing benchmark is given no orders.
class VNQCBenchNoOrders : public VNQCMapCommandHost {
public:
    VNQCCommandSession* commandSession() override { return nullptr; }
    void showTroopInPanel(int, int) override {}
    // Both references are the only result, so both must be written. Troop lists and indices count
    // from 0, which leaves -1 free to mean no troop.
    void panelTroop(int& list, int& index) const override
    {
        list = -1;
        index = -1;
    }
    void showHexInPanel(int, int) override {}
    void showPanelTerrainEvasion(bool) override {}
    void showInfoPanelAtEdge(bool) override {}
    void selectFacilityInStrategyPanel(int, int) override {}
    void viewMoved() override {}
    void lockPhaseButtons() override {}
    void unlockPhaseButtons() override {}
    void enableTroopList(bool) override {}
    // Fixed, since enableTroopList stores nothing: after enableTroopList(false) the answer is
    // still true.
    bool isTroopListEnabled() const override { return true; }
    // A plain yes/no question is declined and a plain OK notice acknowledged, without a message
    // box that would stop the run.
    int ask(HWND, const std::string&, const char*, UINT type) override { return type == MB_YESNO ? IDNO : IDOK; }
    void modalLoopBegins() override {}
    void modalLoopEnds() override {}
    void postToMain(UINT, WPARAM, LPARAM) override {}
    std::unique_ptr<VNQCTroopCommandPopup> openTroopCommandWindow(const TroopCommandPlace&) override { return nullptr; }
    // Unlike confirmBattle in VNQCBenchNoCommandWindows, this returns 0 and leaves the caller's
    // flag as it was.
    int confirmBattle(BattlePair&, bool, bool&) override { return 0; }
    bool runProductionDialog(ktCWindow*, int, int) override { return false; }
    bool runDeployDialog(ktCWindow*, int, int) override { return false; }
    int runBuildingChooser(ktCWindow*, int, int, bool) override { return BuildingChoiceNone; }
    bool askDeployOntoMap(ktCWindow*) override { return true; }
    // As in the split and arm change dialogs below, false comes back with the int reference
    // unwritten, so the caller's variable keeps its earlier value.
    bool runMergeDialog(int, int, int, int, int, int&) override { return false; }
    bool runSplitDialog(int, int, int, int, int, int, int&) override { return false; }
    bool runArmChangeDialog(int, int, int&) override { return false; }
    bool isDeveloperMode() const override { return false; }
    bool runWeaponPlaceDialog(ktCWindow*, int, int, int) override { return false; }
    void refreshAfterProduction() override {}
    void refreshDeployWindow(bool) override {}
};
