/*
 * Keeps a palette's buttons in a plain list and reaches each by its id. Enabling, showing,
 * latching and redrawing all go through find and quietly do nothing for an id that was never
 * added. A changed latch is followed by redraw, so the new look is painted at once.
 */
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
    // When two buttons carry the same id, the one added first is found and the later one is out of
    // reach.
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
    // SW_SHOWNA shows the button without activating it.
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

void paintPaletteFace(HDC dc, const ktCBitmap* picture, const RECT* only)
{
    if (only) paintPictureRect(dc, picture, *only);
    else paintWholePicture(dc, picture);
}
