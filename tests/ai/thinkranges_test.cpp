// The think's range set of one troop: built when first asked for, kept
// for the actions while nothing changes, and built again for the next
// action once a command has moved another troop.
#include "game/ai/thinkranges.h"
#include "game/data/game.h"
#include "game/rules/commandrules.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "game/rules/windowservices.h"
#include "tests/ai/actionphase.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kTank = 302;

// 12 x 8 plains, both capitals far apart; two tanks of country 0 side by
// side in the west, one enemy tank in the east corner; with the strait, sea
// down column 7 between them.
std::string plainsWithTanks(bool strait = false)
{
    std::string t = "size 12 8\nturns 20\n";
    t += reinterpret_cast<const char*>(u8"country 0 青の国 comp funds=0\ncountry 1 赤の国 user funds=0\n");
    t += reinterpret_cast<const char*>(u8"legend . 平地\nlegend C 首都\nlegend ~ 海\nterrain\n");
    for (int r = 0; r < 8; ++r) {
        std::string row(12, '.');
        if (strait) row[7] = '~';
        if (r == 4) row[0] = 'C';
        if (r == 0) row[11] = 'C';
        t += row + "\n";
    }
    t += "troop 0 302 3 3\ntroop 0 302 5 3\ntroop 1 302 11 7\n";
    return t;
}

// The map loaded and country 0's Action phase begun: the watcher is the
// tank at (3, 3), the mover the one at (5, 3).
struct TwoTanks {
    explicit TwoTanks(bool strait)
    {
        VNQCMapSource source(h.game().masterData());
        source.parse(plainsWithTanks(strait));
        loaded = h.loadMapImage(source.build().image());
        if (!loaded) return;
        session = beginActionPhase(h.game(), 0);
        watcher = h.game().troop(0, 0).col == 3 ? 0 : 1;
        mover = 1 - watcher;
    }
    // The mover goes to the hex by a command of the computer.
    void move(int col, int row)
    {
        VNQCGame& game = h.game();
        VNQCMoveRange range(game, 0, mover);
        range.setMovementPoints(game.troop(0, mover).fuel);
        range.setMarkUnits(true);
        range.compute();
        ASSERT_GE(range.normalCostAt(col, row), 0);
        session->beginComputerCommand(0, mover, &range);
        session->computerMoveAndAct(col, row, 0, 0, 0, false);
        session->endComputerCommand();
        ASSERT_EQ(game.troop(0, mover).col, col);
        ASSERT_EQ(game.troop(0, mover).row, row);
    }

    GameHarness h{PlayNormal};
    bool loaded = false;
    std::shared_ptr<VNQCCommandSession> session;
    int watcher = 0, mover = 1;
};

bool marksOwnUnit(const VNQCMoveRange& range, int col, int row)
{
    return (range.flagsAt(col, row) & MoveOwnAnyLayer) != 0;
}

TEST(ThinkRanges, ARangeOutdatedByAnotherTroopsMoveIsBuiltAgainForTheNextAction)
{
    TwoTanks f(false);
    ASSERT_TRUE(f.loaded);
    VNQCGame& game = f.h.game();
    const std::shared_ptr<VNQCCommandSession>& session = f.session;
    ASSERT_EQ(game.troopCount(0), 2);
    const int watcher = f.watcher;
    const int mover = f.mover;
    ASSERT_EQ(game.troop(0, mover).col, 5);

    VNQCThinkRangeSet set(game, *session, 0, watcher, 0);
    EXPECT_EQ(set.computations(), 0) << "nothing is built before it is asked for";
    const VNQCMoveRange* a = set.rangeA();
    EXPECT_EQ(set.computations(), 1);
    EXPECT_TRUE(marksOwnUnit(*a, 5, 3));
    EXPECT_FALSE(marksOwnUnit(*a, 4, 6));
    // Asked again with nothing changed: the same range, not built again.
    set.dropOutdated();
    EXPECT_EQ(set.rangeA(), a);
    EXPECT_EQ(set.computations(), 1);
    EXPECT_TRUE(set.fits(watcher, 0));
    EXPECT_FALSE(set.fits(watcher, 1));
    EXPECT_FALSE(set.fits(mover, 0));

    // The other tank moves by a command of the computer.
    f.move(4, 6);
    if (HasFatalFailure()) return;

    // The action that holds the range keeps it as it found it ...
    EXPECT_TRUE(marksOwnUnit(*set.rangeA(), 5, 3));
    EXPECT_EQ(set.computations(), 1);
    // ... the next one gets it built for the map as it is now: the old
    // range would send a troop round a hex that is empty and into one
    // that is taken.
    set.dropOutdated();
    const VNQCMoveRange* again = set.rangeA();
    EXPECT_EQ(set.computations(), 2);
    EXPECT_FALSE(marksOwnUnit(*again, 5, 3));
    EXPECT_TRUE(marksOwnUnit(*again, 4, 6));
    // Ranges B and C, never asked for, are built at their first use from
    // the map as it is.
    EXPECT_TRUE(marksOwnUnit(*set.rangeB(), 4, 6));
    EXPECT_EQ(set.computations(), 3);
    // The watcher itself has not moved: the set still fits it.
    EXPECT_FALSE(set.hasMoved());
    EXPECT_TRUE(set.fits(watcher, 0));
}

