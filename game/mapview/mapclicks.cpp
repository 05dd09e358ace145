// The map's click dispatch: what a left click, a right click and a pause
// of the pointer do in each command state and phase, how an own unit is
// picked (with the unit chooser when the hex holds more than one), the
// continuation of a chooser or weapon-menu pick, and the common end of
// every command, where the order is handed to the command session. All of
// it runs on the user-interface thread while the phase thread waits for
// the user.
#include "game/mapview/mapwindow.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/mapview/mapunitchooser.h"
#include "game/mapview/mapview.h"
#include "game/rules/commandsession.h"
#include "game/rules/troopactions.h"
#include "game/shell/mainwindowmessages.h"

#include <algorithm>

namespace {

// The chooser opens with its top-left at the cursor moved this far left.
constexpr int kChooserCursorShift = 130;

// A slot value of 0 is an empty slot, so only the filled ones count.
int countCargo(const TroopRecord& t)
{
    int n = 0;
    for (std::uint16_t slot : t.cargoSlots) n += slot != 0;
    return n;
}

}  // namespace

// ---- Host ----

int VNQCMapCommandHost::collectActionTargets(int command, int list, int index, int col, int row, int targetCol,
                                             int targetRow, std::vector<HexPoint>& out)
{
    // The result is the size of out after the collector has run; a command without a case adds
    // nothing. A bridge takes two steps: with a negative targetCol the possible sites are
    // collected, and once a site is known, the hexes opposite the troop across it.
    VNQCGame* game = theGame();
    VNQCCommandSession* s = commandSession();
    if (!game || !s) return 0;
    switch (command) {
    case CommandRestore: VNQCActionRestore(*game, *s, list, index).collectTargetHexes(out, col, row); break;
    case CommandReinforce: VNQCActionReinforce(*game, *s, list, index).collectTargetHexes(out, col, row); break;
    case CommandCivilTransport: VNQCActionCivilTransport(*game, *s, list, index).collectTargetHexes(out, col, row); break;
    case CommandUnloadAdjacent: VNQCActionUnloadAdjacent(*game, *s, list, index).collectTargetHexes(out, col, row); break;
    case CommandBridge:
        if (targetCol < 0) VNQCActionBridge(*game, *s, list, index).collectBridgeHexes(out, col, row);
        else collectOppositeNeighbours(*game, out, targetCol, targetRow, col, row);
        break;
    default: break;
    }
    return static_cast<int>(out.size());
}

void VNQCMapWindow::setCommandHost(std::shared_ptr<VNQCMapCommandHost> host)
{
    // A null host is ignored and the present one stays, because session() and most methods here
    // use commandHost_ without testing it.
    if (host) commandHost_ = std::move(host);
}

VNQCCommandSession* VNQCMapWindow::session() const { return commandHost_->commandSession(); }

int VNQCMapWindow::askUser(const std::string& text, const char* caption, UINT type)
{
    VNQCGame* game = theGame();
    // The list's earlier state is kept so that a list already disabled by someone else stays
    // disabled after the answer. The input flag is handled the same way: it is set to 0 while the
    // question is open and then gets its old value back, which need not be 1.
    const bool listWasEnabled = commandHost_->isTroopListEnabled();
    commandHost_->enableTroopList(false);
    const uint8_t input = game ? game->exchangeInputFlag(0) : 1;
    HWND owner = parent ? parent->hwnd : hwnd;
    const int answer = commandHost_->ask(owner, text, caption, type);
    if (game) game->setInputFlag(input);
    if (listWasEnabled) commandHost_->enableTroopList(true);
    return answer;
}

void VNQCMapWindow::redrawMarks()
{
    drawMap(0);
    updateDirectDraw(0);
}

// ---- The troop command window ----

void VNQCMapWindow::openCommandWindowAt(int col, int row, bool moved, bool drop)
{
    VNQCCommandSession* s = session();
    if (!s) return;
    const POINT client = popupPositionForHex(col, row);
    POINT p = client;
    ClientToScreen(hwnd, &p);
    TroopCommandPlace place;
    place.x = p.x;
    place.y = p.y;
    place.clientX = client.x;
    place.clientY = client.y;
    place.list = s->selectedList();
    place.index = s->selectedIndex();
    place.col = col;
    place.row = row;
    place.moved = moved;
    place.drop = drop;
    // The old window is let go before the host opens the next one. With the assignment alone, the
    // old one would still be held while the new one is being opened.
    commandPopup_.reset();
    commandPopup_ = commandHost_->openTroopCommandWindow(place);
}

