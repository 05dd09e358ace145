// Countries and alliances of the game object: relations, per-side values,
// the troop lists and the passes over every troop.
#include "tests/data/worldmap.h"

#include "game/data/troopsort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

class GameWorld : public testing::Test {
protected:
    // The map must stay declared before game: members are initialised in declaration order, and
    // game is bound to what map returns.
    WorldMap map;
    VNQCGame& game = map.game();

    // A standard unit type with several members, durability and a fuelled pack.
    const UnitTypeRecord& squadType() const
    {
        // Takes the first type that meets all conditions. Three or more members keep strengths 0
        // to 2 inside the formation, durability above 1 makes a refill from 1 visible, and a
        // price, fuel and ammunition above zero keep the expected values from being trivially
        // zero.
        for (const UnitTypeRecord& t : game.masterData().standardUnitTypes())
            if (t.enabled && t.code != UnitCodeWarhead && t.formationSize >= 3 && t.durability > 1 && t.price > 0 &&
                t.packs[0].fuel > 0 && t.packs[0].ammunition[0] > 0 && !t.hasTransformTarget())
                return t;
        // A reference has no empty value to return, so a missing type ends the test with a reason.
        throw std::runtime_error("no squad type in the bundled data");
    }
};

}  // namespace

TEST_F(GameWorld, RelationsBetweenSides)
{
    game.country(0).allianceMask = 0b0110;  // allied with 1 and 2, not with itself
    game.country(1).allianceMask = 0b0001;
    game.country(3).peaceMask = 0b10000;    // at peace with 4
    game.country(5).peaceMask = 0xFF;       // the civil side is beyond any pact
    game.civilAllianceMask() = 0b0100;      // the civil side is allied with 2

    struct Case {
        int a, b;
        bool allied, peace, enemy;
    };
    // In each row exactly one of the three relations holds. A side is its own ally without any bit
    // set, and numbers above 8, here 9 and 11, behave as the civil side. The civil mask counts in
    // both directions: 2 and 8 are allied either way round, although country 2 has no bit of its
    // own for it. The peace bits of country 5 do not reach side 8, which stays an enemy.
    const Case cases[] = {
        {3, 3, true, false, false},  {0, 0, true, false, false},  {0, 1, true, false, false},
        {0, 2, true, false, false},  {2, 0, false, false, true},  // masks are read one way
        {3, 4, false, true, false},  {4, 3, false, false, true},  {8, 2, true, false, false},
        {2, 8, true, false, false},  {8, 3, false, false, true},  {3, 8, false, false, true},
        {5, 8, false, false, true},  {8, 8, true, false, false},  {9, 2, true, false, false},
        {2, 11, true, false, false}, {9, 3, false, false, true},
    };
    for (const Case& c : cases) {
        // Names the pair in a failure message, as the three checks below share one line of code
        // for all rows.
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        EXPECT_EQ(game.isAllied(c.a, c.b), c.allied);
        EXPECT_EQ(game.isAtPeace(c.a, c.b), c.peace);
        EXPECT_EQ(game.isEnemy(c.a, c.b), c.enemy);
    }
}

TEST_F(GameWorld, AllianceMaskCarriesTheCivilBit)
{
    game.country(0).allianceMask = 0b0110;
    game.country(2).allianceMask = 0b0001;
    game.civilAllianceMask() = 0b0100;
    struct Case {
        int side;
        uint16_t mask;
    };
    // Bit 8 (0x100) stands for the civil side. Country 2 gets it because the civil mask has bit 2,
    // while country 0 does not. The civil side's own mask is 0b0100 with its own bit added, 0x104,
    // and number 12 gives the same.
    const Case cases[] = {{0, 0b0110}, {2, 0x100 | 0b0001}, {8, 0x104}, {12, 0x104}, {5, 0}};
    for (const Case& c : cases) EXPECT_EQ(game.allianceMask(c.side), c.mask) << c.side;
}

