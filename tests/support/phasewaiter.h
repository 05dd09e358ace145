// Stands in for the phase thread in tests: a thread that waits in the
// user's action or production phase until the user interface answers.
#pragma once

#include "game/data/game.h"

#include <windows.h>

#include <atomic>
#include <thread>

class PhaseWaiter {
public:
    ~PhaseWaiter() { finish(); }

    // Starts waiting in the action phase (else the production phase) and
    // returns once the game shows that the user is waited for.
    void start(VNQCGame& game, bool action)
    {
        finish();
        game_ = &game;
        action_ = action;
        done_ = false;
        thread_ = std::thread([this] {
            ended_ = action_ ? game_->waitActionPhase() : game_->waitProductionPhase();
            done_ = true;
        });
        for (int i = 0; i < 2000 && !game.isWaitingForUserPhase(); ++i) Sleep(1);
    }

    // True while no answer has reached the wait (given a moment to arrive).
    bool stillWaiting(DWORD patienceMs = 300) const
    {
        for (DWORD waited = 0; waited < patienceMs && !done_; waited += 5) Sleep(5);
        return thread_.joinable() && !done_;
    }

    // 1: the phase ended, 0: answered as not ended, -1: never answered (the
    // wait is then released so that the thread can go).
    int finish()
    {
        if (!thread_.joinable()) return -1;
        int result = -1;
        if (stillWaiting(1000)) {
            if (action_) {
                game_->answerActionPhase(0);
            } else {
                game_->answerProductionPhase(0);
            }
        } else {
            result = 0;
        }
        thread_.join();
        if (result == 0) result = ended_ ? 1 : 0;
        return result;
    }

private:
    VNQCGame* game_ = nullptr;
    bool action_ = true;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<bool> ended_{false};
};
