// Computer-against-computer games on the bundled maps, played on the real
// phase thread: each runs to its end (a victory or the turn limit) or for a
// fixed number of turns, every troop record is checked after every
// computer turn, and the same game played twice ends in the same state.
#include "game/ai/advancereach.h"
#include "game/ai/thinkranges.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "tests/ai/troopinvariants.h"
#include "tests/support/gameharness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::uint64_t fnv(std::uint64_t hash, const void* bytes, size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

struct GameRun {
    std::uint64_t hash = 0;
    int turnsPlayed = 0;
    int computerTurns = 0;
    int faultyTurns = 0;
    bool ended = false;
    bool anyMoved = false;
    // The first country with a victory state (1-99) and that state, read
    // when the game ended; -1 when none won.
    int winner = -1;
    int winningState = 0;
    int turnLimit = 0;
    int moves = 0;  // troops found on another hex than at the previous check
    int orderKinds[64] = {};
    std::string firstFault;
};

std::uint64_t gameHash(VNQCGame& game)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (uint32_t i = 0; i < game.historyCount(); ++i) hash = fnv(hash, game.historyEntry(i), sizeof(HistoryEntry));
    for (int list = 0; list <= kCivilList; ++list)
        for (int i = 0; i < game.troopCount(list); ++i) hash = fnv(hash, &game.troop(list, i), sizeof(TroopRecord));
    for (const FacilityRecord& f : game.facilities()) hash = fnv(hash, &f.owner, 1);
    const int32_t cursor[2] = {game.randomPool().position(), game.randomPool().row()};
    return fnv(hash, cursor, sizeof cursor);
}

// Every country the computer's; the think's closing hand-shake is held
// after each computer turn so that the records are read while the phase
// thread waits, and the game-end notice is held so that the final state is
// read before the game is reset. maxTurns 0: to the game's own end;
// maxComputerTurns above 0 stops after that many countries' turns. The
// map is read into the harness's game object, whatever it played before.
GameRun playComputerGameIn(GameHarness& h, const char* map, int maxTurns, DWORD timeoutMs, int maxComputerTurns = 0)
{
    GameRun run;
    EXPECT_TRUE(h.loadBundledMap(map)) << map;
    VNQCGame& game = h.game();
    run.turnLimit = game.scenarioHeader().turnLimit;
    std::vector<HexPoint> start;
    for (int c = 0; c < kCountryCount; ++c)
        if (game.isTakingPart(c)) h.setControl(c, ControlComputer);
    for (int c = 0; c < kCountryCount; ++c)
        for (int i = 0; i < game.troopCount(c); ++i) start.push_back({game.troop(c, i).col, game.troop(c, i).row});
    std::vector<HexPoint> last = start;
    auto countMoves = [&] {
        size_t k = 0;
        for (int c = 0; c < kCountryCount; ++c)
            for (int i = 0; i < game.troopCount(c); ++i, ++k) {
                const TroopRecord& t = game.troop(c, i);
                if (k >= last.size()) last.push_back({-1, -1});
                if (t.used == 1 && (t.col != last[k].col || t.row != last[k].row)) ++run.moves;
                last[k] = {t.col, t.row};
                if (t.used == 1) ++run.orderKinds[t.order.kind & 63];
            }
    };
    auto snapshot = [&] {
        run.hash = gameHash(game);
        run.turnsPlayed = game.progress().turn;
        size_t k = 0;
        run.anyMoved = false;
        for (int c = 0; c < kCountryCount; ++c)
            for (int i = 0; i < game.troopCount(c) && k < start.size(); ++i, ++k)
                if (game.troop(c, i).col != start[k].col || game.troop(c, i).row != start[k].row) run.anyMoved = true;
    };
    h.hold(GameHarness::AnswerThinkClose);
    h.hold(GameHarness::AnswerGameEnd);
    h.start();
    const DWORD began = GetTickCount();
    DWORD checksMs = 0;  // of the test's own checks, for the figures
    for (;;) {
        const DWORD spent = GetTickCount() - began;
        if (spent >= timeoutMs) break;
        const bool waited = h.waitUntil(
            [&] {
                return h.isHeld(GameHarness::AnswerThinkClose) || h.isHeld(GameHarness::AnswerGameEnd) ||
                       game.isPhaseThreadFinished();
            },
            timeoutMs - spent);
        if (!waited || game.isPhaseThreadFinished()) break;
        if (h.isHeld(GameHarness::AnswerGameEnd)) {
            snapshot();
            run.ended = true;
            for (int c = 0; c < kCountryCount && run.winner < 0; ++c) {
                const CountryRecord& country = game.country(c);
                if (country.control != ControlAbsent && country.victoryState >= 1 && country.victoryState <= 99) {
                    run.winner = c;
                    run.winningState = country.victoryState;
                }
            }
            break;
        }
        ++run.computerTurns;
        const DWORD checksBegan = GetTickCount();
        const std::vector<std::string> faults = troopInvariantFaults(game);
        if (!faults.empty() && run.faultyTurns++ == 0)
            run.firstFault = "turn " + std::to_string(game.progress().turn) + ", country " +
                             std::to_string(game.progress().currentCountry) + ": " + faults.front();
        snapshot();
        countMoves();
        checksMs += GetTickCount() - checksBegan;
        if (maxTurns > 0 && game.progress().turn > maxTurns) break;
        if (maxComputerTurns > 0 && run.computerTurns >= maxComputerTurns) break;
        h.release(GameHarness::AnswerThinkClose);
        h.hold(GameHarness::AnswerThinkClose);
    }
    int alive = 0, owned = 0;
    for (int c = 0; c < kCountryCount; ++c)
        for (int i = 0; i < game.troopCount(c); ++i) alive += game.troop(c, i).used == 1;
    for (const FacilityRecord& f : game.facilities()) owned += f.hasOwner();
    std::printf("%s: %d turns, %d computer turns, %s in %lu ms (%lu ms of them the checks); %u history entries, %d troops, "
                "%d of %d facilities owned\n",
                map, run.turnsPlayed, run.computerTurns, run.ended ? "ended" : "stopped",
                static_cast<unsigned long>(GetTickCount() - began), static_cast<unsigned long>(checksMs),
                static_cast<unsigned>(game.historyCount()), alive, owned, static_cast<int>(game.facilities().size()));
    if (run.winner >= 0)
        std::printf("  country %d won (victory state %d) at turn %d of %d\n", run.winner, run.winningState,
                    run.turnsPlayed, run.turnLimit);
    std::printf("  final hash %016llx; %d moves; orders seen:", static_cast<unsigned long long>(run.hash), run.moves);
    for (int k = 0; k < 64; ++k)
        if (run.orderKinds[k]) std::printf(" %d:%d", k, run.orderKinds[k]);
    std::printf("\n");
    // A long game's figures are out before the next game begins.
    std::fflush(stdout);
    h.release(GameHarness::AnswerThinkClose);
    h.release(GameHarness::AnswerGameEnd);
    h.close();
    return run;
}

