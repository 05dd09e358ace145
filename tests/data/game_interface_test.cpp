// The game object's state for the game shell: flags, layer masks and the
// answers to the user's action and production phases.
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "tests/data/troopfixture.h"
#include "tests/support/phasewaiter.h"

#include <gtest/gtest.h>

#include <thread>


namespace {

using GameInterface = TroopFixture;

}  // namespace

TEST_F(GameInterface, StartUpShowsEveryLayerAndAcceptsInput)
{
    // Everything init is to set is first given another value, so anything it leaves alone fails
    // the checks below.
    game->scoutingLayerMask() = game->unitLayerMask() = 0;
    game->ecmAreaMask() = game->interceptionAreaMask() = 0;
    game->setInputFlag(0);
    game->setAutomaticReplayFlag(1);
    game->strategicScreenFlag() = 1;
    game->init({});
    EXPECT_EQ(game->scoutingLayerMask(), kEveryLayerMask);
    EXPECT_EQ(game->unitLayerMask(), kEveryLayerMask);
    EXPECT_EQ(game->ecmAreaMask(), VNQCGame::kEveryAreaMask);
    EXPECT_EQ(game->interceptionAreaMask(), VNQCGame::kEveryAreaMask);
    EXPECT_EQ(game->inputFlag(), 1);
    EXPECT_EQ(game->automaticReplayFlag(), 0);
    EXPECT_EQ(game->strategicScreenFlag(), 0);
}

TEST_F(GameInterface, ScoutingByLayerNeedsBothScoutingRules)
{
    for (int scouting : {0, 1}) {
        for (int layered : {0, 1}) {
            game->setRule(RuleFogOfWar, scouting);
            game->setRule(RuleLayeredSight, layered);
            // Of the four pairs only 1 and 1 gives true; layered sight alone is not enough.
            EXPECT_EQ(game->isScoutingByLayer(), scouting && layered) << scouting << layered;
        }
    }
}

TEST_F(GameInterface, APhaseAnswerReachesOnlyTheWaitOfItsOwnPhase)
{
    for (bool action : {true, false}) {
        SCOPED_TRACE(action ? "action" : "production");
        // Nobody waits: the answer is dropped and not kept for later.
        game->answerActionPhase(1);
        // If these early answers were kept, the first waiter below could end before the other
        // phase's answer is tried.
        game->answerProductionPhase(1);
        EXPECT_FALSE(game->isWaitingForUserPhase());
        for (int flag : {1, 0, 2}) {
            SCOPED_TRACE(flag);
            // Each flag gets a new waiter, so no result carries over from the wait before.
            PhaseWaiter waiter;
            waiter.start(*game, action);
            EXPECT_TRUE(game->isWaitingForUserPhase());
            // The other phase's answer does not end this wait.
            if (action) {
                game->answerProductionPhase(1);
            } else {
                game->answerActionPhase(1);
            }
            EXPECT_TRUE(waiter.stillWaiting());
            if (action) {
                game->answerActionPhase(flag);
            } else {
                game->answerProductionPhase(flag);
            }
            // Only 1 ends the phase normally.
            EXPECT_EQ(waiter.finish(), flag == 1 ? 1 : 0);
            EXPECT_FALSE(game->isWaitingForUserPhase());
        }
    }
}

TEST_F(GameInterface, AnAutomaticMoveIsPendingUntilTheTroopHasActed)
{
    struct Case {
        const char* what;
        int country;      // the troop's list
        uint8_t autoMove;
        uint16_t flags;
        uint8_t held;     // byte 94: off the map
        bool pending;
    };
    const Case cases[] = {
        {"waiting automatic move", 2, 1, 0, 0, true},
        {"no automatic move", 2, 0, 0, 0, false},
        {"already acted", 2, 1, TroopActed, 0, false},
        {"being produced", 2, 1, TroopInProduction, 0, false},
        {"held off the map", 2, 1, 0, 1, false},
        {"another country's troop", 3, 1, 0, 0, false},
    };
    game->progress().currentCountry = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lists are emptied for each case, and a game with no troops has nothing pending.
        game->clearTroopLists();
        EXPECT_FALSE(game->hasAutoMoveTroopPending());
        place(c.country, kTank);  // a troop without an automatic move first
        int index = place(c.country, kTank);
        // The fields are written after placing, so each case changes an otherwise ordinary tank. A
        // yes needs an automatic move, neither the acted nor the production flag, no hold, and an
        // owner who is the current country 2.
        TroopRecord& t = game->troop(c.country, index);
        t.autoMove = c.autoMove;
        t.flags = c.flags;
        t.carryOverHigh = c.held;
        EXPECT_EQ(game->hasAutoMoveTroopPending(), c.pending);
    }
    // The civil side and "nobody" have no automatic moves to wait for.
    game->progress().currentCountry = 9;
    EXPECT_FALSE(game->hasAutoMoveTroopPending());
}

TEST_F(GameInterface, ASurrenderRecordsTheCountry)
{
    // -1 stands for no surrender. Number 8 is not taken, so the value stays until country 3 gives
    // up.
    EXPECT_EQ(game->surrenderedCountry(), -1);
    game->surrenderCountry(8);
    EXPECT_EQ(game->surrenderedCountry(), -1);
    game->surrenderCountry(3);
    EXPECT_EQ(game->surrenderedCountry(), 3);
}

TEST_F(GameInterface, AFlagRaisedByAnotherThreadHoldsTheUserUntilCleared)
{
    struct Case {
        const char* what;
        // A pointer to the setter lets one loop drive three flags that are raised and cleared in
        // the same way.
        void (VNQCGame::*set)(bool);
        bool waitsForUser;  // while the flag is up
    };
    const Case cases[] = {
        {"map command", &VNQCGame::setCommandRunning, false},
        {"route setting", &VNQCGame::setRouteSettingRunning, false},
        {"battle", &VNQCGame::setBattleInProgress, true},
    };
    game->startSession();
    PhaseWaiter waiter;
    waiter.start(*game, true);
    // Both questions must be yes before a flag is raised; otherwise a no inside the loop would
    // prove nothing.
    ASSERT_TRUE(game->isWaitingForUser());
    ASSERT_TRUE(game->canInterruptGame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The phase thread's side raises the flag; the user interface reads it.
        std::thread([&] { (game.get()->*c.set)(true); }).join();
        // The setting thread is joined before this read, so the flag is surely written. A battle
        // still counts as waiting for the user, a command or route setting does not, and all three
        // forbid an interruption.
        EXPECT_EQ(game->isWaitingForUser(), c.waitsForUser);
        EXPECT_FALSE(game->canInterruptGame());
        std::thread([&] { (game.get()->*c.set)(false); }).join();
        EXPECT_TRUE(game->isWaitingForUser());
        EXPECT_TRUE(game->canInterruptGame());
    }
    waiter.finish();
    game->closeSession();
}
