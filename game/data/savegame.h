// The save-game file: a magic and 29 sections in a fixed order, most of
// them behind the record size they were written with, so that a file
// written with shorter records still loads (the new trailing fields read
// zero). Built in memory, written through a temporary file and read whole.
#pragma once

#include "game/data/campaign.h"
#include "game/data/gameprogress.h"
#include "game/data/scenario.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SaveFile {
constexpr int kMagicSize = 16;
constexpr char kMagic[] = "VNQUORAN3GDE0001";
constexpr char kNetworkMagic[] = "VNQUORAN3NET0001";
constexpr int kSections = 29;
}  // namespace SaveFile

#pragma pack(push, 1)
// One hex of the game-file dialog's map preview; the bytes the preview
// does not set stay as the caller left them.
struct PreviewHex {
    uint8_t terrainType;  // 0, HexCell +0
    uint8_t owner;        // 1, country + 1 of the hex's facility, 0 none
    uint16_t hexValue;    // 2, HexCell +2
    uint8_t road;         // 4, HexCell +1
    uint8_t overlay;      // 5, low byte of HexCell +4
    uint16_t zero6;       // 6
    uint8_t zero8;        // 8
    uint8_t zero9;        // 9
    uint8_t callerBytes[18];
};
#pragma pack(pop)
static_assert(sizeof(PreviewHex) == 28);

// What the game-file dialog asks of a save. Null buffers are skipped; the
// hexes are filled only with a header (width x height of them are needed).
struct SavePreview {
    CampaignState* campaign = nullptr;
    ScenarioHeader* header = nullptr;
    GameProgress* progress = nullptr;
    std::vector<PreviewHex>* hexes = nullptr;
    int presentCountries = 0;
    int inPlayCountries = 0;
};

// The text a damaged save is refused with.
std::string saveDamagedText(const std::string& path);
