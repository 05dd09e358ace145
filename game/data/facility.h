// Facilities, pillboxes and overlay terrains of the map; built when a map is
// loaded and stored whole in save files.
#pragma once

#include <cstdint>

class VNQCGame;
struct TerrainRecord;
struct UnitTypeRecord;

constexpr int kFacilitySlots = 6;

#pragma pack(push, 1)
struct FacilitySlot {
    std::uint16_t listPlusOne;  // 0 empty
    std::uint16_t troop;
};

struct FacilityRecord {
    std::uint8_t terrainType;      // 0
    std::uint8_t owner;            // 1  country + 1, 0 none
    std::int32_t col;              // 2
    std::int32_t row;              // 6
    std::uint8_t durability;       // 10
    std::uint8_t captureDurability;  // 11
    FacilitySlot slots[kFacilitySlots];  // 12
    std::uint8_t state;            // 36 0 in use, 1 destroyed
    std::uint8_t unused37;
    std::uint16_t missileType;     // 38 stored reference, see missileTypeRef
    std::uint8_t missilesLeft;     // 40
    std::uint8_t directionOrCountdown;  // 41 types 49/57: orientation 1-9; missile sites: reload countdown
    std::uint8_t reloadInterval;   // 42
    std::uint8_t startOwner;       // 43 country + 1
    std::uint8_t layerRestriction; // 44 bit n: layer n served; 0 every layer
    std::uint8_t unused45;
    std::uint16_t supplyLinks;     // 46 bit 0 own network, bit 1 allied network
    std::uint8_t disabled;         // 48 terrain type 58 only
    std::uint8_t unused49;
    std::int32_t stockState;       // 50
    std::int32_t unused54;
    std::int32_t stock;            // 58
    std::int32_t intakeLevel;      // 62

    bool hasOwner() const { return owner != 0; }
    int ownerCountry() const { return owner - 1; }
    bool isUsable() const;
    int occupantCount() const;
    // The stationed troop slots the terrain grants, at most six.
    int stationingSlots(const VNQCGame& game) const;
    bool hasFreeSlot(const VNQCGame& game) const;
    bool addOccupant(const VNQCGame& game, int list, int index);
    void removeOccupant(int list, int index);
    bool isDamaged(const VNQCGame& game) const;

    bool acceptsUnit(const VNQCGame& game, int country, int mobilityClass) const;
    // Whether the facility's type refuels the class, whoever holds it.
    bool typeRefuels(const VNQCGame& game, int mobilityClass) const;
    bool canRefuel(const VNQCGame& game, int country, int mobilityClass) const;
    bool canRearm(const VNQCGame& game, int country, int mobilityClass) const;
    bool canReplenish(const VNQCGame& game, int country, const UnitTypeRecord& type) const;
    bool canRepair(const VNQCGame& game, int country, int mobilityClass) const;

    // The launched missile's unit-type id + 1, 0 for none.
    std::uint16_t missileTypeRef() const;
};
static_assert(sizeof(FacilityRecord) == 66);

struct PillboxRecord {
    std::int32_t col;
    std::int32_t row;
    std::uint8_t durability;
    std::uint8_t zero;
};
static_assert(sizeof(PillboxRecord) == 10);

struct OverlayTerrainRecord {
    std::int32_t col;
    std::int32_t row;
    std::uint8_t durability;      // of terrain type 53
    std::uint8_t formerTerrain;
    std::uint8_t formerGraphic;   // low byte
    std::uint8_t formerRiver;     // low byte
};
static_assert(sizeof(OverlayTerrainRecord) == 12);
#pragma pack(pop)

// Terrain types the rules treat by number.
enum FacilityTerrainType {
    TerrainTypeGate = 49,       // closed to movers not allied with its owner
    TerrainTypeOverlay = 53,    // a hex carrying an overlay terrain
    TerrainTypeConnector = 57,  // passable through its connection mask
    TerrainTypeSwitchable = 58, // out of use while disabled
};
