/*
 * Runs the think of one country or of the civil side from start to end. The constructor picks the
 * script, sizes the range cache and sets two base-distance flags in the shared work area; run then
 * gathers and sorts the troops, walks the rows and lets the country's facilities fire. For a troop
 * that matches a row, runRowForTroop gets an action per code from the factory, lends it a cached
 * range set and learns from its result whether to go on. Cached sets last one pass, while the kept
 * ranges behind them last the whole think. A check that must stop the think throws through all of
 * this.
 */
#include "game/ai/thinkscript.h"

#include "game/ai/commandsearches.h"
#include "game/ai/targetsearches.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkobjective.h"
#include "game/ai/thinkpacing.h"
#include "game/ai/thinkranges.h"
#include "game/data/game.h"
#include "game/data/utility.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"

#include <windows.h>

#include <algorithm>

namespace {

// run clears this bit on the troops it enters, and matchesCondition turns away a troop that has
// it, so a troop given the bit during the think drops out of the rows that follow.
constexpr std::uint16_t kPassedFlag = 0x2000;
constexpr int kShipClass = 4;
constexpr int kAircraftClass = 0;
constexpr int kShipMovement = 14;
constexpr int kFarBaseDistance = 8;
// A range set is about 16 bytes a hex; the cache keeps what fits here.
constexpr std::size_t kRangeCacheBytes = 48u << 20;
// The troops' kept ranges (a few hundred kilobytes each on the largest
// map, most of a thousand troops' ranges under this).
constexpr std::size_t kKeptRangeBytes = std::size_t{384} << 20;
constexpr int kKeptCountEvery = 64;

// Leaves the think from any depth. The checks here throw 0 for a country no longer taking part, 2
// for game over, 3 for the stop flag and 4 for a user's country that is not delegated; a nonzero
// answer from the user interface is thrown as it stands.
[[noreturn]] void abortThink(int code)
{
    throw VNQCThinkProcActionExp{code};
}

}  // namespace

VNQCThinkProc::VNQCThinkProc(VNQCThinkContext& context, int country, int policy)
    : context_(context), game_(context.game), country_(country), policy_(policy)
{
    context.work.farNavalBase = false;
    context.work.farAirBase = false;
    // Indexes from kCountryCount up mean the civil side. It has its own script and leaves the
    // constructor before the facility loop, so both base flags stay false for it.
    script_ = country < kCountryCount ? countryThinkScript(rowCount_) : civilThinkScript(rowCount_);
    VNQCThinkPacing::instance().readCounterSettings(sleepInterval_, sleepTime_);
    afterTroopMs_ = VNQCThinkPacing::instance().pauses().afterFinishedTroopMs;
    const std::size_t hexes = static_cast<std::size_t>(std::max(1, game_.mapWidth() * game_.mapHeight()));
    // Three ranges of 16 bytes a hex make up a set. A map of 100 by 100 hexes needs 480000 bytes
    // for each, so 104 sets fit; on a huge map the limit still stays at two.
    rangeLimit_ = std::max<std::size_t>(2, kRangeCacheBytes / (hexes * 16 * 3));
    if (country >= kCountryCount) return;
    for (const FacilityRecord& f : game_.facilities()) {
        if (!game_.isOnMap(f.col, f.row)) continue;
        if (!context.work.farNavalBase && game_.canBaseAtByClass(kShipClass, f.col, f.row, country)) {
            const int d = game_.distanceFromStart(country, kShipMovement, f.col, f.row);
            // One such base settles the flag, and the later facilities skip the test. A distance
            // of 8 is not far, 9 is, and -1 counts as far too.
            if (d == -1 || d > kFarBaseDistance) context.work.farNavalBase = true;
        }
        if (!context.work.farAirBase && game_.canBaseAtByClass(kAircraftClass, f.col, f.row, country)) {
            const int d = game_.distanceFromStart(country, kShipMovement, f.col, f.row);
            if (d == -1 || d > kFarBaseDistance) context.work.farAirBase = true;
        }
    }
}

VNQCThinkProc::~VNQCThinkProc()
{
    // The source names this think's range sets.
    context_.work.setAirServiceSource(nullptr);
}

