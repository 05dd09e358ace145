// The troop command window's choices (WMUS_NOTIFY_UNITCOMMAND): which commands run at
// once, which ask first and which enter a target mode with marked hexes,
// with the carrier, supplier and armament choices. A command that finds
// nothing to act on says so and brings the command window back.
#include "game/mapview/mapwindow.h"

#include "game/data/cargomarks.h"
#include "game/data/game.h"
#include "game/rules/commandsession.h"

#include <algorithm>

namespace {

// Text number of the caption row that heads the carrier chooser. It fills the place in the entry
// where other rows carry a troop index.
constexpr int kChooserCaptionCarrier = 0;

}  // namespace

// Dispatches one button of the command window. Commands that need no further choice go straight to
// executeCommand. The others only store command_.mode, mark the possible hexes and return, so the
// command is still pending when this method ends.
void VNQCMapWindow::onUnitCommand(int command)
{
    // The window is hidden before the checks below, so it closes even when the command is then
    // ignored.
    if (commandPopup_) commandPopup_->show(false);
    VNQCGame* game = theGame();
    // The begin and confirm methods use the game and the session without testing them for null.
    // They rely on this guard.
    if (!game || !game->isRunning() || !command_.active || !session()) return;
    switch (command) {
    case CommandAttack: beginAttackMode(); break;
    case CommandFire: beginFireCommand(); break;
    case CommandOccupy: confirmOccupy(); break;
    case CommandDestroy: beginDestroyCommand(); break;
    case CommandJam: confirmJamming(); break;
    case CommandRestore:
    case CommandReinforce: beginRestoreOrReinforce(command); break;
    case CommandMerge:
    case CommandSplit: {
        VNQCCommandSession* s = session();
        std::vector<HexPoint> hexes;
        if (command == CommandMerge)
            s->collectMergePartners(hexes, s->selectedList(), s->selectedIndex(), command_.col, command_.row);
        else
            s->collectSplitHexes(hexes, s->selectedList(), s->selectedIndex(), command_.col, command_.row);
        command_.mode = command == CommandMerge ? ModeMergePartner : ModeSplitHex;
        markTargetsOf(hexes, HexMarkOwnTarget);
        redrawMarks();
        break;
    }
    // These five need no target, so both arguments are 0.
    case CommandTransform:
    case CommandStore:
    case CommandPillbox:
    case CommandRoad:
    case CommandTemporaryBase: executeCommand(command, 0, 0); break;
    case CommandLoad: beginLoadCommand(); break;
    case CommandAirborne: beginDropPointChoice(); break;
    case CommandChangeArms: beginArmamentChange(); break;
    case CommandBridge: beginBridgeSiteChoice(); break;
    case CommandSupply: beginSupplyCommand(); break;
    case CommandDisband: confirmDisband(); break;
    case CommandCivilTransport:
    case CommandUnloadAdjacent: {
        VNQCCommandSession* s = session();
        std::vector<HexPoint> hexes;
        commandHost_->collectActionTargets(command, s->selectedList(), s->selectedIndex(), command_.col, command_.row,
                                           -1, -1, hexes);
        command_.mode = command == CommandCivilTransport ? ModeCivilTransportTarget : ModeUnloadTarget;
        markTargetsOf(hexes, HexMarkHostileTarget);
        redrawMarks();
        break;
    }
    case CommandSelfDestruct: beginSelfDestruct(); break;
    case CommandClearMines:
    case CommandSweepMines: beginMineCommand(command); break;
    case CommandCancel: cancelCommand(); break;
    default: break;
    }
}

// Restore and reinforce share one flow: the command number tells collectActionTargets what to look
// for, and the same number picks the message and the mode.
void VNQCMapWindow::beginRestoreOrReinforce(int command)
{
    VNQCCommandSession* s = session();
    std::vector<HexPoint> hexes;
    commandHost_->collectActionTargets(command, s->selectedList(), s->selectedIndex(), command_.col, command_.row, -1,
                                       -1, hexes);
    if (hexes.empty()) {
        // Nothing to act on: the user is told, and the command window comes
        // back instead of staying hidden until a right click.
        askUser(command == CommandRestore ? "修復できる目標がありません。" : "補強できる目標がありません。", "報告", MB_OK);
        showCommandWindowAgain();
        return;
    }
    // With the troop's own hex as the only target there is nothing to choose, so the command runs
    // at once. For a command hex of (5,7), a single target (5,7) executes, while a single target
    // (6,7) is marked and waits for a click.
    if (hexes.size() == 1 && hexes[0] == HexPoint{command_.col, command_.row}) {
        executeCommand(command, command_.col, command_.row);
        return;
    }
    command_.mode = command == CommandRestore ? ModeRestoreTarget : ModeReinforceTarget;
    markTargetsOf(hexes, HexMarkOwnTarget);
    redrawMarks();
}

