/*
 * Draws a picture-based scroll bar and runs an owner-drawn list box. The bar creates its thumb,
 * which cuts its picture from the button bitmap once and fits it to its height at each paint;
 * setBackground builds the track with its arrows and sets the thumb's range. The list box holds
 * only row numbers, and an outside painter draws each row. After the entries change, refill must
 * bring the rows back in step.
 */
#include "game/infowin/infoscrollbar.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/infowin/detailtext.h"

#include <string>

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kThumbWidth = 18, kThumbHeight = 24;

// A part of a picture of the bitmap folder; null when it cannot be read.
std::unique_ptr<ktCBitmap> loadPart(const char* name, int left, int top, int right, int bottom)
{
    const RECT part{left, top, right, bottom};
    return loadDetailPicture(name, &part);
}

}  // namespace

void paintInfoThumb(HDC dc, HBITMAP image, int width, int height)
{
    if (!image || height <= 0) return;
    ktCMemoryDC memory(dc);
    memory.select(image);
    HDC source = memory.hdc;
    // The picture is three bands of 8 rows, and only the middle one is stretched: a height of 60
    // becomes 8, 44 and 8.
    if (height >= 25) {
        BitBlt(dc, 0, 0, width, 8, source, 0, 0, SRCCOPY);
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, 0, 8, width, height - 16, source, 0, 8, width, 8, SRCCOPY);
        BitBlt(dc, 0, height - 8, width, 8, source, 0, 16, SRCCOPY);
    } else {
        // A short thumb joins the picture's top and bottom rows unscaled, the odd row going to the
        // bottom: a height of 15 takes rows 0-6 and 16-23.
        const int top = height / 2, bottom = height - top;
        BitBlt(dc, 0, 0, width, top, source, 0, 0, SRCCOPY);
        BitBlt(dc, 0, top, width, bottom, source, 0, kThumbHeight - bottom, SRCCOPY);
    }
}

VNQCInfoScrollThumb::VNQCInfoScrollThumb(ktCScrollControl* bar) : ktCScrollThumb(bar, 0, 0, 0, 0, false)
{
    image_ = loadPart("weapon_btn.bmp", 41, 0, 41 + kThumbWidth, kThumbHeight);
}

void VNQCInfoScrollThumb::paint(ktCDC& dc)
{
    if (!image_ || !hwnd) return;
    RECT r{};
    GetClientRect(hwnd, &r);
    // The ends are copied unscaled, so the width must not exceed the picture's 18 pixels.
    paintInfoThumb(dc.hdc, image_->handle(), std::min<int>(r.right, kThumbWidth), r.bottom);
}

VNQCInfoScrollBar::VNQCInfoScrollBar(ktCWindow* parentWindow, int controlId, int px, int py, int w, int h)
    : ktCScrollControl(parentWindow, controlId, px, py, w, h, false)
{
    if (hwnd) SetWindowLongPtrA(hwnd, GWLP_ID, controlId);
    thumb_ = new VNQCInfoScrollThumb(this);
    setThumb(thumb_);
}

void VNQCInfoScrollBar::setBackground(HBITMAP source, int sx, int sy, int w, int h)
{
    // trackImage points at the bitmap background_ owns, so it is cleared first and stays null if
    // the new track cannot be created.
    trackImage = nullptr;
    background_.reset();
    auto track = std::make_unique<ktCBitmap>();
    HDC screen = GetDC(nullptr);
    track->createCompatible(screen, w, h);
    ReleaseDC(nullptr, screen);
    if (!track->handle()) return;
    if (source) track->paste(0, 0, source, {sx, sy, sx + w, sy + h});
    if (auto arrows = loadPart("weapon_btn.bmp", 0, 0, 40, 20)) {
        track->pasteTransparent(0, 0, arrows->handle(), {0, 0, 20, 20}, kMagenta);
        track->pasteTransparent(0, h - 20, arrows->handle(), {20, 0, 40, 20}, kMagenta);
    }
    background_ = std::move(track);
    trackImage = background_.get();
    // Keeps the thumb off the 20-pixel arrows: a height of 200 leaves rows 20 to 180.
    thumbArea = {1, 20, 19, h - 20};
    if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
}

// The entries are kept by pointer, so they must outlive the box.
VNQCWeaponListBox::VNQCWeaponListBox(ktCWindow* parentWindow, int controlId, const std::vector<uint32_t>* entries,
                                     const ktCBitmap* rowBitmap)
    : ktCControl("ListBox", parentWindow, controlId,
                 WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS |
                     LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL),
      entries_(entries),
      rowBitmap_(rowBitmap)
{
}

void VNQCWeaponListBox::onDrawItem(DRAWITEMSTRUCT* item)
{
    // Windows sends item -1 for an empty list that has the focus.
    if (!item || static_cast<int>(item->itemID) < 0 || !entries_) return;
    // A row past the entries names no unit type: nothing to draw.
    if (item->itemID >= entries_->size()) return;
    if (painter_) painter_(item, static_cast<int>(item->itemID));
}

void VNQCWeaponListBox::refill()
{
    if (!hwnd) return;
    SendMessageA(hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageA(hwnd, LB_RESETCONTENT, 0, 0);
    const size_t n = entries_ ? entries_->size() : 0;
    SendMessageA(hwnd, LB_INITSTORAGE, n, 0);
    // Without LBS_HASSTRINGS the list box stores this value as item data, not as a string pointer.
    for (size_t i = 0; i < n; ++i) SendMessageA(hwnd, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    SendMessageA(hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
}

int VNQCWeaponListBox::selectedRow() const
{
    // Gives -1 without a window too, and after refill, since resetting the content drops the
    // selection.
    const LRESULT r = hwnd ? SendMessageA(hwnd, LB_GETCURSEL, 0, 0) : LB_ERR;
    return r == LB_ERR ? -1 : static_cast<int>(r);
}
