// Colours shared by the sheets.
//
// Country-coloured pictures are stored in one neutral blue and recoloured by a
// hue rotation while the game loads them. The rotation keeps greys, black and
// white, so everything that must not change colour is drawn in greys; every
// owner colour is a blue with red equal to green (hue 240 degrees), so the
// rotation angle of a country lands exactly on its colour. No owner colour is
// fully saturated at full brightness: a rotation of such a blue could produce
// the key colour magenta and the part would turn transparent.
#pragma once

#include "canvas.h"

namespace colour {

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb grey20{52, 52, 52};
constexpr Rgb grey40{104, 104, 104};
constexpr Rgb grey55{140, 140, 140};
constexpr Rgb grey70{180, 180, 180};
constexpr Rgb grey85{216, 216, 216};

constexpr Rgb ownerDark{24, 24, 96};
constexpr Rgb owner{56, 56, 184};
constexpr Rgb ownerLight{120, 120, 232};
constexpr Rgb ownerPale{176, 176, 240};

}  // namespace colour

// The game's hue rotation of one colour (angle in degrees, 0..360), used to
// pre-colour the few sheets that hold every country's colour side by side.
Rgb rotateHue(int angle, Rgb c);

// Default hue angles of countries 0..7 in the game's overlay colour table.
constexpr int kCountryHue[8] = {0, 130, 255, 200, 60, 330, 170, 80};
