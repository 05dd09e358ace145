// The computer player's destination searches, each on a small map built
// for it: the hex it should find, and nothing where nothing fits. Plain
// hexes cost a tank 2 points, a road 3, deep river is closed.
#include "tests/support/recordingwindows.h"
#include "game/ai/destinationsearches.h"
#include "game/ai/thinkmap.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "game/rules/windowservices.h"
#include "tests/rules/rulesmap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Destinations : public testing::Test {
protected:
    RulesMap map{12, 12};
    VNQCGame& game() { return map.game(); }
    VNQCThinkMap& think() { return *game().thinkMap(); }

    void SetUp() override
    {
        // Tanks move 6 a turn with fuel to spare.
        UnitTypeRecord* tank = game().masterData().unitType(RulesMap::kTank);
        tank->packs[0].normalMove = 6;
        tank->packs[0].fuel = 100;
        game().country(0).thinkMode = 1;
        game().country(0).capitalColumn = 0;
        game().country(0).capitalRow = 5;
    }
    // A marked range from the hex for country 0's tanks.
    VNQCMoveRange rangeFrom(int col, int row, int points, bool secondPass = false, bool markUnits = false)
    {
        VNQCMoveRange range = VNQCMoveRange::fromPosition(game(), 0, col, row, RulesMap::kTrackMovement, 3);
        range.setMovementPoints(points);
        range.setSecondPass(secondPass);
        range.setMarkUnits(markUnits);
        range.compute();
        range.markTargets(false);
        return range;
    }
    int tankAt(int list, int col, int row)
    {
        const int t = map.place(list, RulesMap::kTank, col, row);
        game().troop(list, t).fuel = 100;
        return t;
    }
};

}  // namespace

TEST_F(Destinations, SpacedHexPrefersTheNearerRingToTheCheaperHex)
{
    // The range starts at (8,5), ring 3 of the walk's centre (5,5): that
    // hex costs 0, but ring 2's (7,5) at cost 2 is found first and the walk
    // ends at ring 3's first hex.
    VNQCMoveRange range = rangeFrom(8, 5, 30);
    tankAt(0, 5, 5);  // code 19: nothing within one hex of it
    VNQCSpacedHexSearch spaced(game(), range, 0, 19, 1, false, false);
    spaced.run(5, 5, 6);
    ASSERT_TRUE(spaced.best().found());
    EXPECT_EQ(spaced.best().col, 7);
    EXPECT_EQ(spaced.best().row, 5);
    EXPECT_EQ(spaced.best().ring, 2);
    EXPECT_EQ(spaced.best().cost, 2);

    VNQCSpacedHexSearch setA(game(), range, 0, 57, 0, true, false);  // no hex of terrain set A
    setA.run(5, 5, 6);
    EXPECT_FALSE(setA.best().found());
}

TEST_F(Destinations, NearestOpenHexKeepsToTheOpenHexes)
{
    for (int row = 0; row < 12; ++row)
        for (int col = 8; col < 12; ++col) map.cell(col, row).territory = 3;  // country 2's
    think().updateHexMaps(game(), 0);
    VNQCMoveRange range = rangeFrom(5, 5, 30);
    // Around (9,5) the only open hex of ring 2 is (7,5) (cost 4 from (5,5)).
    VNQCNearestOpenHexSearch nearest(game(), think(), range);
    nearest.run(9, 5, 6);
    ASSERT_TRUE(nearest.best().found());
    EXPECT_EQ(nearest.best().col, 7);
    EXPECT_EQ(nearest.best().row, 5);
    EXPECT_EQ(nearest.best().ring, 2);
    EXPECT_EQ(nearest.best().cost, 4);

    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 8; ++col) map.cell(col, row).territory = 3;
    think().updateHexMaps(game(), 0);
    VNQCNearestOpenHexSearch closed(game(), think(), range);
    closed.run(9, 5, 6);
    EXPECT_FALSE(closed.best().found());
}

