// The map window's messages with a bundled map in the main window: the
// first draw and its start event, scrolling by the bars, the wheel, the
// right-button drag and the arrow keys, the weapon-choice menus, and the
// animations with their frames, pauses, lock and hand-shake signals.
#include "tests/support/recordingwindows.h"
#include "tests/mapview/mapwindowfixture.h"

#include "framework/event.h"
#include "framework/sound.h"
#include "game/mapview/hexmark.h"
#include "game/shell/gamesound.h"

#include <atomic>
#include <optional>
#include <thread>

using namespace mapwindowtest;

namespace {

// Whether a thread other than this one can take the map lock now.
bool lockIsFreeForOtherThreads(VNQCMapWindow& map)
{
    bool held = true;
    std::thread other([&] { held = map.isLockHeldElsewhere(); });
    other.join();
    return !held;
}

WPARAM hexWord(int col, int row)
{
    return static_cast<WPARAM>((col & 0xFFFF) | ((row & 0xFFFF) << 16));
}

// A phase thread's wait for a map notice: the event in the game's
// map-notice slot, the message posted, the wait. True when the event was
// set within the time.
bool postAndWaitForMapNotice(VNQCGame& game, HWND map, UINT message, WPARAM wParam, LPARAM lParam,
                             DWORD timeoutMs = 5000)
{
    std::atomic<bool> finished{false};
    bool answered = false;
    std::thread waiter([&] {
        ktCEvent done(0);
        game.holdMapWait(&done);
        PostMessageA(map, message, wParam, lParam);
        answered = done.wait(timeoutMs);
        finished = true;
    });
    pumpUntil([&] { return finished.load(); }, timeoutMs + 1000);
    waiter.join();
    return answered;
}

double elapsedMs(LARGE_INTEGER start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

class MapMessages : public MapWindow {
protected:
    // Pixels of the view that a redraw of every hex changes.
    size_t pixelsUnlikeAFullRedraw(VNQCMapWindow& map)
    {
        const Image left = readBack(map, map.viewRect().right, map.viewRect().bottom);
        game->dirtyHexes()->fill();
        map.drawMap(0);
        const Image full = readBack(map, map.viewRect().right, map.viewRect().bottom);
        size_t differing = 0;
        for (size_t i = 0; i < std::min(left.pixels.size(), full.pixels.size()); ++i)
            differing += left.pixels[i] != full.pixels[i];
        return differing;
    }
    // The continent (256 x 256) drawn and started at 16-pixel hexes.
    VNQCMapWindow& startContinent(int sizeCode = 0)
    {
        game->setHexSizeCode(sizeCode);
        VNQCMapWindow& map = open("continent.dm3");
        map.onStartGame();
        EXPECT_TRUE(map.isStarted());
        return map;
    }
    void setBar(VNQCMapWindow& map, int bar, int page, int position)
    {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = 255;
        info.nPage = static_cast<UINT>(page);
        info.nPos = position;
        SetScrollInfo(map.hwnd, bar, &info, FALSE);
        if (bar == SB_HORZ) {
            map.view()->setOrigin(position, map.view()->originRow);
        } else {
            map.view()->setOrigin(map.view()->originCol, position);
        }
    }
};

}  // namespace

TEST_F(MapMessages, TheStartMessageDrawsTheGameAndSignalsTheStartEvent)
{
    VNQCMapWindow& map = open();
    EXPECT_FALSE(map.isStarted());
    map.counters().hexesPainted = 0;
    std::atomic<bool> finished{false};
    std::optional<int> answer;
    std::thread waiter([&] {
        answer = game->waitForWindow(VNQCGame::WaitMapStart,
                                     [&](ktCEvent&) { PostMessageA(map.hwnd, WMUS_NOTIFY_STARTGAME, 0, 0); });
        finished = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return finished.load(); }, 5000));
    waiter.join();
    EXPECT_TRUE(answer.has_value());
    EXPECT_TRUE(map.isStarted());
    EXPECT_GT(map.counters().hexesPainted, 100);
}

