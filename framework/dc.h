// Device-context wrappers with the drawing operations the windows use, and
// the holder of one GDI handle. Co-ordinates are device units of the DC.
#pragma once

#include <windows.h>

// Palette-relative black: the default key colour of transparent copies.
inline constexpr COLORREF kPaletteBlack = 0x02000000;

// Owns one GDI handle (bitmap, palette, brush ...); null when empty.
class ktCGdiObject {
public:
    explicit ktCGdiObject(HGDIOBJ object = nullptr) : handle(object) {}
    ~ktCGdiObject() { release(); }
    ktCGdiObject(const ktCGdiObject&) = delete;
    ktCGdiObject& operator=(const ktCGdiObject&) = delete;

    // Deletes the held handle; answers DeleteObject's result, 0 when empty.
    int release();
    // Takes over object, releasing the one held before.
    void reset(HGDIOBJ object);
    // Gives the handle up without deleting it.
    HGDIOBJ detach();

    HGDIOBJ handle = nullptr;
};

// Wraps an HDC it does not own; subclasses obtain and release theirs.
class ktCDC {
public:
    explicit ktCDC(HDC dc = nullptr) : hdc(dc) {}
    virtual ~ktCDC() = default;
    ktCDC(const ktCDC&) = delete;
    ktCDC& operator=(const ktCDC&) = delete;

    void attach(HDC dc) { hdc = dc; }

    // sourceRect: right and bottom exclusive.
    void drawBitmap(int x, int y, HBITMAP bitmap, const RECT& sourceRect);
    void stretchBitmap(const RECT& destRect, HBITMAP bitmap, const RECT& sourceRect);
    // Leaves out the source pixels of keyColour (through a monochrome mask).
    void drawBitmapTransparent(int x, int y, HBITMAP bitmap, const RECT& sourceRect, COLORREF keyColour);
    // Both end points are drawn. pen null: a one-pixel solid pen of colour.
    void drawLine(int x1, int y1, int x2, int y2, COLORREF colour, HPEN pen = nullptr);
    // right and bottom inclusive.
    void frameRect(int left, int top, int right, int bottom, COLORREF colour);
    void fillRect(int left, int top, int right, int bottom, COLORREF colour);
    void setPixel(int x, int y, COLORREF colour);
    void drawEdgeRaised(const RECT& rect);
    void drawEdgeSunken(const RECT& rect);

    HDC hdc = nullptr;
};

class ktCClientDC : public ktCDC {
public:
    explicit ktCClientDC(HWND window);
    ~ktCClientDC() override;
    HWND hwnd;
};

class ktCPaintDC : public ktCDC {
public:
    explicit ktCPaintDC(HWND window);
    ~ktCPaintDC() override;
    HWND hwnd;
    PAINTSTRUCT paint{};
};

// A memory DC compatible with dc (null: with the screen). Whatever was
// selected into it is put back before it is deleted.
class ktCMemoryDC : public ktCDC {
public:
    explicit ktCMemoryDC(HDC dc);
    // ... with object selected into it at once.
    ktCMemoryDC(HDC dc, HGDIOBJ object);
    ~ktCMemoryDC() override;
    void select(HGDIOBJ object);
    // Puts back what the DC held at first, freeing the selected bitmap for
    // use in another DC.
    void deselect();

private:
    HGDIOBJ original_ = nullptr;
};

void deflateRect(RECT& rect, int d);
void offsetRectX(RECT& rect, int dx);
void offsetRectY(RECT& rect, int dy);
