// The searches over one troop's reach, each on a small map built for it:
// the hexes each lists, what it leaves out, and its order. A tank of
// country 0 stands at (3, 4); its target country 2 starts at (12, 4).
// Plain hexes cost the tank 2 points, a river 5, a mountain is closed.
#include "game/ai/rangesearches.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/rules/moverange.h"
#include "tests/rules/rulesmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds a small map around one tank, lets it compute the cost of reaching the hexes about it, and
// runs area searches over that result. The fixture places the tank and names country 2 as its
// target; a case then adds terrain, facilities or troops, computes a VNQCMoveRange and hands its
// address to a search. Options on a search are set before it runs, and its hits are read
// afterwards. A hit gives a hex, a value that the cases compare with costs, distances or
// strengths, and often a packed extra that names a facility, troop or second hex.
constexpr int kBridgeDurability = 10;
constexpr int kWorkerType = 10130;  // infantry with the work flag
constexpr int kPlatoonType = 10131; // a tank platoon of four
constexpr int kSupplyBaseTerrain = 41;

class RangeSearches : public testing::Test {
protected:
    // Handed to the map as a callback that adjusts terrain data. It touches connectors alone,
    // giving them a full durability of 10, so that a bridge set to a lower number can count as
    // damaged.
    static void bridges(int type, WorldTerrainChange& change)
    {
        if (type == WtConnector) change.durability = kBridgeDurability;
    }
    RulesMap map{14, 9, bridges};
    VNQCGame& game() { return map.game(); }
    // An index into country 0's troops, valid only once SetUp() has placed the tank.
    int tank = -1;

    void SetUp() override
    {
        game().country(0).targetCountry = 2;
        game().country(2).capitalColumn = 12;
        game().country(2).capitalRow = 4;
        tank = map.place(0, RulesMap::kTank, 3, 4);
    }
    // Works for the fixture's tank only; a case about another troop builds its own range in the
    // same order. The points and the second pass are set before compute(), and the targets are
    // marked on the computed result. Searches get the returned object by address, so the caller
    // keeps it in a local that outlives them.
    VNQCMoveRange range(int points)
    {
        VNQCMoveRange r(game(), 0, tank);
        r.setMovementPoints(points);
        r.setSecondPass(true);
        r.compute();
        r.markTargets(false);
        return r;
    }
    // Returns the facility's index, which a search reports in the extra raised by one. An owner of
    // -1 makes the city unowned.
    int city(int col, int row, int owner) { return map.world().addFacility(col, row, WtCity, owner); }
    static std::string hexOf(const HexAreaHit& h) { return std::to_string(h.col) + "," + std::to_string(h.row); }
    // Keeps the order in which the search ranked its hits, for cases where the ranking is part of
    // the expectation.
    static std::vector<std::string> hexesOf(const VNQCHexAreaWalker& w)
    {
        std::vector<std::string> out;
        for (int k = 0; k < w.resultCount(); ++k) out.push_back(hexOf(w.hit(k)));
        return out;
    }
    // Drops order and folds duplicates together, so cases that care about the number of hits check
    // resultCount() as well.
    static std::set<std::string> setOf(const VNQCHexAreaWalker& w)
    {
        // The vector needs a name: both iterators must come from one object, and two calls of
        // hexesOf() would give two.
        const std::vector<std::string> v = hexesOf(w);
        return {v.begin(), v.end()};
    }
    // Measures with the tank's movement type, so it fits only searches made for the tank. The
    // aircraft case asks distanceFromStart() with its own type.
    int startDistance(int col, int row)
    {
        const UnitTypeRecord* type = game().masterData().unitType(RulesMap::kTank);
        return game().distanceFromStart(2, type->movementType, col, row);
    }
};

