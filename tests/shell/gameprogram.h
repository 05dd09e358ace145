// Drives the real wargame.exe from the test process: starts it, finds its
// windows and message boxes, posts to them and waits for its end.
#pragma once

#include <windows.h>

#include <string>

// The program file and its settings file beside the tests' folder.
std::string programPath();
std::string programSettings();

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

    // The program's visible main window, found by its class.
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

// Writes the play mode into the program's settings so it starts without the
// start-mode question.
void storePlayMode(int mode);
