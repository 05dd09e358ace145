// Countries and alliances of the game object: relations, per-side values,
// the troop lists of the troop windows and the passes over all troops.
#include "game/data/game.h"

#include "game/data/troopsort.h"

#include <algorithm>
#include <cstring>

namespace {

// Length of a troop list whose number is no country; countries use their own troop limit.
constexpr int kOtherSideSlots = 200;

// A bit number outside 0-15 counts as not set, which also keeps the shift within the width of the
// mask.
bool hasBit(unsigned mask, int bit)
{
    return bit >= 0 && bit < 16 && ((mask >> bit) & 1u) != 0;
}

// Every troop in use of lists 0-8 (up to their counts) whose unit type exists.
template <typename Visit>
void forUsedMapTroops(VNQCGame& game, Visit visit)
{
    for (int list = 0; list < VNQCGame::kMapLists; ++list) {
        for (int i = 0; i < game.troopCount(list); ++i) {
            TroopRecord& troop = game.troop(list, i);
            if (!VNQCGame::isTroopInUse(troop)) continue;
            // The visitor gets the record itself, so its changes land directly in the game's troop
            // lists.
            if (const UnitTypeRecord* type = game.masterData().unitType(troop.unitTypeId)) visit(troop, *type);
        }
    }
}

}  // namespace

// Tells whether side a counts b as an ally; a side is its own ally. Between two countries only a's
// mask is read, so the masks of both must be kept in step if the order of the arguments is not to
// matter.
bool VNQCGame::isAllied(int a, int b) const
{
    if (a == b) return true;
    if (a >= kCivilSide || b >= kCivilSide) {
        const int other = a < kCivilSide ? a : b;
        // Alliances with the civil side are not in the country masks but in the first element of
        // the alliance block, with one bit per country.
        return hasBit(allianceBlock_[0], other);
    }
    if (a < 0 || b < 0) return false;
    return hasBit(countries_[a].allianceMask, b);
}

bool VNQCGame::isAtPeace(int a, int b) const
{
    if (a >= kCivilSide || b >= kCivilSide || a < 0 || b < 0) return false;
    return hasBit(countries_[a].peaceMask, b);
}

// Peace exists only between countries, so towards the civil side a country is either ally or
// enemy.
bool VNQCGame::isEnemy(int a, int b) const
{
    return !isAllied(a, b) && !isAtPeace(a, b);
}

// Builds the mask with the civil side's bit included. For a country that bit comes from the
// alliance block through isAllied, so use this rather than the raw country mask when the civil
// side matters.
uint16_t VNQCGame::allianceMask(int side) const
{
    const uint16_t civilBit = 1u << kCivilSide;
    if (side >= kCivilSide) return static_cast<uint16_t>(allianceBlock_[0] | civilBit);
    if (side < 0) return 0;
    uint16_t mask = countries_[side].allianceMask;
    if (isAllied(side, kCivilSide)) mask |= civilBit;
    return mask;
}

bool VNQCGame::isTakingPart(int n) const
{
    return n >= 0 && n < kCountryCount && countries_[n].control != ControlAbsent && countries_[n].inPlay == 1;
}

void VNQCGame::trimAlliancesToPresentCountries()
{
    uint8_t present = 0;
    for (int n = 0; n < kCountryCount; ++n)
        if (countries_[n].control != ControlAbsent) present = static_cast<uint8_t>(present | (1u << n));
    // With only countries 0 and 2 present the mask is 5, and an alliance mask of 7 becomes 5.
    // Absent countries have their own masks trimmed as well.
    for (CountryRecord& c : countries_) c.allianceMask &= present;
}

int VNQCGame::troopSlotCount(int n) const
{
    return n >= 0 && n < kCountryCount ? troopLimit(n) : kOtherSideSlots;
}

void VNQCGame::capTroopLimits()
{
    for (CountryRecord& c : countries_)
        c.troopLimit = static_cast<uint16_t>(std::min<int>(c.troopLimit, kTroopListSize));
}

// Adds up members times unit price over the present troops, in 64 bits because large armies could
// exceed 32. Troops of an unknown unit type add nothing, and a side that is no country gives 0.
int64_t VNQCGame::forceValue(int n) const
{
    if (n < 0 || n >= kCountryCount) return 0;
    int64_t total = 0;
    for (int i = 0; i < troopCount(n); ++i) {
        const TroopRecord& troop = this->troop(n, i);
        if (!isTroopPresent(troop)) continue;
        const UnitTypeRecord* type = master_.unitType(troop.unitTypeId);
        if (type) total += static_cast<int64_t>(troop.memberCount()) * type->price;
    }
    return total;
}

