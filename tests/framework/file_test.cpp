// Files against real files in a temporary folder.
#include "framework/buffer.h"
#include "framework/error.h"
#include "framework/file.h"
#include "tests/support/errors.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Eight bytes, more than the three of "NEW", so that truncating and overwriting leave different
// contents.
const std::vector<uint8_t> kOld = {'o', 'l', 'd', '-', 'd', 'a', 't', 'a'};

// Runs the body and reduces its ktCFileError to code and caption. The tests take a code of -1 to
// mean that nothing was thrown.
template <typename Body>
std::pair<int, std::string> fileErrorOf(Body&& body)
{
    CaughtError e = errorOf<ktCFileError>(body);
    return {e.code, e.caption};
}

struct ModeCase {
    const char* label;
    int mode;
    bool exists;         // the file is there before the open
    bool opens;          // the open succeeds
    bool canRead;
    bool canWrite;
    const char* after;   // contents after writing "NEW" right after the open
};

// The value 7 matches no named mode and opens for reading. Only the row whose open fails has no
// contents to compare, hence its null.
const ModeCase kModes[] = {
    {"read-only existing", ktCFile::ReadOnly, true, true, true, false, "old-data"},
    {"read-only missing", ktCFile::ReadOnly, false, false, false, false, nullptr},
    {"other value reads", 7, true, true, true, false, "old-data"},
    {"rewrite existing truncates", ktCFile::Rewrite, true, true, false, true, "NEW"},
    {"rewrite missing creates", ktCFile::Rewrite, false, true, false, true, "NEW"},
    {"update existing keeps contents, starts at 0", ktCFile::Update, true, true, false, true, "NEW-data"},
    {"update missing creates", ktCFile::Update, false, true, false, true, "NEW"},
    {"read-write existing", ktCFile::ReadWrite, true, true, true, true, "NEW-data"},
    {"read-write missing creates", ktCFile::ReadWrite, false, true, true, true, "NEW"},
};

}  // namespace

TEST(File, ModeTable)
{
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        std::string path = dir.file("f.bin");
        if (c.exists) dir.write("f.bin", kOld);
        // The outer call catches the error of the open itself; reads and writes have their own
        // inside. The file object ends with the lambda, so it is gone before the contents are read
        // back.
        auto [code, caption] = fileErrorOf([&] {
            ktCFile file(path.c_str(), c.mode);
            ASSERT_TRUE(file.isOpen());
            uint8_t probe[4] = {};
            // A newly created file reads zero bytes without an error, so success is judged by the
            // code, and the bytes only where the file existed.
            auto [readCode, readCaption] = fileErrorOf([&] { file.read(probe, 4); });
            EXPECT_EQ(readCode == -1, c.canRead);
            if (c.canRead && c.exists) {
                EXPECT_EQ(std::string(reinterpret_cast<char*>(probe), 4), "old-");
            }
            if (!c.canRead) {
                EXPECT_EQ(readCaption, path);
            }
            // The probe moved the position to 4; without going back, "NEW" would give "old-NEWa"
            // instead of "NEW-data". A refused read needs no rewind.
            if (c.canRead) file.seek(0, ktCFile::FromStart);
            auto [writeCode, writeCaption] = fileErrorOf([&] { file.write("NEW", 3); });
            EXPECT_EQ(writeCode == -1, c.canWrite);
            if (!c.canWrite) {
                EXPECT_EQ(writeCode, ktCFileError::Write);
                EXPECT_EQ(writeCaption, path);
            }
        });
        if (c.opens) {
            EXPECT_EQ(code, -1);
            std::vector<uint8_t> bytes = TempDir::read(path);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.after);
        } else {
            EXPECT_EQ(code, ktCFileError::Open);
            EXPECT_EQ(caption, path);
            EXPECT_FALSE(fileExists(path.c_str()));
        }
    }
}

