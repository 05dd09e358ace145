#include "setupdialogs.h"

#include "canvas.h"
#include "colours.h"
#include "draw.h"

namespace {

constexpr int kWidth = 248, kHeight = 480;
constexpr int kRowsTop = 36, kRowHeight = 20, kRows = 20;

void bevel(const Pen& p, int x, int y, int w, int h, Rgb light, Rgb dark) {
    p.fillRect(x, y, w, 1, light);
    p.fillRect(x, y, 1, h, light);
    p.fillRect(x, y + h - 1, w, 1, dark);
    p.fillRect(x + w - 1, y, 1, h, dark);
}

// tone: the window's ground; accent: the heading band's edge.
void slotList(Canvas& c, Rgb tone, Rgb accent) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.set(x, y, (x / 2 + y / 2) % 2 ? tone : shade(tone, 90));
    const Pen p(c, 0, 0, 1);
    bevel(p, 0, 0, kWidth, kHeight, shade(tone, 200), shade(tone, 40));
    // The title and the column headings are written over this band.
    p.fillRect(4, 4, kWidth - 8, 28, shade(tone, 60));
    p.fillRect(4, 31, kWidth - 8, 1, accent);
    // Rows: alternating calm bands, the column gaps marked faintly.
    const Rgb trough = shade(tone, 45);
    for (int r = 0; r < kRows; ++r) {
        const Rgb band = r % 2 ? trough : shade(trough, 120);
        p.fillRect(8, kRowsTop + kRowHeight * r, 232, kRowHeight, band);
    }
    for (int x : {8 + 84, 8 + 160}) p.fillRect(x, kRowsTop, 1, kRowHeight * kRows, shade(trough, 160));
    bevel(p, 7, kRowsTop - 1, 234, kRowHeight * kRows + 2, shade(tone, 40), shade(tone, 180));
    // The foot behind the two buttons.
    p.fillRect(4, 442, kWidth - 8, 34, shade(tone, 70));
    p.fillRect(4, 442, kWidth - 8, 1, accent);
}

}  // namespace

void drawSlotRowHighlight(Canvas& strip) {
    const Pen p(strip, 0, 0, 1);
    const Rgb face{70, 96, 140};
    p.fillRect(0, 320, 232, 20, face);
    bevel(p, 0, 320, 232, 20, shade(face, 170), shade(face, 50));
    p.frameRect(1, 321, 230, 18, Rgb{214, 176, 84});
    // The roster's selected row (308 x 18 at (0, 428)).
    p.fillRect(0, 428, 308, 18, face);
    p.frameRect(0, 428, 308, 18, Rgb{214, 176, 84});
    // The production-type list's selected row (464 x 20 at (0, 280)) and
    // the editor's selected member (318 x 18 at (0, 144)) and candidate
    // (362 x 18 at (0, 162)) rows.
    p.fillRect(0, 280, 464, 20, face);
    p.frameRect(0, 280, 464, 20, Rgb{214, 176, 84});
    p.fillRect(0, 144, 318, 18, face);
    p.frameRect(0, 144, 318, 18, Rgb{214, 176, 84});
    p.fillRect(0, 162, 362, 18, face);
    p.frameRect(0, 162, 362, 18, Rgb{214, 176, 84});
    // The roster's country buttons (20 x 16 at (500 + 20c, 340 / 356 / 372)):
    // each country's colour in place of a glyph, dimmed on the disabled face.
    for (int c = 0; c < 8; ++c)
        for (int face = 0; face < 3; ++face) {
            const Rgb col = rotateHue(kCountryHue[c], colour::ownerLight);
            const int x = 500 + 20 * c, y = 340 + 16 * face;
            p.fillRect(x + 4, y + 3, 12, 10, face == 2 ? shade(col, 45) : col);
            p.frameRect(x + 4, y + 3, 12, 10, shade(col, 50));
        }
}