TEST_F(MapMessages, TheStartMessageBeforeTheDisplayExistsStillSignals)
{
    VNQCMapWindow& full = open();
    // A map window that was never given its display.
    auto* bare = new VNQCMapWindow(main_, std::make_shared<RecordingMapHost>());
    bare->style = WS_CHILD;
    ASSERT_TRUE(bare->create());
    ASSERT_EQ(bare->display(), nullptr);
    std::atomic<bool> finished{false};
    std::optional<int> answer;
    std::thread waiter([&] {
        answer = game->waitForWindow(VNQCGame::WaitMapStart,
                                     [&](ktCEvent&) { PostMessageA(bare->hwnd, WMUS_NOTIFY_STARTGAME, 0, 0); });
        finished = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return finished.load(); }, 5000));
    waiter.join();
    EXPECT_TRUE(answer.has_value());
    EXPECT_FALSE(bare->isStarted());
    DestroyWindow(bare->hwnd);  // deletes the object
    EXPECT_FALSE(full.isStarted());
}

TEST_F(MapMessages, ScrollBarRequestsMoveTheViewByTheirSteps)
{
    VNQCMapWindow& map = startContinent();
    const struct {
        int request, thumb, page, from, to;
    } cases[] = {
        {SB_PAGEDOWN, 0, 10, 0, 7},       // three quarters of the page
        {SB_PAGEUP, 0, 10, 20, 13},
        {SB_PAGEUP, 0, 10, 3, 0},         // not before the first column
        {SB_PAGEDOWN, 0, 10, 244, 246},   // not past the last page
        {SB_LINEDOWN, 0, 10, 5, 6},
        {SB_LINEUP, 0, 10, 0, 0},
        {SB_THUMBTRACK, 100, 10, 5, 100},
        {SB_THUMBPOSITION, 30, 10, 5, 30},
        {SB_ENDSCROLL, 0, 10, 5, 5},
    };
    for (int bar : {SB_HORZ, SB_VERT}) {
        for (const auto& c : cases) {
            setBar(map, bar, c.page, c.from);
            SendMessageA(map.hwnd, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(c.request, c.thumb), 0);
            const int origin = bar == SB_HORZ ? map.view()->originCol : map.view()->originRow;
            EXPECT_EQ(origin, c.to) << "bar " << bar << " request " << c.request << " from " << c.from;
            EXPECT_EQ(GetScrollPos(map.hwnd, bar), c.to);
        }
    }
}

TEST_F(MapMessages, TheWheelScrollsWholeNotchesAndUpAwayFromTheUser)
{
    VNQCMapWindow& map = startContinent();
    const UINT registered = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
    const struct {
        int delta, from, to;
        bool registeredMessage;
    } cases[] = {
        {240, 5, 3, false}, {60, 5, 5, false}, {-120, 5, 6, false}, {360, 1, 0, false},
        {240, 5, 3, true},  {-240, 5, 7, true},
    };
    for (const auto& c : cases) {
        setBar(map, SB_VERT, 20, c.from);
        if (c.registeredMessage) {
            SendMessageA(map.hwnd, registered, static_cast<WPARAM>(static_cast<intptr_t>(c.delta)), 0);
        } else {
            SendMessageA(map.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(c.delta))), 0);
        }
        EXPECT_EQ(map.view()->originRow, c.to) << "delta " << c.delta << " from " << c.from;
    }
}

