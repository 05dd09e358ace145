/*
 * Shows one country's destroyed troops in an owner-drawn list whose rows stand for positions, not
 * records. A row stores just its position; painting looks it up in the game's display order, takes
 * a slot number from the upper half of the value found there and reads that record. Sorting
 * therefore reorders the vector and repaints, and the rows are not filled again. The sort key and
 * direction are file-level state shared by the header buttons and the sort. The window chooses the
 * country, passes it to the list box and keeps its own height at whole rows.
 */
#include "game/infowin/destroyedlistwindow.h"

#include "framework/settings.h"
#include "game/data/destroyedtroop.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/data/troopsort.h"
#include "game/infowin/infowindowplace.h"
#include "game/infowin/trooplistwindow.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kRowHeight = 18;
constexpr int kSlots = VNQCGame::kDestroyedListSize;
constexpr int kListWidth = 342;
// The high byte 0x02 makes this a palette-relative colour, as PALETTERGB does: on a palette
// display GDI takes the nearest palette entry instead of dithering.
constexpr COLORREF kBlack = 0x02000000 | RGB(0, 0, 0);

int border() { return GetSystemMetrics(SM_CYBORDER); }

int g_sortKey = 0;
bool g_sortDescending = false;

std::string format(const char* f, int v)
{
    char b[16];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

}  // namespace

int& destroyedSortKey() { return g_sortKey; }
bool& destroyedSortDescending() { return g_sortDescending; }

// The comparator knows no direction, so a descending order is the finished ascending one turned
// round. The key is clamped to 0-3 before it selects a comparator, and a country outside the range
// leaves every order untouched.
void sortDestroyedTroopList(VNQCGame& game, int country)
{
    if (country < 0 || country >= kCountryCount) return;
    // The order is the game's own, reordered here in place.
    auto& order = const_cast<std::vector<uint32_t>&>(game.destroyedListOrder(country));
    selectionSortTroopRefs(order, destroyedTroopComparator(std::clamp(g_sortKey, 0, 3)));
    if (g_sortDescending) std::reverse(order.begin(), order.end());
}

// ---- The list box ----

VNQCDestroyTroopListBox::VNQCDestroyTroopListBox(ktCWindow* parentWindow, int controlId)
    : ktCControl("ListBox", parentWindow, controlId,
                 WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                     LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL)
{
}

