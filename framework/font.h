// The Shift-JIS font holder: every text of the programs is drawn with it.
#pragma once

#include <windows.h>

class ktCFont {
public:
    ktCFont() = default;
    ~ktCFont() { release(); }
    ktCFont(const ktCFont&) = delete;
    ktCFont& operator=(const ktCFont&) = delete;

    // A fixed-pitch TrueType font of the Shift-JIS character set; face null
    // or empty lets the system choose, longer names are cut to 31
    // characters. Replaces (and deletes) the font held before.
    HFONT create(int height, int weight, const char* face);
    void release();

    HFONT handle = nullptr;
};
