// The sector scans and ring scans over the map analysis's grid.
#include "game/ai/sectorscans.h"
#include "game/ai/thinkmap.h"
#include "game/rules/moverange.h"
#include "tests/rules/rulesmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the hexes and weights a plain sector scan hands to visit.
class RecordingScan : public VNQCSectorScan {
public:
    using VNQCSectorScan::VNQCSectorScan;
    // Filled in step with weights: entry k of both belongs to the k-th hex visited, so a test can
    // look up a hex by its place in the scan.
    std::vector<HexPoint> hexes;
    std::vector<int> weights;

protected:
    // Replaces the base's visit altogether, so nothing is judged and the scan is never cut short.
    // It relies on the base having set hexWeight_ for this hex before the call.
    void visit(int col, int row) override
    {
        hexes.push_back({col, row});
        weights.push_back(hexWeight_);
    }
};

// Counts the hexes a reach scan looks at before it ends. The count goes up before the call is
// passed on, so the hex at which the scan decides to stop is counted too.
class CountingReachScan : public VNQCSectorReachScan {
public:
    using VNQCSectorReachScan::VNQCSectorReachScan;
    int visits = 0;

protected:
    void visit(int col, int row) override
    {
        ++visits;
        VNQCSectorReachScan::visit(col, row);
    }
};

// Writes the sectors down as one string, so a single comparison checks which sectors were visited
// and in what order.
class RecordingRingScan : public VNQCSectorRingScan {
public:
    using VNQCSectorRingScan::VNQCSectorRingScan;
    std::string order;

protected:
    void visit(int sx, int sy) override { order += "(" + std::to_string(sx) + "," + std::to_string(sy) + ")"; }
};

// Analyses the bare map before each test. Facilities and troops that a test adds afterwards are
// not followed by another update, so the scans have to find them without one.
class Scans : public testing::Test {
protected:
    // 20 x 13 hexes: sectors 3 x 2, the last 4 columns by 5 rows.
    RulesMap map{20, 13};
    VNQCGame& game() { return map.game(); }
    VNQCThinkMap& think() { return *game().thinkMap(); }
    void SetUp() override
    {
        game().country(0).thinkMode = 1;
        think().update(game(), 0);
    }
    VNQCMoveRange rangeFrom(int col, int row, int points)
    {
        VNQCMoveRange range = VNQCMoveRange::fromPosition(game(), 0, col, row, RulesMap::kTrackMovement, 3);
        // The points must be set before compute, which works the range out from them. With 0
        // points only the starting hex is reachable.
        range.setMovementPoints(points);
        range.compute();
        return range;
    }
};

}  // namespace

TEST_F(Scans, FullAndClippedSectorsVisitInRowOrderWithCentredWeights)
{
    RecordingScan full(game(), think());
    full.run(0, 0);
    ASSERT_EQ(full.hexes.size(), 64u);
    EXPECT_EQ(full.hexes[0], (HexPoint{0, 0}));
    EXPECT_EQ(full.hexes[9], (HexPoint{1, 1}));
    // An unclipped sector has 8 hexes a row, so a hex lies at row * 8 + column: (3,3) is entry 27,
    // the centre of weight 0, and entry 63 is the far corner (7,7).
    EXPECT_EQ(full.weights[3 * 8 + 3], 0);
    EXPECT_EQ(full.weights[63], 6);

    RecordingScan clipped(game(), think());
    // The weights shift with the clipping so that 0 stays near the middle of what is left. Hex
    // (17,10) is entry 2 * 4 + 1 = 9 and takes table row 1 + 2 = 3, column 2 + 1 = 3, the zero
    // entry.
    clipped.run(2, 1);  // columns 16-19, rows 8-12
    ASSERT_EQ(clipped.hexes.size(), 20u);
    EXPECT_EQ(clipped.hexes.front(), (HexPoint{16, 8}));
    EXPECT_EQ(clipped.hexes.back(), (HexPoint{19, 12}));
    // Table rows 1-5, columns 2-5.
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(clipped.weights[k], VNQCSectorScan::kWeights[1 + k / 4][2 + k % 4]) << k;
}

