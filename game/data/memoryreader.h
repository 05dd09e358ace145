// A read stream over a memory block with the file interface, so that the
// readers of records work on sections already in memory.
#pragma once

#include "framework/file.h"

#include <cstddef>
#include <cstdint>

class VNQCMemoryReader : public ktCFile {
public:
    // The block is borrowed; size bounds every read so a lying record count
    // cannot read past the block.
    VNQCMemoryReader(const void* block, size_t size);

    // Copies up to n bytes; fewer at the end of the block (like a file).
    uint32_t read(void* buffer, uint32_t n) override;
    // Writes nothing.
    uint32_t write(const void* buffer, uint32_t n) override;
    // Origin 0 sets the position, 1 moves it; any other origin leaves it.
    // A position outside the block throws the seek error.
    int64_t seek(int64_t offset, int origin) override;

    int64_t position() const { return position_; }
    size_t size() const { return size_; }

private:
    const uint8_t* block_;
    size_t size_;
    int64_t position_ = 0;
};