TEST_F(RangeSearches, ARangeGivenStaysTheCallersAndOneBuiltIsTheSearchs)
{
    VNQCMoveRange given = range(20);
    {
        // The inner block ends the search's life before the range is read again, so the cost check
        // below shows that a borrowed range survives its borrower.
        VNQCRearmSiteSearch search(game(), 0, tank, 20, &given);
        EXPECT_FALSE(search.ownsRange());
        EXPECT_EQ(&search.range(), &given);
    }
    // The release left the given range whole.
    EXPECT_EQ(given.costAt(5, 4, -1), 4);
    // With a null range the search computes one itself from the points given. Two plain steps from
    // (3,4) to (5,4) cost 2 + 2 = 4, the same as in the given range.
    VNQCRearmSiteSearch built(game(), 0, tank, 20, nullptr);
    EXPECT_TRUE(built.ownsRange());
    EXPECT_EQ(built.range().costAt(5, 4, -1), 4);
    // Built from another hex: the costs count from there.
    const UnitTypeRecord* aircraft = game().masterData().unitType(RulesMap::kAircraft);
    // This search takes a starting hex in place of a range. The cost is therefore 0 at (8,4) and 4
    // at (6,4), two steps west, although the tank stands at (3,4).
    VNQCBaseReachSearch away(game(), 0, tank, 8, 4, 20, *aircraft);
    EXPECT_TRUE(away.ownsRange());
    EXPECT_EQ(away.range().costAt(8, 4, -1), 0);
    EXPECT_EQ(away.range().costAt(6, 4, -1), 4);
}

TEST_F(RangeSearches, TheAdvanceDropsAHexFartherFromTheTargetThanOneAcceptedEvenWhenCheaper)
{
    // One lane along row 4, a river at (4,4) and (5,4): the way east costs
    // more, the way west less.
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 14; ++col)
            if (row != 4) map.cell(col, row).terrainType = WtMountain;
    map.cell(4, 4).terrainType = WtRiver;
    map.cell(5, 4).terrainType = WtRiver;
    VNQCMoveRange r = range(30);
    // These three checks set up the conflict the case needs: (1,4) is reachable and cheaper than
    // (5,4), yet farther from the target. Without them its absence from the list could have
    // another cause, such as being out of reach.
    ASSERT_GE(r.costAt(1, 4, -1), 0);
    ASSERT_LT(r.costAt(1, 4, -1), r.costAt(5, 4, -1));
    ASSERT_GT(startDistance(1, 4), startDistance(5, 4));
    VNQCAdvanceHexSearch advance(game(), 0, tank, &r);
    // Three hexes either way cover columns 0 to 6 of the lane, so (0,4) and (1,4) lie inside the
    // searched area and are missing because the search rejected them.
    advance.runAt(3, 4, 3);
    const std::set<std::string> hexes = setOf(advance);
    EXPECT_TRUE(hexes.count("4,4")) << advance.resultCount();
    EXPECT_TRUE(hexes.count("5,4"));
    EXPECT_FALSE(hexes.count("1,4"));
    EXPECT_FALSE(hexes.count("0,4"));
    EXPECT_FALSE(hexes.count("3,4")) << "the centre is never a step";
}

TEST_F(RangeSearches, CaptureListsUnownedAndWarringFacilitiesNeverAnAllysOrAPeacePartners)
{
    map.ally(0, 1);
    map.makePeace(0, 3);
    const int unowned = city(5, 4, -1);
    city(5, 2, 1);
    city(5, 6, 3);
    const int enemy = city(6, 3, 2);
    VNQCMoveRange r = range(30);
    VNQCCaptureTargetSearch capture(game(), 0, tank, &r);
    capture.runAt(3, 4, 5);
    // Four cities lie in the area and two may be listed. The count is checked apart from the set
    // because a set would hide a hex listed twice.
    ASSERT_EQ(capture.resultCount(), 2);
    const std::set<std::string> expected = {"5,4", "6,3"};
    EXPECT_EQ(setOf(capture), expected);
    for (int k = 0; k < 2; ++k) {
        // The order of the two hits is left open, so the hex decides which index to expect.
        // Facility index 0 would appear as 1 in the extra.
        const int index = hexOf(capture.hit(k)) == "5,4" ? unowned : enemy;
        EXPECT_EQ(capture.hit(k).extra, index + 1);
    }
}

// One occupant of the only reachable bank hex and the outcome it leads to. A second tank there
// leaves the bridge listed, while a unit with the work flag takes it off the list.
struct StandCase {
    const char* name;
    int unitOnTheBank;  // 0: none
    bool listed;
};

class RepairStand : public RangeSearches, public testing::WithParamInterface<StandCase> {};

