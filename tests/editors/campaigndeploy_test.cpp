// The campaign "二つの海" from its first map to its second on the real
// phase thread, with the real main window answering the deployment
// request: the next map's briefing, the deployment window with the
// carried troops placed by hand and automatically, one taken back, and
// "ｹﾞｰﾑ開始" starting the second map with them on it; and a close of the
// game while the window waits.
#include "framework/app.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/editors/briefingdialog.h"
#include "game/editors/campaigndeploy.h"
#include "game/editors/campaigndialogs.h"
#include "game/editors/mapsettingsdialog.h"
#include "game/infowin/trooplistbox.h"
#include "game/shell/mainwindow.h"
#include "game/shell/setupsteps.h"
#include "game/shell/windowservices.h"
#include "tests/editors/shots.h"
#include "tests/editors/troopdetailhook.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/msgbox.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

class CampaignDeploy : public testing::Test {
protected:
    void TearDown() override
    {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        theApp.mainWindow = nullptr;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    VNQCMainWindow& open()
    {
        auto* main = new VNQCMainWindow();
        theApp.mainWindow = main;
        EXPECT_TRUE(main->createWindow());
        window_ = main->hwnd;
        return *main;
    }

    // The first map of the campaign won; the thread goes on to the second
    // map's briefing and its deployment, announced to the real window.
    VNQCCampaignTroopDeployWindow* reachDeployment(GameHarness& h, VNQCMainWindow& main)
    {
        VNQCGame& g = h.game();
        EXPECT_TRUE(g.loadCampaignFile(dataPath("twoseas.dc3", DataFolderMap)));
        g.setCampaignDeployAnnouncer([&main] { PostMessageA(main.hwnd, WMUS_OPEN_CAMPAIGNDEPLOY, 0, 0); });
        const int u = g.campaignUserCountry();
        h.start();
        if (!h.waitForUserPhase(u, PhaseAction)) return nullptr;
        g.country(u).victoryState = 3;
        g.progress().gameOver = 1;
        h.endActionPhase();
        if (!h.waitUntil([&] { return main.toolWindows().window(SlotCampaignDeploy) != nullptr; }, 30000)) return nullptr;
        return dynamic_cast<VNQCCampaignTroopDeployWindow*>(main.toolWindows().window(SlotCampaignDeploy));
    }

    HWND window_ = nullptr;
};

int markerOf(VNQCGame& g, int n)
{
    return VNQCGame::carriedMarker(g.carriedTroop(n));
}

void command(VNQCCampaignTroopDeployWindow& w, int id)
{
    SendMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(w.hwnd, id)));
}

bool onMap(VNQCGame& g, int u, const std::string& name, int col, int row)
{
    for (int i = 0; i < g.troopCount(u); ++i) {
        const TroopRecord& t = g.troop(u, i);
        if (VNQCGame::isTroopPresent(t) && name == t.name && t.col == col && t.row == row) return true;
    }
    return false;
}

}  // namespace

