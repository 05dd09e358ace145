// The wave reader: chunks found wherever they lie, every size checked, and
// anything but sound PCM refused with the file error.
#include "framework/wave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "framework/error.h"
#include "tests/framework/media_fixtures.h"
#include "tests/support/errors.h"
#include "tests/support/tempdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// memcpy writes at any offset, aligned or not, in the machine's own byte order, which on Windows
// is the little-endian order that RIFF uses. The four bytes at `at` must already exist, since
// nothing here grows the buffer.
void put32(Bytes& out, size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); }
void put16(Bytes& out, size_t at, uint16_t v) { std::memcpy(out.data() + at, &v, 2); }

// The size field holds the body length without the pad byte. A 7-byte body gives size 7 but takes
// 8 + 7 + 1 = 16 bytes, so the next chunk starts at an even offset.
Bytes chunk(const char* id, const Bytes& body)
{
    Bytes out(id, id + 4);
    out.resize(8);
    put32(out, 4, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
    return out;
}

Bytes riff(const std::vector<Bytes>& chunks)
{
    Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    // The RIFF size leaves out its own eight header bytes and covers all the chunks, so it is set
    // after they are in.
    put32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}

Bytes pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits)
{
    Bytes out(16);
    // The block align and the byte rate are derived, so the header agrees with itself: mono 16-bit
    // at 8000 gives 2 and 16000.
    uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    put16(out, 0, WAVE_FORMAT_PCM);
    put16(out, 2, channels);
    put32(out, 4, rate);
    put32(out, 8, rate * align);
    put16(out, 12, align);
    put16(out, 14, bits);
    return out;
}

// A good mono 16-bit file: "fmt " at 12, "data" at 36 with 400 bytes.
Bytes goodWave() { return waveImage(1, 8000, 16, 25); }

}  // namespace

TEST(Wave, ReadsFormatAndSamples)
{
    TempDir dir;
    Bytes image = goodWave();
    std::string file = dir.write("good.wav", image);
    ktCWave wave(file.c_str());
    EXPECT_EQ(wave.format()->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wave.format()->nChannels, 1);
    EXPECT_EQ(wave.format()->nSamplesPerSec, 8000u);
    EXPECT_EQ(wave.format()->wBitsPerSample, 16);
    // The 16-byte format chunk ends before cbSize, so this zero comes from the reader and not from
    // the file.
    EXPECT_EQ(wave.format()->cbSize, 0);
    EXPECT_EQ(wave.formatSize(), 16u);
    ASSERT_EQ(wave.dataSize(), 400u);
    EXPECT_EQ(std::memcmp(wave.data(), image.data() + 44, 400), 0);
}

TEST(Wave, FindsFormatAfterOtherChunksAndSkipsPadBytes)
{
    TempDir dir;
    Bytes samples = {1, 2, 3, 4, 5, 6};
    // The two odd bodies put pad bytes in the way: "LIST" at 12 ends at 27, so "fmt " starts at
    // 28, and "fact" at 52 ends at 63, so "data" starts at 64. A reader that forgot the pad would
    // look for an id one byte early.
    Bytes image = riff({chunk("LIST", Bytes(7, 'x')), chunk("fmt ", pcmFormat(2, 11025, 8)),
                        chunk("fact", Bytes(3, 9)), chunk("data", samples)});
    ktCWave wave(dir.write("late.wav", image).c_str());
    EXPECT_EQ(wave.format()->nChannels, 2);
    EXPECT_EQ(wave.format()->nSamplesPerSec, 11025u);
    ASSERT_EQ(wave.dataSize(), 6u);
    EXPECT_EQ(std::memcmp(wave.data(), samples.data(), 6), 0);
}

TEST(Wave, TakesExtendedFormatChunkAndIgnoresBytesAfterTheRiffChunk)
{
    TempDir dir;
    Bytes format = pcmFormat(1, 22050, 8);
    format.push_back(0);
    format.push_back(0);  // cbSize
    Bytes image = riff({chunk("fmt ", format), chunk("data", Bytes(10, 128))});
    // Added after riff() has set the size, so these five bytes lie outside the RIFF chunk. They
    // are too few for a chunk header, and a reader that walked to the end of the file would
    // stumble over them.
    image.insert(image.end(), {'j', 'u', 'n', 'k', 'j'});
    ktCWave wave(dir.write("ext.wav", image).c_str());
    EXPECT_EQ(wave.formatSize(), 18u);
    EXPECT_EQ(wave.dataSize(), 10u);
}

TEST(Wave, MissingFileGivesTheOpenError)
{
    TempDir dir;
    std::string file = dir.file("none.wav");
    CaughtError error = errorOf<ktCFileError>([&] { ktCWave wave(file.c_str()); });
    EXPECT_EQ(error.code, ktCFileError::Open);
    EXPECT_EQ(error.caption, file);
}

