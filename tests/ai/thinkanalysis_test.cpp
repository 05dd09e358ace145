// The computer player's map analysis on small maps built by the tests: its
// sector layers, regions and hex maps after update, the strength moves
// after a command, and the route corridor. The golden values are worked out
// by hand from each fixture (the comments give the sums).
#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/data/rulenumbers.h"
#include "tests/rules/rulesmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kBridgingTerrain = 12;  // not of terrain set B; given the bridging flag here
constexpr int kSetATerrain = 29;
constexpr int kKeyFacilityType = 31;

void addBridgingFlag(int type, WorldTerrainChange& change)
{
    if (type == kBridgingTerrain) change.flags |= TerrainBridging;
}

// 20 x 13 hexes: a sector grid of 3 x 2 whose last column covers 4 hex
// columns and whose last row 5 hex rows.
//   territory: columns 0-7 country 0, 16-19 country 2 (its enemy);
//   country 1 is allied with 0.
//   sector (0,0): own capital (2,2); a road strip on row 6, columns 0-7,
//     with an own facility of type 31 at (4,6); set-A terrain at (0,0), (1,0).
//   sector (1,0): an allied city (9,2), an enemy depot (10,3), an unowned
//     depot (12,4) (depots are of terrain set B).
//   sector (2,0): only a connector (type 57) at (17,3).
//   sector (2,1): the enemy capital (18,10).
//   lone set-B hexes (13,8) and (12,9) (neighbours: row 9 is odd, so its
//     north-east neighbour is column 13), (14,11) and (16,11) (apart);
//   bridging terrain at (8,6) beside the strip and at (17,11) beside
//     (16,11) and, to its north-east, the enemy capital.
class Analysis : public testing::Test {
protected:
    RulesMap map{20, 13, addBridgingFlag};
    VNQCGame& game() { return map.game(); }
    VNQCThinkMap& think() { return *game().thinkMap(); }
    int facility(int col, int row, int type, int owner) { return map.world().addFacility(col, row, type, owner); }

    void SetUp() override
    {
        for (int row = 0; row < 13; ++row)
            for (int col = 0; col < 20; ++col)
                map.cell(col, row).territory = static_cast<uint8_t>(col < 8 ? 1 : col >= 16 ? 3 : 0);
        map.ally(0, 1);
        game().country(0).thinkMode = 1;
        game().country(0).capitalColumn = 2;
        game().country(0).capitalRow = 2;
        game().country(2).capitalColumn = 18;
        game().country(2).capitalRow = 10;
        facility(2, 2, WtCapital, 0);
        for (int col = 0; col < 8; ++col) map.cell(col, 6).terrainType = WtRoad;
        facility(4, 6, kKeyFacilityType, 0);
        map.cell(0, 0).terrainType = kSetATerrain;
        map.cell(1, 0).terrainType = kSetATerrain;
        facility(9, 2, WtCity, 1);
        facility(10, 3, WtDepot, 2);
        facility(12, 4, WtDepot, -1);
        facility(17, 3, WtConnector, -1);
        facility(18, 10, WtCapital, 2);
        for (HexPoint p : {HexPoint{13, 8}, HexPoint{12, 9}, HexPoint{14, 11}, HexPoint{16, 11}})
            map.cell(p.col, p.row).terrainType = WtRoad;
        map.cell(8, 6).terrainType = kBridgingTerrain;
        map.cell(17, 11).terrainType = kBridgingTerrain;
        game().updateBorderMasks();

        // Units (rules all off: every unit is seen).
        map.place(0, RulesMap::kTank, 5, 6);        // own, layer 3, category 3, half-strength 5
        map.place(0, RulesMap::kAircraft, 4, 4);    // own, layer 1, category 1, 5
        const int weak = map.place(1, RulesMap::kInfantry, 10, 2);  // allied, layer 3, category 3
        game().troop(1, weak).strengths[0] = 1;                      // strength 1 of 10: half 1
        map.place(2, RulesMap::kTank, 18, 10);      // enemy on its capital: 5
        map.place(2, RulesMap::kShip, 1, 12);       // enemy ship, layer 4, category 4: 5
        const int spent = map.place(3, RulesMap::kTank, 9, 9);      // another country's, strength 0
        game().troop(3, spent).strengths[0] = 0;

        // Sight with layered sight: country 0 sees all of sector (0,0) on
        // layer 3, columns 8-11 of sector (1,0) (32 of 64), all 20 hexes of
        // the edge sector (2,1), and 10 of them on layer 1; its ally sees
        // sector (0,1) on layer 3; the enemy's sight of sector (1,1) does
        // not count.
        game().setRule(RuleLayeredSight, 1);
        game().createSightLayers();
        VNQCSightingLayers& sight = *game().sightingLayers();
        for (int layer = 0; layer < 6; ++layer) sight.clear(layer);
        const auto see = [&](int country, int c0, int r0, int c1, int r1, int layer) {
            for (int row = r0; row <= r1; ++row)
                for (int col = c0; col <= c1; ++col) sight.setSeen(country, col, row, layer);
        };
        see(0, 0, 0, 7, 7, 3);
        see(0, 8, 0, 11, 7, 3);
        see(0, 16, 8, 19, 12, 3);
        see(0, 16, 8, 17, 12, 1);
        see(1, 0, 8, 7, 12, 3);
        see(2, 8, 8, 15, 12, 3);
    }

