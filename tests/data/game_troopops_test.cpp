// Operations on one troop: weapons and ranges, needs, supply requests,
// members of carriers and their cargo, boarding and experience.
#include "game/data/hexgrid.h"
#include "game/data/cargomarks.h"
#include "tests/data/troopfixture.h"
#include "tests/support/msgbox.h"
#include "game/data/rulenumbers.h"

#include <vector>

namespace {

// Adds four unit types to the base fixture's. The armed type has one weapon for each range rule,
// the truck holds supplies, the engineers mix tools with a gun, and the infantry gives a large
// cargo. Tests place troops of these types and then change single fields to create a shortage or a
// loss.
class TroopOps : public TroopFixture {
protected:
    static constexpr int kArmed = 10010;
    static constexpr int kTruck = 10011;
    static constexpr int kEngineers = 10012;
    static constexpr int kInfantry = 10013;  // ten members, boards carriers

    void SetUp() override
    {
        // The base class must run first, since everything below writes into the master data it
        // prepares. Armaments come next because the unit types store their numbers.
        TroopFixture::SetUp();
        gun = armament(WeaponNormal, 3, 50, ArmamentAfterMove, 10);
        cannon = armament(WeaponCannon, 6, 40, 0, 10);
        cruise = armament(WeaponCruiseMissile, 20, 60, 0, 10);
        mega = armament(WeaponNormal, 4, 30, ArmamentMega | ArmamentAfterMove, 10);
        supplies = armament(WeaponSupply, 1, 0, 0, 2);
        tools = armament(WeaponEngineering, 1, 0, 0, 3);
        const_cast<ArmamentRecord*>(data().armament(cruise))->missileUnit = kVtol;

        // Tests rely on these figures: four members, movement 8 and fuel 50. The weapon slots are
        // gun 0, cannon 1, cruise missile 2 and mega weapon 3, with ranges 3, 6, 20 and 4.
        UnitTypeRecord armed = basicType(kArmed, 3, 3, 0, 4, 10, 8, 50);
        armed.nightAbility = 50;
        armed.sight[3] = 4;
        armed.sight[1] = 6;
        const int slots[4] = {gun, cannon, cruise, mega};
        const uint8_t ammo[4] = {5, 5, 2, 3};
        for (int i = 0; i < 4; ++i) {
            armed.weapons[i].armamentId = static_cast<uint16_t>(slots[i]);
            armed.weapons[i].attacks = 2;
            armed.packs[0].ammunition[i] = ammo[i];
        }
        armed.packs[0].fastMove = 12;
        armed.supplier = SupplierVehicle;
        data().addUnitType(armed);

        // The copy keeps the armed type's layer, formation of four and accepted suppliers.
        // Clearing the packs drops the fuel capacity along with the ammunition, so a truck has no
        // fuel to run short of.
        UnitTypeRecord truck = armed;
        truck.id = kTruck;
        truck.code = 36;
        std::memset(truck.weapons, 0, sizeof truck.weapons);
        std::memset(truck.packs, 0, sizeof truck.packs);
        truck.weapons[0].armamentId = static_cast<uint16_t>(supplies);
        truck.packs[0].ammunition[0] = 20;
        data().addUnitType(truck);

        UnitTypeRecord engineers = truck;
        // Built from the truck, with slot 0 changed from supplies to tools, so engineers hold no
        // supply stock. Slot 1 gives them real ammunition, which lets tests tell a lack of tools
        // from a lack of rounds.
        engineers.id = kEngineers;
        engineers.code = 38;
        engineers.formationSize = 2;
        engineers.weapons[0].armamentId = static_cast<uint16_t>(tools);
        engineers.weapons[1].armamentId = static_cast<uint16_t>(gun);
        engineers.packs[0].ammunition[0] = 10;
        engineers.packs[0].ammunition[1] = 4;
        engineers.packs[0].fuel = 40;
        data().addUnitType(engineers);

        UnitTypeRecord infantry = basicType(kInfantry, 3, 0, 0, 10, 10);
        infantry.boardingMask = 0x02;
        data().addUnitType(infantry);

        // The helicopter accepts supply trucks.
        data().unitType(kHelicopter)->supplier = SupplierVehicle;
    }

    // Registers a user armament and returns its number. User numbers start at
    // ArmamentIds::userFirst, so after the first addition, with a list size of 1, the result is
    // userFirst itself. The hit rate is filled for hard armour alone, which is why other targets
    // give range 0.
    int armament(int type, int range, int hardRate, int flags, int price)
    {
        ArmamentRecord a{};
        std::snprintf(a.name, sizeof a.name, "arm%d", static_cast<int>(data().userArmaments().size()));
        a.weaponType = static_cast<uint8_t>(type);
        a.range = static_cast<uint8_t>(range);
        a.hitRate[TargetHardArmour] = static_cast<uint8_t>(hardRate);
        a.bombing = 3;
        a.flags = static_cast<uint8_t>(flags);
        a.supplyPrice = static_cast<uint16_t>(price);
        EXPECT_TRUE(data().addUserArmament(a));
        return ArmamentIds::userFirst - 1 + static_cast<int>(data().userArmaments().size());
    }

    // The first terrain type of the bundled table in the category.
    int terrainOfCategory(int category)
    {
        // Entries without a name are skipped as unused rows. If the category is absent the failure
        // is recorded and 0 returned, so the test goes on but cannot pass.
        const auto& terrain = data().terrain();
        for (size_t i = 0; i < terrain.size(); ++i)
            if (terrain[i].category == category && terrain[i].name[0]) return static_cast<int>(i);
        ADD_FAILURE() << "no terrain of category " << category;
        return 0;
    }
    // A 9 x 9 map of ports, where the fixture's sea carriers may stop,
    // but for the hexes later turned to plain land.
    void portsEverywhere()
    {
        port = terrainOfCategory(TerrainPort);
        land = terrainOfCategory(TerrainBasic);
        game->setMapSize(9, 9);
        for (int row = 0; row < 9; ++row)
            for (int col = 0; col < 9; ++col) setTerrain(col, row, port);
    }
    void setTerrain(int col, int row, int type) { game->hexCell(col, row).terrainType = static_cast<uint8_t>(type); }

    int gun = 0, cannon = 0, cruise = 0, mega = 0, supplies = 0, tools = 0;
    int port = 0, land = 0;
};

}  // namespace

