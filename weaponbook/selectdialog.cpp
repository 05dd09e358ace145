/*
 * Shows the encyclopedia's entries in an owner-drawn list that can be narrowed to one unit type
 * and sorted by kind or name, and lets the user pick one for the frame. visibleEntries is the
 * shared state: fillList rebuilds it from the filter, sortBy reorders it and drawRow paints row n
 * from its element n. The list box rows carry positions rather than entries, so a sort needs just
 * a repaint. The pick is kept in chosen and the frame is told by posted messages. onInitDialog
 * fills the filter before the list, since fillList reads the filter's selection.
 */
#include "weaponbook/selectdialog.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/vocabulary.h"
#include "game/shell/bitmapbutton.h"
#include "weaponbook/bookbuttons.h"
#include "weaponbook/bookdata.h"
#include "weaponbook/bookmessages.h"

#include <algorithm>
#include <cstring>

namespace {

// The width and row height match the 320 x 18 strip that drawRow cuts from the background bitmap.
// kCodeCount bounds the type codes the filter looks for, 0 to 56.
constexpr int kListWidth = 320;
constexpr int kRowHeight = 18;
constexpr int kHeadHeight = 48;
constexpr int kCodeCount = 57;

VNQCBitmapButton* headButton(HWND dialog, int id)
{
    return dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(dialog, id)));
}

// The position of a unit type in weapon.dat.
std::ptrdiff_t filePosition(const VNQCWeaponBookData& book, const UnitTypeRecord* t)
{
    return t - book.masterData().standardUnitTypes().data();
}

// Each round puts the first remaining element in the given order at i; i + 1 < size() keeps an
// empty list from wrapping. Equal elements may change places: 2a, 2b, 1 becomes 1, 2b, 2a.
void selectionSort(std::vector<int>& v, bool (*before)(int, int))
{
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        std::size_t best = i;
        for (std::size_t j = i + 1; j < v.size(); ++j)
            if (before(v[j], v[best])) best = j;
        if (best != i) std::swap(v[i], v[best]);
    }
}

}  // namespace

// Entries of the same code fall back to their file position, so two different records never
// compare equal and the result does not depend on the order before the sort.
bool compareEntriesByKind(int a, int b)
{
    const VNQCWeaponBookData& book = *theBook();
    const UnitTypeRecord& ta = book.entryType(a);
    const UnitTypeRecord& tb = book.entryType(b);
    if (ta.code != tb.code) return ta.code < tb.code;
    return filePosition(book, &ta) < filePosition(book, &tb);
}

bool compareEntriesByName(int a, int b)
{
    const VNQCWeaponBookData& book = *theBook();
    return lstrcmpA(book.entryType(a).name, book.entryType(b).name) < 0;
}

VNQCWeaponSelectDialog::VNQCWeaponSelectDialog(ktCWindow* owner)
    : VNQCModelessDialog(MAKEINTRESOURCEA(kBookSelectTemplate), owner), frame(owner)
{
    habits.close = [this] { requestClose(); };
    habits.closeOnRightClick = true;
    habits.closeOnChildRightClick = true;
    const VNQCWeaponBookData& book = *theBook();
    for (int i = 0; i < book.entryCount(); ++i) visibleEntries.push_back(i);
    try {
        auto rows = std::make_unique<ktCBitmap>();
        rows->loadFile(book.dataFile("list_weap.bmp", BookFolderBitmap).c_str());
        rowBitmap = std::move(rows);
    } catch (ktCError* e) {
        delete e;  // rows are drawn without their background
    }
}

VNQCWeaponSelectDialog::~VNQCWeaponSelectDialog()
{
    if (listBrush) DeleteObject(listBrush);
}

