/*
 * Loads a RIFF WAVE file into one byte vector and locates the PCM format and samples in it. The
 * constructor reads the bytes, parse walks the chunks, and takeFormat checks and copies the
 * format. The samples stay in image_, marked by an offset and a size, so a pointer from data()
 * lasts no longer than the object.
 */
#include "framework/wave.h"

#include <cstring>

#include "framework/error.h"
#include "framework/file.h"

namespace {

constexpr uint32_t kRiffHeaderSize = 12;
constexpr uint32_t kChunkHeaderSize = 8;
constexpr uint32_t kPcmFormatSize = 16;

// Copies the bytes because chunk offsets need not be aligned. The caller checks beforehand that
// four bytes are there.
uint32_t u32At(const std::vector<uint8_t>& image, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, image.data() + offset, 4);
    return value;
}

uint16_t u16At(const std::vector<uint8_t>& image, uint32_t offset)
{
    uint16_t value;
    std::memcpy(&value, image.data() + offset, 2);
    return value;
}

bool tagAt(const std::vector<uint8_t>& image, uint32_t offset, const char* tag)
{
    return std::memcmp(image.data() + offset, tag, 4) == 0;
}

}  // namespace

ktCWave::ktCWave(const char* fileName)
{
    ktCFile file(fileName, ktCFile::ReadOnly);
    int64_t size = file.size();
    // Checked before the casts and the resize; the limit also keeps the 32-bit offsets in parse
    // from wrapping.
    if (size < 0 || size > kMaxFileSize) throw new ktCFileError(ktCFileError::Read, fileName);
    image_.resize(static_cast<size_t>(size));
    uint32_t read = image_.empty() ? 0 : file.read(image_.data(), static_cast<uint32_t>(size));
    file.close();
    if (read != size || !parse()) throw new ktCFileError(ktCFileError::Read, fileName);
}

bool ktCWave::parse()
{
    const uint32_t fileSize = static_cast<uint32_t>(image_.size());
    if (fileSize < kRiffHeaderSize) return false;
    if (!tagAt(image_, 0, "RIFF") || !tagAt(image_, 8, "WAVE")) return false;
    // The RIFF size counts from the WAVE tag; more than the file holds means
    // a truncated file. Bytes after the RIFF chunk are not ours.
    const uint32_t riffSize = u32At(image_, 4);
    // The subtraction cannot wrap, since at least 12 bytes are present. A 44-byte file allows a
    // riffSize of up to 36, which puts end at 44.
    if (riffSize < 4 || riffSize > fileSize - 8) return false;
    const uint32_t end = 8 + riffSize;

    bool haveFormat = false;
    bool haveData = false;
    uint32_t offset = kRiffHeaderSize;
    while (offset < end) {
        if (end - offset < kChunkHeaderSize) return false;
        const uint32_t size = u32At(image_, offset + 4);
        const uint32_t body = offset + kChunkHeaderSize;
        // Compared with the room left, because body + size could wrap for a huge size.
        if (size > end - body) return false;
        if (!haveFormat && tagAt(image_, offset, "fmt ")) {
            if (!takeFormat(body, size)) return false;
            haveFormat = true;
        } else if (!haveData && tagAt(image_, offset, "data")) {
            dataOffset_ = body;
            dataSize_ = size;
            haveData = true;
        }
        // Chunks of odd size are followed by one pad byte; a missing pad at
        // the very end is tolerated.
        const uint32_t padded = size + (size & 1);
        // With 10 bytes left, a chunk of size 5 moves on by 6; with 5 left, the walk ends here.
        if (padded >= end - body) break;
        offset = body + padded;
    }
    if (!haveFormat || !haveData) return false;
    // takeFormat guarantees a block size of at least 1, so the division is defined. At 4 bytes a
    // block, 10 data bytes are refused; an empty data chunk passes.
    return dataSize_ % format_.nBlockAlign == 0;
}

bool ktCWave::takeFormat(uint32_t offset, uint32_t size)
{
    if (size < kPcmFormatSize) return false;
    WAVEFORMATEX format{};
    format.wFormatTag = u16At(image_, offset);
    format.nChannels = u16At(image_, offset + 2);
    format.nSamplesPerSec = u32At(image_, offset + 4);
    format.nAvgBytesPerSec = u32At(image_, offset + 8);
    format.nBlockAlign = u16At(image_, offset + 12);
    format.wBitsPerSample = u16At(image_, offset + 14);
    format.cbSize = 0;
    if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (format.nChannels < 1 || format.nChannels > 8) return false;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16 && format.wBitsPerSample != 24 &&
        format.wBitsPerSample != 32)
        return false;
    if (format.nSamplesPerSec < 1000 || format.nSamplesPerSec > 192000) return false;
    // 16-bit stereo needs 2 * 16 / 8 = 4 bytes a block, and at 44100 blocks a second the next
    // check wants 176400.
    if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return false;
    if (format.nAvgBytesPerSec != format.nSamplesPerSec * format.nBlockAlign) return false;
    format_ = format;
    formatSize_ = size;
    return true;
}