    std::string openRow(int row)
    {
        std::string s;
        for (int col = 0; col < 20; ++col) s += think().isOpenHex(col, row) ? '1' : '0';
        return s;
    }
    std::string regionRow(int row)
    {
        std::string s;
        for (int col = 0; col < 20; ++col) s += static_cast<char>('0' + think().regionMap().regionAt(col, row));
        return s;
    }
};

}  // namespace

TEST_F(Analysis, GeometryOfTheClippedGrid)
{
    think().update(game(), 0);
    EXPECT_EQ(think().sectorColumns(), 3);
    EXPECT_EQ(think().sectorRows(), 2);
    int c0, r0, c1, r1;
    think().sectorHexBounds(2, 1, c0, r0, c1, r1);
    EXPECT_EQ(c0, 16);
    EXPECT_EQ(r0, 8);
    EXPECT_EQ(c1, 19);
    EXPECT_EQ(r1, 12);
}

TEST_F(Analysis, SightFacilityAndRearmLayers)
{
    think().update(game(), 0);
    // Sight: count x 15 / hexes of the sector.
    EXPECT_EQ(think().sightDensity(0, 0, 3), 15);  // 64 of 64
    EXPECT_EQ(think().sightDensity(1, 0, 3), 7);   // 32 x 15 / 64
    EXPECT_EQ(think().sightDensity(2, 0, 3), 0);
    EXPECT_EQ(think().sightDensity(0, 1, 3), 15);  // the ally's 40 of 40
    EXPECT_EQ(think().sightDensity(1, 1, 3), 0);   // the enemy's sight
    EXPECT_EQ(think().sightDensity(2, 1, 3), 15);  // 20 of the edge sector's 20
    EXPECT_EQ(think().sightDensity(2, 1, 1), 7);   // 10 x 15 / 20
    EXPECT_EQ(think().sightDensity(0, 0, 1), 0);

    // Facility share: 1 + 14 x (own or allied) / counted.
    EXPECT_EQ(think().facilityShare(0, 0), 15);  // capital and type 31, both own
    EXPECT_EQ(think().facilityShare(1, 0), 5);   // 1 + 14 x 1 / 3
    EXPECT_EQ(think().facilityShare(2, 0), 0);   // only a connector: not counted
    EXPECT_EQ(think().facilityShare(0, 1), 0);
    EXPECT_EQ(think().facilityShare(2, 1), 1);   // the enemy capital

    // Rearm sites: capitals and cities rearm ground units, depots do not.
    EXPECT_EQ(think().rearmSiteCount(0, 0), 1);
    EXPECT_EQ(think().rearmSiteCount(1, 0), 1);
    EXPECT_EQ(think().rearmSiteCount(2, 0), 0);
    EXPECT_EQ(think().rearmSiteCountAtHex(18, 10), 1);
}

