// Drives the real wargame.exe from the test process: starts it, finds its
// windows and message boxes, posts to them and waits for its end.
#pragma once

#include "tests/support/tempdir.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The program file and its settings file beside the tests' folder.
std::string programPath();
std::string programSettings();
// The scenario file a map text describes (the map writer's form), read
// against the bundled master data.
std::vector<uint8_t> scenarioImage(const std::string& text);

struct ProgramBox {
    HWND window = nullptr;
    std::string caption;
    std::string text;
};

class GameProgram {
public:
    GameProgram() = default;
    ~GameProgram();
    GameProgram(const GameProgram&) = delete;
    GameProgram& operator=(const GameProgram&) = delete;

    // commandLine: the whole command line, null for none.
    bool start(const char* commandLine = nullptr);
    bool startWith(const std::string& application, const std::string& commandLine);
    // The program as on a machine without any sound device, started through
    // the project's host script (VNQ_WITHOUT_SOUND); false outside the
    // project's Wine environment or when the program did not come up.
    bool startWithoutSound(const std::string& application);

    // The program's visible main window, found by its class, as it starts:
    // the new-game choice it opens on may still be coming.
    HWND waitForStartedMainWindow(DWORD timeoutMs);
    // The main window once the new-game choice it opens on was cancelled:
    // idle, with the empty map.
    HWND waitForMainWindow(DWORD timeoutMs);
    // A visible dialog of the program with that caption (a box or a dialog).
    HWND waitForDialog(const char* caption, DWORD timeoutMs);
    // A message box of the program with its caption and text.
    ProgramBox waitForBox(const char* caption, DWORD timeoutMs);
    void answer(HWND dialog, int buttonId);

    // The exit code, or -1 when it does not end in time.
    long waitForExit(DWORD timeoutMs);

    DWORD processId() const { return process_.dwProcessId; }
    HANDLE process() const { return process_.hProcess; }

private:
    PROCESS_INFORMATION process_{};
};

// Top-level windows of a class that belong to a process.
int countWindowsOfProcess(const char* className, DWORD processId);
// A visible one of them, or null.
HWND visibleWindowOfProcess(const char* className, DWORD processId);
// A visible top-level window of a process whose client area is that size
// (the notices are told apart by it), or null.
HWND visibleWindowOfClientSize(DWORD processId, int width, int height);
// Every top-level window of a process, a line each (class, caption and
// whether it shows), for a failure's message.
std::string describeWindowsOf(DWORD processId);

// Writes the play mode into the program's settings so it starts without the
// start-mode question.
void storePlayMode(int mode);

// The program with all its data copied into a folder of its own, for the
// starts that damage a data file; removed with the object.
class ProgramCopy {
public:
    ProgramCopy();
    // Whether every file arrived.
    bool isComplete() const { return complete_; }
    std::string programFile() const { return dir_.file("wargame.exe"); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Puts bytes in place of the copy's file name.
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const { dir_.write(name, bytes); }
    // The play mode in the copy's settings.
    void storePlayMode(int mode) const;

private:
    TempDir dir_;
    bool complete_ = false;
};
