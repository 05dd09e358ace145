/*
 * Supplies the undamaged inputs as byte vectors: one path reads a file from the program folder,
 * the other parses a map text, builds its image and can load, play and save it through the
 * harness. The save is made from the map, so a map text that fails to parse spoils both. Problems
 * are recorded as non-fatal test failures and the functions still return, possibly with empty
 * bytes.
 */
#include "tests/fuzz/fuzzfiles.h"

#include "game/data/game.h"
#include "framework/file.h"
#include "tests/data/datafiles.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

namespace {

// Since C++20 a u8 literal is made of char8_t and does not convert to std::string, so its bytes
// are taken over unchanged.
std::string u8(const char8_t* s)
{
    return reinterpret_cast<const char*>(s);
}

}  // namespace

std::vector<std::uint8_t> bundledFile(const std::string& relative)
{
    const std::string path = bundledProgramFolder() + relative;
    std::vector<std::uint8_t> bytes = readWholeFile(path);
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

std::vector<std::uint8_t> fuzzFixtureMap(VNQCGame& game)
{
    const std::string text = u8(u8"name 試験の島々\n"
                                u8"size 20 14\n"
                                u8"turns 30\n"
                                u8"income 1 100\n"
                                u8"country 0 青の国 comp funds=6000\n"
                                u8"country 1 赤の国 comp funds=6000\n"
                                u8"country 2 緑の国 comp funds=6000 allies=0\n"
                                u8"landscape islands 5151 6\n");
    VNQCMapSource source(game.masterData());
    try {
        source.parse(text);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return {};
    }
    return source.build().image();
}

std::vector<std::uint8_t> fuzzFixtureSave(GameHarness& h, bool played)
{
    VNQCGame& game = h.game();
    const std::vector<std::uint8_t> map = fuzzFixtureMap(game);
    EXPECT_TRUE(h.loadMapImage(map));
    for (int c = 0; c < kCountryCount; ++c)
        if (game.isTakingPart(c)) h.setControl(c, ControlComputer);
    if (!played) return game.saveGameBytes();
    // Saved while the phase thread waits after the third computer turn.
    h.hold(GameHarness::AnswerThinkClose);
    // The hold is set before the start, or the first computer turn could pass without stopping.
    h.start();
    for (int turn = 0; turn < 3; ++turn) {
        EXPECT_TRUE(h.waitUntil([&] { return h.isHeld(GameHarness::AnswerThinkClose); }, 30000));
        // Turns 0 and 1 are let go and the hold set again; the third stays held, so the save reads
        // a game that stands still.
        if (turn < 2) {
            h.release(GameHarness::AnswerThinkClose);
            h.hold(GameHarness::AnswerThinkClose);
        }
    }
    std::vector<std::uint8_t> bytes = game.saveGameBytes();
    // The waiting thread is let go before the close, which would otherwise meet it still held.
    h.release(GameHarness::AnswerThinkClose);
    h.close();
    return bytes;
}
