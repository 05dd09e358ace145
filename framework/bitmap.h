// The bitmap holder with its own BMP reader and the conversion of a
// device-independent bitmap into one compatible with the screen.
#pragma once

#include "framework/dc.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class ktCFile;

// A loaded DIB: one block holding a 40-byte info header, the colour table
// (header.biClrUsed entries of 4 bytes) and the pixel bits right behind it.
class ktCDib {
public:
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(block.data()); }
    BITMAPINFOHEADER& header() { return info()->bmiHeader; }
    RGBQUAD* palette() { return info()->bmiColors; }
    int paletteEntries() { return static_cast<int>(header().biClrUsed); }
    uint8_t* bits() { return block.data() + sizeof(BITMAPINFOHEADER) + 4 * paletteEntries(); }
    int width() { return header().biWidth; }
    // Rows in the picture, whichever way they are stored.
    int height() { return header().biHeight < 0 ? -header().biHeight : header().biHeight; }
    int stride() { return ((header().biBitCount * width() + 31) / 32) * 4; }

    std::vector<uint8_t> block;
};

class ktCBitmap {
public:
    enum Flags { Mirror = 1, Flip = 2, Smooth = 4 };

    ktCBitmap() = default;
    // A bitmap compatible with dc.
    ktCBitmap(HDC dc, int width, int height);
    // Subclasses recolour while loading; owners free holders through this base.
    virtual ~ktCBitmap() = default;
    ktCBitmap(const ktCBitmap&) = delete;
    ktCBitmap& operator=(const ktCBitmap&) = delete;

    // Run on every DIB before it becomes a bitmap, in this order. They may
    // change the colour table and the bits; the base does nothing.
    virtual void recolour(BITMAPINFO* dib);
    virtual void prepareBits(BITMAPINFO* dib);

    HBITMAP handle() const { return static_cast<HBITMAP>(object.handle); }
    int release() { return object.release(); }
    SIZE getSize() const;

    void createCompatible(HDC dc, int width, int height);
    void* createDibSection(HDC dc, const BITMAPINFO* info, UINT usage, HANDLE section = nullptr,
                           DWORD offset = 0);
    // A bitmap of the given size whose contents are to be overwritten.
    void createSized(int width, int height);

    // Loads a BMP file (flags: Mirror, Flip). A file that cannot be opened
    // or read throws ktCFileError, a bad picture ktCBitmapError.
    void loadFile(const char* fileName, int flags = 0);
    // The rectangle (right and bottom exclusive, in the unflipped picture)
    // of a BMP file as a bitmap of the rectangle's size.
    void loadFilePart(const char* fileName, int left, int top, int right, int bottom, int flags = 0);
    // A BMP file image in memory; keepColour == tintColour: no tint.
    void createFromMemory(const void* image, size_t size, COLORREF keepColour, COLORREF tintColour);

    void paste(int x, int y, HBITMAP bitmap, const RECT& sourceRect);
    void pasteTransparent(int x, int y, HBITMAP bitmap, const RECT& sourceRect, COLORREF keyColour);

    // Reads a DIB from the file's current position (with or without the
    // 14-byte file header). Every header value is checked before use: a bad
    // or truncated picture throws ktCBitmapError and nothing past the
    // picture is read.
    static ktCDib readDib(ktCFile& file);
    static ktCDib readDib(const void* image, size_t size);

    // The screen-compatible bitmap of dib (not stored in the holder).
    // keepColour != tintColour tints the colour table; with Smooth scaling
    // tintColour is also the key pixel value (bytes in memory order: its
    // low, middle and high byte) that is never blended. Throws
    // ktCBitmapError when the bitmap cannot be made.
    HBITMAP createFromDib(ktCDib& dib, UINT usage, int flags, COLORREF keepColour, COLORREF tintColour,
                          double scale);

    ktCGdiObject object;
};

// Colour-table entries a header implies (biSize 12: core header).
int dibPaletteEntries(const BITMAPINFOHEADER& header);
// Every entry but keepColour has its red, green and blue scaled by tint / 255.
void tintPalette(ktCDib& dib, COLORREF keepColour, COLORREF tintColour);
