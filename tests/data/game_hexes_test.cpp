// Hex layers of the game object on small hand-built maps: slots by rule,
// side and territory tests, terrain through rivers and roads, landing and
// basing, connections, closed and pact borders, display flags.
#include "tests/data/worldmap.h"

#include "game/data/rulenumbers.h"

#include <gtest/gtest.h>

namespace {

// map is declared before game because game is a reference taken from map.game() while the fixture
// is built; with the order swapped it would be bound before the map exists. gtest builds a new
// fixture for each TEST_F, so state carries over between the cases of one loop but not between
// tests.
class GameHexes : public testing::Test {
protected:
    WorldMap map;
    VNQCGame& game = map.game();

    // The kind sits above the low six bits and the variant fills them, so kind 2 with variant 1 is
    // stored as 2 * 64 + 1 = 129. The variant defaults to 1 because a variant of 0 reads as no
    // river, whatever the kind. It has to stay below 64 or it would run into the kind.
    void setRiver(int col, int row, int kind, int variant = 1)
    {
        map.cell(col, row).river = static_cast<uint16_t>(kind << 6 | variant);
    }
    // Only the record list changes, not the hex itself, so a test that reuses a hex has to clear
    // pillboxes() as well as the cell.
    void addPillbox(int col, int row) { game.pillboxes().push_back({col, row, 5, 0}); }
    // A unit type of the bundled data with the code; skips the test when none.
    int typeWithLayer(int layer) const
    {
        // The first match in table order wins. Headquarters are passed over, so a test gets an
        // ordinary unit of the layer.
        for (const UnitTypeRecord& t : game.masterData().standardUnitTypes())
            if (t.enabled && t.layer() == layer && t.code != UnitCodeHeadquarters) return t.id;
        // The callers check for this -1 with ASSERT_GE before they put the id into a troop.
        return -1;
    }
};

}  // namespace

// With stacking off a hex has one slot for its layers, so a unit set at layer 4 is also found at
// layer 0; with stacking on it is found at layer 4 and not at 0. With production count on, the
// second unit is kept apart: hasSecondUnitAt sees it in its layer, while unitAt and unitsAt leave
// it out.
TEST_F(GameHexes, SlotPlacementFollowsStackingAndProductionCount)
{
    struct Case {
        bool stacking, productionCount, second;
        int setLayer, readLayer;
        bool first, waiting;  // found by unitAt / secondUnitAt at readLayer
        int listed;           // entries of unitsAt
    };
    const Case cases[] = {
        {false, false, false, 4, 4, true, false, 1},  {false, false, false, 4, 0, true, false, 1},
        {true, false, false, 4, 4, true, false, 1},   {true, false, false, 4, 0, false, false, 1},
        {false, false, true, 2, 2, true, false, 1},   // without production count the second set is the first
        {false, true, true, 2, 2, false, true, 0},    {true, true, true, 2, 0, false, false, 0},
        {true, true, true, 2, 2, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stacking << c.productionCount << c.second << " layer " << c.setLayer
                                        << "/" << c.readLayer);
        game.clearHexOccupancy();
        // Both rules are set before the unit is placed, because the placing itself depends on
        // them: without production count setSecondUnitAt fills the first slot.
        game.setRule(RuleStacking, c.stacking);
        game.setRule(RuleProductionCount, c.productionCount);
        if (c.second) game.setSecondUnitAt(3, 2, c.setLayer, hexSlotValue(2), 7);
        else game.setUnitAt(3, 2, c.setLayer, hexSlotValue(2), 7);
        HexOccupant o{};
        EXPECT_EQ(game.unitAt(3, 2, c.readLayer, o), c.first);
        // The occupant's fields are looked at only after a hit; for a miss the test makes no claim
        // about them.
        if (c.first) {
            EXPECT_EQ(o.list, 2);
            EXPECT_EQ(o.index, 7);
            EXPECT_EQ(o.country, 2);
        }
        EXPECT_EQ(game.hasSecondUnitAt(3, 2, c.readLayer), c.waiting);
        std::vector<HexOccupant> all;
        EXPECT_EQ(game.unitsAt(3, 2, all), c.listed);
        EXPECT_EQ(static_cast<int>(all.size()), c.listed);
    }
}

// A slot value is decoded into a list and its country: list 103 belongs to country 3. Value 50
// matches no list, so that layer counts as empty and unitsAt skips it, which leaves two of the
// three placed entries, in rising layer order.
TEST_F(GameHexes, SlotsDecodeReserveListsAndIgnoreStrayValues)
{
    game.setRule(RuleStacking, 1);
    game.setUnitAt(1, 1, 0, hexSlotValue(103), 12);
    game.setUnitAt(1, 1, 1, 50, 3);  // names no list
    // Index 0 is a valid troop; it is the slot value that tells an occupied slot from an empty
    // one.
    game.setUnitAt(1, 1, 5, hexSlotValue(8), 0);
    std::vector<HexOccupant> all;
    ASSERT_EQ(game.unitsAt(1, 1, all), 2);
    EXPECT_EQ(all[0].list, 103);
    EXPECT_EQ(all[0].country, 3);
    EXPECT_EQ(all[0].index, 12);
    EXPECT_EQ(all[1].list, 8);
    EXPECT_FALSE(game.hasUnitAt(1, 1, 1));
    game.setUnitAt(1, 1, 0, 0, 0);
    EXPECT_FALSE(game.hasUnitAt(1, 1, 0));
}

