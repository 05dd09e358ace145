// The command session's begins and ends, the route planning aids and the
// missile launches.
#include "game/rules/commandsession.h"

#include "game/rules/commandrules.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/windowservices.h"

#include <algorithm>
#include <cstring>

// ---- The bases of the hooks ----

int VNQCBattleHook::chooseWeapon(VNQCGame& game, int list, int index, int col, int row, int targetList,
                                 int targetIndex, int requiredFlags)
{
    const TroopRecord& t = game.troop(list, index);
    const TroopRecord& target = game.troop(targetList, targetIndex);
    const UnitTypeRecord* targetType = game.masterData().unitType(target.unitTypeId);
    if (!targetType) return -1;
    const int distance = hexDistance({col, row}, {target.col, target.row});
    const int slot = game.weaponSlotInRange(t, targetType->targetClass(), std::max(distance, 1), false, requiredFlags, 0);
    return slot;
}

bool VNQCBattleHook::hasInterceptionWeapon(VNQCGame& game, int interceptorList, int interceptorIndex, int moverList,
                                           int moverIndex)
{
    const TroopRecord& t = game.troop(interceptorList, interceptorIndex);
    return chooseWeapon(game, interceptorList, interceptorIndex, t.col, t.row, moverList, moverIndex, 0) >= 0;
}

void VNQCBattleHook::destroyTroop(VNQCGame& game, int list, int index)
{
    if (!isReserveList(list) && list < kCountryCount) game.recordDestroyedTroop(list, index);
    game.eraseTroop(list, index);
}

void VNQCBattleHook::breakPact(VNQCGame& game, int a, int b)
{
    if (a < 0 || b < 0 || a >= kCountryCount || b >= kCountryCount) return;
    game.country(a).peaceMask &= static_cast<uint8_t>(~(1 << b));
    game.country(b).peaceMask &= static_cast<uint8_t>(~(1 << a));
}

// ---- Construction ----

VNQCCommandSession::VNQCCommandSession(VNQCGame& game, VNQCWindowServices& windows)
    : game_(game),
      windows_(windows),
      battle_(std::make_shared<VNQCCombatRules>(*this)),
      execution_(std::make_shared<VNQCCommandRules>(*this)),
      hopPacingMs_(initialHopPacing())
{
}

VNQCCommandSession::~VNQCCommandSession() = default;

void VNQCCommandSession::setBattleHook(std::shared_ptr<VNQCBattleHook> hook)
{
    battle_ = hook ? std::move(hook) : std::make_shared<VNQCCombatRules>(*this);
}

void VNQCCommandSession::setCommandWindows(std::shared_ptr<VNQCCommandWindows> windows)
{
    commandWindowsInstead_ = std::move(windows);
}

VNQCCommandWindows& VNQCCommandSession::commandWindows()
{
    return commandWindowsInstead_ ? *commandWindowsInstead_ : windows_.commandWindows();
}

void VNQCCommandSession::setExecution(std::shared_ptr<VNQCCommandExecution> execution)
{
    execution_ = execution ? std::move(execution) : std::make_shared<VNQCCommandRules>(*this);
}

void VNQCCommandSession::setComputerStopRule(int mode, int col, int row)
{
    stopMode_ = mode;
    stopHex_ = {col, row};
}

const TroopRecord& VNQCCommandSession::selected() const { return game_.troop(selectedList_, selectedIndex_); }
TroopRecord& VNQCCommandSession::selectedTroop() { return game_.troop(selectedList_, selectedIndex_); }

const UnitTypeRecord* VNQCCommandSession::typeOf(int list, int index) const
{
    if (index < 0 || index >= game_.troopCount(list)) return nullptr;
    return game_.masterData().unitType(game_.troop(list, index).unitTypeId);
}

int VNQCCommandSession::layerOf(int list, int index) const
{
    const UnitTypeRecord* type = typeOf(list, index);
    return type ? type->layer() : 0;
}

// ---- Begins ----

