/*
 * Logs the calls that the rules and the map make on their windows, and answers them from fields a
 * test sets beforehand. CallLog is the common store; the window classes add a name and numeric
 * arguments to it, then return the prepared answer, post to the map window or pass the call on to
 * the real map if there is one. Calls may come from the phase thread while the test thread reads,
 * so the log locks its reads and writes and hands out copies.
 */
#include "tests/support/recordingwindows.h"

#include "game/data/game.h"
#include "game/data/facility.h"
#include "game/mapview/mapwindow.h"
#include "game/rules/refill.h"

// ---- CallLog ----

void CallLog::add(const char* name, std::initializer_list<long long> args)
{
    addArgs(name, args.begin(), args.end());
}

void CallLog::add(const char* name, const std::vector<long long>& args)
{
    addArgs(name, args.begin(), args.end());
}

// Both forms of add end here. A call keeps only as many arguments as its fixed args hold: further
// ones are dropped without notice, and unused places stay zero.
template <class It>
void CallLog::addArgs(const char* name, It first, It last)
{
    WindowCall call{name, {}};
    size_t k = 0;
    for (; first != last && k < call.args.size(); ++first) call.args[k++] = *first;
    {
        std::lock_guard<std::mutex> hold(lock_);
        calls_.push_back(call);
        // Beyond kKept entries the oldest call goes, but its count stays, so count() can exceed
        // the number of calls that callsOf() returns.
        if (calls_.size() > kKept) calls_.pop_front();
        ++counts_[call.name];
    }
    // Runs on the caller's thread after the lock is released, so the callback can read this log
    // without blocking on its own mutex.
    if (onCall) onCall(call);
}

std::vector<WindowCall> CallLog::calls() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return std::vector<WindowCall>(calls_.begin(), calls_.end());
}

std::vector<WindowCall> CallLog::callsOf(std::string_view name) const
{
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<WindowCall> out;
    for (const WindowCall& c : calls_)
        if (c.name == name) out.push_back(c);
    return out;
}

// Covers the calls since the last clear(), including those already dropped from the list. A name
// never logged gives 0 and adds no entry to the map.
int CallLog::count(std::string_view name) const
{
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = counts_.find(name);
    return found == counts_.end() ? 0 : found->second;
}

// Works on the copy from calls(), which takes the lock itself; holding the lock here too would
// deadlock, as std::mutex is not recursive.
std::vector<std::string> CallLog::names() const
{
    std::vector<std::string> out;
    for (const WindowCall& c : calls()) out.emplace_back(c.name);
    return out;
}

// List and counts are emptied under one lock, so a call added at the same moment is either in both
// or in neither.
void CallLog::clear()
{
    std::lock_guard<std::mutex> hold(lock_);
    calls_.clear();
    counts_.clear();
}

// ---- RecordingCommandWindows ----

void RecordingCommandWindows::showTroopInPanel(int list, int index) { log.add("showTroopInPanel", {list, index}); }
void RecordingCommandWindows::showPanelTerrainEvasion(bool on) { log.add("showPanelTerrainEvasion", {on}); }
void RecordingCommandWindows::notifyAutoMoveSelection() { log.add("notifyAutoMoveSelection"); }
void RecordingCommandWindows::showEventNotice(CommandNotice kind, int a, int b)
{
    log.add("showEventNotice", {kind, a, b});
}

bool RecordingCommandWindows::confirmPactBorder(int country)
{
    log.add("confirmPactBorder", {country});
    return pactBorderAnswer;
}

// The weapon slot changes only on a positive answer with chosenSlot 0 or more. With battleAnswer 1
// and chosenSlot 2, a counter-attack sets side[1].weaponSlot to 2 and any other mode sets side[0];
// a negative chosenSlot leaves the pair as it came.
int RecordingCommandWindows::confirmBattle(BattlePair& pair, BattleConfirmMode mode, bool& showBattle)
{
    log.add("confirmBattle", {mode});
    // Read once, so that the slot, showBattle and the returned value agree even if the answer is
    // changed during the call.
    const int answer = battleAnswer;
    // The side asked chooses: the defender for its counter-attack, else the attacker.
    const int side = mode == BattleConfirmCounterAttack ? 1 : 0;
    if (answer > 0 && chosenSlot >= 0) pair.side[side].weaponSlot = static_cast<int16_t>(chosenSlot.load());
    showBattle = answer > 0 && watchBattleAnswer;
    return answer;
}

