// Answers and records every message box of the calling thread, so no test
// ever blocks on one.
#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

struct CapturedBox {
    std::string caption;
    std::string text;
    UINT buttons;  // MB_OK, MB_YESNO, ... as read from the box's buttons
    HWND owner;
};

class MessageBoxInterceptor {
public:
    // defaultAnswer: the id posted when no queued answer is left.
    explicit MessageBoxInterceptor(int defaultAnswer = IDOK);
    ~MessageBoxInterceptor();
    MessageBoxInterceptor(const MessageBoxInterceptor&) = delete;
    MessageBoxInterceptor& operator=(const MessageBoxInterceptor&) = delete;

    // Answers for the next boxes, in order (IDYES, IDNO, IDOK, IDCANCEL ...).
    void queueAnswer(int answer) { answers_.push_back(answer); }

    const std::vector<CapturedBox>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam);
    void onActivate(HWND box);

    HHOOK hook_ = nullptr;
    MessageBoxInterceptor* previous_ = nullptr;
    int defaultAnswer_;
    std::deque<int> answers_;
    std::vector<CapturedBox> boxes_;
};
