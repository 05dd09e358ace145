// The computer player's target and terrain searches, the bridge-site search
// and the damage estimate, each on a small map built for it: the hex it
// should find, and nothing where nothing fits. Plain hexes cost a tank 2
// points, a road 3; shallows and deep river are closed to it.
#include "tests/support/recordingwindows.h"
#include "game/ai/bridgesearch.h"
#include "game/ai/targetsearches.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "game/rules/windowservices.h"
#include "tests/rules/rulesmap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kShoreTerrain = 29;

class Targets : public testing::Test {
protected:
    RulesMap map{12, 7};
    VNQCGame& game() { return map.game(); }
    VNQCThinkMap& think() { return *game().thinkMap(); }
    RecordingWindows windows;
    VNQCCommandSession session{game(), windows};

    VNQCMoveRange rangeFrom(int col, int row, int points, bool secondPass = false)
    {
        VNQCMoveRange range = VNQCMoveRange::fromPosition(game(), 0, col, row, RulesMap::kTrackMovement, 3);
        range.setMovementPoints(points);
        range.setSecondPass(secondPass);
        range.compute();
        range.markTargets(false);
        return range;
    }
    int armament(int power, int flags, int targetClass, int hit)
    {
        ArmamentRecord a{};
        std::copy_n("test", 4, a.name);
        a.range = 1;
        a.power = static_cast<uint8_t>(power);
        a.hitRate[targetClass] = static_cast<uint8_t>(hit);
        a.weaponType = WeaponNormal;
        a.flags = static_cast<uint8_t>(flags);
        EXPECT_TRUE(game().masterData().addUserArmament(a));
        return ArmamentIds::userFirst - 1 + static_cast<int>(game().masterData().userArmaments().size());
    }
    // A new unit type made from a test type with its first weapon.
    int typeFrom(int base, int id, int armamentId, int attacks, int moves)
    {
        UnitTypeRecord u = *game().masterData().unitType(base);
        u.id = static_cast<uint16_t>(id);
        u.weapons[0].armamentId = static_cast<uint16_t>(armamentId);
        u.weapons[0].attacks = static_cast<uint8_t>(attacks);
        u.packs[0].ammunition[0] = 10;
        u.packs[0].normalMove = static_cast<uint8_t>(moves);
        u.packs[0].fuel = 100;
        EXPECT_TRUE(game().masterData().addUnitType(u));
        return id;
    }
    static std::string hexOf(const HexAreaHit& h) { return std::to_string(h.col) + "," + std::to_string(h.row); }
};

}  // namespace

TEST_F(Targets, AreaStrikeWantsFourTargetsOnAHexAndItsNeighbours)
{
    const int gun = armament(10, ArmamentDirect | ArmamentOnAttack, TargetSoftArmour, 50);
    const int missile = typeFrom(RulesMap::kAircraft, 10120, gun, 1, 4);  // flies 1 a hex
    // Enemy tanks on (6,5) and three of its neighbours; (5,5) sees only three.
    for (HexPoint p : {HexPoint{6, 5}, HexPoint{5, 5}, HexPoint{7, 5}})
        map.place(2, RulesMap::kTank, p.col, p.row);
    VNQCAreaStrikeHexSearch three(session, 0, missile, 2, 5);
    three.run();
    EXPECT_EQ(three.resultCount(), 0);
    map.place(2, RulesMap::kTank, 6, 4);
    VNQCAreaStrikeHexSearch four(session, 0, missile, 2, 5);
    four.run();
    ASSERT_EQ(four.resultCount(), 1);
    EXPECT_EQ(hexOf(four.hit(0)), "6,5");
    EXPECT_EQ(four.hit(0).value, 4);  // the ring of (6,5) around the firing hex
}

namespace {

// Two road rows (1 and 2) with a gate (5,2) on enemy territory (columns 4
// and up, country 2); plain elsewhere. The cheapest neighbour of the gate
// from (1,2) is (4,3) at 8 (four plain steps).
class Sabotage : public Targets {
protected:
    void SetUp() override
    {
        for (int col = 0; col < 12; ++col) {
            map.cell(col, 1).terrainType = WtRoad;
            map.cell(col, 2).terrainType = WtRoad;
            for (int row = 0; row < 7; ++row) map.cell(col, row).territory = static_cast<uint8_t>(col >= 4 ? 3 : 0);
        }
        gate = map.world().addFacility(5, 2, WtGate, -1);
        game().country(0).thinkMode = 1;
    }
    int search()
    {
        think().update(game(), 0);
        VNQCMoveRange range = rangeFrom(1, 2, 30);
        VNQCSabotageSiteSearch s(game(), think(), 0, range, 30);
        s.run(1, 2, 8);
        if (s.resultCount() == 0) return -1;
        EXPECT_EQ(s.resultCount(), 1);
        EXPECT_EQ(s.hit(0).col, 4);
        EXPECT_EQ(s.hit(0).row, 3);
        EXPECT_EQ(s.hit(0).value, 8);
        return s.hit(0).extra;
    }
    int gate = 0;
};

}  // namespace

