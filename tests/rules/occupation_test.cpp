// Occupation and capture, capital conversion, the capital defeat, surrender,
// broken alliances and the removal of troops.
#include "game/rules/occupation.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "tests/rules/battleworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// Fixture around a BattleWorld with two countries in play. Country and troop list numbers count
// from 0, while a facility's owner field holds the country number plus one, so owner 2 is country
// 1 and owner 0 means nobody.
class Occupation : public testing::Test {
protected:
    // Only countries 0 and 1 take part.
    void SetUp() override
    {
        // With the rest absent, the defeat of one of the two leaves a single country standing,
        // which ends the game.
        for (int n = 2; n < kCountryCount; ++n) game().country(n).control = ControlAbsent;
        // The tests read the last snapshot through warStats().back(). Starting from a blank one
        // makes its values plain gains and losses, such as 1 for the captor and -1 for the loser.
        WarStatsSnapshot snapshot{};
        game().appendWarStats(snapshot);
    }
    VNQCGame& game() { return w.game(); }
    // A troop of country standing in the facility's hex (in its slot).
    int standOn(int list, int type, int facility)
    {
        const FacilityRecord& f = game().facility(facility);
        return w.place(list, type, f.col, f.row);
    }
    // Puts a troop inside the facility rather than on its hex. Both sides of the link are set: the
    // facility's slot names the troop, and the troop carries TroopInFacility.
    int station(int list, int type, int facility)
    {
        FacilityRecord& f = game().facility(facility);
        const int i = w.place(list, type, f.col, f.row);
        // place() also enters the troop in the hex. Clearing that entry frees the hex for the next
        // troop, so station() can be called repeatedly for one facility and an attacker can still
        // be placed on top.
        game().setUnitAt(f.col, f.row, 3, 0, 0);
        EXPECT_TRUE(f.addOccupant(game(), list, i));
        game().troop(list, i).flags |= TroopInFacility;
        return i;
    }
    BattleWorld w;
};

// Each call takes the number of live members off the capture durability, and the facility changes
// hands only once that is used up.
TEST_F(Occupation, WearsTheDurabilityDownOverTurnsWithRuleFive)
{
    game().setRule(RuleOccupationDurability, 1);
    const int city = w.world().addFacility(4, 3, WtCity, 1);
    game().facility(city).captureDurability = 7;
    const int tank = standOn(0, BattleWorld::kTank, city);  // 3 live members
    // Three members wear 7 down to 4 and then to 1, with the owner unchanged both times.
    const int expected[] = {4, 1};
    for (int left : expected) {
        const OccupationResult r = occupyFacility(game(), 0, tank);
        EXPECT_TRUE(r.happened);
        EXPECT_FALSE(r.captured);
        EXPECT_EQ(game().facility(city).captureDurability, left);
        EXPECT_EQ(game().facility(city).owner, 2);
    }
    // The third call takes 3 from the remaining 1, which uses it up, so this is the call that
    // captures.
    const OccupationResult r = occupyFacility(game(), 0, tank);
    EXPECT_TRUE(r.captured);
    EXPECT_EQ(game().facility(city).owner, 1);
    // Reset to the type's occupation durability.
    EXPECT_EQ(game().facility(city).captureDurability, game().terrainRecord(WtCity).occupationDurability);
}

// Follows one capture through the records it touches: owner, war statistics, stock counters,
// history and the supply flag. The durability rule is not switched on here, and a single call is
// enough to capture.
TEST_F(Occupation, CaptureMovesOwnerStatisticsAndHistory)
{
    const int city = w.world().addFacility(4, 3, WtCity, 1);
    const int neutral = w.world().addFacility(6, 3, WtCity, -1);
    game().facility(city).stock = 40;
    const int tank = standOn(0, BattleWorld::kTank, city);
    // The count before the capture is also the index of the entry that the capture will add.
    const uint32_t history = game().historyCount();

    EXPECT_TRUE(occupyFacility(game(), 0, tank).captured);

    const WarStatsSnapshot& stats = game().warStats().back();
    EXPECT_EQ(game().facility(city).owner, 1);
    EXPECT_EQ(stats.country[0].facilities, 1);
    EXPECT_EQ(stats.country[0].facilityIncome, 20);  // the city's income goes with it
    EXPECT_EQ(stats.country[1].facilities, -1);
    EXPECT_EQ(stats.country[1].facilityIncome, -20);
    EXPECT_EQ(game().country(0).stockGained, 40);
    // The 40 in stock is booked on both sides, as gained by the captor and in secondStock of the
    // former owner.
    EXPECT_EQ(game().country(1).secondStock, 40);
    ASSERT_EQ(game().historyCount(), history + 1);
    EXPECT_EQ(game().historyEntry(history)->kind, HistOccupation);
    EXPECT_TRUE(game().isSupplyDirty());

    // A facility without owner counts as a neutral one taken.
    game().troop(0, tank).col = 6;
    // Changing the troop's column is enough to aim at the second city, since the facility is found
    // from the position in the troop record.
    EXPECT_TRUE(occupyFacility(game(), 0, tank).captured);
    EXPECT_EQ(game().facility(neutral).owner, 1);
    // Two cities have been captured by now, but the one taken from country 1 is not in this
    // counter.
    EXPECT_EQ(game().country(0).facilitiesTaken, 1u);
}

