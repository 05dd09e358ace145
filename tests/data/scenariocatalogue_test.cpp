/*
 * Checks the clear records, a binary file of levels per scenario, and the catalogue, which reads
 * comma-separated group and map lines and attaches those levels to its maps. Both read their files
 * in the constructor, so the tests write the files first and then build the object. A missing
 * clear file just means no records, while a malformed one, or a missing catalogue file, ends in a
 * thrown error. Lines with the wrong number of fields are skipped.
 */
#include "game/data/scenariocatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "tests/support/errors.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a clear file: record size, record count, then the values as 16-bit numbers, low byte
// first. A normal record is three values, so {1, 2, 3} takes 6 bytes. Size and count are written
// as given and not compared with the values, which lets the tests make files that contradict
// themselves.
Bytes clearFile(std::uint32_t size, std::uint32_t count, const std::vector<std::int16_t>& values)
{
    Bytes bytes(8);
    std::memcpy(bytes.data(), &size, 4);
    std::memcpy(bytes.data() + 4, &count, 4);
    for (std::int16_t v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
}

Bytes text(const std::string& s)
{
    // The braces do not make a two-element list, as iterators do not convert to bytes; the range
    // constructor is taken and copies the characters without a terminating zero.
    return {s.begin(), s.end()};
}

// Each test gets its own fixture object and with it a new directory, which is made the data folder
// before the test body runs.
class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override { setDataFolderOverride(dir.path()); }
    void TearDown() override { setDataFolderOverride(""); }
    TempDir dir;
};

}  // namespace

// The pair is ordered, so (2, 1) does not find (1, 2), and an unknown pair has level 0. raise()
// only ever increases a level and appends a record for a pair it does not know, which takes the
// three records here to four.
TEST_F(CatalogueFixture, ClearRecordsLevelAndRaise)
{
    dir.write("scnclear.dat", clearFile(6, 3, {1, 2, 3, 1, 2, 5, 4, 4, 1}));
    VNQCClearRecords records(false);
    EXPECT_EQ(records.level(1, 2), 3);  // the first of two equal entries
    EXPECT_EQ(records.level(4, 4), 1);
    EXPECT_EQ(records.level(2, 1), 0);
    records.raise(1, 2, 2);  // lower: kept
    EXPECT_EQ(records.level(1, 2), 3);
    records.raise(1, 2, 4);
    EXPECT_EQ(records.records()[0].level, 4);
    EXPECT_EQ(records.records()[1].level, 5);  // only the first changes
    records.raise(7, 8, 2);
    ASSERT_EQ(records.records().size(), 4u);
    EXPECT_EQ(records.level(7, 8), 2);

    ASSERT_TRUE(records.save());
    VNQCClearRecords again(false);
    EXPECT_EQ(again.level(1, 2), 4);
    EXPECT_EQ(again.level(7, 8), 2);
    // The transferred-campaign file is another one.
    VNQCClearRecords world(true);
    EXPECT_TRUE(world.records().empty());
}

// The record size in the file is the step between records: with 8 bytes the second one starts at
// value 4, giving pair (2, 2) and level 5. Reading it in steps of 6 would start at the 99.
TEST_F(CatalogueFixture, ClearRecordsOfOtherSizes)
{
    // 4-byte records leave the level 0; 8-byte ones drop their tail.
    dir.write("wrldscnclear.dat", clearFile(4, 2, {1, 1, 2, 2}));
    VNQCClearRecords shorter(true);
    ASSERT_EQ(shorter.records().size(), 2u);
    EXPECT_EQ(shorter.records()[1].rootId, 2);
    EXPECT_EQ(shorter.level(2, 2), 0);
    dir.write("wrldscnclear.dat", clearFile(8, 2, {1, 1, 3, 99, 2, 2, 5, 99}));
    VNQCClearRecords longer(true);
    EXPECT_EQ(longer.level(2, 2), 5);
}

