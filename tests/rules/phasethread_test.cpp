// The phase thread in real games: the phases of every country in turn
// order, the civil side, the turn's end and the turn limit, the shuffled
// order, the user's phases and the hand-shakes, closing in every wait,
// resuming a saved position, and the Start and Income phase rules that
// the thread carries itself.
#include "framework/settings.h"
#include "game/data/rulenumbers.h"
#include "game/data/settingkeys.h"
#include "game/mapview/hexmark.h"
#include "game/mapview/mapview.h"
#include "game/mapview/mapwindow.h"
#include "game/rules/windowrequests.h"
#include "game/shell/childwindows.h"
#include "game/shell/mainwindow.h"
#include "game/data/gameoptions.h"
#include "tests/support/gameharness.h"
#include "tests/support/passivecomputer.h"
#include "tests/support/pump.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

using Step = GameHarness::Step;

// The countries in the order their Missile phase came, per turn.
std::vector<std::vector<int>> turnOrders(const std::vector<Step>& steps)
{
    std::vector<std::vector<int>> orders;
    for (const Step& s : steps) {
        if (s.phase != PhaseMissile || s.country >= kCountryCount) continue;
        if (orders.size() < static_cast<size_t>(s.turn)) orders.resize(s.turn);
        orders[s.turn - 1].push_back(s.country);
    }
    return orders;
}

// The steps a turn of countries in order takes, with the civil side's
// turn at its end when it has troops.
std::vector<Step> expectedTurn(int turn, const std::vector<int>& order, bool civilSide)
{
    std::vector<Step> steps;
    for (size_t k = 0; k < order.size(); ++k) {
        // The first Start phase of a turn opens it before a country is chosen.
        steps.push_back({turn, k == 0 ? kNoCountryTurn : order[k], PhaseStart});
        for (int phase = PhaseMissile; phase <= PhaseTurnEnd; ++phase) steps.push_back({turn, order[k], phase});
    }
    if (civilSide) steps.push_back({turn, kCivilSideTurn, PhaseAction});
    return steps;
}

std::vector<Step> stepsOfTurns(const std::vector<Step>& steps, int first, int last)
{
    std::vector<Step> out;
    for (const Step& s : steps)
        if (s.turn >= first && s.turn <= last) out.push_back(s);
    return out;
}

std::string describe(const std::vector<Step>& steps)
{
    std::string text;
    for (const Step& s : steps)
        text += "(" + std::to_string(s.turn) + "," + std::to_string(s.country) + "," + std::to_string(s.phase) + ") ";
    return text;
}

// The civil side leaves the map: its one troop is erased from its hex.
void removeCivilTroops(VNQCGame& game)
{
    for (int i = 0; i < game.troopCount(kCivilSide); ++i) {
        TroopRecord& t = game.troop(kCivilSide, i);
        if (!VNQCGame::isTroopInUse(t)) continue;
        const int layer = game.masterData().unitType(t.unitTypeId)->layer();
        game.setUnitAt(t.col, t.row, layer, 0, 0);
        game.eraseTroop(kCivilSide, i);
    }
}

// Rules of a test: a known income credited to the funds, and a computer
// turn that stops at a pending question as the computer player does.
class ScriptedRules : public VNQCTurnRules {
public:
    ScriptedRules(VNQCGame& game, int64_t income, bool askQuestion)
        : VNQCTurnRules(game), income_(income), askQuestion_(askQuestion)
    {
    }
    std::optional<int64_t> countryIncome(int) override { return income_; }
    void creditIncome(int country, int64_t income) override
    {
        game_.country(country).funds += static_cast<uint32_t>(income);
    }
    int runThinkTurn(int, const std::atomic<bool>*) override
    {
        if (!askQuestion_) return ThinkFinished;
        game_.setUiRequestPending();
        return game_.waitForUiAnswer();
    }

private:
    int64_t income_;
    bool askQuestion_;
};

