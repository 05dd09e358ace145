// Our campaign "二つの海" started from the real program's menu: 新規ゲーム,
// the campaign list, the briefing of the first map turned page by page
// (its orders of 14 lines keep the sides on their page), and the first map
// under way. (The maps after it, their news and the deployment of the
// carried troops are played in the setup dialogs' tests with the real main
// window on the real phase thread.)
//
// With VNQ_CAMPAIGN_SHOTS naming a folder, each step's window is written
// there as a BMP.
#include "game/shell/gamefiledialog.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "tests/shell/gameprogram.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

#include <gtest/gtest.h>

#include <cstdio>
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

}  // namespace

TEST(CampaignProgram, TheCampaignStartsFromNewGameThroughItsBriefing)
{
    ProgramCopy copy;
    ASSERT_TRUE(copy.isComplete());
    copy.storePlayMode(1);
    for (const char* key : {"FaseStart", "FaseMissile", "FaseIncome", "FaseSupply", "FaseFill", "FaseAction",
                            "FaseProduct", "ShowIncome", "ShowTurnEnd", "ShowFight", "PlayBGM", "PlaySE", "PlayChime",
                            "ShowTool"})
        WritePrivateProfileStringA("Environment", key, "0", copy.file("wargame.ini").c_str());
    GameProgram program;
    ASSERT_TRUE(program.startWith(copy.programFile(), ""));
    HWND main = program.waitForMainWindow(15000);
    ASSERT_NE(main, nullptr);

    // 新規ゲーム, the campaigns, ours chosen.
    PostMessageA(main, WM_COMMAND, ID_NEW_GAME, 0);
    HWND files = program.waitForDialog("新規ゲーム", 15000);
    ASSERT_NE(files, nullptr);
    PostMessageA(GetDlgItem(files, IDC_GF_KIND_CAMPAIGN), BM_CLICK, 0, 0);
    // The campaigns are listed by their names.
    HWND ours = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (int i = 0; i < static_cast<int>(VNQCGameFileDialog::kFileButtons) && !ours; ++i) {
            const std::string text = textOf(GetDlgItem(files, IDC_GF_FIRST_FILE + i));
            if (text == "二つの海" || text == "twoseas.dc3") ours = GetDlgItem(files, IDC_GF_FIRST_FILE + i);
        }
        return ours != nullptr;
    }, 10000)) << (shoot(files, "program_00_list_failed"), "no button of our campaign");
    PostMessageA(ours, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(ours, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(GetDlgItem(files, IDC_GF_ACCEPT)) != FALSE; }, 10000));
    pumpFor(500);
    shoot(files, "program_01_campaign_list");
    click(files, IDC_GF_ACCEPT);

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
    PostMessageA(main, WM_CLOSE, 0, 0);
    ProgramBox question = program.waitForBox("確認", 15000);
    ASSERT_NE(question.window, nullptr);
    program.answer(question.window, IDNO);
    EXPECT_EQ(program.waitForExit(20000), 0);
}
