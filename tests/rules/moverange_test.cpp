// Movement ranges and paths on small maps built here. Every golden grid was
// worked out by hand on the offset grid (odd rows half a hex to the right):
// from (c, 1) the neighbours are W (c-1, 1), E (c+1, 1), NW (c, 0),
// NE (c+1, 0), SW (c, 2), SE (c+1, 2); from (c, 0) or (c, 2) they are W, E
// and (c-1, 1), (c, 1).
#include "game/rules/moverange.h"
#include "tests/rules/rulesmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Grid = std::vector<std::vector<int>>;
using Path = std::vector<HexPoint>;

Grid normalCosts(const VNQCMoveRange& range, int width, int height)
{
    Grid g(height, std::vector<int>(width));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) g[row][col] = range.normalCostAt(col, row);
    return g;
}

Grid alternativeCosts(const VNQCMoveRange& range, int width, int height)
{
    Grid g(height, std::vector<int>(width));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) g[row][col] = range.alternativeCostAt(col, row);
    return g;
}

Path traced(const VNQCMoveRange& range, int col, int row, int budget = -1)
{
    Path p;
    EXPECT_TRUE(range.tracePath(col, row, p, budget)) << "to " << col << "," << row;
    return p;
}

// An 8 x 3 strip of plain hexes with the mover of country 0 at (0, 1).
class MoveStrip : public testing::Test {
protected:
    static constexpr int kWidth = 8;
    static constexpr int kHeight = 3;
    RulesMap map{kWidth, kHeight};
    VNQCGame& game() { return map.game(); }

    VNQCMoveRange rangeOf(int type, int points, int col = 0, int row = 1)
    {
        mover = map.place(0, type, col, row);
        VNQCMoveRange range(game(), 0, mover);
        range.setMovementPoints(points);
        range.setMarkUnits(true);
        return range;
    }
    int mover = -1;
};

}  // namespace

TEST_F(MoveStrip, ZeroBudgetReachesOnlyTheStart)
{
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 0);
    range.compute();
    const Grid expected = {{-1, -1, -1, -1, -1, -1, -1, -1},
                           {0, -1, -1, -1, -1, -1, -1, -1},
                           {-1, -1, -1, -1, -1, -1, -1, -1}};
    EXPECT_EQ(normalCosts(range, kWidth, kHeight), expected);
    Path p{{9, 9}};
    EXPECT_TRUE(range.tracePath(0, 1, p, -1));
    EXPECT_TRUE(p.empty());
    EXPECT_FALSE(range.tracePath(1, 1, p, -1));
}

TEST_F(MoveStrip, StepOnTheLimitIsReachedButNotExpanded)
{
    // Budget 4 on cost-2 hexes: ring 1 costs 2, ring 2 lands on the limit.
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 4);
    range.compute();
    const Grid expected = {{2, 2, 4, -1, -1, -1, -1, -1},
                           {0, 2, 4, -1, -1, -1, -1, -1},
                           {2, 2, 4, -1, -1, -1, -1, -1}};
    EXPECT_EQ(normalCosts(range, kWidth, kHeight), expected);
}

TEST_F(MoveStrip, EffectiveZoneOfControlStopsTheMove)
{
    game().setRule(RuleZoneOfControl, 1);
    map.place(1, RulesMap::kTank, 3, 1);
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.compute();
    // The enemy's six neighbours are reached but lead nowhere; its own hex
    // is blocked, and the hexes behind the wall stay out of reach.
    const Grid expected = {{2, 2, 4, 6, -1, -1, -1, -1},
                           {0, 2, 4, -1, -1, -1, -1, -1},
                           {2, 2, 4, 6, -1, -1, -1, -1}};
    EXPECT_EQ(normalCosts(range, kWidth, kHeight), expected);
    for (HexPoint h : {HexPoint{2, 1}, HexPoint{4, 1}, HexPoint{3, 0}, HexPoint{4, 0}, HexPoint{3, 2}, HexPoint{4, 2}})
        EXPECT_FALSE(range.isOutsideEffectiveZoneOfControl(h.col, h.row)) << h.col << "," << h.row;
    EXPECT_TRUE(range.flagsAt(3, 1) & MoveEnemyAnyLayer);
    EXPECT_TRUE(range.isOutsideEffectiveZoneOfControl(2, 0));
    // The path from (3, 0) avoids the zone hex (2, 1) though it costs the same.
    EXPECT_EQ(traced(range, 3, 0), (Path{{1, 1}, {2, 0}, {3, 0}}));
}

TEST_F(MoveStrip, ZoneWithoutEffectOnlyMarks)
{
    map.place(1, RulesMap::kTank, 3, 1);
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.compute();
    // Rule 1 off: round the enemy's hex, (4, 1) by (1,1) (2,1) (3,0) (4,0).
    EXPECT_EQ(range.normalCostAt(4, 1), 10);
    EXPECT_EQ(range.normalCostAt(7, 1), 16);
    EXPECT_TRUE(range.flagsAt(2, 1) & MoveZoneNoEffect);
    EXPECT_FALSE(range.flagsAt(2, 1) & MoveZoneEffective);
    EXPECT_TRUE(range.isInZoneOfControl(4, 2));
    const Path p = traced(range, 4, 1);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p.back(), (HexPoint{4, 1}));
    for (const HexPoint& h : p) EXPECT_FALSE(h == (HexPoint{3, 1}));
}

TEST_F(MoveStrip, RuleTwoNeedsAWeaponThatHitsTheMover)
{
    game().setRule(RuleZoneOfControl, 1);
    game().setRule(RuleZoneNeedsWeapon, 1);
    map.place(1, RulesMap::kAntiAir, 3, 1);  // fires at aircraft only
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.compute();
    EXPECT_TRUE(range.flagsAt(2, 1) & MoveZoneNoEffect);
    EXPECT_EQ(range.normalCostAt(4, 1), 10);
}

