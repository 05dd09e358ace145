// The three child windows that fill the main window: the information panel,
// the map window and the strategic panel. Their contents come with their own
// windows; here each is the empty child window of its class, so the main
// window can create, place, show and hide them.
#pragma once

#include "framework/window.h"

// Messages of the map window that the main window posts.
enum MapWindowMessage : UINT {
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
