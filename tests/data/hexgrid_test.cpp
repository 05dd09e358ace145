/*
 * Checks the geometry of the hex map and the rules of a single cell. Neighbour steps are compared
 * with known edge cases and walked there and back, and distances are compared with a second
 * calculation in cube coordinates that shares no code with the function under test. The cell tests
 * cover the packed border kinds, where mines may lie, and how many go off. A scripted random
 * source replaces chance there, so a detonation has one expected result and the range asked for
 * can be checked.
 */
#include "game/data/hexgrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/data/hexcell.h"
#include "game/data/randomsource.h"

namespace {

// Distance in cube coordinates of the odd-row offset layout, as an
// independent check of hexDistance.
int cubeDistance(HexPoint a, HexPoint b)
{
    // Odd rows lie half a hex to the right, which the column term takes out. (2,1) becomes x 2, y
    // -3, z 1 and (3,3) becomes x 2, y -5, z 3, so the largest difference, and the distance, is 2.
    auto cube = [](HexPoint p, int& x, int& y, int& z) {
        x = p.col - (p.row - (p.row & 1)) / 2;
        z = p.row;
        y = -x - z;
    };
    int ax, ay, az, bx, by, bz;
    cube(a, ax, ay, az);
    cube(b, bx, by, bz);
    return std::max({std::abs(ax - bx), std::abs(ay - by), std::abs(az - bz)});
}

// Returns the same number whatever the range, without clamping it, and keeps the last range asked
// for. A test must therefore choose a value that fits the mine count.
class ScriptedRandom : public VNQCRandomSource {
public:
    explicit ScriptedRandom(int value) : value_(value) {}
    int randomInt(int low, int high) override
    {
        lastLow = low;
        lastHigh = high;
        return value_;
    }
    int lastLow = 0;
    int lastHigh = 0;

private:
    int value_;
};

}  // namespace

TEST(HexGrid, NeighboursOfTheEdgeCases)
{
    struct Case {
        int col, row, direction;
        HexPoint expected;
    };
    // The column step depends on the row: going up, (5,3) in an odd row moves to column 6, while
    // (4,2) in an even row moves to column 3. A step off the map gives (-1,-1), and an unknown
    // direction such as 9 stays in place.
    const Case cases[] = {
        {0, 0, HexSouthWest, {-1, -1}}, {0, 1, HexSouthWest, {0, 2}}, {5, 3, HexNorthEast, {6, 2}},
        {5, 3, HexSelf, {5, 3}},       {5, 3, 9, {5, 3}},             {4, 2, HexNorthWest, {3, 1}},
        {4, 2, HexSouthEast, {4, 3}},  {255, 5, HexEast, {-1, -1}},   {3, 0, HexNorthEast, {-1, -1}},
    };
    for (const Case& c : cases) {
        HexPoint out{};
        HexPoint result = hexNeighbour(out, c.col, c.row, c.direction, 256, 256);
        EXPECT_EQ(result, c.expected) << c.col << "," << c.row << " d" << c.direction;
        EXPECT_EQ(out, c.expected);
    }
}

TEST(HexGrid, EveryNeighbourIsOneStepAwayAndDirectionsAreOpposite)
{
    // Starts at 1 so that no step leaves the map, which would give (-1,-1) instead of a neighbour.
    for (int row = 1; row < 40; ++row)
        for (int col = 1; col < 40; ++col)
            for (int d = 0; d < 6; ++d) {
                HexPoint n{};
                hexNeighbour(n, col, row, d, 256, 256);
                EXPECT_EQ(cubeDistance({col, row}, n), 1);
                EXPECT_EQ(hexDistance({col, row}, n), 1);
                HexPoint back{};
                // Directions run round the hex, so three further on is the opposite one.
                hexNeighbour(back, n.col, n.row, (d + 3) % 6, 256, 256);
                EXPECT_EQ(back, (HexPoint{col, row}));
            }
}

