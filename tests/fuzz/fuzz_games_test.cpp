// The mutation runs of the files a user loads into a game: maps and
// scenarios of both games, and saves with their history side files. A mutated file that
// loads is played on for a turn by the computer, and every troop record is
// checked after the load and after each computer turn.
#include "game/data/game.h"
#include "game/data/history.h"
#include "tests/data/datafiles.h"
#include "tests/fuzz/fuzzdriver.h"
#include "tests/fuzz/fuzzexpect.h"
#include "tests/fuzz/fuzzfiles.h"
#include "tests/fuzz/playon.h"
#include "tests/support/gameharness.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A family of game files: each input is written as file name and loaded
// by load; what loads is played on.
using GameLoad = std::function<bool(VNQCGame& game, const std::string& path)>;
void runGameFamily(GameHarness& h, const FuzzFamily& family, const char* fileName, const GameLoad& load)
{
    MessageBoxInterceptor boxes(IDOK);
    TempDir dir;
    expectCleanRun(runFuzzFamily(family, [&](const std::vector<uint8_t>& input, std::string& fault) {
        const std::string path = dir.write(fileName, input);
        boxes.clear();
        if (!load(h.game(), path)) return FuzzOutcome::Refused;
        return playLoadedGame(h, fault);
    }));
}

bool loadMap(VNQCGame& game, const std::string& path)
{
    return game.loadMapFile(path);
}

bool loadSave(VNQCGame& game, const std::string& path)
{
    return game.loadFromFile(path);
}

bool loadCampaign(VNQCGame& game, const std::string& path)
{
    return game.loadCampaignFile(path);
}

TEST(FuzzGames, MapsAndScenarios)
{
    GameHarness h(PlayNormal);
    FuzzFamily family;
    family.name = "maps";
    family.goodFiles.push_back(fuzzFixtureMap(h.game()));
    family.goodFiles.push_back(bundledFile("zqmap\\delta.dm3"));
    family.goodFiles.push_back(bundledFile("zqmap\\landing.ds3"));
    family.boundedCount = 40;
    family.found = {
        // 5 hex bytes copied, 5 deleted: the hexes after the cut are read
        // shifted, and a wide area of bridgeable hexes kept the computer's
        // bridge-site search in country 1's Action phase for minutes.
        {1, 3493, 1},
        // 200 random bytes: a troop still to arrive with a cargo slot but
        // no cargo mark, which the load let through to its arrival.
        {1, 1154, 2},
    };
    runGameFamily(h, family, "fuzz.dm3", loadMap);
}

// The simple game's maps, read and played in the simple game.
TEST(FuzzGames, SimpleMaps)
{
    GameHarness h(PlaySimple);
    FuzzFamily family;
    family.name = "simple-maps";
    family.goodFiles.push_back(bundledFile("zqmap\\meadow.sm3"));
    family.goodFiles.push_back(bundledFile("zqmap\\twinisles.sm3"));
    family.boundedCount = 30;
    runGameFamily(h, family, "fuzz.sm3", loadMap);
}

TEST(FuzzGames, Saves)
{
    GameHarness h(PlayNormal);
    // The writing of the good files answers its boxes too.
    MessageBoxInterceptor boxes(IDOK);
    FuzzFamily family;
    family.name = "saves";
    family.goodFiles.push_back(fuzzFixtureSave(h, false));
    family.goodFiles.push_back(fuzzFixtureSave(h, true));
    family.boundedCount = 60;
    family.found = {
        // 52 random bytes and more: two troops on one hex without the
        // stacking rule, which slots every unit of a hex alike.
        {1, 8849, 1},
        // 197 random bytes: a facility's stationed troop standing on the map.
        {1, 7256, 0},
        // One bit of a cargo slot of a troop without the cargo mark: the
        // troop it named was moved along with its "carrier" and left its hex.
        {1, 371, 1},
        // Random bytes that set the missile launch mark in a map troop's
        // flag word: it left its hex slot and another troop moved onto it.
        {1, 2250, 0},
        {1, 4102, 0},
        {1, 8828, 0},
    };
    runGameFamily(h, family, "fuzz.gn3", loadSave);
}

TEST(FuzzGames, CampaignsStarted)
{
    GameHarness h(PlayNormal);
    FuzzFamily family;
    family.name = "campaigns-started";
    family.goodFiles.push_back(bundledFile("zqmap\\twoseas.dc3"));
    family.goodFiles.push_back(bundledFile("zqmap\\continental.dc3"));
    family.boundedCount = 40;
    runGameFamily(h, family, "fuzz.dc3", loadCampaign);
}

TEST(FuzzGames, CampaignSaves)
{
    GameHarness h(PlayNormal);
    // The writing of the good files answers its boxes too.
    MessageBoxInterceptor boxes(IDOK);
    FuzzFamily family;
    family.name = "campaign-saves";
    // A campaign game as it starts, with its carried-over list.
    ASSERT_TRUE(h.game().loadCampaignFile(bundledProgramFolder() + "zqmap\\twoseas.dc3"));
    ASSERT_TRUE(h.game().isCampaignGame());
    family.goodFiles.push_back(h.game().saveGameBytes());
    family.boundedCount = 40;
    runGameFamily(h, family, "fuzz.gn3", loadSave);
}

}  // namespace
