// Scenario files (also map files): a magic, a header size, a directory of
// sections and, in the last four bytes, the offset of the weapon block the
// map brings with it. The game only reads them; our map writer makes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/hexcell.h"
#include "game/data/terrain.h"

namespace Scenario {
constexpr char kMagic[] = "VQ3SCENARI000001";  // 16 bytes, no terminator in the file
constexpr int kMagicSize = 16;
constexpr int kHeaderLimit = 500;       // only this much of a header is looked at
constexpr int kEntrySize = 12;
constexpr int kSectionCount = 30;
constexpr int kTextsSize = 16060;
constexpr int kTextsBlockSize = 16063;  // the texts with their trailer
constexpr int kHeaderSize = 736;
constexpr int kCountrySize = 340;
constexpr int kCountryRecords = 8;
constexpr int kRuleBytes = 52;
constexpr int kHexSize = 28;
constexpr int kMaxHexes = 65536;
constexpr int kMaxMapSide = 256;
constexpr int kHexPictureSize = 62;
constexpr int kPictureTableSize = 1000;
constexpr int kBlobEntrySize = 12;
constexpr int kTroopSize = 172;
constexpr int kTroopListSize = 1000;
constexpr int kProductionTypeSize = 2534;
constexpr int kCivilBlockSize = 10;
constexpr int kEventSize = 980;
constexpr int kNewsPictureSize = 30;
constexpr int kNewsPictureCount = 16;
constexpr int kTerrainTitleSize = 32;
constexpr uint8_t kSimpleKeepClass = 200;  // simple mode keeps five of this class's rules

enum Section {
    Texts = 0, Header = 1, Countries = 2, Rules = 3, Hexes = 4, HexPictures = 5, HexPictureIndex = 6,
    FirstTroopList = 7, LastTroopList = 15, ProductionTypes = 16, CivilBlock = 17, BriefingPicture = 18,
    NewsPage = 19, HexPictureData = 20, VisualMapPicture = 21, Events = 22, EventPictureIndex = 23,
    EventPictureData = 24, NewsPictures = 25, NewsPictureIndex = 26, NewsPictureData = 27,
    TerrainTable = 28, TerrainTitle = 29,
};
}  // namespace Scenario

#pragma pack(push, 1)
struct ScenarioDirectoryEntry {
    uint32_t offset;
    uint32_t recordSize;  // the block's length for one-block sections
    uint32_t count;
};
static_assert(sizeof(ScenarioDirectoryEntry) == Scenario::kEntrySize);

// Nine texts at fixed places, each zero-terminated Shift-JIS; then in the
// file and in the game a trailer whose low byte is the news flag.
struct ScenarioTexts {
    char identifier[24];     // 0, only tested for emptiness
    char subtitle[42];       // 24, only tested for emptiness
    char briefing[4802];     // 66
    char pagedTitle[62];     // 4868
    char pagedText[4802];    // 4930
    char situation[562];     // 9732
    char objectives[902];    // 10294
    char newsTitle[62];      // 11196
    char newsText[4802];     // 11258
    uint16_t newsFlag;       // 16060, low byte: show the news at the end
    uint8_t carried;         // 16062

    bool hasTexts() const;
    // Makes the last byte of every field a terminator.
    void terminateFields();
};
static_assert(offsetof(ScenarioTexts, pagedTitle) == 4868);
static_assert(offsetof(ScenarioTexts, newsText) == 11258);
static_assert(offsetof(ScenarioTexts, newsFlag) == Scenario::kTextsSize);
static_assert(sizeof(ScenarioTexts) == Scenario::kTextsBlockSize);

struct ScenarioHeader {
    uint8_t carried0[530];        // 0, carried as read
    uint8_t listStyle1;           // 530
    uint8_t listStyle2;           // 531
    uint8_t incomeOn;             // 532
    uint8_t dayNightCycleLow;     // 533
    uint8_t nightSetting;         // 534
    uint8_t difficulty;           // 535, 0-5
    uint16_t turnLimit;           // 536
    char mapName[42];             // 538
    uint16_t width;               // 580
    uint16_t height;              // 582
    uint8_t dayNightCycleHigh;    // 584
    uint8_t hasPicture;           // 585, 1: section 21 holds a visual-map picture
    uint8_t pictureFitsMap;       // 586
    uint8_t carried587;
    int32_t pictureColumn;        // 588
    int32_t pictureRow;           // 592
    uint8_t carried596[2];
    int32_t gradeThresholds[6][5];  // 598, criterion k, threshold 1-5
    uint8_t incomeRate;           // 718, percent
    uint8_t carried719[3];
    uint8_t hdRosterOn;           // 722
    uint8_t moveLimitOn;          // 723
    int32_t movesPerTurn;         // 724
    uint8_t carried728[8];

    int dayNightCycle() const { return dayNightCycleHigh << 8 | dayNightCycleLow; }
    void setDayNightCycle(int turns);
};
static_assert(offsetof(ScenarioHeader, turnLimit) == 536);
static_assert(offsetof(ScenarioHeader, width) == 580);
static_assert(offsetof(ScenarioHeader, pictureColumn) == 588);
static_assert(offsetof(ScenarioHeader, gradeThresholds) == 598);
static_assert(offsetof(ScenarioHeader, incomeRate) == 718);
static_assert(offsetof(ScenarioHeader, movesPerTurn) == 724);
static_assert(sizeof(ScenarioHeader) == Scenario::kHeaderSize);

