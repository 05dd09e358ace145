// The end of a war: who is defeated (capital lost, no troops left,
// transport goal out of reach) and who wins (the scenario's conditions,
// the last alliance standing), the capitals and facilities a defeated
// country leaves behind, and its removal from play.
#include "game/data/terrain.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"

#include <algorithm>
#include <cstring>

namespace {

// The ranges carry meaning: 1..99 are victories, and a defeat by another's victory is that state
// plus 100. Any new state has to fit isVictory and isUndecided.
enum VictoryState : uint16_t {
    StateUndecided = 0,
    StateLastAlliance = 1,
    StateConditionsMet = 3,
    StateUndecidedAlso = 100,
    StateCapitalLost = 111,
    StateNoTroops = 112,
    StateTransportLost = 113,
};
enum GameEndReason { ReasonCapitalLost = 0, ReasonWipedOut = 1, ReasonConditions = 2, ReasonOutOfReach = 5 };
// The kind found by a check is stored in progress_.gameOver when the war ends, so a real defeat
// must not be 0, which stands for a running game.
enum DefeatKind { DefeatNone = 0, DefeatCapital = 1, DefeatTroops = 2, DefeatTransport = 3 };
constexpr uint8_t kGameOverByConditions = 3;
// Victory-condition bytes of a country.
enum ConditionByte { ConditionObjectives = 0, ConditionKeyTroops = 1, ConditionTransport = 2, ConditionFlags = 3 };
// Bits of the ConditionFlags byte: the first adds the civil side's members to the transport goal,
// the second demands that the conditions asked for are met together.
constexpr uint8_t kCivilTransportCounts = 0x01;
constexpr uint8_t kEveryConditionNeeded = 0x02;

bool isVictory(int state) { return state >= 1 && state <= 99; }
bool isUndecided(int state) { return state == StateUndecided || state == StateUndecidedAlso; }

// The current country first with its allies in ascending order behind it,
// then the others in the order 0-7 in which the current one and country 0
// have changed places. While the civil side moves, the plain order.
std::vector<int> evaluationOrder(const VNQCGame& game, int current)
{
    std::vector<int> swapped(kCountryCount);
    for (int k = 0; k < kCountryCount; ++k) swapped[k] = k;
    if (current < 0 || current >= kCountryCount) return swapped;
    std::swap(swapped[0], swapped[current]);
    std::vector<int> order{current};
    for (int m = 0; m < kCountryCount; ++m)
        if (m != current && game.isAllied(current, m)) order.push_back(m);
    // With country 3 moving and 5 as its only ally, the swapped row is 3 1 2 0 4 5 6 7 and the
    // result 3 5 1 2 0 4 6 7. The order matters because the first country found to meet its
    // conditions wins.
    for (int m : swapped)
        if (m != current && !game.isAllied(current, m)) order.push_back(m);
    return order;
}

}  // namespace

HexPoint VNQCGame::startPosition(int country) const
{
    // Lists without a country of their own, such as the civil side, get the middle of the map.
    if (country < 0 || country >= kCountryCount) return {mapWidth_ / 2, mapHeight_ / 2};
    return {countries_[country].capitalColumn, countries_[country].capitalRow};
}

HexPoint VNQCGame::ownCapitalPosition(int country) const
{
    if (country < 0 || country >= kCountryCount) return {-1, -1};
    const HexPoint p = startPosition(country);
    if (!isOnMap(p.col, p.row)) return {-1, -1};
    const FacilityRecord* f = facilityAt(p.col, p.row);
    // Facility owners are stored as country + 1, with 0 for nobody. Once a capital is captured or
    // turned into a city, its recorded place no longer counts.
    if (!f || f->owner != country + 1 || f->terrainType != kCapitalTerrainType) return {-1, -1};
    return p;
}

bool VNQCGame::hasIntactCapital(int country) const
{
    // Searches the facilities by terrain category rather than the recorded capital place, so any
    // undamaged capital the country owns is enough.
    for (const FacilityRecord& f : facilities_)
        if (f.owner == country + 1 && terrainRecord(f.terrainType).category == TerrainCapital && f.state == 0) return true;
    return false;
}

int VNQCGame::countActiveTroops(int list) const
{
    int n = 0;
    for (int i = 0; i < troopCount(list); ++i) {
        const TroopRecord& t = troop(list, i);
        n += isTroopPresent(t) && !(t.flags & TroopInProduction);
    }
    return n;
}

