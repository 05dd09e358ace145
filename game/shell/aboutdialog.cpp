#include "game/shell/aboutdialog.h"

#include "framework/app.h"
#include "game/data/game.h"
#include "game/shell/resource.h"

const char* const kAboutTitle = "Varnokクォーラント3.0";
const char* const kAboutVersion = "Version 1.00";
const char* const kAboutRights = "(C) Varnok Quorant 制作委員会";

namespace {
// The label font: the 14-pixel bold of the game's fonts.
constexpr int kLabelFont = 7;
}  // namespace

VNQCAboutDialog::VNQCAboutDialog(ktCWindow* owner)
    : ktCDialog(MAKEINTRESOURCEA(IDD_ABOUT), owner, nullptr)
{
}

int VNQCAboutDialog::onInitDialog()
{
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    // The frame around a client area of 308 by 98, to the right of and
    // below where the template puts it.
    const int frameX = (window.right - window.left) - (client.right - client.left);
    const int frameY = (window.bottom - window.top) - (client.bottom - client.top);
    moveIntoWorkArea(window.left + 220, window.top + 40, kClientWidth + frameX, kClientHeight + frameY, true, 1);
    struct Item {
        int id;
        const char* className;
        const char* text;
        DWORD style;
        int x, y, w, h;
    } items[] = {
        {TitleText, "Static", kAboutTitle, SS_LEFT, 48, 8, 308, 14},
        {VersionText, "Static", kAboutVersion, SS_LEFT, 48, 26, 252, 14},
        {RightsText, "Static", kAboutRights, SS_LEFT, 48, 44, 252, 14},
        {OkButton, "Button", "OK", BS_PUSHBUTTON | WS_TABSTOP, 204, 66, 96, 24},
    };
    VNQCGame* game = theGame();
    for (const Item& item : items) {
        HWND control = CreateWindowExA(0, item.className, item.text, WS_CHILD | WS_VISIBLE | item.style, item.x,
                                       item.y, item.w, item.h, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)),
                                       GetModuleHandleA(nullptr), nullptr);
        if (control && game) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(game->font(kLabelFont)), TRUE);
    }
    return 1;
}

int VNQCAboutDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        // The dialog's own surface holds only the icon; the texts are its
        // controls, which paint themselves.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_GAME))) DrawIcon(dc, 8, 8, icon);
        EndPaint(hwnd, &paint);
        return 1;
    }
    case WM_CLOSE:
        result = 0;
        destroy();
        return 1;
    case WM_ACTIVATEAPP:
        return 1;
    default:
        return ktCDialog::onMessage(m);
    }
}

int VNQCAboutDialog::onCommand(WindowMessage& m, int id, int code)
{
    if (id == OkButton || id == IDOK || id == IDCANCEL) {
        result = 0;
        destroy();
        return 1;
    }
    return ktCDialog::onCommand(m, id, code);
}
