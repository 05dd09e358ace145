// Words in the pictures: captions, column headings and button faces, laid
// with FreeType from the IPA Gothic outlines at a fixed pixel size.
//
// Every glyph is rendered unhinted in the anti-aliased mode and cut at a fixed
// coverage threshold into whole pixels, so a caption is one solid colour (the
// 8-bit sheets keep their small colour tables) and the bytes do not depend on
// the rasteriser's hinting or its grey levels.
#pragma once

#include "canvas.h"

#include <string>

// Size in pixels of the game's texts: full-width characters 12 wide,
// half-width ones 6.
constexpr int kTextSize = 12;

enum class Align { Left, Centre, Right };

// Draws UTF-8 text with its cell's top at y: the characters' em box spans
// y .. y + size - 1. With Align::Centre or Right, x is the centre or the right
// edge. Returns the advance in pixels.
int drawText(Canvas& c, int x, int y, const std::string& utf8, Rgb col, int size = kTextSize,
             Align align = Align::Left);
// The width text would take.
int textWidth(const std::string& utf8, int size = kTextSize);
