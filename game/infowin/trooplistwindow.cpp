/*
 * Shows one country's troops in a tool window with sortable column headers and action buttons,
 * plus a small companion window that chooses the columns. setCountry picks the country, rebuild
 * has the game sort its troop references, and the list box gets a pointer to them. User input
 * enters through onCommand, while WMUS messages in onMessage refresh, re-target or re-lay out the
 * window. The option window writes the column mask to the game's options and posts a relayout,
 * after which the list window re-reads the mask to place headers, list and frame. Sort column and
 * direction are file-level state, so a new window takes over the last order.
 */
#include "game/infowin/trooplistwindow.h"

#include "game/data/cargomarks.h"
#include "game/data/game.h"
#include "game/data/gameprogress.h"
#include "game/data/sjistext.h"
#include "game/data/troopsort.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/infowindowplace.h"
#include "game/infowin/renamedialog.h"
#include "game/infowin/troopinfowindow.h"
#include "game/mapview/mapwindow.h"
#include "game/rules/commandsession.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kHeaderHeight = 20;
// Header and bottom strip together make the 36 that the size calculations below use as a literal,
// so a change to either height must be carried over there.
constexpr int kBottomStrip = 16;
// Room for the bottom strip when few columns are shown: the 102-pixel count box plus four 48-pixel
// buttons, 102 + 192 = 294.
constexpr int kMinWidth = 294;
// Added beside the columns for the scroll bar; with all columns shown the width is 756 + 18 = 774,
// the figure in create().
constexpr int kScrollRoom = 18;
// Arguments for gameFont, not pixel heights.
constexpr int kFont14 = 6, kFont12 = 8, kFont10 = 10;
// The row limit in onSizing while no country is shown.
constexpr int kNoCountrySlots = 200;

// Shared by every troop list window of the run (not saved).
int g_savedColumn = 0;
bool g_savedDescending = false;

int border() { return GetSystemMetrics(SM_CYBORDER); }


// The count's text in the count box: the 14-pixel font when the text fits
// the box, else the 12-pixel one, so that "部隊数 100/100" is never cut.
void setCountText(HWND box, const char* text)
{
    HFONT font = gameFont(kFont14);
    RECT r{};
    GetClientRect(box, &r);
    if (HDC dc = GetDC(box)) {
        HGDIOBJ old = SelectObject(dc, font);
        // The text is measured with whatever font the DC holds, so the font goes in first and the
        // old one comes back before the DC is released.
        SIZE extent{};
        GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
        SelectObject(dc, old);
        ReleaseDC(box, dc);
        if (extent.cx > r.right - r.left) font = gameFont(kFont12);
    }
    SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowTextA(box, text);
}

// Splits a caption that is too wide for one line into two halves at a
// character boundary.
void splitCaption(const char* caption, std::string& first, std::string& second)
{
    const std::string text(caption);
    std::vector<size_t> starts;
    // Collects the byte offset at which each character starts. A Shift-JIS lead byte takes its
    // second byte with it, so the cut can't fall inside a two-byte character.
    for (size_t i = 0; i < text.size(); i += isShiftJisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1) starts.push_back(i);
    // The first half gets the odd character: three characters split 2 + 1. The caption "部隊番号" has
    // starts 0, 2, 4, 6, so the index is 5 / 2 = 2 and the cut is at byte 4. A single character
    // goes wholly into the second half, since index 1 would be past the end.
    const size_t cut = starts.empty() ? 0 : starts[(starts.size() + 1) / 2 < starts.size() ? (starts.size() + 1) / 2 : 0];
    first = text.substr(0, cut);
    second = text.substr(cut);
}

}  // namespace

// ---- Header and action buttons ----

VNQCColumnHeaderButton::VNQCColumnHeaderButton(ktCWindow* parentWindow, int controlId, int left, int top, int width,
                                               int height, const char* label)
    : ktCControl("Button", parentWindow, controlId, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW), caption_(label)
{
    // The button keeps the label pointer rather than a copy, so the label must outlive it; the
    // callers here pass string literals.
    createAt({left, top, width, height});
}