TEST_F(Analysis, StrengthLayersBySide)
{
    think().update(game(), 0);
    using M = VNQCThinkMap;
    // Own: tank 5 on layer 3 (category 3), aircraft 5 on layer 1 (category 1).
    EXPECT_EQ(think().layerStrength(M::SideOwn, 0, 0, 3), 5);
    EXPECT_EQ(think().layerStrength(M::SideOwn, 0, 0, 1), 5);
    EXPECT_EQ(think().categoryStrength(M::SideOwn, 0, 0, 3), 5);
    EXPECT_EQ(think().categoryStrength(M::SideOwn, 0, 0, 1), 5);
    // Allies appear in side 1 only, own troops in sides 0 and 1.
    EXPECT_EQ(think().layerStrength(M::SideOwn, 1, 0, 3), 0);
    EXPECT_EQ(think().layerStrength(M::SideOwnAndAllied, 1, 0, 3), 1);
    EXPECT_EQ(think().categoryStrength(M::SideOwnAndAllied, 1, 0, 3), 1);
    EXPECT_EQ(think().layerStrength(M::SideOwnAndAllied, 0, 0, 3), 5);
    // Others: the enemy tank and ship; strength 0 adds nothing.
    EXPECT_EQ(think().layerStrengthAtHex(M::SideOther, 18, 10, 3), 5);
    EXPECT_EQ(think().categoryStrengthAtHex(M::SideOther, 18, 10, 3), 5);
    EXPECT_EQ(think().layerStrength(M::SideOther, 0, 1, 4), 5);
    EXPECT_EQ(think().categoryStrength(M::SideOther, 0, 1, 4), 5);
    EXPECT_EQ(think().layerStrength(M::SideOther, 1, 1, 3), 0);
    EXPECT_EQ(think().threatAtHex(18, 10), 5);
    EXPECT_EQ(think().threatAtHex(9, 9), 0);
}

TEST_F(Analysis, DistanceAndTerrainShares)
{
    think().update(game(), 0);
    // Rings around the home sector (0,0); every sector lies inside the
    // facilities' box (columns 2-18, rows 2-10).
    const int expected[2][3] = {{0, 1, 2}, {1, 1, 2}};
    for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 3; ++sx) EXPECT_EQ(think().distanceFromHome(sx, sy), expected[sy][sx]) << sx << "," << sy;
    // Set B in sector (0,0): the strip (8, the type-31 facility among them)
    // and the capital: 9 x 100 / 64. Set A: 2 x 100 / 64.
    EXPECT_EQ(think().terrainShareB(0, 0), 14);
    EXPECT_EQ(think().terrainShareA(0, 0), 3);
    // Edge sector: the enemy capital and (16,11): 2 x 100 / 20.
    EXPECT_EQ(think().terrainShareB(2, 1), 10);
    EXPECT_EQ(think().terrainShareB(2, 0), 0);
    // The two depots: 2 x 100 / 64; (13,8), (12,9), (14,11): 3 x 100 / 40.
    EXPECT_EQ(think().terrainShareB(1, 0), 3);
    EXPECT_EQ(think().terrainShareB(1, 1), 7);
}

TEST_F(Analysis, NoFacilitiesPutsEverySectorOutsideTheBox)
{
    game().facilities().clear();
    for (int row = 0; row < 13; ++row)
        for (int col = 0; col < 20; ++col) game().hexOccupancy(col, row).facilityIndex = 0;
    think().update(game(), 0);
    for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 3; ++sx) EXPECT_GE(think().distanceFromHome(sx, sy), 100);
    EXPECT_EQ(think().distanceFromHome(0, 0), 100);
    EXPECT_EQ(think().distanceFromHome(2, 1), 102);
}