TEST_F(MapMessages, ARightDragMovesTheMapWithThePointerInWholeHexes)
{
    VNQCMapWindow& map = startContinent(0);
    ASSERT_EQ(map.hexSize(), 16);
    map.view()->setOrigin(10, 10);
    map.updateScrollBars();
    SendMessageA(map.hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
    EXPECT_TRUE(map.isDragging());
    SendMessageA(map.hwnd, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(115, 100));
    EXPECT_EQ(map.view()->originCol, 10);  // 15 pixels: less than a hex
    SendMessageA(map.hwnd, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(116, 100));
    EXPECT_EQ(map.view()->originCol, 9);  // the map follows the pointer right
    SendMessageA(map.hwnd, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(116, 124));
    EXPECT_EQ(map.view()->originRow, 8);  // 24 pixels are two rows of 12
    EXPECT_EQ(GetScrollPos(map.hwnd, SB_HORZ), 9);
    // Towards the map's edge the view stops at its first column.
    SendMessageA(map.hwnd, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(1000, 100));
    EXPECT_EQ(map.view()->originCol, 0);
    SendMessageA(map.hwnd, WM_RBUTTONUP, 0, MAKELPARAM(1000, 100));
    EXPECT_FALSE(map.isDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    // A move without the right button ends a drag too.
    SendMessageA(map.hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 50));
    SendMessageA(map.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(90, 50));
    EXPECT_FALSE(map.isDragging());
    EXPECT_EQ(map.view()->originCol, 0);
    // With a weapon menu open the right button does not start a drag.
    map.openWeaponMenu({0}, 0);
    SendMessageA(map.hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 50));
    EXPECT_FALSE(map.isDragging());
    map.closeWeaponMenus();
}

TEST_F(MapMessages, ArrowKeysMoveTheViewOnlyWhenTheGameTakesInput)
{
    VNQCMapWindow& map = startContinent();
    map.view()->setOrigin(10, 10);
    map.updateScrollBars();
    const struct {
        int key, col, row;
    } keys[] = {{VK_RIGHT, 11, 10}, {VK_DOWN, 11, 11}, {VK_LEFT, 10, 11}, {VK_UP, 10, 10}};
    for (const auto& k : keys) {
        SendMessageA(map.hwnd, WMUS_NOTIFY_SCROLLKEY, k.key, 0);
        EXPECT_EQ(map.view()->originCol, k.col) << k.key;
        EXPECT_EQ(map.view()->originRow, k.row) << k.key;
    }
    game->setInputFlag(0);  // a dialog of the game is open
    SendMessageA(map.hwnd, WMUS_NOTIFY_SCROLLKEY, VK_RIGHT, 0);
    EXPECT_EQ(map.view()->originCol, 10);
    game->setInputFlag(1);
    game->setBattleInProgress(true);
    SendMessageA(map.hwnd, WMUS_NOTIFY_SCROLLKEY, VK_DOWN, 0);
    EXPECT_EQ(map.view()->originRow, 10);
    game->setBattleInProgress(false);
    SendMessageA(map.hwnd, WMUS_NOTIFY_SCROLLKEY, VK_DOWN, 0);
    EXPECT_EQ(map.view()->originRow, 11);
}

TEST_F(MapMessages, CentringAndTheHeadquartersPositionMoveTheView)
{
    VNQCMapWindow& map = startContinent();
    game->startSession();
    const SIZE n = map.getVisibleCounts();
    EXPECT_TRUE(postAndWaitForMapNotice(*game, map.hwnd, WMUS_NOTIFY_CENTERING_MAP, 128, 100));
    EXPECT_EQ(map.view()->originCol, 128 - n.cx / 2);
    EXPECT_EQ(map.view()->originRow, 100 - n.cy / 2);
    SendMessageA(map.hwnd, WMUS_NOTIFY_NEWPOS_FROM_HQ, hexWord(40, 60), 0);
    EXPECT_EQ(map.view()->originCol, 40);
    EXPECT_EQ(map.view()->originRow, 60);
    EXPECT_EQ(GetScrollPos(map.hwnd, SB_HORZ), 40);
    // A redraw request with no event redraws without signalling anything.
    map.counters().hexesPainted = 0;
    game->dirtyHexes()->fill();
    SendMessageA(map.hwnd, WMUS_NOTIFY_REDRAW, 0, 0);
    EXPECT_GT(map.counters().hexesPainted, 0);
    game->closeSession();
}

