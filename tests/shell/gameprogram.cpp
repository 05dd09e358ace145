/*
 * Runs the game program as a separate process and drives it from outside through its windows. A
 * start call fills process_, and the later waits and the destructor work on that process, so a
 * start has to succeed before anything is waited for. Windows are found by enumerating the
 * desktop's top-level windows and keeping those whose owner is the process, while pumpUntil
 * repeats the search until a hit or the timeout. Dialogs are answered by posted messages, so the
 * caller has to wait for their effect. Helpers beside this build scenario bytes and write the play
 * mode into a settings file.
 */
#include "tests/shell/gameprogram.h"

#include "game/shell/mainwindow.h"
#include "game/data/masterdata.h"
#include "tests/support/pump.h"
#include "tools/mapwriter/mapsource.h"

#include <tlhelp32.h>

#include <vector>

namespace {

DWORD ownerOf(HWND window)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner;
}

// What collect filters by, and where it puts its hits. A null caption lets every caption through;
// the class name has to be given.
struct Search {
    DWORD processId;
    const char* className;
    const char* caption;
    std::vector<HWND> found;
};

// Returns TRUE for rejected windows as well, because FALSE would end the enumeration before the
// remaining windows were seen.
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

// Lists hidden windows too, so callers that need a shown one test IsWindowVisible themselves.
// Child controls are not listed, as EnumWindows gives top-level windows.
std::vector<HWND> windowsOf(DWORD processId, const char* className, const char* caption)
{
    Search search{processId, className, caption, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string textOf(HWND window)
{
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

}  // namespace

// Goes one folder up from the running test executable: from C:\out\tests\a.exe the first cut
// leaves C:\out\tests, the second C:\out\, and the result is C:\out\program\wargame.exe.
std::string programPath()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    dir.resize(dir.find_last_of('\\'));
    dir.resize(dir.find_last_of('\\') + 1);
    return dir + "program\\wargame.exe";
}

// Loads the master data anew on each call, so a data folder override has to be set before the call
// and may be lifted after it.
std::vector<uint8_t> scenarioImage(const std::string& text)
{
    VNQCMasterData master;
    master.loadAll(false);
    VNQCMapSource source(master);
    source.parse(text);
    return source.build().image();
}

// Cuts the three letters "exe" and keeps the dot, which gives wargame.ini beside the program.
std::string programSettings()
{
    std::string path = programPath();
    return path.substr(0, path.size() - 3) + "ini";
}

// Writes to the settings of the shared program folder; ProgramCopy::storePlayMode changes those of
// its own copy alone.
void storePlayMode(int mode)
{
    WritePrivateProfileStringA("Environment", "SimpleMode", std::to_string(mode).c_str(), programSettings().c_str());
}

ProgramCopy::ProgramCopy()
{
    // A constructor returns nothing, so the outcome of the copying is kept in complete_ for the
    // test to check before it uses the copy.
    const std::string program = programPath();
    // Without the settings file: a fresh start, whatever the tests before
    // left, and a file that a program running from the folder may be
    // writing at this moment.
    complete_ = copyTree(program.substr(0, program.find_last_of('\\')), dir_.path(), {"wargame.ini"});
}

void ProgramCopy::storePlayMode(int mode) const
{
    WritePrivateProfileStringA("Environment", "SimpleMode", std::to_string(mode).c_str(), file("wargame.ini").c_str());
}

int countWindowsOfProcess(const char* className, DWORD processId)
{
    return static_cast<int>(windowsOf(processId, className, nullptr).size());
}

HWND visibleWindowOfProcess(const char* className, DWORD processId)
{
    for (HWND w : windowsOf(processId, className, nullptr)) {
        if (IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// The size has to match exactly. A client rectangle starts at 0,0, so its right and bottom are the
// width and height. The first match ends the enumeration.
HWND visibleWindowOfClientSize(DWORD processId, int width, int height)
{
    struct Wanted {
        DWORD process;
        int width, height;
        HWND found;
    } wanted{processId, width, height, nullptr};
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Wanted*>(data);
            RECT client{};
            if (ownerOf(w) != s->process || !IsWindowVisible(w) || !GetClientRect(w, &client)) return TRUE;
            if (client.right != s->width || client.bottom != s->height) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
}

// Gives one line per window, hidden ones included, in the form: class [caption] visible.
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
        // A wait of zero only asks whether the process still runs; one that has already ended is
        // not terminated.
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hProcess);
        if (process_.hThread) CloseHandle(process_.hThread);
    }
}

// CreateProcessA may write into the command line, hence the local copy. Empty strings become null:
// without an application the first word of the command line names the program, and without a
// command line Windows uses the application path.
bool GameProgram::startWith(const std::string& application, const std::string& commandLine)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string line = commandLine;
    return CreateProcessA(application.empty() ? nullptr : application.c_str(), line.empty() ? nullptr : line.data(),
                          nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_) != FALSE;
}

