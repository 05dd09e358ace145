// The random pool: draws through the byte-order table, the cursor, and the
// stored form of the pool.
#include "framework/error.h"
#include "framework/file.h"
#include "game/data/randompool.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A stored pool: flag 1, bytes with group g = {4g+1, 4g+2, 4g+3, 4g+4} (low
// bytes), then the cursor block.
std::vector<uint8_t> storedPool(int32_t position, int32_t row)
{
    std::vector<uint8_t> bytes{1};
    // The cast wraps the values after 255, so group 63 is FD FE FF 00 and group 64 starts again at
    // 01.
    for (int i = 0; i < VNQCRandomPool::kPoolBytes; ++i) bytes.push_back(static_cast<uint8_t>(i + 1));
    // The cursor block is 16 bytes, with the position and the row in its first two numbers.
    const int32_t cursor[4] = {position, row, 0, 0};
    const uint8_t* c = reinterpret_cast<const uint8_t*>(cursor);
    bytes.insert(bytes.end(), c, c + sizeof cursor);
    return bytes;
}

VNQCRandomPool loadPool(const TempDir& dir, const std::vector<uint8_t>& bytes)
{
    VNQCRandomPool pool;
    ktCFile file(dir.write("pool.bin", bytes).c_str(), ktCFile::ReadOnly);
    pool.read(file);
    return pool;
}

}  // namespace

TEST(RandomPool, DrawCombinesAGroupInTheRowsByteOrder)
{
    TempDir dir;
    struct Case {
        int row;
        uint32_t value;  // group 0 holds bytes 01 02 03 04
    };
    // The row picks the order in which the four bytes are joined, highest byte first. Row 12 takes
    // the third, second, first and fourth byte, giving 03 02 01 04.
    const Case cases[] = {
        {0, 0x01020304}, {1, 0x01020403}, {11, 0x02040301}, {12, 0x03020104},
        {15, 0x03010402}, {18, 0x04020301}, {23, 0x04010302},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        VNQCRandomPool pool = loadPool(dir, storedPool(0, c.row));
        ASSERT_TRUE(pool.inUse());
        // The modulus is larger than the values tested, so the draw returns the joined number
        // unchanged.
        EXPECT_EQ(pool.draw(0, 0xFFFFFFFEu), c.value);  // span 2^32 - 1
        EXPECT_EQ(pool.position(), 1);
    }
}

TEST(RandomPool, RangesAndTheZeroSpan)
{
    TempDir dir;
    VNQCRandomPool pool = loadPool(dir, storedPool(0, 0));
    // A range of one value has modulus 1 and can give only 5, but it still uses up a group. The
    // cursor therefore moves the same way for any range.
    EXPECT_EQ(pool.draw(5, 5), 5u);
    EXPECT_EQ(pool.position(), 1);
    // b - a + 1 is 0 in 32 bits: modulus 65535. Group 1 is 05 06 07 08.
    EXPECT_EQ(pool.draw(0, 0xFFFFFFFFu), 0x05060708u % 65535u);
    // This is the third draw, so it uses group 2, bytes 09 0A 0B 0C. The zero-span draw before it
    // must have advanced the cursor too.
    EXPECT_EQ(pool.draw(10, 19), 10 + 0x090A0B0Cu % 10u);
}

TEST(RandomPool, CursorWrapsThroughAllRows)
{
    VNQCRandomPool pool;
    pool.refill();
    for (int i = 0; i < VNQCRandomPool::kGroups; ++i) pool.draw(0, 99);
    EXPECT_EQ(pool.position(), 0);
    EXPECT_EQ(pool.row(), 1);
    // Starts at kGroups because the first row is already drawn. After the last row, both position
    // and row are back at 0.
    for (int i = VNQCRandomPool::kGroups; i < VNQCRandomPool::kGroups * VNQCRandomPool::kRows; ++i) {
        pool.draw(0, 99);
    }
    EXPECT_EQ(pool.position(), 0);
    EXPECT_EQ(pool.row(), 0);
}

TEST(RandomPool, ReplayFromARecordedCursorRepeatsTheDraws)
{
    VNQCRandomPool pool;
    pool.refill();
    for (int i = 0; i < 777; ++i) pool.draw(0, 1000);
    const int32_t position = pool.position();
    const int32_t row = pool.row();
    std::vector<uint32_t> recorded;
    for (int i = 0; i < 50; ++i) recorded.push_back(pool.draw(1, 6));
    // Moves the cursor on, so the replay can match only if setCursor really goes back. The pool
    // bytes must stay the same in between, so there is no refill here.
    for (int i = 0; i < 300; ++i) pool.draw(0, 1000);
    pool.setCursor(position, row);
    std::vector<uint32_t> replayed;
    for (int i = 0; i < 50; ++i) replayed.push_back(pool.draw(1, 6));
    EXPECT_EQ(replayed, recorded);
}

