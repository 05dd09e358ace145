/*
 * Implements a scroll bar from two windows, a track and a thumb that is its child. A press on the
 * track steps the position through setPosition() and repeats by timer while the track holds the
 * mouse; dragging the thumb goes the other way, from pixels to a position, through dragBy(). Both
 * paths limit the result with clampPosition() and post the parent a message only when the position
 * changed. thumbArea and the thumb have to be set before setRange(), which sizes and places the
 * thumb from them.
 */
#include "framework/scroll.h"

#include "framework/bitmap.h"
#include "framework/dc.h"

#include <algorithm>

namespace {

const char kTrackClass[] = "KTCSCROLL_CONTROL";
const char kThumbClass[] = "KTCSCROLL_CONTROL_THUMB";

// Auto-repeat timers, by where the track was pressed.
enum RepeatTimer : int {
    // Numbered from 1, as activeTimer uses 0 for no timer.
    kLineBack = 1,
    kLineForward = 2,
    kPageBack = 3,
    kPageForward = 4,
};

// A bar without images is black.
void fillBlack(ktCDC& dc, HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    dc.fillRect(0, 0, r.right - 1, r.bottom - 1, kPaletteBlack);
}

RECT windowRectIn(HWND window, HWND container)
{
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

UINT repeatDelayMs(int delayIndex)
{
    // Index 1 gives 250 * 2 = 500 ms; values outside 0 to 3 are clamped first.
    return 250 * (std::clamp(delayIndex, 0, 3) + 1);
}

UINT repeatIntervalMs(int speedIndex)
{
    // Multiplied before dividing to keep precision: index 16 gives 400 - 16 * 367 / 31 = 400 - 189
    // = 211 ms.
    return 400 - std::clamp(speedIndex, 0, 31) * (400 - 33) / 31;
}

namespace {

int systemKeyboardSetting(UINT action, int fallback)
{
    int value = 0;
    if (!SystemParametersInfoA(action, 0, &value, 0)) return fallback;
    return value;
}

}  // namespace

ktCScrollThumb::ktCScrollThumb(ktCScrollControl* trackWindow, int px, int py, int w, int h, bool isHorizontal)
    : ktCWindow(kThumbClass, trackWindow, 0), horizontal(isHorizontal ? 1 : 0), track(trackWindow)
{
    style = WS_CHILD | WS_VISIBLE;
    x = px;
    y = py;
    cx = w;
    cy = h;
    create();
}

int ktCScrollThumb::screenCoord(LPARAM lParam) const
{
    // The casts to short keep the sign: while the mouse is captured, the cursor can lie left of or
    // above the thumb.
    POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(hwnd, &p);
    return horizontal == 1 ? p.x : p.y;
}

void ktCScrollThumb::paint(ktCDC& dc)
{
    fillBlack(dc, hwnd);
}

int ktCScrollThumb::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        lastCoord = screenCoord(m.lParam);
        return 1;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd && (m.wParam & MK_LBUTTON)) {
            // Screen co-ordinates: the thumb moves under the cursor.
            int coord = screenCoord(m.lParam);
            track->dragBy(coord - lastCoord);
            lastCoord = coord;
        }
        return 1;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 1;
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        paint(dc);
        return 1;
    }
    case WM_ERASEBKGND: {
        InvalidateRect(hwnd, nullptr, FALSE);
        ktCDC dc(reinterpret_cast<HDC>(m.wParam));
        paint(dc);
        m.result = 1;
        return 1;
    }
    default:
        return 0;
    }
}

ktCScrollControl::ktCScrollControl(ktCWindow* parentWindow, int id, int px, int py, int w, int h,
                                   bool isHorizontal)
    : ktCWindow(kTrackClass, parentWindow, 0), notifyId(id), horizontal(isHorizontal ? 1 : 0)
{
    style = (WS_CHILD | WS_CLIPCHILDREN) & ~(WS_VISIBLE | WS_BORDER);
    x = px;
    y = py;
    cx = w;
    cy = h;
    create();
}

void ktCScrollControl::setThumb(ktCScrollThumb* newThumb)
{
    thumb = newThumb;
    minimum = maximum = page = 0;
    // This lies outside a range that starts at 0, so the next setPosition() sees a change and
    // places the new thumb.
    position = -1;
}

