// The refill of one troop as it is put to its country: what replenishment
// and repair would add and which of the two is chosen. The refill
// question hands it to the user interface with its address.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct RefillRequest {
    std::int32_t country = 0;
    std::int32_t troop = 0;
    std::int32_t members = 0;       // members replenishment would add
    std::int32_t strength = 0;      // strength repair would add
    std::uint8_t byCarrier = 0;     // the carrier repairs for free
    std::uint8_t replenishChosen = 0;
    std::uint8_t repairChosen = 0;
};
#pragma pack(pop)
static_assert(sizeof(RefillRequest) == 19);
