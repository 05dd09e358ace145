/*
 * Finds the installed DirectX version by trying its interfaces, and the Windows platform by asking
 * the system. The version is a hexadecimal number such as 0x300, with 0 for unknown or failed. NT
 * 4 is judged by DirectInput alone; later NT systems and the others go through probeDirectDraw,
 * which climbs from one interface to the next. Failures on that way may open a message box, so a
 * call can block until the user answers.
 */
#include "game/shell/directxversion.h"

#include <ddraw.h>

#include <cstdio>

namespace {

using DirectDrawCreateFunction = HRESULT(WINAPI*)(GUID*, LPDIRECTDRAW*, IUnknown*);

void debugLine(const char* text)
{
    OutputDebugStringA(text);
}

void report(const char* text)
{
    debugLine(text);
    MessageBoxA(nullptr, text, nullptr, MB_OK);
}

// withBox: the failure is also shown, not only written to the debugger.
bool directInputPresent(bool withBox)
{
    // Returns false in both cases, so a caller can report and fail in one return statement.
    auto fail = [withBox](const char* text) {
        if (withBox) {
            report(text);
        } else {
            debugLine(text);
        }
        return false;
    };
    HMODULE input = LoadLibraryA("DINPUT.DLL");
    if (!input) return fail("Couldn't LoadLibrary DInput\r\n");
    // The export's presence is enough; nothing is called, and the library can be freed at once.
    bool found = GetProcAddress(input, "DirectInputCreateA") != nullptr;
    FreeLibrary(input);
    return found || fail("Couldn't GetProcAddress DInputCreate\r\n");
}

// NT 4 has no DirectDraw 3 beyond what DirectInput tells.
DWORD probeNt4()
{
    return directInputPresent(false) ? 0x300 : 0x200;
}

// The DirectDraw objects of the default device tell the version.
void probeDirectDraw(DWORD& version, DWORD& platform)
{
    HMODULE library = LoadLibraryA("DDRAW.DLL");
    if (!library) {
        version = platform = 0;
        return;
    }
    auto create = reinterpret_cast<DirectDrawCreateFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "DirectDrawCreate")));
    if (!create) {
        version = platform = 0;
        report("Couldn't LoadLibrary DDraw\r\n");
        FreeLibrary(library);
        return;
    }
    LPDIRECTDRAW draw = nullptr;
    if (FAILED(create(nullptr, &draw, nullptr))) {
        version = platform = 0;
        report("Couldn't create DDraw\r\n");
        FreeLibrary(library);
        return;
    }
    // The object goes before the library, because its Release code lives in DDRAW.DLL.
    auto finish = [&] {
        draw->Release();
        FreeLibrary(library);
    };

    // From here the version is raised after each successful step, so stopping at a missing
    // interface leaves the last value reached.
    version = 0x100;
    LPDIRECTDRAW2 draw2 = nullptr;
    if (FAILED(draw->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&draw2)))) {
        finish();
        report("Couldn't QI DDraw2\r\n");
        return;
    }
    draw2->Release();
    version = 0x200;

    // Without DirectInput the answer stays 0x200, whatever DirectDraw might still offer.
    if (!directInputPresent(true)) {
        finish();
        return;
    }
    version = 0x300;

    if (FAILED(draw->SetCooperativeLevel(nullptr, DDSCL_NORMAL))) {
        // Unlike a missing interface, a failure here or in CreateSurface discards the 0x300
        // already reached.
        version = 0;
        finish();
        report("Couldn't Set coop level\r\n");
        return;
    }
    DDSURFACEDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    LPDIRECTDRAWSURFACE surface = nullptr;
    HRESULT created = draw->CreateSurface(&description, &surface, nullptr);
    if (FAILED(created)) {
        version = 0;
        debugLine("Couldn't CreateSurface\r\n");
        char text[64];
        std::snprintf(text, sizeof text, "Couldn't CreateSurface  %lx\r\n", static_cast<unsigned long>(created));
        MessageBoxA(nullptr, text, nullptr, MB_OK);
        finish();
        return;
    }
    LPDIRECTDRAWSURFACE3 surface3 = nullptr;
    // The surface's interfaces decide the rest: neither leaves 0x300, the third gives 0x500, and
    // the fourth, asked for just when the third exists, raises that to 0x600.
    if (SUCCEEDED(surface->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&surface3)))) {
        version = 0x500;
        surface3->Release();
        LPDIRECTDRAWSURFACE4 surface4 = nullptr;
        if (SUCCEEDED(surface->QueryInterface(IID_IDirectDrawSurface4, reinterpret_cast<void**>(&surface4)))) {
            version = 0x600;
            surface4->Release();
        }
    }
    // The surface is released before finish lets go of the DirectDraw object and unloads the
    // library.
    surface->Release();
    finish();
}

}  // namespace

void getDirectXVersion(DWORD& version, DWORD& platform)
{
    // Both outputs are set before anything can fail, so an early return still gives version 0 and
    // an unknown platform.
    version = 0;
    platform = DirectXPlatformUnknown;
    OSVERSIONINFOA os{};
    os.dwOSVersionInfoSize = sizeof os;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&os)) return;
#pragma GCC diagnostic pop
    if (os.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        platform = DirectXPlatformNT;
        if (os.dwMajorVersion < 4) {
            platform = DirectXPlatformUnknown;
            return;
        }
        // NT 4 returns here and never creates a DirectDraw object; version 5 and above fall
        // through to the full probe.
        if (os.dwMajorVersion == 4) {
            version = probeNt4();
            return;
        }
    } else {
        platform = DirectXPlatformWin9x;
    }
    // This may also overwrite the platform found above: it becomes 0 when DirectDraw can't be
    // loaded or created.
    probeDirectDraw(version, platform);
}