// Asked anew for each row, since an action run for an earlier row may have changed the troop's
// flags, order or ammunition. An unknown unit type or condition code matches nothing.
bool VNQCThinkProc::matchesCondition(int troop, int code) const
{
    const TroopRecord& t = game_.troop(country_, troop);
    if (t.used != 1 || t.carryOverHigh != 0) return false;
    if (t.flags & (TroopInProduction | TroopActed | kPassedFlag)) return false;
    // Carried troops are shut out on the civil side alone; a country's carried troop can still
    // match.
    if (country_ >= kCountryCount && (t.flags & TroopCarried)) return false;
    const UnitTypeRecord* type = game_.masterData().unitType(t.unitTypeId);
    if (!type) return false;
    if (code >= 0 && code <= 56) return type->code == code;
    switch (code) {
    case ConditionAny: return true;
    case ConditionOccupier: return type->abilities & AbilityOccupation;
    case ConditionEngineer: return type->abilities & AbilityEngineers;
    case ConditionBuilder: return type->abilities & AbilityConstruction;
    case ConditionReadyWeapon: {
        if (!game_.canFight(t)) return false;
        // One slot has to meet all the demands by itself: a loaded weapon still reloading and a
        // second one that is ready but empty do not add up to a match.
        for (int i = 0; i < weaponSlotCount; ++i)
            if (type->hasWeapon(i) && type->weaponAttacks(i) > 0 && t.ammunition[i] > 0 && t.reload[i] == 0) return true;
        return false;
    }
    case ConditionMineHandler: return type->abilities & (AbilityMineClearing | AbilityMineSweeping);
    case ConditionMineClearer: return type->abilities & AbilityMineClearing;
    case ConditionMineSweeper: return type->abilities & AbilityMineSweeping;
    case ConditionInfantryCarrier: {
        const int m = type->mobilityClass();
        return m >= 1 && m <= 3 && type->canCarry(2);
    }
    case ConditionHomeGuard: return t.order.kind == OrderHomeGuard;
    default: return false;
    }
}

void VNQCThinkProc::checkAbort()
{
    if (game_.isUiRequestPending()) {
        // The answer is awaited before the other tests, so they see the control and taking-part
        // state as it is after the wait.
        const int answer = game_.waitForUiAnswer();
        if (answer != 0) abortThink(answer);
    }
    if (country_ < kCountryCount) {
        const CountryRecord& c = game_.country(country_);
        if (c.control == ControlUser && !game_.isDelegated()) abortThink(4);
        if (!game_.isTakingPart(country_)) abortThink(0);
    }
    if (context_.stop && *context_.stop) abortThink(3);
}

// Gives 1 when a facility in range can refuel the troop, 2 when a troop with supplies in range can
// carry it, 3 when there is just a troop that can supply it, and 0 for none of these or a unit
// outside the air layers. Facilities come first, so 2 and 3 also say that no facility serves.
int VNQCThinkProc::airServiceState(int troop, VNQCThinkRangeSet& ranges)
{
    const TroopRecord& t = game_.troop(country_, troop);
    const UnitTypeRecord* type = game_.masterData().unitType(t.unitTypeId);
    if (!type || type->layer() > kAirLayerLast) return 0;
    const VNQCMoveRange& c = *ranges.rangeC();
    const int mobility = type->mobilityClass();
    for (const FacilityRecord& f : game_.facilities())
        if (game_.isOnMap(f.col, f.row) && c.normalCostAt(f.col, f.row) >= 0 && f.canRefuel(game_, country_, mobility)) {
            return 1;
        }
    bool supplier = false;
    for (int i = 0; i < game_.troopCount(country_); ++i) {
        if (i == troop) continue;
        const TroopRecord& o = game_.troop(country_, i);
        if (!isThinkTroopOnMap(o) || !game_.isOnMap(o.col, o.row) || c.normalCostAt(o.col, o.row) < 0) continue;
        // A carrier ends the search at once, while a supplier is only remembered, because a
        // carrier later in the list still takes precedence over it.
        if (game_.canCarry(o, country_, troop) && game_.supplyStock(o) > 0) return 2;
        supplier = supplier || game_.canSupply(o, country_, troop, -1, -1);
    }
    return supplier ? 3 : 0;
}

