// The encyclopedia's list file, its data folders and its start-up data.
#include "tests/weaponbook/bookfixture.h"

#include "framework/error.h"
#include "framework/file.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the book's data in two ways. The list tests pass text straight to the parser, with
// knownBelow1000 deciding which unit types exist, so no file or registry value plays a part. The
// load tests put files in a temporary folder, name that folder in the registry and run load, then
// look at the entry count, the refusal and the captured message boxes. The registry value and the
// data folder override are shared by the whole process, so load tests clear the one and set the
// other back to the program folder.
bool knownBelow1000(int id, const void*) { return id < 1000; }

// Unit types below 1000 count as known here whatever weapon.dat holds. The last null is the
// context pointer, which knownBelow1000 ignores.
WeaponBookList parse(const std::string& text) { return parseWeaponBookText(text.data(), text.size(), knownBelow1000, nullptr); }

// A failed write is recorded as a test failure but does not stop the caller; the target path comes
// back either way.
std::string copyFile(const std::string& from, const std::string& to)
{
    // The string is built from the byte range, not from a C string, so zero bytes inside the file
    // are copied too.
    const std::vector<uint8_t> bytes = readWholeFile(from);
    EXPECT_TRUE(replaceFileContents(to, std::string(bytes.begin(), bytes.end())));
    return to;
}

// The data object loaded over a folder of the test's own, with the given
// list file in the registry's data folder; answers the boxes shown and
// whether the load was refused.
struct LoadOutcome {
    bool refused = false;
    std::vector<CapturedBox> boxes;
    // Stays 0 for a refused load, since the count is read only after load returns.
    int entries = 0;
};

// A null list leaves weaponbook.dat out of the folder, which is how the missing-file case is made.
LoadOutcome loadWithList(const TempDir& dataFolder, const char* list, bool withFinalBackslash)
{
    // This has to come before the registry value is written: the first call clears that value, and
    // would wipe the one set below.
    bundledBook();  // sets the program folder
    const std::string program = builtProgramFolder();
    // Without warm.dat in the data folder the load is refused for that reason, and the list's own
    // outcome would never be seen.
    copyFile(program + "warm.dat", dataFolder.file("warm.dat"));
    if (list) {
        EXPECT_TRUE(replaceFileContents(dataFolder.file("weaponbook.dat"), list));
    }
    {
        // The inner scope ends the key object's life before load runs.
        ktCRegKey key(HKEY_LOCAL_MACHINE, kBookRegistryKey, kBookRegistryValue, 1);
        EXPECT_TRUE(key.writeString(withFinalBackslash ? dataFolder.path() + "\\" : dataFolder.path()))
            << registryDiagnosis();
    }
    LoadOutcome outcome;
    // Must exist before load is called, so that the boxes load shows are captured.
    MessageBoxInterceptor boxes;
    VNQCWeaponBookData book;
    try {
        book.load();
        outcome.entries = book.entryCount();
    } catch (ktCError* e) {
        // The error is thrown as a pointer, so the handler has to delete it once the refusal is
        // noted.
        outcome.refused = true;
        delete e;
    }
    // Reached after success and refusal alike, because the handler does not rethrow; a value left
    // behind would point later loads at this test's folder.
    clearBookRegistryFolder();
    outcome.boxes = boxes.boxes();
    return outcome;
}

}  // namespace

TEST(BookListFile, FieldsAreModelTypeScaleAndText)
{
    // The example of the list's own description: model 7 shows unit type 120.
    const WeaponBookList list = parse("Xfile名,兵器ID,倍率,メモ\r\n7,120,1.5,word\r\n12,345,0.8,a,b\r\n");
    // An ASSERT, not an EXPECT: it ends the test before the indexing below can run past a short
    // list.
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].modelNumber, 7);
    EXPECT_EQ(list.entries[0].unitTypeId, 120);
    EXPECT_FLOAT_EQ(list.entries[0].modelScale, 1.5f);
    EXPECT_STREQ(list.entries[0].text, "word");
    // A comma inside the text stays part of it.
    EXPECT_STREQ(list.entries[1].text, "a,b");
    EXPECT_TRUE(list.badLines.empty());
}

TEST(BookListFile, HeaderLinesAreSkippedWhereverTheyStand)
{
    // Read as data, the middle line would be bad for having only two fields, so an empty badLines
    // shows that it was recognised as a header.
    const WeaponBookList list = parse("1,101,1,a\nXfile名,x\n2,102,1,b\n");
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[1].unitTypeId, 102);
    EXPECT_TRUE(list.badLines.empty());
}

