// A whole turn of the economy on the bundled 256 x 256 map "continent"
// (eight countries of 1,000 troops) with no computer thinking: for every
// country its income, the Supply phase's resupply, the Fill phase's refill
// of every troop and the reinforcements, the turn's statistics and the
// victory checks. The floor: one pass over every troop and facility per
// country, the least any such turn must read. Then the distance maps one
// movement type per country would build, and the peak memory of the game.
#include "bench/benchgame.h"
#include "bench/benchtiming.h"
#include "game/data/rulenumbers.h"
#include "game/rules/refill.h"

#define PSAPI_VERSION 2
#include <psapi.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRepetitions = 11;

int64_t floorPass(VNQCGame& game)
{
    int64_t seen = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        for (int i = 0; i < game.troopCount(c); ++i) seen += game.troop(c, i).flags & TroopActed;
        for (const FacilityRecord& f : game.facilities()) seen += f.owner == c + 1;
    }
    return seen;
}

void wholeTurn(VNQCGame& game)
{
    GameProgress& p = game.progress();
    WarStatsSnapshot snapshot{};
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game.isTakingPart(c)) continue;
        WarStatsCountry& entry = snapshot.country[c];
        entry.facilities = game.countFacilitiesOwned(c);
        entry.facilityIncome = game.countryIncome(c);
        entry.troopsInUse = game.usedTroopCount(c);
        entry.forceValue = static_cast<int32_t>(game.forceValue(c));
    }
    game.appendWarStats(snapshot);
    game.setVictoryCheckFlags(0);
    game.checkVictoryConditions(false);
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game.isTakingPart(c)) continue;
        p.currentCountry = static_cast<uint16_t>(c);
        game.addFunds(c, game.countryIncome(c));
        game.placeStrategicStock(c);
        game.resupplyCurrentCountry();
        for (int i = 0; i < game.troopCount(c); ++i) {
            const TroopRecord& t = game.troop(c, i);
            if (!VNQCGame::isTroopPresent(t) || (t.flags & TroopInProduction)) continue;
            if (t.flags & TroopCarried) serviceByCarrier(game, c, i);
            else refillWhereItStands(game, c, i);
        }
        game.arriveReinforcements(c);
        game.setVictoryCheckFlags(VictoryCheckCapital | VictoryCheckTroopLost | VictoryCheckDelivered);
        game.checkVictoryConditions(false);
    }
    game.storeTurnEndStats();
}

// Every troop on the map loses half its fuel and its first member half its
// strength: the next turn refills and resupplies all of them.
void wearEveryTroop(VNQCGame& game)
{
    for (int c = 0; c < kCountryCount; ++c)
        for (int i = 0; i < game.troopCount(c); ++i) {
            TroopRecord& t = game.troop(c, i);
            if (!VNQCGame::isTroopPresent(t)) continue;
            t.fuel = static_cast<uint16_t>(t.fuel / 2);
            t.strengths[0] = static_cast<uint8_t>(std::max(t.strengths[0] / 2, 1));
            t.flags &= static_cast<uint16_t>(~TroopActed);
        }
}

size_t peakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}

}  // namespace

int main()
{
    std::unique_ptr<VNQCGame> game = startBenchGame("continent.dm3");
    if (!game) return 1;
    for (int c = 0; c < kCountryCount; ++c)
        if (game->country(c).control != ControlAbsent) game->country(c).control = ControlComputer;
    game->startSession();
    for (int rule : {RuleSupplyPhase, RuleReplenishment, RuleRepair, RuleSupplyCosts}) game->setRule(rule, 1);
    game->progress().phase = PhaseFill;
    int troops = 0, countries = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        troops += game->usedTroopCount(c);
        countries += game->isTakingPart(c);
    }
    std::printf("economy on continent.dm3 (%d x %d, %d countries, %d troops, %zu facilities)\n", game->mapWidth(),
                game->mapHeight(), countries, troops, game->facilities().size());

    int64_t seen = 0;
    const BenchFigures floor = benchCase("floor: every troop and facility once per country", kRepetitions,
                                         [&] { seen += floorPass(*game); });
    const BenchFigures turn = benchCase("whole turn: income, supply, fill, statistics, victory checks", kRepetitions,
                                        [&] { wholeTurn(*game); });
    benchRatio("whole turn", turn, floor);
    const BenchFigures wear = benchCase("wear alone", kRepetitions, [&] { wearEveryTroop(*game); });
    const BenchFigures worn = benchCase("whole turn after every troop was worn (wear included)", kRepetitions, [&] {
        wearEveryTroop(*game);
        wholeTurn(*game);
    });
    benchRatio("whole turn after wear", worn, floor);
    (void)wear;
    std::printf("  (still in play after the turns: %d countries; %zu snapshots)\n",
                [&] {
                    int n = 0;
                    for (int c = 0; c < kCountryCount; ++c) n += game->isTakingPart(c);
                    return n;
                }(),
                game->warStats().size());

    const BenchFigures distances = benchCase("distance map: first question of a country and movement type", 3, [&] {
        static int country = 0;
        game->distanceFromStart(country % kCountryCount, country / kCountryCount % VNQCGame::kMovementTypes, 0, 0);
        ++country;
    });
    (void)distances;
    const double fullBlock = 8.0 * VNQCGame::kMovementTypes * game->mapWidth() * game->mapHeight() * 4 / 1048576.0;
    std::printf("distance maps held: %.1f MB after %s; all 8 x 26 up front would hold %.1f MB\n",
                game->distanceMapBytes() / 1048576.0, "the questions above", fullBlock);
    std::printf("peak working set of the game: %.1f MB\n", peakWorkingSet() / 1048576.0);
    return seen < 0;
}