// Sets the pressed look that marks the sort column. The repaint needs no erase because onDrawItem
// fills the whole rectangle.
void VNQCColumnHeaderButton::setLatched(bool on)
{
    if (latched_ == on) return;
    latched_ = on;
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

void VNQCColumnHeaderButton::onDrawItem(DRAWITEMSTRUCT* item)
{
    RECT r = item->rcItem;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    // A latched header looks the same as one being pressed, but a disabled button is drawn raised
    // even when latched.
    const bool down = !disabled && (latched_ || (item->itemState & ODS_SELECTED));
    HBRUSH face = CreateSolidBrush(disabled ? RGB(110, 112, 118) : down ? RGB(58, 72, 98) : RGB(78, 96, 128));
    FillRect(item->hDC, &r, face);
    DeleteObject(face);
    DrawEdge(item->hDC, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    SetBkMode(item->hDC, TRANSPARENT);
    SetTextColor(item->hDC, disabled ? RGB(160, 160, 164) : RGB(255, 255, 255));
    if (down) OffsetRect(&r, 1, 1);
    HGDIOBJ old = SelectObject(item->hDC, gameFont(kFont12));
    SIZE extent{};
    GetTextExtentPoint32A(item->hDC, caption_, static_cast<int>(std::strlen(caption_)), &extent);
    // A 24-pixel column leaves 22 pixels for a single line; a wider caption is split in two.
    if (extent.cx <= r.right - r.left - 2) {
        DrawTextA(item->hDC, caption_, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        // Too wide for one line: two lines of the small font.
        SelectObject(item->hDC, gameFont(kFont10));
        std::string a, b;
        splitCaption(caption_, a, b);
        // In the 20-pixel header the middle is 10, so the lines take 0 to 10 and 10 to 20. A half
        // that is still too wide is not clipped and may overhang its column.
        const int mid = (r.top + r.bottom) / 2;
        RECT top{r.left, mid - 10, r.right, mid}, bottom{r.left, mid, r.right, mid + 10};
        DrawTextA(item->hDC, a.c_str(), -1, &top, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        DrawTextA(item->hDC, b.c_str(), -1, &bottom, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
    // Even after the change to the small font, old is the font the DC came with, because only the
    // first SelectObject result was kept.
    SelectObject(item->hDC, old);
}

// ---- The troop list window ----

int VNQCTroopListWindow::savedColumn() { return g_savedColumn; }
bool VNQCTroopListWindow::savedDescending() { return g_savedDescending; }
void VNQCTroopListWindow::resetSaved()
{
    g_savedColumn = 0;
    g_savedDescending = false;
}

// Translates a column to the sort key that buildTroopList takes. The delegation column has no key,
// so the columns behind it move down by one: ColumnTroopName 5 becomes key 4, ColumnFuel 10
// becomes key 9. The result is -1 for that column and for an index outside the table.
int VNQCTroopListWindow::keyOfColumn(int col)
{
    if (col < 0 || col > 10 || col == ColumnDelegation) return -1;
    return col < ColumnDelegation ? col : col - 1;
}

VNQCTroopListWindow::VNQCTroopListWindow(ktCWindow* mainWindow)
    : ktCWindow(kClassName, mainWindow, 0), main_(mainWindow)
{
    declareToolWindowHabits(*this, {main_, WMUS_CLOSE_TROOPLIST, kClassName, false});
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    text = "部隊表";
}

VNQCTroopListWindow::~VNQCTroopListWindow() = default;

bool VNQCTroopListWindow::create()
{
    VNQCGame* game = theGame();
    // The frame extent must be known before the window exists, because onSizing and fitSize add it
    // to the client size to get the outer size.
    const SIZE frame = frameExtent(style, exStyle);
    frameWidth_ = frame.cx;
    frameHeight_ = frame.cy;
    // A first position in the main window's client area, turned into screen coordinates. It holds
    // only until restorePlacement and moveIntoWorkArea have had their say.
    POINT origin{game && game->options().flag(OptLeftInfoPanel) ? 216 : GetSystemMetrics(SM_CXVSCROLL), 0};
    if (main_ && main_->hwnd) ClientToScreen(main_->hwnd, &origin);
    x = origin.x;
    y = origin.y;
    cx = frameWidth_ + 774;
    // 360 less the 36 of header and bottom strip is 324, which is 18 rows of 18 pixels.
    cy = frameHeight_ + 2 * border() + 360;
    if (!ktCWindow::create()) return false;
    restorePlacement(kClassName, true, false);
    RECT placed{};
    GetWindowRect(hwnd, &placed);
    moveIntoWorkArea(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, true, 1);

    RECT client{};
    GetClientRect(hwnd, &client);
    list_ = new VNQCTroopListBox(this, ListId, nullptr);
    list_->createAt(0, kHeaderHeight, kTroopListAllColumnsWidth + kScrollRoom, std::max<int>(0, client.bottom - 36));
    list_->setRowCount(40);
    int left = 0;
    for (int c = 0; c < kTroopListColumns; ++c) {
        const int w = kTroopListColumnTable[c].width;
        // Headers are made at their final width for every column, shown or not, so relayoutColumns
        // only has to move, show or hide them.
        headers_[c] = new VNQCColumnHeaderButton(this, FirstHeaderId + c, left, 0, w, kHeaderHeight,
                                                 kTroopListColumnTable[c].caption);
        left += w;
    }
    toggle_ = CreateWindowExA(0, "BUTTON", ">>", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, client.right - 16, 0, 16, 16,
                              hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(OptionToggleId)), nullptr, nullptr);
    SendMessageA(toggle_, WM_SETFONT, reinterpret_cast<WPARAM>(gameFont(kFont12)), FALSE);
    const char* actionCaptions[4] = {"詳細", "名前", "位置", "解散"};
    // The ids count up from DetailId, so RenameId, LocateId and DisbandId must follow it in the
    // order of the captions. Positions are left at 0 because layoutChildren sets them.
    for (int i = 0; i < 4; ++i)
        actions_[i] = new VNQCColumnHeaderButton(this, DetailId + i, 0, 0, 48, 16, actionCaptions[i]);
    count_ = CreateWindowExA(WS_EX_STATICEDGE, "STATIC", "部隊数", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 0, 102, 16, hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(CountId)), nullptr, nullptr);
    SendMessageA(count_, WM_SETFONT, reinterpret_cast<WPARAM>(gameFont(kFont14)), FALSE);
    EnableWindow(actions_[1]->hwnd, FALSE);
    EnableWindow(actions_[3]->hwnd, FALSE);
    relayoutColumns();

    country_ = initialCountry();
    setCountry(country_);
    // Must follow setCountry, since sorting returns early without a country. The restore flag
    // brings back the saved direction instead of starting in ascending order.
    sortByColumn(g_savedColumn, true);
    updateButtons();
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    // The combo is a child of the list box, so its position is in list coordinates and its
    // notifications go to the list box first. It has no WS_VISIBLE and stays hidden until
    // openNumberCombo shows it. The height of 256 includes the dropped-down part.
    combo_ = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VSCROLL | WS_BORDER | CBS_DROPDOWNLIST, 0, 0, 42, 256,
                             list_->hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(NumberComboId)), nullptr, nullptr);
    SendMessageA(combo_, WM_SETFONT, reinterpret_cast<WPARAM>(gameFont(kFont12)), FALSE);
    return true;
}

// Network games and running recorded games are tied to the local country. Otherwise the country
// whose turn it is wins if a user plays it, then the country being viewed; -1 means that the
// window starts empty.
int VNQCTroopListWindow::initialCountry() const
{
    VNQCGame* game = theGame();
    if (!game) return -1;
    if (game->isNetworkPlay() || (game->isRunning() && game->isRecordedGame())) return game->localCountry();
    const GameProgress& p = game->progress();
    if (p.currentCountry < 8 && game->isUserCountry(p.currentCountry)) return p.currentCountry;
    if (p.viewingCountry >= 0 && p.viewingCountry < 8) return p.viewingCountry;
    return -1;
}

// Posts rather than sends, so the caller finishes before the main window acts.
void VNQCTroopListWindow::post(UINT message, WPARAM wParam)
{
    if (main_ && main_->hwnd) PostMessageA(main_->hwnd, message, wParam, 0);
}

int VNQCTroopListWindow::columnMask() const
{
    VNQCGame* game = theGame();
    return game ? troopListColumnMask(*game, 0) : 0;
}

std::string VNQCTroopListWindow::countText() const
{
    char buffer[64] = {};
    if (hwnd) GetWindowTextA(count_, buffer, sizeof buffer);
    return buffer;
}

// The left edge in client coordinates of this window, read from the button itself and so correct
// for whichever columns are shown. A hidden header still reports its last position, so callers
// check headerVisible first.
int VNQCTroopListWindow::headerLeft(int col) const
{
    RECT r{};
    GetWindowRect(headers_[col]->hwnd, &r);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r.left;
}

bool VNQCTroopListWindow::headerVisible(int col) const { return IsWindowVisible(headers_[col]->hwnd) != 0; }
bool VNQCTroopListWindow::headerLatched(int col) const { return headers_[col]->latched(); }

void VNQCTroopListWindow::setCountry(int country)
{
    VNQCGame* game = theGame();
    // A missing game or an index outside 0 to 7 becomes -1, so the other methods need only test
    // country_ for its sign.
    country_ = game && country >= 0 && country < 8 ? country : -1;
    cancelNumberCombo();
    if (country_ < 0) {
        setCountText(count_, "部隊数");
        list_->setRefs(nullptr);
        list_->setRowCount(0);
    } else {
        // Sorts first, then hands the list box the game's own reference list. The row count is the
        // number of slots, not of present troops, so rows without a present troop exist and
        // presentTroopAt has to be asked before a row is used.
        rebuild();
        list_->setRefs(&game->troopListRefs(country_));
        list_->setRowCount(game->troopSlotCount(country_));
    }
    fitSize();
}

void VNQCTroopListWindow::rebuild()
{
    VNQCGame* game = theGame();
    if (!game || country_ < 0) return;
    const int key = keyOfColumn(g_savedColumn);
    // The delegation column gives key -1 and is sorted by key 0 instead.
    game->buildTroopList(country_, key < 0 ? 0 : key, descending_ != 0);
    refreshCount();
}

void VNQCTroopListWindow::refreshCount()
{
    VNQCGame* game = theGame();
    if (!game || country_ < 0) return;
    int present = 0;
    // Only troops whose marker is 1 count as present. The total is the slot count, so 5 present
    // troops in 100 slots read "5/100", padded to three places each.
    for (int i = 0; i < game->troopCount(country_); ++i)
        if (VNQCGame::carriedMarker(game->troop(country_, i)) == 1) ++present;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "部隊数 %3d/%3d", present, game->troopSlotCount(country_));
    setCountText(count_, buffer);
}

// Sorts by a column. Choosing the latched column again flips the direction; another column starts
// ascending, unless restore is set and the saved direction was descending. In create() no header
// is latched yet, so the restoring call can't flip by accident.
void VNQCTroopListWindow::sortByColumn(int col, bool restore)
{
    if (col < 0 || col >= kTroopListColumns) return;
    g_savedColumn = col;
    if (country_ < 0) return;
    if (headers_[col]->latched()) {
        descending_ = descending_ ? 0 : 1;
    } else {
        descending_ = restore && g_savedDescending ? 1 : 0;
        for (int c = 0; c < kTroopListColumns; ++c) headers_[c]->setLatched(c == col);
    }
    // The delegation header latches but leaves the rows and the saved direction alone. The next
    // rebuild then uses key 0.
    if (col == ColumnDelegation) return;
    rebuild();
    InvalidateRect(list_->hwnd, nullptr, FALSE);
    SetFocus(list_->hwnd);
    g_savedDescending = descending_ != 0;
}

// Packs the shown headers from the left, leaving no gap for hidden ones: with the state column
// hidden, the position header moves from 96 to 48.
void VNQCTroopListWindow::relayoutColumns()
{
    const int mask = columnMask();
    int left = 0;
    for (int c = 0; c < kTroopListColumns; ++c) {
        if (mask >> c & 1) {
            SetWindowPos(headers_[c]->hwnd, nullptr, left, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
            left += kTroopListColumnTable[c].width;
        } else {
            ShowWindow(headers_[c]->hwnd, SW_HIDE);
        }
    }
    fitSize();
    InvalidateRect(list_->hwnd, nullptr, FALSE);
}

void VNQCTroopListWindow::fitSize()
{
    if (!hwnd) return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    const int width = std::max(troopListColumnsWidth(columnMask()), kMinWidth) + kScrollRoom + frameWidth_;
    // Keeps the right edge and the top fixed, so a change of columns moves the left edge.
    // WMSZ_BOTTOM then makes onSizing snap only the bottom to whole rows.
    RECT sized{r.right - width, r.top, r.right, r.bottom};
    onSizing(WMSZ_BOTTOM, sized);
    SetWindowPos(hwnd, nullptr, sized.left, sized.top, sized.right - sized.left, sized.bottom - sized.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Called directly because SetWindowPos gives no WM_SIZE when the size stays the same. That
    // happens when both the old and the new columns are narrower than kMinWidth, while the list
    // box still needs its new width.
    layoutChildren();
}

// Forces the outer rectangle to the width of the columns and to a whole number of rows, between
// none and one per slot. With 100 pixels beyond the base height, 100 / 18 gives 5 rows, so 90 are
// kept. The edge being dragged is the one that gets corrected; the opposite edge stays where it
// is.
void VNQCTroopListWindow::onSizing(WPARAM edge, RECT& r)
{
    VNQCGame* game = theGame();
    const int width = std::max(troopListColumnsWidth(columnMask()), kMinWidth) + kScrollRoom + frameWidth_;
    const int slots = country_ >= 0 && game ? game->troopSlotCount(country_) : kNoCountrySlots;
    const int base = frameHeight_ + 2 * border() + 36;
    int rows = (r.bottom - r.top - base) / kTroopListRowHeight;
    rows = std::clamp(rows, 0, slots);
    const int height = base + rows * kTroopListRowHeight;
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left = r.right - width;
    else r.right = r.left + width;
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top = r.bottom - height;
    else r.bottom = r.top + height;
}

void VNQCTroopListWindow::layoutChildren()
{
    // WM_SIZE can arrive while the window is still being created, before there are any children to
    // place.
    if (!list_ || !list_->hwnd) return;
    RECT c{};
    GetClientRect(hwnd, &c);
    const int listWidth = troopListColumnsWidth(columnMask()) + kScrollRoom;
    MoveWindow(list_->hwnd, 0, kHeaderHeight, listWidth, std::max<int>(0, c.bottom - 36 + 2 * border()), TRUE);
    const int bottom = c.bottom - kBottomStrip;
    // From left to right the strip reads disband, details, rename, locate, which is not the order
    // of the actions_ array.
    MoveWindow(actions_[0]->hwnd, c.right - 144, bottom, 48, 16, TRUE);
    MoveWindow(actions_[1]->hwnd, c.right - 96, bottom, 48, 16, TRUE);
    MoveWindow(actions_[2]->hwnd, c.right - 48, bottom, 48, 16, TRUE);
    MoveWindow(actions_[3]->hwnd, c.right - 192, bottom, 48, 16, TRUE);
    MoveWindow(count_, 0, bottom, 102, 16, TRUE);
    MoveWindow(toggle_, c.right - 16, 0, 16, 16, TRUE);
}

// Details and locating need only a present troop in the selected row. Renaming also needs the
// user's action phase with the shown country on turn, and disbanding needs the session's consent
// on top.
void VNQCTroopListWindow::updateButtons()
{
    VNQCGame* game = theGame();
    int list = -1, index = -1;
    const bool present = game && country_ >= 0 && list_->presentTroopAt(list_->selectedRow(), list, index);
    const bool userAction = present && game->isWaitingForUserPhase() && game->progress().phase == PhaseAction &&
                            game->progress().currentCountry == country_;
    EnableWindow(actions_[0]->hwnd, present);
    EnableWindow(actions_[2]->hwnd, present);
    EnableWindow(actions_[1]->hwnd, userAction);
    VNQCCommandSession* session = game ? game->commandSession() : nullptr;
    // userAction implies a present troop, so canDisband is not reached with the initial -1 values
    // of list and index.
    EnableWindow(actions_[3]->hwnd, userAction && session && session->canDisband(list, index, false));
}

// x is in client coordinates of this window; the list box starts at 0, so they match its columns.
// A click in the number column opens the combo, one in the delegation column flips the mark, and
// others do nothing more.
void VNQCTroopListWindow::onRowClicked(int x)
{
    VNQCGame* game = theGame();
    if (!game || country_ < 0 || !game->isWaitingForUserPhase() || game->progress().phase != PhaseAction) return;
    const int row = list_->selectedRow();
    int list = -1, index = -1;
    if (!list_->presentTroopAt(row, list, index)) return;
    if (x >= 0 && x < kTroopListColumnTable[ColumnNumber].width && headerVisible(ColumnNumber)) {
        openNumberCombo(row, list, index);
        return;
    }
    if (!headerVisible(ColumnDelegation)) return;
    // With all columns shown the delegation header starts at 144, so right is 176 and clicks from
    // 144 to 175 count.
    const int right = headerLeft(ColumnDelegation) + kTroopListColumnTable[ColumnDelegation].width;
    if (x >= right - 32 && x < right) {
        game->flipTroopUserMark(list, index);
        InvalidateRect(list_->hwnd, nullptr, FALSE);
    }
}

void VNQCTroopListWindow::disbandSelected()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* session = game ? game->commandSession() : nullptr;
    if (!session || country_ < 0 || !game->isWaitingForUserPhase() || game->progress().phase != PhaseAction) return;
    const char* refusal = nullptr;
    if (game->isRouteSettingRunning()) refusal = "オート移動設定中は、部隊表から解散を行うことはできません。";
    else if (session->isAutoMoveRunning()) refusal = "オート移動実行中は、部隊表から解散を行うことはできません。";
    if (refusal) {
        showMessageBox(this, refusal, "注意", MB_OK);
        return;
    }
    int list = -1, index = -1;
    if (!list_->presentTroopAt(list_->selectedRow(), list, index)) return;
    const TroopRecord& t = game->troop(list, index);
    // A troop that can't be disbanded ends this silently, so the message about a running command
    // appears only for one that otherwise could be.
    if ((t.flags & TroopInProduction) || !session->canDisband(list, index, false)) return;
    if (game->isCommandRunning()) {
        showMessageBox(this, "部隊行動中は、部隊表から解散を行うことはできません。", "注意", MB_OK);
        return;
    }
    const char* question = disbandQuestion(*game, t, list);
    // The message box belongs to this window and would leave the main window usable, so that is
    // disabled by hand. It is enabled again only if it was enabled before, which keeps a disabling
    // done elsewhere in force.
    const bool mainEnabled = main_ && main_->hwnd && IsWindowEnabled(main_->hwnd);
    if (mainEnabled) EnableWindow(main_->hwnd, FALSE);
    const int answer = showMessageBox(this, question, "解散確認", MB_YESNO);
    if (mainEnabled) EnableWindow(main_->hwnd, TRUE);
    if (answer != IDYES) return;
    session->disbandTroop(list, index);
    // The disbanded troop's row goes behind the present ones.
    rebuild();
    InvalidateRect(list_->hwnd, nullptr, FALSE);
    // The same row may now hold another troop or none, so the buttons are worked out again after
    // the rebuild.
    updateButtons();
}

// Fills the combo with the free numbers plus the troop's own, which is preselected, and lays it
// over the row. editingIndex_ remembers the troop for closeNumberCombo, because the selection may
// have moved by then.
void VNQCTroopListWindow::openNumberCombo(int row, int list, int index)
{
    VNQCGame* game = theGame();
    if (!game || country_ < 0 || !combo_) return;
    editingIndex_ = index;
    SendMessageA(combo_, CB_RESETCONTENT, 0, 0);
    std::vector<int> free;
    game->collectFreeTroopNumbers(country_, free);
    std::sort(free.begin(), free.end());
    const int own = game->troop(list, index).serial;
    bool placed = false;
    auto add = [&](int number, bool select) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%3d", number);
        const LRESULT at = SendMessageA(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(buffer));
        // The number is stored as item data, so closeNumberCombo doesn't have to parse the padded
        // text.
        SendMessageA(combo_, CB_SETITEMDATA, static_cast<WPARAM>(at), number);
        if (select) SendMessageA(combo_, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    };
    // Merges the own number into the sorted free ones. With 5 as the own number and 2 and 7 free,
    // the entries are 2, 5, 7. If 5 is also in the free list, it is skipped there and so appears
    // once.
    for (int n : free) {
        if (!placed && own < n) {
            add(own, true);
            placed = true;
        }
        if (n != own) add(n, false);
    }
    // Reached when no free number is larger than the own one, or none is free at all; it then goes
    // last.
    if (!placed) add(own, true);
    const int top = static_cast<int>(SendMessageA(list_->hwnd, LB_GETTOPINDEX, 0, 0));
    // Row 25 with row 20 at the top lands at (25 - 20) * 18 = 90 in the list box.
    SetWindowPos(combo_, HWND_TOP, 0, (row - top) * kTroopListRowHeight, 42, 256, SWP_SHOWWINDOW);
    SetFocus(combo_);
}

// Takes over the chosen number and hides the combo. An editingIndex_ of -1 means that no edit is
// open, and resetting it keeps a second close message from writing again.
void VNQCTroopListWindow::closeNumberCombo()
{
    VNQCGame* game = theGame();
    const LRESULT chosen = combo_ ? SendMessageA(combo_, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (game && editingIndex_ >= 0 && country_ >= 0 && chosen != CB_ERR) {
        const int number = static_cast<int>(SendMessageA(combo_, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
        game->setTroopSerial(country_, editingIndex_, number);
    }
    editingIndex_ = -1;
    if (combo_) ShowWindow(combo_, SW_HIDE);
    InvalidateRect(list_->hwnd, nullptr, FALSE);
}

void VNQCTroopListWindow::locateSelected()
{
    VNQCGame* game = theGame();
    int list = -1, index = -1;
    if (!game || country_ < 0 || !list_->presentTroopAt(list_->selectedRow(), list, index)) return;
    auto* main = dynamic_cast<VNQCMainWindow*>(main_);
    if (!main) return;
    // The panel shows the troop and the map window centres and blinks it.
    if (VNQCInfoPanelWindow* panel = main->infoPanel())
        if (panel->hwnd) PostMessageA(panel->hwnd, WMUS_PANEL_TROOP, static_cast<WPARAM>(list), index);
    if (VNQCMapWindow* map = main->mapWindow())
        if (map->hwnd) PostMessageA(map->hwnd, WMUS_NOTIFY_BLINK_TROOP, static_cast<WPARAM>(list), index);
}

void VNQCTroopListWindow::showSelectedDetails()
{
    int list = -1, index = -1;
    if (country_ < 0 || !list_->presentTroopAt(list_->selectedRow(), list, index)) return;
    const bool mainEnabled = main_ && main_->hwnd && IsWindowEnabled(main_->hwnd);
    if (mainEnabled) EnableWindow(main_->hwnd, FALSE);
    // A local object: it is destroyed when this method returns, so run() has to last until the
    // window is finished with.
    VNQCTroopInfoWindow window(this, list, index, false);
    window.run();
    if (mainEnabled) EnableWindow(main_->hwnd, TRUE);
}

void VNQCTroopListWindow::renameSelected()
{
    VNQCGame* game = theGame();
    if (!game || country_ < 0) return;
    VNQCCommandSession* session = game->commandSession();
    const char* refusal = nullptr;
    if (game->isCommandRunning()) refusal = "部隊行動中は、部隊名の変更を行うことはできません。";
    else if (session && session->isAutoMoveRunning()) refusal = "オート移動実行中は、部隊名の変更を行うことはできません。";
    else if (game->isRouteSettingRunning()) refusal = "オート移動設定中は、部隊銘の変更を行うことはできません。";
    if (refusal) {
        showMessageBox(this, refusal, "注意", MB_OK);
        return;
    }
    int list = -1, index = -1;
    if (!list_->presentTroopAt(list_->selectedRow(), list, index) || index >= game->troopCount(list)) return;
    const bool mainEnabled = main_ && main_->hwnd && IsWindowEnabled(main_->hwnd);
    if (mainEnabled) EnableWindow(main_->hwnd, FALSE);
    // The callback captures this method's locals by reference, so it may be used only while the
    // dialog runs. The name is cut at the size of the record's field.
    VNQCTroopRenameDialog dialog(this, fieldText(game->troop(list, index).name, sizeof(TroopRecord::name)),
                                 VNQCTroopRenameDialog::Trim::AtFirstBlank, [&](const std::string& name) {
                                     // Looked up again: the list may have changed while the dialog was open.
                                     if (index >= game->troopCount(list)) return;
                                     TroopRecord& troop = game->troop(list, index);
                                     copyTextField(troop.name, sizeof troop.name, name.c_str());
                                 });
    const int answer = dialog.run();
    if (mainEnabled) EnableWindow(main_->hwnd, TRUE);
    // With another answer there is no log entry, no change of the saved flag and no repaint.
    if (answer != 1) return;
    if (game->isRecordedGame()) game->logTroopRename(index);
    game->setSavedFlag(0);
    InvalidateRect(list_->hwnd, nullptr, FALSE);
    SetFocus(list_->hwnd);
    if (auto* main = dynamic_cast<VNQCMainWindow*>(main_))
        if (VNQCInfoPanelWindow* panel = main->infoPanel())
            if (panel->hwnd) PostMessageA(panel->hwnd, WMUS_PANEL_TROOP_AGAIN, 0, 0);
}

int VNQCTroopListWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    switch (controlId) {
    case 1:
    case 2: return 1;  // Enter and Escape do not close the list
    case ListId:
        if (code == LBN_SELCHANGE) {
            updateButtons();
            // LBN_SELCHANGE carries no mouse position, so the cursor is read and converted to this
            // window's coordinates.
            POINT at{};
            GetCursorPos(&at);
            ScreenToClient(hwnd, &at);
            onRowClicked(at.x);
        }
        if (code == LBN_DBLCLK) locateSelected();
        return 1;
    case LocateId: locateSelected(); return 1;
    case DetailId: showSelectedDetails(); return 1;
    case RenameId: renameSelected(); return 1;
    case DisbandId: disbandSelected(); return 1;
    case OptionToggleId: {
        SetFocus(actions_[2]->hwnd);
        auto* main = dynamic_cast<VNQCMainWindow*>(main_);
        // The toggle is only posted, so this is still the state before it. A visible option window
        // is about to go, and the label returns to ">>".
        const bool visible = main && main->toolWindows().isCompanionVisible(SlotTroopList);
        SetWindowTextA(toggle_, visible ? ">>" : "<<");
        post(WMUS_TOGGLE_TROOPLISTOPTION);
        return 1;
    }
    default: break;
    }
    if (controlId >= FirstHeaderId && controlId < FirstHeaderId + kTroopListColumns && code == BN_CLICKED) {
        sortByColumn(controlId - FirstHeaderId, false);
        return 1;
    }
    return ktCWindow::onCommand(m, controlId, code);
}

int VNQCTroopListWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WMUS_TROOPLIST_REFRESH:
        cancelNumberCombo();
        // A non-zero wParam asks for a new sort as well; zero only recounts and leaves the row
        // order as it is.
        if (m.wParam && country_ >= 0) rebuild();
        else refreshCount();
        InvalidateRect(list_->hwnd, nullptr, FALSE);
        SetFocus(list_->hwnd);
        updateButtons();
        return 1;
    case WMUS_TROOPLIST_SHOW_CURRENT: {
        VNQCGame* game = theGame();
        // Chosen as in initialCountry but without falling back on the viewed country, so the list
        // is emptied when no user country is on turn.
        int n = -1;
        if (game && (game->isNetworkPlay() || (game->isRunning() && game->isRecordedGame()))) n = game->localCountry();
        else if (game && game->progress().currentCountry < 8 && game->isUserCountry(game->progress().currentCountry))
            n = game->progress().currentCountry;
        setCountry(n);
        updateButtons();
        return 1;
    }
    case WMUS_TROOPLIST_SHOW_COUNTRY:
        // The low byte is read as signed: 0xFF becomes -1 and clears the list, while 3 shows
        // country 3.
        setCountry(static_cast<int>(static_cast<int8_t>(m.wParam & 0xFF)) < 0 ? -1 : static_cast<int>(m.wParam));
        updateButtons();
        return 1;
    case WMUS_TROOPLIST_RELAYOUT: relayoutColumns(); return 1;
    case WMUS_TROOPLIST_NUMBER_CLOSED: closeNumberCombo(); return 1;
    case WMUS_TROOPLIST_BUTTONS: updateButtons(); return 1;
    case WM_SIZING:
        // The rectangle is changed in place, and TRUE tells Windows that it was, so the frame
        // snaps to whole rows during the drag.
        onSizing(m.wParam, *reinterpret_cast<RECT*>(m.lParam));
        m.result = TRUE;
        return 1;
    case WM_SIZE: layoutChildren(); break;
    case WM_MEASUREITEM:
        // This can arrive while the list box is still being created, so it is matched by control
        // id rather than by window handle.
        if (answerListRowHeight(m, ListId, kTroopListRowHeight)) return 1;
        break;
    default: break;
    }
    return ktCWindow::onMessage(m);
}

// ---- The column option window ----

VNQCTroopListOptionWindow::VNQCTroopListOptionWindow(ktCWindow* mainWindow, ktCWindow* troopList)
    : ktCWindow(kClassName, mainWindow, 0), partner_(troopList)
{
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DLGFRAME;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_MENU);
    text = "";
}

bool VNQCTroopListOptionWindow::create()
{
    VNQCGame* game = theGame();
    if (!game) return false;
    // Counts the check boxes first, since the window height depends on them. The loop that creates
    // them must skip the same columns. boxCount_ is not reset here, so create() is meant to run
    // once per object.
    for (int c = 0; c < kTroopListColumns; ++c) {
        if (c == ColumnLevel && !isLevelColumnAllowed(*game)) continue;
        if (c == ColumnFatigue && !isFatigueColumnAllowed(*game)) continue;
        ++boxCount_;
    }
    // A 20-pixel title row and 16 pixels per box: all 11 columns need 16 * 11 + 20 = 196.
    RECT r{0, 0, 74, 16 * boxCount_ + 20};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    cx = r.right - r.left;
    cy = r.bottom - r.top;
    const POINT place = companionPlace(partner_);
    x = place.x;
    y = place.y;
    if (!ktCWindow::create()) return false;
    HFONT font = gameFont(kFont12);
    HWND title = CreateWindowExA(0, "STATIC", "表示項目", WS_CHILD | WS_VISIBLE, 4, 4, 48, 12, hwnd, nullptr, nullptr, nullptr);
    SendMessageA(title, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const int mask = game->options().value(OptTroopListOption);
    int k = 0;
    for (int c = 0; c < kTroopListColumns; ++c) {
        if (c == ColumnLevel && !isLevelColumnAllowed(*game)) continue;
        if (c == ColumnFatigue && !isFatigueColumnAllowed(*game)) continue;
        // k packs the boxes without gaps, while the id keeps the column's table index, so
        // onCommand can get the column back by subtracting 1024. Skipped columns have no box in
        // boxes_.
        boxes_[c] = CreateWindowExA(0, "BUTTON", kTroopListColumnTable[c].caption, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                                    4, 20 + 16 * k, 66, 14, hwnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(1024 + c)), nullptr, nullptr);
        SendMessageA(boxes_[c], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SendMessageA(boxes_[c], BM_SETCHECK, (mask >> c & 1) ? BST_CHECKED : BST_UNCHECKED, 0);
        ++k;
    }
    return true;
}

int VNQCTroopListOptionWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    const int c = controlId - 1024;
    VNQCGame* game = theGame();
    if (c >= 0 && c < kTroopListColumns && boxes_[c] && game && code == BN_CLICKED) {
        // Starts from the stored setting and changes one bit, so the bits of columns that the
        // rules hide are kept. Unticking the state column, bit 2, turns 0x7FF into 0x7FB.
        int mask = game->options().value(OptTroopListOption);
        if (SendMessageA(boxes_[c], BM_GETCHECK, 0, 0) == BST_CHECKED) mask |= 1 << c;
        else mask &= ~(1 << c);
        game->options().set(OptTroopListOption, mask);
        if (partner_ && partner_->hwnd) PostMessageA(partner_->hwnd, WMUS_TROOPLIST_RELAYOUT, 0, 0);
        return 1;
    }
    return ktCWindow::onCommand(m, controlId, code);
}

int VNQCTroopListOptionWindow::onMessage(WindowMessage& m)
{
    // Swallowed, so a close request does not destroy the window; the list window's toggle button
    // asks the main window to show or hide it.
    if (m.message == WM_CLOSE) return 1;
    return ktCWindow::onMessage(m);
}

// The second parameter goes unused here: the list has no partner, while the option window needs
// the list to place itself beside it and to post the relayout.
ktCWindow* makeTroopListWindow(ktCWindow* owner, ktCWindow*)
{
    return createdOrDiscarded(new VNQCTroopListWindow(owner));
}

ktCWindow* makeTroopListOptionWindow(ktCWindow* owner, ktCWindow* list)
{
    return createdOrDiscarded(new VNQCTroopListOptionWindow(owner, list));
}

// Ties each tool window slot to its maker. SlotTroopList is also the slot that the toggle button
// asks about when it picks its label.
void installTroopListWindows()
{
    VNQCToolWindowSlots::setMaker(SlotTroopList, makeTroopListWindow);
    VNQCToolWindowSlots::setMaker(SlotTroopListOption, makeTroopListOptionWindow);
}
