// The built-in scenarios as a tree ("scenario.dat" groups, "scenariomap.dat"
// maps addressed by root and node id) and the clear level of each map
// ("scnclear.dat", "wrldscnclear.dat" for a transferred campaign).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScenarioEntry {
    std::string name;
    std::int32_t values[3] = {};
};

struct ScenarioMapEntry {
    std::string name;         // field 0
    std::string mapFile;      // field 1: the map the game shell opens
    std::int32_t value2 = 0;  // field 2
    std::int32_t rootId = 0;  // field 3
    std::int32_t nodeId = 0;  // field 4
    std::int32_t values[4] = {};  // fields 5-8
    std::string text;         // field 9
    std::int32_t clearLevel = 0;
    std::int32_t lineNumber = 0;  // among the accepted lines, from 0
};

#pragma pack(push, 1)
struct ClearRecord {
    std::int16_t rootId;
    std::int16_t nodeId;
    std::int16_t level;
};
#pragma pack(pop)
static_assert(sizeof(ClearRecord) == 6);

class VNQCClearRecords {
public:
    // Reads the clear-record file when it exists. A file whose header or
    // records do not fit its size is refused with VNQCDataFileError.
    explicit VNQCClearRecords(bool transferredCampaign);

    // The level of the first entry with both ids; 0 when none.
    int level(int root, int node) const;
    // Raises the first entry with both ids to level (never lowers it), or
    // appends a new entry.
    void raise(int root, int node, int level);
    // Writes the records back (through a temporary file); false on failure.
    bool save() const;

    const std::vector<ClearRecord>& records() const { return records_; }
    static std::string filePath(bool transferredCampaign);

private:
    std::vector<ClearRecord> records_;
    bool transferredCampaign_;
};

class VNQCScenarioCatalogue {
public:
    // Reads both catalogue files and takes each map's clear level. A missing
    // catalogue file shows "警告" without owner and throws ktCError code 0.
    explicit VNQCScenarioCatalogue(bool transferredCampaign);

    void read();
    // The first map with both ids; null when none.
    const ScenarioMapEntry* findMap(int root, int node) const;

    const std::vector<ScenarioEntry>& scenarios() const { return scenarios_; }
    const std::vector<ScenarioMapEntry>& maps() const { return maps_; }

private:
    std::vector<ScenarioEntry> scenarios_;
    std::vector<ScenarioMapEntry> maps_;
};

// Root id 9 holds the tutorial maps (kept in the tutorial map folder).
inline bool isTutorialRoot(int root) { return root == 9; }
