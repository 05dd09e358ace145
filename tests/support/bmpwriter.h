// Builds BMP file images for tests: any bit count, info or core header,
// with or without the file header, bottom-up or top-down.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// Builds the bytes of a BMP picture from a description. makeBmp calls pixel once for each
// position, packs the results into padded rows, then writes the headers, the colour table and the
// rows in that order through the two put helpers, low byte first. Offsets and sizes in the headers
// come from the same palette and rows.
struct BmpSpec {
    int bits = 8;
    int width = 4;
    int height = 4;           // negative: stored top-down
    std::vector<COLORREF> palette;
    // Picture co-ordinates (row 0 at the top): a colour-table index below
    // 16 bits per pixel, else a COLORREF.
    std::function<uint32_t(int x, int y)> pixel = [](int, int) { return 0u; };
    bool core = false;        // 12-byte header with 3-byte colour entries
    bool fileHeader = true;
};

inline void bmpPut16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void bmpPut32(std::vector<uint8_t>& out, uint32_t v)
{
    bmpPut16(out, v & 0xFFFF);
    bmpPut16(out, v >> 16);
}

inline std::vector<uint8_t> makeBmp(const BmpSpec& s)
{
    const int rows = s.height < 0 ? -s.height : s.height;
    // Rows are padded to whole 32-bit units: 5 pixels of 4 bits are 20 bits and take 4 bytes, 3
    // pixels of 24 bits take 12.
    const int stride = ((s.bits * s.width + 31) / 32) * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * rows, 0);
    for (int y = 0; y < rows; ++y) {
        // With 4 rows stored bottom-up, picture row 0 lands in stored row 3; a negative height
        // keeps the picture's order.
        uint8_t* row = pixels.data() + static_cast<size_t>(s.height < 0 ? y : rows - 1 - y) * stride;
        for (int x = 0; x < s.width; ++x) {
            uint32_t v = s.pixel(x, y);
            if (s.bits < 8) {
                int bit = x * s.bits;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 1 gives bit 4 and
                // shift 0, the low half of byte 0. A value wider than bits would spill into its
                // neighbour.
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - s.bits - bit % 8));
            } else if (s.bits == 8) {
                row[x] = static_cast<uint8_t>(v);
            } else if (s.bits == 16) {
                // Five bits a channel with red on top: pure green, 255, becomes 31 << 5 = 0x3E0.
                uint16_t p = static_cast<uint16_t>((GetRValue(v) >> 3) << 10 | (GetGValue(v) >> 3) << 5 | GetBValue(v) >> 3);
                std::memcpy(row + 2 * x, &p, 2);
            } else {
                uint8_t* p = row + x * (s.bits / 8);
                p[0] = GetBValue(v);
                p[1] = GetGValue(v);
                p[2] = GetRValue(v);
            }
        }
    }
    const int headerSize = s.core ? 12 : 40;
    const int entrySize = s.core ? 3 : 4;
    // Two colours under an info header give 14 + 40 + 8 = 62, under a core header 14 + 12 + 6 =
    // 32.
    const uint32_t bitsOffset = (s.fileHeader ? 14 : 0) + headerSize + entrySize * static_cast<uint32_t>(s.palette.size());
    std::vector<uint8_t> out;
    if (s.fileHeader) {
        out.push_back('B');
        out.push_back('M');
        bmpPut32(out, bitsOffset + static_cast<uint32_t>(pixels.size()));
        bmpPut32(out, 0);
        bmpPut32(out, bitsOffset);
    }
    bmpPut32(out, headerSize);
    if (s.core) {
        bmpPut16(out, s.width);
        bmpPut16(out, s.height);
        bmpPut16(out, 1);
        bmpPut16(out, s.bits);
    } else {
        bmpPut32(out, s.width);
        bmpPut32(out, static_cast<uint32_t>(s.height));
        bmpPut16(out, 1);
        bmpPut16(out, s.bits);
        bmpPut32(out, 0);  // BI_RGB
        bmpPut32(out, static_cast<uint32_t>(pixels.size()));
        bmpPut32(out, 2835);
        bmpPut32(out, 2835);
        bmpPut32(out, static_cast<uint32_t>(s.palette.size()));
        bmpPut32(out, 0);
    }
    for (COLORREF c : s.palette) {
        out.push_back(GetBValue(c));
        out.push_back(GetGValue(c));
        out.push_back(GetRValue(c));
        if (!s.core) out.push_back(0);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}
