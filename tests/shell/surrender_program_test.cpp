// A user who gives up: the real game program with a user country against
// a computer country, 降伏 chosen from the Game menu in the user's Action
// phase, the question answered Yes, and the game-end notice of the
// surrender shown, then that of the capital given up, which ends the war.
// With VNQ_NOTICE_SHOTS naming a folder each notice leaves a picture of the
// display there.
#include "game/data/datapath.h"
#include "game/infowin/toolwindow.h"
#include "game/shell/gameendnotice.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "tests/shell/gameprogram.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kRoot = 7;
constexpr int kNode = 5;
constexpr const char* kGameTitle = "Varnokクォーラント3.0 [降伏]-新規ゲーム";
constexpr DWORD kSlowStepMs = 20000;

std::vector<uint8_t> surrenderScenario()
{
    return scenarioImage(reinterpret_cast<const char*>(
        u8"name 降伏 二国\nsize 10 6\nturns 30\n"
        u8"country 0 青の国 user funds=3000\ncountry 1 赤の国 comp funds=3000\n"
        u8"legend . 平地\nlegend C 首都\n"
        u8"terrain\nC.........\n..........\n..........\n..........\n..........\n.........C\n"
        u8"territory\n1111122222\n1111122222\n1111122222\n1111122222\n1111122222\n1111122222\n"
        u8"troop 0 302 1 1\ntroop 1 302 8 4\n"));
}

std::string titleOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

HWND gameEndNoticeOf(DWORD process)
{
    return visibleWindowOfClientSize(process, VNQCGameEndNotice::kWidth, VNQCGameEndNotice::kHeight);
}

class SurrenderProgram : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(copy.isComplete());
        copy.storePlayMode(1);
        std::string folder = copy.programFile();
        folder.resize(folder.find_last_of('\\') + 1);
        setDataFolderOverride(folder);
        copy.write("zqmap\\giveup.ds3", surrenderScenario());
        setDataFolderOverride("");
        const std::string line =
            "降伏,giveup.ds3,0," + std::to_string(kRoot) + "," + std::to_string(kNode) + ",0,0,0,0,降伏の試合\r\n";
        copy.write("scenariomap.dat", std::vector<uint8_t>(line.begin(), line.end()));
        for (const char* key : {"FaseStart", "FaseMissile", "FaseIncome", "FaseSupply", "FaseFill", "FaseAction",
                                "FaseProduct", "ShowIncome", "ShowTurnEnd", "ShowFight", "PlayBGM", "PlaySE",
                                "PlayChime"})
            WritePrivateProfileStringA("Environment", key, "0", copy.file("wargame.ini").c_str());
        WritePrivateProfileStringA("Environment", "ShowTool", "1", copy.file("wargame.ini").c_str());
    }
    void TearDown() override
    {
        if (!main || !IsWindow(main)) return;
        PostMessageA(main, WM_CLOSE, 0, 0);
        ProgramBox box = program.waitForBox("確認", 5000);
        if (box.window) program.answer(box.window, IDNO);
        program.waitForExit(10000);
    }
    // The tool window, a window of its own or inside the main window.
    HWND toolWindow()
    {
        if (HWND own = visibleWindowOfProcess(kToolWindowClassName, program.processId())) return own;
        struct Found {
            HWND window;
        } found{nullptr};
        EnumChildWindows(
            main,
            [](HWND w, LPARAM data) -> BOOL {
                char name[128] = {};
                GetClassNameA(w, name, sizeof name);
                if (!IsWindowVisible(w) || std::string(name) != kToolWindowClassName) return TRUE;
                reinterpret_cast<Found*>(data)->window = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found.window;
    }
    bool userPhaseWaits()
    {
        HWND tool = toolWindow();
        for (int id : {ToolEndAction, ToolEndTurn}) {
            HWND end = tool ? GetDlgItem(tool, id) : nullptr;
            if (end && IsWindowVisible(end) && IsWindowEnabled(end)) return true;
        }
        return false;
    }

    // A game-end notice comes, is the main window's and closes at a click;
    // the display is taken while it shows.
    void seeAndCloseNotice(const char* shot)
    {
        HWND notice = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (notice = gameEndNoticeOf(program.processId())) != nullptr; }, kSlowStepMs))
            << describeWindowsOf(program.processId());
        pumpFor(500);
        writeDisplayShot(shot);
        EXPECT_EQ(GetWindow(notice, GW_OWNER), main);
        PostMessageA(notice, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        PostMessageA(notice, WM_LBUTTONUP, 0, 0);
        ASSERT_TRUE(pumpUntil([&] { return !IsWindow(notice) || !IsWindowVisible(notice); }, kSlowStepMs));
    }

    ProgramCopy copy;
    GameProgram program;
    HWND main = nullptr;
};

}  // namespace

TEST_F(SurrenderProgram, ASurrenderFromTheGameMenuShowsItsGameEndNoticeThenThatOfTheCapitalGivenUp)
{
    ASSERT_TRUE(program.startWith(copy.programFile(), ""));
    main = program.waitForMainWindow(15000);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WMUS_OPEN_SCENARIO_BY_ID, kRoot, kNode);
    ASSERT_TRUE(pumpUntil([&] { return titleOf(main) == kGameTitle; }, 15000));
    ASSERT_TRUE(pumpUntil([&] { return userPhaseWaits(); }, kSlowStepMs)) << describeWindowsOf(program.processId());
    EXPECT_EQ(gameEndNoticeOf(program.processId()), nullptr);

    PostMessageA(main, WM_COMMAND, ID_SURRENDER, 0);
    ProgramBox question = program.waitForBox("確認", kSlowStepMs);
    ASSERT_NE(question.window, nullptr) << describeWindowsOf(program.processId());
    EXPECT_EQ(question.text, "降伏します。よろしいですか？");
    program.answer(question.window, IDYES);

    ASSERT_NO_FATAL_FAILURE(seeAndCloseNotice("surrender_notice"));
    // The capital it gave up is lost with it: the game-end notice of the
    // fallen capital follows (the first one is gone: any notice shown now
    // is the next), and the war is over.
    ASSERT_NO_FATAL_FAILURE(seeAndCloseNotice("surrender_capital_notice"));
}
