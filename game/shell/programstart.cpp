/*
 * Answers what the start must know of the system: named mutexes show whether a sibling tool or
 * another instance runs, and plain tests read the command line and screen size. ktCApp::run checks
 * the siblings first, then holds a VNQCInstanceMutex through the game and closes it before
 * startRestartedProcess, so the new process can take the same name. The refusal functions show a
 * box and leave the stopping to their caller.
 */
#include "game/shell/programstart.h"

#include "game/shell/mainwindow.h"

#include <string>

bool isMutexPresent(const char* name)
{
    HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    if (!mutex) return false;
    ReleaseMutex(mutex);  // harmless when not owned
    CloseHandle(mutex);
    return true;
}

bool isSiblingToolRunning()
{
    return isMutexPresent(kWeaponEditorMutexName) || isMutexPresent(kTerrainSelectorMutexName);
}

bool VNQCInstanceMutex::acquire(const char* name)
{
    // An earlier handle goes first: while it was open, a second acquire of the same name would
    // meet this object's own mutex and fail.
    close();
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (!mutex) return false;
    // CreateMutexA returns a valid handle even when the name existed, so the last error must be
    // read before another call can change it. The surplus handle is closed because it would keep
    // the name alive.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    handle_ = mutex;
    return true;
}

void VNQCInstanceMutex::close()
{
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
}

bool bringRunningInstanceToFront()
{
    HWND running = FindWindowA(kMainWindowClassName, nullptr);
    if (!running) return false;
    SetForegroundWindow(running);
    return true;
}

bool asksWorldMode(const char* commandLine)
{
    if (!commandLine) return false;
    const std::string line(commandLine);
    const std::string word(kWorldModeWord);
    size_t at = 0;
    while (at < line.size()) {
        const size_t begin = line.find_first_not_of(" \t", at);
        if (begin == std::string::npos) break;
        size_t end = line.find_first_of(" \t", begin);
        if (end == std::string::npos) end = line.size();
        // The length test comes first and rules out longer words: in " World  x" the word spans 1
        // to 6, five characters, and matches; "worlds" has six and is passed over.
        if (end - begin == word.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, line.c_str() + begin,
                                                         static_cast<int>(word.size()), word.c_str(),
                                                         static_cast<int>(word.size())) == CSTR_EQUAL)
            return true;
        at = end;
    }
    return false;
}

bool isScreenLargeEnough(int width, int height)
{
    return width >= kMinimumScreenWidth && height >= kMinimumScreenHeight;
}

void showSiblingToolRefusal()
{
    MessageBoxA(nullptr,
                "兵器エディタ、地形グラフィック選択ツールのいずれかのプログラムがすでに起動しているため起動できません\n"
                "該当するプログラムを終了させてから起動しなおしてください。",
                "中止", MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
}

void showDirectXRefusal()
{
    MessageBoxA(nullptr, "DirectXのバージョンを新しくしてください。", "警告", MB_OK | MB_ICONEXCLAMATION);
}

void showScreenSizeRefusal()
{
    MessageBoxA(nullptr,
                "このゲームの実行に必要な画面サイズは、800×600以上です。\n"
                "画面サイズを800×600以上に変更してこのゲームを起動してください。",
                "警告", MB_OK | MB_ICONEXCLAMATION);
}

void startRestartedProcess(const char* programPath)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USEPOSITION | STARTF_USESIZE;
    startup.dwX = 0;
    startup.dwY = 0;
    startup.dwXSize = static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN));
    startup.dwYSize = static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN));
    std::string commandLine = kRestartCommandLine;  // the call may write into it
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(programPath, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr,
                        nullptr, &startup, &process)) {
        return;
    }
    // The new process runs on without these handles; closing them just gives up this program's
    // hold on it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
