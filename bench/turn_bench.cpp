// The turn a player waits for: every country computer-controlled, one whole
// turn as the phase thread plays it, from the first step of turn 1 (the
// turn opening, then each country's Start, missile, income, supply, fill,
// Action and production phases and its turn end, the civil side) to the
// opening of turn 2. The rules are the real ones and so is the computer
// player; only the windows are the benchmark's own (nobody there). A line
// per kind of step gives its time and its share of the turn. The floor, in
// the same run: one movement range of every troop of every country, the
// least a turn that looks at each troop once must compute.
#include "bench/benchgame.h"
#include "bench/benchtiming.h"
#include "bench/benchwindows.h"
#include "bench/sampleprofiler.h"
#include "game/ai/thinkpacing.h"
#include "game/data/game.h"
#include "game/rules/commandrules.h"
#include "game/rules/phasethread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The kinds of step a turn's time is told by.
enum StepKind { StepOpening, StepStart, StepMissile, StepIncome, StepSupply, StepFill, StepAction, StepProduct,
                StepTurnEnd, StepCivil, kStepKinds };

const char* const kStepNames[kStepKinds] = {
    "turn opening and the victory check", "Start phase", "missile phase", "income phase", "supply phase",
    "fill phase", "Action phase, with the map analysis", "production phase",
    "turn end (a country's, and the turn's)", "civil side, then the turn's end",
};

StepKind kindOf(int country, int phase)
{
    if (country == kCivilSideTurn) return StepCivil;
    if (country >= kCountryCount) return StepOpening;
    switch (phase) {
    case PhaseStart: return StepStart;
    case PhaseMissile: return StepMissile;
    case PhaseIncome: return StepIncome;
    case PhaseSupply: return StepSupply;
    case PhaseFill: return StepFill;
    case PhaseAction: return StepAction;
    case PhaseProduct: return StepProduct;
    default: return StepTurnEnd;
    }
}

struct PlayedTurn {
    double wholeUs = 0;
    double kindUs[kStepKinds] = {};
    std::uint64_t hash = 0;
};

// The floor on a game of its own, loaded fresh: the played game must meet
// its troops as the map has them.
bool measureFloor(const char* mapFile, double& us)
{
    std::unique_ptr<VNQCGame> game = startBenchGame(mapFile);
    if (!game) return false;
    us = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game->isTakingPart(c)) continue;
        game->country(c).control = ControlComputer;
        prepareTurn(*game, c);
        const double t0 = benchNowUs();
        rangeOfEveryTroop(*game, c, false);
        us += benchNowUs() - t0;
    }
    setTheGame(nullptr);
    return true;
}

// Each step is timed from its start to the next one's; the thread is told
// to stop at the opening of turn 2, whose step is not counted.
bool playOneTurn(const char* mapFile, PlayedTurn& out)
{
    static VNQCBenchNoWindows noWindows;
    std::unique_ptr<VNQCGame> game = startBenchGame(mapFile);
    if (!game) return false;
    for (int c = 0; c < kCountryCount; ++c) game->country(c).control = ControlComputer;
    installCommandSession(*game, noWindows);

    std::atomic<bool> reached{false};
    double turnStart = 0, stepStart = 0;
    int stepKind = -1;
    VNQCGame& played = *game;
    game->setPhaseThreadFactory([&]() -> std::unique_ptr<ktCThread> {
        std::unique_ptr<VNQCPhaseThread> thread = makePhaseThread(played, noWindows);
        VNQCPhaseThread* self = thread.get();
        thread->setStepObserver([&, self](int turn, int country, int phase) {
            if (reached || turn < 1) return;
            const double now = benchNowUs();
            if (stepKind >= 0) out.kindUs[stepKind] += now - stepStart;
            if (turn >= 2) {
                vnqprofile::stop();
                out.wholeUs = now - turnStart;
                out.hash = benchStateHash(played);
                self->stopRequested = true;
                reached = true;
                return;
            }
            if (stepKind < 0) {
                // VNQ_PROFILE samples this thread, the one that plays the turn.
                vnqprofile::startIfAsked();
                vnqprofile::setMeasuring(true);
                turnStart = now;
            }
            stepKind = kindOf(country, phase);
            stepStart = now;
        });
        return thread;
    });
    game->startSession();
    // A whole turn of the 256 x 256 map takes seconds; a game that never
    // reaches its second turn (the thread ended) is a failure, not a figure.
    const double deadline = benchNowUs() + 600e6;
    while (!reached && benchNowUs() < deadline && game->isRunning()) Sleep(5);
    game->closeSession();
    setTheGame(nullptr);
    if (!reached) std::fprintf(stderr, "%s: the game did not reach its second turn\n", mapFile);
    return reached;
}

bool measure(const char* mapFile, const char* label, int runs)
{
    std::vector<double> whole, floor;
    std::vector<double> kinds[kStepKinds];
    for (int run = 0; run < runs; ++run) {
        double floorUs = 0;
        if (!measureFloor(mapFile, floorUs)) return false;
        PlayedTurn turn;
        if (!playOneTurn(mapFile, turn)) return false;
        floor.push_back(floorUs);
        whole.push_back(turn.wholeUs);
        for (int k = 0; k < kStepKinds; ++k) kinds[k].push_back(turn.kindUs[k]);
        std::printf("  (run %d: state after the turn %016llx)\n", run, static_cast<unsigned long long>(turn.hash));
    }
    char name[200];
    std::snprintf(name, sizeof name, "  floor of the whole turn: one range per troop, %s", label);
    const BenchFigures floorFigures = benchReport(floor, name);
    std::snprintf(name, sizeof name, "turn as played: all eight countries, every phase, %s", label);
    const BenchFigures wholeFigures = benchReport(whole, name);
    benchRatio(name, wholeFigures, floorFigures);
    for (int k = 0; k < kStepKinds; ++k) {
        std::vector<double> sorted = kinds[k];
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        std::printf("    %-40s median %10.1f us, %5.1f %% of the turn\n", kStepNames[k], median,
                    wholeFigures.medianUs > 0 ? 100.0 * median / wholeFigures.medianUs : 0.0);
    }
    reportRangeKeeping();
    std::fflush(stdout);
    return true;
}

}  // namespace

// "turn [runs [64|256]]": the number of runs of each map (3 unless told),
// and one map alone (for profiling: VNQ_PROFILE samples the first run).
int main(int argc, char** argv)
{
    VNQCThinkPacing::instance().setZero();
    keepRangesAsTheEnvironmentSays();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string only = argc > 2 ? argv[2] : "";
    if (only != "256" && !measure("archipelago.dm3", "64 x 48", runs)) return 1;
    if (only != "64" && !measure("continent.dm3", "256 x 256", runs)) return 1;
    return 0;
}