void RecordingCommandWindows::bringMainWindowToFront() { log.add("bringMainWindowToFront"); }

// supplyAnswer holds one bit for each part, and a part is chosen only if its bit is set and it is
// affordable. With SupplyFuel | SupplyStock, fuel and supply become 1 where affordable, while
// normal and engineer become 0 whatever they held before.
void RecordingCommandWindows::chooseSupply(VNQCSupplyRequest& request)
{
    log.add("chooseSupply", {request.list, request.index});
    const int answer = supplyAnswer;
    // Pointers into the request, so that the loop changes the caller's parts and not copies of
    // them.
    const std::pair<SupplyPart*, int> parts[] = {
        {&request.fuel, SupplyFuel}, {&request.normal, SupplyNormal}, {&request.engineer, SupplyEngineer}, {&request.supply, SupplyStock}};
    for (const auto& [part, bit] : parts) part->chosen = (answer & bit) && part->affordable ? 1 : 0;
}

// Looks through the kept calls because count() knows only the name, not the kind, which is the
// first logged argument. Notices already pushed out of the capped list are therefore not counted.
int RecordingCommandWindows::noticeCount(CommandNotice kind) const
{
    int n = 0;
    for (const WindowCall& c : log.callsOf("showEventNotice")) n += c.args[0] == kind;
    return n;
}

// ---- RecordingWindows ----

RecordingWindows::RecordingWindows(HWND main, HWND map, VNQCMapWindow* realMap, bool mapAnswers)
    : main_(main), map_(map), realMap_(realMap), mapAnswers_(mapAnswers)
{
}

// False without a map window. A window's messages are handled by the thread that created it, so
// this tells whether waiting for the map would mean waiting for oneself.
bool RecordingWindows::onMapThread() const
{
    return map_ && GetWindowThreadProcessId(map_, nullptr) == GetCurrentThreadId();
}

// Posting lets the calling thread go on while the map handles the notice in its own message loop.
// With a map window that is neither real nor set to answer, the log entry is all that happens.
void RecordingWindows::notifyGameStart()
{
    log.add("notifyGameStart");
    if (map_ && (mapAnswers_ || realMap_)) PostMessageA(map_, WMUS_NOTIFY_STARTGAME, 0, 0);
}

void RecordingWindows::notifyPhaseChanged() { log.add("notifyPhaseChanged"); }
void RecordingWindows::notifyProductionPhase() { log.add("notifyProductionPhase"); }
void RecordingWindows::notifyCountryInfoChanged() { log.add("notifyCountryInfoChanged"); }
void RecordingWindows::notifyConditionTableChanged() { log.add("notifyConditionTableChanged"); }
void RecordingWindows::notifyResultTableChanged() { log.add("notifyResultTableChanged"); }
void RecordingWindows::notifyHistoryChanged() { log.add("notifyHistoryChanged"); }
void RecordingWindows::notifyTroopListsChanged(int flag) { log.add("notifyTroopListsChanged", {flag}); }
void RecordingWindows::selectCountryInTroopLists(int country) { log.add("selectCountryInTroopLists", {country}); }
void RecordingWindows::refreshInfoPanel() { log.add("refreshInfoPanel"); }
void RecordingWindows::refreshPanelTroop() { log.add("refreshPanelTroop"); }
void RecordingWindows::refreshPanelHex() { log.add("refreshPanelHex"); }
void RecordingWindows::updateToolWindowButtons() { log.add("updateToolWindowButtons"); }
void RecordingWindows::closeThinkWindow() { log.add("closeThinkWindow"); }
void RecordingWindows::showThinkStopPressed() { log.add("showThinkStopPressed"); }
void RecordingWindows::requestQuit() { log.add("requestQuit"); }

