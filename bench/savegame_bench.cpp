// Saving and loading the 256 x 256 eight-country game of "continent" with
// fog of war by layer (every section written, sight planes included),
// against the floor of writing and reading the same number of bytes raw
// through the same file calls.
#include "bench/benchgame.h"
#include "bench/benchtiming.h"
#include "framework/file.h"
#include "game/data/rulenumbers.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kRepetitions = 9;
constexpr const char* kMapFile = "continent.dm3";

std::string tempPath(const char* name)
{
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    return std::string(base) + name;
}

}  // namespace

int main()
{
    auto game = startBenchGame(kMapFile);
    if (!game) return 1;
    for (int c = 0; c < kCountryCount; ++c)
        if (game->country(c).control != ControlAbsent) {
            game->country(c).control = c == 0 ? ControlUser : ControlComputer;
            if (game->country(c).inPlay == 0) game->country(c).inPlay = 1;
        }
    game->setRule(RuleFogOfWar, 1);
    game->setRule(RuleLayeredSight, 1);
    game->startSession();  // no phase thread: the game stands at its start
    const std::string path = tempPath("vnq_bench_save.gc3"), raw = tempPath("vnq_bench_raw.bin");
    bool ok = game->saveToFile(path, false);
    const std::vector<uint8_t> bytes = ok ? readWholeFile(path) : std::vector<uint8_t>();
    std::printf("save size: %zu bytes\n", bytes.size());
    const std::string rawBytes(bytes.begin(), bytes.end());

    const BenchFigures writeFloor = benchCase("floor: write the same bytes through a temporary file", kRepetitions,
                                              [&] { ok = replaceFileContents(raw, rawBytes) && ok; });
    const BenchFigures save = benchCase("save continent (256 x 256, 8 countries)", kRepetitions,
                                        [&] { ok = game->saveToFile(path, false) && ok; });
    benchRatio("save continent", save, writeFloor);
    benchCase("of it: the save built in memory", kRepetitions, [&] { ok = game->saveGameBytes().size() == bytes.size() && ok; });
    const BenchFigures readFloor = benchCase("floor: read the same bytes", kRepetitions,
                                             [&] { ok = readWholeFile(path).size() == bytes.size() && ok; });
    const BenchFigures load = benchCase("load continent (256 x 256, 8 countries)", kRepetitions, [&] {
        game->closeSession();
        game->resetGameState();
        ok = game->loadFromFile(path) && ok;
    });
    benchRatio("load continent", load, readFloor);
    DeleteFileA(path.c_str());
    DeleteFileA(raw.c_str());
    if (!ok) {
        std::fprintf(stderr, "a save or a load failed\n");
        return 1;
    }
    return 0;
}
