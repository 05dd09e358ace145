/*
 * Plays one turn for a country index, from the opening of the progress window to its closing.
 * Constructing the turn already has effects: it settles the policy, posts the open message and
 * starts the progress, so run() follows once on the same object. run() then prepares the target,
 * the corridor, the work index and the home guards before the script reads them. A script that
 * stops early throws, and the code it carries decides how the window is closed and what the caller
 * gets back.
 */
#include "game/ai/thinkturn.h"

#include "game/ai/ghosttroops.h"
#include "game/ai/thinkaction.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkpacing.h"
#include "game/ai/thinkscript.h"
#include "game/ai/thinkwork.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/windowrequests.h"
#include "game/shell/mainwindow.h"

#include <algorithm>

namespace {

constexpr int kCapped = 0xFFFF;
// Start value for the lowest-score search; a score has to be below it to count.
constexpr int kScoreBound = 0xFFFFF;
constexpr int kDistanceClass = 9;
constexpr int kNearBase = 12;
constexpr int kGuardBound = 10000;
constexpr int kBalancedPolicy = 2;

VNQCThinkWork& turnWork()
{
    // Created at the first turn and kept for the life of the program, so successive turns share
    // this one object. What an earlier turn left in it is dealt with by beginTurn in run(), and
    // two turns must not run at the same time.
    static VNQCThinkWork* const work = new VNQCThinkWork();
    return *work;
}

bool takesPartForTarget(const VNQCGame& game, int i)
{
    const CountryRecord& r = const_cast<VNQCGame&>(game).country(i);
    return r.control != ControlAbsent && r.inPlay == 1;
}

}  // namespace

VNQCThinkTurn::VNQCThinkTurn(VNQCThinkContext& context, VNQCWindowServices& windows, int country)
    : context_(context), windows_(windows), country_(country)
{
    VNQCGame& game = context.game;
    // Indexes from kCountryCount up have no country record to read a think mode from, so they get
    // the fixed policy.
    policy_ = country >= kCountryCount ? kBalancedPolicy : game.country(country).thinkMode;
    if (game.isUiRequestPending()) game.answerUiRequest(0);
    if (HWND main = windows_.mainWindow()) PostMessageA(main, WMUS_OPEN_THINKPROGRESS, 1, 0);
    bringMainWindowToFront();
    showProgress(0);
    VNQCThinkPacing::pause(VNQCThinkPacing::instance().pauses().afterOpenMs, context.stop);
    game.beginProgress(country);
}

// Windows restricts which thread may bring a window to the front. Joining this thread's input to
// the main window's thread lets the request count as coming from there. Without a main window, on
// the main thread itself, or when joining fails, the windows stay as they are.
void VNQCThinkTurn::bringMainWindowToFront()
{
    const HWND main = windows_.mainWindow();
    if (!main) return;
    const DWORD mainThread = GetWindowThreadProcessId(main, nullptr);
    const DWORD ownThread = GetCurrentThreadId();
    if (mainThread == ownThread || !AttachThreadInput(ownThread, mainThread, TRUE)) return;
    SetForegroundWindow(main);
    // The join has to be undone, or both threads would go on sharing one input queue and keyboard
    // focus.
    AttachThreadInput(ownThread, mainThread, FALSE);
}

bool VNQCThinkTurn::showProgress(int value)
{
    return reportThinkProgress(context_.game, windows_, value, true);
}

void VNQCThinkTurn::closeWindow(bool awaitReply)
{
    const HWND main = windows_.mainWindow();
    if (!main) return;
    if (!awaitReply) {
        PostMessageA(main, WMUS_CLOSE_THINKPROGRESS, 0, 0);
        return;
    }
    // The main window answers through the game, so a wait that a close of
    // the game ended leaves nothing behind for a late answer.
    context_.game.waitForWindow(VNQCGame::WaitThinkEnd, [main](ktCEvent& request) {
        // PostMessageA returns at once and the main window reads this pointer later, so the
        // request object must live until the answer has come.
        PostMessageA(main, WMUS_CLOSE_THINKPROGRESS, reinterpret_cast<WPARAM>(&request), 0);
    });
}

