// What the picture notices share: a modal dialog without caption, built on
// its caller's thread with the main window as owner, that paints one
// bitmap, is dragged by any point and closes itself.
#pragma once

#include "framework/dialog.h"

class ktCBitmap;

class VNQCNoticeDialog : public ktCDialog {
public:
    // templateId: the captionless notice template, hidden until placed
    // (or the visible one of the event notice).
    VNQCNoticeDialog(int templateId, ktCWindow* owner);

    // Its run() answers 1 when it closed by itself or by a click, 0 by a
    // close request.

protected:
    // Paint, erase-background, hit test, moving and close request; true
    // when handled. picture: what the window shows (null: nothing).
    bool onNoticeMessage(WindowMessage& m, ktCBitmap* picture, int originX = 0, int originY = 0);
    // The windows that close by their buttons are dragged by any point;
    // the others take a click to close.
    bool dragByAnyPoint_ = false;
    // Width by height, centred over the owner's client area, kept inside
    // the work area.
    void placeOverOwner(int width, int height);
    ktCWindow* owner_;
};

// Draws a BMP image fitted into the box: centred at its own size when it
// fits, else scaled down keeping its aspect ratio. False when the image is
// not a picture.
bool drawPictureFitted(HDC dc, const void* image, size_t size, const RECT& box);