namespace {

std::string environmentValue(const char* name)
{
    char value[2048] = {};
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    // For a value that does not fit, the call returns the size needed, so n reaches 2048 or more
    // and the result is empty, as for a missing variable.
    return n > 0 && n < sizeof value ? value : "";
}

// The running process of that program file (compared by its whole path).
HANDLE openProcessOf(const std::string& application)
{
    HANDLE found = nullptr;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    PROCESSENTRY32 entry{};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry)) {
        // The rights cover what GameProgram does later with the handle: waiting for the end,
        // asking for the path and exit code, and terminating. Processes that refuse them are
        // passed over.
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                     entry.th32ProcessID);
        if (!process) continue;
        char path[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameA(process, 0, path, &size) && lstrcmpiA(path, application.c_str()) == 0) {
            // This handle stays open and passes to the caller; those of the other processes are
            // closed within the loop.
            found = process;
        } else {
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
    return found;
}

}  // namespace

bool GameProgram::startWithoutSound(const std::string& application)
{
    const std::string script = environmentValue("VNQ_WITHOUT_SOUND");
    if (script.empty()) return false;
    // The host's shell runs the script; its own end is not reported to
    // Wine, so the program is found by its file once it runs.
    std::string line = "/usr/bin/bash " + script + " \"" + application + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION host{};
    if (!CreateProcessA("Z:\\usr\\bin\\bash", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &host))
        return false;
    // These handles belong to the shell and not to the game, so neither is kept for the later
    // waits.
    CloseHandle(host.hThread);
    CloseHandle(host.hProcess);
    HANDLE process = nullptr;
    pumpUntil([&] { return (process = openProcessOf(application)) != nullptr; }, 30000);
    if (!process) return false;
    // No thread handle is obtained on this way, which is why the destructor tests hThread
    // separately.
    process_.hProcess = process;
    process_.dwProcessId = GetProcessId(process);
    return true;
}

bool GameProgram::start(const char* commandLine)
{
    return startWith(programPath(), commandLine ? commandLine : "");
}

// Ignores a main window that exists but is not yet shown, and leaves the opening dialog untouched.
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

// timeoutMs covers only the main window. The dialog may take 20 seconds more and its closing
// another 15, so a call with 15000 can last about 50 seconds. Null means that one of the three
// steps timed out.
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
        // "#32770" is the window class Windows gives to standard dialogs, message boxes among
        // them.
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
            // 0xFFFF is the id of the text control in a message box; dialogs without such a
            // control are passed over.
            HWND text = GetDlgItem(w, 0xFFFF);
            if (!text || !IsWindowVisible(w)) continue;
            box = {w, textOf(w), textOf(text)};
            return true;
        }
        return false;
    }, timeoutMs);
    return box;
}

// Posting returns at once, whereas sending would hold the test until the program had handled the
// click. Callers that need the dialog gone wait until IsWindow fails.
void GameProgram::answer(HWND dialog, int buttonId)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), 0);
}

// Blocks without pumping the test's own messages. A result of -1 stands for a timeout or a failed
// wait, and 99 for a process ended by the destructor's terminate call elsewhere.
long GameProgram::waitForExit(DWORD timeoutMs)
{
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
}