TEST_F(Analysis, RegionsAndSummaries)
{
    think().update(game(), 0);
    const VNQCThinkRegionMap& regions = think().regionMap();
    // Labels in scan order: the capital 1, the enemy depot (10,3) 2, the
    // unowned depot (12,4) 3 (depots are of set B), the strip 4,
    // (13,8)+(12,9) 5, the enemy capital 6, (14,11) 7, (16,11) 8.
    EXPECT_EQ(regions.regionCount(), 8);
    EXPECT_EQ(regionRow(2), "00100000000000000000");
    EXPECT_EQ(regionRow(3), "00000000002000000000");
    EXPECT_EQ(regionRow(4), "00000000000030000000");
    EXPECT_EQ(regionRow(6), "44444444000000000000");
    EXPECT_EQ(regionRow(8), "00000000000005000000");
    EXPECT_EQ(regionRow(9), "00000000000050000000");
    EXPECT_EQ(regionRow(10), "00000000000000000060");
    EXPECT_EQ(regionRow(11), "00000000000000708000");

    const ThinkRegionInfo& capital = regions.regionInfo(0);
    EXPECT_EQ(capital.ownFacilities, 1);
    EXPECT_EQ(capital.ownKeyFacilities, 0);  // the test capital is not of type 31
    EXPECT_EQ(regions.regionInfo(1).otherFacilities, 1);
    EXPECT_EQ(regions.regionInfo(2).unownedFacilities, 1);
    const ThinkRegionInfo& strip = regions.regionInfo(3);
    EXPECT_EQ(strip.ownFacilities, 1);
    EXPECT_EQ(strip.ownKeyFacilities, RegionOwnCapital | RegionOwnKeyFacility);  // type 31
    EXPECT_EQ(strip.ownUnits, 1);
    EXPECT_EQ(strip.hostileUnits, 0);
    // Roads take helicopters; facility terrain enters movement types 22, 23.
    EXPECT_EQ(strip.features, RegionHelicopterLanding | RegionMove22 | RegionMove23);
    const ThinkRegionInfo& enemy = regions.regionInfo(5);
    EXPECT_EQ(enemy.otherFacilities, 1);
    EXPECT_EQ(enemy.hostileUnits, 1);
    EXPECT_EQ(enemy.ownUnits, 0);
    // Contacts of the bridging hexes go to the neighbour's own region:
    // (8,6) touches the strip; (17,11) touches (16,11), the last region,
    // and the enemy capital to its north-east.
    EXPECT_EQ(strip.flag20Contacts, 1);
    EXPECT_EQ(regions.regionInfo(4).flag20Contacts, 0);
    EXPECT_EQ(enemy.flag20Contacts, 1);
    EXPECT_EQ(regions.regionInfo(6).flag20Contacts, 0);
    EXPECT_EQ(regions.regionInfo(7).flag20Contacts, 1);
}

TEST_F(Analysis, HexMapsFollowTheCountryAndTheTerritoryFlagStays)
{
    think().update(game(), 0);
    // Defence first: unclaimed and own territory only.
    for (int row : {0, 6, 12}) EXPECT_EQ(openRow(row), "11111111111111110000") << row;
    EXPECT_TRUE(think().isWatchedHex(15, 3));
    EXPECT_FALSE(think().isWatchedHex(16, 3));
    EXPECT_TRUE(think().hasOwnTerritory());
    // Country 3 holds no hex, but the map has borders: the flag stays.
    game().country(3).thinkMode = 1;
    think().update(game(), 3);
    EXPECT_TRUE(think().hasOwnTerritory());
    EXPECT_EQ(think().country(), 3);
}

TEST_F(Analysis, TheTerritoryFlagWaitsForACountryThatHoldsTerritory)
{
    game().country(3).thinkMode = 1;
    think().update(game(), 3);
    EXPECT_FALSE(think().hasOwnTerritory());
    think().update(game(), 2);
    EXPECT_TRUE(think().hasOwnTerritory());
}

TEST_F(Analysis, UnseenEnemiesAddNothing)
{
    game().setRule(RuleFogOfWar, 1);
    think().update(game(), 0);
    // (18,10) is seen on layer 3 by country 0; the ship's (1,12) is seen
    // by its ally on layer 3, but the ship sails on layer 4.
    EXPECT_EQ(think().layerStrengthAtHex(VNQCThinkMap::SideOther, 18, 10, 3), 5);
    EXPECT_EQ(think().layerStrength(VNQCThinkMap::SideOther, 0, 1, 4), 0);
}

TEST_F(Analysis, TroopChangesMoveOwnStrength)
{
    think().update(game(), 0);
    using M = VNQCThinkMap;
    // The tank moves from (5,6) to (9,6) at strength 6 of 10: half 3.
    TroopRecord& tank = game().troop(0, 0);
    game().setUnitAt(5, 6, 3, 0, 0);
    tank.col = 9;
    tank.strengths[0] = 6;
    think().applyTroopChange(game(), 0, 0, 5, 6, 10, 3, 3);
    EXPECT_EQ(think().layerStrength(M::SideOwn, 0, 0, 3), 0);
    EXPECT_EQ(think().layerStrength(M::SideOwn, 1, 0, 3), 3);
    EXPECT_EQ(think().layerStrength(M::SideOwnAndAllied, 1, 0, 3), 4);  // with the ally's 1
    EXPECT_EQ(think().categoryStrength(M::SideOwnAndAllied, 1, 0, 3), 4);
    // In the same sector only the difference moves.
    tank.strengths[0] = 2;
    think().applyTroopChange(game(), 0, 0, 9, 6, 6, 3, 3);
    EXPECT_EQ(think().layerStrength(M::SideOwn, 1, 0, 3), 1);
    // A destroyed troop only takes its old part away.
    tank.used = 0;
    think().applyTroopChange(game(), 0, 0, 9, 6, 2, 3, 3);
    EXPECT_EQ(think().layerStrength(M::SideOwn, 1, 0, 3), 0);
    EXPECT_EQ(think().layerStrength(M::SideOwnAndAllied, 1, 0, 3), 1);
    EXPECT_EQ(think().layerStrength(M::SideOther, 1, 0, 3), 0);
}