TEST_F(MapMessages, AWeaponMenuListsItsSlotsUnderThePopupChoiceIds)
{
    VNQCMapWindow& map = open();
    std::vector<std::pair<int, int>> picks;
    map.setPopupPickHandler([&](int low, int high) { picks.emplace_back(low, high); });
    game->clearPositionList();
    VNQCWeaponChoiceMenu* menu = map.openWeaponMenu({0, 3}, 0);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu->menu), 3);
    const UINT expectedIds[3] = {40200, 40200, 40201};
    const ULONG_PTR expectedData[3] = {VNQCWeaponChoiceMenu::kTitleBit | 0, 0, 3};
    for (int i = 0; i < 3; ++i) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_DATA | MIIM_STATE | MIIM_FTYPE;
        ASSERT_TRUE(GetMenuItemInfoA(menu->menu, i, TRUE, &info));
        EXPECT_EQ(info.wID, expectedIds[i]) << i;
        EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << i;
        EXPECT_EQ(info.dwItemData, expectedData[i]) << i;
        EXPECT_EQ((info.fState & MFS_DISABLED) != 0, i == 0) << i;
    }
    EXPECT_TRUE(map.isWeaponMenuOpen());
    // Every item measures 238 x 18 while the menu is open.
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    SendMessageA(map.hwnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    EXPECT_EQ(measure.itemWidth, 238u);
    EXPECT_EQ(measure.itemHeight, 18u);
    // Picking slot 3 reaches the pick continuation as (0, 3).
    SendMessageA(map.hwnd, WM_COMMAND, MAKEWPARAM(40201, 0), 0);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], std::make_pair(0, 3));
    // The items draw themselves: the title on the menu colour, a weapon on
    // white with its name and rounds in black, inverted while selected.
    map.setSelectedTroop(0, 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 238, 18);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    auto drawItem = [&](ULONG_PTR data, UINT state) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_MENU;
        item.hDC = dc;
        item.rcItem = RECT{0, 0, 238, 18};
        item.itemData = data;
        item.itemState = state;
        SendMessageA(map.hwnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    };
    auto countOf = [&](COLORREF colour, int left, int right) {
        int n = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = left; x < right; ++x) n += (GetPixel(dc, x, y) & 0xFFFFFF) == colour;
        return n;
    };
    drawItem(VNQCWeaponChoiceMenu::kTitleBit | 0, ODS_DISABLED);
    EXPECT_EQ(GetPixel(dc, 1, 1) & 0xFFFFFF, GetSysColor(COLOR_MENU) & 0xFFFFFF);
    drawItem(0, 0);
    EXPECT_EQ(GetPixel(dc, 237, 0) & 0xFFFFFF, RGB(255, 255, 255));
    EXPECT_GT(countOf(RGB(0, 0, 0), 1, 113), 10);    // the armament's name
    EXPECT_GT(countOf(RGB(0, 0, 0), 211, 232), 3);   // its rounds
    drawItem(0, ODS_SELECTED);
    EXPECT_EQ(GetPixel(dc, 237, 0) & 0xFFFFFF, RGB(0, 0, 0));
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);

    // The menu loop's end deletes the menus.
    SendMessageA(map.hwnd, WM_EXITMENULOOP, 0, 0);
    EXPECT_FALSE(map.isWeaponMenuOpen());
}

// ---- Animations ----

namespace {

struct Timing {
    const char* name;
    double nominalMs;
    long frames;  // presents made
    std::function<void(VNQCMapWindow&)> run;
};

}  // namespace