// The bridge at (7,4) has one neighbour the tank can reach, (6,4): every
// other neighbour is mountain.
TEST_P(RepairStand, ADamagedBridgeIsListedOnlyWithAFreeBankHexAndThatHexInTheExtra)
{
    UnitTypeRecord worker = *game().masterData().unitType(RulesMap::kInfantry);
    worker.id = kWorkerType;
    // The bit is added to the infantry's abilities, not put in their place. The OR works in int,
    // hence the cast back to 16 bits. The type must be registered before map.place() can use its
    // id.
    worker.abilities = static_cast<std::uint16_t>(worker.abilities | 0x0100);
    ASSERT_TRUE(game().masterData().addUnitType(worker));
    const int bridge = map.world().addFacility(7, 4, WtConnector, 0);
    game().facility(bridge).durability = 3;
    ASSERT_TRUE(game().facility(bridge).isDamaged(game()));
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        // hexNeighbour() runs in the left operand, so n is filled before the right one reads it. A
        // negative column marks a neighbour off the map. Here all six lie on it, so five become
        // mountain and (6,4) stays open.
        if (hexNeighbour(n, 7, 4, d, 14, 9).col < 0 || (n.col == 6 && n.row == 4)) continue;
        map.cell(n.col, n.row).terrainType = WtMountain;
    }
    if (GetParam().unitOnTheBank) map.place(0, GetParam().unitOnTheBank, 6, 4);
    VNQCMoveRange r = range(30);
    VNQCRepairSiteSearch repair(game(), 0, tank, 30, &r);
    repair.runAt(3, 4, 6);
    if (!GetParam().listed) {
        EXPECT_EQ(repair.resultCount(), 0);
        return;
    }
    ASSERT_EQ(repair.resultCount(), 1);
    EXPECT_EQ(hexOf(repair.hit(0)), "7,4");
    // The hit itself is the bridge; the extra holds the hex to work from as row * 256 + column,
    // plus 1. For (6,4) that is 1030 + 1 = 1031.
    EXPECT_EQ(repair.hit(0).extra, (4 * 256 + 6) + 1);
}

// The last argument turns each case's name into the test's name, so names must be unique within
// the suite and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(Banks, RepairStand,
                         testing::Values(StandCase{"AFreeBank", 0, true},
                                         StandCase{"ATankOnTheBank", RulesMap::kTank, true},
                                         StandCase{"AWorkerOnTheBank", kWorkerType, false}),
                         [](const testing::TestParamInfo<StandCase>& info) { return std::string(info.param.name); });

// Four switches copied one to one into the search, and the hexes they should let through. The
// hexes are a vector, not a set, so a wrong ranking fails too.
struct OwnerCase {
    const char* name;
    bool unowned, allied, own, other;
    std::vector<std::string> hexes;  // in the search's order
};

class ByOwner : public RangeSearches, public testing::WithParamInterface<OwnerCase> {};

// Unowned (5,4), own (5,2), allied (6,3), another country's (6,5); the
// farthest from the target's start comes first.
TEST_P(ByOwner, EachOwnerClassIsListedOnlyWhenAccepted)
{
    map.ally(0, 1);
    city(5, 4, -1);
    city(5, 2, 0);
    city(6, 3, 1);
    city(6, 5, 2);
    VNQCMoveRange r = range(30);
    VNQCFacilityByOwnerSearch search(game(), 0, tank, 6, &r);
    // All four switches are written before the run, so the case does not depend on their defaults.
    search.acceptUnowned = GetParam().unowned;
    search.acceptAllied = GetParam().allied;
    search.acceptOwn = GetParam().own;
    search.acceptOther = GetParam().other;
    search.runFromTroop();
    EXPECT_EQ(hexesOf(search), GetParam().hexes);
    for (int k = 0; k < search.resultCount(); ++k)
        EXPECT_EQ(search.hit(k).value, startDistance(search.hit(k).col, search.hit(k).row));
}