// Each stationed troop draws one number from the pool that decides between capture and
// destruction. A key troop draws too but is destroyed whatever it gets, so the pool ends at
// position 3.
TEST_F(Occupation, EveryStationedTroopTakesANumberInSlotOrder)
{
    const int city = w.world().addFacility(4, 3, WtCity, 1);
    const int first = station(1, BattleWorld::kInfantry, city);
    const int second = station(1, BattleWorld::kInfantry, city);
    const int third = station(1, BattleWorld::kInfantry, city);
    game().troop(1, third).victoryMarks = VictoryMarkKeyTroop;  // never captured
    const int tank = w.place(0, BattleWorld::kTank, 4, 3);
    // 10: captured; 70: destroyed; 5: would be captured but is a key troop.
    w.scriptPool({10, 70, 5});

    const OccupationResult r = occupyFacility(game(), 0, tank);

    EXPECT_TRUE(r.captured);
    EXPECT_EQ(r.capturedTroops, 1);
    EXPECT_EQ(r.destroyedTroops, 2);
    EXPECT_EQ(game().randomPool().position(), 3);
    const FacilityRecord& f = game().facility(city);
    // The slot stores the list number plus one, with 0 for an empty slot. The captured troop keeps
    // slot 0, and the two destroyed ones leave theirs empty.
    EXPECT_EQ(f.slots[0].listPlusOne, 1);  // now a troop of country 0
    const TroopRecord& copy = game().troop(0, f.slots[0].troop);
    EXPECT_EQ(copy.unitTypeId, BattleWorld::kInfantry);
    EXPECT_EQ(f.slots[1].listPlusOne, 0);
    EXPECT_EQ(f.slots[2].listPlusOne, 0);
    // Even the captured troop is gone from its old list, because capture makes a new record in the
    // captor's list. An index into the old list must not be used after a capture.
    for (int i : {first, second, third}) EXPECT_FALSE(VNQCGame::isTroopInUse(game().troop(1, i))) << i;
    EXPECT_TRUE(game().victoryCheckFlags() & VictoryCheckKeyLost);
}

// Capturing from an ally or from a country at peace goes through, and the treaty ends as a
// consequence.
TEST_F(Occupation, AlliedOwnerBreaksTheAlliancesAndPeaceBreaksThePact)
{
    w.ally(0, 1);
    const int city = w.world().addFacility(4, 3, WtCity, 1);
    const int tank = standOn(0, BattleWorld::kTank, city);
    occupyFacility(game(), 0, tank);
    // Bit n of the mask stands for country n. A country keeps its own bit, so 0x01 means country 0
    // is allied with nobody else.
    EXPECT_EQ(game().country(0).allianceMask, 0x01);
    EXPECT_EQ(game().country(1).allianceMask & 0x01, 0);

    w.makePeace(0, 1);
    const int other = w.world().addFacility(6, 3, WtCity, 1);
    game().troop(0, tank).col = 6;
    occupyFacility(game(), 0, tank);
    EXPECT_EQ(game().facility(other).owner, 1);
    EXPECT_EQ(game().country(0).peaceMask, 0);
}

