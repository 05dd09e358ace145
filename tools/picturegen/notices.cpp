// The pictures of the notices the game shows during play: the capture
// notice's canvas and sprites ("occu_bg.bmp"), its facility pictures
// ("occupation.bmp"), the game-end pictures ("end_s01.bmp" .. "end_s05.bmp")
// and the event notice's background ("event_s.bmp"). The notices write
// their texts over them, so the text areas are kept calm and dark.
#include "notices.h"

#include "canvas.h"
#include "colours.h"
#include "draw.h"

#include <cmath>
#include <string>

namespace {

constexpr Rgb kPanel{30, 40, 58};
constexpr Rgb kPanelLight{58, 74, 100};
constexpr Rgb kPanelDark{16, 22, 34};
constexpr Rgb kTrough{10, 14, 22};
constexpr Rgb kGold{214, 176, 84};

void bevel(const Pen& p, int x, int y, int w, int h, Rgb light, Rgb dark) {
    p.fillRect(x, y, w, 1, light);
    p.fillRect(x, y, 1, h, light);
    p.fillRect(x, y + h - 1, w, 1, dark);
    p.fillRect(x + w - 1, y, 1, h, dark);
}

// A panel with a soft vertical gradient in bands (few colours) and a frame.
void panel(Canvas& c, int x, int y, int w, int h, Rgb top, Rgb bottom) {
    const Pen p(c, 0, 0, 1);
    const int bands = 8;
    for (int b = 0; b < bands; ++b) {
        const int y0 = y + h * b / bands, y1 = y + h * (b + 1) / bands;
        p.fillRect(x, y0, w, y1 - y0, mix(top, bottom, 100 * b / (bands - 1)));
    }
    bevel(p, x, y, w, h, shade(top, 160), shade(bottom, 50));
}

// ---- "occu_bg.bmp": a 480 x 256 canvas and the sprites right of it ----

void plateGlyph(const Pen& p, int kind, double cx, double cy, Rgb ink) {
    switch (kind) {
    case 0:  // occupation: a flag on its pole
        p.fillRect(cx - 14, cy - 16, 3, 32, ink);
        p.fillPolygon({{cx - 11, cy - 16}, {cx + 16, cy - 9}, {cx - 11, cy - 1}}, ink);
        break;
    case 1:  // destruction: a burst
        for (int k = 0; k < 8; ++k) {
            const double a = k * 3.14159265 / 4;
            p.line(cx, cy, cx + 17 * std::cos(a), cy + 17 * std::sin(a), ink, 3);
        }
        p.fillCircle(cx, cy, 6, ink);
        break;
    case 2:  // restoration: a hammer
        p.line(cx - 12, cy + 14, cx + 6, cy - 4, ink, 4);
        p.fillRect(cx + 1, cy - 16, 16, 9, ink);
        break;
    default:  // reinforcement: a shield
        p.fillPolygon({{cx - 14, cy - 16}, {cx + 14, cy - 16}, {cx + 14, cy}, {cx, cy + 17}, {cx - 14, cy}}, ink);
        break;
    }
}

void occupationCanvas(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    panel(c, 0, 0, 480, 256, kPanelLight, kPanelDark);
    // The picture's frame.
    p.fillRect(6, 6, 284, 244, kTrough);
    bevel(p, 6, 6, 284, 244, kPanelDark, shade(kPanelLight, 150));
    // The name plate, the flag's seat and the coordinates' strip.
    p.fillRect(300, 12, 168, 32, kTrough);
    bevel(p, 300, 12, 168, 32, kPanelDark, kPanelLight);
    p.fillRect(372, 46, 96, 20, kPanelDark);
    // Gauge troughs with their labels' marks.
    for (int y : {78, 118}) {
        p.fillRect(302, y - 2, 164, 28, kPanelDark);
        p.fillRect(304, y, 160, 24, kTrough);
        for (int t = 1; t < 4; ++t) p.fillRect(304 + 40 * t, y + 20, 1, 4, colour::grey40);
    }
    p.fillRect(304, 70, 24, 4, kGold);   // occupation
    p.fillRect(304, 110, 24, 4, colour::grey70);  // durability
    // The occupant lamp's seat and the plate's seat.
    p.fillRect(390, 150, 76, 24, kPanelDark);
    p.fillRect(302, 182, 164, 64, kPanelDark);
}

void occupationSprites(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    p.fillRect(480, 0, 160, 364, kPanelDark);
    // Owner flags 1-9 at x 468 + 12 n: countries 1-8, 9 none.
    for (int owner = 1; owner <= 9; ++owner) {
        const int x = 468 + 12 * owner;
        const Rgb col = owner <= 8 ? rotateHue(kCountryHue[owner - 1], colour::ownerLight) : colour::grey55;
        p.fillRect(x, 0, 12, 16, colour::grey20);
        p.fillRect(x + 1, 1, 10, 14, col);
        p.fillRect(x + 1, 1, 3, 14, shade(col, 70));
    }
    // Gauge bars, keyed at their ends so the trough shows through.
    for (int k = 0; k < 2; ++k) {
        const int y = 16 + 24 * k;
        const Rgb base = k == 0 ? Rgb{222, 178, 60} : Rgb{86, 180, 116};
        p.fillRect(480, y, 160, 24, kKey);
        for (int row = 0; row < 20; ++row) {
            const int light = row < 6 ? 140 - row * 6 : 100 - (row - 6) * 3;
            p.fillRect(480, y + 2 + row, 160, 1, shade(base, light));
        }
        for (int x = 480 + 15; x < 640; x += 16) p.fillRect(x, y + 2, 1, 20, shade(base, 60));
    }
    // Occupant lamps: occupied (lit) and empty.
    for (int k = 0; k < 2; ++k) {
        const int y = 64 + 20 * k;
        const Rgb lamp = k == 0 ? Rgb{230, 80, 64} : colour::grey40;
        p.fillRect(480, y, 72, 20, kTrough);
        bevel(p, 480, y, 72, 20, kPanelLight, colour::black);
        p.fillCircle(492, y + 10, 6, lamp);
        for (int s = 0; s < 4; ++s) p.fillRect(504 + 11 * s, y + 6, 8, 8, k == 0 ? shade(lamp, 80) : colour::grey20);
    }
    // The four action plates.
    const Rgb plates[4] = {{58, 92, 160}, {150, 52, 44}, {60, 128, 80}, {124, 100, 48}};
    for (int k = 0; k < 4; ++k) {
        const int y = 124 + 60 * k;
        panel(c, 480, y, 160, 60, shade(plates[k], 130), shade(plates[k], 70));
        p.frameRect(483, y + 3, 154, 54, shade(plates[k], 170));
        plateGlyph(p, k, 560, y + 30, colour::grey85);
    }
}

// ---- "occupation.bmp": 280 x 240 facility pictures, seven to a row ----

void facilityCell(Canvas& c, int cell) {
    const int x0 = 280 * (cell % 7), y0 = 240 * (cell / 7);
    const Pen p(c, x0, y0, 1);
    // Sky and ground in bands; the time of day varies by cell.
    const Rgb sky = cell % 3 == 0 ? Rgb{96, 140, 196} : cell % 3 == 1 ? Rgb{180, 140, 110} : Rgb{60, 80, 130};
    for (int b = 0; b < 6; ++b) p.fillRect(0, b * 25, 280, 25, shade(sky, 80 + b * 8));
    const Rgb ground = cell % 2 ? Rgb{92, 110, 64} : Rgb{120, 108, 80};
    p.fillRect(0, 150, 280, 90, ground);
    p.fillRect(0, 150, 280, 3, shade(ground, 130));
    // A group of buildings whose shape and count follow the cell.
    const int count = 2 + cell % 4;
    for (int k = 0; k < count; ++k) {
        const int w = 34 + (cell * 7 + k * 13) % 30;
        const int h = 40 + (cell * 11 + k * 17) % 70;
        const int x = 20 + k * (240 / count);
        const Rgb wall = shade(Rgb{150, 150, 160}, 70 + (k * 9 + cell * 5) % 40);
        p.fillRect(x, 152 - h, w, h, wall);
        p.fillRect(x, 152 - h, w, 3, shade(wall, 130));
        for (int wy = 152 - h + 8; wy < 144; wy += 12)
            for (int wx = x + 5; wx < x + w - 6; wx += 10) p.fillRect(wx, wy, 5, 6, Rgb{230, 210, 120});
    }
    if (cell >= 18) {  // works, bridges and pillboxes: a heavier block
        p.fillRect(30, 120, 220, 32, colour::grey40);
        for (int a = 0; a < 5; ++a) p.fillRect(40 + 44 * a, 152, 12, 30, colour::grey40);
    }
    p.frameRect(0, 0, 280, 240, colour::grey20);
}

// ---- "end_s01.bmp" .. "end_s05.bmp": 456 x 400, texts below y 320 ----

void endPicture(Canvas& c, int number) {
    const Pen p(c, 0, 0, 1);
    const Rgb skies[5] = {{120, 60, 50}, {70, 64, 60}, {60, 100, 170}, {120, 120, 128}, {50, 60, 90}};
    const Rgb sky = skies[number - 1];
    for (int b = 0; b < 10; ++b) p.fillRect(0, b * 32, 456, 32, shade(sky, 60 + b * 9));
    p.fillRect(0, 250, 456, 70, shade(sky, 45));
    // Skyline.
    for (int k = 0; k < 9; ++k) {
        const int h = 30 + (k * 37 + number * 11) % 60;
        p.fillRect(10 + k * 50, 250 - h, 40, h, shade(sky, 35));
    }
    const double cx = 228, cy = 160;
    switch (number) {
    case 1:  // the capital taken: a foreign flag over the city
        p.fillRect(cx - 4, cy - 100, 8, 170, colour::grey85);
        p.fillPolygon({{cx + 4, cy - 100}, {cx + 110, cy - 70}, {cx + 4, cy - 40}}, Rgb{200, 60, 50});
        break;
    case 2:  // the troops lost: smoke over the field
        for (int k = 0; k < 7; ++k) p.fillCircle(140 + k * 30, cy - 20 - (k % 3) * 25, 30 + (k % 2) * 10, colour::grey40);
        break;
    case 3:  // victory: a star in a laurel
        // Two branches curving from the star's sides down to its foot.
        for (int k = 0; k < 10; ++k) {
            const double a = 3.14159265 * (-0.3 + 0.72 * k / 9.0);
            const double y = cy - 10 + 88 * std::sin(a);
            p.fillEllipse(cx - 88 * std::cos(a), y, 11, 7, Rgb{80, 150, 70});
            p.fillEllipse(cx + 88 * std::cos(a), y, 11, 7, Rgb{80, 150, 70});
        }
        {
            std::vector<Pt> star;
            for (int k = 0; k < 10; ++k) {
                const double a = -3.14159265 / 2 + k * 3.14159265 / 5;
                const double r = k % 2 ? 30 : 70;
                star.push_back({cx + r * std::cos(a), cy - 10 + r * std::sin(a)});
            }
            p.fillPolygon(star, kGold);
        }
        break;
    case 4:  // surrender: a white flag
        p.fillRect(cx - 4, cy - 100, 8, 170, colour::grey40);
        p.fillPolygon({{cx + 4, cy - 100}, {cx + 100, cy - 90}, {cx + 96, cy - 40}, {cx + 4, cy - 50}}, colour::white);
        break;
    default:  // the headquarters or the key places lost: a broken map
        p.fillRect(cx - 110, cy - 80, 220, 150, Rgb{196, 180, 140});
        p.line(cx - 110, cy - 20, cx + 110, cy + 30, Rgb{120, 40, 30}, 5);
        p.line(cx - 20, cy - 80, cx + 30, cy + 70, Rgb{120, 40, 30}, 5);
        p.frameRect(cx - 110, cy - 80, 220, 150, colour::grey20);
        break;
    }
    // The band the texts are written on.
    p.fillRect(0, 316, 456, 84, Rgb{14, 18, 28});
    p.fillRect(0, 316, 456, 2, kGold);
    p.frameRect(0, 0, 456, 400, kGold);
}

// ---- "event_s.bmp": 284 x 56 ----

void eventBackground(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    panel(c, 0, 0, 284, 56, kPanelLight, kPanelDark);
    p.frameRect(2, 2, 280, 52, kGold);
    p.fillRect(10, 10, 36, 36, kTrough);
}

}  // namespace

