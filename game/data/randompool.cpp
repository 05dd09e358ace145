/*
 * Serves random numbers from a block of stored bytes, four at a time, and saves and restores that
 * block with its cursor. While the pool is on, a draw depends only on the bytes and the cursor, so
 * restoring both repeats the sequence. While it is off, draws go to the run-time generator and a
 * saved pool is a single flag byte.
 */
#include "game/data/randompool.h"

#include "framework/app.h"
#include "framework/error.h"
#include "framework/file.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// All 24 orders of four bytes. From row 12 on they are not in ascending order, so a generated
// sorted list would not match.
const uint8_t VNQCRandomPool::kByteOrder[kRows][4] = {
    {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1},
    {1, 0, 2, 3}, {1, 0, 3, 2}, {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 0, 2}, {1, 3, 2, 0},
    {2, 1, 0, 3}, {2, 1, 3, 0}, {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 3, 1, 0}, {2, 3, 0, 1},
    {3, 1, 2, 0}, {3, 1, 0, 2}, {3, 2, 1, 0}, {3, 2, 0, 1}, {3, 0, 1, 2}, {3, 0, 2, 1},
};

namespace {

// C++ keeps the dividend's sign: -1 % 4096 is -1, which becomes 4095.
int32_t reduce(int32_t value, int32_t modulus)
{
    int32_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

void readExactly(ktCFile& file, void* buffer, uint32_t n)
{
    if (file.read(buffer, n) != n) throw new ktCFileError(ktCFileError::Read, file.name().c_str());
}

}  // namespace

VNQCRandomPool::VNQCRandomPool()
{
    clear();
}

void VNQCRandomPool::clear()
{
    std::memset(pool_, 0, sizeof pool_);
    inUse_ = 0;
    position_ = 0;
    row_ = 0;
    refillCopy_[0] = refillCopy_[1] = 0;
}

void VNQCRandomPool::refill()
{
    inUse_ = 1;
    for (uint8_t& b : pool_) b = static_cast<uint8_t>(std::rand() & 0xFF);
    position_ = 0;
    row_ = 0;
    refillCopy_[0] = refillCopy_[1] = 0;
}

uint32_t VNQCRandomPool::draw(uint32_t a, uint32_t b)
{
    if (inUse_ != 1) return static_cast<uint32_t>(randomInRange(static_cast<int>(a), static_cast<int>(b)));

    uint32_t span = b - a + 1;
    // A range covering all 32 bits wraps span to 0, and a division by 0 would follow.
    if (span == 0) span = 65535;
    const uint8_t* group = pool_ + 4 * position_;
    const uint8_t* order = kByteOrder[row_];
    // Bytes 1, 2, 3, 4 in row 0 make 16909060, so draw(1, 6) gives 1 + 4 = 5; row 1 swaps the last
    // two and gives 2.
    uint32_t v = (uint32_t(group[order[0]]) << 24) | (uint32_t(group[order[1]]) << 16) |
                 (uint32_t(group[order[2]]) << 8) | uint32_t(group[order[3]]);
    // The row changes only after all 4096 groups, so the cursor returns to its start after 98,304
    // draws.
    if (++position_ == kGroups) {
        position_ = 0;
        if (++row_ == kRows) row_ = 0;
    }
    return a + v % span;
}

void VNQCRandomPool::setCursor(int32_t position, int32_t row)
{
    position_ = reduce(position, kGroups);
    row_ = reduce(row, kRows);
}

void VNQCRandomPool::write(ktCFile& file) const
{
    file.write(&inUse_, 1);
    if (inUse_ != 1) return;
    file.write(pool_, sizeof pool_);
    const int32_t cursor[4] = {position_, row_, refillCopy_[0], refillCopy_[1]};
    file.write(cursor, sizeof cursor);
}

void VNQCRandomPool::read(ktCFile& file)
{
    uint8_t flag = 0;
    readExactly(file, &flag, 1);
    if (flag != 1) {
        clear();
        return;
    }
    // Read into a copy first: a short file leaves the pool as it was.
    auto incoming = std::make_unique<uint8_t[]>(kPoolBytes);
    int32_t cursor[4] = {};
    readExactly(file, incoming.get(), kPoolBytes);
    readExactly(file, cursor, sizeof cursor);
    // Both reads have succeeded by now, so the pool is replaced as a whole.
    std::memcpy(pool_, incoming.get(), kPoolBytes);
    inUse_ = 1;
    setCursor(cursor[0], cursor[1]);
    refillCopy_[0] = cursor[2];
    refillCopy_[1] = cursor[3];
}

void VNQCRandomPool::skip(ktCFile& file)
{
    uint8_t flag = 0;
    readExactly(file, &flag, 1);
    // Must match what write() puts after the flag: the bytes and four 32-bit cursor values.
    if (flag == 1) file.seek(kPoolBytes + 16, ktCFile::FromCurrent);
}
