// A country's Action phase of turn 1 set up on the test's thread (the phase
// thread is not started), with a command session that shows no window: for
// tests that give computer commands one by one.
#pragma once

#include "tests/support/recordingwindows.h"
#include "game/data/game.h"
#include "game/rules/commandrules.h"
#include "game/rules/commandsession.h"
#include "game/rules/windowservices.h"

#include <memory>

inline std::shared_ptr<VNQCCommandSession> beginActionPhase(VNQCGame& game, int country)
{
    GameProgress& progress = game.progress();
    progress.turn = 1;
    progress.currentCountry = static_cast<uint16_t>(country);
    progress.phase = PhaseAction;
    game.recomputeZones();
    static RecordingWindows noWindows;
    return installCommandSession(game, noWindows);
}
