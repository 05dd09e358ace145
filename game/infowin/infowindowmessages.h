// The two messages the main window and the rules give every information
// window of its slots alike. A window's own further messages stand in its
// own header beside its class.
#pragma once

#include <windows.h>

enum InfoWindowMessage : UINT {
    WMUS_INFO_REFRESH = WM_USER + 105,  // read the running game again
    WMUS_INFO_REDRAW = WM_USER + 106,   // draw again what the window shows
};