// A country as the file holds it; the loader builds the game's record.
struct ScenarioCountryRecord {
    char name[42];              // 0
    uint8_t thinkMode;          // 42
    uint8_t participation;      // 43, 0 absent
    uint8_t allianceMask;       // 44
    uint8_t productionChoice;   // 45, 150 and above: less 150
    uint8_t anthem;             // 46, only 0 and 2 stay
    uint8_t unused47;
    uint16_t troopLimit;        // 48
    int32_t funds;              // 50
    uint8_t victoryConditions[4];  // 54
    uint8_t turnLimitOutcome;   // 58
    uint8_t unused59;
    uint16_t productionLimit;   // 60
    uint8_t peaceMask;          // 62
    uint8_t unused63;
    int32_t fundsCap;           // 64, at least the funds
    uint8_t unused68[260];
    int32_t value158;           // 328
    int32_t level;              // 332
    uint8_t unused336[4];
};
static_assert(offsetof(ScenarioCountryRecord, fundsCap) == 64);
static_assert(offsetof(ScenarioCountryRecord, value158) == 328);
static_assert(sizeof(ScenarioCountryRecord) == Scenario::kCountrySize);

struct ScenarioHexRecord {
    uint8_t terrainType;        // 0, row of the terrain table
    uint8_t facilityOwner;      // 1, country + 1
    uint16_t graphic;           // 2
    uint8_t roadMask;           // 4
    uint8_t overlay;            // 5, variant and class
    uint16_t facilityMissileType;  // 6
    uint8_t facilityInterval;   // 8
    uint8_t facilityMissileCount;  // 9
    uint8_t facilityLayerRestriction;  // 10
    uint8_t territory;          // 11, country + 1
    uint8_t borders[3];         // 12, six 4-bit kinds, low nibble first
    uint8_t mineKind;           // 15
    uint8_t mineCount;          // 16
    uint8_t mineCountries;      // 17
    uint8_t deploymentHex;      // 18, 1: campaign deployment
    uint8_t startsDestroyed;    // 19
    uint8_t overlayMarker;      // 20, overlay graphic + 1
    uint8_t roadGrade[6];       // 21
    uint8_t directionMask;      // 27
};
static_assert(sizeof(ScenarioHexRecord) == Scenario::kHexSize);
#pragma pack(pop)

// Where each read section goes; a null memory skips the section. Capacity
// is in records (bytes for the one-block sections) and bounds every write.
struct ScenarioDestination {
    void* memory = nullptr;
    uint32_t capacity = 0;
};

class VNQCScenarioContainer {
public:
    enum Failure { None, WrongMagic, FileError, Damaged };

    VNQCScenarioContainer();

    // Sets section's destination; capacity 0 takes the section's limit
    // (the terrain table has none: give it).
    void setDestination(int section, void* memory, uint32_t capacity = 0);
    const ScenarioDestination& destination(int section) const { return destinations_[section]; }
    void assign(const VNQCScenarioContainer& other);

    // With a set: the simple play mode's rule step runs on section 3.
    void setSimpleRules(const uint8_t* simpleRules) { simpleRules_ = simpleRules; }

    // 1 when every section with a destination was read; 0 on a wrong magic,
    // a file error or a damaged file, and then no destination is touched.
    int readFile(const std::string& path);
    int readMemory(const void* image, size_t size, const std::string& name = "");

    static int checkMagic(const void* bytes);
    int magicResult() const { return magic_; }
    Failure failure() const { return failure_; }
    // The message a refused file is reported with (empty when read).
    const std::string& failureText() const { return failureText_; }
    // The directory of the last successful read.
    const ScenarioDirectoryEntry& entry(int section) const { return entries_[section]; }

    // The simple-mode rule step: the simple set, except that a scenario of
    // the keeping class keeps its rules 3, 12, 20, 22 and 31.
    static void applySimpleRules(uint8_t* rules, const uint8_t* simpleRules);

private:
    int refuse(Failure failure, const std::string& text);
    void copySections(const uint8_t* image, const std::vector<ScenarioDirectoryEntry>& entries);

    ScenarioDestination destinations_[Scenario::kSectionCount];
    const uint8_t* simpleRules_ = nullptr;
    ScenarioDirectoryEntry entries_[Scenario::kSectionCount]{};
    int magic_ = 0;
    Failure failure_ = None;
    std::string failureText_;
};

// The text a damaged map file is reported with.
std::string scenarioDamagedText(const std::string& name);

// The directory of an image: entries 0-29 (those past the header are
// empty). Throws a VNQCDataFileError naming name when the header or any
// section lies outside the image or holds a record size or count no reader
// can take; answers false (entries empty) on a wrong magic.
bool readScenarioDirectory(const uint8_t* image, size_t size, const std::string& name,
                           std::vector<ScenarioDirectoryEntry>& entries);

// Section n of a file or image as one block (the record-size field gives
// its length). Empty on a wrong magic or an empty section; a damaged file
// or a file error throws.
std::vector<uint8_t> readScenarioSection(const std::string& path, int section);
std::vector<uint8_t> readScenarioSectionFromImage(const void* image, size_t size, int section,
                                                  const std::string& name = "");

// The offset of the weapon block held in the last four bytes; throws the
// damaged-file error when it does not lie after the header inside the image.
uint32_t scenarioWeaponBlockOffset(const uint8_t* image, size_t size, const std::string& name);

// Checks a map's size and terrain against the terrain table's length;
// answers the first fault's description, empty when the map is sound.
std::string checkScenarioMap(const ScenarioHeader& header, const ScenarioHexRecord* hexes, uint32_t hexCount,
                             size_t terrainCount);
