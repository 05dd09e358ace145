// The computer-progress palette "think.bmp" (680 x 248): three window
// backgrounds (normal, alternative, delegated turn), six animation frames
// with their strips, a bar row per country and the button faces, each at
// the place the window cuts it from.
#include "panels.h"

#include "colours.h"
#include "draw.h"

namespace {

const Rgb kBody{30, 38, 58}, kRim{156, 176, 208}, kSlot{18, 22, 34}, kSection{64, 80, 112};

void background(const Pen& p, int x, Rgb body) {
    p.fillRect(x, 0, 296, 88, body);
    p.frameRect(x, 0, 296, 88, kRim);
    p.fillRect(x + 7, 11, 74, 70, kSlot);        // the animation's place
    p.frameRect(x + 7, 11, 74, 70, kSection);
    p.fillRect(x + 80, 42, 200, 16, kSlot);      // the empty bar
    p.frameRect(x + 79, 41, 202, 18, kSection);
    p.fillRect(x + 80, 64, 200, 2, kSection);
}

// Frame f: a radar sweep at 60 degrees a frame, with its 8-pixel strip.
void frame(const Pen& p, int f) {
    const int x = 200 + 80 * f, y = 88;
    p.fillRect(x, y, 72, 68, kSlot);
    p.frameEllipse(x + 36, y + 34, 30, 30, kSection);
    p.frameEllipse(x + 36, y + 34, 18, 18, kSection);
    static const double kDx[6] = {0, 26, 26, 0, -26, -26}, kDy[6] = {-30, -15, 15, 30, 15, -15};
    p.line(x + 36, y + 34, x + 36 + kDx[f], y + 34 + kDy[f], Rgb{120, 230, 140}, 2);
    p.fillCircle(x + 36, y + 34, 3, Rgb{120, 230, 140});
    for (int i = 0; i < 4; ++i) p.fillRect(x + 72, y + 2 + 7 * i, 8, 5, i == f % 4 ? Rgb{120, 230, 140} : kSection);
}

void button(const Pen& p, int x, int y, bool pressed, Rgb face, int glyph) {
    p.fillRect(x, y, 48, 24, pressed ? shade(face, 70) : face);
    p.frameRect(x, y, 48, 24, pressed ? kSection : kRim);
    const Rgb mark = colour::white;
    const int cx = x + 24 + (pressed ? 1 : 0), cy = y + 12 + (pressed ? 1 : 0);
    if (glyph == 0) {  // pause: two bars
        p.fillRect(cx - 6, cy - 6, 4, 12, mark);
        p.fillRect(cx + 2, cy - 6, 4, 12, mark);
    } else if (glyph == 1) {  // resume: a triangle
        p.fillPolygon({{double(cx - 5), double(cy - 7)}, {double(cx + 7), double(cy)}, {double(cx - 5), double(cy + 7)}}, mark);
    } else {  // take the turn back: a square
        p.fillRect(cx - 6, cy - 6, 12, 12, mark);
    }
}

}  // namespace

void thinkProgressPanel(const SheetContext&, Canvas& sheet) {
    const Pen p(sheet, 0, 0, 1);
    p.fillRect(0, 0, sheet.width(), sheet.height(), kBody);
    background(p, 0, kBody);
    background(p, 296, Rgb{44, 44, 52});
    for (int f = 0; f < 6; ++f) frame(p, f);
    for (int c = 0; c < 8; ++c)
        p.fillRect(0, 88 + 16 * c, 200, 16, rotateHue(kCountryHue[c], colour::ownerLight));
    const Rgb face{60, 84, 128};
    for (int s = 0; s < 2; ++s) {
        button(p, 200 + 48 * s, 160, false, face, s);
        button(p, 200 + 48 * s, 184, true, face, s);
    }
    button(p, 200, 208, false, Rgb{128, 72, 56}, 2);
    button(p, 248, 208, true, Rgb{128, 72, 56}, 2);
    // The delegated turn's background, lower right.
    const Pen d(sheet, 296, 160, 1);
    d.fillRect(0, 0, 296, 88, Rgb{52, 36, 36});
    d.frameRect(0, 0, 296, 88, kRim);
    d.fillRect(7, 11, 74, 70, kSlot);
    d.fillRect(80, 42, 200, 16, kSlot);
    d.frameRect(79, 41, 202, 18, kSection);
}