TEST_F(MapMessages, AnimationsRunTheirFramesWithTheirPausesAndGiveTheLockBack)
{
    VNQCMapWindow& map = startContinent(1);
    map.view()->setOrigin(100, 100);
    map.updateScrollBars();
    game->dirtyHexes()->fill();
    map.drawMap(0);
    const int c = 105, r = 105;
    ASSERT_TRUE(map.isHexVisible(c, r));
    game->options().set(OptMapOnBombAnim, 1);
    game->options().set(OptPlaySE, 1);
    std::vector<int> sounds;
    map.setSoundPlayer([&](int slot) { sounds.push_back(slot); });
    LevelEffect rise{1, 0, 0, c, r};
    const Timing timings[] = {
        {"blink", 300, 4, [&](VNQCMapWindow& m) { m.OnNotifyBlink(c, r); }},
        {"destroy", 800, 9, [&](VNQCMapWindow& m) { m.OnNotifyDestroyTroopAnim(c, r, 0, 0); }},
        {"small bomb", 480, 9, [&](VNQCMapWindow& m) { m.OnNotifyBombAnim(c, r, 1, 0); }},
        {"large bomb", 800, 9, [&](VNQCMapWindow& m) { m.OnNotifyBombAnim(c, r, 1, 1); }},
        {"melt-down bomb", 800, 9, [&](VNQCMapWindow& m) { m.OnNotifyBombAnimByMeltDown(c, r, 0, 1); }},
        {"attack", 480, 9, [&](VNQCMapWindow& m) { m.OnNotifyAttackAnim(c, r, c + 1, r); }},
        {"mega attack", 800, 9, [&](VNQCMapWindow& m) { m.OnNotifyMegaAttackAnim(c, r); }},
        {"level change", 640, 9, [&](VNQCMapWindow& m) { m.OnNotifyLevelEffectAnim(&rise, nullptr); }},
    };
    for (const Timing& t : timings) {
        const long framesBefore = map.counters().animationFrames;
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        t.run(map);
        const double ms = elapsedMs(start);
        // The pauses are the timing; under load a run only takes longer, so
        // the lower edge of the band is the one that can be asserted.
        std::printf("[ timing ] %s: %.0f ms (nominal %.0f ms, %+.0f %%)\n", t.name, ms, t.nominalMs,
                    (ms / t.nominalMs - 1.0) * 100.0);
        EXPECT_GE(ms, t.nominalMs * 0.8) << t.name;
        EXPECT_EQ(map.counters().animationFrames - framesBefore, t.frames) << t.name;
        EXPECT_TRUE(map.mayPresent()) << t.name;
        EXPECT_TRUE(lockIsFreeForOtherThreads(map)) << t.name;
        // No trace of the frames is left: the view is the one a full
        // redraw of the same game draws.
        EXPECT_EQ(pixelsUnlikeAFullRedraw(map), 0u) << t.name;
    }
    // Their sounds: the destroy, the bombs (the melt-down's without its
    // sound flag), the mega attack and the rising level; none for the
    // blink and the attack.
    EXPECT_EQ(sounds, (std::vector<int>{13, 12, 12, 14, 19}));
    // With sound effects off none plays.
    sounds.clear();
    game->options().set(OptPlaySE, 0);
    map.OnNotifyBombAnim(c, r, 1, 0);
    map.OnNotifyBombAnimByMeltDown(c, r, 1, 0);
    EXPECT_TRUE(sounds.empty());
    game->options().set(OptPlaySE, 1);
    map.OnNotifyBombAnimByMeltDown(c, r, 1, 0);
    EXPECT_EQ(sounds, std::vector<int>{13});
    game->clearHexFlagsEverywhere(HexMarkDestroyedTroop);
}

// The main window gives the map its sound player: an animation played on
// another thread (as the phase thread plays them) sounds its effect through
// the main window's sound while its frames run, and only with sound
// effects on. An effect plays for about 200 ms here.
TEST_F(MapMessages, TheMainWindowSoundsTheMapsAnimationsWhenEffectsAreOn)
{
    VNQCMapWindow& map = open();
    map.onStartGame();
    ASSERT_NE(main_->sound(), nullptr);
    const int c = 3, r = 3;
    ASSERT_TRUE(map.isHexVisible(c, r));
    const long frames = map.counters().animationFrames;
    for (const bool effects : {false, true}) {
        game->options().set(OptPlaySE, effects ? 1 : 0);
        ASSERT_TRUE(pumpUntil([&] { return !main_->isSoundPlaying(SoundBombing); }, 3000));
        std::atomic<bool> over{false};
        std::thread rules([&] {
            map.OnNotifyBombAnim(c, r, 1, 0);
            over = true;
        });
        bool heard = false;
        while (!over) {
            heard = heard || main_->isSoundPlaying(SoundBombing);
            Sleep(1);
        }
        rules.join();
        EXPECT_EQ(heard, effects) << (effects ? "effects on" : "effects off");
    }
    EXPECT_EQ(map.counters().animationFrames - frames, 2 * 9);  // both ran
}

