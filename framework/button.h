// Owner-drawn button whose faces are pictures cut from BMP files.
#pragma once

#include "framework/control.h"

#include <memory>

class ktCBitmap;
class ktCDC;

class ktCButton : public ktCControl {
public:
    // The subclass's style makes the button owner-drawn (BS_OWNERDRAW).
    ktCButton(ktCWindow* parent, int id, DWORD style);
    ~ktCButton() override;

    // Three faces from three rectangles (left, top, right, bottom) of one
    // BMP file. They replace the old faces only when all three loaded; an
    // error is shown and the old faces stay.
    void setFaces(const char* fileName, const RECT& normalRect, const RECT& pushedRect, const RECT& disabledRect);
    void setFocusFace(const char* fileName, const RECT& rect);

    void onDrawItem(DRAWITEMSTRUCT* item) override;

    std::unique_ptr<ktCBitmap> normalFace;
    std::unique_ptr<ktCBitmap> pushedFace;
    std::unique_ptr<ktCBitmap> disabledFace;
    std::unique_ptr<ktCBitmap> focusFace;
    COLORREF keyColour = 0;
    BYTE transparent = 0;
    BYTE alwaysPushed = 0;
    BYTE ignoreDisabled = 0;
    BYTE showCaption = 0;
    RECT faceRect{};

private:
    void drawFace(ktCDC& dc, const ktCBitmap& face, int atX, int atY) const;
    // Steps 1 and 2 of the drawing: the face and, without a pushed face,
    // the edge that shows the state.
    void drawState(ktCDC& dc, const DRAWITEMSTRUCT& item) const;
    void drawCaption(HDC dc, const RECT& itemRect) const;
};
