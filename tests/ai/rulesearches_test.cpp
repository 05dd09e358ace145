// The area searches of the rules and the commands on small maps.
#include "game/ai/rulesearches.h"
#include "game/data/troopref.h"
#include "game/rules/moverange.h"
#include "tests/rules/rulesmap.h"

#include <gtest/gtest.h>

namespace {

// Runs area searches on a ten by ten map: where a troop can be put back, which reachable hexes lie
// nearest a point, and which guns, command posts or foreign units are close by. Each case lays out
// the map, builds a search for a country or troop, runs it from a centre out to a radius and reads
// its hits. A new search is made whenever the map or the game's state has changed. Cases that put
// a troop back first clear its slot, since its own unit would otherwise still occupy the hex.
class Searches : public testing::Test {
protected:
    RulesMap map{10, 10};
    VNQCGame& game() { return map.game(); }
    // Empties the hex slot of a troop that must be put back on the map.
    void lift(int list, int index)
    {
        const TroopRecord& t = game().troop(list, index);
        // Only the slot on the unit type's own layer is cleared. The troop's record stays in its
        // country's list with its old position, so its index remains usable for the search.
        game().setUnitAt(t.col, t.row, game().masterData().unitType(t.unitTypeId)->layer(), 0, 0);
    }
};

}  // namespace

TEST_F(Searches, PlaceHexIsTheTroopsOwnHexWhenItQualifies)
{
    const int tank = map.place(0, RulesMap::kTank, 5, 5);
    lift(0, tank);
    VNQCPlaceHexSearch search(game(), 0, tank);
    search.run(5, 5, 10);
    // One hit despite a radius of 10: the search settles for the centre and does not go on to list
    // other free hexes.
    ASSERT_EQ(search.resultCount(), 1);
    EXPECT_EQ(search.hit(0).col, 5);
    EXPECT_EQ(search.hit(0).row, 5);
}

TEST_F(Searches, PlaceHexTakesTheFirstFreeHexInRingOrder)
{
    const int tank = map.place(0, RulesMap::kTank, 5, 5);
    lift(0, tank);
    map.place(1, RulesMap::kTank, 5, 5);  // someone else took its hex
    map.place(0, RulesMap::kTank, 4, 5);  // ring 1 starts west...
    map.cell(5, 4).terrainType = WtMountain;  // ...then north-west, closed to tanks
    VNQCPlaceHexSearch search(game(), 0, tank);
    search.run(5, 5, 10);
    ASSERT_EQ(search.resultCount(), 1);
    // Row 5 is shifted half a hex to the right, so the two hexes above (5,5) are (5,4) and (6,4).
    // With the centre, west and north-west ruled out, (6,4) is the next in turn.
    EXPECT_EQ(search.hit(0).col, 6);  // north-east
    EXPECT_EQ(search.hit(0).row, 4);
    // Foreign territory does not take it; its home territory does.
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) map.cell(col, row).territory = col < 6 ? 1 : 3;
    // Columns 0 to 5 now carry 1, the home territory of country 0, and the rest carry 3. The
    // previous answer (6,4) is foreign, while (5,6) on the same ring still qualifies.
    VNQCPlaceHexSearch home(game(), 0, tank);
    home.run(5, 5, 10);
    ASSERT_EQ(home.resultCount(), 1);
    EXPECT_LT(home.hit(0).col, 6);
}