void drawEventPanel(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    // The picture's frame, 289 wide.
    panel(c, 0, 0, 289, 256, kPanelLight, kPanelDark);
    p.fillRect(6, 6, 284, 244, kTrough);
    bevel(p, 6, 6, 284, 244, kPanelDark, shade(kPanelLight, 150));
    // The text panel: a title band, ruled lines for five lines of text and
    // a calm strip for the buttons.
    panel(c, 289, 0, 479, 256, kPanelLight, kPanelDark);
    p.frameRect(291, 2, 475, 252, kGold);
    p.fillRect(300, 10, 458, 30, kPanelDark);
    p.fillRect(300, 40, 458, 2, kGold);
    for (int k = 0; k < 5; ++k) p.fillRect(306, 76 + 30 * k, 446, 1, shade(kPanelLight, 110));
    // The countries' 20 by 20 colour chips of the briefing's side choice,
    // (768, 72 + 20 i), below the backed buttons.
    for (int i = 0; i < 8; ++i) {
        p.fillRect(768, 72 + 20 * i, 20, 20, colour::black);
        p.fillRect(770, 74 + 20 * i, 16, 16, rotateHue(kCountryHue[i], colour::owner));
        p.fillRect(771, 75 + 20 * i, 14, 2, rotateHue(kCountryHue[i], colour::ownerLight));
    }
}

