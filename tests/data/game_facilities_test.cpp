// Facilities: stationed troops, services by play mode and rule, missile
// references and the capital search.
#include "tests/data/worldmap.h"

#include "game/data/rulenumbers.h"

#include <gtest/gtest.h>

namespace {

// Checks which facilities serve which troops, and where a country's capital is taken to be. Tests
// place facilities on a small map or fill in a bare FacilityRecord, then ask the record with the
// game passed in, since alliances, rules and play mode live there. Owners and occupant lists are
// stored plus one, so 0 means none. The capital search goes through stages: a capital, a
// headquarters unit, the best-rated facility, and at last the map centre. A later stage can be
// tested only while the earlier ones find nothing.
class Facilities : public testing::Test {
protected:
    WorldMap map;
    // Refers to the game inside map, so map must be declared first.
    VNQCGame& game = map.game();

    // Turns the index from addFacility into the record itself, so a test can change it in place.
    FacilityRecord& place(int col, int row, int type, int owner)
    {
        return game.facility(map.addFacility(col, row, type, owner));
    }
};

// The play mode is given when the map is built, so strategic play needs a fixture of its own.
class StrategicFacilities : public testing::Test {
protected:
    WorldMap map{8, 6, PlayStrategic};
    VNQCGame& game = map.game();
};

}  // namespace

TEST_F(Facilities, UsableByStateOrDisabledByte)
{
    struct Case {
        int type, state, disabled;
        bool usable;
    };
    // A capital looks at state and is out of use at 1 but not at 2, and it ignores the disabled
    // byte. A switchable facility does the reverse: state 1 does no harm, disabled 1 closes it.
    const Case cases[] = {{WtCapital, 0, 0, true}, {WtCapital, 1, 0, false}, {WtCapital, 2, 0, true},
                          {WtCapital, 0, 1, true}, {WtSwitchable, 1, 0, true}, {WtSwitchable, 0, 1, false}};
    for (const Case& c : cases) {
        FacilityRecord f{};
        f.terrainType = static_cast<uint8_t>(c.type);
        f.state = static_cast<uint8_t>(c.state);
        f.disabled = static_cast<uint8_t>(c.disabled);
        EXPECT_EQ(f.isUsable(), c.usable) << c.type << " state " << c.state << " disabled " << c.disabled;
    }
}

TEST_F(Facilities, StationingSlotsAreCappedAtSix)
{
    FacilityRecord& city = place(1, 1, WtCity, 0);  // the terrain asks for eight
    EXPECT_EQ(city.stationingSlots(game), kFacilitySlots);
    // Filling to the cap and trying once more shows that a refused troop leaves the count alone.
    for (int i = 0; i < kFacilitySlots; ++i) EXPECT_TRUE(city.addOccupant(game, 0, 10 + i)) << i;
    EXPECT_FALSE(city.hasFreeSlot(game));
    EXPECT_FALSE(city.addOccupant(game, 0, 99));
    EXPECT_EQ(city.occupantCount(), kFacilitySlots);

    FacilityRecord& depot = place(2, 1, WtDepot, 0);
    EXPECT_TRUE(depot.addOccupant(game, 3, 7));
    // The depot has two places, and troops of different lists share them. List 103 is stored as
    // 104.
    EXPECT_TRUE(depot.addOccupant(game, 103, 8));
    EXPECT_FALSE(depot.addOccupant(game, 3, 9));
    EXPECT_EQ(depot.slots[1].listPlusOne, 104);
    // Removal needs list and index to match together; troop 8 is there, but under list 103.
    depot.removeOccupant(3, 8);  // not stationed as such: nothing changes
    EXPECT_EQ(depot.occupantCount(), 2);
    depot.removeOccupant(3, 7);
    EXPECT_EQ(depot.occupantCount(), 1);
    EXPECT_TRUE(depot.hasFreeSlot(game));
    // The stored 5 means list 4. Removal has to look at all six slots and not just the two a depot
    // offers, or such an entry could never be cleared.
    depot.slots[5] = {5, 1};  // beyond the stationing slots, still removable
    depot.removeOccupant(4, 1);
    EXPECT_EQ(depot.slots[5].listPlusOne, 0);

    std::vector<HexOccupant> occupants;
    EXPECT_EQ(game.facilityOccupants(2, 1, occupants), 1);
    ASSERT_EQ(occupants.size(), 1u);
    // The stored 104 comes back as list 103.
    EXPECT_EQ(occupants[0].list, 103);
    EXPECT_EQ(occupants[0].index, 8);
    EXPECT_EQ(game.facilityOccupants(5, 5, occupants), 0);
}