TEST(HexGrid, DistancesMatchTheCubeFormula)
{
    EXPECT_EQ(hexDistance({2, 1}, {3, 3}), 2);
    EXPECT_EQ(hexDistance({3, 3}, {2, 1}), 2);
    EXPECT_EQ(hexDistance({0, 0}, {0, 1}), 1);
    EXPECT_EQ(hexDistance({0, 0}, {4, 0}), 4);
    EXPECT_EQ(hexDistance({7, 7}, {7, 7}), 0);
    // A fixed pseudo-random sample of pairs over the whole 256 x 256 map.
    unsigned seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps in a defined way, so the sample is the same on every run. The
        // result is taken from bits 8 to 15, as the lowest bits of such a generator repeat
        // quickly.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) & 0xFF);
    };
    for (int k = 0; k < 200000; ++k) {
        HexPoint a{next(), next()};
        HexPoint b{next(), next()};
        ASSERT_EQ(hexDistance(a, b), cubeDistance(a, b)) << a.col << "," << a.row << " " << b.col << "," << b.row;
    }
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 20; ++col)
            ASSERT_EQ(hexDistance({9, 10}, {col, row}), cubeDistance({9, 10}, {col, row}));
}

TEST(HexCell, BorderNibblesTerritoryAndMines)
{
    HexCell cell{};
    // Two directions share a byte, the even one in the low half. Kinds 0, 1 and 2, 3 give 0x10 and
    // 0x32.
    for (int d = 0; d < 6; ++d)
        cell.setBorderKind(d, d % 4);
    for (int d = 0; d < 6; ++d)
        EXPECT_EQ(cell.borderKind(d), d % 4);
    EXPECT_EQ(cell.borders[0], 0x10);
    EXPECT_EQ(cell.borders[1], 0x32);
    cell.territory = 3;
    // Clears the borders along with the territory.
    cell.clearTerritory();
    EXPECT_EQ(cell.territory, 0);
    EXPECT_EQ(cell.borderKind(3), 0);

    TerrainRecord land{};
    land.mineFlags = TerrainLandMines;
    TerrainRecord sea{};
    sea.mineFlags = TerrainSeaMines;
    EXPECT_TRUE(cell.canHoldLandMines(land));
    EXPECT_FALSE(cell.canHoldLandMines(sea));
    EXPECT_TRUE(cell.canHoldSeaMines(sea));
    // A river bars both kinds of mine. With a road on it land mines are allowed again, even on sea
    // terrain, but sea mines are not.
    cell.river = 3;
    EXPECT_FALSE(cell.canHoldLandMines(land));
    EXPECT_FALSE(cell.canHoldSeaMines(sea));
    cell.roadMask = 1;
    EXPECT_TRUE(cell.canHoldLandMines(sea));
    EXPECT_FALSE(cell.canHoldSeaMines(sea));
}

TEST(HexCell, DetonationDrawsFromTheRandomSource)
{
    HexCell cell{};
    ScriptedRandom two(2);
    EXPECT_EQ(cell.detonateMines(two), 0);
    cell.mineKind = MinesLand;
    cell.mineCount = 5;
    cell.minesKnownBy = 0x03;
    // The draw is between 1 and the mines present, 5, and the 2 drawn are taken off the count.
    EXPECT_EQ(cell.detonateMines(two), 2);
    EXPECT_EQ(two.lastLow, 1);
    EXPECT_EQ(two.lastHigh, 5);
    EXPECT_EQ(cell.mineCount, 3);
    EXPECT_EQ(cell.mineKind, MinesLand);
    ScriptedRandom three(3);
    // Using up the last mine also resets the kind and the record of who knows of the field.
    EXPECT_EQ(cell.detonateMines(three), 3);
    EXPECT_EQ(cell.mineCount, 0);
    EXPECT_EQ(cell.mineKind, MinesNone);
    EXPECT_EQ(cell.minesKnownBy, 0);
    cell.mineKind = MinesSea;
    cell.mineCount = 1;
    ScriptedRandom one(1);
    EXPECT_EQ(cell.detonateMines(one), 1);
    EXPECT_EQ(cell.mineKind, MinesNone);
}