int VNQCWeaponSelectDialog::onInitDialog()
{
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    // The client rectangle starts at 0,0, so its right and bottom are its width and height. The
    // differences are the borders and title, which the size handlers in onMessage use again.
    nonClientWidth = (window.right - window.left) - client.right;
    nonClientHeight = (window.bottom - window.top) - client.bottom;

    const int scroll = GetSystemMetrics(SM_CXVSCROLL);
    const int width = kListWidth + scroll + nonClientWidth;
    const int height = 300 + nonClientHeight;
    RECT frameClient{};
    GetClientRect(frame->hwnd, &frameClient);
    POINT corner{(frameClient.right - width) / 2, (frameClient.bottom - height) / 2};
    ClientToScreen(frame->hwnd, &corner);
    moveIntoWorkArea(corner.x, corner.y, width, height, false, 1);

    COLORREF rowColour = RGB(40, 48, 40);
    if (rowBitmap) {
        ktCMemoryDC dc(nullptr);
        dc.select(rowBitmap->handle());
        rowColour = GetPixel(dc.hdc, 2, 50);
    }
    listBrush = CreateSolidBrush(rowColour);

    const VNQCWeaponBookData& book = *theBook();
    HWND filter = CreateWindowExA(WS_EX_CLIENTEDGE, "ComboBox", "",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | CBS_DROPDOWNLIST, 0, 0, 112, 128,
                                  hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSelectFilter)), theApp.instance,
                                  nullptr);
    SendMessageA(filter, WM_SETFONT, reinterpret_cast<WPARAM>(book.smallFont()), FALSE);
    fillTypeFilter();

    // Without LBS_HASSTRINGS an owner-drawn list keeps just the number given to LB_ADDSTRING. The
    // 252 pixels hold 14 rows of 18 and, with the 48 of the head, make up the client height of
    // 300.
    HWND list = CreateWindowExA(0, "ListBox", "",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT,
                                0, kHeadHeight, kListWidth + scroll, 252, hwnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSelectList)), theApp.instance, nullptr);
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(book.smallFont()), FALSE);
    SendMessageA(list, LB_SETITEMHEIGHT, 0, kRowHeight);
    listBox = std::make_unique<VNQCWeaponListBox>(list, this);
    fillList();

    new VNQCBookButton<VNQCWeaponListButton>(this, 0, kSelectByKind, 0, 24, "種別", true);
    new VNQCBookButton<VNQCWeaponListButton>(this, 1, kSelectByName, 120, 24, "名称", true);

    ShowWindow(hwnd, SW_SHOW);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(hwnd);
    sortBy(kSelectByKind, false);
    return TRUE;
}

void VNQCWeaponSelectDialog::fillTypeFilter()
{
    HWND filter = GetDlgItem(hwnd, kSelectFilter);
    const VNQCWeaponBookData& book = *theBook();
    LRESULT item = SendMessageA(filter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("全兵器タイプ"));
    // Item data 0 means every type, so a type is stored as its code + 1: code 4 becomes 5, and
    // code 0 stays distinct.
    SendMessageA(filter, CB_SETITEMDATA, item, 0);
    SendMessageA(filter, CB_SETCURSEL, item, 0);
    for (int c = 0; c < kCodeCount; ++c) {
        bool present = false;
        for (int i = 0; i < book.entryCount() && !present; ++i) present = book.entryType(i).code == c;
        if (!present) continue;
        item = SendMessageA(filter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unitTypeName(c)));
        SendMessageA(filter, CB_SETITEMDATA, item, c + 1);
    }
}

// Entries come in book order, whatever was sorted before. With no filter selected the list stays
// empty.
void VNQCWeaponSelectDialog::fillList()
{
    HWND filter = GetDlgItem(hwnd, kSelectFilter);
    HWND list = GetDlgItem(hwnd, kSelectList);
    const LRESULT selected = SendMessageA(filter, CB_GETCURSEL, 0, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    visibleEntries.clear();
    if (selected == CB_ERR) return;
    const LRESULT wanted = SendMessageA(filter, CB_GETITEMDATA, selected, 0);
    const VNQCWeaponBookData& book = *theBook();
    for (int i = 0; i < book.entryCount(); ++i) {
        if (wanted != 0 && wanted != book.entryType(i).code + 1) continue;
        // The number is the 1-based position in visibleEntries, taken before the push: 1 for the
        // first row. It stays right after a sort because the rows keep their positions while the
        // entries behind them change.
        SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(visibleEntries.size() + 1));
        visibleEntries.push_back(i);
    }
}