int VNQCGame::countInactiveTroops(int list) const
{
    int n = 0;
    for (int i = 0; i < troopCount(list); ++i) {
        const TroopRecord& t = troop(list, i);
        // Takes the troops in use that countActiveTroops leaves out: those in production and those
        // not present. Free slots appear in neither count.
        n += isTroopInUse(t) && !(isTroopPresent(t) && !(t.flags & TroopInProduction));
    }
    return n;
}

// ---- Transport goals ----

int VNQCGame::transportRequired(int country) const
{
    if (country < 0 || country >= kCountryCount) return 0;
    const uint8_t* conditions = countries_[country].victoryConditions;
    int64_t total = progress_.transportMembers[country];
    if (conditions[ConditionFlags] & kCivilTransportCounts) total += progress_.transportMembers[kCivilSide];
    // The percentage is rounded up: 50 percent of 7 members is (350 + 99) / 100 = 4. Without any
    // transport members the requirement is 0.
    return static_cast<int>((total * conditions[ConditionTransport] + 99) / 100);
}

bool VNQCGame::isTransportGoalMet(int country) const
{
    if (country < 0 || country >= kCountryCount) return false;
    int64_t delivered = progress_.deliveredMembers[country];
    if (countries_[country].victoryConditions[ConditionFlags] & kCivilTransportCounts)
        delivered += progress_.deliveredMembers[kCivilSide];
    // At least one member must have arrived, otherwise a requirement of 0 would count as met from
    // the start.
    return delivered >= 1 && delivered >= transportRequired(country);
}

bool VNQCGame::isTransportGoalReachable(int country) const
{
    if (country == kCivilSide) {
        for (int c = 0; c < kCountryCount; ++c) {
            const uint8_t* conditions = countries_[c].victoryConditions;
            // The civil side has no goal of its own; it answers for the first country taking part
            // that counts civil transports. The call goes one level deep, since c is a real
            // country.
            if (isTakingPart(c) && conditions[ConditionTransport] > 0 && (conditions[ConditionFlags] & kCivilTransportCounts))
                return isTransportGoalReachable(c);
        }
        return true;
    }
    if (country < 0 || country >= kCountryCount) return true;
    const uint8_t* conditions = countries_[country].victoryConditions;
    if (conditions[ConditionTransport] == 0) return true;
    // Adds the members already delivered to those of troops in use that carry the transport mark,
    // which is the most that can still be reached.
    auto stillGoing = [this](int list) {
        int64_t members = progress_.deliveredMembers[list];
        for (int i = 0; i < troopCount(list); ++i) {
            const TroopRecord& t = troop(list, i);
            if (isTroopInUse(t) && (t.victoryMarks & VictoryMarkTransport)) members += t.memberCount();
        }
        return members;
    };
    int64_t s = stillGoing(country);
    if (conditions[ConditionFlags] & kCivilTransportCounts) s += stillGoing(kCivilSide);
    // If 10 are required, 4 delivered and 5 still under way, the sum of 9 puts the goal out of
    // reach.
    return s > 0 && s >= transportRequired(country);
}

// ---- Removal from play ----

void VNQCGame::destroyTroopForVictory(int list, int index)
{
    if (index < 0 || index >= troopCount(list)) return;
    // An installed destroyer takes over the entire removal, including losses and map cell; the
    // steps below are only the fallback.
    if (troopDestroyer_) {
        troopDestroyer_(list, index);
        return;
    }
    TroopRecord& t = troop(list, index);
    if (!isTroopInUse(t)) return;
    if (list < kCountryCount) {
        // The loss entry is copied from the record, so it has to precede eraseTroop. Only
        // countries keep such lists and loss counts.
        recordDestroyedTroop(list, index);
        ++countries_[list].troopsLost;
    }
    if (const UnitTypeRecord* type = master_.unitType(t.unitTypeId))
        if (isOnMap(t.col, t.row) && isTroopAt(t.col, t.row, type->layer(), list, index))
            setUnitAt(t.col, t.row, type->layer(), 0, 0);
    eraseTroop(list, index);
}