TEST_F(Scans, FacilityScanTakesTheChosenOwnersNearestFirst)
{
    map.ally(0, 1);
    const int corner = map.world().addFacility(0, 0, WtCity, 0);  // weight 5
    map.world().addFacility(1, 1, WtCity, 1);                      // allied
    map.world().addFacility(5, 5, WtCity, -1);                     // unowned
    const int middle = map.world().addFacility(3, 3, WtCity, 0);   // weight 0
    VNQCSectorFacilityScan own(game(), think(), 0);
    own.takeOwn = true;
    own.run(0, 0);
    // The corner city was added first and is visited first, yet comes second: hits are sorted by
    // weight, 0 before 5. The extra field holds the facility's index plus one.
    ASSERT_EQ(own.hits().count(), 2);
    EXPECT_EQ(own.hits().hit(0).extra, middle + 1);
    EXPECT_EQ(own.hits().hit(0).value, 0);
    EXPECT_EQ(own.hits().hit(1).extra, corner + 1);
    EXPECT_EQ(own.hits().hit(1).value, 5);

    VNQCSectorFacilityScan others(game(), think(), 0);
    others.takeUnowned = others.takeAllied = true;
    others.run(0, 0);
    EXPECT_EQ(others.hits().count(), 2);
    VNQCSectorFacilityScan none(game(), think(), 0);
    // Every city here is own, allied or unowned, so asking for the remaining owners alone finds
    // nothing.
    none.takeOther = true;
    none.run(0, 0);
    EXPECT_EQ(none.hits().count(), 0);
}

TEST_F(Scans, ReachScanEndsPastTheWeightOfItsLastHit)
{
    // Only the centre hex (3,3) is reachable: accepted with weight 0, the
    // scan ends at the next hex, (4,3), of weight 1.
    VNQCMoveRange still = rangeFrom(3, 3, 0);
    CountingReachScan centre(game(), think(), 0, still);
    centre.run(0, 0);
    ASSERT_EQ(centre.hits().count(), 1);
    EXPECT_EQ(centre.hits().hit(0).value, 0);
    // Three whole rows of 8, then columns 0 to 4 of row 3, make 29 visits.
    EXPECT_EQ(centre.visits, 3 * 8 + 4 + 1);

    // Everything reachable but only weight 5 wanted: the scan runs to the
    // last hex (weight 6) and takes the eight hexes of weight 5.
    VNQCMoveRange wide = rangeFrom(3, 3, 100);
    CountingReachScan rim(game(), think(), 0, wide);
    rim.minWeight = 5;
    rim.run(0, 0);
    EXPECT_EQ(rim.visits, 64);
    ASSERT_EQ(rim.hits().count(), 8);
    // A reach hit's value is not the bare weight, as it is in the facility scan: weight 5 gives
    // 5000 or more, so the weight outranks whatever is added to it.
    for (int k = 0; k < 8; ++k) EXPECT_GE(rim.hits().hit(k).value, 5000);
    for (int k = 1; k < 8; ++k) EXPECT_LE(rim.hits().hit(k - 1).value, rim.hits().hit(k).value);

    // Nothing reachable: nothing found.
    VNQCMoveRange elsewhere = rangeFrom(12, 12, 0);
    // Hex (12,12) lies in sector (1,1), so a range that holds only that hex has nothing in sector
    // (0,0).
    CountingReachScan empty(game(), think(), 0, elsewhere);
    empty.run(0, 0);
    EXPECT_EQ(empty.hits().count(), 0);
}

TEST_F(Scans, ReachScanKeepsClearOfItsOwnKind)
{
    VNQCMoveRange wide = rangeFrom(3, 3, 100);
    // Placed after the range was computed, so the scout has no part in what is reachable and only
    // the proximity rule can keep hits away from it.
    map.place(0, RulesMap::kScout, 3, 3);  // unit-type code 19
    VNQCSectorReachScan spaced(game(), think(), 0, wide);
    spaced.proximityKind = 19;
    spaced.proximityRadius = 1;
    spaced.run(0, 0);
    for (int k = 0; k < spaced.hits().count(); ++k) {
        const SectorScanHit& h = spaced.hits().hit(k);
        EXPECT_GT(hexDistance({h.col, h.row}, {3, 3}), 1);
    }
    // Without this the loop above would also pass on an empty list.
    EXPECT_GT(spaced.hits().count(), 0);
}

TEST(RingScans, RingOrderOnASmallGrid)
{
    RulesMap map{24, 24};  // 3 x 3 sectors
    map.game().thinkMap()->update(map.game(), 0);
    RecordingRingScan scan(map.game(), *map.game().thinkMap());
    scan.run(0, 0, 0, 100);
    // Rings are square. Each gives its top row, its bottom row, then the sides without their
    // corners, and sectors off the grid are skipped. From (0,0) ring 1 is left with (0,1)(1,1)
    // below and (1,0) at the side. The upper bound of 100 simply reaches past the grid.
    EXPECT_EQ(scan.order, "(0,0)(0,1)(1,1)(1,0)(0,2)(1,2)(2,2)(2,0)(2,1)");
    RecordingRingScan outer(map.game(), *map.game().thinkMap());
    // First and last ring are both 1, so the centre (1,1) is left out and the other eight sectors
    // remain.
    outer.run(1, 1, 1, 1);
    EXPECT_EQ(outer.order, "(0,0)(1,0)(2,0)(0,2)(1,2)(2,2)(0,1)(2,1)");
}

