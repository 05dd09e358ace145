// The three child windows that fill the main window: the information panel,
// the map window and the strategic panel. Their contents come with their own
// windows; here each is the empty child window of its class, so the main
// window can create, place, show and hide them.
#pragma once

#include "framework/window.h"

// Messages of the map window that the main window and the phase thread post.
enum MapWindowMessage : UINT {
    WMUS_NOTIFY_START_GAME = WM_USER + 105,     // draw the new game, then signal the map start
    WMUS_NOTIFY_REDRAW = WM_USER + 106,         // wParam: event to set once drawn, or 0
    WMUS_NOTIFY_BLINK = WM_USER + 108,          // wParam: column low, row high word
    WMUS_NOTIFY_LEVEL_EFFECT = WM_USER + 115,   // wParam: level-effect record, lParam: request
    WMUS_NOTIFY_CENTERING_MAP = WM_USER + 119,  // wParam: column, lParam: row
    WMUS_NOTIFY_DAY_NIGHT = WM_USER + 120,      // reload the terrain sheets for day or night
    WMUS_NOTIFY_RELOAD_BITMAP = WM_USER + 127,
    WMUS_NOTIFY_RELAYOUT = WM_USER + 128,
};

// Messages of the two panels that the main window posts.
enum PanelMessage : UINT {
    WMUS_PANEL_REFRESH = WM_USER + 106,
    WMUS_STRATEGY_PANEL_LEAVE = WM_USER + 108,
};

class VNQCInfoPanelWindow : public ktCWindow {
public:
    explicit VNQCInfoPanelWindow(ktCWindow* parent);
};

class VNQCMapWindow : public ktCWindow {
public:
    explicit VNQCMapWindow(ktCWindow* parent);
    // Fills the given client size of the main window.
    void resize(int width, int height);
};

class VNQCStrategyInfoPanelWindow : public ktCWindow {
public:
    explicit VNQCStrategyInfoPanelWindow(ktCWindow* parent);
};