TEST_F(Destinations, NearestOpenHexOfABoxDecidesAsTheWholeWalk)
{
    // Country 2's land (columns 8-11) is not open; the range reaches about
    // four hexes from (5,5). Each box is asked with the walk cut at its last
    // ring and with the whole walk, whose nearest hex is then tested
    // against the box: they must agree on the answer and the hex.
    for (int row = 0; row < 12; ++row)
        for (int col = 8; col < 12; ++col) map.cell(col, row).territory = 3;
    think().updateHexMaps(game(), 0);
    const VNQCMoveRange range = rangeFrom(5, 5, 8);
    struct Box {
        int c0, r0, c1, r1;
    };
    const Box boxes[] = {
        {0, 0, 3, 3}, {4, 4, 7, 7}, {0, 4, 3, 7}, {4, 0, 7, 3}, {8, 0, 11, 3}, {8, 4, 11, 7},
        {2, 6, 5, 9}, {6, 8, 9, 11}, {0, 8, 3, 11}, {5, 5, 5, 5}, {6, 2, 6, 2}, {9, 9, 11, 11},
        {1, 1, 2, 2}, {3, 9, 4, 10}, {7, 3, 10, 6},
    };
    int inBox = 0, outside = 0, none = 0;
    for (const Box& b : boxes)
        for (int radius : {30, 2, 0}) {
            VNQCNearestOpenHexSearch whole(game(), think(), range);
            whole.zocAllowed = true;
            whole.run((b.c0 + b.c1) / 2, (b.r0 + b.r1) / 2, radius);
            const SearchBest& w = whole.best();
            const bool wholeInBox = w.found() && w.col >= b.c0 && w.col <= b.c1 && w.row >= b.r0 && w.row <= b.r1;
            (wholeInBox ? inBox : w.found() ? outside : none) += 1;
            VNQCNearestOpenHexSearch cut(game(), think(), range);
            cut.zocAllowed = true;
            const std::string box = "box " + std::to_string(b.c0) + "," + std::to_string(b.r0) + " radius " +
                                    std::to_string(radius);
            ASSERT_EQ(cut.runForBox(b.c0, b.r0, b.c1, b.r1, radius), wholeInBox) << box;
            if (!wholeInBox) continue;
            EXPECT_EQ(cut.best().col, w.col) << box;
            EXPECT_EQ(cut.best().row, w.row) << box;
            EXPECT_EQ(cut.best().cost, w.cost) << box;
        }
    // The table holds each answer: a hex in the box, a nearest hex outside
    // it (turned down), and no hex at all.
    EXPECT_GT(inBox, 0);
    EXPECT_GT(outside, 0);
    EXPECT_GT(none, 0);
}

TEST_F(Destinations, CheapestOpenHexOfTheWholeArea)
{
    VNQCMoveRange range = rangeFrom(5, 5, 30);
    // Within 3 of (9,5) the cheapest hex from (5,5) is (6,5), at 2.
    VNQCCheapestOpenHexSearch cheapest(game(), range);
    cheapest.run(9, 5, 3);
    EXPECT_EQ(cheapest.best().col, 6);
    EXPECT_EQ(cheapest.best().row, 5);
    EXPECT_EQ(cheapest.best().cost, 2);
    // Away from coasts: a hex of terrain set B beside (6,5) rules it out.
    map.cell(6, 4).terrainType = WtSea;
    VNQCCheapestOpenHexSearch inland(game(), range);
    inland.avoidCoasts = true;
    inland.run(9, 5, 3);
    ASSERT_TRUE(inland.best().found());
    EXPECT_FALSE(inland.best().col == 6 && inland.best().row == 5);
    EXPECT_GT(inland.best().cost, 2);
    VNQCCheapestOpenHexSearch tight(game(), range);
    tight.costLimit = 1;
    tight.run(9, 5, 3);
    EXPECT_FALSE(tight.best().found());
}

TEST_F(Destinations, ClosestReachableHexFreeOfOtherTroops)
{
    const int mover = tankAt(0, 2, 5);
    tankAt(1, 5, 5);  // someone stands on the centre
    VNQCMoveRange range = rangeFrom(2, 5, 30, false, true);
    VNQCClosestReachHexSearch closest(game(), 0, mover, range);
    closest.run(5, 5, 2);
    // Ring 1 of (5,5): the cheapest from (2,5) is (4,5) at 4.
    EXPECT_EQ(closest.bestCol(), 4);
    EXPECT_EQ(closest.bestRow(), 5);
    EXPECT_EQ(closest.bestDistance(), 1);
    EXPECT_EQ(closest.bestCost(), 4);
    VNQCMoveRange short_ = rangeFrom(2, 5, 0);
    VNQCClosestReachHexSearch none(game(), 0, mover, short_);
    none.run(8, 5, 2);
    EXPECT_EQ(none.bestCol(), -1);
}

TEST_F(Destinations, ResupplyAtAFacilityThatServesTheClass)
{
    RecordingWindows windows;
    VNQCCommandSession session(game(), windows);
    const int mover = tankAt(0, 2, 5);
    VNQCMoveRange range = rangeFrom(2, 5, 30);
    VNQCResupplyHexSearch none(session, 0, mover, range, 30, 3);
    none.run(2, 5, 4);
    EXPECT_EQ(none.foundCol(), -1);
    // An allied city refuels ground units; the country may not produce there.
    map.ally(0, 1);
    map.world().addFacility(4, 5, WtCity, 1);
    VNQCResupplyHexSearch city(session, 0, mover, range, 30, 3);
    city.run(2, 5, 4);
    EXPECT_EQ(city.foundCol(), 4);
    EXPECT_EQ(city.foundRow(), 5);
    EXPECT_EQ(city.kind(), VNQCResupplyHexSearch::KindFacility);
    VNQCResupplyHexSearch dear(session, 0, mover, range, 3, 3);  // (4,5) costs 4
    dear.run(2, 5, 4);
    EXPECT_EQ(dear.foundCol(), -1);
}