int VNQCThinkTurn::chooseTargetCountry()
{
    VNQCGame& game = context_.game;
    const int c = country_;
    int target = -1;
    std::vector<int> candidates;
    int dist[kCountryCount];
    bool has[kCountryCount] = {};
    // The first attempt looks at enemies, the second at countries at peace. Any candidate at all
    // leads to a target below, so the second attempt runs only when no enemy takes part.
    for (int attempt = 0; attempt < 2 && target < 0; ++attempt) {
        for (int i = 0; i < kCountryCount; ++i) {
            if (i == c || !takesPartForTarget(game, i)) continue;
            if (attempt == 0 ? !game.isEnemy(c, i) : !game.isAtPeace(c, i)) continue;
            const HexPoint p = game.startPosition(i);
            const int d = game.distanceFromStart(c, kDistanceClass, p.col, p.row);
            // Unreachable counts as the farthest, never as the nearest.
            dist[i] = d < 0 ? kCapped : std::min(d, kCapped);
            has[i] = true;
            candidates.push_back(i);
        }
        // A single candidate needs no weighing, even when it cannot be reached.
        if (candidates.size() == 1) {
            target = candidates.front();
            break;
        }
        if (candidates.empty()) continue;
        // The limit for a near country varies from turn to turn between 21 and 27. With b = 9 a
        // country at distance 20 is near and one at 21 is not; one near country is then picked at
        // random.
        const int b = game.randomInt(9, 15);
        std::vector<int> nearList;
        for (int i = 0; i < kCountryCount; ++i)
            if (has[i] && dist[i] < b + kNearBase) nearList.push_back(i);
        if (!nearList.empty()) {
            target = nearList[game.randomInt(0, static_cast<int>(nearList.size()) - 1)];
            break;
        }
        // For each owner, the shortest distance from this country's start to one of its
        // facilities. Facilities that cannot be reached are left out, so they do not give their
        // owner a distance.
        int facilityNear[kCountryCount] = {};
        bool owns[kCountryCount] = {};
        for (const FacilityRecord& f : game.facilities()) {
            if (!f.hasOwner() || f.ownerCountry() >= kCountryCount) continue;
            const int o = f.ownerCountry();
            const int d = game.distanceFromStart(c, kDistanceClass, f.col, f.row);
            if (d < 0) continue;
            if (!owns[o] || d < facilityNear[o]) facilityNear[o] = d;
            owns[o] = true;
        }
        // The lowest score wins, and on a tie the lower index. With the nearest facility at 10, a
        // start position at 30 gives 10 + min(30, 20) = 30, while one at 12 gives 22. Doubling the
        // facility distance keeps a remote start position from outweighing a close facility.
        int bestScore = kScoreBound;
        for (int i = 0; i < kCountryCount; ++i) {
            if (!has[i] || dist[i] >= kCapped) continue;
            // A country that holds no facility scores 0: nothing of its
            // own stands between it and the attacker.
            const int score = owns[i] ? facilityNear[i] + std::min(dist[i], 2 * facilityNear[i]) : 0;
            if (score < bestScore) {
                bestScore = score;
                target = i;
            }
        }
        if (target >= 0) break;
        // Last resort when no score gave a target: countries capped as unreachable are let in
        // here, and the straight hex distance between the start positions decides.
        const HexPoint p = game.startPosition(c);
        int bestHex = 0;
        for (int i = 0; i < kCountryCount; ++i) {
            if (!has[i] || dist[i] > kCapped) continue;
            const int d = hexDistance(p, game.startPosition(i));
            if (target < 0 || d < bestHex) {
                bestHex = d;
                target = i;
            }
        }
    }
    // Written also when nothing was found, so that a target from an earlier turn does not stay in
    // the record.
    game.country(c).targetCountry = static_cast<std::uint16_t>(target < 0 ? kTargetCountryNone : target);
    return target;
}

bool isHomeGuardKind(int category, int code)
{
    switch (category) {
    case 0: return code == 19 || code == 23;
    case 1: return code == 24 || code == 26;
    case 2: return code == 28 || code == 30;
    default: return false;
    }
}

