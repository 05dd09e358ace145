// The open and watched hex maps of the computer player's analysis and the
// movement range that keeps to the open hexes.
#include "game/ai/thinkmap.h"
#include "game/rules/moverange.h"
#include "tests/rules/rulesmap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Columns in pairs: no territory, country 0, its ally 1, its enemy 2, its
// peace partner 3, and a side above 8.
class HexMaps : public testing::Test {
protected:
    static constexpr int kWidth = 12;
    static constexpr int kHeight = 3;
    RulesMap map{kWidth, kHeight};
    VNQCGame& game() { return map.game(); }
    VNQCThinkMap& think() { return *game().thinkMap(); }

    void SetUp() override
    {
        static constexpr int kTerritory[6] = {0, 1, 2, 3, 4, 10};
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col) map.cell(col, row).territory = static_cast<uint8_t>(kTerritory[col / 2]);
        map.ally(0, 1);
        map.makePeace(0, 3);
        game().updateBorderMasks();
    }
    // The open hexes of row 1 as '1' and '0', column by column.
    std::string openRow()
    {
        std::string s;
        for (int col = 0; col < kWidth; ++col) s += think().isOpenHex(col, 1) ? '1' : '0';
        return s;
    }
    std::string watchedRow(int row)
    {
        std::string s;
        for (int col = 0; col < kWidth; ++col) s += think().isWatchedHex(col, row) ? '1' : '0';
        return s;
    }
};

}  // namespace

TEST_F(HexMaps, ByPolicyAndPlayer)
{
    struct Case {
        int control;
        int policy;
        const char* open;
    };
    const Case cases[] = {
        {ControlComputer, 0, "111111111111"},  // offence first: everywhere
        {ControlComputer, 1, "111100000000"},  // defence first: unclaimed and own
        {ControlComputer, 2, "111111000011"},  // balanced: also allied and other sides
        {ControlUser, 0, "111111110011"},      // a user: all but a peace partner's
    };
    for (const Case& c : cases) {
        game().country(0).control = static_cast<uint8_t>(c.control);
        game().country(0).thinkMode = static_cast<uint8_t>(c.policy);
        think().updateHexMaps(game(), 0);
        EXPECT_EQ(openRow(), c.open) << "control " << c.control << " policy " << c.policy;
    }
    think().updateHexMaps(game(), 8);
    EXPECT_EQ(openRow(), "111111111111");
}

TEST_F(HexMaps, BalancedWatchesFiveRingsBeyondOpenBorders)
{
    game().country(0).thinkMode = 2;
    think().updateHexMaps(game(), 0);
    // Open hexes are watched; the open border hexes at columns 5 (next to
    // the enemy) and 10 (next to the peace partner) watch five rings more,
    // which covers every column between.
    EXPECT_EQ(watchedRow(1), "111111111111");
    game().country(0).thinkMode = 1;
    think().updateHexMaps(game(), 0);
    EXPECT_EQ(watchedRow(1), "111100000000");
}

TEST_F(HexMaps, RangeWithTheFilterKeepsToOpenHexes)
{
    game().country(0).thinkMode = 1;
    think().updateHexMaps(game(), 0);
    const int tank = map.place(0, RulesMap::kTank, 2, 1);
    VNQCMoveRange filtered(game(), 0, tank);
    filtered.setMovementPoints(30);
    filtered.setThinkMapFilter(true);
    filtered.compute();
    EXPECT_EQ(filtered.normalCostAt(3, 1), 2);
    EXPECT_EQ(filtered.normalCostAt(4, 1), -1);
    VNQCMoveRange unfiltered(game(), 0, tank);
    unfiltered.setMovementPoints(30);
    unfiltered.compute();
    EXPECT_EQ(unfiltered.normalCostAt(4, 1), 4);
}

// The filter closes exactly the hexes the analysis does not report open,
// wherever they lie in the bit map's bytes (eight columns a byte): the
// window starts inside a byte of open hexes (8-15) just before a byte of
// closed ones (16-23, but row 2), and ends inside another open byte
// (32-39); scattered hexes are closed on row 2 and in columns 24-31.
TEST(HexMapFilter, ClosesEveryHexNotOpenAndNoOther)
{
    constexpr int kWidth = 40, kHeight = 5;
    RulesMap map{kWidth, kHeight};
    VNQCGame& game = map.game();
    const auto closed = [](int col, int row) {
        if ((col >= 8 && col <= 15) || col >= 32) return false;
        if (col >= 16 && col <= 23 && row != 2) return true;
        return (col * 7 + row * 3) % 5 == 0;
    };
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < kWidth; ++col) map.cell(col, row).territory = closed(col, row) ? 2 : 0;
    map.ally(0, 1);
    game.updateBorderMasks();
    // Defence first: the ally's territory is not open.
    game.country(0).thinkMode = 1;
    VNQCThinkMap& think = *game.thinkMap();
    think.updateHexMaps(game, 0);
    const int tank = map.place(0, RulesMap::kTank, 21, 2);
    const auto rangeOf = [&](bool filter) {
        VNQCMoveRange range(game, 0, tank);
        range.setMovementPoints(20);
        range.setThinkMapFilter(filter);
        range.compute();
        return range;
    };
    const VNQCMoveRange filtered = rangeOf(true);
    const VNQCMoveRange plain = rangeOf(false);
    int closedInWindow = 0, openInWindow = 0;
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < kWidth; ++col) {
            ASSERT_EQ(think.isOpenHex(col, row), !closed(col, row)) << col << "," << row;
            const int expected = closed(col, row) ? 0 : plain.costByte(col, row);
            EXPECT_EQ(filtered.costByte(col, row), expected) << col << "," << row;
            if (plain.costByte(col, row) > 0) ++(closed(col, row) ? closedInWindow : openInWindow);
        }
    // The window (where the step bytes are laid out) holds both kinds, and
    // starts and ends inside the open bytes.
    EXPECT_GT(closedInWindow, 10);
    EXPECT_GT(openInWindow, 10);
    EXPECT_EQ(plain.costByte(9, 2), 0);
    EXPECT_GT(plain.costByte(10, 2), 0);
    EXPECT_GT(plain.costByte(32, 2), 0);
    EXPECT_EQ(plain.costByte(33, 2), 0);
}
