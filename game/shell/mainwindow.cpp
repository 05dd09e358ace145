#include "game/shell/mainwindow.h"

#include "framework/app.h"
#include "framework/error.h"
#include "framework/settings.h"
#include "game/data/game.h"
#include "game/data/settingkeys.h"
#include "game/battleanim/realfightplayer.h"
#include "game/rules/occupation.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/toolwindow.h"
#include "game/infowin/troopinfowindow.h"
#include "game/shell/childwindows.h"
#include "game/shell/gamesound.h"
#include "game/shell/mapcommandhost.h"
#include "game/shell/messagebox.h"
#include "game/shell/resource.h"
#include "game/shell/windowservices.h"

namespace {

RECT workArea()
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// The screen saver's switch is changed for this run only: the user's own
// setting in the profile stays as it is. A switch that is already off is
// left alone, and so not set back either: under Wine the call can stall
// while the display's rendering thread is busy.
void setScreenSaverActive(BOOL active)
{
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active, nullptr, 0);
}

ktCProfile environment(int key)
{
    return ktCProfile(kEnvironmentSection, settingKey(key));
}

// Keeps the troop list disabled while a question is open.
class TroopListPause {
public:
    explicit TroopListPause(VNQCMainWindow& window) : window_(window) { window_.enableTroopList(false); }
    ~TroopListPause() { window_.enableTroopList(true); }
    TroopListPause(const TroopListPause&) = delete;
    TroopListPause& operator=(const TroopListPause&) = delete;

private:
    VNQCMainWindow& window_;
};

void showAndUpdate(ktCWindow* window, int show)
{
    ShowWindow(window->hwnd, show);
    UpdateWindow(window->hwnd);
}

// Each close message of a tool window, its slot, and the notice that lets
// the tool window's buttons follow (0: none).
struct ToolWindowClose {
    UINT message;
    ToolWindowSlot slot;
    UINT toolNotice;
};
constexpr ToolWindowClose kToolWindowCloses[] = {
    {WMUS_CLOSE_LANDLIST, SlotLandList, WMUS_TOOL_LAND_LIST_OPEN},
    {WMUS_CLOSE_LANDMOVELIST, SlotLandMoveList, 0},
    {WMUS_CLOSE_LANDAVOIDLIST, SlotLandAvoidList, 0},
    {WMUS_CLOSE_WEAPONLIST, SlotWeaponList, WMUS_TOOL_WEAPON_LIST_OPEN},
    {WMUS_CLOSE_RULEINFO, SlotRuleInfo, WMUS_TOOL_RULE_INFO_OPEN},
    {WMUS_CLOSE_TOOLWINDOW, SlotToolWindow, 0},
    {WMUS_CLOSE_TROOPLIST, SlotTroopList, WMUS_TOOL_TROOP_LIST_OPEN},
    {WMUS_CLOSE_DESTROYTROOPLIST, SlotDestroyTroopList, 0},
    {WMUS_CLOSE_COUNTRYINFO, SlotCountryInfo, WMUS_TOOL_COUNTRY_INFO_OPEN},
    {WMUS_CLOSE_CONDITIONINFO, SlotConditionInfo, WMUS_TOOL_CONDITION_INFO_OPEN},
    {WMUS_CLOSE_LANDTRANSPORTLIST, SlotLandTransportList, 0},
    {WMUS_CLOSE_SENKAINFO, SlotSenkaInfo, 0},
    {WMUS_CLOSE_HISTORY, SlotHistory, 0},
    {WMUS_CLOSE_WININFO, SlotWinInfo, 0},
};

}  // namespace

VNQCMainWindow::VNQCMainWindow() : ktCFrameWindow(kMainWindowClassName)
{
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &savedScreenSaver_, 0);
    if (savedScreenSaver_) setScreenSaverActive(FALSE);
}

VNQCMainWindow::~VNQCMainWindow()
{
    writeLayerSettings();
    if (savedScreenSaver_) setScreenSaverActive(TRUE);
}

