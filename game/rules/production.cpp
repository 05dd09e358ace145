// Where a country may produce troops, and the production of one troop:
// its limits, its price, the new record and its place on the map.
#include "game/ai/rulesearches.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/data/utility.h"

#include <algorithm>
#include <cstring>

namespace {
// Layer sets are 16-bit words in which bit n stands for altitude layer n. canProduceAt returns
// such a set, and 0 means that nothing can be produced on the hex.
constexpr uint16_t kGroundLayerBit = 1u << kGroundLayer;
constexpr int kAirportType = 35;
constexpr int kHarbourType = 39;

// Production mask bits to altitude layers: bits 0-1 the two highest
// layers, 2 and 3 one layer each, 4 the two sea layers.
constexpr uint16_t kLayersOfMaskBit[5] = {0x03, 0x03, 0x04, 0x08, 0x30};

}  // namespace

// Builds the layer set from two independent sources: the facility on the hex, filtered by the
// terrain's production mask, and the ground layer beside a capital or headquarters. Either one is
// enough to go on, but both still need a command post nearby unless a rule or a transferred
// campaign waives it.
uint16_t VNQCGame::canProduceAt(int col, int row, int country, bool nearCapital, bool ignoreOccupancy)
{
    if (!isOnMap(col, row) || country < 0 || country >= kCountryCount) return 0;
    const bool transferred = isTransferredCampaign();
    // A hex under a river or ice produces as that overlay allows.
    const uint16_t mask = effectiveTerrain(col, row).production;
    const FacilityRecord* f = facilityAt(col, row);
    // Bit 0 of supplyLinks must be set as well as the facility being usable and owned. An ally's
    // facility counts under RuleAlliedProduction or in a transferred campaign; the owner is
    // compared with kCountryCount first so that isAllied gets a country index.
    const bool facilityServes =
        f && (f->supplyLinks & 1) && f->isUsable() && f->hasOwner() &&
        (f->ownerCountry() == country ||
         ((rule(RuleAlliedProduction) || transferred) && f->ownerCountry() < kCountryCount && isAllied(f->ownerCountry(), country)));
    const bool besideCapital = nearCapital && !rule(RuleStorage) && rule(RuleCapitalSideProduction);
    // The command post is looked for in the rings around, the dearest test:
    // only for a hex that could produce at all.
    if (!(mask && facilityServes) && !besideCapital) return 0;
    if (!rule(RuleProductionAnywhere) && !transferred) {
        VNQCCommandPostProbe probe(*this, country);
        probe.run(col, row, VNQCCommandPostProbe::kRadius);
        if (!probe.found()) return 0;
    }
    uint16_t result = 0;
    if (mask && facilityServes) {
        // Each set mask bit opens its group of layers. A mask of 0x05 has bits 0 and 2, giving
        // 0x03 and 0x04, so layers 0, 1 and 2 are tried. A layer counts as free when both of its
        // unit slots are empty.
        for (int bit = 0; bit < 5; ++bit) {
            if (!((mask >> bit) & 1)) continue;
            const uint16_t layers = kLayersOfMaskBit[bit];
            for (int layer = 0; layer < kAltitudeLayers; ++layer) {
                if (!((layers >> layer) & 1)) continue;
                const bool free = rule(RuleStorage) || ignoreOccupancy ||
                                  (!hasUnitAt(col, row, layer) && !hasSecondUnitAt(col, row, layer));
                if (free) result |= static_cast<uint16_t>(1u << layer);
            }
        }
        // The restriction narrows the result only if it names a layer that suits the facility: 0-2
        // for an airport, 4-5 for a harbour. An airport with 0x01 turns 0x0F into 0x01, while 0x08
        // there is ignored and leaves the result as it was.
        const uint8_t restriction = f->layerRestriction;
        if (restriction && ((f->terrainType == kAirportType && (restriction & 0x07)) ||
                            (f->terrainType == kHarbourType && (restriction & 0x30))))
            result &= restriction;
    }
    if (besideCapital) {
        // An unusable gate or connector on the hex rules out production beside the capital.
        if (f && !f->isUsable() && (f->terrainType == TerrainTypeGate || f->terrainType == TerrainTypeConnector))
            return result;
        bool qualifies = false;
        for (int d = 0; d < 6 && !qualifies; ++d) {
            HexPoint n{};
            hexNeighbour(n, col, row, d, mapWidth_, mapHeight_);
            // A negative column marks a neighbour beyond the map's edge.
            if (n.col < 0) continue;
            const FacilityRecord* nf = facilityAt(n.col, n.row);
            // Owners are stored as country + 1, so the comparison needs the same shift.
            if (nf && nf->owner == country + 1 && terrainRecord(nf->terrainType).category == TerrainCapital) qualifies = true;
            if (hasHeadquartersAt(n.col, n.row, country)) qualifies = true;
        }
        // Occupancy is tested here whatever ignoreOccupancy says.
        if (qualifies && !hasUnitAt(col, row, kGroundLayer) && !hasSecondUnitAt(col, row, kGroundLayer))
            result |= kGroundLayerBit;
    }
    return result;
}

