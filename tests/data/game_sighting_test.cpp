// The sighting, interception and jamming layers and the fog-of-war
// questions that read them.
#include "tests/data/troopfixture.h"

#include "game/data/rulenumbers.h"
#include "tests/support/msgbox.h"

namespace {

// Tests here mark the sight layers by hand with setSeen, so a troop that is placed sees nothing
// through them until a test says so.
class Sighting : public TroopFixture {
protected:
    static constexpr int kStealth = 10050;  // a ground troop that hides within 2 rings
    static constexpr int kScout = 10051;    // sees 3 hexes far

    // The base fixture has to run first because the steps below use its game and data. The map
    // size is set before the layers are created, since they cover the map: with 12 by 12, columns
    // and rows run from 0 to 11.
    void SetUp() override
    {
        TroopFixture::SetUp();
        UnitTypeRecord stealth = basicType(kStealth, 3, 3, 0, 1, 10);
        stealth.stealthRank = 2;
        data().addUnitType(stealth);
        UnitTypeRecord scout = basicType(kScout, 3, 3, 0, 1, 10);
        // The whole sight array gets 3, so the scout's reach is the same whichever entry a check
        // reads.
        std::fill(std::begin(scout.sight), std::end(scout.sight), 3);
        data().addUnitType(scout);
        game->setMapSize(12, 12);
        game->createSightLayers();
        game->setRule(RuleFogOfWar, 1);
    }
    VNQCSightingLayers& sight() { return *game->sightingLayers(); }
    // A troop on the map in its hex slot.
    int stand(int list, int type, int col, int row)
    {
        const int i = place(list, type, col, row);
        // The slot holds the value made from the list number, and the troop's index goes beside
        // it. A slot value of 0 means empty, which later tests use to take a troop off its hex.
        game->setUnitAt(col, row, data().unitType(type)->layer(), hexSlotValue(list), i);
        return i;
    }
    // Marking layer 0 is enough while RuleLayeredSight is off, because questions about the other
    // layers are then answered from layer 0.
    void seeEverywhere(int country)
    {
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 12; ++col) sight().setSeen(country, col, row, 0);
    }
};

}  // namespace

TEST_F(Sighting, WithoutLayeredSightEveryLayerIsLayerZero)
{
    // Country 2 marks column 3, row 4 on layer 3, but without the rule the mark lands on layer 0.
    // isSeenBy reads exactly the layer it is given, so it finds nothing on 3, while isSeen and
    // isSeenOnAny turn layer 5 and mask 0x20 into layer 0.
    sight().setSeen(2, 3, 4, 3);
    EXPECT_TRUE(sight().isSeenBy(2, 3, 4, 0));
    EXPECT_FALSE(sight().isSeenBy(2, 3, 4, 3));
    EXPECT_TRUE(sight().isSeen(2, 3, 4, 5));
    EXPECT_TRUE(sight().isSeenOnAny(2, 3, 4, 0x20));

    game->setRule(RuleLayeredSight, 1);
    sight().setSeen(2, 5, 5, 3);
    EXPECT_TRUE(sight().isSeen(2, 5, 5, 3));
    EXPECT_FALSE(sight().isSeen(2, 5, 5, 0));
    // The mask has one bit per layer: 0x08 is layer 3 alone, and 0x37 is the other five layers (0,
    // 1, 2, 4 and 5).
    EXPECT_TRUE(sight().isSeenOnAny(2, 5, 5, 0x08));
    EXPECT_FALSE(sight().isSeenOnAny(2, 5, 5, 0x37));
    // Off the map and layers beyond the six are ignored.
    sight().setSeen(2, 12, 0, 0);
    // Layer 6 must be dropped and not folded onto layer 0, which the last check of this test would
    // notice.
    sight().setSeen(2, 0, 0, 6);
    EXPECT_FALSE(sight().isSeen(2, 12, 0, 0));
    EXPECT_FALSE(sight().isSeenBy(2, 0, 0, 0));
}

