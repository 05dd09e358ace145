// The main window's commands of the settings, version and production-type
// menus: each opens its window over the main window, in the mode of the
// command, and the production-type commands wait for the end of a game.
#include "framework/app.h"
#include "framework/settings.h"
#include "game/editors/productlistwindow.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "tests/shell/testgame.h"
#include "tests/support/dialogscript.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void dropQuit()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

class SettingsCommands : public testing::Test {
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
        dropQuit();
        theApp.mainWindow = nullptr;
        DeleteFileA(profilePath().c_str());
    }
    // The owner of the window of that caption a command opened, and how it
    // ended; empty when none opened.
    HWND ownerAfter(UINT command, const char* caption, UINT closeWith = WM_CLOSE)
    {
        HWND owner = nullptr;
        DialogScript script(caption, {[&](HWND d) {
            owner = GetWindow(d, GW_OWNER);
            PostMessageA(d, closeWith, 0, 0);
        }});
        SendMessageA(window_, WM_COMMAND, command, 0);
        return owner;
    }

    ScopedProgramDataFolder data_;
    ScopedTestGame game;
    MessageBoxInterceptor boxes{IDOK};
    VNQCMainWindow* main_ = nullptr;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(SettingsCommands, TheSettingsAndVersionCommandsOpenTheirWindowsOverTheMainWindow)
{
    EXPECT_EQ(ownerAfter(ID_ENVIRONMENT, "環境設定"), window_);
    EXPECT_EQ(ownerAfter(ID_VERSION, "バージョン情報"), window_);
}

TEST_F(SettingsCommands, EachProductionTypeCommandOpensTheListInItsMode)
{
    const struct {
        UINT command;
        const char* caption;
    } cases[] = {{ID_PRODUCT_EDIT, "生産タイプ一覧(編集)"},
                 {ID_PRODUCT_READ, "生産タイプ一覧(読込)"},
                 {ID_PRODUCT_WRITE, "生産タイプ一覧(書出)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(ownerAfter(c.command, c.caption), window_);
        // The editing mutex went with the window.
        HANDLE after = OpenMutexA(SYNCHRONIZE, FALSE, kProductEditMutex);
        EXPECT_EQ(after, nullptr);
        if (after) CloseHandle(after);
    }
}

TEST_F(SettingsCommands, DuringAGameTheProductionTypesStayClosed)
{
    game->startSession();
    ASSERT_TRUE(game->isRunning());
    bool opened = false;
    DialogScript script("生産タイプ一覧(編集)", {[&](HWND d) {
        opened = true;
        PostMessageA(d, WM_CLOSE, 0, 0);
    }});
    SendMessageA(window_, WM_COMMAND, ID_PRODUCT_EDIT, 0);
    pumpFor(300);
    game->closeSession();
    EXPECT_FALSE(opened);
}