void VNQCMapWindow::showCommandWindowAgain()
{
    if (commandPopup_) commandPopup_->show(true);
}

void VNQCMapWindow::destroyCommandWindow()
{
    // The timer goes with the window, so that it does not fire for a window that has been
    // destroyed.
    KillTimer(hwnd, kCommandWindowTimer);
    commandPopup_.reset();
}

bool VNQCMapWindow::commandMoved() const
{
    // True when the session holds a route or the command's hex differs from the troop's own.
    // Reserve lists start beyond kMapLists and give false, as their troops have no map position to
    // compare.
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    if (!game || !s || s->selectedIndex() < 0 || s->selectedList() >= VNQCGame::kMapLists) return false;
    const TroopRecord& t = game->troop(s->selectedList(), s->selectedIndex());
    return !s->routeHexes().empty() || t.col != command_.col || t.row != command_.row;
}

// ---- Mouse input ----

void VNQCMapWindow::onMapRightClick(WPARAM keys, LPARAM lParam)
{
    // The order of the tests sets what a right click means: it first leaves deploy mode, then
    // steps back in a running command, and only with neither of them open reaches the edit popup
    // or the ordinary handling.
    if (command_.deployMode) {
        endDeployMode(false);
        return;
    }
    if (!started_ || !view_ || isWeaponMenuOpen()) return;
    if (command_.active) {
        cancelCommand();
        return;
    }
    // Shift as it was when the button went down, or held now.
    const bool shift = (keys & MK_SHIFT) || GetAsyncKeyState(VK_SHIFT) < 0;
    if (shift && commandHost_->isDeveloperMode()) {
        // The cast to int16_t keeps the sign of the coordinates: a low word of 0xFFF6 is -10 and
        // not 65526.
        openMapEditPopup(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return;
    }
    onRightButtonDown(lParam);
}

void VNQCMapWindow::onMapLeftClick(int x, int y)
{
    VNQCGame* game = theGame();
    if (!game || !view_ || !game->isRunning()) return;
    if (quickShown_) hideQuickInfo(0);
    const int current = game->progress().currentCountry;
    // Deploy mode passes this test whichever country is current. Otherwise clicks count only while
    // a player's side that is not delegated has the turn.
    if (!command_.deployMode && (current >= kCountryCount || !game->isPlayerSide(current) || game->isDelegated()))
        return;
    const HexPoint h = hexFromPoint(x, y);
    if (!game->isOnMap(h.col, h.row)) return;
    if (game->isStrategicScreenShown()) commandHost_->selectFacilityInStrategyPanel(h.col, h.row);
    // While a move's target is being chosen, the troop panel stays on its unit, since the clicked
    // hex is a destination and not a unit to look at. Deploy mode cycles the panel regardless.
    const bool moving = command_.active && (command_.mode == ModeMoveTarget || command_.mode == ModeCommandAtTarget);
    if (command_.deployMode || !moving) cycleInfoPanel(h.col, h.row);
    commandHost_->showHexInPanel(h.col, h.row);
    commandHost_->showPanelTerrainEvasion(true);
    if (command_.deployMode) {
        onDeployClick(h.col, h.row);
        return;
    }
    // In network play the panels above still follow the click, but orders are taken only when the
    // current country is the local one.
    if (game->isNetworkPlay() && current != game->localCountry()) return;
    switch (game->progress().phase) {
    case PhaseProduct:
        if (game->isWaitingForUserPhase()) onProductionClick(h.col, h.row);
        break;
    case PhaseAction: onActionClick(h.col, h.row); break;
    default: break;
    }
}

void VNQCMapWindow::cycleInfoPanel(int col, int row)
{
    VNQCGame* game = theGame();
    std::vector<HexOccupant> units;
    game->unitsAt(col, row, units);
    if (units.empty()) {
        if (!command_.active) commandHost_->showTroopInPanel(-1, 0);
        return;
    }
    int shownList = -1, shownIndex = -1;
    commandHost_->panelTroop(shownList, shownIndex);
    size_t start = 0;
    // The search begins one past the unit the panel shows, so repeated clicks walk through the
    // hex. With three units and the second shown, start is 2 and the order is 2, 0, 1; the shown
    // unit comes last, so a lone unit stays in the panel. If the panel's troop is not here, start
    // remains 0.
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].list == shownList && units[i].index == shownIndex) start = i + 1;
    const int viewer = game->progress().viewingCountry;
    const uint8_t layers = game->unitLayerMask();
    int firstSeen = -1;
    for (size_t k = 0; k < units.size(); ++k) {
        const HexOccupant& u = units[(start + k) % units.size()];
        // A viewer above 7 is no country and sees every unit; a country's view skips the units
        // hidden from it.
        if (viewer <= 7 && !game->canCountrySeeTroop(viewer, u.list, u.index)) continue;
        const UnitTypeRecord* type = game->masterData().unitType(game->troop(u.list, u.index).unitTypeId);
        const int layer = type ? type->layer() : 0;
        if (layers & (1 << layer)) {
            commandHost_->showTroopInPanel(u.list, u.index);
            return;
        }
        // The first visible unit outside the chosen layers is remembered and shown only if no unit
        // inside them is found.
        if (firstSeen < 0) firstSeen = static_cast<int>((start + k) % units.size());
    }
    if (firstSeen >= 0) commandHost_->showTroopInPanel(units[firstSeen].list, units[firstSeen].index);
    else commandHost_->showTroopInPanel(-1, 0);
}

