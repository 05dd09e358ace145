// The hex layers of the game object: slots, side and terrain tests,
// connections and borders, display flags.
#include "game/data/game.h"

#include "game/data/rulenumbers.h"

#include <algorithm>

namespace {

// Valid terrain types for the two sets run from 0 to 55. A new member at 56 or above needs a
// larger size, or the constexpr fill below stops compiling.
constexpr int kTerrainSetSize = 56;
constexpr int kHovercraftMovement = 14;
constexpr uint16_t kDestroyedTroopFlag = 0x0100;

// Bit d stands for direction d. Entry 0 is 0x12, bits 1 and 4, so it joins directions 1 and 4. The
// first nine entries join two directions each, the first three of them a pair that lies three
// steps apart; the last three join nothing.
constexpr int kConnectionMasks[12] = {0x12, 0x24, 0x09, 0x22, 0x11, 0x28, 0x14, 0x0A, 0x05, 0, 0, 0};

// An index outside the table connects nothing.
int connectionTableMask(int index)
{
    return index >= 0 && index < 12 ? kConnectionMasks[index] : 0;
}

// A type outside the table belongs to no set, so callers may pass a terrain type without testing
// its range first.
bool inTerrainSet(const bool (&set)[kTerrainSetSize], int type)
{
    return type >= 0 && type < kTerrainSetSize && set[type];
}

// The array sits in a struct because a function cannot return a plain array. The members start as
// false, and the table is filled at compile time.
constexpr auto makeSetA()
{
    struct Table { bool member[kTerrainSetSize]{}; } t;
    for (int type : {28, 29, 30, 39, 40}) t.member[type] = true;
    return t;
}
// The sets overlap: 28 is listed in both, and 39 and 40 of set A fall within the run 31 to 53.
// Only 29 and 30 belong to set A alone, so a test of one set does not rule out the other.
constexpr auto makeSetB()
{
    struct Table { bool member[kTerrainSetSize]{}; } t;
    for (int type : {1, 2, 3, 4, 6, 7, 8, 9, 10, 13, 17, 18, 19, 20, 21, 22, 25, 28}) t.member[type] = true;
    for (int type = 31; type <= 53; ++type) t.member[type] = true;
    return t;
}
constexpr auto kTerrainSetA = makeSetA();
constexpr auto kTerrainSetB = makeSetB();

// Territory of a hex as a country, -1 for none (0 and values above 8).
int territoryCountry(const HexCell& cell)
{
    return cell.territory >= 1 && cell.territory <= 8 ? cell.territory - 1 : -1;
}

// Lives as long as the program, so that terrainRecord can return a reference to it for a type the
// master table does not have.
const TerrainRecord kNoTerrain{};

}  // namespace

namespace {

// The last revision handed to any game's hex cells.
std::atomic<std::uint64_t> lastHexRevision{0};

}  // namespace