TEST_F(Sabotage, AGateTheRegionCanBypass)
{
    EXPECT_EQ(search(), 2 * 65536 + 5);
}

TEST_F(Sabotage, NothingWhereTheRegionWouldBeCut)
{
    for (int col = 0; col < 12; ++col) map.cell(col, 1).terrainType = WtPlain;  // one road row: the gate is a neck
    EXPECT_EQ(search(), -1);
}

TEST_F(Sabotage, OnlyOnEnemyTerritoryWhileNoAnalysedCountryHoldsAny)
{
    // The gate's column is unclaimed; country 0 holds nothing.
    for (int row = 0; row < 7; ++row) map.cell(5, row).territory = 0;
    EXPECT_EQ(search(), -1);
    EXPECT_FALSE(think().hasOwnTerritory());
}

TEST_F(Sabotage, AnywhereOnceTheCountryHoldsTerritory)
{
    // The country holds the two western columns, the gate stands on
    // unclaimed land.
    for (int col = 0; col < 12; ++col)
        for (int row = 0; row < 7; ++row) map.cell(col, row).territory = static_cast<uint8_t>(col < 2 ? 1 : 0);
    EXPECT_EQ(search(), 2 * 65536 + 5);
    EXPECT_TRUE(think().hasOwnTerritory());
}

TEST_F(Sabotage, NotWhereOwnTroopsStand)
{
    map.place(0, RulesMap::kInfantry, 5, 2);
    EXPECT_EQ(search(), -1);
}

TEST_F(Targets, RoadGapsListEveryLooseEnd)
{
    // (5,0) carries an overlay of durability 5; its graphic 0 connects
    // south-west and north-east. North-east lies off the map.
    map.cell(5, 0).terrainType = WtOverlay;
    game().overlayTerrains().push_back({5, 0, 5, 0, 0, 0});
    VNQCRoadGapSearch one(game(), 0, 10, 1);
    one.run(5, 1, 2);
    ASSERT_EQ(one.resultCount(), 1);
    EXPECT_EQ(hexOf(one.hit(0)), "5,0");
    // The south-west neighbour (4,1) becomes an overlay hex that connects
    // only west and east: that end dangles too.
    map.cell(4, 1).terrainType = WtOverlay;
    map.cell(4, 1).graphic = 2;
    VNQCRoadGapSearch two(game(), 0, 10, 1);
    two.run(5, 1, 2);
    ASSERT_EQ(two.resultCount(), 2);
    EXPECT_EQ(hexOf(two.hit(0)), "5,0");
    EXPECT_EQ(hexOf(two.hit(1)), "5,0");
    VNQCRoadGapSearch sturdy(game(), 0, 4, 1);  // the overlay is above the bound
    sturdy.run(5, 1, 2);
    EXPECT_EQ(sturdy.resultCount(), 0);
}

TEST_F(Targets, RoadGapsFindValuableEnemies)
{
    map.cell(5, 3).terrainType = WtOverlay;
    game().overlayTerrains().push_back({5, 3, 5, 0, 0, 0});
    map.place(2, RulesMap::kTank, 5, 3);
    game().masterData().unitType(RulesMap::kTank)->price = 799;
    VNQCRoadGapSearch cheap(game(), 0, 10, 0);
    cheap.run(5, 3, 2);
    EXPECT_EQ(cheap.resultCount(), 0);
    game().masterData().unitType(RulesMap::kTank)->price = 800;
    VNQCRoadGapSearch valuable(game(), 0, 10, 0);
    valuable.run(5, 3, 2);
    ASSERT_EQ(valuable.resultCount(), 1);
    EXPECT_EQ(valuable.hit(0).value, 800);
}