TEST_F(CatalogueFixture, MalformedClearFilesAreRefused)
{
    // The second case claims 3 records, 18 bytes, but holds 12. In the last, 0xFFFFFFFF records of
    // 6 bytes exceed 32 bits, so a product of that width would wrap.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"short header", Bytes{6, 0, 0, 0, 1}},
        {"count beyond the file", clearFile(6, 3, {1, 2, 3, 1, 2, 5})},
        {"zero record size", clearFile(0, 2, {})},
        {"huge count", clearFile(6, 0xFFFFFFFF, {1, 2, 3})},
    };
    for (const auto& c : cases) {
        dir.write("scnclear.dat", c.bytes);
        CaughtError caught = errorOf<VNQCDataFileError>([] { VNQCClearRecords records(false); });
        EXPECT_EQ(caught.code, 0) << c.what;
    }
}

TEST_F(CatalogueFixture, ReadsGroupsAndMapsWithTheirClearLevels)
{
    // A group line has four fields. The second line has five and the third is blank, so two groups
    // remain.
    dir.write("scenario.dat", text("半島戦役,1,2,3\r\n余分,1,2,3,4\r\n\r\n島嶼戦,4,x5,6\r\n"));
    dir.write("scenariomap.dat",
              text("北部上陸,north.map,7,1,2,8,9,10,11,上陸作戦\r\n"
                   "多すぎ,a.map,0,1,3,0,0,0,0,t,extra\r\n"
                   "入門,tutor1.map,0,9,1,0,0,0,0,基本操作\r\n"
                   "南部,south.map,0,1,2,0,0,0,0,重複\r\n"));
    // Belongs to root 9, number 1, the tutorial line among the maps; its level 2 has to turn up
    // there as clearLevel.
    dir.write("scnclear.dat", clearFile(6, 1, {9, 1, 2}));
    VNQCScenarioCatalogue catalogue(false);
    ASSERT_EQ(catalogue.scenarios().size(), 2u);
    EXPECT_EQ(catalogue.scenarios()[0].name, "半島戦役");
    EXPECT_EQ(catalogue.scenarios()[1].values[1], 0);  // "x5": no digits
    EXPECT_EQ(catalogue.scenarios()[1].values[2], 6);
    ASSERT_EQ(catalogue.maps().size(), 3u);
    const ScenarioMapEntry& first = catalogue.maps()[0];
    EXPECT_EQ(first.name, "北部上陸");
    EXPECT_EQ(first.mapFile, "north.map");
    EXPECT_EQ(first.value2, 7);
    EXPECT_EQ(first.values[3], 11);
    EXPECT_EQ(first.text, "上陸作戦");
    const ScenarioMapEntry* tutorial = catalogue.findMap(9, 1);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->lineNumber, 1);  // the 11-field line does not count
    EXPECT_EQ(tutorial->clearLevel, 2);
    EXPECT_TRUE(isTutorialRoot(tutorial->rootId));
    // The last map line repeats the pair (1, 2); the search gives the first.
    EXPECT_EQ(catalogue.findMap(1, 2), &catalogue.maps()[0]);
    EXPECT_EQ(catalogue.findMap(1, 3), nullptr);
}

// Groups are looked for before maps: in the first case both files are missing and the warning
// names scenario.dat. The second case supplies that file, and the warning moves on to
// scenariomap.dat.
TEST_F(CatalogueFixture, MissingCatalogueFilesWarnAndStop)
{
    struct Case {
        bool groups;
        const char* text;
    } cases[] = {
        {false, "シナリオデータ scenario.dat が見つかりません"},
        {true, "シナリオデータ scenariomap.dat が見つかりません"},
    };
    for (const auto& c : cases) {
        DeleteFileA(dir.file("scenario.dat").c_str());
        if (c.groups)
            dir.write("scenario.dat", text("群,1,2,3\r\n"));
        // Created anew for each case, so the count starts at zero. Two constructions follow with
        // one warning each, which makes the two boxes expected below; showAndDelete() frees the
        // error without adding a third.
        MessageBoxInterceptor boxes;
        CaughtError caught = errorOf<ktCError>([] { VNQCScenarioCatalogue catalogue(false); });
        EXPECT_EQ(caught.code, 0);
        EXPECT_EQ(caught.caption, "");
        // Shown by its catcher, the plain error adds no second, empty box.
        try {
            VNQCScenarioCatalogue again(false);
        } catch (ktCError* e) {
            showAndDelete(e, nullptr);
        }
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[1].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].caption, "警告");
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
    }
}
