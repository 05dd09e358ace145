// Reading and patching little-endian words of a file image, for the tests
// that damage good files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline uint32_t u32At(const std::vector<uint8_t>& image, size_t at)
{
    uint32_t v;
    std::memcpy(&v, image.data() + at, 4);
    return v;
}

inline void putU32(std::vector<uint8_t>& image, size_t at, uint32_t v)
{
    std::memcpy(image.data() + at, &v, 4);
}
