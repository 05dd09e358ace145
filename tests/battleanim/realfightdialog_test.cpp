// The battle display: a real battle of a game on its phase thread opens it
// through the main window's request, it shows both sides and closes, and the
// battle goes on; it never keeps a closing game waiting.
#include "game/battleanim/realfightdialog.h"

#include "tests/battleanim/paintedfight.h"

#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/rules/battle.h"
#include "game/data/vocabulary.h"
#include "game/rules/battleodds.h"
#include "tests/support/gameharness.h"
#include "tests/support/gdicount.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowshot.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

template <std::size_t N>
std::string fieldTextOf(const char (&name)[N])
{
    return std::string(name, strnlen(name, N));
}

BattleSceneSide sceneSide(int country, const char* troop, const char* type, int before, int after)
{
    BattleSceneSide s;
    s.country = country;
    std::strcpy(s.troopName, troop);
    std::strcpy(s.unitTypeName, type);
    std::strcpy(s.categoryName, "戦車");
    s.weaponSlot = 0;
    std::strcpy(s.weaponName, "主砲");
    s.liveBefore = before;
    s.liveAfter = after;
    s.strengthBefore = before;
    s.strengthAfter = after;
    return s;
}

// The bundled pictures of the build, as the game finds them.
class DisplayPictures {
public:
    DisplayPictures()
    {
        setDataFolderOverride("");
        setDataFolderOverride(programFolder() + "..\\program\\");
    }
    ~DisplayPictures() { setDataFolderOverride(""); }
};

// Runs the display of scene; act is called with the dialog at each of its
// 100 ms checks and answers whether it is still wanted.
int runDisplay(const BattleSceneSide (&scene)[2], const std::function<bool(VNQCRealFightEasyDialog&)>& act)
{
    VNQCRealFightEasyDialog* shown = nullptr;
    VNQCRealFightEasyDialog dialog(nullptr, nullptr, scene, [&] { return act(*shown); });
    shown = &dialog;
    return dialog.run();
}

TEST(RealFightEasyDialog, WithoutAGameItGivesNothingOfEitherSideAway)
{
    DisplayPictures pictures;
    const BattleSceneSide scene[2] = {sceneSide(0, "第一戦車隊", "主力戦車", 10, 10),
                                      sceneSide(1, "敵の隊", "敵の型", 10, 10)};
    std::string texts[2][VNQCRealFightEasyDialog::kSideLines];
    bool picture = false, seen[2] = {true, true};
    const int result = runDisplay(scene, [&](VNQCRealFightEasyDialog& d) {
        for (int s = 0; s < 2; ++s) {
            seen[s] = d.seen(s);
            for (int l = 0; l < VNQCRealFightEasyDialog::kSideLines; ++l) texts[s][l] = d.sideText(s, l);
        }
        picture = d.hasPicture();
        PostMessageA(d.hwnd, WM_COMMAND, VNQCRealFightEasyDialog::kCloseButton, 0);
        return true;
    });
    EXPECT_EQ(result, VNQCRealFightEasyDialog::ResultFinished);
    EXPECT_TRUE(picture);
    for (int s = 0; s < 2; ++s) {
        EXPECT_FALSE(seen[s]);
        EXPECT_EQ(texts[s][0], "？？？？？？？？");
        EXPECT_EQ(texts[s][1], "？？？？？？？？");
        EXPECT_EQ(texts[s][2], "？？？？？？");
    }
}

TEST(RealFightEasyDialog, EndsWithTheResultOfHowItWasClosed)
{
    DisplayPictures pictures;
    const BattleSceneSide scene[2] = {sceneSide(0, "甲", "乙", 5, 5), sceneSide(1, "丙", "丁", 5, 5)};
    struct Case {
        UINT message;
        WPARAM wParam;
        int result;
    };
    const Case cases[] = {
        {WM_COMMAND, VNQCRealFightEasyDialog::kCloseButton, VNQCRealFightEasyDialog::ResultFinished},
        {WM_COMMAND, IDOK, VNQCRealFightEasyDialog::ResultFinished},
        {WM_CLOSE, 0, VNQCRealFightEasyDialog::ResultClosed},
        {WM_RBUTTONDOWN, 0, VNQCRealFightEasyDialog::ResultClosed},
    };
    for (const Case& c : cases) {
        const DWORD start = GetTickCount();
        const int result = runDisplay(scene, [&](VNQCRealFightEasyDialog& d) {
            PostMessageA(d.hwnd, c.message, c.wParam, 0);
            return true;
        });
        EXPECT_EQ(result, c.result) << "message " << c.message << " " << c.wParam;
        // Well before the 2.5 s of its own close timer.
        EXPECT_LT(GetTickCount() - start, 1500u) << "message " << c.message;
    }
}