void VNQCMapWindow::onActionClick(int col, int row)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    if (!game || !s) return;
    if (game->isStrategicScreenShown()) return;
    const int current = game->progress().currentCountry;
    const CountryRecord& country = game->country(current);
    if (country.moveLimitOn && country.movesLeft < 1) return;
    // While a route is being set and no command runs, a click only gathers own troops into the
    // group. A troop already in it is not added twice.
    if (s->isRouteSetting() && !command_.active) {
        int list = 0, index = 0;
        if (pickOwnUnitAt(col, row, true, list, index) && !s->isTroopInGroup(list, index)) {
            s->addTroopToGroup(list, index);
            redrawMarks();
        }
        return;
    }
    if (command_.active) {
        // The marks on the hex decide whether a target is allowed: whoever opened the mode has set
        // them, and a click on an unmarked hex is ignored here without ending the command.
        const uint16_t marks = game->hexFlags(col, row);
        switch (command_.mode) {
        case ModeMoveTarget:
            if (marks & kRangeMarks) onMoveTargetClick(col, row);
            return;
        case ModeCommandAtTarget:
        case ModeCommandAtDropPoint:
            // A second click on the chosen target hex, with the command window open, gives the
            // plain move. At an ordinary target the troop must be able to move there; a drop point
            // needs no such test.
            if (col == command_.col && row == command_.row &&
                (command_.mode == ModeCommandAtDropPoint ||
                 s->canMove(s->selectedList(), s->selectedIndex(), command_.col, command_.row)))
                moveWithoutCommand();
            return;
        default:
            if (marks & kTargetMarks) onTargetModeClick(col, row);
            return;
        }
    }
    if (!game->isWaitingForUserPhase()) return;
    command_.pactBorderMask = 0;
    int list = 0, index = 0;
    // False also covers the case where the chooser was opened and has already carried on with the
    // pick, so nothing more may be done here.
    if (!pickOwnUnitAt(col, row, false, list, index)) return;
    continuePick(PickUnitToCommand, list, index);
}

