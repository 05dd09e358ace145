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
// side in the west, one enemy tank in the east corner.
std::string plainsWithTanks()
{
    std::string t = "size 12 8\nturns 20\n";
    t += reinterpret_cast<const char*>(u8"country 0 青の国 comp funds=0\ncountry 1 赤の国 user funds=0\n");
    t += reinterpret_cast<const char*>(u8"legend . 平地\nlegend C 首都\nterrain\n");
    for (int r = 0; r < 8; ++r) {
        std::string row(12, '.');
        if (r == 4) row[0] = 'C';
        if (r == 0) row[11] = 'C';
        t += row + "\n";
    }
    t += "troop 0 302 3 3\ntroop 0 302 5 3\ntroop 1 302 11 7\n";
    return t;
}

bool marksOwnUnit(const VNQCMoveRange& range, int col, int row)
{
    return (range.flagsAt(col, row) & MoveOwnAnyLayer) != 0;
}

TEST(ThinkRanges, ARangeOutdatedByAnotherTroopsMoveIsBuiltAgainForTheNextAction)
{
    GameHarness h(PlayNormal);
    VNQCMapSource source(h.game().masterData());
    source.parse(plainsWithTanks());
    ASSERT_TRUE(h.loadMapImage(source.build().image()));
    VNQCGame& game = h.game();
    std::shared_ptr<VNQCCommandSession> session = beginActionPhase(game, 0);
    ASSERT_EQ(game.troopCount(0), 2);
    const int watcher = game.troop(0, 0).col == 3 ? 0 : 1;
    const int mover = 1 - watcher;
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
    VNQCMoveRange moverRange(game, 0, mover);
    moverRange.setMovementPoints(game.troop(0, mover).fuel);
    moverRange.setMarkUnits(true);
    moverRange.compute();
    ASSERT_GE(moverRange.normalCostAt(4, 6), 0);
    session->beginComputerCommand(0, mover, &moverRange);
    session->computerMoveAndAct(4, 6, 0, 0, 0, false);
    session->endComputerCommand();
    ASSERT_EQ(game.troop(0, mover).col, 4);
    ASSERT_EQ(game.troop(0, mover).row, 6);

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

}  // namespace
