// Turn rules under which the computer's countries stand still and buy
// nothing (the civil side still moves), for the games that follow one user
// country and would otherwise see the other side's moves, captures and
// purchases too.
#pragma once

#include "game/data/game.h"
#include "game/rules/turnrules.h"

#include <atomic>

struct PassiveComputerRules : VNQCTurnRules {
    using VNQCTurnRules::VNQCTurnRules;
    int runThinkTurn(int country, const std::atomic<bool>* stop) override
    {
        return country == kCivilSide ? VNQCTurnRules::runThinkTurn(country, stop) : 0;
    }
    void produceForComputer(int) override {}
};
