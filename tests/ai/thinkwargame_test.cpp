// Computer-against-computer games on the bundled maps, played on the real
// phase thread: each runs to its end (a victory or the turn limit) or for a
// fixed number of turns, every troop record is checked after every
// computer turn, and the same game played twice ends in the same state.
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "tests/ai/troopinvariants.h"
#include "tests/support/gameharness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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
};

class ComputerGame : public testing::TestWithParam<MapCase> {};

TEST_P(ComputerGame, PlaysWithoutAnImpossibleTroopAndTheSameTwice)
{
    const MapCase c = GetParam();
    const GameRun first = playComputerGame(c.file, c.maxTurns, c.timeoutMs, c.maxComputerTurns);
    EXPECT_EQ(first.faultyTurns, 0) << first.firstFault;
    EXPECT_GT(first.computerTurns, 0);
    EXPECT_TRUE(first.anyMoved);
    if (c.maxComputerTurns > 0) {
        EXPECT_EQ(first.computerTurns, c.maxComputerTurns);
    } else if (c.maxTurns == 0) {
        EXPECT_TRUE(first.ended) << "the game did not reach its end";
    } else {
        EXPECT_GT(first.turnsPlayed, c.maxTurns);
    }
    const GameRun second = playComputerGame(c.file, c.maxTurns, c.timeoutMs, c.maxComputerTurns);
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.turnsPlayed, second.turnsPlayed);
}

INSTANTIATE_TEST_SUITE_P(BundledMaps, ComputerGame,
                         testing::Values(MapCase{"Strait24x18", "strait.dm3", 0, 240000},
                                         MapCase{"Archipelago64x48", "archipelago.dm3", 0, 300000}),
                         [](const testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// On the 256 x 256 map (1,000 troops a country) a whole turn of all eight
// countries takes some 10 s on the phase thread with the map shown: the
// first two countries' turns, then ten whole turns, each game twice. A
// machine loaded by other work has taken nine minutes for the ten turns:
// the limit stops only a game that hangs.
INSTANTIATE_TEST_SUITE_P(LargeMap, ComputerGame,
                         testing::Values(MapCase{"Continent256x256TwoCountries", "continent.dm3", 1, 1200000, 2},
                                         MapCase{"Continent256x256", "continent.dm3", 10, 1200000}),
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

}  // namespace