TEST_F(Searches, PlaceHexFallsBackToAnOwnFacility)
{
    const int tank = map.place(0, RulesMap::kTank, 5, 5);
    lift(0, tank);
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) map.cell(col, row).terrainType = WtMountain;
    const int city = map.world().addFacility(6, 5, WtCity, 0);
    map.cell(6, 5).terrainType = WtMountain;  // no way in but as a stationed troop
    // With every hex a mountain, the same search runs twice and differs only in
    // setMayEnterFacility(). Without it the own city next door does not count, and the result is
    // empty.
    VNQCPlaceHexSearch strict(game(), 0, tank);
    strict.run(5, 5, 3);
    EXPECT_EQ(strict.resultCount(), 0);
    VNQCPlaceHexSearch inside(game(), 0, tank);
    inside.setMayEnterFacility(true);
    inside.run(5, 5, 3);
    ASSERT_EQ(inside.resultCount(), 1);
    EXPECT_EQ(inside.hit(0).col, 6);
    EXPECT_EQ(inside.hit(0).extra, city + 1);
}

TEST_F(Searches, ReachHexKeepsOnlyTheNearestRingCheapestFirst)
{
    const int tank = map.place(0, RulesMap::kTank, 1, 5);
    // The centre (7, 5) and its ring 1 are mountains: the nearest hits lie on ring 2.
    map.cell(7, 5).terrainType = WtMountain;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        // The return value can be ignored because all six neighbours of (7,5) lie on the map.
        hexNeighbour(n, 7, 5, d, 10, 10);
        map.cell(n.col, n.row).terrainType = WtMountain;
    }
    VNQCMoveRange range(game(), 0, tank);
    range.setMovementPoints(40);
    range.compute();
    VNQCReachHexSearch search(game(), range, 40);
    search.run(7, 5, 3);
    // Ring 2 has 6 * 2 = 12 hexes, all on the map and within the tank's points. The radius of 3
    // would admit a third ring, so exactly 12 hits show that the search stopped at the first ring
    // with any.
    ASSERT_EQ(search.resultCount(), 12);
    for (int i = 0; i < search.resultCount(); ++i) {
        const HexAreaHit& h = search.hit(i);
        EXPECT_EQ(hexDistance({7, 5}, {h.col, h.row}), 2);
        EXPECT_EQ(h.value, range.costAt(h.col, h.row, -1));
        if (i > 0) {
            EXPECT_LE(search.hit(i - 1).value, h.value);
        }
    }
    // Straight along row 5 from (1, 5): four steps of 2.
    EXPECT_EQ(search.hit(0).col, 5);
    EXPECT_EQ(search.hit(0).row, 5);
    EXPECT_EQ(search.hit(0).value, 8);
}

TEST_F(Searches, InterceptorsNearestFirstAndDirectFireNextDoor)
{
    const int aircraft = map.place(0, RulesMap::kAircraft, 5, 5);
    const int nextDoor = map.place(1, RulesMap::kAntiAir, 6, 5);      // distance 1, gun and rocket
    const int rocketOnly = map.place(2, RulesMap::kAntiAir, 4, 5);  // distance 1, rocket only
    // Empties the first weapon slot. Country 2 is at war with country 0 and this gun is as near as
    // nextDoor, so the missing ammunition alone keeps it out.
    game().troop(2, rocketOnly).ammunition[0] = 0;
    const int twoAway = map.place(1, RulesMap::kAntiAir, 7, 5);       // distance 2
    map.place(3, RulesMap::kAntiAir, 5, 8);                        // distance 3: beyond its reach of 2
    map.ally(0, 4);
    map.place(4, RulesMap::kAntiAir, 5, 6);                        // an ally
    (void)aircraft;
    VNQCInterceptorSearch search(game(), 0, TargetHigh, 1);
    search.run(5, 5, VNQCInterceptorSearch::kRadius);
    // Five guns stand around the aircraft, and each of the three left out fails for one reason: no
    // direct fire at distance 1, distance 3, or an alliance.
    ASSERT_EQ(search.resultCount(), 2);
    EXPECT_EQ(search.hit(0).extra, static_cast<int32_t>(makeTroopRef(1, nextDoor)));
    EXPECT_EQ(search.hit(0).value, 1);
    EXPECT_EQ(search.hit(1).extra, static_cast<int32_t>(makeTroopRef(1, twoAway)));
    EXPECT_EQ(search.hit(1).value, 2);
    // One that has intercepted already is left out.
    game().addPopupChoice(1, nextDoor);
    VNQCInterceptorSearch again(game(), 0, TargetHigh, 1);
    again.run(5, 5, VNQCInterceptorSearch::kRadius);
    ASSERT_EQ(again.resultCount(), 1);
    EXPECT_EQ(again.hit(0).extra, static_cast<int32_t>(makeTroopRef(1, twoAway)));
}

