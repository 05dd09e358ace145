/*
 * Serves reads from a borrowed block through one position that read and seek share. It stays
 * between 0 and the size, and a null block counts as size 0.
 */
#include "game/data/memoryreader.h"

#include "framework/error.h"

#include <algorithm>
#include <cstring>

VNQCMemoryReader::VNQCMemoryReader(const void* block, size_t size)
    : block_(static_cast<const uint8_t*>(block)), size_(block ? size : 0)
{
}

uint32_t VNQCMemoryReader::read(void* buffer, uint32_t n)
{
    const int64_t left = static_cast<int64_t>(size_) - position_;
    // With 10 bytes left and n of 16 the count is 10; at the end it is 0 and the copy is skipped.
    const uint32_t count = static_cast<uint32_t>(std::clamp<int64_t>(left, 0, n));
    if (count) std::memcpy(buffer, block_ + position_, count);
    position_ += count;
    return count;
}

uint32_t VNQCMemoryReader::write(const void*, uint32_t)
{
    return 0;
}

int64_t VNQCMemoryReader::seek(int64_t offset, int origin)
{
    int64_t target = position_;
    if (origin == FromStart) target = offset;
    if (origin == FromCurrent) target = position_ + offset;
    if (target < 0 || target > static_cast<int64_t>(size_)) throw new ktCFileError(ktCFileError::Seek);
    position_ = target;
    return offset;
}
