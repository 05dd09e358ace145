// Movement ranges read the step into each hex from a table kept for as long
// as the map's cells are not handed out for writing. After a rule changes
// the map, a range built as the game builds it must answer as one whose
// table is worked out afresh, and differ from the range before the change
// (else the change never reached it and the comparison shows nothing).
#pragma once

#include "game/data/game.h"
#include "game/rules/moverange.h"

#include <gtest/gtest.h>

#include <functional>

// setUp chooses the troop's settings on a range of (country, troop).
inline testing::AssertionResult keptStepsAnswerAsFresh(VNQCGame& game, int country, int troop,
                                                       const VNQCMoveRange& before,
                                                       const std::function<void(VNQCMoveRange&)>& setUp)
{
    VNQCMoveRange kept(game, country, troop);
    setUp(kept);
    kept.compute();
    // Every table is worked out again for the next build.
    game.noteHexesWritable();
    VNQCMoveRange fresh(game, country, troop);
    setUp(fresh);
    fresh.compute();
    if (fresh.sameResult(before)) return testing::AssertionFailure() << "the change did not reach the range";
    if (!kept.sameResult(fresh)) return testing::AssertionFailure() << "the kept steps answer unlike fresh ones";
    return testing::AssertionSuccess();
}
