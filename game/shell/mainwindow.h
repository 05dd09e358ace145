// The game's main window: the menu bar of the play mode, the three child
// windows that fill it, and the screen saver kept off while it exists.
#pragma once

#include "framework/menu.h"
#include "framework/window.h"
#include "game/shell/mainwindowmessages.h"
#include "game/shell/toolwindows.h"

#include "framework/event.h"

#include <atomic>
#include <memory>
#include <string>

class VNQCGame;
class VNQCGameSound;
class VNQCInfoPanelWindow;
class VNQCMapWindow;
class VNQCStrategyInfoPanelWindow;

inline constexpr const char* kMainWindowClassName = "VNQ3ZQ_MAINWINDOW_CNAME";
inline constexpr const char* kProductTitle = "Varnokクォーラント3.0";
// WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU
inline constexpr DWORD kMainWindowStyle = 0x86C80000;
// Added once the children exist: a frame that can be resized and minimised.
inline constexpr DWORD kMainWindowFrameStyle =
    WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Timers of the main window.
enum MainWindowTimer : UINT_PTR {
    kGameEndTimer = 1,       // the game end waits for the window to be restored
    kBgmVolumeTimer = 2,
    kRulesTimer = 3,         // WMUS_ARM_TIMER3 .. WMUS_KILL_TIMER3
    kMenuLockTimer = 4,      // releases the map lock a menu took
    kQuitRetryTimer = 5,     // the quit waits for the phase thread's end
    kContinueRetryTimer = 6, // the continuation waits for it too
    kBattleWatchTimer = 7,   // an animated battle ends when nobody waits for it
    kCloseWaitTimer = 8,     // a close waits for a map order's dialog to end
};
// The quit and the continuation look again this often while the phase
// thread ends: a short timer, never a busy re-post of their message.
inline constexpr UINT kThreadEndPollMs = 50;

class VNQCMainWindow : public ktCFrameWindow {
public:
    VNQCMainWindow();
    ~VNQCMainWindow() override;

    // Creates the native window and its children; a failure is shown with
    // the main window as owner. False when there is no window afterwards.
    // The program's start opens the new-game choice once the window is up;
    // a window made for another purpose (the tests' own) opens on the empty
    // map.
    enum class StartFlow { EmptyMap, NewGame };
    bool createWindow(StartFlow start = StartFlow::EmptyMap);
    void createChildWindows();
    void onSize(int width, int height);

    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    // Sets the state of the pop-up's items as the game stands now.
    void onInitMenuPopup(HMENU popup, int index);

    // The questions that end the user's action phase, the turn, or the
    // current country's game; a confirmed one answers the waiting phase.
    void confirmEndActionPhase();
    void confirmEndTurn();
    void confirmSurrender();
    void enableTroopList(bool enabled);
    bool isTroopListEnabled() const;
    // The notices keep the troop list disabled while they are open.
    void disableTroopList();
    void restoreTroopList();

    // Game flow (mainwindow_flow.cpp).
    // The quit: closes a running game once its closing question agrees,
    // waits for the phase thread's end on a short timer, stops the music
    // and destroys the window. A quit that arrives while the question is
    // open or the thread is ending changes nothing.
    void quit();
    // A dialog or box of a map order runs its modal loop inside the map
    // window's click handler, with that handler and the order's state on
    // the stack: a close meanwhile waits (polled on a timer) until the
    // last of them has ended, so the window is never destroyed under them.
    // Any thread may enter and leave.
    void enterMapOrderDialog() { ++mapOrderDialogs_; }
    void leaveMapOrderDialog() { --mapOrderDialogs_; }
    bool closeMustWait() const { return mapOrderDialogs_.load() > 0; }
    // True when the running game may be closed.
    bool confirmCloseGame();
    // Game files (mainwindow_files.cpp). Each answers true when done; a
    // failure has told the user and changed nothing of the running game.
    bool saveGame();
    bool saveGameAs();
    bool newGame(bool withMoveLimit);
    bool loadGame(bool network, int root, int node, bool campaign);
    // Asks the closing question first; true when no game runs afterwards.
    bool closeRunningGame();
    void closeGame();
    void openSavedGameById(int root, int node);
    void onGameEnd();
    void closeGameWindows(bool playStartMusic, bool keepWeaponList);
    void continueAfterGame();
    // After a map of a shuffle campaign: the next map of the list that
    // starts, or a new round when all were played; true when a game runs.
    // When none starts the campaign ends with an error box.
    bool continueShuffleCampaign();
    void showIncomeReport();
    void updateTitle();
    // The start of a game from a file, after its set-up; true when started.
    bool startGameFromFile(const std::string& path, int fileKind);
    bool startGameFromFile(const std::string& path, int fileKind, bool withMoveLimit);
    void openScenarioById(int root, int node);
    void reopenShownWindows();
    void refreshTerrainViews(UINT listMessage);
    // The battle animation: the phase thread waits on battleDone(); the
    // main window owns the event and sets it when the animation is over,
    // could not start, or the window is minimised.
    void startBattleAnimation(WPARAM scene, bool sounds);
    void endBattleAnimation();
    // A battle resolved on this window's thread: shown modally, animated
    // when the settings ask for it, else (or when its pictures fail) by the
    // simple display.
    void showBattleModal(const void* scene, bool sounds);
    ktCEvent& battleDone() { return battleDone_; }
    bool isBattleAnimationPending() const { return battlePending_.load(); }
    bool battleStillWanted() const;
    // Called by the battle requester before it posts WMUS_BATTLE_ANIMATION.
    void armBattleAnimation();

