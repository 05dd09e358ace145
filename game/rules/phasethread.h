// The thread that runs a started game: it waits for the map's first draw,
// then steps through the phases of every country in turn order, the civil
// side's turn and the turn's end until the game ends or is closed. Where
// is in the game's turn header, so a loaded game resumes where it was
// saved. It meets the windows through posted messages and the game's
// hand-shakes; the rules that fill the phases come through VNQCTurnRules.
#pragma once

#include "framework/thread.h"
#include "game/rules/turnrules.h"
#include "game/rules/windowservices.h"

#include <functional>
#include <memory>

class VNQCGame;

class VNQCPhaseThread : public ktCThread {
public:
    // Without rules the parts that exist so far are used.
    VNQCPhaseThread(VNQCGame& game, VNQCWindowServices& windows, std::unique_ptr<VNQCTurnRules> rules = nullptr);

    void run() override;

    // Told of every step before it runs, on the thread: the turn, the
    // current country and the phase (PhaseTurnEnd for a country's turn
    // end; the new-game start is turn 0). The rules' tests follow a game
    // with it.
    using StepObserver = std::function<void(int turn, int country, int phase)>;
    void setStepObserver(StepObserver observer) { observer_ = std::move(observer); }

    // The guidance of a phase was shown in this country's turn.
    bool guidanceShown(int phase) const { return guidanceShown_[phase]; }
    bool hasGameEnded() const { return gameEnded_; }

private:
    // One pass of the body, from the map-start wait to the game's end or
    // the stop; false when no next campaign map follows.
    bool runGame();
    bool waitForMapStart();
    void step();
    void startNewGame();
    void phaseStart();
    void beginRound();
    void bringInWaitingTroops(int country);
    bool placeWaitingTroop(int list, int index);
    void phaseMissile();
    void phaseIncome();
    void updateStockPriceRate(int country, bool purchased);
    void phaseSupply();
    void phaseFill();
    void phaseAction();
    void phaseProduct();
    void endCountryTurn();
    bool civilCountryTurn();
    bool endTurn();
    void shuffleTurnOrder();
    void recordTurnStatistics();
    // False when the game is being closed.
    bool showPhaseGuidance();
    void clearGuidanceFlags();
    void endGame(bool keepCarriedTroops);
    // Game over: the turn's statistics are kept and the game ends.
    void finishIfGameOver();

    bool isUserCountry(int country) const;
    bool centreMapOn(int col, int row);
    void markWholeMapDirty();
    void postToMainWindow(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    VNQCGame& game_;
    VNQCWindowServices& windows_;
    std::unique_ptr<VNQCTurnRules> rules_;
    StepObserver observer_;
    std::atomic<bool> gameEnded_{false};
    bool guidanceShown_[7] = {};
};

// The phase thread of a session started in game, talking to windows; both
// must outlive every session.
std::unique_ptr<VNQCPhaseThread> makePhaseThread(VNQCGame& game, VNQCWindowServices& windows,
                                                 std::unique_ptr<VNQCTurnRules> rules = nullptr);
// Installs the factory that game's session start calls.
void installPhaseThread(VNQCGame& game, VNQCWindowServices& windows);
