// Wave file images for tests (written into a TempDir of tempdir.h).
#pragma once

#include <cstdint>
#include <vector>

// The image of a PCM wave file: a 440 Hz tone of the given length.
std::vector<uint8_t> waveImage(int channels, int samplesPerSecond, int bitsPerSample, int milliseconds);
