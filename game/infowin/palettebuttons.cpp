#include "game/infowin/palettebuttons.h"

#include "game/infowin/palettebase.h"
#include "game/shell/bitmapbutton.h"

VNQCBitmapButton* VNQCPaletteButtons::add(VNQCBitmapButton* button, const char* label)
{
    if (!button) return nullptr;
    if (label) button->setCaption(label);
    buttons_.push_back(button);
    return button;
}

VNQCBitmapButton* VNQCPaletteButtons::find(int id) const
{
    for (VNQCBitmapButton* b : buttons_)
        if (b->id == id) return b;
    return nullptr;
}

void VNQCPaletteButtons::enable(int id, bool on)
{
    if (VNQCBitmapButton* b = find(id)) EnableWindow(b->hwnd, on ? TRUE : FALSE);
}

void VNQCPaletteButtons::show(int id, bool on)
{
    if (VNQCBitmapButton* b = find(id)) ShowWindow(b->hwnd, on ? SW_SHOWNA : SW_HIDE);
}

void VNQCPaletteButtons::setLatch(int id, bool on)
{
    if (VNQCBitmapButton* b = find(id)) {
        b->setLatched(on);
        redraw(id);
    }
}

void VNQCPaletteButtons::flipLatch(int id)
{
    if (VNQCBitmapButton* b = find(id)) setLatch(id, !b->latched());
}

void VNQCPaletteButtons::redraw(int id)
{
    if (VNQCBitmapButton* b = find(id)) {
        b->skipNextDraw = false;
        InvalidateRect(b->hwnd, nullptr, FALSE);
        UpdateWindow(b->hwnd);
    }
}

bool paintFromPicture(HWND window, WindowMessage& m, const ktCBitmap* picture)
{
    switch (m.message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        paintWholePicture(dc, picture);
        EndPaint(window, &ps);
        m.result = 0;
        return true;
    }
    case WM_ERASEBKGND: {
        RECT update{};
        if (!GetUpdateRect(window, &update, FALSE)) GetClientRect(window, &update);
        paintPictureRect(reinterpret_cast<HDC>(m.wParam), picture, update);
        m.result = 1;
        return true;
    }
    default:
        return false;
    }
}