namespace {

// The roster's confirmation layout (472 x 572): the filters above, the
// summary strip at (68, 57)-(460, 103), the list at (12, 200) 308 + scroll
// bar wide and 360 high, the buttons on the right.
void rosterPicture(Canvas& c) {
    const Rgb tone{30, 38, 34};
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.set(x, y, (x / 2 + y / 2) % 2 ? tone : shade(tone, 90));
    const Pen p(c, 0, 0, 1);
    bevel(p, 0, 0, c.width(), c.height(), shade(tone, 200), shade(tone, 40));
    const Rgb trough = shade(tone, 45);
    const Rgb accent{170, 160, 100};
    p.fillRect(4, 4, c.width() - 8, 32, shade(tone, 65));
    // The summary strip: two rows of figures.
    p.fillRect(68, 57, 392, 46, trough);
    p.fillRect(68, 80, 392, 1, shade(trough, 170));
    bevel(p, 67, 56, 394, 48, shade(tone, 40), shade(tone, 180));
    // Behind the layer toggles and the sort heads.
    p.fillRect(56, 122, 272, 32, shade(tone, 70));
    p.fillRect(8, 176, 320, 24, shade(tone, 70));
    // The list's rows.
    for (int r = 0; r < 20; ++r) p.fillRect(12, 200 + 18 * r, 308, 18, r % 2 ? trough : shade(trough, 115));
    bevel(p, 11, 199, 328, 362, shade(tone, 40), shade(tone, 180));
    p.fillRect(356, 440, 112, 124, shade(tone, 70));
    p.fillRect(4, 36, c.width() - 8, 1, accent);
}

// The roster's registration layout (744 x 544), drawn at y top of the
// sheet: the country buttons and filters at the top left, the summary
// strip at (344, 37)-(736, 83), the returning list at (12, 136) and the
// roster at (372, 136), the buttons along the foot.
void registrationPicture(Canvas& c, int top, Rgb tone) {
    const Pen p(c, 0, top, 1);
    for (int y = 0; y < 544; ++y)
        for (int x = 0; x < 744; ++x) c.set(x, top + y, (x / 2 + y / 2) % 2 ? tone : shade(tone, 90));
    bevel(p, 0, 0, 744, 544, shade(tone, 200), shade(tone, 40));
    const Rgb trough = shade(tone, 45);
    p.fillRect(104, 4, 172, 24, shade(tone, 65));
    p.fillRect(344, 37, 392, 46, trough);
    p.fillRect(344, 60, 392, 1, shade(trough, 170));
    bevel(p, 343, 36, 394, 48, shade(tone, 40), shade(tone, 180));
    p.fillRect(4, 56, 272, 32, shade(tone, 70));
    for (int list : {12, 372}) {
        p.fillRect(list - 4, 112, 328, 24, shade(tone, 70));
        for (int r = 0; r < 20; ++r) p.fillRect(list, 136 + 18 * r, 308, 18, r % 2 ? trough : shade(trough, 115));
        bevel(p, list - 1, 135, 328, 362, shade(tone, 40), shade(tone, 180));
    }
    p.fillRect(4, 500, 736, 40, shade(tone, 70));
}

// The environment settings (456 x 632): a face of 448 x 624 with group
// frames behind the controls, and a checkered shadow along the right and
// bottom edges that the window's shape lets through every other pixel.
void environmentPicture(Canvas& c) {
    const Rgb tone{34, 40, 52};
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.set(x, y, Rgb{0, 0, 0});
    for (int y = 0; y < 624; ++y)
        for (int x = 0; x < 448; ++x) c.set(x, y, (x / 2 + y / 2) % 2 ? tone : shade(tone, 90));
    const Pen p(c, 0, 0, 1);
    bevel(p, 0, 0, 448, 624, shade(tone, 200), shade(tone, 40));
    const Rgb frame = shade(tone, 60);
    const Rgb accent{120, 140, 180};
    p.fillRect(4, 4, 440, 20, shade(tone, 70));
    p.fillRect(4, 23, 440, 1, accent);
    // Left: display, notices, battles; right: sound, handling, saving, panels.
    const struct {
        int x, y, w, h;
    } groups[] = {{8, 28, 204, 216}, {8, 254, 204, 114}, {8, 376, 204, 176},
                  {216, 10, 224, 184}, {216, 202, 224, 104}, {216, 316, 224, 62},
                  {216, 376, 224, 162}, {216, 540, 224, 40}};
    for (const auto& g : groups) {
        p.fillRect(g.x, g.y, g.w, g.h, frame);
        bevel(p, g.x, g.y, g.w, g.h, shade(tone, 40), shade(tone, 170));
    }
    // The foot behind the three buttons.
    p.fillRect(8, 586, 432, 34, shade(tone, 70));
    p.fillRect(8, 586, 432, 1, accent);
    const Rgb shadow{16, 16, 20};
    for (int y = 16; y < 624; ++y)
        for (int x = 448; x < 456; ++x) c.set(x, y, shadow);
    for (int y = 624; y < 632; ++y)
        for (int x = 8; x < 456; ++x) c.set(x, y, shadow);
}

// The production-type list (500 x 480): a heading band, the column heads'
// band, a hundred-row list well at (8, 36) 484 x 400 whose top strip every
// unselected row copies, and a foot for the buttons.
void productListPicture(Canvas& c) {
    const Rgb tone{36, 34, 46};
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.set(x, y, (x / 2 + y / 2) % 2 ? tone : shade(tone, 90));
    const Pen p(c, 0, 0, 1);
    bevel(p, 0, 0, 500, 480, shade(tone, 200), shade(tone, 40));
    const Rgb accent{170, 150, 190};
    p.fillRect(4, 4, 492, 28, shade(tone, 60));
    p.fillRect(4, 31, 492, 1, accent);
    const Rgb trough = shade(tone, 45);
    p.fillRect(8, 36, 484, 400, trough);
    // The strip of one row: faint column gaps over the trough.
    for (int x : {8 + 120, 8 + 400}) p.fillRect(x, 36, 1, 400, shade(trough, 160));
    p.fillRect(8, 55, 468, 1, shade(trough, 130));
    bevel(p, 7, 35, 486, 402, shade(tone, 40), shade(tone, 180));
    p.fillRect(4, 442, 492, 34, shade(tone, 70));
    p.fillRect(4, 442, 492, 1, accent);
}

// The production-type editor (784 x 544): the name and filters at the top
// left, the statistics area at (388, 38)-(772, 74), the two lists' heads at
// y 120 and their wells at (8, 140) and (438, 140), the buttons at the foot.
void productEditPicture(Canvas& c) {
    const Rgb tone{30, 38, 44};
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.set(x, y, (x / 2 + y / 2) % 2 ? tone : shade(tone, 90));
    const Pen p(c, 0, 0, 1);
    bevel(p, 0, 0, 784, 544, shade(tone, 200), shade(tone, 40));
    const Rgb trough = shade(tone, 45);
    const Rgb accent{120, 170, 170};
    p.fillRect(4, 4, 380, 92, shade(tone, 65));
    p.fillRect(112, 15, 112, 18, Rgb{255, 255, 255});
    // Statistics: a heading row, then counts (y 38) and costs (y 62).
    p.fillRect(388, 8, 388, 20, shade(tone, 65));
    p.fillRect(388, 38, 384, 36, trough);
    p.fillRect(388, 56, 384, 1, shade(trough, 170));
    for (int k = 1; k < 7; ++k) p.fillRect(440 + 56 * k - 56 + 52, 38, 1, 36, shade(trough, 150));
    bevel(p, 387, 37, 386, 38, shade(tone, 40), shade(tone, 180));
    for (int y = 140; y < 500; ++y) {
        for (int x = 8; x < 400; ++x) c.set(x, y, (y - 140) / 18 % 2 ? trough : shade(trough, 115));
        for (int x = 438; x < 776; ++x) c.set(x, y, (y - 140) / 18 % 2 ? trough : shade(trough, 115));
    }
    bevel(p, 7, 139, 394, 362, shade(tone, 40), shade(tone, 180));
    bevel(p, 437, 139, 340, 362, shade(tone, 40), shade(tone, 180));
    p.fillRect(4, 502, 776, 38, shade(tone, 70));
    p.fillRect(4, 502, 776, 1, accent);
}

// The overlay colour dialog's area sample ("ecmcc.bmp", 96 x 48, two
// cells on the key colour): a ringed, hatched disc in the owner blue, so
// that the dialog's hue rotation lands on the chosen colour.
void areaSamplePicture(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    const Rgb base{70, 70, 200}, rim{40, 40, 150};
    for (int cell = 0; cell < 2; ++cell) {
        const int x0 = 48 * cell;
        p.fillCircle(x0 + 24, 24, 21, rim);
        p.fillCircle(x0 + 24, 24, 18, base);
        for (int y = 6; y < 42; ++y)
            for (int x = x0 + 6; x < x0 + 42; ++x)
                if ((x + y) % 6 == 0 && c.at(x, y).r == base.r) c.set(x, y, rim);
    }
}

}  // namespace