TEST_F(Facilities, DamageAgainstTheTerrainDurability)
{
    FacilityRecord& capital = place(1, 1, WtCapital, 0);
    // The terrain's durability for a capital is 30, so 29 is damaged and 30 is whole.
    capital.durability = 29;
    EXPECT_TRUE(capital.isDamaged(game));
    capital.durability = 30;
    EXPECT_FALSE(capital.isDamaged(game));
}

TEST_F(Facilities, EnteringNeedsOwnerAllianceServiceAndRoom)
{
    // The owner's mask decides, and it works one way: 1 lets 0 in, while 0 does not let 1 in.
    game.country(1).allianceMask = 0b0001;  // 1 counts 0 as an ally
    struct Case {
        int type, owner, state, disabled, country, mobilityClass;
        bool full, accepts;
    };
    // State 2 refuses entry although such a capital still counts as usable. The depot and the city
    // take class 3 but refuse 0 and 4 respectively, a facility without an owner takes nobody, and
    // plain terrain is no facility to enter.
    const Case cases[] = {
        {WtCapital, 0, 0, 0, 0, 0, false, true},    {WtCapital, 0, 2, 0, 0, 0, false, false},
        {WtCapital, -1, 0, 0, 0, 0, false, false},  {WtCapital, 1, 0, 0, 0, 0, false, true},
        {WtCapital, 0, 0, 0, 1, 0, false, false},   {WtCapital, 0, 0, 0, 0, 0, true, false},
        {WtDepot, 0, 0, 0, 0, 3, false, true},      {WtDepot, 0, 0, 0, 0, 0, false, false},
        {WtDepot, 0, 0, 0, 0, 3, true, false},      {WtCity, 2, 0, 0, 2, 3, false, true},
        {WtCity, 2, 0, 0, 2, 4, false, false},      {WtSwitchable, 0, 0, 1, 0, 0, false, false},
        {WtSwitchable, 0, 0, 0, 0, 0, false, true}, {WtPlain, 0, 0, 0, 0, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " owner " << c.owner << " state " << c.state
                                        << " country " << c.country << " class " << c.mobilityClass);
        FacilityRecord f{};
        f.terrainType = static_cast<uint8_t>(c.type);
        // An owner of -1 becomes 0, which is stored for nobody.
        f.owner = static_cast<uint8_t>(c.owner + 1);
        f.state = static_cast<uint8_t>(c.state);
        f.disabled = static_cast<uint8_t>(c.disabled);
        // Adds until it is refused, which fills the record whatever number of slots its terrain
        // has.
        if (c.full)
            while (f.addOccupant(game, 0, 1)) {}
        EXPECT_EQ(f.acceptsUnit(game, c.country, c.mobilityClass), c.accepts);
    }
}

TEST_F(Facilities, RefuelRearmRepairInNormalPlay)
{
    // The alliance is set on both sides here, so the rows do not depend on whose mask is read.
    game.country(1).allianceMask = 0b0001;
    game.country(0).allianceMask = 0b0010;
    struct Case {
        int owner, country, mobilityClass, links;
        bool rule42, refuel, rearm;
    };
    // Supply needs a link value of exactly 1; both 0 and 2 refuse even the owner. An ally may
    // refuel at once but rearm only under the rule, and the rule does nothing for a country that
    // is not allied or for a facility without an owner.
    const Case cases[] = {
        {0, 0, 0, 1, false, true, true},    {0, 0, 0, 0, false, false, false}, {0, 0, 3, 1, false, false, false},
        {1, 0, 1, 1, false, true, false},   {1, 0, 1, 1, true, true, true},    {2, 0, 0, 1, true, false, false},
        {-1, 0, 0, 1, true, false, false},  {0, 0, 0, 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << c.owner << " country " << c.country << " class "
                                        << c.mobilityClass << " links " << c.links << " rule42 " << c.rule42);
        FacilityRecord f{};
        f.terrainType = WtAirport;
        f.owner = static_cast<uint8_t>(c.owner + 1);
        f.supplyLinks = static_cast<uint16_t>(c.links);
        // Set for each row, so that a rule switched on by one row does not reach the next.
        game.setRule(RuleAlliedRearm, c.rule42);
        EXPECT_EQ(f.canRefuel(game, c.country, c.mobilityClass), c.refuel);
        EXPECT_EQ(f.canRearm(game, c.country, c.mobilityClass), c.rearm);
    }

    FacilityRecord capital{};
    capital.terrainType = WtCapital;
    capital.owner = 2;  // country 1
    capital.supplyLinks = 1;
    EXPECT_TRUE(capital.canRepair(game, 1, 3));
    EXPECT_FALSE(capital.canRepair(game, 0, 3));
    game.setRule(RuleAlliedRepair, 1);
    EXPECT_TRUE(capital.canRepair(game, 0, 3));
    // The rule opens repair to allies and not to others.
    EXPECT_FALSE(capital.canRepair(game, 2, 3));
    // State 1 puts the capital out of use, so even its owner is refused.
    capital.state = 1;
    EXPECT_FALSE(capital.canRepair(game, 1, 3));
}

