// The overlay colour table and its file.
#include "framework/file.h"
#include "game/mapview/overlaycolours.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<uint8_t> entriesFile(int count, uint16_t hueBase)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        const uint16_t values[3] = {static_cast<uint16_t>(hueBase + i), static_cast<uint16_t>(i), 7};
        const uint8_t* p = reinterpret_cast<const uint8_t*>(values);
        bytes.insert(bytes.end(), p, p + sizeof values);
    }
    return bytes;
}

}  // namespace

TEST(OverlayColours, WithoutAFileTheBuiltInColoursAreUsedAndNothingIsWritten)
{
    TempDir dir;
    VNQCCustomColorTable table;
    table.load(dir.path() + "\\");
    EXPECT_EQ(table.countryEntry(0)->hue, 0);    // BLUE: pictures unchanged
    EXPECT_EQ(table.countryEntry(1)->hue, 130);  // RED
    EXPECT_EQ(table.entry(0)->hue, 335);         // own interception area
    EXPECT_EQ(table.entry(11)->hue, 80);
    for (int i = 12; i < VNQCCustomColorTable::kEntries; ++i) EXPECT_EQ(table.entry(i)->hue, 0);
    EXPECT_FALSE(fileExists(dir.file("cstmcl.dat").c_str()));
}

TEST(OverlayColours, FileLengthsAndTheDirectoryCase)
{
    TempDir dir;
    const std::string folder = dir.path() + "\\";
    struct Case {
        const char* what;
        int fileEntries;
        int entriesFromFile;
    };
    const Case cases[] = {{"full", 20, 20}, {"short", 10, 10}, {"long", 25, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("cstmcl.dat", entriesFile(c.fileEntries, 100));
        VNQCCustomColorTable table;
        table.load(folder);
        for (int i = 0; i < VNQCCustomColorTable::kEntries; ++i) {
            bool fromFile = i < c.entriesFromFile;
            EXPECT_EQ(table.entry(i)->hue, fromFile ? 100 + i : 0) << i;
            EXPECT_EQ(table.entry(i)->value3, fromFile ? 7 : 0) << i;
        }
    }
    // A folder of that name is no file: the built-in colours.
    DeleteFileA(dir.file("cstmcl.dat").c_str());
    CreateDirectoryA(dir.file("cstmcl.dat").c_str(), nullptr);
    VNQCCustomColorTable table;
    table.load(folder);
    EXPECT_EQ(table.countryEntry(1)->hue, 130);
    RemoveDirectoryA(dir.file("cstmcl.dat").c_str());
}

TEST(OverlayColours, SaveWritesAllEntriesAndReadsBackTheSame)
{
    TempDir dir;
    const std::string folder = dir.path() + "\\";
    VNQCCustomColorTable table;
    table.load(folder);
    table.setEntry(5, {10, 0, 0});
    table.setEntry(19, {360, 1, 2});
    table.save();
    ktCFile file(dir.file("cstmcl.dat").c_str(), ktCFile::ReadOnly);
    EXPECT_EQ(file.size(), 120);
    file.close();

    VNQCCustomColorTable again;
    again.load(folder);
    for (int i = 0; i < VNQCCustomColorTable::kEntries; ++i) {
        EXPECT_EQ(std::memcmp(again.entry(i), table.entry(i), sizeof(CustomColorEntry)), 0) << i;
    }
    EXPECT_EQ(again.countryEntry(1)->hue, 10);
}