TEST_F(GameWorld, TakingPartAndAlliancesOfAbsentCountries)
{
    game.country(2).control = ControlAbsent;
    game.country(3).inPlay = 2;  // removed from play
    game.country(4).control = ControlUser;
    struct Case {
        int n;
        bool takesPart;
    };
    // Either an absent controller or an inPlay of 2 is enough to keep a country out. Numbers that
    // are no country, such as 8 and -1, take no part.
    const Case cases[] = {{0, true}, {2, false}, {3, false}, {4, true}, {8, false}, {-1, false}};
    for (const Case& c : cases) EXPECT_EQ(game.isTakingPart(c.n), c.takesPart) << c.n;

    // Allied with countries 1 to 4. Trimming drops bit 2, whose country has no controller, and
    // leaves bit 3, so the check looks at control and not at inPlay. The absent country's own mask
    // is left as it is.
    game.country(0).allianceMask = 0b00011110;
    game.country(2).allianceMask = 0b00000001;
    game.trimAlliancesToPresentCountries();
    EXPECT_EQ(game.country(0).allianceMask, 0b00011010);  // a removed country keeps its controller
    EXPECT_EQ(game.country(2).allianceMask, 0b00000001);
}

TEST_F(GameWorld, TroopLimitNeverReachesPastTheList)
{
    game.country(1).troopLimit = 150;
    game.country(2).troopLimit = 5000;  // as a damaged or foreign file may hold it
    EXPECT_EQ(game.troopSlotCount(1), 150);
    EXPECT_EQ(game.troopSlotCount(2), VNQCGame::kTroopListSize);
    // The civil side and an invalid number have no country record to take a limit from and get
    // 200.
    EXPECT_EQ(game.troopSlotCount(8), 200);
    EXPECT_EQ(game.troopSlotCount(-1), 200);
    // The returned count is held to the list size as well, so a loop up to it stays inside the
    // list even with a limit of 5000.
    EXPECT_EQ(game.buildTroopList(2, TroopSortNumber, false), VNQCGame::kTroopListSize);

    // This writes the bound into the country records themselves. A limit already within it, such
    // as 150, is not changed.
    game.capTroopLimits();
    EXPECT_EQ(game.country(2).troopLimit, VNQCGame::kTroopListSize);
    EXPECT_EQ(game.country(1).troopLimit, 150);
}

TEST_F(GameWorld, RatioSlotsAreRoundedUp)
{
    struct Case {
        int limit, air, ground, sea, mobilityClass, slots;
    };
    // Classes 0 and 2 use the air ratio, 3 the ground ratio, 4 and 5 the sea ratio. 150 x 33 / 100
    // = 49.5 gives 50 and 150 x 17 / 100 = 25.5 gives 26, while an exact 200 x 33 / 100 = 66 stays
    // 66.
    const Case cases[] = {
        {150, 33, 50, 17, 0, 50}, {200, 33, 50, 17, 2, 66}, {150, 33, 50, 17, 3, 75},
        {150, 33, 50, 17, 4, 26}, {150, 33, 50, 17, 5, 26}, {0, 33, 50, 17, 0, 0},
    };
    for (const Case& c : cases) {
        // Zeroed, so nothing but the four fields set below can influence the result.
        CountryRecord r{};
        r.troopLimit = static_cast<uint16_t>(c.limit);
        r.ratioAir = static_cast<uint8_t>(c.air);
        r.ratioGround = static_cast<uint8_t>(c.ground);
        r.ratioSea = static_cast<uint8_t>(c.sea);
        EXPECT_EQ(r.ratioSlots(c.mobilityClass), c.slots) << c.limit << " class " << c.mobilityClass;
    }
}

