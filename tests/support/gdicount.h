// The number of GDI objects this process holds, for the tests that look for
// leaks. The system's own count is asked first; where it is not kept (it
// answers 0 under Wine), every entry of the process's handle table is
// probed: a handle given by its table index alone names whichever object
// the entry holds.
#pragma once

#include <windows.h>

inline int liveGdiObjects()
{
    if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<int>(n);
    int n = 0;
    for (ULONG_PTR index = 1; index < 0x10000; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index))) ++n;
    return n;
}
