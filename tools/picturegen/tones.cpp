/*
 * Recolours pixels one by one for night or fog. applyTone rewrites the canvas in place, so a
 * second pass darkens it again.
 */
#include "tones.h"

#include <algorithm>

Rgb toned(Rgb c, Tone t) {
    if (c == kKey) return c;
    auto ch = [](int v) { return std::uint8_t(std::clamp(v, 0, 254)); };
    if (t == Tone::Night) {
        if (c.r == c.g && c.g == c.b) return {ch(c.r * 56 / 100), ch(c.g * 56 / 100), ch(c.b * 56 / 100)};
        // Equal red and green both take the 50 percent, otherwise the pair would drift apart.
        const int r = c.r * 50 / 100, g = c.r == c.g ? r : c.g * 56 / 100;
        int b = c.b * 70 / 100 + 10;
        // a yellowish grey must not turn into the owner blue
        if (c.r == c.g && c.b <= c.r) b = std::min(b, r);
        return {ch(r), ch(g), ch(b)};
    }
    // Fog: halfway to the colour's own brightness, then darker.
    const int lum = (c.r * 30 + c.g * 59 + c.b * 11) / 100;
    // Mixes 55 parts colour with 45 parts brightness, then darkens: a grey of 200 becomes 148 + 6
    // = 154.
    auto f = [&](int v) { return ch((v * 55 + lum * 45) / 100 * 74 / 100 + 6); };
    if (c.r == c.g) {
        const std::uint8_t rg = f(c.r);
        return {rg, rg, f(c.b)};
    }
    return {f(c.r), f(c.g), f(c.b)};
}

void applyTone(Canvas& c, Tone t, int x, int y, int w, int h) {
    for (int j = y; j < y + h && j < c.height(); ++j)
        for (int i = x; i < x + w && i < c.width(); ++i) c.set(i, j, toned(c.at(i, j), t));
}

void applyTone(Canvas& c, Tone t) { applyTone(c, t, 0, 0, c.width(), c.height()); }
