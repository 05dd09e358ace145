// A real game on the real phase thread inside a test program, for the
// rules' tests. The harness owns the game object (with the bundled master
// data), sets fast settings (no animations, sounds, guidance, battle
// display or income report, computer pacing 0) and a fixed random pool,
// and answers what the thread posts as the real windows do. A hidden
// stand-in main window of the test's thread ends the income report and
// the game end (signalPhaseWait), answers the production question and the
// phase guidance (answerWindowRequest) and ends the action phase on the
// zero-moves notice. The map is, by choice (MapWindowKind), the real map
// window as the child of that main window, with its display, sheets and
// drawing (it draws the game on the start notice and then signals the map
// start, redraws, centres, blinks and plays the map animations the rules
// ask for), or a hidden stand-in that only signals and answers. Every wait
// of the harness pumps the test thread's messages, so the windows answer
// while the test waits.
//
//   GameHarness h;
//   ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
//   h.setControl(0, ControlUser);
//   h.setControl(1, ControlComputer);
//   h.game().setRule(RuleRandomOrder, 1);
//   h.start();
//   ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));  // the thread asks country 0
//   h.endActionPhase();
//   ASSERT_TRUE(h.waitForUserPhase(0, PhaseProduct));
//   h.endProductionPhase();
//   ASSERT_TRUE(h.runUntilTurn(5));
//   h.close();                                      // also done by the destructor
//
// The windows can hold an answer (hold(...)), so that the thread stays in
// that wait until release(...) or the close. One harness lives at a time:
// it owns the program's game object and settings file.
#pragma once

#include "game/data/game.h"
#include "game/rules/phasethread.h"
#include "game/rules/windowservices.h"
#include "game/shell/mainwindow.h"
#include "tests/support/recordingwindows.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VNQCMapWindow;

class GameHarness {
public:
    // The map window a harness makes: MapStandIn answers the map's waits
    // and draws nothing; MapReal is the game's own map window.
    // The real one costs about 0.2 s a harness (its display and sheets):
    // the tests that look at the map take it.
    enum MapWindowKind { MapStandIn, MapReal };
    // The client size of the main window that holds the real map window.
    static constexpr int kMainClientWidth = 640;
    static constexpr int kMainClientHeight = 480;

    // One step of the phase thread, as it began.
    struct Step {
        int turn, country, phase;
        bool operator==(const Step& o) const { return turn == o.turn && country == o.country && phase == o.phase; }
    };
    // The answers the windows can hold back (AnswerMapStart: the map's
    // handling of the start notice, drawing included).
    // AnswerEndAction: the main window's end of the action phase that the
    // zero-moves notice asks for (held: the user declines it for now).
    // AnswerThinkClose: the main window's close of the computer's progress
    // window (WMUS_CLOSE_THINKPROGRESS with a reply).
    enum Answer { AnswerMapStart, AnswerIncomeReport, AnswerGameEnd, AnswerQuestion, AnswerGuidance, AnswerEndAction,
                  AnswerThinkClose, kAnswers };

    // playMode: PlaySimple, PlayNormal or PlayStrategic.
    explicit GameHarness(int playMode = PlayNormal, MapWindowKind map = MapStandIn);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    VNQCGame& game() { return *game_; }
    GameProgress& progress() { return game_->progress(); }

    // A bundled map ("strait.dm3") or a scenario image built by the test.
    bool loadBundledMap(const std::string& name);
    bool loadMapImage(const std::vector<uint8_t>& image);
    // Control of country n: ControlUser, ControlComputer or ControlAbsent.
    void setControl(int country, CountryControl control);

    // Rules of the test's own for the threads of the following sessions
    // (the rules of a later part, or a script of one).
    using RulesMaker = std::function<std::unique_ptr<VNQCTurnRules>(VNQCGame&)>;
    void setTurnRules(RulesMaker maker) { rulesMaker_ = std::move(maker); }

    // Starts the session: the thread begins with its map-start wait.
    void start();
    // Closes the session; waits for the thread's end.
    void close();
    // Deletes the game object with its session still running, as the
    // program does when an error has left the message loop; nothing of the
    // harness that needs the game may be used afterwards.
    void abandonGame();