TEST(RealFightEasyDialog, StepsThroughAChangedStrengthThenClosesByItself)
{
    DisplayPictures pictures;
    const BattleSceneSide scene[2] = {sceneSide(0, "甲", "乙", 10, 7), sceneSide(1, "丙", "丁", 10, 0)};
    bool steppedAtFirst = false;
    int lastStep = -1;
    bool first = true;
    const DWORD start = GetTickCount();
    const int result = runDisplay(scene, [&](VNQCRealFightEasyDialog& d) {
        if (first) steppedAtFirst = d.stepping();
        first = false;
        lastStep = d.step();
        return true;
    });
    const DWORD took = GetTickCount() - start;
    EXPECT_EQ(result, VNQCRealFightEasyDialog::ResultFinished);
    EXPECT_TRUE(steppedAtFirst);
    EXPECT_EQ(lastStep, 4);
    // Four 200 ms steps, the tick that finds them done, then 1.5 s.
    EXPECT_GE(took, 2200u);
    EXPECT_LT(took, 5000u);
}

TEST(RealFightEasyDialog, WithoutItsPictureStaysBlankAndStillCloses)
{
    TempDir empty;
    setDataFolderOverride(empty.path() + "\\");
    // The close button's missing face strip is reported once.
    MessageBoxInterceptor boxes;
    const BattleSceneSide scene[2] = {sceneSide(0, "甲", "乙", 5, 5), sceneSide(1, "丙", "丁", 5, 5)};
    bool picture = true, stepping = true;
    const DWORD start = GetTickCount();
    const int result = runDisplay(scene, [&](VNQCRealFightEasyDialog& d) {
        picture = d.hasPicture();
        stepping = d.stepping();
        return true;
    });
    const DWORD took = GetTickCount() - start;
    setDataFolderOverride("");
    EXPECT_EQ(result, VNQCRealFightEasyDialog::ResultFinished);
    EXPECT_FALSE(picture);
    EXPECT_FALSE(stepping);  // nothing changed: no steps, the 2.5 s close
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_GE(took, 2400u);
    EXPECT_LT(took, 5000u);
}

void storePlacement(int left, int top)
{
    const char* keys[] = {"WindowZoomed", "WindowIconic", "WindowPosLeft", "WindowPosTop", "WindowPosRight",
                          "WindowPosBottom"};
    const int values[] = {0, 0, left, top, left + 100, top + 100};
    for (int i = 0; i < 6; ++i)
        ktCProfile(kWindowInfoSection, (std::string(VNQCRealFightEasyDialog::kPlacementName) + keys[i]).c_str())
            .writeInt(values[i]);
}

int storedKey(const char* suffix)
{
    return ktCProfile(kWindowInfoSection, (std::string(VNQCRealFightEasyDialog::kPlacementName) + suffix).c_str())
        .readInt(-1);
}