TEST_F(CampaignDeploy, TheCarriedTroopsArePlacedByHandAndAutomaticallyAndTheSecondMapStartsWithThem)
{
    GameHarness h;
    MessageBoxInterceptor boxes(IDOK);
    VNQCMainWindow& main = open();
    VNQCGame& g = h.game();
    // The second map's briefing, shown on the phase thread as the game
    // shows it, driven from here.
    bool backHidden = false, briefed = false;
    h.setNextMapBriefing([&] { briefed = showBriefing(&main, VNQCBriefingDialog::StartMode) == 1; });
    auto next = [](HWND w) { clickDialogItem(w, VNQCBriefingDialog::NextButton); };
    DialogScript script("指令書", {
        [&](HWND w) {
            backHidden = !IsWindowVisible(GetDlgItem(w, VNQCBriefingDialog::BackButton));
            writeCampaignShot(w, "briefing_second_map");
            next(w);
        },
        next, next, next,
        [](HWND w) { clickDialogItem(w, VNQCBriefingDialog::OkButton); },
    });
    VNQCCampaignTroopDeployWindow* w = reachDeployment(h, main);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(briefed);
    EXPECT_TRUE(backHidden);  // the second map cannot go back before its first page
    EXPECT_EQ(h.nextMapBriefings(), 1);
    EXPECT_EQ(g.campaignState().mapNumber, 2);
    const int u = g.campaignUserCountry();
    ASSERT_GT(g.carriedTroopCount(), 2);
    EXPECT_TRUE(IsWindowVisible(w->hwnd));
    writeCampaignShot(w->hwnd, "deploy_window_waiting");
    // The shared troop list draws the waiting troops: light grey where the
    // outermost carrier's layer takes no troops here, grey where the troop
    // cannot be placed itself (it rides in another), else black.
    {
        ASSERT_NE(w->listBox(), nullptr);
        VNQCTextLog drawn;
        w->listBox()->setTextLog(&drawn);
        RedrawWindow(w->listBox()->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        w->listBox()->setTextLog(nullptr);
        constexpr int kNameLeft = 24 + 24 + 48 + 48 + 2;  // number, type, state, position, then 2 in
        int light = 0, plain = 0, shownRows = 0;
        for (const VNQCDrawnText& d : drawn) {
            if (d.rect.left != kNameLeft) continue;
            const int row = d.rect.top / kTroopListRowHeight;
            const int n = w->carriedAt(row);
            if (n < 0 || markerOf(g, n) != VNQCGame::kCarriedWaiting) continue;
            ++shownRows;
            EXPECT_EQ(d.text, std::string(g.carriedTroop(n).name, strnlen(g.carriedTroop(n).name, 34))) << row;
            const COLORREF expected = !g.isCarrierLayerDeployable(n) ? RGB(200, 200, 200)
                                      : !g.canDeployCarriedTroop(n)  ? RGB(128, 128, 128)
                                                                     : RGB(0, 0, 0);
            EXPECT_EQ(d.colour & 0xFFFFFF, expected) << d.text;
            light += expected == RGB(200, 200, 200);
            plain += expected == RGB(0, 0, 0);
        }
        EXPECT_GT(shownRows, 2);
        EXPECT_GT(plain, 0);
        EXPECT_GT(light, 0) << "the carried ship cannot be placed on this map";
    }
    const int limit = g.deployableTotal();
    ASSERT_GT(limit, 2);

    // By hand: a waiting troop goes to the map's placement; the map places
    // it on a deployment hex and the window comes back.
    int byHand = -1;
    for (int n = 0; n < g.carriedTroopCount() && byHand < 0; ++n)
        if (markerOf(g, n) == VNQCGame::kCarriedWaiting && g.canDeployCarriedTroop(n)) byHand = n;
    ASSERT_GE(byHand, 0);
    ASSERT_TRUE(w->selectCarried(byHand));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w->hwnd, VNQCCampaignTroopDeployWindow::ManualButton)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w->hwnd, VNQCCampaignTroopDeployWindow::WithdrawButton)));
    command(*w, VNQCCampaignTroopDeployWindow::ManualButton);
    EXPECT_EQ(w->lastManualRequest(), byHand);
    EXPECT_FALSE(IsWindowVisible(w->hwnd));
    std::vector<HexPoint> hexes;
    g.collectDeployHexes(hexes);
    HexPoint at{-1, -1};
    for (const HexPoint& p : hexes)
        if (at.col < 0 && g.canPlaceCarriedTroopAt(byHand, p.col, p.row)) at = p;
    ASSERT_GE(at.col, 0);
    g.deployCarriedTroop(u, byHand, at.col, at.row, false);
    main.endDeployPlacement(1);
    ASSERT_TRUE(h.waitUntil([&] { return IsWindowVisible(w->hwnd) != FALSE; }));
    EXPECT_NE(markerOf(g, byHand), VNQCGame::kCarriedWaiting);
    EXPECT_EQ(g.deployableLeft(), limit - 1);
    const std::string handName = g.carriedTroop(byHand).name;

    // Automatically: the rest, as far as slots and hexes go.
    command(*w, VNQCCampaignTroopDeployWindow::AutoButton);
    int placed = 0, used = 0;
    VNQCCampaignTroopDeployWindow::statusCounts(g, used, placed);
    EXPECT_GT(placed, 1);
    EXPECT_EQ(g.deployableLeft(), limit - placed);

    // One taken back: its slot is free again.
    int back = -1;
    for (int n = 0; n < g.carriedTroopCount() && back < 0; ++n)
        if (n != byHand && markerOf(g, n) != VNQCGame::kCarriedWaiting && markerOf(g, n) != 0 &&
            !(g.carriedTroop(n).flags & (TroopCarriesCargo | TroopCarried)))
            back = n;
    ASSERT_GE(back, 0);
    const std::string backName = g.carriedTroop(back).name;
    ASSERT_TRUE(w->selectCarried(back));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w->hwnd, VNQCCampaignTroopDeployWindow::WithdrawButton)));
    const int leftBefore = g.deployableLeft();
    command(*w, VNQCCampaignTroopDeployWindow::WithdrawButton);
    EXPECT_EQ(markerOf(g, back), VNQCGame::kCarriedWaiting);
    EXPECT_EQ(g.deployableLeft(), leftBefore + 1);
    char status[96] = {};
    GetWindowTextA(GetDlgItem(w->hwnd, VNQCCampaignTroopDeployWindow::StatusLine), status, sizeof status);
    char expected[96];
    std::snprintf(expected, sizeof expected, "保有部隊数%4d  配置部隊数%4d/%d", used, placed - 1, limit);
    EXPECT_STREQ(status, expected);
    writeCampaignShot(w->hwnd, "deploy_window_placed");

    // The details of the selected row: the carried troop itself, stepping
    // through the rows in the window's order; the main window is disabled
    // while they are open and enabled again after.
    {
        const std::vector<int> order(w->rowOrder().begin(), w->rowOrder().end());
        const auto at = std::find(order.begin(), order.end(), back);
        ASSERT_NE(at, order.end());
        int previous = -1, following = -1;
        for (auto k = at; k != order.begin() && previous < 0;)
            if (markerOf(g, *--k) != 0) previous = *k;
        for (auto k = at + 1; k != order.end() && following < 0; ++k)
            if (markerOf(g, *k) != 0) following = *k;
        TroopDetailsRecorder details(main.hwnd);
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(w->hwnd, VNQCCampaignTroopDeployWindow::DetailButton)));
        command(*w, VNQCCampaignTroopDeployWindow::DetailButton);
        ASSERT_EQ(details.opened().size(), 1u);
        const OpenedTroopDetails& o = details.opened()[0];
        EXPECT_TRUE(o.fromCarried);
        EXPECT_EQ(o.country, u);
        EXPECT_EQ(o.index, back);
        EXPECT_EQ(o.previous, previous);
        EXPECT_EQ(o.next, following);
        if (following >= 0) { EXPECT_EQ(o.nextAfterStep, following); }
        EXPECT_TRUE(o.ownerDisabled);
        EXPECT_TRUE(IsWindowEnabled(main.hwnd));
    }
    // WM_CLOSE is swallowed: only the game start ends the window.
    SendMessageA(w->hwnd, WM_CLOSE, 0, 0);
    EXPECT_NE(main.toolWindows().window(SlotCampaignDeploy), nullptr);

    // The placed troops and where they stand, then the start.
    struct Placed {
        std::string name;
        int col, row;
    };
    std::vector<Placed> standing;
    for (int n = 0; n < g.carriedTroopCount(); ++n) {
        const int m = markerOf(g, n);
        if (m == 0 || m == VNQCGame::kCarriedWaiting) continue;
        const TroopRecord& copy = g.troop(u, VNQCGame::deployedCopyIndex(g.carriedTroop(n)));
        standing.push_back({g.carriedTroop(n).name, copy.col, copy.row});
    }
    const int waiting = g.carriedTroopCount() - static_cast<int>(standing.size());
    command(*w, VNQCCampaignTroopDeployWindow::StartButton);
    ASSERT_TRUE(h.waitUntil([&] { return g.progress().turn >= 1; }, 20000));
    EXPECT_EQ(main.toolWindows().window(SlotCampaignDeploy), nullptr);
    EXPECT_FALSE(g.isCampaignDeployActive());
    // Everything placed stands on the second map; the rest stays carried.
    for (const Placed& p : standing) EXPECT_TRUE(onMap(g, u, p.name, p.col, p.row)) << p.name;
    EXPECT_TRUE(onMap(g, u, handName, at.col, at.row));
    EXPECT_EQ(g.carriedTroopCount(), waiting);
    bool backCarried = false;
    for (int n = 0; n < g.carriedTroopCount(); ++n) backCarried = backCarried || backName == g.carriedTroop(n).name;
    EXPECT_TRUE(backCarried);
    h.close();
}