void VNQCGame::handOverCapitals(int country)
{
    const int bigCity = master_.terrainIndexes().largeCity;
    for (FacilityRecord& f : facilities_) {
        if (f.owner != country + 1 || terrainRecord(f.terrainType).category != TerrainCapital) continue;
        // Read before the terrain is changed, as transferFacilityStats needs the former type along
        // with the new one.
        const int before = effectiveTerrainType(f.col, f.row);
        if (bigCity >= 0) {
            const TerrainRecord& b = terrainRecord(bigCity);
            // The capital becomes a large city on the map and in the facility record alike, so
            // hasIntactCapital no longer finds it. Both durabilities are lowered to the city's
            // values if they were higher.
            hexCell(f.col, f.row).terrainType = static_cast<uint8_t>(bigCity);
            hexCell(f.col, f.row).graphic = b.graphic;
            f.terrainType = static_cast<uint8_t>(bigCity);
            f.captureDurability = std::min(f.captureDurability, b.occupationDurability);
            f.durability = std::min(f.durability, b.destructionDurability);
        }
        const int type = f.terrainType;
        int heir = -1;
        const int phase = progress_.phase;
        const int current = progress_.currentCountry;
        if (phase == PhaseMissile) {
            // In the missile phase the heir is the country giving the command. In the action and
            // product phases it is the moving country, or, if the loser itself is moving, the one
            // it attacked; 255 means nobody was attacked.
            heir = commandingCountry_ >= 0 ? listCountry(commandingCountry_) : -1;
        } else if (phase == PhaseAction || phase == PhaseProduct) {
            if (current != country && isTakingPart(current)) heir = current;
            else if (current == country && attackedCountry_ != 255) heir = attackedCountry_;
        }
        // From here on -1 means the place becomes ownerless, whether by rule or because no other
        // country qualifies.
        if (rule(RuleCapitalOwnerless) || heir < 0 || heir >= kCountryCount || heir == country) heir = -1;
        if (heir >= 0) {
            transferFacilityStats(heir + 1, type, country + 1, f.isUsable(), before);
            f.owner = static_cast<uint8_t>(heir + 1);
            // The heir keeps no more supplies than the new terrain type can store; an ownerless
            // place keeps none.
            f.stock = std::min(f.stock, terrainRecord(type).suppliesCapacity);
        } else {
            transferFacilityStats(0, type, country + 1, f.isUsable(), before);
            f.owner = 0;
            f.stock = 0;
        }
        destroyFacilityOccupants(f);
    }
}

void VNQCGame::destroyFacilityOccupants(FacilityRecord& f)
{
    for (FacilitySlot& slot : f.slots) {
        // Slots store the list + 1, so 0 is an empty slot. The troop index is checked because the
        // list may have been emptied in the meantime.
        if (slot.listPlusOne && slot.troop < troopCount(slot.listPlusOne - 1))
            destroyTroopForVictory(slot.listPlusOne - 1, slot.troop);
        slot = FacilitySlot{};
    }
    // A hex can hold a second unit on each altitude layer besides the facility's slots; these are
    // destroyed and cleared as well.
    for (int layer = 0; layer < kAltitudeLayers; ++layer) {
        HexOccupant unit{};
        if (!secondUnitAt(f.col, f.row, layer, unit)) continue;
        destroyTroopForVictory(unit.list, unit.index);
        setSecondUnitAt(f.col, f.row, layer, 0, 0);
    }
}

