/*
 * Finds Direct3DCreate8 at run time through a library handle kept between calls, and calls it anew
 * for each request.
 */
#include "weaponbook/d3d8api.h"

namespace d3d8 {

void* create()
{
    static HMODULE library = LoadLibraryA("d3d8.dll");
    if (!library) return nullptr;
    using Create = void*(__stdcall*)(UINT);
    auto entry = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate8")));
    return entry ? entry(kSdkVersion) : nullptr;
}

}  // namespace d3d8
