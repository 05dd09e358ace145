/*
 * Keeps the bits in a zeroed byte block and range-checks every index, so an empty or failed array
 * ignores writes and reads as clear.
 */
#include "framework/bitarray.h"

#include <cstring>
#include <new>

void ktCBitArray::resize(int n)
{
    bits_.reset();
    count_ = 0;
    valid_ = false;
    if (n > 0) {
        // Rounds up to whole bytes: 9 bits take (9 + 7) / 8 = 2.
        bits_.reset(new (std::nothrow) uint8_t[(static_cast<size_t>(n) + 7) / 8]);
        if (!bits_) return;
        count_ = n;
    }
    valid_ = true;
    clear();
}

void ktCBitArray::clear()
{
    if (bits_) std::memset(bits_.get(), 0, byteCount());
}

void ktCBitArray::set(int i)
{
    if (inRange(i)) bits_[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
}

void ktCBitArray::reset(int i)
{
    if (inRange(i)) bits_[i / 8] &= static_cast<uint8_t>(~(1u << (i % 8)));
}

bool ktCBitArray::test(int i) const
{
    return inRange(i) && (bits_[i / 8] >> (i % 8) & 1) != 0;
}