// Friendship is read from the asking side's own allianceMask, where bit n stands for country n. A
// peace pact does not make a friend: country 2 is a pact partner of 0 and still counts as its
// enemy on layer 4.
TEST_F(GameHexes, FriendAndEnemyOnAHex)
{
    game.setRule(RuleStacking, 1);
    game.country(0).allianceMask = 0b0010;
    game.country(0).peaceMask = 0b0100;
    game.setUnitAt(2, 2, 3, hexSlotValue(1), 4);  // an ally of 0
    game.setUnitAt(2, 2, 4, hexSlotValue(2), 5);  // a pact partner of 0
    struct Case {
        int layer, side;
        bool enemy, friendly;
    };
    // Layer 0 is empty, so it holds neither friend nor enemy. Sides 1 and 2 find their own units
    // friendly although this test has set no mask for them yet.
    const Case cases[] = {
        {3, 0, false, true}, {4, 0, true, false}, {3, 1, false, true}, {4, 2, false, true},
        {0, 0, false, false}, {kAnyLayer, 0, false, true}, {kAnyLayer, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " side " << c.side);
        // The enemy question is asked here for single layers; for the hex as a whole there is
        // hasEnemyUnitInHex, checked after the loop.
        if (c.layer < kAltitudeLayers) { EXPECT_EQ(game.hasEnemyUnitAt(2, 2, c.layer, c.side), c.enemy); }
        EXPECT_EQ(game.hasFriendlyUnitAt(2, 2, c.layer, c.side), c.friendly);
    }
    EXPECT_TRUE(game.hasEnemyUnitInHex(2, 2, 0));
    EXPECT_TRUE(game.hasEnemyUnitInHex(2, 2, 3));
    EXPECT_FALSE(game.hasEnemyUnitInHex(5, 5, 0));
    // Side 1 finds its own unit and that of country 2; one enemy beside a friend is enough for a
    // yes.
    EXPECT_TRUE(game.hasEnemyUnitInHex(2, 2, 1));
    game.country(1).allianceMask = 0b0100;  // now 1 counts 2 as a friend too
    EXPECT_FALSE(game.hasEnemyUnitInHex(2, 2, 1));
    // The slot at layer 3 holds list 1, index 4. isTroopAt asks for exactly that pair,
    // isOtherTroopAt for an occupied slot with a different one, so on the empty layer 0 it is
    // false too.
    EXPECT_TRUE(game.isTroopAt(2, 2, 3, 1, 4));
    EXPECT_FALSE(game.isTroopAt(2, 2, 3, 1, 5));
    EXPECT_TRUE(game.isOtherTroopAt(2, 2, 3, 1, 5));
    EXPECT_FALSE(game.isOtherTroopAt(2, 2, 3, 1, 4));
    EXPECT_FALSE(game.isOtherTroopAt(2, 2, 0, 1, 4));
}

TEST_F(GameHexes, FriendlyUnitInLayerReadsTheUnitTypeWithoutStacking)
{
    const int ground = typeWithLayer(3);
    const int ship = typeWithLayer(4);
    ASSERT_GE(ground, 0);
    ASSERT_GE(ship, 0);
    // Without stacking the one slot does not tell the unit's layer, so the troop record is needed
    // too: list 1, index 4 has a ship type, and through it the game sees that the unit is in layer
    // 4 and not in 3.
    map.addTroop(1, 4, ship, 2, 2);
    game.setUnitAt(2, 2, 4, hexSlotValue(1), 4);  // the single slot without stacking
    EXPECT_TRUE(game.hasFriendlyUnitInLayer(2, 2, 4, 1));
    EXPECT_FALSE(game.hasFriendlyUnitInLayer(2, 2, 3, 1));
    EXPECT_FALSE(game.hasFriendlyUnitInLayer(2, 2, 4, 0));
    // Neighbours count only units standing in their own layer.
    map.addTroop(1, 5, ground, 3, 2);
    game.setUnitAt(3, 2, 0, hexSlotValue(1), 5);
    // From (2,3) on an odd row, (3,2) is the north-east neighbour and (2,2) the north-west one.
    // They hold a layer 3 and a layer 4 type, so neither counts for layer 0, although the single
    // slot answers for that layer as well.
    EXPECT_EQ(game.countAdjacentAlliedUnits(2, 3, 1, 0), 0);
    game.setRule(RuleStacking, 1);
    // Under stacking each layer has its own slot, so the unit is taken out of layer 0 before it is
    // set again in layer 3.
    game.setUnitAt(3, 2, 0, 0, 0);
    game.setUnitAt(3, 2, 3, hexSlotValue(1), 5);
    game.setUnitAt(1, 2, 3, hexSlotValue(1), 5);
    // The west and the east neighbour both name troop 5 and each hex counts, which makes 2. Side 0
    // has no alliance with country 1 and counts none.
    EXPECT_EQ(game.countAdjacentAlliedUnits(2, 2, 1, 3), 2);
    EXPECT_EQ(game.countAdjacentAlliedUnits(2, 2, 0, 3), 0);
    EXPECT_TRUE(game.hasFriendlyNeighbour(2, 2, 1));
    EXPECT_FALSE(game.hasFriendlyNeighbour(2, 2, 0));
    EXPECT_FALSE(game.hasFriendlyNeighbour(6, 5, 1));
}