    // Each wait pumps the test thread's messages until its condition holds,
    // at most timeoutMs; false when it never did.
    bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);
    // The thread waits in the user's phase (PhaseAction or PhaseProduct)
    // of country (not the one the harness has just ended).
    bool waitForUserPhase(int country, int phase, DWORD timeoutMs = 10000);
    // The turn counter reached turn (or the thread ended first: false).
    bool runUntilTurn(int turn, DWORD timeoutMs = 20000);
    // The thread has ended (its game ended or the session was closed).
    bool waitForThreadEnd(DWORD timeoutMs = 20000);
    // A stand-in holds a message of the kind it was told to hold.
    bool waitForHeld(Answer kind, DWORD timeoutMs = 10000);
    bool isHeld(Answer kind) const { return held_[kind]; }

    // The user's answers, as the main window's commands give them. A
    // phase the harness ended does not count as waiting any more, even
    // while the thread is still on its way out of it.
    void endActionPhase();
    void endProductionPhase();

    // Holding answers; release answers a held one (question: answer).
    void hold(Answer kind);
    void release(Answer kind, int answer = 0);
    void setQuestionAnswer(int answer) { questionAnswer_ = answer; }
    // The campaign deployment request (WMUS_OPEN_CAMPAIGNDEPLOY): the answer (1 yes)
    // after the test's placements; without one the carried troops are
    // deployed automatically and the answer is yes.
    static constexpr UINT kDeployRequestMessage = WMUS_OPEN_CAMPAIGNDEPLOY;
    using DeployAnswer = std::function<int(VNQCGame& game)>;
    void setDeployAnswer(DeployAnswer answer) { deployAnswer_ = std::move(answer); }
    void setMainWindowShown(bool shown);
    // The battle display the main window opens on a shown battle
    // (WMUS_BATTLE_ANIMATION: wParam the scene records, lParam the sound option); it
    // runs on the test's thread inside the stand-in's answer. Without one
    // nobody ends the battle's wait.
    using BattleDisplay = std::function<void(WPARAM scene, LPARAM sound)>;
    void setBattleDisplay(BattleDisplay show) { battleDisplay_ = std::move(show); }
    // The briefing of a campaign's next map, as the phase thread asks for
    // it (on the phase thread); counted whether or not a test shows one.
    void setNextMapBriefing(std::function<void()> show);
    int nextMapBriefings() const;
    // The main window's answers to the refill and supply questions (bits of
    // RefillAnswer and SupplyAnswer), and the requests it was asked.
    void setRefillAnswer(int answer) { refillAnswer_ = answer; }
    void setSupplyAnswer(int answer) { supplyAnswer_ = answer; }
    const std::vector<VNQCFillRequest>& refillQuestions() const { return refillQuestions_; }
    const std::vector<VNQCSupplyRequest>& supplyQuestions() const { return supplyQuestions_; }

    // What the thread did and told.
    std::vector<Step> steps() const;
    int postedCount(UINT message) const;
    // Every message the thread posted to the main window and the map window
    // (custom messages only), in order.
    std::vector<UINT> postedMessages() const { return posted_; }
    int phaseChangedCount() const;
    // The phase of each phase-change notice that came while the user's
    // phase already waited; read it while the thread waits for the user.
    std::vector<int> phaseChangesWhileWaiting() const;
    int zeroMovesNotices() const;
    int progressForwarded() const;
    // The progress values passed on without a wait, in order.
    std::vector<int> progressValuesForwarded() const;
    // The windows as the rules reach them.
    RecordingWindows& windows();
    // The real map window (nullptr with the stand-in) and the main window
    // that holds it.
    VNQCMapWindow* mapWindow() const;
    HWND mainWindow() const;
    VNQCPhaseThread* thread() const { return thread_; }

private:
    class StandIn;
    class RealMap;
    void onMainMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void onMapMessage(UINT message, WPARAM wParam);
    void answer(Answer kind, WPARAM request, int value);
    void afterLoad();
    void onWindowCall(const WindowCall& call);

    std::unique_ptr<VNQCGame> game_;
    // Held in place, not on the window heap: a window made there deletes
    // itself when destroyed.
    std::unique_ptr<std::optional<StandIn>> main_;
    std::unique_ptr<std::optional<StandIn>> map_;
    // Made on the window heap: it deletes itself when destroyed, with its
    // parent at the latest.
    RealMap* realMap_ = nullptr;
    std::unique_ptr<RecordingWindows> windows_;
    // Under noticeLock_: written on the phase thread.
    mutable std::mutex noticeLock_;
    std::vector<int> phaseChangesWhileWaiting_;
    std::function<void()> nextMapBriefing_;
    VNQCPhaseThread* thread_ = nullptr;
    mutable std::mutex stepLock_;
    std::vector<Step> steps_;
    std::vector<UINT> posted_;
    bool held_[kAnswers] = {};
    bool holding_[kAnswers] = {};
    WPARAM heldRequest_[kAnswers] = {};
    int questionAnswer_ = IDNO;
    Step ended_{-1, -1, -1};
    RulesMaker rulesMaker_;
    int refillAnswer_ = 3;
    int supplyAnswer_ = 0x0F;
    std::vector<VNQCFillRequest> refillQuestions_;
    std::vector<VNQCSupplyRequest> supplyQuestions_;
    DeployAnswer deployAnswer_;
    BattleDisplay battleDisplay_;
};
