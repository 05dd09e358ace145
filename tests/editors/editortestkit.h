// What the setup-dialog tests share: driving controls with the messages
// the user's actions send, and screenshots for a person to look at (set
// VNQ_EDITOR_SHOTS to a folder).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "tests/support/windowshot.h"

#include <cstdio>
#include <functional>
#include <string>

// A click on a button, check box or radio button, as the mouse gives it.
inline void clickControl(HWND control) { SendMessageA(control, BM_CLICK, 0, 0); }

// Chooses the entry of a drop-down list whose item data is data and tells
// the owner, as a choice in the list does; false when there is none.
inline bool chooseListData(HWND dialog, int id, LPARAM data)
{
    HWND list = GetDlgItem(dialog, id);
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (static_cast<LPARAM>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != data) continue;
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        return true;
    }
    return false;
}

inline LPARAM listData(HWND dialog, int id)
{
    HWND list = GetDlgItem(dialog, id);
    const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    return at < 0 ? -1 : static_cast<LPARAM>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

inline std::string itemText(HWND dialog, int id)
{
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// A control of the window or of one of its children (a page's items).
inline HWND findDescendant(HWND window, int id)
{
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (GetDlgCtrlID(child) != s->id) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline bool itemChecked(HWND window) { return SendMessageA(window, BM_GETCHECK, 0, 0) == BST_CHECKED; }
// Sets a box without telling its owner (as a state the test starts from).
inline void presetCheck(HWND window, bool on) { SendMessageA(window, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

// A click on tab t of a tab control: the control changes its selection and
// notifies its owner itself.
inline void clickTab(HWND tabs, int t)
{
    RECT r{};
    SendMessageA(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(t), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(tabs, WM_LBUTTONUP, 0, at);
}

inline std::string editorShotsFolder() { return shotsFolderFrom("VNQ_EDITOR_SHOTS"); }

// The window as the screen shows it, as a 24-bit BMP in the shots folder
// (nothing without one).
// A window just shown may not stand on the screen yet: it is given 100 ms.
inline void writeEditorShot(HWND window, const char* name) { writeWindowShotTo(editorShotsFolder(), window, name, 100); }

// Acts once on the next dialog of that caption that opens, from a timer of
// the calling thread (so it also reaches a dialog that another dialog runs
// inside its own modal loop). One at a time.
class NestedDialogAction {
public:
    NestedDialogAction(std::string caption, std::function<void(HWND)> action)
        : caption_(std::move(caption)), action_(std::move(action))
    {
        active_ = this;
        timer_ = SetTimer(nullptr, 0, 40, &NestedDialogAction::tick);
    }
    ~NestedDialogAction()
    {
        KillTimer(nullptr, timer_);
        active_ = nullptr;
    }
    NestedDialogAction(const NestedDialogAction&) = delete;
    NestedDialogAction& operator=(const NestedDialogAction&) = delete;
    bool done() const { return done_; }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
    {
        NestedDialogAction* self = active_;
        if (!self || self->done_) return;
        HWND dialog = FindWindowA("#32770", self->caption_.c_str());
        if (!dialog || !IsWindowVisible(dialog)) return;
        self->done_ = true;
        self->action_(dialog);
    }
    static inline NestedDialogAction* active_ = nullptr;
    std::string caption_;
    std::function<void(HWND)> action_;
    bool done_ = false;
    UINT_PTR timer_ = 0;
};