// The service dialogs' panels: a framed body, a well for the troop's icon,
// bars under the names and dark fields under every figure the dialog
// writes; the labels and the button names are written by the dialogs.
namespace {

void servicePanel(Canvas& c, int w, int h) {
    const Pen p(c, 0, 0, 1);
    panel(c, 0, 0, w, h, kPanelLight, kPanel);
    p.frameRect(2, 2, w - 4, h - 4, kGold);
}

void field(const Pen& p, int x, int y, int w, int h) {
    p.fillRect(x, y, w, h, kTrough);
    bevel(p, x, y, w, h, kPanelDark, shade(kPanelLight, 150));
}

void troopHeading(const Pen& p, int iconY, int nameY, int typeY) {
    field(p, 10, iconY - 2, 36, 36);
    field(p, 82, nameY - 2, 198, 16);
    field(p, 82, typeY - 2, 198, 16);
}

// The cost and the funds left on the line whose text starts at y, and the
// rules above and below the choice buttons.
void costLine(const Pen& p, int y, int buttonsTop, int buttonsBottom) {
    field(p, 38, y - 2, 40, 16);
    field(p, 182, y - 2, 58, 16);
    for (int rule : {buttonsTop, buttonsBottom}) p.fillRect(8, rule, 272, 1, shade(kGold, 70));
}

}  // namespace

