// What the information windows' tests read back of the texts a window drew.
#pragma once

#include "game/infowin/drawntext.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

// A printf-formatted expected text.
template <typename... A>
std::string fmt(const char* f, A... args)
{
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), f, args...);
    return buffer;
}

// The last text drawn in exactly that rectangle.
inline std::optional<VNQCDrawnText> lastTextAt(const VNQCTextLog& log, RECT r)
{
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->rect.left == r.left && it->rect.top == r.top && it->rect.right == r.right && it->rect.bottom == r.bottom)
            return *it;
    return std::nullopt;
}
