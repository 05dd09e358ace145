#include "tests/shell/gameprogram.h"

#include "game/shell/mainwindow.h"
#include "game/data/masterdata.h"
#include "tests/support/pump.h"
#include "tools/mapwriter/mapsource.h"

#include <vector>

namespace {

DWORD ownerOf(HWND window)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner;
}

struct Search {
    DWORD processId;
    const char* className;
    const char* caption;
    std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    if (ownerOf(window) != search->processId) return TRUE;
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, search->className) != 0) return TRUE;
    if (search->caption) {
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        if (lstrcmpA(text, search->caption) != 0) return TRUE;
    }
    search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> windowsOf(DWORD processId, const char* className, const char* caption)
{
    Search search{processId, className, caption, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Copies every file below from into to (which exists), folders included.
bool copyTree(const std::string& from, const std::string& to)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string source = from + "\\" + name, target = to + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = CreateDirectoryA(target.c_str(), nullptr) && copyTree(source, target) && ok;
        } else {
            ok = CopyFileA(source.c_str(), target.c_str(), FALSE) && ok;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ok;
}

std::string textOf(HWND window)
{
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

}  // namespace

std::string programPath()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    dir.resize(dir.find_last_of('\\'));
    dir.resize(dir.find_last_of('\\') + 1);
    return dir + "program\\wargame.exe";
}

std::vector<uint8_t> scenarioImage(const std::string& text)
{
    VNQCMasterData master;
    master.loadAll(false);
    VNQCMapSource source(master);
    source.parse(text);
    return source.build().image();
}

std::string programSettings()
{
    std::string path = programPath();
    return path.substr(0, path.size() - 3) + "ini";
}

void storePlayMode(int mode)
{
    WritePrivateProfileStringA("Environment", "SimpleMode", std::to_string(mode).c_str(), programSettings().c_str());
}

ProgramCopy::ProgramCopy()
{
    const std::string program = programPath();
    complete_ = copyTree(program.substr(0, program.find_last_of('\\')), dir_.path());
    DeleteFileA(file("wargame.ini").c_str());  // a fresh start, whatever the tests before left
}

void ProgramCopy::storePlayMode(int mode) const
{
    WritePrivateProfileStringA("Environment", "SimpleMode", std::to_string(mode).c_str(), file("wargame.ini").c_str());
}

int countWindowsOfProcess(const char* className, DWORD processId)
{
    return static_cast<int>(windowsOf(processId, className, nullptr).size());
}

std::string describeWindowsOf(DWORD processId)
{
    std::pair<DWORD, std::string> all(processId, "");
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* a = reinterpret_cast<std::pair<DWORD, std::string>*>(data);
            if (ownerOf(w) != a->first) return TRUE;
            char name[64] = {}, text[128] = {};
            GetClassNameA(w, name, sizeof name);
            GetWindowTextA(w, text, sizeof text);
            a->second += std::string(name) + " [" + text + "] " + (IsWindowVisible(w) ? "visible" : "hidden") + "\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all.second;
}

GameProgram::~GameProgram()
{
    if (process_.hProcess) {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
}

bool GameProgram::startWith(const std::string& application, const std::string& commandLine)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string line = commandLine;
    return CreateProcessA(application.empty() ? nullptr : application.c_str(), line.empty() ? nullptr : line.data(),
                          nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_) != FALSE;
}

bool GameProgram::start(const char* commandLine)
{
    return startWith(programPath(), commandLine ? commandLine : "");
}

HWND GameProgram::waitForStartedMainWindow(DWORD timeoutMs)
{
    HWND found = nullptr;
    pumpUntil([&] {
        for (HWND w : windowsOf(processId(), kMainWindowClassName, nullptr)) {
            if (IsWindowVisible(w)) found = w;
        }
        return found != nullptr;
    }, timeoutMs);
    return found;
}

HWND GameProgram::waitForMainWindow(DWORD timeoutMs)
{
    HWND main = waitForStartedMainWindow(timeoutMs);
    if (!main) return nullptr;
    // The program opens on the choice of a new game; the tests that start
    // their own way leave it.
    HWND choice = waitForDialog("新規ゲーム", 20000);
    if (!choice) return nullptr;
    answer(choice, IDCANCEL);
    if (!pumpUntil([&] { return !IsWindow(choice); }, 15000)) return nullptr;
    return main;
}

HWND GameProgram::waitForDialog(const char* caption, DWORD timeoutMs)
{
    HWND found = nullptr;
    pumpUntil([&] {
        for (HWND w : windowsOf(processId(), "#32770", caption)) {
            if (IsWindowVisible(w)) found = w;
        }
        return found != nullptr;
    }, timeoutMs);
    return found;
}

ProgramBox GameProgram::waitForBox(const char* caption, DWORD timeoutMs)
{
    ProgramBox box;
    pumpUntil([&] {
        for (HWND w : windowsOf(processId(), "#32770", caption)) {
            HWND text = GetDlgItem(w, 0xFFFF);
            if (!text || !IsWindowVisible(w)) continue;
            box = {w, textOf(w), textOf(text)};
            return true;
        }
        return false;
    }, timeoutMs);
    return box;
}

void GameProgram::answer(HWND dialog, int buttonId)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), 0);
}

long GameProgram::waitForExit(DWORD timeoutMs)
{
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
}