// The counter is shared by the games, and the atomic add hands each call a number of its own, so
// two games do not get the same revision. The first number given is 1. Relaxed order is enough for
// unique numbers, but it does not order the writes to the cells for another thread.
void VNQCGame::noteHexesWritable()
{
    hexRevision_.store(lastHexRevision.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Sizes outside 0 to 256 are cut to the nearest end, so a width of 300 becomes 256. Only the size
// and the revision change here; the contents of the layers and the dirty set stay as they were.
void VNQCGame::setMapSize(int width, int height)
{
    noteHexesWritable();
    mapWidth_ = std::clamp(width, 0, 256);
    mapHeight_ = std::clamp(height, 0, 256);
}

// This resets whole records, not just the unit slots: the facility index, the picture and the
// border mask go too. The border masks must be built again with updateBorderMasks before
// isHexSideOpen can rely on them.
void VNQCGame::clearHexOccupancy()
{
    std::fill(hexOccupancy_.begin(), hexOccupancy_.end(), HexOccupancy{});
}

int VNQCGame::hexPictureIndex(int col, int row) const
{
    return isOnMap(col, row) ? hexOccupancy(col, row).hexPicture : 0;
}

// Gives the position in pillboxes_ of the first record on the hex. As a position it holds only
// until the list changes.
int VNQCGame::findPillbox(int col, int row) const
{
    if (!isOnMap(col, row)) return -1;
    auto it = std::find_if(pillboxes_.begin(), pillboxes_.end(),
                           [&](const PillboxRecord& p) { return p.col == col && p.row == row; });
    return it == pillboxes_.end() ? -1 : static_cast<int>(it - pillboxes_.begin());
}

int VNQCGame::findOverlayTerrain(int col, int row) const
{
    if (!isOnMap(col, row)) return -1;
    auto it = std::find_if(overlayTerrains_.begin(), overlayTerrains_.end(),
                           [&](const OverlayTerrainRecord& o) { return o.col == col && o.row == row; });
    return it == overlayTerrains_.end() ? -1 : static_cast<int>(it - overlayTerrains_.begin());
}

// The low six bits of river tell whether the hex has a river at all, and the two bits above them
// tell which kind. For 0x49 the low bits are 0x09 and the kind is 1, a deep river. For 0x40 the
// low bits are 0, so the hex keeps its own terrain type despite the kind. Kinds 0 and 3 both give
// the plain river.
int VNQCGame::effectiveTerrainType(int col, int row) const
{
    const HexCell& cell = hexCell(col, row);
    if ((cell.river & 0x3F) == 0) return cell.terrainType;
    const TerrainIndexes& indexes = master_.terrainIndexes();
    switch (cell.river >> 6) {
    case 1: return indexes.deepRiver;
    case 2: return indexes.frozenRiver;
    default: return indexes.river;
    }
}

const TerrainRecord& VNQCGame::terrainRecord(int type) const
{
    const auto& table = master_.terrain();
    return type >= 0 && type < static_cast<int>(table.size()) ? table[type] : kNoTerrain;
}

// ---- Slots ----

bool VNQCGame::unitAt(int col, int row, int layer, HexOccupant& out) const
{
    // Without the stacking rule there is one slot for a hex, and the layer asked for is ignored: a
    // question about layer 2 then returns whatever stands in slot 0. Callers that care about the
    // layer must check the unit type's own layer.
    const int slot = rule(RuleStacking) ? layer : 0;
    if (slot < 0 || slot >= kAltitudeLayers) return false;
    const HexOccupancy& o = hexOccupancy(col, row);
    return decodeHexSlot(o.slotValues[slot], o.slotTroops[slot], out);
}

bool VNQCGame::secondUnitAt(int col, int row, int layer, HexOccupant& out) const
{
    const int slot = rule(RuleStacking) ? layer : 0;
    if (slot < 0 || slot >= kAltitudeLayers) return false;
    const HexOccupancy& o = hexOccupancy(col, row);
    return decodeHexSlot(o.secondSlotValues[slot], o.secondSlotTroops[slot], out);
}

// Overwrites the slot without looking at what it holds. A layer outside the slots is dropped
// without notice under the stacking rule, and both values are cut to 16 bits.
void VNQCGame::setUnitAt(int col, int row, int layer, int slotValue, int troop)
{
    const int slot = rule(RuleStacking) ? layer : 0;
    if (slot < 0 || slot >= kAltitudeLayers) return;
    HexOccupancy& o = hexOccupancy(col, row);
    o.slotValues[slot] = static_cast<uint16_t>(slotValue);
    o.slotTroops[slot] = static_cast<uint16_t>(troop);
}

void VNQCGame::setSecondUnitAt(int col, int row, int layer, int slotValue, int troop)
{
    // Without this rule there is no separate second place, so the value goes to the first slot and
    // replaces the entry there.
    if (!rule(RuleProductionCount)) {
        setUnitAt(col, row, layer, slotValue, troop);
        return;
    }
    const int slot = rule(RuleStacking) ? layer : 0;
    if (slot < 0 || slot >= kAltitudeLayers) return;
    HexOccupancy& o = hexOccupancy(col, row);
    o.secondSlotValues[slot] = static_cast<uint16_t>(slotValue);
    o.secondSlotTroops[slot] = static_cast<uint16_t>(troop);
}

bool VNQCGame::hasUnitAt(int col, int row, int layer) const
{
    HexOccupant o{};
    return unitAt(col, row, layer, o);
}

bool VNQCGame::hasSecondUnitAt(int col, int row, int layer) const
{
    HexOccupant o{};
    return secondUnitAt(col, row, layer, o);
}

// Adds to out without emptying it, so a caller that loops over hexes needs a fresh or cleared
// vector each time. Units in the second slots are not included.
int VNQCGame::unitsAt(int col, int row, std::vector<HexOccupant>& out) const
{
    // Without stacking each layer reads slot 0, so going through the layers would report the same
    // unit several times.
    const int layers = rule(RuleStacking) ? kAltitudeLayers : 1;
    int found = 0;
    for (int layer = 0; layer < layers; ++layer) {
        HexOccupant o{};
        if (!unitAt(col, row, layer, o)) continue;
        out.push_back(o);
        ++found;
    }
    return found;
}

int VNQCGame::facilityOccupants(int col, int row, std::vector<HexOccupant>& out) const
{
    const FacilityRecord* f = facilityAt(col, row);
    if (!f) return 0;
    int found = 0;
    for (const FacilitySlot& slot : f->slots) {
        // Slots hold the list number plus one, so that 0 can mean empty: a stored 3 is list 2. The
        // same number serves as the occupant's list and as its country.
        if (slot.listPlusOne == 0) continue;
        const int16_t country = static_cast<int16_t>(slot.listPlusOne - 1);
        out.push_back({country, static_cast<int16_t>(slot.troop), country});
        ++found;
    }
    return found;
}

// Null for an index out of range or a list that is neither a map list nor a reserve list. The
// callers here test for null before they look up the unit type.
const TroopRecord* VNQCGame::occupantTroop(const HexOccupant& o) const
{
    if (o.index < 0 || o.index >= kTroopListSize) return nullptr;
    if ((o.list >= 0 && o.list < kMapLists) || isReserveList(o.list)) return &troop(o.list, o.index);
    return nullptr;
}

// ---- Side tests ----

bool VNQCGame::hasEnemyUnitAt(int col, int row, int layer, int side) const
{
    HexOccupant o{};
    if (!unitAt(col, row, layer, o)) return false;
    // Whoever is neither the side itself nor its ally counts as an enemy here; isAtPeace is not
    // asked. This differs from isHexOfEnemy, which goes by isEnemy.
    return o.country != side && !isAllied(side, o.country);
}

bool VNQCGame::hasEnemyUnitInHex(int col, int row, int side) const
{
    for (int layer = 0; layer < kAltitudeLayers; ++layer)
        if (hasEnemyUnitAt(col, row, layer, side)) return true;
    return false;
}

bool VNQCGame::isTroopAt(int col, int row, int layer, int list, int index) const
{
    HexOccupant o{};
    return unitAt(col, row, layer, o) && o.list == list && o.index == index;
}

// Not the opposite of isTroopAt: on an empty slot both return false.
bool VNQCGame::isOtherTroopAt(int col, int row, int layer, int list, int index) const
{
    HexOccupant o{};
    return unitAt(col, row, layer, o) && !(o.list == list && o.index == index);
}

bool VNQCGame::hasFriendlyUnitAt(int col, int row, int layer, int side) const
{
    const int first = layer == kAnyLayer ? 0 : layer;
    const int last = layer == kAnyLayer ? kAltitudeLayers - 1 : layer;
    for (int l = first; l <= last; ++l) {
        HexOccupant o{};
        if (unitAt(col, row, l, o) && isFriendOf(side, o.country)) return true;
    }
    return false;
}

bool VNQCGame::hasFriendlyUnitInLayer(int col, int row, int layer, int side) const
{
    // With stacking the slot already stands for the layer. Without it slot 0 may hold a unit of
    // another layer, so the layer is taken from the unit's type below, and a unit whose troop or
    // type cannot be found does not count.
    if (rule(RuleStacking)) return hasFriendlyUnitAt(col, row, layer, side);
    HexOccupant o{};
    if (!unitAt(col, row, 0, o) || !isFriendOf(side, o.country)) return false;
    const TroopRecord* troop = occupantTroop(o);
    const UnitTypeRecord* type = troop ? master_.unitType(troop->unitTypeId) : nullptr;
    return type && type->layer() == layer;
}

bool VNQCGame::hasHeadquartersAt(int col, int row, int country) const
{
    std::vector<HexOccupant> occupants;
    unitsAt(col, row, occupants);
    return std::any_of(occupants.begin(), occupants.end(), [&](const HexOccupant& o) {
        // Goes by the troop list, not by the occupant's country. Troops inside a facility and in
        // the second slots are not looked at.
        if (o.list != country) return false;
        const TroopRecord* troop = occupantTroop(o);
        const UnitTypeRecord* type = troop ? master_.unitType(troop->unitTypeId) : nullptr;
        return type && type->code == UnitCodeHeadquarters;
    });
}

bool VNQCGame::hasFriendlyNeighbour(int col, int row, int side) const
{
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        // A negative column from hexNeighbour means that the direction leads off the map.
        if (hexNeighbour(n, col, row, d, mapWidth_, mapHeight_).col < 0) continue;
        std::vector<HexOccupant> occupants;
        unitsAt(n.col, n.row, occupants);
        for (const HexOccupant& o : occupants)
            if (isFriendOf(side, o.country)) return true;
    }
    return false;
}

int VNQCGame::countAdjacentAlliedUnits(int col, int row, int side, int layer) const
{
    int count = 0;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        if (hexNeighbour(n, col, row, d, mapWidth_, mapHeight_).col < 0) continue;
        HexOccupant o{};
        if (!unitAt(n.col, n.row, layer, o) || !isFriendOf(side, o.country)) continue;
        const TroopRecord* troop = occupantTroop(o);
        const UnitTypeRecord* type = troop ? master_.unitType(troop->unitTypeId) : nullptr;
        // The type's layer is compared although unitAt was given the layer, because without
        // stacking unitAt ignores it. Each neighbour adds at most one, so the result lies between
        // 0 and 6.
        if (type && type->layer() == layer) ++count;
    }
    return count;
}