TEST_F(Facilities, ReplenishByClassLayerRestrictionAndRule)
{
    game.country(0).allianceMask = 0b0010;
    UnitTypeRecord ship{};
    ship.layerByte = 4;
    UnitTypeRecord tank{};
    tank.layerByte = 3;
    FacilityRecord port{};
    port.terrainType = WtPort;
    port.owner = 2;  // country 1
    port.supplyLinks = 1;
    EXPECT_TRUE(port.canReplenish(game, 1, ship));
    EXPECT_FALSE(port.canReplenish(game, 1, tank));  // the port replenishes ships only
    EXPECT_FALSE(port.canReplenish(game, 0, ship));
    game.setRule(RuleAlliedReplenish, 1);
    EXPECT_TRUE(port.canReplenish(game, 0, ship));
    // The restriction is a mask of layers and 0 means no limit. Bit 3 shuts out the ship on layer
    // 4, and bit 4 admits it.
    port.layerRestriction = 0b01000;
    EXPECT_FALSE(port.canReplenish(game, 1, ship));
    port.layerRestriction = 0b10000;
    EXPECT_TRUE(port.canReplenish(game, 1, ship));
    // The layer still fits, so the refusal comes from the link value alone.
    port.supplyLinks = 2;
    EXPECT_FALSE(port.canReplenish(game, 1, ship));
}

TEST_F(StrategicFacilities, StockDecidesAndAlliesNeverRefuel)
{
    ASSERT_EQ(game.playMode(), PlayStrategic);
    game.country(1).allianceMask = 0b0001;
    game.country(0).allianceMask = 0b0010;
    game.setRule(RuleAlliedRearm, 1);
    FacilityRecord f{};
    f.terrainType = WtAirport;
    f.owner = 1;  // country 0
    // With no link, normal play would refuse; here the stock of 5 is enough.
    f.supplyLinks = 0;
    f.stock = 5;
    EXPECT_TRUE(f.canRefuel(game, 0, 0));
    EXPECT_TRUE(f.canRearm(game, 0, 0));
    EXPECT_FALSE(f.canRefuel(game, 1, 0));  // an ally, even with stock
    // The rule lets an ally rearm from the stock, but no such way exists for fuel.
    EXPECT_TRUE(f.canRearm(game, 1, 0));
    f.stock = 0;
    EXPECT_FALSE(f.canRefuel(game, 0, 0));
    EXPECT_FALSE(f.canRearm(game, 0, 0));
}

TEST(FacilityRecord, MissileTypeReferences)
{
    struct Case {
        int stored, ref;
    };
    // The low range is not a fixed shift: 738 gains 4016, 739 gains 4018 and 742 gains 4019. The
    // rows on both sides of it, 737 and 747, give 0, and from 4000 on the stored value is the
    // reference itself.
    const Case cases[] = {{0, 0},       {100, 0},      {737, 0},      {738, 4754},   {739, 4757},
                          {742, 4761},  {746, 4765},   {747, 0},      {3999, 0},     {4000, 4000},
                          {4770, 4770}, {65535, 65535}};
    for (const Case& c : cases) {
        FacilityRecord f{};
        f.missileType = static_cast<uint16_t>(c.stored);
        EXPECT_EQ(f.missileTypeRef(), c.ref) << c.stored;
    }
}

TEST_F(Facilities, CapitalHexComesFirstInRowOrder)
{
    place(6, 1, WtCapital, 1);
    // Row 3 is met before row 4, although the other capital has the smaller column. The city at
    // the origin comes earlier still but is no capital.
    place(5, 3, WtCapital, 2);
    place(1, 4, WtCapital, 2);
    place(0, 0, WtCity, 2);
    EXPECT_EQ(game.findCapitalPosition(2), (HexPoint{5, 3}));
    EXPECT_EQ(game.findCapitalPosition(1), (HexPoint{6, 1}));
}

TEST_F(Facilities, HeadquartersStandInForAMissingCapital)
{
    const int hq = map.unitTypeWith(UnitCodeHeadquarters);
    ASSERT_GE(hq, 0);
    place(0, 0, WtCity, 2);
    // A headquarters still in production is passed over, so the second one is found. Both it and
    // the city would be wrong answers.
    map.addTroop(2, 1, hq, 7, 5).flags = TroopInProduction;
    map.addTroop(2, 3, hq, 4, 4);
    EXPECT_EQ(game.findCapitalPosition(2), (HexPoint{4, 4}));
}

