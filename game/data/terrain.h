// One terrain type of the terrain table ("land.dat"); stored whole in save
// and scenario files, so the layout is part of those formats.
#pragma once

#include <cstdint>

enum TerrainCategory : std::uint8_t {
    TerrainBasic = 0, TerrainRiver = 1, TerrainDeepRiver = 2, TerrainFrozenRiver = 3,
    TerrainSnowField = 4, TerrainShallows = 5, TerrainSea = 6, TerrainPillbox = 7,
    TerrainWasteland = 8, TerrainRoad = 9, TerrainTemporaryBridge = 10, TerrainSupplyLine = 11,
    TerrainBuilding = 12, TerrainCapital = 13, TerrainLargeCity = 14, TerrainMiddleCity = 15,
    TerrainSmallCity = 16, TerrainAirport = 17, TerrainPort = 18, TerrainFactory = 19,
    TerrainBase = 20, TerrainBridge = 21, TerrainOilField = 22, TerrainNuclearPlant = 23,
    TerrainMissileBase = 24, TerrainArmsFactory = 25, TerrainDam = 26, TerrainShelter = 27,
    TerrainFortress = 28, TerrainTemporaryBase = 29,
};
constexpr int terrainCategoryCount = 30;
// The terrain type (its number in the terrain table) of a capital.
constexpr int kCapitalTerrainType = 31;
constexpr int terrainNameSize = 14;

// Category keywords of column 2 of "land.dat", by category number.
const char* terrainCategoryKeyword(int category);

#pragma pack(push, 1)
struct TerrainRecord {
    char name[terrainNameSize];        // 0
    std::uint8_t number;               // 14
    std::uint8_t category;             // 15
    std::uint8_t moveCost[26];         // 16, by movement type; 0 = impassable
    std::uint8_t evasion[26];          // 42, percent by movement type
    std::uint8_t destructionDurability;  // 68
    std::uint8_t durabilityCeiling;    // 69
    std::uint8_t occupationDurability; // 70
    std::uint8_t zero71;
    std::uint16_t refuel;              // 72, bit per mobility class
    std::uint16_t ammunition;          // 74
    std::uint16_t replenishment;       // 76
    std::uint16_t repair;              // 78
    std::uint16_t production;          // 80
    std::uint8_t sight[6];             // 82, by layer
    std::uint8_t storage;              // 88
    std::uint8_t zero89;
    std::uint16_t income;              // 90
    std::uint16_t column96;            // 92
    std::uint16_t graphic;             // 94
    std::uint8_t flags;                // 96, TerrainFlag
    std::uint8_t mineFlags;            // 97, 0x01 land mines, 0x02 sea mines
    std::int32_t suppliesValue;        // 98
    std::int32_t suppliesCapacity;     // 102

    bool isBuilding() const { return category >= TerrainBuilding; }
};
#pragma pack(pop)
static_assert(sizeof(TerrainRecord) == 106);

enum TerrainFlag : std::uint8_t {
    TerrainConcealment = 0x01, TerrainAirfield = 0x02, TerrainVtolLanding = 0x04,
    TerrainHelicopterLanding = 0x08, TerrainAirborneLanding = 0x10, TerrainBridging = 0x20,
    TerrainConstructionSite = 0x40, TerrainRoadBuilding = 0x80,
};
enum TerrainMineFlag : std::uint8_t { TerrainLandMines = 0x01, TerrainSeaMines = 0x02 };

// Positions in the terrain table of the categories the rules reach by kind:
// the last record of each category, found when the table is loaded.
struct TerrainIndexes {
    int road = 0;
    int largeCity = -1;
    int pillbox = 0;
    int wasteland = 0;
    int bridge = 0;  // the bridge numbered 57
    int snowField = 0;
    int river = 0;
    int deepRiver = 0;
    int frozenRiver = 0;
    int sea = 0;
    int shallows = 0;     // keeps its value when the table has none
    int missileBase = 0;  // keeps its value when the table has none
};
