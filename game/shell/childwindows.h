// The child windows that fill the main window beside the map window: the
// information panel and the strategic panel. Their contents come with their
// own windows; here each is the empty child window of its class, so the main
// window can create, place, show and hide them.
#pragma once

#include "framework/window.h"
#include "game/infowin/infopanel.h"
#include "game/mapview/mapwindow.h"

// Messages of the two panels that the main window posts.
enum PanelMessage : UINT {
    WMUS_PANEL_REFRESH = WM_USER + 106,
    WMUS_STRATEGY_PANEL_LEAVE = WM_USER + 108,
};

class VNQCStrategyInfoPanelWindow : public ktCWindow {
public:
    explicit VNQCStrategyInfoPanelWindow(ktCWindow* parent);
    // The panel's place at the client's side and its height; shown when show.
    void setHeight(int width, int height, bool show);
};
