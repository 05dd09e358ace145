// Files the media tests write for themselves: wave files and BMP pictures
// (into a TempDir of tests/support/tempdir.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The image of a PCM wave file: a tone of the given length.
std::vector<uint8_t> waveImage(int channels, int samplesPerSecond, int bitsPerSample, int milliseconds);

// Writes a 24-bit bottom-up BMP file; pixels are COLORREFs, row by row from
// the top.
void writeBmp(const std::string& path, int width, int height, const std::vector<COLORREF>& pixels);