void VNQCGame::removeCountryFromPlay(int country)
{
    if (country < 0 || country >= kCountryCount) return;
    int heir = 0;
    if (!rule(RuleCapitalOwnerless)) {
        const HexPoint p = startPosition(country);
        const FacilityRecord* home = isOnMap(p.col, p.row) ? facilityAt(p.col, p.row) : nullptr;
        // Here heir is country + 1, with 0 for nobody. Whoever now owns the home hex inherits the
        // rest, which is why handOverCapitals must have run before. Without a facility there, the
        // moving country inherits.
        heir = home ? home->owner : progress_.currentCountry + 1;
        if (heir == country + 1 || heir > kCountryCount) heir = 0;
    }
    for (size_t n = 0; n < facilities_.size(); ++n) {
        FacilityRecord& f = facilities_[n];
        if (f.owner != country + 1) continue;
        // The supplies stay in the facility; only the two countries' statistics are credited with
        // them.
        if (heir && f.stock > 0) {
            countries_[heir - 1].stockGained += f.stock;
            countries_[country].secondStock += f.stock;
        }
        f.owner = static_cast<uint8_t>(heir);
        transferFacilityStats(heir, f.terrainType, country + 1, f.isUsable(), -1);
        // The new owner gets sight of what it has inherited, but only when sighting is in use.
        if (heir && sighting_) markFacilitySighting(static_cast<int>(n));
        destroyFacilityOccupants(f);
    }
    auto leaveMap = [this](int list) {
        for (int i = 0; i < troopCount(list); ++i) {
            TroopRecord& t = troop(list, i);
            if (!isTroopPresent(t)) continue;
            const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
            const int layer = type ? type->layer() : 0;
            if (isOnMap(t.col, t.row)) {
                // The troop is removed from wherever it is registered: its map cell, the facility
                // that houses it or, when in production, the second unit's place. A link left
                // behind would point at a wiped record.
                if (isTroopAt(t.col, t.row, layer, list, i)) setUnitAt(t.col, t.row, layer, 0, 0);
                else if (t.flags & TroopInFacility)
                    if (FacilityRecord* f = facilityAt(t.col, t.row)) f->removeOccupant(list, i);
                if (t.flags & TroopInProduction) setSecondUnitAt(t.col, t.row, layer, 0, 0);
            }
            t.used = 0;
            t.carryOverHigh = 0;
            if (list < kCountryCount) {
                const int event = events_->findByUnit(list, i);
                if (event >= 0) {
                    // A scenario event bound to the troop's destruction is shown before its entry
                    // is removed, since afterwards its index is no longer valid.
                    if (events_->record(event).kind == ScenarioEvent::TroopDestroyed) showScenarioEvent(event);
                    events_->removeByUnit(list, i);
                }
            }
        }
        // The records are wiped only after the loop, which still needs their positions and flags.
        // The count falls to 0 along with them.
        for (TroopRecord& t : list < kCountryCount ? mapLists_[list] : reserveLists_[list - kReserveListBase])
            std::memset(&t, 0, sizeof t);
        if (list < kCountryCount) troopCounts_[list] = 0;
        else reserveCounts_[list - kReserveListBase] = 0;
    };
    leaveMap(country);
    leaveMap(kReserveListBase + country);
    countries_[country].inPlay = 2;
    if (dirtyHexes_) dirtyHexes_->fill();
}

// ---- The evaluation ----

void VNQCGame::gameEndNoticeStep(bool showNotices, int country, int reason)
{
    if (showNotices && gameEndNotice_) gameEndNotice_(country, reason);
}

// The three condition cells of a country: 0 not asked, 1 asked and not
// met, 2 met.
bool VNQCGame::conditionsHold(int country, int (&cells)[3]) const
{
    const uint8_t* conditions = countries_[country].victoryConditions;
    const bool takesPart = isTakingPart(country);
    // The caller passes the cells zeroed. Only when every condition is needed are the ones asked
    // for set to 1, so that an unmet one blocks victory; otherwise unmet conditions stay 0 and do
    // no harm.
    if (takesPart && (conditions[ConditionFlags] & kEveryConditionNeeded))
        for (int k = 0; k < 3; ++k)
            if (conditions[k]) cells[k] = 1;
    if (conditions[ConditionTransport] > 0 && isTransportGoalMet(country)) cells[ConditionTransport] = 2;
    if (takesPart && conditions[ConditionObjectives]) {
        // Marked hexes without a facility do not count; a map without any
        // marked facility gives nobody this victory.
        int marked = 0;
        bool held = true, taken = false;
        for (const FacilityRecord& f : facilities_) {
            if (!isObjectiveHex(f.col, f.row)) continue;
            ++marked;
            const bool friendly = f.hasOwner() && f.ownerCountry() < kCountryCount && isAllied(country, f.ownerCountry());
            if (!friendly) held = false;
            if (f.owner == country + 1 && f.startOwner != country + 1) taken = true;
        }
        // The value 1 asks that the alliance hold all marked facilities. Any other value asks for
        // one that this country itself owns and did not own at the start.
        const bool met = conditions[ConditionObjectives] == 1 ? marked > 0 && held : taken;
        if (met) cells[ConditionObjectives] = 2;
    }
    if (takesPart && conditions[ConditionKeyTroops]) {
        int watched = 0, wiped = 0, fewer = 0;
        for (int m = 0; m < kCountryCount; ++m) {
            // Allies and countries that began without key troops are not watched.
            if (isAllied(country, m) || progress_.keyTroops[m] == 0) continue;
            ++watched;
            const int now = keyTroopCount(m);
            wiped += now == 0;
            fewer += now < progress_.keyTroops[m];
        }
        // The value 1 asks that each watched country has lost all its key troops, and fails if
        // there is none to watch. Otherwise a single loss by any of them is enough.
        const bool met = conditions[ConditionKeyTroops] == 1 ? watched > 0 && wiped == watched : fewer > 0;
        if (met) cells[ConditionKeyTroops] = 2;
    }
    bool anyMet = false;
    // If objectives and transport are asked for and only transport is met, the cells are 1 0 2 and
    // fail when every condition is needed. Without that flag they are 0 0 2 and hold. Three zeros
    // are no victory.
    for (int k = 0; k < 3; ++k) {
        if (cells[k] == 1) return false;
        anyMet |= cells[k] == 2;
    }
    return anyMet;
}