TEST_F(GameHexes, HeadquartersOnAHex)
{
    const int hq = map.unitTypeWith(UnitCodeHeadquarters);
    ASSERT_GE(hq, 0);
    // The slot leads to troop 9 of list 2, and that troop's unit type carries the headquarters
    // code, so the answer needs slot, record and type together. Side 3 asks about the same hex and
    // gets a no, since the headquarters is not its own.
    map.addTroop(2, 9, hq, 4, 4);
    game.setUnitAt(4, 4, 0, hexSlotValue(2), 9);
    EXPECT_TRUE(game.hasHeadquartersAt(4, 4, 2));
    EXPECT_FALSE(game.hasHeadquartersAt(4, 4, 3));
    EXPECT_FALSE(game.hasHeadquartersAt(4, 3, 2));
}

TEST_F(GameHexes, TerritoryTests)
{
    game.country(0).allianceMask = 0b0010;
    game.country(0).peaceMask = 0b0100;
    struct Case {
        int territory, side;
        bool own, ally, peace, enemy;
    };
    // Territory holds the country plus one: 2 is country 1, an ally of 0 by bit 1 of its mask, and
    // 3 is country 2, a pact partner by bit 2. With 0, 9 and 200 all four tests say no, even when
    // side 8 asks about 9.
    const Case cases[] = {
        {1, 0, true, true, false, false}, {2, 0, false, true, false, false}, {3, 0, false, false, true, false},
        {4, 0, false, false, false, true}, {0, 0, false, false, false, false}, {9, 0, false, false, false, false},
        {9, 8, false, false, false, false}, {200, 3, false, false, false, false}, {8, 7, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "territory " << c.territory << " side " << c.side);
        map.cell(1, 1).territory = static_cast<uint8_t>(c.territory);
        EXPECT_EQ(game.isHexOfCountry(c.side, 1, 1), c.own);
        // Own land counts as allied land too, although country 0's mask as set above lacks its own
        // bit.
        EXPECT_EQ(game.isHexOfAlly(c.side, 1, 1), c.ally);
        EXPECT_EQ(game.isHexOfPeacePartner(c.side, 1, 1), c.peace);
        EXPECT_EQ(game.isHexOfEnemy(c.side, 1, 1), c.enemy);
    }
}

TEST_F(GameHexes, EffectiveTerrainGoesThroughRivers)
{
    struct Case {
        int terrain, riverKind, variant, effective;
    };
    // Kind 1 gives a deep river, kind 2 a frozen one, and the other kinds tried, 0 and 7, an
    // ordinary river. The river wins over the terrain below it, even over sea. With variant 0
    // there is no river, so the mountain with kind 2 stays a mountain.
    const Case cases[] = {
        {WtPlain, 0, 0, WtPlain},     {WtPlain, 1, 3, WtDeepRiver}, {WtSea, 2, 1, WtFrozenRiver},
        {WtPlain, 0, 1, WtRiver},     {WtPlain, 7, 2, WtRiver},     {WtMountain, 2, 0, WtMountain},
    };
    for (const Case& c : cases) {
        map.cell(2, 1).terrainType = static_cast<uint8_t>(c.terrain);
        setRiver(2, 1, c.riverKind, c.variant);
        EXPECT_EQ(game.effectiveTerrainType(2, 1), c.effective) << c.terrain << " kind " << c.riverKind;
    }
}

