/*
 * Collects written bytes in one vector in call order; seeking moves nothing, so earlier bytes are
 * never overwritten.
 */
#include "game/data/memorywriter.h"

uint32_t VNQCMemoryWriter::read(void*, uint32_t)
{
    return 0;
}

uint32_t VNQCMemoryWriter::write(const void* buffer, uint32_t n)
{
    const auto* p = static_cast<const uint8_t*>(buffer);
    bytes_.insert(bytes_.end(), p, p + n);
    return n;
}

int64_t VNQCMemoryWriter::seek(int64_t, int)
{
    return static_cast<int64_t>(bytes_.size());
}
