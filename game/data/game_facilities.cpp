// Facilities: stationed troops, services by mode and rule, and the search
// for a country's capital position.
#include "game/data/game.h"

#include "game/data/utility.h"
#include "game/data/rulenumbers.h"

#include <algorithm>

namespace {

constexpr int kOldMissileRefFirst = 738;
constexpr uint16_t kOldMissileRefs[] = {4754, 4757, 4758, 4759, 4761, 4762, 4763, 4764, 4765};

// The range test keeps the shift within the 16-bit mask; a class outside it has no service.
bool hasClassBit(uint16_t mask, int mobilityClass)
{
    return mobilityClass >= 0 && mobilityClass < 16 && ((mask >> mobilityClass) & 1u) != 0;
}

}  // namespace

// A switchable facility is judged by its disabled field alone, the others by state.
bool FacilityRecord::isUsable() const
{
    if (terrainType == TerrainTypeSwitchable) return disabled == 0;
    return state != 1;
}

// Counts over the whole record, including slots beyond what the terrain's storage allows.
int FacilityRecord::occupantCount() const
{
    return static_cast<int>(std::count_if(slots, slots + kFacilitySlots, [](const FacilitySlot& s) { return s.listPlusOne != 0; }));
}

int FacilityRecord::stationingSlots(const VNQCGame& game) const
{
    // Terrain data may ask for more than the record holds.
    return std::min<int>(game.terrainRecord(terrainType).storage, kFacilitySlots);
}

bool FacilityRecord::hasFreeSlot(const VNQCGame& game) const
{
    // Slots past the terrain's storage do not count as free, even when empty.
    const int n = stationingSlots(game);
    return std::any_of(slots, slots + n, [](const FacilitySlot& s) { return s.listPlusOne == 0; });
}

bool FacilityRecord::addOccupant(const VNQCGame& game, int list, int index)
{
    const int n = stationingSlots(game);
    for (int i = 0; i < n; ++i) {
        if (slots[i].listPlusOne != 0) continue;
        // The list is stored plus one so that 0 can mean an empty slot; the troop index is stored
        // as it is.
        slots[i] = {static_cast<uint16_t>(list + 1), static_cast<uint16_t>(index)};
        return true;
    }
    return false;
}

// Searches all slots, not just those the terrain allows, and does nothing if the troop is not
// there.
void FacilityRecord::removeOccupant(int list, int index)
{
    for (FacilitySlot& s : slots) {
        if (s.listPlusOne == list + 1 && s.troop == index) {
            s = {};
            return;
        }
    }
}

bool FacilityRecord::isDamaged(const VNQCGame& game) const
{
    return durability < game.terrainRecord(terrainType).destructionDurability;
}

// Stricter than isUsable: state must be 0, not merely other than 1.
bool FacilityRecord::acceptsUnit(const VNQCGame& game, int country, int mobilityClass) const
{
    const TerrainRecord& t = game.terrainRecord(terrainType);
    if (!hasOwner() || state != 0 || (terrainType == TerrainTypeSwitchable && disabled != 0) || t.storage == 0)
        return false;
    if (!game.isAllied(ownerCountry(), country)) return false;
    const uint16_t masks[] = {t.refuel, t.ammunition, t.replenishment, t.repair};
    // A facility whose terrain offers no service takes mobility class 3 and nothing else.
    // Otherwise one service for the unit's class is enough.
    if (std::all_of(std::begin(masks), std::end(masks), [](uint16_t m) { return m == 0; }))
        return mobilityClass == 3 && hasFreeSlot(game);
    const bool served =
        std::any_of(std::begin(masks), std::end(masks), [&](uint16_t m) { return hasClassBit(m, mobilityClass); });
    return served && hasFreeSlot(game);
}

bool FacilityRecord::typeRefuels(const VNQCGame& game, int mobilityClass) const
{
    return hasClassBit(game.terrainRecord(terrainType).refuel, mobilityClass);
}

bool FacilityRecord::canRefuel(const VNQCGame& game, int country, int mobilityClass) const
{
    if (!hasOwner() || !isUsable() || !typeRefuels(game, mobilityClass)) return false;
    // Strategic play draws on the facility's own stock and serves its owner alone. In other modes
    // allies are served too, and bit 0 of supplyLinks takes the place of the stock.
    if (game.playMode() == PlayStrategic) return ownerCountry() == country && stock > 0;
    return game.isAllied(ownerCountry(), country) && (supplyLinks & 1);
}