TEST(RingScans, FirstHitOnlyStopsAtTheCentre)
{
    RulesMap map{24, 24};
    map.game().thinkMap()->update(map.game(), 0);
    // No facility is added, and the band from 0 to 15 accepts all nine sectors while the one from
    // 1 to 15 accepts none. The centre therefore already qualifies, and with firstHitOnly the scan
    // ends there.
    VNQCFacilityShareRingScan any(map.game(), *map.game().thinkMap(), 0, 15);
    any.firstHitOnly = true;
    any.run(1, 1, 0, 100);
    EXPECT_EQ(any.hits().count(), 1);
    VNQCFacilityShareRingScan all(map.game(), *map.game().thinkMap(), 0, 15);
    all.run(1, 1, 0, 100);
    EXPECT_EQ(all.hits().count(), 9);
    VNQCFacilityShareRingScan none(map.game(), *map.game().thinkMap(), 1, 15);
    none.run(1, 1, 0, 100);
    EXPECT_EQ(none.hits().count(), 0);
}

TEST(RingScans, ShufflingDrawsOnlyForRunsOfEqualRings)
{
    RulesMap map{8, 8};
    SectorHitList hits;
    const int rings[5] = {0, 1, 1, 1, 2};
    // The last argument is the ring, and column and value are both k, so a hit can still be
    // recognised by its column after the shuffle.
    for (int k = 0; k < 5; ++k) hits.add(k, 0, k, rings[k]);
    map.game().randomPool().refill();
    map.game().randomPool().setCursor(0, 0);
    const int before = map.game().randomPool().position();
    hits.shuffleEqualRings(map.game());
    // Only the three hits of ring 1 form a run, at one draw each; the single hits of rings 0 and 2
    // cost no draw and keep their places. An extra draw would shift every later random result.
    EXPECT_EQ(map.game().randomPool().position() - before, 3);
    EXPECT_EQ(hits.hit(0).col, 0);
    EXPECT_EQ(hits.hit(4).col, 4);
    int sum = 0;
    for (int k = 1; k <= 3; ++k) sum += hits.hit(k).col;
    // The order within the run is left to chance, so only the sum of its columns is checked.
    EXPECT_EQ(sum, 1 + 2 + 3);
}

TEST(RingScans, ContestedSectorsAndSightBands)
{
    RulesMap map{24, 24};
    VNQCThinkMap& think = *map.game().thinkMap();
    map.game().country(0).capitalColumn = 4;
    map.game().country(0).capitalRow = 4;
    map.world().addFacility(4, 4, WtCity, 0);  // the box of facilities is sector (0,0) alone
    think.update(map.game(), 0);
    // Ground (3): enemy 3 against own 6 is taken (value 3), own 7 is not.
    think.setLayerStrength(VNQCThinkMap::SideOther, 1, 0, 3, 3);
    // The strengths are written after the update, so the scan reads these figures. Enemy strength
    // is set by layer and own strength by category, both under index 3.
    think.setCategoryStrength(VNQCThinkMap::SideOwnAndAllied, 1, 0, 3, 6);
    think.setLayerStrength(VNQCThinkMap::SideOther, 0, 1, 3, 3);
    think.setCategoryStrength(VNQCThinkMap::SideOwnAndAllied, 0, 1, 3, 7);
    VNQCContestedRingScan contested(map.game(), think, 3);
    contested.run(0, 0, 0, 100);
    ASSERT_EQ(contested.hits().count(), 1);
    EXPECT_EQ(contested.hits().hit(0).col, 1);
    EXPECT_EQ(contested.hits().hit(0).row, 0);
    EXPECT_EQ(contested.hits().hit(0).value, 3);

    // Sight 0 everywhere (no sighting layers): every sector in the band
    // 0..0, outside the facility box marked with ring + 100, sorted by it.
    VNQCSightDensityRingScan unseen(map.game(), think, 0, 0, 3);
    unseen.run(0, 0, 0, 100);
    ASSERT_EQ(unseen.hits().count(), 9);
    EXPECT_EQ(unseen.hits().hit(0).extra, 0);
    EXPECT_EQ(unseen.hits().hit(1).extra, 101);
    // Sector (0,0) is inside the box and keeps its plain ring 0. The three sectors of ring 1
    // follow with 101, then the five of ring 2 with 102, which makes nine.
    EXPECT_EQ(unseen.hits().hit(8).extra, 102);
    // The same sectors with a band that starts at 1: a sight of 0 falls below it everywhere.
    VNQCSightDensityRingScan seen(map.game(), think, 1, 15, 3);
    seen.run(0, 0, 0, 100);
    EXPECT_EQ(seen.hits().count(), 0);
}