// A game of its own: a new game object.
GameRun playComputerGame(const char* map, int maxTurns, DWORD timeoutMs, int maxComputerTurns = 0)
{
    GameHarness h(PlayNormal);
    return playComputerGameIn(h, map, maxTurns, timeoutMs, maxComputerTurns);
}

struct MapCase {
    const char* name;
    const char* file;
    int maxTurns;  // 0: to the end
    DWORD timeoutMs;
    int maxComputerTurns = 0;  // above 0: that many countries' turns only
    bool wonBeforeTheLimit = false;  // the game ends in a victory, not at the turn limit
};

// The second game of a pair is played by another process of this program
// (this test alone, told so by the variable) at the same time as the first:
// a process of its own shares nothing with the first game (the harness
// gives each process a settings file of its own), and the pair takes the
// time of one game where a processor is free. The other process
// checks its own game as the first is checked and prints what the two
// games are compared by.
constexpr const char* kOneGameVariable = "VNQ_ONE_COMPUTER_GAME";
constexpr const char* kGameLine = "[ other game ] ";

bool playsOneGameOnly()
{
    char value[8] = {};
    return GetEnvironmentVariableA(kOneGameVariable, value, sizeof value) > 0;
}

struct OtherGame {
    PROCESS_INFORMATION process{};
    std::string outputFile;
    bool started = false;
    // Ends the other process with this one: a test program cut short by its
    // time limit leaves no game running behind it.
    HANDLE job = nullptr;
    ~OtherGame()
    {
        if (job) CloseHandle(job);
    }
};

