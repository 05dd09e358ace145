// The packed archive reader on archives built byte by byte by the tests.
#include "framework/archive.h"
#include "framework/error.h"
#include "tests/support/errors.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of v, low byte first, so 0x1234 becomes 34 12. Higher bits are dropped
// by the casts, so callers must pass values that fit.
void put16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, so the four bytes come out in little-endian order like those of put16.
void put32(Bytes& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Overwrites four bytes in place instead of appending, to spoil one field of a finished archive.
// The caller must keep at + 4 within the buffer. The copy uses the machine's byte order, which on
// Windows matches what put32 writes.
void set32(Bytes& out, size_t at, uint32_t v)
{
    std::memcpy(out.data() + at, &v, 4);
}

// The identification fills a fixed 16 bytes, padded with zeros, so version may have at most 16
// characters.
Bytes header(const char* version)
{
    Bytes out(16, 0);
    std::memcpy(out.data(), version, std::strlen(version));
    return out;
}

// In the expected results below, mode 2 is plain bytes, mode 0 runs of bytes and mode 1 runs of
// 16-bit values.
struct Chunk {
    int mode;
    Bytes stored;
};

// Version 0: offset table (entries + 1 offsets), then each entry's chunks.
Bytes archive0(const std::vector<std::vector<Chunk>>& entries)
{
    Bytes out = header("FLINK2 ver.00");
    // The first entry starts behind the 16-byte header and the table. Two entries need three
    // offsets, so their data starts at 16 + 12 = 28.
    uint32_t at = static_cast<uint32_t>(16 + 4 * (entries.size() + 1));
    Bytes body;
    for (const auto& entry : entries) {
        put32(out, at + static_cast<uint32_t>(body.size()));
        for (const Chunk& c : entry) {
            // Each chunk carries a 3-byte header: the stored length in 16 bits, then the mode.
            put16(body, static_cast<uint32_t>(c.stored.size()));
            body.push_back(static_cast<uint8_t>(c.mode));
            body.insert(body.end(), c.stored.begin(), c.stored.end());
        }
    }
    // The extra offset closes the last entry. An entry ends where the next offset points, so an
    // empty entry shows as two equal offsets.
    put32(out, at + static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Unlike a version 0 chunk, an entry here also states its decoded size, which can be made to
// disagree with the stored bytes.
struct Entry1 {
    int mode;
    uint32_t decoded;
    Bytes stored;
};

// Version 1: 4 unread bytes, 16-byte records, then the stored bytes.
Bytes archive1(const std::vector<Entry1>& entries)
{
    Bytes out = header("FLINK Ver1.00");
    put32(out, 0xDEADBEEF);
    // Records start at 20, after the header and the 4 unread bytes; two entries put the stored
    // bytes at 20 + 32 = 52.
    uint32_t at = static_cast<uint32_t>(20 + 16 * entries.size());
    Bytes body;
    for (const Entry1& e : entries) {
        out.push_back(static_cast<uint8_t>(e.mode));
        // Nonzero filler after the mode byte: a reader that took the mode as a 32-bit value would
        // get a wrong one. Within a record the decoded size is then at 4, the stored size at 8 and
        // the offset at 12.
        out.insert(out.end(), {0xAA, 0xBB, 0xCC});
        put32(out, e.decoded);
        put32(out, static_cast<uint32_t>(e.stored.size()));
        put32(out, at + static_cast<uint32_t>(body.size()));
        body.insert(body.end(), e.stored.begin(), e.stored.end());
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Copies the decoded bytes, so a result can be compared without depending on the archive's
// pointer. A length of zero gives an empty vector and the pointer is not touched.
Bytes entryOf(ktCArchive& archive, int index)
{
    const uint8_t* data = nullptr;
    uint32_t n = archive.readEntry(index, data);
    return n ? Bytes(data, data + n) : Bytes();
}

Bytes repeat(uint8_t v, int n) { return Bytes(n, v); }

// Spells 16-bit values as little-endian bytes, for both the stored input and the expected output
// of mode 1.
Bytes words(std::initializer_list<uint16_t> values)
{
    Bytes out;
    for (uint16_t v : values) put16(out, v);
    return out;
}

// Reduces the caught file error to its code and caption, so that a test can unpack both in one
// line.
std::pair<int, std::string> fileErrorOf(const std::function<void()>& body)
{
    CaughtError e = errorOf<ktCFileError>(body);
    return {e.code, e.caption};
}

}  // namespace

// Two equal values in a row announce a run, and the value after them is the length of the whole
// run: 41 41 05 gives five bytes, not seven. A count of 0 still yields one value. After a count
// the search starts afresh, so 07 07 02 07 07 01 gives 2 + 1 = 3 bytes.
TEST(Archive, RunLengthDecoding)
{
    struct Case {
        Bytes stored;
        int unit;
        Bytes decoded;
    };
    Bytes fiveThenB = repeat(0x41, 5);
    fiveThenB.push_back(0x42);
    const Case cases[] = {
        {{0x41, 0x41, 0x05, 0x42}, 1, fiveThenB},
        {{0x41, 0x41, 0x00}, 1, {0x41}},
        {{0x41, 0x42}, 1, {0x41, 0x42}},
        {{0x07, 0x07, 0x02, 0x07, 0x07, 0x01}, 1, {0x07, 0x07, 0x07}},
        {{}, 1, {}},
        {words({0x1234, 0x1234, 3, 0x0001}), 2, words({0x1234, 0x1234, 0x1234, 0x0001})},
        {words({0x00FF, 0x00FF, 0}), 2, words({0x00FF})},
        // A trailing odd byte is no 16-bit value.
        {{0x01, 0x00, 0x09}, 2, {0x01, 0x00}},
    };
    for (const Case& c : cases) {
        Bytes out;
        // The last argument caps the output; 1 << 20 is far above what these cases produce.
        EXPECT_TRUE(decodeRunLength(c.stored.data(), c.stored.size(), c.unit, out, 1 << 20));
        EXPECT_EQ(out, c.decoded);
    }
    Bytes out;
    Bytes runWithoutCount = {0x41, 0x41};
    EXPECT_FALSE(decodeRunLength(runWithoutCount.data(), 2, 1, out, 100));
    // A run of 255 against a cap of 254: the call must fail, and the output must not have grown
    // past the cap either.
    Bytes bigRun = {0x41, 0x41, 0xFF};
    out.clear();
    EXPECT_FALSE(decodeRunLength(bigRun.data(), 3, 1, out, 254));
    EXPECT_LE(out.size(), 254u);
}

// Entry 0 joins a plain chunk and a run chunk, so its expected bytes show that chunks are decoded
// one after the other into one result.
TEST(Archive, Version0DecodesChunksInOrder)
{
    TempDir dir;
    Bytes a = archive0({
        {{2, {'r', 'a', 'w'}}, {0, {0x41, 0x41, 0x04, 0x42}}},
        {{1, words({0xBEEF, 0xBEEF, 2, 0x0102})}},
        {},
    });
    std::string path = dir.write("v0.pak", a);
    ktCArchive archive(path.c_str());
    EXPECT_EQ(archive.version(), ktCArchive::Version0);
    Bytes first = {'r', 'a', 'w', 0x41, 0x41, 0x41, 0x41, 0x42};
    EXPECT_EQ(entryOf(archive, 0), first);
    EXPECT_EQ(entryOf(archive, 1), words({0xBEEF, 0xBEEF, 0x0102}));
    EXPECT_EQ(entryOf(archive, 2), Bytes());
    // Entries can be read again, in any order.
    EXPECT_EQ(entryOf(archive, 0), first);
}

// The decoded sizes count bytes, also in mode 1: three words 0x0A0B and one 0xFFFF make 8.
TEST(Archive, Version1DecodesEachMode)
{
    TempDir dir;
    Bytes a = archive1({
        {2, 4, {'p', 'l', 'a', 'n'}},
        {0, 6, {0x10, 0x10, 0x05, 0x11}},
        {1, 8, words({0x0A0B, 0x0A0B, 3, 0xFFFF})},
    });
    std::string path = dir.write("v1.pak", a);
    ktCArchive archive(path.c_str());
    EXPECT_EQ(archive.version(), ktCArchive::Version1);
    EXPECT_EQ(entryOf(archive, 0), Bytes({'p', 'l', 'a', 'n'}));
    Bytes runs = repeat(0x10, 5);
    runs.push_back(0x11);
    EXPECT_EQ(entryOf(archive, 1), runs);
    EXPECT_EQ(entryOf(archive, 2), words({0x0A0B, 0x0A0B, 0x0A0B, 0xFFFF}));
}

// The body stays a valid version 1 archive and only the identification changes, so a refusal can
// come from nothing else. The strings include one that is too short, one that is too long and one
// in the wrong case.
TEST(Archive, UnknownHeadersReadNothing)
{
    TempDir dir;
    for (const char* version : {"FLINK2 ver.01", "FLINK Ver1.0", "FLINK Ver1.000", "flink2 ver.00", ""}) {
        SCOPED_TRACE(version);
        Bytes a = archive1({{2, 4, {'p', 'l', 'a', 'n'}}});
        // Clears the whole field first, so that no tail of the valid identification survives
        // behind a shorter string.
        std::memset(a.data(), 0, 16);
        std::memcpy(a.data(), version, std::strlen(version));
        ktCArchive archive(dir.write("x.pak", a).c_str());
        EXPECT_EQ(archive.version(), ktCArchive::Unknown);
        // Starts from a non-null pointer, so the null seen below must have been written by
        // readEntry.
        const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
        EXPECT_EQ(archive.readEntry(0, data), 0u);
        EXPECT_EQ(data, nullptr);
    }
    ktCArchive tiny(dir.write("tiny.pak", {'F', 'L'}).c_str());
    EXPECT_EQ(tiny.version(), ktCArchive::Unknown);
}

TEST(Archive, MissingArchiveThrowsTheOpenError)
{
    TempDir dir;
    std::string path = dir.file("none.pak");
    auto [code, caption] = fileErrorOf([&] { ktCArchive archive(path.c_str()); });
    EXPECT_EQ(code, ktCFileError::Open);
    EXPECT_EQ(caption, path);
}

namespace {

// One damaged archive, or a sound one with a bad index, and the entry whose reading must fail.
struct Spoilt {
    const char* label;
    int index;
    std::function<Bytes()> make;
};

// Layout the spoilers rely on: offsets at 16, 20 and 24; entry 0 at 28 with chunks of 5 and 6
// bytes; entry 1 at 39; end at 43. Changing the contents moves these positions.
Bytes goodArchive0()
{
    return archive0({{{2, {'a', 'b'}}, {0, {0x41, 0x41, 0x03}}}, {{2, {'z'}}}});
}

// Records at 20 and 36, stored bytes at 52 and 55, end at 57.
Bytes goodArchive1()
{
    return archive1({{0, 3, {0x41, 0x41, 0x03}}, {2, 2, {'o', 'k'}}});
}

// Positions are written as record start plus field offset, so 36 + 8 is the stored size of entry
// 1. An end of 28 + 5 + 1 leaves one byte of the second chunk's 3-byte header. A record 2 would
// start at 52 and need bytes up to 68, past the end at 57.
const Spoilt kSpoilt[] = {
    {"v0 truncated offset table", 0, [] { Bytes a = goodArchive0(); a.resize(18); return a; }},
    {"v0 index past the table", 2, goodArchive0},
    {"v0 negative index", -1, goodArchive0},
    {"v0 entry end beyond the file", 1, [] { Bytes a = goodArchive0(); set32(a, 24, 5000); return a; }},
    {"v0 entry start after its end", 0, [] { Bytes a = goodArchive0(); set32(a, 16, 40); set32(a, 20, 30); return a; }},
    {"v0 entry start inside the table", 0, [] { Bytes a = goodArchive0(); set32(a, 16, 4); return a; }},
    {"v0 chunk length past the entry", 0, [] { Bytes a = goodArchive0(); a[28] = 0x40; return a; }},
    {"v0 chunk header cut by the entry end", 0, [] { Bytes a = goodArchive0(); set32(a, 20, 28 + 5 + 1); return a; }},
    {"v0 truncated file", 1, [] { Bytes a = goodArchive0(); a.pop_back(); return a; }},
    {"v0 run without its count", 0,
     [] { return archive0({{{0, {0x41, 0x41}}}}); }},
    {"v1 record beyond the file", 2, goodArchive1},
    {"v1 negative index", -3, goodArchive1},
    {"v1 stored bytes beyond the file", 0, [] { Bytes a = goodArchive1(); set32(a, 20 + 12, 0xFFFFFFF0u); return a; }},
    {"v1 stored size beyond the file", 1, [] { Bytes a = goodArchive1(); set32(a, 36 + 8, 100); return a; }},
    {"v1 decoded size too small", 0, [] { Bytes a = goodArchive1(); set32(a, 20 + 4, 2); return a; }},
    {"v1 decoded size too large", 0, [] { Bytes a = goodArchive1(); set32(a, 20 + 4, 4); return a; }},
    {"v1 decoded size absurd", 0, [] { Bytes a = goodArchive1(); set32(a, 20 + 4, 0xFFFFFFFFu); return a; }},
    {"v1 plain entry larger than stored", 1, [] { Bytes a = goodArchive1(); set32(a, 36 + 4, 3); return a; }},
    {"v1 truncated stored bytes", 1, [] { Bytes a = goodArchive1(); a.pop_back(); return a; }},
};

}  // namespace

TEST(Archive, TruncatedAndLyingArchivesAreRefused)
{
    TempDir dir;
    for (const Spoilt& s : kSpoilt) {
        SCOPED_TRACE(s.label);
        std::string path = dir.write("bad.pak", s.make());
        // Constructed outside the checked body: opening a spoilt archive must succeed, and the
        // error must come from readEntry.
        ktCArchive archive(path.c_str());
        auto [code, caption] = fileErrorOf([&] {
            const uint8_t* data = nullptr;
            archive.readEntry(s.index, data);
        });
        EXPECT_EQ(code, ktCFileError::Read);
        EXPECT_EQ(caption, path);
        // The archive stays usable for its sound entries.
        if (std::string(s.label).rfind("v1", 0) == 0 && s.index != 0) {
            // Version 1 cases with another index leave the record and bytes of entry 0 intact, so
            // it must still decode after the failure.
            EXPECT_EQ(entryOf(archive, 0), repeat(0x41, 3));
        }
    }
    // The unspoilt archives read: the corpus fails for its faults only.
    ktCArchive zero(dir.write("good0.pak", goodArchive0()).c_str());
    EXPECT_EQ(entryOf(zero, 0), Bytes({'a', 'b', 0x41, 0x41, 0x41}));
    EXPECT_EQ(entryOf(zero, 1), Bytes({'z'}));
    ktCArchive one(dir.write("good1.pak", goodArchive1()).c_str());
    EXPECT_EQ(entryOf(one, 1), Bytes({'o', 'k'}));
}
