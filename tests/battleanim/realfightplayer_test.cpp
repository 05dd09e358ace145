// The player: a play shows both panels once its first frame is drawn, a
// click on a panel ends it within a worker pass and the owner hears of it
// once; stopping the player mid-play ends its worker.
#include "game/battleanim/realfightplayer.h"

#include "game/battleanim/realfightpanels.h"
#include "game/data/datapath.h"
#include "game/shell/mainwindow.h"
#include "tests/support/gdicount.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

BattleSceneSide playSide(int country, const char* troop)
{
    BattleSceneSide s;
    s.country = country;
    s.unitType = 100;
    s.layer = 3;
    s.terrain = 1;
    s.weaponSlot = 0;
    std::strcpy(s.troopName, troop);
    std::strcpy(s.unitTypeName, "主力戦車");
    std::strcpy(s.weaponName, "主砲");
    s.liveBefore = 5;
    s.liveAfter = 3;
    s.strengthBefore = 10;
    s.strengthAfter = 6;
    return s;
}

// The records of the played unit type: a formation of vehicles firing
// shells, drawn from the generated sheet of unit type 301.
void addTankRecord(VNQCRealFightData& store)
{
    RealFightRecord r{};
    r.unitTypeId = 100;
    r.unitKind = 4;
    r.weapons[0].weaponKind = 1;
    r.weapons[0].first = 12;
    r.weapons[0].second = 20;
    r.spriteNumber = 301;
    store.setRecord(r);
}

int endings(const TestHostWindow& host)
{
    int n = 0;
    for (const TestHostWindow::Posted& p : host.received) n += p.message == WMUS_BATTLE_ANIMATION_DONE;
    return n;
}

class Player : public testing::Test {
protected:
    void SetUp() override
    {
        setDataFolderOverride("");
        setDataFolderOverride(programFolder() + "..\\program\\");
        addTankRecord(store);
        ASSERT_TRUE(realFightStart(&host, &store));
    }
    void TearDown() override
    {
        realFightStop();
        setDataFolderOverride("");
    }
    TestHostWindow host;
    VNQCRealFightData store;
    const BattleSceneSide scene[2] = {playSide(0, "第一戦車隊"), playSide(1, "第二戦車隊")};
};

TEST_F(Player, APlayShowsBothPanelsAndAClickEndsItOnce)
{
    EXPECT_FALSE(realFightPlaying());
    ASSERT_TRUE(realFightPlay(scene, false));
    EXPECT_TRUE(realFightPlaying());
    EXPECT_GE(realFightFramesDrawn(), 1);
    for (int s = 0; s < 2; ++s) EXPECT_TRUE(IsWindowVisible(realFightPanel(s))) << s;
    pumpFor(300);
    EXPECT_TRUE(realFightPlaying());  // a play of two slots lasts 5 s
    writeWindowShot(realFightPanel(1), "player_panel");
    const DWORD clicked = GetTickCount();
    SendMessageA(realFightPanel(0), WM_LBUTTONDOWN, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return endings(host) > 0; }, 2000));
    EXPECT_LT(GetTickCount() - clicked, 1000u);
    pumpFor(200);
    EXPECT_EQ(endings(host), 1);
    EXPECT_FALSE(realFightPlaying());
    for (int s = 0; s < 2; ++s) EXPECT_FALSE(IsWindowVisible(realFightPanel(s))) << s;
    EXPECT_TRUE(IsWindowEnabled(host.hwnd));
}

TEST_F(Player, APlayWhoseUnitSheetIsMissingPlaysWithoutItUntilAClick)
{
    RealFightRecord r = *store.record(100);
    r.spriteNumber = 9876;  // no such sheet
    store.setRecord(r);
    std::string why;
    ASSERT_TRUE(realFightPlay(scene, false, &why));
    EXPECT_TRUE(why.empty()) << why;
    EXPECT_TRUE(realFightPlaying());
    for (int s = 0; s < 2; ++s) EXPECT_TRUE(IsWindowVisible(realFightPanel(s))) << s;
    const long drawn = realFightFramesDrawn();
    ASSERT_TRUE(pumpUntil([&] { return realFightFramesDrawn() > drawn + 5; }, 5000)) << "the frames go on";
    writeWindowShot(realFightPanel(1), "player_panel_without_unit_sheet");
    SendMessageA(realFightPanel(0), WM_LBUTTONDOWN, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return endings(host) > 0; }, 2000));
    pumpFor(100);
    EXPECT_EQ(endings(host), 1);
    EXPECT_FALSE(realFightPlaying());
    for (int s = 0; s < 2; ++s) EXPECT_FALSE(IsWindowVisible(realFightPanel(s))) << s;
    // The next play is a whole one again, and an abort tells nobody.
    r.spriteNumber = 301;
    store.setRecord(r);
    EXPECT_TRUE(realFightPlay(scene, false));
    realFightAbort();
    EXPECT_FALSE(realFightPlaying());
    pumpFor(100);
    EXPECT_EQ(endings(host), 1);
}

// One play from its start to its end by a click, as the owner hears of it.
void playToTheEnd(const TestHostWindow& host, const BattleSceneSide (&scene)[2])
{
    const int ended = endings(host);
    ASSERT_TRUE(realFightPlay(scene, false));
    SendMessageA(realFightPanel(0), WM_LBUTTONDOWN, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return endings(host) > ended; }, 5000));
}

TEST_F(Player, AHundredPlaysLeaveTheProcessWithTheGdiObjectsItHadBefore)
{
    // The first play makes what the system keeps from then on.
    ASSERT_NO_FATAL_FAILURE(playToTheEnd(host, scene));
    const int before = liveGdiObjects();
    for (int i = 0; i < 100; ++i) ASSERT_NO_FATAL_FAILURE(playToTheEnd(host, scene)) << "play " << i;
    EXPECT_EQ(liveGdiObjects(), before);
}