// Only the first case lists two hexes and so tests the ranking: (5,4) lies seven hexes from the
// target's start at (12,4) and (6,5) six, which puts (5,4) first.
INSTANTIATE_TEST_SUITE_P(Classes, ByOwner,
                         testing::Values(OwnerCase{"NeutralAndForeign", true, false, false, true, {"5,4", "6,5"}},
                                         OwnerCase{"OwnOnly", false, false, true, false, {"5,2"}},
                                         OwnerCase{"AlliedOnly", false, true, false, false, {"6,3"}}),
                         [](const testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

TEST_F(RangeSearches, FacilitiesToApproachAreUnownedOnesOrWithTheEnemyByteThoseAtWar)
{
    map.ally(0, 1);
    city(5, 4, -1);
    city(6, 3, 1);
    city(6, 5, 2);
    VNQCMoveRange r = range(30);
    // With enemyOnly untouched the search passes over the city of country 2, and with it set to 1
    // it passes over the unowned one. The ally's city at (6,3) appears in neither list.
    VNQCFacilityTargetSearch unowned(game(), 0, tank, 6, &r);
    unowned.runFromTroop();
    EXPECT_EQ(hexesOf(unowned), std::vector<std::string>{"5,4"});
    VNQCFacilityTargetSearch enemy(game(), 0, tank, 6, &r);
    enemy.enemyOnly = 1;
    enemy.runFromTroop();
    ASSERT_EQ(hexesOf(enemy), std::vector<std::string>{"6,5"});
    EXPECT_EQ(enemy.hit(0).value, r.costAt(6, 5, -1));
}

TEST_F(RangeSearches, RearmSitesServeTheTroopsClassOrAreSupplyBasesCheapestFirst)
{
    const int capital = map.world().addFacility(7, 4, WtCapital, 0);  // serves every class
    const int cityIndex = city(5, 4, 0);                                  // serves the ground class
    map.world().addFacility(4, 2, WtAirport, 0);                          // serves aircraft only
    const int base = map.world().addFacility(6, 6, kSupplyBaseTerrain, 0);
    VNQCMoveRange r = range(30);
    VNQCRearmSiteSearch search(game(), 0, tank, 8, &r);
    search.runFromTroop();
    ASSERT_EQ(search.resultCount(), 3);
    const std::set<std::string> expected = {"7,4", "5,4", "6,6"};
    EXPECT_EQ(setOf(search), expected);
    for (int k = 1; k < 3; ++k) EXPECT_LE(search.hit(k - 1).value, search.hit(k).value);
    // The city is two hexes from the tank, the capital and the supply base four each. Only the
    // first place is pinned; the loop above accepts equal costs, and the set leaves the order of
    // the other two open.
    EXPECT_EQ(search.hit(0).extra, cityIndex + 1);
    for (int k = 0; k < 3; ++k) {
        const int f = search.hit(k).extra - 1;
        EXPECT_TRUE(f == capital || f == cityIndex || f == base);
        EXPECT_EQ(search.hit(k).value, r.costAt(search.hit(k).col, search.hit(k).row, -1));
    }
}

TEST_F(RangeSearches, BaseReachListsOnlyTheHexesWhereTheUnitTypeCanBeBased)
{
    map.cell(8, 2).terrainType = WtAirfield;
    map.cell(10, 4).terrainType = WtAirfield;
    map.cell(3, 2).terrainType = WtAirfield;  // beyond the walk's points from (8,4)
    const UnitTypeRecord* aircraft = game().masterData().unitType(RulesMap::kAircraft);
    // The search builds its own range from (8,4), which is why the values are compared with
    // bases.range(). The airfield at (3,2) is six hexes from there, and the five plain steps
    // before it would already cost 10 of the 8 points.
    VNQCBaseReachSearch bases(game(), 0, tank, 8, 4, 8, *aircraft);
    bases.runAt(8, 4, 4);
    const std::set<std::string> expected = {"8,2", "10,4"};
    EXPECT_EQ(setOf(bases), expected);
    for (int k = 0; k < bases.resultCount(); ++k)
        EXPECT_EQ(bases.hit(k).value, bases.range().costAt(bases.hit(k).col, bases.hit(k).row, -1));
}

TEST_F(RangeSearches, MergePartnersHaveMovedAndFitTheFormationLargestFirst)
{
    UnitTypeRecord platoon = *game().masterData().unitType(RulesMap::kTank);
    platoon.id = kPlatoonType;
    platoon.formationSize = 4;
    ASSERT_TRUE(game().masterData().addUnitType(platoon));
    // Empties every strength slot, then gives the first ones 10 each, so the number of filled
    // slots is the number of members. It must not exceed the formation size of 4. The index is
    // returned because troop references are built from it.
    const auto troopOf = [&](int col, int row, int members, bool moved) {
        const int i = map.place(0, kPlatoonType, col, row);
        TroopRecord& t = game().troop(0, i);
        std::fill(std::begin(t.strengths), std::end(t.strengths), 0);
        for (int m = 0; m < members; ++m) t.strengths[m] = 10;
        if (moved) t.flags |= TroopActed;
        return i;
    };
    const int self = troopOf(2, 7, 1, false);
    const int small = troopOf(4, 7, 1, true);
    troopOf(3, 6, 2, false);           // has not moved yet
    const int large = troopOf(5, 7, 2, true);
    troopOf(1, 7, 4, true);            // whole already: nothing fits
    // range() is tied to the fixture's tank, so the platoon gets its own range through the same
    // sequence of calls.
    VNQCMoveRange r(game(), 0, self);
    r.setMovementPoints(30);
    r.setSecondPass(true);
    r.compute();
    r.markTargets(false);
    VNQCMergePartnerSearch partners(game(), 0, self, 8, &r);
    partners.runFromTroop();
    // Self has one member. The platoon at (3,6) would fit with 1 + 2 = 3 and is kept out only by
    // the missing TroopActed flag; the full one would make 1 + 4 = 5, over the limit of 4. That
    // leaves 1 + 2 = 3 for large and 1 + 1 = 2 for small.
    ASSERT_EQ(partners.resultCount(), 2);
    EXPECT_EQ(partners.hit(0).extra, static_cast<int>(makeTroopRef(0, large)));
    EXPECT_EQ(partners.hit(0).value, 3);
    EXPECT_EQ(partners.hit(1).extra, static_cast<int>(makeTroopRef(0, small)));
    EXPECT_EQ(partners.hit(1).value, 2);
}

TEST_F(RangeSearches, AirThreatsMarkTheReachOfAVisibleEnemyAntiAirWeaponOnly)
{
    map.ally(0, 1);
    map.place(2, RulesMap::kAntiAir, 9, 4);
    map.place(1, RulesMap::kAntiAir, 2, 1);  // an ally's
    map.place(2, RulesMap::kTank, 6, 7);     // no weapon against aircraft
    // The caller supplies one zeroed byte per hex, laid out row by row: (9,4) is at 4 * 14 + 9 =
    // 65.
    std::vector<std::uint8_t> threats(14 * 9, 0);
    markAirThreats(game(), 0, threats.data());
    // Each hex is checked both ways, so a gap in the gun's reach fails as surely as a stray mark.
    // The ally's gun and the enemy tank stand outside that reach, so marks on their own hexes
    // would show.
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 14; ++col)
            EXPECT_EQ(threats[row * 14 + col] != 0, hexDistance({col, row}, {9, 4}) <= 3) << col << "," << row;
}

TEST_F(RangeSearches, AnAircraftAdvancesSafelyOutsideTheEnemysAntiAirReachNearestTheTargetFirst)
{
    // The plane shares (3,4) with the fixture's tank, which works because aircraft and ground
    // units occupy different layers of a hex.
    const int plane = map.place(0, RulesMap::kAircraft, 3, 4);
    map.place(2, RulesMap::kAntiAir, 9, 4);
    VNQCMoveRange r(game(), 0, plane);
    r.setMovementPoints(20);
    r.setSecondPass(true);
    r.compute();
    r.markTargets(false);
    VNQCAdvanceSafeHexSearch safe(game(), 0, plane, &r);
    safe.runAt(3, 4, 6);
    // Also guards the use of hit(0) after the loop, which needs at least one result.
    ASSERT_GT(safe.resultCount(), 0);
    const UnitTypeRecord* type = game().masterData().unitType(RulesMap::kAircraft);
    for (int k = 0; k < safe.resultCount(); ++k) {
        const HexAreaHit& h = safe.hit(k);
        EXPECT_GT(hexDistance({h.col, h.row}, {9, 4}), 3) << hexOf(h);
        // Subtracting from 10000 makes a short distance a high value: 5 gives 9995 and 7 gives
        // 9993. Descending values therefore mean nearest first.
        EXPECT_EQ(h.value, 10000 - game().distanceFromStart(2, type->movementType, h.col, h.row)) << hexOf(h);
        if (k > 0) { EXPECT_GE(safe.hit(k - 1).value, h.value); }
        EXPECT_FALSE(h.col == 3 && h.row == 4) << "the centre is never a hex to go to";
    }
    // The hex nearest the target outside the reach: four hexes from the gun.
    EXPECT_EQ(hexDistance({safe.hit(0).col, safe.hit(0).row}, {9, 4}), 4);
}

// The mask has one bit per owner code, and a country's code is its number plus one, so country 2
// is picked by 1 << 3. The targets form a set because several hits may name the same one.
struct StrikeCase {
    const char* name;
    std::uint16_t ownerMask;
    int capitalRule;
    std::set<std::string> targets;  // the target hexes in the extra
};

class FacilityStrike : public RangeSearches, public testing::WithParamInterface<StrikeCase> {};

// Country 2's city at (6,4) and its capital at (6,6); owner code 3 is
// country 2, code 2 country 1.
TEST_P(FacilityStrike, FacilitiesOfTheMaskedOwnersCapitalsOnlyWhenTheyMayBeDestroyed)
{
    game().facility(city(6, 4, 2)).durability = 10;
    game().facility(map.world().addFacility(6, 6, WtCapital, 2)).durability = 10;
    game().setRule(RuleCapitalDestruction, GetParam().capitalRule);
    VNQCMoveRange r = range(30);
    VNQCFacilityStrikeSearch strike(game(), 0, tank, &r, GetParam().ownerMask, 0);
    strike.runAt(3, 4, 5);
    std::set<std::string> targets;
    for (int k = 0; k < strike.resultCount(); ++k) {
        const HexAreaHit& h = strike.hit(k);
        // The hit is the hex to strike from, and the extra is the target as row * 65536 + column.
        // (6,4) is packed as 262150; unlike the repair search's extra, nothing is added.
        targets.insert(std::to_string(h.extra % 65536) + "," + std::to_string(h.extra / 65536));
        EXPECT_EQ(h.value, r.costAt(h.col, h.row, -1));
        if (k > 0) { EXPECT_LE(strike.hit(k - 1).value, h.value); }
    }
    EXPECT_EQ(targets, GetParam().targets);
}

// The last case selects country 1, which owns nothing here, so the list stays empty even though
// capitals may be destroyed.
INSTANTIATE_TEST_SUITE_P(Owners, FacilityStrike,
                         testing::Values(StrikeCase{"TheEnemysCityNotItsCapital", 1 << 3, 0, {"6,4"}},
                                         StrikeCase{"BothWithCapitalDestruction", 1 << 3, 1, {"6,4", "6,6"}},
                                         StrikeCase{"NoneOfAnotherOwner", 1 << 2, 1, {}}),
                         [](const testing::TestParamInfo<StrikeCase>& info) { return std::string(info.param.name); });

TEST_F(RangeSearches, ReplenishSitesAreOwnFacilitiesThatServeTheClassAndCheapestOnlyKeepsOne)
{
    city(5, 4, 0);
    city(8, 4, 0);
    city(4, 6, 2);                                   // another country's
    map.world().addFacility(4, 2, WtAirport, 0);     // aircraft only
    VNQCMoveRange r = range(30);
    VNQCReplenishSiteSearch all(game(), 0, tank, 6, &r);
    all.runFromTroop();
    // The enemy city and the airport are each two hexes away, as near as (5,4), so distance is not
    // what excludes them. Reaching (8,4) takes four plain steps costing 8 before the city itself,
    // so the 6 given to the constructor does not cap the cost.
    EXPECT_EQ(hexesOf(all), (std::vector<std::string>{"5,4", "8,4"}));
    VNQCReplenishSiteSearch cheapest(game(), 0, tank, 6, &r);
    cheapest.cheapestOnly = true;
    cheapest.runFromTroop();
    EXPECT_EQ(hexesOf(cheapest), std::vector<std::string>{"5,4"});
}

}  // namespace
