/*
 * Draws on a device context through GDI and pairs each obtained DC or created object with its
 * release. The drawing methods work on whatever hdc holds; the derived classes fill it on
 * construction and give it back on destruction. Bitmap copies select the source into a temporary
 * ktCMemoryDC, which puts the first object back before it goes. Pens, brushes and masks made on
 * the way are held by ktCGdiObject, so they must be out of every DC when that holder ends.
 */
#include "framework/dc.h"

int ktCGdiObject::release()
{
    if (!handle) return 0;
    int result = DeleteObject(handle);
    handle = nullptr;
    return result;
}

void ktCGdiObject::reset(HGDIOBJ object)
{
    // Without this test, resetting to the handle already held would delete it and then keep the
    // dead handle.
    if (object == handle) return;
    release();
    handle = object;
}

HGDIOBJ ktCGdiObject::detach()
{
    HGDIOBJ held = handle;
    handle = nullptr;
    return held;
}

void ktCDC::drawBitmap(int x, int y, HBITMAP bitmap, const RECT& source)
{
    ktCMemoryDC memory(hdc);
    memory.select(bitmap);
    BitBlt(hdc, x, y, source.right - source.left, source.bottom - source.top, memory.hdc, source.left,
           source.top, SRCCOPY);
}

void ktCDC::stretchBitmap(const RECT& dest, HBITMAP bitmap, const RECT& source)
{
    ktCMemoryDC memory(hdc);
    memory.select(bitmap);
    StretchBlt(hdc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, memory.hdc,
               source.left, source.top, source.right - source.left, source.bottom - source.top, SRCCOPY);
}

void ktCDC::drawBitmapTransparent(int x, int y, HBITMAP bitmap, const RECT& source, COLORREF key)
{
    int width = source.right - source.left;
    int height = source.bottom - source.top;
    if (width <= 0 || height <= 0) return;
    ktCMemoryDC image(hdc);
    image.select(bitmap);

    // Mask 1 where the source is the key colour.
    ktCGdiObject maskBitmap(CreateBitmap(width, height, 1, 1, nullptr));
    // Declared after maskBitmap so that it is destroyed first: the bitmap has to leave the DC
    // before it can be deleted.
    ktCMemoryDC mask(hdc);
    mask.select(maskBitmap.handle);
    // A colour-to-monochrome copy turns pixels equal to the source DC's background colour into 1
    // and the rest into 0, so the key is set as background for this one copy.
    COLORREF oldImageBack = SetBkColor(image.hdc, key);
    BitBlt(mask.hdc, 0, 0, width, height, image.hdc, source.left, source.top, SRCCOPY);
    SetBkColor(image.hdc, oldImageBack);

    // Mono-to-colour steps: mask 1 gives white, 0 black.
    COLORREF oldText = SetTextColor(hdc, kPaletteBlack);
    COLORREF oldBack = SetBkColor(hdc, RGB(255, 255, 255));
    // With a black key the AND blackens the picture's place and the OR fills it, key pixels adding
    // 0. Any other key needs the XOR steps: for destination D and source S, a key pixel gives
    // ((D^S) & white) ^ S = D, another pixel ((D^S) & 0) ^ S = S.
    if (key == kPaletteBlack) {
        BitBlt(hdc, x, y, width, height, mask.hdc, 0, 0, SRCAND);
        BitBlt(hdc, x, y, width, height, image.hdc, source.left, source.top, SRCPAINT);
    } else {
        BitBlt(hdc, x, y, width, height, image.hdc, source.left, source.top, SRCINVERT);
        BitBlt(hdc, x, y, width, height, mask.hdc, 0, 0, SRCAND);
        BitBlt(hdc, x, y, width, height, image.hdc, source.left, source.top, SRCINVERT);
    }
    SetTextColor(hdc, oldText);
    SetBkColor(hdc, oldBack);
}

void ktCDC::drawLine(int x1, int y1, int x2, int y2, COLORREF colour, HPEN pen)
{
    ktCGdiObject own;
    if (!pen) {
        own.reset(CreatePen(PS_SOLID, 1, colour));
        pen = static_cast<HPEN>(own.handle);
    }
    HGDIOBJ old = SelectObject(hdc, pen);
    MoveToEx(hdc, x1, y1, nullptr);
    LineTo(hdc, x2, y2);
    // LineTo stops short of its end point, so that pixel is set here, in colour even when the
    // caller's pen has another.
    SetPixel(hdc, x2, y2, colour);
    // The pen must be deselected before own deletes it on return.
    SelectObject(hdc, old);
}

void ktCDC::frameRect(int left, int top, int right, int bottom, COLORREF colour)
{
    ktCGdiObject brush(CreateSolidBrush(colour));
    // FrameRect leaves out the right and bottom edges, hence the + 1: left 10 and right 19 frame
    // ten pixels.
    RECT rect{left, top, right + 1, bottom + 1};
    FrameRect(hdc, &rect, static_cast<HBRUSH>(brush.handle));
}

void ktCDC::fillRect(int left, int top, int right, int bottom, COLORREF colour)
{
    ktCGdiObject brush(CreateSolidBrush(colour));
    RECT rect{left, top, right + 1, bottom + 1};
    FillRect(hdc, &rect, static_cast<HBRUSH>(brush.handle));
}

void ktCDC::setPixel(int x, int y, COLORREF colour)
{
    SetPixel(hdc, x, y, colour);
}

void ktCDC::drawEdgeRaised(const RECT& rect)
{
    RECT r = rect;
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT);
}

void ktCDC::drawEdgeSunken(const RECT& rect)
{
    RECT r = rect;
    DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT);
}

ktCClientDC::ktCClientDC(HWND window) : ktCDC(GetDC(window)), hwnd(window) {}

ktCClientDC::~ktCClientDC()
{
    if (hdc) ReleaseDC(hwnd, hdc);
}

ktCPaintDC::ktCPaintDC(HWND window) : hwnd(window)
{
    hdc = BeginPaint(window, &paint);
}

ktCPaintDC::~ktCPaintDC()
{
    EndPaint(hwnd, &paint);
}

ktCMemoryDC::ktCMemoryDC(HDC dc) : ktCDC(CreateCompatibleDC(dc)) {}

ktCMemoryDC::ktCMemoryDC(HDC dc, HGDIOBJ object) : ktCMemoryDC(dc) { select(object); }

ktCMemoryDC::~ktCMemoryDC()
{
    if (!hdc) return;
    if (original_) SelectObject(hdc, original_);
    DeleteDC(hdc);
}

void ktCMemoryDC::select(HGDIOBJ object)
{
    HGDIOBJ previous = SelectObject(hdc, object);
    // Keeps just the first object replaced, so after several selects the DC still gets back what
    // it was created with.
    if (!original_) original_ = previous;
}

void ktCMemoryDC::deselect()
{
    if (!original_) return;
    SelectObject(hdc, original_);
    original_ = nullptr;
}

void deflateRect(RECT& rect, int d)
{
    rect.left += d;
    rect.top += d;
    rect.right -= d;
    rect.bottom -= d;
}

void offsetRectX(RECT& rect, int dx)
{
    rect.left += dx;
    rect.right += dx;
}

void offsetRectY(RECT& rect, int dy)
{
    rect.top += dy;
    rect.bottom += dy;
}
