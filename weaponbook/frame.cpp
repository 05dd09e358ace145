/*
 * Starts the encyclopedia and runs its top-level window. weaponBookRun loads the data object,
 * checks DirectX, a running copy and the screen size, then makes the frame and enters the message
 * loop. The frame's open measures and sizes the window, builds the panel and sets the model view's
 * rendering going; afterwards menu commands and posted messages lead to the selection dialog, the
 * version box or the end. Steps that make or remove windows over the model hold a VNQCRenderPause,
 * and closing releases the Direct3D device before the windows go.
 */
#include "weaponbook/frame.h"

#include "framework/app.h"
#include "framework/error.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/directxversion.h"
#include "weaponbook/bookdata.h"
#include "weaponbook/bookmessages.h"
#include "weaponbook/modelview.h"
#include "weaponbook/panel.h"
#include "weaponbook/selectdialog.h"

#include <commctrl.h>

// Both limits are inclusive: 800 by 600 gives null, while 1024 by 599 gives the refusal text.
const char* screenSizeRefusal(int width, int height)
{
    if (width < 800 || height < 600)
        return "このゲームの実行に必要な画面サイズは、800×600以上です。\n"
               "画面サイズを800×600以上に変更してこのゲームを起動してください。";
    return nullptr;
}

VNQCWeaponBookFrame::VNQCWeaponBookFrame() : ktCFrameWindow(kBookFrameClass)
{
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = MAKEINTRESOURCEA(kBookMenu);
    windowClass.hIcon = LoadIconA(theApp.instance, MAKEINTRESOURCEA(kBookIcon));
    style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    text = kBookTitle;
    x = 0;
    y = 0;
    cx = 340;
    cy = 80;
    // The user's setting is read before the screen saver is switched off. The destructor writes
    // this value back, so the frame must be destroyed for the setting to return.
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &savedScreenSaver, 0);
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE);
}

VNQCWeaponBookFrame::~VNQCWeaponBookFrame()
{
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, savedScreenSaver, nullptr, SPIF_UPDATEINIFILE);
}

void VNQCWeaponBookFrame::open()
{
    try {
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        // The window is first created at the small size from the constructor, so that its borders,
        // caption and menu can be measured on the real window.
        if (!create()) throw new ktCError(0, "警告");
        RECT client{}, window{};
        GetClientRect(hwnd, &client);
        GetWindowRect(hwnd, &window);
        // Outer size less client size is the share of borders, caption and menu. With an outer
        // width of 346 and a client width of 340, w becomes 6 + 720 = 726.
        const int w = (window.right - window.left) - client.right + kClientWidth;
        const int h = (window.bottom - window.top) - client.bottom + kClientHeight;
        SetWindowPos(hwnd, nullptr, (work.right - work.left - w) / 2, (work.bottom - work.top - h) / 2, w, h,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // A menu that wraps changes the client height once more.
        GetClientRect(hwnd, &client);
        // If the menu took another row and left 640 of the 660 client rows, the window grows by
        // 20.
        if (client.bottom != kClientHeight)
            SetWindowPos(hwnd, nullptr, 0, 0, w, h + kClientHeight - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
        panel = new VNQCWeaponBookPanel(this);
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
        // The thread starts after the frame is shown and painted; with a working device the view
        // has already drawn one frame while it was being made.
        if (panel->modelView) panel->modelView->startRendering();
    } catch (ktCError* e) {
        showAndDelete(e, hwnd);
    }
}

void VNQCWeaponBookFrame::closeSelection()
{
    if (!selection) return;
    // The pause lasts until the function returns, so no frame is presented while the dialog's
    // window is being destroyed.
    VNQCRenderPause pause(panel ? panel->modelView : nullptr);
    selection->destroy();
    selection = nullptr;
}

void VNQCWeaponBookFrame::closeAll()
{
    closeSelection();
    // The render thread ends and the device is released first, which waits
    // for the frames it has queued: a frame presented while the windows are
    // being destroyed blocked the destruction (the frame's own end, which
    // gives the screen saver back, then waited for ever).
    if (panel && panel->modelView) panel->modelView->releaseDevice();
    destroy();
}

void VNQCWeaponBookFrame::applySelection()
{
    // A choice of -1 means that nothing is chosen, and the panel then keeps its entry.
    if (!selection || selection->chosen == -1 || !panel) return;
    panel->currentEntry = selection->chosen;
    panel->showCurrentEntry();
}

void VNQCWeaponBookFrame::showDeviceError()
{
    VNQCRenderPause pause(panel ? panel->modelView : nullptr);
    MessageBoxA(hwnd, "デバイスの作成に失敗しました。", "警告", MB_OK);
}

int VNQCWeaponBookFrame::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_CLOSE:
    case kFrameCloseAll:
        closeAll();
        return 1;
    case kFrameCloseSelection:
        closeSelection();
        return 1;
    case kFrameApplySelection:
        applySelection();
        return 1;
    case kFrameDeviceFailed:
        showDeviceError();
        return 1;
    default:
        return 0;
    }
}

