/*
 * Helpers the editor dialogs share for making child controls, reading and setting their values,
 * and drawing rows and backgrounds. The make functions build a framework control and pass it to
 * one common step that creates its window, sets its font and returns the handle, or null on
 * failure. Callers then work with plain window handles. Fonts and pictures have fallbacks, so a
 * dialog can still be shown when one is missing.
 */
#include "game/editors/dialogcontrols.h"

#include "framework/bitmap.h"
#include "framework/controls.h"
#include "framework/error.h"
#include "framework/edit.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "framework/dc.h"
#include "game/shell/filehook.h"
#include "game/shell/windowhelpers.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kLabelFont = 8;   // 12 pixels, normal
constexpr int kButtonFont = 9;  // 12 pixels, bold

// Takes over the control object: if its window can't be created the object is deleted here, so the
// caller must not touch it after a null result. A null font means the label font.
HWND place(ktCControl* control, const char* text, int x, int y, int cx, int cy, HFONT font)
{
    if (!control->createWithText(text, ControlPlace{x, y, cx, cy})) {
        delete control;
        return nullptr;
    }
    SendMessageA(control->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : editorLabelFont()), FALSE);
    return control->hwnd;
}

}  // namespace

HFONT editorLabelFont() { return gameFont(kLabelFont); }
// Falls back to the label font when there is no game or the game has no font of that index.
HFONT editorFont(int index)
{
    VNQCGame* game = theGame();
    HFONT font = game ? game->font(index) : nullptr;
    return font ? font : editorLabelFont();
}

// Turns a failed load into null. The error is thrown as a pointer, so it has to be deleted here;
// drawWindowPicture fills with a plain colour when given null.
std::unique_ptr<ktCBitmap> loadEditorPicture(const char* name)
{
    try {
        auto bitmap = std::make_unique<ktCBitmap>();
        bitmap->loadFile(dataPath(name, DataFolderBitmap).c_str());
        return bitmap;
    } catch (ktCError* e) {
        delete e;
        return nullptr;
    }
}

// The result is cut at 255 bytes, the buffer less its terminator. Arguments must match the format
// exactly, so a std::string has to be passed as c_str().
std::string formatText(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}
HFONT editorButtonFont() { return gameFont(kButtonFont); }

// The bitmap is made to match the target, not the memory context, which starts out monochrome and
// would lose the colours.
VNQCRowCanvas::VNQCRowCanvas(HDC target, int w, int h)
    : target_(target), bitmap_(CreateCompatibleBitmap(target, w, h)), memory_(target, bitmap_.handle), w_(w), h_(h)
{
}

void VNQCRowCanvas::present(int x, int y) const { BitBlt(target_, x, y, w_, h_, memory_.hdc, 0, 0, SRCCOPY); }

HWND makeStatic(ktCWindow* parent, int id, const char* text, int x, int y, int cx, int cy, DWORD style, HFONT font)
{
    return place(new ktCStatic(parent, id, SS_LEFT | SS_NOPREFIX | style), text, x, y, cx, cy, font);
}

HWND makeButton(ktCWindow* parent, int id, const char* text, int x, int y, int cx, int cy, DWORD style, HFONT font)
{
    return place(new ktCPushButton(parent, id, style | WS_TABSTOP), text, x, y, cx, cy, font);
}

HWND makeEdit(ktCWindow* parent, int id, const char* text, int x, int y, int cx, int cy, int maxBytes, bool digits,
              DWORD style, HFONT font)
{
    auto* edit = new ktCEdit(parent, id, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | style);
    if (digits) edit->setAcceptedChars("0123456789");
    HWND window = place(edit, text, x, y, cx, cy, font);
    // The limit applies to what the user types; text set by the program, such as the initial text
    // above, is not cut by it. Zero or less leaves the control's default limit.
    if (window && maxBytes > 0) SendMessageA(window, EM_LIMITTEXT, static_cast<WPARAM>(maxBytes), 0);
    return window;
}

// For a drop list, cy includes the opened list and not just the closed box, so a small value
// leaves little room for entries.
HWND makeDropList(ktCWindow* parent, int id, int x, int y, int cx, int cy, HFONT font)
{
    return place(new ktCComboBox(parent, id, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP), nullptr, x, y, cx, cy, font);
}

HWND makeTabs(ktCWindow* parent, int id, int x, int y, int cx, int cy, HFONT font)
{
    // The tab control's window class comes from the common controls library, which must be loaded
    // before the window is created.
    loadCommonControls();
    return place(new ktCTabControl(parent, id, WS_CLIPSIBLINGS | WS_TABSTOP), nullptr, x, y, cx, cy,
                 font ? font : editorButtonFont());
}