TEST_F(GameHexes, RoadsOpenHexesAndNeverMakeThemDearer)
{
    struct Case {
        int terrain;
        bool road;
        int riverKind;
        int value;
    };
    // The value is the cost of entering, with 0 for closed, and the road is taken where it helps:
    // plain costs 2 and road 3, so plain with a road stays at 2, while a mountain goes from 0 to
    // 3. On the river hexes the road's 3 counts.
    const Case cases[] = {
        {WtPlain, false, -1, 2}, {WtPlain, true, -1, 2},    // the road (3) is dearer than the plain
        {WtMountain, true, -1, 3},                          // the road opens what the terrain closes
        {WtMountain, false, -1, 0}, {WtPlain, true, 1, 3},  // a deep river crossed by a road
        {WtPlain, true, 0, 3},      {WtCapital, true, -1, 2},  // buildings ignore roads
    };
    for (const Case& c : cases) {
        HexCell& cell = map.cell(4, 1);
        cell.terrainType = static_cast<uint8_t>(c.terrain);
        cell.roadMask = c.road ? 0x09 : 0;
        // The same cell serves every case, so the river of the case before has to go; a riverKind
        // of -1 sets none.
        cell.river = 0;
        if (c.riverKind >= 0) setRiver(4, 1, c.riverKind);
        EXPECT_EQ(game.terrainMoveValue(4, 1, 5), c.value) << c.terrain << " road " << c.road << " " << c.riverKind;
    }
    // Indexes 26 and -1 answer 0, the same as closed terrain, so a caller cannot tell a bad index
    // from a hex that may not be entered.
    EXPECT_EQ(game.terrainMoveValue(4, 1, 26), 0);
    EXPECT_EQ(game.terrainMoveValue(4, 1, -1), 0);
}

TEST_F(GameHexes, TerrainSetsAreLookedUpWithinTheirTables)
{
    struct Case {
        int terrain;
        bool a, b;
    };
    // Type 28 is in both sets, 29 only in A and 31 only in B. 54, 57 and 255 must answer false in
    // both; 255 is the largest value the byte can hold.
    const Case cases[] = {{28, true, true}, {29, true, false}, {31, false, true}, {0, false, false},
                          {54, false, false}, {57, false, false}, {255, false, false}};
    for (const Case& c : cases) {
        map.cell(0, 0).terrainType = static_cast<uint8_t>(c.terrain);
        EXPECT_EQ(game.terrainSetA(0, 0), c.a) << c.terrain;
        EXPECT_EQ(game.terrainSetB(0, 0), c.b) << c.terrain;
    }
    // (0,0) goes back to plain so that the answer can come only from its east neighbour (1,0).
    // This corner also has neighbours off the map, which must not count.
    map.cell(0, 0).terrainType = WtPlain;
    map.cell(1, 0).terrainType = 31;
    EXPECT_TRUE(game.nextToTerrainSetB(0, 0));
    EXPECT_FALSE(game.nextToTerrainSetB(3, 3));
}

TEST_F(GameHexes, LandingTestsByTerrainPillboxRoadAndOwner)
{
    enum Extra { None, Road, PillboxAndRoad, FrozenRiver };
    struct Case {
        int terrain;
        Extra extra;
        int facilityOwner;  // -2 no facility, -1 unowned
        bool rule26;
        int side;
        bool helicopter, vtol, airborne;
    };
    // An airport asks for an owner who is the side itself or its ally, and the basing rule opens
    // an unowned one. Side -1 matches the unowned airport without the rule.
    const Case cases[] = {
        {WtLandingField, None, -2, false, 0, true, false, true},
        {WtPlain, None, -2, false, 0, false, false, false},
        {WtPlain, Road, -2, false, 0, true, true, false},
        {WtPlain, PillboxAndRoad, -2, false, 0, true, false, true},  // the pillbox decides, not the road
        {WtSea, FrozenRiver, -2, false, 0, true, false, false},
        {WtAirport, None, -1, false, 0, false, false, false},
        {WtAirport, None, -1, true, 0, true, true, false},
        {WtAirport, None, -1, false, -1, true, true, false},
        {WtAirport, None, 1, false, 0, true, true, false},   // owned by an ally
        {WtAirport, None, 1, false, 2, false, false, false}, // owned by a stranger
        {WtAirport, None, 2, false, 2, true, true, false},
    };
    // The alliance is entered for both countries, so these cases do not show whose mask the base
    // tests read.
    game.country(0).allianceMask = 0b0010;
    game.country(1).allianceMask = 0b0001;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "terrain " << c.terrain << " extra " << c.extra << " owner "
                                        << c.facilityOwner << " side " << c.side);
        game.facilities().clear();
        game.pillboxes().clear();
        game.clearHexOccupancy();
        HexCell& cell = map.cell(3, 3);
        // Roads and rivers of the case before would change the answers, so the cell starts from
        // zero each time. The facility list and the occupancy are cleared together, because a hex
        // finds its facility through the occupancy.
        cell = HexCell{};
        cell.terrainType = static_cast<uint8_t>(c.terrain);
        if (c.extra == Road || c.extra == PillboxAndRoad) cell.roadMask = 0x01;
        if (c.extra == PillboxAndRoad) addPillbox(3, 3);
        if (c.extra == FrozenRiver) setRiver(3, 3, 2);
        // An owner of -2 adds no facility, while -1 adds one that nobody owns.
        if (c.facilityOwner >= -1) map.addFacility(3, 3, c.terrain, c.facilityOwner);
        game.setRule(RuleBasingAtAnyBuilding, c.rule26);
        EXPECT_EQ(game.isHelicopterBaseAt(3, 3, c.side), c.helicopter);
        EXPECT_EQ(game.isVtolBaseAt(3, 3, c.side), c.vtol);
        EXPECT_EQ(game.isFlag16TerrainAt(3, 3), c.airborne);
    }
}

