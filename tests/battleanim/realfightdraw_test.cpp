// The painters' pixel work on a drawing layer. Expected pixels are worked
// out by hand per 5-bit channel.
#include "game/battleanim/realfightdraw.h"

#include "game/battleanim/realfightpanels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the pixel arithmetic first on plain arrays, then through a panel canvas laid over a
// zeroed in-memory layer. The array tests pin down rounding, saturation and skipped pixels. The
// layer tests pair single-pixel checks at the edges with counts over the whole layer, so a stray
// write anywhere shows up. The last two tests need no pixels: they compare the copy pieces of a
// scrolling sky and the picture number of the waves with worked values.
constexpr std::uint16_t kWhite = 0x7FFF;

TEST(BlendRow, WeighsTheSheetBySixteenths)
{
    struct Case {
        int level;
        std::uint16_t sheet, layer, want;
    };
    // Sixteenths are built from halves, quarters, eighths and sixteenths, each truncated before
    // adding. The layer's share loses bits the same way: at level 1 a white layer keeps 15 + 7 + 3
    // + 1 = 26, not 29. That row also shows that a sheet pixel of 0 is blended as black, not
    // skipped.
    const Case cases[] = {
        {16, rgb555(3, 9, 27), kWhite, rgb555(3, 9, 27)},  // a copy
        {8, kWhite, 0, rgb555(15, 15, 15)},                // half of 31, truncated
        {1, kWhite, 0, rgb555(1, 1, 1)},                   // one sixteenth of 31
        {15, kWhite, 0, rgb555(26, 26, 26)},               // 15 + 7 + 3 + 1: each term truncated
        {1, 0, kWhite, rgb555(26, 26, 26)},                // the layer keeps 15/16
        {4, rgb555(16, 0, 0), rgb555(0, 0, 16), rgb555(4, 0, 12)},
        {12, rgb555(16, 0, 0), rgb555(0, 0, 16), rgb555(12, 0, 4)},
    };
    for (const Case& c : cases) {
        // Blending writes in place, so each case works on its own copy of the layer pixel.
        std::uint16_t layer = c.layer;
        blendRow(&layer, &c.sheet, 1, c.level);
        EXPECT_EQ(layer, c.want) << "level " << c.level << " sheet " << std::hex << c.sheet;
    }
}

TEST(BlendRow, SkipsTransparentPixelsAndLevelZero)
{
    const std::uint16_t sheet[3] = {kWhite, kSheetTransparent, kWhite};
    // Three different values, so a pixel left alone can be told from one copied from a neighbour.
    std::uint16_t layer[3] = {1, 2, 3};
    blendRow(layer, sheet, 3, 0);
    EXPECT_EQ(layer[0], 1);
    EXPECT_EQ(layer[2], 3);
    blendRow(layer, sheet, 3, 16);
    EXPECT_EQ(layer[0], kWhite);
    EXPECT_EQ(layer[1], 2);
    EXPECT_EQ(layer[2], kWhite);
}

TEST(AddColour, SaturatesEachChannelForEvenAndOddCounts)
{
    // With a count of 3 the fourth output must keep its 9, which catches a write past the end.
    for (int count : {4, 3}) {
        const std::uint16_t source[4] = {0, rgb555(30, 0, 5), kWhite, rgb555(1, 31, 0)};
        std::uint16_t out[4] = {9, 9, 9, 9};
        addColourToPixels(out, source, rgb555(3, 4, 5), count);
        EXPECT_EQ(out[0], rgb555(3, 4, 5));
        EXPECT_EQ(out[1], rgb555(31, 4, 10));
        EXPECT_EQ(out[2], kWhite);
        EXPECT_EQ(out[3], count == 4 ? rgb555(4, 31, 5) : 9);
        // Left unset on purpose of the count: only the first count entries are written and read
        // back.
        std::uint16_t white[4];
        addColourToPixels(white, source, kWhite, count);
        for (int i = 0; i < count; ++i) EXPECT_EQ(white[i], kWhite);
    }
}

class Layer : public testing::Test {
protected:
    std::vector<std::uint16_t> bits = std::vector<std::uint16_t>(kLayerWidth * kLayerHeight, 0);
    PanelCanvas panel(int side, int width = 500) { return {bits.data(), width, side}; }
    // Rows are stored bottom-up, so panel row 0 is the last row in memory.
    std::uint16_t at(int x, int y) const { return bits[(kLayerHeight - 1 - y) * kLayerWidth + x]; }
    // Scans the full layer, including columns beyond a narrow panel.
    int count(std::uint16_t colour) const
    {
        int n = 0;
        for (std::uint16_t p : bits) n += p == colour;
        return n;
    }
};

TEST_F(Layer, FilledRectanglesAreClippedAndMirroredForTheAttacker)
{
    fillPanelRect(panel(1), 10, 20, 30, 25, 0x1234);
    // Right and bottom are exclusive: columns 10-29 and rows 20-24.
    EXPECT_EQ(count(0x1234), 20 * 5);
    EXPECT_EQ(at(10, 20), 0x1234);
    EXPECT_EQ(at(29, 24), 0x1234);
    EXPECT_EQ(at(30, 24), 0);
    // Side 0: columns 500 - 30 to 500 - 10.
    fillPanelRect(panel(0), 10, 20, 30, 25, 0x0042);
    EXPECT_EQ(at(470, 20), 0x0042);
    EXPECT_EQ(at(489, 24), 0x0042);
    EXPECT_EQ(at(490, 24), 0);
    // Cut at the panel's edges, not the layer's.
    fillPanelRect(panel(1), 480, 290, 700, 400, 0x0101);
    EXPECT_EQ(count(0x0101), 20 * 10);
    // One rectangle starts on the first column past the panel, the other ends at the exclusive
    // edge 0, so both are empty after clipping.
    fillPanelRect(panel(1), 500, 0, 600, 10, 0x0202);
    fillPanelRect(panel(1), -50, -20, 0, 10, 0x0202);
    EXPECT_EQ(count(0x0202), 0);
}