TEST_F(Searches, CommandPostWithinEightHexes)
{
    VNQCCommandPostProbe none(game(), 0);
    none.run(1, 1, VNQCCommandPostProbe::kRadius);
    EXPECT_FALSE(none.found());
    // Three diagonal steps lead from (1,1) to (3,4). Six more reach (9,4), making nine, and five
    // more reach (8,4), making eight, so the two capitals fall on either side of the limit.
    map.world().addFacility(9, 4, WtCapital, 0);  // nine hexes from (1, 1)
    VNQCCommandPostProbe tooFar(game(), 0);
    tooFar.run(1, 1, VNQCCommandPostProbe::kRadius);
    EXPECT_FALSE(tooFar.found());
    map.world().addFacility(8, 4, WtCapital, 0);  // eight
    VNQCCommandPostProbe capital(game(), 0);
    capital.run(1, 1, VNQCCommandPostProbe::kRadius);
    EXPECT_TRUE(capital.found());
    VNQCCommandPostProbe foreign(game(), 1);
    foreign.run(1, 1, VNQCCommandPostProbe::kRadius);
    EXPECT_FALSE(foreign.found());
}

TEST_F(Searches, ForeignUnitsByRelationLayerAndSight)
{
    game().createSightLayers();
    const int enemy = map.place(1, RulesMap::kTank, 4, 4);
    map.place(2, RulesMap::kTank, 5, 4);     // at peace
    map.place(3, RulesMap::kTank, 6, 4);     // allied
    map.place(1, RulesMap::kAircraft, 4, 6);  // another layer
    map.makePeace(0, 2);
    map.ally(0, 3);
    // 1 << 3 selects the tanks' layer. The fourth argument makes the search store its hits, and
    // the last admits countries that are not at war: anyForeign gains the peace partner's tank,
    // but not the ally's.
    VNQCForeignUnitSearch ground(game(), 0, 1 << 3, true, false, false);
    ground.run(5, 5, 3);
    ASSERT_EQ(ground.resultCount(), 1);
    EXPECT_EQ(ground.hit(0).extra, static_cast<int32_t>(makeTroopRef(1, enemy)));
    VNQCForeignUnitSearch anyForeign(game(), 0, 1 << 3, true, false, true);
    anyForeign.run(5, 5, 3);
    EXPECT_EQ(anyForeign.resultCount(), 2);
    // 0xFF takes in every layer, so the enemy's aircraft joins its tank and again there are two
    // hits, for another reason than before.
    VNQCForeignUnitSearch everyLayer(game(), 0, 0xFF, true, false, false);
    everyLayer.run(5, 5, 3);
    EXPECT_EQ(everyLayer.resultCount(), 2);
    // With fog of war and nothing seen, the visible-only search finds none.
    game().setRule(RuleFogOfWar, 1);
    game().recomputeSighting();
    VNQCForeignUnitSearch unseen(game(), 0, 0xFF, false, true, false);
    unseen.run(5, 5, 3);
    EXPECT_FALSE(unseen.found());
    // Nothing is stored here, so found() is the answer and the count stays 0. Without the
    // visible-only argument, the fog that hid the enemy from the previous search makes no
    // difference.
    VNQCForeignUnitSearch probe(game(), 0, 0xFF, false, false, false);
    probe.run(5, 5, 3);
    EXPECT_TRUE(probe.found());
    EXPECT_EQ(probe.resultCount(), 0);
}