class PhaseThread : public testing::Test {
protected:
    // The strait: country 0 and 1 on either side of a river, one civil
    // troop; no production unless a test allows it.
    void loadStrait(CountryControl first, CountryControl second)
    {
        ASSERT_TRUE(h->loadBundledMap("strait.dm3"));
        h->setControl(0, first);
        h->setControl(1, second);
        h->game().setRule(RuleProduction, 0);
    }
    // A field of two countries with unit types of every play mode.
    void loadSmallField(CountryControl first, CountryControl second)
    {
        VNQCMapSource source(h->game().masterData());
        source.parse(reinterpret_cast<const char*>(
            u8"size 6 4\nturns 20\ncountry 0 青の国 user funds=1000\ncountry 1 赤の国 comp funds=1000\n"
            u8"legend . 平地\nterrain\n......\n......\n......\n......\n"
            u8"troop 0 302 1 1\ntroop 1 302 4 2\n"));
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, first);
        h->setControl(1, second);
        h->game().setRule(RuleProduction, 0);
    }
    // The first troop of country on the ground layer.
    int groundTroop(int country)
    {
        VNQCGame& game = h->game();
        for (int i = 0; i < game.troopCount(country); ++i)
            if (VNQCGame::isTroopInUse(game.troop(country, i)) &&
                game.masterData().unitType(game.troop(country, i).unitTypeId)->layer() == 3)
                return i;
        return -1;
    }
    void SetUp() override { fresh(); }
    // One harness at a time: each owns the program's game and settings.
    void fresh(int playMode = PlayNormal, GameHarness::MapWindowKind map = GameHarness::MapStandIn)
    {
        h.reset();
        h = std::make_unique<GameHarness>(playMode, map);
    }
    std::unique_ptr<GameHarness> h;
};

}  // namespace

TEST_F(PhaseThread, TwoComputerCountriesPlayFiveWholeTurnsInOrder)
{
    for (const bool civilSide : {true, false}) {
        SCOPED_TRACE(civilSide ? "with the civil side" : "without civil troops");
        fresh();
        loadStrait(ControlComputer, ControlComputer);
        if (!civilSide) removeCivilTroops(h->game());
        h->start();
        ASSERT_TRUE(h->runUntilTurn(6)) << describe(h->steps());
        h->close();
        const std::vector<Step> steps = h->steps();
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front().turn, 0);  // the new-game start
        std::vector<Step> expected;
        for (int turn = 1; turn <= 5; ++turn) {
            const std::vector<Step> one = expectedTurn(turn, {0, 1}, civilSide);
            expected.insert(expected.end(), one.begin(), one.end());
        }
        EXPECT_EQ(stepsOfTurns(steps, 1, 5), expected) << describe(stepsOfTurns(steps, 1, 5));
        EXPECT_GE(h->progress().turn, 6);
        // Both countries and the civil side ended their turns each turn.
        EXPECT_GE(h->postedCount(WMUS_COUNTRY_TURN_END), civilSide ? 15 : 10);
        EXPECT_GE(h->postedCount(WMUS_START_PHASE_END), 10);
        EXPECT_EQ(h->postedCount(WMUS_GAME_START), 1);
    }
}

TEST_F(PhaseThread, TheTurnOrderIsShuffledAndTheLastMoverNeverLeadsTheNextTurn)
{
    struct Case {
        const char* map;
        int countries;
        bool consecutive;  // rule 49
        bool shuffled;     // some turn runs out of country order
    };
    // Two countries without rule 49: the last mover may never lead, so the
    // order stays as it was.
    for (const Case c : {Case{"archipelago.dm3", 4, false, true}, Case{"strait.dm3", 2, false, false},
                         Case{"strait.dm3", 2, true, true}}) {
        SCOPED_TRACE(c.map);
        fresh();
        ASSERT_TRUE(h->loadBundledMap(c.map));
        for (int k = 0; k < c.countries; ++k) h->setControl(k, ControlComputer);
        h->game().setRule(RuleRandomOrder, 1);
        h->game().setRule(RuleConsecutivePhases, c.consecutive ? 1 : 0);
        h->start();
        ASSERT_TRUE(h->runUntilTurn(13));
        h->close();
        const auto orders = turnOrders(h->steps());
        ASSERT_GE(orders.size(), 12u);
        std::vector<int> ascending(c.countries);
        for (int k = 0; k < c.countries; ++k) ascending[k] = k;
        EXPECT_EQ(orders[0], ascending);  // the first turn always runs in order
        bool shuffled = false, lastLed = false;
        for (size_t t = 0; t < 12; ++t) {
            std::vector<int> sorted = orders[t];
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, ascending) << "turn " << t + 1;  // everyone, once
            shuffled |= orders[t] != ascending;
            if (t > 0) lastLed |= orders[t].front() == orders[t - 1].back();
        }
        EXPECT_EQ(shuffled, c.shuffled);
        if (!c.consecutive) {
            EXPECT_FALSE(lastLed);
        }
    }
}

TEST_F(PhaseThread, WithoutTheRandomOrderEveryTurnRunsInCountryOrder)
{
    ASSERT_TRUE(h->loadBundledMap("archipelago.dm3"));
    for (int k = 0; k < 4; ++k) h->setControl(k, ControlComputer);
    h->start();
    ASSERT_TRUE(h->runUntilTurn(4));
    h->close();
    const auto orders = turnOrders(h->steps());
    ASSERT_GE(orders.size(), 3u);
    for (size_t t = 0; t < 3; ++t) EXPECT_EQ(orders[t], (std::vector<int>{0, 1, 2, 3})) << "turn " << t + 1;
}

