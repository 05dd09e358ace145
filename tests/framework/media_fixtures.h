// Wave files the media tests write for themselves (into a TempDir of
// tests/support/tempdir.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The image of a PCM wave file: a tone of the given length.
std::vector<uint8_t> waveImage(int channels, int samplesPerSecond, int bitsPerSample, int milliseconds);
