// The computer's production planner for one country: the survey and the
// plan (sites, slot targets, the share plan and the category rules) on the
// bundled 64 x 48 map "archipelago" and on the 256 x 256 map "continent",
// then a whole Product phase with its buying passes, each from the freshly
// loaded map (the loading is not timed; on the larger map, where country 0
// stands at its troop limit, a hundred of its troops are taken off first).
// The floor: one look at every hex
// and every facility, which the survey makes at the least.
#include "bench/benchgame.h"
#include "bench/benchtiming.h"
#include "game/ai/thinkproduction.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void prepareProduct(VNQCGame& game, int country)
{
    GameProgress& p = game.progress();
    p.turn = 2;
    p.currentCountry = static_cast<uint16_t>(country);
    for (int c = 0; c < kCountryCount; ++c)
        if (game.isTakingPart(c)) game.refreshCapitalPosition(c);
    game.updateSupplyConnections(country);
    game.country(country).control = ControlComputer;
    // Stationing on: the troops the map sets on the facilities leave room.
    game.setRule(RuleStorage, 1);
    // A country at its troop limit produces nothing: a hundred troops in
    // the open (no cargo, not carried, not stationed) leave the map.
    int room = game.troopLimit(country) - game.usedTroopCount(country);
    for (int i = game.troopCount(country) - 1; i >= 0 && room < 100; --i) {
        const TroopRecord& t = game.troop(country, i);
        if (t.used != 1 || (t.flags & (TroopInFacility | TroopCarried | TroopCarriesCargo | TroopInProduction))) continue;
        const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
        if (!type || !game.isTroopAt(t.col, t.row, type->layer(), country, i)) continue;
        game.setUnitAt(t.col, t.row, type->layer(), 0, 0);
        game.eraseTroop(country, i);
        ++room;
    }
}

bool measure(const char* mapFile, const char* label)
{
    std::unique_ptr<VNQCGame> game = startBenchGame(mapFile);
    if (!game) return false;
    const int country = 0;
    prepareProduct(*game, country);
    char name[160];
    volatile long long sink = 0;
    std::snprintf(name, sizeof name, "floor: every hex and facility, %s", label);
    const BenchFigures floor = benchCase(name, 20, [&] {
        long long n = 0;
        for (int r = 0; r < game->mapHeight(); ++r)
            for (int c = 0; c < game->mapWidth(); ++c) n += game->hexCell(c, r).mineKind;
        for (const FacilityRecord& f : game->facilities()) n += f.owner;
        sink = sink + n;
    });
    std::snprintf(name, sizeof name, "planner: survey and plan, %s", label);
    int planned = 0;
    const BenchFigures plan = benchCase(name, 20, [&] {
        VNQCThinkProduct p(*game, country);
        if (p.survey()) p.plan();
        planned = 0;
        for (const std::vector<int>& list : p.priorityLists) planned += static_cast<int>(list.size());
    });
    benchRatio(name, plan, floor);
    std::printf("  (%d unit types planned)\n", planned);
    setTheGame(nullptr);

    // The whole phase buys: each run on a map loaded afresh.
    std::vector<double> us;
    int produced = 0;
    for (int run = 0; run < 6; ++run) {
        std::unique_ptr<VNQCGame> fresh = startBenchGame(mapFile);
        if (!fresh) return false;
        prepareProduct(*fresh, country);
        LARGE_INTEGER f, t0, t1;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&t0);
        VNQCThinkProduct p(*fresh, country);
        p.run();
        QueryPerformanceCounter(&t1);
        produced = static_cast<int>(p.produced.size());
        if (run > 0) us.push_back(double(t1.QuadPart - t0.QuadPart) * 1e6 / double(f.QuadPart));
        setTheGame(nullptr);
    }
    std::sort(us.begin(), us.end());
    const BenchFigures phase{us.front(), us[us.size() / 2]};
    std::snprintf(name, sizeof name, "planner: a whole Product phase, %s", label);
    std::printf("%s: min %.1f us, median %.1f us\n", name, phase.minUs, phase.medianUs);
    benchRatio(name, phase, floor);
    std::printf("  (%d troops produced)\n", produced);
    return true;
}

}  // namespace

int main()
{
    if (!measure("archipelago.dm3", "64 x 48")) return 1;
    if (!measure("continent.dm3", "256 x 256")) return 1;
    return 0;
}