    // The campaign between maps (mainwindow_campaign.cpp): the deployment
    // window of the carried troops (WMUS_OPEN_CAMPAIGNDEPLOY opens it,
    // WMUS_CLOSE_CAMPAIGNDEPLOY answers the waiting phase thread and closes
    // it), the map's placement of one of them, and the briefing that opens
    // a new game.
    void openCampaignDeploy();
    void closeCampaignDeploy(bool answer);
    void showDeployHexes(int carriedIndex);
    void endDeployPlacement(int value);
    void notifyTroopListsChanged(int flag);
    // A new game's briefing when the scenario has texts: false when the
    // user abandons the start there.
    bool runStartBriefing();

    // Tool windows (mainwindow_tools.cpp).
    void openToolWindow(ToolWindowSlot slot);
    void openThinkWindow(bool displayFlag);
    void closeThinkWindow(ktCEvent* done);
    // The refill or supply question of the phase thread (request: the
    // record's address) answered by its dialog through the game.
    void answerServiceQuestion(bool refill, WPARAM request, ktCEvent* event);
    // The auto-move palette and the steps of its route setting.
    void toggleAutoMoveWindow();
    void beginAutoMoveRoute();
    void pauseAutoMoveRoute();
    void finishAutoMoveRoute(bool flag, int col, int row);
    void endAutoMoveRoute();
    void runAutoMove();
    void lockPhaseButtons();
    void unlockPhaseButtons();

    // Panel visibility.
    void showPanels();
    void showInfoPanel();
    void hideInfoPanel();
    void showStrategicPanel();
    void hideStrategicPanel();
    // Strategic mode only: between the battlefield and the strategic screen.
    void toggleStrategicScreen();

    VNQCToolWindowSlots& toolWindows() { return toolWindows_; }

    // Music and sound effects (mainwindow_sound.cpp). Only requestBgm may be
    // called from another thread: it posts the request. Callers of
    // playSound test "PlaySE" themselves; playChime's test "PlayChime".
    void setUpSound();
    BOOL requestBgm(int track, bool loop);
    void playBgmTrack(int track, bool loop);
    void playBgmFile();
    void stopMusic();
    void startFanfare();
    void endFanfare();
    void playSound(int slot);
    void haltSound(int slot);
    void stopSound(int slot);
    bool isSoundPlaying(int slot);
    void playChime();
    void stopChime();
    void setBgmVolume(long volume);
    void setSoundVolume(long volume);
    void reapplyBgmVolume();
    // The quit's end of the music player, waiting at most about 3 s for it.
    void shutDownMusic();
    VNQCGameSound* sound() const { return sound_.get(); }

    // Menu commands and accelerators (mainwindow_menu.cpp); 1 when the id
    // is one of the main window's commands.
    int onMenuCommand(int id);
    void changePlayer();
    // 16, 32 or 48 pixels; nothing when that is the width shown.
    void setHexWidth(int width);
    // The current country's next troop that can act, or facility, blinks.
    bool selectNextTroop();
    bool selectNextFacility();
    // Every hex dirty and the map window repainted.
    void repaintMap();

    // The map lock a menu pop-up takes; released by timer 4 or the window's end.
    void holdMapLockForMenu();
    void releaseMenuMapLock();

    // The menu bar resource of a play mode.
    static int menuResourceFor(int playMode);

