// The palettes' backgrounds: "com_bg.bmp", "tool_bg.bmp", "automove.bmp".
#pragma once

#include <string>

void writePalettePictures(const std::string& bitmapFolder);