bool VNQCMapWindow::pickOwnUnitAt(int col, int row, bool groupMode, int& list, int& index)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    if (!game || !s) return false;
    const int current = game->progress().currentCountry;
    std::vector<ChooserEntry> first, second;
    int count = 0;
    auto ownTroop = [&](int l) { return l == current; };
    auto addCargo = [&](int l, int i) {
        // Cargo raises the count without adding an entry, so a lone carrier still opens the
        // chooser. An own carrier with two filled slots counts 3 but gives one entry. Cargo of
        // allied troops is not counted.
        if (ownTroop(l)) count += countCargo(game->troop(l, i));
    };
    if (const FacilityRecord* f = game->facilityAt(col, row);
        f && f->hasOwner() && (f->ownerCountry() == current || game->isAllied(f->ownerCountry(), current))) {
        std::vector<HexOccupant> stationed;
        game->facilityOccupants(col, row, stationed);
        for (const HexOccupant& o : stationed) {
            if (groupMode && !ownTroop(o.list)) continue;
            second.push_back(makeChooserEntry(o.list, o.index));
            ++count;
            addCargo(o.list, o.index);
        }
    }
    // The occupancy stores the facility's number plus one: 0 means none and becomes -1 here, while
    // 1 means facility 0.
    const int facility = game->hexOccupancy(col, row).facilityIndex - 1;
    if (!groupMode && facility >= 0) {
        const FacilityRecord& f = game->facility(facility);
        // A facility is offered only to its owner, in state 0, with a missile type set and
        // missiles left. It never joins a group.
        if (f.hasOwner() && f.ownerCountry() == current && f.state == 0 && f.missileTypeRef() > 0 && f.missilesLeft > 0) {
            first.push_back(makeChooserEntry(ChooserFacility, facility));
            ++count;
        }
    }
    const int viewer = game->progress().viewingCountry;
    // Without the stacking rule only layer 0 is looked at.
    const int layers = game->rule(RuleStacking) ? kAltitudeLayers : 1;
    for (int layer = 0; layer < layers; ++layer) {
        HexOccupant slots[2];
        const bool has[2] = {game->unitAt(col, row, layer, slots[0]), game->secondUnitAt(col, row, layer, slots[1])};
        for (int k = 0; k < 2; ++k) {
            if (!has[k]) continue;
            const HexOccupant& u = slots[k];
            // Both lookups may answer with the same unit, which must be listed and counted once.
            if (k == 1 && has[0] && u.list == slots[0].list && u.index == slots[0].index) continue;
            const bool friendly = u.country == current || game->isAllied(u.country, current);
            const bool seen = viewer > 7 || game->canCountrySeeTroop(viewer, u.list, u.index);
            if (!friendly && !seen) continue;
            if (groupMode && !ownTroop(u.list)) continue;
            first.push_back(makeChooserEntry(u.list, u.index));
            ++count;
            addCargo(u.list, u.index);
        }
    }
    if (count == 0) return false;
    if (count == 1) {
        // A count of 1 means exactly one entry in one of the two lists, so it can be taken without
        // asking. A facility is accepted at once; a troop must be own and able to act or to change
        // carriers, otherwise it is only shown in the panel.
        const ChooserEntry only = first.empty() ? second.front() : first.front();
        list = chooserLow(only);
        index = chooserHigh(only);
        if (list == ChooserFacility) return true;
        if (ownTroop(list) && (game->canTroopAct(list, index, false) || s->canTransferToOtherCarrier(list, index)))
            return true;
        commandHost_->showTroopInPanel(list, index);
        return false;
    }
    game->clearPositionList();
    command_.pickPurpose = groupMode ? PickGroupMember : PickUnitToCommand;
    ChooserEntry picked = 0;
    // The chooser's pick is handled here and the function still returns false; returning true
    // would make the caller handle a pick a second time.
    if (runUnitChooser(groupMode ? 1 : 0, first, second, picked))
        continuePick(command_.pickPurpose, chooserLow(picked), chooserHigh(picked));
    return false;
}

void VNQCMapWindow::openMoveTargetCommand(VNQCGame& game)
{
    command_.active = 1;
    command_.dropPointChosen = 0;
    command_.consents.clear();
    game.setCommandRunning(true);
    command_.mode = ModeMoveTarget;
    // The column and row of -1 stand for no target chosen yet.
    command_.col = command_.row = -1;
}

void VNQCMapWindow::startMoveOrder(int list, int index)
{
    // Neither pointer is tested here: continuePick has checked both before it calls. The marks are
    // redrawn last, after the session has begun the move and the selection is set.
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    openMoveTargetCommand(*game);
    commandHost_->lockPhaseButtons();
    s->beginMoveCommand(list, index, false);
    setSelectedTroop(list, index);
    redrawMarks();
}