void VNQCCommandSession::resetPerCommand(bool missileOnly)
{
    commandFlags_ = 0;
    resultsChanged_ = 0;
    appliedList_.clear();
    attackedCountry_ = 255;
    moved_ = 0;
    if (missileOnly) return;
    confirmationShown_ = false;
    battleDisplayRequested_ = false;
    chosenWeapon_ = -1;
    roadLaid_ = false;
}

void VNQCCommandSession::selectCommander(int list, int index)
{
    selectedList_ = list;
    selectedIndex_ = index;
}

void VNQCCommandSession::clearLists()
{
    routeHexes_.clear();
    waypoints_.clear();
    moveHexes_.clear();
}

void VNQCCommandSession::saveCursor()
{
    savedPoolCursor_[0] = game_.randomPool().position();
    savedPoolCursor_[1] = game_.randomPool().row();
}

void VNQCCommandSession::releaseOwnedRange()
{
    if (currentRange_ == ownedRange_.get()) currentRange_ = nullptr;
    ownedRange_.reset();
}

void VNQCCommandSession::beginUserCommand(int kind)
{
    resetPerCommand(false);
    commandKind_ = static_cast<std::uint16_t>(kind);
    attackedCountries_ = 0;
    saveCursor();
    clearLists();
    threadCommand_ = 0;
    game_.setCommandRunning(true);
}

void VNQCCommandSession::beginMoveCommand(int list, int index, bool useGroup)
{
    if (useGroup && !troopGroup_.empty()) {
        list = game_.progress().currentCountry;
        index = troopGroup_.front();
    }
    beginUserCommand(CommandCancel);
    if (list != selectedList_ || index != selectedIndex_) pactBorderMask_ = 0;
    selectCommander(list, index);
    commandWindows().showTroopInPanel(list, index);

    releaseOwnedRange();
    const TroopRecord& t = game_.troop(list, index);
    ownedRange_ = std::make_unique<VNQCMoveRange>(game_, list, index);
    ownedRange_->setSecondPass(true);
    const bool mayAct = game_.canTroopAct(list, index, false);
    if (routeSetting_) {
        ownedRange_->setMarkUnits(false);
        normalPoints_ = t.fuel;
    } else {
        ownedRange_->setMarkUnits(true);
        normalPoints_ = mayAct ? game_.moveAllowance(t) : 0;
    }
    fastPoints_ = !routeSetting_ && game_.rule(RuleFastMove) && mayAct ? game_.fastMoveAllowance(t) : 0;

    game_.setHexFlags(t.col, t.row, DisplayCommander);
    if (t.victoryMarks & 7) {
        VNQCHexBitSet* dirty = game_.dirtyHexes();
        const int spread = game_.hexSizeCode() == 0 ? 1 : 0;
        for (int r = t.row - spread; dirty && r <= t.row + spread; ++r)
            for (int c = 0; c < game_.mapWidth(); ++c) dirty->set(c, r);
    }
    if (t.autoMove == 1) markStoredRoute();
    currentRange_ = ownedRange_.get();
    game_.setHexFlags(t.col, t.row, DisplayLegStart);
    showMoveRange(0);
}

void VNQCCommandSession::beginThreadCommand(int list, int index)
{
    resetPerCommand(false);
    threadCommand_ = 1;
    clearLists();
    selectCommander(list, index);
}

void VNQCCommandSession::resetCommandForTroop(int list, int index)
{
    resetPerCommand(false);
    saveCursor();
    threadCommand_ = 0;
    clearLists();
    selectCommander(list, index);
}

void VNQCCommandSession::selectTroop(int list, int index)
{
    resetPerCommand(false);
    threadCommand_ = 0;
    clearLists();
    selectCommander(list, index);
}

void VNQCCommandSession::beginFacilityCommand(int facility)
{
    beginUserCommand(CommandAttack);
    selectCommander(kFacilitySelection, facility);
}

