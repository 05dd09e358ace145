// The outlines of the battle panels: the visible part of the 500 x 300 and
// the 960 x 300 panel as rectangles ("bg_mask1.dat", "bg_mask2.dat").
#pragma once

#include <string>

void writePanelMasks(const std::string& battleFolder);