// Looks for a set by troop and pass, and on a miss builds one, dropping the least recently used
// set when the cache is full. The cache owns the result: the pointer holds until that set is
// evicted or the pass ends.
VNQCThinkRangeSet* VNQCThinkProc::rangesFor(int troop, int pass)
{
    ++rangeClock_;
    for (auto& set : ranges_)
        if (set->fits(troop, pass)) {
            set->lastUse = rangeClock_;
            set->dropOutdated();
            return set.get();
        }
    if (ranges_.size() >= rangeLimit_) {
        auto oldest = std::min_element(ranges_.begin(), ranges_.end(),
                                       [](const auto& x, const auto& y) { return x->lastUse < y->lastUse; });
        oldest->reset();
        ranges_.erase(oldest);
    }
    // Adding up the bytes walks all the kept entries, so it is done once in 64 new sets. In
    // between, the budget test works with the last total.
    if (++setsSinceCount_ >= kKeptCountEvery) {
        setsSinceCount_ = 0;
        keptBytes_ = 0;
        for (const auto& k : kept_)
            if (k) keptBytes_ += k->bytes();
    }
    if (troop >= static_cast<int>(kept_.size())) kept_.resize(static_cast<std::size_t>(troop) + 1);
    // Over the budget a troop without kept ranges gets none, and its set is built with a null
    // pointer; those that already have them keep them.
    if (!kept_[troop] && keptBytes_ < kKeptRangeBytes) kept_[troop] = std::make_unique<VNQCThinkKeptRanges>();
    ranges_.push_back(
        std::make_unique<VNQCThinkRangeSet>(game_, context_.session, country_, troop, pass, kept_[troop].get()));
    ranges_.back()->lastUse = rangeClock_;
    ++rangeSetsBuilt_;
    return ranges_.back().get();
}

// The counter is shared by all rows and passes of a run. With an interval of 50 the pause comes
// after 50 built actions, but a click or a held button adds a whole interval and brings it on at
// once.
void VNQCThinkProc::pace(int& counter)
{
    // One look at the button answers both: a press since the last look, or
    // the button held down now (each look is a call to the window system).
    const SHORT state = GetAsyncKeyState(VK_LBUTTON);
    if (state & 1) {
        thinkClickSeen() = true;
        counter += sleepInterval_;
    } else if (state & 0x8000) {
        counter += sleepInterval_;
    }
    if (counter >= sleepInterval_) {
        VNQCThinkPacing::pause(sleepTime_, context_.stop);
        counter = 0;
    }
}

void VNQCThinkProc::runRowForTroop(const ThinkScriptRow& row, int troop, int pass, int& counter)
{
    VNQCThinkRangeSet* ranges = nullptr;
    for (int k = 0; k < 13; ++k) {
        const int code = row.actions[k];
        if (code == 0) break;
        bool finished = false;
        if (std::unique_ptr<VNQCThinkProcAction> action = createThinkAction(context_, code, country_, troop, policy_)) {
            if (!game_.canTroopAct(country_, troop, false)) {
                // No plan runs for a troop that cannot act: no ranges for it.
                action->setRanges(nullptr, nullptr, nullptr);
            } else {
                // Rows whose codes build nothing build no ranges either.
                if (!ranges) {
                    // Fetched at the first action that needs it and then reused along the row. The
                    // callback below holds this raw pointer, so it must be replaced or cleared
                    // before the set goes.
                    ranges = rangesFor(troop, pass);
                    context_.work.setAirServiceSource(
                        [this, troop, ranges] { return airServiceState(troop, *ranges); });
                } else {
                    ranges->dropOutdated();
                }
                action->setRanges(ranges);
            }
            // Of the three passes, the action is told only whether this is the last one.
            finished = action->run(pass == 2);
            ++actionsBuilt_;
            ++counter;
        }
        // Tested straight after the action, which may itself have ended the game, and before the
        // pause for a finished troop.
        if (game_.progress().gameOver) abortThink(2);
        if (finished) {
            VNQCThinkPacing::pause(afterTroopMs_, context_.stop);
            return;
        }
        pace(counter);
        checkAbort();
        // A troop that moved has new ranges.
        if (ranges && ranges->hasMoved()) ranges = nullptr;
    }
}

