// A plain top-level framework window for tests that need a parent.
#pragma once

#include "framework/window.h"

class TestHostWindow : public ktCWindow {
public:
    explicit TestHostWindow(int width = 400, int height = 300);
    ~TestHostWindow() override;

    int onMessage(WindowMessage& m) override;

    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Messages from WM_USER on that reached the window.
    std::vector<Posted> received;
};