// The sites are marked for a choice even when there is just one; unlike restoring, no case here
// builds at once.
void VNQCMapWindow::beginBridgeSiteChoice()
{
    VNQCCommandSession* s = session();
    std::vector<HexPoint> hexes;
    commandHost_->collectActionTargets(CommandBridge, s->selectedList(), s->selectedIndex(), command_.col, command_.row,
                                       -1, -1, hexes);
    command_.mode = ModeBridgeSite;
    markTargetsOf(hexes, HexMarkCommandHex);
    redrawMarks();
}

// Finds the carrier for the selected troop. One candidate is used directly; otherwise a modal
// chooser lists the units on the hex in its first list and those stationed in the facility in its
// second.
void VNQCMapWindow::beginLoadCommand()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int list = s->selectedList();
    const int index = s->selectedIndex();
    game->clearPositionList();
    std::vector<TroopRef> carriers;
    s->collectLoadCarriersAt(carriers, list, index, command_.col, command_.row, true);
    // Only exactly one carrier skips the chooser. Both none and several fall through to it.
    if (carriers.size() == 1) {
        executeCommand(CommandLoad, troopRefList(carriers[0]), troopRefIndex(carriers[0]));
        return;
    }
    std::vector<ChooserEntry> first{makeChooserEntry(ChooserCaption, kChooserCaptionCarrier)};
    std::vector<ChooserEntry> second;
    std::vector<HexOccupant> units;
    game->unitsAt(command_.col, command_.row, units);
    // Units on the hex must come from the troop's own list, so comparing the index is enough to
    // leave out the troop itself.
    for (const HexOccupant& u : units)
        if (u.list == list && u.index != index && game->canLoadAnywhere(list, index, u.list, u.index, list, index))
            first.push_back(makeChooserEntry(u.list, u.index));
    std::vector<HexOccupant> stationed;
    game->facilityOccupants(command_.col, command_.row, stationed);
    // Occupants may come from another list, where the same index means a different troop. The
    // troop itself is therefore excluded only when list and index both match.
    for (const HexOccupant& u : stationed)
        if (!(u.list == list && u.index == index) && game->canLoadAnywhere(list, index, u.list, u.index, list, index))
            second.push_back(makeChooserEntry(u.list, u.index));
    command_.pickPurpose = PickCarrier;
    ChooserEntry picked = 0;
    // Kind 2 is ChooserCarrier. The call returns after the chooser has closed, and picked is read
    // only when it reports a pick.
    if (runUnitChooser(2, first, second, picked)) {
        continuePick(PickCarrier, chooserLow(picked), chooserHigh(picked));
        return;
    }
    // Reached only when the chooser closed without a pick. This path starts a 200 ms timer where
    // the other refusals call showCommandWindowAgain directly.
    SetTimer(hwnd, kCommandWindowTimer, 200, nullptr);
}

// Asks for a supplier only when at least two neighbouring hexes offer one; otherwise supply runs
// at once.
void VNQCMapWindow::beginSupplyCommand()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int list = s->selectedList();
    const int index = s->selectedIndex();
    const TroopRecord& t = game->troop(list, index);
    std::vector<HexPoint> suppliers;
    // A troop that is carried, is in a facility or can resupply from the facility here skips the
    // neighbour search. Its supplier list stays empty and the command executes below.
    if (!(t.flags & (TroopCarried | TroopInFacility)) &&
        !s->canFacilityResupply(list, index, command_.col, command_.row)) {
        for (int d = 0; d < 6; ++d) {
            // stepInDirection changes c and r in place, so each direction must start from fresh
            // copies of the command hex.
            int c = command_.col, r = command_.row;
            VNQCGame::stepInDirection(c, r, d);
            if (!game->isOnMap(c, r)) continue;
            if (s->hasSupplyUnitAt(listCountry(list), index, c, r, command_.col, command_.row)) suppliers.push_back({c, r});
        }
    }
    // None and one are treated alike: the command gets 0, 0 and not the hex that was found.
    if (suppliers.size() >= 2) {
        command_.mode = ModeSupplier;
        markTargetsOf(suppliers, HexMarkCommandHex);
        redrawMarks();
        return;
    }
    executeCommand(CommandSupply, 0, 0);
}