void writeSetupDialogPictures(const std::string& bitmapFolder) {
    {
        // The upper half for other games, the lower one while a campaign's
        // country goes on from map to map.
        Canvas c(744, 1088);
        registrationPicture(c, 0, Rgb{30, 38, 34});
        registrationPicture(c, 544, Rgb{40, 34, 28});
        writeBmp(bitmapFolder + "/regist_bg.bmp", c, BmpDepth::True24);
    }
    {
        Canvas c(472, 572);
        rosterPicture(c);
        writeBmp(bitmapFolder + "/regist_bg2.bmp", c, BmpDepth::True24);
    }
    {
        Canvas c(96, 48);
        areaSamplePicture(c);
        writeBmp(bitmapFolder + "/ecmcc.bmp", c, BmpDepth::Palette8);
    }
    {
        Canvas c(456, 632);
        environmentPicture(c);
        writeBmp(bitmapFolder + "/env.bmp", c, BmpDepth::True24);
    }
    {
        Canvas c(500, 480);
        productListPicture(c);
        writeBmp(bitmapFolder + "/slot_type.bmp", c, BmpDepth::True24);
    }
    {
        Canvas c(784, 544);
        productEditPicture(c);
        writeBmp(bitmapFolder + "/edit_bg.bmp", c, BmpDepth::True24);
    }
    {
        Canvas c(kWidth, kHeight);
        slotList(c, Rgb{30, 36, 48}, Rgb{120, 140, 180});
        writeBmp(bitmapFolder + "/slot_rule.bmp", c, BmpDepth::True24);
    }
    {
        Canvas c(kWidth, kHeight);
        slotList(c, Rgb{34, 40, 30}, Rgb{170, 160, 100});
        writeBmp(bitmapFolder + "/slot_think.bmp", c, BmpDepth::True24);
    }
}
