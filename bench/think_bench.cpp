// One computer country's whole Action phase with the pacing at zero: on
// the bundled 64 x 48 map "archipelago" and on the 256 x 256 map
// "continent" (1,000 troops a country). Each run starts from the freshly
// loaded map (the loading is not timed). The floor: one movement range of
// every troop of the country, the least a think that looks at each troop
// once must compute. Then one whole computer turn of all eight countries
// of the 256 x 256 map. Between them the ranges of every troop as the
// think builds them (the window's marks only, the safe map, the targets).
#include "bench/benchgame.h"
#include "bench/benchwindows.h"
#include "bench/benchtiming.h"
#include "bench/sampleprofiler.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkpacing.h"
#include "game/ai/thinkturn.h"
#include "game/data/game.h"
#include "game/rules/commandrules.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "game/rules/windowservices.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 5;

// The main thread's processor time: the machine is shared, and a loaded
// one stretches the wall clock but not this.
double cpuUs()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto us = [](const FILETIME& f) {
        return double((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 10.0;
    };
    return us(kernel) + us(user);
}

struct Measured {
    BenchFigures think;
    BenchFigures floor;
    BenchFigures ranges;
    int troops = 0;
};

bool measure(const char* mapFile, const char* label, Measured& out, bool withThink = true)
{
    std::vector<double> think, floor, ranges;
    static VNQCBenchNoWindows noWindows;
    for (int run = 0; run < kRuns + 1; ++run) {
        std::unique_ptr<VNQCGame> game = startBenchGame(mapFile);
        if (!game) return false;
        const int country = 0;
        game->country(country).control = ControlComputer;
        prepareTurn(*game, country);
        out.troops = game->onMapTroopCount(country);
        double t0 = benchNowUs();
        rangeOfEveryTroop(*game, country, false);
        double t1 = benchNowUs();
        if (run > 0) floor.push_back(t1 - t0);
        t0 = benchNowUs();
        rangeOfEveryTroop(*game, country, true);
        t1 = benchNowUs();
        if (run > 0) ranges.push_back(t1 - t0);
        if (withThink) {
            std::shared_ptr<VNQCCommandSession> session = installCommandSession(*game, noWindows);
            t0 = benchNowUs();
            {
                vnqprofile::Measured profiled;
                runThinkTurn(*game, *session, noWindows, country, nullptr);
            }
            t1 = benchNowUs();
            if (run > 0) think.push_back(t1 - t0);
        }
        setTheGame(nullptr);
    }
    char name[160];
    std::snprintf(name, sizeof name, "floor: one range per troop, %s", label);
    out.floor = benchReport(floor, name);
    std::snprintf(name, sizeof name, "think ranges: one per troop as the think builds them, %s", label);
    out.ranges = benchReport(ranges, name);
    benchRatio(name, out.ranges, out.floor);
    if (!withThink) return true;
    std::snprintf(name, sizeof name, "think: one country's Action phase, %s", label);
    out.think = benchReport(think, name);
    benchRatio(name, out.think, out.floor);
    return true;
}

// A whole computer turn: all eight countries of the 256 x 256 map one
// after the other in one game, as the phase thread plays them, each timed
// against its floor measured just before it (and in processor time);
// countries below eight times only the first ones (for profiling).
bool measureWholeTurn(const char* mapFile, int runs, int countries)
{
    static VNQCBenchNoWindows noWindows;
    std::vector<double> whole;
    std::vector<std::vector<double>> perCountry(kCountryCount), perCountryCpu(kCountryCount);
    std::vector<double> wholeCpu;
    std::vector<std::vector<double>> perCountryFloor(kCountryCount);
    std::vector<double> wholeFloor;
    for (int run = 0; run < runs; ++run) {
        std::unique_ptr<VNQCGame> game = startBenchGame(mapFile);
        if (!game) return false;
        for (int c = 0; c < kCountryCount; ++c) game->country(c).control = ControlComputer;
        std::shared_ptr<VNQCCommandSession> session = installCommandSession(*game, noWindows);
        double total = 0, totalCpu = 0, totalFloor = 0;
        for (int c = 0; c < countries; ++c) {
            if (!game->isTakingPart(c)) continue;
            prepareTurn(*game, c);
            const double f0 = benchNowUs();
            rangeOfEveryTroop(*game, c, false);
            const double f1 = benchNowUs();
            perCountryFloor[c].push_back(f1 - f0);
            totalFloor += f1 - f0;
            const double t0 = benchNowUs(), c0 = cpuUs();
            {
                vnqprofile::Measured profiled;
                runThinkTurn(*game, *session, noWindows, c, nullptr);
            }
            const double t1 = benchNowUs(), c1 = cpuUs();
            perCountry[c].push_back(t1 - t0);
            perCountryCpu[c].push_back(c1 - c0);
            total += t1 - t0;
            totalCpu += c1 - c0;
        }
        whole.push_back(total);
        wholeCpu.push_back(totalCpu);
        wholeFloor.push_back(totalFloor);
        // What the turn left, for comparing builds: the same game must end the same.
        const std::uint64_t hash = benchStateHash(*game);
        std::printf("  (run %d: state after the turn %016llx)\n", run, static_cast<unsigned long long>(hash));
        setTheGame(nullptr);
    }
    for (int c = 0; c < kCountryCount; ++c) {
        if (perCountry[c].empty()) continue;
        char name[120];
        std::snprintf(name, sizeof name, "  floor of country %d: one range per troop", c);
        const BenchFigures floor = benchReport(perCountryFloor[c], name);
        std::snprintf(name, sizeof name, "whole turn, country %d, 256 x 256", c);
        benchRatio(name, benchReport(perCountry[c], name), floor);
        std::snprintf(name, sizeof name, "  processor time of country %d", c);
        benchReport(perCountryCpu[c], name);
    }
    const BenchFigures floor = benchReport(wholeFloor, "  floor of the whole turn: one range per troop");
    benchRatio("whole turn: all eight countries, 256 x 256",
               benchReport(whole, "whole turn: all eight countries, 256 x 256"), floor);
    benchReport(wholeCpu, "  processor time of the whole turn");
    reportRangeKeeping();
    return true;
}


int run(int argc, char** argv)
{
    // "whole [runs [countries]]": the whole-turn case alone.
    if (argc > 1 && std::string(argv[1]) == "whole") {
        const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
        const int countries = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, kCountryCount) : kCountryCount;
        return measureWholeTurn("continent.dm3", runs, countries) ? 0 : 1;
    }
    Measured small, large;
    // "ranges": the floor and the think's ranges alone.
    if (argc > 1 && std::string(argv[1]) == "ranges")
        return measure("archipelago.dm3", "64 x 48", small, false) && measure("continent.dm3", "256 x 256", large, false) ? 0 : 1;
    if (!measure("archipelago.dm3", "64 x 48", small)) return 1;
    std::printf("  (%d troops of country 0 on the map)\n", small.troops);
    if (!measure("continent.dm3", "256 x 256", large)) return 1;
    std::printf("  (%d troops of country 0 on the map)\n", large.troops);
    return measureWholeTurn("continent.dm3", 1, kCountryCount) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    VNQCThinkPacing::instance().setZero();
    keepRangesAsTheEnvironmentSays();
    // VNQ_PROFILE=file: the measured parts sampled (see bench/sampleprofiler.h).
    vnqprofile::startIfAsked();
    return run(argc, argv);
}