bool VNQCWeaponSelectDialog::pressed(int buttonId) const
{
    VNQCBitmapButton* b = headButton(hwnd, buttonId);
    return b && b->latched();
}

void VNQCWeaponSelectDialog::repaintList()
{
    HWND list = GetDlgItem(hwnd, kSelectList);
    InvalidateRect(list, nullptr, FALSE);
    UpdateWindow(list);
}

// With clickForm false the list is sorted anew and the current direction kept, as a freshly filled
// list needs. A click on the latched button turns the order round; a click on the other one
// latches it, sorts ascending and resets descending.
void VNQCWeaponSelectDialog::sortBy(int buttonId, bool clickForm)
{
    bool (*order)(int, int) = buttonId == kSelectByName ? compareEntriesByName : compareEntriesByKind;
    if (!clickForm) {
        selectionSort(visibleEntries, order);
        if (descending) std::reverse(visibleEntries.begin(), visibleEntries.end());
    } else if (pressed(buttonId)) {
        std::reverse(visibleEntries.begin(), visibleEntries.end());
        descending = descending ? 0 : 1;
    } else {
        for (int id : {kSelectByKind, kSelectByName}) {
            if (VNQCBitmapButton* b = headButton(hwnd, id)) {
                b->setLatched(id == buttonId);
                InvalidateRect(b->hwnd, nullptr, FALSE);
                UpdateWindow(b->hwnd);
            }
        }
        selectionSort(visibleEntries, order);
        descending = 0;
    }
    repaintList();
}

void VNQCWeaponListBox::onDrawItem(DRAWITEMSTRUCT* item)
{
    if (item && dialog) dialog->drawRow(item);
}

void VNQCWeaponSelectDialog::drawRow(DRAWITEMSTRUCT* item)
{
    // An itemID of -1 is sent for an empty list that has the focus.
    if (static_cast<int>(item->itemID) < 0) return;
    const VNQCWeaponBookData& book = *theBook();
    HDC dc = item->hDC;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, book.smallFont());
    ktCDC out(dc);
    const int leftEdge = item->rcItem.left, topEdge = item->rcItem.top;
    if (rowBitmap) out.drawBitmap(leftEdge, topEdge, rowBitmap->handle(), {0, 48, 320, 66});
    const int row = static_cast<int>(item->itemID);
    // The row number can run ahead of visibleEntries, since fillList adds the list box row before
    // the entry; such a row gets its background alone.
    if (row < static_cast<int>(visibleEntries.size())) {
        const UnitTypeRecord& type = book.entryType(visibleEntries[row]);
        if (const ktCBitmap* category = book.categoryBitmap()) {
            const int column = bookSymbolCode(book.masterData(), type, true);
            // Symbols sit side by side, 16 pixels each: column 3 is cut from x 48 to 64. Magenta
            // is the transparent colour.
            out.drawBitmapTransparent(leftEdge + 2, topEdge + 1, category->handle(),
                                      {column * 16, 0, column * 16 + 16, 16}, RGB(255, 0, 255));
        }
        RECT kind{leftEdge + 20, topEdge + 3, leftEdge + 116, topEdge + 15};
        DrawTextA(dc, unitTypeName(type.code), -1, &kind, DT_NOPREFIX | DT_SINGLELINE);
        // One byte more than the field, so a name that fills it still ends in a zero.
        char name[sizeof type.name + 1] = {};
        std::memcpy(name, type.name, sizeof type.name);
        RECT title{leftEdge + 124, topEdge + 3, leftEdge + 316, topEdge + 15};
        DrawTextA(dc, name, -1, &title, DT_NOPREFIX | DT_SINGLELINE);
        if (item->itemState & ODS_SELECTED) InvertRect(dc, &item->rcItem);
    }
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