bool FacilityRecord::canRearm(const VNQCGame& game, int country, int mobilityClass) const
{
    if (!isUsable() || !hasClassBit(game.terrainRecord(terrainType).ammunition, mobilityClass)) return false;
    // Allies are served here when the rule allows it, whereas refuelling outside strategic play
    // needs no such rule.
    const bool qualifies = (hasOwner() && ownerCountry() == country) ||
                           (game.rule(RuleAlliedRearm) && hasOwner() && game.isAllied(country, ownerCountry()));
    if (!qualifies) return false;
    if (game.playMode() == PlayStrategic) return stock > 0;
    return (supplyLinks & 1) != 0;
}

bool FacilityRecord::canReplenish(const VNQCGame& game, int country, const UnitTypeRecord& type) const
{
    if (!hasOwner() || !isUsable() || !hasClassBit(game.terrainRecord(terrainType).replenishment, type.mobilityClass()))
        return false;
    const bool qualifies =
        ownerCountry() == country || (game.rule(RuleAlliedReplenish) && game.isAllied(country, ownerCountry()));
    // Zero means no restriction; otherwise each bit admits one layer, so 0x08 admits layer 3
    // alone.
    if (layerRestriction != 0 && !((layerRestriction >> type.layer()) & 1)) return false;
    return qualifies && (supplyLinks & 1);
}

bool FacilityRecord::canRepair(const VNQCGame& game, int country, int mobilityClass) const
{
    if (!hasOwner() || !isUsable() || !hasClassBit(game.terrainRecord(terrainType).repair, mobilityClass)) return false;
    const bool qualifies =
        ownerCountry() == country || (game.rule(RuleAlliedRepair) && game.isAllied(country, ownerCountry()));
    return qualifies && (supplyLinks & 1);
}

// Numbers from 4000 up pass unchanged. Old numbers 738 to 746 go through the table, so 740 is
// entry 2 and gives 4758. Anything else gives 0, as does an empty field.
uint16_t FacilityRecord::missileTypeRef() const
{
    if (missileType == 0) return 0;
    if (missileType >= 4000) return missileType;
    const int old = missileType - kOldMissileRefFirst;
    if (old >= 0 && old < static_cast<int>(std::size(kOldMissileRefs))) return kOldMissileRefs[old];
    return 0;
}

// ---- The game object's side ----

FacilityRecord* VNQCGame::facilityAt(int col, int row)
{
    // The hex stores the index plus one; 0 or a number beyond the list yields a null pointer,
    // which callers must test.
    const int index = hexOccupancy(col, row).facilityIndex;
    return index >= 1 && index <= static_cast<int>(facilities_.size()) ? &facilities_[index - 1] : nullptr;
}

const FacilityRecord* VNQCGame::facilityAt(int col, int row) const
{
    // The shared lookup changes nothing, so casting const away here has no effect on the object.
    return const_cast<VNQCGame*>(this)->facilityAt(col, row);
}