// Returns the new troop's list index, or -1 on refusal. Limits, price and place are tested before
// funds are spent or the map is changed. canProduceAt is not called from here, so layer occupancy
// and the command post are not tested.
int VNQCGame::produceTroop(int col, int row, int country, int unitTypeId, int members, bool stationed, int index)
{
    if (country < 0 || country >= kCountryCount || !isOnMap(col, row)) return -1;
    CountryRecord& c = countries_[country];
    if (usedTroopCount(country) >= troopLimit(country)) return -1;
    if (rule(RuleProductionLimit) && c.productionCount >= c.productionLimit) return -1;
    const UnitTypeRecord* type = master_.unitType(unitTypeId);
    if (!type || type->formationSize == 0) return -1;
    // The type's formation size was found to be nonzero above, so the upper bound is at least 1
    // and the clamp is valid.
    members = std::clamp(members, 1, std::min<int>(type->formationSize, 10));
    const int64_t price = scaledUnitCount(*type, c.costPercent, members, type->formationSize);
    if (price > c.funds) return -1;
    const int layer = type->layer();
    if (!stationed) {
        // A move cost of 0 means this movement type cannot stand on the terrain. A stationed troop
        // skips the test because it goes into the facility.
        const int moveValue = effectiveTerrain(col, row).moveCost[type->movementType % 26];
        if (moveValue == 0) return -1;
    }
    FacilityRecord* facility = stationed ? facilityAt(col, row) : nullptr;
    if (stationed && (!facility || facility->occupantCount() >= kFacilitySlots)) return -1;

    TroopRecord t;
    // Zeroing the record also ends the name with a null byte and leaves the places beyond members
    // at strength 0, which the refill code treats as missing members.
    std::memset(&t, 0, sizeof t);
    t.used = 1;
    std::strncpy(t.name, type->name, sizeof t.name - 1);
    t.unitTypeId = static_cast<uint16_t>(unitTypeId);
    for (int k = 0; k < members; ++k) t.strengths[k] = type->durability;
    t.fullMemberCount = type->formationSize;
    t.col = static_cast<uint8_t>(col);
    t.row = static_cast<uint8_t>(row);
    t.selectPack(master_, type->initialPack);
    t.flags = stationed ? (TroopActed | TroopInFacility) : TroopActed;
    t.setExperience(0, true);
    const bool delayed = rule(RuleProductionCount) != 0;
    if (delayed) {
        t.flags |= TroopInProduction;
        t.productionTurnsLeft = static_cast<uint8_t>(
            rule(RuleFirstTurnQuickProduction) && progress_.turn == 1 ? 1 : type->productionTurns());
    }
    t.serial = static_cast<uint16_t>(std::max(nextTroopSerial(country), 0));

    // With a given index the old record is overwritten. Its map entry is cleared first, but only
    // if this hex really points to that troop, so another unit's entry survives. The list count
    // grows when the index lies beyond it.
    if (index >= 0) {
        if (index >= kTroopListSize) return -1;
        const TroopRecord& old = troop(country, index);
        if (isTroopPresent(old) && !(old.flags & kOffMapFlags))
            if (const UnitTypeRecord* oldType = master_.unitType(old.unitTypeId))
                if (isTroopAt(col, row, oldType->layer(), country, index)) setUnitAt(col, row, oldType->layer(), 0, 0);
        troopCounts_[country] = std::max(troopCounts_[country], index + 1);
    } else {
        index = takeTroopSlot(country);
        if (index < 0) return -1;
    }
    troop(country, index) = t;
    if (!delayed) history().addProductionDone(country, index);

    c.membersAtStart += static_cast<uint32_t>(members);
    spendFunds(country, price);
    c.productionSpent += static_cast<int32_t>(price);
    if (rule(RuleProductionLimit)) ++c.productionCount;

    if (!stationed) {
        // A troop produced in the open takes the second unit slot of its layer. Sighting is marked
        // at once only if it is not still in production.
        setSecondUnitAt(col, row, layer, hexSlotValue(country), index);
        if (!delayed && sighting_) markTroopSighting(col, row, country, index, true);
    } else {
        // The first empty slot is taken; listPlusOne is 0 when empty, hence country + 1.
        for (FacilitySlot& slot : facility->slots)
            if (!slot.listPlusOne) {
                slot.listPlusOne = static_cast<uint16_t>(country + 1);
                slot.troop = static_cast<uint16_t>(index);
                break;
            }
    }
    return index;
}