TEST_F(Sighting, AlliesShareTheirSightAndTheCivilSideThatOfItsFriends)
{
    // Only country 1's own mask is set, not country 2's. isSeen goes by the mask of the side that
    // asks, while isSeenBy looks at that side's own marks and leaves allies out.
    game->country(1).allianceMask = 0x04;  // country 1 allied with 2
    game->civilAllianceMask() = 0x08;      // the civil side with country 3
    sight().setSeen(2, 1, 1, 0);
    sight().setSeen(3, 2, 2, 0);
    sight().setSeen(8, 3, 3, 0);
    EXPECT_TRUE(sight().isSeen(1, 1, 1, 0));
    EXPECT_FALSE(sight().isSeenBy(1, 1, 1, 0));
    EXPECT_FALSE(sight().isSeen(4, 1, 1, 0));
    EXPECT_TRUE(sight().isSeen(8, 2, 2, 0));
    // Country 3's mask was never set. The link with the civil side, number 8, is read from the
    // civil mask in both directions, so each sees what the other has marked.
    EXPECT_TRUE(sight().isSeen(3, 3, 3, 0));  // allied with the civil side
    EXPECT_FALSE(sight().isSeen(1, 3, 3, 0));

    // Country 1's mask holds only bit 2, so the marks of country 2 survive and those of 3 and 8
    // are wiped. keepOnly below is stricter and drops the ally's marks too.
    sight().keepAllied(1);
    EXPECT_TRUE(sight().isSeenBy(2, 1, 1, 0));
    EXPECT_FALSE(sight().isSeenBy(3, 2, 2, 0));
    EXPECT_FALSE(sight().isSeenBy(8, 3, 3, 0));
    sight().setSeen(1, 4, 4, 0);
    sight().keepOnly(1);
    EXPECT_TRUE(sight().isSeenBy(1, 4, 4, 0));
    EXPECT_FALSE(sight().isSeenBy(2, 1, 1, 0));

    // fill takes a layer and marks it for the eight countries and the civil side alike, hence the
    // loop up to and including 8.
    sight().fill(0);
    for (int c = 0; c <= 8; ++c) EXPECT_TRUE(sight().isSeen(c, 11, 11, 0)) << c;
    sight().clear(0);
    EXPECT_FALSE(sight().isSeen(1, 4, 4, 0));
}

TEST_F(Sighting, InterceptionAreasOfTheAskingSideAndItsAlliesAreNotForeign)
{
    VNQCInterceptLayers& areas = *game->interceptLayers();
    game->country(0).allianceMask = 0x02;
    // Both areas cover the same hex in class 4 and write the same value slot, 1. The second call
    // replaces the value: 0x10 gives way to 0x03, where merging would have left 0x13. The area
    // bits do add up, sides 0 and 1 making 0x03.
    areas.markArea(0, 2, 2, 4, false, 0x10, 1);
    areas.markArea(1, 2, 2, 4, true, 0x03, 1);
    // Country 0 and its ally 1 account for both bits of 0x03, so nothing foreign is left. Country
    // 2 has no such tie and finds the area foreign.
    EXPECT_FALSE(areas.isInForeignArea(0, 2, 2, 4));
    EXPECT_TRUE(areas.isInForeignArea(2, 2, 2, 4));
    EXPECT_FALSE(areas.isInForeignArea(2, 2, 2, 3));  // another class
    EXPECT_EQ(areas.areaBits(2, 2, 4), 0x03);
    EXPECT_EQ(areas.flagBitsAt(2, 2), 0x02);  // only the outlined area
    EXPECT_EQ(areas.valueAt(2, 2, 1), 0x03);
    // Classes run from 0 to 7. A refused call must leave the value slot alone as well as the area
    // bits, which is why valueAt is checked after the loop.
    areas.markArea(3, 5, 5, 8, true, 1, 0);  // no such class
    areas.markArea(8, 5, 5, 0, true, 1, 0);  // the civil side is not recorded
    for (int k = 0; k < 8; ++k) EXPECT_EQ(areas.areaBits(5, 5, k), 0) << k;
    EXPECT_EQ(areas.valueAt(5, 5, 0), 0);
    areas.clear();
    EXPECT_EQ(areas.areaBits(2, 2, 4), 0);
    EXPECT_EQ(areas.flagBitsAt(2, 2), 0);

    VNQCEcmLayers& ecm = *game->ecmLayers();
    // Jamming areas have no class. The flag bits again hold one bit per side, so side 4 gives
    // 0x10.
    ecm.markArea(4, 6, 6, true, 0x20, 2);
    EXPECT_TRUE(ecm.isInArea(4, 6, 6));
    EXPECT_FALSE(ecm.isInArea(5, 6, 6));
    EXPECT_EQ(ecm.flagBitsAt(6, 6), 0x10);
    EXPECT_EQ(ecm.valueAt(6, 6, 2), 0x20);
}