void VNQCCommandSession::beginComputerCommand(int list, int index, VNQCMoveRange* range)
{
    resetPerCommand(false);
    commandKind_ = CommandCancel;
    attackedCountries_ = 0;
    saveCursor();
    threadCommand_ = 1;
    game_.setCommandRunning(true);
    clearLists();
    selectCommander(list, index);
    currentRange_ = range;
}

void VNQCCommandSession::beginMissileCommand(int country, int index)
{
    resetPerCommand(true);
    commandKind_ = CommandAttack;
    attackedCountries_ = 0;
    threadCommand_ = 0;
    game_.setCommandRunning(true);
    const int list = kReserveListBase + country;
    selectCommander(list, index);
    buildMissileRange(list, index);
}

void VNQCCommandSession::buildMissileRange(int list, int index)
{
    releaseOwnedRange();
    const TroopRecord& m = game_.troop(list, index);
    const UnitTypeRecord* type = game_.masterData().unitType(m.unitTypeId);
    ownedRange_ = std::make_unique<VNQCMoveRange>(VNQCMoveRange::fromPosition(
        game_, listCountry(list), m.col, m.row, type ? type->movementType : 0, type ? type->layer() : 0));
    ownedRange_->setMovementPoints(m.fuel);
    ownedRange_->setMarkUnits(false);
    ownedRange_->setSecondPass(false);
    ownedRange_->compute();
    currentRange_ = ownedRange_.get();
}

// ---- Ends ----

bool VNQCCommandSession::isGameDecided() const { return game_.progress().gameOver != 0; }

// The battle-results table shows the members each side lost: a command in
// which a battle cost members (the game's statistics changed) changes it as
// much as one that lost a whole troop.
bool VNQCCommandSession::resultsChangedNow() const
{
    return resultsChanged_ || commandFlags_ || game_.statisticsChanged();
}

void VNQCCommandSession::postRefreshes(EndKind kind, int listKind, bool decided)
{
    // A command ended on the map window's own thread cannot wait for its
    // redraw: the message waits in the very queue this thread would pump.
    const HWND map = windows_.mapWindow();
    const bool mapThread = map && GetWindowThreadProcessId(map, nullptr) == GetCurrentThreadId();
    const bool waits = !mapThread && (kind == EndAndWait || kind == EndComputer || kind == EndMissile);
    if (kind == EndAutoMove) {
        // The automatic moves redraw the map at once and post only two notices.
        windows_.requestRedraw(nullptr);
        if (!decided) commandWindows().showPanelTerrainEvasion(true);
        if (resultsChangedNow()) {
            windows_.notifyResultTableChanged();
            resultsChanged_ = 0;
        }
        game_.setStatisticsChanged(false);
        return;
    }
    windows_.refreshInfoPanel();
    if (waits) {
        // Without a map nothing is drawn to wait for: no event goes round
        // the system's server for each of the computer's commands.
        ktCEvent* drawn = map ? &redrawn_ : nullptr;
        windows_.requestRedraw(drawn);
        windows_.refreshPanelTroop();
        windows_.notifyTroopListsChanged(kind == EndTroop && listKind == 10 ? 1 : 0);
        windows_.refreshPanelHex();
        if (!decided) commandWindows().showPanelTerrainEvasion(true);
        windows_.notifyCountryInfoChanged();
        if (kind == EndComputer) windows_.notifyTroopListsChanged(0);
        windows_.notifyHistoryChanged();
        if (resultsChangedNow()) {
            windows_.notifyResultTableChanged();
            resultsChanged_ = 0;
        }
        game_.setStatisticsChanged(false);
        windows_.notifyConditionTableChanged();
        if (drawn) drawn->wait(INFINITE);
        return;
    }
    windows_.requestRedraw(nullptr);
    windows_.refreshPanelTroop();
    windows_.notifyTroopListsChanged(kind == EndTroop && listKind == 10 ? 1 : 0);
    windows_.refreshPanelHex();
    if (!decided) commandWindows().showPanelTerrainEvasion(true);
    windows_.notifyCountryInfoChanged();
    windows_.notifyHistoryChanged();
    if (resultsChangedNow()) {
        windows_.notifyResultTableChanged();
        resultsChanged_ = 0;
    }
    game_.setStatisticsChanged(false);
    windows_.notifyConditionTableChanged();
}