TEST(AnalysisEdges, NoSetBTerrainMeansNoRegions)
{
    RulesMap map{9, 9};
    map.game().country(0).thinkMode = 2;
    map.game().thinkMap()->update(map.game(), 0);
    EXPECT_EQ(map.game().thinkMap()->regionMap().regionCount(), 0);
}

TEST(AnalysisEdges, RegionFillHoldsTheWholeLargestMap)
{
    // One region of 65,536 hexes: a ring queue of 16,384 would overflow.
    RulesMap map{256, 256};
    map.fillTerrain(WtRoad);
    map.game().country(0).thinkMode = 2;
    VNQCThinkMap& think = *map.game().thinkMap();
    think.update(map.game(), 0);
    EXPECT_EQ(think.regionMap().regionCount(), 1);
    EXPECT_EQ(think.regionMap().regionAt(255, 255), 1);
    EXPECT_EQ(think.regionMap().regionAt(0, 0), 1);
    EXPECT_EQ(think.sectorColumns(), 32);
    // The same for the avoiding fill.
    think.regionMap().markReachableAvoiding(map.game(), 0, 0, 128, 128);
    EXPECT_TRUE(think.regionMap().isMarked(255, 255));
    EXPECT_FALSE(think.regionMap().isMarked(128, 128));
    think.regionMap().releaseScratch();
}

TEST(AnalysisEdges, OwnUnitsStopAt255)
{
    RulesMap map{30, 20};
    map.fillTerrain(WtRoad);
    map.game().setRule(RuleStacking, 0);
    for (int k = 0; k < 300; ++k) map.place(0, RulesMap::kInfantry, k % 30, k / 30);
    map.game().thinkMap()->update(map.game(), 0);
    EXPECT_EQ(map.game().thinkMap()->regionMap().regionInfo(0).ownUnits, 255);
}

TEST(AnalysisEdges, AvoidingFillSeesWhetherAHexCanBeBypassed)
{
    // Rows of road: a one-hex neck at (3,1) between two halves.
    RulesMap map{7, 3};
    for (int col = 0; col < 7; ++col) map.cell(col, 1).terrainType = WtRoad;
    VNQCThinkRegionMap& regions = map.game().thinkMap()->regionMap();
    regions.markReachableAvoiding(map.game(), 0, 1, 3, 1);
    EXPECT_TRUE(regions.isMarked(2, 1));
    EXPECT_FALSE(regions.isMarked(4, 1));
    regions.releaseScratch();
    // A way round through (3,0) and (4,0): (2,1) touches (3,0) to its
    // north-east, (4,0) touches (4,1) to its south-east.
    map.cell(3, 0).terrainType = WtRoad;
    map.cell(4, 0).terrainType = WtRoad;
    regions.markReachableAvoiding(map.game(), 0, 1, 3, 1);
    EXPECT_TRUE(regions.isMarked(6, 1));
    regions.releaseScratch();
}

// ---- Corridor ----

namespace {

// One row of 21 hexes, 2 points each for foot soldiers: home (0,0),
// the target country's capital (20,0); H = 40. Facilities (f from home,
// g from the target, balance min/max x 100):
//   A col 10 type 35: 20/20 -> 100    B col 8 type 35: 16/24 -> 66
//   C col 13 type 37: 26/14 -> 53     D col 6 type 37: 12/28 -> 42
//   E col 3 type 39: 6/34 -> 17       F col 16 type 31: 32/8 -> 25
//   G col 18 type 31 of the target: enemy list, 36.
class Corridor : public testing::Test {
protected:
    RulesMap map{21, 1};
    VNQCGame& game() { return map.game(); }
    int add(int col, int type, int owner) { return map.world().addFacility(col, 0, type, owner); }
    static void produces(VNQCGame& game, int type)
    {
        const_cast<TerrainRecord&>(game.terrainRecord(type)).production = 1;
    }

