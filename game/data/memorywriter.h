// A write stream into a growing memory block with the file interface, so
// that the writers of records build a whole file in memory before a single
// write puts it on disk.
#pragma once

#include "framework/file.h"

#include <cstdint>
#include <vector>

class VNQCMemoryWriter : public ktCFile {
public:
    // Nothing to read: answers 0.
    uint32_t read(void* buffer, uint32_t n) override;
    // Appends at the end whatever the position.
    uint32_t write(const void* buffer, uint32_t n) override;
    // Answers the size: the writer only appends.
    int64_t seek(int64_t offset, int origin) override;

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }
    void reserve(size_t n) { bytes_.reserve(n); }

private:
    std::vector<uint8_t> bytes_;
};