// Logs the wish for a signal but gives none itself; code behind the log's onCall can react to it.
void RecordingWindows::forwardToThinkWindow(int value, bool signalWhenShown)
{
    log.add("forwardToThinkWindow", {value, signalWhenShown});
}
void RecordingWindows::requestBgm(int track, bool loop) { log.add("requestBgm", {track, loop}); }
void RecordingWindows::playChime() { log.add("playChime"); }

// Answers false for every slot, so a caller that waits for a sound to finish does not wait here.
bool RecordingWindows::isSoundPlaying(int slot) const
{
    log.add("isSoundPlaying", {slot});
    return false;
}

void RecordingWindows::showZeroMovesNotice() { log.add("showZeroMovesNotice"); }
void RecordingWindows::showCountryEntry() { log.add("showCountryEntry"); }

// The log holds only numbers, so the text goes into a list with its own lock. It is stored before
// the call is logged: whoever sees the call in the log can already find its text.
void RecordingWindows::showGhostTroopReport(const std::string& text)
{
    {
        std::lock_guard<std::mutex> hold(reportLock_);
        ghostReports_.push_back(text);
    }
    log.add("showGhostTroopReport");
}

std::vector<std::string> RecordingWindows::ghostReports() const
{
    std::lock_guard<std::mutex> hold(reportLock_);
    return ghostReports_;
}
void RecordingWindows::showOccupationNotice(const FacilityRecord& after, const FacilityRecord& before)
{
    log.add("showOccupationNotice", {after.owner, before.owner});
}
void RecordingWindows::showFacilityNotice(const FacilityRecord& after, const FacilityRecord& before,
                                          CaptureNoticeAction action)
{
    log.add("showFacilityNotice", {action, after.durability, before.durability});
}
void RecordingWindows::showMapObjectNotice(int kind, int col, int row, int durabilityAfter, int durabilityBefore,
                                           CaptureNoticeAction action)
{
    log.add("showMapObjectNotice", {kind, col, row, durabilityAfter, durabilityBefore, action});
}
void RecordingWindows::showGameEndNotice(int country, int reason) { log.add("showGameEndNotice", {country, reason}); }
void RecordingWindows::showArrivalNotice(const std::vector<TroopRef>& arrivals)
{
    // The count first, then as many refs as the log keeps.
    std::vector<long long> args{static_cast<long long>(arrivals.size())};
    // The leading count stays right even when addArgs cuts off the refs that no longer fit.
    args.insert(args.end(), arrivals.begin(), arrivals.end());
    log.add("showArrivalNotice", args);
}

void RecordingWindows::showEventNotice(int kind, int value1, int value2)
{
    log.add("showEventNotice", {kind, value1, value2});
}
void RecordingWindows::showScenarioEvent(int eventIndex) { log.add("showScenarioEvent", {eventIndex}); }
void RecordingWindows::showNextMapBriefing() { log.add("showNextMapBriefing"); }
void RecordingWindows::playBattleAnimation(const void*, bool soundEffects)
{
    log.add("playBattleAnimation", {soundEffects});
}

// The real map is called directly on the caller's thread, not through a posted message.
void RecordingWindows::checkDayNight()
{
    log.add("checkDayNight");
    if (realMap_) realMap_->checkDayNight(1);
}

void RecordingWindows::playLevelEffect(int list, int index, int col, int row, bool rose, bool wait)
{
    log.add("playLevelEffect", {list, index, col, row, rose, wait});
    if (realMap_)
        realMap_->showLevelEffect(LevelEffect{static_cast<uint8_t>(rose ? 1 : 0), list, index, col, row}, wait);
}

// A caller on the map's own thread cannot wait for a message of its own
// queue: the real map is redrawn in place then.
void RecordingWindows::requestRedraw(ktCEvent* done)
{
    log.add("requestRedraw", {done != nullptr});
    if (realMap_ && done && onMapThread()) {
        realMap_->refresh();
        // This path posts no message, so nobody else would set the event.
        done->set();
        return;
    }
    // Once the post succeeds, the event belongs to the receiver of the message, which gets its
    // address as wParam; it must stay alive until then. Setting it here as well would end the
    // caller's wait before the redraw.
    if (map_ && (mapAnswers_ || realMap_) &&
        PostMessageA(map_, WMUS_NOTIFY_REDRAW, reinterpret_cast<WPARAM>(done), 0))
        return;
    // Reached when no map answers or the post failed: without this a caller waiting for the redraw
    // would hang.
    if (done) done->set();
}

