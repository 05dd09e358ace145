#include "game/shell/mainwindow.h"

VNQCMainWindow::VNQCMainWindow() : ktCFrameWindow(kMainWindowClassName)
{
    text = kProductTitle;
    cx = 800;
    cy = 600;
}
