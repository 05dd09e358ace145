// The visual-map picture: packed DIBs in and out, refused bad ones, and the
// picture and view rectangles.
#include "framework/error.h"
#include "game/mapview/visualmap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
std::vector<uint8_t> packedDib(int w, int h, int bits)
{
    const size_t stride = ((w * bits + 31) / 32) * 4;
    const size_t palette = bits <= 8 ? 1024 : 0;
    std::vector<uint8_t> p(40 + palette + stride * h);
    BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = static_cast<WORD>(bits);
    std::memcpy(p.data(), &hd, 40);
    for (size_t i = 0; i < palette; i += 4) {
        p[40 + i] = static_cast<uint8_t>(i / 4);
        p[41 + i] = static_cast<uint8_t>(255 - i / 4);
    }
    for (size_t i = 40 + palette; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7);
    return p;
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
