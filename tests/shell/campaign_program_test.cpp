// Our campaign "二つの海" started from the real program's menu: 新規ゲーム,
// the campaign list, the briefing of the first map turned page by page
// (its orders of 14 lines keep the sides on their page), and the first map
// under way; and the first map's last turn, won, through its news, the
// second map's briefing and the deployment of the carried troops to the
// second map under way.
//
// With VNQ_CAMPAIGN_SHOTS naming a folder, each step's window is written
// there as a BMP.
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/editors/campaigndeploy.h"
#include "game/shell/gamefiledialog.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "tests/shell/gameprogram.h"
#include "tests/support/gameharness.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string textOf(HWND window)
{
    char text[1024] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &copied);
    return text;
}

void shoot(HWND window, const char* name) { writeWindowShotTo(shotsFolderFrom("VNQ_CAMPAIGN_SHOTS"), window, name); }

void click(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool visible(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item && IsWindowVisible(item);
}

constexpr int kBack = 1000, kNext = 1001, kOk = 1002;

void quietSettings(const ProgramCopy& copy)
{
    copy.storePlayMode(1);
    for (const char* key : {"FaseStart", "FaseMissile", "FaseIncome", "FaseSupply", "FaseFill", "FaseAction",
                            "FaseProduct", "ShowIncome", "ShowTurnEnd", "ShowFight", "PlayBGM", "PlaySE", "PlayChime",
                            "ShowTool"})
        WritePrivateProfileStringA("Environment", key, "0", copy.file("wargame.ini").c_str());
}

// The program copy started with its main window; null when it did not come.
HWND startProgram(GameProgram& program, const ProgramCopy& copy)
{
    if (!program.startWith(copy.programFile(), "")) return nullptr;
    return program.waitForMainWindow(15000);
}

// 新規ゲーム, the campaigns, ours chosen and accepted; false when a step did
// not come.
bool chooseOurCampaign(GameProgram& program, HWND main, const char* shot)
{
    PostMessageA(main, WM_COMMAND, ID_NEW_GAME, 0);
    HWND files = program.waitForDialog("新規ゲーム", 15000);
    if (!files) return false;
    PostMessageA(GetDlgItem(files, IDC_GF_KIND_CAMPAIGN), BM_CLICK, 0, 0);
    // The campaigns are listed by their names.
    HWND ours = nullptr;
    const bool listed = pumpUntil([&] {
        for (int i = 0; i < static_cast<int>(VNQCGameFileDialog::kFileButtons) && !ours; ++i) {
            const std::string text = textOf(GetDlgItem(files, IDC_GF_FIRST_FILE + i));
            if (text == "二つの海" || text == "twoseas.dc3") ours = GetDlgItem(files, IDC_GF_FIRST_FILE + i);
        }
        return ours != nullptr;
    }, 10000);
    if (!listed) {
        shoot(files, "program_00_list_failed");
        ADD_FAILURE() << "no button of our campaign";
        return false;
    }
    PostMessageA(ours, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(ours, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    if (!pumpUntil([&] { return IsWindowEnabled(GetDlgItem(files, IDC_GF_ACCEPT)) != FALSE; }, 10000)) return false;
    pumpFor(500);
    shoot(files, shot);
    click(files, IDC_GF_ACCEPT);
    return true;
}

// The close asks once, answered No, and the program ends.
void closeProgram(GameProgram& program, HWND main)
{
    PostMessageA(main, WM_CLOSE, 0, 0);
    ProgramBox question = program.waitForBox("確認", 15000);
    ASSERT_NE(question.window, nullptr);
    program.answer(question.window, IDNO);
    EXPECT_EQ(program.waitForExit(20000), 0);
}

// Turns the briefing's pages until its OK shows, then starts.
bool briefThrough(HWND briefing, const char* shot)
{
    for (int page = 0; page < 12; ++page) {
        pumpFor(500);
        if (page == 0) shoot(briefing, shot);
        if (visible(briefing, kOk)) {
            click(briefing, kOk);
            return pumpUntil([&] { return !IsWindow(briefing); }, 10000);
        }
        click(briefing, kNext);
    }
    return false;
}

// The status line of the deployment window: its used and placed counts.
bool deployCounts(HWND window, int& used, int& placed, int& limit)
{
    // The numbers of "保有部隊数%4d  配置部隊数%4d/%d", in their order.
    const std::string line = textOf(GetDlgItem(window, VNQCCampaignTroopDeployWindow::StatusLine));
    std::vector<int> numbers;
    for (size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c >= 0x81 && (c <= 0x9F || c >= 0xE0)) {
            i += 2;  // a double-byte character: its second byte may look like a digit
        } else if (c >= '0' && c <= '9') {
            int n = 0;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9') n = n * 10 + (line[i++] - '0');
            numbers.push_back(n);
        } else {
            ++i;
        }
    }
    if (numbers.size() != 3 || line.compare(0, 10, "保有部隊数") != 0) return false;
    used = numbers[0];
    placed = numbers[1];
    limit = numbers[2];
    return true;
}

}  // namespace

TEST(CampaignProgram, TheCampaignStartsFromNewGameThroughItsBriefing)
{
    ProgramCopy copy;
    ASSERT_TRUE(copy.isComplete());
    quietSettings(copy);
    GameProgram program;
    HWND main = startProgram(program, copy);
    ASSERT_NE(main, nullptr);

    // 新規ゲーム, the campaigns, ours chosen.
    ASSERT_TRUE(chooseOurCampaign(program, main, "program_01_campaign_list"));

    // The briefing of the first map, before play.
    HWND briefing = program.waitForDialog("指令書", 15000);
    ASSERT_NE(briefing, nullptr);
    struct Page {
        const char* shot;
        bool next, ok;
    } pages[] = {
        {"program_02_story_1", true, false}, {"program_03_story_2", true, false}, {"program_04_mission", true, false},
        {"program_05_orders_1", true, false}, {"program_06_orders_2", false, true},
    };
    for (const Page& p : pages) {
        pumpFor(600);
        shoot(briefing, p.shot);
        EXPECT_EQ(visible(briefing, kNext), p.next) << p.shot;
        EXPECT_EQ(visible(briefing, kOk), p.ok) << p.shot;
        EXPECT_TRUE(visible(briefing, kBack)) << p.shot;  // the first map may go back
        if (p.next) click(briefing, kNext);
    }
    // No game runs while the briefing is open.
    EXPECT_EQ(textOf(main), "Varnokクォーラント3.0");
    click(briefing, kOk);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(briefing); }, 10000));
    ASSERT_TRUE(pumpUntil([&] { return textOf(main) == "Varnokクォーラント3.0 [海峡の橋]-新規ゲーム"; }, 20000))
        << textOf(main);
    pumpFor(1500);
    shoot(main, "program_07_first_map");

    // The close asks once and ends the program.
    closeProgram(program, main);
}