TEST_F(PhaseThread, TheTurnLimitEndsTheGameWithTheOutcomesOfTheCountries)
{
    loadStrait(ControlComputer, ControlComputer);
    h->game().scenarioHeader().turnLimit = 3;
    h->game().country(0).turnLimitOutcome = 1;
    h->game().country(1).turnLimitOutcome = 2;
    h->start();
    ASSERT_TRUE(h->waitForThreadEnd());
    EXPECT_TRUE(h->thread()->hasGameEnded());
    EXPECT_EQ(h->game().country(0).victoryState, 4);
    EXPECT_EQ(h->game().country(1).victoryState, 104);
    EXPECT_EQ(h->progress().turn, 4);  // the limit + 1
    EXPECT_EQ(h->postedCount(WMUS_GAME_END), 1);
    pumpFor(50);
    EXPECT_EQ(h->postedCount(WMUS_PHASE_THREAD_ENDED), 1);
    for (const Step& s : h->steps()) EXPECT_LE(s.turn, 3);
}

TEST_F(PhaseThread, AUserCountrysActionAndProductPhasesWaitForTheUser)
{
    loadStrait(ControlUser, ControlComputer);
    h->game().setRule(RuleProduction, 1);
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    pumpFor(1200);  // two slices and more: nobody ended it
    EXPECT_TRUE(h->waitForUserPhase(0, PhaseAction, 0));
    EXPECT_EQ(h->progress().turn, 1);
    h->endActionPhase();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseProduct));
    pumpFor(700);
    EXPECT_TRUE(h->waitForUserPhase(0, PhaseProduct, 0));
    h->endProductionPhase();
    // The computer country plays its turn, then the user is asked again.
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    EXPECT_EQ(h->progress().turn, 2);
    const auto orders = turnOrders(h->steps());
    EXPECT_EQ(orders[0], (std::vector<int>{0, 1}));
    h->close();
    EXPECT_FALSE(h->game().isWaitingForUserPhase());
    EXPECT_EQ(h->progress().phase, PhaseAction);  // a closed phase does not advance
}

// The tool window enables its end buttons on the phase-change notice only
// when it finds the phase waiting: each user phase must announce itself
// after its wait began, the production phase included.
TEST_F(PhaseThread, EachUserPhaseAnnouncesItselfOnceItWaits)
{
    loadStrait(ControlUser, ControlComputer);
    h->game().setRule(RuleProduction, 1);
    h->start();
    // The notice follows the raised flag: a short wait lets it arrive.
    auto seen = [&](std::vector<int> phases) {
        pumpUntil([&] { return h->phaseChangesWhileWaiting().size() >= phases.size(); }, 2000);
        return h->phaseChangesWhileWaiting() == phases;
    };
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    EXPECT_TRUE(seen({PhaseAction}));
    h->endActionPhase();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseProduct));
    EXPECT_TRUE(seen({PhaseAction, PhaseProduct})) << "the production phase announced itself while waiting";
    h->endProductionPhase();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    EXPECT_TRUE(seen({PhaseAction, PhaseProduct, PhaseAction}));
    h->close();
}

TEST_F(PhaseThread, TheProductionQuestionOfADelegatedUserCountry)
{
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        fresh();
        loadStrait(ControlUser, ControlComputer);
        h->game().setRule(RuleProduction, 1);
        h->setQuestionAnswer(answer);
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        h->game().setDelegated(true);  // the user hands the rest of the turn over
        h->endActionPhase();
        if (answer == IDYES) {
            // The user gives the orders: the phase waits for them.
            ASSERT_TRUE(h->waitForUserPhase(0, PhaseProduct));
            EXPECT_FALSE(h->game().isDelegated());
            h->endProductionPhase();
        }
        ASSERT_TRUE(h->runUntilTurn(2));
        EXPECT_EQ(h->postedCount(WMUS_PRODUCTION_QUESTION), 1);
        h->close();
    }
}