TEST(RealFightEasyDialog, OpensWhereItWasLeftAndStaysReachable)
{
    DisplayPictures pictures;
    const BattleSceneSide scene[2] = {sceneSide(0, "甲", "乙", 5, 5), sceneSide(1, "丙", "丁", 5, 5)};
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // Moved by the user, then closed: the place is kept.
    runDisplay(scene, [&](VNQCRealFightEasyDialog& d) {
        SetWindowPos(d.hwnd, nullptr, area.left + 40, area.top + 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        PostMessageA(d.hwnd, WM_CLOSE, 0, 0);
        return true;
    });
    EXPECT_EQ(storedKey("WindowPosLeft"), area.left + 40);
    EXPECT_EQ(storedKey("WindowPosTop"), area.top + 50);
    RECT opened{};
    runDisplay(scene, [&](VNQCRealFightEasyDialog& d) {
        GetWindowRect(d.hwnd, &opened);
        PostMessageA(d.hwnd, WM_CLOSE, 0, 0);
        return true;
    });
    EXPECT_EQ(opened.left, area.left + 40);
    EXPECT_EQ(opened.top, area.top + 50);
    // A stored place far off the screen is pulled back into the work area.
    storePlacement(-5000, 90000);
    runDisplay(scene, [&](VNQCRealFightEasyDialog& d) {
        GetWindowRect(d.hwnd, &opened);
        PostMessageA(d.hwnd, WM_CLOSE, 0, 0);
        return true;
    });
    EXPECT_GE(opened.left, area.left);
    EXPECT_GE(opened.top, area.top);
    EXPECT_LE(opened.right, area.right);
    EXPECT_LE(opened.bottom, area.bottom);
}

// ---- A real battle in a game on its phase thread ----

class BattleDisplayInGame : public testing::Test {
protected:
    void SetUp() override
    {
        h = std::make_unique<GameHarness>();
        VNQCMapSource source(h->game().masterData());
        source.parse(reinterpret_cast<const char*>(
            u8"size 8 4\nturns 30\ncountry 0 青の国 user funds=1000\ncountry 1 赤の国 comp funds=1000\n"
            u8"legend . 平地\nlegend C 首都\n"
            u8"terrain\nC.......\n........\n.......C\n........\n"
            u8"territory\n11112222\n11112222\n11112222\n11112222\n"
            u8"troop 0 302 2 1\ntroop 1 302 3 1\n"));
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, ControlUser);
        h->setControl(1, ControlComputer);
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        a = firstTroop(0);
        d = firstTroop(1);
        ASSERT_GE(a, 0);
        ASSERT_GE(d, 0);
        BattlePair& pair = game().battlePair();
        setBattleAttacker(game(), pair, 0, a);
        setBattleDefender(game(), pair, 1, d);
        chooseWeapons(game(), pair);
        computeOdds(game(), pair);
        game().options().set(OptShowFight, 1);
        h->setMainWindowShown(true);
        context.windows = &h->windows();
        context.onPhaseThread = true;
        context.displayTimeoutMs = 60000;  // far longer than any of these tests waits
    }
    void TearDown() override { h.reset(); }

    VNQCGame& game() { return h->game(); }
    int firstTroop(int list)
    {
        for (int i = 0; i < game().troopCount(list); ++i)
            if (VNQCGame::isTroopPresent(game().troop(list, i))) return i;
        return -1;
    }
    // The battle on a thread of its own, as the phase thread fights it.
    void fight()
    {
        battle = std::thread([this] {
            out = runBattle(game(), context);
            done = true;
        });
    }

    std::unique_ptr<GameHarness> h;
    BattleContext context;
    BattleOutcome out;
    std::atomic<bool> done{false};
    std::thread battle;
    int a = -1, d = -1;
};

// The pixels of a region of the display that differ from its bare picture.
int drawnPixels(const VNQCRealFightEasyDialog& d, RECT r)
{
    HBITMAP bare = static_cast<HBITMAP>(LoadImageA(nullptr, dataPath("panel_fig2.bmp", DataFolderBitmap).c_str(),
                                                   IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bare);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += d.pixel(x, y) != GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bare);
    return n;
}

// The number cell of a member shows value as the game's 12-pixel font
// writes it in white on the bare picture.
bool numberShows(const VNQCRealFightEasyDialog& d, VNQCGame& game, int side, int member, int value)
{
    HBITMAP bare = static_cast<HBITMAP>(LoadImageA(nullptr, dataPath("panel_fig2.bmp", DataFolderBitmap).c_str(),
                                                   IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bare);
    HGDIOBJ oldFont = SelectObject(dc, game.font(8));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT r = VNQCRealFightEasyDialog::memberNumberArea(side, member);
    char text[8];
    std::snprintf(text, sizeof text, "%2d", value);
    DrawTextA(dc, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    bool same = true;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) same = same && d.pixel(x, y) == GetPixel(dc, x, y);
    SelectObject(dc, oldFont);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bare);
    return same;
}

