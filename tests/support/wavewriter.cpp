// Wave file images for tests: a 440 Hz tone in PCM.
#include "tests/support/wavewriter.h"

#include <windows.h>
#include <mmsystem.h>

#include <cmath>

namespace {

// Low byte first, as RIFF stores its numbers; bits above the sixteenth are dropped, so 0x12345 is
// appended as 45 23.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// The tag needs four characters; its terminator is not written.
void putTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> waveImage(int channels, int samplesPerSecond, int bitsPerSample, int milliseconds)
{
    const int blockAlign = channels * bitsPerSample / 8;
    // A part frame is cut off: 50 ms at 11025 Hz gives 551 frames, not 551.25.
    const int frames = samplesPerSecond * milliseconds / 1000;
    std::vector<uint8_t> samples;
    for (int i = 0; i < frames; ++i) {
        double value = std::sin(i * 2 * 3.14159265 * 440 / samplesPerSecond);
        for (int c = 0; c < channels; ++c) {
            if (bitsPerSample == 8) {
                // 8-bit PCM is unsigned with silence at 128, so the tone stays within 28 to 228.
                samples.push_back(static_cast<uint8_t>(128 + 100 * value));
            } else {
                // 16-bit PCM is signed: the value goes through int16_t because converting a
                // negative double straight to unsigned is undefined.
                put16(samples, static_cast<uint16_t>(static_cast<int16_t>(12000 * value)));
            }
        }
    }
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    // Counts everything after this field, 36 bytes plus the samples.
    put32(out, static_cast<uint32_t>(4 + 8 + 16 + 8 + samples.size()));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, WAVE_FORMAT_PCM);
    put16(out, channels);
    put32(out, samplesPerSecond);
    put32(out, samplesPerSecond * blockAlign);
    put16(out, blockAlign);
    put16(out, bitsPerSample);
    putTag(out, "data");
    put32(out, static_cast<uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

