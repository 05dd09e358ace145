// The game program's run: creates the main window and serves its messages.
#include "framework/app.h"
#include "framework/error.h"
#include "framework/window.h"
#include "game/shell/mainwindow.h"

void ktCApp::run()
{
    try {
        auto* window = new VNQCMainWindow();
        if (!window->create()) {
            delete window;
            return;
        }
        mainWindow = window;
        ShowWindow(window->hwnd, showCommand ? showCommand : SW_SHOWNORMAL);
        UpdateWindow(window->hwnd);
        messageLoop();
    } catch (ktCError* e) {
        showAndDelete(e, nullptr);
    }
    mainWindow = nullptr;
}