// What the program shows of a campaign's next map before its play: the
// briefing of a map with scenario texts, the map settings list (OK only)
// of one without.
TEST_F(CampaignDeploy, TheNextMapShowsItsBriefingOrWithoutTextsItsSettingsList)
{
    GameHarness h;
    MessageBoxInterceptor boxes(IDOK);
    open();
    installMapSettingsSteps();
    VNQCGame& g = h.game();
    constexpr int kListOk = 1325, kListCancel = 1326;
    const struct {
        const char* what;
        std::function<bool()> load;
        const char* caption;
        int closeWith;
    } cases[] = {
        {"the campaign's second map", [&] {
             if (!g.loadCampaignFile(dataPath("twoseas.dc3", DataFolderMap))) return false;
             g.setNextCampaignMap(1, false, 0, 0);
             return g.startNextCampaignMap();
         }, "指令書", IDOK},
        {"a map without texts", [&] {
             g.closeSession();
             VNQCMapSource source(g.masterData());
             source.parse(reinterpret_cast<const char*>(
                 u8"size 6 4\ncountry 0 青の国 user\ncountry 1 赤の国 comp\nlegend . 平地\nterrain\n"
                 u8"......\n......\n......\n......\n"));
             return h.loadMapImage(source.build().image());
         }, "マップ設定一覧", kListOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.load());
        const bool hasTexts = c.closeWith == IDOK;
        ASSERT_EQ(g.hasScenarioTexts(), hasTexts);
        bool cancelOffered = true;
        DialogScript script(c.caption, {[&](HWND w) {
            cancelOffered = GetDlgItem(w, kListCancel) && IsWindowVisible(GetDlgItem(w, kListCancel));
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(c.closeWith, BN_CLICKED), 0);
        }});
        shellWindowServices().showNextMapBriefing();
        EXPECT_TRUE(script.finished());
        if (!hasTexts) { EXPECT_FALSE(cancelOffered) << "the next map cannot be refused"; }
    }
    g.closeSession();
    setupSteps() = SetupSteps{};
}