TEST_F(GameHexes, BasingByMobilityClassAndRules)
{
    struct Case {
        int mobilityClass, terrain;
        int facilityOwner;  // -2 no facility, -1 unowned
        bool rule6, rule26;
        int side;
        bool based;
    };
    // Class 5 is based on shallows and plain but not on sea or mountain, and 6 and -1 are refused
    // on plain. Class 4 needs a port of its own side: the any-building rule lets a stranger in,
    // but not while the storage rule is on as well.
    const Case cases[] = {
        {0, WtAirfield, -2, false, false, 0, true},  {0, WtPlain, -2, false, false, 0, false},
        {1, WtAirport, 0, false, false, 0, true},    {1, WtPlain, -2, false, false, 0, false},
        {2, WtLandingField, -2, false, false, 3, true}, {3, WtMountain, -2, false, false, 0, true},
        {4, WtPort, 0, false, false, 0, true},       {4, WtPort, 0, false, false, 3, false},
        {4, WtPort, 0, false, true, 3, true},        {4, WtPort, 0, true, true, 3, false},
        {4, WtPort, -1, false, false, 0, false},     {4, WtShallows, -2, false, false, 0, false},
        {5, WtShallows, -2, false, false, 0, true},  {5, WtPlain, -2, false, false, 0, true},
        {5, WtSea, -2, false, false, 0, false},      {5, WtMountain, -2, false, false, 0, false},
        {6, WtPlain, -2, false, false, 0, false},    {-1, WtPlain, -2, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.mobilityClass << " terrain " << c.terrain << " owner "
                                        << c.facilityOwner << " rules " << c.rule6 << c.rule26 << " side " << c.side);
        game.facilities().clear();
        game.clearHexOccupancy();
        map.cell(2, 3) = HexCell{};
        map.cell(2, 3).terrainType = static_cast<uint8_t>(c.terrain);
        if (c.facilityOwner >= -1) map.addFacility(2, 3, c.terrain, c.facilityOwner);
        game.setRule(RuleStorage, c.rule6);
        game.setRule(RuleBasingAtAnyBuilding, c.rule26);
        EXPECT_EQ(game.canBaseAtByClass(c.mobilityClass, 2, 3, c.side), c.based);
    }
}

TEST_F(GameHexes, LandingShipsBaseOnShallows)
{
    // The type is built by hand, so beyond layer 4 only the landing ability is set. It turns the
    // answer on shallows from no to yes, the same difference as between classes 4 and 5 in the
    // test above, and it does not open the sea.
    UnitTypeRecord ship{};
    ship.layerByte = 4;
    map.cell(1, 4).terrainType = WtShallows;
    EXPECT_FALSE(game.canUnitTypeBaseAt(ship, 1, 4, 0));
    ship.abilities = AbilityLanding;
    EXPECT_TRUE(game.canUnitTypeBaseAt(ship, 1, 4, 0));
    map.cell(1, 4).terrainType = WtSea;
    EXPECT_FALSE(game.canUnitTypeBaseAt(ship, 1, 4, 0));
}

TEST_F(GameHexes, ConnectionMasksStayInsideTheirTable)
{
    struct Case {
        int graphic, mask;
    };
    // Graphics 9, 11, 12, 500 and 65535, the field's greatest value, must give an empty mask. In a
    // mask each bit is one hex side, so 0x09 joins two sides, west and east.
    const Case cases[] = {{0, 0x12}, {2, 0x09}, {8, 0x05}, {9, 0}, {11, 0}, {12, 0}, {500, 0}, {65535, 0}};
    for (const Case& c : cases) {
        map.cell(1, 1).graphic = static_cast<uint16_t>(c.graphic);
        EXPECT_EQ(game.hexConnectionMask(1, 1), c.mask) << c.graphic;
        // connectionMaskAt takes the mask from the graphic when the terrain is an overlay. The
        // terrain goes back to plain afterwards for the next pass.
        map.cell(1, 1).terrainType = WtOverlay;
        EXPECT_EQ(game.connectionMaskAt(1, 1, 0), c.mask) << c.graphic;
        map.cell(1, 1).terrainType = WtPlain;
    }
    EXPECT_EQ(game.facilityConnectionMask(-1), 0);
    EXPECT_EQ(game.facilityConnectionMask(0), 0);
}

