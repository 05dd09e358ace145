// The tool window's requests to the main window: its window buttons, the
// map overlays, the hex width and the next troop or facility. The tool
// window flips its own latch for an overlay before it asks, so the answers
// here send no flip back; a window toggle reports the slot's state, which
// the latch takes whatever it was.
#include "game/data/game.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"

bool VNQCMainWindow::onToolRequest(const WindowMessage& m)
{
    if (toggleWindowOfToolRequest(m.message)) return true;
    VNQCGame* game = theGame();
    switch (m.message) {
    case WMUS_TOOLREQ_HEX_WIDTH:
        // Any process may post this: only the three widths the map knows.
        if (m.wParam == 16 || m.wParam == 32 || m.wParam == 48) setHexWidth(static_cast<int>(m.wParam));
        return true;
    case WMUS_TOOLREQ_HEX_FRAME:
        flipMapOverlay(MapOverlay::HexFrame, false);
        return true;
    case WMUS_TOOLREQ_BORDER:
        flipMapOverlay(MapOverlay::Border, false);
        return true;
    case WMUS_TOOLREQ_SUPPLY_LINE:
        flipMapOverlay(MapOverlay::SupplyLine, false);
        return true;
    case WMUS_TOOLREQ_VISUAL_MAP:
        toggleVisualMap();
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
