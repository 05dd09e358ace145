// A plain RGB picture in memory and the BMP writer that stores it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// The transparent colour of every keyed picture of the game.
constexpr Rgb kKey{255, 0, 255};

class Canvas {
public:
    Canvas(int width, int height, Rgb fill = kKey);

    int width() const { return w_; }
    int height() const { return h_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    Rgb at(int x, int y) const { return px_[std::size_t(y) * w_ + x]; }
    void set(int x, int y, Rgb c) {
        if (contains(x, y)) px_[std::size_t(y) * w_ + x] = c;
    }
    // Copies every pixel of src that is not the key colour to (x, y).
    void pasteKeyed(const Canvas& src, int x, int y);
    // Copies src whole (key pixels included) to (x, y).
    void paste(const Canvas& src, int x, int y);

private:
    int w_, h_;
    std::vector<Rgb> px_;
};

enum class BmpDepth { Palette8, True24 };

// Writes the picture as an uncompressed bottom-up BMP through a temporary file
// and a rename. An 8-bit picture gets a colour table of exactly the colours it
// uses, the key colour always first, the rest in order of first use, so the
// bytes depend on the drawing alone. Throws std::runtime_error on failure or
// when an 8-bit picture uses more than 256 colours.
void writeBmp(const std::string& path, const Canvas& c, BmpDepth depth);
