/*
 * Opens a packed archive, tells its version by the header and unpacks one entry at a time into a
 * block the object keeps. Version 0 finds an entry between two neighbouring offsets and joins its
 * chunks; version 1 reads one directory record that gives mode, sizes and place. Both fetch bytes
 * through readAt, which checks the range, and both use decodeRunLength for packed data. Whatever
 * does not fit ends in corrupt, which throws.
 */
#include "framework/archive.h"

#include "framework/error.h"

#include <cstring>

namespace {

const char kVersion0[] = "FLINK2 ver.00";
const char kVersion1[] = "FLINK Ver1.00";
constexpr int64_t kHeaderSize = 16;
constexpr int64_t kDirectory1 = 20;
constexpr int64_t kRecordSize = 16;
// No entry of the programs comes near this; a lying size stops here.
constexpr size_t kMaxEntryBytes = 64 * 1024 * 1024;

uint32_t unitAt(const uint8_t* p, int unitBytes)
{
    return unitBytes == 2 ? static_cast<uint32_t>(p[0] | p[1] << 8) : p[0];
}

bool appendUnits(std::vector<uint8_t>& out, uint32_t value, uint32_t copies, int unitBytes, size_t limit)
{
    // Tested before the first byte is written, so a run is appended whole or not at all.
    if (out.size() + static_cast<size_t>(copies) * unitBytes > limit) return false;
    for (uint32_t i = 0; i < copies; ++i) {
        out.push_back(static_cast<uint8_t>(value));
        if (unitBytes == 2) out.push_back(static_cast<uint8_t>(value >> 8));
    }
    return true;
}

}  // namespace

// The count is the whole length of the run, the pair included: bytes 5 5 4 7 decode to 5 5 5 5 7.
bool decodeRunLength(const uint8_t* stored, size_t n, int unitBytes, std::vector<uint8_t>& out, size_t limit)
{
    // A last odd byte of 16-bit data makes no unit and is ignored.
    const size_t count = n / unitBytes;
    size_t i = 0;
    while (i < count) {
        uint32_t value = unitAt(stored + i * unitBytes, unitBytes);
        if (i + 1 < count && unitAt(stored + (i + 1) * unitBytes, unitBytes) == value) {
            if (i + 2 >= count) return false;
            uint32_t length = unitAt(stored + (i + 2) * unitBytes, unitBytes);
            if (!appendUnits(out, value, length ? length : 1, unitBytes, limit)) return false;
            // Skips the pair and its count. The next unit is judged afresh, so a long run can
            // continue as another one of the same value.
            i += 3;
        } else {
            if (!appendUnits(out, value, 1, unitBytes, limit)) return false;
            ++i;
        }
    }
    return true;
}

ktCArchive::ktCArchive(const char* fileName) : ktCFile(fileName, ReadOnly)
{
    size_ = size();
    // One zero byte more than is read, so strcmp finds an end even in a full or short header. With
    // no match the version stays Unknown and nothing is thrown here.
    char header[kHeaderSize + 1] = {};
    read(header, kHeaderSize);
    if (std::strcmp(header, kVersion0) == 0) version_ = Version0;
    else if (std::strcmp(header, kVersion1) == 0) version_ = Version1;
}

void ktCArchive::corrupt() const
{
    // Thrown as a pointer, so handlers must catch ktCFileError by pointer.
    throw new ktCFileError(ktCFileError::Read, name().c_str());
}

void ktCArchive::readAt(int64_t offset, void* buffer, uint32_t n)
{
    // The sum is made in 64 bits, so a large 32-bit offset cannot wrap past the test.
    if (offset < 0 || offset + n > size_) corrupt();
    seek(offset, FromStart);
    if (read(buffer, n) != n) corrupt();
}

uint32_t ktCArchive::u32At(int64_t offset)
{
    uint8_t b[4];
    readAt(offset, b, 4);
    // The top byte is widened to unsigned first; shifted as an int it could reach the sign bit.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

uint32_t ktCArchive::readEntry(int index, const uint8_t*& data)
{
    // Drops the previous entry, which ends the validity of the pointer handed out for it.
    data_.clear();
    data_.shrink_to_fit();
    data = nullptr;
    if (version_ == Unknown) return 0;
    if (index < 0) corrupt();
    uint32_t size = version_ == Version0 ? readVersion0(index) : readVersion1(index);
    data = data_.data();
    return size;
}

uint32_t ktCArchive::readVersion0(int index)
{
    // The offset table ends where the first entry begins; entry i runs
    // from offset i to offset i + 1.
    const int64_t tableEnd = u32At(kHeaderSize);
    const int64_t slot = kHeaderSize + 4 * static_cast<int64_t>(index);
    // An entry needs two offsets. With a table end of 28, index 1 has its slot at 20 and just fits
    // (20 + 8), while index 2 is refused.
    if (slot + 8 > tableEnd) corrupt();
    const int64_t start = u32At(slot);
    const int64_t end = u32At(slot + 4);
    // Equal offsets are allowed and give an empty entry of size 0.
    if (start < tableEnd || start > end || end > size_) corrupt();

    std::vector<uint8_t> stored;
    // Each chunk has a 16-bit stored length and a mode byte, then its data. Chunks are decoded
    // separately, so a run cannot cross into the next one.
    for (int64_t at = start; at < end;) {
        uint8_t chunk[3];
        if (at + 3 > end) corrupt();
        readAt(at, chunk, 3);
        const uint32_t n = chunk[0] | chunk[1] << 8;
        const int mode = chunk[2];
        if (at + 3 + n > end) corrupt();
        stored.resize(n);
        if (n) readAt(at + 3, stored.data(), n);
        if (mode == ByteRuns || mode == WordRuns) {
            // data_ grows over all chunks, so the limit holds for the entry, not for each chunk.
            if (!decodeRunLength(stored.data(), n, mode == WordRuns ? 2 : 1, data_, kMaxEntryBytes)) corrupt();
        } else {
            if (data_.size() + n > kMaxEntryBytes) corrupt();
            data_.insert(data_.end(), stored.begin(), stored.end());
        }
        at += 3 + n;
    }
    return static_cast<uint32_t>(data_.size());
}

uint32_t ktCArchive::readVersion1(int index)
{
    uint8_t record[kRecordSize];
    readAt(kDirectory1 + kRecordSize * index, record, sizeof record);
    auto field = [&record](int at) {
        return record[at] | record[at + 1] << 8 | record[at + 2] << 16 | static_cast<uint32_t>(record[at + 3]) << 24;
    };
    const int mode = record[0];
    const uint32_t decoded = field(4);
    const uint32_t storedSize = field(8);
    const int64_t offset = field(12);
    // Both sizes are checked before they are used to allocate memory.
    if (decoded > kMaxEntryBytes || offset + storedSize > size_) corrupt();

    std::vector<uint8_t> stored(storedSize);
    if (storedSize) readAt(offset, stored.data(), storedSize);
    if (mode == ByteRuns || mode == WordRuns) {
        // The record's decoded size bounds the output and must be met.
        data_.reserve(decoded);
        if (!decodeRunLength(stored.data(), storedSize, mode == WordRuns ? 2 : 1, data_, decoded) ||
            data_.size() != decoded) {
            corrupt();
        }
        return decoded;
    }
    // Plain data may be stored longer than its decoded size, and the tail is cut off; shorter data
    // is an error.
    if (decoded > storedSize) corrupt();
    stored.resize(decoded);
    data_ = std::move(stored);
    return decoded;
}