// Tests the six neighbours only; the hex itself does not count.
bool VNQCGame::nextToTerrainSetB(int col, int row) const
{
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        if (hexNeighbour(n, col, row, d, mapWidth_, mapHeight_).col < 0) continue;
        if (terrainSetB(n.col, n.row)) return true;
    }
    return false;
}

// ---- Territory ----

bool VNQCGame::isHexOfCountry(int side, int col, int row) const
{
    const int owner = territoryCountry(hexCell(col, row));
    // The test for an owner comes first, so that a side of -1 does not match a hex that belongs to
    // nobody.
    return owner >= 0 && owner == side;
}

bool VNQCGame::isHexOfAlly(int side, int col, int row) const
{
    const int owner = territoryCountry(hexCell(col, row));
    return owner >= 0 && isFriendOf(side, owner);
}

bool VNQCGame::isHexOfPeacePartner(int side, int col, int row) const
{
    const int owner = territoryCountry(hexCell(col, row));
    return owner >= 0 && isAtPeace(side, owner);
}

bool VNQCGame::isHexOfEnemy(int side, int col, int row) const
{
    const int owner = territoryCountry(hexCell(col, row));
    return owner >= 0 && isEnemy(side, owner);
}

// ---- Terrain ----

bool VNQCGame::terrainSetA(int col, int row) const
{
    return inTerrainSet(kTerrainSetA.member, effectiveTerrainType(col, row));
}

