#include "tests/fuzz/playon.h"

#include "game/data/game.h"
#include "tests/ai/troopinvariants.h"
#include "tests/support/gameharness.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr unsigned long kPlayMs = 40000;

}  // namespace

FuzzOutcome playLoadedGame(GameHarness& h, std::string& fault)
{
    VNQCGame& game = h.game();
    {
        const std::vector<std::string> faults = troopInvariantFaults(game);
        if (!faults.empty()) {
            fault = "after the load: " + faults.front();
            return FuzzOutcome::Fault;
        }
    }
    std::srand(1);
    game.randomPool().refill();
    int playing = 0;
    for (int c = 0; c < kCountryCount; ++c)
        if (game.isTakingPart(c)) {
            h.setControl(c, ControlComputer);
            ++playing;
        }
    if (playing == 0) return FuzzOutcome::Loaded;
    setFuzzStage("playing");
    // Ends once every country has had its turn and a turn has ended since
    // the first computer turn: a save may resume in the middle of a turn.
    int firstTurn = -1, computerTurns = 0;
    auto done = [&] { return firstTurn >= 0 && computerTurns >= playing && game.progress().turn > firstTurn; };
    h.hold(GameHarness::AnswerThinkClose);
    h.hold(GameHarness::AnswerGameEnd);
    h.start();
    FuzzOutcome outcome = FuzzOutcome::Played;
    const DWORD began = GetTickCount();
    for (;;) {
        const DWORD spent = GetTickCount() - began;
        if (spent >= kPlayMs) {
            fault = "the turn did not end in " + std::to_string(kPlayMs / 1000) + " s";
            outcome = FuzzOutcome::Fault;
            break;
        }
        const bool waited = h.waitUntil(
            [&] {
                return h.isHeld(GameHarness::AnswerThinkClose) || h.isHeld(GameHarness::AnswerGameEnd) ||
                       game.isPhaseThreadFinished();
            },
            kPlayMs - spent);
        if (!waited) {
            fault = "the turn did not end in " + std::to_string(kPlayMs / 1000) + " s";
            outcome = FuzzOutcome::Fault;
            break;
        }
        if (game.isPhaseThreadFinished() || h.isHeld(GameHarness::AnswerGameEnd)) break;
        // Read only while the phase thread waits.
        countFuzzTurn();
        ++computerTurns;
        if (firstTurn < 0) firstTurn = game.progress().turn;
        const std::vector<std::string> faults = troopInvariantFaults(game);
        if (!faults.empty()) {
            fault = "turn " + std::to_string(game.progress().turn) + ", country " +
                    std::to_string(game.progress().currentCountry) + ": " + faults.front();
            outcome = FuzzOutcome::Fault;
            break;
        }
        if (done()) break;
        h.release(GameHarness::AnswerThinkClose);
        h.hold(GameHarness::AnswerThinkClose);
    }
    // A close that never ends is reported with where the game stood.
    static char closing[512];
    std::snprintf(closing, sizeof closing, "closing (turn %d, country %d, phase %d%s%s)", game.progress().turn,
                  game.progress().currentCountry, game.progress().phase, fault.empty() ? "" : ", after: ",
                  fault.c_str());
    setFuzzStage(closing);
    h.release(GameHarness::AnswerThinkClose);
    h.release(GameHarness::AnswerGameEnd);
    h.close();
    return outcome;
}
