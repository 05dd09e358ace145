// A bitmap holder that recolours a palette picture while it is loaded, so
// that country-coloured pictures are kept once on disk in neutral colours.
#pragma once

#include "framework/bitmap.h"

#include <cstdint>

// Turns the colour's hue by angle degrees (hue-saturation-value on a scale
// of 1,536); greys, black and white are left as they are.
void rotateHue(int angle, int& red, int& green, int& blue);
// level 0 makes a coloured entry a grey of 80 % of its brightest channel;
// greys are left as they are.
void adjustBrightness(int level, int& red, int& green, int& blue);

class VNQCTintBitmap : public ktCBitmap {
public:
    enum Mode { RotateHue = 3, Brightness = 4 };

    // p1 the hue angle (mode 3), p2 the brightness level (mode 4), p3
    // carried with the overlay colour entry but used by neither mode.
    // Another mode leaves the colours unchanged.
    VNQCTintBitmap(int p1, int p2, int p3, int mode) : p1(p1), p2(p2), p3(p3), mode(mode) {}

    void recolour(BITMAPINFO* dib) override { recolourPalette(dib); }
    // Every colour-table entry but the transparent magenta goes through the
    // mode's colour function; a picture without a table is left alone.
    void recolourPalette(BITMAPINFO* dib) const;

    std::int32_t p1;
    std::int32_t p2;
    std::int32_t p3;
    std::int32_t mode;
};
