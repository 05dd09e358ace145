// Each mask is a list of rectangles, 16 bytes each (left, top, right,
// bottom as little-endian 32-bit numbers, right and bottom exclusive), whose
// union is the panel with rounded corners. Rows with the same span share one
// rectangle, so a mask holds a few dozen of them.
#include "panelmasks.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kHeight = 300;
constexpr int kCornerRadius = 18;

void put(std::vector<char>& out, std::int32_t v) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * b) & 0xFF));
}

// Columns left out at each end of row y.
int inset(int y) {
    const int fromEdge = y < kCornerRadius ? kCornerRadius - y : y >= kHeight - kCornerRadius ? y - (kHeight - kCornerRadius - 1) : 0;
    if (fromEdge == 0) return 0;
    const double dy = fromEdge - 0.5;
    return kCornerRadius - static_cast<int>(std::sqrt(double(kCornerRadius) * kCornerRadius - dy * dy));
}

void writeMask(const std::string& path, int width) {
    std::vector<char> bytes;
    int top = 0;
    for (int y = 1; y <= kHeight; ++y) {
        if (y < kHeight && inset(y) == inset(top)) continue;
        const int cut = inset(top);
        put(bytes, cut);
        put(bytes, top);
        put(bytes, width - cut);
        put(bytes, y);
        top = y;
    }
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void writePanelMasks(const std::string& battleFolder) {
    writeMask(battleFolder + "/bg_mask1.dat", 500);
    writeMask(battleFolder + "/bg_mask2.dat", 960);
}