bool VNQCGame::terrainSetB(int col, int row) const
{
    return inTerrainSet(kTerrainSetB.member, effectiveTerrainType(col, row));
}

namespace {

// A road opens what the terrain closes and never makes a hex dearer.
int withRoad(int terrainCost, int roadCost)
{
    // A cost of 0 means closed. Terrain 0 with road 1 gives 1, terrain 3 with road 1 gives 1,
    // terrain 1 with road 2 stays 1, and terrain 3 with road 0 stays 3.
    return roadCost > 0 && (terrainCost <= 0 || roadCost < terrainCost) ? roadCost : terrainCost;
}

}  // namespace

// The result is 0 when the movement type is unknown or the hex is closed to it. The cost comes
// from the effective terrain, so a river hex is judged as river and not by the type stored in its
// cell.
int VNQCGame::terrainMoveValue(int col, int row, int movementType) const
{
    if (movementType < 0 || movementType >= 26) return 0;
    const TerrainRecord& terrain = effectiveTerrain(col, row);
    const int c = terrain.moveCost[movementType];
    int d = 0;
    // The road counts only on categories below TerrainBuilding. Elsewhere d stays 0, which
    // withRoad takes as no road.
    if (hexCell(col, row).roadMask != 0 && terrain.category < TerrainBuilding)
        d = terrainRecord(master_.terrainIndexes().road).moveCost[movementType];
    return withRoad(c, d);
}

