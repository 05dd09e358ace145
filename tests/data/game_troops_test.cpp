// The troop lists of the game object: in-use tests, counts, serial numbers,
// the destroyed lists, aircraft fuel at turn end, copies and small rules.
#include "tests/data/troopfixture.h"
#include "tests/data/worldmap.h"

#include "game/data/rulenumbers.h"

#include <vector>

namespace {

class TroopLists : public TroopFixture {};

}  // namespace

// Lists from 100 up are the reserve lists: listCountry maps 103 to country 3 and leaves 8, already
// a map list, as it is. List and index sit in separate 16-bit halves, so index 999 cannot spill
// into the list number.
TEST_F(TroopLists, TroopRefPacksListLowAndIndexHigh)
{
    const TroopRef ref = makeTroopRef(103, 999);
    EXPECT_EQ(ref, (999u << 16) | 103u);
    EXPECT_EQ(troopRefList(ref), 103);
    EXPECT_EQ(troopRefIndex(ref), 999);
    EXPECT_EQ(listCountry(103), 3);
    EXPECT_EQ(listCountry(8), 8);
}

// Two separate questions are asked of the marker bytes. Either byte being nonzero makes the record
// in use, which reserves its slot, but in these cases only used = 1 with a high byte of 0 puts it
// on the map. {1, 3} shows the difference: it counts as used, yet adds neither a troop nor its
// members to the on-map counts.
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
        // Emptying the lists for each case keeps the expected counts at 0 or 1. Without it,
        // records marked in use by earlier cases would add up.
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

// troopCount is a high-water mark, not the number of troops in use: clearing used at index 2
// leaves it at 5 and only opens a gap. freeTroopSlot reports such gaps below the mark and gives -1
// when there are none, even while the list can still grow. takeTroopSlot fills a gap first, then
// extends the list, and returns -1 with the count untouched once the list is full.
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
    // With a limit of 4 the candidates are 1 to 4. Serials 1, 3 and 4 are taken and 60000 lies
    // outside the range, so it blocks nothing and 2 is the one number left. The serials are out of
    // order, so the search cannot rely on list order.
    const uint16_t serials[] = {1, 3, 60000, 4};
    for (uint16_t s : serials) game->troop(0, place(0, kTank)).serial = s;
    EXPECT_EQ(game->nextTroopSerial(0), 2);
    std::vector<int> free;
    game->collectFreeTroopNumbers(0, free);
    EXPECT_EQ(free, std::vector<int>{2});

    game->troop(0, 1).used = 0;  // a free record's serial does not count
    // The vector is emptied before each call, so the expected contents hold whether the call
    // appends or replaces.
    free.clear();
    game->collectFreeTroopNumbers(0, free);
    EXPECT_EQ(free, (std::vector<int>{2, 3}));

    // The first of these two troops goes into the gap at index 1, the second is added at the end.
    // Serials 1 to 4 are then all held by used records, so nextTroopSerial reports -1 and the
    // collected list stays empty.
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

// The same living troop is recorded 101 times, with the turn number telling the entries apart. The
// first 100 fill indices 0 to 99. The next one shifts the list down by one, so turn 2 moves to
// index 0, turn 100 to index 98, and the new entry takes index 99. Entries therefore stay ordered
// from oldest to newest.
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
    // The entry keeps only the low byte of the serial: 0x1234 becomes 0x34.
    EXPECT_EQ(first.serial, 0x34);
    EXPECT_STREQ(first.name, "Lost");
    EXPECT_EQ(first.unitTypeId, kTank);
    EXPECT_EQ(first.col, 7);
    EXPECT_EQ(first.row, 9);
    // One bit per country: bit 1 for the country that sees the hex and bit 3 for the owner, 0x02 |
    // 0x08 = 0x0A.
    EXPECT_EQ(first.seenBy, 0x0A);

    game->progress().turn = 101;
    game->recordDestroyedTroop(3, i);
    EXPECT_EQ(game->destroyedTroop(3, 0).turn, 2);
    EXPECT_EQ(game->destroyedTroop(3, 98).turn, 100);
    EXPECT_EQ(game->destroyedTroop(3, 99).turn, 101);
    // Each country has its own destroyed list, so overflowing that of country 3 leaves that of
    // country 4 empty.
    EXPECT_EQ(game->destroyedTroop(4, 0).turn, 0);
}