void VNQCMapWindow::continuePick(int purpose, int list, int index)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    if (!game || !s) return;
    const int current = game->progress().currentCountry;
    switch (purpose) {
    case PickUnitToCommand:
        if (list == ChooserFacility) {
            if (beginFacilityFire(index)) {
                // The command counts as running only if the facility's fire could begin; otherwise
                // the state stays as it was.
                command_.active = 1;
                game->setCommandRunning(true);
            }
        } else if (list == current && index >= 0 && index < game->troopCount(list) &&
                   (game->canTroopAct(list, index, false) || s->canTransferToOtherCarrier(list, index))) {
            // The unit is checked again because the chooser also lists allied units and own ones
            // that cannot act. Such a pick only fills the panel.
            startMoveOrder(list, index);
        } else if (list >= 0 && list < VNQCGame::kMapLists) {
            commandHost_->showTroopInPanel(list, index);
        }
        break;
    case PickGroupMember:
        s->addTroopToGroup(list, index);
        redrawMarks();
        break;
    case PickCarrier: executeCommand(CommandLoad, list, index); break;
    case PickAttackTarget:
        if (command_.mode == ModeFireTarget || command_.mode == ModeFacilityFireTarget) {
            // A hex pick carries its two coordinates in the bytes of index, the low byte first:
            // 0x0C05 gives 5 and 12. A troop picked in a fire mode is ignored.
            if (list == ChooserHex) confirmFire(index & 0xFF, (index >> 8) & 0xFF);
        } else {
            confirmAttack(list, index);
        }
        break;
    case PickAutoMoveTarget:
        // The first parameter tells the receiver how to read the packed entry: 0 for a hex, 1 for
        // a unit.
        commandHost_->postToMain(WMUS_AUTOMOVE_FINISH_ROUTE, list == ChooserHex ? 0 : 1,
                                 static_cast<LPARAM>(makeChooserEntry(list, index)));
        break;
    case PickArmamentSupplier: changeArmsFrom(list, index); break;
    case PickSelfDestructTarget: chooseSelfDestructWeapon(list, index); break;
    case PickFireWeapon: beginFireWithWeapon(index); break;
    case PickDestroyWeapon: beginDestroyWithWeapon(index); break;
    case PickSelfDestructWeapon:
        // The target's list and index travel packed in the first argument, the weapon in the
        // second; executeCommand takes the list out again for the treaty question.
        executeCommand(CommandSelfDestruct, static_cast<int>(makeChooserEntry(command_.selfDestructList,
                                                                               command_.selfDestructIndex)),
                       index);
        break;
    default: break;
    }
}

// ---- The end of a command ----

void VNQCMapWindow::endCommandState()
{
    // Resets only the window's side and the game's running flag. The session's command is ended by
    // the callers, and consents not applied before this point are lost.
    VNQCGame* game = theGame();
    command_.active = 0;
    command_.mode = ModeNone;
    command_.dropPointChosen = 0;
    command_.consents.clear();
    if (game) game->setCommandRunning(false);
    setSelectedTroop(-1, 0);
}

void VNQCMapWindow::executeCommand(int command, int a, int b)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    if (!game || !s) return;
    // The treaty question comes before active is cleared, because cancelCommand does nothing once
    // active is 0 and a refusal could then not step back.
    if (command == CommandSelfDestruct && !confirmSelfDestructTreaty(chooserLow(static_cast<ChooserEntry>(a)))) {
        cancelCommand();
        return;
    }
    command_.active = 0;
    destroyCommandWindow();
    const int list = s->selectedList();
    const int index = s->selectedIndex();
    if (index < 0 || index >= game->troopCount(list)) {
        endCommandState();
        return;
    }
    TroopRecord& t = game->troop(list, index);
    // A new order replaces the route stored for automatic movement.
    if (t.autoMove == 1) t.clearRoute();
    // Taken before the switch, since the orders given there may change the troop's position and
    // the route this is worked out from.
    const bool moved = commandMoved();
    // The treaties the user agreed to break end now that the order is given.
    applyConsents();
    switch (command) {
    case CommandFire:
    // These two can be given with or without a move. After a move the order goes through the
    // chosen hex; otherwise it gets an empty route and the troop's own position.
    case CommandChangeArms:
        if (moved) s->moveSelectedTroop(command_.col, command_.row, command, a, b, false);
        else s->moveTroop({}, t.col, t.row, command, a, b, true);
        break;
    // These are always carried out where the troop stands, even if a target hex had been chosen.
    case CommandTransform:
    case CommandSupply:
    case CommandDisband: s->moveTroop({}, t.col, t.row, command, a, b, true); break;
    default: s->moveSelectedTroop(command_.col, command_.row, command, a, b, command_.dropPointChosen != 0); break;
    }
    // The state is cleared only after the order is handed over, because the switch still reads the
    // target hex and dropPointChosen.
    s->endTroopCommand(command);
    endCommandState();
    commandHost_->unlockPhaseButtons();
    redrawMarks();
}