TEST_F(PhaseThread, ClosingDuringEveryWaitEndsTheThread)
{
    struct Wait {
        const char* name;
        std::function<void(GameHarness&)> reach;  // after the start, until the thread waits there
    };
    auto userPhase = [](int phase) {
        return [phase](GameHarness& g) {
            if (phase == PhaseProduct) {
                ASSERT_TRUE(g.waitForUserPhase(0, PhaseAction));
                g.endActionPhase();
            }
            ASSERT_TRUE(g.waitForUserPhase(0, phase));
        };
    };
    auto held = [](GameHarness::Answer kind) {
        return [kind](GameHarness& g) { ASSERT_TRUE(g.waitForHeld(kind)); };
    };
    const Wait waits[] = {
        {"map start", held(GameHarness::AnswerMapStart)},
        {"action phase", userPhase(PhaseAction)},
        {"production phase", userPhase(PhaseProduct)},
        {"question to the user", [](GameHarness& g) {
             ASSERT_TRUE(g.waitUntil([&] { return g.game().isUiRequestPending() && g.game().isWaitingForUser(); }));
            EXPECT_FALSE(g.game().isWaitingForUserPhase());
         }},
        {"income report", held(GameHarness::AnswerIncomeReport)},
        {"game end", held(GameHarness::AnswerGameEnd)},
        {"phase guidance", held(GameHarness::AnswerGuidance)},
        {"production question", held(GameHarness::AnswerQuestion)},
    };
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.name);
        const std::string name = w.name;
        // The real map window holds the start notice, with its drawing.
        fresh(name == "phase guidance" ? PlaySimple : PlayNormal,
              name == "map start" ? GameHarness::MapReal : GameHarness::MapStandIn);
        if (name == "phase guidance") {
            loadSmallField(ControlUser, ControlComputer);
            ktCProfile(kEnvironmentSection, settingKey(SettingPhaseGuideFirst + static_cast<int>(PhaseSupply))).writeInt(1);
        } else {
            loadStrait(name == "question to the user" ? ControlComputer : ControlUser, ControlComputer);
        }
        h->game().setRule(RuleProduction, 1);
        for (GameHarness::Answer a : {GameHarness::AnswerIncomeReport, GameHarness::AnswerGameEnd,
                                      GameHarness::AnswerGuidance, GameHarness::AnswerQuestion})
            h->hold(a);
        if (name == "map start") h->hold(GameHarness::AnswerMapStart);
        if (name == "question to the user")
            h->setTurnRules([](VNQCGame& g) { return std::make_unique<ScriptedRules>(g, 0, true); });
        if (name == "income report") {
            h->setTurnRules([](VNQCGame& g) { return std::make_unique<ScriptedRules>(g, 700, false); });
            h->game().options().set(OptShowIncome, 1);
            h->progress().turn = 2;  // a saved game: income comes from turn 2 on
            h->progress().phase = PhaseIncome;
            h->progress().currentCountry = 0;
        }
        if (name == "game end") {
            h->progress().gameOver = 1;
            h->progress().turn = 3;
        }
        h->start();
        if (name == "production question") {
            ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
            h->game().setDelegated(true);
            h->endActionPhase();
        }
        w.reach(*h);
        const int phase = h->progress().phase;
        const int turn = h->progress().turn;
        // The close runs on a thread of its own so that a hang fails the
        // test instead of stopping it.
        std::atomic<bool> closed{false};
        DWORD took = 0;
        std::thread closer([&] {
            const DWORD begun = GetTickCount();
            h->game().closeSession();
            took = GetTickCount() - begun;
            closed = true;
        });
        const bool ended = pumpUntil([&] { return closed.load(); }, 10000);
        if (!ended) h->game().resetThreadHandshake();
        closer.join();
        EXPECT_TRUE(ended);
        EXPECT_TRUE(h->game().isPhaseThreadFinished());
        std::printf("close during the %s: %lu ms\n", w.name, static_cast<unsigned long>(took));
        // The wait that did not end leaves the turn where it stood.
        EXPECT_EQ(h->progress().phase, phase);
        EXPECT_EQ(h->progress().turn, turn);
        h->close();
    }
}

// The process's open handles: GetProcessHandleCount where the system
// answers it, else the process's entries in the system's handle table
// (Wine answers the first with 0).
DWORD processHandleCount()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
    using QueryFn = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return 0;
    struct Entry {
        ULONG ownerPid;
        BYTE type, flags;
        USHORT value;
        void* object;
        ULONG access;
    };
    constexpr int kSystemHandleInformation = 16;
    std::vector<uint8_t> buffer(1 << 20);
    ULONG needed = 0;
    while (query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) != 0) {
        if (buffer.size() >= (64u << 20)) return 0;
        buffer.resize(buffer.size() * 2);
    }
    const ULONG entries = *reinterpret_cast<ULONG*>(buffer.data());
    const auto* entry = reinterpret_cast<const Entry*>(buffer.data() + sizeof(void*));
    for (ULONG i = 0; i < entries; ++i) count += entry[i].ownerPid == GetCurrentProcessId();
    return count;
}

