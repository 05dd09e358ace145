// A game object on the bundled data with a small terrain table of its own
// and an empty map, for the tests of countries, hexes and facilities.
#pragma once

#include "game/data/game.h"
#include "tests/data/datafiles.h"

#include <cstdint>
#include <functional>
#include <memory>

// Positions in the test terrain table.
enum WorldTerrain {
    WtPlain = 0, WtRiver = 1, WtDeepRiver = 2, WtFrozenRiver = 3, WtRoad = 4, WtPillbox = 5, WtShallows = 6,
    WtSea = 7, WtMountain = 8, WtLandingField = 9, WtAirfield = 10, WtCapital = 13, WtCity = 14,
    WtAirport = 17, WtPort = 18, WtDepot = 19, WtGate = 49, WtOverlay = 53, WtConnector = 57, WtSwitchable = 58,
    WtTableSize = 60,
};
constexpr int kWtBridgeGraphic = 200;

// What a test may change of a terrain type before the table is loaded.
struct WorldTerrainChange {
    int category;
    int moveCost[26];  // by movement type
    int sight[6];      // by layer
    std::uint8_t flags;
    int evasion[26];   // percent, by movement type
    int durability = 0;  // destruction and upper durability
};
using WorldTerrainEdit = std::function<void(int type, WorldTerrainChange& change)>;

// A unit type built from a few numbers, everything else zero.
inline UnitTypeRecord plainUnitType(int id, int layer, int movementType, int code, int formation, int durability)
{
    UnitTypeRecord u{};
    u.id = static_cast<std::uint16_t>(id);
    u.enabled = 1;
    u.layerByte = static_cast<std::uint8_t>(layer);
    u.movementType = static_cast<std::uint8_t>(movementType);
    u.code = static_cast<std::uint8_t>(code);
    u.formationSize = static_cast<std::uint8_t>(formation);
    u.durability = static_cast<std::uint8_t>(durability);
    return u;
}

class WorldMap {
public:
    // A map of width x height plain hexes, rules all off.
    explicit WorldMap(int width = 8, int height = 6, int playMode = PlayNormal, const WorldTerrainEdit& edit = {});
    ~WorldMap();

    VNQCGame& game() { return *game_; }
    HexCell& cell(int col, int row) { return game_->hexCell(col, row); }

    // Places a facility of the terrain type on the hex, owned by owner
    // (country, -1 none); answers its index.
    int addFacility(int col, int row, int terrainType, int owner);
    // A troop of the unit type in list at index, on the map at (col, row).
    TroopRecord& addTroop(int list, int index, int unitTypeId, int col, int row);
    // A standard unit type whose code, layer and movement type match.
    int unitTypeWith(int code) const;

private:
    TempDataFolder folder_;
    std::unique_ptr<VNQCGame> game_;
};