// The rule of terrainMoveValue worked out for 256 effective terrain types at once: plain for hexes
// without a road, roaded for hexes with one. A change to either method must be made in the other
// too, or the tables and the single lookup disagree.
void VNQCGame::terrainMoveTables(int movementType, uint8_t (&plain)[256], uint8_t (&roaded)[256]) const
{
    // An unknown movement type fills both tables with 0, the same answer that terrainMoveValue
    // gives.
    const bool known = movementType >= 0 && movementType < 26;
    const int road = known ? terrainRecord(master_.terrainIndexes().road).moveCost[movementType] : 0;
    for (int type = 0; type < 256; ++type) {
        const TerrainRecord& terrain = terrainRecord(type);
        plain[type] = known ? terrain.moveCost[movementType] : 0;
        roaded[type] = static_cast<uint8_t>(terrain.category < TerrainBuilding ? withRoad(plain[type], road) : plain[type]);
    }
}

// A hex without a facility admits anyone, while a facility without an owner admits nobody.
bool VNQCGame::facilityAdmits(int col, int row, int side) const
{
    const FacilityRecord* f = facilityAt(col, row);
    if (!f) return true;
    if (!f->hasOwner()) return false;
    return isAllied(f->ownerCountry(), side);
}

bool VNQCGame::landingAllowed(int col, int row, uint8_t flag, int side) const
{
    const TerrainIndexes& indexes = master_.terrainIndexes();
    bool terrain = (effectiveTerrain(col, row).flags & flag) != 0;
    // A pillbox hides the road: the road's flags are read only when the hex has no pillbox, even
    // if the pillbox itself lacks the flag.
    if (!terrain && findPillbox(col, row) >= 0) terrain = (terrainRecord(indexes.pillbox).flags & flag) != 0;
    else if (!terrain && hexCell(col, row).roadMask != 0) terrain = (terrainRecord(indexes.road).flags & flag) != 0;
    if (!terrain) return false;
    // A negative side asks about the terrain alone. Airborne landing does not depend on who owns
    // the facility either.
    if (side < 0 || flag == TerrainAirborneLanding) return true;
    if (rule(RuleBasingAtAnyBuilding)) return true;
    return facilityAdmits(col, row, side);
}

bool VNQCGame::isHelicopterBaseAt(int col, int row, int side) const
{
    return landingAllowed(col, row, TerrainHelicopterLanding, side);
}

bool VNQCGame::isVtolBaseAt(int col, int row, int side) const
{
    return landingAllowed(col, row, TerrainVtolLanding, side);
}

