// The save commands' file question: the system's save-file dialog with a
// child panel that previews the save selected in its list (thumbnail,
// building counts, map name, difficulty, turn limit, date, turn, country).
#pragma once

#include "game/data/scenario.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

class ktCWindow;

// Control ids of the preview panel.
enum SavePanelControl : int {
    IDC_SP_NAME = 1000,
    IDC_SP_PREVIEW = 1001,
    IDC_SP_VIEW_PICTURE = 1002,
    IDC_SP_VIEW_BUILDINGS = 1003,
    IDC_SP_TURNS_LABEL = 1004,
    IDC_SP_TURNS = 1005,
    IDC_SP_DIFFICULTY_LABEL = 1006,
    IDC_SP_DIFFICULTY = 1007,
    IDC_SP_SIZE = 1008,
    IDC_SP_BUILDINGS = 1009,
    IDC_SP_VIEW_LABEL = 1010,
    IDC_SP_INFO_LABEL = 1011,
    IDC_SP_BUILDINGS_LABEL = 1012,
    IDC_SP_INFO = 1013,
};

// One save question; only one may be open at a time (the panel's hook
// reads the state through a process-wide pointer). The game's input flag
// is off while it exists.
class VNQCSaveDialogState {
public:
    VNQCSaveDialogState();
    ~VNQCSaveDialogState();
    VNQCSaveDialogState(const VNQCSaveDialogState&) = delete;
    VNQCSaveDialogState& operator=(const VNQCSaveDialogState&) = delete;

    // True when a path was chosen (an existing file only once overwriting
    // was confirmed); path and folder are set then.
    bool askSavePath(ktCWindow* owner, const std::string& initialFolder, bool network, const char* initialName);

    ScenarioHeader header{};
    std::vector<ScenarioHexRecord> hexes;
    std::string path;
    std::string folder;
};

// Whether the panel previews a file of that name in the current play mode.
bool isPreviewedSaveName(const std::string& path, int playMode);
// The filter's description, pattern and default extension of the save
// question.
struct SaveFilter {
    std::string title;
    std::string description;
    std::string pattern;
    std::string extension;
};
SaveFilter saveFilterFor(bool network);

// While another part of the program shows its own message it sets this to
// 1: an open save question then closes as cancelled.
std::atomic<int>& saveDialogCancelRequest();

UINT_PTR CALLBACK saveDialogHook(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);
void showSavePreview(HWND panel, const std::string& path);
void clearSavePreview(HWND panel);