// The next map's briefing comes before its game starts: a country the
// user leaves out there (as the map settings do) leaves the second map
// with its troops, and the briefing sees the second map loaded but not yet
// under way.
TEST_F(CampaignDeploy, TheNextMapsBriefingSettlesTheGameBeforeItStarts)
{
    GameHarness h;
    MessageBoxInterceptor boxes(IDOK);
    VNQCMainWindow& main = open();
    VNQCGame& g = h.game();
    int leftOut = -1, mapAtBriefing = 0, troopsAtBriefing = 0;
    bool nextMapPending = false;
    h.setNextMapBriefing([&] {
        mapAtBriefing = g.campaignState().mapNumber;
        // Still named as the next map: the game has not been started.
        nextMapPending = g.nextCampaignMap() >= 0;
        for (int c = 0; c < kCountryCount && leftOut < 0; ++c) {
            if (c == g.campaignUserCountry() || !g.isTakingPart(c) || g.troopCount(c) == 0) continue;
            leftOut = c;
            troopsAtBriefing = g.troopCount(c);
            g.country(c).control = ControlAbsent;
        }
    });
    VNQCCampaignTroopDeployWindow* w = reachDeployment(h, main);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(h.nextMapBriefings(), 1);
    EXPECT_EQ(mapAtBriefing, 2);
    EXPECT_TRUE(nextMapPending);
    ASSERT_GE(leftOut, 0) << "the second map has no other country with troops";
    EXPECT_GT(troopsAtBriefing, 0);
    EXPECT_EQ(g.troopCount(leftOut), 0);
    std::vector<HexOccupant> standing;
    for (int row = 0; row < g.mapHeight(); ++row)
        for (int col = 0; col < g.mapWidth(); ++col) {
            standing.clear();
            g.unitsAt(col, row, standing);
            for (const HexOccupant& o : standing) ASSERT_NE(o.list, leftOut) << col << "," << row;
        }
    command(*w, VNQCCampaignTroopDeployWindow::StartButton);
}

TEST_F(CampaignDeploy, ClosingTheGameWhileTheWindowWaitsEndsThePhaseThread)
{
    GameHarness h;
    MessageBoxInterceptor boxes(IDNO);  // "このゲームを保存しますか？": no
    VNQCMainWindow& main = open();
    VNQCCampaignTroopDeployWindow* w = reachDeployment(h, main);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(h.game().isCampaignDeployActive());
    const HWND mainWindow = main.hwnd;
    const DWORD start = GetTickCount();
    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    // The quit stops the thread, closes the game and destroys the window.
    ASSERT_TRUE(h.waitUntil([&] { return !IsWindow(mainWindow); }, 10000));
    const DWORD took = GetTickCount() - start;
    std::printf("[ figures ] the quit during the deployment ended the phase thread and the window in %lu ms\n",
                static_cast<unsigned long>(took));
    window_ = nullptr;
    EXPECT_TRUE(h.game().isPhaseThreadFinished());
    EXPECT_FALSE(h.game().isRunning());
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_EQ(boxes.boxes()[0].caption, "確認");
}