TEST_F(GameWorld, ForceValueCountsLiveMembersOfTroopsOnTheMap)
{
    const UnitTypeRecord& type = squadType();
    TroopRecord& a = map.addTroop(1, 0, type.id, 1, 1);
    // Strength amounts do not matter to the value: 4 and 2 count as one member each, and 0 as
    // none.
    a.strengths[1] = 4;
    a.strengths[2] = 0;
    a.strengths[3] = 2;  // three live members
    map.addTroop(1, 5, type.id, 2, 2);  // one member
    map.addTroop(1, 6, type.id, 2, 2).carryOverHigh = 1;  // not on the map yet
    // A record whose used is 2 is left out, as is the one above that has yet to arrive.
    map.addTroop(1, 7, type.id, 2, 2).used = 2;
    // Three members of the first troop and one of the second make four times the price.
    EXPECT_EQ(game.forceValue(1), 4 * static_cast<int64_t>(type.price));
    EXPECT_EQ(game.forceValue(2), 0);
    EXPECT_EQ(game.forceValue(8), 0);
}

TEST_F(GameWorld, TransportGoalsOfMarkedTroops)
{
    const UnitTypeRecord& type = squadType();
    TroopRecord& a = map.addTroop(0, 3, type.id, 1, 1);
    a.victoryMarks = VictoryMarkTransport;
    a.goalCol = 5;
    a.goalRow = 4;
    TroopRecord& b = map.addTroop(8, 0, type.id, 1, 1);
    // The transport bit must be found among other marks, so a comparison of the whole field would
    // miss this troop.
    b.victoryMarks = VictoryMarkTransport | VictoryMarkKeyTroop;
    b.goalCol = 7;
    b.goalRow = 2;
    map.addTroop(2, 0, type.id, 1, 1).victoryMarks = VictoryMarkKeyTroop;  // a key troop, no goal
    // This record was not filled by addTroop. Its mark alone must not yield a goal.
    TroopRecord& unused = game.troopList(3)[0];
    unused.victoryMarks = VictoryMarkTransport;
    // Starts with a point in it to show that goals are appended in list order, 0 before 8, and
    // that the vector is not cleared.
    std::vector<HexPoint> goals{{9, 9}};
    game.collectTransportGoals(goals);
    EXPECT_EQ(goals, (std::vector<HexPoint>{{9, 9}, {5, 4}, {7, 2}}));
}

TEST_F(GameWorld, TroopListSortsTroopsAheadOfFreeRecordsAndReversesThem)
{
    const UnitTypeRecord& type = squadType();
    game.country(4).troopLimit = 100;
    // Serials 5, 2 and 9 in records 0, 1 and 2 must give the record order 1, 0, 2.
    map.addTroop(4, 0, type.id, 1, 1).serial = 5;
    map.addTroop(4, 1, type.id, 1, 1).serial = 2;
    map.addTroop(4, 2, type.id, 1, 1).serial = 9;

    ASSERT_EQ(game.buildTroopList(4, TroopSortNumber, false), 100);
    // The reference is taken once and read again after the later builds, so it relies on the list
    // being rebuilt in place.
    const auto& refs = game.troopListRefs(4);
    EXPECT_EQ(troopRefIndex(refs[0]), 1);
    EXPECT_EQ(troopRefIndex(refs[1]), 0);
    EXPECT_EQ(troopRefIndex(refs[2]), 2);
    // Free records follow the troops in record order, and their references still carry the list
    // number.
    for (int k = 3; k < 100; ++k) {
        EXPECT_EQ(troopRefIndex(refs[k]), k);
        EXPECT_EQ(troopRefList(refs[k]), 4);
    }

    // Reversing affects the troops alone: free record 3 stays behind them instead of coming to the
    // front.
    game.buildTroopList(4, TroopSortNumber, true);
    EXPECT_EQ(troopRefIndex(refs[0]), 2);
    EXPECT_EQ(troopRefIndex(refs[1]), 0);
    EXPECT_EQ(troopRefIndex(refs[2]), 1);
    EXPECT_EQ(troopRefIndex(refs[3]), 3);

    game.buildTroopList(4, 42, false);  // an unknown key keeps record order
    EXPECT_EQ(troopRefIndex(refs[0]), 0);
    // There is no troop list 9, and the count of zero says so.
    EXPECT_EQ(game.buildTroopList(9, TroopSortNumber, false), 0);
}