void VNQCMapWindow::moveWithoutCommand()
{
    VNQCGame* game = theGame();
    if (!game || !game->isRunning() || !command_.active) return;
    executeCommand(CommandPlainMove, 0, 0);
}

void VNQCMapWindow::cancelCommand()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    if (!game || !s || !command_.active) return;
    const int list = s->selectedList();
    const int index = s->selectedIndex();
    const bool autoMove = list < VNQCGame::kMapLists && index >= 0 && index < game->troopCount(list) &&
                          game->troop(list, index).autoMove == 1;
    // A step back withdraws the consents given for the order's target.
    command_.consents.clear();
    switch (command_.mode) {
    case ModeCommandAtDropPoint:
        destroyCommandWindow();
        // The route returns to the troop and the command hex to the one saved in savedCol and
        // savedRow, so the drop point can be chosen afresh.
        s->resetRouteToTroop();
        command_.col = command_.savedCol;
        command_.row = command_.savedRow;
        command_.dropPointChosen = 0;
        beginDropPointChoice();
        break;
    case ModeMoveTarget:
    case ModeCommandAtTarget:
        stepBackFromMoveTarget(autoMove);
        break;
    case ModeBridgeFarEnd:
        // Only the mark of the chosen bridge site goes, and the choice of the site begins again.
        game->clearHexFlagsEverywhere(HexMarkCommandHex);
        beginBridgeSiteChoice();
        break;
    case ModeFacilityFireTarget:
        command_.active = 0;
        game->setCommandRunning(false);
        // A facility has no move to step back to, so the whole command ends, through endCommand
        // and not endTroopCommand.
        s->endCommand();
        endCommandState();
        redrawMarks();
        break;
    case ModeAttackTarget:
    case ModeMergePartner:
    case ModeSplitHex:
    case ModeFireTarget:
    case ModeDestroyTarget:
    case ModeBridgeSite:
    case ModeSupplier:
    case ModeRestoreTarget:
    case ModeReinforceTarget:
    case ModeCivilTransportTarget:
    case ModeUnloadTarget:
    case ModeDropPoint:
    case ModeArmamentSupplier:
    case ModeLandMineHex:
    case ModeNavalMineHex:
    case ModeSelfDestructTarget:
        stepBackFromCommandTarget();
        break;
    default: break;
    }
}

// A step back from the move's target: its last waypoint goes, or the full
// range shows again, or the command ends.
void VNQCMapWindow::stepBackFromMoveTarget(bool autoMove)
{
    VNQCCommandSession* s = session();
    destroyCommandWindow();
    if (!s->routeHexes().empty()) {
        // Tested before the removal: with one waypoint left the new route is about to vanish, and
        // a troop on automatic movement then shows its stored route again.
        if (s->waypoints().size() == 1 && autoMove) s->markStoredRoute();
        s->removeLastRouteWaypoint(command_.col, command_.row);
        command_.mode = ModeMoveTarget;
    } else if (command_.mode == ModeCommandAtTarget) {
        command_.mode = ModeMoveTarget;
        if (autoMove) s->markStoredRoute();
        s->showFullMoveRange();
    } else {
        s->endTroopCommand(0);
        endCommandState();
        // During route setting the main window is told that the route has ended, in place of
        // unlocking the phase buttons.
        if (s->isRouteSetting()) commandHost_->postToMain(WMUS_AUTOMOVE_END_ROUTE, 0, 0);
        else commandHost_->unlockPhaseButtons();
    }
    redrawMarks();
}