// The armament dialog opens directly only when one hex holds one source. A single hex with several
// sources is marked like several hexes, and no hex at all ends with a message.
void VNQCMapWindow::beginArmamentChange()
{
    VNQCCommandSession* s = session();
    const int list = s->selectedList();
    const int index = s->selectedIndex();
    std::vector<HexPoint> hexes;
    s->collectSupplyHexes(hexes, list, index, command_.col, command_.row);
    if (hexes.size() == 1) {
        std::vector<HexOccupant> sources;
        // True when the supplier stands on another hex than the troop.
        const bool remote = !(hexes[0] == HexPoint{command_.col, command_.row});
        s->collectSupplySources(sources, list, index, hexes[0].col, hexes[0].row, command_.col, command_.row, remote);
        if (sources.size() == 1) {
            changeArmsFrom(sources[0].list, sources[0].index);
            return;
        }
    }
    if (hexes.empty()) {
        askUser("武装を交換できる補給元がありません。", "報告", MB_OK);
        showCommandWindowAgain();
        return;
    }
    command_.mode = ModeArmamentSupplier;
    markTargetsOf(hexes, HexMarkCommandHex);
    redrawMarks();
}

// list and index name the supplier; the troop that changes its arms is the session's selected one.
void VNQCMapWindow::changeArmsFrom(int list, int index)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int troopList = s->selectedList();
    const int troop = s->selectedIndex();
    int pack = 0;
    // The troop list is disabled and the input flag set to 0 while the dialog runs. Both are put
    // back before the result is looked at, so every way out below leaves them restored.
    commandHost_->enableTroopList(false);
    const uint8_t input = game->exchangeInputFlag(0);
    const bool chosen = commandHost_->runArmChangeDialog(troopList, troop, pack);
    game->setInputFlag(input);
    commandHost_->enableTroopList(true);
    // The game may have stopped while the dialog was open, so it is asked again. Choosing the pack
    // already carried counts as no change.
    if (chosen && game->isRunning() && pack != game->troop(troopList, troop).pack) {
        const int cost = game->packSupplyCost(listCountry(troopList), troop, pack);
        const uint32_t funds = game->country(listCountry(troopList)).funds;
        // Funds matter only for suppliers in list kMapLists - 1 or above. The cost <= 0 test must
        // come before the cast: a cost of -5 would become 4294967291 and always look too dear.
        if (list < VNQCGame::kMapLists - 1 || (cost <= 0 || funds >= static_cast<uint32_t>(cost))) {
            // The command takes two numbers, so the supplier's list and index are packed into the
            // second.
            executeCommand(CommandChangeArms, pack, static_cast<int>(makeChooserEntry(list, index)));
            return;
        }
        askUser("軍資金が不足しています。", "警告", MB_OK);
    }
    // Refused or cancelled: the target marks are cleared on the whole map before the command
    // window returns. After the end of a game neither is done.
    if (!game->isRunning()) return;
    game->clearHexFlagsEverywhere(kTargetMarks);
    redrawMarks();
    showCommandWindowAgain();
}

void VNQCMapWindow::confirmDisband()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int list = s->selectedList();
    const int index = s->selectedIndex();
    const TroopRecord& t = game->troop(list, index);
    const char* question = disbandQuestion(*game, t, list);
    // Any answer other than Yes keeps the troop and brings the command window back.
    if (askUser(question, "解散確認", MB_YESNO) == IDYES) executeCommand(CommandDisband, 0, 0);
    else showCommandWindowAgain();
}

// Clearing land mines and sweeping naval mines differ only in the collector and the mode.
void VNQCMapWindow::beginMineCommand(int command)
{
    VNQCCommandSession* s = session();
    const int country = listCountry(s->selectedList());
    std::vector<HexPoint> hexes;
    if (command == CommandClearMines) s->collectLandMineHexes(hexes, country, command_.col, command_.row, false);
    else s->collectNavalMineHexes(hexes, country, command_.col, command_.row, false);
    if (hexes.size() == 1 && hexes[0] == HexPoint{command_.col, command_.row}) {
        // Here both coordinates travel packed in the first argument, whereas restoring passes
        // column and row separately.
        executeCommand(command, packHex(command_.col, command_.row), 0);
        return;
    }
    command_.mode = command == CommandClearMines ? ModeLandMineHex : ModeNavalMineHex;
    markTargetsOf(hexes, HexMarkCommandHex);
    redrawMarks();
}
