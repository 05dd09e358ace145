#include "game/shell/mainwindow.h"

#include "framework/app.h"
#include "framework/error.h"
#include "game/data/game.h"
#include "game/shell/childwindows.h"
#include "game/shell/resource.h"

namespace {

RECT workArea()
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// The screen saver's switch is changed for this run only: the user's own
// setting in the profile stays as it is.
void setScreenSaverActive(BOOL active)
{
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active, nullptr, 0);
}

}  // namespace

VNQCMainWindow::VNQCMainWindow() : ktCFrameWindow(kMainWindowClassName)
{
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &savedScreenSaver_, 0);
    setScreenSaverActive(FALSE);
}

VNQCMainWindow::~VNQCMainWindow()
{
    setScreenSaverActive(savedScreenSaver_);
}

int VNQCMainWindow::menuResourceFor(int playMode)
{
    return playMode == PlaySimple ? IDR_MENU_REDUCED : IDR_MENU_FULL;
}

bool VNQCMainWindow::createWindow()
{
    RECT area = workArea();
    style = kMainWindowStyle;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.hIcon = LoadIconA(theApp.instance, MAKEINTRESOURCEA(IDI_GAME));
    text = kProductTitle;
    x = y = 0;
    cx = 20;
    cy = 40;
    if (!create()) return false;
    VNQCGame* game = theGame();
    int mode = game ? game->playMode() : PlayStrategic;
    SetMenu(hwnd, LoadMenuA(theApp.instance, MAKEINTRESOURCEA(menuResourceFor(mode))));
    SetWindowPos(hwnd, nullptr, (area.right - area.left) / 2, (area.bottom - area.top) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    wheelMessage_ = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
    try {
        createChildWindows();
    } catch (ktCError* e) {
        showAndDelete(e, hwnd);
    }
    UpdateWindow(hwnd);
    return true;
}

void VNQCMainWindow::placeOverWorkArea()
{
    RECT area = workArea();
    SetWindowLongPtrA(hwnd, GWL_STYLE, GetWindowLongPtrA(hwnd, GWL_STYLE) | kMainWindowFrameStyle);
    SetWindowPos(hwnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
}

void VNQCMainWindow::createChildWindows()
{
    placeOverWorkArea();
    if (!infoPanel_) {
        infoPanel_ = new VNQCInfoPanelWindow(this);
        if (!infoPanel_->create()) infoPanel_ = nullptr;
    }
    if (!mapWindow_) {
        mapWindow_ = new VNQCMapWindow(this);
        if (!mapWindow_->create()) mapWindow_ = nullptr;
    }
    if (!strategicPanel_) {
        strategicPanel_ = new VNQCStrategyInfoPanelWindow(this);
        if (!strategicPanel_->create()) strategicPanel_ = nullptr;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    onSize(client.right, client.bottom);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
}

void VNQCMainWindow::onSize(int width, int height)
{
    // Minimised: the children keep their size.
    if (width == 0 && height == 0) return;
    if (!mapWindow_) return;
    try {
        mapWindow_->resize(width, height);
    } catch (ktCError* e) {
        delete e;  // a map that cannot follow the size now keeps its old one
    }
}

int VNQCMainWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_SIZE:
        onSize(LOWORD(m.lParam), HIWORD(m.lParam));
        return 1;
    case WM_DESTROY:
        // The children die with the window; their objects delete themselves.
        infoPanel_ = nullptr;
        mapWindow_ = nullptr;
        strategicPanel_ = nullptr;
        return 0;
    default:
        return 0;
    }
}
