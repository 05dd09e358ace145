// The scenario container: sections copied into their destinations, shorter
// and longer records, and a corpus of damaged files that are all refused
// with nothing written.
#include "game/data/scenario.h"
#include "game/data/scenariotables.h"
#include "game/data/troop.h"
#include "tests/support/tempdir.h"
#include "tools/mapwriter/scenariobuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace Scenario;

namespace {

// Overwrites four bytes in the machine's byte order. Nothing checks the range: at + 4 must not
// exceed the size of the image.
void putU32(std::vector<uint8_t>& image, size_t at, uint32_t v)
{
    std::memcpy(image.data() + at, &v, 4);
}
// Position of one 32-bit field in the section directory, which follows the magic and the 4-byte
// header size. Field 0 is the section's offset, 1 its record size and 2 its record count. Sections
// stored as one block carry their length in field 1.
uint32_t entryField(int section, int field)
{
    return kMagicSize + 4 + kEntrySize * section + 4 * field;
}

// A small sound map: 4 x 3 hexes, two countries, two troops, three
// terrain rows, one event with a picture.
struct GoodMap {
    // Value initialised, as are the records below, so fields the constructor does not name are 0
    // and tests can rely on that.
    ScenarioTexts texts{};
    ScenarioHeader header{};
    ScenarioCountryRecord countries[2]{};
    uint8_t rules[kRuleBytes]{};
    ScenarioHexRecord hexes[12]{};
    TroopRecord troops[2]{};
    TerrainRecord terrain[3]{};
    char title[kTerrainTitleSize] = "標準地形";
    ScenarioEvent event{};
    // Key 7 is the one the event refers to, and 5 is the size of eventBlob; the two must be kept
    // in step. The third value is a non-zero slot, so that a reader which took it over from the
    // file would be noticed.
    PictureBlobEntry eventIndex{7, 5, 0xDEADBEEF};
    std::vector<uint8_t> eventBlob{1, 2, 3, 4, 5};

    GoodMap()
    {
        std::strcpy(texts.briefing, "作戦の説明");
        texts.newsFlag = 1;
        header.width = 4;
        header.height = 3;
        header.turnLimit = 30;
        std::strcpy(header.mapName, "試験の島");
        std::strcpy(countries[0].name, "青の国");
        countries[0].participation = 1;
        countries[0].funds = 5000;
        std::strcpy(countries[1].name, "赤の国");
        rules[0] = 24;
        // Each byte holds its own index, which shows a shifted or swapped rule at once. The loop
        // starts at 1 to leave the class in rules[0] alone.
        for (int i = 1; i < kRuleBytes; ++i) rules[i] = static_cast<uint8_t>(i);
        // Types run 0, 1, 2 and over again, all within the three terrain rows; hex 11, the last,
        // gets 2.
        for (int i = 0; i < 12; ++i) hexes[i].terrainType = static_cast<uint8_t>(i % 3);
        hexes[5].facilityOwner = 1;
        troops[0].used = 1;
        std::strcpy(troops[0].name, "第一戦車隊");
        troops[1].used = 1;
        troops[1].col = 3;
        std::strcpy(terrain[2].name, "海");
        terrain[2].category = TerrainSea;
        event.pictureKey = 7;
        std::strcpy(event.title, "上陸");
    }