// The turn is stored modulo 256, so turn 256 reads back as 0 and 257 as 1. A search for a free
// entry that looked at the turn alone would overwrite the first record here. isUsed therefore also
// goes by a separate marker, and the second record lands at index 1.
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

// consumeAirborneFuel does two jobs for the ending country: it charges aircraft and clears acted
// marks. An aircraft that has acted, is carried, is inside a facility or is in production pays
// nothing. Clearing covers both the map list and the reserve list at country + 100, but skips
// troops in production, whose acted mark has to survive the turn end.
TEST_F(TroopLists, ActedCarriedAndStoredAircraftAndTroopsInProductionAreLeftAlone)
{
    struct Left {
        uint16_t flags;
        uint16_t flagsAfter;  // the acted mark goes, the production mark keeps it
    };
    const Left lefts[] = {{TroopActed, 0},
                          {TroopInProduction | TroopActed, TroopInProduction | TroopActed},
                          {TroopCarried, TroopCarried},
                          {TroopInFacility | TroopActed, TroopInFacility}};
    std::vector<int> planes;
    for (const Left& l : lefts) {
        const int i = place(0, kFighter);
        game->troop(0, i).flags = l.flags;
        // A fuel of 1 makes a wrong charge obvious, since an aircraft crashes as soon as its fuel
        // does not exceed the amount due.
        game->troop(0, i).fuel = 1;
        planes.push_back(i);
    }
    const int reserve = game->takeTroopSlot(100);
    game->troop(100, reserve).used = 1;
    game->troop(100, reserve).flags = TroopActed;
    const int reserveBuilding = game->takeTroopSlot(100);
    game->troop(100, reserveBuilding).used = 1;
    game->troop(100, reserveBuilding).flags = TroopInProduction | TroopActed;
    // Another country's acted troop waits for that country's turn end.
    const int other = place(1, kTank);
    game->troop(1, other).flags = TroopActed;

    std::vector<TroopRef> crashes;
    // The handler captures a local vector by reference, so no turn end may run on this game after
    // the test body returns.
    game->setAircraftCrashHandler([&](int list, int index) { crashes.push_back(makeTroopRef(list, index)); });
    const uint32_t entries = game->historyCount();
    game->consumeAirborneFuel(0);
    EXPECT_TRUE(crashes.empty());
    EXPECT_EQ(game->historyCount(), entries);
    for (size_t k = 0; k < planes.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(game->troop(0, planes[k]).fuel, 1);
        EXPECT_EQ(game->troop(0, planes[k]).flags, lefts[k].flagsAfter);
    }
    EXPECT_EQ(game->troop(100, reserve).flags, 0);
    EXPECT_EQ(game->troop(100, reserveBuilding).flags, TroopInProduction | TroopActed);
    EXPECT_EQ(game->troop(1, other).flags, TroopActed);
}

namespace {

// Aircraft of country 2 ending its turn on one hex of a small map with
// terrain and facilities of the test's own.
class AirborneFuel : public testing::Test {
protected:
    static constexpr int kFighter = 10101;     // fixed-wing: rests only where refuelled
    static constexpr int kVtol = 10102;
    static constexpr int kHelicopter = 10103;
    static constexpr int kTank = 10104;
    // Country numbers here are zero-based, while the hex slots filled by troopAt hold the country
    // plus one.
    static constexpr int kCountry = 2;
    static constexpr int kAlly = 3;
    static constexpr int kStranger = 5;
    static constexpr int kCol = 4, kRow = 3;

