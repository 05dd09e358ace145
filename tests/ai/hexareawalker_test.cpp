// The hex-area walker: ring order, the edges of the map, early ends, the
// hit list's growth and the result orders with their ties.
#include "game/ai/hexareawalker.h"
#include "tests/data/worldmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Hexes = std::vector<HexPoint>;

// Records every visit; can stop at a given hex or go on ring by ring.
class Recorder : public VNQCHexAreaWalker {
public:
    using VNQCHexAreaWalker::VNQCHexAreaWalker;
    Hexes visited;
    HexPoint stopAt{-1, -1};
    bool keepGoing = false;

    using VNQCHexAreaWalker::addHit;
    using VNQCHexAreaWalker::shuffleLeadingTies;
    using VNQCHexAreaWalker::sortHitsByExtra;
    using VNQCHexAreaWalker::sortHitsByValue;
    using VNQCHexAreaWalker::sortHitsByValueDescending;

protected:
    void visit(int col, int row) override
    {
        visited.push_back({col, row});
        if (col == stopAt.col && row == stopAt.row) stop();
        if (keepGoing) continueRing();
    }
};

class Walker : public testing::Test {
protected:
    WorldMap map{12, 10};
    VNQCGame& game() { return map.game(); }
};

// The six neighbours in ring order from west, then ring 2 from the hex
// north-west of its south-west corner, worked out on the offset grid where
// odd rows sit half a hex to the right.
const Hexes kAroundFiveFive = {
    {5, 5},
    {4, 5}, {5, 4}, {6, 4}, {6, 5}, {6, 6}, {5, 6},
    {4, 6}, {3, 5}, {4, 4}, {4, 3}, {5, 3}, {6, 3}, {7, 4}, {7, 5}, {7, 6}, {6, 7}, {5, 7}, {4, 7},
};

}  // namespace

TEST_F(Walker, RingOrderAroundFiveFive)
{
    Recorder w(game());
    w.run(5, 5, 2);
    EXPECT_EQ(w.visited, kAroundFiveFive);
}

TEST_F(Walker, MapCornersSkipOffMapHexesAndKeepTheOrder)
{
    struct Case {
        HexPoint centre;
        Hexes expected;
    };
    // Worked out by stepping the rings of each corner of the 12 x 10 map by
    // hand and striking the hexes off the map; the rest keep their order.
    const Case cases[] = {
        {{0, 0}, {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {1, 2}, {0, 2}}},
        {{11, 0}, {{11, 0}, {10, 0}, {11, 1}, {10, 1}, {9, 1}, {9, 0}, {11, 2}, {10, 2}}},
        {{0, 9}, {{0, 9}, {0, 8}, {1, 8}, {1, 9}, {0, 7}, {1, 7}, {2, 8}, {2, 9}}},
        {{11, 9}, {{11, 9}, {10, 9}, {11, 8}, {9, 9}, {10, 8}, {10, 7}, {11, 7}}},
    };
    for (const Case& c : cases) {
        Recorder w(game());
        w.run(c.centre.col, c.centre.row, 2);
        EXPECT_EQ(w.visited, c.expected) << "around " << c.centre.col << "," << c.centre.row;
    }
}

TEST_F(Walker, CentreOffTheMapIsNotVisited)
{
    Recorder w(game());
    w.run(-1, 0, 1);
    // Ring 1 of (-1, 0): W(-2,0) NW(-2,-1) NE(-1,-1) E(0,0) SE(-1,1) SW(-2,1).
    EXPECT_EQ(w.visited, (Hexes{{0, 0}}));
    Recorder beyond(game());
    beyond.run(12, 9, 0);
    EXPECT_TRUE(beyond.visited.empty());
}

TEST_F(Walker, MinimumRadiusAndEarlyEnds)
{
    Recorder skipCentre(game());
    skipCentre.setMinRadius(1);
    skipCentre.run(5, 5, 1);
    EXPECT_EQ(skipCentre.visited, Hexes(kAroundFiveFive.begin() + 1, kAroundFiveFive.begin() + 7));

    Recorder nothing(game());
    nothing.setMinRadius(2);
    nothing.run(5, 5, 1);
    EXPECT_TRUE(nothing.visited.empty());

    Recorder stopOnCentre(game());
    stopOnCentre.stopAt = {5, 5};
    stopOnCentre.run(5, 5, 2);
    EXPECT_EQ(stopOnCentre.visited, (Hexes{{5, 5}}));

    Recorder stopMidRing(game());
    stopMidRing.stopAt = {6, 4};
    stopMidRing.run(5, 5, 2);
    EXPECT_EQ(stopMidRing.visited, Hexes(kAroundFiveFive.begin(), kAroundFiveFive.begin() + 4));

    Recorder oneRing(game());
    oneRing.setStopAfterRing(true);
    oneRing.run(5, 5, 2);
    EXPECT_EQ(oneRing.visited, Hexes(kAroundFiveFive.begin(), kAroundFiveFive.begin() + 7));

    Recorder goOn(game());
    goOn.setStopAfterRing(true);
    goOn.keepGoing = true;
    goOn.run(5, 5, 2);
    EXPECT_EQ(goOn.visited, kAroundFiveFive);
    EXPECT_EQ(goOn.ringCounter(), 2);
}