TEST_F(Sighting, FogOfWarAnswersByRuleSideAndLayer)
{
    game->country(0).allianceMask = 0x02;
    const int tank = stand(1, kTank, 4, 4);
    EXPECT_TRUE(game->canCountrySeeTroop(1, 1, tank));  // its own
    EXPECT_TRUE(game->canCountrySeeTroop(0, 1, tank));  // an ally
    EXPECT_FALSE(game->canCountrySeeTroop(2, 1, tank));
    sight().setSeen(2, 4, 4, 0);
    EXPECT_TRUE(game->canCountrySeeTroop(2, 1, tank));
    // The hex passed in decides, not the one the troop stands on: country 2 has marked only 4,4.
    EXPECT_FALSE(game->canCountrySeeTroopAt(2, 1, tank, 5, 4));  // asked at another hex

    // Carried: only its own side and allies, whatever the layers hold.
    game->troop(1, tank).flags |= TroopCarried;
    EXPECT_FALSE(game->canCountrySeeTroop(2, 1, tank));
    EXPECT_TRUE(game->canCountrySeeTroop(0, 1, tank));
    game->troop(1, tank).flags = 0;

    game->setRule(RuleFogOfWar, 0);
    EXPECT_TRUE(game->canCountrySeeTroop(3, 1, tank));
    EXPECT_TRUE(game->canCountrySeeTroopAt(3, 1, tank, 9, 9));
}

TEST_F(Sighting, AStealthTroopNeedsAnObserverWithinItsRank)
{
    const int hider = stand(1, kStealth, 4, 4);
    // With the whole map in sight, a refusal below can only come from the stealth check.
    seeEverywhere(2);
    EXPECT_FALSE(game->canCountrySeeTroop(2, 1, hider));
    // A scout three rings away is beyond the rank of 2.
    const int distant = stand(2, kScout, 7, 4);
    EXPECT_FALSE(game->canCountrySeeTroop(2, 1, hider));
    // Two rings away, but blind: sight 1 does not reach.
    const int blind = stand(2, kTank, 6, 4);
    EXPECT_FALSE(game->canCountrySeeTroop(2, 1, hider));
    // A scout two rings away sees it.
    game->setUnitAt(6, 4, 3, 0, 0);
    // The tank is taken out of the slot and its record freed, so that the scout can stand in the
    // same hex without a stale troop beside it.
    game->troop(2, blind).used = 0;
    stand(2, kScout, 6, 4);
    EXPECT_TRUE(game->canCountrySeeTroop(2, 1, hider));
    // Country 3, allied with 2, sees through 2's eyes and its scout.
    game->country(3).allianceMask = 0x04;
    EXPECT_TRUE(game->canCountrySeeTroop(3, 1, hider));
    EXPECT_FALSE(game->canCountrySeeTroop(4, 1, hider));
    // A scout of the hider's own ally gives nothing away.
    game->country(1).allianceMask = 0x04;
    // Country 2's marks still count for country 3. What fails is the observer check, since the
    // scout now belongs to a friend of the hider's owner.
    EXPECT_FALSE(game->canCountrySeeTroop(3, 1, hider));
    EXPECT_EQ(game->troop(2, distant).col, 7);
}

