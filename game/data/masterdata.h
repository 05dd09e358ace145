// The master data: terrain, armaments and unit types with their indexes.
// Kept apart from the game object so that a second program can read the
// same files; the game object owns one.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/error.h"
#include "game/data/armament.h"
#include "game/data/terrain.h"
#include "game/data/unittype.h"
#include "game/data/unmatchedarmaments.h"

// A data file that cannot be used; carries its own text.
class VNQCDataFileError : public ktCError {
public:
    explicit VNQCDataFileError(std::string text) : ktCError(0, "エラー"), text_(std::move(text)) {}
    const char* messageText(const char*) const override { return text_.c_str(); }

private:
    std::string text_;
};

// The three weighted sums of one file.
struct DataChecksums {
    std::int32_t bytes = 0;
    std::int32_t words = 0;
    std::int32_t longs = 0;
};

// kind 0 bytes, 1 16-bit words, 2 32-bit words; a trailing remainder
// shorter than a word is left out.
std::int32_t dataChecksum(const void* block, std::size_t length, int kind);
DataChecksums computeFileChecksum(const std::string& path);

class VNQCMasterData {
public:
    VNQCMasterData();

    // Loaders of the program folder's files. A missing standard file shows
    // "警告" without owner and throws a new ktCError; missing user files
    // load nothing.
    void loadTerrain();
    void loadArmaments(bool user);
    void loadUnitTypes(bool user, bool simplePlay);
    void loadAll(bool simplePlay);

    // The same from a given file (which must exist). Each reads into
    // temporaries first: a refused file leaves the data as it was.
    void loadTerrainFile(const std::string& path);
    void loadArmamentFile(const std::string& path, bool user);
    void loadUnitTypeFile(const std::string& path, bool user);

    // Writers of the user files; each line reads back to the same record.
    bool writeUserArmamentFile(const std::string& path) const;
    bool writeUserUnitTypeFile(const std::string& path, int idOffset) const;

    // Look-ups; null for an id that has no record.
    const UnitTypeRecord* unitType(int id) const;
    const ArmamentRecord* armament(int id) const;
    UnitTypeRecord* unitType(int id);
    int findArmamentByName(const char* name, const char* subName, bool includeUser, int excludedId) const;
    // The widest interception area any unit type holds in the layer (0 to 5).
    int farthestInterception(int layer) const;

    // Appending outside the loaders (imports, scenario blocks); false when
    // the id is out of its range or the range is full.
    bool addUserArmament(const ArmamentRecord& record);
    bool addScenarioArmament(const ArmamentRecord& record);
    bool addUnitType(const UnitTypeRecord& record);
    void clearScenarioData();
    // The scenario unit types become exactly these (ids in the scenario
    // range; others are left out); the scenario armaments stay.
    void replaceScenarioUnitTypes(const std::vector<UnitTypeRecord>& types);

    const std::string& terrainTitle() const { return terrainTitle_; }
    bool isStandardTerrainSet() const;
    const std::vector<TerrainRecord>& terrain() const { return terrain_; }
    const TerrainIndexes& terrainIndexes() const { return indexes_; }
    // A map's or a save's own terrain table: its records (at most as many as
    // the table holds) take the place of the first ones of the table read
    // from the master file, for one game; restoreTerrain brings that table
    // back for the next.
    void overlayTerrain(const std::vector<TerrainRecord>& records);
    void restoreTerrain();
    std::uint16_t terrainGraphicBase() const { return graphicBase_; }

    const std::vector<ArmamentRecord>& standardArmaments() const { return armaments_[0]; }
    const std::vector<ArmamentRecord>& scenarioArmaments() const { return armaments_[1]; }
    const std::vector<ArmamentRecord>& userArmaments() const { return armaments_[2]; }
    const std::vector<UnitTypeRecord>& standardUnitTypes() const { return unitTypes_[0]; }
    const std::vector<UnitTypeRecord>& scenarioUnitTypes() const { return unitTypes_[1]; }
    const std::vector<UnitTypeRecord>& userUnitTypes() const { return unitTypes_[2]; }

    // Sums of "warm.dat", "weapon.dat" and "land.dat", in that order.
    const DataChecksums* checksums() const { return checksums_; }
    void computeChecksums(bool simplePlay);

    // Lines the last loader skipped because they could not be used (an id
    // out of its range); shown by nothing, read by tests and tools.
    int skippedLines() const { return skippedLines_; }
    // The weapon slots of the unit types loaded since the last call whose
    // armament matched none, in load order; the caller tells the user.
    std::vector<UnmatchedArmament> takeUnmatchedArmaments() { return std::exchange(unmatched_, {}); }

private:
    static int armamentRange(int id);  // 0 standard, 1 scenario, 2 user
    static int unitTypeRange(int id);
    void indexArmamentName(const ArmamentRecord& record, int id);
    void rebuildArmamentNames();
    void setTerrainIndexes();

    std::string terrainTitle_;
    std::vector<TerrainRecord> terrain_;
    std::vector<TerrainRecord> fileTerrain_;  // the master file's table while a game's own is in place
    TerrainIndexes indexes_;
    std::uint16_t graphicBase_ = 0;

    std::vector<ArmamentRecord> armaments_[3];
    std::vector<std::uint16_t> armamentIndex_;
    std::vector<UnitTypeRecord> unitTypes_[3];
    std::vector<std::uint16_t> unitTypeIndex_;
    // Name and sub-name (joined by a NUL) to the ids that carry them, in
    // ascending order: the search order of findArmamentByName.
    std::unordered_map<std::string, std::vector<std::uint16_t>> armamentNames_;

    DataChecksums checksums_[3];
    int skippedLines_ = 0;
    std::vector<UnmatchedArmament> unmatched_;
};

// Shows the missing-file warning and throws the error that ends start-up.
[[noreturn]] void reportMissingMasterFile(const char* text);