// A step back from a command's target: to the command window at the drop
// point, or to the move's target.
void VNQCMapWindow::stepBackFromCommandTarget()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    if (command_.dropPointChosen) {
        game->clearHexFlagsEverywhere(kTargetMarks);
        // The marks may have stood anywhere on the map, so every hex is made dirty; otherwise old
        // marks could remain on screen.
        if (VNQCHexBitSet* dirty = game->dirtyHexes()) dirty->fill();
        redrawMarks();
        openCommandWindowAt(command_.col, command_.row, true, true);
        command_.mode = ModeCommandAtDropPoint;
        return;
    }
    game->clearHexFlagsEverywhere(kTargetAndLegMarks);
    destroyCommandWindow();
    s->removeLastRouteWaypoint(command_.col, command_.row);
    command_.mode = ModeMoveTarget;
    // The range is counted from what the remaining route already costs. With waypoints of total
    // cost 3 and 5 left, it starts at 5; with none it starts at 0.
    s->showMoveRange(s->waypoints().empty() ? 0 : s->waypoints().back().totalCost);
    redrawMarks();
}

void VNQCMapWindow::getViewArea(POINT& origin, SIZE& size) const
{
    // Without a view the origin is hex (0, 0).
    origin = POINT{view_ ? view_->originCol : 0, view_ ? view_->originRow : 0};
    size = getVisibleCounts();
}

// ---- Quick info ----

void VNQCMapWindow::trackQuickInfoHover(int x, int y)
{
    VNQCGame* game = theGame();
    if (!game || !view_ || !game->isRunning() || game->isCurrentCountryNotLocal()) return;
    const HexPoint h = hexFromPoint(x, y);
    // Movement within one hex changes nothing; without this test each mouse message would restart
    // the timer and the info would wait for a pointer at rest.
    if (h.col == hoverCol_ && h.row == hoverRow_) return;
    if (hoverTimerArmed_) {
        KillTimer(hwnd, kQuickInfoTimer);
        hoverTimerArmed_ = 0;
    }
    hoverCol_ = h.col;
    hoverRow_ = h.row;
    if (!game->isOnMap(h.col, h.row) || !isQuickInfoAvailable(h.col, h.row)) {
        if (quickShown_) hideQuickInfo(0);
        return;
    }
    if (quickShown_) hideQuickInfo(0);
    // The window is placed now, and the timer is armed only if a place was found.
    if (!placeQuickInfo(h.col, h.row)) return;
    const int tenths = game->options().value(OptShowTimeQuickInfo);
    // The option's value times 10 is the delay in milliseconds: 50 gives 500 ms, and 0 or less is
    // raised to 1 and gives 10 ms.
    SetTimer(hwnd, kQuickInfoTimer, static_cast<UINT>(std::max(1, tenths) * 10), nullptr);
    hoverTimerArmed_ = 1;
}

// ---- The unit chooser ----

bool VNQCMapWindow::runUnitChooser(int kind, const std::vector<ChooserEntry>& first,
                                   const std::vector<ChooserEntry>& second, ChooserEntry& picked)
{
    VNQCGame* game = theGame();
    POINT cursor{};
    GetCursorPos(&cursor);
    const uint8_t input = game ? game->exchangeInputFlag(0) : 1;
    VNQCUnitChooserPopup chooser(this, session(), kind, cursor.x - kChooserCursorShift, cursor.y, first, second);
    // This copy keeps the host alive through the modal loop, so the same one hears the end as
    // heard the beginning, even if setCommandHost puts another in place meanwhile.
    std::shared_ptr<VNQCMapCommandHost> host = commandHost_;
    if (host) host->modalLoopBegins();
    const bool ok = chooser.run();
    if (host) host->modalLoopEnds();
    if (game) game->setInputFlag(input);
    // Written whether or not a choice was made; the caller may use it only when the result is
    // true.
    picked = chooser.picked();
    return ok;
}