void startOtherGame(OtherGame& other)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    char program[MAX_PATH] = {}, folder[MAX_PATH] = {}, file[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    GetTempPathA(MAX_PATH, folder);
    if (!GetTempFileNameA(folder, "vnq", 0, file)) return;
    other.outputFile = file;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE output = CreateFileA(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) return;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::string line = std::string("\"") + program + "\" --gtest_brief=1 --gtest_filter=" + test->test_suite_name() +
                       "." + test->name();
    other.job = CreateJobObjectA(nullptr, nullptr);
    if (other.job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(other.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    SetEnvironmentVariableA(kOneGameVariable, "1");
    other.started = CreateProcessA(program, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                                   &startup, &other.process) != FALSE;
    SetEnvironmentVariableA(kOneGameVariable, nullptr);
    CloseHandle(output);
    if (!other.started) return;
    if (other.job) AssignProcessToJobObject(other.job, other.process.hProcess);
    ResumeThread(other.process.hThread);
}

// The other process's game once it has ended; its output is relayed.
GameRun finishOtherGame(OtherGame& other, DWORD timeoutMs)
{
    GameRun run;
    const bool ended = WaitForSingleObject(other.process.hProcess, timeoutMs) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(other.process.hProcess, 99);
    DWORD code = 99;
    GetExitCodeProcess(other.process.hProcess, &code);
    CloseHandle(other.process.hProcess);
    CloseHandle(other.process.hThread);
    std::string output;
    if (FILE* in = std::fopen(other.outputFile.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) output.append(buffer, n);
        std::fclose(in);
    }
    DeleteFileA(other.outputFile.c_str());
    // Each line indented: the other process's summary lines must not read
    // as this program's own.
    std::string relayed;
    for (size_t from = 0; from < output.size();) {
        const size_t end = std::min(output.find('\n', from), output.size());
        relayed += "  | " + output.substr(from, end - from) + "\n";
        from = end + 1;
    }
    std::printf("the other process's game:\n%s", relayed.c_str());
    EXPECT_TRUE(ended) << "the other process's game did not end in time";
    EXPECT_EQ(code, 0u) << "the other process's game failed its checks";
    const size_t at = output.find(kGameLine);
    unsigned long long hash = 0;
    EXPECT_TRUE(at != std::string::npos &&
                std::sscanf(output.c_str() + at + std::strlen(kGameLine), "%llx %d %d", &hash, &run.turnsPlayed,
                            &run.computerTurns) == 3)
        << "the other process named no game";
    run.hash = hash;
    return run;
}

class ComputerGame : public testing::TestWithParam<MapCase> {};

TEST_P(ComputerGame, PlaysWithoutAnImpossibleTroopAndTheSameTwice)
{
    const MapCase c = GetParam();
    const bool oneGame = playsOneGameOnly();
    OtherGame other;
    if (!oneGame) startOtherGame(other);
    const GameRun first = playComputerGame(c.file, c.maxTurns, c.timeoutMs, c.maxComputerTurns);
    EXPECT_EQ(first.faultyTurns, 0) << first.firstFault;
    EXPECT_GT(first.computerTurns, 0);
    EXPECT_TRUE(first.anyMoved);
    if (c.maxComputerTurns > 0) {
        EXPECT_EQ(first.computerTurns, c.maxComputerTurns);
    } else if (c.maxTurns == 0) {
        EXPECT_TRUE(first.ended) << "the game did not reach its end";
        if (c.wonBeforeTheLimit) {
            EXPECT_GE(first.winner, 0) << "nobody won";
            // State 4 is the victory the turn limit gives.
            EXPECT_NE(first.winningState, 4) << "the game was decided by the turn limit";
            EXPECT_LE(first.turnsPlayed, first.turnLimit);
        }
    } else {
        EXPECT_GT(first.turnsPlayed, c.maxTurns);
    }
    if (oneGame) {
        std::printf("%s%016llx %d %d\n", kGameLine, static_cast<unsigned long long>(first.hash), first.turnsPlayed,
                    first.computerTurns);
        return;
    }
    ASSERT_TRUE(other.started) << "the other process did not start";
    // It started before this game: the limit of one game from now is ample.
    const GameRun second = finishOtherGame(other, c.timeoutMs);
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.turnsPlayed, second.turnsPlayed);
    EXPECT_EQ(first.computerTurns, second.computerTurns);
}

INSTANTIATE_TEST_SUITE_P(BundledMaps, ComputerGame,
                         testing::Values(MapCase{"Strait24x18", "strait.dm3", 0, 240000, 0, true},
                                         MapCase{"Archipelago64x48", "archipelago.dm3", 0, 300000}),
                         [](const testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// A game that a country wins before the turn limit, by taking the last
// enemy capital, as the strait game above is: the bundled maps played as a
// new game plays them, with the rules their files carry.
INSTANTIATE_TEST_SUITE_P(Victories, ComputerGame,
                         testing::Values(MapCase{"Front72x56", "front.dm3", 0, 240000, 0, true}),
                         [](const testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// On the 256 x 256 map (1,000 troops a country) a whole turn of all eight
// countries takes some 10 s on the phase thread with the map shown: the
// first two countries' turns, then ten whole turns, each game twice. A
// machine loaded by other work has taken nine minutes for the ten turns,
// and twenty with the pair's two games side by side on four cores of a
// machine loaded four times over: the limit (within the program's own of
// 45 minutes) stops only a game that hangs.
INSTANTIATE_TEST_SUITE_P(LargeMap, ComputerGame,
                         testing::Values(MapCase{"Continent256x256TwoCountries", "continent.dm3", 1, 1200000, 2},
                                         MapCase{"Continent256x256", "continent.dm3", 10, 2400000}),
                         [](const testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// The program keeps one game object from its start to its exit and reads
// every new game into it: what a played game leaves in the object (the
// think's map analysis, the sighting and interception layers) or in the
// work arrays the process keeps for the searches must not change how the
// next game plays. The games of their own above start from a new object.
TEST(ComputerGameInTheSameObject, ASecondGameReadIntoTheObjectPlaysAsTheFirst)
{
    GameHarness h(PlayNormal);
    const GameRun first = playComputerGameIn(h, "archipelago.dm3", 10, 120000);
    ASSERT_GT(first.turnsPlayed, 10);
    ASSERT_TRUE(first.anyMoved);
    const GameRun second = playComputerGameIn(h, "archipelago.dm3", 10, 120000);
    EXPECT_EQ(second.faultyTurns, 0) << second.firstFault;
    EXPECT_EQ(first.computerTurns, second.computerTurns);
    EXPECT_EQ(first.hash, second.hash);
}

// The think keeps each troop's range searches between its rows and passes
// and lays one out again while what it read is unchanged. With the check,
// each range laid out again is built afresh as well and compared: over a
// whole game none may differ, and the game with nothing kept ends in the
// same state.
TEST(ComputerGameKeptSearches, EveryKeptSearchAnswersAsAFreshOneAndTheGameEndsAsWithoutThem)
{
    VNQCThinkRangeSet::resetReuse();
    VNQCThinkRangeSet::setCheck(true);
    const auto play = [] {
        GameHarness h(PlayNormal);
        return playComputerGameIn(h, "archipelago.dm3", 8, 300000);
    };
    const GameRun withKept = play();
    VNQCThinkRangeSet::setCheck(false);
    const VNQCThinkRangeReuse reuse = VNQCThinkRangeSet::reuse();
    VNQCThinkRangeSet::setKeeping(false);
    const GameRun without = play();
    VNQCThinkRangeSet::setKeeping(true);
    const VNQCThinkRangeReuse after = VNQCThinkRangeSet::reuse();
    std::printf("kept searches: %llu searched, %llu laid out again, %llu of them differed\n",
                static_cast<unsigned long long>(reuse.builds), static_cast<unsigned long long>(reuse.reused),
                static_cast<unsigned long long>(reuse.differed));
    EXPECT_GT(withKept.turnsPlayed, 8);
    EXPECT_EQ(withKept.faultyTurns, 0) << withKept.firstFault;
    EXPECT_GT(reuse.reused, 100u) << "the game laid out few searches again: the check saw little";
    EXPECT_EQ(reuse.checked, reuse.reused);
    EXPECT_EQ(reuse.differed, 0u);
    EXPECT_EQ(after.reused, reuse.reused) << "nothing kept, nothing laid out again";
    EXPECT_EQ(withKept.hash, without.hash);
    EXPECT_EQ(withKept.turnsPlayed, without.turnsPlayed);
    EXPECT_EQ(withKept.computerTurns, without.computerTurns);
}

// An advancing troop builds the range it heads for a start on with fewer
// points than the whole thousand while an enemy start lies within them.
// With the check, each such range is compared with a whole one over a
// played game: the same goal, the same way back from it, the same costs
// and marks within the points. The game must have asked enough of it, and
// have needed more points at times, for the check to say much: oceania's
// game asks it some hundreds of times in twelve turns.
TEST(ComputerGameAdvanceRanges, EveryAdvanceRangeAnswersAsAWholeOne)
{
    VNQCAdvanceReach::resetCheck();
    VNQCAdvanceReach::setCheck(true);
    GameHarness h(PlayNormal);
    const GameRun run = playComputerGameIn(h, "oceania.dm3", 12, 300000);
    VNQCAdvanceReach::setCheck(false);
    const VNQCAdvanceReachCheck check = VNQCAdvanceReach::check();
    std::printf("advance ranges: %llu built, %llu built again with more points, %llu checked, %llu differed\n",
                static_cast<unsigned long long>(check.builds), static_cast<unsigned long long>(check.widened),
                static_cast<unsigned long long>(check.checked), static_cast<unsigned long long>(check.differed));
    EXPECT_GT(run.turnsPlayed, 12);
    EXPECT_EQ(run.faultyTurns, 0) << run.firstFault;
    EXPECT_GT(check.builds, 50u) << "few advances built a range: the check saw little";
    EXPECT_GT(check.widened, 0u) << "no range needed more points: the widening went unchecked";
    EXPECT_EQ(check.differed, 0u);
}

}  // namespace
