// The main window's tool windows: the open messages of the slots, the
// computer player's progress window, the windows that come back with a
// game, and the troop list kept disabled while a notice is open.
#include "framework/settings.h"
#include "game/data/fillrequest.h"
#include "game/data/game.h"
#include "game/data/settingkeys.h"
#include "game/data/supplyrequest.h"
#include "game/infowin/automovewindow.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/infowindowmessages.h"
#include "game/infowin/servicedialogs.h"
#include "game/mapview/mapwindow.h"
#include "game/rules/commandsession.h"
#include "game/rules/refill.h"
#include "game/infowin/toolwindow.h"
#include "game/infowin/trooplistwindow.h"
#include "game/infowin/weaponinfowindow.h"
#include "game/infowin/weaponlistwindow.h"
#include "game/shell/childwindows.h"
#include "game/shell/mainwindow.h"

namespace {

// Each open message, its slot and the notice that lets the tool window's
// buttons follow (0: none).
struct ToolWindowOpen {
    UINT message;
    ToolWindowSlot slot;
    UINT toolNotice;
};
// Scanned by onToolMessage() before its switch. The notice goes to SlotToolWindow, not to the slot
// being opened: WMUS_OPEN_LANDLIST opens SlotLandList and then sends WMUS_TOOL_LAND_LIST_OPEN to
// the tool window. A new plain window needs just a row here, with 0 if no button follows it.
constexpr ToolWindowOpen kToolWindowOpens[] = {
    {WMUS_OPEN_LANDLIST, SlotLandList, WMUS_TOOL_LAND_LIST_OPEN},
    {WMUS_OPEN_LANDMOVELIST, SlotLandMoveList, 0},
    {WMUS_OPEN_LANDAVOIDLIST, SlotLandAvoidList, 0},
    {WMUS_OPEN_LANDTRANSPORTLIST, SlotLandTransportList, 0},
    {WMUS_OPEN_WEAPONLIST, SlotWeaponList, WMUS_TOOL_WEAPON_LIST_OPEN},
    {WMUS_OPEN_RULEINFO, SlotRuleInfo, WMUS_TOOL_RULE_INFO_OPEN},
    {WMUS_OPEN_TOOLWINDOW, SlotToolWindow, 0},
    {WMUS_OPEN_TROOPLIST, SlotTroopList, WMUS_TOOL_TROOP_LIST_OPEN},
    {WMUS_OPEN_DESTROYTROOPLIST, SlotDestroyTroopList, 0},
    {WMUS_OPEN_COUNTRYINFO, SlotCountryInfo, WMUS_TOOL_COUNTRY_INFO_OPEN},
    {WMUS_OPEN_CONDITIONINFO, SlotConditionInfo, WMUS_TOOL_CONDITION_INFO_OPEN},
    {WMUS_OPEN_SENKAINFO, SlotSenkaInfo, 0},
    {WMUS_OPEN_HISTORY, SlotHistory, 0},
    {WMUS_OPEN_WININFO, SlotWinInfo, 0},
};


bool readShown(int key, bool fallback)
{
    return ktCProfile(kEnvironmentSection, settingKey(key)).readBool(fallback);
}

}  // namespace

