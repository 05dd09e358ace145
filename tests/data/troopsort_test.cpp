// The troop sort: the selection sort itself, the validity prefix and the
// ten comparators of the map troop lists.
#include "game/data/troopsort.h"

#include "tests/data/worldmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Lives for the whole program run, so a test sets it back to 0 before it relies on the count.
int comparisons = 0;
// Half-open address range of the vector being sorted. While both ends are null no pointer falls
// inside it, and keyBefore then does no more than count and compare.
const TroopRef* vectorBegin = nullptr;
const TroopRef* vectorEnd = nullptr;
// Stays set after one hit, so a single offending call among many still shows once the sort is
// done.
bool sawVectorElement = false;

// Elements carry a key in the high byte and an identity below it.
bool keyBefore(const TroopRef* a, const TroopRef* b)
{
    ++comparisons;
    if ((a >= vectorBegin && a < vectorEnd) || (b >= vectorBegin && b < vectorEnd)) sawVectorElement = true;
    // Only the high byte decides: 0x03000001 and 0x03000003 both give 3 and tie, while the low
    // bits show afterwards which of the two went where.
    return (*a >> 24) < (*b >> 24);
}
bool keyNotAfter(const TroopRef* a, const TroopRef* b)
{
    return (*a >> 24) <= (*b >> 24);
}

// Gives each test a fresh map and three known unit types. The troops it builds tie in name, so a
// test changes just the field its sort key looks at.
class TroopSort : public testing::Test {
protected:
    void SetUp() override
    {
        // Two user unit types of one name and a third of another.
        const UnitTypeRecord& base = game.masterData().standardUnitTypes().front();
        // Ids, codes and names run in different orders on purpose: by code the types go 10002,
        // 10003, 10001, by name 10003 comes first. A comparator that used the wrong field would
        // give another order.
        const struct {
            int id, code;
            const char* name;
        } types[] = {{10001, 20, "ＢＢ"}, {10002, 5, "ＢＢ"}, {10003, 9, "ＡＡ"}};
        for (const auto& t : types) {
            // Starting from a real record keeps the remaining fields plausible; only id, code and
            // name are replaced.
            UnitTypeRecord r = base;
            r.id = static_cast<uint16_t>(t.id);
            r.code = static_cast<uint8_t>(t.code);
            // Clears what is left of the base type's name behind the shorter new one.
            std::memset(r.name, 0, sizeof r.name);
            std::strcpy(r.name, t.name);
            // A fatal failure in SetUp keeps the test body from running without its unit types.
            ASSERT_TRUE(game.masterData().addUnitType(r));
        }
    }

    // Troops start with one name and the same last two addTroop arguments. The serial is the troop
    // number that breaks ties, so callers pass it explicitly and change other fields through the
    // returned reference.
    TroopRecord& troop(int list, int index, int serial, int type = 10001)
    {
        TroopRecord& t = map.addTroop(list, index, type, 1, 1);
        t.serial = static_cast<uint16_t>(serial);
        std::strcpy(t.name, "同名");
        return t;
    }

    // Takes the refs by value, so a caller can sort one list under many keys from the same
    // starting order. The result keeps the index alone, so the refs must come from one list.
    std::vector<int> sortedIndexes(std::vector<TroopRef> refs, int key)
    {
        selectionSortTroopRefs(refs, troopRefComparator(key));
        std::vector<int> indexes;
        for (TroopRef r : refs) indexes.push_back(troopRefIndex(r));
        return indexes;
    }

    // Must be declared before game, which is a reference obtained from it during construction.
    WorldMap map;
    VNQCGame& game = map.game();
};

}  // namespace

TEST(TroopRefSort, ShortVectorsAreNeverCompared)
{
    comparisons = 0;
    std::vector<TroopRef> none;
    selectionSortTroopRefs(none, keyBefore);
    std::vector<TroopRef> one{7};
    selectionSortTroopRefs(one, keyBefore);
    EXPECT_EQ(comparisons, 0);
    EXPECT_EQ(one, std::vector<TroopRef>{7});
}

