// The game program as a user starts it: a process with its main window,
// driven from this test process.
#include "game/shell/mainwindow.h"
#include "game/shell/programstart.h"
#include "tests/shell/gameprogram.h"
#include "tests/support/foreground.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class ProgramTest : public testing::Test {
protected:
    void SetUp() override { DeleteFileA(programSettings().c_str()); }
    void TearDown() override { DeleteFileA(programSettings().c_str()); }
};

}  // namespace

TEST_F(ProgramTest, FirstStartAsksThePlayModeThenShowsTheMainWindowAndEndsWhenItCloses)
{
    GameProgram program;
    ASSERT_TRUE(program.start()) << programPath();

    HWND question = program.waitForDialog("設定確認", 10000);
    ASSERT_NE(question, nullptr);
    program.answer(question, 1061);

    HWND main = program.waitForMainWindow(10000);
    ASSERT_NE(main, nullptr);
    char title[128] = {};
    GetWindowTextA(main, title, sizeof title);
    EXPECT_STREQ(title, "Varnokクォーラント3.0");

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(10000), 0);
    // The chosen mode is kept, and the options were written back at exit.
    std::string settings = programSettings();
    EXPECT_EQ(GetPrivateProfileIntA("Environment", "SimpleMode", -1, settings.c_str()), 2);
    EXPECT_EQ(GetPrivateProfileIntA("Environment", "ShowTimeQuickInfo", -1, settings.c_str()), 50);
}

// The menu bar's items are read in this process (a menu handle of another
// process cannot be read here); from outside, its presence is checked.
TEST_F(ProgramTest, TheMainWindowFillsTheWorkAreaWithAMenuBarInEveryPlayMode)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        storePlayMode(mode);
        GameProgram program;
        ASSERT_TRUE(program.start());
        HWND main = program.waitForMainWindow(10000);
        ASSERT_NE(main, nullptr);
        RECT area{}, placed{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        // The window exists before its children are made and it is placed.
        for (int waited = 0; waited < 5000; waited += 20) {
            GetWindowRect(main, &placed);
            if (EqualRect(&area, &placed)) break;
            Sleep(20);
        }
        EXPECT_TRUE(EqualRect(&area, &placed));
        EXPECT_NE(GetMenu(main), nullptr);
        char title[128] = {};
        GetWindowTextA(main, title, sizeof title);
        EXPECT_STREQ(title, "Varnokクォーラント3.0");
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.waitForExit(10000), 0);
    }
}

TEST_F(ProgramTest, ASecondStartEndsAtOnceAndBringsTheFirstToTheFront)
{
    storePlayMode(1);
    GameProgram first;
    ASSERT_TRUE(first.start());
    HWND main = first.waitForMainWindow(10000);
    ASSERT_NE(main, nullptr);
    // Something else in front first, put there as a user would: by a click.
    // Once it has arrived, nothing but the second start brings the first
    // program forward.
    ClickedWindow other;
    ASSERT_TRUE(other.bringInFront(30000)) << "clicked " << other.clicked << ", in front: " << frontWindowDescription();

    // Every window that comes in front from now on, whoever brings it there.
    ForegroundWatch watch;

    // A Wine process start alone takes seconds on a loaded machine: the
    // deadlines are generous, and the second start still must end without
    // a window of its own.
    GameProgram second;
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.waitForExit(30000), 0);
    EXPECT_EQ(countWindowsOfProcess(kMainWindowClassName, second.processId()), 0);
    EXPECT_EQ(countWindowsOfProcess(kMainWindowClassName, first.processId()), 1);
    // The first program, idle since its main window came up, came in front.
    // Whether it stays there is the window manager's: a focus hand-over it
    // still had queued for this test's window may take the front back later.
    pumpUntil([&] { return watch.cameInFront(first.processId()); }, 30000);
    EXPECT_TRUE(watch.cameInFront(first.processId()))
        << "in front: " << frontWindowDescription() << "; came in front: " << watch.describe()
        << "; the first program is " << first.processId() << ", this test " << GetCurrentProcessId()
        << ", the second " << second.processId();

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.waitForExit(10000), 0);
}

TEST_F(ProgramTest, AGarbageArmamentFileAsksTwoBoxesAtMostBeforeTheStartGoesOn)
{
    ProgramCopy copy;
    ASSERT_TRUE(copy.isComplete());
    // Bytes that no line of the file reads as an armament: every unit type's
    // armaments fail to match.
    std::vector<uint8_t> garbage(6000);
    uint32_t seed = 12345;
    for (uint8_t& b : garbage) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    copy.write("warm.dat", garbage);
    copy.storePlayMode(1);
    GameProgram program;
    ASSERT_TRUE(program.startWith(copy.programFile(), ""));
    std::vector<ProgramBox> asked;
    HWND main = nullptr;
    pumpUntil([&] {
        main = program.waitForMainWindow(0);
        if (main) return true;
        ProgramBox box = program.waitForBox(nullptr, 0);
        if (box.window) {
            asked.push_back(box);
            program.answer(box.window, IDOK);
            pumpUntil([&] { return !IsWindow(box.window); }, 5000);
        }
        return asked.size() > 10;  // it asks on and on: enough seen
    }, 60000);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].text.rfind("一致する武装がみつかりませんでした。\n", 0), 0u) << asked[0].text;
    EXPECT_LE(asked.size(), 2u);
    if (asked.size() == 2) {
        EXPECT_NE(asked[1].text.find(" 件"), std::string::npos) << asked[1].text;
    }
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(10000), 0);
}

TEST_F(ProgramTest, ARunningTerrainSelectorStopsTheStartWithItsMessage)
{
    storePlayMode(1);
    HANDLE selector = CreateMutexA(nullptr, FALSE, "VNQ3_BMP_SELECTOR");
    ASSERT_NE(selector, nullptr);
    GameProgram program;
    ASSERT_TRUE(program.start());
    ProgramBox box = program.waitForBox("中止", 10000);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text,
              "兵器エディタ、地形グラフィック選択ツールのいずれかのプログラムがすでに起動しているため起動できません\n"
              "該当するプログラムを終了させてから起動しなおしてください。");
    EXPECT_EQ(countWindowsOfProcess(kMainWindowClassName, program.processId()), 0);
    program.answer(box.window, IDOK);
    EXPECT_EQ(program.waitForExit(5000), 0);
    EXPECT_EQ(countWindowsOfProcess(kMainWindowClassName, program.processId()), 0);
    CloseHandle(selector);
}

TEST_F(ProgramTest, TheRestartStartsTheProgramAgainWhichRunsAsOnAnyStart)
{
    storePlayMode(1);
    startRestartedProcess(programPath().c_str());
    HWND main = nullptr;
    pumpUntil([&] {
        main = FindWindowA(kMainWindowClassName, nullptr);
        return main && IsWindowVisible(main);
    }, 10000);
    ASSERT_NE(main, nullptr);
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
    ASSERT_NE(process, nullptr);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process);
}
