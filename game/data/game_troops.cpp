// The troop lists of the game object: records, counts, serial numbers, the
// destroyed-troops lists, the end-of-turn fuel of aircraft and the small
// rules that copy, restore and move troops.
#include "game/data/game.h"
#include "game/data/rulenumbers.h"

#include <algorithm>
#include <cstring>

namespace {

// Indexed by country level 0..5, which the two modifier getters at the end check before reading.
// Level 3, for example, gives 15 for hits and 9 for evasion.
const int kLevelHit[6] = {0, 5, 10, 15, 20, 25};
const int kLevelEvasion[6] = {0, 3, 6, 9, 12, 15};

// Serial numbers carried by the used troops of a list, as a bit per number
// 1..size; serials beyond size cannot change an answer below it.
std::vector<bool> takenSerials(const TroopRecord* list, int count, int size)
{
    // Serials start at 1 and the bits at 0, so serial n sits at bit n - 1. A serial of 0 means no
    // number and must be kept out, or the index would fall below the vector.
    std::vector<bool> taken(static_cast<size_t>(size), false);
    for (int i = 0; i < count; ++i) {
        const TroopRecord& t = list[i];
        if (VNQCGame::isTroopInUse(t) && t.serial != 0 && t.serial <= size) taken[t.serial - 1] = true;
    }
    return taken;
}

}  // namespace

TroopRecord& VNQCGame::troop(int list, int index)
{
    // Lists from kReserveListBase upward live in a second array, shifted by that base. Neither
    // number is checked, so callers must have tested the index against troopCount first.
    return list < kReserveListBase ? mapLists_[list][index] : reserveLists_[list - kReserveListBase][index];
}

const TroopRecord& VNQCGame::troop(int list, int index) const
{
    return list < kReserveListBase ? mapLists_[list][index] : reserveLists_[list - kReserveListBase][index];
}

TroopLookup VNQCGame::troopLookup()
{
    // The lambda holds this, so a lookup must not outlive the game object. An unknown list has a
    // troopCount of 0, so it ends in nullptr here and never reaches the unchecked troop().
    return [this](int list, int index) -> TroopRecord* {
        if (index < 0 || index >= troopCount(list)) return nullptr;
        return &troop(list, index);
    };
}

TroopLookup VNQCGame::constTroopLookup() const
{
    // TroopLookup hands out writable pointers, hence the cast. Whoever gets the lookup from a
    // const game has to treat the records as read-only.
    return const_cast<VNQCGame*>(this)->troopLookup();
}

int VNQCGame::troopCount(int list) const
{
    // The count is the length of the occupied part of a list and includes freed slots inside it,
    // so loops over it must still ask isTroopInUse. Unknown lists yield 0 and such loops simply do
    // not run.
    if (list >= 0 && list < kMapLists) return troopCounts_[list];
    if (isReserveList(list)) return reserveCounts_[list - kReserveListBase];
    return 0;
}

void VNQCGame::clearTroopLists()
{
    for (int i = 0; i < kMapLists; ++i) {
        // The whole storage is wiped, not just the first troopCount records, so nothing old lies
        // beyond the counts.
        for (TroopRecord& t : mapLists_[i]) std::memset(&t, 0, sizeof t);
        troopCounts_[i] = 0;
    }
    for (int i = 0; i < kReserveLists; ++i) {
        for (TroopRecord& t : reserveLists_[i]) std::memset(&t, 0, sizeof t);
        reserveCounts_[i] = 0;
    }
    std::memset(destroyed_, 0, sizeof destroyed_);
}

int VNQCGame::freeTroopSlot(int list) const
{
    // Looks for a hole below the count only. A result of -1 means there is no hole, not that the
    // list is full; takeTroopSlot can still lengthen it.
    for (int i = 0; i < troopCount(list); ++i)
        if (!isTroopInUse(troop(list, i))) return i;
    return -1;
}

