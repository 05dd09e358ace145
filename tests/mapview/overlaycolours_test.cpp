// The overlay colour table and its file.
#include "framework/file.h"
#include "game/mapview/overlaycolours.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each record is three 16-bit values, six bytes: hueBase + i, then i, then 7. Record 3 of
// entriesFile(20, 100) is 103, 3, 7, so a check can tell which record an entry came from.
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
    // A fresh temporary folder, so the load meets no colour file.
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

// Expects the table to equal the static defaults. defaultEntry gives null for an entry without a
// built-in colour, and such an entry must have hue 0. The other two values must be 0 as well,
// which catches a leftover of entriesFile, whose third value is 7.
void expectBuiltInColours(const VNQCCustomColorTable& table)
{
    for (int i = 0; i < VNQCCustomColorTable::kEntries; ++i) {
        const CustomColorEntry* want = VNQCCustomColorTable::defaultEntry(i);
        EXPECT_EQ(table.entry(i)->hue, want ? want->hue : 0) << i;
        EXPECT_EQ(table.entry(i)->value2, 0) << i;
        EXPECT_EQ(table.entry(i)->value3, 0) << i;
    }
}

TEST(OverlayColours, FileLengthsAndTheDirectoryCase)
{
    TempDir dir;
    const std::string folder = dir.path() + "\\";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool fromFile;  // false: the built-in colours and a notice
    };
    // 20 records are 120 bytes, so this one is 119.
    std::vector<uint8_t> cut = entriesFile(20, 100);
    cut.pop_back();
    // The table takes a file only when it holds all 20 entries. 150 bytes pass and the last five
    // records are ignored, while 119, 60, 3 and 0 bytes are refused whole, with no entry taken
    // from the part that is there.
    const Case cases[] = {
        {"full", entriesFile(20, 100), true},  {"long", entriesFile(25, 100), true},
        {"short", entriesFile(10, 100), false}, {"one byte short", cut, false},
        {"empty", {}, false},                   {"three bytes", {1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("cstmcl.dat", c.bytes);
        VNQCCustomColorTable table;
        // A table that held colours before loses them to the built-in ones.
        table.setEntry(5, {99, 9, 9});
        EXPECT_EQ(table.load(folder), c.fromFile);
        if (c.fromFile) {
            EXPECT_TRUE(table.notice().empty());
            for (int i = 0; i < VNQCCustomColorTable::kEntries; ++i) {
                EXPECT_EQ(table.entry(i)->hue, 100 + i) << i;
                EXPECT_EQ(table.entry(i)->value2, i) << i;
                EXPECT_EQ(table.entry(i)->value3, 7) << i;
            }
        } else {
            // Compared byte for byte, so the wording and the line break both count.
            EXPECT_EQ(table.notice(), "色設定ファイル cstmcl.dat が壊れているため読み込めませんでした。\n"
                                      "標準の色を使います。");
            expectBuiltInColours(table);
        }
        // The file is left as it was for the user to mend or replace.
        ktCFile file(dir.file("cstmcl.dat").c_str(), ktCFile::ReadOnly);
        EXPECT_EQ(file.size(), static_cast<int64_t>(c.bytes.size()));
    }
    // A folder of that name is no file: the built-in colours, no notice.
    DeleteFileA(dir.file("cstmcl.dat").c_str());
    // load() returns true here although nothing was read: only a file that is there but unusable
    // counts as a failure.
    CreateDirectoryA(dir.file("cstmcl.dat").c_str(), nullptr);
    // A new table, so that an empty notice can't be confused with one left from the cases above.
    VNQCCustomColorTable table;
    EXPECT_TRUE(table.load(folder));
    EXPECT_TRUE(table.notice().empty());
    expectBuiltInColours(table);
    RemoveDirectoryA(dir.file("cstmcl.dat").c_str());
}

TEST(OverlayColours, AFileThatCannotBeReadGivesTheBuiltInColoursWithTheNotice)
{
    TempDir dir;
    dir.write("cstmcl.dat", entriesFile(20, 100));
    // Held open by another without sharing: the open fails.
    HANDLE held = CreateFileA(dir.file("cstmcl.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without the exclusive handle the load would succeed and the checks below would mean nothing.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    VNQCCustomColorTable table;
    EXPECT_FALSE(table.load(dir.path() + "\\"));
    EXPECT_FALSE(table.notice().empty());
    expectBuiltInColours(table);
    // The checks above are EXPECTs, so even when one fails the handle is released before the
    // second load.
    CloseHandle(held);
    // Once free, the same file reads, and the notice is gone.
    EXPECT_TRUE(table.load(dir.path() + "\\"));
    EXPECT_TRUE(table.notice().empty());
    // 100 + 3: the file's hues have replaced the built-in ones in the same table.
    EXPECT_EQ(table.entry(3)->hue, 103);
}

// Hues are capped at 360, not wrapped: 361 and 720 both read as 360, and 360 itself isn't turned
// into 0.
TEST(OverlayColours, HuesAreKeptWithinAFullTurn)
{
    TempDir dir;
    struct Case {
        uint16_t stored, read;
    };
    const Case cases[] = {{0, 0}, {359, 359}, {360, 360}, {361, 360}, {720, 360}, {0xFFFF, 360}};
    std::vector<uint8_t> bytes = entriesFile(20, 0);
    // Overwrites only the first two bytes of records 4 to 9. For i = 0 that is offset 24, for i =
    // 5 offset 54.
    for (int i = 0; i < 6; ++i) std::memcpy(&bytes[6 * (i + 4)], &cases[i].stored, 2);
    dir.write("cstmcl.dat", bytes);
    VNQCCustomColorTable table;
    EXPECT_TRUE(table.load(dir.path() + "\\"));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(cases[i].stored);
        EXPECT_EQ(table.entry(i + 4)->hue, cases[i].read);
        EXPECT_EQ(table.entry(i + 4)->value2, i + 4);  // the other values are carried unchanged
        // Setting an entry applies the same cap as loading one.
        table.setEntry(0, {cases[i].stored, 1, 2});
        EXPECT_EQ(table.entry(0)->hue, cases[i].read);
        EXPECT_EQ(table.entry(0)->value3, 2);
    }
}

TEST(OverlayColours, SaveWritesAllEntriesAndReadsBackTheSame)
{
    TempDir dir;
    const std::string folder = dir.path() + "\\";
    VNQCCustomColorTable table;
    // save() takes no folder, so this load is also what tells the table where to write.
    table.load(folder);
    table.setEntry(5, {10, 0, 0});
    table.setEntry(19, {360, 1, 2});
    table.save();
    ktCFile file(dir.file("cstmcl.dat").c_str(), ktCFile::ReadOnly);
    // 20 entries of six bytes, with no header.
    EXPECT_EQ(file.size(), 120);
    file.close();

    VNQCCustomColorTable again;
    again.load(folder);
    for (int i = 0; i < VNQCCustomColorTable::kEntries; ++i) {
        // Whole entries are compared, so the second and third values count as well as the hue.
        EXPECT_EQ(std::memcmp(again.entry(i), table.entry(i), sizeof(CustomColorEntry)), 0) << i;
    }
    // Country 1 uses entry 5, which was set to hue 10 above.
    EXPECT_EQ(again.countryEntry(1)->hue, 10);
}
