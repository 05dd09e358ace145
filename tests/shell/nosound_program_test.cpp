// The programs on a machine without any sound device (an ALSA setting with
// no card, so DirectMusic and DirectSound find nothing): the game says once
// that sound is off and plays on silently, in full play and in simple play:
// a new game on a small map, the computer's turn with a battle scene and
// its sounds, a save, in full play the sound settings, and the quit, after
// which the process ends by itself.
// The encyclopedia opens and closes the same way. With VNQ_NOTICE_SHOTS
// naming a folder, the display is written there at each step.
#include "game/data/datapath.h"
#include "game/infowin/thinkprogresswindow.h"
#include "game/shell/environmentdialog.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "tests/shell/gameprogram.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRoot = 7;
constexpr int kNode = 5;
constexpr const char* kNoDeviceNotice = "DirectSoundの初期化に失敗しました\nサウンドデバイスは使用できません";
constexpr const char* kBattlePanelClass = "VNQCREAL2_RF_CNAME";
constexpr const char* kBookFrameClass = "VNQ3WB_MAINWINDOW_ZQ_CNAME";

// The computer in the west moves first and finds the user's tank beside its
// own: its turn has a battle at once, and then the user's turn waits.
std::vector<uint8_t> borderScenario()
{
    return scenarioImage(reinterpret_cast<const char*>(
        u8"name 国境 二国\nsize 10 6\nturns 30\n"
        u8"country 0 青の国 comp funds=1000\ncountry 1 赤の国 user funds=1000\n"
        u8"legend . 平地\n"
        u8"terrain\n..........\n..........\n..........\n..........\n..........\n..........\n"
        u8"territory\n1111122222\n1111122222\n1111122222\n1111122222\n1111122222\n1111122222\n"
        u8"troop 0 302 4 2\ntroop 0 302 4 3\ntroop 1 302 5 2\n"));
}

std::string titleOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The display as the user sees it, when shots are asked for.
void shot(const std::string& name) { writeDisplayShot(name); }

class NoSoundProgram : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(copy_.isComplete());
        copy_.storePlayMode(GetParam());
        std::string folder = copy_.programFile();
        folder.resize(folder.find_last_of('\\') + 1);
        setDataFolderOverride(folder);
        copy_.write("zqmap\\border.ds3", borderScenario());
        setDataFolderOverride("");
        const std::string line = "国境,border.ds3,0," + std::to_string(kRoot) + "," + std::to_string(kNode) +
                                 ",0,0,0,0,国境の戦い\r\n";
        copy_.write("scenariomap.dat", std::vector<uint8_t>(line.begin(), line.end()));
        CreateDirectoryA(copy_.file("save").c_str(), nullptr);
        // No guidance on the way; every sound the game has is on: the
        // music, the effects, the chime and the battle scene with its cues.
        for (const char* key : {"FaseStart", "FaseMissile", "FaseIncome", "FaseSupply", "FaseFill", "FaseAction",
                                "FaseProduct", "ShowIncome", "ShowTurnEnd", "AskIntercept"})
            setting(key, "0");
        for (const char* key : {"PlayBGM", "PlaySE", "PlayChime", "ShowFight", "FightOnReal"}) setting(key, "1");
    }
    void setting(const char* key, const char* value)
    {
        WritePrivateProfileStringA("Environment", key, value, copy_.file("wargame.ini").c_str());
    }
    // Answers what the program asks: the battle's question with its first
    // button, a box with Yes or OK. Every box is kept.
    void answerAsked()
    {
        if (HWND confirm = program_.waitForDialog("戦闘確認", 0)) {
            program_.answer(confirm, 1000);
            pumpUntil([&] { return !IsWindow(confirm); }, 5000);
        }
        ProgramBox box = program_.waitForBox(nullptr, 0);
        if (!box.window) return;
        if (box.text == kNoDeviceNotice) shot(mode() + "-1-notice");
        boxes_.push_back(box);
        program_.answer(box.window, GetDlgItem(box.window, IDYES) ? IDYES : IDOK);
        pumpUntil([&] { return !IsWindow(box.window); }, 5000);
    }
    // The save command opens its dialog once the game waits for the user;
    // before that it is refused at once (the send comes back in time).
    HWND openSaveDialog(DWORD timeoutMs)
    {
        HWND dialog = nullptr;
        pumpUntil([&] {
            answerAsked();
            const DWORD id = program_.processId();
            if (visibleWindowOfProcess(kBattlePanelClass, id)) battleSeen_ = true;
            if (visibleWindowOfProcess(VNQCThinkProgressWindow::kClassName, id)) computerSeen_ = true;
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutA(main_, WM_COMMAND, ID_SAVE_GAME_AS, 0, SMTO_NORMAL, 1500, &answer)) {
                pumpFor(200);
                return false;
            }
            // Not back in time: the dialog's own loop holds the command, or
            // the program was busy (a battle scene loads its cues) and takes
            // it later. Either way a message sent after it comes back once
            // it has been taken, and only then is the next one sent.
            SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer);
            dialog = program_.waitForDialog("名前を付けてｹﾞｰﾑを保存", 5000);
            return dialog != nullptr;
        }, timeoutMs);
        return dialog;
    }
    std::string mode() const { return GetParam() == 0 ? "simple" : "full"; }
    std::string asked() const
    {
        std::string text;
        for (const ProgramBox& box : boxes_) text += "[" + box.caption + "] " + box.text + "\n";
        return text;
    }
    int notices() const
    {
        int n = 0;
        for (const ProgramBox& box : boxes_) n += box.text == kNoDeviceNotice;
        return n;
    }

    ProgramCopy copy_;
    GameProgram program_;
    HWND main_ = nullptr;
    std::vector<ProgramBox> boxes_;
    bool battleSeen_ = false;
    bool computerSeen_ = false;
};

}  // namespace