int VNQCGame::takeTroopSlot(int list)
{
    // Holes are reused before the list grows, and no record is ever shifted. That matters because
    // map cells, facility slots and cargo links refer to troops by list and index.
    int r = freeTroopSlot(list);
    if (r < 0) {
        int& count = list < kReserveListBase ? troopCounts_[list] : reserveCounts_[list - kReserveListBase];
        if (count >= kTroopListSize) return -1;
        r = count++;
    }
    // A reused slot may still hold data of its former troop, so the record is zeroed before the
    // caller fills it.
    std::memset(&troop(list, r), 0, sizeof(TroopRecord));
    return r;
}

int VNQCGame::troopLimit(int list) const
{
    int country = listCountry(list);
    // Lists that belong to no country have no limit of their own and get the full list size. A
    // country's limit is capped by that size too.
    if (country < 0 || country >= kCountryCount) return kTroopListSize;
    return std::min<int>(countries_[country].troopLimit, kTroopListSize);
}

int VNQCGame::nextTroopSerial(int country) const
{
    const int limit = troopLimit(country);
    // Picks the lowest free number: with serials 1, 2 and 4 taken and a limit of 5 the answer is
    // 3. When 1..limit are all taken it is -1. The list is indexed directly, so only map lists may
    // be passed.
    std::vector<bool> taken = takenSerials(mapLists_[country].data(), troopCounts_[country], limit);
    for (int i = 0; i < limit; ++i)
        if (!taken[i]) return i + 1;
    return -1;
}

void VNQCGame::collectFreeTroopNumbers(int country, std::vector<int>& numbers) const
{
    const int limit = troopLimit(country);
    std::vector<bool> taken = takenSerials(mapLists_[country].data(), troopCounts_[country], limit);
    // Numbers are appended in ascending order; whatever the caller already has in the vector
    // stays.
    for (int i = 0; i < limit; ++i)
        if (!taken[i]) numbers.push_back(i + 1);
}

void VNQCGame::recordDestroyedTroop(int country, int index)
{
    // Must run while the troop's record is still filled, since name, type and position are copied
    // from it. destroyTroopForVictory therefore calls this before eraseTroop.
    const int turn = progress_.turn;
    DestroyedTroopRecord* list = destroyed_[country];
    DestroyedTroopRecord* entry =
        std::find_if(list, list + kDestroyedListSize, [](const DestroyedTroopRecord& d) { return !d.isUsed(); });
    // With no free entry left, the list moves up by one and the first entry, the oldest, drops
    // out. The new loss then takes the last place.
    if (entry == list + kDestroyedListSize) {
        std::memmove(list, list + 1, sizeof(DestroyedTroopRecord) * (kDestroyedListSize - 1));
        entry = list + kDestroyedListSize - 1;
    }
    const TroopRecord& t = troop(country, index);
    std::memset(entry, 0, sizeof *entry);
    entry->turn = static_cast<uint8_t>(turn);
    entry->serial = static_cast<uint8_t>(t.serial);
    std::memcpy(entry->name, t.name, sizeof entry->name);
    entry->unitTypeId = t.unitTypeId;
    entry->col = t.col;
    entry->row = t.row;
    entry->inUse = 1;
    // One bit per country that can see the troop at this moment: sight by countries 0 and 3 gives
    // 1 + 8 = 9.
    for (int n = 0; n < kCountryCount; ++n)
        if (canCountrySeeTroop(n, country, index)) entry->seenBy |= static_cast<uint8_t>(1 << n);
}

int VNQCGame::usedTroopCount(int list) const
{
    int n = 0;
    for (int i = 0; i < troopCount(list); ++i) n += isTroopInUse(troop(list, i));
    return n;
}