// What one check of the victory conditions has found so far.
struct VNQCGame::VictoryCheck {
    bool showNotices = false;
    bool changed = false;
    int kind = DefeatNone;
    // Wiped out while a transport of this command reached its goal: decided
    // only when no one has won by then.
    std::vector<int> deferred;
};

void VNQCGame::checkVictoryConditions(bool showNotices)
{
    // A reference on purpose: defeatCapitalLosers sets the troop-lost bit, and the tests below
    // must see it within the same check.
    uint8_t& flags = victoryCheckFlags_;
    VictoryCheck check;
    check.showNotices = showNotices;
    if (flags & VictoryCheckCapital) defeatCapitalLosers(check);
    if (flags & VictoryCheckTroopLost) defeatWipedOut(check);
    if (!isSimplePlay()) {
        if (flags & VictoryCheckTroopLost) defeatCutOffTransports(check);
        declareConditionWinners(check);
    }
    // Countries put off by defeatWipedOut are settled only now. A victory by conditions found
    // above ends the game first and spares them this defeat.
    if (progress_.gameOver == 0)
        for (int n : check.deferred) {
            if (!isTakingPart(n)) continue;
            gameEndNoticeStep(check.showNotices, n, ReasonWipedOut);
            handOverCapitals(n);
            defeatCountry(check, n, StateNoTroops);
            if (check.kind == DefeatNone) check.kind = DefeatTroops;
        }
    if (progress_.gameOver) shareTheVictory();
    // Needed only after a defeat, and only while nobody has won yet.
    if (check.changed && progress_.gameOver == 0) endIfOneAllianceIsLeft(check);
    // declareConditionWinners turns showNotices off after its own notice, so the winner is not
    // announced twice.
    if (progress_.gameOver == kGameOverByConditions && check.showNotices) {
        const int winner = victoriousCountry();
        if (winner >= 0) gameEndNoticeStep(true, winner, ReasonConditions);
    }
    flags = 0;
}

void VNQCGame::defeatCountry(VictoryCheck& check, int n, uint16_t state)
{
    // The state is set before the removal, so it already stands when removeCountryFromPlay shows
    // scenario events.
    countries_[n].victoryState = state;
    check.changed = true;
    removeCountryFromPlay(n);
}

void VNQCGame::defeatCapitalLosers(VictoryCheck& check)
{
    for (int n = 0; n < kCountryCount; ++n) {
        // The mask limits this defeat to countries recorded as having a capital; one that never
        // had one cannot lose it.
        if (!isTakingPart(n) || !((progress_.hasCapitalMask >> n) & 1) || hasIntactCapital(n)) continue;
        // Must come before defeatCountry: the removal looks at the home hex's owner to find the
        // heir, and would otherwise still find the loser there.
        handOverCapitals(n);
        countries_[n].victoryState = StateCapitalLost;
        gameEndNoticeStep(check.showNotices, n, ReasonCapitalLost);
        victoryCheckFlags_ |= VictoryCheckTroopLost;
        defeatCountry(check, n, StateCapitalLost);
        check.kind = DefeatCapital;
    }
}

void VNQCGame::defeatWipedOut(VictoryCheck& check)
{
    for (int n = 0; n < kCountryCount; ++n) {
        const CountryRecord& c = countries_[n];
        if (!isTakingPart(n) || c.membersAtStart == 0 || countActiveTroops(n) > 0) continue;
        // A country whose losses all happened in production is not regarded as wiped out.
        if (c.lostInProduction != 0 && c.lostInProduction == c.troopsLost) continue;
        // Equal counts mean the list has no free slot: it is empty, or everything in it is
        // inactive. Three troops in production are spared; with one slot freed and two in
        // production the country is wiped out.
        if (countInactiveTroops(n) == troopCount(n)) continue;
        victoryCheckFlags_ |= VictoryCheckKeyLost;
        // A delivery in this command may bring victory by the transport goal, so the decision
        // waits until the winners have been looked for.
        if (deliveredThisCommand_[n]) {
            check.deferred.push_back(n);
            continue;
        }
        gameEndNoticeStep(check.showNotices, n, ReasonWipedOut);
        handOverCapitals(n);
        defeatCountry(check, n, StateNoTroops);
        if (check.kind == DefeatNone) check.kind = DefeatTroops;
    }
}