void VNQCCommandSession::finishCommand(EndKind kind, int listKind)
{
    ++finishedCommands_;
    bool decided = false;
    if (commandFlags_) {
        decided = execution_->checkVictory(game_, commandFlags_);
        if (commandFlags_ & CommandTroopLost) game_.recomputeSightingForCurrent();
    }
    decided = decided || isGameDecided();
    game_.clearHexFlagsEverywhere(kind == EndMissile ? kMissileCommandMarks : kCommandMarks);
    if (kind == EndComputer) currentRange_ = nullptr;
    else if (kind != EndAndWait) releaseOwnedRange();
    currentRange_ = nullptr;
    // A computer command shown on the map has its areas drawn at once;
    // without a map its areas wait for their next reader.
    if (kind == EndComputer && !windows_.mapWindow()) game_.markZonesStale();
    else game_.recomputeZones();
    if (game_.isSupplyDirty()) game_.updateSupplyConnections(game_.progress().currentCountry);
    if (VNQCHexBitSet* dirty = game_.dirtyHexes()) dirty->fill();
    postRefreshes(kind, listKind, decided);

    const int country = selectedList_ == kFacilitySelection ? game_.progress().currentCountry : listCountry(selectedList_);
    bool release = false;
    switch (kind) {
    case EndTroop: release = decided || (country < kCountryCount && !game_.isTakingPart(country)); break;
    case EndAutoMove:
        release = decided || (country >= 0 && country < kCountryCount && !game_.isTakingPart(country));
        break;
    case EndAndWait:
    case EndPlain: release = decided; break;
    case EndComputer:
    case EndMissile: release = false; break;
    }
    if (kind == EndAndWait) threadCommand_ = 0;
    if (release) game_.answerActionPhase(1);
    if (kind != EndAndWait) game_.setCommandRunning(false);
}

void VNQCCommandSession::endTroopCommand(int kind) { finishCommand(EndTroop, kind); }

void VNQCCommandSession::disbandTroop(int list, int index)
{
    const TroopRecord& t = game_.troop(list, index);
    const int col = t.col, row = t.row;
    selectTroop(list, index);
    moveTroop({}, col, row, CommandDisband, 0, 0, false);
    if (VNQCHexBitSet* dirty = game_.dirtyHexes()) dirty->fill();
    endTroopCommandDefault();
    if (game_.isRecordedGame()) game_.logTroopAction({}, index, 33, col, row, 0, 0);
    game_.setSavedFlag(0);
}
void VNQCCommandSession::endTroopCommandAndWait() { finishCommand(EndAndWait, 0); }
void VNQCCommandSession::endAutoMoveCommand() { finishCommand(EndAutoMove, 0); }
void VNQCCommandSession::endCommand() { finishCommand(EndPlain, 0); }
void VNQCCommandSession::endComputerCommand() { finishCommand(EndComputer, 0); }
void VNQCCommandSession::endMissileCommand() { finishCommand(EndMissile, 0); }
void VNQCCommandSession::postCommandRefreshes() { postRefreshes(EndPlain, 0, isGameDecided()); }

// ---- Group and route planning ----

void VNQCCommandSession::beginRouteSetting()
{
    troopGroup_.clear();
    routeSetting_ = 1;
    routeInputOff_ = 0;
    game_.setRouteSettingRunning(true);
}

void VNQCCommandSession::pauseRouteInput() { routeInputOff_ = 1; }

void VNQCCommandSession::clearTroopGroup()
{
    troopGroup_.clear();
    game_.clearHexFlagsEverywhere(DisplayGroupMember);
    routeSetting_ = 0;
    routeInputOff_ = 0;
    game_.setRouteSettingRunning(false);
}

