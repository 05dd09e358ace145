/*
 * Shows the weapon list as a resizable tool window: a combo of production types, six layer
 * buttons, four sort buttons and an owner-drawn list box. The rows belong to the game object, and
 * the list box only holds the address of that list. A change to production type or layer therefore
 * runs in a fixed order: store the choice, rebuild and re-sort the game's list, then refill the
 * rows. A sort click skips the rebuild. Drawing composes each row off-screen from the unit type
 * record, while sizing keeps the width fixed and the height at whole rows.
 */
#include "game/infowin/weaponlistwindow.h"

#include "framework/dc.h"
#include "framework/settings.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/data/vocabulary.h"
#include "game/infowin/infowindowplace.h"
#include "game/infowin/palettebase.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Shared by the list's item height, the off-screen row canvas and the height snapping; the
// background strip cut from the row picture, 48 to 66, is also this high.
constexpr int kRowHeight = 18;
// Client area above the list: the combo and layer buttons come first, then the sort buttons at y
// 24.
constexpr int kTop = 48;
// The high byte 2 marks a palette-relative colour, so GDI matches black against the logical
// palette of the DC.
constexpr COLORREF kBlack = 0x02000000 | RGB(0, 0, 0);
constexpr const char* kSortCaptions[4] = {"タイプ", "兵器名", "機数", "価格"};

// The first two characters of a layer's name, for the narrow filter buttons.
std::string shortLayerName(int layer)
{
    // Counts bytes, not characters: two double-byte characters give 4, one single-byte and one
    // double-byte give 3. A name that ends in a lone lead byte would push the count past its end,
    // hence the clamp to the name's size.
    const std::string name = layerName(layer);
    size_t at = 0;
    for (int k = 0; k < 2 && at < name.size(); ++k) at += isShiftJisLeadByte(static_cast<unsigned char>(name[at])) ? 2 : 1;
    return name.substr(0, std::min(at, name.size()));
}

// The layer buttons receive c_str() pointers into these strings, so they have static storage and
// outlive create().
std::string layerCaptions[6];

}  // namespace

VNQCWeaponListWindow::VNQCWeaponListWindow(ktCWindow* mainWindow)
    : ktCWindow(kClassName, mainWindow, 0), main_(mainWindow)
{
    declareToolWindowHabits(*this, {main_, WMUS_CLOSE_WEAPONLIST, kClassName});
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    text = "兵器一覧";
    x = y = 0;
    cx = cy = 40;
    rowBitmap_ = loadPalettePicture("list_weap.bmp");
}

VNQCWeaponListWindow::~VNQCWeaponListWindow()
{
    // Still null when create() failed or never ran, as the brush is made only there.
    if (listBrush_) DeleteObject(listBrush_);
}

// Posts rather than sends, so the handler here finishes before the main window acts on the
// request.
void VNQCWeaponListWindow::post(UINT message, WPARAM wParam)
{
    if (main_ && main_->hwnd) PostMessageA(main_->hwnd, message, wParam, 0);
}

