/*
 * Reads and edits one map hex: the packed 4-bit side kinds, the territory and the minefield.
 * Border access goes through the two nibble helpers, and a detonation that uses up the field ends
 * in clearMines, so kind, count and minesKnownBy drop together.
 */
#include "game/data/hexcell.h"

#include <algorithm>

#include "game/data/randomsource.h"

int packedNibble(const std::uint8_t* bytes, int index)
{
    std::uint8_t byte = bytes[index / 2];
    // Index 3 is the high nibble of byte 1.
    return (index & 1) ? byte >> 4 : byte & 0x0F;
}

void setPackedNibble(std::uint8_t* bytes, int index, int value)
{
    std::uint8_t& byte = bytes[index / 2];
    std::uint8_t nibble = static_cast<std::uint8_t>(value & 0x0F);
    byte = (index & 1) ? static_cast<std::uint8_t>((byte & 0x0F) | (nibble << 4))
                       : static_cast<std::uint8_t>((byte & 0xF0) | nibble);
}

int HexCell::borderKind(int direction) const
{
    return direction >= 0 && direction < 6 ? packedNibble(borders, direction) : 0;
}

void HexCell::setBorderKind(int direction, int kind)
{
    if (direction >= 0 && direction < 6)
        setPackedNibble(borders, direction, kind);
}

void HexCell::clearTerritory()
{
    territory = 0;
    borders[0] = borders[1] = borders[2] = 0;
}

void HexCell::clearMines()
{
    mineKind = MinesNone;
    mineCount = 0;
    minesKnownBy = 0;
}

bool HexCell::canHoldLandMines(const TerrainRecord& terrain) const
{
    // A road admits land mines whatever the terrain flags or the river say.
    if (roadMask != 0)
        return true;
    return (terrain.mineFlags & TerrainLandMines) && river == 0;
}

bool HexCell::canHoldSeaMines(const TerrainRecord& terrain) const
{
    return (terrain.mineFlags & TerrainSeaMines) && roadMask == 0 && river == 0;
}

int HexCell::detonateMines(VNQCRandomSource& random)
{
    if (mineCount == 0)
        return 0;
    int n = random.randomInt(1, mineCount);
    // The clamp keeps the subtraction below from wrapping the 8-bit count.
    n = std::clamp(n, 1, static_cast<int>(mineCount));
    if (n == mineCount)
        clearMines();
    else
        mineCount = static_cast<std::uint8_t>(mineCount - n);
    return n;
}
