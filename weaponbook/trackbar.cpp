/*
 * Runs a horizontal track bar as two windows: the track, which holds the range and position, and a
 * child thumb, which turns mouse drags into calls on the track. Drags, track presses and timer
 * repeats end in setPosition, which clamps the value, posts kBookPositionChanged to the parent
 * when asked and moves the thumb. thumbLeftFor and valueAt convert between values and pixels along
 * travel, whose right edge is inclusive.
 */
#include "weaponbook/trackbar.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "framework/scroll.h"
#include "weaponbook/bookdata.h"
#include "weaponbook/bookmessages.h"

#include <windowsx.h>

namespace {

UINT keyboardDelayMs()
{
    int index = 0;
    return SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &index, 0) ? repeatDelayMs(index) : 500;
}

UINT keyboardRepeatMs()
{
    // The repeat falls back to 33 ms if the system setting cannot be read.
    DWORD speed = 0;
    return SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0) ? repeatIntervalMs(static_cast<int>(speed)) : 33;
}

}  // namespace

ktCTrackBarThumb::ktCTrackBarThumb(ktCTrackBar* owner)
    : ktCWindow("KTCTRACKBAR_CONTROL_THUMB", owner, 0), track(owner)
{
    style = WS_CHILD | WS_VISIBLE;
    x = 0;
    y = 0;
    cx = ktCTrackBar::kThumbWidth;
    cy = ktCTrackBar::kThumbHeight;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    if (VNQCWeaponBookData* book = theBook()) {
        try {
            auto loaded = std::make_unique<ktCBitmap>();
            loaded->loadFilePart(book->dataFile("info_btn.bmp", BookFolderBitmap).c_str(), 688, 0, 698, 24);
            face = std::move(loaded);
        } catch (ktCError* e) {
            // The error is thrown as a pointer, so the handler has to free it.
            delete e;  // the thumb goes without a face
        }
    }
    create();
}

ktCTrackBarThumb::~ktCTrackBarThumb() = default;

int ktCTrackBarThumb::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        return 1;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd && (m.wParam & MK_LBUTTON)) {
            POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            // The thumb moves under the pointer, so its own client coordinates shift during a
            // drag; screen coordinates do not.
            ClientToScreen(hwnd, &p);
            track->dragTo(p.x);
        }
        return 1;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) ReleaseCapture();
        track->snapThumb();
        return 1;
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        if (face) dc.drawBitmap(0, 0, face->handle(), {0, 0, ktCTrackBar::kThumbWidth, ktCTrackBar::kThumbHeight});
        return 1;
    }
    case WM_ERASEBKGND:
        if (face) {
            RECT update{};
            // With no update region pending, this queues a paint; FALSE keeps that paint from
            // asking for another erase.
            if (!GetUpdateRect(hwnd, &update, FALSE)) InvalidateRect(hwnd, nullptr, FALSE);
            ktCDC dc(reinterpret_cast<HDC>(m.wParam));
            dc.drawBitmap(0, 0, face->handle(), {0, 0, ktCTrackBar::kThumbWidth, ktCTrackBar::kThumbHeight});
        }
        m.result = 1;
        return 1;
    default:
        return 0;
    }
}

ktCTrackBar::ktCTrackBar(ktCWindow* parentWindow, int id, int atX, int atY, int width, int height,
                         ktCBitmap* picture)
    : ktCWindow("KTCSCROLL_CONTROL", parentWindow, id), image(picture), imageX(atX), imageY(atY),
      imageWidth(width), imageHeight(height), notificationId(id)
{
    // The bar is created hidden, and WS_CLIPCHILDREN keeps the track picture from painting over
    // the thumb.
    style = (WS_CHILD | WS_CLIPCHILDREN) & ~(WS_VISIBLE | WS_BORDER);
    x = atX;
    y = atY;
    cx = width;
    cy = height;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    create();
    // The thumb is a child window, so the track's own window has to be created first.
    thumb = new ktCTrackBarThumb(this);
}

int ktCTrackBar::thumbWidth() const
{
    if (!thumb || !thumb->hwnd) return kThumbWidth;
    RECT r{};
    GetWindowRect(thumb->hwnd, &r);
    return r.right - r.left;
}

void ktCTrackBar::setRange(int newMinimum, int newMaximum)
{
    if (newMaximum < newMinimum) newMaximum = newMinimum;
    if (newMinimum == minimum && newMaximum == maximum) return;
    minimum = newMinimum;
    maximum = newMaximum;
    const int old = position;
    // setPosition moves the thumb only when the position changes, so -1 forces a new placement for
    // the new range. The parent is not notified, even if clamping alters the value.
    position = -1;
    setPosition(old, false);
}

