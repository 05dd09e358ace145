// The pixel work of the battle painters on a panel's drawing layer: sixteen
// blend levels, saturating colour addition, filled rectangles clipped to the
// panel and mirrored for the attacker, and the panel's brightening towards
// white. Pixels are RGB555 (red in bits 10-14, blue in bits 0-4); the sheets'
// transparent colour is magenta.
#pragma once

#include <cstdint>

constexpr std::uint16_t kSheetTransparent = 0x7C1F;

// One panel of a layer: the layer's bits (bottom-up, 960 pixels a row), the
// panel's width (500, or 960 for a wide scene) and its side (side 0 is
// mirrored about the panel's centre line).
struct PanelCanvas {
    std::uint16_t* bits;
    int width;
    int side;
    std::uint16_t* row(int y) const;
};

// Level 0 writes nothing, 16 copies; level L weighs the sheet L/16 and the
// layer (16 - L)/16, each channel truncated. Transparent sheet pixels are
// skipped.
void blendRow(std::uint16_t* layer, const std::uint16_t* sheet, int count, int level);
// Each channel: min(31, source + colour).
void addColourToPixels(std::uint16_t* destination, const std::uint16_t* source, std::uint16_t colour, int count);
void fillPanelRect(const PanelCanvas& panel, int left, int top, int right, int bottom, std::uint16_t colour);
// Every channel c becomes c + (31 - c) x percent / 100.
void brightenPanel(const PanelCanvas& panel, int percent);
// A w x h picture of the sheet (rows top-down, stride pixels apart) blended
// at a level into the panel at (x, y), mirrored for side 0 and clipped on
// all four sides.
void blendPicture(const PanelCanvas& panel, int x, int y, const std::uint16_t* sheet, int stride, int w, int h,
                  int level);

constexpr std::uint16_t rgb555(int r, int g, int b)
{
    return static_cast<std::uint16_t>((r & 31) << 10 | (g & 31) << 5 | (b & 31));
}

// One opaque copy of a background: source columns [srcX, srcX + width) of
// the picture to panel column x (rows 0 to 299).
struct BackgroundPiece {
    int srcX, x, width;
};
struct BackgroundCopy {
    BackgroundPiece piece[2];
    int pieces;
};
// The sky (960 pixels wide) scrolled for frame: 20 pixels a frame, 5 in a
// wide scene, moving away from the opponent's panel and wrapping around.
BackgroundCopy scrolledSky(int frame, int side, int panelWidth, bool wide);
// The water frame (0, 1 or 2 of three 500-pixel frames) shown at frame; the
// waves change every 12 frames, each side and fight out of step.
int waterFrame(int frame, int side, int phaseA0);
