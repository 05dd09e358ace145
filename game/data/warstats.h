// The score of a war, one snapshot per turn: per country the facilities and
// their income, members destroyed and lost, troops in use, force value and
// value lost. Stored whole in save files.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct WarStatsCountry {
    std::int32_t facilities;        // 0
    std::int32_t facilityIncome;    // 4
    std::int32_t enemyMembersDestroyed;  // 8
    std::int32_t ownMembersLost;    // 12
    std::int32_t troopsInUse;       // 16
    std::int32_t forceValue;        // 20
    std::int32_t valueLost;         // 24: formation size x price x strength lost / 10
};
struct WarStatsSnapshot {
    WarStatsCountry country[8];
};
#pragma pack(pop)
static_assert(sizeof(WarStatsCountry) == 28);
static_assert(sizeof(WarStatsSnapshot) == 224);

// What the end of a command must look at again.
enum VictoryCheckFlag : std::uint8_t {
    VictoryCheckCapital = 0x01,    // a capital changed hands
    VictoryCheckKeyLost = 0x02,    // a key troop or key hex was lost
    VictoryCheckTroopLost = 0x04,  // a troop lost members
    VictoryCheckDelivered = 0x08,  // a transport troop was delivered
};
