// The running program's troop command session and the information windows
// of the main window's slots: the session the map orders and the command
// windows use, with the real notices and questions of its commands, and
// the makers of the tool window and the auto-move palette.
#pragma once

#include "game/rules/commandhooks.h"

#include <memory>

class VNQCCommandSession;
class VNQCGame;
class VNQCWindowServices;

// The notices and questions of the commands on the real windows.
class VNQCShellCommandWindows : public VNQCCommandWindows {
public:
    void showTroopInPanel(int list, int index) override;
    void showPanelTerrainEvasion(bool on) override;
    void notifyAutoMoveSelection() override;
    void showEventNotice(CommandNotice kind, int a, int b) override;
    // "%s との国境を越えます。..." on the main window, Yes or No.
    bool confirmPactBorder(int country) override;
    void bringMainWindowToFront() override;
};

// Makes the game's command session (once) talking to windows, gives it the
// real command windows and hands it to the game. The session lives until
// the program ends.
VNQCCommandSession& installCommandSession(VNQCGame& game, VNQCWindowServices& windows);

// The makers of the main window's tool window and auto-move palette.
void installPaletteMakers();