bool VNQCWeaponListWindow::create()
{
    VNQCGame* game = theGame();
    if (!game || !ktCWindow::create()) return false;
    RECT w{}, c{};
    GetWindowRect(hwnd, &w);
    GetClientRect(hwnd, &c);
    // Window size minus client size gives the thickness of borders and caption. It must be
    // measured before the first onSizing() call, which needs both values.
    frameWidth_ = (w.right - w.left) - c.right;
    frameHeight_ = (w.bottom - w.top) - c.bottom;
    // The default position is in client coordinates of the main window and becomes a screen
    // position just below. It applies only where the profile holds no stored value.
    POINT origin{game->options().flag(OptLeftInfoPanel) ? 216 : scrollWidth(), 0};
    if (main_ && main_->hwnd) ClientToScreen(main_->hwnd, &origin);
    const int width = kListWidth + scrollWidth() + frameWidth_;
    // The default client height of 408 is the 48 above the list plus 20 rows of 18.
    const int height = 408 + frameHeight_;
    auto read = [&](const char* key, int fallback) {
        return ktCProfile("WindowInfo", (std::string(kClassName) + key).c_str()).readInt(fallback);
    };
    const int left = read("WindowPosLeft", origin.x), top = read("WindowPosTop", origin.y);
    // The width is fixed; the stored right edge is not needed.
    const int bottom = read("WindowPosBottom", top + height);
    RECT r{left, top, left + width, bottom};
    // Passing the bottom edge keeps left and top where they are and cuts a stored height down to
    // whole rows.
    onSizing(WMSZ_BOTTOM, r);
    moveIntoWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, true, 1);

    COLORREF background = RGB(236, 238, 242);
    if (rowBitmap_ && rowBitmap_->handle()) {
        ktCMemoryDC dc(nullptr);
        dc.select(rowBitmap_->handle());
        // Samples a pixel inside the row strip, so the area below the last row gets the same
        // ground as the rows. Without the picture the preset light grey stays.
        background = GetPixel(dc.hdc, 2, 50);
        // A bitmap can be selected into only one memory DC at a time, and the row painter uses
        // this one later.
        dc.deselect();
    }
    listBrush_ = CreateSolidBrush(background);

    combo_ = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP |
                                                   CBS_DROPDOWNLIST | CBS_HASSTRINGS,
                             0, 0, 112, 224, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ProductionComboId)),
                             nullptr, nullptr);
    SendMessageA(combo_, WM_SETFONT, reinterpret_cast<WPARAM>(captionButtonFont()), FALSE);
    fillProductionCombo(true);
    for (int i = 0; i < 6; ++i) {
        layerCaptions[i] = shortLayerName(i);
        layers_[i] = new VNQCCaptioned<VNQCPanelButton30x20>(this, i, FirstLayerId + i, 150 + 30 * i, 2,
                                                              layerCaptions[i].c_str());
        // Bit i of the filter belongs to layer i: a filter of 5 latches the buttons 0 and 2.
        layers_[i]->setLatched((game->weaponLayerFilter() >> i & 1) != 0);
    }
    GetClientRect(hwnd, &c);
    list_ = new VNQCWeaponListBox(this, ListId, &game->weaponList(), rowBitmap_.get());
    list_->createAt({0, kTop, kListWidth + scrollWidth(), std::max<int>(0, c.bottom - kTop)});
    // The row painter draws its own frame: the list has none.
    SetWindowLongPtrA(list_->hwnd, GWL_STYLE, GetWindowLongPtrA(list_->hwnd, GWL_STYLE) & ~WS_BORDER);
    // Windows caches the frame, so the removed border takes effect only with SWP_FRAMECHANGED.
    SetWindowPos(list_->hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    SendMessageA(list_->hwnd, LB_SETITEMHEIGHT, 0, kRowHeight);
    list_->setPainter([this](DRAWITEMSTRUCT* item, int row) { drawRow(item, row); });
    const int xs[4] = {0, 120, 320, 360};
    for (int k = 0; k < 4; ++k)
        sorts_[k] = new VNQCCaptioned<VNQCWeaponListButton>(this, k, FirstSortId + k, xs[k], 24, kSortCaptions[k]);
    // Needs the sort buttons and the list box to exist. The initial call latches the button and
    // fills the rows but leaves the order of the game's list untouched.
    chooseSortKey(game->weaponListKey(), true);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    return true;
}

