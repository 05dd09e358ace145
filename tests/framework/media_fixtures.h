// What the media tests make for themselves: wave files (written into a
// TempDir of tests/support/tempdir.h) and plain windows.
#pragma once

#include <windows.h>

#include "tests/support/wavewriter.h"

#include <cstdint>
#include <string>
#include <vector>

// A window of its own class (registered on first use) with the given
// procedure; null procedure: DefWindowProcA. parent HWND_MESSAGE makes a
// message-only window.
HWND createPlainWindow(const char* className, WNDPROC procedure, DWORD style, RECT place, HWND parent = nullptr);
