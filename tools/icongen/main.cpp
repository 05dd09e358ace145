// Draws the game program's icon and its drag-scrolling cursor and writes
// them as .ico and .cur files for the resource compiler. Runs on the build
// machine: icongen <icon file> <cursor file>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

using Painter = Rgba (*)(double x, double y);  // x, y in 0..1 of the image

// Pointy hexagon of radius r around (cx, cy) (the map's hexes stand this way).
bool insideHex(double x, double y, double cx, double cy, double r)
{
    double dx = std::fabs(x - cx);
    double dy = std::fabs(y - cy);
    const double half = std::sqrt(3.0) / 2.0;
    if (dx > r * half) return false;
    return dy <= r - dx / std::sqrt(3.0);
}

// Five-pointed star of outer radius r.
bool insideStar(double x, double y, double cx, double cy, double r)
{
    const double pi = 3.14159265358979;
    double angle = std::atan2(x - cx, cy - y);  // 0 points up
    double distance = std::hypot(x - cx, y - cy);
    double sector = std::fmod(angle + 2 * pi, 2 * pi / 5) / (2 * pi / 5);  // 0..1 within one point
    double t = std::fabs(sector - 0.5) * 2;                                 // 1 at a tip, 0 between tips
    double edge = r * (0.38 + 0.62 * t * t);
    return distance <= edge;
}

// A green hex field with a gold star, on a transparent ground.
Rgba iconPixel(double x, double y)
{
    if (insideStar(x, y, 0.5, 0.52, 0.30)) return {240, 200, 40, 255};
    if (insideHex(x, y, 0.5, 0.5, 0.40)) return {40, 120, 60, 255};
    if (insideHex(x, y, 0.5, 0.5, 0.48)) return {20, 40, 90, 255};
    return {0, 0, 0, 0};
}

// Four arrows from the middle: the map is dragged in any direction.
Rgba cursorPixel(double x, double y)
{
    double dx = std::fabs(x - 0.5);
    double dy = std::fabs(y - 0.5);
    double along = std::fmax(dx, dy);
    double across = std::fmin(dx, dy);
    bool arrow = (along < 0.34 && across < 0.05) || (along >= 0.30 && along < 0.46 && across < 0.46 - along);
    bool rim = (along < 0.37 && across < 0.08) || (along >= 0.27 && along < 0.49 && across < 0.50 - along);
    if (arrow) return {0, 0, 0, 255};
    if (rim) return {255, 255, 255, 255};
    return {0, 0, 0, 0};
}

void put16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, unsigned v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// One 32-bit image with its AND mask, as stored inside an icon file.
std::vector<uint8_t> image(int size, Painter paint)
{
    std::vector<uint8_t> out;
    put32(out, 40);
    put32(out, size);
    put32(out, size * 2);  // colour rows and mask rows
    put16(out, 1);
    put16(out, 32);
    for (int i = 0; i < 6; ++i) put32(out, 0);
    std::vector<Rgba> pixels;
    for (int row = size - 1; row >= 0; --row) {  // bottom-up
        for (int col = 0; col < size; ++col) {
            Rgba p = paint((col + 0.5) / size, (row + 0.5) / size);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
            out.push_back(p.a);
            pixels.push_back(p);
        }
    }
    int maskRow = ((size + 31) / 32) * 4;
    for (int row = 0; row < size; ++row) {
        std::vector<uint8_t> bits(maskRow, 0);
        for (int col = 0; col < size; ++col) {
            if (pixels[row * size + col].a == 0) bits[col / 8] |= 0x80 >> (col % 8);
        }
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

// type 1: icon, 2: cursor (the entry then holds the hot spot).
bool writeFile(const char* path, int type, const std::vector<int>& sizes, Painter paint, int hotX, int hotY)
{
    std::vector<std::vector<uint8_t>> images;
    for (int size : sizes) images.push_back(image(size, paint));
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, type);
    put16(out, static_cast<unsigned>(sizes.size()));
    unsigned offset = 6 + 16 * static_cast<unsigned>(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        out.push_back(static_cast<uint8_t>(sizes[i]));
        out.push_back(static_cast<uint8_t>(sizes[i]));
        out.push_back(0);
        out.push_back(0);
        put16(out, type == 1 ? 1 : hotX * sizes[i] / 32);
        put16(out, type == 1 ? 32 : hotY * sizes[i] / 32);
        put32(out, static_cast<unsigned>(images[i].size()));
        put32(out, offset);
        offset += static_cast<unsigned>(images[i].size());
    }
    for (const auto& bytes : images) out.insert(out.end(), bytes.begin(), bytes.end());
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: icongen <icon file> <cursor file>\n");
        return 2;
    }
    if (!writeFile(argv[1], 1, {32, 16}, iconPixel, 0, 0)) {
        std::perror(argv[1]);
        return 1;
    }
    if (!writeFile(argv[2], 2, {32}, cursorPixel, 16, 16)) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
