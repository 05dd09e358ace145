// Troop accessors that answer from the troop together with the game's map,
// rules and lists.
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"

namespace {

// Fatigue from which a troop can no longer act on its own.
constexpr int kExhausted = 50;

}  // namespace

bool VNQCGame::troopCanStopAt(const TroopRecord& t, int col, int row, int side) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return false;
    if (!canUnitTypeBaseAt(*type, col, row, side)) return false;
    if (!rule(RuleStorage) || type->layer() == kGroundLayer) return true;
    const int mobility = type->mobilityClass();
    const bool ownBase = (mobility == 1 && isVtolBaseAt(col, row, -1)) ||
                         (mobility == 2 && isHelicopterBaseAt(col, row, -1));
    if (ownBase || !facilityAt(col, row)) return true;
    // Inside a facility under the storage rule only a troop stored there stays.
    return (t.flags & TroopInFacility) != 0;
}

bool VNQCGame::carrierCanStopAt(const TroopRecord& carrier, int list, int col, int row, bool airBase) const
{
    if (!airBase) return troopCanStopAt(carrier, col, row, list);
    const UnitTypeRecord* type = master_.unitType(carrier.unitTypeId);
    return type && canUnitTypeBaseAt(*type, col, row, list);
}

int VNQCGame::findCargoOfType(const TroopRecord& t, int list, int code) const
{
    int found = 0;
    walkCargo(t, list, 0, [&](int cargoList, int index, int) {
        const UnitTypeRecord* type = master_.unitType(troop(cargoList, index).unitTypeId);
        if (type && type->code == code) found = index + 1;
        return found != 0;
    });
    return found;
}

namespace {

void moveCargoTree(VNQCGame& game, const TroopRecord& carrier, int list, int depth)
{
    game.walkCargo(carrier, list, depth, [&](int cargoList, int index, int below) {
        TroopRecord& carried = game.troop(cargoList, index);
        carried.col = carrier.col;
        carried.row = carrier.row;
        moveCargoTree(game, carried, cargoList, below);
        return false;
    });
}

}  // namespace

void VNQCGame::moveCargoAlong(const TroopRecord& t, int list)
{
    moveCargoTree(*this, t, list, 0);
}

bool VNQCGame::hasHangarRoomForType(const TroopRecord& t, int list, int unitTypeId) const
{
    const UnitTypeRecord* type = master_.unitType(unitTypeId);
    if (!type) return false;
    return t.hasHangarRoom(master_, constTroopLookup(), type->boardingMask, t.memberCount(), list);
}

bool VNQCGame::canSelfDestruct(const TroopRecord& t) const
{
    if (t.fatigue >= kExhausted) return false;
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return false;
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (type->weaponKind(master_, i) == WeaponSelfDestruct && slotReady(t, *type, i)) return true;
    }
    return false;
}

int VNQCGame::troopExperienceLevel(int list, int index) const
{
    return experienceLevelOf(troop(list, index));
}

namespace {

// The other troops of a list that stand on the map next to (col, row).
template <typename Visit>
bool anyNeighbourTroop(const VNQCGame& game, int col, int row, int list, int index, Visit visit)
{
    const int count = game.troopCount(list);
    for (int i = 0; i < count; ++i) {
        if (i == index) continue;
        const TroopRecord& other = game.troop(list, i);
        if (!VNQCGame::isTroopInUse(other) || (other.flags & TroopCarried)) continue;
        if (hexDistance({col, row}, {other.col, other.row}) != 1) continue;
        if (visit(i, other)) return true;
    }
    return false;
}

template <typename List>
void removeFirstAt(List& records, int col, int row)
{
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (it->col == col && it->row == row) {
            records.erase(it);
            return;
        }
    }
}

}  // namespace

bool VNQCGame::canSupplyAdjacentTroop(int col, int row, int list, int index) const
{
    const TroopRecord& supplier = troop(list, index);
    return anyNeighbourTroop(*this, col, row, list, index, [&](int i, const TroopRecord& other) {
        return canSupply(supplier, list, i, other.col, other.row);
    });
}

bool VNQCGame::hasAdjacentSupplier(int col, int row, int list, int index) const
{
    return anyNeighbourTroop(*this, col, row, list, index, [&](int, const TroopRecord& other) {
        return canSupply(other, list, index, col, row);
    });
}

void VNQCGame::removePillboxAt(int col, int row)
{
    removeFirstAt(pillboxes_, col, row);
}

void VNQCGame::removeOverlayTerrainAt(int col, int row)
{
    removeFirstAt(overlayTerrains_, col, row);
}