TEST_F(BattleDisplayInGame, ABattleWithShowFightOnIsShownAndTheBattleGoesOnWhenItCloses)
{
    // A name that fills its field without an end is shown cut at the field.
    TroopRecord& attacker = game().troop(0, a);
    std::memset(attacker.name, 'A', sizeof attacker.name);
    const std::string attackerName(sizeof attacker.name, 'A');
    const UnitTypeRecord* attackerType = game().masterData().unitType(attacker.unitTypeId);
    ASSERT_NE(attackerType, nullptr);
    int displays = 0, result = -1, checks = 0;
    bool visible = false, waitedMeanwhile = false, seen[2] = {};
    std::string texts[2][3];
    // What the picture shows of each side once the display has closed.
    int iconPixels[2] = {}, memberPixels[2] = {}, usedBar[2] = {}, lostMarks[2] = {}, lost[2] = {};
    int numbersAfter[2] = {}, numbersBefore[2] = {};
    BattlePair fought;
    h->setBattleDisplay([&](WPARAM scene, LPARAM) {
        ++displays;
        const auto* sides = reinterpret_cast<const BattleSceneSide*>(scene);
        VNQCRealFightEasyDialog* shown = nullptr;
        VNQCRealFightEasyDialog dialog(nullptr, &game(), *reinterpret_cast<const BattleSceneSide(*)[2]>(sides), [&] {
            if (checks++ == 0) {
                visible = IsWindowVisible(shown->hwnd) != FALSE;
                waitedMeanwhile = !done.load();
                for (int s = 0; s < 2; ++s) {
                    seen[s] = shown->seen(s);
                    for (int l = 0; l < 3; ++l) texts[s][l] = shown->sideText(s, l);
                }
            }
            if (checks == 14) writeWindowShot(shown->hwnd, "battle_display");
            return true;
        });
        shown = &dialog;
        result = dialog.run();
        fought = game().battlePair();
        for (int s = 0; s < 2; ++s) {
            const int x = s ? 300 : 0;
            iconPixels[s] = drawnPixels(dialog, {x + 12, 12, x + 44, 44});
            const BattlePairSide& side = fought.side[s];
            for (int i = 0; i < 10; ++i) {
                if (side.membersBefore[i] <= 0) continue;
                const POINT icon = VNQCRealFightEasyDialog::memberIconAt(s, i);
                memberPixels[s] += drawnPixels(dialog, {icon.x, icon.y, icon.x + 16, icon.y + 16}) > 20;
                // The numbers stepped to the strengths after the battle.
                numbersAfter[s] += numberShows(dialog, game(), s, i, side.membersAfter[i]);
                numbersBefore[s] += side.membersAfter[i] != side.membersBefore[i] &&
                                    numberShows(dialog, game(), s, i, side.membersBefore[i]);
                if (side.membersAfter[i] > 0) continue;
                ++lost[s];
                // The destroyed mark's cross runs through the icon's middle.
                lostMarks[s] += dialog.pixel(icon.x + 8, icon.y + 8) == RGB(255, 48, 48);
            }
            if (side.weaponSlot >= 0)
                usedBar[s] = dialog.pixel(x + 100, VNQCRealFightEasyDialog::weaponRowY(side.weaponSlot) - 5) ==
                             RGB(150, 200, 255);
        }
        finishBattleDisplay();  // as the main window does once the display has ended
    });
    fight();
    const bool ended = h->waitUntil([&] { return done.load(); }, 15000);
    battle.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(displays, 1);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(waitedMeanwhile);  // the battle waited while the display was open
    EXPECT_EQ(result, VNQCRealFightEasyDialog::ResultFinished);  // closed by its own timers
    EXPECT_TRUE(out.displayed);
    EXPECT_EQ(out.displayEnd, static_cast<int>(BattleDisplayEnd::Finished));
    EXPECT_FALSE(game().isBattleInProgress());
    EXPECT_TRUE(game().troop(0, a).flags & TroopFought);
    // The user's own attacker is named as the game holds it, with its icon,
    // its members and the weapon it fired.
    ASSERT_TRUE(seen[0]);
    EXPECT_EQ(texts[0][0], attackerName);
    EXPECT_EQ(texts[0][1], std::string(attackerType->name, strnlen(attackerType->name, sizeof attackerType->name)));
    EXPECT_EQ(texts[0][2], unitTypeName(attackerType->code));
    EXPECT_GT(iconPixels[0], 100);
    EXPECT_EQ(memberPixels[0], fought.side[0].liveBefore());
    EXPECT_EQ(usedBar[0], 1);
    // The computer's tank beside it is seen by the user as well.
    ASSERT_TRUE(seen[1]);
    EXPECT_EQ(texts[1][0], fieldTextOf(game().troop(1, d).name));
    EXPECT_EQ(memberPixels[1], fought.side[1].liveBefore());
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(numbersAfter[s], fought.side[s].liveBefore()) << "side " << s;
        EXPECT_EQ(numbersBefore[s], 0) << "side " << s;
    }
    // The members the battle destroyed carry the mark, on both sides.
    EXPECT_GT(lost[0] + lost[1], 0);
    for (int s = 0; s < 2; ++s) EXPECT_EQ(lostMarks[s], lost[s]) << "side " << s;
}

