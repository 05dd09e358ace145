// The one stand-in of the tests for the windows the rules and the map
// orders call: every call it receives is kept, in order, with its
// arguments, so that a test asserts on what was asked of the windows.
// Where a call must answer, the answer is the test's to set; where the test
// gives real windows (a main window, a map window that answers the map's
// messages, the real map window), the calls reach them as the program's
// own would.
#pragma once

#include "game/mapview/mapcommandhost.h"
#include "game/rules/commandhooks.h"
#include "game/rules/windowservices.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class VNQCMapWindow;

// One call: the operation's name and its whole-number arguments (flags as
// 0 or 1, a pointer argument left out; the rest 0).
struct WindowCall {
    std::string_view name;
    std::array<long long, 6> args{};
};

// The calls kept, safe to read from the test while the phase thread calls.
// A whole computer game makes millions of calls: the newest kKept are kept
// in full, and every call is counted.
class CallLog {
public:
    static constexpr size_t kKept = 200000;

    void add(const char* name, std::initializer_list<long long> args = {});
    // Beyond the sixth argument nothing is kept.
    void add(const char* name, const std::vector<long long>& args);
    std::vector<WindowCall> calls() const;
    // The calls of one operation, in order.
    std::vector<WindowCall> callsOf(std::string_view name) const;
    // Every call of the operation, the ones no longer kept included.
    int count(std::string_view name) const;
    // The names of all calls in order.
    std::vector<std::string> names() const;
    void clear();
    // Run on the calling thread after each call is kept (the test looks at
    // the game as it was at the call).
    std::function<void(const WindowCall&)> onCall;

private:
    template <class It>
    void addArgs(const char* name, It first, It last);
    mutable std::mutex lock_;
    std::deque<WindowCall> calls_;
    std::map<std::string_view, int> counts_;
};

class RecordingCommandWindows : public VNQCCommandWindows {
public:
    void showTroopInPanel(int list, int index) override;
    void showPanelTerrainEvasion(bool on) override;
    void notifyAutoMoveSelection() override;
    void showEventNotice(CommandNotice kind, int a, int b) override;
    bool confirmPactBorder(int country) override;
    // Kept as (mode); answers battleAnswer, with the weapon slot of
    // chosenSlot put in the asked side of the pair (the defender's for a
    // counter-attack) when it accepts.
    int confirmBattle(BattlePair& pair, BattleConfirmMode mode, bool& showBattle) override;
    void bringMainWindowToFront() override;
    // Kept as (list, index); the parts of supplyAnswer (SupplyAnswer bits)
    // that are affordable are chosen, the others not.
    void chooseSupply(VNQCSupplyRequest& request) override;

    // The notices of a kind kept so far.
    int noticeCount(CommandNotice kind) const;

    CallLog log;
    std::atomic<bool> pactBorderAnswer{false};
    // -1: nobody is there to ask.
    std::atomic<int> battleAnswer{-1};
    std::atomic<int> chosenSlot{-1};
    std::atomic<bool> watchBattleAnswer{false};
    std::atomic<int> supplyAnswer{0};
};

class RecordingWindows : public VNQCWindowServices {
public:
    // main, map: the handles the rules post to (null: none). realMap: the
    // real map window, which then draws, animates and redraws as the
    // program's does. mapAnswers: the map handle is a window that answers
    // the map's redraw and start messages (else a redraw is done at once).
    explicit RecordingWindows(HWND main = nullptr, HWND map = nullptr, VNQCMapWindow* realMap = nullptr,
                              bool mapAnswers = false);

    VNQCCommandWindows& commandWindows() override { return commands; }
    HWND mainWindow() const override { return main_; }
    HWND mapWindow() const override { return map_; }
    bool isMainWindowShown() const override { return mainShown; }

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
    void forwardToThinkWindow(int value, bool signalWhenShown) override;
    void closeThinkWindow() override;
    void showThinkStopPressed() override;
    void requestQuit() override;
    void requestBgm(int track, bool loop) override;
    void playChime() override;
    bool isSoundPlaying(int slot) const override;
    void showZeroMovesNotice() override;
    void showCountryEntry() override;
    bool isDeveloperMode() const override { return developer; }
    // Kept with its text in ghostReports.
    void showGhostTroopReport(const std::string& text) override;
    void showOccupationNotice(const FacilityRecord& after, const FacilityRecord& before) override;
    // Kept as (action, durability after, durability before).
    void showFacilityNotice(const FacilityRecord& after, const FacilityRecord& before,
                            CaptureNoticeAction action) override;
    // Kept as (kind, col, row, after, before, action).
    void showMapObjectNotice(int kind, int col, int row, int durabilityAfter, int durabilityBefore,
                             CaptureNoticeAction action) override;
    void showGameEndNotice(int country, int reason) override;
    void showEventNotice(int kind, int value1, int value2) override;
    // Kept as the packed troop references, in order.
    void showArrivalNotice(const std::vector<TroopRef>& arrivals) override;
    void showScenarioEvent(int eventIndex) override;
    void showNextMapBriefing() override;
    void playBattleAnimation(const void* scene, bool soundEffects) override;
    void checkDayNight() override;
    void playLevelEffect(int list, int index, int col, int row, bool rose, bool wait) override;
    void requestRedraw(ktCEvent* done) override;
    void redrawHex(int col, int row) override;
    void playSound(int slot) override;
    void playAttackAnimation(int fromCol, int fromRow, int toCol, int toRow) override;
    void playAreaAttackAnimation(int col, int row) override;
    void playBombAnimation(int col, int row, bool withSound, bool longForm) override;
    void playMeltdownAnimation(int col, int row, bool withSound, bool longForm) override;
    void playDestroyAnimation(int col, int row, int list, int index) override;