TEST_F(MapMessages, AnAnimationOutOfViewIsSkippedOrCentredByTheMovingFightSetting)
{
    VNQCMapWindow& map = startContinent(1);
    map.view()->setOrigin(0, 0);
    map.updateScrollBars();
    const int c = 200, r = 200;
    ASSERT_FALSE(map.isHexVisible(c, r));

    game->options().set(OptMovingFight, 0);
    long frames = map.counters().animationFrames;
    map.OnNotifyBombAnim(c, r, 1, 1);
    EXPECT_EQ(map.counters().animationFrames, frames);
    EXPECT_EQ(map.view()->originCol, 0);

    // The skipped destroy still marks the troop's hex.
    ASSERT_EQ(game->hexFlags(c, r) & HexMarkDestroyedTroop, 0);
    map.OnNotifyDestroyTroopAnim(c, r, 3, 7);
    EXPECT_EQ(map.counters().animationFrames, frames);
    EXPECT_NE(game->hexFlags(c, r) & HexMarkDestroyedTroop, 0);
    EXPECT_EQ(game->destroyedTroopSide(), 3);
    EXPECT_EQ(game->destroyedTroopIndex(), 7);

    // With the moving fight on, the view is centred and the bomb explodes.
    game->options().set(OptMovingFight, 1);
    map.OnNotifyBombAnim(c, r, 0, 0);
    EXPECT_TRUE(map.isHexVisible(c, r));
    EXPECT_EQ(map.counters().animationFrames, frames + 9);
    frames = map.counters().animationFrames;

    // An attack on a second hex alone centres on it, also with the
    // explosions switched off, and then draws nothing.
    game->options().set(OptMapOnBombAnim, 0);
    map.view()->setOrigin(0, 0);
    map.updateScrollBars();
    map.OnNotifyAttackAnim(0xFFFF, 0, c, r);
    EXPECT_TRUE(map.isHexVisible(c, r));
    EXPECT_EQ(map.counters().animationFrames, frames);
    // With them on it animates the second hex only.
    game->options().set(OptMapOnBombAnim, 1);
    map.OnNotifyAttackAnim(0xFFFF, 0, c, r);
    EXPECT_EQ(map.counters().animationFrames, frames + 9);
    EXPECT_TRUE(lockIsFreeForOtherThreads(map));
}

