// The running program's troop command session and the information windows
// of the main window's slots: the real notices and questions of the troop
// commands (the game's window services give them to every command session
// from the first turn on), and the makers of the tool window and the
// auto-move palette.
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
    // The battle confirmation of an interception, a delegated attack or a
    // counter-attack, modal on the thread that fights the battle.
    int confirmBattle(BattlePair& pair, BattleConfirmMode mode, bool& showBattle) override;
    void bringMainWindowToFront() override;
    void chooseSupply(VNQCSupplyRequest& request) override;
};

// The makers of the main window's tool window and auto-move palette.
void installPaletteMakers();
// The makers of every tool-window slot of the program: the list of them
// does not compile without one, and an empty one stops the start
// (VNQCToolWindowSlots::requireEveryMaker).
void installToolWindowMakers();
// The new game's set-up steps, checked complete (requireSetupSteps).
void installSetupSteps();