TEST_F(Player, StoppingDuringAPlayEndsTheWorker)
{
    ASSERT_TRUE(realFightPlay(scene, true));
    const DWORD start = GetTickCount();
    realFightStop();
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_EQ(realFightPanel(0), nullptr);
    EXPECT_FALSE(realFightPlay(scene, false));  // nothing left to play with
}

// What the screen shows of a window, row by row.
std::vector<COLORREF> shownPixels(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<COLORREF> out;
    HDC screen = GetDC(nullptr);
    for (int y = 10; y < h - 10; y += 7)
        for (int x = 10; x < w - 10; x += 7) out.push_back(GetPixel(screen, r.left + x, r.top + y));
    ReleaseDC(nullptr, screen);
    return out;
}

TEST(RealFightPlayerScene, AShipAndAnAircraftFightInTheShapedPanels)
{
    setDataFolderOverride("");
    setDataFolderOverride(programFolder() + "..\\program\\");
    TestHostWindow host;
    VNQCRealFightData store;
    store.load(dataPath("unitdata.dat", DataFolderBattle), "", {}, true);
    ASSERT_TRUE(realFightStart(&host, &store));
    BattleSceneSide scene[2] = {playSide(0, "第一艦隊"), playSide(1, "第八飛行隊")};
    scene[0].unitType = 601;  // a ship firing its guns
    scene[0].layer = 4;
    scene[0].terrain = 15;
    std::strcpy(scene[0].unitTypeName, "BB-01 戦艦");
    scene[1].unitType = 102;  // an aircraft answering with missiles
    scene[1].layer = 1;
    std::strcpy(scene[1].unitTypeName, "AF-16 戦闘機");
    scene[0].liveBefore = 1;
    scene[0].liveAfter = 1;
    scene[0].hits = 3;
    scene[1].liveBefore = 4;
    scene[1].liveAfter = 1;
    scene[1].hits = 2;
    scene[1].critical = 1;
    std::string why;
    ASSERT_TRUE(realFightPlay(scene, false, &why)) << why;
    std::vector<std::vector<COLORREF>> seen;
    const DWORD start = GetTickCount();
    for (DWORD at : {700u, 2900u, 3300u, 4200u}) {
        // A loaded machine may already be past the moment: no wait then.
        const DWORD elapsed = GetTickCount() - start;
        pumpFor(at > elapsed ? at - elapsed : 0);
        for (int s = 0; s < 2; ++s)
            writeWindowShot(realFightPanel(s), "play_" + std::to_string(at) + "_side" + std::to_string(s));
        seen.push_back(shownPixels(realFightPanel(1)));
    }
    // A click ends a play still running; a loaded machine may have seen it
    // end by itself. Either way the owner hears of the end.
    if (realFightPlaying()) SendMessageA(realFightPanel(0), WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return endings(host) > 0; }, 2000));
    realFightStop();
    setDataFolderOverride("");
    // The panel shows a picture, and it moves from one moment to the next.
    int lit = 0;
    for (COLORREF c : seen[0]) lit += c != RGB(0, 0, 0);
    EXPECT_GT(lit, static_cast<int>(seen[0].size()) * 9 / 10);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << i;
}

// An owner that answers the end of a play as the main window does.
class Owner : public TestHostWindow {
public:
    int onMessage(WindowMessage& m) override
    {
        if (m.message == WMUS_BATTLE_ANIMATION_DONE) realFightAnimationEnded();
        return TestHostWindow::onMessage(m);
    }
};

std::atomic<bool> playingAtClick{false};
std::atomic<bool> dialogOpenAtClick{false};

void CALLBACK escapeThenClick(HWND, UINT, UINT_PTR id, DWORD)
{
    static int ticks = 0;
    HWND dialog = realFightOpenDialog();
    if (++ticks == 1) {
        if (dialog) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        if (dialog) SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        return;
    }
    KillTimer(nullptr, id);
    ticks = 0;
    playingAtClick = realFightPlaying();
    dialogOpenAtClick = dialog != nullptr && IsWindow(dialog);
    SendMessageA(realFightPanel(1), WM_RBUTTONDOWN, 0, 0);
}

TEST(RealFightDialog, EscapeDoesNothingAndAClickOnAPanelClosesIt)
{
    setDataFolderOverride("");
    setDataFolderOverride(programFolder() + "..\\program\\");
    Owner owner;
    VNQCRealFightData store;
    addTankRecord(store);
    ASSERT_TRUE(realFightStart(&owner, &store));
    const BattleSceneSide scene[2] = {playSide(0, "甲"), playSide(1, "乙")};
    SetTimer(nullptr, 0, 300, escapeThenClick);
    VNQCRealFightDialog dialog(&owner, scene, false);
    const DWORD start = GetTickCount();
    const int result = dialog.run();
    const DWORD took = GetTickCount() - start;
    realFightStop();
    setDataFolderOverride("");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(playingAtClick);     // Enter and Escape left the play running
    EXPECT_TRUE(dialogOpenAtClick);
    EXPECT_LT(took, 3000u);          // well before the 5 s of the play
    EXPECT_EQ(realFightOpenDialog(), nullptr);
}

TEST(RealFightDialog, WithoutAPlayerItClosesAtOnce)
{
    Owner owner;
    const BattleSceneSide scene[2] = {playSide(0, "甲"), playSide(1, "乙")};
    VNQCRealFightDialog dialog(&owner, scene, false);
    EXPECT_EQ(dialog.run(), 1);
}

}  // namespace