TEST_F(PhaseThread, AHundredStartsAndClosesLeaveNoThreadOrHandleBehind)
{
    auto threadCount = [] {
        int n = 0;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
            n += entry.th32OwnerProcessID == GetCurrentProcessId();
        CloseHandle(snapshot);
        return n;
    };
    auto cycle = [&] {
        loadStrait(ControlUser, ControlComputer);
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        h->close();
    };
    cycle();  // the first game makes what stays for the program's life
    const DWORD before = processHandleCount();
    ASSERT_GT(before, 0u);
    const int threadsBefore = threadCount();
    for (int i = 0; i < 100 && !HasFatalFailure(); ++i) cycle();
    const DWORD after = processHandleCount();
    std::printf("handles before %lu, after 100 games %lu; threads %d\n", static_cast<unsigned long>(before),
                static_cast<unsigned long>(after), threadsBefore);
    EXPECT_LE(after, before + 2) << before << " handles before, " << after << " after";
    EXPECT_EQ(threadCount(), threadsBefore);
}

// The rules of a thread that say when the thread object lets go of them.
class WatchedRules : public VNQCTurnRules {
public:
    WatchedRules(VNQCGame& game, std::atomic<bool>& gone) : VNQCTurnRules(game), gone_(gone) {}
    ~WatchedRules() override { gone_ = true; }

private:
    std::atomic<bool>& gone_;
};

// An error out of the message loop leaves a game running when the program
// deletes the game object: the thread is released from its wait and has
// ended, and its object is gone, before the game's data is freed.
TEST_F(PhaseThread, DeletingTheGameWithASessionRunningStopsTheThreadFirst)
{
    struct Case {
        const char* name;
        GameHarness::Answer held;  // kAnswers: none held, the user's action phase waits
    };
    const Case cases[] = {{"action phase", GameHarness::kAnswers}, {"production question", GameHarness::AnswerQuestion}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        loadStrait(ControlUser, ControlComputer);
        h->game().setRule(RuleProduction, 1);
        std::atomic<bool> rulesGone{false};
        h->setTurnRules([&rulesGone](VNQCGame& g) { return std::make_unique<WatchedRules>(g, rulesGone); });
        if (c.held != GameHarness::kAnswers) h->hold(c.held);
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        if (c.held == GameHarness::AnswerQuestion) {
            h->game().setDelegated(true);
            h->endActionPhase();
            ASSERT_TRUE(h->waitForHeld(c.held));
        }
        ASSERT_NE(h->thread(), nullptr);
        HANDLE thread = nullptr;
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), h->thread()->threadHandle, GetCurrentProcess(), &thread,
                                    SYNCHRONIZE, FALSE, 0));
        h->abandonGame();
        // The thread object went inside the deletion, after its run had returned.
        EXPECT_TRUE(rulesGone.load());
        EXPECT_EQ(theGame(), nullptr);
        // What is left of the thread is its way out of the system.
        EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
}

TEST_F(PhaseThread, ALoadedGameResumesInItsSavedPhase)
{
    loadStrait(ControlComputer, ControlComputer);
    GameProgress& p = h->progress();
    p.turn = 3;
    p.phase = PhaseFill;
    p.currentCountry = 1;
    // A stored order that names country 0 seven times: the thread goes by
    // the plain order instead of letting it move again and again.
    p.turnOrder[0] = 0;
    p.turnOrder[1] = 1;
    h->start();
    ASSERT_TRUE(h->runUntilTurn(4)) << describe(h->steps());
    h->close();
    const std::vector<Step> steps = h->steps();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[0], (Step{3, 1, PhaseFill}));
    EXPECT_EQ(steps[1], (Step{3, 1, PhaseAction}));
    EXPECT_EQ(steps[2], (Step{3, 1, PhaseProduct}));
    EXPECT_EQ(steps[3], (Step{3, 1, PhaseTurnEnd}));
    for (const Step& s : steps) EXPECT_FALSE(s.turn == 3 && s.country == 0) << describe(steps);
}

TEST_F(PhaseThread, AUserPhaseResumesAsTheUsersPhase)
{
    loadStrait(ControlUser, ControlComputer);
    h->progress().turn = 2;
    h->progress().phase = PhaseAction;
    h->progress().currentCountry = 0;
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    EXPECT_EQ(h->steps().front(), (Step{2, 0, PhaseAction}));
    h->close();
}

TEST_F(PhaseThread, AGameWithTheGameOverFlagEndsAtOnce)
{
    loadStrait(ControlUser, ControlComputer);
    h->progress().turn = 7;
    h->progress().phase = PhaseAction;
    h->progress().gameOver = 1;
    h->start();
    ASSERT_TRUE(h->waitForThreadEnd());
    EXPECT_TRUE(h->steps().empty());
    EXPECT_EQ(h->postedCount(WMUS_GAME_END), 1);
    EXPECT_EQ(h->progress().turn, 7);
    h->close();
}