void VNQCCommandSession::addTroopToGroup(int list, int index)
{
    const TroopRecord& t = game_.troop(list, index);
    game_.setHexFlags(t.col, t.row, DisplayGroupMember);
    troopGroup_.push_back(index);
    commandWindows().notifyAutoMoveSelection();
}

bool VNQCCommandSession::isTroopInGroup(int list, int index) const
{
    if (list != selectedList_) return false;
    return std::find(troopGroup_.begin(), troopGroup_.end(), index) != troopGroup_.end();
}

bool VNQCCommandSession::isSelectedOrGrouped(int list, int index) const
{
    return (list == selectedList_ && index == selectedIndex_) || isTroopInGroup(list, index);
}

bool VNQCCommandSession::groupTroop(int i, int& index) const
{
    if (i < 0 || i >= groupSize()) return false;
    index = troopGroup_[i];
    return true;
}

void VNQCCommandSession::showMoveRange(int spent)
{
    if (!ownedRange_) return;
    VNQCMoveRange& range = *ownedRange_;
    int normal = normalPoints_ - spent;
    if (normal < 0) normal = -1;
    int fast = fastPoints_ - spent;
    if (fast < 0) fast = 0;
    game_.clearHexFlagsEverywhere(DisplayReachable | DisplayReachableIntercepted | DisplayReachableFast);
    if (game_.canDropFromAirCarrier(selectedList_, selectedIndex_)) {
        range.setMovementPoints(0);
        range.compute();
        range.showNormalRange(0, 0);
    } else {
        range.setMovementPoints(std::max(normal, fast));
        range.compute();
        if (normalPoints_ < fastPoints_) {
            if (normal >= 0) range.showNormalRange(0, normal);
            range.showFastRange(normal + 1, fast);
        } else {
            range.showNormalRange(0, normal);
        }
    }
    range.showInterceptHexes();
    range.clearBlockedDisplay();
    windows_.requestRedraw(nullptr);
}

void VNQCCommandSession::markStoredRoute()
{
    const TroopRecord& t = selected();
    if (t.autoMove != 1 || isReserveList(selectedList_)) return;
    VNQCMoveRange range(game_, selectedList_, selectedIndex_);
    range.setMarkUnits(false);
    range.setMovementPoints(t.fuel);
    const int count = std::min<int>(t.route[16], 8);
    const bool follow = t.route[17] == 1;
    std::vector<HexPoint> legEnds;
    for (int i = 0; i < count; ++i) legEnds.push_back({t.route[2 * i], t.route[2 * i + 1]});
    const int a = t.route[18] | (t.route[19] << 8);
    const int b = t.route[20] | (t.route[21] << 8);
    if (!follow) legEnds.push_back({a, b});
    HexPoint start{t.col, t.row};
    for (HexPoint end : legEnds) {
        if (!game_.isOnMap(end.col, end.row)) break;
        range.addStartHex(start.col, start.row, false);
        range.compute();
        std::vector<HexPoint> path;
        if (!range.tracePath(end.col, end.row, path, -1)) break;
        for (HexPoint h : path) game_.setHexFlags(h.col, h.row, DisplayStoredRoute);
        if (!path.empty()) game_.setHexFlags(path.back().col, path.back().row, DisplayStoredLegEnd);
        start = end;
    }
    if (follow && a >= 0 && a < kCountryCount && b >= 0 && b < game_.troopCount(a) && game_.isTakingPart(a)) {
        const TroopRecord& target = game_.troop(a, b);
        const bool onMap = VNQCGame::isTroopPresent(target) && !(target.flags & (TroopInProduction | TroopCarried));
        const int own = listCountry(selectedList_);
        if (onMap && (game_.isAllied(own, a) || game_.canCountrySeeTroop(own, a, b)))
            game_.setHexFlags(target.col, target.row, DisplayStoredLegEnd);
    }
}

void VNQCCommandSession::clearRouteMarks() { game_.clearHexFlagsEverywhere(DisplayStoredLegEnd | DisplayStoredRoute); }