    // Returns a fresh builder by value, so a test can replace single sections and leave the map as
    // it was. Rules, title and picture data go in as one record of their full length, the tables
    // as counted records. Sections not set here, such as VisualMapPicture, come out empty.
    VNQCScenarioBuilder builder() const
    {
        VNQCScenarioBuilder b;
        b.setBlock(Texts, texts);
        b.setBlock(Header, header);
        b.setRecords(Countries, countries, 2);
        b.setSection(Rules, std::vector<uint8_t>(rules, rules + kRuleBytes), kRuleBytes, 1);
        b.setRecords(Hexes, hexes, 12);
        b.setRecords(FirstTroopList, troops, 2);
        b.setRecords(TerrainTable, terrain, 3);
        b.setSection(TerrainTitle, std::vector<uint8_t>(title, title + kTerrainTitleSize), kTerrainTitleSize, 1);
        b.setRecords(Events, &event, 1);
        b.setRecords(EventPictureIndex, &eventIndex, 1);
        b.setSection(EventPictureData, eventBlob, static_cast<uint32_t>(eventBlob.size()), 1);
        return b;
    }
};

// Destinations as the game gives them, pre-filled with a marker so that a
// refused read can be seen to have written nothing.
struct Destinations {
    ScenarioTexts texts;
    ScenarioHeader header;
    ScenarioCountryRecord countries[kCountryRecords];
    uint8_t rules[kRuleBytes];
    std::vector<ScenarioHexRecord> hexes = std::vector<ScenarioHexRecord>(kMaxHexes);
    std::vector<TroopRecord> troops = std::vector<TroopRecord>(kTroopListSize);
    // Three rows, as many as GoodMap stores; attach() passes this number on as the limit for the
    // section.
    std::vector<TerrainRecord> terrain = std::vector<TerrainRecord>(3);
    char title[kTerrainTitleSize];
    std::vector<ScenarioEvent> events = std::vector<ScenarioEvent>(kPictureTableSize);
    std::vector<PictureBlobEntry> eventIndex = std::vector<PictureBlobEntry>(kPictureTableSize);

    // Fills raw bytes, padding included, with 0xAB. This is allowed only as long as the record
    // types are plain data without constructors or owned memory.
    Destinations()
    {
        std::memset(&texts, 0xAB, sizeof texts);
        std::memset(&header, 0xAB, sizeof header);
        std::memset(countries, 0xAB, sizeof countries);
        std::memset(rules, 0xAB, sizeof rules);
        std::memset(hexes.data(), 0xAB, sizeof(ScenarioHexRecord) * hexes.size());
        std::memset(troops.data(), 0xAB, sizeof(TroopRecord) * troops.size());
        std::memset(terrain.data(), 0xAB, sizeof(TerrainRecord) * terrain.size());
        std::memset(title, 0xAB, sizeof title);
        std::memset(events.data(), 0xAB, sizeof(ScenarioEvent) * events.size());
        std::memset(eventIndex.data(), 0xAB, sizeof(PictureBlobEntry) * eventIndex.size());
    }
    // Hands over bare pointers. The object must outlive the reads of the container, and its
    // vectors must not be resized after this call. Terrain is the one table given with its own row
    // count. The picture data gets no destination and is read by the single-section functions
    // instead.
    void attach(VNQCScenarioContainer& c)
    {
        c.setDestination(Texts, &texts);
        c.setDestination(Header, &header);
        c.setDestination(Countries, countries);
        c.setDestination(Rules, rules);
        c.setDestination(Hexes, hexes.data());
        c.setDestination(FirstTroopList, troops.data());
        c.setDestination(TerrainTable, terrain.data(), static_cast<uint32_t>(terrain.size()));
        c.setDestination(TerrainTitle, title);
        c.setDestination(Events, events.data());
        c.setDestination(EventPictureIndex, eventIndex.data());
    }
    // Compares byte by byte, so a single written byte makes it false, even one in the padding of a
    // record.
    bool untouched() const
    {
        auto marked = [](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            for (size_t i = 0; i < n; ++i)
                if (b[i] != 0xAB) return false;
            return true;
        };
        return marked(&texts, sizeof texts) && marked(&header, sizeof header) &&
               marked(countries, sizeof countries) && marked(rules, sizeof rules) &&
               marked(hexes.data(), sizeof(ScenarioHexRecord) * hexes.size()) &&
               marked(troops.data(), sizeof(TroopRecord) * troops.size()) &&
               marked(terrain.data(), sizeof(TerrainRecord) * terrain.size()) && marked(title, sizeof title) &&
               marked(events.data(), sizeof(ScenarioEvent) * events.size());
    }
};

}  // namespace

