// What many windows and dialogs do alike with their messages, declared once
// per window (ktCWindow::habits) and answered by the common procedures
// before the window's own slots see the message.
#pragma once

#include <windows.h>

#include <functional>

struct WindowMessage;
class ktCBitmap;
class ktCWindow;

struct ktCWindowHabits {
    enum class Drag {
        None,
        ClientArea,  // any point of the client area drags; frame and controls keep their meaning
        AnyPoint,    // every hit answers caption
    };
    Drag drag = Drag::None;
    // WM_MOVING keeps a strip of the window inside the work area.
    bool keepInWorkArea = false;

    // How the window closes; WM_CLOSE goes here once it is set (the window
    // may be gone when it returns, so the message is answered).
    std::function<void()> close;
    bool closeOnRightClick = false;       // WM_RBUTTONDOWN on the client area
    bool closeOnFrameRightClick = false;  // WM_NCRBUTTONDOWN (the surface that drags like a caption)
    bool closeOnChildRightClick = false;  // a right press on a child (WM_PARENTNOTIFY)
    // A left press on the window or on a child puts it on top of its siblings.
    bool raiseOnClick = false;
    bool raiseOnChildClick = false;

    // The window's own timer stopTimer closes it once running() answers
    // false; the timer is killed when the window goes.
    UINT stopTimer = 0;
    std::function<bool()> running;

    // The placement in the INI file under this name: saved on WM_DESTROY;
    // the window restores it (ktCWindow::restorePlacement) once it has its
    // size.
    const char* placementName = nullptr;

    // WM_PAINT copies the whole picture to the client's corner; WM_ERASEBKGND
    // the part under the update rectangle (which then stays to be painted
    // when repaintAfterErase).
    const ktCBitmap* background = nullptr;
    bool repaintAfterErase = false;
    // A face drawn in code instead: WM_PAINT paints all of it (only null),
    // WM_ERASEBKGND the part under the update rectangle, and the background
    // counts as erased.
    std::function<void(HDC dc, const RECT* only)> face;

    // A window whose face is its picture: painted by face, dragged by any
    // point, kept in the work area and closed by a right click on the face
    // (which answers as a caption, so the click comes as a frame click).
    void declarePictureWindow(std::function<void(HDC dc, const RECT* only)> paint, std::function<void()> closeBy);
};

// Acts on the habits the window declared. True when the message is answered
// (m.result set); false lets the window's slots go on with it, also after a
// habit acted on it (a raise, the placement saved).
bool answerHabits(ktCWindow& window, WindowMessage& m);

// Moves a dragged window's rectangle (screen coordinates) so that a strip of
// it stays inside the area (the work area); the size is kept.
void clampRectToArea(RECT& rect, const RECT& area);
void clampRectToWorkArea(RECT& rect);
