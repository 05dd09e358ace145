/*
 * Draws an owner-drawn button from up to four pictures cut from BMP files. setFaces and
 * setFocusFace load them, and onDrawItem later picks one from the item state, then adds the
 * caption and finally the focus frame on top. With both a normal and a pushed face the pictures
 * alone show the state; otherwise a raised or sunken edge helps to show it. Every face is drawn
 * through faceRect, which setFaces takes from the normal face.
 */
#include "framework/button.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"

namespace {

// Dark grey (64, 64, 64), palette-relative: the focus frame of a button
// without a focus face.
constexpr COLORREF kFocusFrameColour = 0x02404040;

// One face cut from a file; a failure is shown (no owner) and answers null.
std::unique_ptr<ktCBitmap> loadFace(const char* fileName, const RECT& rect)
{
    auto face = std::make_unique<ktCBitmap>();
    try {
        face->loadFilePart(fileName, rect.left, rect.top, rect.right, rect.bottom, 0);
    } catch (ktCError* e) {
        showAndDelete(e, nullptr);
        return nullptr;
    }
    return face;
}

}  // namespace

ktCButton::ktCButton(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCControl("Button", parentWindow, controlId, controlStyle)
{
}

ktCButton::~ktCButton() = default;

void ktCButton::setFaces(const char* fileName, const RECT& normalRect, const RECT& pushedRect,
                         const RECT& disabledRect)
{
    // The faces are held in locals until the last one has loaded, so an early return leaves the
    // members as they were.
    std::unique_ptr<ktCBitmap> normal = loadFace(fileName, normalRect);
    if (!normal) return;
    std::unique_ptr<ktCBitmap> pushed = loadFace(fileName, pushedRect);
    if (!pushed) return;
    std::unique_ptr<ktCBitmap> disabled = loadFace(fileName, disabledRect);
    if (!disabled) return;
    // All faces are drawn with this one source rectangle, so the pushed, disabled and focus
    // pictures are expected to match the normal one in size.
    SIZE size = normal->getSize();
    faceRect = {0, 0, size.cx, size.cy};
    normalFace = std::move(normal);
    pushedFace = std::move(pushed);
    disabledFace = std::move(disabled);
}

void ktCButton::setFocusFace(const char* fileName, const RECT& rect)
{
    if (std::unique_ptr<ktCBitmap> face = loadFace(fileName, rect)) focusFace = std::move(face);
}

void ktCButton::drawFace(ktCDC& dc, const ktCBitmap& face, int atX, int atY) const
{
    if (transparent == 1) {
        dc.drawBitmapTransparent(atX, atY, face.handle(), faceRect, keyColour);
    } else {
        dc.drawBitmap(atX, atY, face.handle(), faceRect);
    }
}

void ktCButton::drawState(ktCDC& dc, const DRAWITEMSTRUCT& item) const
{
    const bool pressed = (item.itemState & ODS_SELECTED) || alwaysPushed == 1;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    if (normalFace && pushedFace) {
        // The first match wins: a pressed button shows the pushed face even when it is disabled or
        // focused.
        if (pressed) {
            drawFace(dc, *pushedFace, 0, 0);
        } else if (ignoreDisabled == 0 && disabled && disabledFace) {
            drawFace(dc, *disabledFace, 0, 0);
        } else if (focused && focusFace) {
            drawFace(dc, *focusFace, 0, 0);
        } else {
            drawFace(dc, *normalFace, 0, 0);
        }
        return;
    }
    if (pressed) {
        // Pushed in: the face one pixel right and down in a sunken edge.
        if (normalFace) drawFace(dc, *normalFace, 1, 1);
        dc.drawEdgeSunken(item.rcItem);
    } else if (focused && focusFace) {
        drawFace(dc, *focusFace, 0, 0);
    } else {
        if (normalFace) drawFace(dc, *normalFace, 0, 0);
        if (!disabled) dc.drawEdgeRaised(item.rcItem);
    }
}

void ktCButton::drawCaption(HDC dc, const RECT& itemRect) const
{
    char caption[256] = {};
    GetWindowTextA(hwnd, caption, sizeof caption);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    // With no font set, WM_GETFONT answers null and the DC keeps its own font. Font, text colour
    // and background mode are put back afterwards because the DC is only lent for the draw
    // message.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT r = itemRect;
    DrawTextA(dc, caption, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    if (oldFont) SelectObject(dc, oldFont);
}

void ktCButton::onDrawItem(DRAWITEMSTRUCT* item)
{
    if (!item) return;
    ktCDC dc(item->hDC);
    drawState(dc, *item);
    if (showCaption == 1) drawCaption(item->hDC, item->rcItem);
    if ((item->itemState & ODS_FOCUS) && !focusFace) {
        // The frame is inset from the face: an 80 by 24 face gives corners 3, 3 and 76, 20.
        dc.frameRect(faceRect.left + 3, faceRect.top + 3, faceRect.right - 4, faceRect.bottom - 4, kFocusFrameColour);
    }
}
