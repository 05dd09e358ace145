// The battle display: a real battle of a game on its phase thread opens it
// through the main window's request, it shows both sides and closes, and the
// battle goes on; it never keeps a closing game waiting.
#include "game/battleanim/realfightdialog.h"

#include "tests/battleanim/paintedfight.h"

#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/rules/battle.h"
#include "game/rules/battleodds.h"
#include "tests/support/gameharness.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowshot.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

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
    VNQCRealFightEasyDialog dialog(nullptr, scene, [&] { return act(*shown); });
    shown = &dialog;
    return dialog.run();
}

TEST(RealFightEasyDialog, ShowsTheNamesOfASeenSideAndMarksOfAnUnseenOne)
{
    DisplayPictures pictures;
    const BattleSceneSide scene[2] = {sceneSide(0, "第一戦車隊", "主力戦車", 10, 10),
                                      sceneSide(9, "敵の隊", "敵の型", 10, 10)};
    std::string texts[2][VNQCRealFightEasyDialog::kSideLines];
    bool picture = false;
    const int result = runDisplay(scene, [&](VNQCRealFightEasyDialog& d) {
        for (int s = 0; s < 2; ++s)
            for (int l = 0; l < VNQCRealFightEasyDialog::kSideLines; ++l) texts[s][l] = d.sideText(s, l);
        picture = d.hasPicture();
        PostMessageA(d.hwnd, WM_COMMAND, VNQCRealFightEasyDialog::kCloseButton, 0);
        return true;
    });
    EXPECT_EQ(result, VNQCRealFightEasyDialog::ResultFinished);
    EXPECT_TRUE(picture);
    EXPECT_EQ(texts[0][0], "第一戦車隊");
    EXPECT_EQ(texts[0][1], "主力戦車");
    EXPECT_EQ(texts[0][2], "戦車");
    EXPECT_EQ(texts[0][3], "主砲");
    EXPECT_EQ(texts[0][4], "戦力 10 → 10");
    // Nothing of the unseen side is given away.
    EXPECT_EQ(texts[1][0], "？？？？？？？？");
    EXPECT_EQ(texts[1][1], "？？？？？？？？");
    EXPECT_EQ(texts[1][2], "？？？？？？");
    EXPECT_EQ(texts[1][3], "");
    EXPECT_EQ(texts[1][4], "");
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

TEST(RealFightEasyDialog, ATextWithoutItsEndIsCutAtItsField)
{
    BattleSceneSide scene[2] = {sceneSide(0, "", "乙", 5, 5), sceneSide(1, "丙", "丁", 5, 5)};
    std::memset(scene[0].troopName, 'A', sizeof scene[0].troopName);
    std::memset(scene[0].weaponName, 'B', sizeof scene[0].weaponName);
    VNQCRealFightEasyDialog dialog(nullptr, scene, [] { return true; });
    EXPECT_EQ(dialog.sideText(0, 0), std::string(sizeof scene[0].troopName - 1, 'A'));
    EXPECT_EQ(dialog.sideText(0, 3), std::string(sizeof scene[0].weaponName - 1, 'B'));
    EXPECT_EQ(dialog.sideText(2, 0), "");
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

TEST_F(BattleDisplayInGame, ABattleWithShowFightOnIsShownAndTheBattleGoesOnWhenItCloses)
{
    const std::string attackerName = game().troop(0, a).name;
    const UnitTypeRecord* attackerType = game().masterData().unitType(game().troop(0, a).unitTypeId);
    ASSERT_NE(attackerType, nullptr);
    int displays = 0, result = -1, checks = 0;
    bool visible = false, waitedMeanwhile = false;
    std::string texts[2][3];
    int defenderCountry = -1;
    h->setBattleDisplay([&](WPARAM scene, LPARAM) {
        ++displays;
        const auto* sides = reinterpret_cast<const BattleSceneSide*>(scene);
        defenderCountry = sides[1].country;
        VNQCRealFightEasyDialog* shown = nullptr;
        VNQCRealFightEasyDialog dialog(nullptr, *reinterpret_cast<const BattleSceneSide(*)[2]>(sides), [&] {
            if (checks++ == 0) {
                visible = IsWindowVisible(shown->hwnd) != FALSE;
                waitedMeanwhile = !done.load();
                for (int s = 0; s < 2; ++s)
                    for (int l = 0; l < 3; ++l) texts[s][l] = shown->sideText(s, l);
            }
            if (checks == 8) writeWindowShot(shown->hwnd, "battle_display");
            return true;
        });
        shown = &dialog;
        result = dialog.run();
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
    // The user's own attacker is named as the game holds it.
    EXPECT_EQ(texts[0][0], attackerName);
    EXPECT_EQ(texts[0][1], std::string(attackerType->name, strnlen(attackerType->name, sizeof attackerType->name)));
    if (defenderCountry == 9) {
        EXPECT_EQ(texts[1][0], "？？？？？？？？");
        EXPECT_EQ(texts[1][2], "？？？？？？");
    } else {
        EXPECT_EQ(texts[1][0], std::string(game().troop(1, d).name));
    }
}

TEST_F(BattleDisplayInGame, ClosingTheGameWhileTheBattleIsShownEndsItWithinASecond)
{
    DWORD closedAt = 0, endedAt = 0;
    std::atomic<bool> shown{false};
    int result = -1;
    h->setBattleDisplay([&](WPARAM scene, LPARAM) {
        VNQCGame& g = game();
        VNQCRealFightEasyDialog dialog(nullptr, *reinterpret_cast<const BattleSceneSide(*)[2]>(scene), [&] {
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