void VNQCMainWindow::restoreLayerSettings()
{
    VNQCGame* game = theGame();
    if (!game) return;
    // Without layered scouting the scouting mask means nothing; it keeps
    // the game's own start value.
    if (game->isScoutingByLayer()) {
        game->scoutingLayerMask() = static_cast<uint8_t>(environment(SettingScoutLayerButtonInfo).readInt(0));
    }
    game->unitLayerMask() = static_cast<uint8_t>(environment(SettingUnitLayerButtonInfo).readInt(kEveryLayerMask));
    game->ecmAreaMask() = static_cast<uint8_t>(environment(SettingEcmAreaButtonInfo).readInt(VNQCGame::kEveryAreaMask));
    game->interceptionAreaMask() = static_cast<uint8_t>(environment(SettingInterceptAreaButtonInfo).readInt(VNQCGame::kEveryAreaMask));
}

void VNQCMainWindow::writeLayerSettings()
{
    // The scouting mask is written by its own command whenever it changes.
    VNQCGame* game = theGame();
    if (!game) return;
    environment(SettingUnitLayerButtonInfo).writeInt(game->unitLayerMask());
    environment(SettingEcmAreaButtonInfo).writeInt(game->ecmAreaMask());
    environment(SettingInterceptAreaButtonInfo).writeInt(game->interceptionAreaMask());
}

int VNQCMainWindow::menuResourceFor(int playMode)
{
    return playMode == PlaySimple ? IDR_MENU_REDUCED : IDR_MENU_FULL;
}

