// Column orders shared by the master-file loaders and writers.
#pragma once

#include <cstdint>

namespace MasterColumns {
// Armament columns 4-12: the hit-rate class of each.
inline constexpr int hitRateClasses[9] = {0, 1, 2, 3, 6, 4, 5, 7, 8};
// Armament columns 16-22: the flag bit of each (0x20 has no column).
inline constexpr std::uint8_t armamentFlags[7] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80};
// Unit-type columns 15-23: the ability bit of each.
inline constexpr std::uint16_t abilities[9] = {0x0040, 0x0080, 0x0100, 0x1000, 0x0400,
                                               0x0800, 0x2000, 0x0001, 0x0002};
// Unit-type columns 56-62: the evasion class of each.
inline constexpr int evasionClasses[7] = {0, 1, 2, 3, 6, 4, 5};
// Unit-type columns 63-65: the supplier bit of each.
inline constexpr std::uint8_t suppliers[3] = {0x02, 0x01, 0x04};
inline constexpr int alwaysNoColumns = 6;  // columns 66-71
inline constexpr int weaponSlots = 74;     // four columns per slot
inline constexpr int packs = 94;           // nine columns per pack
inline constexpr const char* landingShip = "揚陸艦";
}  // namespace MasterColumns