    void SetUp() override
    {
        addType(kFighter, 1, 0, 1);
        addType(kVtol, 1, 0, 4);
        addType(kHelicopter, 1, 0, 13);
        addType(kTank, 3, 3, 0);
        // Bit n of the mask stands for country n. The alliance is set on both sides, and kStranger
        // gets no bit on either.
        game.country(kCountry).allianceMask = 1 << kAlly;
        game.country(kAlly).allianceMask = 1 << kCountry;
        // The tests use dirtyHexes() without checking it, so the set has to exist before the first
        // of them runs.
        game.createDirtyHexSet();
    }

    // Every type moves 10 hexes: half of it is 5, a quarter 2.
    void addType(int id, int layer, int movementType, int code)
    {
        UnitTypeRecord u = plainUnitType(id, layer, movementType, code, 1, 10);
        u.packs[0].normalMove = 10;
        u.packs[0].fuel = 100;
        // A failed ASSERT in a helper ends only the helper, so SetUp would go on with the type
        // missing.
        ASSERT_TRUE(game.masterData().addUnitType(u));
    }
    // Looks the type up without a null check, so it may only be given ids registered in SetUp.
    int layerOf(int type) { return game.masterData().unitType(type)->layer(); }

    // A troop of country 2 at index on (col, row), shown in its layer's slot.
    int troopAt(int index, int type, int fuel, int col = kCol, int row = kRow)
    {
        // The index is chosen by the caller rather than taken from the list, so each troop in a
        // test needs an index of its own.
        TroopRecord& t = map.addTroop(kCountry, index, type, col, row);
        t.fuel = static_cast<uint16_t>(fuel);
        std::snprintf(t.name, sizeof t.name, "A%d", index);
        // The country goes in one-based but the index does not, whereas isTroopAt takes both
        // zero-based. Where troops share a slot, the last one placed is the one shown, so the
        // order of troopAt calls matters.
        game.setUnitAt(col, row, layerOf(type), kCountry + 1, index);
        return index;
    }

    WorldMap map;
    // Has to stay below map: members are initialised in order of declaration, and this reference
    // is bound through map.
    VNQCGame& game = map.game();
};

// Tells the fuel test to set bare terrain and never reaches addFacility. It differs from kUnowned,
// which does build a facility, one without an owner.
constexpr int kNoFacility = -2;
constexpr int kUnowned = -1;

}  // namespace

