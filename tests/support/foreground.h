// The foreground window in tests that run under a window manager: it hands
// the keyboard focus over when it gets to it, so a window in front at once
// may lose the front again to a hand-over still queued.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Which window is in front, and whose: what a failed foreground check says.
std::string frontWindowDescription();

// A real click in the middle of a window, with the left button or the
// right. The pointer is put there first: a press over another program's
// window (the desktop's) never reaches the test's thread.
void clickMiddleOf(HWND window, bool rightButton = false);

// A top-most window of the test's own, put in front as a user would: by a
// click. The click reaches it after every earlier focus hand-over, so once
// `clicked` is set none is left to move the front.
struct ClickedWindow {
    HWND hwnd = nullptr;
    bool clicked = false;

    ClickedWindow();
    ~ClickedWindow();
    ClickedWindow(const ClickedWindow&) = delete;
    ClickedWindow& operator=(const ClickedWindow&) = delete;

    // Sets it in front, clicks it and dispatches until the click arrived.
    bool bringInFront(DWORD timeoutMs);

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// The processes whose windows came in front while it watches, in their
// order. A thread of its own looks every millisecond or two: whether a
// window stays in front after it was brought there is the window
// manager's.
class ForegroundWatch {
public:
    ForegroundWatch();
    ~ForegroundWatch();
    ForegroundWatch(const ForegroundWatch&) = delete;
    ForegroundWatch& operator=(const ForegroundWatch&) = delete;

    bool cameInFront(DWORD processId) const;
    // The window itself came in front.
    bool cameInFront(HWND window) const;
    std::string describe() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<HWND, DWORD>> seen_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
