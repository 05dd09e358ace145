// The night and fogged forms of a picture.
//
// Night darkens and turns towards blue; fog turns towards grey and darkens.
// Both keep the key colour, keep greys grey and keep a colour with equal red
// and green so (the owner blue), so a recoloured sheet still rotates into the
// owner's colour and its greys stay untouched by the rotation.
#pragma once

#include "canvas.h"

enum class Tone { Night, Fog };

Rgb toned(Rgb c, Tone t);
void applyTone(Canvas& c, Tone t);
// Only the rectangle (x, y, w, h).
void applyTone(Canvas& c, Tone t, int x, int y, int w, int h);
