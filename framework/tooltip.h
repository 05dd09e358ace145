// Tooltip window that shows texts for child windows of its owner.
#pragma once

#include "framework/window.h"

class ktCToolTip : public ktCWindow {
public:
    // The caller makes the window with create().
    explicit ktCToolTip(ktCWindow* owner);
    ~ktCToolTip() override;

    // The tip watches toolWindow's mouse messages itself from now on.
    bool addTool(HWND toolWindow, const char* tipText);

    ktCWindow* owner = nullptr;
};