    // Mutable: the questions that only look are kept as well.
    mutable CallLog log;
    RecordingCommandWindows commands;
    std::atomic<bool> mainShown{false};
    // The developer's switch that the computer turn reads.
    std::atomic<bool> developer{false};
    // The texts of the integrity reports shown, in order.
    std::vector<std::string> ghostReports() const;

private:
    bool onMapThread() const;
    mutable std::mutex reportLock_;
    std::vector<std::string> ghostReports_;

    HWND main_;
    HWND map_;
    VNQCMapWindow* realMap_;
    bool mapAnswers_;
};

// The map orders' host: every call kept; the dialogs answer as the test
// sets, the message boxes are the system's (a test answers them with its
// box interceptor), the troop command window a recorded stand-in.
class RecordingMapHost : public VNQCMapCommandHost {
public:
    class Popup : public VNQCTroopCommandPopup {
    public:
        explicit Popup(RecordingMapHost& host) : host_(host) { host_.open = this; }
        ~Popup() override { host_.open = nullptr; }
        void show(bool visible) override
        {
            shown_ = visible;
            host_.shows.push_back(visible);
        }
        bool isShown() const override { return shown_; }

    private:
        RecordingMapHost& host_;
        bool shown_ = true;
    };

    // The session set here, else the running game's.
    VNQCCommandSession* commandSession() override;
    void showTroopInPanel(int list, int index) override;
    void panelTroop(int& list, int& index) const override;
    void showHexInPanel(int col, int row) override;
    void showPanelTerrainEvasion(bool on) override;
    void selectFacilityInStrategyPanel(int col, int row) override;
    void viewMoved() override;
    void lockPhaseButtons() override;
    void unlockPhaseButtons() override;
    void enableTroopList(bool enabled) override;
    bool isTroopListEnabled() const override;
    int ask(HWND owner, const std::string& text, const char* caption, UINT type) override;
    void modalLoopBegins() override;
    void modalLoopEnds() override;
    void postToMain(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::unique_ptr<VNQCTroopCommandPopup> openTroopCommandWindow(const TroopCommandPlace& place) override;
    int confirmBattle(BattlePair& pair, bool moved, bool& animate) override;
    bool runProductionDialog(ktCWindow* mapWindow, int col, int row) override;
    bool runDeployDialog(ktCWindow* mapWindow, int col, int row) override;
    int runBuildingChooser(ktCWindow* mapWindow, int x, int y, bool deployOnly) override;
    bool askDeployOntoMap(ktCWindow* mapWindow) override;
    bool runMergeDialog(int list, int index, int partner, int col, int row, int& members) override;
    bool runSplitDialog(int list, int index, int col, int row, int targetCol, int targetRow, int& members) override;
    bool runArmChangeDialog(int list, int index, int& pack) override;
    bool isDeveloperMode() const override { return developer; }
    void showInfoPanelAtEdge(bool shown) override { edgePanel.push_back(shown); }
    bool runWeaponPlaceDialog(ktCWindow* mapWindow, int col, int row, int country) override;
    void refreshAfterProduction() override;
    void refreshDeployWindow(bool refresh) override;

    struct ChooserCall {
        int x, y;
        bool deployOnly;
    };

    CallLog log;
    VNQCCommandSession* session = nullptr;
    // What the dialogs answer: a member count or pack, -1 to cancel.
    int mergeAnswer = -1, splitAnswer = -1, armAnswer = -1;
    std::vector<HexPoint> productions, deploys;
    std::vector<ChooserCall> choosers;
    int chooserAnswer = BuildingChoiceNone;
    bool deployPlaces = false;
    int deployQuestions = 0;
    bool deployOntoMap = true;
    // The developer's switch, and the placements asked of the dialog (the
    // unit type the stand-in places, 0 to cancel).
    bool developer = false;
    // The panel's showings at the map's edge, in order.
    std::vector<bool> edgePanel;
    struct Placement {
        int col, row, country;
    };
    std::vector<Placement> placements;
    int placeUnitType = 0;
    int locks = 0, unlocks = 0;
    bool troopListEnabled = true;
    std::vector<TroopCommandPlace> places;
    std::vector<bool> shows;
    std::vector<BattlePair> battles;
    int battleAnswer = 0;
    bool battleAnimate = false;  // the confirmation asks for the animation
    Popup* open = nullptr;
};