TEST_F(MoveStrip, InterceptionAreaShapesTheSecondPass)
{
    game().setRule(RuleInterception, 1);
    map.place(1, RulesMap::kAntiAir, 6, 1);
    VNQCMoveRange range = rangeOf(RulesMap::kAircraft, 10);
    range.setSecondPass(true);
    range.compute();
    // Aircraft pay 1 a hex; the interceptor's own hex blocks.
    const Grid normal = {{1, 1, 2, 3, 4, 5, 6, 7},
                         {0, 1, 2, 3, 4, 5, -1, 8},
                         {1, 1, 2, 3, 4, 5, 6, 7}};
    EXPECT_EQ(normalCosts(range, kWidth, kHeight), normal);
    // A direct-fire gun: the area is the hex and the rings 1-2 (intercept
    // range 2 below the gun's 3): row 0 and 2 columns 5-7, row 1 columns 4-7.
    const Grid safe = {{1, 1, 2, 3, 4, -1, -1, -1},
                       {0, 1, 2, 3, -1, -1, -1, -1},
                       {1, 1, 2, 3, 4, -1, -1, -1}};
    EXPECT_EQ(alternativeCosts(range, kWidth, kHeight), safe);
    for (int col = 4; col < 8; ++col) EXPECT_TRUE(range.isInInterceptZone(col, 1));
    EXPECT_FALSE(range.isInInterceptZone(3, 1));
    EXPECT_FALSE(range.isInInterceptZone(4, 0));
    // Into the area the path follows the normal map.
    EXPECT_EQ(range.costAt(5, 1, -1), 5);
    EXPECT_EQ(traced(range, 5, 1), (Path{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
    EXPECT_EQ(traced(range, 4, 0), (Path{{1, 1}, {2, 1}, {3, 0}, {4, 0}}));
}

TEST_F(MoveStrip, IndirectInterceptorLeavesItsNearRingsOpen)
{
    game().setRule(RuleInterception, 1);
    const int aa = map.place(1, RulesMap::kAntiAir, 6, 1);
    game().troop(1, aa).ammunition[0] = 0;  // only the rocket is loaded
    VNQCMoveRange range = rangeOf(RulesMap::kAircraft, 10);
    range.compute();
    EXPECT_FALSE(range.isInInterceptZone(6, 1));
    EXPECT_FALSE(range.isInInterceptZone(5, 1));
    EXPECT_FALSE(range.isInInterceptZone(7, 0));
    EXPECT_TRUE(range.isInInterceptZone(4, 1));
    EXPECT_TRUE(range.isInInterceptZone(5, 0));
    EXPECT_TRUE(range.isInInterceptZone(5, 2));
}

TEST_F(MoveStrip, KnownMinefieldIsAvoidedOnlyBySafeMap)
{
    map.cell(2, 1).mineKind = MinesLand;
    map.cell(2, 1).minesKnownBy = 0x01;
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.setSecondPass(true);
    range.compute();
    EXPECT_TRUE(range.isClosedHex(2, 1));
    EXPECT_EQ(range.normalCostAt(4, 1), 8);
    // Round the mines by (1,0) (2,0) (3,0) (3,1): 5 steps.
    EXPECT_EQ(range.alternativeCostAt(4, 1), 10);
    EXPECT_EQ(range.alternativeCostAt(3, 1), 8);
    EXPECT_EQ(range.alternativeCostAt(4, 2), 8);
    EXPECT_EQ(range.alternativeCostAt(2, 1), -1);
    EXPECT_EQ(range.costAt(4, 1, -1), 10);
    EXPECT_EQ(range.costAt(4, 1, 9), 8);
    EXPECT_EQ(traced(range, 4, 1), (Path{{1, 1}, {2, 0}, {3, 0}, {3, 1}, {4, 1}}));
    // A budget below the safe cost falls back to the normal map.
    EXPECT_EQ(traced(range, 4, 1, 9), (Path{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
}

TEST_F(MoveStrip, UnknownMinefieldChangesNothing)
{
    map.cell(2, 1).mineKind = MinesLand;
    map.cell(2, 1).minesKnownBy = 0x02;  // another country knows it
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.setSecondPass(true);
    range.setAvoidMinefields(true);
    range.compute();
    EXPECT_FALSE(range.isClosedHex(2, 1));
    EXPECT_EQ(range.alternativeCostAt(4, 1), 8);
    EXPECT_EQ(traced(range, 4, 1), (Path{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
}

TEST_F(MoveStrip, AvoidingKnownMinefieldsClosesThemInTheNormalMap)
{
    map.cell(2, 1).mineKind = MinesLand;
    map.cell(2, 1).minesKnownBy = 0x01;
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.setAvoidMinefields(true);
    range.compute();
    EXPECT_EQ(range.costByte(2, 1), 0);
    EXPECT_EQ(range.normalCostAt(2, 1), -1);
    EXPECT_EQ(range.normalCostAt(4, 1), 10);
    EXPECT_FALSE(range.hasAlternativeMap());
}

namespace {

// A deep river down column 3 with a bridge at (3, 1) whose road runs west
// to east (connection mask 0x09: directions 0 and 3).
class BridgeStrip : public MoveStrip {
protected:
    void SetUp() override
    {
        for (int row = 0; row < kHeight; ++row) map.cell(3, row).terrainType = WtDeepRiver;
        bridge = map.world().addFacility(3, 1, WtConnector, -1);
        game().facility(bridge).directionOrCountdown = 3;  // orientation index 2
    }
    int bridge = -1;
};

}  // namespace

TEST_F(BridgeStrip, GroundTroopsCrossAlongTheRoadOnly)
{
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.compute();
    EXPECT_EQ(range.directionMask(3, 1), 0x09);
    EXPECT_EQ(range.directionMask(2, 1), 0xFF);
    // Off the bridge only to the east: (4, 0) and (4, 2) one step further.
    const Grid expected = {{2, 2, 4, -1, 10, 10, 12, 14},
                           {0, 2, 4, 6, 8, 10, 12, 14},
                           {2, 2, 4, -1, 10, 10, 12, 14}};
    EXPECT_EQ(normalCosts(range, kWidth, kHeight), expected);
    EXPECT_EQ(traced(range, 4, 0), (Path{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 0}}));
}

TEST_F(BridgeStrip, DestroyedBridgeStopsVehiclesButNotInfantry)
{
    game().facility(bridge).state = 1;
    VNQCMoveRange tank = rangeOf(RulesMap::kTank, 20);
    tank.compute();
    EXPECT_EQ(tank.costByte(3, 1), 0);
    EXPECT_EQ(tank.normalCostAt(4, 1), -1);

    VNQCMoveRange foot = rangeOf(RulesMap::kInfantry, 20, 0, 0);
    foot.compute();
    EXPECT_EQ(foot.directionMask(3, 1), 0x09);
    // (0,0) is three steps from (2,1): 6, the bridge 8, (4,1) 10.
    EXPECT_EQ(foot.normalCostAt(4, 1), 10);
    EXPECT_EQ(traced(foot, 4, 1), (Path{{1, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
}

TEST_F(BridgeStrip, ForeignBridgeClosesToTanksAndShips)
{
    game().facility(bridge).owner = 2;  // country 1, not allied
    VNQCMoveRange tank = rangeOf(RulesMap::kTank, 20);
    tank.compute();
    EXPECT_EQ(tank.normalCostAt(3, 1), -1);

    // A ship comes down the river from (3, 0): (3, 1) costs 1, (3, 2) 2.
    VNQCMoveRange blocked = rangeOf(RulesMap::kShip, 10, 3, 0);
    blocked.compute();
    EXPECT_EQ(blocked.directionMask(3, 1), 0xFF);
    EXPECT_EQ(blocked.normalCostAt(3, 1), -1);
    EXPECT_EQ(blocked.normalCostAt(3, 2), -1);

    map.ally(0, 1);
    VNQCMoveRange allied = rangeOf(RulesMap::kShip, 10, 3, 0);
    allied.compute();
    EXPECT_EQ(allied.normalCostAt(3, 1), 1);
    EXPECT_EQ(allied.normalCostAt(3, 2), 2);
    EXPECT_EQ(traced(allied, 3, 2), (Path{{3, 1}, {3, 2}}));
    VNQCMoveRange tankAgain = rangeOf(RulesMap::kTank, 20);
    tankAgain.compute();
    EXPECT_EQ(tankAgain.normalCostAt(4, 1), 8);
}

TEST_F(MoveStrip, DestroyedGateClosesToVehicles)
{
    const int gate = map.world().addFacility(2, 1, WtGate, 0);
    VNQCMoveRange intact = rangeOf(RulesMap::kTank, 20);
    intact.compute();
    // A gate keeps every side open; only its state counts.
    EXPECT_EQ(intact.directionMask(2, 1), 0xFF);
    EXPECT_EQ(intact.normalCostAt(2, 1), 4);
    EXPECT_EQ(traced(intact, 3, 1), (Path{{1, 1}, {2, 1}, {3, 1}}));

    game().facility(gate).state = 1;
    VNQCMoveRange tank = rangeOf(RulesMap::kTank, 20);
    tank.compute();
    EXPECT_EQ(tank.normalCostAt(2, 1), -1);
    EXPECT_EQ(tank.normalCostAt(3, 1), 8);  // from (3,0) or (3,2), three steps out
    EXPECT_EQ(traced(tank, 3, 1), (Path{{1, 2}, {2, 2}, {3, 2}, {3, 1}}));

    VNQCMoveRange foot = rangeOf(RulesMap::kInfantry, 20);
    foot.compute();
    EXPECT_EQ(foot.normalCostAt(2, 1), 4);
}

TEST_F(MoveStrip, TemporaryBridgeTakesTheMaskOfItsPicture)
{
    // An overlay terrain of orientation 0 joins south-west and north-east.
    map.cell(3, 1).terrainType = WtOverlay;
    map.cell(3, 1).graphic = 0;
    game().overlayTerrains().push_back(OverlayTerrainRecord{3, 1, 10, 0, 0, 0});
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.compute();
    EXPECT_EQ(range.directionMask(3, 1), 0x12);
    // (3,1) only from its south-west (3,2) at 6 or its north-east (4,0) at 8.
    EXPECT_EQ(range.normalCostAt(3, 1), 8);
    EXPECT_EQ(traced(range, 3, 1), (Path{{1, 1}, {2, 1}, {3, 2}, {3, 1}}));
    // (4, 1) east of it is not reached through it: 8 at (4,0) or (4,2), then 10.
    EXPECT_EQ(range.normalCostAt(4, 1), 10);
}

// The safe map of a range with no interception area or minefield is the
// normal one, unless reaching the target cut the budget: from (0, 1) the
// queue takes the river (1, 1) first (5), reaches the target (2, 0) over it
// for 7 and costs (2, 1) at 7 before the plain (1, 0) brings the target
// down to 4 ((2, 2) is 4 by (1, 2)). The safe pass runs with the budget
// of 4 alone: the river and (2, 1) lie beyond it.
TEST_F(MoveStrip, SafeMapOfARangeCutToItsTargetKeepsToTheCutBudget)
{
    map.cell(1, 1).terrainType = WtRiver;
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.setTarget(2, 0);
    range.setSecondPass(true);
    range.compute();
    EXPECT_EQ(range.normalCostAt(2, 0), 4);
    EXPECT_EQ(range.normalCostAt(1, 1), 5);
    EXPECT_EQ(range.normalCostAt(2, 1), 7);
    EXPECT_EQ(range.normalCostAt(2, 2), 4);
    ASSERT_TRUE(range.hasAlternativeMap());
    EXPECT_EQ(range.alternativeCostAt(2, 0), 4);
    EXPECT_EQ(range.alternativeCostAt(1, 0), 2);
    EXPECT_EQ(range.alternativeCostAt(1, 1), -1);
    EXPECT_EQ(range.alternativeCostAt(2, 1), -1);
    EXPECT_EQ(range.alternativeCostAt(2, 2), 4);
    // Without a target the two maps are one.
    VNQCMoveRange open = rangeOf(RulesMap::kTank, 20);
    open.setSecondPass(true);
    open.compute();
    EXPECT_EQ(alternativeCosts(open, kWidth, kHeight), normalCosts(open, kWidth, kHeight));
    // Round the river along row 0: seven steps of 2.
    EXPECT_EQ(open.normalCostAt(7, 0), 14);
}

TEST_F(MoveStrip, ClosedBorderShutsOneSide)
{
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < kWidth; ++col) map.cell(col, row).territory = col < 3 ? 1 : 2;
    map.cell(2, 1).setBorderKind(HexEast, 3);
    game().updateBorderMasks();
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.compute();
    // (3, 1) by (3, 0) or (3, 2) instead of straight across.
    EXPECT_EQ(range.normalCostAt(2, 1), 4);
    EXPECT_EQ(range.normalCostAt(3, 1), 8);
    EXPECT_EQ(range.normalCostAt(3, 0), 6);
    EXPECT_EQ(traced(range, 3, 1), (Path{{1, 1}, {2, 1}, {3, 2}, {3, 1}}));
}

TEST_F(MoveStrip, PactBorderIsLeftToTheMove)
{
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < kWidth; ++col) map.cell(col, row).territory = col < 3 ? 1 : 2;
    map.cell(3, 1).setBorderKind(HexWest, 2);
    game().updateBorderMasks();
    map.makePeace(0, 1);
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.compute();
    // The range crosses the pact border as if it were open; the move that
    // steps over it asks the border itself.
    EXPECT_EQ(range.normalCostAt(3, 1), 6);
    EXPECT_EQ(traced(range, 3, 1), (Path{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(game().isPactBorderBetween(3, 1, 2, 1, 0));
}

TEST_F(MoveStrip, TargetsLeaveOutEnemyHexes)
{
    game().setRule(RuleZoneOfControl, 1);
    map.place(1, RulesMap::kTank, 3, 1);
    map.place(0, RulesMap::kTank, 1, 0);
    VNQCMoveRange range = rangeOf(RulesMap::kTank, 20);
    range.compute();
    range.markTargets(false);
    EXPECT_TRUE(range.isMarked(0, 1));   // the start
    EXPECT_TRUE(range.isMarked(2, 1));
    EXPECT_FALSE(range.isMarked(3, 1));  // the enemy, unreached anyway
    EXPECT_FALSE(range.isMarked(1, 0));  // an own tank that cannot carry
    EXPECT_FALSE(range.isMarked(5, 1));  // out of reach
    range.markTargets(true);
    EXPECT_TRUE(range.isMarked(1, 0));
}

// Own troops' hexes are targets of a mover that boards when the troop's
// type has a hangar that takes it, room enough for its members. Carriers
// of several types lie along the strip, two of them with type ids that
// differ by 64, so that whatever the type's answer is kept under is shared.
TEST_F(MoveStrip, OwnCarriersAreTargetsWhenTheirHangarsTakeTheMover)
{
    constexpr int kRider = 10150, kCarrier = 10151, kSmallCarrier = 10152, kOtherCarrier = kCarrier + 64;
    VNQCMasterData& data = game().masterData();
    UnitTypeRecord rider = *data.unitType(RulesMap::kInfantry);
    rider.id = kRider;
    rider.boardingMask = 0x02;
    data.addUnitType(rider);
    UnitTypeRecord carrier = *data.unitType(RulesMap::kTank);
    carrier.id = kCarrier;
    carrier.hangarMask[0] = 0x02;
    carrier.hangarCapacity[0] = 4;
    data.addUnitType(carrier);
    UnitTypeRecord small = carrier;
    small.id = kSmallCarrier;
    small.hangarCapacity[0] = 0;
    data.addUnitType(small);
    UnitTypeRecord other = carrier;
    other.id = kOtherCarrier;
    other.hangarMask[0] = 0x01;
    data.addUnitType(other);
    struct Placed {
        int type;
        HexPoint at;
        bool target;
    };
    // In the order the hexes are read: row by row, west to east.
    const Placed placed[] = {{kOtherCarrier, {1, 0}, false}, {kCarrier, {4, 0}, true},   {kOtherCarrier, {6, 0}, false},
                             {kCarrier, {2, 1}, true},       {kOtherCarrier, {3, 1}, false}, {kSmallCarrier, {5, 1}, false},
                             {kCarrier, {1, 2}, true},       {kOtherCarrier, {2, 2}, false}};
    for (const Placed& p : placed) map.place(0, p.type, p.at.col, p.at.row);
    VNQCMoveRange range = rangeOf(kRider, 20);
    range.compute();
    range.markTargets(false);
    for (const Placed& p : placed) {
        ASSERT_GE(range.normalCostAt(p.at.col, p.at.row), 0) << p.at.col << "," << p.at.row;
        EXPECT_EQ(range.isMarked(p.at.col, p.at.row), p.target) << p.at.col << "," << p.at.row;
    }
    EXPECT_TRUE(range.isMarked(0, 1));  // the start
    EXPECT_TRUE(range.isMarked(7, 1));  // an empty hex
    // Every own troop's hex when own troops are always targets.
    range.markTargets(true);
    for (const Placed& p : placed) EXPECT_TRUE(range.isMarked(p.at.col, p.at.row)) << p.at.col << "," << p.at.row;
}

TEST_F(MoveStrip, DisplayFlagsOfTheUserRange)
{
    game().setRule(RuleInterception, 1);
    map.place(1, RulesMap::kAntiAir, 6, 1);
    VNQCMoveRange range = rangeOf(RulesMap::kAircraft, 10);
    range.compute();
    range.showNormalRange(1, 4);
    EXPECT_EQ(game().hexFlags(0, 1) & DisplayReachable, 0);
    EXPECT_NE(game().hexFlags(4, 1) & DisplayReachable, 0);
    EXPECT_EQ(game().hexFlags(5, 1) & DisplayReachable, 0);
    range.showInterceptHexes();
    EXPECT_EQ(game().hexFlags(4, 1) & (DisplayReachable | DisplayReachableIntercepted), DisplayReachableIntercepted);
    EXPECT_NE(game().hexFlags(3, 1) & DisplayReachable, 0);
}

// ---- The queue and the start list on the largest map ----

TEST(HexQueue, HoldsEveryHexOfTheLargestMapInOrder)
{
    VNQCHexQueue q;
    const int total = 256 * 256 + 1000;
    for (int i = 0; i < total; ++i) q.push(i % 256, i / 256);
    EXPECT_EQ(q.size(), total);
    EXPECT_GE(q.capacity(), total);
    for (int i = 0; i < total; ++i) {
        ASSERT_FALSE(q.empty());
        const HexPoint h = q.front();
        ASSERT_EQ(h.col + h.row * 256, i);
        q.pop();
    }
    EXPECT_TRUE(q.empty());
}

TEST(HexQueue, GrowsWhileWrappedAround)
{
    VNQCHexQueue q;
    for (int i = 0; i < 10000; ++i) q.push(i, 0);
    for (int i = 0; i < 9000; ++i) q.pop();
    // The write index wraps past the end, then the ring fills and grows.
    for (int i = 10000; i < 30000; ++i) q.push(i, 0);
    for (int i = 9000; i < 30000; ++i) {
        ASSERT_EQ(q.front().col, i);
        q.pop();
    }
    EXPECT_TRUE(q.empty());
}

TEST(MoveRangeLargeMap, StartListIsBoundedAndEveryHexIsReached)
{
    RulesMap map(256, 256);
    const int mover = map.place(0, RulesMap::kAircraft, 0, 0);
    VNQCMoveRange range(map.game(), 0, mover);
    for (int col = 0; col < 256; ++col) range.addStartHex(col, 0, col != 0);
    EXPECT_EQ(range.startCount(), 256);
    EXPECT_EQ(range.addStartHex(5, 5, true), 256);
    range.setMovementPoints(1000);
    range.compute();
    // Every hex is as far as its row from the top row of start hexes.
    int wrong = 0;
    for (int row = 0; row < 256; ++row)
        for (int col = 0; col < 256; ++col) wrong += range.normalCostAt(col, row) != row;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(range.normalCostAt(5, 5), 5);
}

TEST(MoveRangeLargeMap, OneStartReachesEveryHexAtItsDistance)
{
    RulesMap map(256, 256);
    const int mover = map.place(0, RulesMap::kAircraft, 100, 77);
    VNQCMoveRange range(map.game(), 0, mover);
    range.setMovementPoints(1000);
    range.compute();
    int wrong = 0;
    for (int row = 0; row < 256; ++row)
        for (int col = 0; col < 256; ++col) wrong += range.normalCostAt(col, row) != hexDistance({100, 77}, {col, row});
    EXPECT_EQ(wrong, 0);
    std::vector<HexPoint> path;
    ASSERT_TRUE(range.tracePath(255, 255, path, -1));
    EXPECT_EQ(static_cast<int>(path.size()), hexDistance({100, 77}, {255, 255}));
}

// The arrays of finished searches are kept for the next ones: a
// search that takes them over must start clean, and two searches alive at
// once must never share one.
TEST(MoveRangeLargeMap, SearchesAliveAtOnceKeepTheirOwnArrays)
{
    RulesMap map(256, 256);
    const int first = map.place(0, RulesMap::kAircraft, 100, 77);
    const int second = map.place(0, RulesMap::kAircraft, 10, 200);
    auto wrongCosts = [](const VNQCMoveRange& range, HexPoint from) {
        int wrong = 0;
        for (int row = 0; row < 256; ++row)
            for (int col = 0; col < 256; ++col) wrong += range.normalCostAt(col, row) != hexDistance(from, {col, row});
        return wrong;
    };
    auto rangeOf = [&](int troop, int points) {
        VNQCMoveRange range(map.game(), 0, troop);
        range.setMovementPoints(points);
        range.setSecondPass(true);
        return range;
    };
    VNQCMoveRange kept = rangeOf(second, 1000);
    kept.compute();
    {
        VNQCMoveRange ended = rangeOf(first, 1000);
        ended.compute();
        ASSERT_EQ(wrongCosts(ended, {100, 77}), 0);
    }
    // A short search over the arrays the whole-map one filled.
    VNQCMoveRange next = rangeOf(first, 2);
    next.compute();
    int reached = 0;
    for (int row = 0; row < 256; ++row)
        for (int col = 0; col < 256; ++col) reached += next.normalCostAt(col, row) >= 0;
    EXPECT_EQ(reached, 1 + 6 + 12);
    EXPECT_EQ(next.normalCostAt(100, 79), 2);
    EXPECT_EQ(next.normalCostAt(100, 80), -1);
    EXPECT_EQ(wrongCosts(kept, {10, 200}), 0);
}

// ---- Mixed terrain against a plain cost search written here ----

namespace {

// The least costs by a textbook search: step (the cost into a hex, 0 when
// it cannot be entered) and stops (a reached hex that is not left again);
// a hex costing the budget or more is not left either.
template <typename Step, typename Stops>
Grid leastCosts(int width, int height, HexPoint start, int budget, Step step, Stops stops)
{
    Grid g(height, std::vector<int>(width, -1));
    std::vector<std::pair<int, HexPoint>> open{{0, start}};
    g[start.row][start.col] = 0;
    while (!open.empty()) {
        const auto cheapest = std::min_element(open.begin(), open.end(),
                                               [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto [cost, h] = *cheapest;
        open.erase(cheapest);
        if (cost != g[h.row][h.col] || cost >= budget) continue;
        if (cost > 0 && stops(h)) continue;
        for (int d = 0; d < 6; ++d) {
            HexPoint n{};
            if (hexNeighbour(n, h.col, h.row, d, width, height).col < 0) continue;
            const int into = step(n);
            if (into == 0) continue;
            const int reached = cost + into;
            if (reached > budget) continue;
            int& known = g[n.row][n.col];
            if (known >= 0 && known <= reached) continue;
            known = reached;
            open.push_back({reached, n});
        }
    }
    return g;
}

// The least costs over the range's own per-hex data (the step into each
// hex, the enemy and zone flags), with the range's rules: a hex in an
// effective zone of control is not left again; enemy hexes are never entered.
Grid referenceCosts(const VNQCMoveRange& range, int width, int height, HexPoint start, int budget)
{
    return leastCosts(
        width, height, start, budget,
        [&](HexPoint n) {
            return (range.flagsAt(n.col, n.row) & MoveEnemyAnyLayer) ? 0 : static_cast<int>(range.costByte(n.col, n.row));
        },
        [&](HexPoint h) { return (range.flagsAt(h.col, h.row) & MoveZoneEffective) != 0; });
}

// A 40 x 30 map of plains, rivers, roads and impassable mountains drawn
// from a fixed sequence, with enemy tanks whose zones stop the move.
class MixedTerrain : public testing::Test {
protected:
    static constexpr int kWidth = 40;
    static constexpr int kHeight = 30;
    // On odd and even rows inside the map, and on its top and right edges.
    static constexpr HexPoint kEnemies[] = {{12, 9}, {20, 20}, {33, 4}, {25, 0}, {39, 17}};
    void SetUp() override
    {
        std::uint32_t seed = 12345;
        const int kinds[] = {WtPlain, WtPlain, WtPlain, WtRiver, WtRoad, WtMountain};
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col) {
                seed = seed * 1103515245u + 12345u;
                map.cell(col, row).terrainType = static_cast<std::uint8_t>(kinds[(seed >> 16) % 6]);
            }
        map.game().setRule(RuleZoneOfControl, 1);
        for (const HexPoint e : kEnemies) {
            map.cell(e.col, e.row).terrainType = WtPlain;
            map.place(1, RulesMap::kTank, e.col, e.row);
        }
    }
    RulesMap map{kWidth, kHeight};
};

}  // namespace

// Near a corner with a small budget, in the middle with one that reaches
// the far edges, and with a budget beyond 16 bits of cost.
TEST_F(MixedTerrain, CostsEqualAPlainCostSearch)
{
    struct Case {
        HexPoint start;
        int budget;
    };
    for (const Case c : {Case{{1, 1}, 9}, Case{{38, 28}, 13}, Case{{19, 14}, 60}, Case{{0, 29}, 70000}}) {
        map.cell(c.start.col, c.start.row).terrainType = WtPlain;
        const int mover = map.place(0, RulesMap::kTank, c.start.col, c.start.row);
        VNQCMoveRange range(map.game(), 0, mover);
        range.setMovementPoints(c.budget);
        range.setMarkUnits(true);
        range.compute();
        const Grid expected = referenceCosts(range, kWidth, kHeight, c.start, c.budget);
        int reached = 0;
        for (const auto& row : expected)
            reached += static_cast<int>(std::count_if(row.begin(), row.end(), [](int v) { return v >= 0; }));
        // The fixture is meant to give a real search: the start can get out.
        EXPECT_GT(reached, 5) << "from " << c.start.col << "," << c.start.row;
        EXPECT_EQ(normalCosts(range, kWidth, kHeight), expected)
            << "from " << c.start.col << "," << c.start.row << " with " << c.budget;
        // The zones the reference read: the six hexes around each enemy, no others.
        Grid zones(kHeight, std::vector<int>(kWidth, 0)), marked = zones;
        for (const HexPoint e : kEnemies)
            for (int d = 0; d < 6; ++d) {
                HexPoint n{};
                if (hexNeighbour(n, e.col, e.row, d, kWidth, kHeight).col >= 0) zones[n.row][n.col] = 1;
            }
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col)
                marked[row][col] = (range.flagsAt(col, row) & MoveZoneEffective) != 0;
        EXPECT_EQ(marked, zones);
    }
}

// Steps of every size in one map, from 1 to 255: a step puts a hex that
// far past the cheapest one still waiting, and it must still come out at
// its least cost. A few hexes only are open to each step size in turn, so
// the cheap and the dear paths cross everywhere.
TEST(MoveRangeSteps, CostsEqualAPlainCostSearchWhateverTheSteps)
{
    constexpr int kWidth = 24, kHeight = 20;
    const int kinds[] = {WtPlain, WtRiver, WtRoad, WtCity};
    struct Case {
        int steps[4];
        int budget;
    };
    for (const Case c : {Case{{1, 255, 128, 2}, 900}, Case{{127, 128, 129, 1}, 1500}, Case{{64, 1, 63, 65}, 700},
                         Case{{3, 5, 7, 11}, 80}}) {
        RulesMap map{kWidth, kHeight, [&](int type, WorldTerrainChange& change) {
                         for (int k = 0; k < 4; ++k)
                             if (type == kinds[k]) change.moveCost[RulesMap::kTrackMovement] = static_cast<uint8_t>(c.steps[k]);
                     }};
        std::uint32_t seed = 777;
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col) {
                seed = seed * 1103515245u + 12345u;
                map.cell(col, row).terrainType = static_cast<std::uint8_t>(kinds[(seed >> 16) % 4]);
            }
        const HexPoint start{11, 9};
        const int mover = map.place(0, RulesMap::kTank, start.col, start.row);
        VNQCMoveRange range(map.game(), 0, mover);
        range.setMovementPoints(c.budget);
        range.compute();
        const Grid expected = referenceCosts(range, kWidth, kHeight, start, c.budget);
        // Every step size of the case is paid somewhere on the way.
        for (const int step : c.steps) {
            bool paid = false;
            for (int row = 0; row < kHeight; ++row)
                for (int col = 0; col < kWidth; ++col)
                    paid = paid || (expected[row][col] > 0 && range.costByte(col, row) == step);
            EXPECT_TRUE(paid) << "step " << step;
        }
        EXPECT_EQ(normalCosts(range, kWidth, kHeight), expected) << "steps " << c.steps[0] << " " << c.steps[1] << " "
                                                                  << c.steps[2] << " " << c.steps[3];
    }
}

// The search and the terrain it reads are bounded to the columns and rows
// the cheapest steps of the budget can reach. Without roads a tank's
// cheapest step costs more than 1, so the window is narrower than the
// budget in hexes: the costs must still equal a search over the game's own
// terrain costs on the whole map, also where the budget ends at a window edge.
TEST(MoveRangeWindow, NarrowedWindowLosesNoReachableHex)
{
    constexpr int kWidth = 50, kHeight = 40;
    RulesMap map{kWidth, kHeight};
    VNQCGame& game = map.game();
    std::uint32_t seed = 777;
    const int kinds[] = {WtPlain, WtPlain, WtPlain, WtRiver, WtMountain};
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < kWidth; ++col) {
            seed = seed * 1103515245u + 12345u;
            map.cell(col, row).terrainType = static_cast<std::uint8_t>(kinds[(seed >> 16) % 5]);
        }
    std::uint8_t plain[256], roaded[256];
    game.terrainMoveTables(RulesMap::kTrackMovement, plain, roaded);
    int cheapest = 0;
    for (int t = 0; t < 256; ++t)
        if (plain[t] > 0 && (cheapest == 0 || plain[t] < cheapest)) cheapest = plain[t];
    ASSERT_GE(cheapest, 2) << "the fixture must give a window narrower than the budget";
    struct Case {
        HexPoint start;
        int budget;
    };
    for (const Case c : {Case{{25, 20}, 7}, Case{{25, 21}, 12}, Case{{3, 36}, 25}, Case{{46, 2}, 40}}) {
        map.cell(c.start.col, c.start.row).terrainType = WtPlain;
        const int mover = map.place(0, RulesMap::kTank, c.start.col, c.start.row);
        VNQCMoveRange range(game, 0, mover);
        range.setMovementPoints(c.budget);
        range.setSecondPass(true);
        range.compute();
        // Over the game's own terrain costs, not the range's.
        const Grid expected = leastCosts(
            kWidth, kHeight, c.start, c.budget, [&](HexPoint n) { return int(plain[game.effectiveTerrainType(n.col, n.row)]); },
            [](HexPoint) { return false; });
        int reached = 0;
        for (const auto& row : expected)
            for (int v : row) reached += v >= 0;
        EXPECT_GT(reached, 5) << "from " << c.start.col << "," << c.start.row;
        EXPECT_EQ(normalCosts(range, kWidth, kHeight), expected) << "from " << c.start.col << "," << c.start.row;
        // No interception or minefield here: the safe map is the normal one.
        EXPECT_EQ(alternativeCosts(range, kWidth, kHeight), expected);
        game.troop(0, mover).used = 0;
    }
}

// The safe pass refuses known minefields; when its budget and words would
// be the normal pass's it is not searched again. A tank walled into a
// pocket, its budget's box the whole map: a known minefield far off, one
// just beyond the wall and one inside the pocket. Both maps must equal the
// least costs over the game's own terrain costs, the safe one without the
// mined hex; the pocket is laid on even and on odd rows.
TEST(MoveRangeWindow, SafeMapIsExactWhereverTheKnownMinefieldLies)
{
    constexpr int kWidth = 40, kHeight = 40;
    struct Case {
        int shift;  // rows the pocket is moved down
        HexPoint mine;
    };
    for (const Case c : {Case{0, {20, 5}}, Case{0, {10, 20}}, Case{0, {22, 20}}, Case{1, {20, 34}},
                         Case{1, {10, 21}}, Case{1, {18, 20}}}) {
        RulesMap map{kWidth, kHeight};
        VNQCGame& game = map.game();
        const int top = 18 + c.shift, bottom = 22 + c.shift;
        for (int row = top; row <= bottom; ++row)
            for (int col = 14; col <= 26; ++col)
                if (row == top || row == bottom || col == 14 || col == 26) map.cell(col, row).terrainType = WtMountain;
        map.cell(c.mine.col, c.mine.row).mineKind = MinesLand;
        map.cell(c.mine.col, c.mine.row).minesKnownBy = 0x01;
        const HexPoint start{20, 20 + c.shift};
        const int mover = map.place(0, RulesMap::kTank, start.col, start.row);
        VNQCMoveRange range(game, 0, mover);
        range.setMovementPoints(40);
        range.setSecondPass(true);
        range.compute();
        std::uint8_t plain[256], roaded[256];
        game.terrainMoveTables(RulesMap::kTrackMovement, plain, roaded);
        const auto step = [&](HexPoint n) { return int(plain[game.effectiveTerrainType(n.col, n.row)]); };
        const Grid normal = leastCosts(kWidth, kHeight, start, 40, step, [](HexPoint) { return false; });
        const Grid safe = leastCosts(
            kWidth, kHeight, start, 40,
            [&](HexPoint n) { return n.col == c.mine.col && n.row == c.mine.row ? 0 : step(n); },
            [](HexPoint) { return false; });
        int reached = 0;
        for (const auto& row : normal)
            for (int v : row) reached += v >= 0;
        EXPECT_EQ(reached, 3 * 11) << "the pocket holds the tank";
        EXPECT_EQ(normalCosts(range, kWidth, kHeight), normal) << "mine at " << c.mine.col << "," << c.mine.row;
        EXPECT_EQ(alternativeCosts(range, kWidth, kHeight), safe) << "mine at " << c.mine.col << "," << c.mine.row;
        EXPECT_EQ(range.isClosedHex(c.mine.col, c.mine.row), true);
    }
}

// The computer player's ranges mark troops only in their window. An enemy
// just outside it still marks its zone on the window's edge and an
// interceptor two hexes beyond still lays its area over it; inside the
// window every flag equals the whole-map marking, and the costs are the same.
TEST(MoveRangeWindow, MarksInTheWindowOnlyKeepEveryMarkTheSearchSees)
{
    constexpr int kWidth = 30, kHeight = 3;
    RulesMap map{kWidth, kHeight};
    VNQCGame& game = map.game();
    game.setRule(RuleZoneOfControl, 1);
    game.setRule(RuleInterception, 1);
    // Aircraft pay 1 a hex: a budget of 5 from (0, 1) gives the window
    // columns 0-6 (five steps and one hex more).
    const int mover = map.place(0, RulesMap::kAircraft, 0, 1);
    map.place(1, RulesMap::kTank, 7, 1);
    map.place(1, RulesMap::kAntiAir, 8, 2);
    map.place(1, RulesMap::kTank, 20, 1);
    const auto rangeOf = [&](bool windowOnly) {
        VNQCMoveRange range(game, 0, mover);
        range.setMovementPoints(5);
        range.setMarkUnits(true);
        range.setSecondPass(true);
        range.setMarksInWindowOnly(windowOnly);
        range.compute();
        range.markTargets(false);
        return range;
    };
    const VNQCMoveRange whole = rangeOf(false);
    const VNQCMoveRange windowed = rangeOf(true);
    EXPECT_EQ(normalCosts(windowed, kWidth, kHeight), normalCosts(whole, kWidth, kHeight));
    EXPECT_EQ(alternativeCosts(windowed, kWidth, kHeight), alternativeCosts(whole, kWidth, kHeight));
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col <= 6; ++col)
            EXPECT_EQ(windowed.flagsAt(col, row), whole.flagsAt(col, row)) << col << "," << row;
    // The marks the fixture is about, so that the comparison is not of empty words.
    EXPECT_TRUE(windowed.isInZoneOfControl(6, 1));
    EXPECT_TRUE(windowed.isInInterceptZone(6, 1));
    EXPECT_TRUE(windowed.isInInterceptZone(6, 2));
    EXPECT_FALSE(windowed.isInInterceptZone(5, 1));
    // Far beyond the window only the whole-map marking has the zone.
    EXPECT_TRUE(whole.isInZoneOfControl(19, 1));
    EXPECT_FALSE(windowed.isInZoneOfControl(19, 1));
}

namespace {

// Everything a built range answers about every hex of the map.
struct RangeAnswers {
    Grid normal, alternative, flags, costBytes, directionMasks;
    bool hasAlternative = false;
    std::vector<Path> paths;
    bool operator==(const RangeAnswers&) const = default;
};

RangeAnswers answersOf(const VNQCMoveRange& range, int width, int height)
{
    RangeAnswers a;
    a.normal = normalCosts(range, width, height);
    a.alternative = alternativeCosts(range, width, height);
    a.flags = a.costBytes = a.directionMasks = Grid(height, std::vector<int>(width));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            a.flags[row][col] = static_cast<int>(range.flagsAt(col, row));
            a.costBytes[row][col] = range.costByte(col, row);
            a.directionMasks[row][col] = range.directionMask(col, row);
        }
    a.hasAlternative = range.hasAlternativeMap();
    // The paths to a few reached hexes, the farthest ones included.
    for (int row = 0; row < height; row += 3)
        for (int col = row % 2; col < width; col += 5) {
            Path p;
            if (range.tracePath(col, row, p, -1)) a.paths.push_back(p);
        }
    return a;
}

}  // namespace

// The widest interception area a window-only build passes troops over
// by: worked out each build, or held for a stretch of builds. A hold
// taken after a unit type's area widened sees it, and every build with it
// held answers as one that works it out.
TEST(MoveRangeWindow, HeldInterceptionReachAnswersAsOneWorkedOutEachBuild)
{
    constexpr int kWidth = 30, kHeight = 3;
    RulesMap map{kWidth, kHeight};
    VNQCGame& game = map.game();
    game.setRule(RuleInterception, 1);
    // The window of a budget of 5 from (0, 1) ends at column 6; the
    // interceptor at column 9 reaches it only with an area of 3.
    const int mover = map.place(0, RulesMap::kAircraft, 0, 1);
    map.place(1, RulesMap::kAntiAir, 9, 1);
    // The interceptor's area of 2 is the widest of the high layer.
    VNQCMasterData& master = game.masterData();
    for (const auto* types : {&master.standardUnitTypes(), &master.scenarioUnitTypes(), &master.userUnitTypes()})
        for (const UnitTypeRecord& type : *types)
            if (type.id != RulesMap::kAntiAir) master.unitType(type.id)->intercept[1] = 0;
    const auto answers = [&] {
        VNQCMoveRange range(game, 0, mover);
        range.setMovementPoints(5);
        range.setMarkUnits(true);
        range.setSecondPass(true);
        range.setMarksInWindowOnly(true);
        range.compute();
        range.markTargets(false);
        return std::make_pair(answersOf(range, kWidth, kHeight), range.isInInterceptZone(6, 1));
    };
    ASSERT_FALSE(answers().second);
    EXPECT_FALSE(game.holdInterceptionReach(true));
    ASSERT_NE(game.heldInterceptionReach(), nullptr);
    EXPECT_EQ(game.heldInterceptionReach()[1], 2);
    EXPECT_FALSE(answers().second);
    master.unitType(RulesMap::kAntiAir)->intercept[1] = 3;
    // Held again, afresh: the wider area is seen.
    EXPECT_TRUE(game.holdInterceptionReach(true));
    EXPECT_EQ(game.heldInterceptionReach()[1], 3);
    const auto held = answers();
    EXPECT_TRUE(held.second);
    EXPECT_TRUE(game.holdInterceptionReach(false));
    EXPECT_EQ(game.heldInterceptionReach(), nullptr);
    const auto workedOut = answers();
    EXPECT_TRUE(workedOut.second);
    EXPECT_TRUE(held.first == workedOut.first);
}

// A range keeps the per-hex arrays of an earlier one and clears only the
// hexes that one touched. Each build of the table, made after each other
// build (of a wider or narrower window, with or without the troops' marks
// over the whole map, with or without the safe map), must answer every hex
// as the same build made on arrays new to it; the same holds for a range
// built again from another start.
TEST(MoveRangeWindow, ArraysKeptFromAnEarlierBuildAnswerAsNewOnes)
{
    constexpr int kWidth = 48, kHeight = 36;
    RulesMap map{kWidth, kHeight};
    VNQCGame& game = map.game();
    game.setRule(RuleZoneOfControl, 1);
    game.setRule(RuleInterception, 1);
    std::uint32_t seed = 4242;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    const int kinds[] = {WtPlain, WtPlain, WtPlain, WtRiver, WtMountain, WtRoad};
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < kWidth; ++col) {
            HexCell& cell = map.cell(col, row);
            cell.terrainType = static_cast<std::uint8_t>(kinds[next() % 6]);
            if (next() % 4 == 0) cell.roadMask = 0x3F;
            if (next() % 23 == 0) {
                cell.mineKind = MinesLand;
                cell.minesKnownBy = 0x01;
            }
            cell.territory = col < kWidth / 2 ? 1 : 2;
        }
    // A closed stretch of the border between the two territories.
    for (int row = 4; row < 20; ++row) map.cell(kWidth / 2 - 1, row).setBorderKind(HexEast, 3);
    game.updateBorderMasks();
    // Enemies with zones and interceptors spread over rows 0-29, and own
    // troops; one interceptor below them all, whose area reaches two rows
    // further than any troop's hex and zone.
    for (int k = 0; k < 14; ++k) {
        const int col = static_cast<int>(next() % kWidth), row = static_cast<int>(next() % 30);
        map.cell(col, row).terrainType = WtPlain;
        map.place(k % 7 == 0 ? 0 : 1, k % 3 == 0 ? RulesMap::kAntiAir : RulesMap::kTank, col, row);
    }
    map.cell(20, 31).terrainType = WtPlain;
    map.place(1, RulesMap::kAntiAir, 20, 31);
    struct Build {
        int type;
        HexPoint start;
        int points;
        bool marks, windowOnly, secondPass, avoidMines;
    };
    const Build builds[] = {
        {RulesMap::kAircraft, {24, 18}, 30, true, false, true, false},  // nearly the whole map, every troop marked
        {RulesMap::kTank, {2, 2}, 6, true, true, true, false},           // a corner window
        {RulesMap::kTank, {45, 26}, 14, true, true, false, true},        // the far side, mines avoided
        {RulesMap::kAircraft, {10, 28}, 8, true, true, true, false},
        {RulesMap::kTank, {30, 10}, 20, false, false, true, true},       // no troops marked
        {RulesMap::kAircraft, {40, 5}, 3, true, false, false, false},    // a small window, marks everywhere
    };
    std::vector<int> movers;
    for (const Build& b : builds) {
        map.cell(b.start.col, b.start.row).terrainType = WtPlain;
        movers.push_back(map.place(0, b.type, b.start.col, b.start.row));
    }
    const auto build = [&](size_t k, VNQCMoveRange& range) {
        const Build& b = builds[k];
        range.setMovementPoints(b.points);
        range.setMarkUnits(b.marks);
        range.setMarksInWindowOnly(b.windowOnly);
        range.setSecondPass(b.secondPass);
        range.setAvoidMinefields(b.avoidMines);
        range.compute();
        range.markTargets(false);
    };
    // New arrays: more ranges alive than the kept arrays ever number, so
    // that the last one built finds none to take.
    std::vector<RangeAnswers> fresh;
    for (size_t k = 0; k < std::size(builds); ++k) {
        std::vector<std::unique_ptr<VNQCMoveRange>> holders;
        for (int h = 0; h < 24; ++h) {
            holders.push_back(std::make_unique<VNQCMoveRange>(game, 0, movers[0]));
            holders.back()->setMovementPoints(1);
            holders.back()->compute();
        }
        VNQCMoveRange range(game, 0, movers[k]);
        build(k, range);
        fresh.push_back(answersOf(range, kWidth, kHeight));
    }
    // The fixture gives every kind of mark and a real search somewhere.
    int reached = 0, zones = 0, intercepts = 0, mines = 0;
    for (const RangeAnswers& a : fresh)
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col) {
                reached += a.normal[row][col] > 0;
                zones += (a.flags[row][col] & MoveZoneEffective) != 0;
                intercepts += (a.flags[row][col] & MoveInterceptArea) != 0;
                mines += (a.flags[row][col] & MoveKnownMinefield) != 0;
            }
    EXPECT_GT(reached, 200);
    EXPECT_GT(zones, 20);
    EXPECT_GT(intercepts, 5);
    EXPECT_GT(mines, 5);
    for (size_t before = 0; before < std::size(builds); ++before)
        for (size_t k = 0; k < std::size(builds); ++k) {
            {
                VNQCMoveRange earlier(game, 0, movers[before]);
                build(before, earlier);
            }
            VNQCMoveRange range(game, 0, movers[k]);
            build(k, range);
            EXPECT_TRUE(answersOf(range, kWidth, kHeight) == fresh[k]) << "build " << k << " after build " << before;
        }
    // One range object built again for another troop's start and budget.
    for (size_t before = 0; before < std::size(builds); ++before) {
        const size_t k = (before + 1) % std::size(builds);
        VNQCMoveRange range(game, 0, movers[k]);
        range.addStartHex(builds[before].start.col, builds[before].start.row, false);
        build(before, range);
        range.addStartHex(builds[k].start.col, builds[k].start.row, false);
        build(k, range);
        EXPECT_TRUE(answersOf(range, kWidth, kHeight) == fresh[k]) << "build " << k << " again after build " << before;
    }
    // The closed sides an earlier build read just outside its window are
    // not left for a later one after the border opens. The aircraft's
    // window (one hex a point) ends a column short of the border.
    const int shortOfBorder = map.place(0, RulesMap::kAircraft, 16, 10);
    const int onBorder = map.place(0, RulesMap::kAircraft, kWidth / 2, 10);
    {
        VNQCMoveRange earlier(game, 0, shortOfBorder);
        earlier.setMovementPoints(5);
        earlier.compute();
        VNQCMoveRange closed(game, 0, onBorder);
        closed.setMovementPoints(1);
        closed.compute();
        ASSERT_EQ(closed.normalCostAt(kWidth / 2 - 1, 10), -1) << "the fixture's border must close the side";
    }
    for (int row = 4; row < 20; ++row) map.cell(kWidth / 2 - 1, row).setBorderKind(HexEast, 0);
    game.updateBorderMasks();
    {
        VNQCMoveRange earlier(game, 0, shortOfBorder);
        earlier.setMovementPoints(5);
        earlier.compute();
    }
    VNQCMoveRange opened(game, 0, onBorder);
    opened.setMovementPoints(1);
    opened.compute();
    EXPECT_EQ(opened.normalCostAt(kWidth / 2 - 1, 10), 1);
}
