// One load of a scenario image: the sections go to the destinations of a
// section table, the file's countries and hexes (whose stored form
// differs from the game's) are staged and converted, and the picture
// sections are taken whole into their pending buffers.
#pragma once

#include "game/data/mapsectiontable.h"
#include "game/data/productiontype.h"
#include "game/data/scenario.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VNQCScenarioLoader {
public:
    // terrainCount: rows of the game's terrain table, which every hex must
    // name; simpleRules: the simple play mode's rule set, null in the
    // other modes.
    VNQCScenarioLoader(const MapSectionTable& table, const VNQCProductionBanks& banks, size_t terrainCount,
                       const uint8_t* simpleRules);

    // 1 when read and converted; 0 on a wrong magic, and then no
    // destination is touched. A damaged image (sizes, counts or offsets
    // that do not fit, a map size outside 1-256, terrain outside the
    // table, troops off the map) throws a VNQCDataFileError naming name;
    // destinations may then hold part of the file and the caller resets.
    int readMemory(const uint8_t* image, size_t size, const std::string& name);
    int magicResult() const { return magic_; }

    // The hexes of the map as the file gave them (width x height).
    std::vector<ScenarioHexRecord> takeMapHexes();
    // The map's own terrain records, as many as its table held (none when
    // the file has no table or the table's slot took them).
    std::vector<TerrainRecord> takeMapTerrain();

private:
    void buildContainer(VNQCScenarioContainer& container);
    void checkMap(const VNQCScenarioContainer& container, const std::string& name) const;
    void readPictureSections(const uint8_t* image, size_t size, const std::string& name);
    void convert();
    void convertCountries();
    void convertHexes();

    MapSectionTable table_;
    const VNQCProductionBanks& banks_;
    size_t terrainCount_;
    const uint8_t* simpleRules_;
    std::unique_ptr<ScenarioCountryRecord[]> countries_;
    std::vector<ScenarioHexRecord> hexes_;
    std::vector<TerrainRecord> terrain_;  // staged when the table has no slot for them
    size_t terrainRead_ = 0;
    int magic_ = 0;
};