TEST(TroopRefSort, ComparatorSeesCopiesAndEqualEntriesFollowItsAnswer)
{
    // With keys 3, 1, 3, 2, 1 the first pass moves its choice from 0x01000002 to 0x01000005,
    // because the strict comparator does not confirm the earlier one. Swapping that with the front
    // sends 0x03000001 to the end, and the last pass brings it ahead of 0x03000003.
    std::vector<TroopRef> refs{0x03000001, 0x01000002, 0x03000003, 0x02000004, 0x01000005};
    vectorBegin = refs.data();
    vectorEnd = refs.data() + refs.size();
    sawVectorElement = false;
    selectionSortTroopRefs(refs, keyBefore);
    EXPECT_FALSE(sawVectorElement);
    // A strict comparator lets the later of two equal entries win; the swaps
    // of the selection move the others.
    EXPECT_EQ(refs, (std::vector<TroopRef>{0x01000005, 0x01000002, 0x02000004, 0x03000001, 0x03000003}));

    // Same input, but now 0x01000002 holds its place against 0x01000005. The swaps carry
    // 0x03000001 to the back, so it ends behind 0x03000003: even this comparator does not make the
    // sort stable.
    std::vector<TroopRef> kept{0x03000001, 0x01000002, 0x03000003, 0x02000004, 0x01000005};
    selectionSortTroopRefs(kept, keyNotAfter);
    // One that keeps equal entries ahead keeps the best of them in place.
    EXPECT_EQ(kept, (std::vector<TroopRef>{0x01000002, 0x01000005, 0x02000004, 0x03000003, 0x03000001}));
}

