// Helpers shared by the game's windows.
#pragma once

#include <windows.h>

#include "framework/windowhabits.h"

#include <cstddef>


// Makes the main window the foreground window from any thread.
void bringMainWindowToFront();

// Copies Shift-JIS text and turns every lone LF into CR LF; CR LF pairs,
// lone CRs and double-byte characters are copied unchanged. Never writes
// more than size bytes: when the text does not fit it stops before the first
// character (or line break) that does not, and answers false. The result is
// always terminated (size 0 writes nothing).
bool convertLineBreaks(char* destination, std::size_t size, const char* source);

// The game's font of that index, or the system's dialog font while the game
// has not made its fonts (or has none of that index).
HFONT gameFont(int index);

// Gives a window the client size width by height (its frame added).
void setClientSize(HWND window, int width, int height);
// Places a window centred on its owner's client area, or on the screen when
// there is no owner or the owner is minimised.
void centreOverOwner(HWND window, HWND owner);
