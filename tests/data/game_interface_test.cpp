// The game object's state for the game shell: flags, layer masks and the
// hand-shakes of the user's action and production phases.
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "tests/data/troopfixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using GameInterface = TroopFixture;

// Opens one of the two phase requests, answers it and closes it.
struct PhaseRequest {
    const char* name;
    ktCEvent* (VNQCGame::*open)();
    int (VNQCGame::*close)();
    void (VNQCGame::*answer)(int);
};
const PhaseRequest kPhaseRequests[] = {
    {"action", &VNQCGame::openActionRequest, &VNQCGame::closeActionRequest, &VNQCGame::answerActionPhase},
    {"production", &VNQCGame::openProductionRequest, &VNQCGame::closeProductionRequest,
     &VNQCGame::answerProductionPhase},
};

}  // namespace

TEST_F(GameInterface, StartUpShowsEveryLayerAndAcceptsInput)
{
    game->scoutingLayerMask() = game->unitLayerMask() = 0;
    game->ecmAreaMask() = game->interceptionAreaMask() = 0;
    game->setInputFlag(0);
    game->setAutomaticReplayFlag(1);
    game->strategicScreenFlag() = 1;
    game->init({});
    EXPECT_EQ(game->scoutingLayerMask(), 255);
    EXPECT_EQ(game->unitLayerMask(), 255);
    EXPECT_EQ(game->ecmAreaMask(), 7);
    EXPECT_EQ(game->interceptionAreaMask(), 7);
    EXPECT_EQ(game->inputFlag(), 1);
    EXPECT_EQ(game->automaticReplayFlag(), 0);
    EXPECT_EQ(game->strategicScreenFlag(), 0);
}

TEST_F(GameInterface, ScoutingByLayerNeedsBothScoutingRules)
{
    for (int scouting : {0, 1}) {
        for (int layered : {0, 1}) {
            game->setRule(RuleScouting, scouting);
            game->setRule(RuleLayeredSight, layered);
            EXPECT_EQ(game->isScoutingByLayer(), scouting && layered) << scouting << layered;
        }
    }
}

TEST_F(GameInterface, APhaseAnswerReachesOnlyAnOpenRequest)
{
    for (const PhaseRequest& r : kPhaseRequests) {
        SCOPED_TRACE(r.name);
        // No request: the answer is dropped, nothing waits.
        (game.get()->*r.answer)(1);
        EXPECT_FALSE(game->isWaitingForUserFlag());
        for (int flag : {1, 0, 2}) {
            ktCEvent* request = (game.get()->*r.open)();
            ASSERT_NE(request, nullptr);
            EXPECT_TRUE(game->isWaitingForUserFlag());
            EXPECT_FALSE(request->wait(0));
            (game.get()->*r.answer)(flag);
            EXPECT_TRUE(request->wait(0));
            // Only 1 ends the phase normally.
            EXPECT_EQ((game.get()->*r.close)(), flag == 1 ? 1 : 0);
            EXPECT_FALSE(game->isWaitingForUserFlag());
        }
        // A late answer after the wait has gone changes nothing.
        (game.get()->*r.answer)(1);
        EXPECT_EQ((game.get()->*r.close)(), 0);
    }
}

TEST_F(GameInterface, TheActionAnswerDoesNotEndTheProductionWait)
{
    ktCEvent* production = game->openProductionRequest();
    game->answerActionPhase(1);
    EXPECT_FALSE(production->wait(0));
    game->answerProductionPhase(1);
    EXPECT_TRUE(production->wait(0));
    EXPECT_EQ(game->closeProductionRequest(), 1);
}

TEST_F(GameInterface, AWaitingThreadGetsTheUsersAnswer)
{
    ktCEvent* request = game->openActionRequest();
    int answer = -1;
    std::thread waiter([&] {
        while (!request->wait(500)) {
        }
        answer = game->closeActionRequest();
    });
    Sleep(50);
    game->answerActionPhase(1);
    waiter.join();
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(game->isWaitingForUserFlag());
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
        game->clearTroopLists();
        EXPECT_FALSE(game->hasAutoMoveTroopPending());
        place(c.country, kTank);  // a troop without an automatic move first
        int index = place(c.country, kTank);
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
    EXPECT_EQ(game->surrenderedCountry(), -1);
    game->surrenderCountry(8);
    EXPECT_EQ(game->surrenderedCountry(), -1);
    game->surrenderCountry(3);
    EXPECT_EQ(game->surrenderedCountry(), 3);
}
