/*
 * Fills an empty dialog with its controls by hand, then passes the typed name through a byte cut,
 * a blank-trimming rule and an emptiness check before the store callback sees it. onInitDialog
 * sizes and places the window first, and onCommand routes OK to apply. Only apply ends the dialog
 * with 1; cancelling and closing end it with 0.
 */
#include "game/infowin/renamedialog.h"

#include "game/data/sjistext.h"
#include "game/shell/windowhelpers.h"

#include <utility>
#include <vector>

namespace {

constexpr int kFont14 = 6;

}  // namespace

VNQCTroopRenameDialog::VNQCTroopRenameDialog(ktCWindow* owner, const std::string& name, Trim trim,
                                             std::function<void(const std::string&)> store)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr), owner_(owner), name_(name), trim_(trim),
      store_(std::move(store))
{
    habits.close = [this] { end(0); };
    habits.closeOnRightClick = true;
    habits.keepInWorkArea = true;
}

int VNQCTroopRenameDialog::onInitDialog()
{
    SetWindowTextA(hwnd, "部隊名の変更");
    setClientSize(hwnd, 246, 74);
    centreOverOwner(hwnd, owner_ ? owner_->hwnd : nullptr);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    moveIntoWorkArea(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, false, 1);
    const HFONT font = gameFont(kFont14);
    auto make = [&](DWORD ex, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
        HWND c = CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        if (c) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return c;
    };
    make(0, "STATIC", "部隊名の変更", SS_LEFT | SS_NOPREFIX, 4, 4, 84, 14, ItemCaption);
    HWND edit = make(WS_EX_CLIENTEDGE, "EDIT", name_.c_str(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 20, 238, 22,
                     ItemName);
    // This limits only what the user types. The name set when the edit was created is not cut by
    // it, so apply cuts the text again.
    if (edit) SendMessageA(edit, EM_LIMITTEXT, kNameBytes, 0);
    make(0, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 19, 46, 96, 24, ItemOk);
    make(0, "BUTTON", "ｷｬﾝｾﾙ", WS_TABSTOP | BS_PUSHBUTTON, 127, 46, 96, 24, ItemCancel);
    // TRUE lets the dialog manager choose the focus; FALSE below keeps the focus that was just
    // set.
    if (!edit) return TRUE;
    // The name is typed over: the edit takes the focus with all its text.
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    return FALSE;
}

void VNQCTroopRenameDialog::apply()
{
    HWND edit = GetDlgItem(hwnd, ItemName);
    const int length = edit ? GetWindowTextLengthA(edit) : 0;
    // The text length leaves out the terminating zero, so the buffer is longer. Without an edit it
    // stays all zeros and counts as an empty name.
    std::vector<char> typed(static_cast<size_t>(length) + 2, '\0');
    if (edit) GetWindowTextA(edit, typed.data(), length + 1);
    // The limit is in bytes; a double-byte character is never cut in half.
    char cut[kNameBytes + 1] = {};
    copyTextField(cut, sizeof cut, typed.data());
    std::string trimmed;
    if (trim_ == Trim::AtFirstBlank) trimmed = trimAtBlank(cut);
    else trimTrailingBlanks(trimmed, cut);
    if (trimmed.empty()) {
        MessageBoxA(hwnd, "部隊名が空白です。\n部隊名を入力してください。", "注意", MB_OK);
        return;
    }
    store_(trimmed);
    end(1);
}

int VNQCTroopRenameDialog::onCommand(WindowMessage&, int id, int)
{
    switch (id) {
    case ItemOk:
    // The buttons have ids of their own, while the dialog manager sends IDCANCEL for Escape and
    // may send IDOK for Enter, so both ids of a pair must lead to the same result.
    case IDOK: apply(); return 1;
    case ItemCancel:
    case IDCANCEL: end(0); return 1;
    default: return 0;
    }
}

int VNQCTroopRenameDialog::onMessage(WindowMessage& m)
{
    // Another program coming to the front changes nothing here.
    if (m.message == WM_ACTIVATEAPP) return 1;
    return 0;
}
