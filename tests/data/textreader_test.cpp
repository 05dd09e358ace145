/*
 * Checks data-path building, line reading, comma splitting and the Shift-JIS text helpers against
 * fixed inputs and exact expected bytes. The line tests share readLines, which loads a text from
 * memory and calls readLine until atEnd, with guard bytes behind the buffer to catch overruns. The
 * folder override outlives the calls that use it, so the path test clears it again at its end.
 * Several inputs hold a lead byte next to a separator, because that is where byte-wise and
 * character-wise scanning give different answers.
 */
#include "game/data/textreader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/sjistext.h"

namespace {

std::vector<std::string> readLines(const std::string& text, int bufferSize = 1024)
{
    VNQCTextReader reader;
    reader.loadFrom(text.data(), text.size());
    std::vector<std::string> lines;
    std::vector<char> buffer(bufferSize + 8, '\x7F');
    while (!reader.atEnd()) {
        // The count includes the terminating NUL: "ab" stores 3 bytes, with the NUL at index 2. A
        // result of 0 would make the next check index before the buffer, so even an empty line
        // must store 1.
        int stored = reader.readLine(buffer.data(), bufferSize);
        EXPECT_LE(stored, bufferSize);
        EXPECT_EQ(buffer[stored - 1], '\0');
        for (int k = bufferSize; k < bufferSize + 8; ++k)
            EXPECT_EQ(buffer[k], '\x7F') << "written past the buffer";
        lines.emplace_back(buffer.data());
    }
    return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(DataPath, FolderKindsPlaceTheFile)
{
    setDataFolderOverride("C:\\game");
    struct Case {
        int kind;
        const char* expected;
    };
    // Kinds 0 and 1 both mean the base folder. Kinds 18 and 40 have no folder of their own, and
    // their prefix runs straight into the file name without a backslash.
    const Case cases[] = {
        {0, "C:\\game\\anthem.lst"}, {1, "C:\\game\\anthem.lst"}, {2, "C:\\game\\zqbmp\\anthem.lst"},
        {3, "C:\\game\\zqunit\\anthem.lst"}, {4, "C:\\game\\zqwave\\anthem.lst"},
        {5, "C:\\game\\zqmslot\\anthem.lst"}, {6, "C:\\game\\zqmail\\anthem.lst"},
        {7, "C:\\game\\zqmap\\anthem.lst"}, {8, "C:\\game\\zqVmap\\anthem.lst"}, {9, "C:\\game\\zqrf\\anthem.lst"},
        {10, "C:\\game\\zqNetSave\\anthem.lst"}, {11, "C:\\game\\zqmunit\\anthem.lst"},
        {12, "C:\\game\\zqbgm\\anthem.lst"}, {13, "C:\\game\\zqrule\\anthem.lst"},
        {14, "C:\\game\\zqproduct\\anthem.lst"}, {15, "C:\\game\\zqmap\\Tutorial\\anthem.lst"},
        {16, "C:\\game\\zqChangeFieldMode\\anthem.lst"}, {17, "C:\\game\\zqTmap\\anthem.lst"},
        {18, "C:\\game\\zqanthem.lst"}, {40, "C:\\game\\zqanthem.lst"},
    };
    for (const Case& c : cases) {
        std::string path;
        makeDataPath(path, "anthem.lst", c.kind);
        EXPECT_EQ(path, c.expected) << c.kind;
    }
    EXPECT_EQ(dataPath("zqhelp\\index.html", 0), "C:\\game\\zqhelp\\index.html");
    // From here on the base is the program's own folder. Its name already ends in a backslash, so
    // the expected path is a plain concatenation.
    setDataFolderOverride("");
    std::string own = programFolder();
    EXPECT_EQ(own.back(), '\\');
    EXPECT_EQ(dataPath("land.dat", 1), own + "land.dat");
}

TEST(TextReader, LineEndsAndDoubleByteCharacters)
{
    struct Case {
        const char* what;
        std::string text;
        Lines expected;
    };
    // A lead byte takes the byte after it, whatever that is, before line ends are looked for. A
    // lead byte with nothing after it is dropped. The NUL case passes its length, since the string
    // would otherwise end at the NUL.
    const Case cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"LF", "ab\ncd\n", {"ab", "cd"}},
        {"mixed, last line without end", "ab\r\ncd\nef", {"ab", "cd", "ef"}},
        {"lone CR stays", "a\rb\ncd", {"a\rb", "cd"}},
        {"empty lines", "\r\n\nx", {"", "", "x"}},
        {"NUL ends a line", std::string("ab\0cd", 5), {"ab", "cd"}},
        {"double-byte before line end", "砲\r\n弾", {"砲", "弾"}},
        // 0x82 is a lead byte: it takes the CR as trail byte, the LF ends the line.
        {"lead byte before CR LF", "a\x82\r\nb", {"a\x82\r", "b"}},
        // ... and before a lone LF it takes the LF, and the line goes on.
        {"lead byte before LF", "a\x82\nb\nc", {"a\x82\nb", "c"}},
        {"trail byte 0x5C", "\x95\x5C,x\n", {"\x95\x5C,x"}},
        {"lead byte as the last byte", "ab\x82", {"ab"}},
        {"half-width katakana are single bytes", "\xB1\xB2\n\xB3", {"\xB1\xB2", "\xB3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readLines(c.text), c.expected) << c.what;
}

TEST(TextReader, OverlongLinesAreCutInsideTheBufferOnACharacterBoundary)
{
    // Size 5 leaves four bytes for text. The rest of the line, "efgh", is skipped and does not
    // come back as a line of its own.
    EXPECT_EQ(readLines("abcdefgh\nxy", 5), (Lines{"abcd", "xy"}));
    // Four bytes fit: "a", then the next double-byte character would need
    // bytes 3 and 4 plus the terminator.
    EXPECT_EQ(readLines("a砲弾\nz", 5), (Lines{"a砲", "z"}));
    // With the default 1024-byte buffer, 3000 characters would make three pieces if the rest were
    // kept; two lines in all show that it is skipped.
    EXPECT_EQ(readLines(std::string(3000, 'q') + "\nend").size(), 2u);
}

TEST(TextReader, MissingFileThrowsTheFileError)
{
    VNQCTextReader reader;
    ktCError* error = nullptr;
    // Errors are thrown as pointers, so the catcher owns the object. It is kept for the checks and
    // deleted after them.
    try {
        reader.load("C:\\no such folder\\none.dat");
    } catch (ktCError* e) {
        error = e;
    }
    ASSERT_NE(error, nullptr);
    EXPECT_NE(dynamic_cast<ktCFileError*>(error), nullptr);
    EXPECT_EQ(error->code(), ktCFileError::Open);
    delete error;
}

TEST(TextReader, LoadsAWholeFile)
{
    TempDataFolder folder;
    folder.write("a.txt", "one\r\n二\r\n");
    VNQCTextReader reader;
    reader.load(folder.file("a.txt"));
    // 3 bytes for "one", 2 for the double-byte character and 2 for each of the two line ends make
    // 9.
    EXPECT_EQ(reader.size(), 9);
    char line[64];
    reader.readLine(line, sizeof(line));
    EXPECT_STREQ(line, "one");
    // The second line is still unread here, so atEnd turns true because of the release.
    reader.release();
    EXPECT_TRUE(reader.atEnd());
}

TEST(CommaList, SplitsOutsideDoubleByteCharacters)
{
    struct Case {
        std::string line;
        Lines fields;
    };
    // Each separator adds a field, even an empty one, so an empty line has one field and "a,b,"
    // has three. Blanks are kept.
    const Case cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b", ""}},
        {" a , b", {" a ", " b"}},
        {"砲,弾", {"砲", "弾"}},
        // 0x81 0x2C would be a double-byte character: its comma is no separator.
        {"\x81,x,y", {"\x81,x", "y"}},
        {"x,\x82", {"x", "\x82"}},
    };
    for (const Case& c : cases) {
        // The splitter takes a writable, terminated line, and the case's text is const.
        std::vector<char> buffer(c.line.begin(), c.line.end());
        buffer.push_back('\0');
        std::vector<char*> fields;
        int count = splitCommaList(buffer.data(), fields);
        ASSERT_EQ(count, static_cast<int>(c.fields.size())) << c.line;
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(fields[k], c.fields[k]) << c.line;
    }
}

TEST(CommaList, MissingFieldsAreEmpty)
{
    // The last field tests number parsing: the leading blank is skipped and reading stops at the
    // "x", giving -12.
    char line[] = "1,○,○x, -12x";
    VNQCFieldList fields(line);
    EXPECT_EQ(fields.count(), 4);
    EXPECT_STREQ(fields.text(9), "");
    EXPECT_EQ(fields.number(9), 0);
    EXPECT_EQ(fields.number(0), 1);
    EXPECT_EQ(fields.number(3), -12);
    EXPECT_TRUE(fields.isMark(1));
    EXPECT_FALSE(fields.isMark(2));
    EXPECT_TRUE(fields.beginsWithMark(2));
    EXPECT_FALSE(fields.isMark(20));
}

TEST(ShiftJisText, FieldsFunctionsAndTrailBytes)
{
    char field[5];
    // The size counts the terminator, so 5 bytes hold two double-byte characters. In the next call
    // the last character would need bytes 4 and 5, so it is left out whole.
    copyTextField(field, sizeof(field), "砲弾砲");
    EXPECT_STREQ(field, "砲弾");
    copyTextField(field, sizeof(field), "a砲弾");
    EXPECT_STREQ(field, "a砲");
    copyTextField(field, sizeof(field), "ab\x82");
    EXPECT_STREQ(field, "ab");

    char text[] = "AbC砲Z";
    toLowerAscii(text);
    EXPECT_STREQ(text, "abc砲z");
    char kana[] = "\x83\x41";  // the trail byte 'A' of a double-byte character stays
    toLowerAscii(kana);
    EXPECT_STREQ(kana, "\x83\x41");

    std::string out;
    // Both the full-width blank and the ASCII blank at the end are removed.
    trimTrailingBlanks(out, "ab　 ");
    EXPECT_EQ(out, "ab");
    trimTrailingBlanks(out, "a b");
    EXPECT_EQ(out, "a b");
    trimTrailingBlanks(out, "   ");
    EXPECT_EQ(out, "");

    EXPECT_EQ(lastBackslashIndex("a\\b\\c.txt"), 3);
    EXPECT_EQ(lastBackslashIndex("\x95\x5C.txt"), -1);  // 表: its trail byte is 0x5C
    fileNameOfPath(out, "C:\\data\\map\\a.map");
    EXPECT_EQ(out, "a.map");
    // A path without a backslash gives an empty name, not the whole text.
    fileNameOfPath(out, "plain.map");
    EXPECT_EQ(out, "");
    fileNameOfPath(out, "dir\\\x95\x5C");
    EXPECT_EQ(out, "\x95\x5C");

    // An extension alone is not enough: something must stand before it.
    EXPECT_FALSE(isMidiFileName(".mid"));
    EXPECT_TRUE(isMidiFileName("a.MiD"));
    EXPECT_FALSE(isMidiFileName("a.midi"));
}