int VNQCWeaponBookFrame::onCommand(WindowMessage&, int id, int)
{
    switch (id) {
    case kCommandSelectWeapon:
        // One selection dialog exists at a time, and the command changes nothing while it is open.
        // A dialog that could not be created leaves the pointer null, so the next command tries
        // again.
        if (!selection) {
            VNQCRenderPause pause(panel ? panel->modelView : nullptr);
            selection = new VNQCWeaponSelectDialog(this);
            if (!selection->create()) selection = nullptr;
        }
        return 1;
    case kCommandExit:
        closeAll();
        return 1;
    case kCommandAbout: {
        // The model stands still while the box is open.
        VNQCRenderPause pause(panel ? panel->modelView : nullptr);
        VNQCWeaponBookAboutDialog about(this);
        about.create();
        return 1;
    }
    default:
        return 0;
    }
}

VNQCWeaponBookAboutDialog::VNQCWeaponBookAboutDialog(ktCWindow* parentWindow)
    : ktCDialog(MAKEINTRESOURCEA(kBookAboutTemplate), parentWindow, nullptr)
{
}

int VNQCWeaponBookAboutDialog::onInitDialog()
{
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    // The client area becomes 338 by 98, so the button, ending at 234 + 96 = 330 and 66 + 24 = 90,
    // keeps 8 pixels to its right and below it.
    const int w = (window.right - window.left) - client.right + 338;
    const int h = (window.bottom - window.top) - client.bottom + 98;
    moveIntoWorkArea(window.left + 205, window.top + 40, w, h, false, 1);
    HFONT font = theBook() ? theBook()->mediumFont() : nullptr;
    struct Control {
        const char* cls;
        const char* caption;
        int id, x, y, cx, cy;
        DWORD style;
    };
    const Control controls[3] = {{"Static", kBookTitle, 1000, 48, 8, 588, 14, 0},
                                 {"Static", "Version 1.00", 1001, 48, 26, 588, 14, 0},
                                 {"Button", "OK", 1003, 234, 66, 96, 24, BS_PUSHBUTTON | WS_TABSTOP}};
    for (const Control& c : controls) {
        HWND made = CreateWindowExA(0, c.cls, c.caption, WS_CHILD | WS_VISIBLE | c.style, c.x, c.y, c.cx, c.cy, hwnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), theApp.instance, nullptr);
        if (font) SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return TRUE;
}

int VNQCWeaponBookAboutDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        DrawIcon(dc, 8, 8, LoadIconA(theApp.instance, MAKEINTRESOURCEA(kBookIcon)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        result = 0;
        endModal();
        return 1;
    default:
        return 0;
    }
}

int VNQCWeaponBookAboutDialog::onCommand(WindowMessage&, int id, int)
{
    if (id != 1003) return 0;
    result = 0;
    endModal();
    return 1;
}

void weaponBookRun(ktCApp& app)
{
    InitCommonControls();
    // The encyclopedia's buttons leave the wheel to the model view.
    VNQCBitmapButton::lastFlushedMouseMessage = WM_MBUTTONDBLCLK;

    auto* book = new VNQCWeaponBookData;
    app.owned = book;
    try {
        // The data must be complete before the frame is made, as the windows take their fonts and
        // entries from theBook().
        book->load();
    } catch (ktCError* e) {
        delete e;  // the readers have shown their own box
        return;
    }

    DWORD version = 0, platform = 0;
    getDirectXVersion(version, platform);
    if (version < kRequiredDirectXVersion) {
        MessageBoxA(nullptr, "DirectXのバージョンを新しくしてください。", "警告", MB_ICONWARNING);
        return;
    }

    // An existing mutex of this name tells that another copy runs; its window is brought forward
    // and this start ends.
    if (HANDLE existing = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kBookFrameClass)) {
        ReleaseMutex(existing);
        CloseHandle(existing);
        if (HWND first = FindWindowA(kBookFrameClass, nullptr)) SetForegroundWindow(first);
        return;
    }
    // The handle stays open until the message loop has ended, which keeps the name present for
    // later starts to find.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, kBookFrameClass);

    if (const char* refusal = screenSizeRefusal(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))) {
        MessageBoxA(nullptr, refusal, "警告", MB_ICONWARNING);
        return;
    }

    auto* frame = new VNQCWeaponBookFrame;
    app.mainWindow = frame;
    frame->open();
    try {
        app.messageLoop();
    } catch (ktCError* e) {
        showAndDelete(e, nullptr);
    }
    if (mutex) CloseHandle(mutex);
}
