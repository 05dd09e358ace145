// The game program as a user starts it: a process with its main window.
#include "game/shell/mainwindow.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// wargame.exe lies in the program folder beside the tests' folder.
std::string programPath()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    dir.resize(dir.find_last_of('\\'));
    dir.resize(dir.find_last_of('\\') + 1);
    return dir + "program\\wargame.exe";
}

// The main window once it is shown.
HWND waitForMainWindow(DWORD processId, DWORD timeoutMs)
{
    HWND found = nullptr;
    pumpUntil([&] {
        found = FindWindowA(kMainWindowClassName, nullptr);
        DWORD owner = 0;
        if (found) GetWindowThreadProcessId(found, &owner);
        return found && owner == processId && IsWindowVisible(found);
    }, timeoutMs);
    return found;
}

}  // namespace

// The program's own settings file beside it.
std::string programSettings()
{
    std::string path = programPath();
    return path.substr(0, path.size() - 3) + "ini";
}

HWND waitForStartModeDialog(DWORD processId, DWORD timeoutMs)
{
    HWND found = nullptr;
    pumpUntil([&] {
        found = FindWindowA("#32770", "設定確認");
        DWORD owner = 0;
        if (found) GetWindowThreadProcessId(found, &owner);
        return found && owner == processId && IsWindowVisible(found);
    }, timeoutMs);
    return found;
}

TEST(Program, FirstStartAsksThePlayModeThenShowsTheMainWindowAndEndsWhenItCloses)
{
    std::string settings = programSettings();
    DeleteFileA(settings.c_str());
    std::string path = programPath();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << path;

    HWND question = waitForStartModeDialog(process.dwProcessId, 10000);
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, MAKEWPARAM(1061, BN_CLICKED), 0);

    HWND main = waitForMainWindow(process.dwProcessId, 10000);
    ASSERT_NE(main, nullptr);
    char title[128] = {};
    GetWindowTextA(main, title, sizeof title);
    EXPECT_STREQ(title, "Varnokクォーラント3.0");

    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The chosen mode is kept, and the options were written back at exit.
    EXPECT_EQ(GetPrivateProfileIntA("Environment", "SimpleMode", -1, settings.c_str()), 2);
    EXPECT_EQ(GetPrivateProfileIntA("Environment", "ShowTimeQuickInfo", -1, settings.c_str()), 50);
    DeleteFileA(settings.c_str());
}