// Tries the table of open messages first, then the switch. True means the message was taken here,
// even if there was nothing to act on, such as no running game; false means that neither place
// knows it.
bool VNQCMainWindow::onToolMessage(const WindowMessage& m)
{
    for (const ToolWindowOpen& open : kToolWindowOpens) {
        if (m.message != open.message) continue;
        openToolWindow(open.slot);
        // Sent after the open, and also when the slot was open already, so the button is brought
        // in line either way.
        if (open.toolNotice) toolWindows_.notify(SlotToolWindow, open.toolNotice);
        return true;
    }
    switch (m.message) {
    case WMUS_OPEN_THINKPROGRESS:
        openThinkWindow(m.wParam != 0);
        return true;
    case WMUS_CLOSE_THINKPROGRESS:
        // wParam carries the event the computer's turn waits on; with a null one the window closes
        // and nobody is answered.
        closeThinkWindow(reinterpret_cast<ktCEvent*>(m.wParam));
        return true;
    case WMUS_THINK_PROGRESS:
        // The progress window shows the value and answers; without it the
        // waiting thread goes on at once.
        if (ktCWindow* think = toolWindows_.window(SlotThinkProgress)) {
            // Passed on with lParam unchanged, because from here on the progress window has to
            // answer a waiting thread.
            PostMessageA(think->hwnd, m.message, m.wParam, m.lParam);
        } else if (m.lParam > 0) {
            // An lParam of 0 means that no thread waits for this value, so there is nothing to
            // signal.
            if (VNQCGame* game = theGame()) game->signalThinkProgress();
        }
        return true;
    case WMUS_THINK_ANSWER_PAUSE:
        // The paused computer goes on.
        if (VNQCGame* game = theGame()) game->answerUiRequest(0);
        return true;
    case WMUS_THINK_TAKE_TURN_BACK:
        // The delegated turn ends: the think stops at its next check and
        // the user plays the rest of the phase.
        if (VNQCGame* game = theGame()) game->setDelegated(false);
        return true;
    case WMUS_OPEN_WEAPONINFO:
        openWeaponInfoWindow(this, static_cast<int>(m.wParam));
        return true;
    case WMUS_CLOSE_WEAPONINFO:
        closeWeaponInfoWindow(static_cast<int>(m.wParam));
        return true;
    case WMUS_GAME_START:
        reopenShownWindows();
        updateTitle();
        return true;
    case WMUS_DISABLE_TROOPLIST:
        disableTroopList();
        return true;
    case WMUS_RESTORE_TROOPLIST:
        restoreTroopList();
        return true;
    case WMUS_ENABLE_TROOPLIST:
        enableTroopList(m.wParam != 0);
        return true;
    case WMUS_REFILL_QUESTION:
    case WMUS_SUPPLY_QUESTION:
        // Both questions share one handler: the message tells which record type wParam points to,
        // and lParam is the event to answer.
        answerServiceQuestion(m.message == WMUS_REFILL_QUESTION, m.wParam, reinterpret_cast<ktCEvent*>(m.lParam));
        return true;
    case WMUS_AUTOMOVE_TOGGLE:
        toggleAutoMoveWindow();
        return true;
    case WMUS_AUTOMOVE_BEGIN_ROUTE:
        beginAutoMoveRoute();
        return true;
    case WMUS_AUTOMOVE_PAUSE_ROUTE:
        pauseAutoMoveRoute();
        return true;
    case WMUS_AUTOMOVE_FINISH_ROUTE:
        // The column is the low word and the row the high one: 0x00050003 is column 3, row 5. Both
        // words come out unsigned, from 0 to 65535, so a negative column or row does not survive
        // the trip.
        finishAutoMoveRoute(m.wParam != 0, LOWORD(m.lParam), HIWORD(m.lParam));
        return true;
    case WMUS_AUTOMOVE_END_ROUTE:
        endAutoMoveRoute();
        return true;
    case WMUS_AUTOMOVE_RUN:
        runAutoMove();
        return true;
    default:
        return false;
    }
}

// ---- The refill and supply questions of the phase thread ----

void VNQCMainWindow::answerServiceQuestion(bool refill, WPARAM request, ktCEvent* event)
{
    VNQCGame* game = theGame();
    if (!game || !request) return;
    // The dialog works on a copy taken while the question still waits: a
    // game closed meanwhile has dropped the record, and a late answer is
    // ignored by the game.
    VNQCFillRequest fill;
    // One of the two is filled, as refill says; the other keeps its initial values and is not
    // read.
    VNQCSupplyRequest supply;
    // The request pointer is followed inside this callback and nowhere else. Code added after the
    // call must use the copies, since the phase thread's record may be gone by then.
    const bool alive = game->readWindowRequest(event, [&] {
        if (refill) fill = *reinterpret_cast<const VNQCFillRequest*>(request);
        else supply = *reinterpret_cast<const VNQCSupplyRequest*>(request);
    });
    if (!alive) return;
    // The two records name the troop by different fields; from here on both are a troop list and
    // an index in it.
    const int list = refill ? fill.country : supply.list;
    const int index = refill ? fill.troop : supply.index;
    // The blink is a help for the eye: a stale index or a troop off the map skips it, and the
    // question is still asked.
    if (mapWindow_ && index >= 0 && index < game->troopCount(list)) {
        const TroopRecord& t = game->troop(list, index);
        if (game->isOnMap(t.col, t.row)) mapWindow_->OnNotifyBlink(t.col, t.row);
    }
    // A set of bits, one for each choice: fuel and engineers together give SupplyFuel |
    // SupplyEngineer. Choosing nothing leaves 0, which is sent all the same, so that the waiting
    // phase thread goes on.
    int answer = 0;
    if (refill) {
        askFillTroop(this, fill);
        if (fill.addChosen) answer |= RefillReplenish;
        if (fill.restoreChosen) answer |= RefillRepair;
    } else {
        askSupplyTroop(this, supply);
        if (supply.fuel.chosen) answer |= SupplyFuel;
        if (supply.normal.chosen) answer |= SupplyNormal;
        if (supply.engineer.chosen) answer |= SupplyEngineer;
        if (supply.supply.chosen) answer |= SupplyStock;
    }
    game->answerWindowRequest(event, answer);
}

// ---- The auto-move palette and its route ----

