#include "framework/control.h"

#include <commctrl.h>

namespace {

bool shiftHeld()
{
    // The state that belongs to the key message being handled, as the
    // dialog manager reads it for its own Tab handling.
    return GetKeyState(VK_SHIFT) < 0;
}

// Key messages the dialog manager would take for itself. The characters of
// Tab, Enter and Escape share their codes with the virtual keys.
bool isNavigationKey(const MSG& msg)
{
    if (msg.message == WM_KEYDOWN) return true;
    return msg.message == WM_CHAR && (msg.wParam == '\t' || msg.wParam == '\r' || msg.wParam == 27);
}

}  // namespace

void loadCommonControls()
{
    static const bool loaded = [] {
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&classes) != FALSE;
    }();
    (void)loaded;
}

ktCControl::ktCControl(const char* name, ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCWindow(name, parentWindow, controlId)
{
    style = WS_CHILD | WS_VISIBLE | controlStyle;
    attachDialogItem();
}

ktCControl::~ktCControl() = default;

bool ktCControl::attachDialogItem()
{
    if (hwnd) return true;
    if (!parent || !parent->hwnd) return false;
    HWND item = GetDlgItem(parent->hwnd, id);
    if (!item) return false;
    attach(item, false);
    return true;
}

bool ktCControl::createPlaced(const char* windowText, const ControlPlace& place)
{
    x = place.x;
    y = place.y;
    cx = place.cx;
    cy = place.cy;
    if (attachDialogItem()) return true;
    text = windowText;
    bool created = create();
    // The text belongs to the caller: not kept past the creation.
    text = nullptr;
    return created;
}

bool ktCControl::createWithText(const char* windowText, const ControlPlace& place)
{
    return createPlaced(windowText, place);
}

bool ktCControl::createAt(const ControlPlace& place)
{
    return createPlaced(nullptr, place);
}

bool ktCControl::moveFocusTo(ktCWindow* target)
{
    if (!target) return false;
    SetFocus(target->hwnd);
    return true;
}

void ktCControl::postToParent(UINT message, WPARAM wParam, LPARAM lParam) const
{
    HWND parentWindow = GetParent(hwnd);
    ktCWindow* object = ktCWindow::fromHandle(parentWindow);
    if (!object) return;
    PostMessageA(object->hwnd, message, wParam, lParam);
}

int ktCControl::onKeyDown(WindowMessage& m)
{
    switch (m.wParam) {
    case VK_RETURN:
        if (defaultButton == 1) {
            PostMessageA(hwnd, BM_CLICK, 0, 0);
            return 1;
        }
        break;
    case VK_TAB:
        if (moveFocusTo(shiftHeld() ? prevControl : nextControl)) return 1;
        break;
    case VK_DOWN:
        if (moveFocusTo(nextControl)) return 1;
        break;
    case VK_UP:
        if (moveFocusTo(prevControl)) return 1;
        break;
    default:
        break;
    }
    if (forwardKeys == 1) {
        postToParent(kControlKey, m.wParam, m.lParam);
    } else if (forwardEscape == 1 && m.wParam == VK_ESCAPE) {
        postToParent(kControlEscape, m.wParam, m.lParam);
    }
    return 0;
}

bool ktCControl::takesKey(WPARAM key) const
{
    if (forwardKeys == 1) return true;
    switch (key) {
    case VK_RETURN: return defaultButton == 1;
    case VK_ESCAPE: return forwardEscape == 1;
    case VK_TAB: return (shiftHeld() ? prevControl : nextControl) != nullptr;
    case VK_DOWN: return nextControl != nullptr;
    case VK_UP: return prevControl != nullptr;
    default: return false;
    }
}

// The dialog manager handles Enter, Escape, Tab and the arrows before a
// control sees them; a control that links, clicks or forwards those keys
// asks for them here.
int ktCControl::onGetDialogCode(WindowMessage& m)
{
    auto* msg = reinterpret_cast<const MSG*>(m.lParam);
    m.result = CallWindowProcA(previousProc, hwnd, m.message, m.wParam, m.lParam);
    if (msg && msg->hwnd == hwnd && isNavigationKey(*msg) && takesKey(msg->wParam)) {
        m.result |= DLGC_WANTMESSAGE;
    }
    return 1;
}

int ktCControl::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_KEYDOWN:
        return onKeyDown(m);
    case WM_GETDLGCODE:
        return onGetDialogCode(m);
    case WM_SETFOCUS:
        if (notifyFocus == 1) postToParent(kControlGotFocus, m.wParam, reinterpret_cast<LPARAM>(this));
        return 0;
    case WM_KILLFOCUS:
        if (notifyFocus == 1) postToParent(kControlLostFocus, m.wParam, reinterpret_cast<LPARAM>(this));
        return 0;
    case WM_MOUSEMOVE:
        if (focusOnHover == 1 && GetFocus() != hwnd) SetFocus(hwnd);
        return 0;
    default:
        return 0;
    }
}
