// The campaign briefing's and news' pages: "news3.bmp" (the story and the
// news), "mission03.bmp" (the mission with its minimap box),
// "mission04.bmp" (the orders) and "mission05.bmp" (the side choice),
// each 640 by 680. The dialogs write black text over them, so the text
// areas are light paper.
#pragma once

#include <string>

void writeBriefingPictures(const std::string& bitmapFolder);