// The first map's last turn, prepared in this process from the campaign as
// the program starts it: the map ends when the turn does, with the
// campaign's user winning it. The real program loads it through ゲーム再開,
// plays the turn out, shows the map's news (its flag is set for a win),
// the second map's briefing and the deployment window of the carried
// troops; they are deployed automatically, one is taken back, and
// ゲーム開始 starts the second map. Its save, read back here, holds them.
TEST(CampaignProgram, TheFirstMapWonLeadsThroughItsNewsAndBriefingToTheDeploymentAndTheSecondMap)
{
    ProgramCopy copy;
    ASSERT_TRUE(copy.isComplete());
    quietSettings(copy);
    CreateDirectoryA(copy.file("save").c_str(), nullptr);
    std::string saveName;
    std::vector<std::string> firstMapTroops;
    int user = -1;
    {
        GameHarness h;
        VNQCGame& g = h.game();
        ASSERT_TRUE(g.loadCampaignFile(dataPath("twoseas.dc3", DataFolderMap)));
        g.setGameKind(GameKind::Campaign);  // as the campaign list of 新規ゲーム sets it
        user = g.campaignUserCountry();
        h.start();
        ASSERT_TRUE(h.waitForUserPhase(user, PhaseAction));
        g.scenarioHeader().turnLimit = static_cast<uint16_t>(g.progress().turn);
        for (int c = 0; c < kCountryCount; ++c) g.country(c).turnLimitOutcome = c == user ? 1 : 2;
        for (int i = 0; i < g.troopCount(user); ++i)
            if (VNQCGame::isTroopPresent(g.troop(user, i))) firstMapTroops.push_back(g.troop(user, i).name);
        saveName = std::string("lastturn.") + g.saveFileExtension(static_cast<int>(g.gameKind()));
        ASSERT_TRUE(g.saveToFile(copy.file("save\\" + saveName), false));
        h.close();
    }
    ASSERT_FALSE(firstMapTroops.empty());

    GameProgram program;
    HWND main = startProgram(program, copy);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, ID_LOAD_GAME, 0);
    HWND files = program.waitForDialog("ゲーム再開", 15000);
    ASSERT_NE(files, nullptr);
    PostMessageA(GetDlgItem(files, IDC_GF_KIND_CAMPAIGN), BM_CLICK, 0, 0);
    HWND list = GetDlgItem(files, IDC_GF_SAVE_LIST);
    LRESULT entry = LB_ERR;
    ASSERT_TRUE(pumpUntil([&] {
        entry = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(saveName.c_str()));
        return entry != LB_ERR;
    }, 10000)) << (shoot(files, "program_10_load_failed"), "the save is not listed");
    SendMessageA(list, LB_SETCURSEL, entry, 0);
    PostMessageA(files, WM_COMMAND, MAKEWPARAM(IDC_GF_SAVE_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(GetDlgItem(files, IDC_GF_ACCEPT)) != FALSE; }, 10000));
    pumpFor(500);
    shoot(files, "program_10_load_list");
    click(files, IDC_GF_ACCEPT);
    ASSERT_TRUE(pumpUntil([&] {
        const std::string title = textOf(main);
        return title.find(saveName) != std::string::npos;
    }, 20000)) << textOf(main);
    pumpFor(1000);
    shoot(main, "program_11_last_turn");

    // The turn played out: the user ends it, the rest is the computer's.
    // Boxes met on the way (the production question) are answered No.
    std::vector<std::string> boxes;
    HWND news = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        if (!news) {
            DWORD_PTR answer = 0;
            SendMessageTimeoutA(main, WM_COMMAND, ID_END_PHASE_OR_TURN, 0, SMTO_NORMAL, 1000, &answer);
        }
        ProgramBox box = program.waitForBox(nullptr, 0);
        if (box.window) {
            boxes.push_back(box.caption + ": " + box.text);
            std::printf("box: %s\n", boxes.back().c_str());
            program.answer(box.window, box.text.find("よろしい") != std::string::npos ? IDYES : IDNO);
        }
        news = program.waitForDialog("ニュース", 0);
        return news != nullptr;
    }, 120000)) << (shoot(main, "program_12_no_news"), "no news after the last turn:\n") << describeWindowsOf(program.processId());
    for (const std::string& b : boxes) std::printf("box met: %s\n", b.c_str());
    pumpFor(800);
    shoot(news, "program_12_news");
    for (int page = 0; page < 8 && IsWindow(news); ++page) {
        click(news, visible(news, kOk) ? kOk : kNext);
        pumpFor(400);
    }
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(news); }, 10000));

    // The second map's briefing, then the deployment window.
    HWND briefing = program.waitForDialog("指令書", 60000);
    ASSERT_NE(briefing, nullptr) << (shoot(main, "program_13_no_briefing"), "no briefing of the second map");
    EXPECT_FALSE(visible(briefing, kBack));  // a later map cannot go back
    ASSERT_TRUE(briefThrough(briefing, "program_13_second_briefing"));
    HWND deploy = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        deploy = FindWindowA(VNQCCampaignTroopDeployWindow::kClassName, nullptr);
        return deploy && IsWindowVisible(deploy);
    }, 60000)) << (shoot(main, "program_14_no_deploy"), "no deployment window");
    pumpFor(800);
    shoot(deploy, "program_14_deploy_waiting");
    int used = 0, placed = 0, limit = 0;
    ASSERT_TRUE(deployCounts(deploy, used, placed, limit)) << textOf(GetDlgItem(deploy, VNQCCampaignTroopDeployWindow::StatusLine));
    EXPECT_EQ(placed, 0);
    EXPECT_GT(used, 0);
    EXPECT_LE(used, static_cast<int>(firstMapTroops.size()));  // only survivors of the first map are carried
    ASSERT_GT(limit, 1);

    // By hand: a waiting troop chosen, the window gives way to the map,
    // and a click on one of the marked hexes places it (the hexes are
    // found by clicking outward from the middle of the map's view, which
    // is centred on the user's start; a click beside the marks does
    // nothing).
    HWND rows = GetDlgItem(deploy, VNQCCampaignTroopDeployWindow::TroopList);
    ASSERT_NE(rows, nullptr);
    auto selectRow = [&](int r) {
        SendMessageA(rows, LB_SETCURSEL, r, 0);
        PostMessageA(deploy, WM_COMMAND, MAKEWPARAM(VNQCCampaignTroopDeployWindow::TroopList, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(rows));
        pumpFor(150);
    };

    // The first row's details: the troop detail window over the
    // deployment, the main window disabled until it closes.
    selectRow(0);
    ASSERT_TRUE(pumpUntil([&] {
        return IsWindowEnabled(GetDlgItem(deploy, VNQCCampaignTroopDeployWindow::DetailButton)) != FALSE;
    }, 10000));
    click(deploy, VNQCCampaignTroopDeployWindow::DetailButton);
    HWND details = program.waitForDialog("部隊詳細情報", 15000);
    ASSERT_NE(details, nullptr) << (shoot(main, "program_14_no_details"), "no troop details") << describeWindowsOf(program.processId());
    pumpFor(800);
    shoot(details, "program_14_deploy_details");
    EXPECT_FALSE(IsWindowEnabled(main));
    PostMessageA(details, WM_CLOSE, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(details); }, 10000));
    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(main) != FALSE; }, 10000));
    HWND mapWindow = FindWindowExA(main, nullptr, "VNQC_MAPWINDOW_CNAME", nullptr);
    ASSERT_NE(mapWindow, nullptr);
    RECT view{};
    GetClientRect(mapWindow, &view);
    std::vector<POINT> spots;
    const int cx = view.right / 2, cy = view.bottom / 2;
    // Ten rings of 16 pixels: the start's surroundings, where the
    // deployment hexes lie.
    for (int ring = 0; ring <= 10 && ring * 16 < std::max(cx, cy); ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx)
                if (std::max(std::abs(dx), std::abs(dy)) == ring) {
                    const POINT p{cx + dx * 16, cy + dy * 16};
                    if (p.x > 0 && p.y > 0 && p.x < view.right && p.y < view.bottom) spots.push_back(p);
                }
    int handPlaced = -1;
    size_t spot = 0;
    const int rowCount = static_cast<int>(SendMessageA(rows, LB_GETCOUNT, 0, 0));
    for (int r = 0; r < rowCount && handPlaced < 0 && spot < spots.size(); ++r) {
        selectRow(r);
        if (!IsWindowEnabled(GetDlgItem(deploy, VNQCCampaignTroopDeployWindow::ManualButton))) continue;
        click(deploy, VNQCCampaignTroopDeployWindow::ManualButton);
        if (!pumpUntil([&] { return !IsWindowVisible(deploy); }, 5000)) continue;
        pumpFor(500);
        if (handPlaced < 0 && spot == 0) shoot(main, "program_15a_deploy_marks");
        while (spot < spots.size() && !IsWindowVisible(deploy)) {
            const POINT p = spots[spot++];
            PostMessageA(mapWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
            PostMessageA(mapWindow, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
            pumpFor(60);
        }
        if (!pumpUntil([&] { return IsWindowVisible(deploy) != FALSE; }, 3000)) break;
        pumpFor(300);
        if (deployCounts(deploy, used, placed, limit) && placed == 1) handPlaced = r;
        else --r;  // a marked hex that took neither way: the same troop again
    }
    ASSERT_GE(handPlaced, 0) << textOf(GetDlgItem(deploy, VNQCCampaignTroopDeployWindow::StatusLine));
    pumpFor(300);
    shoot(deploy, "program_15b_deploy_by_hand");

    // Automatically: as many as the slots and hexes take.
    click(deploy, VNQCCampaignTroopDeployWindow::AutoButton);
    ASSERT_TRUE(pumpUntil([&] { return deployCounts(deploy, used, placed, limit) && placed > 2; }, 15000))
        << textOf(GetDlgItem(deploy, VNQCCampaignTroopDeployWindow::StatusLine));
    const int autoPlaced = placed;
    EXPECT_LE(autoPlaced, std::min(used, limit));
    pumpFor(500);
    shoot(deploy, "program_15_deploy_auto");

    // One withdrawn: the first row that can be, chosen by message.
    bool withdrawn = false;
    const int count = static_cast<int>(SendMessageA(rows, LB_GETCOUNT, 0, 0));
    for (int r = 0; r < count && !withdrawn; ++r) {
        if (r == handPlaced) continue;  // the one placed by hand stays
        SendMessageA(rows, LB_SETCURSEL, r, 0);
        PostMessageA(deploy, WM_COMMAND, MAKEWPARAM(VNQCCampaignTroopDeployWindow::TroopList, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(rows));
        pumpFor(150);
        if (!IsWindowEnabled(GetDlgItem(deploy, VNQCCampaignTroopDeployWindow::WithdrawButton))) continue;
        click(deploy, VNQCCampaignTroopDeployWindow::WithdrawButton);
        withdrawn = pumpUntil([&] { return deployCounts(deploy, used, placed, limit) && placed == autoPlaced - 1; }, 5000);
    }
    ASSERT_TRUE(withdrawn) << textOf(GetDlgItem(deploy, VNQCCampaignTroopDeployWindow::StatusLine));
    pumpFor(500);
    shoot(deploy, "program_16_deploy_withdrawn");

    // ゲーム開始: the second map runs with them.
    click(deploy, VNQCCampaignTroopDeployWindow::StartButton);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(deploy) || !IsWindowVisible(deploy); }, 15000));
    pumpFor(1500);
    shoot(main, "program_17_second_map");

    // Saved through the save dialog once the second map waits for the user,
    // and read back here: the second map, with the withdrawn troop and the
    // one never placed still carried.
    HWND saveDialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutA(main, WM_COMMAND, ID_SAVE_GAME_AS, 0, SMTO_NORMAL, 1500, &answer)) {
            pumpFor(300);
            return false;
        }
        saveDialog = program.waitForDialog("名前を付けてｹﾞｰﾑを保存", 10000);
        return true;
    }, 60000));
    ASSERT_NE(saveDialog, nullptr);
    HWND field = GetDlgItem(saveDialog, 0x480) ? GetDlgItem(saveDialog, 0x480) : GetDlgItem(saveDialog, 0x47C);
    ASSERT_NE(field, nullptr);
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("secondmap"));
    click(saveDialog, IDOK);
    ASSERT_TRUE(pumpUntil([&] { return textOf(main).find("secondmap.gc3") != std::string::npos; }, 15000)) << textOf(main);
    {
        GameHarness h;
        VNQCGame& g = h.game();
        ASSERT_TRUE(g.loadFromFile(copy.file("save\\secondmap.gc3")));
        EXPECT_EQ(g.campaignState().mapNumber, 2);
        EXPECT_GE(g.progress().turn, 1);
        EXPECT_EQ(g.carriedTroopCount(), used - placed);
        int standing = 0;
        for (int i = 0; i < g.troopCount(g.campaignUserCountry()); ++i)
            if (VNQCGame::isTroopPresent(g.troop(g.campaignUserCountry(), i))) ++standing;
        EXPECT_GE(standing, placed);
    }

    closeProgram(program, main);
}