// Capture and defeat are two steps. The capture converts the building and raises
// VictoryCheckCapital, and decideCapitalLosses then settles who has lost.
TEST_F(Occupation, FallenCapitalBecomesABigCityAndItsCountryLoses)
{
    const int capital = w.world().addFacility(4, 3, WtCapital, 1);
    game().facility(capital).durability = 30;
    game().facility(capital).stock = 500;
    // Bit 1 puts country 1 under the capital condition, without which losing the capital would not
    // be tested as a defeat here.
    game().progress().hasCapitalMask = 0x02;
    const int tank = standOn(0, BattleWorld::kTank, capital);
    // Stands far from the capital, so its removal below comes from the defeat of its country and
    // not from the fighting.
    const int defender = w.place(1, BattleWorld::kTank, 8, 2);

    EXPECT_TRUE(occupyFacility(game(), 0, tank).captured);

    const FacilityRecord& f = game().facility(capital);
    const TerrainRecord& city = game().terrainRecord(BattleWorld::kBigCity);
    EXPECT_EQ(f.terrainType, BattleWorld::kBigCity);
    // The terrain type is held in the facility and in the hex cell, and the conversion has to
    // change both along with the graphic.
    EXPECT_EQ(game().hexCell(4, 3).terrainType, BattleWorld::kBigCity);
    EXPECT_EQ(game().hexCell(4, 3).graphic, city.graphic);
    // Durability and stock may not exceed what the new, smaller type allows.
    EXPECT_LE(f.durability, city.destructionDurability);
    EXPECT_LE(f.stock, city.suppliesCapacity);
    EXPECT_TRUE(game().victoryCheckFlags() & VictoryCheckCapital);

    EXPECT_TRUE(decideCapitalLosses(game()));
    EXPECT_EQ(game().country(1).victoryState, 111);
    EXPECT_EQ(game().country(1).inPlay, 2);
    EXPECT_FALSE(VNQCGame::isTroopInUse(game().troop(1, defender)));
    EXPECT_EQ(game().country(0).victoryState, 1);  // the last one standing
    EXPECT_EQ(game().progress().gameOver, 1);
}

// Surrender needs no captor: the capital is converted as after a capture but is left without an
// owner, the troop inside is removed, and the country is defeated within the same call.
TEST_F(Occupation, SurrenderTakesTheCapitalOfACountryUnderTheCapitalCondition)
{
    const int capital = w.world().addFacility(4, 3, WtCapital, 1);
    game().facility(capital).durability = 30;
    const int inside = station(1, BattleWorld::kInfantry, capital);
    game().progress().hasCapitalMask = 0x02;

    surrenderCountryNow(game(), 1, nullptr);

    EXPECT_EQ(game().surrenderedCountry(), 1);
    EXPECT_FALSE(game().facility(capital).hasOwner());
    EXPECT_EQ(game().facility(capital).terrainType, BattleWorld::kBigCity);
    EXPECT_FALSE(VNQCGame::isTroopInUse(game().troop(1, inside)));
    EXPECT_EQ(game().country(1).victoryState, 111);
    EXPECT_EQ(game().progress().gameOver, 1);
    EXPECT_EQ(game().warStats().back().country[1].facilities, -1);
}

// Counterpart of the previous test. When the country's bit is not set yet, surrender only sets it,
// and the capital, the country and the game carry on.
TEST_F(Occupation, SurrenderMakesAnotherCountrySubjectToTheCapitalCondition)
{
    const int capital = w.world().addFacility(4, 3, WtCapital, 1);
    game().progress().hasCapitalMask = 0;

    surrenderCountryNow(game(), 1, nullptr);

    EXPECT_EQ(game().progress().hasCapitalMask, 0x02);
    EXPECT_EQ(game().facility(capital).owner, 2);  // it still holds its capital
    EXPECT_EQ(game().country(1).victoryState, 0);
    EXPECT_EQ(game().progress().gameOver, 0);
}