void VNQCThinkProc::run()
{
    std::vector<SortEntry> entries;
    // Troops beyond the work area's slots are left out. The list is made once, so a troop that
    // becomes eligible later in the think does not join it.
    const int n = std::min(game_.troopCount(country_), VNQCThinkWork::kTroopSlots);
    for (int i = 0; i < n; ++i) {
        TroopRecord& t = game_.troop(country_, i);
        if (t.used != 1 || t.carryOverHigh != 0 || (t.flags & (TroopInProduction | TroopActed))) continue;
        const UnitTypeRecord* type = game_.masterData().unitType(t.unitTypeId);
        if (!type) continue;
        t.flags = static_cast<std::uint16_t>(t.flags & ~kPassedFlag);
        // Keeps a type together and gives its stronger troops the smaller key: code 5 yields 500
        // at ten tenths and 507 at three. The + 10 keeps code 0 at full strength from going below
        // zero before the unsigned cast.
        const int key = type->code * 100 - t.strengthTenths(*type) + 10;
        entries.push_back({static_cast<std::uint16_t>(i), static_cast<std::uint32_t>(key)});
    }
    selectionSortEntries(entries, sortKeyLess);
    int counter = 0;
    for (int pass = 0; pass < 3; ++pass) {
        // A troop marked done in one pass is open again in the next, unless its own flags bar it.
        context_.work.clearDoneFlags();
        for (int r = 0; r < rowCount_; ++r) {
            const ThinkScriptRow& row = script_[r];
            // This row selects no troops. It runs the planner once, in the first pass and for a
            // country only.
            if (row.condition == ConditionObjectivePlanner) {
                if (pass == 0 && country_ < kCountryCount) {
                    VNQCThinkObjective planner(context_, country_, policy_);
                    planner.run();
                }
                continue;
            }
            if (row.actions[0] == 0) continue;
            for (const SortEntry& e : entries) {
                const int h = e.item;
                if (context_.work.isDone(h) || !matchesCondition(h, row.condition)) continue;
                runRowForTroop(row, h, pass, counter);
            }
        }
        // The callback points into a cached set, so it goes before the sets do. Sets are matched
        // by pass as well as troop, so none would serve the next pass.
        context_.work.setAirServiceSource(nullptr);
        ranges_.clear();
    }
    if (country_ >= kCountryCount) return;
    const std::vector<FacilityRecord>& facilities = game_.facilities();
    for (int i = 0; i < static_cast<int>(facilities.size()); ++i) {
        const FacilityRecord& f = game_.facility(i);
        // The owner field holds the country plus one.
        if (f.state != 0 || f.owner != country_ + 1) continue;
        fireFacilityMissiles(i);
        checkAbort();
    }
}

// A ready facility fires on one draw in three. The type reference counts from one, hence the n - 1
// given to both searches.
void VNQCThinkProc::fireFacilityMissiles(int i)
{
    const FacilityRecord& f = game_.facility(i);
    const int n = f.missileTypeRef();
    if (f.state != 0 || f.missilesLeft == 0 || n <= 0 || f.directionOrCountdown != 0) return;
    if (game_.randomInt(0, 2) != 0) return;
    std::vector<HexPoint> hits;
    {
        VNQCFireTargetSearch search(context_.session, country_, n - 1, f.col, f.row, 1);
        search.setMinRadius(2);
        search.run();
        for (int k = 0; k < search.resultCount(); ++k) hits.push_back({search.hit(k).col, search.hit(k).row});
    }
    // The area search also runs when a fire target was found but the drawn one was refused.
    if (launchAtRandomTarget(i, hits)) return;
    hits.clear();
    {
        VNQCAreaStrikeHexSearch search(context_.session, country_, n - 1, f.col, f.row);
        search.setMinRadius(2);
        search.run();
        for (int k = 0; k < search.resultCount(); ++k) hits.push_back({search.hit(k).col, search.hit(k).row});
    }
    launchAtRandomTarget(i, hits);
}

bool isFacilityWelcome(VNQCGame& game, int facilityPlusOne, int country, bool strict)
{
    // Zero or an index out of range means there is no facility to object to.
    if (facilityPlusOne <= 0 || facilityPlusOne > static_cast<int>(game.facilities().size())) return true;
    const FacilityRecord& f = game.facility(facilityPlusOne - 1);
    if (!f.hasOwner()) return !strict || !game.isHexOfPeacePartner(country, f.col, f.row);
    const int owner = f.ownerCountry();
    if (game.isAtPeace(owner, country)) return !strict;
    return game.isEnemy(owner, country);
}

bool VNQCThinkProc::launchAtRandomTarget(int facility, const std::vector<HexPoint>& hits)
{
    if (hits.empty()) return false;
    const HexPoint h = hits[game_.randomInt(0, static_cast<int>(hits.size()) - 1)];
    // Only a user's country that is played by delegation has its target vetted. One hex is drawn,
    // and if it is refused no other is tried from the same list.
    if (country_ < kCountryCount && game_.country(country_).control == ControlUser && game_.isDelegated()) {
        if (game_.isHexOfPeacePartner(country_, h.col, h.row)) return false;
        const FacilityRecord* f = game_.facilityAt(h.col, h.row);
        const int n = f ? static_cast<int>(f - game_.facilities().data()) + 1 : 0;
        if (!isFacilityWelcome(game_, n, country_, true)) return false;
    }
    VNQCCommandSession& session = context_.session;
    session.beginFacilityCommand(facility);
    session.launchMissileFromFacility(h.col, h.row, true);
    session.endCommand();
    return true;
}

void runThinkScript(VNQCThinkContext& context, int country, int policy)
{
    // The object lives for this call alone. When a check throws, its destructor still clears the
    // callback before the exception reaches the caller.
    VNQCThinkProc proc(context, country, policy);
    proc.run();
}