TEST_F(GameHexes, FacilityConnectionsByTypeOwnerAndSide)
{
    // Only country 1's mask is filled in, with bit 0, so the gate lets side 0 through by its
    // owner's alliance and not by the asking side's.
    game.country(1).allianceMask = 0b0001;
    const int gate = map.addFacility(2, 2, WtGate, 1);
    game.facility(gate).directionOrCountdown = 3;  // table index 2: west and east
    const int freeGate = map.addFacility(4, 2, WtGate, -1);
    game.facility(freeGate).directionOrCountdown = 1;
    const int connector = map.addFacility(2, 4, WtConnector, 0);
    const int lowConnector = map.addFacility(4, 4, WtConnector, 0);
    map.cell(2, 4).graphic = kWtBridgeGraphic + 4;
    map.cell(4, 4).graphic = kWtBridgeGraphic - 1;  // below the base: no connection
    map.addFacility(6, 4, WtCapital, 3);
    struct Case {
        int col, row, side, mask;
    };
    // The gate of country 1 joins for its owner, its ally 0 and side 8, and is shut to side 3; the
    // gate without an owner joins for side 3 too. The connector joins for side 5, which does not
    // own it. The capital and the plain hex have 0xFF, open on all sides.
    const Case cases[] = {
        {2, 2, 1, 0x09}, {2, 2, 0, 0x09}, {2, 2, 3, 0}, {2, 2, 8, 0x09}, {4, 2, 3, 0x12},
        {2, 4, 5, 0x11}, {4, 4, 0, 0},    {6, 4, 0, 0xFF}, {0, 0, 0, 0xFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game.connectionMaskAt(c.col, c.row, c.side), c.mask) << c.col << "," << c.row << " side " << c.side;
    EXPECT_EQ(game.facilityConnectionMask(connector), 0x11);
    EXPECT_EQ(game.facilityConnectionMask(lowConnector), 0);
}

TEST_F(GameHexes, HexesConnectThroughFacingMasks)
{
    // Two overlay hexes whose masks join west and east.
    for (int col : {2, 3}) {
        map.cell(col, 2).terrainType = WtOverlay;
        map.cell(col, 2).graphic = 2;
    }
    // Both masks must agree: (2,2) needs its east bit and (3,2) its west bit. Graphic 2 gives 0x09
    // to each, so they join along the row but not to the south-east.
    EXPECT_TRUE(game.areHexesConnected(2, 2, HexEast, 0));
    EXPECT_TRUE(game.areHexesConnected(3, 2, HexWest, 0));
    EXPECT_FALSE(game.areHexesConnected(2, 2, HexSouthEast, 0));
    map.cell(3, 2).graphic = 0;  // south-west and north-east: no west side
    EXPECT_FALSE(game.areHexesConnected(2, 2, HexEast, 0));
    // Ordinary hexes have the full mask, so (7,0) joins its west neighbour; a step off the map or
    // to the hex itself joins nothing.
    EXPECT_TRUE(game.areHexesConnected(7, 0, HexWest, 0));
    EXPECT_FALSE(game.areHexesConnected(7, 0, HexEast, 0));  // off the map
    EXPECT_FALSE(game.areHexesConnected(0, 0, HexSelf, 0));
}

TEST_F(GameHexes, ClosedBordersNeedTheKindAndTheTerritoryBorder)
{
    struct Case {
        int ownKind;        // kind on side East of (2,2)
        bool ownMask;       // border-mask bit East of (2,2)
        int neighbourKind;  // kind on side West of (3,2)
        bool neighbourMask;
        bool open;
    };
    // A side is closed when one of the two hexes has kind 3 there together with its own border
    // bit. In the fifth row the kind is in one hex and the bit in the other, which leaves the side
    // open; kind 2 does not close it even with both bits.
    const Case cases[] = {
        {0, false, 0, false, true}, {3, true, 0, false, false}, {3, false, 0, false, true},
        {0, false, 3, true, false}, {0, true, 3, false, true},  {2, true, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ownKind << c.ownMask << c.neighbourKind << c.neighbourMask);
        map.cell(2, 2).setBorderKind(HexEast, c.ownKind);
        map.cell(3, 2).setBorderKind(HexWest, c.neighbourKind);
        // The masks are written by hand and not worked out from territories, so a kind and a
        // border bit can be tried apart.
        game.hexOccupancy(2, 2).borderMask = c.ownMask ? 1 << HexEast : 0;
        game.hexOccupancy(3, 2).borderMask = c.neighbourMask ? 1 << HexWest : 0;
        EXPECT_EQ(game.isHexSideOpen(2, 2, HexEast), c.open);
        EXPECT_TRUE(game.isHexSideOpen(2, 2, HexSelf));
    }
    // A closed side towards the map's edge is closed; without one it is open.
    map.cell(7, 1).setBorderKind(HexEast, 3);
    game.hexOccupancy(7, 1).borderMask = 1 << HexEast;
    EXPECT_FALSE(game.isHexSideOpen(7, 1, HexEast));
    EXPECT_TRUE(game.isHexSideOpen(0, 1, HexWest));
}

TEST_F(GameHexes, PactBorderReadsTheSideOfTheEnteredHexFacingTheMover)
{
    game.country(0).peaceMask = 0b0010;
    struct Case {
        int fromTerritory, toTerritory;
        int facingKind, awayKind;  // entered hex (3,2): West faces the mover from (2,2), East looks away
        int side;
        bool pact;
    };
    // Side 0 has a pact with country 1, whose land is territory 2. The border counts when the
    // entered land is the partner's, the land left belongs to another country and the facing side
    // has kind 2. Coming from the same territory or from unowned land gives no, and coming from a
    // third country's land, 3, gives yes.
    const Case cases[] = {
        {1, 2, 2, 0, 0, true},  {1, 2, 0, 2, 0, false}, {1, 2, 3, 0, 0, false}, {1, 2, 2, 0, 2, false},
        {2, 2, 2, 0, 0, false}, {1, 9, 2, 0, 0, false}, {0, 2, 2, 0, 0, false}, {3, 2, 2, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromTerritory << "->" << c.toTerritory << " kinds " << c.facingKind
                                        << "/" << c.awayKind << " side " << c.side);
        map.cell(2, 2).territory = static_cast<uint8_t>(c.fromTerritory);
        map.cell(3, 2).territory = static_cast<uint8_t>(c.toTerritory);
        map.cell(3, 2).setBorderKind(HexWest, c.facingKind);
        map.cell(3, 2).setBorderKind(HexEast, c.awayKind);
        EXPECT_EQ(game.isPactBorderBetween(3, 2, 2, 2, c.side), c.pact);
    }
    EXPECT_FALSE(game.isPactBorderBetween(5, 2, 2, 2, 0));  // not neighbours
}

TEST_F(GameHexes, TerritoryBorderMasks)
{
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 8; ++col) map.cell(col, row).territory = 1;
    map.cell(3, 2).territory = 2;  // east of (2,2)
    map.cell(1, 1).territory = 0;  // north-west of (2,2) on an even row
    map.cell(0, 5).territory = 0;
    game.updateBorderMasks();
    // A border runs wherever the neighbour's territory differs, and unowned land differs too.
    // (2,2) therefore gets two bits, while (3,2) has six neighbours of territory 1 and gets all
    // six.
    EXPECT_EQ(game.hexOccupancy(2, 2).borderMask, (1 << HexEast) | (1 << HexNorthWest));
    EXPECT_EQ(game.hexOccupancy(3, 2).borderMask, 0x3F);
    EXPECT_EQ(game.hexOccupancy(1, 1).borderMask, 0);  // no territory, no border
    EXPECT_EQ(game.hexOccupancy(0, 0).borderMask, 0);  // off-map sides are no border
    EXPECT_EQ(game.hexOccupancy(1, 5).borderMask, 1 << HexWest);
}