TEST_F(Walker, LastRingWithABoxIsTheRingOfItsFarthestHex)
{
    // Around (5,5) the box (4,4)-(6,6) ends in ring 2 at its corners (4,4)
    // and (4,6) (see kAroundFiveFive); a box of the centre alone is ring 0.
    EXPECT_EQ(VNQCHexAreaWalker::lastRingWithBox(5, 5, 4, 4, 6, 6), 2);
    EXPECT_EQ(VNQCHexAreaWalker::lastRingWithBox(5, 5, 5, 5, 5, 5), 0);
    struct Case {
        HexPoint centre;
        int c0, r0, c1, r1;
    };
    // Centres on odd and even rows, inside, on the edge of and away from
    // boxes of several shapes, some against the map's edges.
    const Case cases[] = {
        {{3, 3}, 0, 0, 7, 7}, {{4, 4}, 0, 0, 7, 7}, {{3, 4}, 0, 0, 7, 7}, {{0, 0}, 0, 0, 3, 3},
        {{11, 9}, 4, 2, 11, 9}, {{6, 2}, 8, 5, 11, 9}, {{9, 8}, 0, 0, 3, 3}, {{2, 7}, 5, 1, 6, 8},
        {{10, 1}, 1, 6, 9, 6}, {{5, 5}, 3, 2, 8, 3},
    };
    for (const Case& c : cases) {
        // Which ring the walk visits each hex of the box in.
        class RingRecorder : public VNQCHexAreaWalker {
        public:
            using VNQCHexAreaWalker::VNQCHexAreaWalker;
            int c0 = 0, r0 = 0, c1 = 0, r1 = 0, last = -1, seen = 0;

        protected:
            void visit(int col, int row) override
            {
                if (col < c0 || col > c1 || row < r0 || row > r1) return;
                last = std::max(last, ringCounter());
                ++seen;
            }
        } w(game());
        w.c0 = c.c0, w.r0 = c.r0, w.c1 = c.c1, w.r1 = c.r1;
        w.run(c.centre.col, c.centre.row, 30);
        const std::string where = "from " + std::to_string(c.centre.col) + "," + std::to_string(c.centre.row);
        ASSERT_EQ(w.seen, (c.c1 - c.c0 + 1) * (c.r1 - c.r0 + 1)) << where;
        EXPECT_EQ(VNQCHexAreaWalker::lastRingWithBox(c.centre.col, c.centre.row, c.c0, c.r0, c.c1, c.r1), w.last)
            << where;
    }
}

