/*
 * Puts a window in front with real mouse input and records which windows come to the front.
 * ClickedWindow relies on its own thread dispatching messages, since its procedure sets clicked,
 * while ForegroundWatch polls on a second thread and shares its list with callers under a mutex. A
 * watch knows the window in front when it starts and later changes, so construct it before the
 * action to be observed.
 */
#include "tests/support/foreground.h"

#include "tests/support/pump.h"

std::string frontWindowDescription()
{
    HWND front = GetForegroundWindow();
    if (!front) return "no window";
    char cls[64] = {}, title[128] = {};
    GetClassNameA(front, cls, sizeof cls);
    GetWindowTextA(front, title, sizeof title);
    DWORD owner = 0;
    GetWindowThreadProcessId(front, &owner);
    return std::string("class ") + cls + " \"" + title + "\" of process " + std::to_string(owner);
}

void clickMiddleOf(HWND window, bool rightButton)
{
    RECT r{};
    GetWindowRect(window, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

ClickedWindow::ClickedWindow()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "TestClickedWindow";
    RegisterClassA(&wc);  // fails harmlessly when an earlier window made it
    hwnd = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "front", WS_POPUP | WS_VISIBLE, 0, 0, 80, 80, nullptr,
                           nullptr, wc.hInstance, this);
}

ClickedWindow::~ClickedWindow()
{
    if (hwnd) DestroyWindow(hwnd);
}

// clicked is not reset, so once a click has arrived, another call waits only for the window to be
// in front.
bool ClickedWindow::bringInFront(DWORD timeoutMs)
{
    if (!hwnd) return false;
    SetForegroundWindow(hwnd);
    clickMiddleOf(hwnd);
    return pumpUntil([&] { return clicked && GetForegroundWindow() == hwnd; }, timeoutMs);
}

LRESULT CALLBACK ClickedWindow::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The object arrives as the creation parameter. Messages sent before this one find a null
    // pointer, hence the test of self below.
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<ClickedWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_LBUTTONDOWN && self) self->clicked = true;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The thread uses the other members at once; it is declared last, so they are already constructed
// when it starts.
ForegroundWatch::ForegroundWatch()
    : thread_([this] {
          HWND last = nullptr;
          bool first = true;
          while (!stop_) {
              HWND front = GetForegroundWindow();
              // first records the opening state even when no window is in front, which is kept as
              // null with process 0.
              if (first || front != last) {
                  DWORD process = 0;
                  if (front) GetWindowThreadProcessId(front, &process);
                  std::lock_guard<std::mutex> lock(mutex_);
                  seen_.emplace_back(front, process);
                  last = front;
                  first = false;
              }
              Sleep(1);
          }
      })
{
}

ForegroundWatch::~ForegroundWatch()
{
    // The thread must end before the members it uses are destroyed.
    stop_ = true;
    thread_.join();
}

bool ForegroundWatch::cameInFront(DWORD processId) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [window, process] : seen_)
        if (process == processId) return true;
    return false;
}

bool ForegroundWatch::cameInFront(HWND window) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& seen : seen_)
        if (seen.first == window) return true;
    return false;
}

std::string ForegroundWatch::describe() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    // Entries are per window change, so processes can repeat: 12, 40, 12 means the front went to
    // process 40 and back.
    for (const auto& [window, process] : seen_) text += (text.empty() ? "" : ", ") + std::to_string(process);
    return text.empty() ? "nothing" : text;
}
