#include "game/mapview/tintbitmap.h"

#include <algorithm>

namespace {

constexpr int kHueScale = 1536;  // six sectors of 256

int hueOf(int red, int green, int blue, int max, int delta)
{
    if (red == max) return (green - blue) * 255 / delta + (blue > green ? kHueScale : 0);
    if (green == max) return (blue - red) * 255 / delta + 512;
    return (red - green) * 255 / delta + 1024;
}

// The fully saturated, fully bright colour of hue h.
void pureColour(double h, double& r, double& g, double& b)
{
    switch (static_cast<int>(h * (1.0 / 256))) {
    case 0: r = 255; g = h; b = 0; break;
    case 1: r = std::min(512 - h, 255.0); g = 255; b = 0; break;
    case 2: r = 0; g = 255; b = std::min(h - 512, 255.0); break;
    case 3: r = 0; g = std::min(1024 - h, 255.0); b = 255; break;
    case 4: r = std::min(h - 1024, 255.0); g = 0; b = 255; break;
    default: r = 255; g = 0; b = std::min(1536 - h, 255.0); break;
    }
}

// Saturation and value put back; the evaluation order is kept exactly,
// since the truncation may lower a channel by one.
int withSaturationAndValue(double c, int saturation, int max)
{
    const double f = 1.0 / 255;
    return static_cast<int>(((((255 - c) * (255 - saturation)) * f + c) * max) * f);
}

int coreEntries(const BITMAPCOREHEADER& header)
{
    const int bits = header.bcBitCount;
    return bits == 1 || bits == 4 || bits == 8 ? 1 << bits : 0;
}

bool isTransparent(int red, int green, int blue)
{
    return red == 255 && green == 0 && blue == 255;
}

}  // namespace

void rotateHue(int angle, int& red, int& green, int& blue)
{
    const int max = std::max({red, green, blue});
    const int min = std::min({red, green, blue});
    const int delta = max - min;
    if (delta == 0) return;
    const int saturation = delta * 255 / max;
    int hue = hueOf(red, green, blue, max, delta) + angle * kHueScale / 360;
    // Angles beyond 0-360 (a hand-edited colour file) wrap instead of
    // leaving the six sectors.
    hue %= kHueScale;
    if (hue < 0) hue += kHueScale;

    double r, g, b;
    pureColour(hue, r, g, b);
    red = withSaturationAndValue(r, saturation, max);
    green = withSaturationAndValue(g, saturation, max);
    blue = withSaturationAndValue(b, saturation, max);
}

void adjustBrightness(int level, int& red, int& green, int& blue)
{
    const int max = std::max({red, green, blue});
    const int min = std::min({red, green, blue});
    if (max == min) return;
    const int m = max * 80 / 100;
    const int k = 255 - level;
    auto scaled = [&](int c) { return (c + (255 - c) * k / 255) * m / 255; };
    red = scaled(red);
    green = scaled(green);
    blue = scaled(blue);
}

void VNQCTintBitmap::recolourPalette(BITMAPINFO* dib) const
{
    if (mode != RotateHue && mode != Brightness) return;
    const BITMAPINFOHEADER& header = dib->bmiHeader;
    // Entries are blue, green, red and (except behind a core header) a
    // reserved byte; the table starts at the header's own size.
    const bool core = header.biSize == sizeof(BITMAPCOREHEADER);
    const int entrySize = core ? 3 : 4;
    uint8_t* entry = reinterpret_cast<uint8_t*>(dib) + header.biSize;
    const int entries = core ? coreEntries(reinterpret_cast<const BITMAPCOREHEADER&>(header))
                             : dibPaletteEntries(header);
    for (int i = 0; i < entries; ++i, entry += entrySize) {
        int blue = entry[0], green = entry[1], red = entry[2];
        if (isTransparent(red, green, blue)) continue;
        if (mode == RotateHue) rotateHue(p1, red, green, blue);
        else adjustBrightness(p2, red, green, blue);
        entry[0] = static_cast<uint8_t>(blue);
        entry[1] = static_cast<uint8_t>(green);
        entry[2] = static_cast<uint8_t>(red);
    }
}