TEST(File, AppendBySeekingToTheEnd)
{
    TempDir dir;
    std::string path = dir.write("log.txt", kOld);
    {
        ktCFile file(path.c_str(), ktCFile::Update);
        // Update opens at position 0, where "+1" would overwrite the start and give "+1d-data".
        // The seek answers the new position, which here is the length.
        EXPECT_EQ(file.seek(0, ktCFile::FromEnd), 8);
        file.write("+1", 2);
    }
    std::vector<uint8_t> bytes = TempDir::read(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old-data+1");
}

TEST(File, ReadOnlyLetsOthersReadButWritersLockOut)
{
    TempDir dir;
    std::string path = dir.write("shared.bin", kOld);
    {
        ktCFile first(path.c_str(), ktCFile::ReadOnly);
        ktCFile second(path.c_str(), ktCFile::ReadOnly);
        EXPECT_TRUE(second.isOpen());
    }
    ktCFile writer(path.c_str(), ktCFile::Update);
    auto [code, caption] = fileErrorOf([&] { ktCFile reader(path.c_str(), ktCFile::ReadOnly); });
    EXPECT_EQ(code, ktCFileError::Open);
    EXPECT_EQ(caption, path);
}

TEST(File, ShortReadsAnswerWhatWasThere)
{
    TempDir dir;
    std::string path = dir.write("short.bin", kOld);
    ktCFile file(path.c_str(), ktCFile::ReadOnly);
    EXPECT_EQ(file.size(), 8);
    char buffer[16] = {};
    // Three of the eight bytes remain, so a request for 16 gives 3 and the next one 0; neither
    // throws.
    file.seek(5, ktCFile::FromStart);
    EXPECT_EQ(file.read(buffer, 16), 3u);
    EXPECT_EQ(std::string(buffer, 3), "ata");
    EXPECT_EQ(file.read(buffer, 16), 0u);
    EXPECT_EQ(file.position(), 8);
}

TEST(File, FailedSeekKeepsTheFileOpenAndWhereItWas)
{
    TempDir dir;
    std::string path = dir.write("seek.bin", kOld);
    ktCFile file(path.c_str(), ktCFile::ReadOnly);
    file.seek(2, ktCFile::FromStart);
    // The target is 2 - 100 = -98, before the start of the file.
    auto [code, caption] = fileErrorOf([&] { file.seek(-100, ktCFile::FromCurrent); });
    EXPECT_EQ(code, ktCFileError::Seek);
    EXPECT_EQ(caption, path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.position(), 2);
    char c = 0;
    // Reading 'd', the byte at index 2, proves the real file position and not just the reported
    // one.
    EXPECT_EQ(file.read(&c, 1), 1u);
    EXPECT_EQ(c, 'd');
    auto [badOrigin, ignored] = fileErrorOf([&] { file.seek(0, 3); });
    EXPECT_EQ(badOrigin, ktCFileError::Seek);
    EXPECT_TRUE(file.isOpen());
}

TEST(File, ClosedFileOperationsFailAndCloseIsHarmless)
{
    // Never opened: closing does nothing, and the other operations throw with the code of the
    // operation that was tried.
    ktCFile file;
    EXPECT_FALSE(file.isOpen());
    file.close();
    char c;
    EXPECT_EQ(fileErrorOf([&] { file.read(&c, 1); }).first, ktCFileError::Read);
    EXPECT_EQ(fileErrorOf([&] { file.size(); }).first, ktCFileError::Size);
}

TEST(File, ExistsIsTrueForFilesOnly)
{
    TempDir dir;
    EXPECT_FALSE(fileExists(dir.file("none").c_str()));
    EXPECT_FALSE(fileExists(dir.path().c_str()));
    EXPECT_TRUE(fileExists(dir.write("here", kOld).c_str()));
}

TEST(File, ReplaceFileCommitsWholeOrNotAtAll)
{
    TempDir dir;
    std::string path = dir.write("save.dat", kOld);
    {
        // Destroyed without commit(), so the old contents must remain and no .tmp file may be left
        // beside them.
        ktCReplaceFile abandoned(path.c_str());
        abandoned.write("partial", 7);
    }
    std::vector<uint8_t> bytes = TempDir::read(path);
    EXPECT_EQ(bytes, kOld);
    EXPECT_FALSE(fileExists((path + ".tmp").c_str()));
    {
        ktCReplaceFile replaced(path.c_str());
        replaced.write("complete", 8);
        replaced.commit();
    }
    bytes = TempDir::read(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "complete");
    EXPECT_FALSE(fileExists((path + ".tmp").c_str()));
}

TEST(Buffer, TextLengthAndResize)
{
    ktCBuffer empty(0);
    EXPECT_EQ(empty.length(), 0);
    // With no bytes data() is null, yet text() still gives a string that can be read.
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_STREQ(empty.text(), "");

    ktCBuffer text("ファイル");
    // Length counts bytes: four katakana of two bytes each in Shift-JIS.
    EXPECT_EQ(text.length(), 8);
    EXPECT_STREQ(text.text(), "ファイル");

    ktCBuffer copy = text;
    // Three bytes cut the second character in half, so resizing knows nothing of characters; it
    // does set a terminator after them. The copy has its own bytes and stays whole.
    text.resize(3);
    EXPECT_EQ(text.length(), 3);
    EXPECT_EQ(text.text()[3], '\0');
    EXPECT_STREQ(copy.text(), "ファイル");

    ktCBuffer null(nullptr);
    EXPECT_EQ(null.length(), 0);
    EXPECT_STREQ(null.text(), "");
}
