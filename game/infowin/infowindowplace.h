// What the modeless information windows share about where they open and
// how a main-window slot makes them.
#pragma once

#include "framework/window.h"

// The default top left corner on the screen: the map's corner beside the
// information panel (x 216 when the panel is on the left, else the width of
// a vertical scroll bar), in the main window's client area.
POINT infoWindowOrigin(ktCWindow* mainWindow);
// A remembered coordinate: key prefix + key (e.g. "WindowPosLeft") in the
// section "WindowInfo"; fallback when there is none.
int rememberedPlace(const char* keyPrefix, const char* key, int fallback);
// The window once it is created; otherwise nothing of it is left and the
// answer is null.
ktCWindow* createdOrDiscarded(ktCWindow* window);
