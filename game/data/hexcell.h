// One hex of the map's terrain layer; stored whole in save files.
#pragma once

#include <cstdint>

#include "game/data/terrain.h"

class VNQCRandomSource;

enum MineKind : std::uint8_t { MinesNone = 0, MinesLand = 1, MinesSea = 2 };

#pragma pack(push, 1)
struct HexCell {
    std::uint8_t terrainType;    // 0, position in the terrain table
    std::uint8_t roadMask;       // 1, bit d: a road leaves towards direction d
    std::uint16_t graphic;       // 2
    std::uint16_t river;         // 4, bits 0-5 picture variant, above the kind
    std::uint8_t territory;      // 6, country + 1
    std::uint8_t borders[3];     // 7, a 4-bit kind per side, low nibble first
    std::uint8_t mineKind;       // 10
    std::uint8_t mineCount;      // 11
    std::uint8_t minesKnownBy;   // 12, bit per country
    std::uint8_t marks13;        // 13
    std::uint8_t minesSeenBy;    // 14
    std::uint8_t marks15;        // 15
    std::uint8_t roadGrade[6];   // 16
    std::uint8_t secondMask;     // 22
    std::uint8_t unused23;

    int borderKind(int direction) const;
    void setBorderKind(int direction, int kind);
    void clearTerritory();
    void clearMines();
    bool canHoldLandMines(const TerrainRecord& terrain) const;
    bool canHoldSeaMines(const TerrainRecord& terrain) const;
    // Mines that go off when a troop enters: 1 to the count drawn from the
    // random source; a field that loses all its mines is cleared.
    int detonateMines(VNQCRandomSource& random);
};
#pragma pack(pop)
static_assert(sizeof(HexCell) == 24);

// The 4-bit get of a packed nibble array (side kinds of old map records too).
int packedNibble(const std::uint8_t* bytes, int index);
void setPackedNibble(std::uint8_t* bytes, int index, int value);
