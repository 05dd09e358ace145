/*
 * Registers a window class and creates a window of it; if the name is registered already,
 * registering fails, the result is ignored and the first procedure stays in force.
 */
#include "tests/framework/media_fixtures.h"

HWND createPlainWindow(const char* className, WNDPROC procedure, DWORD style, RECT place, HWND parent)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = procedure ? procedure : DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    return CreateWindowA(className, "", style, place.left, place.top, place.right - place.left,
                         place.bottom - place.top, parent, nullptr, wc.hInstance, nullptr);
}
