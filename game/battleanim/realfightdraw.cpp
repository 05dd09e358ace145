/*
 * Draws straight into a panel's bottom-up RGB555 layer and works out which background parts a
 * frame shows. blendPicture mirrors and clips a picture, then hands each visible row to blendRow,
 * which mixes its pixels through blendPixel. fillPanelRect and brightenPanel write through
 * PanelCanvas::row, which checks no bounds, so clipping must come first. scrolledSky and
 * waterFrame touch no pixels: they turn a frame number into copy pieces or a frame index and keep
 * no state between calls.
 */
#include "game/battleanim/realfightdraw.h"

#include "game/battleanim/realfightpanels.h"

#include <algorithm>

namespace {

// Levels 1 to 8 as sums of shifted and masked pixels; 9 to 15 exchange
// the two pixels of level 16 - L.
std::uint16_t blendPixel(unsigned s, unsigned d, int level)
{
    // The weights of both pixels add up to 16/16, so no channel can carry into its neighbour, and
    // the masks drop bits shifted in from the channel above. Level 3 takes s/8 + s/16 and d/2 +
    // d/4 + d/16; level 13 is the same with the pixels swapped. Level 16 would turn into 0 and
    // land in the default half mix, so blendRow handles it.
    if (level > 8) {
        std::swap(s, d);
        level = 16 - level;
    }
    unsigned v = 0;
    switch (level) {
    case 1: v = (d >> 2 & 0x1CE7) + (d >> 3 & 0x0C63) + (d >> 4 & 0x0421) + (s >> 4 & 0x0421) + (d >> 1 & 0x3DEF); break;
    case 2: v = (d >> 2 & 0x1CE7) + (d >> 3 & 0x0C63) + (s >> 3 & 0x0C63) + (d >> 1 & 0x3DEF); break;
    case 3: v = (d >> 2 & 0x1CE7) + (s >> 3 & 0x0C63) + (s >> 4 & 0x0421) + (d >> 4 & 0x0421) + (d >> 1 & 0x3DEF); break;
    case 4: v = (d >> 2 & 0x1CE7) + (s >> 2 & 0x1CE7) + (d >> 1 & 0x3DEF); break;
    case 5: v = (s >> 2 & 0x1CE7) + (d >> 3 & 0x0C63) + (s >> 4 & 0x0421) + (d >> 4 & 0x0421) + (d >> 1 & 0x3DEF); break;
    case 6: v = (s >> 2 & 0x1CE7) + (s >> 3 & 0x0C63) + (d >> 3 & 0x0C63) + (d >> 1 & 0x3DEF); break;
    case 7: v = (s >> 2 & 0x1CE7) + (s >> 3 & 0x0C63) + (s >> 4 & 0x0421) + (d >> 4 & 0x0421) + (d >> 1 & 0x3DEF); break;
    default: v = (s >> 1 & 0x3DEF) + (d >> 1 & 0x3DEF); break;  // 8
    }
    return static_cast<std::uint16_t>(v);
}

unsigned saturatedSum(unsigned a, unsigned b)
{
    unsigned r = std::min(31u, (a >> 10 & 31) + (b >> 10 & 31));
    unsigned g = std::min(31u, (a >> 5 & 31) + (b >> 5 & 31));
    unsigned l = std::min(31u, (a & 31) + (b & 31));
    return r << 10 | g << 5 | l;
}

}  // namespace

std::uint16_t* PanelCanvas::row(int y) const { return bits + (kLayerHeight - 1 - y) * kLayerWidth; }

void blendRow(std::uint16_t* layer, const std::uint16_t* sheet, int count, int level)
{
    if (level <= 0) return;
    for (int i = 0; i < count; ++i) {
        if (sheet[i] == kSheetTransparent) continue;
        layer[i] = level >= 16 ? sheet[i] : blendPixel(sheet[i], layer[i], level);
    }
}

void addColourToPixels(std::uint16_t* destination, const std::uint16_t* source, std::uint16_t colour, int count)
{
    // Both paths give the same pixels. Source and destination may be the same row, because each
    // pixel is read before it is written.
    int i = 0;
    if (count % 2 == 0) {
        // Two pixels a step.
        for (; i < count; i += 2) {
            destination[i] = static_cast<std::uint16_t>(saturatedSum(source[i], colour));
            destination[i + 1] = static_cast<std::uint16_t>(saturatedSum(source[i + 1], colour));
        }
        return;
    }
    for (; i < count; ++i) destination[i] = static_cast<std::uint16_t>(saturatedSum(source[i], colour));
}

