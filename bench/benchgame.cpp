#include "bench/benchgame.h"

#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/settingkeys.h"

#include <cstdio>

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
    return game;
}