int addListEntry(HWND list, const char* text, LPARAM data)
{
    // The data is attached at the index the list returns, since a sorting list may insert the text
    // elsewhere than at the end. A negative result means the entry was not added.
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at >= 0) SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
    return static_cast<int>(at);
}

LPARAM selectedListData(HWND list, LPARAM fallback)
{
    const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (at < 0) return fallback;
    return static_cast<LPARAM>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Selects the first entry carrying this data; if none does, the selection stays as it was.
// CB_SETCURSEL sends the parent no change notice, so a caller must refresh whatever depends on the
// choice.
bool selectListData(HWND list, LPARAM data)
{
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (static_cast<LPARAM>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != data) continue;
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return true;
    }
    return false;
}

// With maxBytes of zero or less the whole text is returned. Otherwise it is copied into a field
// one byte larger than the limit, which leaves room for the terminator.
std::string controlText(HWND control, int maxBytes)
{
    const int length = GetWindowTextLengthA(control);
    std::vector<char> buffer(static_cast<size_t>(length) + 2, '\0');
    GetWindowTextA(control, buffer.data(), length + 1);
    if (maxBytes <= 0) return buffer.data();
    std::vector<char> cut(static_cast<size_t>(maxBytes) + 1, '\0');
    copyTextField(cut.data(), cut.size(), buffer.data());
    return cut.data();
}

// Reads leading digits and stops at the first other character: "12ab" gives 12, an empty text 0.
// Numbers too large are held at the limits of long long.
long long controlNumber(HWND control)
{
    const std::string text = controlText(control);
    return std::strtoll(text.c_str(), nullptr, 10);
}

void setControlNumber(HWND control, long long value)
{
    SetWindowTextA(control, std::to_string(value).c_str());
}

bool isChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void setChecked(HWND button, bool on) { SendMessageA(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
void showControl(HWND control, bool shown)
{
    // SW_SHOWNA shows the control without activating it, so the focus is not disturbed.
    if (control) ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
}
void enableControl(HWND control, bool enabled)
{
    if (control) EnableWindow(control, enabled ? TRUE : FALSE);
}

bool scrollsList(const WindowMessage& m, UINT wheelMessage)
{
    switch (m.message) {
    case WM_MOUSEWHEEL:
    case WM_HSCROLL:
    case LB_SETTOPINDEX: return true;
    // The end of a scroll moves nothing, so it needs no repaint.
    case WM_VSCROLL: return LOWORD(m.wParam) != SB_ENDSCROLL;
    case WM_KEYDOWN:
        switch (m.wParam) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: return true;
        default: return false;
        }
    default: return m.message == wheelMessage;
    }
}

VNQCBackdropListBox::VNQCBackdropListBox(ktCWindow* parent, int id, DWORD style,
                                         std::function<void(DRAWITEMSTRUCT*)> draw)
    : ktCControl("ListBox", parent, id, style),
      draw_(std::move(draw)),
      wheelMessage_(RegisterWindowMessageA("MSWHEEL_ROLLMSG"))
{
}

int VNQCBackdropListBox::onMessage(WindowMessage& m)
{
    // A list box scrolls by shifting the pixels already on the screen and drawing just the
    // uncovered rows. Invalidating the whole window has the visible rows drawn again, so a
    // background tied to the window does not travel with them.
    if (scrollsList(m, wheelMessage_)) InvalidateRect(hwnd, nullptr, FALSE);
    return ktCControl::onMessage(m);
}

void VNQCBackdropListBox::onDrawItem(DRAWITEMSTRUCT* item)
{
    if (draw_) draw_(item);
}

// The same rectangle serves as source and destination, so the picture stays fixed to the window's
// origin and a partial repaint fits what is around it. A null rectangle means the whole area.
void drawWindowPicture(HDC target, const ktCBitmap* picture, const RECT* only, int w, int h, COLORREF fallback)
{
    ktCDC dc(target);
    const RECT all{0, 0, w, h};
    const RECT& part = only ? *only : all;
    if (picture)
        dc.drawBitmap(part.left, part.top, picture->handle(), part);
    else
        dc.fillRect(part.left, part.top, part.right - part.left, part.bottom - part.top, fallback);
}

// The buffer is read as well as written: it must hold a terminated name or an empty string
// beforehand, which the dialog shows first. False covers both cancelling and an error.
bool chooseFileName(HWND owner, const FileChoice& choice, char (&file)[MAX_PATH])
{
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = choice.filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = choice.folder.c_str();
    ofn.lpstrTitle = choice.title;
    ofn.lpstrDefExt = choice.extension;
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
    if (choice.hookMissing) {
        ofn.Flags |= OFN_ENABLEHOOK;
        ofn.lpfnHook = openFileNotFoundHook;
    }
    return (choice.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn)) != FALSE;
}