// Scales the value over the full travel width, but only the maximum reaches the right end. With
// travel 0 to 99, a thumb 10 wide and range 0 to 19, value 6 gives 100 * 6 / 20 = 30 and 19 gives
// 90. Value 18 would also give 90, so it is held at 89; otherwise valueAt would read it back as
// the maximum.
int ktCTrackBar::thumbLeftFor(int p) const
{
    const int w = travel.right - travel.left + 1;
    const int t = thumbWidth();
    int offset;
    if (p >= maximum) {
        offset = w - t;
    } else {
        offset = w * (p - minimum) / (maximum - minimum + 1);
        if (offset > w - 1 - t) offset = w - 1 - t;
    }
    return travel.left + offset;
}

void ktCTrackBar::setPosition(int value, bool notify)
{
    const int old = position;
    position = value < minimum ? minimum : value > maximum ? maximum : value;
    // A step beyond either end clamps to the old value and so posts nothing.
    if (notify && position != old && parent && parent->hwnd)
        PostMessageA(parent->hwnd, kBookPositionChanged, notificationId, position);
    if (!thumb || !thumb->hwnd) return;
    const int left = thumbLeftFor(position);
    RECT r{};
    GetWindowRect(thumb->hwnd, &r);
    POINT p{r.left, r.top};
    ScreenToClient(hwnd, &p);
    if (left != p.x && position != old)
        SetWindowPos(thumb->hwnd, nullptr, left, travel.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Takes c as the thumb's left edge and first clamps it so the thumb stays inside travel. With
// travel 0 to 99, a thumb 10 wide and range 0 to 19, c = 30 gives 20 * 30 / 100 = 6, and any c
// from 90 up gives 19.
int ktCTrackBar::valueAt(int c) const
{
    const int w = travel.right - travel.left + 1;
    const int t = thumbWidth();
    if (c < travel.left) c = travel.left;
    if (c + t > travel.right + 1) c = travel.right + 1 - t;
    if (c + t == travel.right + 1) return maximum;
    return minimum + (maximum - minimum + 1) * (c - travel.left) / w;
}

void ktCTrackBar::dragTo(int screenX)
{
    POINT p{screenX, 0};
    ScreenToClient(hwnd, &p);
    const int value = valueAt(p.x);
    if (value != position) setPosition(value, true);
}

void ktCTrackBar::snapThumb()
{
    const int old = position;
    position = -1;
    setPosition(old, false);
}

void ktCTrackBar::stopTimer()
{
    if (timer) KillTimer(hwnd, timer);
    timer = 0;
}

void ktCTrackBar::pressTrack(int c)
{
    SetCapture(hwnd);
    stopTimer();
    int id;
    if (c < travel.left) {
        id = 1;
    } else if (c > travel.right) {
        id = 2;
    } else {
        if (!thumb || !thumb->hwnd) return;
        RECT r{};
        GetWindowRect(thumb->hwnd, &r);
        POINT p{r.left, r.top};
        ScreenToClient(hwnd, &p);
        // Inside travel, the side of the thumb that was pressed picks the step; ids 1 and 2 are
        // for presses beyond the ends of travel.
        id = c < p.x ? 3 : 4;
    }
    setPosition(position + stepOfTimer(id), true);
    // The timer id doubles as the step kind, so WM_TIMER can repeat the same step without further
    // state.
    timer = id;
    SetTimer(hwnd, id, keyboardDelayMs(), nullptr);
}

int ktCTrackBar::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_LBUTTONDOWN:
        pressTrack(GET_X_LPARAM(m.lParam));
        return 1;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) ReleaseCapture();
        stopTimer();
        return 1;
    case WM_TIMER: {
        const int id = static_cast<int>(m.wParam);
        // Each tick is rearmed by hand, because the first wait is the keyboard delay and later
        // ones the shorter repeat interval. Losing the capture ends the repeat.
        KillTimer(hwnd, id);
        timer = 0;
        if (GetCapture() == hwnd && id >= 1 && id <= 4) {
            setPosition(position + stepOfTimer(id), true);
            timer = id;
            SetTimer(hwnd, id, keyboardRepeatMs(), nullptr);
        }
        return 1;
    }
    case WM_DESTROY:
        stopTimer();
        return 0;
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        // The bar's place in its parent is also the source offset in the picture, so the part
        // drawn is the one lying under the bar.
        if (image) dc.drawBitmap(0, 0, image->handle(), {imageX, imageY, imageX + imageWidth, imageY + imageHeight});
        return 1;
    }
    case WM_ERASEBKGND:
        m.result = 1;
        return 1;
    default:
        return 0;
    }
}
