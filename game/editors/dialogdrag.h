// The setup dialogs are dragged by any point of their own surface; the
// frame's parts (the close box) and the controls keep their meaning.
#pragma once

#include "framework/window.h"

inline bool dragByClientArea(HWND window, WindowMessage& m)
{
    if (m.message != WM_NCHITTEST) return false;
    if (DefWindowProcA(window, m.message, m.wParam, m.lParam) != HTCLIENT) return false;
    m.result = HTCAPTION;
    return true;
}