namespace {

// A visible dialog of the process whose client area is w by h.
HWND findDialogOfSize(DWORD processId, int w, int h)
{
    struct Search {
        DWORD process;
        int w, h;
        HWND found;
    } search{processId, w, h, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char cls[32] = {};
            GetClassNameA(window, cls, sizeof cls);
            RECT r{};
            GetClientRect(window, &r);
            if (owner == s->process && IsWindowVisible(window) && std::string(cls) == "#32770" &&
                r.right == s->w && r.bottom == s->h) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

// Started in world mode, the program makes our campaign a transferred one:
// its briefing does not start from the orders' last page but goes on to the
// side choice, whose side buttons pick the side the user's own army joins,
// and the game then opens with the notice of the side joined.
TEST(CampaignProgram, WorldModeOffersTheSideChoiceAndTheUsersArmyJoinsTheChosenSide)
{
    ProgramCopy copy;
    ASSERT_TRUE(copy.isComplete());
    quietSettings(copy);
    GameProgram program;
    ASSERT_TRUE(program.startWith(copy.programFile(), "\"" + copy.programFile() + "\" world"));
    HWND main = program.waitForMainWindow(15000);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(chooseOurCampaign(program, main, "world_01_campaign_list"));

    HWND briefing = program.waitForDialog("指令書", 15000);
    ASSERT_NE(briefing, nullptr);
    // Next leads through every page to the side choice; OK shows only there.
    constexpr int kFirstSide = 1004;
    auto sideShown = [&] {
        for (int id = kFirstSide; id < kFirstSide + 8; ++id)
            if (visible(briefing, id)) return true;
        return false;
    };
    int pages = 0;
    for (; pages < 12 && !sideShown(); ++pages) {
        pumpFor(400);
        if (sideShown()) break;
        EXPECT_FALSE(visible(briefing, kOk)) << "OK before the side choice, page " << pages;
        ASSERT_TRUE(visible(briefing, kNext)) << pages;
        click(briefing, kNext);
    }
    ASSERT_TRUE(pumpUntil(sideShown, 5000)) << (shoot(briefing, "world_02_no_side_choice"), "no side choice");
    EXPECT_TRUE(visible(briefing, kOk));
    EXPECT_FALSE(visible(briefing, kNext));
    // The second side of the map, when there is one, else the first.
    int side = -1;
    for (int id = kFirstSide; id < kFirstSide + 8; ++id)
        if (visible(briefing, id)) {
            side = id;
            if (id != kFirstSide) break;
        }
    ASSERT_GE(side, kFirstSide);
    click(briefing, side);
    pumpFor(500);
    shoot(briefing, "world_03_side_choice");
    click(briefing, kOk);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(briefing); }, 10000));

    // The notice of the side joined opens the game.
    HWND entry = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (entry = findDialogOfSize(program.processId(), 320, 140)) != nullptr; }, 20000))
        << describeWindowsOf(program.processId());
    pumpFor(500);
    shoot(entry, "world_04_country_entry");
    click(entry, 1000);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(entry); }, 10000));
    ASSERT_TRUE(pumpUntil([&] { return textOf(main).find("-新規ゲーム") != std::string::npos; }, 20000))
        << textOf(main);
    pumpFor(1500);
    shoot(main, "world_05_first_map");

    closeProgram(program, main);
}
