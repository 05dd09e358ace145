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