void drawFillPanel(Canvas& c) {
    servicePanel(c, 288, 264);
    const Pen p(c, 0, 0, 1);
    troopHeading(p, 14, 12, 32);
    // The members now (from y 52) and after the refill (from y 116).
    for (int y : {50, 114}) {
        field(p, 38, y + 4, 34, 16);
        field(p, 80, y, 198, 50);
    }
    p.fillRect(8, 108, 272, 1, shade(kGold, 70));
    costLine(p, 168, 186, 224);
}

void drawSupplyPanel(Canvas& c) {
    servicePanel(c, 288, 160);
    const Pen p(c, 0, 0, 1);
    troopHeading(p, 20, 16, 40);
    costLine(p, 64, 82, 120);
}

void drawIncomePanel(Canvas& c) {
    servicePanel(c, 264, 168);
    const Pen p(c, 0, 0, 1);
    for (int k = 0; k < 3; ++k) {
        const int y = 10 + 24 * k;
        p.fillRect(12, y + 18, 240, 1, shade(kPanelLight, 110));
        if (k < 2)
            field(p, 186, y, 70, 16);
        else
            field(p, 222, y, 34, 16);
    }
    p.fillRect(8, 120, 248, 1, shade(kGold, 70));
}

void drawCountryEntryPanel(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    panel(c, 320, 480, 320, 140, kPanelLight, kPanelDark);
    p.frameRect(322, 482, 316, 136, kGold);
    for (int k = 0; k < 2; ++k) p.fillRect(334, 518 + 38 * k, 290, 1, shade(kPanelLight, 110));
}