void VNQCMainWindow::toggleAutoMoveWindow()
{
    // A route still being set is ended before its palette goes. Otherwise the phase buttons that
    // beginAutoMoveRoute() locked would stay locked with no palette left to end the route.
    if (toolWindows_.isOpen(SlotAutoMove)) {
        VNQCGame* game = theGame();
        if (game && game->isRouteSettingRunning()) endAutoMoveRoute();
        toolWindows_.dismiss(SlotAutoMove);
        return;
    }
    openToolWindow(SlotAutoMove);
}

// Used by the route setting here and by the map's order host. No count is kept on this side, so
// nested locks are not told apart: each lock and unlock is passed on as it comes.
void VNQCMainWindow::lockPhaseButtons()
{
    toolWindows_.notify(SlotToolWindow, WMUS_TOOL_DISABLE_PHASE_BUTTONS);
    toolWindows_.notify(SlotAutoMove, WMUS_AUTOMOVE_REFRESH);
}

// The counterpart of lockPhaseButtons(). The palette is refreshed as well, since its own buttons
// depend on the same state.
void VNQCMainWindow::unlockPhaseButtons()
{
    toolWindows_.notify(SlotToolWindow, WMUS_TOOL_ENABLE_PHASE_BUTTONS);
    toolWindows_.notify(SlotAutoMove, WMUS_AUTOMOVE_REFRESH);
}

// Without a command session nothing happens, and the phase buttons stay free. The session enters
// route setting before the windows are told, so that their refresh finds the new state.
void VNQCMainWindow::beginAutoMoveRoute()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* session = game ? game->commandSession() : nullptr;
    if (!session) return;
    session->beginRouteSetting();
    lockPhaseButtons();
    toolWindows_.notify(SlotAutoMove, WMUS_AUTOMOVE_REFRESH);
}

// Needs the user's action phase with no command running; otherwise the request is dropped without
// a word. The session changes first and the map hears of it by a posted message, so the map acts
// on it later.
void VNQCMainWindow::pauseAutoMoveRoute()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* session = game ? game->commandSession() : nullptr;
    if (!session || !waitsForUserActionPhase() || game->isCommandRunning()) return;
    session->pauseRouteInput();
    if (mapWindow_) PostMessageA(mapWindow_->hwnd, WMUS_NOTIFY_ROUTE_BEGIN, 0, 0);
    toolWindows_.notify(SlotAutoMove, WMUS_AUTOMOVE_REFRESH);
}

// Tells the map and the palette that a route is stored; the session is not touched here.
void VNQCMainWindow::finishAutoMoveRoute(bool flag, int col, int row)
{
    // Packs the hex as WMUS_AUTOMOVE_FINISH_ROUTE brought it, column low and row high: column 3,
    // row 5 give 0x00050003. The masks keep a negative column from spilling into the row.
    if (mapWindow_)
        PostMessageA(mapWindow_->hwnd, WMUS_NOTIFY_ROUTE_STORED, flag ? 1 : 0,
                     static_cast<LPARAM>((col & 0xFFFF) | ((row & 0xFFFF) << 16)));
    toolWindows_.notify(SlotAutoMove, WMUS_AUTOMOVE_REFRESH);
}

// Clears the session's troop group if there is a session. The map's cancel and the unlocking do
// not depend on it, so a lock is undone even when the game has gone in the meantime.
void VNQCMainWindow::endAutoMoveRoute()
{
    VNQCGame* game = theGame();
    if (VNQCCommandSession* session = game ? game->commandSession() : nullptr) session->clearTroopGroup();
    if (mapWindow_) PostMessageA(mapWindow_->hwnd, WMUS_NOTIFY_ROUTE_CANCELLED, 0, 0);
    unlockPhaseButtons();
}

// Runs the stored moves and then brings the windows up to date. The refreshes must stay behind
// runAutoMoves(), or they would show the troops as they were before.
void VNQCMainWindow::runAutoMove()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* session = game ? game->commandSession() : nullptr;
    if (!session) return;
    // Cleared ahead of the moves, as they change the game.
    game->setSavedFlag(0);
    session->runAutoMoves();
    if (infoPanel_) {
        PostMessageA(infoPanel_->hwnd, WMUS_PANEL_TROOP_AGAIN, 0, 0);
        PostMessageA(infoPanel_->hwnd, WMUS_PANEL_HEX_AGAIN, 0, 0);
    }
    static constexpr ToolWindowSlot kRefreshed[] = {SlotTroopList, SlotDestroyTroopList, SlotCountryInfo,
                                                    SlotSenkaInfo, SlotHistory, SlotConditionInfo};
    for (ToolWindowSlot slot : kRefreshed) toolWindows_.notify(slot, WMUS_INFO_REFRESH);
    toolWindows_.notify(SlotAutoMove, WMUS_AUTOMOVE_REFRESH);
}

void VNQCMainWindow::openToolWindow(ToolWindowSlot slot)
{
    toolWindows_.open(slot, this);
}

