#include "bench/benchgame.h"

#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/settingkeys.h"
#include "game/ai/thinkmap.h"
#include "game/ai/advancereach.h"
#include "game/ai/thinkranges.h"
#include "game/rules/moverange.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

void prepareTurn(VNQCGame& game, int country)
{
    GameProgress& p = game.progress();
    p.turn = 1;
    p.currentCountry = static_cast<uint16_t>(country);
    p.phase = PhaseAction;
    game.recomputeSighting();
    game.recomputeZones();
    if (VNQCThinkMap* map = game.thinkMap()) map->update(game, country);
}

void rangeOfEveryTroop(VNQCGame& game, int country, bool asTheThink)
{
    for (int i = 0; i < game.troopCount(country); ++i) {
        const TroopRecord& t = game.troop(country, i);
        if (t.used != 1 || (t.flags & TroopInProduction)) continue;
        VNQCMoveRange range(game, country, i);
        range.setMovementPoints(t.fuel);
        range.setMarkUnits(true);
        if (asTheThink) {
            range.setMarksInWindowOnly(true);
            range.setSecondPass(true);
            range.setAvoidMinefields(true);
            range.setThinkMapFilter(true);
        }
        range.compute();
        if (asTheThink) range.markTargets(false);
    }
}

std::uint64_t benchStateHash(VNQCGame& game)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&](const void* bytes, size_t n) {
        for (size_t k = 0; k < n; ++k) hash = (hash ^ static_cast<const unsigned char*>(bytes)[k]) * 1099511628211ull;
    };
    for (int list = 0; list <= kCivilList; ++list)
        for (int i = 0; i < game.troopCount(list); ++i) mix(&game.troop(list, i), sizeof(TroopRecord));
    for (std::uint32_t i = 0; i < game.historyCount(); ++i) mix(game.historyEntry(i), sizeof(HistoryEntry));
    return hash;
}

void keepRangesAsTheEnvironmentSays()
{
    if (const char* keep = std::getenv("VNQ_RANGE_KEEP")) {
        VNQCThinkRangeSet::setKeeping(std::string(keep) != "0");
        VNQCThinkRangeSet::setCheck(std::string(keep) == "check");
    }
}

void reportRangeKeeping()
{
    const VNQCThinkRangeReuse reuse = VNQCThinkRangeSet::reuse();
    std::printf("    think ranges: %llu searched, %llu whose search was laid out again from a kept one",
                static_cast<unsigned long long>(reuse.builds), static_cast<unsigned long long>(reuse.reused));
    if (reuse.checked > 0)
        std::printf(" (checked %llu, %llu differed)", static_cast<unsigned long long>(reuse.checked),
                    static_cast<unsigned long long>(reuse.differed));
    std::printf("\n");
    VNQCThinkRangeSet::resetReuse();
    const VNQCAdvanceReachCheck advance = VNQCAdvanceReach::check();
    std::printf("    advance ranges: %llu built, %llu built again with more points, %llu with the whole thousand, "
                "%llu tries reaching no start\n",
                static_cast<unsigned long long>(advance.builds), static_cast<unsigned long long>(advance.widened),
                static_cast<unsigned long long>(advance.whole), static_cast<unsigned long long>(advance.noStart));
    VNQCAdvanceReach::resetCheck();
}