TEST_F(Targets, RegionHexesOfOneRegionWithinTheBound)
{
    // Landing fields (terrain set B, airborne landing): (3,3) and (4,3)
    // form region 1, (8,3) region 2.
    for (int col : {3, 4, 8}) map.cell(col, 3).terrainType = WtLandingField;
    think().update(game(), 0);
    VNQCMoveRange range = rangeFrom(2, 3, 30);
    const int first = think().regionMap().regionAt(3, 3);
    const int second = think().regionMap().regionAt(8, 3);
    ASSERT_NE(first, second);
    VNQCRegionHexSearch one(game(), think(), 0, 100, range, first);
    one.run(2, 3, 8);
    EXPECT_EQ(one.resultCount(), 2);
    VNQCRegionHexSearch other(game(), think(), 0, 100, range, second);
    other.run(2, 3, 8);
    ASSERT_EQ(other.resultCount(), 1);
    EXPECT_EQ(hexOf(other.hit(0)), "8,3");
    VNQCRegionHexSearch dear(game(), think(), 0, 2, range, first);  // (3,3) costs 2: not below 2
    dear.run(2, 3, 8);
    EXPECT_EQ(dear.resultCount(), 0);
}

TEST_F(Targets, MineClearingOnlyKnownMinesAtChokepoints)
{
    HexCell& mined = map.cell(5, 3);
    mined.mineKind = MinesLand;
    mined.mineCount = 3;
    VNQCMoveRange range = rangeFrom(2, 3, 30, true);
    const auto count = [&](bool land, bool naval) {
        VNQCMineClearSiteSearch s(game(), 0, 30, range);
        s.landMines = land;
        s.navalMines = naval;
        s.run(5, 3, 1);
        return s.resultCount() == 1 ? s.hit(0).value : -s.resultCount();
    };
    EXPECT_EQ(count(true, true), 0);  // unknown to the country: nothing
    mined.minesKnownBy = 1;
    EXPECT_EQ(count(false, true), 0);  // land mines not asked for
    EXPECT_EQ(count(true, false), 4);  // the cheapest neighbour, (4,3)
    // Fields the country has seen count only at chokepoints: deep river to
    // the west and the east gives two blocked runs, to the west alone one.
    mined.minesSeenBy = 1;
    map.cell(4, 3).terrainType = WtDeepRiver;
    EXPECT_EQ(count(true, false), 0);
    map.cell(6, 3).terrainType = WtDeepRiver;
    EXPECT_GT(count(true, false), 0);
}

TEST_F(Targets, ProbesForEnemyFacilitiesArmedEnemiesAndCompanions)
{
    VNQCEnemyFacilityProbe none(game(), 0);
    none.run(5, 3, 3);
    EXPECT_FALSE(none.found());
    map.world().addFacility(7, 3, WtCity, 0);  // own
    VNQCEnemyFacilityProbe own(game(), 0);
    own.run(5, 3, 3);
    EXPECT_FALSE(own.found());
    map.world().addFacility(8, 3, WtCity, 2);  // an enemy's, 3 away
    VNQCEnemyFacilityProbe enemy(game(), 0);
    enemy.run(5, 3, 3);
    EXPECT_TRUE(enemy.found());

    // The anti-aircraft vehicle fires at the high layer only.
    const int aa = map.place(2, RulesMap::kAntiAir, 9, 3);
    VNQCEnemyArmedUnitProbe atAircraft(game(), 0, TargetHigh);
    atAircraft.run(5, 3, VNQCEnemyArmedUnitProbe::kRadius);
    ASSERT_TRUE(atAircraft.found());
    EXPECT_EQ(atAircraft.hit(0).extra, static_cast<int32_t>(makeTroopRef(2, aa)));
    EXPECT_EQ(atAircraft.hit(0).value, -1);
    VNQCEnemyArmedUnitProbe atGround(game(), 0, TargetSoftArmour);
    atGround.run(5, 3, VNQCEnemyArmedUnitProbe::kRadius);
    EXPECT_FALSE(atGround.found());

    // A companion infantry of an ally 3 away; the shore only when asked.
    map.ally(0, 1);
    map.place(1, RulesMap::kInfantry, 2, 3);
    VNQCCompanionProbe unit(game(), 0, RulesMap::kInfantry);
    unit.run(5, 3, VNQCCompanionProbe::kRadius);
    EXPECT_TRUE(unit.found());
    VNQCCompanionProbe shore(game(), 0, RulesMap::kInfantry);
    shore.needsShore = true;
    shore.foundShore = false;
    shore.run(5, 3, VNQCCompanionProbe::kRadius);
    EXPECT_TRUE(shore.foundUnit);
    EXPECT_FALSE(shore.found());
    map.cell(6, 0).terrainType = kShoreTerrain;
    VNQCCompanionProbe coast(game(), 0, RulesMap::kInfantry);
    coast.needsShore = true;
    coast.foundShore = false;
    coast.run(5, 3, VNQCCompanionProbe::kRadius);
    EXPECT_TRUE(coast.found());
    VNQCCompanionProbe tank(game(), 0, RulesMap::kTank);
    tank.run(5, 3, VNQCCompanionProbe::kRadius);
    EXPECT_FALSE(tank.found());
}

