// The per-hex mark word of the map (the game's hex display flags): what
// the map commands, the movement range and the animations set on a hex,
// and what the painters show for it.
#pragma once

#include <cstdint>

enum HexMark : std::uint16_t {
    HexMarkRange = 0x0001,           // range or placement
    HexMarkRangeIntercepted = 0x0002,
    HexMarkHostileTarget = 0x0004,
    HexMarkRangeFast = 0x0008,
    HexMarkSelectedMoving = 0x0010,  // the selected troop's own hex during a move command
    HexMarkPathEnd = 0x0020,         // the selected troop is shown here
    HexMarkBlink = 0x0040,
    HexMarkReserveSelected = 0x0080, // the selected troop from the reserve lists is shown here
    HexMarkDestroyedTroop = 0x0100,  // the troop under the destroy animation is left out
    HexMarkPathPreview = 0x0200,
    HexMarkOwnTarget = 0x0400,
    HexMarkCommandHex = 0x0800,
    HexMarkFriendlyTarget = 0x1000,
    HexMarkGroupMember = 0x2000,
    HexMarkRouteLegEnd = 0x4000,
    HexMarkRoutePath = 0x8000,
};