    void SetUp() override
    {
        for (int type : {31, 35, 37, 39}) produces(game(), type);
        add(0, WtCapital, 0);
        add(20, WtCapital, 2);
        game().country(0).capitalColumn = 0;
        game().country(2).capitalColumn = 20;
        game().country(0).targetCountry = 2;
        a = add(10, 35, -1);
        b = add(8, 35, -1);
        c = add(13, 37, -1);
        d = add(6, 37, -1);
        e = add(3, 39, -1);
        f = add(16, 31, -1);
        g = add(18, 31, 2);
    }
    std::vector<int> collect(int mode)
    {
        std::vector<int> out;
        game().thinkMap()->corridor().collectFacilities(game(), out, mode);
        return out;
    }
    int a, b, c, d, e, f, g;
};

}  // namespace

TEST_F(Corridor, OrderAlternatesBalanceNearAndEnemy)
{
    game().thinkMap()->updateCorridor(game(), 0);
    const VNQCThinkCorridor& corridor = game().thinkMap()->corridor();
    // Round 1: balance A (35); near E (39, allowed once one is chosen);
    // balance C (37 keeps step with 35, B is passed over); near D (37:
    // 35s 1 >= 37s 1); enemy G. Round 2: balance B; near F.
    EXPECT_EQ(collect(0), (std::vector<int>{a, e, c, d, g, b, f}));
    EXPECT_EQ(corridor.chosenCount(), 7);
    EXPECT_EQ(corridor.rankOf(a), 1);
    EXPECT_EQ(corridor.rankOf(f), 7);
    EXPECT_EQ(corridor.rankOf(0), 0);  // the own capital is never a target
    // Mode 1: without owner on unclaimed, own or other-side territory.
    EXPECT_EQ(collect(1), (std::vector<int>{a, e, c, d, b, f}));
}

TEST_F(Corridor, EnemyTerritoryFilterAndEmptyCases)
{
    for (int col = 15; col < 21; ++col) map.cell(col, 0).territory = 3;
    game().thinkMap()->updateCorridor(game(), 0);
    EXPECT_EQ(collect(2), (std::vector<int>{a, e, c, d, b}));
    EXPECT_EQ(collect(1), (std::vector<int>{a, e, c, d, b}));

    game().country(0).targetCountry = 0xFFFF;
    game().thinkMap()->updateCorridor(game(), 0);
    EXPECT_TRUE(collect(0).empty());
    EXPECT_TRUE(collect(1).empty());

    // A wall of deep water: the target cannot be reached from home.
    game().country(0).targetCountry = 2;
    map.cell(11, 0).terrainType = WtDeepRiver;
    game().thinkMap()->updateCorridor(game(), 0);
    EXPECT_TRUE(collect(0).empty());
}

TEST_F(Corridor, WithoutProducingFacilitiesIncomeOnesServe)
{
    for (int type : {31, 35, 37, 39}) const_cast<TerrainRecord&>(game().terrainRecord(type)).production = 0;
    // Only the depot (income 20) between the two is taken, as balance and near.
    const int depot = add(11, WtDepot, -1);
    game().thinkMap()->updateCorridor(game(), 0);
    EXPECT_EQ(collect(0), (std::vector<int>{depot}));
}

TEST(AnalysisEdges, ACategoryOrLayerThatIsNotStoredHasNoStrength)
{
    // A troop of think category 6 asks for its category's strength; the
    // layers beside it hold strengths that must not be read in its place.
    RulesMap map{16, 16};
    map.game().country(0).thinkMode = 2;
    VNQCThinkMap& think = *map.game().thinkMap();
    think.update(map.game(), 0);
    for (int side = 0; side < VNQCThinkMap::kSides; ++side)
        for (int k = 0; k < VNQCThinkMap::kStoredCategories; ++k) {
            think.setCategoryStrength(side, 1, 1, k, 40 + k);
            think.setLayerStrength(side, 1, 1, k, 60 + k);
        }
    for (int side = 0; side < VNQCThinkMap::kSides; ++side) {
        EXPECT_EQ(think.categoryStrength(side, 1, 1, 6), 0) << side;
        EXPECT_EQ(think.categoryStrengthAtHex(side, 9, 9, 6), 0) << side;
        EXPECT_EQ(think.layerStrength(side, 1, 1, 6), 0) << side;
        EXPECT_EQ(think.layerStrengthAtHex(side, 9, 9, 6), 0) << side;
        // The stored ones read as written.
        EXPECT_EQ(think.categoryStrengthAtHex(side, 9, 9, 5), 45) << side;
        EXPECT_EQ(think.layerStrengthAtHex(side, 9, 9, 5), 65) << side;
    }
}
