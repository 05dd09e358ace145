// The game's main window: the menu bar of the play mode, the three child
// windows that fill it, and the screen saver kept off while it exists.
#pragma once

#include "framework/window.h"

class VNQCInfoPanelWindow;
class VNQCMapWindow;
class VNQCStrategyInfoPanelWindow;

inline constexpr const char* kMainWindowClassName = "VNQ3ZQ_MAINWINDOW_CNAME";
inline constexpr const char* kProductTitle = "Varnokクォーラント3.0";
// WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU
inline constexpr DWORD kMainWindowStyle = 0x86C80000;
// Added once the children exist: a frame that can be resized and minimised.
inline constexpr DWORD kMainWindowFrameStyle =
    WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

class VNQCMainWindow : public ktCFrameWindow {
public:
    VNQCMainWindow();
    ~VNQCMainWindow() override;

    // Creates the native window and its children; a failure is shown with
    // the main window as owner. False when there is no window afterwards.
    bool createWindow();
    void createChildWindows();
    void onSize(int width, int height);

    int onMessage(WindowMessage& m) override;

    // The menu bar resource of a play mode.
    static int menuResourceFor(int playMode);

    VNQCInfoPanelWindow* infoPanel() const { return infoPanel_; }
    VNQCMapWindow* mapWindow() const { return mapWindow_; }
    VNQCStrategyInfoPanelWindow* strategicPanel() const { return strategicPanel_; }
    UINT wheelMessage() const { return wheelMessage_; }

private:
    void placeOverWorkArea();

    BOOL savedScreenSaver_ = FALSE;
    VNQCInfoPanelWindow* infoPanel_ = nullptr;
    VNQCMapWindow* mapWindow_ = nullptr;
    VNQCStrategyInfoPanelWindow* strategicPanel_ = nullptr;
    UINT wheelMessage_ = 0;
};
