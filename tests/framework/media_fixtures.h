// Files the media tests write for themselves: wave files, BMP pictures and a
// private temporary folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const char* name) const { return folder_ + "\\" + name; }

private:
    std::string folder_;
};

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The image of a PCM wave file: a tone of the given length.
std::vector<uint8_t> waveImage(int channels, int samplesPerSecond, int bitsPerSample, int milliseconds);

// Writes a 24-bit bottom-up BMP file; pixels are COLORREFs, row by row from
// the top.
void writeBmp(const std::string& path, int width, int height, const std::vector<COLORREF>& pixels);
