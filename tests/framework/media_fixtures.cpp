#include "tests/framework/media_fixtures.h"

#include <mmsystem.h>

#include <cmath>

namespace {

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

void putTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> waveImage(int channels, int samplesPerSecond, int bitsPerSample, int milliseconds)
{
    const int blockAlign = channels * bitsPerSample / 8;
    const int frames = samplesPerSecond * milliseconds / 1000;
    std::vector<uint8_t> samples;
    for (int i = 0; i < frames; ++i) {
        double value = std::sin(i * 2 * 3.14159265 * 440 / samplesPerSecond);
        for (int c = 0; c < channels; ++c) {
            if (bitsPerSample == 8) {
                samples.push_back(static_cast<uint8_t>(128 + 100 * value));
            } else {
                put16(samples, static_cast<uint16_t>(static_cast<int16_t>(12000 * value)));
            }
        }
    }
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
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

void writeBmp(const std::string& path, int width, int height, const std::vector<COLORREF>& pixels)
{
    const int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + stride * height);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    put32(out, BI_RGB);
    put32(out, stride * height);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = pixels[y * width + x];
            out.push_back(GetBValue(c));
            out.push_back(GetGValue(c));
            out.push_back(GetRValue(c));
        }
        for (int pad = width * 3; pad < stride; ++pad) out.push_back(0);
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD done = 0;
    WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &done, nullptr);
    CloseHandle(file);
}