int VNQCCommandSession::routeCostTo(int col, int row) const
{
    if (!ownedRange_) return 0;
    const int cost = ownedRange_->costAt(col, row, -1);
    return cost + (waypoints_.empty() ? 0 : waypoints_.back().totalCost);
}

void VNQCCommandSession::restartOwnedRangeAt(int col, int row)
{
    if (ownedRange_) ownedRange_->addStartHex(col, row, false);
}

void VNQCCommandSession::addRouteWaypoint(int col, int row)
{
    if (!ownedRange_) return;
    const int a = ownedRange_->costAt(col, row, -1);
    std::vector<HexPoint> path;
    ownedRange_->tracePath(col, row, path, -1);
    if (a < 0) return;
    const int before = waypoints_.empty() ? 0 : waypoints_.back().totalCost;
    const int legStart = static_cast<int>(routeHexes_.size());
    routeHexes_.insert(routeHexes_.end(), path.begin(), path.end());
    const int total = a + before;
    waypoints_.push_back({col, row, static_cast<int16_t>(total), static_cast<int16_t>(legStart)});
    for (HexPoint h : path) game_.setHexFlags(h.col, h.row, DisplayPathPreview);
    const bool open = currentRange_ ? currentRange_->isOutsideEffectiveZoneOfControl(col, row)
                                    : ownedRange_->isOutsideEffectiveZoneOfControl(col, row);
    restartOwnedRangeAt(col, row);
    if (open) {
        showMoveRange(total);
        return;
    }
    // Inside an effective zone of control the route cannot go on.
    game_.clearHexFlagsEverywhere(DisplayReachable | DisplayReachableIntercepted | DisplayReachableFast);
    ownedRange_->setMovementPoints(0);
    ownedRange_->compute();
    if (normalPoints_ < total) ownedRange_->showFastRange(0, 1);
    else ownedRange_->showNormalRange(0, 1);
    ownedRange_->showInterceptHexes();
    ownedRange_->clearBlockedDisplay();
    windows_.requestRedraw(nullptr);
}

void VNQCCommandSession::appendRouteHex(int col, int row)
{
    routeHexes_.push_back({col, row});
    game_.clearHexFlagsEverywhere(DisplayReachable | DisplayReachableIntercepted | DisplayReachableFast);
    windows_.requestRedraw(nullptr);
}

void VNQCCommandSession::resetRouteToTroop()
{
    const TroopRecord& t = selected();
    game_.clearHexFlags(t.col, t.row, DisplayPathPreview);
    game_.setHexFlags(t.col, t.row, DisplayLegStart);
    if (!routeHexes_.empty())
        game_.clearHexFlags(routeHexes_.front().col, routeHexes_.front().row, DisplayPathPreview | DisplayLegStart);
    game_.setHexFlags(t.col, t.row, DisplayReachable);
    routeHexes_.clear();
    windows_.requestRedraw(nullptr);
}

void VNQCCommandSession::removeLastRouteWaypoint(int& col, int& row)
{
    const TroopRecord& t = selected();
    if (waypoints_.empty()) {
        game_.setHexFlags(t.col, t.row, DisplayLegStart);
        showFullMoveRange();
        col = t.col;
        row = t.row;
        return;
    }
    const RouteWaypoint last = waypoints_.back();
    game_.clearHexFlags(last.col, last.row, DisplayLegStart);
    const size_t first = std::min<size_t>(static_cast<size_t>(std::max<int>(last.firstHex, 0)), routeHexes_.size());
    for (size_t i = first; i < routeHexes_.size(); ++i)
        game_.clearHexFlags(routeHexes_[i].col, routeHexes_[i].row, DisplayPathPreview);
    routeHexes_.resize(first);
    if (waypoints_.size() == 1) game_.clearHexFlags(t.col, t.row, DisplayPathPreview);
    else game_.setHexFlags(t.col, t.row, DisplayPathPreview);
    for (HexPoint h : routeHexes_) game_.setHexFlags(h.col, h.row, DisplayPathPreview);
    waypoints_.pop_back();
    HexPoint start{t.col, t.row};
    int spent = 0;
    if (!waypoints_.empty()) {
        start = {waypoints_.back().col, waypoints_.back().row};
        spent = waypoints_.back().totalCost;
        game_.setHexFlags(start.col, start.row, DisplayPathPreview);
    }
    game_.setHexFlags(start.col, start.row, DisplayLegStart);
    restartOwnedRangeAt(start.col, start.row);
    showMoveRange(spent);
    col = start.col;
    row = start.row;
}

