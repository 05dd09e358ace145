// Loading the bundled 256 x 256 map "continent" (eight countries of 1,000
// troops) into the game object, against the floor of reading the file's
// bytes into memory, the least a load must do.
#include "bench/benchgame.h"
#include "bench/benchtiming.h"
#include "game/data/datapath.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kRepetitions = 9;
constexpr const char* kMapFile = "continent.map";

size_t readWholeFile(const std::string& path)
{
    static std::vector<char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return got;
}

}  // namespace

int main()
{
    auto game = startBenchGame(kMapFile);
    if (!game) return 1;
    const std::string path = dataPath(kMapFile, DataFolderMap);
    const BenchFigures floor = benchCase("floor: read the map file", kRepetitions, [&] { readWholeFile(path); });
    bool loaded = true;
    const BenchFigures load = benchCase("load continent (256 x 256, 8,000 troops)", kRepetitions,
                                        [&] { loaded = game->loadMapFile(path) && loaded; });
    benchRatio("load continent", load, floor);
    if (!loaded) {
        std::fprintf(stderr, "a load of %s failed\n", kMapFile);
        return 1;
    }
    return 0;
}