// A hundred displays of a fought battle, each drawn whole and closed at its
// first check, leave the process with the GDI objects it had.
TEST_F(BattleDisplayInGame, AHundredDisplaysLeaveTheGdiObjectsAsTheyWere)
{
    BattleSceneSide shown[2] = {};
    h->setBattleDisplay([&](WPARAM scene, LPARAM) {
        std::memcpy(shown, reinterpret_cast<const BattleSceneSide*>(scene), sizeof shown);
        finishBattleDisplay();
    });
    fight();
    const bool ended = h->waitUntil([&] { return done.load(); }, 15000);
    battle.join();
    ASSERT_TRUE(ended);
    shown[0].critical = shown[1].critical = 1;  // the plate is drawn as well
    auto display = [&] {
        int checks = 0;
        VNQCRealFightEasyDialog dialog(nullptr, &game(), shown, [&] { return ++checks < 3; });
        EXPECT_TRUE(dialog.hasPicture());
        EXPECT_TRUE(dialog.seen(0));
        return dialog.run();
    };
    EXPECT_EQ(display(), VNQCRealFightEasyDialog::ResultClosed);  // what the system makes once
    const int before = liveGdiObjects();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(display(), VNQCRealFightEasyDialog::ResultClosed) << i;
    EXPECT_EQ(liveGdiObjects(), before);
}

// A critical hit of the attacker blinks its "クリティカル" plate: each tick of
// the blink timer turns it from the picture to the plate or back, while the
// defender's place, without a critical hit, stays the bare picture.
TEST_F(BattleDisplayInGame, TheCriticalPlateOfTheSideThatHitBlinksWithItsTimer)
{
    BattleSceneSide shown[2] = {};
    h->setBattleDisplay([&](WPARAM scene, LPARAM) {
        std::memcpy(shown, reinterpret_cast<const BattleSceneSide*>(scene), sizeof shown);
        finishBattleDisplay();
    });
    fight();
    const bool ended = h->waitUntil([&] { return done.load(); }, 15000);
    battle.join();
    ASSERT_TRUE(ended);
    shown[0].critical = 1;
    shown[1].critical = 0;
    const RECT plate = VNQCRealFightEasyDialog::criticalArea(0), other = VNQCRealFightEasyDialog::criticalArea(1);
    const int area = (plate.right - plate.left) * (plate.bottom - plate.top);
    std::vector<int> drawn, otherDrawn;
    int checks = 0;
    VNQCRealFightEasyDialog* open = nullptr;
    VNQCRealFightEasyDialog dialog(nullptr, &game(), shown, [&] {
        if (++checks < 3) return true;
        // Three ticks of the blink timer, the area read after each.
        for (int tick = 0; tick < 3; ++tick) {
            SendMessageA(open->hwnd, WM_TIMER, 3, 0);
            drawn.push_back(drawnPixels(*open, plate));
            otherDrawn.push_back(drawnPixels(*open, other));
        }
        // The plate on, for a person to look at.
        if (drawn.back() == 0) SendMessageA(open->hwnd, WM_TIMER, 3, 0);
        UpdateWindow(open->hwnd);
        writeWindowShot(open->hwnd, "battle_display_critical");
        return false;
    });
    open = &dialog;
    ASSERT_TRUE(dialog.seen(0));
    ASSERT_TRUE(dialog.seen(1));
    EXPECT_EQ(dialog.run(), VNQCRealFightEasyDialog::ResultClosed);
    ASSERT_EQ(drawn.size(), 3u);
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(otherDrawn[tick], 0) << tick;
        // The plate is the sheet's cell with its word: most of the area
        // differs from the picture under it.
        const bool on = drawn[tick] > area / 3, off = drawn[tick] == 0;
        EXPECT_TRUE(on || off) << tick << ": " << drawn[tick];
        if (tick > 0) { EXPECT_NE(drawn[tick] == 0, drawn[tick - 1] == 0) << tick << ": the plate did not turn"; }
    }
}