// Troops are lost in both directions, the ally's in our city and ours in the ally's, while a troop
// in its own country's city stays.
TEST_F(Occupation, BreakingAnAllianceDestroysTroopsStationedWithTheFormerAlly)
{
    // The loop runs for country 2 alone and brings it back after SetUp made it absent, as a third
    // party is needed for the alliance.
    for (int n = 2; n < 3; ++n) game().country(n).control = ControlComputer;
    w.ally(0, 2);
    const int own = w.world().addFacility(4, 3, WtCity, 0);
    const int theirs = w.world().addFacility(6, 3, WtCity, 2);
    const int guest = station(2, BattleWorld::kInfantry, own);
    const int visitor = station(0, BattleWorld::kInfantry, theirs);
    const int home = station(0, BattleWorld::kInfantry, own);

    breakAlliances(game(), 0);

    EXPECT_EQ(game().country(0).allianceMask, 0x01);
    EXPECT_EQ(game().country(2).allianceMask & 0x01, 0);
    EXPECT_FALSE(VNQCGame::isTroopInUse(game().troop(2, guest)));
    EXPECT_FALSE(VNQCGame::isTroopInUse(game().troop(0, visitor)));
    EXPECT_TRUE(VNQCGame::isTroopInUse(game().troop(0, home)));
}

// The tank's three members are added to membersLost, and lostInProduction must stay as it was. The
// troop also leaves the hex and gets an entry among the destroyed troops.
TEST_F(Occupation, DisbandingKeepsTheCountOfTroopsLostInProduction)
{
    const int tank = w.place(0, BattleWorld::kTank, 2, 2);
    game().country(0).lostInProduction = 3;
    game().country(0).membersLost = 0;

    removeDisbandedTroop(game(), 0, tank);

    EXPECT_EQ(game().country(0).lostInProduction, 3u);  // the no-troops defeat rule reads it
    EXPECT_FALSE(VNQCGame::isTroopInUse(game().troop(0, tank)));
    EXPECT_FALSE(game().hasUnitAt(2, 2, 3));
    EXPECT_EQ(game().country(0).membersLost, 3u);
    EXPECT_TRUE(game().victoryCheckFlags() & VictoryCheckTroopLost);
    EXPECT_TRUE(game().destroyedTroop(0, 0).isUsed());
}

// Carrier and cargo refer to each other, so the link is built by hand on both sides before the
// carrier is destroyed.
TEST_F(Occupation, DestroyingACarrierDestroysItsCargoFirst)
{
    const int carrier = w.place(0, BattleWorld::kTank, 2, 2);
    const int cargo = w.place(0, BattleWorld::kInfantry, 3, 2);
    game().troop(0, carrier).setCargo(0, cargo);
    game().troop(0, carrier).flags |= TroopCarriesCargo;
    game().troop(0, cargo).flags |= TroopCarried;
    // Index and list of the carrier are both stored plus one, so list 0 is written as 1.
    game().troop(0, cargo).carrierIndex = static_cast<uint16_t>(carrier + 1);
    game().troop(0, cargo).carrierList = 1;

    destroyTroop(game(), 0, carrier, true);

    EXPECT_FALSE(VNQCGame::isTroopInUse(game().troop(0, cargo)));
    // The two records end differently: the cargo's is freed, while the carrier's stays with no
    // members and an empty cargo slot.
    EXPECT_EQ(game().troop(0, carrier).destroying, 1);  // kept, marked as recorded
    EXPECT_EQ(game().troop(0, carrier).memberCount(), 0);
    EXPECT_EQ(game().troop(0, carrier).cargoSlots[0], 0);
    // Three tank members and four infantry members, so the cargo counts as lost too.
    EXPECT_EQ(game().country(0).membersLost, 3u + 4u);
}

// The fuel step reaches the removal code through a handler, so installTroopRemovalRules has to run
// before consumeAirborneFuel.
TEST_F(Occupation, CrashedAircraftIsDestroyedThroughTheInstalledHandler)
{
    installTroopRemovalRules(game());
    const int plane = w.place(0, BattleWorld::kAircraft, 5, 2);
    game().troop(0, plane).fuel = 0;
    game().country(0).membersLost = 0;
    const int members = game().troop(0, plane).memberCount();
    // With no members the loss compared below would be 0 and the check would prove nothing.
    ASSERT_GT(members, 0);

    game().consumeAirborneFuel(0);

    EXPECT_FALSE(VNQCGame::isTroopInUse(game().troop(0, plane)));
    EXPECT_FALSE(game().hasUnitAt(5, 2, 1));
    EXPECT_TRUE(game().destroyedTroop(0, 0).isUsed());
    // The loss is counted; the victory check that follows a crash has
    // already taken the troop-lost flag it raised.
    EXPECT_EQ(game().country(0).membersLost, static_cast<uint32_t>(members));
    EXPECT_FALSE(game().victoryCheckFlags() & VictoryCheckTroopLost);
}

}  // namespace