TEST_F(Destinations, LowCostHexesNeverTheCentre)
{
    VNQCMoveRange range = rangeFrom(5, 5, 30, true);
    VNQCLowCostHexSearch low(game(), 0, range);
    low.run(5, 5, 2);
    // Ring 1 starts at (4,5): cost 2, 8 from the start (0,5). No later hex
    // is cheaper or nearer the start, and the centre is never visited.
    ASSERT_EQ(low.resultCount(), 1);
    EXPECT_EQ(low.hit(0).col, 4);
    EXPECT_EQ(low.hit(0).row, 5);
    EXPECT_EQ(low.hit(0).value, 2);
    EXPECT_EQ(low.hit(0).extra, 8);
    VNQCMoveRange still = rangeFrom(5, 5, 0, true);
    VNQCLowCostHexSearch none(game(), 0, still);
    none.run(5, 5, 2);
    EXPECT_EQ(none.resultCount(), 0);
}

TEST_F(Destinations, RendezvousTurnsFromThePacksMoves)
{
    // A at (4,5) moves 2 a turn; the road hex (5,5) costs it 3; B stands
    // there: ceil(3 / 2) + 0 = 2 turns.
    game().masterData().unitType(RulesMap::kTank)->packs[0].normalMove = 2;
    map.cell(5, 5).terrainType = WtRoad;
    const int a = tankAt(0, 4, 5);
    const int b = tankAt(0, 5, 5);
    VNQCMoveRange rangeA = rangeFrom(4, 5, 30);
    VNQCMoveRange rangeB = rangeFrom(5, 5, 30);
    VNQCRendezvousHexSearch meet(game(), 0, a, 0, b, rangeA, rangeB);
    meet.run(5, 5, 0);
    EXPECT_EQ(meet.bestCol(), 5);
    EXPECT_EQ(meet.bestTurns(), 2);
    EXPECT_EQ(meet.bestCostB(), 0);
    // Paired: ceil(3 / 2) + 0, plus 1 once A has acted.
    game().troop(0, a).flags |= TroopActed;
    VNQCPairedRendezvousHexSearch paired(game(), 0, a, 0, b, rangeA, rangeB);
    paired.run(5, 5, 0);
    EXPECT_EQ(paired.bestTurns(), 3);
    // A troop without moves meets nobody.
    game().masterData().unitType(RulesMap::kTank)->packs[0].normalMove = 0;
    VNQCRendezvousHexSearch stuck(game(), 0, a, 0, b, rangeA, rangeB);
    stuck.run(5, 5, 2);
    EXPECT_EQ(stuck.bestCol(), -1);
}

TEST_F(Destinations, RandomNearNearestToStartAndRandomReach)
{
    VNQCMoveRange still = rangeFrom(5, 5, 0);
    VNQCRandomNearHexSearch nearby(game(), 0, 1, 0, still);
    nearby.run(5, 5, 1);
    EXPECT_EQ(nearby.bestCol(), 5);  // the only reachable hex
    map.world().addFacility(5, 5, WtCity, -1);
    VNQCRandomNearHexSearch blocked(game(), 0, 1, 0, still);
    blocked.run(5, 5, 1);
    EXPECT_EQ(blocked.bestCol(), -1);

    // Within 2 of (6,5), (4,5) lies nearest the start (0,5).
    VNQCMoveRange wide = rangeFrom(6, 5, 30);
    VNQCNearestToStartHexSearch start(game(), 0, RulesMap::kTrackMovement, wide);
    start.run(6, 5, 2);
    EXPECT_EQ(start.resultCount(), 1);
    EXPECT_EQ(start.chosenCol(), 4);
    EXPECT_EQ(start.chosenRow(), 5);

    VNQCRandomReachHexSearch any(game(), still);
    any.run(5, 5, 3);
    EXPECT_EQ(any.chosenCol(), 5);
    VNQCMoveRange away = rangeFrom(0, 0, 0);
    VNQCRandomReachHexSearch none(game(), away);
    none.run(8, 8, 2);
    EXPECT_EQ(none.chosenCol(), -1);
}