void RecordingWindows::redrawHex(int col, int row)
{
    log.add("redrawHex", {col, row});
    if (realMap_) realMap_->OnNotifyUpdatePosMap(col, row);
}

void RecordingWindows::playSound(int slot) { log.add("playSound", {slot}); }

// Logged before the real map is called, here and in the animations below, so the log keeps the
// order of the requests even if the map's work leads to further calls.
void RecordingWindows::playAttackAnimation(int fromCol, int fromRow, int toCol, int toRow)
{
    log.add("playAttackAnimation", {fromCol, fromRow, toCol, toRow});
    if (realMap_) realMap_->OnNotifyAttackAnim(fromCol, fromRow, toCol, toRow);
}

void RecordingWindows::playAreaAttackAnimation(int col, int row)
{
    log.add("playAreaAttackAnimation", {col, row});
    if (realMap_) realMap_->OnNotifyMegaAttackAnim(col, row);
}

void RecordingWindows::playBombAnimation(int col, int row, bool withSound, bool longForm)
{
    log.add("playBombAnimation", {col, row, withSound, longForm});
    if (realMap_) realMap_->OnNotifyBombAnim(col, row, withSound ? 1 : 0, longForm ? 1 : 0);
}

void RecordingWindows::playMeltdownAnimation(int col, int row, bool withSound, bool longForm)
{
    log.add("playMeltdownAnimation", {col, row, withSound, longForm});
    if (realMap_) realMap_->OnNotifyBombAnimByMeltDown(col, row, withSound ? 1 : 0, longForm ? 1 : 0);
}

void RecordingWindows::playDestroyAnimation(int col, int row, int list, int index)
{
    log.add("playDestroyAnimation", {col, row, list, index});
    if (realMap_) realMap_->OnNotifyDestroyTroopAnim(col, row, list, index);
}

// ---- RecordingMapHost ----

VNQCCommandSession* RecordingMapHost::commandSession()
{
    // A session set by the test takes precedence over the game's own; with neither a session nor a
    // game the result is null.
    if (session) return session;
    VNQCGame* game = theGame();
    return game ? game->commandSession() : nullptr;
}

void RecordingMapHost::showTroopInPanel(int list, int index) { log.add("showTroopInPanel", {list, index}); }

// Gives -1 for both, whatever showTroopInPanel was told, since this host keeps no panel state.
void RecordingMapHost::panelTroop(int& list, int& index) const
{
    list = -1;
    index = -1;
}

void RecordingMapHost::showHexInPanel(int col, int row) { log.add("showHexInPanel", {col, row}); }
void RecordingMapHost::showPanelTerrainEvasion(bool on) { log.add("showPanelTerrainEvasion", {on}); }
void RecordingMapHost::selectFacilityInStrategyPanel(int col, int row)
{
    log.add("selectFacilityInStrategyPanel", {col, row});
}
void RecordingMapHost::viewMoved() { log.add("viewMoved"); }
// Locks and unlocks are counted apart and never subtracted, so a test can compare the two totals
// to see whether they were paired.
void RecordingMapHost::lockPhaseButtons()
{
    log.add("lockPhaseButtons");
    ++locks;
}
void RecordingMapHost::unlockPhaseButtons()
{
    log.add("unlockPhaseButtons");
    ++unlocks;
}
void RecordingMapHost::enableTroopList(bool enabled)
{
    log.add("enableTroopList", {enabled});
    troopListEnabled = enabled;
}
bool RecordingMapHost::isTroopListEnabled() const { return troopListEnabled; }

// Opens a real message box and blocks until it is answered, so an unattended test needs a
// MessageBoxInterceptor on this thread. The log keeps only the type; text and caption can be read
// from the interceptor's boxes.
int RecordingMapHost::ask(HWND owner, const std::string& text, const char* caption, UINT type)
{
    log.add("ask", {static_cast<long long>(type)});
    return MessageBoxA(owner, text.c_str(), caption, type);
}

