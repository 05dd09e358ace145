/*
 * Shows a small modal box with an icon, three lines of text and a button. The dialog template
 * supplies the window; its size, place and controls are set in code when it opens, and the icon is
 * drawn at paint time. The button and the close box both end the modal loop, and the caller learns
 * nothing from the answer.
 */
#include "game/shell/aboutdialog.h"

#include "framework/control.h"
#include "game/data/game.h"
#include "game/shell/resource.h"
#include "game/shell/windowhelpers.h"

namespace {

constexpr int kTextFont = 7;

}  // namespace

VNQCAboutDialog::VNQCAboutDialog(ktCWindow* owner) : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr) {}

int VNQCAboutDialog::run()
{
    result = 0;
    runModal();
    return 0;
}

int VNQCAboutDialog::onInitDialog()
{
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    // The frame keeps its own size; the client area is set exactly.
    const int cx = (window.right - window.left) - client.right + kClientWidth;
    // Window height minus client height is what the frame takes: a window 120 high with a client
    // area of 90 has 30 of frame, so it becomes 128 for a client height of 98.
    const int cy = (window.bottom - window.top) - client.bottom + kClientHeight;
    moveIntoWorkArea(window.left + kOffsetX, window.top + kOffsetY, cx, cy, false, 1);

    const HFONT font = gameFont(kTextFont);
    const struct {
        int id;
        const char* cls;
        const char* text;
        ControlPlace place;
        DWORD style;
    } items[] = {
        {ItemTitle, "Static", kTitle, {48, 8, 308, 14}, SS_LEFT},
        {ItemVersion, "Static", kVersion, {48, 26, 252, 14}, SS_LEFT},
        {ItemRights, "Static", kRights, {48, 44, 252, 14}, SS_LEFT},
        {ItemOk, "Button", "OK", {204, 66, 96, 24}, BS_PUSHBUTTON | WS_TABSTOP},
    };
    for (const auto& item : items) {
        auto* control = new ktCControl(item.cls, this, item.id, item.style);
        // A control whose window could not be made is deleted and skipped, so the font message is
        // not sent for it and the remaining items are still tried.
        if (!control->createWithText(item.text, item.place)) {
            delete control;
            continue;
        }
        SendMessageA(control->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return 1;
}

int VNQCAboutDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        // The icon first; the default painting then validates the rest.
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_GAME));
        // The icon ends at x = 40, which keeps it clear of the text controls that start at 48.
        if (icon) DrawIconEx(dc, 8, 8, icon, 32, 32, 0, nullptr, DI_NORMAL);
        EndPaint(hwnd, &ps);
        m.result = 0;
        return 1;
    }
    case WM_CLOSE:
        result = 0;
        endModal();
        return 1;
    case WM_ACTIVATEAPP:
        return 1;
    default:
        return 0;
    }
}

int VNQCAboutDialog::onCommand(WindowMessage&, int id, int)
{
    // In a standard dialog Enter and Escape can arrive as IDOK and IDCANCEL, which differ from the
    // button's own id, so these close the box as well.
    if (id != ItemOk && id != IDOK && id != IDCANCEL) return 0;
    result = 0;
    endModal();
    return 1;
}