TEST_F(PhaseThread, TheZeroMovesNoticeComesOncePerActionPhase)
{
    loadStrait(ControlUser, ControlComputer);
    h->game().scenarioHeader().moveLimitOn = 1;
    h->game().country(0).movesPerTurn = 0;
    h->hold(GameHarness::AnswerEndAction);  // the user does not confirm the end yet
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    ASSERT_TRUE(h->waitForHeld(GameHarness::AnswerEndAction));
    pumpFor(1600);  // three more slices
    EXPECT_EQ(h->zeroMovesNotices(), 1);
    EXPECT_EQ(h->postedCount(WMUS_END_ACTION_PHASE), 1);
    EXPECT_TRUE(h->waitForUserPhase(0, PhaseAction, 0));
    h->release(GameHarness::AnswerEndAction);  // now the end of the phase is confirmed
    ASSERT_TRUE(h->runUntilTurn(2));
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    ASSERT_TRUE(h->waitUntil([&] { return h->zeroMovesNotices() == 2; }));  // the next turn's phase tells again
    h->close();
}

TEST_F(PhaseThread, ATroopWaitingToAppearComesOntoTheMapWhenItsDelayRunsOut)
{
    struct Case {
        int delay;
        int appearsAtTurn;
    };
    // A delay of 0 was never counted: the troop is due at once, as with 1.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.delay);
        fresh();
        loadStrait(ControlUser, ControlComputer);
        // The other side stands still: a computer troop that stops on the
        // hex holds the newcomer back a turn, which is not counted here.
        h->setTurnRules([](VNQCGame& g) { return std::make_unique<PassiveComputerRules>(g); });
        VNQCGame& game = h->game();
        game.setRule(RuleProductionCount, 1);
        const int index = groundTroop(0);
        ASSERT_GE(index, 0);
        TroopRecord& t = game.troop(0, index);
        game.setUnitAt(t.col, t.row, 3, 0, 0);
        t.flags |= TroopInProduction;
        t.productionTurnsLeft = static_cast<uint8_t>(c.delay);
        h->start();
        int appeared = 0;
        for (int turn = 1; turn <= 4 && !appeared; ++turn) {
            ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
            ASSERT_EQ(h->progress().turn, turn);
            if (!(t.flags & TroopInProduction)) appeared = turn;
            h->endActionPhase();
        }
        EXPECT_EQ(appeared, c.appearsAtTurn);
        EXPECT_TRUE(game.isTroopAt(t.col, t.row, 3, 0, index));
        EXPECT_EQ(t.productionTurnsLeft, 0);
        h->close();
    }
}

// The Start phase ends the country's own jamming (and only its own), and
// rebuilds what every country sees before the country acts.
TEST_F(PhaseThread, TheStartPhaseEndsTheCountrysJammingAndRebuildsItsSight)
{
    loadSmallField(ControlUser, ControlComputer);
    VNQCGame& game = h->game();
    game.setRule(RuleFogOfWar, 1);
    TroopRecord& own = game.troop(0, 0);
    TroopRecord& enemy = game.troop(1, 0);
    // Jammed by country 0 and by country 2; the enemy moved out of sight
    // since the last rebuild, to a hex country 0 has never seen.
    own.jammed = enemy.jammed = 0x05;
    game.setUnitAt(enemy.col, enemy.row, 3, 0, 0);
    enemy.col = 5;
    enemy.row = 3;
    game.setUnitAt(5, 3, 3, hexSlotValue(1), 0);
    game.sightingLayers()->clear(3);
    game.sightingLayers()->clear(0);
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    EXPECT_EQ(enemy.jammed, 0x04);
    EXPECT_EQ(own.jammed, 0x04);
    const int layer = game.rule(RuleLayeredSight) ? 3 : 0;
    EXPECT_TRUE(game.sightingLayers()->isSeen(0, own.col, own.row, layer));
    EXPECT_TRUE(game.sightingLayers()->isSeen(1, 5, 3, layer));
    h->close();
}

TEST_F(PhaseThread, WithoutPurchasesTheStrategicPriceRateFallsToSixty)
{
    fresh(PlayStrategic);
    loadStrait(ControlComputer, ControlComputer);
    h->game().country(0).priceRate = 100;
    h->game().country(1).priceRate = 50;  // already below the floor: it stays
    h->start();
    // Income phases from turn 2 on: 100, 80, 60, and no further.
    ASSERT_TRUE(h->runUntilTurn(6));
    h->close();
    EXPECT_EQ(h->game().country(0).priceRate, 60);
    EXPECT_EQ(h->game().country(1).priceRate, 50);
}