TEST_F(GameHexes, DisplayFlagsMarkChangedHexesDirty)
{
    game.createDirtyHexSet();
    // createDirtyHexSet has to run first, since the pointer from dirtyHexes is followed here at
    // once.
    VNQCHexBitSet& dirty = *game.dirtyHexes();
    dirty.clearAll();
    game.setHexFlags(1, 1, 0x0008);
    EXPECT_TRUE(dirty.test(1, 1));
    dirty.clearAll();
    game.setHexFlags(1, 1, 0x0001 | 0x0008);  // holds one of them: nothing changes
    EXPECT_EQ(game.hexFlags(1, 1), 0x0008);
    EXPECT_FALSE(dirty.test(1, 1));
    game.clearHexFlags(1, 1, 0x0004);
    EXPECT_FALSE(dirty.test(1, 1));
    // 0x000B covers the held 0x0008 and empties the flags, while 0x0004 above matched nothing and
    // left the hex unmarked.
    game.clearHexFlags(1, 1, 0x000B);
    EXPECT_EQ(game.hexFlags(1, 1), 0);
    EXPECT_TRUE(dirty.test(1, 1));

    game.setHexFlags(2, 3, 0x2000 | 0x0200);
    game.setHexFlags(5, 5, 0x0200);
    dirty.clearAll();
    // The argument names the bits to clear. 0xDF3F has 0x0200 but not 0x2000, so (2,3) goes from
    // 0x2200 to 0x2000 and (5,5) to 0; (4,4) held nothing and is not marked dirty.
    game.clearHexFlagsEverywhere(0xDF3F);
    EXPECT_EQ(game.hexFlags(2, 3), 0x2000);
    EXPECT_EQ(game.hexFlags(5, 5), 0);
    EXPECT_TRUE(dirty.test(2, 3));
    EXPECT_FALSE(dirty.test(4, 4));

    game.markDestroyedTroopHex(6, 1, 3, 77);
    EXPECT_EQ(game.hexFlags(6, 1), 0x0100);
    EXPECT_EQ(game.destroyedTroopSide(), 3);
    EXPECT_EQ(game.destroyedTroopIndex(), 77);
}

