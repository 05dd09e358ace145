// The developer's placement of a new troop on a hex.
#include "game/data/game.h"
#include "game/data/hexoccupancy.h"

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
