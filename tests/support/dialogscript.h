// Runs steps against a dialog from inside its modal loop, one per timer tick,
// recording whether the dialog was still open at each step. The dialog is
// found by its caption among this process's dialogs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class DialogScript {
public:
    DialogScript(std::string caption, std::vector<std::function<void(HWND)>> steps)
        : caption_(std::move(caption)), steps_(std::move(steps))
    {
        active_ = this;
        timer_ = SetTimer(nullptr, 0, 50, &DialogScript::tick);
    }
    ~DialogScript()
    {
        KillTimer(nullptr, timer_);
        active_ = nullptr;
    }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    bool finished() const { return next_ >= steps_.size(); }

    std::vector<bool> openAtStep;

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
    {
        DialogScript* self = active_;
        if (!self || self->finished()) return;
        HWND dialog = FindWindowA("#32770", self->caption_.c_str());
        if (!dialog) return;
        // The first step waits until the dialog is shown.
        if (self->next_ == 0 && !IsWindowVisible(dialog)) return;
        self->openAtStep.push_back(IsWindowVisible(dialog) != FALSE);
        self->steps_[self->next_++](dialog);
    }

    static inline DialogScript* active_ = nullptr;
    std::string caption_;
    std::vector<std::function<void(HWND)>> steps_;
    size_t next_ = 0;
    UINT_PTR timer_ = 0;
};

// A newly shown window's place as the window manager leaves it: on a loaded
// machine it reports an interim place first (the template's size, or the
// corner of the screen) and the real one later, at times more than five
// seconds later while the window manager waits for a processor. Waits
// (letting the display's events in) until placed(rect) holds or timeoutMs
// passes, and answers the last place read.
inline RECT placeOnceSettled(HWND window, const std::function<bool(const RECT&)>& placed, DWORD timeoutMs = 30000)
{
    RECT r{};
    const DWORD until = GetTickCount() + timeoutMs;
    for (;;) {
        GetWindowRect(window, &r);
        if (placed(r) || GetTickCount() >= until) return r;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Posts a button click of the dialog's item id.
inline void clickDialogItem(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
