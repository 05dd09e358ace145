/*
 * Turns calls for columns, rows and cells into list-view messages sent to the control's window. A
 * row comes into being through its column 0 and gets its other cells afterwards, so column 0 has
 * to be set first.
 */
#include "framework/listview.h"

#include <commctrl.h>

ktCListView::ktCListView(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCControl(WC_LISTVIEWA, parentWindow, controlId, controlStyle)
{
    loadCommonControls();
}

int ktCListView::insertColumn(int index, const char* columnText, int width)
{
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.iSubItem = index;
    // Without text the mask leaves out LVCF_TEXT, and the column is made with no heading.
    if (columnText) {
        column.mask |= LVCF_TEXT;
        column.pszText = const_cast<char*>(columnText);
    }
    return static_cast<int>(SendMessageA(hwnd, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column)));
}

int ktCListView::setItemText(int row, int column, const char* text, LPARAM data)
{
    LVITEMA item{};
    item.iItem = row;
    item.iSubItem = column;
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<char*>(text);
    if (column == 0) {
        item.mask |= LVIF_PARAM;
        item.lParam = data;
        // The list answers the index it really used, which can differ from row, for example when
        // row lies past the end; the row's other cells need that answer.
        return static_cast<int>(SendMessageA(hwnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    }
    if (!SendMessageA(hwnd, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return -1;
    return row;
}

LPARAM ktCListView::itemData(int row, int column) const
{
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // The data belongs to the row, whichever column is asked.
    (void)column;
    // A stored 0 and a missing row look the same to the caller.
    if (!SendMessageA(hwnd, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    return item.lParam;
}

std::string ktCListView::cellText(int row, int column) const
{
    char buffer[512] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = buffer;
    // Longer text is cut to 511 bytes plus the terminator; if the message fails, the zeroed buffer
    // gives an empty string.
    item.cchTextMax = sizeof buffer;
    SendMessageA(hwnd, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

int ktCListView::rowCount() const
{
    return static_cast<int>(SendMessageA(hwnd, LVM_GETITEMCOUNT, 0, 0));
}

HWND ktCListView::headerWindow() const
{
    if (HWND header = findChildByClass(WC_HEADERA)) return header;
    std::vector<HWND> children;
    listChildren(children);
    return children.empty() ? nullptr : children.front();
}

void ktCListView::setHeaderFont(HFONT font)
{
    // FALSE sets the font without asking for a redraw.
    if (HWND header = headerWindow()) SendMessageA(header, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}
