// The notices' pictures: the capture notice's canvas, sprites and facility
// pictures, the game-end pictures and the event notice's background.
#pragma once

#include <string>

void writeNoticePictures(const std::string& bitmapFolder);