TEST_F(Targets, MineBombardmentWhereKnownFieldsLieTogether)
{
    // Known land mines on the road hexes (5,3) and (6,3), neighbours; plain
    // hexes (terrain 0) are no ground-attack points.
    for (int col : {5, 6}) {
        HexCell& c = map.cell(col, 3);
        c.terrainType = WtRoad;
        c.mineKind = MinesLand;
        c.mineCount = 2;
        c.minesKnownBy = 1;
    }
    const auto run = [&](bool neighbours, bool peace) {
        VNQCMineBombardSiteSearch s(session, 0);
        s.neighboursToo = neighbours;
        s.includePeaceTerritory = peace;
        s.run(5, 3, 3);
        std::string hits;
        for (int k = 0; k < s.resultCount(); ++k) hits += hexOf(s.hit(k)) + "=" + std::to_string(s.hit(k).value) + " ";
        return hits;
    };
    EXPECT_EQ(run(false, true), "");  // one field each
    const std::string both = run(true, true);
    EXPECT_NE(both.find("5,3=2"), std::string::npos) << both;
    EXPECT_NE(both.find("6,3=2"), std::string::npos) << both;
    EXPECT_EQ(both.size(), std::string("5,3=2 6,3=2 ").size()) << both;
    // (6,3) in a peace partner's territory counts for nobody.
    map.makePeace(0, 3);
    map.cell(6, 3).territory = 4;
    EXPECT_EQ(run(true, false), "");
}

// ---- Bridge sites ----

namespace {

// Road (terrain set B) on the west bank, columns 0-3, and the east bank
// from column 4 + water; between them water of a terrain outside set B
// that nobody enters, which the engineer can bridge. An unowned depot (of
// set B) at (10,3) makes the east bank worth reaching.
constexpr int kWater = 12;

void closedWater(int type, WorldTerrainChange& change)
{
    if (type == kWater) std::fill(std::begin(change.moveCost), std::end(change.moveCost), 0);
}

class Bridges : public testing::Test {
protected:
    RulesMap map{12, 7, closedWater};
    VNQCGame& game() { return map.game(); }
    VNQCThinkMap& think() { return *game().thinkMap(); }
    VNQCMoveRange rangeFrom(int col, int row, int points)
    {
        VNQCMoveRange range = VNQCMoveRange::fromPosition(game(), 0, col, row, RulesMap::kTrackMovement, 3);
        range.setMovementPoints(points);
        range.compute();
        return range;
    }
    void build(int water)
    {
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 12; ++col) {
                const bool wet = col >= 4 && col < 4 + water;
                map.cell(col, row).terrainType = static_cast<uint8_t>(wet ? kWater : WtRoad);
            }
        if (4 + water <= 10) map.world().addFacility(10, 3, WtDepot, -1);
        think().update(game(), 0);
        engineer = map.place(0, RulesMap::kInfantry, 1, 3);
    }
    VNQCBridgeSiteSearch& search(int targetRegion)
    {
        own = std::make_unique<VNQCMoveRange>(rangeFrom(1, 3, 30));
        farSide = std::make_unique<VNQCMoveRange>(rangeFrom(10, 3, 0));
        s = std::make_unique<VNQCBridgeSiteSearch>(
            game(), think().regionMap(), *own, *farSide, targetRegion, 0, engineer,
            [this](int col, int row) { return game().effectiveTerrainType(col, row) == kWater; });
        s->run(1, 3, 8);
        return *s;
    }
    static int bridgeCol(const HexAreaHit& h) { return h.value & 0xFF; }
    static int bridgeRow(const HexAreaHit& h) { return (h.value >> 8) & 0xFF; }
    static int nextCol(const HexAreaHit& h) { return (h.value >> 16) & 0xFF; }
    static int nextRow(const HexAreaHit& h) { return (h.value >> 24) & 0xFF; }
    int engineer = 0;
    std::unique_ptr<VNQCMoveRange> own, farSide;
    std::unique_ptr<VNQCBridgeSiteSearch> s;
};

}  // namespace

