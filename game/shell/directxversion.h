// Which DirectX the machine has, as far as the game needs to know.
#pragma once

#include <windows.h>

enum DirectXPlatform : DWORD { DirectXPlatformUnknown = 0, DirectXPlatformWin9x = 1, DirectXPlatformNT = 2 };

// version: 0 (none or unusable), 0x100, 0x200, 0x300, 0x500 or 0x600 (6 or
// later). A failing step is written to the debugger output, and the failures
// of the DirectDraw objects also shown in a box. Never throws.
void getDirectXVersion(DWORD& version, DWORD& platform);

inline constexpr DWORD kRequiredDirectXVersion = 0x600;