TEST_F(PhaseThread, TheIncomeReportAndTheCostPercentFollowTheIncome)
{
    loadStrait(ControlUser, ControlComputer);
    h->setTurnRules([](VNQCGame& g) { return std::make_unique<ScriptedRules>(g, 1000, false); });
    h->game().options().set(OptShowIncome, 1);
    h->game().setRule(RuleMarketPrices, 1);
    h->game().setRule(RuleProduction, 1);
    CountryRecord& user = h->game().country(0);
    user.costPercent = 100;
    user.productionSpent = 2000;
    GameProgress& p = h->progress();
    p.turn = 4;
    p.phase = PhaseIncome;
    p.currentCountry = 0;
    const uint32_t funds = user.funds;
    const int64_t incomeTotal = user.incomeTotal;
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    EXPECT_EQ(h->postedCount(WMUS_INCOME_REPORT), 1);
    EXPECT_EQ(h->game().reportedIncome(), 1000);
    EXPECT_EQ(user.funds, funds + 1000);
    EXPECT_EQ(user.incomeTotal, incomeTotal + 1000);
    // x = 2000 x 17 / 10 / 1000 = 3; (100 x 3 + 3 x 100) / 4 = 150.
    EXPECT_EQ(user.costPercent, 150);
    EXPECT_EQ(user.productionSpent, 0);
    h->close();
}

TEST_F(PhaseThread, PhaseGuidanceComesOncePerCountryTurnInSimpleModeOnly)
{
    for (const int mode : {PlaySimple, PlayNormal}) {
        SCOPED_TRACE(mode);
        fresh(mode);
        loadSmallField(ControlUser, ControlComputer);
        for (int phase : {PhaseSupply, PhaseFill})
            ktCProfile(kEnvironmentSection, settingKey(static_cast<int>(SettingPhaseGuideFirst) + phase)).writeInt(1);
        h->start();
        for (int turn = 1; turn <= 2; ++turn) {
            ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
            h->endActionPhase();
            ASSERT_TRUE(h->runUntilTurn(turn + 1));
        }
        h->close();
        EXPECT_EQ(h->postedCount(WMUS_PHASE_GUIDANCE), mode == PlaySimple ? 4 : 0);
    }
}

TEST_F(PhaseThread, AnAnswerThatComesBeforeTheWaitBeginsIsNotLost)
{
    loadStrait(ControlUser, ControlComputer);
    VNQCGame& game = h->game();
    // The windows answer while the thread has not begun to wait: the
    // answer stays in the request until the wait takes it.
    ktCEvent* asked = nullptr;
    const std::optional<int> answer = game.waitForWindow(VNQCGame::WaitQuestion, [&](ktCEvent& request) {
        asked = &request;
        game.answerWindowRequest(&request, IDYES);
    });
    EXPECT_EQ(answer, IDYES);
    game.answerWindowRequest(asked, IDNO);  // its wait is over: ignored
    ktCEvent stranger(0);
    game.answerWindowRequest(&stranger, IDNO);  // no wait of the game's: ignored
    EXPECT_FALSE(stranger.wait(0));
    EXPECT_EQ(game.waitForWindow(VNQCGame::WaitMapStart, [&](ktCEvent&) { game.signalMapStart(); }), 0);
    EXPECT_EQ(game.waitForWindow(VNQCGame::WaitPhaseEnd, [&](ktCEvent&) { game.signalPhaseWait(); }), 0);
    EXPECT_EQ(game.waitForWindow(VNQCGame::WaitGuidance, [&](ktCEvent& r) { game.answerWindowRequest(&r, 0); }), 0);
}

TEST_F(PhaseThread, TheUserTakingBackADelegatedTurnEndsTheComputersThinkAndTheUserPlays)
{
    loadStrait(ControlUser, ControlComputer);
    h->setTurnRules([](VNQCGame& g) { return std::make_unique<ScriptedRules>(g, 0, true); });
    h->progress().turn = 2;
    h->progress().phase = PhaseSupply;
    h->progress().currentCountry = 0;
    h->hold(GameHarness::AnswerMapStart);
    h->start();
    ASSERT_TRUE(h->waitForHeld(GameHarness::AnswerMapStart));
    h->game().setDelegated(true);  // the session start cleared it; the user hands the turn over
    h->release(GameHarness::AnswerMapStart);
    // The computer plays the user's country and stops at the user's question.
    ASSERT_TRUE(h->waitUntil([&] { return h->game().isUiRequestPending() && h->game().isWaitingForUser(); }));
    EXPECT_EQ(h->progress().phase, PhaseAction);
    EXPECT_FALSE(h->game().isWaitingForUserPhase());
    h->game().setDelegated(false);
    h->game().answerUiRequest(4);
    // The think ends with the user's code; the phase is the user's own now.
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    EXPECT_EQ(h->progress().turn, 2);
    EXPECT_FALSE(h->game().isUiRequestPending());
    h->close();
}

