// Child-control base: keyboard navigation between linked controls, key and
// focus forwarding to the parent, and attachment to existing dialog items.
#pragma once

#include "framework/window.h"

// Messages a control posts to its parent window.
enum ControlMessage : UINT {
    // Escape pressed in the control (wParam virtual key, lParam key data).
    kControlEscape = WM_USER + 100,
    // Any other key the control passes on (wParam virtual key, lParam key data).
    kControlKey = WM_USER + 101,
    // The control got the focus (wParam the window that lost it, lParam the control).
    kControlGotFocus = WM_USER + 102,
    // The control lost the focus (wParam the window that gets it, lParam the control).
    kControlLostFocus = WM_USER + 103,
};

// Where a control is created when it is not taken from a dialog template.
struct ControlPlace {
    int x;
    int y;
    int cx;
    int cy;
};

// Registers the common-control window classes (list view, tooltip ...)
// once per process; harmless to call again.
void loadCommonControls();

class ktCControl : public ktCWindow {
public:
    ktCControl(const char* className, ktCWindow* parent, int id, DWORD style);
    ~ktCControl() override;

    // Binds to the parent dialog's item with this control's id.
    bool attachDialogItem();
    // Use the template's item when there is one (unchanged), else create a
    // new child window at place.
    bool createWithText(const char* windowText, const ControlPlace& place);
    bool createAt(const ControlPlace& place);

    int onMessage(WindowMessage& m) override;

    BYTE defaultButton = 0;
    ktCWindow* prevControl = nullptr;
    ktCWindow* nextControl = nullptr;
    BYTE forwardEscape = 0;
    BYTE forwardKeys = 0;
    BYTE notifyFocus = 0;
    BYTE focusOnHover = 0;

private:
    int onKeyDown(WindowMessage& m);
    int onGetDialogCode(WindowMessage& m);
    // Whether the control itself takes this key from the dialog manager.
    bool takesKey(WPARAM key) const;
    bool moveFocusTo(ktCWindow* target);
    void postToParent(UINT message, WPARAM wParam, LPARAM lParam) const;
    bool createPlaced(const char* windowText, const ControlPlace& place);
};