TEST_F(Bridges, OneWaterHexToTheOtherRegion)
{
    build(1);
    const int east = think().regionMap().regionAt(8, 3);
    ASSERT_NE(east, think().regionMap().regionAt(1, 3));
    VNQCBridgeSiteSearch& found = search(east);
    ASSERT_GT(found.resultCount(), 0);
    for (int k = 0; k < found.resultCount(); ++k) {
        const HexAreaHit& h = found.hit(k);
        EXPECT_EQ(h.col, 3) << k;  // the bank
        EXPECT_EQ(bridgeCol(h), 4) << k;
        EXPECT_EQ(nextCol(h), 5) << k;
        EXPECT_LE(hexDistance({bridgeCol(h), bridgeRow(h)}, {nextCol(h), nextRow(h)}), 1) << k;
        EXPECT_EQ(h.extra, 0) << k;  // movement type 9 enters the road
    }
    EXPECT_EQ(found.bestCost(), 6);  // (3,3): two road steps from (1,3)
}

TEST_F(Bridges, NeverStartsAtWaterThatMeetsARoadEnd)
{
    build(1);
    // A connector at (5,3) whose road runs west and east: the water hex
    // (4,3) already meets its end.
    const int connector = map.world().addFacility(5, 3, WtConnector, -1);
    game().facility(connector).directionOrCountdown = 3;  // connection table entry 2: west and east
    think().update(game(), 0);
    VNQCBridgeSiteSearch& found = search(think().regionMap().regionAt(8, 3));
    ASSERT_GT(found.resultCount(), 0);
    for (int k = 0; k < found.resultCount(); ++k)
        EXPECT_FALSE(bridgeCol(found.hit(k)) == 4 && bridgeRow(found.hit(k)) == 3) << k;
}

TEST_F(Bridges, TwoWaterHexesMakeAChainOfTwo)
{
    build(2);
    VNQCBridgeSiteSearch& found = search(think().regionMap().regionAt(8, 3));
    ASSERT_GT(found.resultCount(), 0);
    const HexAreaHit& best = found.hit(0);
    EXPECT_EQ(best.extra, 2);
    EXPECT_EQ(best.col, 3);
    EXPECT_EQ(bridgeCol(best), 4);
    EXPECT_EQ(nextCol(best), 5);  // the second bridge hex
}

TEST_F(Bridges, NothingWithoutAFarBank)
{
    build(8);  // water to the east edge
    VNQCBridgeSiteSearch& found = search(0);
    EXPECT_EQ(found.resultCount(), 0);
}

// ---- The damage estimate ----

TEST_F(Targets, DamageEstimateOfTheBestWeapon)
{
    // Four shots of power 4 at 99 percent: 3 expected hits of (4 x 3 + 1) / 4
    // = 3 each on a tank of one member with 10 points: 1 point left, so 1
    // tenth of its strength stays and 9 are lost.
    const int cannon = armament(4, ArmamentDirect | ArmamentOnAttack, TargetSoftArmour, 99);
    const int gunner = typeFrom(RulesMap::kTank, 10121, cannon, 4, 6);
    const int attacker = map.place(0, gunner, 4, 3);
    const int target = map.place(2, RulesMap::kTank, 5, 3);
    const int poolBefore = game().randomPool().position();
    const BattlePair pairBefore = game().battlePair();
    int slot = -2;
    EXPECT_EQ(estimateDamage(game(), 0, attacker, 2, target, 4, 3, EstimateAttack, slot), 9);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(game().randomPool().position(), poolBefore);
    EXPECT_EQ(game().battlePair().side[0].code, pairBefore.side[0].code);
    EXPECT_EQ(game().troop(2, target).strengths[0], 10);
    // No weapon of the attacker answers a defence or fires after a move.
    EXPECT_EQ(estimateDamage(game(), 0, attacker, 2, target, 4, 3, EstimateDefence, slot), 0);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(estimateDamage(game(), 0, attacker, 2, target, 4, 3, EstimateAttackAfterMove, slot), 0);
    EXPECT_EQ(slot, -1);
    // The target cannot answer at all.
    EXPECT_EQ(estimateDamage(game(), 2, target, 0, attacker, 5, 3, EstimateDefence, slot), 0);
    EXPECT_EQ(slot, -1);
}

