// The developer's placement of a new troop on a hex and edits of the troops
// on one, and the placement of a stored troop at a deployment.
#include "game/data/game.h"
#include "game/data/hexoccupancy.h"
#include "game/data/rulenumbers.h"
#include "game/data/storedplacement.h"

#include <algorithm>
#include <cstring>

bool VNQCGame::placeNewTroop(int col, int row, int country, int unitTypeId)
{
    if (country < 0 || country >= kMapLists || !isOnMap(col, row)) return false;
    const UnitTypeRecord* type = master_.unitType(unitTypeId);
    if (!type) return false;
    if (usedTroopCount(country) >= troopLimit(country)) return false;
    const int movementType = type->movementType;
    if (movementType >= 26 || effectiveTerrain(col, row).moveCost[movementType] == 0) return false;
    // The slot is taken: placing over it would lose the troop standing there.
    const int layer = type->layer();
    if (layer < 0 || layer >= kAltitudeLayers || hasUnitAt(col, row, layer)) return false;
    const int index = takeTroopSlot(country);
    if (index < 0) return false;

    TroopRecord& t = troop(country, index);
    std::memset(&t, 0, sizeof t);
    t.used = 1;
    std::strncpy(t.name, type->name, sizeof t.name - 1);
    t.unitTypeId = static_cast<uint16_t>(unitTypeId);
    t.col = static_cast<uint8_t>(col);
    t.row = static_cast<uint8_t>(row);
    const int members = std::min<int>(type->formationSize, 10);
    for (int k = 0; k < members; ++k) t.strengths[k] = type->durability;
    t.selectPack(master_, std::min<int>(type->initialPack, armamentPackCount - 1));
    t.setExperience(0, true);
    t.fatigue = 0;
    t.fullMemberCount = type->formationSize;
    t.serial = static_cast<uint16_t>(std::max(nextTroopSerial(country), 0));
    setUnitAt(col, row, layer, hexSlotValue(country), index);
    return true;
}

namespace {

// Runs edit(troop, type) for each troop on the hex whose unit type exists.
template <typename Edit>
void editTroopsAt(VNQCGame& game, int col, int row, Edit edit)
{
    if (!game.isOnMap(col, row)) return;
    std::vector<HexOccupant> units;
    game.unitsAt(col, row, units);
    for (const HexOccupant& u : units) {
        TroopRecord& t = game.troop(u.list, u.index);
        if (const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId)) edit(t, *type);
    }
}

}  // namespace

void VNQCGame::setStrengthOfTroopsAt(int col, int row, int members)
{
    editTroopsAt(*this, col, row, [members](TroopRecord& t, const UnitTypeRecord& type) {
        const int size = std::min(t.formationSize(type), static_cast<int>(sizeof t.strengths));
        if (size == 1) {
            // A single member keeps a share of its durability instead.
            t.strengths[0] = static_cast<std::uint8_t>(members * type.durability / 10);
        } else {
            for (int i = 0; i < size; ++i) t.strengths[i] = i < members ? type.durability : 0;
        }
        t.setExperience(600, true);
    });
}

void VNQCGame::setFuelOfTroopsAt(int col, int row, int tenths)
{
    editTroopsAt(*this, col, row, [tenths](TroopRecord& t, const UnitTypeRecord& type) {
        if (t.pack < armamentPackCount) t.fuel = static_cast<std::uint16_t>(tenths * type.packs[t.pack].fuel / 10);
    });
}

int placeStoredTroop(VNQCGame& game, int n, int col, int row, bool intoFacility)
{
    const int country = game.progress().currentCountry;
    const int capacity = game.isHdTroopGame() ? VNQCGame::hdTroopCapacity() : game.myTroopCapacity();
    if (country < 0 || country >= kCountryCount || n < 0 || n >= capacity) return -1;
    const StoredTroop& s = game.placedRosterEntry(n);
    const UnitTypeRecord* type = game.masterData().unitType(s.unitTypeId);
    if (!s.used || !type) return -1;
    FacilityRecord* facility = intoFacility ? game.facilityAt(col, row) : nullptr;
    FacilitySlot* slot = nullptr;
    if (intoFacility) {
        if (!facility) return -1;
        for (FacilitySlot& f : facility->slots)
            if (!f.listPlusOne) {
                slot = &f;
                break;
            }
        if (!slot) return -1;
    }
    const int index = game.takeTroopSlot(country);
    if (index < 0) return -1;
    TroopRecord t;
    s.toTroop(t);
    t.col = static_cast<uint8_t>(col);
    t.row = static_cast<uint8_t>(row);
    t.flags = intoFacility ? (TroopActed | TroopInFacility) : TroopActed;
    t.serial = static_cast<uint16_t>(std::max(game.nextTroopSerial(country), 0));
    game.troop(country, index) = t;
    // The placed troop's members count among those the country began with.
    game.country(country).membersAtStart += static_cast<uint32_t>(t.memberCount());
    if (slot) {
        slot->listPlusOne = static_cast<uint16_t>(country + 1);
        slot->troop = static_cast<uint16_t>(index);
    } else {
        // A placed troop stands on the map at once, never among the troops
        // that wait for their production to end.
        game.setUnitAt(col, row, type->layer(), hexSlotValue(country), index);
        // With delayed production the troops' sight is marked as they come on.
        if (!game.rule(RuleProductionCount) && game.sightingLayers())
            game.markTroopSighting(col, row, country, index, false);
    }
    if (game.isHdTroopGame())
        game.clearHdTroop(n);
    else
        game.clearMyTroop(n);
    return index;
}
