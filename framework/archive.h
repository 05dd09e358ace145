// Reader of the packed archive "FLINK" in its two versions. Entries are
// stored plain or run-length coded in bytes or 16-bit values. Every offset
// and size of the directory is checked against the file: a truncated or
// lying archive throws ktCFileError (code Read) and nothing is over-read
// or over-written.
#pragma once

#include "framework/file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ktCArchive : public ktCFile {
public:
    enum Version { Version0 = 0, Version1 = 1, Unknown = 2 };
    // Stored modes of chunks and directory records; others are plain.
    enum Mode { ByteRuns = 0, WordRuns = 1 };

    explicit ktCArchive(const char* fileName);

    // Reads entry index and answers its decoded size; data points into the
    // archive's own block, valid until the next read. An unknown version
    // answers 0 and reads nothing.
    uint32_t readEntry(int index, const uint8_t*& data);

    int version() const { return version_; }

private:
    uint32_t readVersion0(int index);
    uint32_t readVersion1(int index);
    // Reads n bytes at offset, which must lie inside the archive.
    void readAt(int64_t offset, void* buffer, uint32_t n);
    uint32_t u32At(int64_t offset);
    [[noreturn]] void corrupt() const;

    std::vector<uint8_t> data_;
    int64_t size_ = 0;
    int version_ = Unknown;
};

// Appends the run-length decoding of n stored bytes (units of unitBytes, 1
// or 2, little-endian) to out. A value directly followed by the same value
// starts a run: the next unit is the count (0 counts as 1). Answers false,
// with out possibly grown, when a run lacks its count or out would pass
// limit bytes.
bool decodeRunLength(const uint8_t* stored, size_t n, int unitBytes, std::vector<uint8_t>& out, size_t limit);