TEST_F(Destinations, BaseSitesAndReachLists)
{
    VNQCMoveRange range = rangeFrom(5, 5, 30);
    const UnitTypeRecord& aircraft = *game().masterData().unitType(RulesMap::kAircraft);
    think().updateHexMaps(game(), 0);
    VNQCBaseSiteSearch none(game(), think(), 0, aircraft, range, false);
    none.run(5, 5, 3);
    EXPECT_EQ(none.resultCount(), 0);
    map.cell(7, 5).terrainType = WtAirfield;
    VNQCBaseSiteSearch airfield(game(), think(), 0, aircraft, range, false);
    airfield.run(5, 5, 3);
    ASSERT_EQ(airfield.resultCount(), 1);
    EXPECT_EQ(airfield.hit(0).col, 7);
    EXPECT_EQ(airfield.hit(0).value, 4);

    // Marked within 2: the centre (0) and ring 1 (2), cheapest first.
    VNQCMarkedReachHexSearch marked(game(), 0, 2, range);
    marked.run(5, 5, 3);
    ASSERT_EQ(marked.resultCount(), 7);
    EXPECT_EQ(marked.hit(0).value, 0);
    VNQCReachWithinHexSearch within(game(), range, 2);
    within.run(5, 5, 3);
    ASSERT_EQ(within.resultCount(), 7);
    EXPECT_EQ(within.hit(0).extra, 0);
    EXPECT_EQ(within.hit(6).extra, 2);

    VNQCMoveRange away = rangeFrom(0, 0, 2);
    VNQCFirstReachableHexProbe first(game(), away);
    first.run(2, 0, 3);
    EXPECT_EQ(first.foundCol(), 1);  // ring 1 of (2,0) holds (1,0) first
    EXPECT_EQ(first.foundRow(), 0);
    VNQCFirstReachableHexProbe nothing(game(), away);
    nothing.run(8, 8, 1);
    EXPECT_EQ(nothing.foundCol(), -1);

    VNQCMarkedNearPointSearch point(game(), 5, 5, 1, &range);
    point.run(5, 5, 4);
    EXPECT_EQ(point.resultCount(), 7);
    VNQCMarkedNearPointSearch distant(game(), 0, 11, 1, &range);
    distant.run(5, 5, 2);
    EXPECT_EQ(distant.resultCount(), 0);
}

TEST_F(Destinations, SpreadReachKeepsAwayFromAlliedUnitsOfTheSameKind)
{
    const int mover = tankAt(0, 5, 5);
    tankAt(0, 7, 5);  // the same code, own country; sight 1
    VNQCMoveRange range = rangeFrom(5, 5, 30);
    VNQCSpreadReachHexSearch spread(game(), 0, mover, range);
    spread.run(5, 5, 1);
    // Ring 1 of (5,5) but (6,5), the one next to (7,5); the centre holds
    // the mover itself.
    EXPECT_EQ(spread.resultCount(), 5);
    for (int k = 0; k < spread.resultCount(); ++k) EXPECT_FALSE(spread.hit(k).col == 6 && spread.hit(k).row == 5);

    VNQCUnexposedReachHexSearch unexposed(game(), 0, mover, range);
    unexposed.run(5, 5, 1);
    EXPECT_EQ(unexposed.resultCount(), 6);  // no interception areas anywhere
}

TEST_F(Destinations, UnexposedReachLeavesForeignInterceptionAreasOut)
{
    const int mover = tankAt(0, 5, 5);
    game().createSightLayers();
    // Country 3's interception area (class 0, the tank's widest) covers (4,5).
    game().interceptLayers()->markArea(3, 4, 5, 0, false, 0, 2);
    VNQCMoveRange range = rangeFrom(5, 5, 30);
    VNQCUnexposedReachHexSearch unexposed(game(), 0, mover, range);
    unexposed.run(5, 5, 1);
    ASSERT_EQ(unexposed.resultCount(), 5);
    for (int k = 0; k < unexposed.resultCount(); ++k)
        EXPECT_FALSE(unexposed.hit(k).col == 4 && unexposed.hit(k).row == 5) << k;
    // Beyond the allowance (6): ring 4 costs 8.
    VNQCUnexposedReachHexSearch distant(game(), 0, mover, range);
    distant.setMinRadius(4);
    distant.run(5, 5, 4);
    EXPECT_EQ(distant.resultCount(), 0);
}

TEST_F(Destinations, TemporaryBasesNeedEngineeringStock)
{
    RecordingWindows windows;
    VNQCCommandSession session(game(), windows);
    const int mover = tankAt(0, 5, 5);
    VNQCMoveRange range = rangeFrom(5, 5, 30);
    VNQCTemporaryBaseSiteSearch none(session, 0, mover, range, true);
    none.run(5, 5, 3);
    EXPECT_EQ(none.resultCount(), 0);  // a tank carries no engineering stock
}
