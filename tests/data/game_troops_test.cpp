// The troop lists of the game object: in-use tests, counts, serial numbers,
// the destroyed lists, aircraft fuel at turn end, copies and small rules.
#include "tests/data/troopfixture.h"

#include "game/data/rulenumbers.h"

#include <vector>

namespace {

class TroopLists : public TroopFixture {};

}  // namespace

TEST_F(TroopLists, TroopRefPacksListLowAndIndexHigh)
{
    const TroopRef ref = makeTroopRef(103, 999);
    EXPECT_EQ(ref, (999u << 16) | 103u);
    EXPECT_EQ(troopRefList(ref), 103);
    EXPECT_EQ(troopRefIndex(ref), 999);
    EXPECT_EQ(listCountry(103), 3);
    EXPECT_EQ(listCountry(8), 8);
}

TEST_F(TroopLists, InUseByEitherMarkerByteAndOnMapOnlyByTheFirst)
{
    struct Case {
        uint8_t used, high;
        bool inUse, present;
    };
    const Case cases[] = {{0, 0, false, false}, {1, 0, true, true}, {1, 3, true, false}, {0, 3, true, false},
                          {232, 3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.used) << "/" << int(c.high));
        game->clearTroopLists();
        const int i = place(2, kTank);
        game->troop(2, i).used = c.used;
        game->troop(2, i).carryOverHigh = c.high;
        EXPECT_EQ(VNQCGame::isTroopInUse(game->troop(2, i)), c.inUse);
        EXPECT_EQ(game->usedTroopCount(2), c.inUse ? 1 : 0);
        EXPECT_EQ(game->onMapTroopCount(2), c.present ? 1 : 0);
        EXPECT_EQ(game->onMapMemberCount(2), c.present ? 4 : 0);
    }
    EXPECT_EQ(game->usedTroopCount(9), 0);
}

TEST_F(TroopLists, FreeSlotsBelowTheHighWaterCountAndAFullListRefused)
{
    for (int k = 0; k < 5; ++k) place(1, kTank);
    EXPECT_EQ(game->troopCount(1), 5);
    EXPECT_EQ(game->freeTroopSlot(1), -1);
    game->troop(1, 2).used = 0;
    EXPECT_EQ(game->freeTroopSlot(1), 2);
    EXPECT_EQ(place(1, kTank), 2);  // reused, the count stays
    EXPECT_EQ(game->troopCount(1), 5);

    while (game->troopCount(1) < VNQCGame::kTroopListSize) place(1, kTank);
    EXPECT_EQ(game->takeTroopSlot(1), -1);
    EXPECT_EQ(game->troopCount(1), VNQCGame::kTroopListSize);
    EXPECT_EQ(game->takeTroopSlot(104), 0);  // reserve lists count apart
    EXPECT_EQ(game->troopCount(104), 1);
}

TEST_F(TroopLists, SerialNumbersAreTheLowestFreeBelowTheLimit)
{
    game->country(0).troopLimit = 4;
    const uint16_t serials[] = {1, 3, 60000, 4};
    for (uint16_t s : serials) game->troop(0, place(0, kTank)).serial = s;
    EXPECT_EQ(game->nextTroopSerial(0), 2);
    std::vector<int> free;
    game->collectFreeTroopNumbers(0, free);
    EXPECT_EQ(free, std::vector<int>{2});

    game->troop(0, 1).used = 0;  // a free record's serial does not count
    free.clear();
    game->collectFreeTroopNumbers(0, free);
    EXPECT_EQ(free, (std::vector<int>{2, 3}));

    game->troop(0, place(0, kTank)).serial = 2;
    game->troop(0, place(0, kTank)).serial = 3;
    EXPECT_EQ(game->nextTroopSerial(0), -1);
    free.clear();
    game->collectFreeTroopNumbers(0, free);
    EXPECT_TRUE(free.empty());

    game->country(0).troopLimit = 5000;  // never beyond the list size
    EXPECT_EQ(game->troopLimit(0), VNQCGame::kTroopListSize);
    EXPECT_EQ(game->nextTroopSerial(0), 5);
}