TEST_F(PhaseThread, BlinkCentringAndProgressRequestsWaitForTheirWindows)
{
    fresh(PlayNormal, GameHarness::MapReal);
    ASSERT_NE(h->mapWindow(), nullptr);
    VNQCMapWindow& map = *h->mapWindow();
    loadStrait(ControlUser, ControlComputer);
    VNQCGame& game = h->game();
    // No game runs: nobody would answer, so nothing waits.
    EXPECT_TRUE(requestBlink(game, h->windows(), 3, 4));
    EXPECT_TRUE(reportThinkProgress(game, h->windows(), 0, true));
    EXPECT_EQ(h->postedCount(WMUS_NOTIFY_BLINK) + h->postedCount(WMUS_THINK_PROGRESS), 0);
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    const int centred = h->postedCount(WMUS_NOTIFY_CENTERING_MAP);
    EXPECT_EQ(centred, 1);  // the Start phase centred the map on the country
    // A view far smaller than the strait: the centring has to scroll.
    RECT client{};
    GetClientRect(h->mainWindow(), &client);
    map.resize(160 + client.right - map.viewRect().right, 120 + client.bottom - map.viewRect().bottom);
    ASSERT_EQ(map.viewRect().right, 160);
    const SIZE visible = map.getVisibleCounts();
    ASSERT_LT(visible.cx + 5, game.mapWidth());
    map.view()->setOrigin(game.mapWidth() - visible.cx, game.mapHeight() - visible.cy);
    ASSERT_FALSE(map.isHexVisible(5, 6));
    const long frames = map.counters().animationFrames;
    std::atomic<bool> done{false};
    bool blinked = false, centredAgain = false, reported = false;
    std::thread rules([&] {
        blinked = requestBlink(game, h->windows(), 3, 4);
        centredAgain = requestCentreOn(game, h->windows(), 5, 6);
        reported = reportThinkProgress(game, h->windows(), 100, true);
        reportThinkProgress(game, h->windows(), 40, false);
        done = true;
    });
    const bool answered = h->waitUntil([&] { return done.load(); });
    if (!answered) game.resetThreadHandshake();
    rules.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(blinked);
    EXPECT_TRUE(centredAgain);
    EXPECT_TRUE(reported);
    EXPECT_EQ(h->postedCount(WMUS_NOTIFY_BLINK), 1);
    EXPECT_EQ(h->postedCount(WMUS_NOTIFY_CENTERING_MAP), centred + 1);
    EXPECT_EQ(h->postedCount(WMUS_THINK_PROGRESS), 1);
    EXPECT_EQ(h->progressForwarded(), 1);  // without a wait it goes straight to the window
    // The map did what was asked before it let the rules go on: the blink
    // showed its four frames and left no mark, the view shows (5, 6).
    EXPECT_EQ(map.counters().animationFrames - frames, 4);
    EXPECT_EQ(game.hexFlags(3, 4) & HexMarkBlink, 0);
    EXPECT_TRUE(map.isHexVisible(5, 6));
    h->close();
}

// Each country's Start phase tells the windows: the chime for a user
// country when the option is on, the troop lists the country (the viewing
// one for a computer country), and the map its day or night sheets.
TEST_F(PhaseThread, EachStartPhaseSelectsTheCountryChimesForTheUserAndChecksDayAndNight)
{
    for (const bool chime : {false, true}) {
        SCOPED_TRACE(chime ? "chime on" : "chime off");
        fresh();
        loadSmallField(ControlUser, ControlComputer);
        h->game().options().set(OptPlayChime, chime ? 1 : 0);
        h->game().progress().viewingCountry = 0;
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        h->endActionPhase();
        // The computer's turn runs, then the user's second turn waits.
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        const CallLog& log = h->windows().log;
        std::vector<long long> selected;
        for (const WindowCall& c : log.callsOf("selectCountryInTroopLists")) selected.push_back(c.args[0]);
        ASSERT_GE(selected.size(), 3u) << "the Start phases of three country turns";
        EXPECT_EQ(selected, std::vector<long long>(selected.size(), 0))
            << "the user country, and the viewing country (the user's) for the computer's turn";
        EXPECT_GE(log.count("checkDayNight"), 3);
        EXPECT_EQ(log.count("playChime"), chime ? 2 : 0) << "once for each of the user's turns";
        h->close();
    }
}

// The next-troop and next-facility search begins again from the first
// troop and facility at the start of each country's turn.
TEST_F(PhaseThread, TheNextTroopAndFacilitySearchStartsAgainEachTurn)
{
    loadSmallField(ControlUser, ControlComputer);
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    h->game().nextTroopMarker() = 0;
    h->game().nextFacilityMarker() = 3;
    h->endActionPhase();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    EXPECT_EQ(h->progress().turn, 2);
    EXPECT_EQ(h->game().nextTroopMarker(), -1);
    EXPECT_EQ(h->game().nextFacilityMarker(), -1);
}
