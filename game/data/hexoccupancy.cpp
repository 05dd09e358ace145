/*
 * Translates between list codes and the values stored in a hex's slots, and keeps one bit per map
 * hex. Map lists 0-8 are stored as 1-9, which leaves 0 for empty; reserve lists 100-107 are stored
 * unchanged. The bit set numbers hexes row by row, and its single-hex calls check the bounds
 * first.
 */
#include "game/data/hexoccupancy.h"

#include <algorithm>

bool decodeHexSlot(std::uint16_t value, std::uint16_t troop, HexOccupant& out)
{
    if (value >= kMapListSlotBase && value <= kMapListSlotBase + 8) {
        out.list = static_cast<std::int16_t>(value - kMapListSlotBase);
        out.country = out.list;
    } else if (value >= kReserveSlotFirst && value <= kReserveSlotLast) {
        out.list = static_cast<std::int16_t>(value);
        out.country = static_cast<std::int16_t>(value - kReserveSlotFirst);
    } else {
        // 0, 10-99 and anything above 107 name no list; out is left untouched.
        return false;
    }
    out.index = static_cast<std::int16_t>(troop);
    return true;
}

std::uint16_t hexSlotValue(int list)
{
    if (list >= 0 && list <= 8) return static_cast<std::uint16_t>(list + kMapListSlotBase);
    if (list >= kReserveSlotFirst && list <= kReserveSlotLast) return static_cast<std::uint16_t>(list);
    return 0;
}

VNQCHexBitSet::VNQCHexBitSet(int width, int height)
    : bits_(width > 0 && height > 0 ? (static_cast<size_t>(width) * height + 7) / 8 : 0, 0),
      width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0)
{
}

void VNQCHexBitSet::set(int col, int row)
{
    if (!inside(col, row)) return;
    // On a map 10 wide, hex (3,2) is bit 23: byte 2, bit 7.
    const int i = col + row * width_;
    bits_[i / 8] = static_cast<std::uint8_t>(bits_[i / 8] | (1u << (i % 8)));
}

void VNQCHexBitSet::clear(int col, int row)
{
    if (!inside(col, row)) return;
    const int i = col + row * width_;
    bits_[i / 8] = static_cast<std::uint8_t>(bits_[i / 8] & ~(1u << (i % 8)));
}

bool VNQCHexBitSet::test(int col, int row) const
{
    if (!inside(col, row)) return true;
    const int i = col + row * width_;
    return (bits_[i / 8] >> (i % 8)) & 1;
}

void VNQCHexBitSet::fill()
{
    // May also set padding bits in the last byte, which no inside position reaches.
    std::fill(bits_.begin(), bits_.end(), std::uint8_t{0xFF});
}

void VNQCHexBitSet::clearAll()
{
    std::fill(bits_.begin(), bits_.end(), std::uint8_t{0});
}
