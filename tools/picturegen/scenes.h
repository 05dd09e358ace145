// The pictures that bundled scenarios carry: scenes for their events and
// hexes, and wide pages for the briefing and the news. They go into the
// scenario files, never into the program folder.
#pragma once

#include "canvas.h"

#include <string>
#include <vector>

struct Scene {
    std::string name;  // file name without ".bmp"
    int width, height;
    void (*draw)(Canvas&);
};

const std::vector<Scene>& sceneTable();

// Writes every scene as a 24-bit BMP into the folder.
void writeScenes(const std::string& folder);
