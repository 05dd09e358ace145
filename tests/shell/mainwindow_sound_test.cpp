// The main window's music through the real program folder: the start music
// plays at once through the player that works here, and the music messages
// of the phase thread and the game-end notice reach it.
#include "framework/app.h"
#include "framework/settings.h"
#include "framework/sound.h"
#include "game/data/datapath.h"
#include "game/shell/gamesound.h"
#include "game/shell/mainwindow.h"
#include "tests/shell/gameprogram.h"
#include "tests/shell/testgame.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class MainWindowSound : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(profilePath().c_str());
        main_ = new VNQCMainWindow();
        theApp.mainWindow = main_;
        ASSERT_TRUE(main_->createWindow());
        window_ = main_->hwnd;
    }
    void TearDown() override
    {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        theApp.mainWindow = nullptr;
        DeleteFileA(profilePath().c_str());
    }

    ScopedProgramDataFolder data_;
    ScopedTestGame game_;
    MessageBoxInterceptor boxes_;
    VNQCMainWindow* main_ = nullptr;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(MainWindowSound, TheStartMusicPlaysAndThePostedMusicRequestsAreFollowed)
{
    VNQCGameSound* sound = main_->sound();
    ASSERT_NE(sound, nullptr);
    // Under Wine the start music is what moved the sound to DirectSound.
    EXPECT_EQ(sound->backend(), VNQCGameSound::DirectSound);
    EXPECT_EQ(sound->currentTrack(), 0);
    EXPECT_NE(sound->bgmFile().find("zqwave\\START_STRATEGY.wav"), std::string::npos) << sound->bgmFile();
    EXPECT_TRUE(sound->isSoundPlaying(SoundBgm));

    BOOL posted = FALSE;
    std::thread phase([&] { posted = main_->requestBgm(10, true); });
    phase.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(pumpUntil([&] { return sound->currentTrack() == 10; }));
    EXPECT_NE(sound->bgmFile().find("VICTORY.wav"), std::string::npos);
    EXPECT_TRUE(sound->isSoundPlaying(SoundBgm));

    PostMessageA(window_, WMUS_COUNTRY_TURN_END, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return !sound->isSoundPlaying(SoundBgm); }));
    PostMessageA(window_, WMUS_FANFARE_ON, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return sound->soundManager()->find(SoundFanfare) >= 0; }));
    PostMessageA(window_, WMUS_FANFARE_OFF, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return sound->isSoundPlaying(SoundBgm); }));
    EXPECT_LT(sound->soundManager()->find(SoundFanfare), 0);
    EXPECT_TRUE(boxes_.boxes().empty());

    main_->shutDownMusic();
    EXPECT_FALSE(sound->isSoundPlaying(SoundBgm));
}

// The real program: its start music and every music message of the phase
// thread and the game-end notice pass without a box, and it still ends at once.
// It runs from a copy of the program folder: the program tests of another
// test program, running at the same time, use the folder's own settings.
TEST(ProgramSound, TheMusicMessagesPassQuietlyAndTheProgramStillEnds)
{
    ProgramCopy copy;
    ASSERT_TRUE(copy.isComplete());
    copy.storePlayMode(2);
    GameProgram program;
    ASSERT_TRUE(program.startWith(copy.programFile(), ""));
    HWND main = program.waitForMainWindow(10000);
    ASSERT_NE(main, nullptr);
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } posts[] = {{WMUS_PLAY_BGM, 12, 1},  {WMUS_COUNTRY_TURN_END, 0, 0}, {WMUS_FANFARE_ON, 0, 0}, {WMUS_FANFARE_OFF, 0, 0},
                 {WMUS_PLAY_BGM, 3, 0},   {WMUS_REAPPLY_BGM_VOLUME, 0, 0}, {WMUS_PLAY_BGM, 99, 1}};
    for (const auto& p : posts) PostMessageA(main, p.message, p.wParam, p.lParam);
    pumpFor(1500);
    EXPECT_EQ(countWindowsOfProcess("#32770", program.processId()), 0);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(10000), 0);
}