bool VNQCMainWindow::createWindow(StartFlow start)
{
    RECT area = workArea();
    style = kMainWindowStyle;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.hIcon = LoadIconA(theApp.instance, MAKEINTRESOURCEA(IDI_GAME));
    text = kProductTitle;
    x = y = 0;
    cx = 20;
    cy = 40;
    if (!create()) return false;
    VNQCGame* game = theGame();
    int mode = game ? game->playMode() : PlayStrategic;
    SetMenu(hwnd, LoadMenuA(theApp.instance, MAKEINTRESOURCEA(menuResourceFor(mode))));
    SetWindowPos(hwnd, nullptr, (area.right - area.left) / 2, (area.bottom - area.top) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    wheelMessage_ = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
    setUpSound();
    try {
        createChildWindows();
    } catch (ktCError* e) {
        showAndDelete(e, hwnd);
    }
    // The player meets the choice of a game first; cancelling it leaves the
    // empty map and the menus. It opens from the message loop, once the
    // window has taken its place on the desktop.
    if (start == StartFlow::NewGame) PostMessageA(hwnd, WMUS_OPEN_START_FLOW, 0, 0);
    UpdateWindow(hwnd);
    return true;
}

void VNQCMainWindow::placeOverWorkArea()
{
    RECT area = workArea();
    SetWindowLongPtrA(hwnd, GWL_STYLE, GetWindowLongPtrA(hwnd, GWL_STYLE) | kMainWindowFrameStyle);
    SetWindowPos(hwnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
}

void VNQCMainWindow::createChildWindows()
{
    placeOverWorkArea();
    if (!infoPanel_) {
        infoPanel_ = new VNQCInfoPanelWindow(this);
        if (!infoPanel_->create()) infoPanel_ = nullptr;
    }
    if (!mapWindow_) {
        mapWindow_ = new VNQCMapWindow(this, makeShellMapCommandHost(*this));
        if (!mapWindow_->createWindow()) {
            delete mapWindow_;
            mapWindow_ = nullptr;
        }
    }
    // The map's animations sound through the main window's effects.
    if (mapWindow_) {
        mapWindow_->setSoundPlayer([this](int slot) {
            VNQCGame* game = theGame();
            if (game && game->options().flag(OptPlaySE)) playSound(slot);
        });
    }
    if (!strategicPanel_) {
        strategicPanel_ = new VNQCStrategyInfoPanelWindow(this);
        if (!strategicPanel_->create()) strategicPanel_ = nullptr;
    }
    // The records exist once the game object has been initialised.
    VNQCGame* game = theGame();
    realFightStart(this, game && game->isInitialised() ? &game->realFightData() : nullptr);
    restoreLayerSettings();
    RECT client{};
    GetClientRect(hwnd, &client);
    onSize(client.right, client.bottom);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    playBgmTrack(0, true);
}

void VNQCMainWindow::onSize(int width, int height)
{
    // Minimised: the children keep their size.
    if (width == 0 && height == 0) return;
    if (!mapWindow_) return;
    try {
        mapWindow_->resize(width, height);
    } catch (ktCError* e) {
        delete e;  // a map that cannot follow the size now keeps its old one
    }
    // The panel beside the map runs the client's whole height.
    VNQCGame* game = theGame();
    if (game && game->isStrategicScreenShown() && strategicPanel_) {
        strategicPanel_->setHeight(width, height, true);
        PostMessageA(strategicPanel_->hwnd, WMUS_STRATEGY_COMPOSE_HQ, 0, 0);
    } else if (infoPanel_) {
        infoPanel_->setHeight(width, height, true);
        PostMessageA(infoPanel_->hwnd, WMUS_PANEL_COMPOSE_HQ, 0, 0);
    }
}

int VNQCMainWindow::onMessage(WindowMessage& m)
{
    for (const ToolWindowClose& close : kToolWindowCloses) {
        if (m.message == close.message) {
            closeToolWindowAndNotify(close.slot, close.toolNotice);
            return 1;
        }
    }
    if (onSoundMessage(m)) return 1;
    // A message other than a mouse move after a menu took the map lock lets
    // it go half a second later.
    if (m.message != WM_MOUSEMOVE && m.message != WM_TIMER && menuLockHeld_ && !menuTimerArmed_ && mapWindow_) {
        SetTimer(hwnd, kMenuLockTimer, 500, nullptr);
        menuTimerArmed_ = true;
    }
    // The wheel scrolls the map wherever the pointer is: the map takes the
    // keyboard focus first, and the wheel's message goes on from there.
    if ((m.message == WM_MOUSEWHEEL || (wheelMessage_ && m.message == wheelMessage_)) && mapWindow_ && mapWindow_->hwnd)
        SetFocus(mapWindow_->hwnd);
    if (onToolMessage(m)) return 1;
    if (onToolRequest(m)) return 1;
    if (onCampaignMessage(m)) return 1;
    if (onFlowMessage(m)) return 1;
    if (onShellRequest(m)) return 1;
    return onWindowsMessage(m);
}

// The system's messages; 0 leaves a message to the default handling too.
int VNQCMainWindow::onWindowsMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_SIZE:
        onSize(LOWORD(m.lParam), HIWORD(m.lParam));
        return 1;
    case WM_MOVE:
        // The map presents at screen positions: its origin follows the
        // window. A minimised window lies off the screen, where no present
        // may go; its restore moves it back and the origin follows then.
        if (mapWindow_ && mapWindow_->hwnd && !IsIconic(hwnd)) mapWindow_->syncScreenOrigin();
        return 0;
    case WM_DISPLAYCHANGE:
        onDisplayChange(LOWORD(m.lParam), HIWORD(m.lParam));
        return 0;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(m.lParam);
        limits->ptMinTrackSize = POINT{400, 300};
        m.result = 0;
        return 1;
    }
    case WM_KEYDOWN:
        // A key the map's keyboard hook did not take (one posted to this
        // window): the arrows scroll and Escape cancels the map command
        // as the hook would have had them do.
        if (mapWindow_ && mapWindow_->hwnd &&
            (m.wParam == VK_ESCAPE || m.wParam == VK_LEFT || m.wParam == VK_UP || m.wParam == VK_RIGHT ||
             m.wParam == VK_DOWN)) {
            PostMessageA(mapWindow_->hwnd, WMUS_NOTIFY_SCROLLKEY, m.wParam, 0);
            return 1;
        }
        return 0;
    case WM_INITMENUPOPUP:
        onInitMenuPopup(reinterpret_cast<HMENU>(m.wParam), LOWORD(m.lParam));
        m.result = 0;
        return 1;
    case WM_EXITMENULOOP:
        if (VNQCGame* game = theGame()) game->setInputFlag(1);
        return 0;
    case WM_DESTROY:
        onDestroyWindow();
        return 0;
    default: return 0;
    }
}