namespace {

// ---- "panel_fig2.bmp": the battle result, two 300 x 300 halves ----

// Each half holds the side's icon frame at (12, 12), its name bars, a
// member grid of two rows of five cells and five weapon rows from y 147.
void battleResultPanel(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    for (int side = 0; side < 2; ++side) {
        const int a = side * 300;
        const Rgb top = side == 0 ? Rgb{44, 38, 30} : Rgb{26, 36, 52};
        panel(c, a, 0, 300, 300, top, kPanelDark);
        bevel(p, a + 10, 10, 36, 36, kPanelDark, kPanelLight);
        p.fillRect(a + 11, 11, 34, 34, kTrough);
        for (int row = 0; row < 2; ++row) p.fillRect(a + 92, 10 + 18 * row, 200, 16, kTrough);
        p.fillRect(a + 62, 50, 104, 16, kTrough);
        for (int i = 0; i < 10; ++i) {
            const int x = a + 66 + 44 * (i % 5), y = 70 + 24 * (i / 5);
            bevel(p, x, y, 40, 20, kPanelLight, kPanelDark);
        }
        p.fillRect(a + 8, 140, 284, 1, kGold);
        for (int k = 0; k < 5; ++k) p.fillRect(a + 8, 147 + 22 * k, 284, 20, shade(kTrough, k % 2 ? 120 : 100));
    }
    p.fillRect(299, 0, 2, 300, kGold);
}

}  // namespace

void writeNoticePictures(const std::string& bitmapFolder) {
    Canvas result(600, 300);
    battleResultPanel(result);
    writeBmp(bitmapFolder + "/panel_fig2.bmp", result, BmpDepth::True24);

    Canvas occupation(640, 364);
    occupationCanvas(occupation);
    occupationSprites(occupation);
    writeBmp(bitmapFolder + "/occu_bg.bmp", occupation, BmpDepth::True24);

    Canvas facilities(280 * 7, 240 * 4);
    for (int cell = 0; cell < 28; ++cell) facilityCell(facilities, cell);
    writeBmp(bitmapFolder + "/occupation.bmp", facilities, BmpDepth::Palette8);

    for (int n = 1; n <= 5; ++n) {
        Canvas end(456, 400);
        endPicture(end, n);
        writeBmp(bitmapFolder + "/end_s0" + std::to_string(n) + ".bmp", end, BmpDepth::True24);
    }

    Canvas event(284, 56);
    eventBackground(event);
    writeBmp(bitmapFolder + "/event_s.bmp", event, BmpDepth::True24);
}
