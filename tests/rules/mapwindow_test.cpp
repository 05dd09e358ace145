// The rules' games play on the game's own map window: what the phase
// thread asks of the map (the first draw, redraws, centring, blinks) is
// done by the real window, drawn into its back buffer.
#include "tests/support/gameharness.h"

#include "framework/directdraw.h"
#include "framework/event.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/mapview/hexmark.h"
#include "game/mapview/mapview.h"
#include "game/mapview/mapwindow.h"
#include "game/rules/battle.h"
#include "game/rules/battleodds.h"
#include "tools/mapwriter/mapsource.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <fstream>
#include <string>
#include <set>
#include <map>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// The back buffer's view, read through its device context (the front
// buffer reads black under Wine).
std::vector<COLORREF> readView(VNQCMapWindow& map)
{
    const RECT view = map.viewRect();
    std::vector<COLORREF> pixels;
    HDC dc = map.display()->getBackBufferDC(0);
    EXPECT_NE(dc, nullptr);
    if (!dc) return pixels;
    for (int y = 0; y < view.bottom; ++y)
        for (int x = 0; x < view.right; ++x) pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
    map.display()->releaseBackBufferDC(0, dc);
    return pixels;
}

// Where each troop of each list stands.
using TroopHexes = std::vector<std::vector<HexPoint>>;

TroopHexes troopHexes(VNQCGame& game)
{
    TroopHexes hexes(VNQCGame::kMapLists);
    for (int list = 0; list < VNQCGame::kMapLists; ++list)
        for (int i = 0; i < game.troopCount(list); ++i) hexes[list].push_back({game.troop(list, i).col, game.troop(list, i).row});
    return hexes;
}

// Troops that stand elsewhere (production adds troops at a list's end).
size_t movedTroops(const TroopHexes& before, const TroopHexes& after)
{
    size_t moved = 0;
    for (size_t list = 0; list < before.size(); ++list)
        for (size_t i = 0; i < std::min(before[list].size(), after[list].size()); ++i)
            moved += before[list][i].col != after[list][i].col || before[list][i].row != after[list][i].row;
    return moved;
}

// The view as a picture for a person to look at, when VNQ_MAP_SHOTS names
// a folder.
void writeShotWhenAsked(VNQCMapWindow& map, const char* name)
{
    char folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("VNQ_MAP_SHOTS", folder, MAX_PATH)) return;
    const std::vector<COLORREF> pixels = readView(map);
    BmpSpec bmp;
    bmp.bits = 24;
    bmp.width = map.viewRect().right;
    bmp.height = map.viewRect().bottom;
    bmp.pixel = [&](int x, int y) { return static_cast<uint32_t>(pixels[static_cast<size_t>(y) * bmp.width + x]); };
    const std::vector<uint8_t> file = makeBmp(bmp);
    std::ofstream(std::string(folder) + "\\" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// Pixels of the view that a redraw of every hex changes.
size_t pixelsUnlikeAFullRedraw(VNQCGame& game, VNQCMapWindow& map)
{
    const std::vector<COLORREF> left = readView(map);
    game.dirtyHexes()->fill();
    map.drawMap(0);
    const std::vector<COLORREF> full = readView(map);
    EXPECT_EQ(left.size(), full.size());
    size_t differing = 0;
    for (size_t i = 0; i < std::min(left.size(), full.size()); ++i) differing += left[i] != full[i];
    return differing;
}

size_t distinctColours(const std::vector<COLORREF>& pixels)
{
    return std::set<COLORREF>(pixels.begin(), pixels.end()).size();
}

}  // namespace

TEST(RulesOnTheMapWindow, TheStartNoticeDrawsTheGameBeforeTheThreadGoesOn)
{
    GameHarness h(PlayNormal, GameHarness::MapReal);
    ASSERT_NE(h.mapWindow(), nullptr);
    VNQCMapWindow& map = *h.mapWindow();
    EXPECT_EQ(h.windows().mapWindow(), map.hwnd);
    EXPECT_EQ(GetParent(map.hwnd), h.mainWindow());
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    h.setControl(0, ControlUser);
    h.setControl(1, ControlComputer);
    h.hold(GameHarness::AnswerMapStart);
    h.start();
    ASSERT_TRUE(h.waitForHeld(GameHarness::AnswerMapStart));
    // Held: nothing drawn yet, and the thread still waits for the map.
    EXPECT_FALSE(map.isStarted());
    pumpFor(100);
    EXPECT_FALSE(h.game().isWaitingForUserPhase());
    EXPECT_EQ(h.postedCount(WMUS_NOTIFY_STARTGAME), 1);
    const long before = map.counters().hexesPainted;
    h.release(GameHarness::AnswerMapStart);
    EXPECT_TRUE(map.isStarted());
    // The whole view was painted: at least its visible hexes.
    const SIZE visible = map.getVisibleCounts();
    EXPECT_GE(map.counters().hexesPainted - before, static_cast<long>(visible.cx) * visible.cy);
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    // A drawn map, not a cleared buffer: terrain of several kinds, troops.
    EXPECT_GT(distinctColours(readView(map)), 50u);
}