TEST(BridgeChains, AChainOfTwoHundredAndFortyWaterHexes)
{
    // One row: road at columns 0-2, water from 3 to 242, road again from
    // 243 with a depot. The only bank is (2,0); the chain runs 240 deep,
    // searched on an explicit stack with one depth map for the extension.
    RulesMap map{250, 1, closedWater};
    VNQCGame& game = map.game();
    for (int col = 0; col < 250; ++col)
        map.cell(col, 0).terrainType = static_cast<uint8_t>(col >= 3 && col <= 242 ? kWater : WtRoad);
    map.world().addFacility(246, 0, WtDepot, -1);
    game.thinkMap()->update(game, 0);
    const int engineer = map.place(0, RulesMap::kInfantry, 1, 0);
    VNQCMoveRange own = VNQCMoveRange::fromPosition(game, 0, 1, 0, RulesMap::kTrackMovement, 3);
    own.setMovementPoints(30);
    own.compute();
    VNQCMoveRange farSide = VNQCMoveRange::fromPosition(game, 0, 246, 0, RulesMap::kTrackMovement, 3);
    farSide.compute();
    VNQCBridgeSiteSearch search(game, game.thinkMap()->regionMap(), own, farSide,
                                game.thinkMap()->regionMap().regionAt(246, 0), 0, engineer,
                                [&game](int col, int row) { return game.effectiveTerrainType(col, row) == kWater; });
    search.run(1, 0, 4);
    ASSERT_EQ(search.resultCount(), 1);
    EXPECT_EQ(search.hit(0).col, 2);
    EXPECT_EQ(search.hit(0).extra, 240);
    EXPECT_EQ(search.hit(0).value, VNQCBridgeSiteSearch::packBridge(3, 0, 4, 0));
}

TEST(BridgeChains, AWideLakeIsCrossedByItsShortestChain)
{
    // Road at columns 0-2, a lake of 24 columns by 24 rows, road again from
    // column 27 with a depot. Every chain across is at least 24 hexes, and
    // the lake holds more chains through it than any search could follow
    // one by one (a walk that entered a hex again for every shorter chain
    // to it never ended here).
    constexpr int kWidth = 40, kRows = 24, kLakeFirst = 3, kLakeColumns = 24;
    RulesMap map{kWidth, kRows, closedWater};
    VNQCGame& game = map.game();
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kWidth; ++col) {
            const bool wet = col >= kLakeFirst && col < kLakeFirst + kLakeColumns;
            map.cell(col, row).terrainType = static_cast<uint8_t>(wet ? kWater : WtRoad);
        }
    map.world().addFacility(32, 12, WtDepot, -1);
    game.thinkMap()->update(game, 0);
    const int engineer = map.place(0, RulesMap::kInfantry, 1, 12);
    VNQCMoveRange own = VNQCMoveRange::fromPosition(game, 0, 1, 12, RulesMap::kTrackMovement, 3);
    own.setMovementPoints(30);
    own.compute();
    VNQCMoveRange farSide = VNQCMoveRange::fromPosition(game, 0, 32, 12, RulesMap::kTrackMovement, 3);
    farSide.compute();
    VNQCBridgeSiteSearch search(game, game.thinkMap()->regionMap(), own, farSide,
                                game.thinkMap()->regionMap().regionAt(32, 12), 0, engineer,
                                [&game](int col, int row) { return game.effectiveTerrainType(col, row) == kWater; });
    search.run(1, 12, 4);
    ASSERT_GT(search.resultCount(), 0);
    EXPECT_EQ(search.hit(0).extra, kLakeColumns);
    for (int k = 0; k < search.resultCount(); ++k) {
        const HexAreaHit& h = search.hit(k);
        const HexPoint bridge{h.value & 0xFF, (h.value >> 8) & 0xFF};
        const HexPoint next{(h.value >> 16) & 0xFF, (h.value >> 24) & 0xFF};
        EXPECT_EQ(h.col, kLakeFirst - 1) << k;  // a bank on the west shore
        EXPECT_EQ(hexDistance({h.col, h.row}, bridge), 1) << k;
        EXPECT_EQ(bridge.col, kLakeFirst) << k;
        EXPECT_EQ(hexDistance(bridge, next), 1) << k;
        EXPECT_GE(h.extra, kLakeColumns) << k;
    }
}
