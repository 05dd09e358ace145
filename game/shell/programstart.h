// The checks of the game program's start and its restart.
#pragma once

#include <windows.h>

inline constexpr const char* kWeaponEditorMutexName = "VNQV3WE_MAINWINDOW_CNAME";
inline constexpr const char* kTerrainSelectorMutexName = "VNQ3_BMP_SELECTOR";
inline constexpr int kMinimumScreenWidth = 800;
inline constexpr int kMinimumScreenHeight = 600;
inline constexpr const char* kRestartCommandLine = "restart";
// The word of the command line that starts the program in world mode: every
// game is a transferred campaign, in which the user's stored troops join a
// side the briefing lets the user choose.
inline constexpr const char* kWorldModeWord = "world";

// True when one of the command line's space-separated words is the
// world-mode word (letter case aside); a null line holds none.
bool asksWorldMode(const char* commandLine);

// True when a mutex of that name exists.
bool isMutexPresent(const char* name);
// The weapon editor or the terrain-graphics selector runs.
bool isSiblingToolRunning();

// The game's own named mutex, held from the start until the loop has ended.
// Creating it and learning whether it already existed is one step, so two
// programs started at once cannot both take it for their own.
class VNQCInstanceMutex {
public:
    VNQCInstanceMutex() = default;
    ~VNQCInstanceMutex() { close(); }
    VNQCInstanceMutex(const VNQCInstanceMutex&) = delete;
    VNQCInstanceMutex& operator=(const VNQCInstanceMutex&) = delete;

    // False when another instance holds the name (nothing is kept then).
    bool acquire(const char* name);
    void close();
    bool held() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

// Makes the running instance's main window the foreground window; false
// when there is no such window.
bool bringRunningInstanceToFront();

bool isScreenLargeEnough(int width, int height);

// The start's refusals, each with its box (no owner).
void showSiblingToolRefusal();
void showDirectXRefusal();
void showScreenSizeRefusal();

// Starts the program file again with the command line "restart", placed
// over the whole primary screen. The result is not reported.
void startRestartedProcess(const char* programPath);
