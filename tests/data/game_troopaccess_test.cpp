// Troop accessors that answer from the troop together with the map, rules
// and lists: stopping, cargo searches and moves, hangar room, self-destruct.
#include "game/data/rulenumbers.h"
#include "tests/data/troopfixture.h"
#include "tests/data/worldmap.h"

#include <gtest/gtest.h>

// The boat (class 4) and the tank (class 3) share one port hex, so a differing answer under the
// storage rule must come from their layers or the boat's stored flag. Both copy the same base
// record, which leaves the layer as their one difference besides the id.
TEST(TroopStop, StorageRuleKeepsOnlyStoredTroopsInsideFacilities)
{
    WorldMap map;
    VNQCGame& game = map.game();
    UnitTypeRecord ship{};
    ship.id = 10040;
    ship.enabled = 1;
    ship.layerByte = 4;  // sea surface: mobility class 4
    ship.formationSize = 1;
    ship.durability = 10;
    ASSERT_TRUE(game.masterData().addUnitType(ship));
    UnitTypeRecord tank = ship;
    tank.id = 10041;
    tank.layerByte = 3;  // ground
    ASSERT_TRUE(game.masterData().addUnitType(tank));

    map.cell(2, 3).terrainType = WtPort;
    map.addFacility(2, 3, WtPort, 0);
    TroopRecord& boat = map.addTroop(0, 0, 10040, 2, 3);
    TroopRecord& armour = map.addTroop(0, 1, 10041, 2, 3);

    struct Case {
        bool storageRule;
        bool storedInside;
        bool stops;
    };
    const Case cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << c.storageRule << " stored " << c.storedInside);
        game.setRule(RuleStorage, c.storageRule);
        // Plain assignment wipes the flag left by the previous case, so each row starts from a
        // known state. Without the rule an unstored boat stops; with it, the same boat stops once
        // it carries TroopInFacility.
        boat.flags = c.storedInside ? TroopInFacility : 0;
        EXPECT_EQ(game.troopCanStopAt(boat, 2, 3, 0), c.stops);
        // The ground layer keeps its own answer under the rule.
        EXPECT_TRUE(game.troopCanStopAt(armour, 2, 3, 0));
    }
    // Where the unit type cannot base, no rule helps.
    map.cell(5, 5).terrainType = WtMountain;
    EXPECT_FALSE(game.troopCanStopAt(boat, 5, 5, 0));
    // The carrier stop test asks the same question for the normal form.
    game.setRule(RuleStorage, 1);
    boat.flags = 0;
    EXPECT_FALSE(game.carrierCanStopAt(boat, 0, 2, 3, false));
    EXPECT_TRUE(game.carrierCanStopAt(boat, 0, 2, 3, true));
}

class TroopAccess : public TroopFixture {};

TEST_F(TroopAccess, CargoOfATypeAndCargoMovingAlong)
{
    const int carrier = place(0, kCarrier, 5, 6);
    // The tank and the headquarters start on hexes other than the carrier's (5, 6), so the final
    // positions prove that both were moved.
    const int tank = place(0, kTank, 1, 1);
    const int hq = place(0, kHeadquarters, 2, 2);
    board(0, carrier, tank, 3);
    board(0, tank, hq, 0);  // cargo of the cargo
    const TroopRecord& c = game->troop(0, carrier);
    // The result is the list index plus one, which leaves 0 free to mean that nothing was found.
    // Here the tank is index 1, so a hit returns 2.
    EXPECT_EQ(game->findCargoOfType(c, 0, 0), tank + 1);
    EXPECT_EQ(game->findCargoOfType(c, 0, UnitCodeHeadquarters), 0);  // only direct cargo counts
    game->moveCargoAlong(c, 0);
    for (int i : {tank, hq}) {
        EXPECT_EQ(game->troop(0, i).col, 5) << i;
        EXPECT_EQ(game->troop(0, i).row, 6) << i;
    }
}

TEST_F(TroopAccess, HangarRoomForAUnitType)
{
    const int carrier = place(0, kCarrier);
    const TroopRecord& c = game->troop(0, carrier);
    EXPECT_TRUE(game->hasHangarRoomForType(c, 0, kTank));     // boards ground hangars
    EXPECT_FALSE(game->hasHangarRoomForType(c, 0, kFighter)); // no hangar takes it
    EXPECT_FALSE(game->hasHangarRoomForType(c, 0, 4999));     // no such unit type
}

TEST_F(TroopAccess, SelfDestructNeedsALoadedChargeAndLittleFatigue)
{
    int armament = -1;
    for (const ArmamentRecord& a : data().standardArmaments()) {
        // The number is looked up by name because unit types refer to armaments by number.
        // Starting at -1 lets the assertion below stop the test if the table holds no such charge;
        // 0 is refused as well.
        if (a.weaponType == WeaponSelfDestruct) armament = data().findArmamentByName(a.name, a.subName, false, -1);
    }
    ASSERT_GT(armament, 0) << "the bundled armaments have a self-destruct charge";
    UnitTypeRecord drone = basicType(10030, 2, 0, 1, 1, 10, 5, 50);
    drone.weapons[0].armamentId = static_cast<uint16_t>(armament);
    drone.packs[0].ammunition[0] = 1;
    ASSERT_TRUE(data().addUnitType(drone));
    const int index = place(0, 10030);
    TroopRecord& t = game->troop(0, index);
    t.ammunition[0] = 1;
    EXPECT_TRUE(game->canSelfDestruct(t));
    // Fatigue 50 is the refusing value with the charge loaded. It then goes back to 49 before the
    // charge is emptied, so the second refusal tests the ammunition and not the fatigue.
    t.fatigue = 50;
    EXPECT_FALSE(game->canSelfDestruct(t));
    t.fatigue = 49;
    t.ammunition[0] = 0;
    EXPECT_FALSE(game->canSelfDestruct(t));
    EXPECT_FALSE(game->canSelfDestruct(game->troop(0, place(0, kTank))));
}

TEST_F(TroopAccess, ExperienceLevelOfATroop)
{
    const int index = place(0, kTank);
    const struct {
        // The pairs sit on either side of a threshold: 199 points are still level 0 and 200 are
        // level 1, while 2499 give level 4 and 2500 level 5.
        int points, level;
    } cases[] = {{0, 0}, {199, 0}, {200, 1}, {2499, 4}, {2500, 5}};
    for (const auto& c : cases) {
        game->troop(0, index).experience = static_cast<uint16_t>(c.points);
        EXPECT_EQ(game->troopExperienceLevel(0, index), c.level) << c.points;
        EXPECT_EQ(experienceLevelOf(game->troop(0, index)), c.level);
    }
}