// The plain case: sound sections, destinations at least as large as the stored data, no simple
// rules. Array elements behind the stored count must still show the marker, as with hex 12 after
// the 12 stored ones.
TEST(ScenarioContainer, ReadsEverySectionIntoItsDestination)
{
    const GoodMap map;
    const std::vector<uint8_t> image = map.builder().image();
    Destinations d;
    VNQCScenarioContainer c;
    d.attach(c);
    ASSERT_EQ(c.readMemory(image.data(), image.size(), "good"), 1) << c.failureText();
    EXPECT_EQ(c.magicResult(), 1);
    EXPECT_STREQ(d.texts.briefing, "作戦の説明");
    EXPECT_EQ(d.texts.newsFlag, 1);
    EXPECT_EQ(d.header.width, 4);
    EXPECT_STREQ(d.header.mapName, "試験の島");
    EXPECT_STREQ(d.countries[1].name, "赤の国");
    EXPECT_EQ(d.countries[0].funds, 5000);
    EXPECT_EQ(d.countries[2].name[0], char(0xAB));  // only the stored count is written
    EXPECT_EQ(d.rules[5], 5);
    EXPECT_EQ(d.hexes[5].facilityOwner, 1);
    EXPECT_EQ(d.hexes[11].terrainType, 2);
    EXPECT_EQ(d.hexes[12].terrainType, 0xAB);
    EXPECT_STREQ(d.troops[0].name, "第一戦車隊");
    // GoodMap leaves the serials unset, so the reader itself numbers the troops, from 1 in list
    // order.
    EXPECT_EQ(d.troops[0].serial, 1);
    EXPECT_EQ(d.troops[1].serial, 2);
    EXPECT_EQ(d.troops[1].col, 3);
    EXPECT_STREQ(d.terrain[2].name, "海");
    EXPECT_STREQ(d.title, "標準地形");
    EXPECT_STREQ(d.events[0].title, "上陸");
    EXPECT_EQ(d.eventIndex[0].key, 7);
    EXPECT_EQ(d.eventIndex[0].size, 5u);
    EXPECT_EQ(d.eventIndex[0].dataSlot, 0u);  // the writer's pointer is never kept
}

// The stored record size is the step from one record to the next, and the smaller of stored and
// own size is what gets copied. Looking at the second record proves the step: it starts at byte
// 300 for countries and at byte 180 for troops, and would be garbage if the reader used its own
// sizes.
TEST(ScenarioContainer, ShorterRecordsAreZeroFilledAndLongerOnesCut)
{
    const GoodMap map;
    VNQCScenarioBuilder b = map.builder();
    // Countries of an older editor: 300 bytes each.
    std::vector<uint8_t> shortCountries(2 * 300, 0);
    std::memcpy(shortCountries.data(), map.countries[0].name, 42);
    std::memcpy(shortCountries.data() + 300, map.countries[1].name, 42);
    // Only the lowest byte is set; the others are 0, so the little-endian number reads as 77.
    shortCountries[300 + 50] = 77;  // funds of the second
    b.setSection(Countries, shortCountries, 300, 2);
    // Troops of a newer one: 180 bytes each, the tail skipped.
    std::vector<uint8_t> longTroops(2 * 180, 0xEE);
    // 172 bytes of each troop are real, the last 8 of its 180 stay 0xEE. If those were copied too,
    // they would run into the next record of the destination.
    std::memcpy(longTroops.data(), &map.troops[0], 172);
    std::memcpy(longTroops.data() + 180, &map.troops[1], 172);
    b.setSection(FirstTroopList, longTroops, 180, 2);
    const std::vector<uint8_t> image = b.image();

    Destinations d;
    VNQCScenarioContainer c;
    d.attach(c);
    ASSERT_EQ(c.readMemory(image.data(), image.size(), "mixed"), 1) << c.failureText();
    EXPECT_STREQ(d.countries[1].name, "赤の国");
    EXPECT_EQ(d.countries[1].funds, 77);
    // The destination held 0xAB here, so 0 means the reader cleared the part the file does not
    // supply.
    EXPECT_EQ(d.countries[1].value158, 0);  // beyond the stored 300 bytes
    EXPECT_EQ(d.countries[1].level, 0);
    EXPECT_STREQ(d.troops[1].name, map.troops[1].name);
    EXPECT_EQ(d.troops[1].col, 3);
    EXPECT_EQ(d.troops[2].used, 0xAB);
}

