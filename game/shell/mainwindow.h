// The game's main window.
#pragma once

#include "framework/window.h"

inline constexpr const char* kMainWindowClassName = "VNQ3ZQ_MAINWINDOW_CNAME";
inline constexpr const char* kProductTitle = "Varnokクォーラント3.0";

class VNQCMainWindow : public ktCFrameWindow {
public:
    VNQCMainWindow();
};