TEST_F(BattleDisplayInGame, ClosingTheGameWhileTheBattleIsShownEndsItWithinASecond)
{
    DWORD closedAt = 0, endedAt = 0;
    std::atomic<bool> shown{false};
    int result = -1;
    h->setBattleDisplay([&](WPARAM scene, LPARAM) {
        VNQCGame& g = game();
        VNQCRealFightEasyDialog dialog(nullptr, &g, *reinterpret_cast<const BattleSceneSide(*)[2]>(scene), [&] {
            shown = true;
            return !g.isPhaseThreadStopping();  // the main window's check
        });
        result = dialog.run();
        endedAt = GetTickCount();
        finishBattleDisplay();
    });
    std::thread closer([&] {
        for (const DWORD start = GetTickCount(); !shown && GetTickCount() - start < 10000;) Sleep(10);
        closedAt = GetTickCount();
        game().resetThreadHandshake();  // the close: the stop flag is raised
    });
    fight();
    const bool ended = h->waitUntil([&] { return done.load() && endedAt != 0; }, 10000);
    closer.join();
    battle.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(result, VNQCRealFightEasyDialog::ResultClosed);
    EXPECT_LT(endedAt - closedAt, 1000u);
    EXPECT_EQ(out.displayEnd, static_cast<int>(BattleDisplayEnd::Stopped));
    EXPECT_FALSE(game().isBattleInProgress());
}

// The animated display of a battle the rules resolved: painted frame by
// frame from the scene records the battle handed over, it shows each side
// losing exactly the members the battle took.
TEST_F(BattleDisplayInGame, TheAnimatedSceneLosesWhatTheRulesTook)
{
    BattleSceneSide shown[2] = {};
    int displays = 0;
    h->setBattleDisplay([&](WPARAM scene, LPARAM) {
        ++displays;
        std::memcpy(shown, reinterpret_cast<const BattleSceneSide*>(scene), sizeof shown);
        finishBattleDisplay();
    });
    fight();
    const bool ended = h->waitUntil([&] { return done.load(); }, 15000);
    battle.join();
    ASSERT_TRUE(ended);
    ASSERT_EQ(displays, 1);
    VNQCRealFightData records;
    records.load(dataPath("unitdata.dat", DataFolderBattle), "", {}, true);
    PaintedFight fightShown;
    const std::string failure = fightShown.setUp(records, shown);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_GT(fightShown.state.frameCount, 0);
    // The fixed random pool makes this battle cost the attacker members.
    ASSERT_GT(shown[0].liveBefore - shown[0].liveAfter + shown[1].liveBefore - shown[1].liveAfter, 0);
    for (int f = 0; f < fightShown.state.frameCount; ++f) fightShown.paint(f);
    for (int s = 0; s < 2; ++s) {
        if (shown[s].country == 9) continue;  // an unseen side shows its frame only
        EXPECT_EQ(fightShown.down(s), shown[s].liveBefore - shown[s].liveAfter) << "side " << s;
    }
}

}  // namespace