// Each case runs one turn end for a single aircraft or tank on one hex. The amount due is half the
// normal move of 10, or a quarter with the least-fuel rule, unless the hex lets that type rest.
// The aircraft survives only if its fuel is greater than the amount: 6 - 5 leaves 1, while 5
// against 5 crashes with fuel 0.
TEST_F(AirborneFuel, AircraftPayFuelAtTurnEndOrCrash)
{
    struct Case {
        const char* what;
        int type, fuel, terrain, owner;
        int leastFuelRule, storageRule, anywhereRule;
        int fuelAfter;
        bool crashed;
    };
    // The cases fall into three groups. Fighters rest only where an own or allied airport refuels
    // them, and the storage rule takes that away. VTOLs and helicopters also rest on their own
    // kind of pad or field, and can be based at an own or allied airport even with the storage
    // rule on. The rule for basing at any building extends this to a stranger's airport, but not
    // for fighters.
    const Case cases[] = {
        {"pays half its move", kFighter, 50, WtPlain, kNoFacility, 0, 0, 0, 45, false},
        {"a quarter with least fuel", kFighter, 50, WtPlain, kNoFacility, 1, 0, 0, 48, false},
        {"fuel equal to the amount crashes", kFighter, 5, WtPlain, kNoFacility, 0, 0, 0, 0, true},
        {"one more than the amount is paid", kFighter, 6, WtPlain, kNoFacility, 0, 0, 0, 1, false},
        {"equal to the quarter crashes", kVtol, 2, WtPlain, kNoFacility, 1, 0, 0, 0, true},
        {"refuelled at its own airport", kFighter, 5, WtAirport, kCountry, 0, 0, 0, 5, false},
        {"refuelled at an ally's airport", kFighter, 5, WtAirport, kAlly, 0, 0, 0, 5, false},
        {"a stranger's airport gives nothing", kFighter, 5, WtAirport, kStranger, 0, 0, 0, 0, true},
        {"an unowned airport gives nothing", kFighter, 5, WtAirport, kUnowned, 0, 0, 0, 0, true},
        {"a facility that refuels ground troops only", kFighter, 50, WtCity, kCountry, 0, 0, 0, 45, false},
        {"storage rule on: the airport no help", kFighter, 5, WtAirport, kCountry, 0, 1, 0, 0, true},
        {"fighter on a VTOL pad still pays", kFighter, 50, WtRoad, kNoFacility, 0, 0, 0, 45, false},
        {"vtol on a VTOL pad", kVtol, 50, WtRoad, kNoFacility, 0, 0, 0, 50, false},
        {"vtol on a helicopter field pays", kVtol, 50, WtLandingField, kNoFacility, 0, 0, 0, 45, false},
        {"helicopter on its field", kHelicopter, 50, WtLandingField, kNoFacility, 0, 0, 0, 50, false},
        {"helicopter on bare land pays", kHelicopter, 50, WtPlain, kNoFacility, 0, 0, 0, 45, false},
        {"helicopter based at its own airport", kHelicopter, 50, WtAirport, kCountry, 0, 1, 0, 50, false},
        {"helicopter based at an ally's airport", kHelicopter, 50, WtAirport, kAlly, 0, 1, 0, 50, false},
        {"helicopter at a stranger's airport", kHelicopter, 50, WtAirport, kStranger, 0, 0, 0, 45, false},
        {"helicopter there with rule 26", kHelicopter, 50, WtAirport, kStranger, 0, 0, 1, 50, false},
        {"helicopter at an unowned airport", kHelicopter, 50, WtAirport, kUnowned, 0, 0, 0, 45, false},
        {"vtol low on fuel saved by rule 26", kVtol, 5, WtAirport, kStranger, 0, 1, 1, 5, false},
        {"fighter not saved by rule 26", kFighter, 5, WtAirport, kStranger, 0, 0, 1, 0, true},
        {"a ground troop never pays", kTank, 3, WtPlain, kNoFacility, 0, 0, 0, 3, false},
    };
    std::vector<TroopRef> crashes;
    game.setAircraftCrashHandler([&](int list, int index) { crashes.push_back(makeTroopRef(list, index)); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Troops, facilities, hex slots and the cell itself are all reset, because each case
        // reuses the same hex and index. A facility or slot left from the case before would change
        // who may rest here.
        game.clearTroopLists();
        game.facilities().clear();
        game.clearHexOccupancy();
        map.cell(kCol, kRow) = HexCell{};
        if (c.owner == kNoFacility) map.cell(kCol, kRow).terrainType = static_cast<uint8_t>(c.terrain);
        else map.addFacility(kCol, kRow, c.terrain, c.owner);
        game.setRule(RuleLeastFuel, c.leastFuelRule);
        game.setRule(RuleStorage, c.storageRule);
        game.setRule(RuleBasingAtAnyBuilding, c.anywhereRule);
        const int i = troopAt(1, c.type, c.fuel);
        // Cleared after the troop is placed, so that a mark found later can only come from the
        // turn end.
        game.dirtyHexes()->clearAll();
        crashes.clear();
        const uint32_t entries = game.historyCount();

        game.consumeAirborneFuel(kCountry);
        EXPECT_EQ(game.troop(kCountry, i).fuel, c.fuelAfter);
        EXPECT_EQ(crashes, c.crashed ? std::vector<TroopRef>{makeTroopRef(kCountry, i)} : std::vector<TroopRef>{});
        // A crash adds one history entry, while a paid or waived charge adds none.
        EXPECT_EQ(game.historyCount(), entries + (c.crashed ? 1 : 0));
        EXPECT_EQ(game.isTroopAt(kCol, kRow, layerOf(c.type), kCountry, i), !c.crashed);
        // Paying fuel does not mark the hex; only the aircraft's disappearance does.
        EXPECT_EQ(game.dirtyHexes()->test(kCol, kRow), c.crashed);
    }
}

// Fixes what a handler may rely on: by the time it runs, the fuel is 0, the hex slot is empty, the
// hex is marked dirty and the history entry is written. The troop record itself is still present,
// so the handler can read it before removing it.
TEST_F(AirborneFuel, ACrashTakesTheAircraftOffItsHexBeforeTheHandlerIsCalled)
{
    game.setRule(RuleStacking, 1);  // a slot per layer: the tank below keeps its own
    const int tank = troopAt(2, kTank, 0);
    const int plane = troopAt(7, kFighter, 3);
    // A second fighter elsewhere pays 5 of its 30 and stays, showing that one crash does not end
    // the pass for the rest of the list.
    const int safe = troopAt(3, kFighter, 30, 1, 1);
    game.dirtyHexes()->clearAll();
    const uint32_t entries = game.historyCount();

    int calls = 0;
    game.setAircraftCrashHandler([&](int list, int index) {
        ++calls;
        EXPECT_EQ(list, kCountry);
        EXPECT_EQ(index, plane);
        const TroopRecord& t = game.troop(list, index);
        EXPECT_EQ(t.fuel, 0);
        EXPECT_TRUE(VNQCGame::isTroopPresent(t));  // destroying it is the handler's part
        EXPECT_FALSE(game.hasUnitAt(kCol, kRow, layerOf(kFighter)));
        EXPECT_TRUE(game.dirtyHexes()->test(kCol, kRow));
        EXPECT_EQ(game.historyCount(), entries + 1);
        // The record is freed inside the call, so consumeAirborneFuel has to cope with a troop
        // that is gone when the handler returns.
        game.eraseTroop(list, index);
    });
    game.consumeAirborneFuel(kCountry);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(VNQCGame::isTroopInUse(game.troop(kCountry, plane)));
    EXPECT_TRUE(game.isTroopAt(kCol, kRow, layerOf(kTank), kCountry, tank));
    EXPECT_TRUE(game.isTroopAt(1, 1, layerOf(kFighter), kCountry, safe));
    EXPECT_EQ(game.troop(kCountry, safe).fuel, 25);
    EXPECT_FALSE(game.dirtyHexes()->test(1, 1));
    EXPECT_FALSE(game.dirtyHexes()->test(kCol + 1, kRow));
}

// The handler is optional. Without one, 4 fuel against 5 due still empties the slot, marks the hex
// and writes the history entry, but the record stays in the list as a present troop with no fuel.
TEST_F(AirborneFuel, WithoutAHandlerTheCrashIsOnlyRecorded)
{
    const int plane = troopAt(0, kHelicopter, 4);
    game.dirtyHexes()->clearAll();
    const uint32_t entries = game.historyCount();
    game.consumeAirborneFuel(kCountry);
    const TroopRecord& t = game.troop(kCountry, plane);
    EXPECT_TRUE(VNQCGame::isTroopPresent(t));
    EXPECT_EQ(t.fuel, 0);
    EXPECT_EQ(game.historyCount(), entries + 1);
    EXPECT_FALSE(game.hasUnitAt(kCol, kRow, layerOf(kHelicopter)));
    EXPECT_TRUE(game.dirtyHexes()->test(kCol, kRow));
}

TEST_F(AirborneFuel, ACrashLeavesASlotShowingAnotherTroop)
{
    // One shared slot without stacking: it shows the tank, not the aircraft.
    const int plane = troopAt(0, kFighter, 1);
    // Placed after the plane so that the shared slot shows the tank. The crash may clear a slot
    // only if it shows the crashed aircraft; otherwise the tank would vanish from the map while
    // still in its list.
    const int tank = troopAt(1, kTank, 0);
    game.consumeAirborneFuel(kCountry);
    EXPECT_EQ(game.troop(kCountry, plane).fuel, 0);
    EXPECT_TRUE(game.isTroopAt(kCol, kRow, layerOf(kTank), kCountry, tank));
}

// A troop inside a facility does not count as being on the map, so the two queries change places
// as the flag is set and cleared.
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
    // The type is enabled again first, so the last refusal can only come from the unknown id.
    data().unitType(kTank)->enabled = 1;
    game->troop(5, place(5, kTank)).unitTypeId = 14999;
    EXPECT_FALSE(game->checkMapUnitTypes());
}