TEST(TroopRefSort, StateRanks)
{
    struct Case {
        uint16_t flags;
        int rank;
    };
    // The first matching state decides, in the order production, facility, carried, cargo; having
    // acted then adds 1. With none of them, acted alone gives 8 rather than 1, which puts such
    // troops behind the carried and cargo ones.
    const Case cases[] = {
        {0, 0},
        {TroopInFacility, 2},
        {TroopInFacility | TroopActed, 3},
        {TroopCarried, 4},
        {TroopCarried | TroopActed, 5},
        {TroopCarriesCargo, 6},
        {TroopCarriesCargo | TroopActed, 7},
        {TroopActed, 8},
        {TroopInProduction, 10},
        {TroopInProduction | TroopActed, 11},
        {TroopInProduction | TroopInFacility | TroopCarried, 10},
        {TroopInFacility | TroopCarried | TroopCarriesCargo, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(troopStateRank(c.flags), c.rank) << c.flags;
}

TEST_F(TroopSort, ListedTroopsAreCountryTroopsOnTheMap)
{
    game.country(2).troopLimit = 10;
    troop(2, 0, 1);
    troop(2, 1, 2).carryOverHigh = 3;  // presence 3 * 256 + 1: not yet appeared
    game.troop(2, 12).used = 1;        // beyond the list's count
    troop(8, 0, 4);                    // the civil side is never listed
    int list = -1;
    int index = -1;
    EXPECT_TRUE(isListedTroop(makeTroopRef(2, 0), list, index));
    EXPECT_EQ(list, 2);
    EXPECT_EQ(index, 0);
    // Being within the list is not enough: this troop has not appeared, and index 5 below is an
    // empty slot.
    EXPECT_FALSE(isListedTroop(makeTroopRef(2, 1), list, index));
    EXPECT_FALSE(isListedTroop(makeTroopRef(2, 12), list, index));
    EXPECT_FALSE(isListedTroop(makeTroopRef(2, 5), list, index));
    EXPECT_FALSE(isListedTroop(makeTroopRef(8, 0), list, index));
    // An impossible list number is refused, yet list and index are still filled in, so callers
    // must go by the return value.
    EXPECT_FALSE(isListedTroop(makeTroopRef(103, 0), list, index));
    EXPECT_EQ(list, 103);

    // 1 puts the first ref ahead, -1 the second, and 0 means both are listed and the sort key has
    // to decide.
    EXPECT_EQ(compareTroopRefValidity(makeTroopRef(2, 0), makeTroopRef(2, 5)), 1);
    EXPECT_EQ(compareTroopRefValidity(makeTroopRef(2, 5), makeTroopRef(2, 0)), -1);
    EXPECT_EQ(compareTroopRefValidity(makeTroopRef(2, 0), makeTroopRef(2, 0)), 0);
    // Two unlisted refs answer 1 and not 0, so their records are not compared by key and the one
    // met first stays ahead.
    EXPECT_EQ(compareTroopRefValidity(makeTroopRef(2, 5), makeTroopRef(2, 6)), 1);
}

TEST_F(TroopSort, EachKeyOrdersTwoTroops)
{
    // Troop 0 (number 1) comes after troop 1 (number 2) by every key.
    struct Case {
        int key;
        std::function<void(TroopRecord& later, TroopRecord& earlier)> setUp;
    };
    // Position compares the column before the row: (3, 0) comes after (2, 5), and only in equal
    // columns does row 6 come after row 5. Fatigue 40000 lies above the signed 16-bit range and
    // would sort before 7 if it were read as signed.
    const Case cases[] = {
        {TroopSortNumber, [](TroopRecord& l, TroopRecord& e) { l.serial = 9; e.serial = 2; }},
        {TroopSortUnitCode, [](TroopRecord& l, TroopRecord& e) { l.unitTypeId = 10001; e.unitTypeId = 10003; }},
        {TroopSortState, [](TroopRecord& l, TroopRecord& e) { l.flags = TroopActed; e.flags = TroopCarried; }},
        {TroopSortPosition, [](TroopRecord& l, TroopRecord& e) { l.col = 3; l.row = 0; e.col = 2; e.row = 5; }},
        {TroopSortPosition, [](TroopRecord& l, TroopRecord& e) { l.col = 2; l.row = 6; e.col = 2; e.row = 5; }},
        {TroopSortName, [](TroopRecord& l, TroopRecord& e) { std::strcpy(l.name, "b"); std::strcpy(e.name, "a"); }},
        {TroopSortUnitName, [](TroopRecord& l, TroopRecord& e) { l.unitTypeId = 10001; e.unitTypeId = 10003; }},
        {TroopSortUnitName, [](TroopRecord& l, TroopRecord& e) { l.unitTypeId = 10002; e.unitTypeId = 10001; }},
        {TroopSortMembers, [](TroopRecord& l, TroopRecord& e) { l.strengths[1] = 3; e.strengths[1] = 0; }},
        {TroopSortLevel, [](TroopRecord& l, TroopRecord& e) { l.experience = 600; e.experience = 300; }},
        {TroopSortFatigue, [](TroopRecord& l, TroopRecord& e) { l.fatigue = 40000; e.fatigue = 7; }},
        {TroopSortFuel, [](TroopRecord& l, TroopRecord& e) { l.fuel = 300; e.fuel = 299; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        TroopRecord& later = troop(1, 0, 1);
        TroopRecord& earlier = troop(1, 1, 2);
        c.setUp(later, earlier);
        // Both input orders have to give the same result, otherwise the order would come from the
        // starting positions and not from the key.
        EXPECT_EQ(sortedIndexes({makeTroopRef(1, 0), makeTroopRef(1, 1)}, c.key), (std::vector<int>{1, 0}));
        EXPECT_EQ(sortedIndexes({makeTroopRef(1, 1), makeTroopRef(1, 0)}, c.key), (std::vector<int>{1, 0}));
        // Wipes both slots so that a field set by one case cannot decide the next.
        std::memset(&later, 0, sizeof later);
        std::memset(&earlier, 0, sizeof earlier);
    }
}

TEST_F(TroopSort, EqualKeysFallBackToTheTroopNumber)
{
    troop(1, 0, 8);
    troop(1, 1, 3);
    troop(1, 2, 5, 10002);
    // Numbers 8 and 3, so the tie-break must turn the two around.
    const std::vector<TroopRef> refs{makeTroopRef(1, 0), makeTroopRef(1, 1)};
    for (int key : {TroopSortUnitCode, TroopSortState, TroopSortPosition, TroopSortName, TroopSortMembers,
                    TroopSortLevel, TroopSortFatigue, TroopSortFuel})
        EXPECT_EQ(sortedIndexes(refs, key), (std::vector<int>{1, 0})) << key;
    // One unit type: no tie-break, the later of the two goes first.
    EXPECT_EQ(sortedIndexes(refs, TroopSortUnitName), (std::vector<int>{1, 0}));
    EXPECT_EQ(sortedIndexes({makeTroopRef(1, 1), makeTroopRef(1, 0)}, TroopSortUnitName), (std::vector<int>{0, 1}));
    // Equal names of two unit types: the smaller id first.
    EXPECT_EQ(sortedIndexes({makeTroopRef(1, 2), makeTroopRef(1, 0)}, TroopSortUnitName), (std::vector<int>{0, 2}));
}

TEST_F(TroopSort, TroopsNotOnTheMapSortBehindUnderEveryKey)
{
    game.country(1).troopLimit = 100;
    troop(1, 0, 5).carryOverHigh = 3;  // waiting to enter
    troop(1, 1, 9);
    troop(1, 2, 2);
    // Troop 1 takes the lead from the unlisted ones and loses it to troop 2, number 2 against 9.
    // That swap sends troop 0 to the end, which is why the unlisted troops finish as 3, 4, 0 and
    // not in their input order.
    EXPECT_EQ(sortedIndexes({makeTroopRef(1, 0), makeTroopRef(1, 3), makeTroopRef(1, 1), makeTroopRef(1, 4),
                             makeTroopRef(1, 2)}, TroopSortNumber),
              (std::vector<int>{2, 1, 3, 4, 0}));
    for (int key = 0; key < TroopSortKeyCount; ++key) {
        const auto order = sortedIndexes({makeTroopRef(1, 0), makeTroopRef(1, 3), makeTroopRef(1, 1),
                                          makeTroopRef(1, 4), makeTroopRef(1, 2)}, key);
        // How the swaps leave the order inside each group depends on the key, so both groups are
        // sorted here and only their membership is checked.
        std::vector<int> listed(order.begin(), order.begin() + 2);
        std::vector<int> rest(order.begin() + 2, order.end());
        std::sort(listed.begin(), listed.end());
        std::sort(rest.begin(), rest.end());
        EXPECT_EQ(listed, (std::vector<int>{1, 2})) << key;
        EXPECT_EQ(rest, (std::vector<int>{0, 3, 4})) << key;
    }
    EXPECT_EQ(troopRefComparator(10), nullptr);
    EXPECT_EQ(troopRefComparator(-1), nullptr);
}

namespace {

// Here a TroopRef is the plain index into the carried-over list, with no list number in it.
class CarriedSort : public TroopSort {
protected:
    // Fills the slot without touching the carried troop count, so a test can place an entry beyond
    // the count.
    TroopRecord& carried(int index, int serial, int type = 10001)
    {
        TroopRecord& t = game.carriedOverList()[index];
        std::memset(&t, 0, sizeof t);
        t.used = 1;
        t.unitTypeId = static_cast<uint16_t>(type);
        t.serial = static_cast<uint16_t>(serial);
        t.strengths[0] = 5;
        std::strcpy(t.name, "同名");
        return t;
    }
    std::vector<TroopRef> sorted(std::vector<TroopRef> refs, int key)
    {
        selectionSortTroopRefs(refs, carriedTroopComparator(key));
        return refs;
    }
};

}  // namespace

TEST_F(CarriedSort, ValidEntriesIncludeTroopsNotYetAppeared)
{
    game.setCarriedTroopCount(3);
    carried(0, 1);
    carried(1, 2).carryOverHigh = 3;  // presence 1000 is a valid entry here
    carried(2, 3).used = 0;
    carried(3, 4);                    // beyond the count
    EXPECT_EQ(compareCarriedValidity(0, 1), 0);
    EXPECT_EQ(compareCarriedValidity(0, 2), 1);
    EXPECT_EQ(compareCarriedValidity(3, 0), -1);
    // As in the map lists, two invalid entries answer 1: the first of them stays ahead.
    EXPECT_EQ(compareCarriedValidity(2, 3), 1);
    // Entry 1 displaces the invalid 3, then entry 0 wins by its lower number. Entries 2 and 3 are
    // both invalid and keep the order in which the swaps left them.
    EXPECT_EQ(sorted({3, 2, 1, 0}, TroopSortNumber), (std::vector<TroopRef>{0, 1, 2, 3}));
    // A count above the list size is cut down to that size.
    game.setCarriedTroopCount(5000);
    EXPECT_EQ(game.carriedTroopCount(), VNQCGame::kTroopListSize);
}

TEST_F(CarriedSort, KeysAndTheirTies)
{
    game.setCarriedTroopCount(2);
    struct Case {
        int key;
        std::function<void(TroopRecord& later, TroopRecord& earlier)> setUp;
        std::vector<TroopRef> order;  // of {0, 1}
    };
    // Entry 0 has the lower number, so {0, 1} shows the number breaking a tie. Types 10001 and
    // 10002 share a name and give {1, 0}: unlike the map lists, this one does not fall back to the
    // smaller type id.
    const Case cases[] = {
        {TroopSortNumber, [](TroopRecord& l, TroopRecord& e) { l.serial = 9; e.serial = 2; }, {1, 0}},
        {TroopSortUnitCode, [](TroopRecord& l, TroopRecord& e) { l.unitTypeId = 10001; e.unitTypeId = 10003; }, {1, 0}},
        {TroopSortState, [](TroopRecord& l, TroopRecord& e) { l.flags = TroopCarriesCargo; e.flags = TroopCarried; }, {1, 0}},
        // Acted, stored and production bits leave the rank alone: the number decides.
        {TroopSortState, [](TroopRecord& l, TroopRecord&) { l.flags = TroopActed | TroopInProduction; }, {0, 1}},
        {TroopSortPosition, [](TroopRecord& l, TroopRecord& e) { l.col = 3; e.col = 2; }, {1, 0}},
        {TroopSortName, [](TroopRecord& l, TroopRecord& e) { std::strcpy(l.name, "b"); std::strcpy(e.name, "a"); }, {1, 0}},
        {TroopSortName, [](TroopRecord&, TroopRecord&) {}, {1, 0}},  // equal names: no tie-break
        {TroopSortUnitName, [](TroopRecord& l, TroopRecord& e) { l.unitTypeId = 10001; e.unitTypeId = 10003; }, {1, 0}},
        {TroopSortUnitName, [](TroopRecord& l, TroopRecord& e) { l.unitTypeId = 10001; e.unitTypeId = 10002; }, {1, 0}},
        {TroopSortMembers, [](TroopRecord& l, TroopRecord&) { l.strengths[1] = 2; }, {1, 0}},
        {TroopSortLevel, [](TroopRecord& l, TroopRecord&) { l.experience = 2600; }, {1, 0}},
        {TroopSortFatigue, [](TroopRecord& l, TroopRecord&) { l.fatigue = 1; }, {1, 0}},
        {TroopSortFuel, [](TroopRecord&, TroopRecord& e) { e.fuel = 1; }, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        // carried() clears the slot first, so no case inherits fields from the one before.
        TroopRecord& later = carried(0, 1);
        TroopRecord& earlier = carried(1, 2);
        c.setUp(later, earlier);
        EXPECT_EQ(sorted({0, 1}, c.key), c.order);
    }
    EXPECT_EQ(carriedTroopComparator(TroopSortKeyCount), nullptr);
    // The same flags give 3 in troopStateRank; the two lists need their own ranking functions.
    EXPECT_EQ(carriedStateRank(TroopInFacility | TroopActed), 0);
}