TEST_F(TroopOps, RangesSkipGuidedMissilesAndFollowTheFlags)
{
    const int i = place(0, kArmed);
    TroopRecord& t = game->troop(0, i);
    // Of ranges 3, 6, 20 and 4 the cruise missile is left out, so the cannon's 6 wins. Limited to
    // weapons that fire after moving, the gun's 3 and the mega weapon's 4 remain, giving 4.
    EXPECT_EQ(game->longestWeaponRange(t, TargetHardArmour, false, 0, 0), 6);  // not the cruise missile's 20
    EXPECT_EQ(game->longestStationaryWeaponRange(t, TargetHardArmour), 6);
    EXPECT_EQ(game->longestAfterMoveWeaponRange(t, TargetHardArmour), 4);
    EXPECT_EQ(game->longestMegaWeaponRange(t, TargetHardArmour, false), 4);
    // The last argument asks for weapons usable after moving. The cannon lacks that flag, so the
    // gun's 3 is the answer and not 6; at distance 5 the slot search below finds nothing for the
    // same reason.
    EXPECT_EQ(game->longestNonMegaWeaponRange(t, TargetHardArmour, true), 3);
    EXPECT_EQ(game->longestWeaponRange(t, TargetHigh, false, 0, 0), 0);
    // Slots are tried in order: slot 0 reaches 3 and falls short of 4, and slot 1 reaches 6 and is
    // returned. Slot 3 would also reach but comes later.
    EXPECT_EQ(game->weaponSlotInRange(t, TargetHardArmour, 4, false, 0, 0), 1);
    EXPECT_EQ(game->megaWeaponSlotInRange(t, TargetHardArmour, 0, true), 3);
    EXPECT_EQ(game->nonMegaWeaponSlotInRange(t, TargetHardArmour, 5, true), -1);
    EXPECT_EQ(game->longestWeaponRangeOfKind(t, WeaponCruiseMissile, false), 20);
    EXPECT_TRUE(game->canAttackLayer(t, TargetHardArmour));
    // Two attacks times bombing 3 times four members gives 24.
    EXPECT_EQ(game->attackStrength(t, 0), 2 * 3 * 4);
    EXPECT_EQ(game->attackStrength(t, -1), 10);

    std::vector<int> missiles;
    EXPECT_TRUE(game->collectMissileWeapons(t, true, missiles, false));
    EXPECT_EQ(missiles, std::vector<int>{2});
    // A missile still reloading is left out of the collection although its ammunition is there.
    // With one missile slot, the shortest reload is its own 3.
    t.reload[2] = 3;
    missiles.clear();
    EXPECT_FALSE(game->collectMissileWeapons(t, true, missiles, false));
    EXPECT_EQ(game->minMissileReload(t), 3);

    t.ammunition[1] = 0;  // an empty slot does not fire; the others fire after moving
    EXPECT_EQ(game->longestStationaryWeaponRange(t, TargetHardArmour), 0);
    EXPECT_EQ(game->longestWeaponRange(t, TargetHardArmour, false, 0, 0), 4);
}

TEST_F(TroopOps, ATiredTroopCannotFightWithTheFatigueRule)
{
    struct Case {
        int rule, fatigue;
        bool fights;
    };
    // The limit is inclusive: fatigue 50 stops the troop under rule 11 and 49 does not. With the
    // rule off, the same 50 has no effect.
    const Case cases[] = {{1, 50, false}, {1, 49, true}, {0, 50, true}};
    for (const Case& c : cases) {
        game->setRule(11, c.rule);
        TroopRecord& t = game->troop(0, place(0, kArmed));
        t.fatigue = static_cast<uint16_t>(c.fatigue);
        EXPECT_EQ(game->canFight(t), c.fights);
        // A tired troop answers with each query's empty value, 0 for a range or strength and -1
        // for a slot, so callers need no separate fatigue test before asking.
        EXPECT_EQ(game->longestWeaponRange(t, TargetHardArmour, false, 0, 0), c.fights ? 6 : 0);
        EXPECT_EQ(game->weaponSlotInRange(t, TargetHardArmour, 0, false, 0, 0), c.fights ? 0 : -1);
        EXPECT_EQ(game->attackStrength(t, 0), c.fights ? 24 : 0);
        EXPECT_EQ(game->ecmWeaponSlot(t), -1);
    }
}

TEST_F(TroopOps, NeedsMovesAndSight)
{
    TroopRecord& t = game->troop(0, place(0, kArmed));
    EXPECT_FALSE(game->needsFuel(t));
    EXPECT_FALSE(game->needsRearming(t));
    // One round short of five is enough to ask for rearming; there is no tolerance in the
    // ammunition tests.
    t.fuel = 10;
    t.ammunition[0] = 4;
    EXPECT_TRUE(game->needsFuel(t));
    EXPECT_TRUE(game->needsRearming(t));
    EXPECT_TRUE(game->needsAmmunition(t));
    // Fuel is down to 10 at this point. The normal allowance stays at the type's 8, but the fast
    // one is 5, well under the pack's 12.
    EXPECT_EQ(game->moveAllowance(t), 8);
    EXPECT_EQ(game->fastMoveAllowance(t), 5);
    EXPECT_EQ(game->sightRange(t, 3, false), 6);
    // Without rule 4 the type's best sight, 6 in entry 1, answers a question about entry 3. With
    // the rule that entry's own 4 counts, and night ability 50 halves it to 2. The same halving
    // takes the gun's hit rate from 50 to 25.
    game->setRule(4, 1);
    EXPECT_EQ(game->sightRange(t, 3, false), 4);
    EXPECT_EQ(game->sightRange(t, 3, true), 2);
    EXPECT_EQ(game->sightRange(t, 0, true), 1);  // at least 1
    EXPECT_EQ(game->hitRateAt(t, 0, TargetHardArmour, true), 25);
    // Jamming cuts the sight of 6 down to 1.
    t.jammed = 1;
    EXPECT_EQ(game->sightRange(t, 1, false), 1);

    TroopRecord& e = game->troop(0, place(0, kEngineers));
    EXPECT_FALSE(game->hasEmptySupplyOrEngineerWeapon(e));
    // Slot 1 still has its four rounds, so the empty tool slot is the one shortage here.
    e.ammunition[0] = 0;
    EXPECT_TRUE(game->hasEmptySupplyOrEngineerWeapon(e));
    EXPECT_FALSE(game->needsAmmunition(e));  // engineering tools are no ammunition
    e.strengths[0] = 5;
    EXPECT_TRUE(game->needsRepair(e));
    // Zero strength marks a member as gone. One of the formation's two is left, so one is missing,
    // whereas the headquarters placed with one member lacks none.
    e.strengths[1] = 0;
    EXPECT_EQ(game->missingMembers(e), 1);
    EXPECT_EQ(game->missingMembers(game->troop(0, place(0, kHeadquarters, 1, 1, 1))), 0);
}

TEST_F(TroopOps, SupplyStockIsUsedInSlotOrder)
{
    UnitTypeRecord& truck = *data().unitType(kTruck);
    // A second supply weapon goes into slot 2, leaving slot 1 empty, so the total 20 + 5 has to be
    // gathered across a gap.
    truck.weapons[2].armamentId = static_cast<uint16_t>(supplies);
    truck.packs[0].ammunition[2] = 5;
    TroopRecord& t = game->troop(0, place(0, kTruck));
    EXPECT_EQ(game->supplyStock(t), 25);
    // Slot 0 gives its 20 and slot 2 the other 2, leaving 3. Asking for 10 afterwards takes those
    // 3 and ends at zero, so a demand beyond the stock does not wrap the unsigned counter.
    game->useSupplyStock(t, 22);
    EXPECT_EQ(t.ammunition[0], 0);
    EXPECT_EQ(t.ammunition[2], 3);
    game->useSupplyStock(t, 10);
    EXPECT_EQ(game->supplyStock(t), 0);
}

