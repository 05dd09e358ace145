// The tool window's requests to the main window: its window buttons, the
// map overlays, the hex width and the next troop or facility. The tool
// window flips its own latch for an overlay before it asks, so the answers
// here send no flip back; a window toggle reports the slot's state, which
// the latch takes whatever it was.
#include "game/data/game.h"
#include "game/infowin/toolwindow.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"

namespace {

struct WindowRequest {
    UINT request;
    ToolWindowSlot slot;
    UINT toolNotice;
};

constexpr WindowRequest kWindowRequests[] = {
    {WMUS_TOOLREQ_TROOP_LIST, SlotTroopList, WMUS_TOOL_TROOP_LIST_OPEN},
    {WMUS_TOOLREQ_COUNTRY_INFO, SlotCountryInfo, WMUS_TOOL_COUNTRY_INFO_OPEN},
    {WMUS_TOOLREQ_CONDITION_INFO, SlotConditionInfo, WMUS_TOOL_CONDITION_INFO_OPEN},
    {WMUS_TOOLREQ_RULE_INFO, SlotRuleInfo, WMUS_TOOL_RULE_INFO_OPEN},
    {WMUS_TOOLREQ_WEAPON_LIST, SlotWeaponList, WMUS_TOOL_WEAPON_LIST_OPEN},
    {WMUS_TOOLREQ_LAND_LIST, SlotLandList, WMUS_TOOL_LAND_LIST_OPEN},
};

}  // namespace

bool VNQCMainWindow::onToolRequest(const WindowMessage& m)
{
    for (const WindowRequest& w : kWindowRequests) {
        if (m.message != w.request) continue;
        toggleToolWindow(w.slot, w.toolNotice);
        return true;
    }
    VNQCGame* game = theGame();
    switch (m.message) {
    case WMUS_TOOLREQ_HEX_WIDTH:
        // Any process may post this: only the three widths the map knows.
        if (m.wParam == 16 || m.wParam == 32 || m.wParam == 48) setHexWidth(static_cast<int>(m.wParam));
        return true;
    case WMUS_TOOLREQ_HEX_FRAME:
    case WMUS_TOOLREQ_BORDER:
    case WMUS_TOOLREQ_SUPPLY_LINE:
        if (game) {
            uint8_t& flag = m.message == WMUS_TOOLREQ_HEX_FRAME ? game->hexFrameFlag()
                            : m.message == WMUS_TOOLREQ_BORDER  ? game->borderFlag()
                                                                : game->supplyLineFlag();
            flag ^= 1;
            repaintMap();
        }
        return true;
    case WMUS_TOOLREQ_LABELS:
        // Terrain and victory labels go together: both on when both were
        // off, else both off.
        if (game) {
            const bool anyOn = game->options().flag(OptMapOnLabel) || game->options().flag(OptMapOnWinLabel);
            game->options().set(OptMapOnLabel, anyOn ? 0 : 1);
            game->options().set(OptMapOnWinLabel, anyOn ? 0 : 1);
            redrawWholeMap();
        }
        return true;
    case WMUS_TOOLREQ_NEXT_TROOP:
    case WMUS_TOOLREQ_NEXT_FACILITY:
        // As the menu commands: only while the user's phase waits on the
        // battlefield with no command running.
        if (game && game->isRunning() && game->isWaitingForUserPhase() && !game->isBusy() &&
            !game->isStrategicScreenShown()) {
            if (m.message == WMUS_TOOLREQ_NEXT_TROOP) {
                selectNextTroop();
            } else {
                selectNextFacility();
            }
        }
        return true;
    default:
        return false;
    }
}
