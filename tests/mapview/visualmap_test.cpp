// The visual-map picture: packed DIBs in and out, refused bad ones, and the
// picture and view rectangles.
#include "framework/error.h"
#include "game/mapview/visualmap.h"
#include "tests/support/bmpwriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// A packed DIB as the map files hold it: no file header and, for 8 bits or
// fewer, a full 256-entry colour table.
std::vector<uint8_t> packedDib(int w, int h, int bits)
{
    BmpSpec bmp;
    bmp.bits = bits;
    bmp.width = w;
    bmp.height = h;
    bmp.fileHeader = false;
    if (bits <= 8)
        for (int i = 0; i < 256; ++i) bmp.palette.push_back(RGB(i, 255 - i, i / 2));
    bmp.pixel = [bits](int x, int y) { return bits <= 8 ? uint32_t((x + 3 * y) & 0xFF) : uint32_t(RGB(x, y, x ^ y)); };
    return makeBmp(bmp);
}
}  // namespace

TEST(VisualMap, PackedDibsRoundTripWithTheirColourTable)
{
    for (int bits : {8, 24}) {
        const std::vector<uint8_t> in = packedDib(30, 20, bits);
        VNQCVisualMap map;
        map.receivePicture(true, 3, 5, in);
        EXPECT_TRUE(map.fitWholeMap);
        EXPECT_EQ(map.pictureRow, 5);
        std::vector<uint8_t> out;
        ASSERT_TRUE(map.exportPicture(out));
        ASSERT_EQ(out.size(), in.size()) << bits;
        EXPECT_EQ(std::memcmp(out.data() + 40, in.data() + 40, in.size() - 40), 0) << bits;
        map.freePicture();
        std::vector<uint8_t> untouched{1};
        EXPECT_FALSE(map.exportPicture(untouched));
        EXPECT_EQ(untouched.size(), 1u);
    }
}

TEST(VisualMap, BadPackedDibsAreRefused)
{
    std::vector<uint8_t> cut = packedDib(30, 20, 24);
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> noHeader(20, 0);
    std::vector<uint8_t> zeroWidth = packedDib(30, 20, 24);
    std::memset(zeroWidth.data() + 4, 0, 4);
    std::vector<uint8_t> oddBits = packedDib(30, 20, 24);
    oddBits[14] = 13;
    for (const auto* bad : {&cut, &noHeader, &zeroWidth, &oddBits}) {
        VNQCVisualMap map;
        try {
            map.setPicture(*bad);
            ADD_FAILURE() << "accepted";
        } catch (ktCError* e) {
            EXPECT_NE(dynamic_cast<ktCBitmapError*>(e), nullptr);
            delete e;
        }
        EXPECT_FALSE(map.hasPicture());
    }
}

TEST(VisualMap, PictureAndViewRectangles)
{
    VNQCVisualMap map;
    map.setPicture(packedDib(960, 48, 24));
    RECT p = map.pictureRect(32, SIZE{0, 0});
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.right, 640);
    RECT v = map.viewRect(32, 5, 0, SIZE{100, 100});
    EXPECT_EQ((v.left - p.left) * 48 / 32, 240);
    map.pictureRow = 1;  // an odd anchor shifts both by half a hex
    p = map.pictureRect(32, SIZE{0, 0});
    v = map.viewRect(32, 5, 1, SIZE{100, 100});
    EXPECT_EQ(p.left, 16);
    EXPECT_EQ(v.left - p.left, 160);
    EXPECT_EQ(p.top, 24);
    map.fitWholeMap = true;
    p = map.pictureRect(48, SIZE{1224, 912});
    EXPECT_EQ(p.right, 1224);
    EXPECT_EQ(p.bottom, 912);
}

TEST(VisualMap, TheViewShowsThePartOfThePictureUnderIt)
{
    VNQCVisualMap map;
    map.setPicture(packedDib(960, 480, 24));
    // At 32 pixels the picture covers 640 x 320 map pixels; with the origin
    // at column 5 the view's left edge is picture x 160 x 48 / 32 = 240.
    VNQCVisualMap::ViewCopy c = map.copyForView(32, SIZE{2000, 2000}, 5, 0, SIZE{200, 100});
    EXPECT_FALSE(c.fillBlack);
    EXPECT_TRUE(c.any);
    EXPECT_TRUE(c.stretch);
    EXPECT_EQ(c.dest.left, 0);
    EXPECT_EQ(c.dest.right, 200);
    EXPECT_EQ(c.source.left, 240);
    EXPECT_EQ(c.source.right, 240 + 300);
    EXPECT_EQ(c.source.bottom, 150);

    // The view partly left of the picture: black first, the picture starts
    // at its own left edge in the view, from its first pixel.
    map.pictureCol = 2;
    c = map.copyForView(48, SIZE{4000, 4000}, 0, 0, SIZE{300, 200});
    EXPECT_TRUE(c.fillBlack);
    EXPECT_FALSE(c.stretch);  // 48 pixels: copied as it is
    EXPECT_EQ(c.dest.left, 96);
    EXPECT_EQ(c.dest.right, 300);
    EXPECT_EQ(c.source.left, 0);
    EXPECT_EQ(c.source.right, 204);

    // A view beyond the picture's right edge shows nothing of it.
    c = map.copyForView(48, SIZE{4000, 4000}, 40, 0, SIZE{300, 200});
    EXPECT_TRUE(c.fillBlack);
    EXPECT_FALSE(c.any);

    // Stretched over the whole map: 600 x 400 on 1,224 x 912 map pixels;
    // each edge of the source taken at the nearest picture pixel.
    VNQCVisualMap whole;
    whole.setPicture(packedDib(600, 400, 24));
    whole.fitWholeMap = true;
    c = whole.copyForView(48, SIZE{1224, 912}, 5, 4, SIZE{400, 300});
    EXPECT_TRUE(c.fillBlack);
    EXPECT_TRUE(c.stretch);
    // The view starts at map pixel (240, 144): 240 x 600 / 1224 = 117.6,
    // 144 x 400 / 912 = 63.2; its size 400 x 300 is 196.1 x 131.6.
    EXPECT_EQ(c.source.left, 118);
    EXPECT_EQ(c.source.top, 63);
    EXPECT_EQ(c.source.right - c.source.left, 196);
    EXPECT_EQ(c.source.bottom - c.source.top, 132);
}