bool VNQCGame::isFlag16TerrainAt(int col, int row) const
{
    return landingAllowed(col, row, TerrainAirborneLanding, -1);
}

bool VNQCGame::canBaseAtByClass(int mobilityClass, int col, int row, int side) const
{
    const TerrainRecord& terrain = effectiveTerrain(col, row);
    bool fits = false;
    switch (mobilityClass) {
    case 0: fits = (terrain.flags & TerrainAirfield) != 0; break;
    // The side is given as -1 here and in the next case, so that only the terrain is judged.
    // Ownership is settled once for the fitting classes at the end, under a different condition
    // from the one in landingAllowed.
    case 1: fits = isVtolBaseAt(col, row, -1); break;
    case 2: fits = isHelicopterBaseAt(col, row, -1); break;
    case 3: fits = true; break;
    case 4: fits = terrain.category == TerrainPort; break;
    case 5:
        // Besides port and shallows, any hex with a move cost above 0 for the hovercraft movement
        // type will do, which includes hexes that only a road opens.
        fits = terrain.category == TerrainPort || terrain.category == TerrainShallows ||
               terrainMoveValue(col, row, kHovercraftMovement) > 0;
        break;
    default: break;
    }
    if (!fits) return false;
    // The owner is ignored only when the storage rule is off and basing at any building is on.
    // With the storage rule on, facilityAdmits decides.
    if (!rule(RuleStorage) && rule(RuleBasingAtAnyBuilding)) return true;
    return facilityAdmits(col, row, side);
}

bool VNQCGame::canUnitTypeBaseAt(const UnitTypeRecord& type, int col, int row, int side) const
{
    if (canBaseAtByClass(type.mobilityClass(), col, row, side)) return true;
    // The landing ability opens shallows in addition to what the class allows, and no facility
    // owner is asked on this path.
    return (type.abilities & AbilityLanding) && effectiveTerrain(col, row).category == TerrainShallows;
}

// ---- Connections and borders ----

int VNQCGame::hexConnectionMask(int col, int row) const
{
    return connectionTableMask(hexCell(col, row).graphic);
}

int VNQCGame::facilityConnectionMask(int facilityIndex) const
{
    if (facilityIndex < 0 || facilityIndex >= static_cast<int>(facilities_.size())) return 0;
    const FacilityRecord& f = facilities_[facilityIndex];
    // A value other than 0 is the table index plus one: 1 takes entry 0, mask 0x12. With 0 the
    // index comes from the hex graphic instead.
    if (f.directionOrCountdown != 0) return connectionTableMask(f.directionOrCountdown - 1);
    if (!isOnMap(f.col, f.row)) return 0;
    // The graphic is counted from the terrain graphic base. A graphic below the base gives a
    // negative index, which the table lookup turns into no connection.
    return connectionTableMask(static_cast<int>(hexCell(f.col, f.row).graphic) - master_.terrainGraphicBase());
}

int VNQCGame::connectionMaskAt(int col, int row, int side) const
{
    const HexCell& cell = hexCell(col, row);
    if (cell.terrainType == TerrainTypeOverlay) return connectionTableMask(cell.graphic);
    const FacilityRecord* f = facilityAt(col, row);
    // Hexes that are neither overlay, gate nor connector set no limit: 0xFF holds the bits of all
    // six directions.
    if (!f) return 0xFF;
    // The occupancy stores the facility index plus one. The early return above has already dealt
    // with hexes that have no facility.
    const int index = hexOccupancy(col, row).facilityIndex - 1;
    if (f->terrainType == TerrainTypeGate) {
        // A gate owned by a country not allied to the side connects nothing. A gate without an
        // owner, or a question for the civil side, gets the gate's normal mask.
        if (side != kCivilSide && f->hasOwner() && !isAllied(f->ownerCountry(), side)) return 0;
        return facilityConnectionMask(index);
    }
    if (f->terrainType == TerrainTypeConnector) return facilityConnectionMask(index);
    return 0xFF;
}