TEST_F(TroopOps, ASupplyTruckServesAircraftOnlyOnTheirBases)
{
    // A helicopter pad at (2, 2); (1, 1) is terrain without one.
    int pad = -1, bare = -1;
    const auto& terrain = data().terrain();
    for (size_t i = 0; i < terrain.size(); ++i) {
        // The first match of each kind is kept. The bare terrain must lack both landing flags,
        // because either could be taken as a base for the helicopter.
        if ((terrain[i].flags & TerrainHelicopterLanding) && pad < 0) pad = static_cast<int>(i);
        if (!(terrain[i].flags & (TerrainHelicopterLanding | TerrainVtolLanding)) && bare < 0) bare = static_cast<int>(i);
    }
    ASSERT_GE(pad, 0);
    ASSERT_GE(bare, 0);
    game->setMapSize(8, 8);
    game->hexCell(2, 2).terrainType = static_cast<uint8_t>(pad);
    game->hexCell(1, 1).terrainType = static_cast<uint8_t>(bare);

    const int truck = place(0, kTruck);
    const int heli = place(0, kHelicopter);
    const int tank = place(0, kArmed);
    const TroopRecord& s = game->troop(0, truck);
    // The same truck and helicopter are refused on bare ground and accepted on the pad, so the hex
    // decides. A column of -1 leaves the base question out. The armed troop is a ground unit and
    // is served on the bare hex too.
    EXPECT_FALSE(game->canSupply(s, 0, heli, 1, 1));
    EXPECT_TRUE(game->canSupply(s, 0, heli, 2, 2));
    EXPECT_TRUE(game->canSupply(s, 0, heli, -1, 1));
    EXPECT_TRUE(game->canSupply(s, 0, tank, 1, 1));
    EXPECT_FALSE(game->canSupply(game->troop(0, tank), 0, heli, -1, 1));  // not a supplier
    // The reference s points at this same record, so emptying slot 0 changes what the next call
    // sees: a supply unit without stock serves no one.
    game->troop(0, truck).ammunition[0] = 0;
    EXPECT_FALSE(game->canSupply(s, 0, tank, 1, 1));
}

