// What the modeless information windows share about where they open and
// how a main-window slot makes them.
#pragma once

#include "framework/bitmap.h"
#include "framework/window.h"

#include <functional>

class VNQCGame;

// The default top left corner on the screen: the map's corner beside the
// information panel (x 216 when the panel is on the left, else the width of
// a vertical scroll bar), in the main window's client area.
POINT infoWindowOrigin(ktCWindow* mainWindow);
// A remembered coordinate: key prefix + key (e.g. "WindowPosLeft") in the
// section "WindowInfo"; fallback when there is none.
int rememberedPlace(const char* keyPrefix, const char* key, int fallback);
// The window once it is created; otherwise nothing of it is left and the
// answer is null.
ktCWindow* createdOrDiscarded(ktCWindow* window);

// What the modeless information windows do alike with their messages.
struct ToolWindowHabits {
    ktCWindow* main = nullptr;          // takes the close request
    UINT closeRequest = 0;              // 0: the window closes itself otherwise
    const char* placementName = nullptr;  // saved when the window goes; null: none
    bool raiseOnChildClick = true;      // a left press on a child raises the window
    bool closeOnChildRightClick = true; // a right press on a child asks to close
    bool raiseOnClick = true;           // a left press on the window raises it
};
// Declares them: WM_MOVING keeps the window reachable in the work area; a
// left click raises it; WM_CLOSE and a right click post the close request;
// WM_DESTROY saves the placement.
void declareToolWindowHabits(ktCWindow& window, const ToolWindowHabits& habits);
// The habits of the dialogs a turn opens over the map: dragged by any
// point of the surface, closed by a right click on it (or close), kept in
// the work area, closed by their timer gameTimer once the game no longer
// runs; the placement saved under placementName (null: none).
void declareGameDialogHabits(ktCWindow& dialog, std::function<void()> close, const VNQCGame* game, UINT gameTimer,
                             const char* placementName);
// Enter and Escape (command ids 1 and 2) do nothing in these windows.
inline bool isSwallowedCommand(int id) { return id == 1 || id == 2; }
// WM_PAINT and WM_ERASEBKGND of the data-sheet windows: the sheet's
// background, all of it or the part under the erase's clip box. False for
// other messages and without a picture.
bool paintSheetBackground(HWND window, const ktCBitmap* background, WindowMessage& m);
// WM_MEASUREITEM of the own-drawn list `listId`: its rows are rowHeight
// pixels high. False for another control's measure.
bool answerListRowHeight(WindowMessage& m, UINT listId, int rowHeight);
// How much larger than its client area a window of these styles is.
SIZE frameExtent(DWORD style, DWORD exStyle);
// x of a panel beside the map: the client's left edge when the panel is
// on the left, else its right edge less the panel's width.
int sidePanelLeft(ktCWindow* mainWindow, int panelWidth);
// The owner's screen place for a companion window: at the partner's right
// window edge, level with its client top.
POINT companionPlace(ktCWindow* partner);
