// Whether a troop may still act this phase, and the airborne drop of a
// carried troop: pure questions of the game object, asked by the commands,
// the automatic moves and the menus.
#include "game/data/game.h"

#include "game/data/rulenumbers.h"

namespace {
}  // namespace

void VNQCGame::outermostCarrierOf(int list, int index, int& outList, int& outIndex) const
{
    outList = list;
    outIndex = index;
    outermostCarrier(outList, outIndex);
}

int VNQCGame::collectDisembarkHexes(int list, int index, int col, int row, std::vector<HexPoint>& out) const
{
    int count = 0;
    const auto qualifies = [&](int c, int r) {
        if (!isOnMap(c, r) || seesOtherTroopAt(c, r, kGroundLayer, list, index)) return false;
        return isFlag16TerrainAt(c, r);
    };
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, col, row, d, mapWidth_, mapHeight_);
        if (n.col < 0 || !qualifies(n.col, n.row) || !isHexSideOpen(col, row, d)) continue;
        out.push_back(n);
        ++count;
    }
    if (qualifies(col, row)) {
        out.push_back({col, row});
        ++count;
    }
    return count;
}

bool VNQCGame::canDropFromAirCarrier(int list, int index) const
{
    if (index < 0 || index >= troopCount(list)) return false;
    const TroopRecord& t = troop(list, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || !(t.flags & TroopCarried) || !(type->abilities & AbilityAirborne)) return false;
    int carrierList = list;
    int carrierIndex = index;
    outermostCarrier(carrierList, carrierIndex);
    if (carrierList == list && carrierIndex == index) return false;
    const TroopRecord& carrier = troop(carrierList, carrierIndex);
    const UnitTypeRecord* carrierType = master_.unitType(carrier.unitTypeId);
    if (!carrierType || carrierType->layer() > kLowLayer) return false;
    if (troopCanStopAt(carrier, t.col, t.row, listCountry(carrierList))) return false;
    if (t.fuel == 0) return false;
    std::vector<HexPoint> hexes;
    return collectDisembarkHexes(list, index, t.col, t.row, hexes) > 0;
}

bool VNQCGame::canTroopAct(int list, int index, bool ignoreActed) const
{
    if (index < 0 || index >= troopCount(list)) return false;
    const TroopRecord& t = troop(list, index);
    if ((t.flags & TroopActed) && !ignoreActed) return false;
    const bool carried = (t.flags & TroopCarried) != 0;
    const bool housed = (t.flags & TroopInFacility) != 0;
    if (!carried && !housed) return true;
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return false;
    const int country = listCountry(list);
    if (!isReserveList(list)) {
        // A foreign unit on the hex keeps a housed or carried troop inside.
        if (rule(RuleStacking)) {
            if (hasEnemyUnitAt(t.col, t.row, type->layer(), country) && !canDropFromAirCarrier(list, index)) return false;
        } else if (hasEnemyUnitInHex(t.col, t.row, country)) {
            return false;
        }
    }
    if (!carried) return true;
    const uint8_t boarding = type->boardingMask;
    const bool ownWings = boarding == 0x20 || boarding == 0x40 || boarding == 0x80 || (boarding & 0x01);
    const bool canEnter = terrainMoveValue(t.col, t.row, type->movementType) >= 1;
    if (ownWings) return canEnter;
    // The carrier chain from the direct carrier outward: the first carrier
    // that is not itself carried decides.
    int carrierList = list;
    int carrierIndex = index;
    bool result = false;
    for (int depth = 0; depth <= kMaxCargoTree; ++depth) {
        const TroopRecord& inner = troop(carrierList, carrierIndex);
        if (inner.carrierList == 0 || inner.carrierIndex == 0) break;
        const int nextList = inner.carrierList - 1;
        const int nextIndex = inner.carrierIndex - 1;
        if (nextIndex >= troopCount(nextList)) break;
        carrierList = nextList;
        carrierIndex = nextIndex;
        const TroopRecord& carrier = troop(carrierList, carrierIndex);
        result = troopCanStopAt(carrier, t.col, t.row, listCountry(carrierList)) && canEnter;
        const UnitTypeRecord* carrierType = master_.unitType(carrier.unitTypeId);
        if (!result && carrierType && carrierType->layer() <= kLowLayer) {
            std::vector<HexPoint> hexes;
            result = (type->abilities & AbilityAirborne) && t.fuel != 0 &&
                     collectDisembarkHexes(list, index, t.col, t.row, hexes) > 0;
        }
        if (!(carrier.flags & TroopCarried)) break;
    }
    return result;
}