TEST_F(Occupation, TheDevelopersWreckOfABuildingDestroysItsStationedTroops)
{
    struct Case {
        const char* name;
        int terrain;
        bool ownerless;  // the ownerless-ruins rule
        int durability;
        bool ownerKept;
    };
    // A city drops to durability 0 and loses its owner only under the ownerless-ruins rule. A
    // capital stops at 1 and keeps its owner.
    const Case cases[] = {
        {"city", WtCity, false, 0, true},
        {"city, ownerless ruins", WtCity, true, 0, false},
        {"capital", WtCapital, false, 1, true},
    };
    // Belongs to the same country as the stationed tanks but stands elsewhere, so it must survive
    // each wreck.
    const int bystander = w.place(0, BattleWorld::kTank, 0, 3);
    // A plain hex holds no building and a hex off the map nothing: nothing changes.
    EXPECT_FALSE(destroyBuildingAt(game(), 2, 2));
    EXPECT_FALSE(destroyBuildingAt(game(), -1, 3));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        game().setRule(RuleRuinsOwnerless, c.ownerless ? 1 : 0);
        // Columns 2, 4 and 6 give each case a hex of its own, untouched by the wreck before it.
        const int col = 2 + 2 * static_cast<int>(k);
        const int building = w.world().addFacility(col, 1, c.terrain, 1);
        game().facility(building).durability = 5;
        const int tank = station(0, BattleWorld::kTank, building);
        const int owner = game().facility(building).owner;
        ASSERT_NE(owner, 0);

        ASSERT_TRUE(destroyBuildingAt(game(), col, 1));
        const FacilityRecord& f = game().facility(building);
        EXPECT_EQ(f.durability, c.durability);
        EXPECT_EQ(f.owner, c.ownerKept ? owner : 0);
        EXPECT_EQ(f.slots[0].listPlusOne, 0);
        EXPECT_FALSE(VNQCGame::isTroopInUse(game().troop(0, tank)));
        // The records of destroyed troops pile up over the cases, so case k finds its tank at
        // index k.
        EXPECT_TRUE(game().destroyedTroop(0, static_cast<int>(k)).isUsed());
        EXPECT_TRUE(VNQCGame::isTroopInUse(game().troop(0, bystander)));
    }
}

TEST_F(Occupation, TheDevelopersEditsSetTheStrengthAndTheFuelOfEveryTroopOnTheHex)
{
    // A slot per altitude layer: the tank and the aircraft share the hex.
    game().setRule(RuleStacking, 1);
    UnitTypeRecord* type = game().masterData().unitType(BattleWorld::kTank);
    ASSERT_NE(type, nullptr);
    // A capacity of 80 makes the fuel figures exact: 10 tenths give 80, 5 give 40 and 0 gives
    // none.
    type->packs[0].fuel = 80;
    const int tank = w.place(0, BattleWorld::kTank, 2, 2);
    const int plane = w.place(0, BattleWorld::kAircraft, 2, 2);
    const int other = w.place(1, BattleWorld::kTank, 3, 2);
    TroopRecord& t = game().troop(0, tank);
    const int size = t.formationSize(*type);
    ASSERT_EQ(size, 3);
    // Going from 1 to 3 shows that lost members are restored. After 0 the troop still stays on the
    // hex, and the fuel loop below goes on using it.
    for (const int members : {1, 3, 0}) {
        SCOPED_TRACE(members);
        game().setStrengthOfTroopsAt(2, 2, members);
        for (int k = 0; k < size; ++k) EXPECT_EQ(t.strengths[k], k < members ? type->durability : 0) << k;
        // The aircraft has two members at most, so asking for 3 gives it 2.
        EXPECT_EQ(game().troop(0, plane).memberCount(), std::min(members, 2));
    }
    for (const int tenths : {10, 5, 0}) {
        SCOPED_TRACE(tenths);
        game().setFuelOfTroopsAt(2, 2, tenths);
        EXPECT_EQ(t.fuel, tenths * 8);
    }
    // The troop beside the hex and a hex off the map are left alone.
    EXPECT_EQ(game().troop(1, other).memberCount(), 3);
    game().setStrengthOfTroopsAt(-1, 2, 1);
    EXPECT_EQ(game().troop(1, other).memberCount(), 3);
}