TEST_F(Sighting, AFacilityOfTheViewerCanGiveAStealthTroopAway)
{
    // The terrain is searched for by its properties and not by a fixed number. If none qualifies,
    // the assertion stops the test before -1 could be stored as a terrain type.
    int watchTower = -1;
    const auto& terrain = data().terrain();
    for (size_t i = 0; i < terrain.size() && watchTower < 0; ++i)
        if (terrain[i].isBuilding() && *std::max_element(terrain[i].sight, terrain[i].sight + 6) >= 2)
            watchTower = static_cast<int>(i);
    ASSERT_GE(watchTower, 0);
    const int hider = stand(1, kStealth, 4, 4);
    seeEverywhere(2);
    FacilityRecord f{};
    f.terrainType = static_cast<uint8_t>(watchTower);
    f.col = 5;
    f.row = 4;
    // Owners are stored one higher than the country number, and facilityIndex below likewise: 1
    // there means facility(0).
    f.owner = 3;  // country 2
    game->facilities().push_back(f);
    game->hexOccupancy(5, 4).facilityIndex = 1;
    EXPECT_TRUE(game->canCountrySeeTroop(2, 1, hider));
    game->facility(0).state = 1;  // destroyed: it watches nothing
    EXPECT_FALSE(game->canCountrySeeTroop(2, 1, hider));
}

TEST_F(Sighting, OtherTroopsSeenInASlotAndInAHex)
{
    const int own = stand(1, kTank, 3, 3);
    const int enemy = stand(2, kTank, 3, 4);
    EXPECT_FALSE(game->seesOtherTroopAt(3, 3, 3, 1, own));  // itself
    EXPECT_FALSE(game->seesOtherTroopAt(3, 4, 3, 1, own));  // not seen
    EXPECT_FALSE(game->seesTroopInHex(3, 4, 1, kAnyLayer));
    sight().setSeen(1, 3, 4, 0);
    EXPECT_TRUE(game->seesOtherTroopAt(3, 4, 3, 1, own));
    EXPECT_TRUE(game->seesTroopInHex(3, 4, 1, kAnyLayer));
    EXPECT_TRUE(game->seesTroopInHex(3, 4, 1, 3));
    EXPECT_FALSE(game->seesOtherTroopAt(5, 5, 3, 1, own));  // an empty slot

    // With stacking each layer has its slot; a unit waiting for production
    // stands in the second set.
    game->setUnitAt(3, 4, 3, 0, 0);
    game->setRule(RuleStacking, 1);
    game->setRule(RuleProductionCount, 1);
    EXPECT_FALSE(game->seesTroopInHex(3, 4, 1, kAnyLayer));
    game->setUnitAt(3, 4, 3, hexSlotValue(2), enemy);
    EXPECT_FALSE(game->seesTroopInHex(3, 4, 1, 4));
    EXPECT_TRUE(game->seesTroopInHex(3, 4, 1, 3));
    game->setUnitAt(3, 4, 3, 0, 0);
    // An entry in the second set answers to kAnyLayer only. Asking for layer 3 looks at the
    // ordinary slot, which was just emptied.
    game->setSecondUnitAt(3, 4, 1, hexSlotValue(2), enemy);
    EXPECT_TRUE(game->seesTroopInHex(3, 4, 1, kAnyLayer));
    EXPECT_FALSE(game->seesTroopInHex(3, 4, 1, 3));
}

TEST_F(Sighting, TheLayersComeWithAMapAndGoWithTheGame)
{
    MessageBoxInterceptor boxes;
    // SetUp has already made layers of 12 by 12, so they must be gone first to show that loading a
    // map creates new ones in the size of that map.
    game->resetGameState();
    EXPECT_EQ(game->sightingLayers(), nullptr);
    EXPECT_EQ(game->interceptLayers(), nullptr);
    EXPECT_EQ(game->ecmLayers(), nullptr);
    ASSERT_TRUE(game->loadMapFile(dataPath("strait.dm3", DataFolderMap)));
    ASSERT_NE(game->sightingLayers(), nullptr);
    EXPECT_EQ(game->sightingLayers()->width(), game->mapWidth());
    EXPECT_EQ(game->sightingLayers()->height(), game->mapHeight());
    EXPECT_EQ(game->interceptLayers()->width(), game->mapWidth());
    EXPECT_EQ(game->ecmLayers()->height(), game->mapHeight());
    game->closeSession();
    EXPECT_EQ(game->sightingLayers(), nullptr);
    EXPECT_EQ(game->ecmLayers(), nullptr);
}
