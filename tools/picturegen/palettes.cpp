// The backgrounds of the palettes over the map: the troop command window
// ("com_bg.bmp"), the tool window ("tool_bg.bmp") and the auto-move palette
// ("automove.bmp"). The shaped two get a body with a rim and a dark band
// where their dithered shadow shows; the button rows sit in recessed
// trays so the buttons read as groups.
#include "palettes.h"

#include "canvas.h"
#include "draw.h"

namespace {

const Rgb kBody{44, 54, 76}, kBodyLight{58, 70, 96}, kRim{150, 170, 204}, kRimDark{16, 20, 30};
const Rgb kTray{26, 32, 46}, kTrayEdge{84, 100, 132}, kShadow{12, 12, 16};

void panelBody(Canvas& c, int w, int h) {
    const Pen p(c, 0, 0, 1);
    for (int y = 0; y < h; ++y) p.fillRect(0, y, w, 1, y % 4 < 2 ? kBody : kBodyLight);
    p.frameRect(0, 0, w - 1, h - 1, kRim);
    p.frameRect(1, 1, w - 3, h - 3, kRimDark);
}

void tray(const Pen& p, int x, int y, int w, int h) {
    p.fillRect(x, y, w, h, kTray);
    p.fillRect(x, y, w, 1, kRimDark);
    p.fillRect(x, y, 1, h, kRimDark);
    p.fillRect(x, y + h - 1, w, 1, kTrayEdge);
    p.fillRect(x + w - 1, y, 1, h, kTrayEdge);
}

// The body and the band its shadow dots are cut from.
Canvas shapedPalette(int bodyWidth, int bodyHeight) {
    Canvas c(bodyWidth + 8, bodyHeight + 8, kShadow);
    panelBody(c, bodyWidth, bodyHeight);
    return c;
}

Canvas commandBackground() {
    Canvas c = shapedPalette(168, 228);
    const Pen p(c, 0, 0, 1);
    tray(p, 34, 8, 130, 32);    // attack, fire, destroy, self-destruct, arms
    tray(p, 34, 44, 130, 32);   // occupy, restore, reinforce, store
    tray(p, 34, 80, 130, 54);   // engineering and the special actions
    tray(p, 34, 128, 30, 30);   // supply
    tray(p, 34, 160, 130, 32);  // merge, split, disband
    tray(p, 4, 192, 160, 32);   // end of action, cancel
    return c;
}

Canvas toolBackground() {
    Canvas c = shapedPalette(168, 200);
    const Pen p(c, 0, 0, 1);
    tray(p, 2, 2, 164, 26);    // next troop and facility
    tray(p, 2, 28, 164, 70);   // hex size and the overlays
    // A small hex beside the size buttons.
    p.framePolygon({{22, 31}, {32, 35}, {32, 45}, {22, 49}, {12, 45}, {12, 35}}, kRim);
    tray(p, 2, 98, 164, 70);   // the information windows
    tray(p, 2, 170, 164, 26);  // end of phase or turn
    return c;
}

Canvas autoMoveBackground() {
    Canvas c(296, 100, kBody);
    panelBody(c, 296, 100);
    const Pen p(c, 0, 0, 1);
    tray(p, 86, 14, 198, 18);  // the first troop's name
    p.fillRect(88, 16, 194, 14, Rgb{0, 0, 0});
    tray(p, 237, 36, 22, 16);  // the group's size
    // A stack of three counters before the size.
    for (int k = 0; k < 3; ++k) p.fillRect(212 + 3 * k, 46 - 4 * k, 14, 4, k == 2 ? kRim : kTrayEdge);
    tray(p, 8, 8, 72, 84);     // the route steps
    tray(p, 92, 60, 196, 32);  // run and end
    return c;
}

}  // namespace

void writePalettePictures(const std::string& bitmapFolder) {
    writeBmp(bitmapFolder + "/com_bg.bmp", commandBackground(), BmpDepth::True24);
    writeBmp(bitmapFolder + "/tool_bg.bmp", toolBackground(), BmpDepth::True24);
    writeBmp(bitmapFolder + "/automove.bmp", autoMoveBackground(), BmpDepth::True24);
}
