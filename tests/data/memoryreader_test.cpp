// The memory read stream: reads bounded by its block, seeks by origin.
#include "framework/error.h"
#include "game/data/memoryreader.h"
#include "game/data/randompool.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MemoryReader, ReadsAdvanceAndStopAtTheEndOfTheBlock)
{
    const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
    VNQCMemoryReader reader(block, sizeof block);
    uint8_t out[8] = {};
    EXPECT_EQ(reader.read(out, 4), 4u);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(reader.read(out, 4), 2u);  // only what the block holds
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 6);
    EXPECT_EQ(reader.read(out, 4), 0u);
    // The reader accepts no bytes, so a write reports 0 and the const block stays as it was.
    EXPECT_EQ(reader.write(block, 3), 0u);
}

TEST(MemoryReader, SeekByOrigin)
{
    const uint8_t block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    VNQCMemoryReader reader(block, sizeof block);
    struct Step {
        int64_t offset;
        int origin;
        int64_t position;
    };
    // The steps run on one reader, so each starts where the last one ended: 7, then 7 - 3 = 4,
    // then 4 + 2 = 6. Origin 2 leaves the position at 4 whatever its offset, and 10, one past the
    // last byte, is still a valid place to stand.
    const Step steps[] = {{7, 0, 7}, {-3, 1, 4}, {100, 2, 4}, {2, 1, 6}, {10, 0, 10}, {0, 0, 0}};
    for (const Step& s : steps) {
        // The return value is the offset passed in, not the new position: the second step returns
        // -3 while the position is 4.
        EXPECT_EQ(reader.seek(s.offset, s.origin), s.offset);
        EXPECT_EQ(reader.position(), s.position);
    }
    // These are the nearest offsets outside the accepted range of 0 to 10.
    for (int64_t outside : {-1, 11}) {
        try {
            reader.seek(outside, 0);
            FAIL() << outside;
        } catch (ktCError* e) {
            EXPECT_EQ(e->code(), ktCFileError::Seek);
            delete e;
        }
        EXPECT_EQ(reader.position(), 0);
    }
}

TEST(MemoryReader, RecordReadersWorkOnABlockAsOnAFile)
{
    // A pool switched off is one byte; a cut pool in memory is refused.
    const uint8_t off[1] = {0};
    VNQCMemoryReader reader(off, sizeof off);
    VNQCRandomPool pool;
    pool.refill();
    pool.read(reader);
    EXPECT_FALSE(pool.inUse());

    // The first byte is 1, which marks a pool in use, so the read goes on to ask for far more than
    // the 99 bytes left.
    std::vector<uint8_t> cut(100, 1);
    VNQCMemoryReader cutReader(cut.data(), cut.size());
    try {
        pool.read(cutReader);
        FAIL() << "a cut pool was read";
    } catch (ktCError* e) {
        EXPECT_EQ(e->code(), ktCFileError::Read);
        delete e;
    }
}
