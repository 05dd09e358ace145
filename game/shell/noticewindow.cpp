/*
 * Places, paints and closes picture notices, and draws a picture scaled into a box. The two
 * protected members serve derived dialogs: placeOverOwner sizes and shows the window, and
 * onNoticeMessage handles the shared messages, leaving the rest to the caller by answering false.
 * The picture stays the caller's and is passed with each message. drawPictureFitted stands apart
 * and uses no window state.
 */
#include "game/shell/noticewindow.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/game.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>

VNQCNoticeDialog::VNQCNoticeDialog(int templateId, ktCWindow* owner)
    : ktCDialog(MAKEINTRESOURCEA(templateId), owner, nullptr), owner_(owner)
{
    habits.keepInWorkArea = true;
}

void VNQCNoticeDialog::placeOverOwner(int width, int height)
{
    RECT area{};
    HWND owner = owner_ ? owner_->hwnd : nullptr;
    // A minimized owner has no useful client area, so the notice is then centred on the screen, as
    // it is without an owner.
    if (owner && IsWindow(owner) && !IsIconic(owner)) {
        GetClientRect(owner, &area);
        MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&area), 2);
    } else {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    // For an owner area from 100 to 900 and a width of 300, the left edge is 100 + (800 - 300) / 2
    // = 350.
    RECT placed{area.left + ((area.right - area.left) - width) / 2, area.top + ((area.bottom - area.top) - height) / 2,
                0, 0};
    placed.right = placed.left + width;
    placed.bottom = placed.top + height;
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Shifted inside the work area, as far as it fits.
    if (placed.right > work.right) OffsetRect(&placed, work.right - placed.right, 0);
    if (placed.bottom > work.bottom) OffsetRect(&placed, 0, work.bottom - placed.bottom);
    // Left and top are corrected last, so a notice larger than the work area keeps its upper left
    // corner visible and runs over at the right and bottom.
    if (placed.left < work.left) OffsetRect(&placed, work.left - placed.left, 0);
    if (placed.top < work.top) OffsetRect(&placed, 0, work.top - placed.top);
    SetWindowPos(hwnd, HWND_TOP, placed.left, placed.top, width, height, SWP_SHOWWINDOW);
}

bool VNQCNoticeDialog::onNoticeMessage(WindowMessage& m, ktCBitmap* picture, int originX, int originY)
{
    switch (m.message) {
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        if (picture && picture->handle()) {
            const SIZE size = picture->getSize();
            dc.drawBitmap(0, 0, picture->handle(), {originX, originY, originX + size.cx, originY + size.cy});
        }
        return true;
    }
    case WM_ERASEBKGND: {
        RECT update{};
        // With no picture or an empty update area, the message is left to the caller's default
        // handling.
        if (!picture || !picture->handle() || !GetUpdateRect(hwnd, &update, FALSE)) return false;
        ktCDC dc(reinterpret_cast<HDC>(m.wParam));
        // Just the area to update is copied: with originX 100, a client x of 20 reads the picture
        // at 120.
        dc.drawBitmap(update.left, update.top, picture->handle(),
                      {update.left + originX, update.top + originY, update.right + originX, update.bottom + originY});
        // Keeps the area due for WM_PAINT; FALSE asks for no further erase.
        InvalidateRect(hwnd, &update, FALSE);
        m.result = TRUE;
        return true;
    }
    case WM_NCHITTEST:
        if (!dragByAnyPoint_) return false;
        // Windows takes the point for a title bar and moves the window itself.
        m.result = HTCAPTION;
        return true;
    case WM_CLOSE:
        end(0);
        return true;
    default:
        return false;
    }
}

bool drawPictureFitted(HDC dc, const void* image, size_t size, const RECT& box)
{
    ktCBitmap picture;
    try {
        picture.createFromMemory(image, size, 0, 0);
    } catch (ktCError* e) {
        // The framework throws its errors by pointer, so the handler has to delete them.
        delete e;
        return false;
    }
    if (!picture.handle()) return false;
    const SIZE own = picture.getSize();
    if (own.cx <= 0 || own.cy <= 0) return false;
    const int boxW = box.right - box.left;
    const int boxH = box.bottom - box.top;
    int w = own.cx, h = own.cy;
    if (w > boxW || h > boxH) {
        // The larger ratio decides, so both sides fit.
        if (static_cast<long long>(w) * boxH > static_cast<long long>(h) * boxW) {
            // The height is worked out before w is overwritten. A 400 x 300 picture in a 100 x 100
            // box compares 40000 with 30000, so h becomes 300 * 100 / 400 = 75 and w 100. The
            // 64-bit products cannot overflow.
            h = static_cast<int>(static_cast<long long>(h) * boxW / w);
            w = boxW;
        } else {
            w = static_cast<int>(static_cast<long long>(w) * boxH / h);
            h = boxH;
        }
    }
    const RECT target{box.left + (boxW - w) / 2, box.top + (boxH - h) / 2, box.left + (boxW - w) / 2 + w,
                      box.top + (boxH - h) / 2 + h};
    ktCDC(dc).stretchBitmap(target, picture.handle(), {0, 0, own.cx, own.cy});
    picture.release();
    return true;
}

