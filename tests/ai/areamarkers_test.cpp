// The markers that paint an area into a layer of the game.
#include "game/ai/areamarkers.h"
#include "game/rules/moverange.h"
#include "tests/rules/rulesmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs area markers on a 10 by 10 map built afresh for each test, then checks the painted layer,
// mostly by counting the hits at each distance from (5, 5). A full ring at distance d holds 6 * d
// hexes, so a filled area reads 1, 6, 12, 18 from the centre out; rings up to 4 lie wholly on the
// map.
class Markers : public testing::Test {
protected:
    static constexpr int kSize = 10;
    RulesMap map{kSize, kSize};
    VNQCGame& game() { return map.game(); }
    // Hexes at each distance from (5, 5) for which has holds.
    template <typename Has>
    std::vector<int> byDistance(Has has)
    {
        std::vector<int> n(kSize * 2, 0);
        for (int row = 0; row < kSize; ++row)
            for (int col = 0; col < kSize; ++col)
                if (has(col, row)) ++n[hexDistance({5, 5}, {col, row})];
        // Cuts the list to distances 0 to 4, so the expected lists have five entries and say
        // nothing of hits farther out.
        n.resize(5);
        return n;
    }
};

}  // namespace

TEST_F(Markers, FlagMarkerFromItsMinimumRadius)
{
    std::vector<std::uint32_t> words(kSize * kSize, 0);
    VNQCMoveFlagMarker marker(game(), words.data(), 0x40000000);
    marker.setMinRadius(2);
    marker.run(5, 5, 3);
    const auto marked = byDistance([&](int c, int r) { return words[c + r * kSize] == 0x40000000; });
    EXPECT_EQ(marked, (std::vector<int>{0, 0, 12, 18, 0}));
}

TEST_F(Markers, DeploymentAreaIsWhatTheRangeReaches)
{
    const int tank = map.place(0, RulesMap::kTank, 5, 5);
    VNQCMoveRange range(game(), 0, tank);
    range.setMovementPoints(4);  // two hexes of cost 2
    range.compute();
    VNQCDeployAreaMarker marker(game(), range);
    // The radius of 8 goes well past the range, so the range alone limits the area to two rings.
    marker.run(5, 5, 8);
    const auto marked = byDistance([&](int c, int r) { return (map.cell(c, r).marks13 & 1) != 0; });
    EXPECT_EQ(marked, (std::vector<int>{1, 6, 12, 0, 0}));
}

TEST_F(Markers, FlagPainterSetsAndClears)
{
    VNQCHexFlagPainter paint(game(), true, 0x0800);
    paint.run(5, 5, 1);
    EXPECT_EQ(byDistance([&](int c, int r) { return game().hexFlags(c, r) == 0x0800; }),
              (std::vector<int>{1, 6, 0, 0, 0}));
    VNQCHexFlagPainter clear(game(), false, 0x0800);
    // One ring wider than was painted: clearing must also leave unset hexes at 0.
    clear.run(5, 5, 2);
    EXPECT_EQ(byDistance([&](int c, int r) { return game().hexFlags(c, r) != 0; }), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(Markers, ByteAndBitMaps)
{
    std::vector<std::uint8_t> bytes(kSize * kSize, 0);
    VNQCByteMapMarker byteMarker(game(), bytes.data());
    byteMarker.run(5, 5, 1);
    EXPECT_EQ(byDistance([&](int c, int r) { return bytes[c + r * kSize] == 1; }), (std::vector<int>{1, 6, 0, 0, 0}));
    std::vector<std::uint8_t> bits(256 * 256 / 8, 0);
    VNQCThinkBitMarker bitMarker(game(), bits.data());
    bitMarker.run(9, 9, 0);
    // Rows are 256 bits apart whatever the map's width: bit 2313 is bit 1 of byte 289, which must
    // equal 2.
    const int i = 9 + 9 * 256;
    EXPECT_EQ(bits[i / 8], 1 << (i % 8));
}
