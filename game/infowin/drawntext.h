// One text a window drew into its picture, as drawn. Windows that keep a
// record of their texts (while one is asked for) let their texts be read
// without reading pixels.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct VNQCDrawnText {
    std::string text;
    RECT rect;
    COLORREF colour;
    UINT format;
};
using VNQCTextLog = std::vector<VNQCDrawnText>;