// Both hexes must agree: this one needs the bit of the direction, the neighbour the bit of the
// opposite direction. With mask 0x12 here, direction 0 fails whatever the neighbour has.
bool VNQCGame::areHexesConnected(int col, int row, int direction, int side) const
{
    if (direction < 0 || direction >= 6) return false;
    HexPoint n{};
    if (hexNeighbour(n, col, row, direction, mapWidth_, mapHeight_).col < 0) return false;
    return (connectionMaskAt(col, row, side) & (1 << direction)) &&
           (connectionMaskAt(n.col, n.row, side) & (1 << oppositeDirection(direction)));
}

bool VNQCGame::isHexSideOpen(int col, int row, int direction) const
{
    if (direction == HexSelf) return true;
    if (direction < 0 || direction > HexSelf) return false;
    // Kind 3 closes a side only where the border mask also has its bit, that is, where the
    // territory changes. The answer is therefore only as current as the last updateBorderMask for
    // both hexes.
    auto closedFrom = [&](int c, int r, int side) {
        return hexCell(c, r).borderKind(side) == 3 && (hexOccupancy(c, r).borderMask & (1 << side));
    };
    if (closedFrom(col, row, direction)) return false;
    HexPoint n{};
    // A side on the edge of the map has no second hex to ask, so it stays open unless this hex
    // closes it.
    if (hexNeighbour(n, col, row, direction, mapWidth_, mapHeight_).col < 0) return true;
    // Each hex keeps its own border kinds, and one of the two is enough to close the side they
    // share.
    return !closedFrom(n.col, n.row, oppositeDirection(direction));
}

bool VNQCGame::isPactBorderBetween(int col, int row, int fromCol, int fromRow, int side) const
{
    int direction = -1;
    for (int d = 0; d < 6 && direction < 0; ++d) {
        HexPoint n{};
        hexNeighbour(n, fromCol, fromRow, d, mapWidth_, mapHeight_);
        // The column test keeps an off-map neighbour from matching when the caller passes a
        // negative column itself.
        if (n.col == col && n.row == row && n.col >= 0) direction = d;
    }
    // The two hexes are not neighbours, so there is no shared border to judge.
    if (direction < 0) return false;
    const int entered = territoryCountry(hexCell(col, row));
    const int left = territoryCountry(hexCell(fromCol, fromRow));
    if (entered < 0 || left < 0 || entered == left) return false;
    // Peace is tested between the moving side and the country entered. The country being left need
    // not be the mover's own.
    if (!isAtPeace(side, entered)) return false;
    // The side of the entered hex that faces the mover.
    return hexCell(col, row).borderKind(oppositeDirection(direction)) == 2;
}

// Sets a bit for each direction in which the territory value changes; an unowned neighbour counts
// as a change, the map edge does not. With territory 3 here, 0 in direction 2 and 3 elsewhere, the
// mask is 0x04. Only this hex is updated, so after a change of territory the neighbours need the
// call as well.
void VNQCGame::updateBorderMask(int col, int row)
{
    uint8_t mask = 0;
    const HexCell& cell = hexCell(col, row);
    if (territoryCountry(cell) >= 0) {
        for (int d = 0; d < 6; ++d) {
            HexPoint n{};
            if (hexNeighbour(n, col, row, d, mapWidth_, mapHeight_).col < 0) continue;
            if (hexCell(n.col, n.row).territory != cell.territory) mask = static_cast<uint8_t>(mask | (1 << d));
        }
    }
    // Written for unowned hexes too, so that a mask from an earlier owner does not remain.
    hexOccupancy(col, row).borderMask = mask;
}

void VNQCGame::updateBorderMasks()
{
    for (int row = 0; row < mapHeight_; ++row)
        for (int col = 0; col < mapWidth_; ++col) updateBorderMask(col, row);
}

// ---- Display flags ----