// Two kinds of empty behave differently. A list with count 0 leaves its destination as it was, so
// old contents survive unless the caller clears them, while a one-block section with no data sets
// its destination to zero.
TEST(ScenarioContainer, NullDestinationsAndEmptySectionsAreLeftAlone)
{
    const GoodMap map;
    VNQCScenarioBuilder b = map.builder();
    b.setSection(Texts, {}, 0, 0);
    b.setSection(FirstTroopList, {}, kTroopSize, 0);
    const std::vector<uint8_t> image = b.image();
    Destinations d;
    VNQCScenarioContainer c;
    d.attach(c);
    // Replaces the pointer set by attach(). The countries are still in the file, but with a null
    // destination they are passed over and the read succeeds.
    c.setDestination(Countries, nullptr);
    ASSERT_EQ(c.readMemory(image.data(), image.size(), "sparse"), 1) << c.failureText();
    EXPECT_EQ(d.countries[0].name[0], char(0xAB));
    EXPECT_EQ(d.troops[0].used, 0xAB);  // count 0: the list is not touched
    EXPECT_EQ(d.texts.briefing[0], 0);  // one-block sections are zeroed whole
    EXPECT_EQ(d.texts.newsFlag, 0);
}

// With simple rules set, they replace the stored ones, except that a scenario of class 200 keeps
// its class byte and the five rules 4, 13, 21, 23 and 32. Stored rule b is b and simple rule b is
// 100 + b, so the source can be told from the value: rule 4 is 4 for class 200 and 104 for classes
// 24 and 7. Rule 5 is outside the five and becomes 105 each time.
TEST(ScenarioContainer, SimpleModeRulesByClass)
{
    uint8_t simple[kRuleBytes];
    for (int i = 0; i < kRuleBytes; ++i) simple[i] = static_cast<uint8_t>(100 + i);
    struct Case {
        uint8_t scenarioClass;
        bool keepsFive;
    };
    for (const Case& k : {Case{200, true}, Case{24, false}, Case{7, false}}) {
        GoodMap map;
        map.rules[0] = k.scenarioClass;
        const std::vector<uint8_t> image = map.builder().image();
        Destinations d;
        VNQCScenarioContainer c;
        d.attach(c);
        c.setSimpleRules(simple);
        ASSERT_EQ(c.readMemory(image.data(), image.size(), "rules"), 1);
        EXPECT_EQ(d.rules[0], k.keepsFive ? 200 : simple[0]) << int(k.scenarioClass);
        for (int b : {4, 13, 21, 23, 32}) EXPECT_EQ(d.rules[b], k.keepsFive ? b : simple[b]) << b;
        EXPECT_EQ(d.rules[5], simple[5]);
    }
}