TEST_F(Facilities, BestFacilityByIncomeAndOccupants)
{
    place(1, 1, WtDepot, 3);
    const int cityIndex = map.addFacility(2, 1, WtCity, 3);
    place(3, 1, WtAirport, 3);
    // A capital of another country must not end the search for country 3.
    place(4, 1, WtCapital, 4);
    FacilityRecord& city = game.facility(cityIndex);
    city.addOccupant(game, 3, 0);
    city.addOccupant(game, 3, 1);  // 200 + 2 beats the other two at 200
    EXPECT_EQ(game.findCapitalPosition(3), (HexPoint{2, 1}));
}

TEST_F(Facilities, EqualRatesPreferTheCachedCapitalElseTheRandomPool)
{
    place(1, 1, WtDepot, 3);
    place(5, 2, WtDepot, 3);
    place(3, 3, WtDepot, 4);
    // Both depots rate the same, and the remembered position is one of them, so it wins without a
    // draw.
    game.country(3).capitalColumn = 5;
    game.country(3).capitalRow = 2;
    EXPECT_EQ(game.findCapitalPosition(3), (HexPoint{5, 2}));
    game.country(3).capitalColumn = 3;
    game.country(3).capitalRow = 3;  // a facility of another country
    game.randomPool().refill();
    for (int cursor : {0, 1, 2, 3}) {
        // Draws once to learn the coming number, then puts the cursor back so that the search
        // meets the same number.
        game.randomPool().setCursor(cursor, 0);
        const uint32_t drawn = game.randomPool().draw(0, 1);
        game.randomPool().setCursor(cursor, 0);
        const HexPoint p = game.findCapitalPosition(3);
        // The sort puts the later of two equal rates first.
        EXPECT_EQ(p, drawn == 0 ? (HexPoint{5, 2}) : (HexPoint{1, 1})) << cursor;
        // The search must take exactly one number from the pool, since any further draw would
        // shift the ones that follow.
        EXPECT_EQ(game.randomPool().position(), cursor + 1);
    }
}

TEST_F(Facilities, NothingToFindGivesTheMapCentre)
{
    place(1, 1, WtDepot, 4);
    // Half of 8 by 6 is (4, 3). The facility of country 4 does not count for country 3.
    EXPECT_EQ(game.findCapitalPosition(3), (HexPoint{4, 3}));
    game.setMapSize(7, 5);
    // Halves are cut down: 7 by 5 gives (3, 2).
    EXPECT_EQ(game.findCapitalPosition(3), (HexPoint{3, 2}));
    EXPECT_EQ(game.findCapitalPosition(8), (HexPoint{3, 2}));
    // The search itself returns a position; the refresh is what stores it with the country.
    game.refreshCapitalPosition(3);
    EXPECT_EQ(game.country(3).capitalColumn, 3);
    EXPECT_EQ(game.country(3).capitalRow, 2);
    place(6, 4, WtCapital, 3);
    // A remembered position does not hold once a real capital exists; the stored (3, 2) gives way
    // to it.
    game.refreshCapitalPosition(3);
    EXPECT_EQ(game.country(3).capitalColumn, 6);
    EXPECT_EQ(game.country(3).capitalRow, 4);
}

TEST_F(Facilities, AnObjectiveHexPictureOutweighsIncomeAndOccupants)
{
    const int cityIndex = map.addFacility(2, 1, WtCity, 3);
    game.facility(cityIndex).addOccupant(game, 3, 0);
    place(5, 4, WtDepot, 3);
    // The one occupant puts the city ahead until the depot's hex is marked.
    EXPECT_EQ(game.findCapitalPosition(3), (HexPoint{2, 1}));
    ScenarioHexPicture& mark = game.hexPictures().record(0);
    mark.col = 5;
    mark.row = 4;
    mark.objective = 1;
    // The hex stores the picture's record number plus one, so 1 refers to record 0.
    game.hexOccupancy(5, 4).hexPicture = 1;
    EXPECT_TRUE(game.isObjectiveHex(5, 4));
    EXPECT_FALSE(game.isObjectiveHex(2, 1));
    EXPECT_EQ(game.findCapitalPosition(3), (HexPoint{5, 4}));
    mark.objective = 0;  // a picture without the mark adds nothing
    EXPECT_EQ(game.findCapitalPosition(3), (HexPoint{2, 1}));
}