// Appends to what the caller's vector already holds, and two troops with the same goal give two
// entries.
void VNQCGame::collectTransportGoals(std::vector<HexPoint>& goals) const
{
    for (int list = 0; list < kMapLists; ++list) {
        for (int i = 0; i < troopCount(list); ++i) {
            const TroopRecord& t = troop(list, i);
            if (isTroopInUse(t) && (t.victoryMarks & VictoryMarkTransport)) goals.push_back({t.goalCol, t.goalRow});
        }
    }
}

bool VNQCGame::isObjectiveHex(int col, int row) const
{
    // Picture numbers on the map count from 1, so number 1 is record 0, and number 0 becomes -1
    // and fails the range check. That check must come before the record is read.
    const int picture = hexPictureIndex(col, row) - 1;
    return picture >= 0 && picture < VNQCHexPictureTable::kSize && hexPictures_->record(picture).objective != 0;
}

// Appends the marked pictures first, then the present position of each troop in use that carries a
// victory mark. For a transport troop this is where it stands, not its goal, which
// collectTransportGoals gives.
void VNQCGame::collectObjectiveMarks(std::vector<HexPoint>& marks) const
{
    for (int i = 0; i < VNQCHexPictureTable::kSize; ++i) {
        const ScenarioHexPicture& p = hexPictures_->record(i);
        if (p.objective) marks.push_back({p.col, p.row});
    }
    for (int list = 0; list < kMapLists; ++list) {
        for (int i = 0; i < troopCount(list); ++i) {
            const TroopRecord& t = troop(list, i);
            if (isTroopInUse(t) && (t.victoryMarks & VictoryMarksAny)) marks.push_back({t.col, t.row});
        }
    }
}

// Fills the list with a reference to every slot of the side, empty ones included, and returns that
// number of slots, not of troops. The key and direction are stored with it. A key without a
// comparator leaves the slot order.
int VNQCGame::buildTroopList(int list, int key, bool descending)
{
    if (list < 0 || list >= kMapLists) return 0;
    std::vector<uint32_t>& refs = troopListRefs_[list];
    refs.clear();
    const int count = troopSlotCount(list);
    for (int i = 0; i < count; ++i) refs.push_back(makeTroopRef(list, i));
    troopListKey_[list] = key;
    troopListDescending_[list] = descending;
    if (TroopRefComparator before = troopRefComparator(key)) selectionSortTroopRefs(refs, before);
    if (descending) {
        // Only the leading run of present troops is turned round, so empty slots stay at the end.
        // Slots 0-4 with three present troops in slot order become 2, 1, 0, 3, 4. The index is
        // checked against the count first, so that troop() is not asked for a slot beyond it.
        auto end = std::find_if(refs.begin(), refs.end(), [&](uint32_t ref) {
            const int index = troopRefIndex(ref);
            return index >= troopCount(list) || !isTroopPresent(troop(list, index));
        });
        std::reverse(refs.begin(), end);
    }
    return static_cast<int>(refs.size());
}

void VNQCGame::refillMapTroops()
{
    forUsedMapTroops(*this, [&](TroopRecord& troop, const UnitTypeRecord& type) {
        const int size = troop.formationSize(type);
        // Members with any strength left go back to full durability, while those at 0 stay lost.
        // Entries beyond the formation size are cleared.
        for (int i = 0; i < 10; ++i) troop.strengths[i] = i < size && troop.strengths[i] != 0 ? type.durability : 0;
        troop.selectPack(master_, troop.pack);
        // Must follow the strengths, so that the full count is taken from the refilled troop.
        troop.fullMemberCount = static_cast<uint8_t>(troop.memberCount());
    });
}

// Lowers strengths, ammunition and fuel to what the unit type allows and raises nothing, so it
// suits troops whose unit types have changed beneath them.
void VNQCGame::clampTroopsToUnitTypes()
{
    forUsedMapTroops(*this, [&](TroopRecord& troop, const UnitTypeRecord& type) {
        const int size = troop.formationSize(type);
        for (int i = 0; i < 10; ++i)
            troop.strengths[i] = i < size ? std::min(troop.strengths[i], type.durability) : uint8_t{0};
        // Leaves only this visit; the pass goes on with the next troop. The strengths are already
        // limited, but without a valid pack there is no ammunition or fuel ceiling to look up.
        if (troop.pack >= armamentPackCount) return;
        const UnitTypeRecord* target = type.transformTargetType(master_);
        const ArmamentPack& pack = type.packs[troop.pack];
        for (int i = 0; i < weaponSlotCount; ++i) {
            int ceiling = pack.ammunition[i];
            // A troop that can transform may carry the larger load of its two forms. With 4 rounds
            // here and 6 in the target type, 8 rounds are cut to 6. Fuel below is limited by the
            // current form alone.
            if (target) ceiling = std::max<int>(ceiling, target->packs[troop.pack].ammunition[i]);
            troop.ammunition[i] = static_cast<uint8_t>(std::min<int>(troop.ammunition[i], ceiling));
        }
        troop.fuel = std::min(troop.fuel, pack.fuel);
    });
}

