// The encyclopedia's own window messages, by receiver.
#pragma once

#include <windows.h>

// Posted by the track bar and the scroll bars to their parent: wParam the
// control id, lParam the new position.
inline constexpr UINT kBookPositionChanged = WM_USER + 104;

enum BookFrameMessage : UINT {
    kFrameCloseAll = WM_USER + 105,        // the panel's close button
    kFrameCloseSelection = WM_USER + 106,  // the selection dialog wants to close
    kFrameApplySelection = WM_USER + 107,  // show the entry chosen in the dialog
    kFrameDeviceFailed = WM_USER + 108,    // the model view has no Direct3D device
};

enum BookPanelMessage : UINT {
    kPanelWheelZoom = WM_USER + 105,  // the model view's zoom changed by the wheel
};

enum BookModelViewMessage : UINT {
    kViewFrameReady = WM_USER + 109,  // the render thread has a new frame for the view
};

enum BookCommand : int {
    kCommandSelectWeapon = 40001,
    kCommandExit = 40002,
    kCommandAbout = 40003,
};

// Resource ids of weaponbook.rc.
inline constexpr int kBookMenu = 101;
inline constexpr int kBookSelectTemplate = 102;
inline constexpr int kBookAboutTemplate = 103;
inline constexpr int kBookIcon = 104;

inline constexpr const char* kBookFrameClass = "VNQ3WB_MAINWINDOW_ZQ_CNAME";
inline constexpr const char* kBookPanelClass = "VNQWB_WEAPONBOOK_ZQ_CNAME";
inline constexpr const char* kBookModelViewClass = "VNQWB_MESH_CNAME";
inline constexpr const char* kBookTitle = "Varnokクォーラント3.0 兵器図鑑";