void fillPanelRect(const PanelCanvas& panel, int left, int top, int right, int bottom, std::uint16_t colour)
{
    if (!panel.bits || right <= 0 || left >= panel.width || bottom <= 0 || top >= kLayerHeight) return;
    left = std::max(left, 0);
    right = std::min(right, panel.width);
    top = std::max(top, 0);
    bottom = std::min(bottom, kLayerHeight);
    // Mirroring the clipped range keeps it inside the panel: columns 10 to 12 of a 500-pixel panel
    // become 488 to 490.
    if (panel.side == 0) {
        const int l = panel.width - right;
        right = panel.width - left;
        left = l;
    }
    for (int y = top; y < bottom; ++y) std::fill(panel.row(y) + left, panel.row(y) + right, colour);
}

void brightenPanel(const PanelCanvas& panel, int percent)
{
    if (!panel.bits) return;
    for (int y = 0; y < kLayerHeight; ++y) {
        std::uint16_t* p = panel.row(y);
        for (int x = 0; x < panel.width; ++x) {
            const int r = p[x] >> 10 & 31, g = p[x] >> 5 & 31, b = p[x] & 31;
            // percent must stay within 0 to 100, as rgb555 masks a channel instead of clamping it.
            p[x] = rgb555(r + (31 - r) * percent / 100, g + (31 - g) * percent / 100, b + (31 - b) * percent / 100);
        }
    }
}

void blendPicture(const PanelCanvas& panel, int x, int y, const std::uint16_t* sheet, int stride, int w, int h,
                  int level)
{
    if (!panel.bits || !sheet || level <= 0) return;
    // Only the position is mirrored, not the picture, and this needs the full w, so it precedes
    // clipping.
    if (panel.side == 0) x = panel.width - x - w;
    int srcX = 0, srcY = 0;
    if (x >= panel.width) return;
    if (x < 0) {
        srcX = -x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        srcY = -y;
        h += y;
        y = 0;
    }
    w = std::min(w, panel.width - x);
    h = std::min(h, kLayerHeight - y);
    if (w <= 0 || h <= 0) return;
    for (int r = 0; r < h; ++r) blendRow(panel.row(y + r) + x, sheet + (srcY + r) * stride + srcX, w, level);
}

BackgroundCopy scrolledSky(int frame, int side, int v, bool wide)
{
    constexpr int kSky = 960;
    const int step = wide ? 5 : 20;
    // At frame 40 and 20 pixels a frame o is 800: side 0 of a 500-pixel panel gets source columns
    // 800 to 959, then 0 to 339 from panel column 160.
    const int o = static_cast<int>((static_cast<long long>(frame) * step) % kSky);
    BackgroundCopy c{};
    if (side == 0) {
        if (kSky - o > v) {
            c.piece[0] = {o, 0, v};
            c.pieces = 1;
        } else {
            c.piece[0] = {o, 0, kSky - o};
            c.piece[1] = {0, kSky - o, o + v - kSky};
            c.pieces = 2;
        }
    } else {
        if (o > v) {
            c.piece[0] = {kSky - o, 0, v};
            c.pieces = 1;
        } else {
            c.piece[0] = {0, o, v - o};
            c.piece[1] = {kSky - o, 0, o};
            c.pieces = 2;
        }
    }
    // A piece of no columns is no copy.
    int kept = 0;
    for (int i = 0; i < c.pieces; ++i)
        if (c.piece[i].width > 0) c.piece[kept++] = c.piece[i];
    c.pieces = kept;
    return c;
}

int waterFrame(int frame, int side, int phaseA0)
{
    static constexpr int kCycle[4] = {0, 1, 2, 1};
    const int m = phaseA0 % 15;
    // The 12 frames added for side 1 put it one step of the cycle ahead.
    return kCycle[((frame + (m < 0 ? m + 15 : m) + 12 * side) / 12) % 4];
}