TEST_F(TroopLists, DestroyedListFillsFreeEntriesThenDropsTheOldest)
{
    const int i = place(3, kTank, 7, 9);
    TroopRecord& t = game->troop(3, i);
    std::strcpy(t.name, "Lost");
    t.serial = 0x1234;
    // Fog of war: country 1 sees the troop's hex, country 3 is its own.
    game->setMapSize(10, 10);
    game->createSightLayers();
    game->setRule(RuleFogOfWar, 1);
    game->sightingLayers()->setSeen(1, 7, 9, 0);
    for (int turn = 1; turn <= 100; ++turn) {
        game->progress().turn = static_cast<uint16_t>(turn);
        game->recordDestroyedTroop(3, i);
    }
    const DestroyedTroopRecord& first = game->destroyedTroop(3, 0);
    EXPECT_EQ(first.turn, 1);
    EXPECT_EQ(first.serial, 0x34);
    EXPECT_STREQ(first.name, "Lost");
    EXPECT_EQ(first.unitTypeId, kTank);
    EXPECT_EQ(first.col, 7);
    EXPECT_EQ(first.row, 9);
    EXPECT_EQ(first.seenBy, 0x0A);

    game->progress().turn = 101;
    game->recordDestroyedTroop(3, i);
    EXPECT_EQ(game->destroyedTroop(3, 0).turn, 2);
    EXPECT_EQ(game->destroyedTroop(3, 98).turn, 100);
    EXPECT_EQ(game->destroyedTroop(3, 99).turn, 101);
    EXPECT_EQ(game->destroyedTroop(4, 0).turn, 0);
}

TEST_F(TroopLists, ADestroyedEntryOfTurn256IsNotTakenForAFreeOne)
{
    const int i = place(0, kTank);
    game->progress().turn = 256;
    game->recordDestroyedTroop(0, i);
    game->progress().turn = 257;
    game->recordDestroyedTroop(0, i);
    EXPECT_EQ(game->destroyedTroop(0, 0).turn, 0);
    EXPECT_TRUE(game->destroyedTroop(0, 0).isUsed());
    EXPECT_EQ(game->destroyedTroop(0, 1).turn, 1);

    // An entry of an older save, without the marker, is taken by its turn.
    DestroyedTroopRecord old{};
    old.turn = 5;
    EXPECT_TRUE(old.isUsed());
    EXPECT_FALSE(DestroyedTroopRecord{}.isUsed());
}