struct BadWave {
    const char* name;
    std::function<Bytes()> make;
};

class WaveCorpus : public ::testing::TestWithParam<BadWave> {};

TEST_P(WaveCorpus, IsRefusedWithTheReadError)
{
    TempDir dir;
    std::string file = dir.write("bad.wav", GetParam().make());
    CaughtError error = errorOf<ktCFileError>([&] { ktCWave wave(file.c_str()); });
    EXPECT_EQ(error.code, ktCFileError::Read) << "-1: accepted";
    EXPECT_EQ(error.caption, file);
}

namespace {

Bytes edited(const std::function<void(Bytes&)>& edit)
{
    Bytes image = goodWave();
    edit(image);
    return image;
}

// A good file whose first format field at 20 + offset is changed.
Bytes withFormatField16(size_t offset, uint16_t value)
{
    // 20 is the RIFF header (12) plus the chunk header (8). Offset 0 is the format tag, 2 the
    // channels, 12 the block align and 14 the bits per sample.
    return edited([&](Bytes& b) { put16(b, 20 + offset, value); });
}

// Nearly all entries break one thing in a file that is otherwise good, so a refusal points at one
// check. The huge format size shows why sums need care: 20 + 0xfffffff8 wraps to 12 in 32 bits and
// would seem to fit. The zero sample rate also clears the byte rate, so the two still agree and
// the rate itself has to be refused.
const BadWave kBadWaves[] = {
    {"empty", [] { return Bytes(); }},
    {"shorter_than_riff_header", [] { Bytes b = goodWave(); b.resize(11); return b; }},
    {"not_riff", [] { return edited([](Bytes& b) { b[3] = 'X'; }); }},
    {"not_wave", [] { return edited([](Bytes& b) { std::memcpy(b.data() + 8, "AVI ", 4); }); }},
    {"truncated_samples", [] { Bytes b = goodWave(); b.resize(b.size() - 100); return b; }},
    {"riff_size_below_form_tag", [] { return edited([](Bytes& b) { put32(b, 4, 3); }); }},
    {"riff_size_huge", [] { return edited([](Bytes& b) { put32(b, 4, 0xfffffff0u); }); }},
    {"no_format_chunk", [] { return edited([](Bytes& b) { std::memcpy(b.data() + 12, "junk", 4); }); }},
    {"format_chunk_too_small",
     [] { Bytes format = pcmFormat(1, 8000, 8); format.resize(14);
          // Fourteen bytes end just before the bits per sample, the last field of a PCM format.
          return riff({chunk("fmt ", format), chunk("data", Bytes(8, 1))}); }},
    {"format_size_runs_past_end", [] { return edited([](Bytes& b) { put32(b, 16, 0xfffffff8u); }); }},
    {"float_samples", [] { return withFormatField16(0, 3); }},
    {"extensible_format", [] { return withFormatField16(0, 0xfffe); }},
    {"compressed_adpcm", [] { return withFormatField16(0, 2); }},
    {"no_channels", [] { return withFormatField16(2, 0); }},
    {"wrong_block_align", [] { return withFormatField16(12, 3); }},
    {"odd_bit_count", [] { return withFormatField16(14, 12); }},
    {"wrong_byte_rate", [] { return edited([](Bytes& b) { put32(b, 28, 1234); }); }},
    {"zero_sample_rate", [] { return edited([](Bytes& b) { put32(b, 24, 0); put32(b, 28, 0); }); }},
    {"data_size_lies", [] { return edited([](Bytes& b) { put32(b, 40, 401 + 1000); }); }},
    {"data_size_half_a_sample", [] { return riff({chunk("fmt ", pcmFormat(1, 8000, 16)), chunk("data", Bytes(7, 1))}); }},
    {"no_data_chunk", [] { return edited([](Bytes& b) { std::memcpy(b.data() + 36, "dat_", 4); }); }},
    {"chunk_header_cut", [] { Bytes b = riff({chunk("fmt ", pcmFormat(1, 8000, 8)), chunk("data", Bytes(4, 1))});
                              // The RIFF size is set again so that it covers the lone id. Left as
                              // it was, the four bytes would be ignored like junk after the RIFF
                              // chunk.
                              b.insert(b.end(), {'L', 'I', 'S', 'T'}); put32(b, 4, static_cast<uint32_t>(b.size() - 8));
                              return b; }},
};

}  // namespace

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Malformed, WaveCorpus, ::testing::ValuesIn(kBadWaves),
                         [](const ::testing::TestParamInfo<BadWave>& info) { return std::string(info.param.name); });
