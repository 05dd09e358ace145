// The picture files the model view makes textures of: BMP through the
// platform's own reader, PNG through libpng and JPEG through libjpeg; the
// form is told by the file's first bytes, not by its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PictureImage {
    int width = 0, height = 0;
    // 0xAARRGGBB per pixel, top row first.
    std::vector<std::uint32_t> pixels;
};

// The largest side a texture may have.
inline constexpr int kMaxPictureSide = 2048;

// False with the reason (for the user) when the file is missing, is of no
// form read here, is damaged or is larger than kMaxPictureSide a side;
// picture is then left empty.
bool readPictureFile(const std::string& path, PictureImage& picture, std::string& reason);
// The same for bytes already read (name only for the reasons).
bool decodePicture(const std::vector<std::uint8_t>& bytes, PictureImage& picture, std::string& reason);
