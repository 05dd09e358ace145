/*
 * Checks what unit types and troops answer about weapons, layers, hangars and experience. The
 * fixture registers two armaments before each of its tests; the tests then add unit types and read
 * them back by id, passing the master data to calls that must reach another record. Records start
 * zeroed, so a test sets just the fields its answers depend on. The experience test needs no
 * master data and stands outside the fixture.
 */
#include "game/data/troop.h"

#include <gtest/gtest.h>

#include <cstring>

#include "datafiles.h"
#include "game/data/datapath.h"
#include "game/data/masterdata.h"

namespace {

class Accessors : public ::testing::Test {
protected:
    void SetUp() override
    {
        ArmamentRecord gun{};
        std::strcpy(gun.name, "gun");
        gun.hitRate[TargetHardArmour] = 50;
        gun.hitRate[TargetSeaSurface] = 20;
        // Ids follow the order of adding, and the tests name these weapons by number, so the two
        // calls must not be swapped.
        data.addUserArmament(gun);  // 40000
        ArmamentRecord aa{};
        std::strcpy(aa.name, "aa");
        aa.weaponType = WeaponAntiAir;
        aa.hitRate[TargetHigh] = 70;
        data.addUserArmament(aa);  // 40001
    }
    UnitTypeRecord& add(UnitTypeRecord u)
    {
        // The id must be set beforehand: the stored record is looked up by it and dereferenced at
        // once.
        data.addUnitType(u);
        return *data.unitType(u.id);
    }
    VNQCMasterData data;
};

}  // namespace

TEST_F(Accessors, PackKeyWeaponAndFallbackToTheTransformTarget)
{
    UnitTypeRecord u{};
    u.id = 10001;
    for (int s = 0; s < 3; ++s) {
        u.weapons[s].armamentId = 40000;
        u.packs[0].ammunition[s] = 4;
    }
    u.packs[1].ammunition[2] = 4;
    add(u);
    const UnitTypeRecord& t = *data.unitType(10001);
    // All three weapons are the same gun with equal ammunition, and the first one wins. Pack 3 has
    // no ammunition and gives -1. The gun's best rate, 50 against hard armour, leads to layer 3.
    EXPECT_EQ(t.packKeyWeapon(data, 0), 0);
    EXPECT_EQ(t.packKeyWeapon(data, 3), -1);
    EXPECT_EQ(t.strongestLayer(data, 0), 3);
    EXPECT_TRUE(t.hasSeveralPacks(data));

    UnitTypeRecord travel{};
    travel.id = 10002;
    // The link holds the target's id plus one. The deployed type's 10003 therefore points back at
    // 10002, and the two form a pair.
    travel.transformTarget = 10004;  // 10003 + 1
    travel.packs[0].normalMove = 5;
    UnitTypeRecord deployed{};
    deployed.id = 10003;
    deployed.code = 31;
    deployed.transformTarget = 10003;
    deployed.weapons[0].armamentId = 40001;
    deployed.packs[0].ammunition[0] = 6;
    deployed.intercept[1] = 4;
    add(travel);
    add(deployed);
    const UnitTypeRecord& mobile = *data.unitType(10002);
    const UnitTypeRecord& fixed = *data.unitType(10003);
    // The travelling type has no weapon itself, so the calls below answer from the deployed type:
    // hit rate 70, and 6 rounds from its pack 0. Slot 1 is empty in both types and stays
    // WeaponNone.
    EXPECT_FALSE(mobile.hasWeapon(0));
    EXPECT_TRUE(mobile.hasWeaponOrTarget(data, 0));
    EXPECT_EQ(mobile.weaponHitRateOrTarget(data, 0, TargetHigh), 70);
    EXPECT_EQ(mobile.weaponKindOrTarget(data, 0), WeaponAntiAir);
    EXPECT_EQ(mobile.weaponKindOrTarget(data, 1), WeaponNone);
    EXPECT_EQ(mobile.packAmmunition(data, 0, 0), 6);
    EXPECT_TRUE(mobile.isMobileForm(data));
    EXPECT_TRUE(fixed.isDeployedForm(data));
    EXPECT_EQ(fixed.mapSymbolCode(data, true), 60);
    EXPECT_EQ(fixed.mapSymbolCode(data, false), 31);
    EXPECT_TRUE(fixed.canIntercept(data));
    EXPECT_EQ(data.unitType(10009), nullptr);
}

