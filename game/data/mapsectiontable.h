// Where the sections of a scenario go inside the game object: one
// destination per slot, in the order the loader fills them. The picture
// destinations are byte vectors, which carry the pointer and the size of a
// picture together.
#pragma once

#include "game/data/country.h"
#include "game/data/hexcell.h"
#include "game/data/hexoccupancy.h"
#include "game/data/ruleslots.h"
#include "game/data/scenario.h"
#include "game/data/scenariotables.h"
#include "game/data/terrain.h"
#include "game/data/troop.h"

#include <cstdint>
#include <vector>

struct MapSectionTable {
    static constexpr int kTroopLists = 9;

    ScenarioTexts* texts = nullptr;                  // 0, with its trailer
    ScenarioHeader* header = nullptr;                // 1
    CountryRecord* countries = nullptr;              // 2, eight
    RuleSet* rules = nullptr;                        // 3
    HexCell* hexCells = nullptr;                     // 4, 65,536
    HexOccupancy* hexOccupancy = nullptr;            // 5, 65,536
    ScenarioHexPicture* hexPictures = nullptr;       // 6
    PictureBlobEntry* hexPictureIndex = nullptr;     // 7
    TroopRecord* troopLists[kTroopLists] = {};       // 8-16, lists 0-8 of 1,000
    uint8_t* productionTypes = nullptr;              // 17, eight of 2,534 bytes
    uint8_t* civilBlock = nullptr;                   // 18, 10 bytes
    std::vector<uint8_t>* briefingPicture = nullptr; // 19-20, packed bitmap
    std::vector<uint8_t>* newsPicture = nullptr;     // 21-22, packed bitmap
    std::vector<uint8_t>* hexPictureBlobs = nullptr; // 23, pending until unpacked
    std::vector<uint8_t>* visualMapPicture = nullptr;  // 24, pending until applied
    ScenarioEvent* events = nullptr;                 // 25
    PictureBlobEntry* eventIndex = nullptr;          // 26
    std::vector<uint8_t>* eventBlobs = nullptr;      // 27
    NewsPicture* newsPictures = nullptr;             // 28
    PictureBlobEntry* newsIndex = nullptr;           // 29
    std::vector<uint8_t>* newsBlobs = nullptr;       // 30
    TerrainRecord* terrain = nullptr;                // 31, the first of terrainCount records
    uint32_t terrainCount = 0;
    char* terrainTitle = nullptr;                    // 32, 32 bytes
};
