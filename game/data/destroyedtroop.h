// One troop of a country's destroyed-troops list; stored whole in saves.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct DestroyedTroopRecord {
    std::uint8_t turn;        // 0, low byte of the turn of destruction
    std::uint8_t serial;      // 1, low byte of the troop's serial number
    char name[34];            // 2
    std::uint16_t unitTypeId; // 36
    std::uint8_t col;         // 38
    std::uint8_t row;         // 39
    std::uint8_t seenBy;      // 40, bit n: country n saw the troop go
    std::uint8_t inUse;       // 41, 1 on every entry this program writes

    // The turn byte alone wraps to 0 every 256 turns, so an entry also
    // counts as taken by its own marker; entries of older saves have a
    // zero marker and a non-zero turn.
    bool isUsed() const { return turn != 0 || inUse != 0; }
};
#pragma pack(pop)
static_assert(sizeof(DestroyedTroopRecord) == 42);