void VNQCGame::defeatCutOffTransports(VictoryCheck& check)
{
    for (int n = 0; n < kCountryCount; ++n) {
        if (!isTakingPart(n) || countries_[n].victoryConditions[ConditionTransport] == 0 || isTransportGoalReachable(n))
            continue;
        countries_[n].victoryState = StateTransportLost;
        handOverCapitals(n);
        defeatCountry(check, n, StateTransportLost);
        check.kind = DefeatTransport;
        gameEndNoticeStep(check.showNotices, n, ReasonOutOfReach);
    }
}

// The first country in the evaluation order whose conditions hold wins, with
// every ally of it whose conditions hold too; the first winner's notice is
// the only one shown.
void VNQCGame::declareConditionWinners(VictoryCheck& check)
{
    const std::vector<int> order = evaluationOrder(*this, progress_.currentCountry);
    int firstWinner = -1;
    for (int n : order) {
        int cells[3] = {0, 0, 0};
        // The loop goes on after the first winner, so that allies behind it in the order can be
        // marked as winners by their own conditions.
        if (!isTakingPart(n) || !conditionsHold(n, cells)) continue;
        if (firstWinner >= 0 && !isAllied(firstWinner, n)) continue;
        progress_.gameOver = kGameOverByConditions;
        countries_[n].victoryState = StateConditionsMet;
        if (firstWinner >= 0) continue;
        firstWinner = n;
        if (check.showNotices && gameEndNotice_) {
            gameEndNoticeStep(true, n, ReasonConditions);
            check.showNotices = false;
        }
    }
}

// At the game's end the first winner's allies share its victory and every
// other undecided country is defeated by it.
void VNQCGame::shareTheVictory()
{
    int winner = -1;
    // The lowest-numbered country in a victory state sets the result. If there is none, as when
    // only the users have dropped out, the states stay unchanged.
    for (int n = 0; n < kCountryCount && winner < 0; ++n)
        if (isTakingPart(n) && isVictory(countries_[n].victoryState)) winner = n;
    if (winner < 0) return;
    const uint16_t v = countries_[winner].victoryState;
    for (int n = 0; n < kCountryCount; ++n)
        if (isTakingPart(n) && isUndecided(countries_[n].victoryState))
            countries_[n].victoryState = isAllied(winner, n) ? v : static_cast<uint16_t>(v + 100);
}

// After a defeat the game ends when only allies are left, or when no user's
// country is left of those the users played.
void VNQCGame::endIfOneAllianceIsLeft(const VictoryCheck& check)
{
    int first = -1;
    bool onlyAllies = true, anyUser = false, userLeft = false;
    for (int n = 0; n < kCountryCount; ++n) {
        // anyUser also counts users' countries that are out of play. A game without any user is
        // therefore not ended by the second branch below.
        anyUser |= countries_[n].control == ControlUser;
        if (!isTakingPart(n)) continue;
        userLeft |= countries_[n].control == ControlUser;
        // Each remaining country is compared with the first one only. With nobody left, onlyAllies
        // stays true and the game ends as well.
        if (first < 0) first = n;
        else if (!isAllied(first, n)) onlyAllies = false;
    }
    if (onlyAllies) {
        for (int n = 0; n < kCountryCount; ++n)
            if (isTakingPart(n)) countries_[n].victoryState = StateLastAlliance;
        // The kind cannot be DefeatNone here: this method runs only after a defeat, and each
        // defeat step sets one.
        progress_.gameOver = static_cast<uint8_t>(check.kind);
    } else if (anyUser && !userLeft) {
        progress_.gameOver = static_cast<uint8_t>(check.kind);
    }
}

int VNQCGame::victoriousCountry() const
{
    const int current = progress_.currentCountry;
    // The moving country comes first if it has won. The civil side's number lies outside the
    // countries, hence the bound.
    if (current < kCountryCount && isVictory(countries_[current].victoryState)) return current;
    for (int n = 0; n < kCountryCount; ++n)
        if (isVictory(countries_[n].victoryState)) return n;
    return -1;
}