void VNQCGame::beginProgress(int country)
{
    // Troops that have already acted count as done from the start, so a turn taken up midway does
    // not begin again at zero.
    progressTotal_ = usedTroopCount(country);
    progressDone_ = 0;
    progressReported_ = 0;
    for (int i = 0; i < troopCount(country); ++i) {
        const TroopRecord& t = troop(country, i);
        if (isTroopPresent(t) && !(t.flags & TroopInProduction) && (t.flags & TroopActed)) ++progressDone_;
    }
}

int VNQCGame::advanceProgress()
{
    ++progressDone_;
    // Without a troop in use nothing is shown until the turn's closing 100.
    if (progressTotal_ <= 0) return -1;
    // The product is formed in 64 bits and the result capped at 100, as more steps may be counted
    // than there were troops at the start.
    const int p = std::min(100, static_cast<int>(static_cast<int64_t>(progressDone_) * 100 / progressTotal_));
    // Reports only when at least 4 points have been gained since the last report. With 50 troops
    // the first step makes 2 and returns -1, the second makes 4 and is reported, the third makes 6
    // and is held back again.
    if (p < progressReported_ + 4) return -1;
    progressReported_ = p;
    return p;
}

int VNQCGame::onMapTroopCount(int list) const
{
    int n = 0;
    for (int i = 0; i < troopCount(list); ++i) n += isTroopPresent(troop(list, i));
    return n;
}

int VNQCGame::onMapMemberCount(int list) const
{
    int n = 0;
    for (int i = 0; i < troopCount(list); ++i)
        if (isTroopPresent(troop(list, i))) n += troop(list, i).memberCount();
    return n;
}

bool VNQCGame::hasNoTroopOnMap() const
{
    // Only the map lists are searched; troops waiting in the reserve lists do not make the answer
    // false.
    for (int list = 0; list < kMapLists; ++list)
        for (int i = 0; i < troopCounts_[list]; ++i) {
            const TroopRecord& t = mapLists_[list][i];
            if (isTroopInUse(t) && !(t.flags & kOffMapFlags)) return false;
        }
    return true;
}

bool VNQCGame::noTroopInsideFacility() const
{
    for (int list = 0; list < kMapLists; ++list)
        for (int i = 0; i < troopCounts_[list]; ++i) {
            const TroopRecord& t = mapLists_[list][i];
            if (isTroopInUse(t) && (t.flags & TroopInFacility)) return false;
        }
    return true;
}

// Every troop in use of the map lists must be of a known, enabled unit type.
bool VNQCGame::checkMapUnitTypes() const
{
    for (int list = 0; list < kMapLists; ++list)
        for (int i = 0; i < troopCounts_[list]; ++i) {
            const TroopRecord& t = mapLists_[list][i];
            if (!isTroopInUse(t)) continue;
            const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
            // The civil side's types are never offered for production, so
            // only their presence is asked.
            if (!type || (type->enabled == 0 && list != kCivilSide)) return false;
        }
    return true;
}