// Looks at every troop in use, on the map or not, so a guard that is being carried still fills its
// category and no second one is named.
bool hasHomeGuard(VNQCGame& game, int country, int category)
{
    for (int i = 0; i < game.troopCount(country); ++i) {
        const TroopRecord& t = game.troop(country, i);
        if (!VNQCGame::isTroopInUse(t) || t.order.kind != OrderHomeGuard) continue;
        const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
        if (type && isHomeGuardKind(category, type->code)) return true;
    }
    return false;
}

void markHomeGuards(VNQCThinkContext& context, int country)
{
    VNQCGame& game = context.game;
    for (int category = 0; category < 3; ++category) {
        if (hasHomeGuard(game, country, category)) continue;
        int best = kGuardBound;
        int chosen = -1;
        for (int i = 0; i < game.troopCount(country); ++i) {
            const TroopRecord& t = game.troop(country, i);
            // Only troops on the map and free of any other order.
            if (!isThinkTroopOnMap(t) || (t.flags & (TroopCarried | TroopCarriesCargo)) || t.order.kind != 0) continue;
            const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
            if (!type || !isHomeGuardKind(category, type->code)) continue;
            // Measured with the troop's own movement type, so a short way its vehicle cannot take
            // does not count. Unreachable troops and those at 10000 or more are passed over; on a
            // tie the lower index stays.
            const int d = game.distanceFromStart(country, type->movementType, t.col, t.row);
            if (d < 0 || d >= best) continue;
            best = d;
            chosen = i;
        }
        if (chosen < 0) continue;
        TroopRecord& t = game.troop(country, chosen);
        // The old order is kept because the work index needs both the old and the new one to move
        // its entry.
        const TroopOrder before = t.order;
        t.order = TroopOrder{};
        t.order.kind = OrderHomeGuard;
        context.work.orderChanged(chosen, before, t.order);
    }
}

int VNQCThinkTurn::run()
{
    VNQCGame& game = context_.game;
    // Target and corridor belong to a country record, so an index beyond the countries skips them.
    if (country_ < kCountryCount) {
        chooseTargetCountry();
        if (VNQCThinkMap* map = game.thinkMap()) map->updateCorridor(game, country_);
    }
    if (!game.rule(RuleSupplyPhase)) game.resupplyCurrentCountry();
    // Must come before the home guards are marked, since marking reports its order changes to this
    // work object.
    context_.work.beginTurn(game, country_);
    if (country_ < kCountryCount) markHomeGuards(context_, country_);
    int result = 0;
    // The script ends early by throwing. Only this exception type is turned into a result; any
    // other passes through and skips the closing steps below.
    try {
        runThinkScript(context_, country_, policy_);
    } catch (const VNQCThinkProcActionExp& e) {
        result = e.code;
    }
    // The turn's last commands may have left the areas for their next
    // reader: the phases after the think and the map find them current.
    game.refreshZones();
    if (result == 0) {
        bringMainWindowToFront();
        showProgress(100);
        VNQCThinkPacing::pause(VNQCThinkPacing::instance().pauses().afterThinkMs, context_.stop);
        checkGhostTroops();
        bringMainWindowToFront();
        closeWindow(true);
    } else {
        // An interrupted turn does not wait for an answer from the main window, which may itself
        // be closing.
        closeWindow(false);
    }
    if (game.isUiRequestPending()) game.answerUiRequest(0);
    return result;
}

// Only the developer sees what a turn left inconsistent; nothing is mended.
void VNQCThinkTurn::checkGhostTroops()
{
    if (!windows_.isDeveloperMode()) return;
    const std::string report = ghostTroopReport(context_.game);
    if (!report.empty()) windows_.showGhostTroopReport(report);
}

int runThinkTurn(VNQCGame& game, VNQCCommandSession& session, VNQCWindowServices& windows, int country,
                 const std::atomic<bool>* stop)
{
    // No unit type changes while the computer thinks: its thousands of
    // range builds take the widest interception areas from one look.
    struct Hold {
        VNQCGame& game;
        const bool was;
        // Puts back the earlier setting rather than false, so a hold that was already in force
        // outlasts this turn. As a destructor it also runs when an exception leaves the function.
        ~Hold() { game.holdInterceptionReach(was); }
    } hold{game, game.holdInterceptionReach(true)};
    VNQCThinkContext context{game, session, turnWork(), stop};
    VNQCThinkTurn turn(context, windows, country);
    return turn.run();
}
