// Where hexes lie in the map window and back: the pixel of a hex, the hex
// under a pixel on its borders, in odd rows and at the edges of the map,
// the visible counts and the clipped copies.
#include "game/mapview/mapgeometry.h"

#include <gtest/gtest.h>

namespace {

struct PointCase {
    int d, originCol, originRow, x, y;
    HexPoint hex;
    const char* why;
};

// The true hex of a pixel, found from the hex outlines themselves: the
// point lies in the hex whose d x d cell holds it below the slanted top
// edges, or in the row above when it is left of / right of those edges.
const PointCase kPoints[] = {
    {48, 0, 0, 24, 0, {0, 0}, "top vertex of the first hex"},
    {48, 0, 0, 0, 0, {-1, -1}, "top-left corner: upper-left neighbour of an even row"},
    {48, 0, 0, 47, 0, {0, -1}, "top-right corner: the hex above to the right"},
    {48, 0, 0, 30, 11, {0, 0}, "inside the right slant: 30 - 24 = 6 is not more than 22"},
    {48, 0, 0, 47, 11, {0, -1}, "rightmost pixel column belongs to the row above"},
    {48, 0, 0, 18, 11, {0, 0}, "left slant, just inside: 18 is not less than 2 x 1 - 2"},
    {48, 0, 0, 1, 11, {0, 0}, "left slant at its lowest row: only column 0 goes up"},
    {48, 0, 0, 0, 11, {-1, -1}, "leftmost pixel column goes up-left"},
    {48, 0, 0, 12, 12, {0, 0}, "below the slanted band: always the row's own hex"},
    {48, 0, 0, 48, 36, {0, 1}, "top vertex of the first odd-row hex"},
    {48, 0, 0, 24, 36, {0, 0}, "top-left corner of an odd-row cell lies in the even hex above"},
    {48, 0, 0, 10, 40, {0, 0}, "odd row band, above the slant: the even hex above"},
    {48, 0, 0, 10, 46, {-1, 1}, "odd row left of its first hex, below the slant: column -1"},
    {48, 0, 0, 23, 36, {0, 0}, "rightmost column of the odd row's cell -1 goes up to the even hex"},
    {48, 0, 0, 71, 36, {1, 0}, "odd row, right end of the cell's slant: up-right stays column + 1"},
    {48, 0, 0, 47, 48, {0, 1}, "odd row body, right of the shifted start"},
    {32, 10, 5, 0, 0, {9, 5}, "odd origin row: x 0 is the top vertex of the hex left of the origin"},
    {32, 10, 5, 16, 0, {10, 4}, "odd origin row: its cell corner lies in the even hex above"},
    {16, 0, 0, 5, -3, {-1, -1}, "above the view: the odd row -1, left of the origin"},
    {16, 250, 250, 16 * 6 - 1, 12 * 6 + 5, {255, 256}, "past the last column and row of a 256 map"},
};

}  // namespace

TEST(MapGeometry, HexFromPointFollowsTheHexBorders)
{
    for (const PointCase& c : kPoints) {
        ViewGeometry g{c.d, c.originCol, c.originRow, 800, 600};
        EXPECT_EQ(hexFromPoint(g, c.x, c.y), c.hex) << c.why << " (" << c.x << ", " << c.y << ")";
    }
}

TEST(MapGeometry, EveryPixelOfAHexCellBelowTheSlantsMapsBackToTheHex)
{
    for (int d : {16, 32, 48}) {
        ViewGeometry g{d, 3, 7, 800, 600};
        for (int row = 7; row <= 10; ++row) {
            for (int col = 3; col <= 6; ++col) {
                const POINT p = hexToPixel(g, col, row);
                // The body of a hex: from the end of the top slant to the
                // start of the next row.
                for (int y = d / 4; y < 3 * d / 4; ++y)
                    for (int x = 0; x < d; ++x)
                        ASSERT_EQ(hexFromPoint(g, p.x + x, p.y + y), (HexPoint{col, row}))
                            << "d " << d << " hex " << col << "," << row << " at " << x << "," << y;
            }
        }
    }
}

TEST(MapGeometry, HexToPixelShiftsOddRowsByTheirAbsoluteParity)
{
    ViewGeometry g{48, 0, 0, 800, 600};
    EXPECT_EQ(hexToPixel(g, 0, 0).x, 0);
    EXPECT_EQ(hexToPixel(g, 0, 1).x, 24);
    EXPECT_EQ(hexToPixel(g, 0, 1).y, 36);
    EXPECT_EQ(hexToPixel(g, 2, 3).x, 120);
    EXPECT_EQ(hexToPixel(g, 2, 3).y, 108);
    ViewGeometry odd{16, 0, 1, 800, 600};
    EXPECT_EQ(hexToPixel(odd, 0, 1).x, 8);   // row 1 is odd, whatever the origin
    EXPECT_EQ(hexToPixel(odd, 0, -1).x, 8);  // and so is row -1
    EXPECT_EQ(hexToPixel(odd, 0, -1).y, -24);
}

TEST(MapGeometry, CountsAndMapSize)
{
    EXPECT_EQ(visibleHexCounts(16, 800, 600).cx, 49);
    EXPECT_EQ(visibleHexCounts(16, 800, 600).cy, 49);
    EXPECT_EQ(coveringHexCounts(48, 1024, 768).cx, 22);
    EXPECT_EQ(coveringHexCounts(48, 1024, 768).cy, 22);
    EXPECT_EQ(mapPixelSize(32, 10, 8).cx, 336);
    EXPECT_EQ(mapPixelSize(32, 10, 8).cy, 200);
}

TEST(MapGeometry, CopiesAreClippedToTheView)
{
    int x = -10, y = 5;
    RECT src{48, 0, 96, 48};
    ASSERT_TRUE(clipCopyToView(x, y, src, 200, 100));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(src.left, 58);  // the right 38 columns
    EXPECT_EQ(src.right, 96);
    x = 190;
    y = 80;
    src = RECT{0, 0, 48, 48};
    ASSERT_TRUE(clipCopyToView(x, y, src, 200, 100));
    EXPECT_EQ(src.right, 10);
    EXPECT_EQ(src.bottom, 20);
    x = 200;
    y = 0;
    src = RECT{0, 0, 48, 48};
    EXPECT_FALSE(clipCopyToView(x, y, src, 200, 100));

    int gx = 0, gy = 0;
    RECT back{-5, 90, 20, 120};
    ASSERT_TRUE(clipGrabFromView(gx, gy, back, 200, 100));
    EXPECT_EQ(gx, 5);
    EXPECT_EQ(back.left, 0);
    EXPECT_EQ(back.right, 20);
    EXPECT_EQ(back.bottom, 100);
}