int VNQCGame::addPopupChoice(int low, int high)
{
    // Both values share one 32-bit entry, so each must lie in 0..65535 to come back unchanged. Low
    // 5 and high 2 are stored as 0x00020005. The returned index is what popupChoice expects.
    positionList_.push_back((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
    return static_cast<int>(positionList_.size()) - 1;
}

void VNQCGame::popupChoice(int i, int& low, int& high) const
{
    low = static_cast<int>(positionList_[i] & 0xFFFF);
    high = static_cast<int>(positionList_[i] >> 16);
}

bool VNQCGame::restsWithoutFuel(const TroopRecord& t, int list, int mobilityClass) const
{
    // Two ways to be spared: a facility that can refuel this class, which counts only while
    // RuleStorage is off, or a fitting base for mobility class 1 or 2.
    const FacilityRecord* f = facilityAt(t.col, t.row);
    if (!rule(RuleStorage) && f && f->canRefuel(*this, list, mobilityClass)) return true;
    const bool base = (mobilityClass == 1 && isVtolBaseAt(t.col, t.row, -1)) ||
                      (mobilityClass == 2 && isHelicopterBaseAt(t.col, t.row, -1));
    if (!base) return false;
    // A base hex without a facility is open to anyone. With a facility, the owner must be allied
    // to the list unless the rule opens any building; an ownerless one does not serve.
    return rule(RuleBasingAtAnyBuilding) || !f || (f->hasOwner() && isAllied(f->ownerCountry(), list));
}

void VNQCGame::recordCrash(int list, int index, int layer)
{
    // The crash is logged first, while fuel and map slot are still as they were. The record itself
    // is not erased here; that is left to the caller's handler.
    history().addCrash(list, index);
    TroopRecord& t = troop(list, index);
    t.fuel = 0;
    // Only the troop's own slot: a damaged record may sit where another troop is shown.
    if (isTroopAt(t.col, t.row, layer, list, index)) setUnitAt(t.col, t.row, layer, 0, 0);
    if (dirtyHexes_) dirtyHexes_->set(t.col, t.row);
}

void VNQCGame::consumeAirborneFuel(int list)
{
    constexpr uint16_t skipped = TroopInProduction | TroopActed | TroopCarried | TroopInFacility;
    bool crashed = false;
    for (int i = 0; i < troopCount(list); ++i) {
        TroopRecord& t = troop(list, i);
        // A troop that has acted is spared this charge, as are those in production, carried or
        // inside a facility.
        if (!isTroopPresent(t) || (t.flags & skipped)) continue;
        const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
        if (!type || type->movementGroup() != 0) continue;
        if (restsWithoutFuel(t, list, type->mobilityClass())) continue;
        const int move = t.pack < armamentPackCount ? type->packs[t.pack].normalMove : 0;
        // Half the pack's normal move is charged, or a quarter under RuleLeastFuel: a move of 12
        // costs 6 or 3. An invalid pack number costs nothing.
        const int due = rule(RuleLeastFuel) ? move / 4 : move / 2;
        // Fuel must exceed the charge. With 6 due, a troop with 7 goes on with 1, while one with
        // exactly 6 crashes.
        if (due < t.fuel) {
            t.fuel = static_cast<uint16_t>(t.fuel - due);
            continue;
        }
        recordCrash(list, i, type->layer());
        if (aircraftCrashHandler_) aircraftCrashHandler_(list, i);
        victoryCheckFlags_ |= VictoryCheckTroopLost;
        crashed = true;
    }
    // A country whose last troops fell from the sky is decided now, not at
    // the next turn's opening.
    if (crashed) checkVictoryConditions(true);
    // The acted marks may be cleared only after the fuel loop, because that loop uses them to
    // decide who is spared.
    auto clearActed = [this](int code) {
        forEachTroopOnMap(code, [](int, TroopRecord& t) { t.flags &= static_cast<uint16_t>(~TroopActed); });
    };
    clearActed(list);
    if (list < kCountryCount) clearActed(kReserveListBase + list);
}

int VNQCGame::restoreTroopFully(int list, int index)
{
    TroopRecord& t = troop(list, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return t.pack;
    // The cap of 10 keeps the loops below within the strength slots.
    const int size = std::min<int>(t.formationSize(*type), 10);
    // Counted before the gaps are filled, because the experience is spread over the larger
    // formation: 6 members with 50, brought up to 10, leave 6 * 50 / 10 = 30.
    const int members = t.memberCount();
    if (missingMembers(t) > 0) {
        for (int k = 0; k < size; ++k)
            if (t.strengths[k] == 0) t.strengths[k] = type->durability;
        const int now = t.memberCount();
        if (now > 0) t.setExperience(members * t.experience / now, false);
    }
    if (needsRepair(t))
        for (int k = 0; k < size; ++k) t.strengths[k] = type->durability;
    t.fatigue = 0;
    return t.selectPack(master_, t.pack);
}

int VNQCGame::copyTroopToList(int target, int list, int index, int carrierIndexPlusOne)
{
    const TroopRecord& source = troop(list, index);
    // Space is checked for the troop and its cargo before anything is written. Room is the unused
    // tail of the list plus its holes.
    int needed = 1 + cargoCount(source, list);
    int room = kTroopListSize - troopCount(target);
    for (int i = 0; i < troopCount(target); ++i) room += !isTroopInUse(troop(target, i));
    if (room < needed) return -1;

    const int r = takeTroopSlot(target);
    if (r < 0) return -1;
    TroopRecord& copy = troop(target, r);
    copy = source;
    // The copy already sits in the target list, so its inherited number must be cleared first.
    // Otherwise nextTroopSerial would see that number as taken.
    copy.serial = 0;
    // A fresh number: the source's, or the index + 1, may belong to another troop.
    const int serial = target < kMapLists ? nextTroopSerial(target) : 0;
    // No free number (-1) becomes 0, the mark for a troop without one. Reserve lists get 0 as
    // well.
    copy.serial = static_cast<uint16_t>(std::max(serial, 0));
    for (int k = 0; k < 8; ++k) {
        int cargoList = list;
        const int carried = source.cargo(k, cargoList) - 1;
        if (carried < 0) continue;
        // The cargo is copied by the same method, with this copy's index + 1 as its carrier. If
        // that fails the link is cleared, as it would still name the source's cargo.
        const int c = copyTroopToList(target, cargoList, carried, r + 1);
        if (c < 0)
            troop(target, r).clearCargo(k);
        else
            troop(target, r).setCargo(k, c);
    }
    TroopRecord& done = troop(target, r);
    if (carrierIndexPlusOne > 0) {
        done.carrierIndex = static_cast<uint16_t>(carrierIndexPlusOne);
        done.carrierList = static_cast<uint8_t>(target + 1);
    }
    return r;
}

void VNQCGame::stepInDirection(int& col, int& row, int direction)
{
    // Odd rows are shifted against even ones, so the column step depends on the row's parity.
    // Direction 3 from column 4 leads to column 4 on an even row but 5 on an odd one, both one row
    // lower in number. Directions three apart are opposites.
    const int s = row & 1;
    static const int dCol[6][2] = {{-1, 0}, {-1, -1}, {-1, 0}, {0, 1}, {1, 1}, {0, 1}};
    static const int dRow[6] = {1, 0, -1, -1, 0, 1};
    if (direction < 0 || direction > 5) return;
    col += dCol[direction][s];
    row += dRow[direction];
}

int VNQCGame::levelHitModifier(int country) const
{
    // Levels have no effect in simple play, and a country or level out of range also gives 0.
    if (isSimplePlay() || country < 0 || country >= kCountryCount) return 0;
    const int level = countries_[country].level;
    return level >= 0 && level <= 5 ? kLevelHit[level] : 0;
}

int VNQCGame::levelEvasionModifier(int country) const
{
    if (isSimplePlay() || country < 0 || country >= kCountryCount) return 0;
    const int level = countries_[country].level;
    return level >= 0 && level <= 5 ? kLevelEvasion[level] : 0;
}

void VNQCGame::setMoveLimit(bool on, int movesPerTurn)
{
    ScenarioHeader& header = headerHolder_.header();
    header.moveLimitOn = on ? 1 : 0;
    header.movesPerTurn = movesPerTurn;
    // The countries keep their own copies of the setting, so header and countries are changed
    // together. The moves left start again at the full number.
    for (CountryRecord& c : countries_) {
        c.moveLimitOn = on ? 1 : 0;
        c.movesPerTurn = movesPerTurn;
        c.movesLeft = movesPerTurn;
    }
}

void VNQCGame::consumeMovesLeft(int country, int moves)
{
    int32_t& left = countries_[country].movesLeft;
    // Subtracts only when enough moves are left, so the count cannot fall below zero.
    if (left > 0 && left >= moves) left -= moves;
}
