// Drawing operations of the device-context wrappers on memory bitmaps.
#include "framework/bitmap.h"
#include "framework/dc.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// A 16 by 16 canvas selected into its own memory DC, filled white.
struct Canvas {
    Canvas() : bitmap(nullptr, 0, 0), dc(nullptr)
    {
        // The bitmap is made compatible with the screen, since a fresh memory DC holds a
        // monochrome bitmap and would yield another one without colours.
        HDC screen = GetDC(nullptr);
        bitmap.createCompatible(screen, 16, 16);
        ReleaseDC(nullptr, screen);
        dc.select(bitmap.handle());
        dc.fillRect(0, 0, 15, 15, RGB(255, 255, 255));
    }
    // The bitmap, free to be selected elsewhere.
    HBITMAP handle()
    {
        // GDI allows a bitmap in only one DC at a time, so it has to leave this one before another
        // can use it.
        dc.deselect();
        return bitmap.handle();
    }
    int count(COLORREF colour)
    {
        // It is selected again because an earlier handle() call may have taken it out.
        dc.select(bitmap.handle());
        int n = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) n += GetPixel(dc.hdc, x, y) == colour;
        }
        return n;
    }
    COLORREF at(int x, int y)
    {
        dc.select(bitmap.handle());
        return GetPixel(dc.hdc, x, y);
    }
    // Declared before dc, so dc is destroyed first and the bitmap is no longer selected when its
    // own turn comes.
    ktCBitmap bitmap;
    ktCMemoryDC dc;
};

}  // namespace

TEST(DC, FillAndFrameIncludeRightAndBottom)
{
    Canvas c;
    c.dc.fillRect(0, 0, 9, 9, kBlue);
    // Columns and rows 0 to 9 make 10 by 10 pixels.
    EXPECT_EQ(c.count(kBlue), 100);
    EXPECT_EQ(c.at(9, 9), kBlue);
    EXPECT_NE(c.at(10, 9), kBlue);

    Canvas f;
    f.dc.frameRect(2, 2, 5, 5, kRed);
    // The outline of a 4 by 4 square: 16 pixels less the 2 by 2 inside.
    EXPECT_EQ(f.count(kRed), 12);
    EXPECT_EQ(f.at(5, 5), kRed);
    EXPECT_NE(f.at(3, 3), kRed);
}

TEST(DC, LinesDrawBothEnds)
{
    Canvas c;
    c.dc.drawLine(0, 0, 5, 0, kRed);
    // Pixels 0 to 5 make six. GDI's LineTo leaves out the end point, so the wrapper has to account
    // for it.
    EXPECT_EQ(c.count(kRed), 6);
    EXPECT_EQ(c.at(5, 0), kRed);

    HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
    c.dc.drawLine(0, 3, 0, 7, kBlue, pen);
    // A pen passed in stays the caller's to delete.
    DeleteObject(pen);
    EXPECT_EQ(c.count(kBlue), 5);

    c.dc.setPixel(15, 15, kMagenta);
    EXPECT_EQ(c.at(15, 15), kMagenta);
}

TEST(DC, BitmapCopiesPlainAndStretched)
{
    Canvas source;
    source.dc.fillRect(4, 4, 5, 5, kRed);  // 2 by 2 red square at (4, 4)
    Canvas target;
    // The source RECT excludes its right and bottom, unlike fillRect, so {4, 4, 6, 6} is exactly
    // the red square.
    target.dc.drawBitmap(10, 10, source.handle(), RECT{4, 4, 6, 6});
    EXPECT_EQ(target.count(kRed), 4);
    EXPECT_EQ(target.at(11, 11), kRed);

    Canvas stretched;
    stretched.dc.stretchBitmap(RECT{0, 0, 8, 8}, source.handle(), RECT{4, 4, 6, 6});
    EXPECT_EQ(stretched.count(kRed), 64);
}

TEST(DC, TransparentCopyLeavesTheKeyColourOut)
{
    for (COLORREF key : {kMagenta, kPaletteBlack}) {
        SCOPED_TRACE(key);
        // kPaletteBlack is a key value of its own that matches black pixels, so the source is
        // painted with plain black for it.
        COLORREF keyPixel = key == kPaletteBlack ? kBlack : key;
        Canvas source;
        source.dc.fillRect(0, 0, 15, 15, keyPixel);
        source.dc.fillRect(0, 0, 3, 3, kRed);
        Canvas target;
        target.dc.fillRect(0, 0, 15, 15, kBlue);
        target.dc.drawBitmapTransparent(2, 2, source.handle(), RECT{0, 0, 8, 8}, key);
        // Of the 8 by 8 pixels copied, the 4 by 4 red ones arrive and the 48 in the key colour
        // leave the blue alone.
        EXPECT_EQ(target.count(kRed), 16);
        EXPECT_EQ(target.count(kBlue), 256 - 16);
        EXPECT_EQ(target.at(2, 2), kRed);
        // The target's colours are put back.
        EXPECT_EQ(GetTextColor(target.dc.hdc), kBlack);
        EXPECT_EQ(GetBkColor(target.dc.hdc), RGB(255, 255, 255));

        ktCBitmap pasted(nullptr, 0, 0);
        pasted.createSized(16, 16);
        pasted.paste(0, 0, target.handle(), RECT{0, 0, 16, 16});
        pasted.pasteTransparent(8, 8, source.handle(), RECT{0, 0, 8, 8}, key);
        Canvas check;
        check.dc.drawBitmap(0, 0, pasted.handle(), RECT{0, 0, 16, 16});
        // 16 red pixels come with the copied target, at 2 to 5, and 16 more from the transparent
        // paste at 8 to 11, so the two squares do not overlap.
        EXPECT_EQ(check.count(kRed), 32);
    }
}

TEST(DC, EdgesAndRectangleHelpers)
{
    Canvas c;
    c.dc.drawEdgeSunken(RECT{0, 0, 8, 8});
    c.dc.drawEdgeRaised(RECT{8, 8, 16, 16});
    EXPECT_NE(c.at(0, 0), c.at(7, 7));
    EXPECT_NE(c.at(8, 8), c.at(15, 15));
    EXPECT_EQ(c.at(4, 4), RGB(255, 255, 255));

    RECT r{0, 0, 10, 10};
    // Traced through: {2, 2, 8, 8} after deflating, {7, 2, 13, 8} after the move right, {7, 0, 13,
    // 6} after the move up.
    deflateRect(r, 2);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);
    offsetRectX(r, 5);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.right, 13);
    EXPECT_EQ(r.top, 2);
    offsetRectY(r, -2);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 6);
}

TEST(DC, GdiHolderReleasesOnce)
{
    ktCGdiObject holder(CreateSolidBrush(kRed));
    // Copied because release() clears the member, and the test still has to ask GDI about the
    // brush afterwards.
    HGDIOBJ handle = holder.handle;
    EXPECT_NE(holder.release(), 0);
    EXPECT_EQ(holder.handle, nullptr);
    EXPECT_EQ(holder.release(), 0);
    EXPECT_EQ(GetObjectType(handle), 0u);
}