// The requests of the panels, the tool window and the start of the program.
bool VNQCMainWindow::onShellRequest(const WindowMessage& m)
{
    switch (m.message) {
    case WMUS_REQ_SCOUT_LAYER:
    case WMUS_REQ_UNIT_LAYER:
        // The panel's layer buttons are the view menu's layer entries.
        if (m.wParam < 6) {
            const int layer = static_cast<int>(m.wParam);
            const bool scout = m.message == WMUS_REQ_SCOUT_LAYER;
            const UINT first = scout ? ID_SCOUT_VERY_HIGH : ID_UNIT_VERY_HIGH;
            const UINT next = scout ? ID_SCOUT_HIGH : ID_UNIT_HIGH;
            onMenuCommand(static_cast<int>(layer == 0 ? first : next + layer - 1));
        }
        return true;
    case WMUS_REQ_ECM_AREA:
    case WMUS_REQ_INTERCEPT_AREA:
        // One side of the area display on or off: own, allied or enemy.
        if (VNQCGame* game = theGame(); game && game->isRunning() && m.wParam < 3) {
            const bool ecm = m.message == WMUS_REQ_ECM_AREA;
            uint8_t& mask = ecm ? game->ecmAreaMask() : game->interceptionAreaMask();
            mask ^= static_cast<uint8_t>(1u << m.wParam);
            repaintMap();
            if (infoPanel_ && infoPanel_->hwnd)
                PostMessageA(infoPanel_->hwnd, ecm ? WMUS_PANEL_ECM_LATCHES : WMUS_PANEL_INTERCEPT_LATCHES, 0, 0);
        }
        return true;
    case WMUS_END_ACTION_PHASE:
        confirmEndActionPhase();
        return true;
    case WMUS_END_TURN:
        confirmEndTurn();
        return true;
    case WMUS_CREATE_CHILDREN:
        createChildWindows();
        return true;
    case WMUS_OPEN_START_FLOW:
        try {
            if (newGame(false)) showPanels();
        } catch (ktCError* e) {
            showAndDelete(e, hwnd);
        }
        // A desktop that moved the window aside for the dialogs gets it
        // back over the whole work area.
        placeOverWorkArea();
        return true;
    case WMUS_TOGGLE_HISTORYOPTION:
        toolWindows_.toggleCompanion(SlotHistory);
        return true;
    case WMUS_TOGGLE_TROOPLISTOPTION:
        toolWindows_.toggleCompanion(SlotTroopList);
        return true;
    case WMUS_TOGGLE_LANDLISTOPTION:
        toolWindows_.toggleCompanion(SlotLandList);
        return true;
    case WMUS_TOGGLE_STRATEGIC_SCREEN:
        toggleStrategicScreen();
        return true;
    case WMUS_OPEN_SAVE_BY_ID:
        openSavedGameById(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return true;
    default: return false;
    }
}

// Another screen size: the map's display is made again for it and the map
// fills the client area as before.
void VNQCMainWindow::onDisplayChange(int width, int height)
{
    if (!mapWindow_ || !mapWindow_->hwnd) return;
    try {
        mapWindow_->rebuildDisplay(width, height);
        RECT client{};
        GetClientRect(hwnd, &client);
        onSize(client.right, client.bottom);
    } catch (ktCError* e) {
        delete e;  // the old display stays until the next change
    }
}

void VNQCMainWindow::onDestroyWindow()
{
    for (UINT_PTR timer :
         {kGameEndTimer, kRulesTimer, kMenuLockTimer, kQuitRetryTimer, kContinueRetryTimer, kCloseWaitTimer})
        KillTimer(hwnd, timer);
    menuTimerArmed_ = false;
    releaseMenuMapLock();
    // A battle request still waiting is not left hanging.
    if (battlePending_.load()) endBattleAnimation();
    realFightStop();
    // The children and the tool windows die with the window; their
    // objects delete themselves.
    infoPanel_ = nullptr;
    mapWindow_ = nullptr;
    strategicPanel_ = nullptr;
    toolWindows_.forgetAll();
    // The quit has normally ended the music player already; a window
    // destroyed any other way ends it here, waiting at most about 3 s.
    shutDownMusic();
    if (sound_) sound_->closeDevices();
}

void VNQCMainWindow::closeToolWindowAndNotify(ToolWindowSlot slot, UINT toolNotice)
{
    toolWindows_.close(slot);
    if (toolNotice) toolWindows_.notify(SlotToolWindow, toolNotice);
}

int VNQCMainWindow::onCommand(WindowMessage&, int commandId, int)
{
    VNQCGame* game = theGame();
    switch (commandId) {
    case ID_END_ACTION_PHASE:
        toolWindows_.notify(SlotToolWindow, game && game->isProductionAllowed() ? WMUS_TOOL_DISABLE_END_ACTION
                                                                          : WMUS_TOOL_DISABLE_END_TURN);
        confirmEndActionPhase();
        return 1;
    case ID_END_TURN:
        toolWindows_.notify(SlotToolWindow, WMUS_TOOL_DISABLE_END_TURN);
        confirmEndTurn();
        return 1;
    case ID_END_PHASE_OR_TURN:
        endPhaseOrTurn();
        return 1;
    case ID_SURRENDER:
        confirmSurrender();
        return 1;
    case ID_TROOP_DETAILS:
        if (infoPanel_) showPanelTroopDetails(this, infoPanel_->shownList(), infoPanel_->shownTroop());
        return 1;
    case ID_STRATEGIC_SCREEN:
        toggleStrategicScreen();
        return 1;
    default:
        return onMenuCommand(commandId);
    }
}

void VNQCMainWindow::endPhaseOrTurn()
{
    VNQCGame* game = theGame();
    if (!game || !game->isRunning() || game->isStrategicScreenShown()) return;
    if (!game->isWaitingForUserPhase() || game->isBusy()) return;
    bool actionPhase = game->progress().phase == PhaseAction;
    if (actionPhase) {
        toolWindows_.notify(SlotToolWindow,
                            game->isProductionAllowed() ? WMUS_TOOL_DISABLE_END_ACTION : WMUS_TOOL_DISABLE_END_TURN);
        confirmEndActionPhase();
    } else {
        toolWindows_.notify(SlotToolWindow, WMUS_TOOL_DISABLE_END_TURN);
        confirmEndTurn();
    }
}

void VNQCMainWindow::enableTroopList(bool enabled)
{
    if (ktCWindow* list = toolWindows_.window(SlotTroopList)) EnableWindow(list->hwnd, enabled ? TRUE : FALSE);
}

void VNQCMainWindow::confirmEndActionPhase()
{
    VNQCGame* game = theGame();
    if (!game) return;
    EndActionPhaseFacts facts{game->isProductionAllowed(), game->options().value(OptShowTurnEnd) == 1,
                              game->hasAutoMoveTroopPending()};
    bool confirmed = false;
    {
        TroopListPause pause(*this);
        confirmed = askEndActionPhase(this, facts);
    }
    if (!confirmed) {
        // The tool window's phase buttons come back.
        toolWindows_.notify(SlotToolWindow,
                            facts.productionAllowed ? WMUS_TOOL_ENABLE_END_ACTION : WMUS_TOOL_ENABLE_END_TURN);
        return;
    }
    game->setSavedFlag(0);
    game->answerActionPhase(1);
}

void VNQCMainWindow::confirmEndTurn()
{
    VNQCGame* game = theGame();
    if (!game || !game->isWaitingForUserPhase()) return;
    game->setSavedFlag(0);
    if (askEndTurn(this, game->options().value(OptShowTurnEnd) == 1)) {
        game->answerProductionPhase(1);
    } else {
        toolWindows_.notify(SlotToolWindow, WMUS_TOOL_ENABLE_END_TURN);
    }
}

void VNQCMainWindow::confirmSurrender()
{
    VNQCGame* game = theGame();
    if (!game) return;
    game->setSavedFlag(0);
    bool confirmed = false;
    {
        TroopListPause pause(*this);
        confirmed = askSurrender(this);
    }
    if (!confirmed) return;
    surrenderCountryNow(*game, game->progress().currentCountry, &shellWindowServices());
    if (game->progress().phase == PhaseAction) {
        game->answerActionPhase(1);
    } else {
        game->answerProductionPhase(1);
    }
}

void VNQCMainWindow::showPanels()
{
    VNQCGame* game = theGame();
    if (game && game->isSimplePlay()) return;
    if (infoPanel_) {
        ShowWindow(infoPanel_->hwnd, SW_SHOW);
        InvalidateRect(infoPanel_->hwnd, nullptr, TRUE);
        UpdateWindow(infoPanel_->hwnd);
    }
    if (mapWindow_) {
        ShowWindow(mapWindow_->hwnd, SW_SHOW);
        InvalidateRect(mapWindow_->hwnd, nullptr, TRUE);
    }
}

void VNQCMainWindow::showInfoPanel()
{
    if (infoPanel_ && !IsWindowVisible(infoPanel_->hwnd)) showAndUpdate(infoPanel_, SW_SHOW);
}

void VNQCMainWindow::hideInfoPanel()
{
    if (infoPanel_ && IsWindowVisible(infoPanel_->hwnd)) showAndUpdate(infoPanel_, SW_HIDE);
}

void VNQCMainWindow::showStrategicPanel()
{
    VNQCGame* game = theGame();
    if (!game || game->playMode() != PlayStrategic) return;
    // Shown at the client's height with a new list of the current
    // country's facilities.
    if (strategicPanel_ && !IsWindowVisible(strategicPanel_->hwnd)) {
        RECT client{};
        GetClientRect(hwnd, &client);
        strategicPanel_->setHeight(client.right, client.bottom, false);
        strategicPanel_->rebuildFacilityList();
    }
}

void VNQCMainWindow::hideStrategicPanel()
{
    VNQCGame* game = theGame();
    if (!game || game->playMode() != PlayStrategic) return;
    if (!strategicPanel_ || !IsWindowVisible(strategicPanel_->hwnd)) return;
    PostMessageA(strategicPanel_->hwnd, WMUS_STRATEGY_WRITE_BACK, 0, 0);
    showAndUpdate(strategicPanel_, SW_HIDE);
}

void VNQCMainWindow::redrawWholeMap()
{
    VNQCGame* game = theGame();
    if (game && game->dirtyHexes()) game->dirtyHexes()->fill();
    if (!mapWindow_ || !mapWindow_->hwnd) return;
    PostMessageA(mapWindow_->hwnd, WMUS_NOTIFY_RELOAD_BITMAP, 0, 0);
    // A paint only shows what was drawn: the map draws every hex again
    // with the sheets reloaded, then shows them.
    mapWindow_->requestRedraw(nullptr);
}

void VNQCMainWindow::toggleStrategicScreen()
{
    VNQCGame* game = theGame();
    if (!game || game->playMode() != PlayStrategic) return;
    VNQCGameOptions& options = game->options();
    const GameOption quick[3] = {OptShowQuickTroop, OptShowQuickLand, OptShowQuickLabelBitmap};
    bool entering = game->strategicScreenFlag() == 0;
    game->strategicScreenFlag() = entering ? 1 : 0;
    if (entering) {
        savedScale_ = game->hexSizeCode();
        game->setHexSizeCode(0);
        for (int i = 0; i < 3; ++i) {
            savedQuick_[i] = static_cast<uint8_t>(options.value(quick[i]));
            options.set(quick[i], 0);
        }
        savedSupplyLine_ = game->supplyLineFlag();
        game->supplyLineFlag() = 1;
    } else {
        game->setHexSizeCode(savedScale_);
        for (int i = 0; i < 3; ++i) options.set(quick[i], savedQuick_[i]);
        game->supplyLineFlag() = savedSupplyLine_;
    }
    redrawWholeMap();
    toolWindows_.notify(SlotToolWindow, WMUS_TOOL_HEX_SIZE);
    // The tool window stays away from the strategic screen; its "Show" key
    // is kept, so it is there again on the battlefield.
    if (entering && environment(SettingShowTool).readBool(true)) toolWindows_.dismiss(SlotToolWindow);
    if (!options.flag(OptFixedInfoPanel) && mapWindow_) PostMessageA(mapWindow_->hwnd, WMUS_NOTIFY_RELAYOUT, 0, 0);
    if (entering) {
        hideInfoPanel();
        showStrategicPanel();
    } else {
        hideStrategicPanel();
        showInfoPanel();
    }
}