TEST_F(CampaignDeploy, AnAnswerGivenTheMomentTheRequestIsAnnouncedIsNotLost)
{
    // The request's event exists before it is announced: an answer at once,
    // from the announcement itself, lets the thread go on.
    GameHarness h;
    MessageBoxInterceptor boxes(IDOK);
    VNQCGame& g = h.game();
    ASSERT_TRUE(g.loadCampaignFile(dataPath("twoseas.dc3", DataFolderMap)));
    int announced = 0;
    g.setCampaignDeployAnnouncer([&] {
        ++announced;
        g.autoDeployCarriedTroops();
        g.answerCampaignDeploy(1);
    });
    const int u = g.campaignUserCountry();
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(u, PhaseAction));
    g.country(u).victoryState = 3;
    g.progress().gameOver = 1;
    h.endActionPhase();
    ASSERT_TRUE(h.waitUntil([&] { return g.campaignState().mapNumber == 2 && g.progress().turn >= 1; }, 30000));
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(g.isCampaignDeployActive());
    h.close();
}

// The end of a map the user's side won, outside a campaign: the real main
// window asks whether the survivors go to the stored troops while they are
// still on the map, and Yes opens the registration with them; then the
// window releases the phase thread as before.
TEST_F(CampaignDeploy, AWonGamesEndOffersItsSurvivorsToTheStoredTroopsBeforeTheThreadGoesOn)
{
    GameHarness h;
    MessageBoxInterceptor boxes(IDOK);
    VNQCMainWindow& main = open();
    VNQCGame& g = h.game();
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    h.setControl(0, ControlUser);
    h.setControl(1, ControlComputer);
    h.hold(GameHarness::AnswerGameEnd);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    int survivors = 0;
    for (int i = 0; i < g.troopCount(0); ++i) survivors += VNQCGame::isTroopPresent(g.troop(0, i));
    ASSERT_GT(survivors, 0);
    g.country(0).victoryState = 3;
    g.progress().gameOver = 1;
    h.endActionPhase();
    ASSERT_TRUE(h.waitForHeld(GameHarness::AnswerGameEnd, 20000));
    ASSERT_TRUE(g.isRunning());

    boxes.queueAnswer(IDYES);  // the offer
    // The map's news for the win comes first; its pages are turned to OK,
    // and then the registration is looked for.
    int listed = -1;
    bool newsClosed = false;
    std::optional<DialogScript> registration;
    auto turnNews = [&](HWND d) {
        HWND ok = GetDlgItem(d, 1002);
        if (!(ok && IsWindowVisible(ok))) {
            clickDialogItem(d, 1001);
            return;
        }
        newsClosed = true;
        registration.emplace("マイ部隊登録", std::vector<std::function<void(HWND)>>{[&](HWND r) {
                                 listed = static_cast<int>(SendMessageA(GetDlgItem(r, 1000), LB_GETCOUNT, 0, 0));
                                 writeCampaignShot(r, "registration_at_game_end");
                                 boxes.queueAnswer(IDYES);  // its closing question
                                 PostMessageA(r, WM_CLOSE, 0, 0);
                             }});
        clickDialogItem(d, 1002);
    };
    DialogScript news("ニュース", std::vector<std::function<void(HWND)>>(8, turnNews));
    SendMessageA(main.hwnd, WMUS_GAME_END, 0, 0);
    EXPECT_TRUE(newsClosed);
    ASSERT_TRUE(registration.has_value());
    EXPECT_TRUE(registration->finished());
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_EQ(boxes.boxes()[0].text, "生き残った部隊をマイ部隊に登録しますか？");
    // Every survivor but the headquarters and scenario types is offered.
    EXPECT_GT(listed, 0);
    EXPECT_LE(listed, survivors);
    h.release(GameHarness::AnswerGameEnd);
    EXPECT_TRUE(h.waitForThreadEnd(20000));
    h.close();
}