// Tries in turn an owned capital hex, a headquarters not in production, the best rated facility
// and the middle of the map, so a position is returned in every case. It may draw a random number,
// hence not const.
HexPoint VNQCGame::findCapitalPosition(int country)
{
    const int owner = country + 1;
    for (int row = 0; row < mapHeight_; ++row) {
        for (int col = 0; col < mapWidth_; ++col) {
            const FacilityRecord* f = facilityAt(col, row);
            if (f && f->owner == owner && effectiveTerrain(col, row).category == TerrainCapital) return {col, row};
        }
    }
    if (country >= 0 && country < kCountryCount) {
        for (int i = 0; i < troopCount(country); ++i) {
            const TroopRecord& troop = this->troop(country, i);
            if (!isTroopInUse(troop) || (troop.flags & TroopInProduction)) continue;
            const UnitTypeRecord* type = master_.unitType(troop.unitTypeId);
            if (type && type->code == UnitCodeHeadquarters) return {troop.col, troop.row};
        }
    }
    std::vector<SortEntry> rated;
    for (size_t i = 0; i < facilities_.size(); ++i) {
        const FacilityRecord& f = facilities_[i];
        if (f.owner != owner) continue;
        constexpr uint32_t kObjectiveBonus = 100000;
        // Two occupants and an income of 3 rate 32. On an objective hex that becomes 100032, which
        // puts it ahead of ordinary facilities.
        uint32_t rate = static_cast<uint32_t>(f.occupantCount() + 10 * terrainRecord(f.terrainType).income);
        if (isObjectiveHex(f.col, f.row)) rate += kObjectiveBonus;
        rated.push_back({static_cast<uint16_t>(i), rate});
    }
    if (!rated.empty()) {
        selectionSortEntries(rated, sortKeyGreater);
        // After the descending sort this counts the entries tied for first place: keys 32, 32, 30
        // give 2.
        const size_t run = static_cast<size_t>(
            std::find_if(rated.begin(), rated.end(), [&](const SortEntry& e) { return e.key != rated[0].key; }) -
            rated.begin());
        if (country >= 0 && country < kCountryCount) {
            const CountryRecord& c = countries_[country];
            // Among equals the present capital is kept, so that it does not wander from one call
            // to the next.
            for (size_t k = 0; k < run; ++k) {
                const FacilityRecord& f = facilities_[rated[k].item];
                if (f.col == c.capitalColumn && f.row == c.capitalRow) return {f.col, f.row};
            }
        }
        // The random pool is drawn from for a real tie only; a single candidate leaves it
        // untouched.
        const size_t pick = run > 1 ? randomPool_.draw(0, static_cast<uint32_t>(run - 1)) : 0;
        const FacilityRecord& f = facilities_[rated[pick].item];
        return {f.col, f.row};
    }
    return {mapWidth_ / 2, mapHeight_ / 2};
}

// The strategic stock a country holds: what its facilities store, usable
// and linked or not. The Income phase and the game's evaluation read it.
int64_t VNQCGame::countryStock(int country) const
{
    if (playMode_ != PlayStrategic) return 0;
    // Summed in 64 bits so that many large stocks cannot overflow it.
    int64_t total = 0;
    for (const FacilityRecord& f : facilities_)
        if (f.owner == country + 1) total += f.stock;
    return total;
}

void VNQCGame::refreshCapitalPosition(int country)
{
    if (country < 0 || country >= kCountryCount) return;
    // Found before the record is changed, because the search itself prefers the old position among
    // equals.
    const HexPoint p = findCapitalPosition(country);
    CountryRecord& c = countries_[country];
    // The distance maps measure from the old position.
    if (p.col != c.capitalColumn || p.row != c.capitalRow) invalidateDistanceMaps(country);
    c.capitalColumn = static_cast<uint16_t>(p.col);
    c.capitalRow = static_cast<uint16_t>(p.row);
}

// Appends to the vector and returns how many were added, so positions already in it are kept and
// not counted.
int VNQCGame::collectCapitalsAndHeadquarters(int country, std::vector<HexPoint>& positions) const
{
    const size_t before = positions.size();
    findCapitals(country, positions, false);
    if (country >= 0 && country < kCountryCount) {
        for (int i = 0; i < troopCount(country); ++i) {
            const TroopRecord& t = troop(country, i);
            if (!isTroopPresent(t) || (t.flags & TroopInProduction)) continue;
            const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
            if (type && type->code == UnitCodeHeadquarters) positions.push_back({t.col, t.row});
        }
    }
    return static_cast<int>(positions.size() - before);
}

// Besides answering, this appends the first capital found to the vector.
bool VNQCGame::findCapital(int country, std::vector<HexPoint>& positions) const
{
    return findCapitals(country, positions, true) > 0;
}

// Follows the order of the facility list, not of the map, so the first one here may differ from
// the hex findCapitalPosition returns.
int VNQCGame::findCapitals(int country, std::vector<HexPoint>& positions, bool firstOnly) const
{
    int found = 0;
    for (const FacilityRecord& f : facilities_) {
        if (f.owner != country + 1 || terrainRecord(f.terrainType).category != TerrainCapital) continue;
        positions.push_back({f.col, f.row});
        ++found;
        if (firstOnly) break;
    }
    return found;
}