namespace {

bool sameText(const char* a, const char* b, size_t size)
{
    // The comparison ends at the terminator, so leftover bytes behind it don't count.
    return std::strncmp(a, b, size) == 0;
}

bool sameArmament(const ArmamentRecord& a, const ArmamentRecord& b)
{
    // The two names must stay the first fields of the record, since the byte comparison starts
    // right behind them.
    constexpr size_t kNames = armamentNameSize + armamentSubNameSize;
    return sameText(a.name, b.name, sizeof a.name) && sameText(a.subName, b.subName, sizeof a.subName) &&
           std::memcmp(reinterpret_cast<const char*>(&a) + kNames, reinterpret_cast<const char*>(&b) + kNames,
                       sizeof a - kNames) == 0;
}

}  // namespace

// Compares by content: the fields that may differ are overwritten in a copy of the first record,
// then the whole records are compared as bytes. A field added to UnitTypeRecord therefore counts
// as a difference unless it is evened out here too.
bool VNQCGame::isSameUnitType(int a, int b) const
{
    const UnitTypeRecord* first = master_.unitType(a);
    const UnitTypeRecord* second = master_.unitType(b);
    if (!first || !second) return false;
    UnitTypeRecord copy = *first;
    copy.sequence = second->sequence;
    copy.id = second->id;
    copy.transformTarget = second->transformTarget;
    for (int i = 0; i < weaponSlotCount; ++i) {
        // A slot armed in just one of the types is left as it is, so its difference still shows in
        // the byte comparison.
        if (!first->hasWeapon(i) || !second->hasWeapon(i)) continue;
        WeaponSlot& slot = copy.weapons[i];
        const WeaponSlot& other = second->weapons[i];
        slot.armamentId = other.armamentId;
        // Equal texts may differ in what follows their terminator.
        if (sameText(slot.name, other.name, sizeof slot.name)) std::memcpy(slot.name, other.name, sizeof slot.name);
        if (sameText(slot.subName, other.subName, sizeof slot.subName))
            std::memcpy(slot.subName, other.subName, sizeof slot.subName);
    }
    if (std::memcmp(&copy, second, sizeof copy) != 0) return false;
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!first->hasWeapon(i) || !second->hasWeapon(i)) continue;
        const ArmamentRecord* x = master_.armament(first->weapons[i].armamentId);
        const ArmamentRecord* y = master_.armament(second->weapons[i].armamentId);
        // The armament numbers were evened out above, so the armaments behind them must match in
        // content. A missing record makes the types different.
        if (!x || !y || !sameArmament(*x, *y)) return false;
    }
    return true;
}

// Returns the first scenario type with the same content as the standard type, or 0 if there is
// none.
int VNQCGame::findScenarioTwin(int standardId) const
{
    const UnitTypeRecord* standard = master_.unitType(standardId);
    if (!standard) return 0;
    for (int id = UnitTypeIds::scenarioFirst; id < UnitTypeIds::userFirst; ++id) {
        const UnitTypeRecord* candidate = master_.unitType(id);
        if (!candidate || !isSameUnitType(standardId, id)) continue;
        if (!standard->hasTransformTarget()) return id;
        // isSameUnitType ignores the transform target, so the targets of both types are compared
        // separately here.
        if (candidate->hasTransformTarget() &&
            isSameUnitType(standard->transformTargetId(), candidate->transformTargetId()))
            return id;
    }
    return 0;
}

// ---- Per-country settings the setup dialogs change ----

void VNQCGame::setCountryProductionType(int country, const uint8_t* record)
{
    if (country < 0 || country >= kCountryCount || !record) return;
    // The caller's record must hold at least kProductionTypeSize bytes, as no length is passed.
    std::memcpy(countryProductionType(country), record, Scenario::kProductionTypeSize);
}

void VNQCGame::setRuleSlot(int n, int source)
{
    if (n < 0 || n >= ruleSlots_.count() || source < 0 || source >= ruleSlots_.count() || n == source) return;
    ruleSlots_.slot(n) = ruleSlots_.slot(source);
}

// Copies the settings of all countries out for editing; setVictorySettings takes the same array
// back. Both use the size of the conditions field in VictorySetting, which must match that of the
// country record.
void VNQCGame::getVictorySettings(VictorySetting (&settings)[kCountryCount]) const
{
    for (int c = 0; c < kCountryCount; ++c) {
        std::memcpy(settings[c].conditions, countries_[c].victoryConditions, sizeof settings[c].conditions);
        settings[c].turnLimitOutcome = countries_[c].turnLimitOutcome;
    }
}

void VNQCGame::setVictorySettings(const VictorySetting (&settings)[kCountryCount])
{
    for (int c = 0; c < kCountryCount; ++c) {
        std::memcpy(countries_[c].victoryConditions, settings[c].conditions, sizeof settings[c].conditions);
        countries_[c].turnLimitOutcome = settings[c].turnLimitOutcome;
    }
}