TEST_F(TroopLists, AircraftPayFuelAtTurnEndOrCrash)
{
    struct Case {
        const char* what;
        int type;
        int fuel;
        int leastFuelRule, storageRule, anywhereRule;
        bool facilityRefuels, base, friendly;
        int fuelAfter;
        bool crashed;
    };
    const Case cases[] = {
        {"pays half its move", kFighter, 50, 0, 0, 0, false, false, true, 45, false},
        {"a quarter with least fuel", kFighter, 50, 1, 0, 0, false, false, true, 48, false},
        {"fuel equal to the amount crashes", kFighter, 5, 0, 0, 0, false, false, true, 0, true},
        {"refuelled by a facility", kFighter, 5, 0, 0, 0, true, false, true, 5, false},
        {"storage rule on: facility no help", kFighter, 5, 0, 1, 0, true, false, true, 0, true},
        {"fighter on a base still pays", kFighter, 50, 0, 0, 0, false, true, true, 45, false},
        {"vtol on its base", kVtol, 50, 0, 0, 0, false, true, true, 50, false},
        {"helicopter at an enemy facility", kHelicopter, 50, 0, 0, 0, false, true, false, 45, false},
        {"helicopter there with rule 26", kHelicopter, 50, 0, 0, 1, false, true, false, 50, false},
        {"a ground troop never pays", kTank, 3, 0, 0, 0, false, false, true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->clearTroopLists();
        game->setRule(0, c.leastFuelRule);
        game->setRule(6, c.storageRule);
        game->setRule(26, c.anywhereRule);
        const int i = place(2, c.type, 4, 5);
        game->troop(2, i).fuel = static_cast<uint16_t>(c.fuel);
        const int reserve = game->takeTroopSlot(102);
        game->troop(102, reserve).used = 1;
        game->troop(102, reserve).flags = TroopActed;
        std::vector<TroopRef> crashes;
        VNQCGame::AirborneFuelHooks hooks;
        hooks.facilityRefuels = [&](int col, int row, int n, int) { return c.facilityRefuels && col == 4 && row == 5 && n == 2; };
        hooks.isBaseAt = [&](int, int, int cls) {
            return c.base && cls == data().unitType(c.type)->mobilityClass();
        };
        hooks.facilityIsFriendly = [&](int, int, int) { return c.friendly; };
        hooks.crash = [&](int list, int index) { crashes.push_back(makeTroopRef(list, index)); };
        game->consumeAirborneFuel(2, hooks);
        EXPECT_EQ(game->troop(2, i).fuel, c.fuelAfter);
        EXPECT_EQ(crashes.size(), c.crashed ? 1u : 0u);
        EXPECT_EQ(game->troop(102, reserve).flags & TroopActed, 0);
    }
}

TEST_F(TroopLists, ActedAircraftAndTroopsInProductionAreLeftAlone)
{
    const int acted = place(0, kFighter);
    game->troop(0, acted).flags = TroopActed;
    game->troop(0, acted).fuel = 1;
    const int building = place(0, kFighter);
    game->troop(0, building).flags = TroopInProduction | TroopActed;
    game->troop(0, building).fuel = 1;
    int crashes = 0;
    VNQCGame::AirborneFuelHooks hooks;
    hooks.crash = [&](int, int) { ++crashes; };
    game->consumeAirborneFuel(0, hooks);
    EXPECT_EQ(crashes, 0);
    EXPECT_EQ(game->troop(0, acted).flags, 0);  // acted cleared for the next turn
    EXPECT_EQ(game->troop(0, building).flags, TroopInProduction | TroopActed);
}

TEST_F(TroopLists, OnMapAndFacilityQueriesOverTheMapLists)
{
    EXPECT_TRUE(game->hasNoTroopOnMap());
    const int i = place(8, kTank);
    game->troop(8, i).flags = TroopInFacility;
    EXPECT_TRUE(game->hasNoTroopOnMap());
    EXPECT_FALSE(game->noTroopInsideFacility());
    game->troop(8, i).flags = 0;
    EXPECT_FALSE(game->hasNoTroopOnMap());
    EXPECT_TRUE(game->noTroopInsideFacility());
}

TEST_F(TroopLists, MapUnitTypeCheckRefusesUnknownOrDisabledTypes)
{
    place(5, kTank);
    EXPECT_TRUE(game->checkMapUnitTypes());
    data().unitType(kTank)->enabled = 0;
    EXPECT_FALSE(game->checkMapUnitTypes());
    data().unitType(kTank)->enabled = 1;
    game->troop(5, place(5, kTank)).unitTypeId = 14999;
    EXPECT_FALSE(game->checkMapUnitTypes());
}

TEST_F(TroopLists, PopupChoicesPackTwoValues)
{
    EXPECT_EQ(game->addPopupChoice(12, 34), 0);
    EXPECT_EQ(game->addPopupChoice(65535, 7), 1);
    int low = 0, high = 0;
    game->popupChoice(1, low, high);
    EXPECT_EQ(low, 65535);
    EXPECT_EQ(high, 7);
    game->clearPositionList();
    EXPECT_EQ(game->addPopupChoice(1, 1), 0);
}

TEST_F(TroopLists, CopyWithCargoTakesFreshSerialsAndPointsAtTheCopies)
{
    game->country(4).troopLimit = 100;
    // Target list 4 already holds serials 1 and 3; index + 1 of the copy would be 3 again.
    game->troop(4, place(4, kTank)).serial = 1;
    game->troop(4, place(4, kTank)).serial = 3;
    const int carrier = place(1, kCarrier);
    const int a = place(1, kTank);
    const int b = place(1, kTank);
    board(1, carrier, a, 0);
    board(1, carrier, b, 3);
    const int civil = place(8, kTank);
    game->troop(1, carrier).setNeutralCargo(5, civil);

    const int copy = game->copyTroopToList(4, 1, carrier, 0);
    ASSERT_EQ(copy, 2);
    EXPECT_EQ(game->troopCount(4), 6);
    std::vector<int> serials;
    for (int i = 0; i < game->troopCount(4); ++i) serials.push_back(game->troop(4, i).serial);
    EXPECT_EQ(serials, (std::vector<int>{1, 3, 2, 4, 5, 6}));
    const TroopRecord& c = game->troop(4, copy);
    int list = 4;
    for (int k : {0, 3, 5}) {
        const int held = c.cargo(k, list) - 1;
        ASSERT_GT(held, copy) << k;
        EXPECT_EQ(game->troop(4, held).carrierIndex, copy + 1);
        EXPECT_EQ(game->troop(4, held).carrierList, 5);
    }
    EXPECT_EQ(list, 4);  // copied cargo lives in the target list
    EXPECT_EQ(c.carrierIndex, 0);
}

TEST_F(TroopLists, CopyIsRefusedWhenTheTargetHasNoRoomForTheCargo)
{
    const int carrier = place(1, kCarrier);
    board(1, carrier, place(1, kTank), 0);
    while (game->troopCount(6) < VNQCGame::kTroopListSize - 1) place(6, kTank);
    EXPECT_EQ(game->copyTroopToList(6, 1, carrier, 0), -1);
    EXPECT_EQ(game->troopCount(6), VNQCGame::kTroopListSize - 1);
}

TEST_F(TroopLists, StepsInTheSecondDirectionNumbering)
{
    struct Case {
        int col, row, dir, col2, row2;
    };
    const Case cases[] = {{4, 3, 0, 4, 4}, {4, 2, 0, 3, 3}, {4, 2, 1, 3, 2}, {4, 2, 2, 3, 1}, {4, 3, 2, 4, 2},
                          {4, 2, 3, 4, 1}, {4, 3, 3, 5, 2}, {4, 2, 4, 5, 2}, {4, 3, 4, 5, 3}, {4, 2, 5, 4, 3},
                          {4, 3, 5, 5, 4}};
    for (const Case& c : cases) {
        int col = c.col, row = c.row;
        VNQCGame::stepInDirection(col, row, c.dir);
        EXPECT_EQ(col, c.col2) << c.col << "," << c.row << " dir " << c.dir;
        EXPECT_EQ(row, c.row2) << c.col << "," << c.row << " dir " << c.dir;
    }
}

TEST_F(TroopLists, LevelModifiersByLevel)
{
    struct Case {
        int level, hit, evasion;
    };
    const Case cases[] = {{0, 0, 0}, {1, 5, 3}, {3, 15, 9}, {5, 25, 15}, {6, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        game->country(2).level = c.level;
        EXPECT_EQ(game->levelHitModifier(2), c.hit) << c.level;
        EXPECT_EQ(game->levelEvasionModifier(2), c.evasion) << c.level;
    }
    EXPECT_EQ(game->levelHitModifier(8), 0);
}

TEST_F(TroopLists, MoveLimitAndMovesLeftNeverBelowZero)
{
    game->setMoveLimit(true, 3);
    for (int n = 0; n < kCountryCount; ++n) {
        EXPECT_EQ(game->country(n).moveLimitOn, 1);
        EXPECT_EQ(game->country(n).movesLeft, 3);
    }
    game->consumeMovesLeft(1, 2);
    EXPECT_EQ(game->country(1).movesLeft, 1);
    game->consumeMovesLeft(1, 2);
    EXPECT_EQ(game->country(1).movesLeft, 1);
    game->consumeMovesLeft(1, 1);
    game->consumeMovesLeft(1, 1);
    EXPECT_EQ(game->country(1).movesLeft, 0);
}

TEST_F(TroopLists, RestoringATroopFillsMembersAndScalesExperience)
{
    const int i = place(0, kTank, 1, 1, 2);
    TroopRecord& t = game->troop(0, i);
    t.strengths[1] = 4;
    t.experience = 90;
    t.fatigue = 30;
    t.fuel = 1;
    game->restoreTroopFully(0, i);
    EXPECT_EQ(t.memberCount(), 4);
    EXPECT_EQ(t.experience, 45);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.strengths[k], 10) << k;
    EXPECT_EQ(t.fatigue, 0);
    EXPECT_EQ(t.fuel, 60);
}
