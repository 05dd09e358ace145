// The strips of the game's picture buttons: every strip a button class cuts
// its faces from, with cells where the classes read them.
#pragma once

#include <string>

// Draws every button strip into the bitmap folder.
void writeButtonStrips(const std::string& bitmapFolder);