TEST(ScenarioContainer, DamagedFilesAreRefusedWithNothingWritten)
{
    const GoodMap map;
    const VNQCScenarioBuilder good = map.builder();
    const std::vector<uint8_t> image = good.image();
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* name;
        Damage damage;
        VNQCScenarioContainer::Failure failure;
    };
    // Position 16 is the header size; the directory fields are reached through entryField(). A
    // file too short for the magic counts as Damaged, and WrongMagic is kept for a full magic with
    // other bytes. The huge numbers are chosen near the 32-bit limit: record size 0xFFFFFFF0 times
    // two countries no longer fits 32 bits, so a product of that width would wrap.
    const Case cases[] = {
        {"wrong magic", [](auto& f) { f[3] = 'X'; }, VNQCScenarioContainer::WrongMagic},
        {"cut in the magic", [](auto& f) { f.resize(10); }, VNQCScenarioContainer::Damaged},
        {"cut in the directory", [](auto& f) { f.resize(100); }, VNQCScenarioContainer::Damaged},
        {"header size too small", [](auto& f) { putU32(f, 16, 8); }, VNQCScenarioContainer::Damaged},
        {"header size past the end", [](auto& f) { putU32(f, 16, 0x7FFFFFFF); }, VNQCScenarioContainer::Damaged},
        {"offset past the end", [](auto& f) { putU32(f, entryField(Hexes, 0), uint32_t(f.size() + 1)); },
         VNQCScenarioContainer::Damaged},
        {"section runs past the end",
         [](auto& f) { putU32(f, entryField(Hexes, 0), uint32_t(f.size() - 100)); }, VNQCScenarioContainer::Damaged},
        {"record size 0", [](auto& f) { putU32(f, entryField(FirstTroopList, 1), 0); },
         VNQCScenarioContainer::Damaged},
        {"record size huge", [](auto& f) { putU32(f, entryField(Countries, 1), 0xFFFFFFF0u); },
         VNQCScenarioContainer::Damaged},
        {"count huge", [](auto& f) { putU32(f, entryField(Hexes, 2), 0x10000000u); },
         VNQCScenarioContainer::Damaged},
        {"nine countries", [](auto& f) {
             // Record size 1 keeps the nine records well inside the file, so it is the count that
             // gets refused and not a section running past the end.
             putU32(f, entryField(Countries, 1), 1);
             putU32(f, entryField(Countries, 2), 9);
         },
         VNQCScenarioContainer::Damaged},
        {"more terrain than the table", [](auto& f) {
             // Again one byte per record, so that the section fits the file and only the limit of
             // three rows given in attach() is exceeded.
             putU32(f, entryField(TerrainTable, 1), 1);
             putU32(f, entryField(TerrainTable, 2), 4);
         },
         VNQCScenarioContainer::Damaged},
        {"index of another entry size", [](auto& f) { putU32(f, entryField(EventPictureIndex, 1), 8); },
         VNQCScenarioContainer::Damaged},
        {"blob block past the end", [](auto& f) { putU32(f, entryField(EventPictureData, 1), uint32_t(f.size())); },
         VNQCScenarioContainer::Damaged},
        {"texts block past the end", [](auto& f) { putU32(f, entryField(Texts, 1), 0x80000000u); },
         VNQCScenarioContainer::Damaged},
    };
    for (const Case& k : cases) {
        // Each case starts from a new copy, so damage does not add up from one case to the next.
        std::vector<uint8_t> bad = image;
        k.damage(bad);
        Destinations d;
        VNQCScenarioContainer c;
        d.attach(c);
        EXPECT_EQ(c.readMemory(bad.data(), bad.size(), "bad.map"), 0) << k.name;
        EXPECT_EQ(c.failure(), k.failure) << k.name;
        // Holds only if nothing is copied until the checks are done: a bad section late in the
        // directory must not leave earlier ones already written.
        EXPECT_TRUE(d.untouched()) << k.name;
        if (k.failure == VNQCScenarioContainer::Damaged) {
            EXPECT_NE(c.failureText().find("bad.map"), std::string::npos) << k.name;
        }
    }
}

// One container is used for both reads, so a failed read must leave it usable with its
// destinations still attached. The missing file is tried first, while the marker bytes are still
// in place.
TEST(ScenarioContainer, FileReaderReportsMissingFilesAndReadsGoodOnes)
{
    TempDir dir;
    const GoodMap map;
    ASSERT_TRUE(map.builder().writeFile(dir.file("good.map")));
    Destinations d;
    VNQCScenarioContainer c;
    d.attach(c);
    EXPECT_EQ(c.readFile(dir.file("missing.map")), 0);
    EXPECT_EQ(c.failure(), VNQCScenarioContainer::FileError);
    EXPECT_TRUE(d.untouched());
    ASSERT_EQ(c.readFile(dir.file("good.map")), 1) << c.failureText();
    EXPECT_EQ(d.header.height, 3);
}

