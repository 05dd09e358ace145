#include "bench/benchgame.h"

#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/settingkeys.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The generator's own start: a first game draws the pool it drew before the
// seed was set here, so its figures compare with those of earlier builds.
constexpr unsigned kBenchRandomSeed = 1;

}  // namespace

std::unique_ptr<VNQCGame> startBenchGame(const char* mapFile)
{
    // The bench folder is a sibling of the program folder with the data.
    setDataFolderOverride("");
    setDataFolderOverride(programFolder() + "..\\program\\");
    ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(PlayNormal);
    auto game = std::make_unique<VNQCGame>();
    game->init({});
    setTheGame(game.get());
    if (!game->loadMapFile(dataPath(mapFile, DataFolderMap))) {
        std::fprintf(stderr, "cannot load the map %s\n", mapFile);
        setTheGame(nullptr);
        return nullptr;
    }
    // The load fills the pool from the run-time generator, which goes on
    // from wherever the process left it: a pool made from a fixed seed is
    // the same in every run of every build.
    std::srand(kBenchRandomSeed);
    game->randomPool().refill();
    return game;
}