TEST_F(TroopOps, SupplyRequestCostsAgainstTheFunds)
{
    // Four members in a formation of four: fuel costs 1 a point, the gun 10 a round.
    game->setRule(8, 1);
    struct Case {
        const char* what;
        int funds, fuelMissing, gunMissing, cannonMissing;
        int fuelCost, ammoCost;
        bool fuelAffordable, ammoAffordable;
    };
    // Fuel and ammunition are each compared with the full funds and not with what the other
    // leaves. In the first row 6 rounds cost 60 beside 40 for fuel. In the second, 12 rounds cost
    // 120 against 100, which drops the ammunition but keeps the fuel.
    const Case cases[] = {
        {"both covered apart", 100, 40, 2, 4, 40, 60, true, true},
        {"ammunition beyond the funds", 100, 40, 2, 10, 40, 120, true, false},
        {"fuel beyond the funds", 30, 40, 1, 0, 40, 10, false, true},
        {"nothing missing", 0, 0, 0, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cannon's capacity is raised from 5 to 10 so that the second row can be 10 rounds
        // short without its count going below zero.
        data().unitType(kArmed)->packs[0].ammunition[1] = 10;
        const int i = place(1, kArmed);
        TroopRecord& t = game->troop(1, i);
        t.fuel = static_cast<uint16_t>(50 - c.fuelMissing);
        t.ammunition[0] = static_cast<uint8_t>(5 - c.gunMissing);
        t.ammunition[1] = static_cast<uint8_t>(10 - c.cannonMissing);
        game->country(1).funds = static_cast<uint32_t>(c.funds);
        VNQCSupplyRequest r;
        r.list = 1;
        r.index = i;
        game->fillSupplyRequest(r);
        EXPECT_EQ(r.fuel.needed, c.fuelMissing > 0);
        EXPECT_EQ(r.fuel.cost, c.fuelCost);
        EXPECT_EQ(r.normal.cost, c.ammoCost);
        EXPECT_EQ(r.fuel.affordable, c.fuelAffordable);
        // What can be afforded starts out chosen, and the two totals below add up chosen parts
        // alone. With nothing missing, a cost of 0 is still not affordable, so an empty request
        // offers no choice.
        EXPECT_EQ(r.fuel.chosen, c.fuelAffordable);
        EXPECT_EQ(r.normal.affordable, c.ammoAffordable);
        EXPECT_EQ(r.fuelCost(), c.fuelAffordable ? c.fuelCost : 0);
        EXPECT_EQ(r.ammunitionCost(), c.ammoAffordable ? c.ammoCost : 0);
    }
}

TEST_F(TroopOps, ApplyingPaysFuelFirstWithWhatTheFundsAllow)
{
    game->setRule(8, 1);
    const int i = place(1, kArmed);
    TroopRecord& t = game->troop(1, i);
    t.fuel = 10;         // 40 missing, 1 a point
    t.ammunition[0] = 0; // 5 missing, 10 a round
    // Funds of 70 cover the fuel (40) or the ammunition (50) but not both (90). Each is therefore
    // chosen, and apply has to settle the order: fuel leaves 30, enough for three rounds at 10.
    game->country(1).funds = 70;
    VNQCSupplyRequest r;
    r.list = 1;
    r.index = i;
    game->fillSupplyRequest(r);
    ASSERT_TRUE(r.fuel.chosen && r.normal.chosen);
    EXPECT_TRUE(r.apply(*game, nullptr));
    EXPECT_EQ(t.fuel, 50);
    EXPECT_EQ(t.ammunition[0], 3);  // 30 funds left buy 3 rounds
    EXPECT_EQ(game->country(1).funds, 0u);
    // Fuel and ammunition bought in one apply make a single history entry.
    EXPECT_EQ(game->historyCount(), 1u);
    EXPECT_EQ(game->historyEntry(0)->kind, HistSupply);

    // Without supply costs everything is filled, free.
    game->setRule(8, 0);
    t.fuel = 0;
    t.ammunition[0] = 0;
    // A new request is filled because the costs are worked out in fillSupplyRequest; the earlier
    // one was priced while the rule was on.
    VNQCSupplyRequest free;
    free.list = 1;
    free.index = i;
    game->fillSupplyRequest(free);
    EXPECT_EQ(free.fuel.cost, 0);
    EXPECT_TRUE(free.apply(*game, nullptr));
    EXPECT_EQ(t.fuel, 50);
    EXPECT_EQ(t.ammunition[0], 5);
}

namespace {
// The play mode is set in the constructor, which GoogleTest runs before SetUp, so it is in place
// when the fixture builds the game. The test checks this first.
class StrategicTroopOps : public TroopOps {
protected:
    StrategicTroopOps() { playMode = PlayStrategic; }
};
}  // namespace

TEST_F(StrategicTroopOps, EngineerToolsAreFreeAndDrawOnTheFacilityStock)
{
    ASSERT_EQ(game->playMode(), PlayStrategic);
    game->setRule(8, 1);
    const int i = place(2, kEngineers);
    TroopRecord& t = game->troop(2, i);
    t.ammunition[0] = 2;  // 8 tools missing
    t.ammunition[1] = 1;  // 3 rounds missing
    game->country(2).funds = 1000;
    VNQCSupplyRequest r;
    r.list = 2;
    r.index = i;
    game->fillSupplyRequest(r);
    EXPECT_EQ(r.engineer.needed, 1);
    EXPECT_EQ(r.engineer.cost, 0);
    // The cost is price times members times missing rounds over the formation size: 10 * 2 * 3 / 2
    // = 30. The tools cost nothing although their armament has a price of 3.
    EXPECT_EQ(r.normal.cost, 10 * 2 * 3 / 2);

    struct Case {
        int32_t stock;
        int tools, rounds;
        int32_t stockAfter;
        uint32_t funds;
    };
    // The tools come first in slot order; the rounds need one unit of stock left.
    const Case cases[] = {{6, 8, 1, 0, 1000}, {10, 10, 4, 1, 970}, {0, 2, 1, 0, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        // The shortage is put back to what the request was filled with, so the one request can be
        // applied again in each case.
        t.ammunition[0] = 2;
        t.ammunition[1] = 1;
        game->country(2).funds = 1000;
        // apply writes the remaining stock back through the pointer, so it gets a local copy and
        // the case table stays intact.
        int32_t stock = c.stock;
        EXPECT_EQ(r.apply(*game, &stock), c.stock > 0);
        EXPECT_EQ(t.ammunition[0], c.tools);
        EXPECT_EQ(t.ammunition[1], c.rounds);
        EXPECT_EQ(stock, c.stockAfter);
        EXPECT_EQ(game->country(2).funds, c.funds);
    }
}

TEST_F(TroopOps, MembersCutTheCargoInProportion)
{
    struct Case {
        int rule27;
        int cargoMembers;
        int expected;
    };
    // The carrier of one member drops from strength 10 to 5.
    const Case cases[] = {{0, 8, 4}, {1, 8, 5}, {1, 5, 5}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule 27 " << c.rule27 << " members " << c.cargoMembers);
        // Lists and country records are cleared so that the loss counters start from zero in each
        // case; they would otherwise add up over the rows.
        game->clearTroopLists();
        game->setRule(27, c.rule27);
        game->country(3) = CountryRecord{};
        game->country(5) = CountryRecord{};
        const int carrier = place(3, kCarrier);
        const int cargo = place(3, kInfantry, 1, 1, c.cargoMembers);
        board(3, carrier, cargo, 1);
        // The nine entries not listed are zero, so this describes one member at strength 50. The
        // last argument of setMembers is the country credited with the loss.
        const uint8_t half[10] = {50};
        game->setMembers(3, carrier, half, 5);
        EXPECT_EQ(game->troop(3, carrier).strengths[0], 50);
        EXPECT_EQ(game->troop(3, cargo).memberCount(), c.expected);
        // The carrier keeps its one member, weakened, so all members counted as lost come from the
        // cargo.
        EXPECT_EQ(game->country(3).membersLost, static_cast<uint32_t>(c.cargoMembers - c.expected));
        EXPECT_EQ(game->country(3).troopsLost, 0u);
    }
}

TEST_F(TroopOps, AllMembersGoneCountsTheTroopAndItsCargoLost)
{
    const int carrier = place(4, kCarrier);
    const int cargo = place(4, kInfantry);
    board(4, carrier, cargo, 0);
    game->troop(4, cargo).flags |= TroopInProduction;
    // Zeros between members are closed up: 7 and 3 move into the first two places. The tank goes
    // from four members to two.
    const uint8_t gaps[10] = {0, 7, 0, 3};
    const int tank = place(4, kTank);
    game->setMembers(4, tank, gaps, 8);
    EXPECT_EQ(game->troop(4, tank).strengths[0], 7);
    EXPECT_EQ(game->troop(4, tank).strengths[1], 3);
    EXPECT_EQ(game->troop(4, tank).memberCount(), 2);

    // A null member array means none are left. The cargo is wiped out with its carrier, so two
    // troops are lost and credited to country 1, and the cargo's production flag counts it as lost
    // in production too.
    game->setMembers(4, carrier, nullptr, 1);
    EXPECT_EQ(game->troop(4, cargo).memberCount(), 0);
    EXPECT_EQ(game->country(4).troopsLost, 2u);
    EXPECT_EQ(game->country(4).lostInProduction, 1u);
    EXPECT_EQ(game->country(1).enemiesDestroyed, 2u);
    // Two members of the tank, the carrier's one and the ten infantry make 13; the tank's earlier
    // loss counts although the tank survives.
    EXPECT_EQ(game->country(4).membersLost, 2u + 1u + 10u);
}

TEST_F(TroopOps, CargoCountsRoomAndDepartures)
{
    const int carrier = place(0, kCarrier);
    const int inner = place(0, kCarrier);
    const int a = place(0, kTank);
    board(0, carrier, inner, 0);
    board(0, inner, a, 2);
    const TroopRecord& c = game->troop(0, carrier);
    // The inner carrier and the tank inside it both count. The last argument of carriesTroop
    // limits the search to direct cargo, which hides the tank.
    EXPECT_EQ(game->cargoCount(c, 0), 2);
    EXPECT_TRUE(game->carriesTroop(c, 0, a, 0, false));
    EXPECT_FALSE(game->carriesTroop(c, 0, a, 0, true));
    EXPECT_TRUE(game->canCarry(c, 0, a));
    EXPECT_FALSE(game->canCarry(c, 0, place(0, kVtol)));
    EXPECT_TRUE(game->hasCargoRoomFor(c, 0, a, 0));

    // A record whose cargo leads back to itself ends the search.
    game->troop(0, a).setCargo(0, carrier);
    // The loop makes some troops count more than once, so the exact number is left open; what
    // matters is that the call returns. The link is removed again before the later steps.
    EXPECT_GT(game->cargoCount(c, 0), 2);
    EXPECT_FALSE(game->carriesTroop(c, 0, 999, 0, false));
    game->troop(0, a).clearCargo(0);

    // The goal is stored on the marked tank and has to be found from the outer carrier, two levels
    // up.
    game->troop(0, a).victoryMarks = VictoryMarkTransport;
    game->troop(0, a).goalCol = 7;
    game->troop(0, a).goalRow = 8;
    int col = 0, row = 0;
    EXPECT_TRUE(game->findTransportGoal(c, col, row, 0));
    EXPECT_EQ(col, 7);
    EXPECT_EQ(row, 8);

    TroopRecord& t = game->troop(0, a);
    EXPECT_FALSE(game->hasCarrierLostStrength(t));
    EXPECT_EQ(t.carrierStrength, 100);
    // The tank holds 100 as its carrier's strength. The inner carrier falling to 60 is below that,
    // which is what the test reports.
    game->troop(0, inner).strengths[0] = 60;
    EXPECT_TRUE(game->hasCarrierLostStrength(t));
    // Leaving clears the carried flag and the carrier index but keeps a memory of the carrier, so
    // the caller can still ask which one it was.
    VNQCGame::leaveCarrier(t);
    EXPECT_EQ(t.flags & TroopCarried, 0);
    EXPECT_EQ(VNQCGame::leftCarrierIndex(t), inner);
    EXPECT_EQ(t.carrierIndex, 0);
    t.flags |= TroopInFacility;
    // The facility number 4 is stored as index 3. This entry replaces the remembered carrier, and
    // leftCarrierIndex then answers -1 because the place last left is no carrier.
    VNQCGame::leaveFacility(t, 4);
    EXPECT_EQ(t.flags & TroopInFacility, 0);
    EXPECT_EQ(t.lastLeftKind, 2);
    EXPECT_EQ(t.lastLeftIndex, 3);
    EXPECT_EQ(VNQCGame::leftCarrierIndex(t), -1);

    // The order holds the same 9 as the objective. Releasing the objective also drops that order,
    // so no order is left pointing at a goal the troop no longer has.
    t.objective = 9;
    t.order.kind = 3;
    t.order.words[2] = 9;
    VNQCGame::releaseObjective(t);
    EXPECT_EQ(t.order.kind, 0);
    EXPECT_EQ(t.objective, 0);
}

// A victory mark anywhere in the cargo tree is found, each kind of mark,
// the carrier's own mark is not its cargo's, and a cargo loop ends.
TEST_F(TroopOps, AMarkedTroopIsFoundAnywhereInTheCargo)
{
    const int carrier = place(0, kCarrier);
    const int inner = place(0, kCarrier);
    const int a = place(0, kTank);
    board(0, carrier, inner, 0);
    board(0, inner, a, 2);
    const TroopRecord& c = game->troop(0, carrier);
    EXPECT_FALSE(carriesMarkedTroop(*game, c, 0));
    game->troop(0, carrier).victoryMarks = VictoryMarkKeyTroop;
    EXPECT_FALSE(carriesMarkedTroop(*game, c, 0)) << "the carrier's own mark is no cargo's";
    game->troop(0, carrier).victoryMarks = 0;
    // Each kind of mark is tried alone, from both carriers above the tank. The marked tank itself
    // answers false, since it carries nothing.
    for (const uint8_t mark : {uint8_t{VictoryMarkKeyTroop}, uint8_t{VictoryMarkTransport}, uint8_t{VictoryMarkKeyTroopToo}}) {
        SCOPED_TRACE(int(mark));
        game->troop(0, a).victoryMarks = mark;
        EXPECT_TRUE(carriesMarkedTroop(*game, c, 0)) << "two carriers down";
        EXPECT_TRUE(carriesMarkedTroop(*game, game->troop(0, inner), 0));
        EXPECT_FALSE(carriesMarkedTroop(*game, game->troop(0, a), 0));
    }
    game->troop(0, a).victoryMarks = 0x08;  // no victory mark
    EXPECT_FALSE(carriesMarkedTroop(*game, c, 0));
    // A record whose cargo leads back to itself ends the search.
    game->troop(0, a).setCargo(0, carrier);
    EXPECT_FALSE(carriesMarkedTroop(*game, c, 0));
}

TEST_F(TroopOps, DamagedCargoLinksEndEveryWalkAndReachNothingOutsideTheList)
{
    const int carrier = place(2, kCarrier, 4, 5);
    const int cargo = place(2, kInfantry, 1, 1);
    board(2, carrier, cargo, 0);
    board(2, cargo, carrier, 0);  // back to its own carrier
    // Slots past the list's count, past the list itself and into the civil list.
    constexpr int kPastCount = 998;
    // This record lies beyond the list's count. It is made a headquarters so that following slot 1
    // would show up in the type search, in a changed position or in an erased type.
    TroopRecord& beyond = game->troop(2, kPastCount);
    beyond.unitTypeId = kHeadquarters;
    TroopRecord& a = game->troop(2, carrier);
    a.setCargo(1, kPastCount);
    a.cargoSlots[2] = 0x7FFF;
    a.setNeutralCargo(3, 5);

    // The loop makes the exact count unimportant; it must stay between the one real cargo and one
    // more than the limit for a cargo tree.
    const int count = game->cargoCount(a, 2);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, VNQCGame::kMaxCargoTree + 1);
    EXPECT_TRUE(game->carriesTroop(a, 2, cargo, 2, true));
    EXPECT_FALSE(game->carriesTroop(a, 2, kPastCount, 2, false));
    int col = -1, row = -1;
    EXPECT_FALSE(game->findTransportGoal(a, col, row, 2));
    EXPECT_EQ(game->findCargoOfType(a, 2, UnitCodeHeadquarters), 0);
    std::vector<TroopRef> targets;
    game->collectLoadTargets(targets, 2, place(2, kTank), 2, carrier);
    for (TroopRef ref : targets) EXPECT_LT(troopRefIndex(ref), game->troopCount(2));

    // The real cargo follows to (4, 5), while the record past the count stays at column 0.
    game->moveCargoAlong(a, 2);
    EXPECT_EQ(game->troop(2, cargo).col, 4);
    EXPECT_EQ(game->troop(2, cargo).row, 5);
    EXPECT_EQ(beyond.col, 0);

    const uint8_t half[10] = {50};
    game->setMembers(2, carrier, half, 5);
    EXPECT_LT(game->troop(2, cargo).memberCount(), 10);

    // Erasing the carrier takes its cargo along. The cargo's link back to the carrier and the
    // slots outside the list must neither repeat the work nor touch the record past the count.
    game->eraseTroop(2, carrier);
    EXPECT_EQ(game->troop(2, carrier).used, 0);
    EXPECT_EQ(game->troop(2, cargo).used, 0);
    EXPECT_EQ(beyond.unitTypeId, kHeadquarters);
}

TEST_F(TroopOps, ExperienceWithTheRuleAndTheCampaignDivisor)
{
    TroopRecord& t = game->troop(0, place(0, kTank));
    game->gainExperienceLarge(t);
    EXPECT_EQ(t.experience, 0);  // rule 12 off
    game->setRule(12, 1);
    game->gainExperienceLarge(t);
    EXPECT_EQ(t.experience, 50);
    game->gainExperienceForMembers(t);
    EXPECT_EQ(t.experience, 70);
    // The divisor applies to later gains: 50 / 3 adds 17, taking 70 to 87. An amount of 1 stays 1,
    // so a gain does not shrink to nothing, and a negative amount passes through undivided.
    game->setCampaignExperienceDivisor(3);
    game->gainExperienceLarge(t);
    EXPECT_EQ(t.experience, 87);
    EXPECT_EQ(game->campaignScaledAmount(1), 1);
    EXPECT_EQ(game->campaignScaledAmount(-5), -5);
    game->gainExperienceSmall(t);
    EXPECT_EQ(t.experience, 91);
    // Experience stops at 2550, however large the amount added.
    game->addExperience(t, 5000);
    EXPECT_EQ(t.experience, 2550);
}

TEST_F(TroopOps, BoardingNeedsRoomAStopAndWithRule27NoStrongerTroop)
{
    portsEverywhere();
    const int carrier = place(0, kCarrier, 5, 5);
    const int tank = place(0, kTank, 5, 5);
    // A boarding hex of -1, -1 stands for the carrier's own, here (5, 5). The final argument picks
    // between asking where the carrier stops (false) and where it bases (true).
    EXPECT_TRUE(game->canLoadTroop(0, tank, 0, carrier, -1, -1, false));
    EXPECT_TRUE(game->canLoadOrRelay(0, tank, 0, carrier));
    // On land the sea carrier cannot stop, so nothing boards it there.
    setTerrain(5, 5, land);
    EXPECT_FALSE(game->canLoadTroop(0, tank, 0, carrier, -1, -1, false));
    EXPECT_FALSE(game->canLoadOrRelay(0, tank, 0, carrier));
    // A boarding hex given apart from the carrier's own is the one asked.
    EXPECT_TRUE(game->canLoadTroop(0, tank, 0, carrier, 4, 4, false));
    setTerrain(5, 5, port);
    setTerrain(4, 5, land);
    EXPECT_FALSE(game->canLoadTroop(0, tank, 0, carrier, 4, 5, false));
    EXPECT_TRUE(game->canLoadTroop(0, tank, 0, carrier, -1, -1, false));
    // List 8 has no troop placed in it, so this index names no carrier there.
    EXPECT_FALSE(game->canLoadTroop(0, tank, 8, carrier, -1, -1, false));
    game->troop(0, carrier).flags |= TroopInProduction;
    EXPECT_FALSE(game->canLoadTroop(0, tank, 0, carrier, -1, -1, false));
    game->troop(0, carrier).flags &= static_cast<uint16_t>(~TroopInProduction);

    // Both hangars taken: no room, but a troop already aboard may relay.
    const int a = place(0, kTank);
    const int b = place(0, kTank);
    board(0, carrier, a, 0);
    board(0, carrier, b, 1);
    EXPECT_FALSE(game->canLoadTroop(0, tank, 0, carrier, -1, -1, false));
    // Troop a is already inside this carrier, so it needs no free hangar. That also lets it pass
    // once the hex below turns to land, while the tank outside is refused.
    EXPECT_TRUE(game->canLoadOrRelay(0, a, 0, carrier));
    // A troop already inside the same carrier passes where the carrier cannot stop.
    setTerrain(5, 5, land);
    EXPECT_TRUE(game->canLoadOrRelay(0, a, 0, carrier));
    EXPECT_FALSE(game->canLoadOrRelay(0, tank, 0, carrier));

    // Rule 27: a full-strength troop may not board a carrier at half strength.
    const int ship = place(1, kCarrier);
    const int infantry = place(1, kInfantry);
    // The ship's one member at 50 gives strength 5, and the ten infantry are at full strength.
    // Boarding is allowed until rule 27 compares the two.
    game->troop(1, ship).strengths[0] = 50;
    EXPECT_TRUE(game->canLoadTroop(1, infantry, 1, ship, 3, 3, true));
    game->setRule(27, 1);
    EXPECT_FALSE(game->canLoadTroop(1, infantry, 1, ship, 3, 3, true));
}

TEST_F(TroopOps, TheAirBaseFormAsksWhereTheCarrierBasesAndTheOtherWhereItStops)
{
    // Under the storage rule a carrier not stored in a facility cannot stop
    // at it, but the facility still takes it as a base.
    portsEverywhere();
    game->setRule(RuleStorage, 1);
    FacilityRecord f{};
    f.terrainType = static_cast<uint8_t>(port);
    f.owner = 1;
    f.col = 6;
    f.row = 6;
    game->facilities().push_back(f);
    // Hexes store the facility's position counted from one, so the list size right after push_back
    // is the number of the facility just added.
    game->hexOccupancy(6, 6).facilityIndex = static_cast<uint16_t>(game->facilities().size());
    const int carrier = place(0, kCarrier, 6, 6);
    const int tank = place(0, kTank, 6, 6);
    // The same hex and carrier give two answers: the stop form refuses the unstored carrier, and
    // the base form accepts it. Setting TroopInFacility afterwards makes the stop form agree.
    EXPECT_FALSE(game->canLoadTroop(0, tank, 0, carrier, -1, -1, false));
    EXPECT_TRUE(game->canLoadTroop(0, tank, 0, carrier, -1, -1, true));
    game->troop(0, carrier).flags |= TroopInFacility;
    EXPECT_TRUE(game->canLoadTroop(0, tank, 0, carrier, -1, -1, false));
}

TEST_F(TroopOps, NoCarrierHoldsMoreThan35TroopsInAll)
{
    portsEverywhere();
    // A loaded carrier of 35: five carriers of six troops each.
    const int top = place(2, kCarrier);
    // Five carriers plus five times six tanks gives 35. The links are set directly by board, which
    // takes more cargo here than the two tanks that fill this carrier type in the boarding test.
    for (int m = 0; m < 5; ++m) {
        const int mid = place(2, kCarrier);
        board(2, top, mid, m);
        for (int k = 0; k < 6; ++k) board(2, mid, place(2, kTank), k);
    }
    ASSERT_EQ(game->cargoCount(game->troop(2, top), 2), 35);
    const int dock = place(2, kCarrier);
    // Boarding would bring the loaded carrier itself plus its 35, which makes 36 in the dock. A
    // lone tank adds one and fits.
    EXPECT_FALSE(game->hasCargoRoomFor(game->troop(2, dock), 2, top, 2));
    EXPECT_FALSE(game->canLoadTroop(2, top, 2, dock, -1, -1, false));
    // Where the dock stops, a single tank still boards it.
    const int single = place(2, kTank);
    EXPECT_TRUE(game->hasCargoRoomFor(game->troop(2, dock), 2, single, 2));
    EXPECT_TRUE(game->canLoadTroop(2, single, 2, dock, -1, -1, false));
}

TEST_F(TroopOps, LoadTargetsAreSearchedThroughTheCargo)
{
    portsEverywhere();
    const int outer = place(3, kCarrier);
    const int inner1 = place(3, kCarrier);
    const int inner2 = place(3, kCarrier);
    board(3, outer, inner1, 0);
    board(3, outer, inner2, 1);  // the outer carrier's hangars are full now
    const int tank = place(3, kTank);
    std::vector<TroopRef> targets;
    game->collectLoadTargets(targets, 3, tank, 3, outer);
    // The outer carrier is full and missing from the result, but the search goes on into its cargo
    // and lists the inner carriers in slot order.
    EXPECT_EQ(targets, (std::vector<TroopRef>{makeTroopRef(3, inner1), makeTroopRef(3, inner2)}));
    // The last two arguments name a troop to leave out. Naming the tank changes nothing, but
    // naming the outer carrier closes the whole tree below it, though both inner carriers have
    // room.
    EXPECT_TRUE(game->canLoadAnywhere(3, tank, 3, outer, 3, tank));
    EXPECT_FALSE(game->canLoadAnywhere(3, tank, 3, outer, 3, outer));

    // The inner carriers are asked at the outer carrier's hex: on land none takes the tank.
    setTerrain(1, 1, land);
    // The vector is emptied before each search, so hits from an earlier one cannot stand in for
    // new ones.
    targets.clear();
    game->collectLoadTargets(targets, 3, tank, 3, outer);
    EXPECT_TRUE(targets.empty());
    EXPECT_FALSE(game->canLoadAnywhere(3, tank, 3, outer, -1, -1));
    setTerrain(1, 1, port);

    // A carrier in production takes no cargo, so the inner ones drop out of the result one after
    // the other.
    game->troop(3, inner1).flags |= TroopInProduction;
    targets.clear();
    game->collectLoadTargets(targets, 3, tank, 3, outer);
    EXPECT_EQ(targets, std::vector<TroopRef>{makeTroopRef(3, inner2)});
    game->troop(3, inner2).flags |= TroopInProduction;
    EXPECT_FALSE(game->canLoadAnywhere(3, tank, 3, outer, -1, -1));
}

TEST_F(TroopOps, ActingRevealsTheMinesOfTheTroopsKindAround)
{
    struct Case {
        int type;
        uint16_t flags;
        uint8_t knownLand, knownSea;
    };
    // Of the six hexes around (4, 4) those of directions 0-2 hold land
    // mines, 3-5 sea mines; country 6 is acting. A hex two steps away
    // stays unknown.
    game->setMapSize(9, 9);
    // 0x40 is bit 6, the bit of the acting country. The tank reveals the land mines, the sea
    // carrier the sea mines, the VTOL none, and a tank being carried none either.
    const Case cases[] = {{kTank, 0, 0x40, 0}, {kCarrier, 0, 0, 0x40}, {kVtol, 0, 0, 0}, {kTank, TroopCarried, 0, 0}};
    for (const Case& c : cases) {
        HexPoint around[6];
        for (int d = 0; d < 6; ++d) {
            hexNeighbour(around[d], 4, 4, d, 9, 9);
            HexCell& cell = game->hexCell(around[d].col, around[d].row);
            // The whole cell is reset because the knowledge gained in one case would otherwise
            // carry over into the next. From (4, 4) on a 9 x 9 map all six neighbours exist.
            cell = HexCell{};
            cell.mineKind = d < 3 ? MinesLand : MinesSea;
        }
        game->hexCell(4, 6) = HexCell{};
        game->hexCell(4, 6).mineKind = MinesLand;
        const int i = place(6, c.type, 4, 4);
        game->troop(6, i).flags = c.flags;
        game->markActed(6, i, 6);
        // The acted flag is set even in the cases that reveal nothing.
        EXPECT_TRUE(game->troop(6, i).flags & TroopActed);
        for (int d = 0; d < 6; ++d)
            EXPECT_EQ(game->hexCell(around[d].col, around[d].row).minesKnownBy, d < 3 ? c.knownLand : c.knownSea)
                << c.type << " direction " << d;
        EXPECT_EQ(game->hexCell(4, 6).minesKnownBy, 0);
    }
}

TEST_F(TroopOps, SuppliersAndTroopsOnNeighbouringHexes)
{
    HexPoint next{};
    hexNeighbour(next, 3, 3, HexEast, 20, 20);
    const int truck = place(0, kTruck, 3, 3);
    const int nearby = place(0, kArmed, next.col, next.row);
    const int distant = place(0, kArmed, 9, 9);
    const int stranger = place(1, kArmed, next.col, next.row);  // another list never counts
    EXPECT_TRUE(game->canSupplyAdjacentTroop(3, 3, 0, truck));
    EXPECT_TRUE(game->hasAdjacentSupplier(next.col, next.row, 0, nearby));
    EXPECT_FALSE(game->hasAdjacentSupplier(9, 9, 0, distant));
    // The stranger stands on the same hex as the troop that was just served, so its list is what
    // rules the truck out.
    EXPECT_FALSE(game->hasAdjacentSupplier(next.col, next.row, 1, stranger));
    EXPECT_FALSE(game->canSupplyAdjacentTroop(next.col, next.row, 0, nearby));  // not a supplier
    // Clearing used frees the record although its position stays; the search must skip it and then
    // finds no one to supply.
    game->troop(0, nearby).used = 0;
    EXPECT_FALSE(game->canSupplyAdjacentTroop(3, 3, 0, truck));
}

TEST_F(TroopOps, LostMembersCountForTheAttackerAndTheLoser)
{
    data().unitType(kTank)->price = 30;
    const int tank = place(2, kTank);  // four members: strength 10 on the 0-10 scale
    // One member at strength 10 remains of four, so each call with this array costs three members.
    const uint8_t one[10] = {10};
    // Without a snapshot only the flag moves.
    game->setMembers(2, tank, one, 5);
    EXPECT_TRUE(game->statisticsChanged());
    EXPECT_TRUE(game->warStats().empty());
    EXPECT_EQ(game->victoryCheckFlags(), 0);

    // Two snapshots are added so that the test can show the losses going into the last one while
    // the first stays at zero.
    game->appendWarStats(WarStatsSnapshot{});
    game->appendWarStats(WarStatsSnapshot{});
    const int transport = place(2, kTank);
    game->troop(2, transport).victoryMarks = VictoryMarkTransport;
    // The flag is lowered first, so that finding it raised afterwards is due to the second
    // setMembers call.
    game->setStatisticsChanged(false);
    game->setMembers(2, transport, one, 5);
    // The reference follows the last snapshot through the later calls; this holds because no
    // further snapshot is appended in the test.
    const WarStatsSnapshot& s = game->warStats().back();
    EXPECT_TRUE(game->statisticsChanged());
    EXPECT_EQ(s.country[5].enemyMembersDestroyed, 3);
    EXPECT_EQ(s.country[2].ownMembersLost, 3);
    // The value lost follows the strength: four members at 30 make 120, and eight tenths of that
    // is 96. The final blow adds the other two tenths, 24, so the whole troop is worth 120 in the
    // end.
    EXPECT_EQ(s.country[2].valueLost, 4 * 30 * 8 / 10);  // strength 10 down to 2
    EXPECT_EQ(game->warStats().front().country[2].ownMembersLost, 0);  // only the last snapshot
    // A marked troop that loses members asks for a victory check even though one member survives.
    // The enemy counter still stays at zero until the troop is gone.
    EXPECT_EQ(game->victoryCheckFlags(), VictoryCheckTroopLost);
    EXPECT_EQ(game->country(5).enemiesDestroyed, 0u);

    game->setMembers(2, transport, nullptr, 5);
    EXPECT_EQ(s.country[5].enemyMembersDestroyed, 4);
    EXPECT_EQ(s.country[2].ownMembersLost, 4);
    EXPECT_EQ(s.country[2].valueLost, 96 + 4 * 30 * 2 / 10);
    EXPECT_EQ(game->country(5).enemiesDestroyed, 1u);
    EXPECT_EQ(game->country(2).troopsLost, 1u);

    // The civil side neither scores nor keeps a loss row.
    const int bus = place(8, kTank);
    // The list number 8 must not end up in the row of country 0, neither as loser nor as scorer.
    game->setMembers(8, bus, one, 8);
    EXPECT_EQ(s.country[0].ownMembersLost, 0);
    EXPECT_EQ(s.country[0].enemyMembersDestroyed, 0);
}

TEST_F(TroopOps, TheMoveLimitGoesIntoTheScenarioHeaderAndEveryCountry)
{
    game->setMoveLimit(true, 7);
    EXPECT_EQ(game->scenarioHeader().moveLimitOn, 1);
    EXPECT_EQ(game->scenarioHeader().movesPerTurn, 7);
    for (int c = 0; c < kCountryCount; ++c) {
        EXPECT_EQ(game->country(c).moveLimitOn, 1) << c;
        EXPECT_EQ(game->country(c).movesLeft, 7) << c;
    }
    // Switching the limit off also writes the zero count through to the countries, so no old
    // allowance of 7 remains.
    game->setMoveLimit(false, 0);
    EXPECT_EQ(game->scenarioHeader().moveLimitOn, 0);
    EXPECT_EQ(game->country(3).movesPerTurn, 0);
}

namespace {

// A troop of list in its hex slot.
int standAt(VNQCGame& game, int list, int index)
{
    const TroopRecord& t = game.troop(list, index);
    game.setUnitAt(t.col, t.row, game.masterData().unitType(t.unitTypeId)->layer(), hexSlotValue(list), index);
    return index;
}

}  // namespace

TEST_F(TroopOps, TheSupplierIsAUnitOfTheOwnListNextToTheTroop)
{
    game->setMapSize(8, 8);
    const int armed = standAt(*game, 1, place(1, kArmed, 3, 3));
    standAt(*game, 2, place(2, kTruck, 2, 3));              // another country's
    const int empty = standAt(*game, 1, place(1, kTruck, 4, 3));
    game->troop(1, empty).ammunition[0] = 0;                  // no stock left
    EXPECT_EQ(game->findSupplier(1, armed, 3, 3), -1);
    // Three columns away is out of reach, so the answer stays -1 although this truck has stock.
    const int distant = standAt(*game, 1, place(1, kTruck, 6, 3));
    EXPECT_EQ(game->findSupplier(1, armed, 3, 3), -1);
    (void)distant;
    const int adjacent = standAt(*game, 1, place(1, kTruck, 3, 4));
    EXPECT_EQ(game->findSupplier(1, armed, 3, 3), adjacent);
    // With stacking a supplier on the troop's own hex serves too.
    game->setUnitAt(3, 4, 3, 0, 0);
    EXPECT_EQ(game->findSupplier(1, armed, 3, 3), -1);
    game->setRule(RuleStacking, 1);
    const int same = place(1, kTruck, 3, 3);
    // The armed troop already holds the ground slot 3 of this hex, so the truck is entered in slot
    // 0.
    game->setUnitAt(3, 3, 0, hexSlotValue(1), same);
    EXPECT_EQ(game->findSupplier(1, armed, 3, 3), same);
}

TEST_F(TroopOps, ResupplyFromAnAdjacentTruckFillsAndUsesOneUnit)
{
    game->setMapSize(8, 8);
    game->setRule(RuleExperience, 1);
    const int armed = standAt(*game, 1, place(1, kArmed, 3, 3));
    const int truck = standAt(*game, 1, place(1, kTruck, 4, 3));
    TroopRecord& t = game->troop(1, armed);
    t.fuel = 10;
    t.ammunition[0] = 1;
    // Filling 40 fuel and four rounds uses one unit of the truck's stock, from 20 to 19; the
    // amount given does not matter. The country's second stock counts that unit, and under the
    // experience rule the truck gains 10.
    game->resupply(1, armed);
    EXPECT_EQ(t.fuel, 50);
    EXPECT_EQ(t.ammunition[0], 5);
    EXPECT_EQ(game->troop(1, truck).ammunition[0], 19);
    EXPECT_EQ(game->country(1).secondStock, 1);
    EXPECT_EQ(game->troop(1, truck).experience, 10);
    ASSERT_EQ(game->historyCount(), 1u);
    EXPECT_EQ(game->historyEntry(0)->kind, HistSupply);
    // Nothing missing: nothing happens.
    game->resupply(1, armed);
    EXPECT_EQ(game->troop(1, truck).ammunition[0], 19);
}

TEST_F(TroopOps, AHighFlyingSupplierGivesFuelOnly)
{
    constexpr int kTankerType = 10020;
    UnitTypeRecord tanker = *data().unitType(kTruck);
    tanker.id = kTankerType;
    tanker.code = 11;
    tanker.layerByte = 1;
    data().addUnitType(tanker);
    // The tanker bit is added to the vehicle bit, so the armed type accepts the aircraft while
    // still accepting trucks.
    data().unitType(kArmed)->supplier |= SupplierTanker;
    game->setMapSize(8, 8);
    const int armed = standAt(*game, 1, place(1, kArmed, 3, 3));
    const int plane = place(1, kTankerType, 3, 2);
    // The plane is entered in slot 1 to match its layer byte. Supplying from there restores the
    // fuel, leaves the missing rounds missing and still costs one unit of stock.
    game->setUnitAt(3, 2, 1, hexSlotValue(1), plane);
    TroopRecord& t = game->troop(1, armed);
    t.fuel = 10;
    t.ammunition[0] = 1;
    game->resupplyQuietly(1, armed);
    EXPECT_EQ(t.fuel, 50);
    EXPECT_EQ(t.ammunition[0], 1);
    EXPECT_EQ(game->troop(1, plane).ammunition[0], 19);
}

TEST_F(TroopOps, ACarrierWithStockSuppliesItsCargoFirst)
{
    // The carrier type gets the truck's supply weapon in slot 0. Its pack is left as it was, so
    // the stock of 3 is set on the troop itself.
    data().unitType(kCarrier)->weapons[0] = data().unitType(kTruck)->weapons[0];
    game->setMapSize(8, 8);
    const int carrier = standAt(*game, 1, place(1, kCarrier, 5, 5));
    game->troop(1, carrier).ammunition[0] = 3;
    const int armed = place(1, kArmed, 5, 5);
    board(1, carrier, armed, 0);
    TroopRecord& t = game->troop(1, armed);
    t.fuel = 0;
    t.ammunition[1] = 0;
    game->resupply(1, armed);
    EXPECT_EQ(t.fuel, 50);
    EXPECT_EQ(t.ammunition[1], 5);
    EXPECT_EQ(game->troop(1, carrier).ammunition[0], 2);
    EXPECT_EQ(game->country(1).secondStock, 1);
}

TEST_F(TroopOps, AUserWithoutFundsForAnySupplyIsToldInTheActionPhase)
{
    MessageBoxInterceptor boxes;
    game->setMapSize(8, 8);
    game->setRule(RuleSupplyCosts, 1);
    const int armed = standAt(*game, 1, place(1, kArmed, 3, 3));
    standAt(*game, 1, place(1, kTruck, 4, 3));
    game->troop(1, armed).fuel = 10;
    game->country(1).funds = 0;
    // Each silent call fails one condition: first the country is run by the computer, then the
    // user is in the supply phase. The box appears once both the user and the action phase are in
    // place.
    game->country(1).control = ControlComputer;
    game->progress().phase = PhaseAction;
    game->resupply(1, armed);
    EXPECT_TRUE(boxes.boxes().empty());
    game->country(1).control = ControlUser;
    game->progress().phase = PhaseSupply;
    game->resupply(1, armed);
    EXPECT_TRUE(boxes.boxes().empty());
    game->progress().phase = PhaseAction;
    game->resupply(1, armed);
    // A fatal assertion is used because the next lines read the first box, which would not exist
    // if the count were zero.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "注意");
    EXPECT_EQ(boxes.boxes()[0].text, "軍資金が不足しているため、補給を行うことができません。");
    EXPECT_EQ(game->troop(1, armed).fuel, 10);
    // Under delegation, with the quiet form, the count stays at the one box already shown.
    game->setDelegated(true);
    game->resupplyQuietly(1, armed);
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(TroopOps, TheCivilSideHasNoFundsToPayWith)
{
    game->setRule(RuleSupplyCosts, 1);
    // Country 0 is made rich so that list 8 being mistaken for it would show up as affordable
    // fuel. The 40 points are needed, but fundsOf(8) is 0.
    game->country(0).funds = 100000;
    const int bus = place(8, kArmed);
    game->troop(8, bus).fuel = 10;
    VNQCSupplyRequest r;
    r.list = 8;
    r.index = bus;
    game->fillSupplyRequest(r);
    EXPECT_EQ(r.fuel.needed, 1);
    EXPECT_EQ(r.fuel.affordable, 0);
    EXPECT_EQ(game->fundsOf(8), 0);
    EXPECT_EQ(game->fundsOf(0), 100000);
}