TEST(BookListFile, ModelNumberIsKeptInSixteenBits)
{
    // A number too large for the field wraps round; the line is still kept as an entry.
    const WeaponBookList list = parse("70000,101,1,x\n");
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].modelNumber, 4464);  // 70000 - 65536
}

TEST(BookListFile, UnusableLinesAreNamedAndLeftOut)
{
    // At most one flag is set in a case; with neither set the line must become an entry.
    struct Case {
        const char* line;
        bool bad;
        bool unknown;
    };
    const Case cases[] = {
        {"1,101", true, false},          // too few fields
        {"x,101,1,a", true, false},      // model not a number
        {"1,abc,1,a", true, false},      // unit type not a number
        {"1,101,zero,a", true, false},   // scale not a number
        {"1,101,0,a", true, false},      // a scale of 0 would divide the camera distance by 0
        {"1,5000,1,a", false, true},     // a unit type weapon.dat does not hold
        {"1,101,.5,a", false, false},    // a fraction without its leading 0 is fine
    };
    for (const Case& c : cases) {
        // The good line in front makes the tested line number 2, counted from 1, and shows that a
        // skipped line does not cost its neighbours their place.
        const std::string text = std::string("2,102,1,first\n") + c.line + "\n";
        const WeaponBookList list = parse(text);
        EXPECT_EQ(list.badLines.size(), c.bad ? 1u : 0u) << c.line;
        EXPECT_EQ(list.unknownTypeLines.size(), c.unknown ? 1u : 0u) << c.line;
        // The good first line always remains, so a dropped line leaves 1 entry and an accepted one
        // gives 2.
        EXPECT_EQ(list.entries.size(), c.bad || c.unknown ? 1u : 2u) << c.line;
        if (c.bad) {
            EXPECT_EQ(list.badLines[0], 2) << c.line;
            EXPECT_NE(describeSkippedLines(list).find(": 2"), std::string::npos) << describeSkippedLines(list);
        }
    }
}

TEST(BookListFile, OnlyFourHundredEntriesAreKept)
{
    std::string text;
    // The lines are identical, so the count also shows that duplicates are not merged: 403 lines
    // give 400 entries and 3 surplus.
    for (int i = 0; i < 403; ++i) text += "1,101,1,x\n";
    const WeaponBookList list = parse(text);
    EXPECT_EQ(list.entries.size(), 400u);
    EXPECT_EQ(list.surplusLines, 3);
    EXPECT_NE(describeSkippedLines(list).find("3 件"), std::string::npos);
}

TEST(BookDataFolders, FoldersByKind)
{
    VNQCWeaponBookData& book = bundledBook();
    const std::string program = builtProgramFolder();
    EXPECT_EQ(book.dataFile("land.dat", BookFolderProgram), program + "land.dat");
    EXPECT_EQ(book.dataFile("a.bmp", BookFolderBitmap), program + "zqbmp\\a.bmp");
    EXPECT_EQ(book.dataFile("unit01_1.bmp", BookFolderUnitIcon), program + "zqmunit\\unit01_1.bmp");
    EXPECT_EQ(book.dataFile("0301.txt", BookFolderUnit), program + "zqunit\\0301.txt");
    EXPECT_EQ(book.dataFile("001.x", BookFolderModel), program + "zqxfile\\001.x");
    // Without the registry value the data folder is the program folder.
    EXPECT_EQ(book.dataFile("weaponbook.dat", BookFolderData), program + "weaponbook.dat");
    // The backslash is added only where it is missing, so a path that already ends in one is not
    // doubled.
    EXPECT_EQ(withFinalBackslash("C:\\data"), "C:\\data\\");
    EXPECT_EQ(withFinalBackslash("C:\\data\\"), "C:\\data\\");
    EXPECT_EQ(withFinalBackslash(""), "\\");
}

