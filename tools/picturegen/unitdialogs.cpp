/*
 * Paints the backgrounds of the unit dialogs from one small palette. drawChangePanels fills a
 * canvas supplied by the caller with the pack panels and row strips, while writeUnitDialogPictures
 * builds two pictures of its own and saves them as 24-bit bitmaps. Pens here have scale 1, so the
 * numbers are pixels.
 */
#include "unitdialogs.h"

#include "canvas.h"
#include "colours.h"
#include "draw.h"

namespace {

constexpr Rgb kBack{26, 32, 28};
constexpr Rgb kBackLight{44, 54, 44};
constexpr Rgb kTrough{12, 16, 14};
constexpr Rgb kRule{70, 84, 66};
constexpr Rgb kChosen{58, 78, 46};
constexpr Rgb kGold{214, 176, 84};
constexpr Rgb kStrip{36, 82, 40};

// One-pixel edges inside the rectangle. Passing the darker colour as light makes the area look
// sunken, as the troughs do.
void bevel(const Pen& p, int x, int y, int w, int h, Rgb light, Rgb dark) {
    p.fillRect(x, y, w, 1, light);
    p.fillRect(x, y, 1, h, light);
    p.fillRect(x, y + h - 1, w, 1, dark);
    p.fillRect(x + w - 1, y, 1, h, dark);
}

void groundOf(Canvas& c, Rgb tone) {
    // Halving both coordinates makes a checker of 2 x 2 pixel squares.
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.set(x, y, (x / 2 + y / 2) % 2 ? tone : shade(tone, 92));
}

// One pack panel: a title band, the weapon rows on the left and the figure
// rows on the right.
void packPanel(Canvas& c, int x, int y, bool chosen) {
    const Pen p(c, 0, 0, 1);
    const Rgb face = chosen ? kChosen : kBackLight;
    p.fillRect(x, y, 264, 152, face);
    bevel(p, x, y, 264, 152, shade(face, 170), shade(face, 40));
    if (chosen) p.frameRect(x + 2, y + 2, 260, 148, kGold);
    p.fillRect(x + 6, y + 4, 252, 18, shade(face, 60));
    p.fillRect(x + 6, y + 42, 152, 102, kTrough);
    // Each rule is the last line of a 20-pixel row: the trough starts at 42, so the first falls on
    // 61.
    for (int k = 0; k < 5; ++k) p.fillRect(x + 8, y + 61 + 20 * k, 148, 1, kRule);
    for (int k = 0; k < 5; ++k) {
        p.fillRect(x + 166, y + 20 + 24 * k, 92, 20, kTrough);
        bevel(p, x + 166, y + 20 + 24 * k, 92, 20, shade(face, 40), shade(face, 150));
    }
}

}  // namespace

// Needs a canvas of at least 1056 x 404: four panels of 264 across, the plain row above the chosen
// one, then five 20-pixel strips from 304.
void drawChangePanels(Canvas& c) {
    for (int pack = 0; pack < 4; ++pack) {
        packPanel(c, 264 * pack, 0, false);
        packPanel(c, 264 * pack, 152, true);
    }
    const Pen p(c, 0, 0, 1);
    for (int w = 0; w < 5; ++w) {
        p.fillRect(0, 304 + 20 * w, 616, 20, kStrip);
        p.fillRect(0, 304 + 20 * w, 616, 1, shade(kStrip, 150));
        p.fillRect(0, 323 + 20 * w, 616, 1, shade(kStrip, 50));
    }
}

void writeUnitDialogPictures(const std::string& bitmapFolder) {
    {
        Canvas bg(632, 464);
        groundOf(bg, kBack);
        const Pen p(bg, 0, 0, 1);
        bevel(p, 0, 0, 632, 464, shade(kBack, 200), shade(kBack, 40));
        // Behind the pack panels and the buttons.
        for (int k = 0; k < 4; ++k) {
            // Panels of 264 x 152 with 8-pixel gaps, so k = 3 lands at (280, 168). The trough
            // reaches 2 pixels beyond on each side.
            const int x = 8 + 272 * (k % 2), y = 8 + 160 * (k / 2);
            p.fillRect(x - 2, y - 2, 268, 156, kTrough);
        }
        p.fillRect(546, 8, 80, 310, shade(kBack, 70));
        // The weapon table: its heading band and the rows.
        p.fillRect(8, 335, 616, 22, shade(kBackLight, 80));
        p.fillRect(8, 357, 616, 100, kTrough);
        // Starts at 1 because the heading band already bounds the first row.
        for (int w = 1; w < 5; ++w) p.fillRect(8, 357 + 20 * w, 616, 1, kRule);
        bevel(p, 8, 335, 616, 122, shade(kBack, 40), shade(kBack, 200));
        writeBmp(bitmapFolder + "/change_bg.bmp", bg, BmpDepth::True24);
    }
    {
        Canvas merge(438, 127);
        groundOf(merge, kBack);
        const Pen p(merge, 0, 0, 1);
        bevel(p, 0, 0, 438, 127, shade(kBack, 200), shade(kBack, 40));
        p.fillRect(6, 6, 36, 36, kTrough);
        // Mirrors the left square: 396 + 36 leaves the same 6 pixels to the edge of 438.
        p.fillRect(396, 6, 36, 36, kTrough);
        p.fillRect(70, 6, 322, 35, shade(kBack, 80));
        p.fillRect(8, 72, 160, 16, kTrough);
        p.fillRect(270, 72, 160, 16, kTrough);
        p.fillRect(8, 92, 422, 1, kRule);
        writeBmp(bitmapFolder + "/merge.bmp", merge, BmpDepth::True24);
    }
}
