// The child windows that fill the main window beside the map window: the
// information panel and the strategic panel, with the messages the main
// window posts to them.
#pragma once

#include "framework/window.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/strategypanel.h"
#include "game/mapview/mapwindow.h"

// Messages of the two panels that the main window posts.
enum PanelMessage : UINT {
    WMUS_PANEL_REFRESH = WM_USER + 106,
    WMUS_STRATEGY_PANEL_LEAVE = WM_USER + 108,
};
