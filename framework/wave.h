// A PCM wave file read whole into memory, with its format and samples.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <vector>

class ktCWave {
public:
    // Reads and checks the file. A missing file throws the open error of
    // ktCFile; a file that is not a sound PCM wave (bad tags, a chunk that
    // runs past the end, no format or sample chunk, another encoding)
    // throws ktCFileError code Read with the file name as caption.
    explicit ktCWave(const char* fileName);

    const WAVEFORMATEX* format() const { return &format_; }
    // The size of the file's format chunk.
    uint32_t formatSize() const { return formatSize_; }
    const uint8_t* data() const { return image_.data() + dataOffset_; }
    uint32_t dataSize() const { return dataSize_; }

    // Largest file taken: a sound effect or a piece of speech, never more.
    static constexpr uint32_t kMaxFileSize = 64u << 20;

private:
    // Walks the RIFF chunks of image_; answers false when the image is not
    // a usable PCM wave.
    bool parse();
    bool takeFormat(uint32_t offset, uint32_t size);

    std::vector<uint8_t> image_;
    WAVEFORMATEX format_{};
    uint32_t formatSize_ = 0;
    uint32_t dataOffset_ = 0;
    uint32_t dataSize_ = 0;
};
