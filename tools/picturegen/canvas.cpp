/*
 * Fills and copies pixel grids and turns a finished one into BMP bytes on disk. writeBmp has
 * encode build the complete file in memory, through put16 and put32, before it opens anything, so
 * a picture with too many colours fails before a file is created. Both paste methods go through
 * set, which drops pixels outside the canvas, so a source may hang over any edge.
 */
#include "canvas.h"

#include <cstdio>
#include <map>
#include <stdexcept>

Canvas::Canvas(int width, int height, Rgb fill)
    : w_(width), h_(height), px_(std::size_t(width) * height, fill) {}

void Canvas::pasteKeyed(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i)
            if (src.at(i, j) != kKey) set(x + i, y + j, src.at(i, j));
}

void Canvas::paste(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i) set(x + i, y + j, src.at(i, j));
}

namespace {

// Low byte first, as BMP stores its numbers; bits above the lower 16 are dropped.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

std::uint32_t colourKey(Rgb c) { return (std::uint32_t(c.r) << 16) | (c.g << 8) | c.b; }

std::vector<std::uint8_t> encode(const Canvas& c, BmpDepth depth) {
    const int bits = depth == BmpDepth::Palette8 ? 8 : 24;
    // Rows are padded to whole 4-byte words: 162 pixels at 24 bits take 486 bytes, so the stride
    // is 488.
    const std::uint32_t stride = ((std::uint32_t(c.width()) * bits + 31) / 32) * 4;

    std::vector<Rgb> table;
    std::map<std::uint32_t, std::uint8_t> index;
    if (depth == BmpDepth::Palette8) {
        auto add = [&](Rgb col) {
            // Known colours return before the size check, so exactly 256 colours pass and the
            // index still fits a byte. The key takes one entry even when no pixel uses it.
            if (index.count(colourKey(col))) return;
            if (table.size() == 256) throw std::runtime_error("more than 256 colours in an 8-bit picture");
            index[colourKey(col)] = std::uint8_t(table.size());
            table.push_back(col);
        };
        add(kKey);
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) add(c.at(x, y));
    }

    const std::uint32_t tableBytes = std::uint32_t(table.size()) * 4;
    // The table is empty at 24 bits, so the pixels then start at byte 54.
    const std::uint32_t offset = 14 + 40 + tableBytes;
    const std::uint32_t imageBytes = stride * std::uint32_t(c.height());

    std::vector<std::uint8_t> b;
    b.reserve(offset + imageBytes);
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + imageBytes);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, std::uint32_t(c.width()));
    put32(b, std::uint32_t(c.height()));
    put16(b, 1);
    put16(b, std::uint32_t(bits));
    put32(b, 0);  // BI_RGB
    put32(b, imageBytes);
    put32(b, 2835);  // 72 dpi
    put32(b, 2835);
    put32(b, std::uint32_t(table.size()));
    put32(b, 0);
    for (Rgb t : table) {
        b.push_back(t.b);
        b.push_back(t.g);
        b.push_back(t.r);
        b.push_back(0);
    }
    // The positive height in the header means that the bottom row comes first.
    for (int y = c.height() - 1; y >= 0; --y) {
        std::size_t start = b.size();
        for (int x = 0; x < c.width(); ++x) {
            Rgb p = c.at(x, y);
            if (depth == BmpDepth::Palette8) {
                b.push_back(index[colourKey(p)]);
            } else {
                b.push_back(p.b);
                b.push_back(p.g);
                b.push_back(p.r);
            }
        }
        while (b.size() - start < stride) b.push_back(0);
    }
    return b;
}

}  // namespace

void writeBmp(const std::string& path, const Canvas& c, BmpDepth depth) {
    const std::vector<std::uint8_t> bytes = encode(c, depth);
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + temp);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closes even after a short write. Buffered bytes may only go out here, so a failed close
    // counts as a failed write.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}
