/*
 * Hooks window activation on the calling thread, records a message box when it first becomes
 * active and posts the click that ends it, so that the blocked call returns. Interceptors nest
 * through a thread-local pointer: the newest one answers, and they must be destroyed in reverse
 * order of construction, on the same thread, to bring the previous one back.
 */
#include "tests/support/msgbox.h"

#include <cstring>

namespace {

thread_local MessageBoxInterceptor* activeInterceptor = nullptr;

// The fuller sets are tested first: a yes/no/cancel box also has IDYES, so asking for IDYES alone
// first would report it as MB_YESNO.
UINT buttonsOf(HWND box)
{
    auto has = [box](int id) { return GetDlgItem(box, id) != nullptr; };
    if (has(IDYES) && has(IDCANCEL)) return MB_YESNOCANCEL;
    if (has(IDYES)) return MB_YESNO;
    if (has(IDABORT)) return MB_ABORTRETRYIGNORE;
    if (has(IDRETRY)) return MB_RETRYCANCEL;
    if (has(IDOK) && has(IDCANCEL)) return MB_OKCANCEL;
    return MB_OK;
}

std::string windowText(HWND window)
{
    char buffer[4096] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

MessageBoxInterceptor::MessageBoxInterceptor(int defaultAnswer) : defaultAnswer_(defaultAnswer)
{
    previous_ = activeInterceptor;
    activeInterceptor = this;
    hook_ = SetWindowsHookExA(WH_CBT, &MessageBoxInterceptor::hookProc, nullptr, GetCurrentThreadId());
}

MessageBoxInterceptor::~MessageBoxInterceptor()
{
    if (hook_) UnhookWindowsHookEx(hook_);
    activeInterceptor = previous_;
}

void MessageBoxInterceptor::onActivate(HWND box)
{
    // The box's text is the static control with id 0xFFFF.
    HWND textControl = GetDlgItem(box, 0xFFFF);
    boxes_.push_back({windowText(box), textControl ? windowText(textControl) : std::string(),
                      buttonsOf(box), GetWindow(box, GW_OWNER)});
    int answer = defaultAnswer_;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    // Posted, not sent: the box is still being activated inside the hook, and the click waits
    // until its own loop fetches messages.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
}

LRESULT CALLBACK MessageBoxInterceptor::hookProc(int code, WPARAM wParam, LPARAM lParam)
{
    MessageBoxInterceptor* self = activeInterceptor;
    if (code == HCBT_ACTIVATE && self) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char name[32] = {};
        GetClassNameA(window, name, sizeof name);
        // Only boxes not seen yet: a box is activated again when focus returns.
        bool seen = GetPropA(window, "vnq.box") != nullptr;
        if (std::strcmp(name, "#32770") == 0 && GetDlgItem(window, 0xFFFF) && !seen) {
            // Marked before the answer, so that a second activation cannot use up another queued
            // one.
            SetPropA(window, "vnq.box", reinterpret_cast<HANDLE>(1));
            self->onActivate(window);
        }
    }
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
}
