// A game object, not initialised, made the current game for one test.
#pragma once

#include "game/data/datapath.h"
#include "game/data/game.h"
#include "tests/shell/gameprogram.h"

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

// The built program's folder as the data folder for one test, so that a main
// window finds its sounds and pictures there.
class ScopedProgramDataFolder {
public:
    ScopedProgramDataFolder()
    {
        std::string program = programPath();
        program.resize(program.find_last_of('\\') + 1);
        setDataFolderOverride(program);
    }
    ~ScopedProgramDataFolder() { setDataFolderOverride(""); }
    ScopedProgramDataFolder(const ScopedProgramDataFolder&) = delete;
    ScopedProgramDataFolder& operator=(const ScopedProgramDataFolder&) = delete;
};