    VNQCInfoPanelWindow* infoPanel() const { return infoPanel_; }
    VNQCMapWindow* mapWindow() const { return mapWindow_; }
    VNQCStrategyInfoPanelWindow* strategicPanel() const { return strategicPanel_; }
    UINT wheelMessage() const { return wheelMessage_; }

private:
    void placeOverWorkArea();
    // The layer display masks kept in the settings between runs.
    void restoreLayerSettings();
    void writeLayerSettings();
    void closeToolWindowAndNotify(ToolWindowSlot slot, UINT toolNotice);
    // Closes the slot's window when it is open, else opens it; then the
    // tool window hears toolNotice (none when 0).
    void toggleToolWindow(ToolWindowSlot slot, UINT toolNotice);
    // The window a tool-window request opens or closes, as its menu
    // command does; false for a request that names no window.
    bool toggleWindowOfToolRequest(UINT request);
    // Flips a map overlay and repaints the map; the tool window's latch is
    // told unless the request came from the tool window, which has flipped
    // it already.
    enum class MapOverlay { HexFrame, Border, SupplyLine };
    void flipMapOverlay(MapOverlay overlay, bool tellToolWindow);
    // The map's painted picture in place of its terrain, or the terrain again.
    void toggleVisualMap();
    // Terrain and victory labels in turn: both, terrain only, victory only, none.
    void cycleMapLabels();
    // The rule information window; in developer mode with Shift held the
    // rule dialog on the running game's rules instead.
    void ruleInfoCommand();
    // The window of a window command: the rule information as ruleInfoCommand
    // opens it, any other toggled.
    void toggleWindowOfSlot(ToolWindowSlot slot, UINT toolNotice);
    // The steps of startGameFromFile: false when the file is not read or
    // the user gives the start up.
    bool openCampaignFile(VNQCGame& game, const std::string& path);
    bool openScenarioFile(VNQCGame& game, const std::string& path);
    bool openMapFile(VNQCGame& game, const std::string& path, int fileKind, bool withMoveLimit);
    void keepCustomMusic(VNQCGame& game);
    // The menu commands by group, each true when id is one of its own.
    bool windowMenuCommand(int id);
    bool fileMenuCommand(int id);
    bool viewMenuCommand(VNQCGame& game, int id);
    bool layerMenuCommand(VNQCGame& game, int id);
    bool turnMenuCommand(VNQCGame& game, int id);
    bool setupMenuCommand(VNQCGame& game, int id);
    bool helpMenuCommand(int id);
    void switchPlayMode(VNQCGame& game, bool simpleSwitch);
    void openHomePage();
    // The map window's view into the game, for the save to keep.
    void keepViewPosition();
    // The tool window's requests; true when m was one of them.
    bool onToolRequest(const WindowMessage& m);
    void endPhaseOrTurn();
    void redrawWholeMap();
    void initFileMenu(HMENU popup);
    void initInformationMenu(HMENU popup);
    void initSearchMenu(HMENU popup);
    void initWindowMenu(HMENU popup);
    void initViewMenu(HMENU popup);
    void initGameMenu(HMENU popup);
    bool isThinking() const;
    // The sound messages; true when m was one of them.
    bool onSoundMessage(const WindowMessage& m);
    // The game-flow and tool-window messages; true when m was one of them.
    bool onFlowMessage(WindowMessage& m);
    bool onToolMessage(const WindowMessage& m);
    bool onCampaignMessage(const WindowMessage& m);
    int onWindowsMessage(WindowMessage& m);
    // The panels' and the tool window's requests; true when m was one of them.
    bool onShellRequest(const WindowMessage& m);
    void onDisplayChange(int width, int height);
    void onDestroyWindow();
    void onTimer(UINT_PTR id);
    bool onSysCommand(WPARAM command);
    void refreshWeaponList(UINT windowMessage);

    VNQCToolWindowSlots toolWindows_;
    std::unique_ptr<ktCMenu> scoutMenu_;
    std::unique_ptr<ktCMenu> unitMenu_;
    std::unique_ptr<ktCMenu> analysisMenu_;  // the developer's, with its four sub-menus
    int savedScale_ = 0;
    uint8_t savedQuick_[3] = {};  // ShowQuickTroop, ShowQuickLand, ShowQuickLabelBitmap
    uint8_t savedSupplyLine_ = 0;

    BOOL savedScreenSaver_ = FALSE;
    VNQCInfoPanelWindow* infoPanel_ = nullptr;
    VNQCMapWindow* mapWindow_ = nullptr;
    VNQCStrategyInfoPanelWindow* strategicPanel_ = nullptr;
    UINT wheelMessage_ = 0;
    std::unique_ptr<VNQCGameSound> sound_;

    // Set while the closing question of a quit is open: a second close
    // then does nothing.
    bool quitQuestionOpen_ = false;
    std::atomic<int> mapOrderDialogs_{0};
    bool rulesTimerArmed_ = false;
    bool menuLockHeld_ = false;
    bool menuTimerArmed_ = false;
    int troopListRemembered_ = 1;
    ktCEvent battleDone_{0, true};
    std::atomic<bool> battlePending_{false};
};