TEST_F(Layer, BrighteningMovesThePanelTowardsWhite)
{
    fillPanelRect(panel(1), 0, 0, 500, 300, rgb555(1, 11, 21));
    brightenPanel(panel(1), 0);
    EXPECT_EQ(count(rgb555(1, 11, 21)), 500 * 300);
    brightenPanel(panel(1), 50);
    // Each channel gains 50 percent of its distance to 31, truncated.
    EXPECT_EQ(at(0, 0), rgb555(16, 21, 26));  // 1 + 15, 11 + 10, 21 + 5
    brightenPanel(panel(1), 100);
    EXPECT_EQ(count(kWhite), 500 * 300);
    EXPECT_EQ(at(500, 0), 0);  // beyond the narrow panel
}

TEST_F(Layer, APictureThrownOffThePanelIsDrawnOnlyWhereItShows)
{
    std::vector<std::uint16_t> sheet(20 * 10, kWhite);
    // Only the top-left pixel is transparent, which makes it a marker for which part of the sheet
    // was drawn.
    sheet[0] = kSheetTransparent;
    // Rows -4 to -1 are cut, and the transparent pixel with them, so the count below is a full 60.
    blendPicture(panel(1), 490, -4, sheet.data(), 20, 20, 10, 16);
    // Columns 490-499 of rows 0-5.
    EXPECT_EQ(count(kWhite), 10 * 6);
    EXPECT_EQ(at(490, 0), kWhite);
    EXPECT_EQ(at(499, 5), kWhite);
    blendPicture(panel(1), 500, 50, sheet.data(), 20, 20, 10, 16);
    blendPicture(panel(1), 100, 300, sheet.data(), 20, 20, 10, 16);
    EXPECT_EQ(count(kWhite), 10 * 6);
    // Side 0 at x -10 lands at 500 - (-10) - 20 = 490 and is cut at the panel's right edge.
    std::fill(bits.begin(), bits.end(), 0);
    blendPicture(panel(0), -10, 100, sheet.data(), 20, 20, 10, 16);
    // Source columns 0-9 show; the sheet's transparent top-left pixel leaves (490, 100) alone.
    EXPECT_EQ(count(kWhite), 10 * 10 - 1);
    // The attacker's picture changes place but is not flipped: the sheet's left column is still on
    // the left.
    EXPECT_EQ(at(490, 100), 0);
    EXPECT_EQ(at(491, 100), kWhite);
    EXPECT_EQ(at(499, 109), kWhite);
}

}  // namespace

namespace {

TEST(ScrolledSky, CopiesInOneOrTwoPiecesThatFillThePanel)
{
    struct Case {
        int frame, side, width;
        bool wide;
        BackgroundCopy want;
    };
    // Worked out by hand: o = frame x step mod 960.
    const Case cases[] = {
        {24, 0, 500, false, {{{480, 0, 480}, {0, 480, 20}}, 2}},  // o 480: two pieces
        {10, 0, 500, false, {{{200, 0, 500}}, 1}},                // o 200: one piece
        {10, 1, 500, false, {{{0, 200, 300}, {760, 0, 200}}, 2}},
        {30, 1, 500, false, {{{360, 0, 500}}, 1}},                // o 600
        {48, 0, 500, false, {{{0, 0, 500}}, 1}},                  // o wraps to 0
        {100, 0, 960, true, {{{500, 0, 460}, {0, 460, 500}}, 2}},  // o 500 in a wide scene
    };
    for (const Case& c : cases) {
        const BackgroundCopy got = scrolledSky(c.frame, c.side, c.width, c.wide);
        ASSERT_EQ(got.pieces, c.want.pieces) << c.frame << " side " << c.side;
        int covered = 0;
        for (int i = 0; i < got.pieces; ++i) {
            EXPECT_EQ(got.piece[i].srcX, c.want.piece[i].srcX) << c.frame << " piece " << i;
            EXPECT_EQ(got.piece[i].x, c.want.piece[i].x) << c.frame << " piece " << i;
            EXPECT_EQ(got.piece[i].width, c.want.piece[i].width) << c.frame << " piece " << i;
            covered += got.piece[i].width;
        }
        EXPECT_EQ(covered, c.width);
    }
}

TEST(WaterFrame, WavesChangeEveryTwelveFramesOutOfStep)
{
    // Side 0, phase 0: frames 0-11 show 0, 12-23 show 1, 24-35 show 2, 36-47 show 1.
    EXPECT_EQ(waterFrame(0, 0, 0), 0);
    EXPECT_EQ(waterFrame(11, 0, 0), 0);
    EXPECT_EQ(waterFrame(12, 0, 0), 1);
    EXPECT_EQ(waterFrame(24, 0, 0), 2);
    EXPECT_EQ(waterFrame(36, 0, 0), 1);
    EXPECT_EQ(waterFrame(48, 0, 0), 0);
    EXPECT_EQ(waterFrame(0, 1, 0), 1);    // side 1 runs 12 frames ahead
    EXPECT_EQ(waterFrame(0, 0, 27), 1);   // phase 27 mod 15 = 12 frames ahead
}

}  // namespace