// A range A of the troop built afresh, as the think builds it.
bool sameAsFresh(VNQCGame& game, int troop, const VNQCMoveRange& range)
{
    VNQCMoveRange fresh(game, 0, troop);
    fresh.setMovementPoints(game.troop(0, troop).fuel);
    fresh.setMarkUnits(true);
    fresh.setMarksInWindowOnly(true);
    fresh.setSecondPass(true);
    fresh.setAvoidMinefields(true);
    fresh.setThinkMapFilter(true);
    fresh.compute();
    fresh.markTargets(false);
    return fresh.sameResult(range);
}

TEST(ThinkRanges, AKeptSearchIsLaidOutAgainOnlyWhileTheHexesItReadAreUnchanged)
{
    TwoTanks f(true);
    ASSERT_TRUE(f.loaded);
    VNQCGame& game = f.h.game();
    const std::shared_ptr<VNQCCommandSession>& session = f.session;
    ASSERT_EQ(game.troopCount(0), 2);
    const int watcher = f.watcher;
    VNQCThinkKeptRanges kept;
    VNQCThinkRangeSet::resetReuse();
    {
        VNQCThinkRangeSet first(game, *session, 0, watcher, 0, &kept);
        const VNQCMoveRange* a = first.rangeA();
        EXPECT_EQ(first.computations(), 1);
        ASSERT_GE(a->normalCostAt(6, 3), 0) << "the tank reaches the shore";
        ASSERT_LT(a->normalCostAt(8, 3), 0) << "and nothing beyond the strait";
        EXPECT_TRUE(marksOwnUnit(*a, 5, 3));
    }
    EXPECT_FALSE(kept.searches[0].empty());

    // The other tank moves beside the watcher: an own troop stops no move,
    // so the next pass lays the search out again; the marks are the map's
    // as it is now.
    f.move(3, 4);
    if (HasFatalFailure()) return;
    {
        VNQCThinkRangeSet second(game, *session, 0, watcher, 1, &kept);
        const VNQCMoveRange* a = second.rangeA();
        EXPECT_EQ(second.computations(), 0) << "laid out again";
        EXPECT_TRUE(kept.searches[0].reused());
        EXPECT_FALSE(marksOwnUnit(*a, 5, 3));
        EXPECT_TRUE(marksOwnUnit(*a, 3, 4));
        EXPECT_TRUE(sameAsFresh(game, watcher, *a));
    }

    // A hex beyond the strait, which the search never looked at, turns to
    // sea: still laid out again, and still the fresh build's answer.
    const std::uint8_t sea = game.hexCell(7, 0).terrainType;
    game.hexCell(10, 2).terrainType = sea;
    {
        VNQCThinkRangeSet third(game, *session, 0, watcher, 2, &kept);
        const VNQCMoveRange* a = third.rangeA();
        EXPECT_EQ(third.computations(), 0);
        EXPECT_TRUE(sameAsFresh(game, watcher, *a));
    }

    // A hex on the way turns to sea: searched again, the tank now goes round.
    const int before = [&] {
        VNQCThinkRangeSet probe(game, *session, 0, watcher, 0, nullptr);
        return probe.rangeA()->normalCostAt(5, 3);
    }();
    for (int r = 0; r < 8; ++r)
        if (r != 7) game.hexCell(4, r).terrainType = sea;
    {
        VNQCThinkRangeSet fourth(game, *session, 0, watcher, 0, &kept);
        const VNQCMoveRange* a = fourth.rangeA();
        EXPECT_EQ(fourth.computations(), 1) << "searched again";
        EXPECT_FALSE(kept.searches[0].reused());
        EXPECT_GT(a->normalCostAt(5, 3), before) << "the way round the new water is dearer";
        EXPECT_TRUE(sameAsFresh(game, watcher, *a));
    }
    const VNQCThinkRangeReuse reuse = VNQCThinkRangeSet::reuse();
    EXPECT_EQ(reuse.reused, 2u);
    EXPECT_EQ(reuse.builds, 3u) << "the two searches with the kept ones and the probe's";
}

}  // namespace
