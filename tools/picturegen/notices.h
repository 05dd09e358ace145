// The notices' pictures: the capture notice's canvas, sprites and facility
// pictures, the game-end pictures and the event notice's background.
#pragma once

#include <string>

void writeNoticePictures(const std::string& bitmapFolder);

class Canvas;
// The scenario event window's picture frame and text panel (0..768 by
// 0..256 of "event.bmp"), and the country entry notice's panel
// ((320, 480) to (640, 620) of "country.bmp"); the button faces are drawn
// over the rest of each strip.
void drawEventPanel(Canvas& c);
void drawCountryEntryPanel(Canvas& c);
// The refill, supply and income dialogs' panels: (0, 0) to (288, 264) of
// "filltroop.bmp", (288, 160) of "supplytroop.bmp" and (264, 168) of
// "income.bmp"; their buttons lie right of them.
void drawFillPanel(Canvas& c);
void drawSupplyPanel(Canvas& c);
void drawIncomePanel(Canvas& c);
