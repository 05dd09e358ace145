/*
 * Turns a colour's hue by whole degrees and keeps its brightness and saturation, up to rounding,
 * on a hue circle of 1536 steps, 256 to each sixth.
 */
#include "colours.h"

#include <algorithm>

Rgb rotateHue(int angle, Rgb c) {
    const int r = c.r, g = c.g, b = c.b;
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b}), delta = mx - mn;
    // Greys have no hue, and leaving here keeps black from dividing by zero.
    if (delta == 0) return c;
    const int sat = delta * 255 / mx;
    int h;
    if (r == mx) h = (g - b) * 255 / delta + (b > g ? 1536 : 0);
    else if (g == mx) h = (b - r) * 255 / delta + 512;
    else h = (r - g) * 255 / delta + 1024;
    // A blue at 1024 turned by 200 degrees (853 steps) reaches 1877 and wraps to 341, a
    // yellow-green.
    int shifted = h + angle * 1536 / 360;
    if (shifted >= 1536) shifted -= 1536;
    const double hp = shifted;
    double pr, pg, pb;
    switch (int(hp * (1.0 / 256))) {
    case 0: pr = 255, pg = hp, pb = 0; break;
    case 1: pr = std::min(512 - hp, 255.0), pg = 255, pb = 0; break;
    case 2: pr = 0, pg = 255, pb = std::min(hp - 512, 255.0); break;
    case 3: pr = 0, pg = std::min(1024 - hp, 255.0), pb = 255; break;
    case 4: pr = std::min(hp - 1024, 255.0), pg = 0, pb = 255; break;
    default: pr = 255, pg = 0, pb = std::min(1536 - hp, 255.0); break;
    }
    const double f = 1.0 / 255;
    // A channel of 255 comes back as about mx, one of 0 as about mn.
    auto back = [&](double ch) { return std::uint8_t(int(((((255 - ch) * (255 - sat)) * f + ch) * mx) * f)); };
    return {back(pr), back(pg), back(pb)};
}
