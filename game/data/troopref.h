// A troop named by its list code and index, packed into 32 bits: the list
// code in the low half, the index in the high half.
#pragma once

#include <cstdint>

using TroopRef = std::uint32_t;

constexpr TroopRef makeTroopRef(int list, int index)
{
    return (static_cast<std::uint32_t>(index) << 16) | (static_cast<std::uint32_t>(list) & 0xFFFF);
}
constexpr int troopRefList(TroopRef ref) { return static_cast<int>(ref & 0xFFFF); }
constexpr int troopRefIndex(TroopRef ref) { return static_cast<int>(ref >> 16); }

// List codes of the game object.
constexpr int kCivilList = 8;
constexpr int kReserveListBase = 100;
constexpr bool isReserveList(int list) { return list >= kReserveListBase && list < kReserveListBase + 8; }
// The country a list belongs to: the reserve lists hold their country's missiles.
constexpr int listCountry(int list) { return isReserveList(list) ? list - kReserveListBase : list; }

// Flags that take a troop off the map: carried, stationed, a missile in flight.
constexpr std::uint16_t kOffMapFlags = 0x400A;