void VNQCDestroyTroopListBox::onDrawItem(DRAWITEMSTRUCT* item)
{
    VNQCGame* game = theGame();
    // Windows passes item -1 when an owner-drawn list box has nothing to draw but the focus, hence
    // the signed test.
    if (!item || static_cast<int>(item->itemID) < 0 || !game || country_ < 0 || country_ >= kCountryCount) return;
    const int position = static_cast<int>(item->itemData);
    const std::vector<uint32_t>& order = game->destroyedListOrder(country_);
    if (position < 0 || position >= static_cast<int>(order.size())) return;
    // The upper 16 bits of an order value are the slot: 0x00050002 gives slot 5. The row's
    // position says nothing about the slot once the order is sorted.
    const int slot = static_cast<int>(order[static_cast<size_t>(position)] >> 16);
    if (slot >= kSlots) return;
    const DestroyedTroopRecord& d = game->destroyedTroop(country_, slot);
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    RECT fill{r.left, r.top, r.right - 1, r.bottom - 1};
    FillRect(dc, &fill, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    HGDIOBJ oldFont = SelectObject(dc, game->font(6));
    const int viewer = game->progress().viewingCountry;
    // The shift binds before the mask, so this picks the viewer's bit out of seenBy: with seenBy
    // 0x05, viewer 2 sees the row and viewer 1 gets dashes. An unused record shows dashes to
    // everybody.
    const bool visible = d.isUsed() && viewer >= 0 && viewer < 8 && (d.seenBy >> viewer & 1);
    auto text = [&](const std::string& t, int left, int right, UINT flags) {
        RECT box{r.left + left, r.top + 2, r.left + right, r.top + 16};
        DrawTextA(dc, t.c_str(), -1, &box, DT_NOPREFIX | DT_SINGLELINE | flags);
        if (log_) log_->push_back({t, box, kBlack, flags});
    };
    text(visible ? format("%3d", d.turn) : "---", 0, 24, DT_CENTER);
    // The number needs more than the other fields: it is shown just to the country that owned the
    // troop, even when others saw the destruction.
    text(visible && viewer == country_ ? format("%3d", d.serial) : "---", 24, 48, DT_CENTER);
    text(visible ? format("%3d", d.col) : "---", 48, 69, DT_CENTER);
    // A single dot separates the two halves of the position, between the boxes that end at 69 and
    // begin at 74.
    SetPixel(dc, r.left + 72, r.top + 15, RGB(0, 0, 0));
    text(visible ? format("%3d", d.row) : "---", 74, 95, DT_CENTER);
    text(visible ? fieldText(d.name, sizeof d.name) : std::string(32, '-'), 98, 324, DT_LEFT);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // The lines stand on the last pixel of the columns that the header buttons above begin at 0,
    // 24 and 48, the third being 48 wide.
    for (int x : {23, 47, 95}) {
        MoveToEx(dc, r.left + x, r.top, nullptr);
        LineTo(dc, r.left + x, r.bottom);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
}

// ---- The window ----

VNQCDestroyTroopListWindow::VNQCDestroyTroopListWindow(ktCWindow* mainWindow)
    : ktCWindow(kClassName, mainWindow, 0), main_(mainWindow)
{
    declareToolWindowHabits(*this, {main_, WMUS_CLOSE_DESTROYTROOPLIST, kClassName});
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    text = "全滅部隊表";
}

void VNQCDestroyTroopListWindow::post(UINT message)
{
    if (main_ && main_->hwnd) PostMessageA(main_->hwnd, message, 0, 0);
}

// The order of the tests is the rule. Network and recorded games are bound to the local country
// whatever the turn; otherwise a user's country whose turn it is comes first. With viewerFallback
// the viewing country is the last resort, without it the answer is -1 and the list shows no
// country.
int VNQCDestroyTroopListWindow::chooseCountry(bool viewerFallback) const
{
    VNQCGame* game = theGame();
    if (!game) return -1;
    // A recorded game shows only what the local player may see.
    if (game->isNetworkPlay() || (game->isRunning() && game->isRecordedGame())) return game->localCountry();
    const GameProgress& p = game->progress();
    if (p.currentCountry < 8 && game->isUserCountry(p.currentCountry)) return p.currentCountry;
    if (viewerFallback && p.viewingCountry >= 0 && p.viewingCountry < 8) return p.viewingCountry;
    return -1;
}

bool VNQCDestroyTroopListWindow::create()
{
    VNQCGame* game = theGame();
    if (!game) return false;
    const SIZE frame = frameExtent(style, exStyle);
    // The frame measures are stored before the window exists, because onSizing and the
    // WM_GETMINMAXINFO answer calculate from them.
    frameWidth_ = frame.cx;
    frameHeight_ = frame.cy;
    const POINT origin = infoWindowOrigin(main_);
    auto read = [&](const char* key, int fallback) { return rememberedPlace(kClassName, key, fallback); };
    x = read("WindowPosLeft", origin.x);
    y = read("WindowPosTop", origin.y);
    cx = frameWidth_ + kListWidth;
    cy = read("WindowPosBottom", y + frameHeight_ + 2 * border() + 400) - y;
    if (!ktCWindow::create()) return false;
    RECT r{x, y, x + cx, y + cy};
    // The remembered or default height is cut to whole rows. The default leaves 380 pixels below
    // the header buttons: 380 / 18 gives 21 rows, so the list area becomes 378.
    onSizing(WMSZ_BOTTOM, r);
    moveIntoWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, true, 1);
    list_ = new VNQCDestroyTroopListBox(this, ListId);
    list_->createAt({0, 20, kListWidth, 380 + 2 * border()});
    SendMessageA(list_->hwnd, LB_SETITEMHEIGHT, 0, kRowHeight);
    SendMessageA(list_->hwnd, WM_SETREDRAW, FALSE, 0);
    // The list box has no LBS_HASSTRINGS style, so LB_ADDSTRING stores the number itself as the
    // item's data, and onDrawItem gets it back as the position. One row for each slot is added
    // once, and the count stays the same for every country.
    for (int i = 0; i < kSlots; ++i) SendMessageA(list_->hwnd, LB_ADDSTRING, 0, i);
    SendMessageA(list_->hwnd, WM_SETREDRAW, TRUE, 0);
    const struct {
        int x, width;
        const char* caption;
    } headers[4] = {{0, 24, "ターン"}, {24, 24, "部隊番号"}, {48, 48, "座標"}, {96, 228, "部隊名"}};
    for (int k = 0; k < 4; ++k)
        headers_[k] = new VNQCColumnHeaderButton(this, FirstHeaderId + k, headers[k].x, 0, headers[k].width, 20,
                                                 headers[k].caption);
    RECT c{};
    GetClientRect(hwnd, &c);
    // WM_SIZE messages that came before list_ was set placed nothing, so the list is fitted to the
    // client area here.
    MoveWindow(list_->hwnd, 0, 20, c.right, std::max<int>(0, c.bottom - 20), TRUE);
    // Both calls come after the list and the headers are made: resort uses headers_ without
    // testing them. showCountry sets the country that resort needs, and resort then latches the
    // header of the current key and takes the focus.
    showCountry(chooseCountry(true));
    resort();
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    return true;
}

bool VNQCDestroyTroopListWindow::headerLatched(int key) const { return key >= 0 && key < 4 && headers_[key]->latched(); }

// A country out of range becomes -1, which makes the list box skip its rows. A valid one is sorted
// by the current key at once, since the game holds a separate order for each country.
void VNQCDestroyTroopListWindow::showCountry(int country)
{
    VNQCGame* game = theGame();
    country_ = game && country >= 0 && country < kCountryCount ? country : -1;
    if (list_) list_->setCountry(country_);
    if (country_ < 0 || !game) return;
    sortDestroyedTroopList(*game, country_);
    InvalidateRect(list_->hwnd, nullptr, FALSE);
}

void VNQCDestroyTroopListWindow::resort()
{
    VNQCGame* game = theGame();
    if (country_ < 0 || !game) return;
    for (int k = 0; k < 4; ++k) headers_[k]->setLatched(k == destroyedSortKey());
    sortDestroyedTroopList(*game, country_);
    InvalidateRect(list_->hwnd, nullptr, FALSE);
    SetFocus(list_->hwnd);
}

// Changes the proposed window rectangle to a whole number of rows and the fixed width. The edge
// being dragged is the one that moves, so dragging the top keeps the bottom in place. The rows are
// held between 0 and the country's troop slots, or 200 while no country is shown.
void VNQCDestroyTroopListWindow::onSizing(WPARAM edge, RECT& r) const
{
    VNQCGame* game = theGame();
    const int base = frameHeight_ + 2 * border() + 20;
    const int slots = country_ >= 0 && game ? game->troopSlotCount(country_) : 200;
    const int rows = std::clamp((static_cast<int>(r.bottom - r.top) - base) / kRowHeight, 0, slots);
    const int height = base + rows * kRowHeight;
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top = r.bottom - height;
    else r.bottom = r.top + height;
    const int width = frameWidth_ + kListWidth;
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left = r.right - width;
    else r.right = r.left + width;
}

int VNQCDestroyTroopListWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    if (isSwallowedCommand(controlId)) return 1;
    if (controlId >= FirstHeaderId && controlId < FirstHeaderId + 4 && code == BN_CLICKED) {
        const int key = controlId - FirstHeaderId;
        // The direction is worked out before the key is replaced, as it depends on the old one.
        // Clicking header 1 while key 1 is ascending makes it descending; clicking header 3 next
        // starts ascending again.
        destroyedSortDescending() = key == destroyedSortKey() ? !destroyedSortDescending() : false;
        destroyedSortKey() = key;
        resort();
        return 1;
    }
    return ktCWindow::onCommand(m, controlId, code);
}

int VNQCDestroyTroopListWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    // A refresh repaints the rows from the current records but keeps the order as last sorted.
    case WMUS_INFO_REFRESH:
        if (list_) {
            InvalidateRect(list_->hwnd, nullptr, FALSE);
            SetFocus(list_->hwnd);
        }
        return 1;
    // Without the fallback, the list goes to no country when the current country is not a user's,
    // unless the game is a network or recorded one.
    case kShowViewersCountry: showCountry(chooseCountry(false)); return 1;
    case kShowCountry: showCountry(static_cast<int>(m.wParam)); return 1;
    case WM_SIZING:
        onSizing(m.wParam, *reinterpret_cast<RECT*>(m.lParam));
        m.result = TRUE;
        return 1;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(m.lParam);
        VNQCGame* game = theGame();
        const int width = frameWidth_ + kListWidth;
        const int slots = country_ >= 0 && game ? game->troopSlotCount(country_) : 200;
        // Equal minimum and maximum widths stop the user from changing the width. The height may
        // run from no rows at all to one row for each troop slot, the same limits as in onSizing.
        info->ptMaxSize.x = info->ptMinTrackSize.x = info->ptMaxTrackSize.x = width;
        info->ptMinTrackSize.y = frameHeight_ + 2 * border() + 20;
        info->ptMaxSize.y = info->ptMaxTrackSize.y = frameHeight_ + kRowHeight * slots + 2 * border() + 20;
        return 1;
    }
    case WM_SIZE:
        if (list_ && list_->hwnd)
            MoveWindow(list_->hwnd, 0, 20, LOWORD(m.lParam), std::max(0, static_cast<int>(HIWORD(m.lParam)) - 20), TRUE);
        break;
    case WM_MEASUREITEM:
        if (answerListRowHeight(m, ListId, kRowHeight)) return 1;
        break;
    default: break;
    }
    return ktCWindow::onMessage(m);
}

ktCWindow* makeDestroyedTroopListWindow(ktCWindow* owner, ktCWindow*)
{
    return createdOrDiscarded(new VNQCDestroyTroopListWindow(owner));
}

void installDestroyedTroopListWindow()
{
    VNQCToolWindowSlots::setMaker(SlotDestroyTroopList, makeDestroyedTroopListWindow);
}
