/*
 * Answers a window's messages from the habits it declared. answerHabits switches on the message
 * and hands dragging, closing and painting to the helpers above it, which set m.result whenever
 * they return true. Raising the window, stopping the timer and saving the placement are side
 * effects after which the message still goes on to the slots. WM_MOVING ends in clampRectToArea,
 * which shifts the very rectangle Windows is about to use.
 */
#include "framework/windowhabits.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/window.h"

namespace {

// How much of a window stays reachable at each edge.
constexpr int kReachBottom = 20;
constexpr int kReachTop = 20;
constexpr int kReachRight = 20;
constexpr int kReachLeft = 30;

void raise(HWND window)
{
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool closeBy(const ktCWindowHabits& habits, WindowMessage& m)
{
    // A copy: closing may delete the window and its habits with it.
    std::function<void()> close = habits.close;
    m.result = 0;
    // Nothing may read habits or the window once this returns; m belongs to the caller, and
    // answerHabits passes the result straight back.
    close();
    return true;
}

bool paintBackground(HWND window, const ktCWindowHabits& habits, WindowMessage& m)
{
    const ktCBitmap* picture = habits.background;
    if (m.message == WM_PAINT) {
        ktCPaintDC dc(window);
        const SIZE s = picture->getSize();
        dc.drawBitmap(0, 0, picture->handle(), RECT{0, 0, s.cx, s.cy});
        m.result = 0;
        return true;
    }
    RECT r{};
    if (!GetUpdateRect(window, &r, FALSE)) return false;
    // Source and target share the update rectangle's corner, so the restored part lines up with
    // the picture WM_PAINT draws from 0, 0.
    ktCDC(reinterpret_cast<HDC>(m.wParam)).drawBitmap(r.left, r.top, picture->handle(), r);
    if (habits.repaintAfterErase) InvalidateRect(window, &r, FALSE);
    m.result = 1;
    return true;
}

bool paintFace(HWND window, const ktCWindowHabits& habits, WindowMessage& m)
{
    if (m.message == WM_PAINT) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        habits.face(dc, nullptr);
        EndPaint(window, &ps);
        m.result = 0;
        return true;
    }
    RECT update{};
    // An erase can arrive without an update region; the whole client area is then redrawn.
    if (!GetUpdateRect(window, &update, FALSE)) GetClientRect(window, &update);
    habits.face(reinterpret_cast<HDC>(m.wParam), &update);
    m.result = 1;
    return true;
}

bool answerDrag(HWND window, ktCWindowHabits::Drag drag, WindowMessage& m)
{
    if (drag == ktCWindowHabits::Drag::None) return false;
    // The default hit test runs first so that borders and caption buttons keep their own codes.
    // Only HTCLIENT becomes HTCAPTION, which makes Windows move the window itself.
    if (drag == ktCWindowHabits::Drag::ClientArea &&
        DefWindowProcA(window, m.message, m.wParam, m.lParam) != HTCLIENT)
        return false;
    m.result = HTCAPTION;
    return true;
}

}  // namespace

void ktCWindowHabits::declarePictureWindow(std::function<void(HDC, const RECT*)> paint, std::function<void()> closeBy)
{
    face = std::move(paint);
    drag = Drag::AnyPoint;
    keepInWorkArea = true;
    close = std::move(closeBy);
    closeOnRightClick = true;
    closeOnFrameRightClick = true;
}

bool answerHabits(ktCWindow& window, WindowMessage& m)
{
    const ktCWindowHabits& habits = window.habits;
    const bool closes = static_cast<bool>(habits.close);
    switch (m.message) {
    case WM_NCHITTEST: return answerDrag(window.hwnd, habits.drag, m);
    case WM_MOVING:
        if (!habits.keepInWorkArea || !m.lParam) return false;
        clampRectToWorkArea(*reinterpret_cast<RECT*>(m.lParam));
        m.result = TRUE;
        return true;
    case WM_CLOSE: return closes && closeBy(habits, m);
    case WM_RBUTTONDOWN: return closes && habits.closeOnRightClick && closeBy(habits, m);
    case WM_NCRBUTTONDOWN: return closes && habits.closeOnFrameRightClick && closeBy(habits, m);
    case WM_LBUTTONDOWN:
        if (habits.raiseOnClick) raise(window.hwnd);
        return false;
    case WM_PARENTNOTIFY:
        if (LOWORD(m.wParam) == WM_LBUTTONDOWN && habits.raiseOnChildClick) raise(window.hwnd);
        if (LOWORD(m.wParam) == WM_RBUTTONDOWN && closes && habits.closeOnChildRightClick) return closeBy(habits, m);
        return false;
    case WM_TIMER:
        // A stopTimer of 0 means no timer, and ticks of other timers go on to the slots. Without a
        // running function the first tick closes the window.
        if (!closes || !habits.stopTimer || m.wParam != habits.stopTimer) return false;
        if (habits.running && habits.running()) return false;
        return closeBy(habits, m);
    case WM_PAINT:
    case WM_ERASEBKGND:
        // A face takes precedence: when both are set, the background picture is not drawn.
        if (habits.face) return paintFace(window.hwnd, habits, m);
        return habits.background && paintBackground(window.hwnd, habits, m);
    case WM_DESTROY:
        if (habits.stopTimer) KillTimer(window.hwnd, habits.stopTimer);
        if (habits.placementName) window.savePlacement(habits.placementName);
        return false;
    default: return false;
    }
}

void clampRectToArea(RECT& rect, const RECT& area)
{
    // With area.bottom at 1040 the limit is 1020: a top of 1100 moves by 1020 - 1100 = -80 and
    // ends at 1020, leaving 20 pixels in reach.
    if (rect.top > area.bottom - kReachBottom) OffsetRect(&rect, 0, (area.bottom - kReachBottom) - rect.top);
    if (rect.bottom < kReachTop) OffsetRect(&rect, 0, kReachTop - rect.bottom);
    if (rect.left > area.right - kReachRight) OffsetRect(&rect, (area.right - kReachRight) - rect.left, 0);
    if (rect.right < kReachLeft) OffsetRect(&rect, kReachLeft - rect.right, 0);
}

void clampRectToWorkArea(RECT& rect)
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    clampRectToArea(rect, area);
}