void VNQCMainWindow::openThinkWindow(bool displayFlag)
{
    (void)displayFlag;  // the progress window's own maker reads the game's flags
    toolWindows_.open(SlotThinkProgress, this);
    // Opening and closing both post this, so that the panel's strategic button can follow the
    // progress window.
    if (infoPanel_) PostMessageA(infoPanel_->hwnd, WMUS_PANEL_STRATEGIC_BUTTON, 0, 0);
}

// The window is dismissed before the event is answered, so the computer's turn does not go on
// while its old progress window still holds the slot.
void VNQCMainWindow::closeThinkWindow(ktCEvent* done)
{
    toolWindows_.dismiss(SlotThinkProgress);
    // The computer turn waits on it through the game, which ignores an
    // answer to a wait that the close of the game has already ended.
    if (done)
        if (VNQCGame* game = theGame()) game->answerWindowRequest(done, 0);
    if (infoPanel_) PostMessageA(infoPanel_->hwnd, WMUS_PANEL_STRATEGIC_BUTTON, 0, 0);
}

void VNQCMainWindow::reopenShownWindows()
{
    // Present windows are refreshed, absent ones opened again.
    struct Remembered {
        int key;
        // Handed to readShown() as the default; the tool window is the one entry that has true.
        bool fallback;
        ToolWindowSlot slot;
        UINT refresh;  // 0: nothing when present
    };
    static constexpr Remembered kRemembered[] = {
        {SettingShowTroopList, false, SlotTroopList, WMUS_TROOPLIST_SHOW_CURRENT},
        {SettingShowCountryInfo, false, SlotCountryInfo, WMUS_INFO_REDRAW},
        {SettingShowConditionInfo, false, SlotConditionInfo, WMUS_INFO_REDRAW},
        {SettingShowSenkaInfo, false, SlotSenkaInfo, WMUS_INFO_REDRAW},
        {SettingShowRuleInfo, false, SlotRuleInfo, WMUS_INFO_REFRESH},
        {SettingShowTool, true, SlotToolWindow, 0},
        {SettingShowActionHistory, false, SlotHistory, 0},
        {SettingShowWinInfo, false, SlotWinInfo, 0},
    };
    // A window whose setting is off is left as it is: it is not opened, but one already open is
    // not closed either.
    for (const Remembered& r : kRemembered) {
        if (!readShown(r.key, r.fallback)) continue;
        if (!toolWindows_.isOpen(r.slot)) {
            openToolWindow(r.slot);
        } else if (r.refresh) {
            toolWindows_.notify(r.slot, r.refresh);
        }
    }
    // Outside the table because the weapon list needs work even while its window is closed.
    refreshWeaponList(VNQCWeaponListWindow::kTypesRebuilt);
}

// An open window gets the message and does the work. With none, the game's list is built and
// sorted here, by the number and key the game holds, so that it does not stay on old data. The
// sort has to follow the build, which makes the list anew.
void VNQCMainWindow::refreshWeaponList(UINT windowMessage)
{
    if (toolWindows_.isOpen(SlotWeaponList)) {
        toolWindows_.notify(SlotWeaponList, windowMessage);
        return;
    }
    if (VNQCGame* game = theGame()) {
        game->buildWeaponList(game->weaponListNumber());
        game->sortWeaponList(game->weaponListKey(), false);
    }
}

// The same listMessage goes to the terrain list and to the weapon detail windows, so both must
// know its value. The companion is remade after the list has been told.
void VNQCMainWindow::refreshTerrainViews(UINT listMessage)
{
    toolWindows_.notify(SlotLandList, listMessage);
    toolWindows_.remakeCompanion(SlotLandList, this);
    // A new map's scenario types: the detail windows showing the old ones close.
    notifyWeaponInfoWindows(listMessage);
}

// False for a closed list as well as for a disabled one; a caller cannot tell the two apart.
bool VNQCMainWindow::isTroopListEnabled() const
{
    ktCWindow* list = toolWindows_.window(SlotTroopList);
    return list && IsWindowEnabled(list->hwnd);
}

// Records the present state for restoreTroopList() before disabling. Pair each call with one
// restore: a second call in between would record the list as disabled, and the restore would then
// leave it so.
void VNQCMainWindow::disableTroopList()
{
    ktCWindow* list = toolWindows_.window(SlotTroopList);
    if (!list) return;
    troopListRemembered_ = IsWindowEnabled(list->hwnd) ? 1 : 0;
    EnableWindow(list->hwnd, FALSE);
}

// Acts on whichever list window is open now. A list that was disabled before disableTroopList()
// stays disabled.
void VNQCMainWindow::restoreTroopList()
{
    if (ktCWindow* list = toolWindows_.window(SlotTroopList))
        EnableWindow(list->hwnd, troopListRemembered_ ? TRUE : FALSE);
}
