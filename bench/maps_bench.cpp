// Loading the bundled 256 x 256 map "continent" (eight countries of 1,000
// troops) into the game object, against the floor of reading the file's
// bytes into memory, the least a load must do.
#include "bench/benchgame.h"
#include "bench/benchtiming.h"
#include "framework/file.h"
#include "game/data/datapath.h"

#include <cstdio>

namespace {

constexpr int kRepetitions = 9;
constexpr const char* kMapFile = "continent.dm3";

}  // namespace

int main()
{
    auto game = startBenchGame(kMapFile);
    if (!game) return 1;
    const std::string path = dataPath(kMapFile, DataFolderMap);
    bool loaded = true;
    const BenchFigures floor = benchCase("floor: read the map file", kRepetitions, [&] {
        if (readWholeFile(path).empty()) loaded = false;
    });
    const BenchFigures load = benchCase("load continent (256 x 256, 8,000 troops)", kRepetitions,
                                        [&] { loaded = game->loadMapFile(path) && loaded; });
    benchRatio("load continent", load, floor);
    if (!loaded) {
        std::fprintf(stderr, "a load of %s failed\n", kMapFile);
        return 1;
    }
    return 0;
}
