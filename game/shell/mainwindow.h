// The game's main window: the menu bar of the play mode, the three child
// windows that fill it, and the screen saver kept off while it exists.
#pragma once

#include "framework/menu.h"
#include "framework/window.h"
#include "game/shell/toolwindows.h"

#include <memory>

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

// Messages the main window takes from the phase thread, the panels and the
// tool windows (posted, never sent).
enum MainWindowMessage : UINT {
    WMUS_PLAY_BGM = WM_USER + 106,  // wParam track, lParam loop (non-zero)
    WMUS_CLOSE_LANDLIST = WM_USER + 108,
    WMUS_CLOSE_LANDMOVELIST = WM_USER + 110,
    WMUS_CLOSE_WEAPONLIST = WM_USER + 112,
    WMUS_CLOSE_RULEINFO = WM_USER + 115,
    WMUS_CLOSE_TOOLWINDOW = WM_USER + 118,
    WMUS_CLOSE_THINKPROGRESS = WM_USER + 120,
    WMUS_END_ACTION_PHASE = WM_USER + 133,
    WMUS_END_TURN = WM_USER + 134,
    WMUS_CLOSE_TROOPLIST = WM_USER + 138,
    WMUS_CLOSE_COUNTRYINFO = WM_USER + 140,
    WMUS_CLOSE_CONDITIONINFO = WM_USER + 145,
    WMUS_CLOSE_SENKAINFO = WM_USER + 147,
    WMUS_CREATE_CHILDREN = WM_USER + 150,
    WMUS_REAPPLY_BGM_VOLUME = WM_USER + 160,
    WMUS_CLOSE_LANDTRANSPORTLIST = WM_USER + 162,
    WMUS_CLOSE_LANDAVOIDLIST = WM_USER + 165,
    WMUS_CLOSE_DESTROYTROOPLIST = WM_USER + 169,
    WMUS_CLOSE_CAMPAIGNDEPLOY = WM_USER + 183,
    WMUS_CLOSE_HISTORY = WM_USER + 185,
    WMUS_TOGGLE_HISTORYOPTION = WM_USER + 186,
    WMUS_TOGGLE_TROOPLISTOPTION = WM_USER + 187,
    WMUS_TOGGLE_LANDLISTOPTION = WM_USER + 188,
    WMUS_FANFARE_ON = WM_USER + 189,
    WMUS_FANFARE_OFF = WM_USER + 190,
    WMUS_CLOSE_WININFO = WM_USER + 197,
    WMUS_STOP_BGM = WM_USER + 208,
    WMUS_TOGGLE_STRATEGIC_SCREEN = WM_USER + 209,
    // From the phase thread.
    WMUS_INCOME_REPORT = WM_USER + 113,        // then signalPhaseWait
    WMUS_GAME_START = WM_USER + 116,           // reopen the information windows
    WMUS_THINK_PROGRESS = WM_USER + 121,       // wParam: percent, lParam: 1 = signalThinkProgress once shown
    WMUS_GAME_END = WM_USER + 148,             // then signalPhaseWait
    WMUS_PRODUCTION_QUESTION = WM_USER + 192,  // wParam: request, answered with the box's result
    WMUS_REFILL_QUESTION = WM_USER + 141,      // wParam: RefillRequest, lParam: event answered once chosen
    WMUS_SUPPLY_QUESTION = WM_USER + 142,      // wParam: VNQCSupplyRequest, lParam: event answered once chosen
    WMUS_NEXT_MAP_FAILED = WM_USER + 194,
    WMUS_GAME_MAP_STARTED = WM_USER + 200,
    WMUS_PHASE_THREAD_ENDED = WM_USER + 201,
    WMUS_PHASE_GUIDANCE = WM_USER + 202,       // wParam: request, answered once the guidance closes
    WMUS_COUNTRY_TURN_END = WM_USER + 208,     // stop the music
    WMUS_START_PHASE_END = WM_USER + 210,
};

class VNQCMainWindow : public ktCFrameWindow {
public:
    VNQCMainWindow();
    ~VNQCMainWindow() override;

    // Creates the native window and its children; a failure is shown with
    // the main window as owner. False when there is no window afterwards.
    bool createWindow();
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

    VNQCToolWindowSlots toolWindows_;
    std::unique_ptr<ktCMenu> scoutMenu_;
    std::unique_ptr<ktCMenu> unitMenu_;
    int savedScale_ = 0;
    uint8_t savedQuick_[3] = {};  // ShowQuickTroop, ShowQuickLand, ShowQuickLabelBitmap
    uint8_t savedSupplyLine_ = 0;

    BOOL savedScreenSaver_ = FALSE;
    VNQCInfoPanelWindow* infoPanel_ = nullptr;
    VNQCMapWindow* mapWindow_ = nullptr;
    VNQCStrategyInfoPanelWindow* strategicPanel_ = nullptr;
    UINT wheelMessage_ = 0;
    std::unique_ptr<VNQCGameSound> sound_;
};