// These functions return the bytes of one section without a container. An empty section and a
// wrong magic both give an empty vector, so the caller cannot tell them apart by the result; a
// size that runs past the end is an error and is thrown.
TEST(ScenarioSection, SingleSectionsFromFileAndImage)
{
    TempDir dir;
    const GoodMap map;
    const VNQCScenarioBuilder b = map.builder();
    ASSERT_TRUE(b.writeFile(dir.file("good.map")));
    const std::vector<uint8_t> image = b.image();
    EXPECT_EQ(readScenarioSectionFromImage(image.data(), image.size(), EventPictureData), map.eventBlob);
    EXPECT_EQ(readScenarioSection(dir.file("good.map"), EventPictureData), map.eventBlob);
    EXPECT_TRUE(readScenarioSection(dir.file("good.map"), VisualMapPicture).empty());  // empty section
    std::vector<uint8_t> wrong = image;
    wrong[0] = 'x';
    EXPECT_TRUE(readScenarioSectionFromImage(wrong.data(), wrong.size(), EventPictureData).empty());
    std::vector<uint8_t> lying = image;
    putU32(lying, entryField(EventPictureData, 1), 0x7FFFFFFF);
    try {
        readScenarioSectionFromImage(lying.data(), lying.size(), EventPictureData);
        FAIL() << "a lying section size was read";
    } catch (ktCError* e) {
        // The error is thrown as a pointer, so whoever catches it owns it and has to delete it.
        delete e;
    }
}

// The last four bytes of the image hold the offset of the weapon block. In a sound image it points
// 32 bytes before that closing word, which is size - 36. 0 and 10 fall into the magic, size - 3
// lies inside the closing word itself, and 0xFFFFFFFF is far past the end.
TEST(ScenarioSection, WeaponBlockOffsetMustLieBehindTheHeader)
{
    const GoodMap map;
    std::vector<uint8_t> image = map.builder().image();
    const uint32_t offset = scenarioWeaponBlockOffset(image.data(), image.size(), "m");
    EXPECT_EQ(offset, image.size() - 4 - 32);
    for (uint32_t bad : {0u, 10u, uint32_t(image.size() - 3), 0xFFFFFFFFu}) {
        // Each round overwrites the same word, so the image needs no copy.
        putU32(image, image.size() - 4, bad);
        try {
            scenarioWeaponBlockOffset(image.data(), image.size(), "m");
            // Notes the failure and goes on, where FAIL() would leave the test and skip the
            // remaining values.
            ADD_FAILURE() << bad;
        } catch (ktCError* e) {
            delete e;
        }
    }
}

TEST(ScenarioSection, MapSizeAndTerrainChecks)
{
    const GoodMap map;
    struct Case {
        int width, height, terrain;
        bool sound;
    };
    // The result is a text that is empty for a sound map. Terrain 3 is refused because three rows
    // allow 0 to 2, and 5 x 3 because it needs 15 hexes where 12 are passed.
    for (const Case& k : {Case{4, 3, 2, true}, Case{0, 3, 2, false}, Case{4, 0, 2, false}, Case{257, 3, 2, false},
                          Case{4, 257, 2, false}, Case{4, 3, 3, false}, Case{5, 3, 2, false}}) {
        ScenarioHeader h = map.header;
        h.width = static_cast<uint16_t>(k.width);
        h.height = static_cast<uint16_t>(k.height);
        ScenarioHexRecord hexes[12];
        std::memcpy(hexes, map.hexes, sizeof hexes);
        // The last hex is the one changed, so a check that stops early would miss it.
        hexes[11].terrainType = static_cast<uint8_t>(k.terrain);
        EXPECT_EQ(checkScenarioMap(h, hexes, 12, 3).empty(), k.sound) << k.width << "x" << k.height;
    }
}