TEST_F(GameWorld, RefillGivesFullStrengthWithinTheFormation)
{
    const UnitTypeRecord& type = squadType();
    TroopRecord& t = map.addTroop(3, 0, type.id, 1, 1);
    t.strengths[0] = 1;
    // A dead member. The refill must not bring it back, so it is still 0 afterwards.
    t.strengths[1] = 0;
    t.strengths[2] = 1;
    // Index formationSize is the first one past the last member. The refill clears it instead of
    // raising it to full strength.
    t.strengths[type.formationSize] = 9;  // beyond the formation
    t.fuel = 0;
    t.ammunition[0] = 0;
    // Selects the pack whose fuel and ammunition are the expected full load.
    t.pack = 0;
    game.refillMapTroops();
    EXPECT_EQ(t.strengths[0], type.durability);
    EXPECT_EQ(t.strengths[1], 0);
    EXPECT_EQ(t.strengths[2], type.durability);
    EXPECT_EQ(t.strengths[type.formationSize], 0);
    // The two live members are now at full strength; the dead one is not counted.
    EXPECT_EQ(t.fullMemberCount, 2);
    EXPECT_EQ(t.fuel, type.packs[0].fuel);
    EXPECT_EQ(t.ammunition[0], type.packs[0].ammunition[0]);
}

TEST_F(GameWorld, ClampCutsTroopsBackToTheirUnitType)
{
    const UnitTypeRecord& type = squadType();
    TroopRecord& t = map.addTroop(3, 0, type.id, 1, 1);
    // The largest values the fields can take, to be cut down to the durability and the pack's
    // load.
    t.strengths[0] = 255;
    t.strengths[1] = 1;
    t.strengths[type.formationSize] = 5;
    t.pack = 0;
    t.ammunition[0] = 255;
    t.fuel = 65535;
    // A troop below its limits. Clamping only lowers values, so its fuel of 1 must not be raised.
    TroopRecord& low = map.addTroop(3, 1, type.id, 1, 1);
    low.pack = 0;
    low.fuel = 1;
    game.clampTroopsToUnitTypes();
    EXPECT_EQ(t.strengths[0], type.durability);
    EXPECT_EQ(t.strengths[1], 1);
    EXPECT_EQ(t.strengths[type.formationSize], 0);
    EXPECT_EQ(t.ammunition[0], type.packs[0].ammunition[0]);
    EXPECT_EQ(t.fuel, type.packs[0].fuel);
    EXPECT_EQ(low.fuel, 1);
}

namespace {

class ScenarioTwins : public testing::Test {
protected:
    // The declaration order matters here too: game is bound through map, and data through game.
    WorldMap map;
    VNQCGame& game = map.game();
    VNQCMasterData& data = game.masterData();
    // Follows the ids that addScenarioArmament hands out, which are taken to run upwards from
    // scenarioFirst. Another armament added outside scenarioCopy would put this count out of step.
    int nextArmament = ArmamentIds::scenarioFirst;

    const UnitTypeRecord* standardWith(bool transforms) const
    {
        // Finds the first type with a weapon in slot 0, which scenarioCopy needs for its change to
        // have an effect. With transforms set, the target must also exist in the data. Null means
        // no match, so callers check the result first.
        for (const UnitTypeRecord& t : data.standardUnitTypes()) {
            if (t.hasWeapon(0) && t.hasTransformTarget() == transforms &&
                (!transforms || data.unitType(t.transformTargetId())))
                return &t;
        }
        return nullptr;
    }

    // A scenario copy of a unit type whose armaments are scenario copies too;
    // change alters the armament copy of slot 0.
    UnitTypeRecord scenarioCopy(const UnitTypeRecord& source, int id,
                                const std::function<void(ArmamentRecord&)>& change = {})
    {
        UnitTypeRecord copy = source;
        copy.id = static_cast<uint16_t>(id);
        copy.sequence = static_cast<uint16_t>(id);
        for (int i = 0; i < weaponSlotCount; ++i) {
            if (!source.hasWeapon(i)) continue;
            // Taken by value, so that change alters the copy and leaves the standard armament as
            // it is.
            ArmamentRecord armament = *data.armament(source.weapons[i].armamentId);
            if (i == 0 && change) change(armament);
            EXPECT_TRUE(data.addScenarioArmament(armament));
            // Points the copied weapon at the new armament. The ids now differ from the source
            // while the contents agree, which is what a twin may look like.
            copy.weapons[i].armamentId = static_cast<uint16_t>(nextArmament++);
        }
        return copy;
    }
};

}  // namespace