// 65535 fills all 16 bits of the low value, which shows that it neither gets cut off nor runs into
// the high one. Clearing the position list also drops the popup choices, so the next index is 0
// again.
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

// The copy brings its cargo along: two own troops and one from list 8 become new records in list
// 4, which grows from 2 to 6. Each takes the lowest serial still free, so the carrier gets 2 and
// the cargo 4, 5 and 6. All links are rewritten to the copies, since the old indices refer to
// other lists.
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
        // Cargo entries hold the index plus one, and carrierIndex and carrierList are one-based as
        // well, hence 5 for list 4. The check that follows also stops the test before a negative
        // index could be used.
        const int held = c.cargo(k, list) - 1;
        ASSERT_GT(held, copy) << k;
        EXPECT_EQ(game->troop(4, held).carrierIndex, copy + 1);
        EXPECT_EQ(game->troop(4, held).carrierList, 5);
    }
    // cargo writes the list through its second argument. The last entry read is the one that came
    // from list 8, so this shows that the copy no longer points there.
    EXPECT_EQ(list, 4);  // copied cargo lives in the target list
    EXPECT_EQ(c.carrierIndex, 0);
}

// One slot is left but two are needed, for the carrier and its cargo. The copy is refused as a
// whole, and the unchanged count shows that no carrier without its cargo stays behind.
TEST_F(TroopLists, CopyIsRefusedWhenTheTargetHasNoRoomForTheCargo)
{
    const int carrier = place(1, kCarrier);
    board(1, carrier, place(1, kTank), 0);
    while (game->troopCount(6) < VNQCGame::kTroopListSize - 1) place(6, kTank);
    EXPECT_EQ(game->copyTroopToList(6, 1, carrier, 0), -1);
    EXPECT_EQ(game->troopCount(6), VNQCGame::kTroopListSize - 1);
}

// Directions 0, 1 and 2 lead to the lower-column side and 3, 4 and 5 to the higher one; 0 and 5
// add a row, 2 and 3 take one away. Odd rows are offset by half a hex, so a diagonal step depends
// on the starting row: direction 0 goes from (4, 2) to (3, 3), but from (4, 3) to (4, 4).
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
    // Each level adds 5 to hit and 3 to evasion, so level 3 gives 15 and 9. Levels outside 1 to 5
    // give 0 instead of being clamped to the nearest one.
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
    // A cost greater than what is left is ignored, not cut down to fit: 2 against 1 leaves 1. Only
    // a cost that can be paid in full is taken off.
    game->consumeMovesLeft(1, 2);
    EXPECT_EQ(game->country(1).movesLeft, 1);
    game->consumeMovesLeft(1, 1);
    game->consumeMovesLeft(1, 1);
    EXPECT_EQ(game->country(1).movesLeft, 0);
}

// Refilling dilutes experience by the share of members already there: 90 * 2 / 4 = 45. The
// weakened member at strength 4 does not lower it further, since heads are counted and not
// strength. The old member count has to be used before the new members are filled in.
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