TEST(BookData, BundledListHoldsEveryUnitTypeOfWeaponDat)
{
    VNQCWeaponBookData& book = bundledBook();
    const auto& types = book.masterData().standardUnitTypes();
    // Keeps the next comparison from passing on two empty tables.
    ASSERT_GT(types.size(), 50u);
    EXPECT_EQ(book.entryCount(), static_cast<int>(types.size()));
    // The generator takes the unit types in file order; the first is the
    // interceptor 101 with the jet model, the helicopters have model 2, the
    // tanks 3, the ships 5 and the submarines 6.
    EXPECT_EQ(book.entry(0).unitTypeId, 101);
    EXPECT_EQ(book.entry(0).modelNumber, 1);
    struct Expect {
        int id, model;
    };
    for (Expect e : {Expect{201, 2}, Expect{301, 3}, Expect{401, 4}, Expect{601, 5}, Expect{701, 6}, Expect{411, 7},
                     Expect{4754, 8}}) {
        const int i = entryOfType(e.id);
        // entryOfType answers -1 for a type that is not listed, which must not reach entry() as an
        // index.
        ASSERT_GE(i, 0) << e.id;
        EXPECT_EQ(book.entry(i).modelNumber, e.model) << e.id;
    }
    // isGroundEntry takes an entry's index, not a unit type id, hence the lookup.
    EXPECT_TRUE(book.isGroundEntry(entryOfType(301)));
    EXPECT_FALSE(book.isGroundEntry(entryOfType(201)));
    EXPECT_FALSE(book.isGroundEntry(entryOfType(601)));
}

TEST(BookData, RegistryFolderWithOrWithoutBackslashReadsTheSameList)
{
    for (bool backslash : {false, true}) {
        // A new folder for each pass, so the second cannot read the list written by the first.
        TempDir data;
        const LoadOutcome outcome = loadWithList(data, "Xfile名\r\n3,301,1.0,tank\r\n1,101,1.0,jet\r\n", backslash);
        EXPECT_FALSE(outcome.refused);
        EXPECT_EQ(outcome.entries, 2);
        EXPECT_TRUE(outcome.boxes.empty());
    }
    setDataFolderOverride(builtProgramFolder());
}

TEST(BookData, MissingListIsRefusedWithItsMessage)
{
    TempDir data;
    const LoadOutcome outcome = loadWithList(data, nullptr, false);
    EXPECT_TRUE(outcome.refused);
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].text, "兵器図鑑データ weaponbook.dat が見つかりません。");
    EXPECT_EQ(outcome.boxes[0].caption, "警告");
    setDataFolderOverride(builtProgramFolder());
}

TEST(BookData, ListWithoutUsableEntriesIsRefused)
{
    TempDir data;
    const LoadOutcome outcome = loadWithList(data, "Xfile名\r\nbroken line\r\n1,9999,1,x\r\n", false);
    EXPECT_TRUE(outcome.refused);
    // Both skipped-line reports and the refusal share a single box.
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_NE(outcome.boxes[0].text.find("次の行は読めないため使いません: 2"), std::string::npos) << outcome.boxes[0].text;
    EXPECT_NE(outcome.boxes[0].text.find("weapon.dat にありません: 3"), std::string::npos) << outcome.boxes[0].text;
    EXPECT_NE(outcome.boxes[0].text.find("表示できる兵器がありません"), std::string::npos);
    setDataFolderOverride(builtProgramFolder());
}

TEST(BookData, BadLinesAreReportedAndTheRestIsShown)
{
    TempDir data;
    const LoadOutcome outcome = loadWithList(data, "1,101,1,a\r\n1,x,1,b\r\n2,201,1,c\r\n", false);
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(outcome.entries, 2);
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_NE(outcome.boxes[0].text.find(": 2"), std::string::npos);
    setDataFolderOverride(builtProgramFolder());
}

TEST(BookData, MissingArmamentFileIsRefused)
{
    // Called first for its side effects, as in loadWithList, which cannot serve here because it
    // copies warm.dat.
    bundledBook();
    TempDir data;
    const std::string folder = data.path();
    {
        ktCRegKey key(HKEY_LOCAL_MACHINE, kBookRegistryKey, kBookRegistryValue, 1);
        ASSERT_TRUE(key.writeString(folder)) << registryDiagnosis();
    }
    MessageBoxInterceptor boxes;
    VNQCWeaponBookData book;
    bool refused = false;
    try {
        book.load();
    } catch (ktCError* e) {
        refused = true;
        delete e;
    }
    // Cleared ahead of the checks, so a failing ASSERT cannot leave the value behind.
    clearBookRegistryFolder();
    EXPECT_TRUE(refused);
    // weaponbook.dat was not put in the folder either, yet only warm.dat is named: the load stops
    // at the armament file.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "兵装データ warm.dat が見つかりません");
    setDataFolderOverride(builtProgramFolder());
}