// On a map of many runs of hexes: the first and the last hex, hexes on
// both sides of a run's end, and a hex holding only bits that stay.
TEST(GameHexFlags, ClearingEverywhereReachesEveryHexOfALargeMap)
{
    // Counted as col + row * 100, the marked hexes are 0, 63, 64, 127, 128, 1750 and 2999. The
    // pairs 63/64 and 127/128 lie on both sides of a multiple of 64, and 2999 is the last hex of
    // the map.
    WorldMap map(100, 30);
    VNQCGame& game = map.game();
    game.createDirtyHexSet();
    VNQCHexBitSet& dirty = *game.dirtyHexes();
    const HexPoint marked[] = {{0, 0}, {63, 0}, {64, 0}, {27, 1}, {28, 1}, {50, 17}, {99, 29}};
    for (const HexPoint& h : marked) game.setHexFlags(h.col, h.row, 0x0003);
    game.setHexFlags(10, 20, 0x0100);
    dirty.clearAll();
    // Taking 0x0001 from 0x0003 leaves 0x0002. A hex with only 0x0100 has nothing to lose and must
    // not be marked dirty.
    game.clearHexFlagsEverywhere(0x0001);
    for (const HexPoint& h : marked) {
        EXPECT_EQ(game.hexFlags(h.col, h.row), 0x0002) << h.col << "," << h.row;
        EXPECT_TRUE(dirty.test(h.col, h.row)) << h.col << "," << h.row;
    }
    EXPECT_EQ(game.hexFlags(10, 20), 0x0100);
    EXPECT_FALSE(dirty.test(10, 20));
    // Counting over the whole map also catches hexes marked by mistake: only the seven out of 3000
    // may be dirty.
    int dirtied = 0;
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 100; ++c) dirtied += dirty.test(c, r) ? 1 : 0;
    EXPECT_EQ(dirtied, 7);
}

TEST_F(GameHexes, LayerMarksAreClearedEverywhere)
{
    // The first and the last hex of the 8 by 6 map are used, so a loop that stops short would
    // show. minesKnownBy is not one of the cleared marks and keeps its value.
    map.cell(0, 0).marks13 = 0x08;
    map.cell(7, 5).marks15 = 0x01;
    map.cell(3, 3).minesKnownBy = 0x05;
    game.clearHexLayerMarks();
    EXPECT_EQ(map.cell(0, 0).marks13, 0);
    EXPECT_EQ(map.cell(7, 5).marks15, 0);
    EXPECT_EQ(map.cell(3, 3).minesKnownBy, 0x05);
}

TEST_F(GameHexes, RecordSearchesAnswerNothingOffTheMap)
{
    addPillbox(2, 1);
    game.overlayTerrains().push_back({5, 4, 10, 0, 0, 0});
    game.hexOccupancy(3, 3).hexPicture = 4;
    // A search gives the index in the record list, so 0 is the first record and -1 means none.
    // Column 8, asked for below, lies just outside the eight columns.
    EXPECT_EQ(game.findPillbox(2, 1), 0);
    EXPECT_EQ(game.findPillbox(1, 2), -1);
    EXPECT_EQ(game.findPillbox(-1, 0), -1);
    EXPECT_EQ(game.findOverlayTerrain(5, 4), 0);
    EXPECT_EQ(game.findOverlayTerrain(8, 4), -1);
    EXPECT_EQ(game.hexPictureIndex(3, 3), 4);
    // Pictures use 0 for none, unlike the searches above, and row 6 is just below the last row of
    // the map.
    EXPECT_EQ(game.hexPictureIndex(3, 6), 0);
}

TEST(HexBitSet, BitsInHexOrderAndOutsideCountsAsSet)
{
    // A hex is bit col + row * 5, so the last hex (4,2) is bit 14. Hexes outside read as set, so a
    // loop that skips set hexes also stops at the map's edge without a check of its own.
    VNQCHexBitSet set(5, 3);
    EXPECT_FALSE(set.test(0, 0));
    set.set(4, 1);  // bit 9
    EXPECT_TRUE(set.test(4, 1));
    EXPECT_FALSE(set.test(3, 1));
    EXPECT_FALSE(set.test(0, 2));
    // Without a range check (5,0) would be bit 5, which is hex (0,1); that is why this hex is
    // looked at next.
    set.set(5, 0);  // outside: nothing changes, and no neighbour bit is set
    EXPECT_FALSE(set.test(0, 1));
    EXPECT_TRUE(set.test(-1, 0));
    EXPECT_TRUE(set.test(0, 3));
    set.clear(4, 1);
    EXPECT_FALSE(set.test(4, 1));
    set.clear(-1, -1);
    set.fill();
    EXPECT_TRUE(set.test(4, 2));
    EXPECT_TRUE(set.test(0, 0));
    set.clearAll();
    EXPECT_FALSE(set.test(4, 2));
}
