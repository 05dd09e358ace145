// The refill of one troop in a facility (or by its carrier) during the Fill
// phase: what may be added and restored, and what the user chose. The
// rules engine builds it, the refill question hands it to the refill
// dialog by address, and the rules engine carries out the choice.
#pragma once

#include <cstdint>

struct VNQCFillRequest {
    std::int32_t country = 0;        // the troop's list code
    std::int32_t troop = 0;          // its index
    std::int32_t addCount = 0;       // members that may be added (0 when restoreOnly)
    std::int32_t restorePoints = 0;  // strength points that may be restored
    std::uint8_t restoreOnly = 0;    // the carrier repairs, for free: no members are offered
    std::uint8_t addChosen = 0;      // 1: add members
    std::uint8_t restoreChosen = 0;  // 1: restore strength
};