TEST_F(ScenarioTwins, SameWeaponDespiteNumberingAndArmamentIds)
{
    const UnitTypeRecord* standard = standardWith(false);
    ASSERT_NE(standard, nullptr);
    UnitTypeRecord priced = scenarioCopy(*standard, 5001);
    // Type 5001 differs by price and 5002 by the power of one armament. Either is enough to make
    // it another weapon.
    priced.price += 1;
    ASSERT_TRUE(data.addUnitType(priced));
    ASSERT_TRUE(data.addUnitType(scenarioCopy(*standard, 5002, [](ArmamentRecord& a) { a.power += 1; })));
    UnitTypeRecord twin = scenarioCopy(*standard, 5003);
    // Bytes after a name's terminator do not make another weapon.
    const size_t nameLength = std::strlen(twin.weapons[0].name);
    // Writes one place behind the terminator: for a name of 4 characters the terminator is at 4
    // and the x goes to 5. A name that fills the field leaves no room, and then nothing is
    // changed.
    if (nameLength + 1 < sizeof twin.weapons[0].name) twin.weapons[0].name[nameLength + 1] = 'x';
    ASSERT_TRUE(data.addUnitType(twin));

    EXPECT_FALSE(game.isSameUnitType(standard->id, 5001));
    EXPECT_FALSE(game.isSameUnitType(standard->id, 5002));
    EXPECT_TRUE(game.isSameUnitType(standard->id, 5003));
    // A type that does not exist is the same as none.
    EXPECT_FALSE(game.isSameUnitType(standard->id, 9999));
    // The search must pass over the two near copies added earlier.
    EXPECT_EQ(game.findScenarioTwin(standard->id), 5003);
    EXPECT_EQ(game.findScenarioTwin(4999), 0);
}

TEST_F(ScenarioTwins, TransformTargetsMustBeTwinsToo)
{
    const UnitTypeRecord* standard = standardWith(true);
    ASSERT_NE(standard, nullptr);
    const UnitTypeRecord& target = *data.unitType(standard->transformTargetId());
    const UnitTypeRecord* stranger = standardWith(false);
    ASSERT_NE(stranger, nullptr);

    UnitTypeRecord wrongTarget = scenarioCopy(*standard, 5010);
    // The copy matches in everything but its target, so the 0 below, meaning no twin, can come
    // only from comparing targets.
    wrongTarget.transformTarget = stranger->id + 1;
    ASSERT_TRUE(data.addUnitType(wrongTarget));
    EXPECT_EQ(game.findScenarioTwin(standard->id), 0);

    UnitTypeRecord targetTwin = target;
    targetTwin.id = 5020;
    // scenarioCopy also renews the armaments, so it is used when the target carries a weapon in
    // slot 0. Otherwise a plain copy under the new id will do.
    ASSERT_TRUE(data.addUnitType(target.hasWeapon(0) ? scenarioCopy(target, 5020) : targetTwin));
    UnitTypeRecord twin = scenarioCopy(*standard, 5011);
    twin.transformTarget = 5020 + 1;
    ASSERT_TRUE(data.addUnitType(twin));
    // The targets have different ids, but 5020 is a twin of the standard target, and that makes
    // 5011 a twin too.
    EXPECT_EQ(game.findScenarioTwin(standard->id), 5011);
}