// The rules mark what they change as dirty and ask for redraws; the view
// they leave must be the one a full redraw of the same game draws. At 16
// pixels the whole strait lies in the view, every move of the computer
// with it.
TEST(RulesOnTheMapWindow, AComputerTurnLeavesTheMapAsAFullRedrawDrawsIt)
{
    GameHarness h(PlayNormal, GameHarness::MapReal);
    ASSERT_NE(h.mapWindow(), nullptr);
    VNQCMapWindow& map = *h.mapWindow();
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    // As the main window changes the hex size: the sheets follow.
    h.game().setHexSizeCode(0);
    SendMessageA(map.hwnd, WMUS_NOTIFY_RELOAD_BITMAP, 0, 0);
    h.setControl(0, ControlUser);
    h.setControl(1, ControlComputer);
    h.game().setRule(RuleProduction, 1);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    const SIZE visible = map.getVisibleCounts();
    ASSERT_GE(visible.cx, h.game().mapWidth());
    ASSERT_GE(visible.cy, h.game().mapHeight());
    const TroopHexes before = troopHexes(h.game());
    h.endActionPhase();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseProduct));
    h.endProductionPhase();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction, 30000));
    EXPECT_GE(h.game().progress().turn, 2);
    // The computer moved: the test looks at a changed map.
    const TroopHexes after = troopHexes(h.game());
    EXPECT_GT(movedTroops(before, after), 0u);
    pumpFor(50);
    EXPECT_EQ(pixelsUnlikeAFullRedraw(h.game(), map), 0u);
    writeShotWhenAsked(map, "rules_strait_turn2.bmp");
    // The check sees a change nobody marked: a blink mark set behind the
    // map's back shows only in the full redraw.
    const HexPoint hex = after[1].front();
    h.game().setHexFlags(hex.col, hex.row, HexMarkBlink);
    EXPECT_GT(pixelsUnlikeAFullRedraw(h.game(), map), 0u);
    h.game().clearHexFlags(hex.col, hex.row, HexMarkBlink);
}

// A level change the rules show from another thread: the real map plays
// it on its own thread while the caller waits, and a caller whose game
// closes meanwhile is let go.
TEST(RulesOnTheMapWindow, ALevelEffectFromAnotherThreadWaitsForTheMapOrTheClose)
{
    GameHarness h(PlayNormal, GameHarness::MapReal);
    ASSERT_NE(h.mapWindow(), nullptr);
    VNQCMapWindow& map = *h.mapWindow();
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    h.setControl(0, ControlUser);
    h.setControl(1, ControlComputer);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    const TroopRecord& t = h.game().troop(0, 0);
    ASSERT_TRUE(map.isHexVisible(t.col, t.row));
    auto playFromAnotherThread = [&](std::function<void()> meanwhile) {
        std::atomic<bool> over{false};
        std::thread rules([&] {
            h.windows().playLevelEffect(0, 0, t.col, t.row, true, true);
            over = true;
        });
        meanwhile();
        const bool ended = h.waitUntil([&] { return over.load(); }, 5000);
        rules.join();
        return ended;
    };
    // Shown: the caller returns once the map has played the nine frames.
    const long frames = map.counters().animationFrames;
    bool waited = false;
    EXPECT_TRUE(playFromAnotherThread([&] {
        Sleep(100);  // nothing pumped: the caller still waits
        waited = map.counters().animationFrames == frames;
    }));
    EXPECT_TRUE(waited);
    EXPECT_EQ(map.counters().animationFrames - frames, 9);
    // The game closes while the caller waits: it is let go.
    EXPECT_TRUE(playFromAnotherThread([&] {
        Sleep(50);
        h.close();
    }));
}

// A battle the rules fight from another thread with the map effects on:
// the map plays the attack on its hexes, gives its lock back, and the view
// it leaves shows the battle's outcome as a full redraw does.
TEST(RulesOnTheMapWindow, ABattleWithMapEffectsPlaysOnTheMapAndLeavesItDrawn)
{
    GameHarness h(PlayNormal, GameHarness::MapReal);
    ASSERT_NE(h.mapWindow(), nullptr);
    VNQCMapWindow& map = *h.mapWindow();
    VNQCMapSource source(h.game().masterData());
    source.parse(reinterpret_cast<const char*>(
        u8"size 8 4\nturns 30\ncountry 0 青の国 user funds=1000\ncountry 1 赤の国 comp funds=1000\n"
        u8"legend . 平地\nterrain\n........\n........\n........\n........\n"
        u8"territory\n11112222\n11112222\n11112222\n11112222\n"
        u8"troop 0 302 2 1\ntroop 1 302 3 1\n"));
    ASSERT_TRUE(h.loadMapImage(source.build().image()));
    h.setControl(0, ControlUser);
    h.setControl(1, ControlComputer);
    h.game().setRule(RuleProduction, 0);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    VNQCGame& game = h.game();
    game.options().set(OptMapOnBombAnim, 1);
    ASSERT_TRUE(map.isHexVisible(2, 1));
    ASSERT_TRUE(map.isHexVisible(3, 1));
    BattlePair& pair = game.battlePair();
    setBattleAttacker(game, pair, 0, 0);
    setBattleDefender(game, pair, 1, 0);
    chooseWeapons(game, pair);
    computeOdds(game, pair);
    ASSERT_GE(pair.side[0].weaponSlot, 0);
    const long frames = map.counters().animationFrames;
    BattleContext context;
    context.selectedList = 0;
    context.selectedIndex = 0;
    context.windows = &h.windows();
    std::atomic<bool> over{false};
    std::thread rules([&] {
        runBattle(game, context);
        over = true;
    });
    const bool ended = h.waitUntil([&] { return over.load(); }, 10000);
    if (!ended) game.resetThreadHandshake();
    rules.join();
    ASSERT_TRUE(ended);
    // The attack's nine frames at the least (a destruction adds its own).
    EXPECT_GE(map.counters().animationFrames - frames, 9);
    EXPECT_FALSE(map.isLockHeldElsewhere());
    EXPECT_TRUE(map.mayPresent());
    // The command that fought it ends with a redraw of what changed.
    h.windows().requestRedraw(nullptr);
    pumpFor(50);
    EXPECT_EQ(pixelsUnlikeAFullRedraw(game, map), 0u);
}
