// A game object, not initialised, made the current game for one test.
#pragma once

#include "game/data/game.h"

#include <memory>

class ScopedTestGame {
public:
    ScopedTestGame() : previous_(theGame()), game_(std::make_unique<VNQCGame>()) { setTheGame(game_.get()); }
    ~ScopedTestGame()
    {
        game_.reset();
        setTheGame(previous_);
    }
    ScopedTestGame(const ScopedTestGame&) = delete;
    ScopedTestGame& operator=(const ScopedTestGame&) = delete;

    VNQCGame& operator*() { return *game_; }
    VNQCGame* operator->() { return game_.get(); }

private:
    VNQCGame* previous_;
    std::unique_ptr<VNQCGame> game_;
};