void VNQCGame::setHexFlags(int col, int row, uint16_t bits)
{
    uint16_t& flags = hexFlags_[hexIndex(col, row)];
    if (flags & bits) return;
    // There is no dirty set until createDirtyHexSet has run; the flags work without it.
    if (dirtyHexes_) dirtyHexes_->set(col, row);
    flags = static_cast<uint16_t>(flags | bits);
    // Keeps the rule that clearHexFlagsEverywhere depends on: a bit set in some hex is also set
    // here. Code that sets a hex flag without this step would leave the flag behind after the
    // general clear.
    hexFlagsMaybeSet_ = static_cast<uint16_t>(hexFlagsMaybeSet_ | bits);
}

// Leaves hexFlagsMaybeSet_ alone, since other hexes may still hold the bits. The field may
// therefore name bits that are set nowhere, which costs a needless search but misses nothing.
void VNQCGame::clearHexFlags(int col, int row, uint16_t bits)
{
    uint16_t& flags = hexFlags_[hexIndex(col, row)];
    if (!(flags & bits)) return;
    if (dirtyHexes_) dirtyHexes_->set(col, row);
    flags = static_cast<uint16_t>(flags & ~bits);
}

void VNQCGame::clearHexFlagsEverywhere(uint16_t bits)
{
    // Every command ends with such a clear, and nearly always nothing is
    // set: bits set nowhere are not looked for; otherwise a run of hexes is
    // looked at as one word first, and only a run that holds some of the
    // bits is cleared hex by hex.
    if (!(hexFlagsMaybeSet_ & bits)) return;
    constexpr int kRun = 64;
    const int hexes = mapWidth_ * mapHeight_;
    const uint16_t* flags = hexFlags_.data();
    for (int start = 0; start < hexes; start += kRun) {
        const int end = std::min(hexes, start + kRun);
        uint16_t seen = 0;
        for (int i = start; i < end; ++i) seen = static_cast<uint16_t>(seen | flags[i]);
        if (!(seen & bits)) continue;
        // Goes through clearHexFlags so that each changed hex is also marked dirty. The column and
        // row are worked out from a row by row layout: with a width of 40, hex 85 is column 5, row
        // 2. A change to hexIndex must be followed here.
        for (int i = start; i < end; ++i)
            if (flags[i] & bits) clearHexFlags(i % mapWidth_, i / mapWidth_, bits);
    }
    // Dropped only after the whole map has been gone through, when no hex on it holds these bits
    // any more.
    hexFlagsMaybeSet_ = static_cast<uint16_t>(hexFlagsMaybeSet_ & ~bits);
}

// Marks the hex dirty even if the flag was already set, because the troop recorded with it may be
// another one. There is one side and index for the whole game, so the last call wins while hexes
// marked earlier keep their flag.
void VNQCGame::markDestroyedTroopHex(int col, int row, int side, int index)
{
    uint16_t& flags = hexFlags_[hexIndex(col, row)];
    if (dirtyHexes_) dirtyHexes_->set(col, row);
    flags = static_cast<uint16_t>(flags | kDestroyedTroopFlag);
    hexFlagsMaybeSet_ = static_cast<uint16_t>(hexFlagsMaybeSet_ | kDestroyedTroopFlag);
    destroyedTroopSide_ = side;
    destroyedTroopIndex_ = index;
}

// Resets both mark fields on the hexes within the current map size and leaves the rest of each
// cell as it is.
void VNQCGame::clearHexLayerMarks()
{
    HexCell* const cells = hexLayerA();
    for (int row = 0; row < mapHeight_; ++row) {
        for (int col = 0; col < mapWidth_; ++col) {
            HexCell& cell = cells[hexIndex(col, row)];
            cell.marks13 = 0;
            cell.marks15 = 0;
        }
    }
}

// Sized from the current map, so it has to be called after setMapSize. A set made earlier is
// deleted together with the marks in it.
void VNQCGame::createDirtyHexSet()
{
    dirtyHexes_ = std::make_unique<VNQCHexBitSet>(mapWidth_, mapHeight_);
}