TEST_F(MapMessages, EveryAnimationMessageSignalsItsWaiterOnEveryPath)
{
    VNQCMapWindow& map = startContinent(1);
    game->startSession();  // a running game: the map-notice waits are held
    game->options().set(OptMovingFight, 0);
    map.view()->setOrigin(100, 100);
    map.updateScrollBars();
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
        WPARAM lParam;  // the words of the hex or flags, as wParam's
    } cases[] = {
        {"blink", WMUS_NOTIFY_BLINK, hexWord(105, 105), 0},
        {"blink off the map", WMUS_NOTIFY_BLINK, hexWord(300, 2), 0},
        {"destroy", WMUS_NOTIFY_DESTROY_TROOP_ANIM, hexWord(105, 105), 0},
        {"destroy out of view", WMUS_NOTIFY_DESTROY_TROOP_ANIM, hexWord(10, 10), 0},
        {"bomb", WMUS_NOTIFY_BOMB_ANIM, hexWord(105, 105), hexWord(1, 0)},
        {"bomb out of view", WMUS_NOTIFY_BOMB_ANIM, hexWord(10, 10), hexWord(1, 1)},
        {"bomb off the map", WMUS_NOTIFY_BOMB_ANIM, hexWord(999, 999), 0},
        {"attack", WMUS_NOTIFY_ATTACK_ANIM, hexWord(105, 105), hexWord(106, 105)},
        {"attack without hexes", WMUS_NOTIFY_ATTACK_ANIM, hexWord(0xFFFF, 0), hexWord(0xFFFF, 0)},
        {"mega attack", WMUS_NOTIFY_MEGA_ATTACK_ANIM, hexWord(105, 105), 0},
        {"mega attack out of view", WMUS_NOTIFY_MEGA_ATTACK_ANIM, hexWord(10, 10), 0},
        {"one hex", WMUS_NOTIFY_UPDATE_POS, 105, 105},
        {"one hex off the map", WMUS_NOTIFY_UPDATE_POS, 5000, 5000},
        {"centring", WMUS_NOTIFY_CENTERING_MAP, 120, 120},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(postAndWaitForMapNotice(*game, map.hwnd, c.message, c.wParam, static_cast<LPARAM>(c.lParam)))
            << c.what;
        EXPECT_TRUE(lockIsFreeForOtherThreads(map)) << c.what;
        EXPECT_TRUE(map.mayPresent()) << c.what;
    }
    game->clearHexFlagsEverywhere(HexMarkDestroyedTroop);

    // The level change sets the event it carries: drawn, skipped out of
    // view, and for a record that names no troop.
    map.view()->setOrigin(100, 100);
    map.updateScrollBars();
    LevelEffect shown{1, 0, 0, 105, 105};
    LevelEffect hidden{1, 0, 0, 10, 10};
    LevelEffect nobody{0, 55, 0, 105, 105};
    const LevelEffect* effects[] = {&shown, &hidden, &nobody, nullptr};
    for (const LevelEffect* effect : effects) {
        std::atomic<bool> finished{false};
        bool answered = false;
        std::thread waiter([&] {
            ktCEvent done(0);
            PostMessageA(map.hwnd, WMUS_NOTIFY_LEVEL_EFFECT, reinterpret_cast<WPARAM>(effect),
                         reinterpret_cast<LPARAM>(&done));
            answered = done.wait(5000);
            finished = true;
        });
        pumpUntil([&] { return finished.load(); }, 6000);
        waiter.join();
        EXPECT_TRUE(answered);
        EXPECT_TRUE(lockIsFreeForOtherThreads(map));
    }
    game->closeSession();
}

TEST_F(MapMessages, ClosingTheGameDuringAnAnimationReleasesItsWaiter)
{
    VNQCMapWindow& map = startContinent(1);
    game->startSession();
    map.view()->setOrigin(100, 100);
    map.updateScrollBars();
    std::atomic<bool> finished{false};
    bool answered = false;
    bool animationStillRunning = false;
    std::thread waiter([&] {
        ktCEvent done(0);
        game->holdMapWait(&done);
        PostMessageA(map.hwnd, WMUS_NOTIFY_MEGA_ATTACK_ANIM, hexWord(105, 105), 0);
        answered = done.wait(5000);
        // Released by the close, not by the end of the 800 ms animation.
        animationStillRunning = map.isLockHeldElsewhere();
        finished = true;
    });
    // The close comes from elsewhere once the animation holds the map.
    std::thread closer([&] {
        const DWORD end = GetTickCount() + 5000;
        while (!map.isLockHeldElsewhere() && GetTickCount() < end) Sleep(5);
        game->resetThreadHandshake();
    });
    pumpUntil([&] { return finished.load(); }, 6000);
    waiter.join();
    closer.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(animationStillRunning);
    pumpFor(100);
    EXPECT_TRUE(lockIsFreeForOtherThreads(map));
    EXPECT_TRUE(map.mayPresent());
    game->closeSession();
}
