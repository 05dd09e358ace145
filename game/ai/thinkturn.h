// The computer's turn of one country's Action phase (a computer country, a
// delegated user country, or the civil side after all countries): the
// progress window opened and shown at 0 %, the target country chosen, the
// home guards marked, the scripted think run, and the window shown at
// 100 % and closed again. Everything runs on the phase thread; the user
// interface is reached only through posted messages and the game's
// hand-shakes, each of which a close of the game answers.
#pragma once

#include <atomic>

class VNQCGame;
class VNQCCommandSession;
class VNQCWindowServices;
struct VNQCThinkContext;

// Results: 0 the turn was played to its end (also when the country dropped
// out during it); 1 the running game is being closed or reset; 2 the game
// was decided; 3 the phase thread's stop flag; 4 the user took the turn back.
int runThinkTurn(VNQCGame& game, VNQCCommandSession& session, VNQCWindowServices& windows, int country,
                 const std::atomic<bool>* stop);

class VNQCThinkTurn {
public:
    VNQCThinkTurn(VNQCThinkContext& context, VNQCWindowServices& windows, int country);
    int run();

    int policy() const { return policy_; }

    // The target-country choice; the result is also stored in the
    // country's record (0xFFFF for none).
    int chooseTargetCountry();

private:
    void bringMainWindowToFront();
    bool showProgress(int value);
    void closeWindow(bool awaitReply);
    void checkGhostTroops();

    VNQCThinkContext& context_;
    VNQCWindowServices& windows_;
    int country_;
    int policy_;
};

// The home-guard pre-pass: per category (tanks, self-propelled guns,
// anti-air vehicles) the troop nearest home gets order kind 34 unless one
// already holds it.
void markHomeGuards(VNQCThinkContext& context, int country);
bool hasHomeGuard(VNQCGame& game, int country, int category);
bool isHomeGuardKind(int category, int unitCode);

// The game's end: what the computer command path must leave behind.
constexpr unsigned kTargetCountryNone = 0xFFFF;
