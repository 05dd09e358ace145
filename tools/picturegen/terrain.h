// The terrain types the sheets are drawn for, read from the terrain master
// table, and how each one looks.
#pragma once

#include "canvas.h"

#include <string>
#include <vector>

struct TerrainType {
    std::string name;      // UTF-8
    int number = 0;
    std::string category;  // category keyword, UTF-8
    int graphic = 0;       // tile index in its sheet
};

// Reads the terrain table (UTF-8 comma-separated text): the first line is the
// set's title, a line whose first field is empty is a comment; column 0 the
// name, 1 the number, 2 the category keyword, 97 the graphic number. Throws
// std::runtime_error naming the file and line of anything it cannot use.
std::vector<TerrainType> readTerrainTable(const std::string& path);

// The built-in table used when the build has no terrain table.
std::vector<TerrainType> defaultTerrainTable();

// Which sheet a terrain type's tile lives in.
enum class TileSheet { Terrain, Building, TemporaryBridge };
TileSheet sheetOf(const TerrainType& t);

// The bridge terrain whose graphic number is the graphic base of the bridge
// sheets.
constexpr int kBridgeNumber = 57;

enum class TerrainMark {
    None, Plain, Grass, Trees, DenseTrees, Hills, Mountains, HighMountains, Rocks, Sand, Marsh, Snow, Fields,
    Town, River, DeepRiver, Road, Shallows, Beach, Shrubs, Tundra, Volcano, Canyon, Plateau, Mud, FrozenRiver,
    Tideflat, Sea, Coast, Reef, Pillbox, Trench, Rubble, Ice, Dunes
};

struct TerrainLook {
    TerrainMark mark;
    Rgb ground;
};

enum class BuildingKind {
    Capital, RuinedCapital, City, Town, Airport, Heliport, Factory, ArmsFactory, Port, NavalPort, SupplyBase,
    ArmyBase, OilField, Offices, PowerPlant, FuelPlant, Shelter, Fortress, Dam, MissileBase, TemporaryBase,
    Bridge, Generic
};

// Looks are found by the terrain's name first, then by its category keyword,
// so renamed or new terrain types still get a fitting picture.
TerrainLook terrainLook(const TerrainType& t);
BuildingKind buildingKind(const TerrainType& t);