TEST_F(Walker, HitListGrowsPastItsFirstBlock)
{
    Recorder w(game());
    EXPECT_EQ(w.resultCapacity(), 10);
    for (int i = 0; i < 10; ++i) w.addHit(i, i + 1, 100 + i, -i);
    EXPECT_EQ(w.resultCapacity(), 10);
    w.addHit(10, 11, 110, -10);
    EXPECT_EQ(w.resultCapacity(), 20);
    ASSERT_EQ(w.resultCount(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(w.hit(i).value, 100 + i);
        EXPECT_EQ(w.hit(i).extra, -i);
        int col = -1, row = -1;
        ASSERT_TRUE(w.resultAt(i, col, row));
        EXPECT_EQ(col, i);
        EXPECT_EQ(row, i + 1);
    }
    for (int i = 11; i < 21; ++i) w.addHit(i, 0, i, 0);
    EXPECT_EQ(w.resultCapacity(), 30);
    int col = 7, row = 7;
    EXPECT_FALSE(w.resultAt(21, col, row));
    EXPECT_EQ(col, 7);
    EXPECT_EQ(w.hit(0).packedHex(), 0x00010000u);

    // A released list takes a fresh first block at its next hit.
    w.releaseResults();
    EXPECT_EQ(w.resultCount(), 0);
    EXPECT_FALSE(w.resultAt(0, col, row));
    w.addHit(3, 4, 5, 6);
    ASSERT_EQ(w.resultCount(), 1);
    EXPECT_EQ(w.resultCapacity(), 10);
    EXPECT_EQ(w.hit(0).packedHex(), 0x00040003u);
    EXPECT_EQ(w.hit(0).extra, 6);
}

TEST_F(Walker, SortsTakeTheLastOfEqualItemsFirst)
{
    struct Case {
        std::vector<int> values;
        std::vector<int> order;  // expected item numbers (extra) after the sort
    };
    // A(3) B(1) C(1) -> C B A; A(1) B(1) C(3) -> B A C.
    const Case ascending[] = {{{3, 1, 1}, {2, 1, 0}}, {{1, 1, 3}, {1, 0, 2}}, {{2, 2, 2}, {2, 0, 1}}};
    for (const Case& c : ascending) {
        Recorder w(game());
        for (size_t i = 0; i < c.values.size(); ++i) w.addHit(0, 0, c.values[i], static_cast<int>(i));
        w.sortHitsByValue();
        std::vector<int> got;
        for (int i = 0; i < w.resultCount(); ++i) got.push_back(w.hit(i).extra);
        EXPECT_EQ(got, c.order);
    }
    // Values compare unsigned: -1 is the largest.
    Recorder unsignedValues(game());
    unsignedValues.addHit(0, 0, -1, 0);
    unsignedValues.addHit(0, 0, 5, 1);
    unsignedValues.sortHitsByValue();
    EXPECT_EQ(unsignedValues.hit(0).extra, 1);
    unsignedValues.sortHitsByValueDescending();
    EXPECT_EQ(unsignedValues.hit(0).extra, 0);
    // Extras compare signed: -1 is the smallest.
    Recorder extras(game());
    extras.addHit(0, 0, 0, 4);
    extras.addHit(0, 0, 1, -1);
    extras.addHit(0, 0, 2, 4);
    extras.sortHitsByExtra();
    EXPECT_EQ(extras.hit(0).value, 1);
    EXPECT_EQ(extras.hit(1).value, 2);
    EXPECT_EQ(extras.hit(2).value, 0);
}

// The first hit that a test accepts, taken in the order the whole sort by
// value gives, is the one the whole sort and a scan give, and the list is
// in the sort's order up to it: on the small cases worked by hand, then on
// lists of many ties and unsigned values, with refusals of every density.
TEST_F(Walker, TheFirstAcceptedHitByValueIsTheOneTheWholeSortGives)
{
    struct Case {
        std::vector<int> values;
        std::vector<int> refused;  // item numbers accept refuses
        int first;                 // the item number found, -1 none
    };
    // A(2) B(2) C(2) sorts C A B: C refused gives A, C and A refused B,
    // all refused none. A(3) B(1) C(1) sorts C B A.
    const Case cases[] = {{{2, 2, 2}, {2}, 0}, {{2, 2, 2}, {2, 0}, 1}, {{2, 2, 2}, {0, 1, 2}, -1},
                          {{3, 1, 1}, {1, 2}, 0}, {{3, 1, 1}, {}, 2},     {{1, 1, 3}, {1}, 0},
                          {{}, {}, -1},           {{-1, 5}, {1}, 0}};
    for (const Case& c : cases) {
        Recorder w(game());
        for (size_t i = 0; i < c.values.size(); ++i) w.addHit(0, 0, c.values[i], static_cast<int>(i));
        const int at = w.firstByValueThat([&](const HexAreaHit& hit) {
            return std::find(c.refused.begin(), c.refused.end(), hit.extra) == c.refused.end();
        });
        EXPECT_EQ(at < 0 ? -1 : w.hit(at).extra, c.first);
    }
    std::uint32_t seed = 12345;
    const auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
    };
    for (int round = 0; round < 400; ++round) {
        const int count = next(90);
        const int spread = 1 + next(6);
        const int refusedIn = 1 + next(10);  // one in refusedIn is taken
        std::vector<int> values(count);
        std::vector<bool> taken(count);
        for (int i = 0; i < count; ++i) {
            values[i] = next(10) == 0 ? -1 - next(2) : next(spread);
            taken[i] = next(refusedIn) == 0;
        }
        Recorder whole(game()), partial(game());
        for (int i = 0; i < count; ++i) {
            whole.addHit(i, 0, values[i], i);
            partial.addHit(i, 0, values[i], i);
        }
        whole.sortHitsByValue();
        int expected = -1;
        for (int i = 0; i < count && expected < 0; ++i)
            if (taken[whole.hit(i).extra]) expected = i;
        const int at = partial.firstByValueThat([&](const HexAreaHit& hit) { return taken[hit.extra]; });
        ASSERT_EQ(at, expected) << "round " << round;
        for (int i = 0; i <= at; ++i) ASSERT_EQ(partial.hit(i).extra, whole.hit(i).extra) << "round " << round;
        ASSERT_EQ(partial.resultCount(), count);
    }
}

TEST_F(Walker, LeadingTiesDrawOnlyForATie)
{
    game().randomPool().refill();
    game().randomPool().setCursor(0, 0);
    const int before = game().randomPool().position();
    Recorder distinct(game());
    distinct.addHit(0, 0, 1, 0);
    distinct.addHit(0, 0, 2, 1);
    distinct.addHit(0, 0, 2, 2);
    distinct.shuffleLeadingTies();
    EXPECT_EQ(game().randomPool().position(), before);
    EXPECT_EQ(distinct.hit(0).extra, 0);

    // Three equal leaders and a fourth: exactly three numbers, only the
    // leaders move.
    Recorder ties(game());
    for (int i = 0; i < 3; ++i) ties.addHit(0, 0, 7, i);
    ties.addHit(0, 0, 9, 3);
    ties.shuffleLeadingTies();
    EXPECT_EQ(game().randomPool().position(), before + 3);
    EXPECT_EQ(ties.hit(3).extra, 3);
    int sum = 0;
    for (int i = 0; i < 3; ++i) sum += ties.hit(i).extra;
    EXPECT_EQ(sum, 3);
}