// Posted, not sent: the frame acts after the current handler has returned. chosen is cleared first
// so that no earlier pick remains.
void VNQCWeaponSelectDialog::requestClose()
{
    chosen = -1;
    PostMessageA(frame->hwnd, kFrameCloseSelection, 0, 0);
}

int VNQCWeaponSelectDialog::onMessage(WindowMessage& m)
{
    const int scroll = GetSystemMetrics(SM_CXVSCROLL);
    switch (m.message) {
    case WM_SIZE:
        if (HWND list = GetDlgItem(hwnd, kSelectList))
            SetWindowPos(list, nullptr, 0, 0, kListWidth + scroll, HIWORD(m.lParam) - kHeadHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(m.lParam);
        // Equal least and greatest widths leave just the height to be dragged, down to the head
        // with no rows.
        const int width = kListWidth + scroll + nonClientWidth;
        info->ptMaxSize.x = width;
        info->ptMinTrackSize.x = width;
        info->ptMaxTrackSize.x = width;
        info->ptMinTrackSize.y = nonClientHeight + kHeadHeight;
        return 1;
    }
    case WM_SIZING: {
        auto* r = reinterpret_cast<RECT*>(m.lParam);
        // Snaps the height to whole rows: with 40 pixels of borders and 300 asked for, (300 - 40 -
        // 48) / 18 gives 11 rows and a height of 286. For a drag at the top the bottom edge stays
        // put, otherwise the top edge does.
        const int requested = r->bottom - r->top;
        const int height = nonClientHeight + kHeadHeight +
                           kRowHeight * ((requested - nonClientHeight - kHeadHeight) / kRowHeight);
        if (m.wParam == WMSZ_TOP || m.wParam == WMSZ_TOPLEFT || m.wParam == WMSZ_TOPRIGHT)
            r->top = r->bottom - height;
        else
            r->bottom = r->top + height;
        m.result = TRUE;
        return 1;
    }
    case WM_CTLCOLORLISTBOX:
        if (listBrush && reinterpret_cast<HWND>(m.lParam) == GetDlgItem(hwnd, kSelectList)) {
            m.result = reinterpret_cast<LRESULT>(listBrush);
            return 1;
        }
        return 0;
    case WM_CTLCOLORBTN:
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    default:
        return 0;
    }
}

int VNQCWeaponSelectDialog::onCommand(WindowMessage& m, int id, int code)
{
    HWND list = GetDlgItem(hwnd, kSelectList);
    switch (id) {
    case kSelectList:
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
            const LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
            if (row == LB_ERR) return 1;
            const LRESULT data = SendMessageA(list, LB_GETITEMDATA, row, 0);
            // Back from the 1-based position to an index. chosen then holds the entry itself,
            // which a later sort does not alter.
            const int index = static_cast<int>(data) - 1;
            if (index < 0 || index >= static_cast<int>(visibleEntries.size())) return 1;
            chosen = visibleEntries[index];
            if (code == LBN_DBLCLK) PostMessageA(frame->hwnd, kFrameApplySelection, 0, 0);
            return 1;
        }
        return 0;
    case kSelectFilter:
        if (code == CBN_SELCHANGE) {
            // The old pick may be filtered out, so it is dropped along with the highlight. The
            // latched button's order is then applied again in the current direction, because the
            // refill has lost it.
            fillList();
            chosen = -1;
            SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            if (pressed(kSelectByKind))
                sortBy(kSelectByKind, false);
            else if (pressed(kSelectByName))
                sortBy(kSelectByName, false);
            return 1;
        }
        return 0;
    case kSelectByKind:
    case kSelectByName:
        sortBy(id, true);
        return 1;
    default:
        return 0;
    }
}
