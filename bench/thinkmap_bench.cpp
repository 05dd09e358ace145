// The computer player's map analysis on the bundled 256 x 256 map
// "continent" (eight countries of 1,000 troops), against the floor of one
// read of every hex and every troop of the same map.
#include "bench/benchgame.h"
#include "bench/benchtiming.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/data/rulenumbers.h"

#include <cstdio>

namespace {

// Used for the floor and for each timed case alike.
constexpr int kRepetitions = 21;

// The least a whole analysis must do: each hex's terrain set and territory
// once, and each troop's place once.
int readEveryHexAndTroop(const VNQCGame& game)
{
    // The reads are folded into a sum that is returned, so the compiler has to keep them; its
    // value means nothing.
    int sum = 0;
    for (int row = 0; row < game.mapHeight(); ++row)
        for (int col = 0; col < game.mapWidth(); ++col)
            sum += game.terrainSetB(col, row) + game.hexCell(col, row).territory;
    for (int list = 0; list < kCountryCount; ++list)
        for (int i = 0; i < game.troopCount(list); ++i) {
            const TroopRecord& t = game.troop(list, i);
            // The list may hold records of troops that are not present; these cost the floor only
            // the test.
            if (VNQCGame::isTroopPresent(t)) sum += t.col + t.strengths[0];
        }
    return sum;
}

}  // namespace

// Times the floor first, then the whole update under two policies, its steps and the corridor, all
// on one game and one map object, so each case finds what the earlier ones left.
int main()
{
    std::unique_ptr<VNQCGame> game = startBenchGame("continent.dm3");
    if (!game) return 1;
    game->startSession();
    // The rule is switched on before sighting and zones are recomputed, so the timed cases start
    // from figures made under it.
    game->setRule(RuleFogOfWar, 1);
    game->recomputeSighting();
    game->recomputeZones();
    int troops = 0;
    for (int list = 0; list < kCountryCount; ++list) troops += game->onMapTroopCount(list);
    std::printf("map analysis on continent.dm3 (%d x %d, %d troops on the map), fog of war on\n", game->mapWidth(),
                game->mapHeight(), troops);
    VNQCThinkMap& think = *game->thinkMap();

    // Collects the floor's sums until the last printf uses them.
    int sink = 0;
    const BenchFigures floor =
        benchCase("floor: every hex and every troop read once", kRepetitions, [&] { sink += readEveryHexAndTroop(*game); });

    struct PolicyCase {
        const char* name;
        int policy;
    };
    // The order matters: nothing sets thinkMode again after this loop, so the steps and the
    // corridor below run with policy 2, as the name "hex maps (balanced)" expects.
    for (const PolicyCase& c : {PolicyCase{"update: country 0, defence first", 1},
                                PolicyCase{"update: country 0, balanced (watch rings)", 2}}) {
        game->country(0).control = ControlComputer;
        game->country(0).thinkMode = static_cast<uint8_t>(c.policy);
        const BenchFigures f = benchCase(c.name, kRepetitions, [&] { think.update(*game, 0); });
        benchRatio(c.name, f, floor);
    }
    std::printf("  (%d regions, country 0 %s territory)\n", think.regionMap().regionCount(),
                think.hasOwnTerritory() ? "holds" : "holds no");

    // The steps of update one by one.
    const struct StepCase {
        const char* name;
        // A plain function pointer takes only lambdas without captures, hence the map and the game
        // come in as parameters.
        void (*step)(VNQCThinkMap&, VNQCGame&);
    } steps[] = {
        {"step: sight density", [](VNQCThinkMap& t, VNQCGame& g) { t.updateSightDensity(g, 0); }},
        {"step: strength (fog-of-war test per foreign troop)", [](VNQCThinkMap& t, VNQCGame& g) { t.updateStrength(g, 0); }},
        {"step: terrain shares", [](VNQCThinkMap& t, VNQCGame& g) { t.updateTerrainShares(g); }},
        {"step: region map", [](VNQCThinkMap& t, VNQCGame& g) { t.regionMap().rebuild(g, 0); }},
        {"step: hex maps (balanced)", [](VNQCThinkMap& t, VNQCGame& g) { t.updateHexMaps(g, 0); }},
    };
    // Each step works on a map that the updates above have already filled, not on an empty one.
    for (const StepCase& s : steps) {
        const BenchFigures f = benchCase(s.name, kRepetitions, [&] { s.step(think, *game); });
        benchRatio(s.name, f, floor);
    }

    // The corridor, once per computer turn: two whole-map foot ranges.
    game->country(0).targetCountry = 1;
    const BenchFigures corridor = benchCase("corridor: country 0 towards country 1", kRepetitions,
                                            [&] { think.updateCorridor(*game, 0); });
    benchRatio("corridor: country 0 towards country 1", corridor, floor);
    // Printing the lowest bit is enough to make the floor's result count as used.
    std::printf("  (%d facilities chosen; checksum %d)\n", think.corridor().chosenCount(), sink & 1);
    // The session is closed while the game is still alive; the unique_ptr destroys it only on
    // leaving main.
    game->closeSession();
    setTheGame(nullptr);
    return 0;
}