TEST_P(NoSoundProgram, PlaysANewGameWithABattleSilentlySavesAndEnds)
{
    ASSERT_TRUE(program_.startWithoutSound(copy_.programFile())) << "run under tools/wine-run";
    // A loaded machine starts the program slowly; one that ended (a fault)
    // is not waited on.
    pumpUntil([&] {
        answerAsked();
        main_ = program_.waitForMainWindow(0);
        return main_ != nullptr || WaitForSingleObject(program_.process(), 0) == WAIT_OBJECT_0;
    }, 90000);
    ASSERT_NE(main_, nullptr) << "exit code " << program_.waitForExit(0) << "\n"
                              << describeWindowsOf(program_.processId());
    EXPECT_EQ(notices(), 1) << "the start tells once that sound is off\n" << asked();

    PostMessageA(main_, WMUS_OPEN_SCENARIO_BY_ID, kRoot, kNode);
    ASSERT_TRUE(pumpUntil([&] {
        answerAsked();
        return titleOf(main_).find("[国境]") != std::string::npos;
    }, 20000)) << titleOf(main_);

    // The computer's turn with its battle, then the user's turn takes the save.
    HWND dialog = openSaveDialog(120000);
    ASSERT_NE(dialog, nullptr) << describeWindowsOf(program_.processId());
    EXPECT_TRUE(computerSeen_) << "no computer turn";
    EXPECT_TRUE(battleSeen_) << "no battle scene";
    shot(mode() + "-2-save-dialog");
    HWND field = GetDlgItem(dialog, 0x480) ? GetDlgItem(dialog, 0x480) : GetDlgItem(dialog, 0x47C);
    ASSERT_NE(field, nullptr);
    pumpUntil([&] { return IsWindowVisible(field) && IsWindowEnabled(field); }, 10000);
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("border"));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(dialog); }, 10000));
    // The game is written once the dialog has gone.
    WIN32_FIND_DATAA found{};
    const bool saved = pumpUntil([&] {
        HANDLE search = FindFirstFileA(copy_.file("save\\border.*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return false;
        FindClose(search);
        return found.nFileSizeLow > 1000u;
    }, 30000);
    EXPECT_TRUE(saved) << "no save written: " << found.cFileName << " " << found.nFileSizeLow << "\n"
                       << asked() << describeWindowsOf(program_.processId());

    // The sound settings stay usable: a change of the effect volume plays
    // its silent preview, and the confirmed settings take the sound again.
    if (GetParam() == 2) {
        PostMessageA(main_, WM_COMMAND, ID_ENVIRONMENT, 0);
        HWND settings = program_.waitForDialog("環境設定", 30000);
        ASSERT_NE(settings, nullptr) << describeWindowsOf(program_.processId());
        for (int id : {VNQCEnvironmentDialog::ItemPlayBgm, VNQCEnvironmentDialog::ItemPlaySe,
                       VNQCEnvironmentDialog::ItemPlayChime, VNQCEnvironmentDialog::ItemWaveVolume,
                       VNQCEnvironmentDialog::ItemSeVolume})
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(settings, id))) << id;
        HWND effects = GetDlgItem(settings, VNQCEnvironmentDialog::ItemSeVolume);
        SendMessageA(effects, TBM_SETPOS, TRUE, 1000);
        PostMessageA(settings, WM_HSCROLL, TB_PAGEDOWN, reinterpret_cast<LPARAM>(effects));
        pumpFor(1500);  // the shaped window is drawn before the picture
        shot(mode() + "-3-settings");
        PostMessageA(settings, WM_COMMAND, MAKEWPARAM(VNQCEnvironmentDialog::ItemConfirm, BN_CLICKED), 0);
        ASSERT_TRUE(pumpUntil([&] {
            answerAsked();
            return !IsWindow(settings);
        }, 15000));
    }

    // The quit asks whether to save the running game: No ends it.
    PostMessageA(main_, WM_CLOSE, 0, 0);
    ProgramBox question = program_.waitForBox("確認", 15000);
    ASSERT_NE(question.window, nullptr) << describeWindowsOf(program_.processId());
    program_.answer(question.window, IDNO);
    EXPECT_EQ(program_.waitForExit(20000), 0);
    EXPECT_EQ(notices(), 1);
    for (const ProgramBox& box : boxes_) {
        if (box.text != kNoDeviceNotice) ADD_FAILURE() << box.caption << ": " << box.text;
    }
}

INSTANTIATE_TEST_SUITE_P(PlayModes, NoSoundProgram, testing::Values(2, 0),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Simple" : "Full");
                         });

TEST(NoSoundBook, TheEncyclopediaOpensAndCloses)
{
    std::string book = programPath();
    book.resize(book.find_last_of('\\') + 1);
    GameProgram program;
    ASSERT_TRUE(program.startWithoutSound(book + "weaponbook.exe")) << "run under tools/wine-run";
    HWND frame = nullptr;
    const DWORD id = program.processId();
    ASSERT_TRUE(pumpUntil([&] { return (frame = visibleWindowOfProcess(kBookFrameClass, id)) != nullptr; }, 90000))
        << describeWindowsOf(id);
    pumpFor(1000);  // a few frames of its model
    shot("book-without-sound");
    EXPECT_EQ(program.waitForBox(nullptr, 0).window, nullptr);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(15000), 0);
}
