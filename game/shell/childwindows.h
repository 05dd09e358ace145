// The three child windows that fill the main window: the information panel,
// the map window and the strategic panel. Their contents come with their own
// windows; here each is the empty child window of its class, so the main
// window can create, place, show and hide them.
#pragma once

#include "framework/window.h"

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