TEST_F(Accessors, LayersAndTargetClasses)
{
    UnitTypeRecord u{};
    const std::uint8_t ranges[6] = {0, 4, 4, 0, 0, 0};
    std::memcpy(u.intercept, ranges, 6);
    // Layers 1 and 2 tie at 4 and the lower one wins. Sight settles a tie the other way: 5 and 5
    // in layers 0 and 1 give 1.
    EXPECT_EQ(u.widestInterceptLayer(), 1);
    const std::uint8_t equal[6] = {5, 5, 0, 0, 0, 0};
    std::memcpy(u.sight, equal, 6);
    EXPECT_EQ(u.bestSightLayer(), 1);
    u.sight[1] = 3;
    EXPECT_EQ(u.bestSightLayer(), 0);
    u.layerByte = 3;
    EXPECT_EQ(u.targetClass(), TargetSoftArmour);
    u.abilities = AbilityHardArmour;
    EXPECT_EQ(u.targetClass(), TargetHardArmour);
    // With this code the movement type picks the missile class, 2 for cruise and 0 for ballistic,
    // ahead of the armour flag. armourClass still answers from the armour.
    u.code = 34;
    u.movementType = 2;
    EXPECT_EQ(u.targetClass(), TargetCruiseMissile);
    EXPECT_EQ(u.armourClass(), TargetHardArmour);
    u.movementType = 0;
    EXPECT_EQ(u.targetClass(), TargetBallisticMissile);
    u.code = 44;
    EXPECT_EQ(u.thinkCategory(), 4);
    std::strcpy(u.name, "民間人");
    u.code = 37;
    EXPECT_EQ(u.mapSymbolCode(data, false), 64);
}

TEST_F(Accessors, HangarsPlaceCarriedTroopsInDifferentHangars)
{
    UnitTypeRecord carrier{};
    carrier.id = 10010;
    // 0x1E contains the tank's boarding bit 0x10, so both hangars accept it. Each tank has
    // strength 10 and fills a hangar of capacity 10, which leaves no place for the third.
    carrier.hangarMask[0] = 0x1E;
    carrier.hangarCapacity[0] = 10;
    carrier.hangarMask[1] = 0x1E;
    carrier.hangarCapacity[1] = 10;
    UnitTypeRecord tank{};
    tank.id = 10011;
    tank.boardingMask = 0x10;
    add(carrier);
    add(tank);
    TroopRecord troops[4]{};
    troops[0].unitTypeId = 10010;
    for (int k = 1; k < 4; ++k) {
        troops[k].unitTypeId = 10011;
        troops[k].strengths[0] = 10;
        troops[k].used = 1;
    }
    // Captures the array by reference, so loading changes these very records. Another list or an
    // index outside 0 to 3 gives null.
    TroopLookup lookup = [&](int list, int index) -> TroopRecord* {
        return list == 0 && index >= 0 && index < 4 ? &troops[index] : nullptr;
    };
    EXPECT_EQ(troops[0].freeHangarCount(data, lookup, 0x10, 0), 2);
    EXPECT_TRUE(troops[0].loadCargo(data, lookup, 0, 1, 0));
    EXPECT_TRUE(troops[0].loadCargo(data, lookup, 0, 2, 0));
    EXPECT_FALSE(troops[0].loadCargo(data, lookup, 0, 3, 0));
    EXPECT_TRUE(troops[0].flags & TroopCarriesCargo);
    int list = 0;
    // The answer is the troop's index plus one: slot 1 holds troop 2. The second argument receives
    // the list, which becomes 8 for a neutral troop.
    EXPECT_EQ(troops[0].cargo(1, list), 3);
    troops[0].unloadCargo(0, 1, 0);
    troops[0].unloadCargo(0, 2, 0);
    EXPECT_FALSE(troops[0].flags & TroopCarriesCargo);
    troops[0].setNeutralCargo(0, 4);
    EXPECT_EQ(troops[0].cargo(0, list), 5);
    EXPECT_EQ(list, 8);
    EXPECT_TRUE(troops[0].carriesNeutralTroop());
}

TEST(TroopExperience, LevelsProgressAndRosterFloor)
{
    EXPECT_EQ(experienceLevel(199), 0);
    EXPECT_EQ(experienceLevel(200), 1);
    EXPECT_EQ(experienceLevel(2500), 5);
    EXPECT_EQ(experienceLevel(60000), 5);
    // Level 1 runs from 200 to 500, so 350 is 150 of 300, or 50 percent. The parts give the same
    // distance in tens, 15 of 30. At the top level progress stays at 100.
    EXPECT_EQ(experienceProgress(350), 50);
    EXPECT_EQ(experienceProgress(3000), 100);
    int done = 0, span = 0;
    experienceProgressParts(350, done, span);
    EXPECT_EQ(done, 15);
    EXPECT_EQ(span, 30);
    EXPECT_STREQ(experienceRankName(5), "★");
    EXPECT_EQ(experienceFactor(2), 120);
    TroopRecord t{};
    t.storedTroopId = 7;
    t.experience = 1100;
    // A troop with a stored-troop id does not fall below 1000 here; passing true writes the 600 as
    // given.
    t.setExperience(600, false);
    EXPECT_EQ(t.experience, 1000);
    t.setExperience(600, true);
    EXPECT_EQ(t.experience, 600);
    UnitTypeRecord single{};
    single.formationSize = 1;
    single.durability = 3;
    t.strengths[0] = 1;
    // One strength of three is 3.33 tenths, rounded up to 4.
    EXPECT_EQ(t.strengthTenths(single), 4);
}