TEST_F(GameWorld, ObjectiveMarksOfHexPicturesThenOfMarkedTroops)
{
    ScenarioHexPicture& marked = game.hexPictures().record(2);
    marked.col = 6;
    marked.row = 3;
    marked.objective = 1;
    // A picture with a caption but no objective flag must not become a mark.
    ScenarioHexPicture& plain = game.hexPictures().record(4);
    plain.col = 1;
    plain.row = 1;
    std::strcpy(plain.caption, "村");
    const UnitTypeRecord& type = squadType();
    map.addTroop(1, 2, type.id, 4, 5).victoryMarks = VictoryMarkKeyTroopToo;
    map.addTroop(8, 0, type.id, 2, 2).victoryMarks = VictoryMarkTransport;
    map.addTroop(3, 0, type.id, 3, 3).victoryMarks = 0x08;  // outside VictoryMarksAny: no victory mark
    std::vector<HexPoint> marks;
    game.collectObjectiveMarks(marks);
    // Pictures come first, then troops by list number, 1 before 8.
    EXPECT_EQ(marks, (std::vector<HexPoint>{{6, 3}, {4, 5}, {2, 2}}));
}

TEST_F(GameWorld, VictorySettingsGoOutAndBackPerCountryAndTouchNothingElse)
{
    // Gives a field outside the settings a known value per country, to prove at the end that the
    // transfer leaves it alone.
    for (int c = 0; c < kCountryCount; ++c) game.country(c).incomeTotal = 1000 + c;
    VNQCGame::VictorySetting in[kCountryCount]{};
    for (int c = 0; c < kCountryCount; ++c) {
        // Gives each country and condition its own number, so swapped places would show: country
        // 5, condition 2 holds 5 x 4 + 2 + 1 = 23.
        for (int k = 0; k < 4; ++k) in[c].conditions[k] = static_cast<uint8_t>(c * 4 + k + 1);
        in[c].turnLimitOutcome = static_cast<uint8_t>(1 + c % 2);
    }
    game.setVictorySettings(in);
    EXPECT_EQ(game.country(5).victoryConditions[2], 5 * 4 + 3);
    EXPECT_EQ(game.country(5).turnLimitOutcome, 2);
    VNQCGame::VictorySetting out[kCountryCount]{};
    game.getVictorySettings(out);
    // A byte comparison works because both arrays were zeroed before they were filled.
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
    for (int c = 0; c < kCountryCount; ++c) EXPECT_EQ(game.country(c).incomeTotal, 1000 + c);
}

TEST_F(GameWorld, ACountrysProductionTypeAndARuleSlotAreCopiedOnlyWithinRange)
{
    std::vector<uint8_t> record(Scenario::kProductionTypeSize, 0x5A);
    // The countries' records lie one after another, so this one copy holds all of them, and record
    // n starts at n times the record size.
    std::vector<uint8_t> before(game.countryProductionType(0),
                                game.countryProductionType(0) + Scenario::kProductionTypeSize * kCountryCount);
    game.setCountryProductionType(8, record.data());
    game.setCountryProductionType(-1, record.data());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), game.countryProductionType(0)));
    game.setCountryProductionType(3, record.data());
    EXPECT_TRUE(std::equal(record.begin(), record.end(), game.countryProductionType(3)));
    // The first byte of the next country's record shows that the copy did not run over its end.
    EXPECT_EQ(game.countryProductionType(4)[0], before[Scenario::kProductionTypeSize * 4]);

    VNQCRuleSlots& slots = game.ruleSlots();
    ASSERT_GE(slots.count(), 2);
    slots.slot(1).name = "源";
    slots.slot(1).rules.rules[5] = 1;
    slots.slot(0).rules.rules[5] = 0;
    // The first argument is the slot written and the second the slot read: slot 0 takes over the
    // name and rules of slot 1.
    game.setRuleSlot(0, 1);
    EXPECT_EQ(slots.slot(0).name, "源");
    EXPECT_EQ(slots.slot(0).rules.rules[5], 1);
    const std::string kept = slots.slot(0).name;
    // An index equal to the count is one past the last slot. On either side of the copy it makes
    // the call do nothing.
    game.setRuleSlot(0, slots.count());
    game.setRuleSlot(slots.count(), 0);
    EXPECT_EQ(slots.slot(0).name, kept);
}