// With keepGame the selection comes from the game's list number and the list is left alone.
// Otherwise the current selection is carried over by its number and the list is rebuilt from it.
void VNQCWeaponListWindow::fillProductionCombo(bool keepGame)
{
    VNQCGame* game = theGame();
    if (!game || !combo_) return;
    int number = 0;
    if (keepGame) {
        number = game->weaponListNumber();
    } else {
        const LRESULT at = SendMessageA(combo_, CB_GETCURSEL, 0, 0);
        // Has to be read before the reset, which drops the entries together with the selection.
        if (at != CB_ERR) number = static_cast<int>(SendMessageA(combo_, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    }
    SendMessageA(combo_, CB_RESETCONTENT, 0, 0);
    auto add = [&](const std::string& name, int data) {
        const LRESULT at = SendMessageA(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        SendMessageA(combo_, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
        // Entry 0 is added first and selected as a fallback; a later entry with the wanted number
        // replaces it. If number 152 no longer has a name, the selection stays on 0.
        if (data == number || data == 0) SendMessageA(combo_, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    };
    add("全兵器", 0);
    const auto& standard = game->productionBanks().standard();
    // Standard types take the numbers 1 to 149: the number 150 already
    // names the first user type, so a 150th standard type is not offered.
    for (size_t i = 0; i < standard.size() && static_cast<int>(i) < kStandardListed; ++i) {
        const std::string name = fieldText(standard[i].name, sizeof standard[i].name);
        // Unnamed slots are skipped, so combo positions and numbers drift apart; the number
        // travels as item data. Slot 0 becomes number 1, as 0 stands for all weapons.
        if (!name.empty()) add(name, static_cast<int>(i) + 1);
    }
    const auto& user = game->productionBanks().user();
    // At most 100 user slots are listed, which gives the numbers 150 to 249.
    for (size_t k = 0; k < user.size() && k < 100; ++k) {
        const std::string name = fieldText(user[k].name, sizeof user[k].name);
        if (!name.empty()) add(name, kFirstUserNumber + static_cast<int>(k));
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the rebuild has to be called here.
    if (!keepGame) rebuildFromCombo();
}

// Changes only the game's list and sorts it by the current key; the caller must follow with
// refillRows() to bring the list box up to date. Without a game or a selection the old list stays.
void VNQCWeaponListWindow::rebuildFromCombo()
{
    VNQCGame* game = theGame();
    const LRESULT at = combo_ ? SendMessageA(combo_, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (!game || at == CB_ERR) return;
    game->buildWeaponList(static_cast<int>(SendMessageA(combo_, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
    game->sortWeaponList(game->weaponListKey(), false);
}

bool VNQCWeaponListWindow::sortLatched(int key) const { return key >= 0 && key < 4 && sorts_[key]->latched(); }
bool VNQCWeaponListWindow::layerLatched(int layer) const { return layer >= 0 && layer < 6 && layers_[layer]->latched(); }

void VNQCWeaponListWindow::chooseSortKey(int key, bool initial)
{
    VNQCGame* game = theGame();
    if (!game) return;
    // A click on the key that is already latched passes true to the sort and leaves the buttons as
    // they are; a newly chosen key passes false.
    if (!initial && key >= 0 && key < 4 && sorts_[key]->latched()) {
        game->sortWeaponList(key, true);
        refillRows();
        return;
    }
    for (int k = 0; k < 4; ++k) {
        sorts_[k]->setLatched(k == key);
        InvalidateRect(sorts_[k]->hwnd, nullptr, FALSE);
    }
    if (!initial) game->sortWeaponList(key, false);
    refillRows();
}

void VNQCWeaponListWindow::toggleLayer(int layer)
{
    VNQCGame* game = theGame();
    if (!game || layer < 0 || layer >= 6) return;
    // Flips one bit: from 0x3F, layer 2 gives 0x3B. The new mask must reach the game before the
    // rebuild, which is handed only the production number.
    const uint8_t mask = static_cast<uint8_t>(game->weaponLayerFilter() ^ (1 << layer));
    game->setWeaponLayerFilter(mask);
    layers_[layer]->setLatched((mask >> layer & 1) != 0);
    InvalidateRect(layers_[layer]->hwnd, nullptr, FALSE);
    rebuildFromCombo();
    refillRows();
}

void VNQCWeaponListWindow::refillRows()
{
    if (!list_) return;
    list_->refill();
    // Takes the keyboard focus back from the button or combo just used, so the arrow keys move
    // through the rows. Refreshes that arrive as messages take this path too.
    SetFocus(list_->hwnd);
}

// The row must be a valid index into the game's list, as it is used unchecked. An id without a
// unit type record still gets its background and selection, but no text.
void VNQCWeaponListWindow::drawRow(DRAWITEMSTRUCT* item, int row)
{
    VNQCGame* game = theGame();
    if (!game) return;
    const UnitTypeRecord* type = game->masterData().unitType(static_cast<int>(game->weaponList()[static_cast<size_t>(row)]));
    const int left = item->rcItem.left, top = item->rcItem.top;
    HDC dc = item->hDC;
    // The row is composed off-screen and copied once, so scrolling does
    // not flicker.
    const int width = item->rcItem.right - item->rcItem.left;
    // The canvas outlives the DC it is selected into.
    ktCBitmap canvas(dc, std::max(width, 472), kRowHeight);
    ktCMemoryDC canvasDc(dc);
    canvasDc.select(canvas.handle());
    HDC memory = canvasDc.hdc;
    if (rowBitmap_ && rowBitmap_->handle()) {
        ktCDC(memory).drawBitmap(0, 0, rowBitmap_->handle(), {0, 48, 472, 66});
    } else {
        RECT all{0, 0, width, kRowHeight};
        FillRect(memory, &all, listBrush_);
    }
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, kBlack);
    HGDIOBJ oldFont = SelectObject(memory, captionButtonFont());
    auto text = [&](const std::string& t, int l, int r, UINT flags) {
        RECT rect{l, 3, r, 15};
        DrawTextA(memory, t.c_str(), -1, &rect, DT_NOPREFIX | DT_SINGLELINE | flags);
        // The log gets list coordinates, with the row's offset added, while the drawing uses
        // coordinates relative to the canvas.
        if (log_) log_->push_back({t, {left + l, top + 3, left + r, top + 15}, kBlack, flags});
    };
    if (type) {
        const ktCBitmap& symbols = game->picture(VNQCGame::PictureCategory);
        if (symbols.handle()) {
            // The symbols lie side by side in 16 pixel cells, so code 5 is cut from x 80 to 96;
            // magenta pixels stay transparent.
            const int sx = 16 * type->mapSymbolCode(game->masterData(), true);
            ktCDC(memory).drawBitmapTransparent(2, 1, symbols.handle(), {sx, 0, sx + 16, 16}, RGB(255, 0, 255));
        }
        char number[32];
        text(unitTypeName(type->code), 20, 116, DT_LEFT);
        text(fieldText(type->name, sizeof type->name), 124, 316, DT_LEFT);
        std::snprintf(number, sizeof number, "%2d", type->formationSize);
        text(number, 334, 346, DT_LEFT);
        // The price shown is for the whole formation: 4 units at 120 each give 480.
        std::snprintf(number, sizeof number, "%6d", static_cast<int>(type->formationSize) * type->price);
        text(number, 366, 402, DT_LEFT);
    }
    if (item->itemState & ODS_SELECTED) {
        RECT all{0, 0, width, kRowHeight};
        // Inverting comes last, so ground, symbol and text all change together.
        InvertRect(memory, &all);
    }
    BitBlt(dc, left, top, width, kRowHeight, memory, 0, 0, SRCCOPY);
    // The font is shared with the buttons, so it is deselected before the memory DC goes away.
    SelectObject(memory, oldFont);
}

// Rounds the height down to whole rows and forces the fixed width. A client height of 400 leaves
// 352 for the list, thus 19 rows and a client height of 390. The edge opposite the dragged one
// stays in place, otherwise the window would wander during the drag.
void VNQCWeaponListWindow::onSizing(WPARAM edge, RECT& r) const
{
    const int rows = std::max(0, (static_cast<int>(r.bottom - r.top) - frameHeight_ - kTop) / kRowHeight);
    const int height = frameHeight_ + kTop + kRowHeight * rows;
    const int width = kListWidth + scrollWidth() + frameWidth_;
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top = r.bottom - height;
    else r.bottom = r.top + height;
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left = r.right - width;
    else r.right = r.left + width;
}

int VNQCWeaponListWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    VNQCGame* game = theGame();
    switch (controlId) {
    case IDOK:
    // Swallowed, so these two commands do not reach the base class.
    case IDCANCEL: return 1;
    case ListId:
        if (code == LBN_DBLCLK && game) {
            const int row = list_->selectedRow();
            // Guards against a double click without a valid selection; the posted value is the
            // unit type id, not the row.
            if (row >= 0 && row < static_cast<int>(game->weaponList().size()))
                post(WMUS_OPEN_WEAPONINFO, game->weaponList()[static_cast<size_t>(row)]);
        }
        return 1;
    case ProductionComboId:
        if (code == CBN_SELCHANGE) {
            rebuildFromCombo();
            refillRows();
        }
        return 1;
    default: break;
    }
    // The id ranges adjoin: 1001 to 1004 are sort keys, 1005 is the combo, and 1006 to 1011 are
    // layers.
    if (controlId >= FirstSortId && controlId < FirstSortId + 4) {
        chooseSortKey(controlId - FirstSortId, false);
        return 1;
    }
    if (controlId >= FirstLayerId && controlId < FirstLayerId + 6) {
        toggleLayer(controlId - FirstLayerId);
        return 1;
    }
    return ktCWindow::onCommand(m, controlId, code);
}

int VNQCWeaponListWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WMUS_INFO_REFRESH:
        // Refills the combo because names may have changed, and rebuilds the list by itself; only
        // the rows remain to be refilled.
        fillProductionCombo(false);
        refillRows();
        return 1;
    case WMUS_INFO_REDRAW:
    case kTypesRebuilt:
    case kGameClosed:
        rebuildFromCombo();
        refillRows();
        return 1;
    case WM_SIZE:
        // The window is already moved and sized in create() before the list box exists, hence the
        // check.
        if (list_ && list_->hwnd)
            MoveWindow(list_->hwnd, 0, kTop, kListWidth + scrollWidth(), std::max(0, static_cast<int>(HIWORD(m.lParam)) - kTop),
                       TRUE);
        break;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(m.lParam);
        const int width = kListWidth + scrollWidth() + frameWidth_;
        // Equal minimum and maximum widths lock the width; the minimum height leaves room for the
        // controls and no rows.
        info->ptMaxSize.x = info->ptMinTrackSize.x = info->ptMaxTrackSize.x = width;
        info->ptMinTrackSize.y = frameHeight_ + kTop;
        return 1;
    }
    case WM_SIZING:
        onSizing(m.wParam, *reinterpret_cast<RECT*>(m.lParam));
        // TRUE tells Windows that the drag rectangle was changed and is to be used.
        m.result = TRUE;
        return 1;
    case WM_CTLCOLORLISTBOX:
        // Only the weapon list gets the sampled brush; other list boxes go on to the base class.
        if (list_ && reinterpret_cast<HWND>(m.lParam) == list_->hwnd) {
            m.result = reinterpret_cast<LRESULT>(listBrush_);
            return 1;
        }
        break;
    case WM_CTLCOLORBTN: m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    case WM_MEASUREITEM:
        if (answerListRowHeight(m, ListId, kRowHeight)) return 1;
        break;
    default: break;
    }
    return ktCWindow::onMessage(m);
}

ktCWindow* makeWeaponListWindow(ktCWindow* owner, ktCWindow*)
{
    // Creation fails when no game is open, as create() needs the game's list and options.
    return createdOrDiscarded(new VNQCWeaponListWindow(owner));
}

void installWeaponListWindow()
{
    VNQCToolWindowSlots::setMaker(SlotWeaponList, makeWeaponListWindow);
}