void RecordingMapHost::modalLoopBegins() { log.add("modalLoopBegins"); }
void RecordingMapHost::modalLoopEnds() { log.add("modalLoopEnds"); }
// Nothing is really posted: the message and its two parameters are only logged, in that order.
void RecordingMapHost::postToMain(UINT message, WPARAM wParam, LPARAM lParam)
{
    log.add("postToMain", {static_cast<long long>(message), static_cast<long long>(wParam), static_cast<long long>(lParam)});
}

std::unique_ptr<VNQCTroopCommandPopup> RecordingMapHost::openTroopCommandWindow(const TroopCommandPlace& place)
{
    log.add("openTroopCommandWindow", {place.list, place.index, place.col, place.row, place.moved, place.drop});
    places.push_back(place);
    return std::make_unique<Popup>(*this);
}

// Keeps a copy of the pair and leaves the caller's unchanged. Only the answer 1 together with
// battleAnimate turns the animation on; any other answer sets animate to false.
int RecordingMapHost::confirmBattle(BattlePair& pair, bool moved, bool& animate)
{
    battles.push_back(pair);
    log.add("confirmBattle", {moved});
    animate = battleAnswer == 1 && battleAnimate;
    return battleAnswer;
}

bool RecordingMapHost::runProductionDialog(ktCWindow*, int col, int row)
{
    log.add("runProductionDialog", {col, row});
    productions.push_back({col, row});
    return false;
}

// Returns the prepared result without placing anything itself.
bool RecordingMapHost::runDeployDialog(ktCWindow*, int col, int row)
{
    log.add("runDeployDialog", {col, row});
    deploys.push_back({col, row});
    return deployPlaces;
}

int RecordingMapHost::runBuildingChooser(ktCWindow*, int x, int y, bool deployOnly)
{
    log.add("runBuildingChooser", {x, y, deployOnly});
    choosers.push_back({x, y, deployOnly});
    return chooserAnswer;
}

bool RecordingMapHost::askDeployOntoMap(ktCWindow*)
{
    log.add("askDeployOntoMap");
    ++deployQuestions;
    return deployOntoMap;
}

// A negative mergeAnswer acts as a cancelled dialog: the result is false and members keeps the
// caller's value. With mergeAnswer 3, members becomes 3 and the result is true. The split dialog
// follows the same rule.
bool RecordingMapHost::runMergeDialog(int list, int index, int partner, int col, int row, int& members)
{
    log.add("runMergeDialog", {list, index, partner, col, row});
    if (mergeAnswer < 0) return false;
    members = mergeAnswer;
    return true;
}

bool RecordingMapHost::runSplitDialog(int list, int index, int col, int row, int targetCol, int targetRow,
                                      int& members)
{
    log.add("runSplitDialog", {list, index, col, row, targetCol, targetRow});
    if (splitAnswer < 0) return false;
    members = splitAnswer;
    return true;
}

// Refusal is marked by a negative armAnswer and not by 0, so pack 0 can still be chosen.
bool RecordingMapHost::runArmChangeDialog(int list, int index, int& pack)
{
    log.add("runArmChangeDialog", {list, index});
    if (armAnswer < 0) return false;
    pack = armAnswer;
    return true;
}

// Unlike the other dialogs here, this one can change the game: a positive placeUnitType is placed
// on the hex for the country, and the result tells whether that worked. With 0 or less, or without
// a game, it answers false and places nothing, though the request is still recorded.
bool RecordingMapHost::runWeaponPlaceDialog(ktCWindow*, int col, int row, int country)
{
    log.add("runWeaponPlaceDialog", {col, row, country});
    placements.push_back({col, row, country});
    VNQCGame* game = theGame();
    return placeUnitType > 0 && game && game->placeNewTroop(col, row, country, placeUnitType);
}

void RecordingMapHost::refreshAfterProduction() { log.add("refreshAfterProduction"); }
void RecordingMapHost::refreshDeployWindow(bool refresh) { log.add("refreshDeployWindow", {refresh}); }