int ktCScrollControl::areaStart() const
{
    return horizontal == 1 ? thumbArea.left : thumbArea.top;
}

int ktCScrollControl::areaEnd() const
{
    return horizontal == 1 ? thumbArea.right : thumbArea.bottom;
}

int ktCScrollControl::thumbCoord() const
{
    if (!thumb) return 0;
    RECT r = windowRectIn(thumb->hwnd, hwnd);
    return horizontal == 1 ? r.left : r.top;
}

int ktCScrollControl::thumbLength() const
{
    if (!thumb) return 0;
    RECT r{};
    GetWindowRect(thumb->hwnd, &r);
    return horizontal == 1 ? r.right - r.left : r.bottom - r.top;
}

void ktCScrollControl::setRange(int newMinimum, int newMaximum, int newPage)
{
    // Cut before the maximum is corrected: an empty list passed as 0 to -1 with page 10 ends as
    // range 0 to 0 with page 0, and the thumb fills the area.
    newPage = std::min(newPage, newMaximum - newMinimum + 1);
    if (newMinimum == minimum && newMaximum == maximum && newPage == page) return;
    if (newMaximum < newMinimum) newMaximum = newMinimum;
    minimum = newMinimum;
    maximum = newMaximum;
    page = newPage;

    // The thumb's share of the area equals the page's share of the range: page 10 of 50 positions
    // in 100 pixels gives 20 pixels.
    int length = page != 0 ? page * areaLength() / rangeCount() : areaLength();
    length = std::max(length, 3);
    if (thumb) {
        int across = horizontal == 1 ? thumbArea.bottom - thumbArea.top : thumbArea.right - thumbArea.left;
        int w = horizontal == 1 ? length : across;
        int h = horizontal == 1 ? across : length;
        SetWindowPos(thumb->hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    int old = position;
    // The -1 makes setPosition() take the old position as a change, since the same position can
    // need another pixel in the new range. The parent is not told, even if the position had to be
    // clamped.
    position = -1;
    setPosition(old, false);
}

int ktCScrollControl::clampPosition(int p) const
{
    p = std::clamp(p, minimum, std::max(minimum, maximum));
    // The last page must end at the maximum: with 0 to 99 and page 10, position 95 becomes 90.
    // setRange() keeps page within the range, so the result does not fall below the minimum.
    if (p + page > maximum + 1) p = maximum - page + 1;
    return p;
}

void ktCScrollControl::notifyPosition()
{
    if (parent && parent->hwnd) PostMessageA(parent->hwnd, kScrollPositionChanged, notifyId, position);
}

void ktCScrollControl::moveThumbTo(int coord)
{
    int px = horizontal == 1 ? coord : thumbArea.left;
    int py = horizontal == 1 ? thumbArea.top : coord;
    SetWindowPos(thumb->hwnd, nullptr, px, py, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int ktCScrollControl::setPosition(int newPosition, bool notify)
{
    int old = position;
    position = clampPosition(newPosition);
    if (notify && position != old) notifyPosition();
    if (!thumb) return 0;

    int length = thumbLength();
    int offset;
    // Placed by the end rather than by division, so rounding leaves no gap behind the last page.
    // Elsewhere, 0 to 99 in 200 pixels puts position 45 at offset 90.
    if (position + page == maximum + 1) {
        offset = areaLength() - length;  // flush at the end
    } else {
        // Counted from the range's start; a minimum-size thumb of a long
        // range is kept inside the area.
        offset = (position - minimum) * areaLength() / rangeCount();
        offset = std::clamp(offset, 0, std::max(0, areaLength() - length));
    }
    offset += areaStart();
    if (offset != thumbCoord() && position != old) moveThumbTo(offset);
    return offset;
}

void ktCScrollControl::dragBy(int delta)
{
    if (!thumb) return;
    int current = thumbCoord();
    int length = thumbLength();
    int a = current + delta;
    if (a < areaStart()) {
        a = areaStart();
    } else if (a + length > areaEnd() + 1) {
        a = areaEnd() + 1 - length;
    }
    if (a == current) return;
    moveThumbTo(a);

    // Reverses the placing in setPosition(): with 0 to 99, page 10 and 200 pixels, offset 50 gives
    // 25, and a 20-pixel thumb at offset 180 gives the last start, 90.
    int dragged = a + length == areaEnd() + 1
                      ? maximum - page + 1
                      : minimum + rangeCount() * (a - areaStart()) / areaLength();
    // With page 0 the end case gives maximum + 1, which this brings back to maximum.
    dragged = clampPosition(dragged);
    if (dragged == position) return;
    // Set directly, because setPosition() would snap the thumb from the dragged pixel to the
    // position's own pixel.
    position = dragged;
    notifyPosition();
}

int ktCScrollControl::stepOf(int timerId) const
{
    // One less than a page, so a line of the old view stays in sight; pages of 0 and 1 still step
    // by 1.
    int pageStep = std::max(page - 1, 1);
    switch (timerId) {
    case kLineBack: return -1;
    case kLineForward: return 1;
    case kPageBack: return -pageStep;
    case kPageForward: return pageStep;
    default: return 0;
    }
}

void ktCScrollControl::startTimer(int timerId, UINT interval)
{
    activeTimer = timerId;
    SetTimer(hwnd, static_cast<UINT_PTR>(timerId), interval, nullptr);
}

void ktCScrollControl::stopTimer()
{
    if (activeTimer == 0) return;
    KillTimer(hwnd, static_cast<UINT_PTR>(activeTimer));
    activeTimer = 0;
}

void ktCScrollControl::pressAt(int coord)
{
    SetCapture(hwnd);
    stopTimer();
    int timerId;
    if (coord < areaStart()) {
        timerId = kLineBack;
    } else if (coord > areaEnd()) {
        timerId = kLineForward;
    } else {
        if (!thumb) return;
        timerId = coord < thumbCoord() ? kPageBack : kPageForward;
    }
    // The first step comes at once; only the repeats wait for the timer.
    setPosition(position + stepOf(timerId), true);
    startTimer(timerId, repeatDelayMs(systemKeyboardSetting(SPI_GETKEYBOARDDELAY, 1)));
}

void ktCScrollControl::repeatStep(UINT_PTR timerId)
{
    // Each timer fires once and is started anew, which swaps the first delay for the repeat
    // interval.
    stopTimer();
    KillTimer(hwnd, timerId);
    // A lost capture (button released elsewhere) ends the repeat.
    if (GetCapture() != hwnd) return;
    int before = position;
    setPosition(position + stepOf(static_cast<int>(timerId)), true);
    // At the end of the range there is nothing left to repeat.
    if (position == before) return;
    startTimer(static_cast<int>(timerId), repeatIntervalMs(systemKeyboardSetting(SPI_GETKEYBOARDSPEED, 31)));
}

void ktCScrollControl::paintTrack()
{
    ktCPaintDC dc(hwnd);
    if (!trackImage) {
        fillBlack(dc, hwnd);
        return;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    dc.drawBitmap(0, 0, trackImage->handle(), client);
}

bool ktCScrollControl::eraseUnderImage(HDC hdc)
{
    RECT update{};
    // FALSE keeps GetUpdateRect() from sending another WM_ERASEBKGND in the middle of this one.
    if (!trackImage || !GetUpdateRect(hwnd, &update, FALSE) || IsRectEmpty(&update)) return false;
    ktCDC dc(hdc);
    dc.drawBitmap(update.left, update.top, trackImage->handle(), update);
    InvalidateRect(hwnd, &update, FALSE);
    return true;
}

int ktCScrollControl::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT:
        paintTrack();
        return 1;
    case WM_ERASEBKGND:
        if (!eraseUnderImage(reinterpret_cast<HDC>(m.wParam))) return 0;
        m.result = 1;
        return 1;
    case WM_LBUTTONDOWN: {
        int coord = horizontal == 1 ? static_cast<short>(LOWORD(m.lParam)) : static_cast<short>(HIWORD(m.lParam));
        pressAt(coord);
        return 1;
    }
    case WM_TIMER:
        repeatStep(m.wParam);
        return 1;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) ReleaseCapture();
        stopTimer();
        return 1;
    case WM_DESTROY:
        // The window still exists here, so KillTimer() can be given its handle.
        stopTimer();
        return 0;
    default:
        return 0;
    }
}