TEST(RandomPool, CursorOutOfRangeIsReduced)
{
    struct Case {
        int32_t position, row, wantPosition, wantRow;
    };
    // Negative values wrap from the top: -1 becomes 4095 and row 23. The plain % of C++ would
    // leave -1, which is no valid index. Above the range, 4097 becomes 1 and row 49 becomes 49 -
    // 48 = 1.
    const Case cases[] = {
        {4096, 24, 0, 0}, {4097, 49, 1, 1}, {-1, -1, 4095, 23}, {-4096, -48, 0, 0}, {100, 5, 100, 5},
    };
    VNQCRandomPool pool;
    for (const Case& c : cases) {
        pool.setCursor(c.position, c.row);
        EXPECT_EQ(pool.position(), c.wantPosition);
        EXPECT_EQ(pool.row(), c.wantRow);
    }
    // A damaged save is reduced the same way.
    TempDir dir;
    VNQCRandomPool loaded = loadPool(dir, storedPool(-5, 30));
    // -5 + 4096 = 4091, and row 30 - 24 = 6.
    EXPECT_EQ(loaded.position(), 4091);
    EXPECT_EQ(loaded.row(), 6);
}

TEST(RandomPool, OffPoolStoresOneByteAndFallsBack)
{
    TempDir dir;
    VNQCRandomPool off;
    {
        // The inner block closes the file before it is opened again for reading.
        ktCFile out(dir.file("off.bin").c_str(), ktCFile::Rewrite);
        off.write(out);
    }
    ktCFile in(dir.file("off.bin").c_str(), ktCFile::ReadOnly);
    EXPECT_EQ(in.size(), 1);
    // Starts from a pool in use at position 7, so the checks below show that reading the off flag
    // also clears the position and the bytes.
    VNQCRandomPool pool = loadPool(dir, storedPool(7, 3));
    pool.read(in);
    EXPECT_FALSE(pool.inUse());
    EXPECT_EQ(pool.position(), 0);
    EXPECT_EQ(pool.bytes()[0], 0);
    // Without a pool the numbers cannot be predicted, so just the range is checked, with both ends
    // included.
    for (int i = 0; i < 100; ++i) {
        uint32_t r = pool.draw(3, 8);
        EXPECT_GE(r, 3u);
        EXPECT_LE(r, 8u);
    }
}

TEST(RandomPool, WriteReadRoundTripAndSkip)
{
    TempDir dir;
    VNQCRandomPool pool;
    pool.refill();
    pool.setCursor(1234, 17);
    {
        ktCFile out(dir.file("pool.bin").c_str(), ktCFile::Rewrite);
        pool.write(out);
        // One byte behind the pool: if skip went too far or not far enough, the read after it
        // would not find this value.
        const uint8_t marker = 0xA5;
        out.write(&marker, 1);
    }
    ktCFile in(dir.file("pool.bin").c_str(), ktCFile::ReadOnly);
    EXPECT_EQ(in.size(), 1 + VNQCRandomPool::kPoolBytes + 16 + 1);
    VNQCRandomPool loaded;
    loaded.read(in);
    EXPECT_EQ(std::memcmp(loaded.bytes(), pool.bytes(), VNQCRandomPool::kPoolBytes), 0);
    EXPECT_EQ(loaded.position(), 1234);
    EXPECT_EQ(loaded.row(), 17);
    EXPECT_EQ(loaded.draw(0, 1u << 30), pool.draw(0, 1u << 30));

    in.seek(0, ktCFile::FromStart);
    VNQCRandomPool skipper;
    skipper.skip(in);
    uint8_t marker = 0;
    ASSERT_EQ(in.read(&marker, 1), 1u);
    EXPECT_EQ(marker, 0xA5);
}

TEST(RandomPool, TruncatedPoolIsRefusedAndLeavesThePoolAsItWas)
{
    TempDir dir;
    VNQCRandomPool pool = loadPool(dir, storedPool(9, 2));
    std::vector<uint8_t> cut = storedPool(0, 0);
    // Cuts into the 16-byte cursor block, so the flag and all the pool bytes are still there and
    // the read fails at its last part. The pool must therefore take over nothing until everything
    // has been read.
    cut.resize(cut.size() - 10);
    ktCFile file(dir.write("cut.bin", cut).c_str(), ktCFile::ReadOnly);
    try {
        pool.read(file);
        FAIL() << "a short pool was accepted";
    } catch (ktCError* e) {
        EXPECT_EQ(e->code(), ktCFileError::Read);
        delete e;
    }
    EXPECT_TRUE(pool.inUse());
    EXPECT_EQ(pool.position(), 9);
    EXPECT_EQ(pool.row(), 2);
}
