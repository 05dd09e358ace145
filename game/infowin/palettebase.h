// What the shaped palettes over the map share: the dithered drop shadow
// of their outline, their pictures from the bitmap folder and the
// painting of such a picture.
#pragma once

#include "framework/bitmap.h"

#include <windows.h>

#include <memory>

// The outline of a palette: a solid body of bodyWidth x bodyHeight whose
// rows 0-7 are one rectangle and every later row its own, then a
// checkerboard shadow 8 pixels wide: right of the body from row 8 (x
// bodyWidth + 1, + 3, + 5, + 7 on even rows, one further on odd rows) and
// below it (odd x from 9 on even rows, even x from 10 on odd rows, up to
// lastBottomX). The caller owns the region.
HRGN makeShadowedRegion(int bodyWidth, int bodyHeight, int lastBottomX);

// A picture of the bitmap folder; null when it cannot be read (the palettes
// go on without it, and no error is shown).
std::unique_ptr<ktCBitmap> loadPalettePicture(const char* name);

// Copies the rectangle of picture at its own place into dc (nothing
// without a picture); keyed: magenta (255, 0, 255) stays transparent.
void paintPictureRect(HDC dc, const ktCBitmap* picture, const RECT& rect, bool keyed = false);
void paintWholePicture(HDC dc, const ktCBitmap* picture, bool keyed = false);

// Whether the game's "PlaySE" option is on.
bool soundEffectsOn();