void VNQCCommandSession::appendPathTo(std::vector<HexPoint>& list, int col, int row) const
{
    if (!ownedRange_) return;
    std::vector<HexPoint> path;
    if (ownedRange_->tracePath(col, row, path, -1)) list.insert(list.end(), path.begin(), path.end());
}

void VNQCCommandSession::storeRouteForGroup(bool follow, int a, int b)
{
    const int list = selectedList_;
    if (list < 0 || list >= kCountryCount) return;
    for (size_t k = 0; k < troopGroup_.size(); ++k) {
        const int index = troopGroup_[k];
        if (index < 0 || index >= game_.troopCount(list)) continue;
        TroopRecord& t = game_.troop(list, index);
        std::memset(t.route, 0, sizeof t.route);
        const int n = static_cast<int>(waypoints_.size());
        const int stored = std::min(std::max(n - 1, 0), 8);
        for (int i = 0; i < stored; ++i) {
            t.route[2 * i] = static_cast<uint8_t>(waypoints_[i].col);
            t.route[2 * i + 1] = static_cast<uint8_t>(waypoints_[i].row);
        }
        t.route[16] = static_cast<uint8_t>(stored);
        int destCol = 0;
        int destRow = 0;
        if (follow) {
            t.route[17] = 1;
            destCol = a;
            destRow = b;
        } else if (n > 0) {
            destCol = waypoints_.back().col;
            destRow = waypoints_.back().row;
        } else {
            const TroopRecord& lead = game_.troop(list, troopGroup_.front());
            destCol = lead.col;
            destRow = lead.row;
        }
        t.route[18] = static_cast<uint8_t>(destCol & 0xFF);
        t.route[19] = static_cast<uint8_t>((destCol >> 8) & 0xFF);
        t.route[20] = static_cast<uint8_t>(destRow & 0xFF);
        t.route[21] = static_cast<uint8_t>((destRow >> 8) & 0xFF);
        t.autoMove = 1;
    }
}

// ---- Missiles ----

int VNQCCommandSession::placeInReserveList(int country, const TroopRecord& record)
{
    if (country < 0 || country >= kCountryCount) return -1;
    const int list = kReserveListBase + country;
    // The first free record, else a new one; none when all 1,000 are in use.
    const int index = game_.takeTroopSlot(list);
    if (index < 0) return -1;
    game_.troop(list, index) = record;
    return index;
}

namespace {

// A projectile of the unit type at the hex, aimed at the target.
TroopRecord buildMissile(VNQCGame& game, const UnitTypeRecord& type, int members, int col, int row, int targetCol,
                         int targetRow)
{
    TroopRecord m{};
    m.used = 1;
    std::memcpy(m.name, type.name, std::min(sizeof m.name, sizeof type.name));
    m.unitTypeId = type.id;
    // At least one member, never more than the record holds.
    members = std::clamp(members, 1, 10);
    for (int i = 0; i < members; ++i) m.strengths[i] = type.durability;
    m.fullMemberCount = static_cast<uint8_t>(members);
    m.col = static_cast<uint8_t>(col);
    m.row = static_cast<uint8_t>(row);
    m.pack = type.initialPack < armamentPackCount ? type.initialPack : 0;
    for (int i = 0; i < weaponSlotCount; ++i) m.ammunition[i] = type.packs[m.pack].ammunition[i];
    m.fuel = type.packs[m.pack].fuel;
    m.flags = game.rule(RuleMissilePhase) ? 0xC001 : 0x8001;
    m.missileWords[0] = static_cast<uint16_t>(targetCol);
    m.missileWords[1] = static_cast<uint16_t>(targetRow);
    m.setExperience(0, true);
    m.fatigue = 0;
    return m;
}

}  // namespace

int VNQCCommandSession::launchMissileFromFacility(int col, int row, bool record)
{
    if (selectedList_ != kFacilitySelection || selectedIndex_ < 0 ||
        selectedIndex_ >= static_cast<int>(game_.facilities().size()))
        return -1;
    FacilityRecord& f = game_.facility(selectedIndex_);
    if (!f.hasOwner() || f.missilesLeft == 0) return -1;
    const int ref = f.missileTypeRef();
    if (ref == 0) return -1;
    const UnitTypeRecord* type = game_.masterData().unitType(ref - 1);
    if (!type) return -1;
    const int country = f.ownerCountry();
    const int members = std::max<int>(type->formationSize, 1);
    const TroopRecord missile = buildMissile(game_, *type, members, f.col, f.row, col, row);
    const int index = placeInReserveList(country, missile);
    if (index < 0) return -1;  // a full reserve list takes no launch
    f.directionOrCountdown = f.reloadInterval;
    --f.missilesLeft;
    game_.history().addMissileLaunch(VNQCActionHistory::kFacilityLauncher, selectedIndex_, col, row, 0);
    if (!game_.rule(RuleMissilePhase)) battle_->launchReserveMissile(game_, country, index);
    (void)record;  // the action log records only in network games, which never run here
    return index;
}

int VNQCCommandSession::launchMissile(int col, int row, int projectileType, int slot)
{
    TroopRecord& launcher = selectedTroop();
    const UnitTypeRecord* type = game_.masterData().unitType(projectileType);
    const UnitTypeRecord* launcherType = game_.masterData().unitType(launcher.unitTypeId);
    if (!type || !launcherType) return -1;
    const int country = listCountry(selectedList_);
    TroopRecord missile = buildMissile(game_, *type, launcher.memberCount(), launcher.col, launcher.row, col, row);
    missile.fullMemberCount = static_cast<uint8_t>(std::clamp(launcher.memberCount(), 1, 10));
    const int index = placeInReserveList(country, missile);
    if (index < 0) return -1;
    if (slot >= 0 && slot < weaponSlotCount && launcherType->weaponMissileUnit(game_.masterData(), slot) == projectileType) {
        if (launcher.ammunition[slot] > 0) --launcher.ammunition[slot];
        launcher.reload[slot] = static_cast<uint8_t>(launcherType->weaponFiringInterval(game_.masterData(), slot));
    }
    const int experienceBefore = launcher.experience;
    game_.gainExperienceLarge(launcher);
    game_.history().addMissileLaunch(selectedList_, selectedIndex_, col, row, slot);
    const int keep = selectedIndex_;
    if (!game_.rule(RuleMissilePhase)) battle_->launchReserveMissile(game_, country, index);
    selectedIndex_ = keep;
    showLevelEffect(game_, windows_, selectedList_, selectedIndex_, experienceBefore,
                    game_.troop(selectedList_, selectedIndex_).experience, threadCommand_ != 0);
    launcher.flags |= TroopActed;
    if (launcher.flags & TroopInFacility) {
        if (FacilityRecord* f = game_.facilityAt(launcher.col, launcher.row)) f->removeOccupant(selectedList_, selectedIndex_);
        launcher.flags &= static_cast<uint16_t>(~TroopInFacility);
    }
    game_.markTroopSighting(launcher.col, launcher.row, selectedList_, selectedIndex_, false);
    if (VNQCHexBitSet* dirty = game_.dirtyHexes()) dirty->fill();
    if (!game_.isOtherTroopAt(launcher.col, launcher.row, launcherType->layer(), selectedList_, selectedIndex_))
        game_.setUnitAt(launcher.col, launcher.row, launcherType->layer(), hexSlotValue(selectedList_), selectedIndex_);
    return index;
}
