#include "game/editors/mytroopdialog.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/data/troopsort.h"
#include "game/data/trooproster.h"
#include "game/data/utility.h"
#include "game/data/vocabulary.h"
#include "game/editors/dialogcontrols.h"
#include "game/editors/labelledbuttons.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/messagebox.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont12 = 8;
constexpr int kFont14 = 6;
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kHeading = 0x02000000 | RGB(255, 230, 150);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kListTop = 200, kListLeft = 12, kListHeight = 360;
// Where the confirmation layout's summary strip lies in the picture. Its
// two rows stand 20 pixels below the registration layout's (the strip's
// own offset), so that both stay inside it.
constexpr RECT kSummaryArea{68, 57, 460, 103};
constexpr int kSummaryShift = 20;
constexpr const char* kLayerLabels[VNQCMyTroopDialog::kLayers] = {"超高空", "高空", "低空", "地上", "海上", "海中"};
constexpr const char* kSortLabels[4] = {"種", "経", "部隊名", "コスト"};

HFONT gameFont(int index)
{
    VNQCGame* game = theGame();
    HFONT font = game ? game->font(index) : nullptr;
    return font ? font : editorLabelFont();
}

std::unique_ptr<ktCBitmap> loadPicture(const char* name)
{
    try {
        auto bitmap = std::make_unique<ktCBitmap>();
        bitmap->loadFile(dataPath(name, DataFolderBitmap).c_str());
        return bitmap;
    } catch (ktCError* e) {
        delete e;  // the dialog works without its pictures
        return nullptr;
    }
}

template <typename... A>
std::string format(const char* f, A... args)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, f, args...);
    return buffer;
}

// ---- Sorting the roster ----

// The comparators see store slots; they read the store of the dialog that
// sorts (one sort runs at a time, on the dialog's thread).
struct SortStore {
    const VNQCGame* game = nullptr;
    bool hardRule = false;
    int capacity = 0;
};
SortStore g_sort;

const StoredTroop* sortedTroop(TroopRef slot)
{
    if (!g_sort.game || static_cast<int>(slot) >= g_sort.capacity) return nullptr;
    auto* game = const_cast<VNQCGame*>(g_sort.game);
    const StoredTroop& t = g_sort.hardRule ? game->hdTroop(static_cast<int>(slot)) : game->myTroop(static_cast<int>(slot));
    return t.used == 1 ? &t : nullptr;
}

// 1: a stays ahead (only a valid), -1: b goes ahead (only b valid), 0:
// both valid, 2: neither (they keep their order).
int validity(TroopRef a, TroopRef b, const StoredTroop*& x, const StoredTroop*& y)
{
    x = sortedTroop(a);
    y = sortedTroop(b);
    if (x && !y) return 1;
    if (!x && y) return -1;
    return x ? 0 : 2;
}

int kindOf(const StoredTroop& t)
{
    const UnitTypeRecord* type = g_sort.game->masterData().unitType(t.unitTypeId);
    return type ? type->code : 0;
}

template <typename Key>
bool ascendingThenSlot(const TroopRef* a, const TroopRef* b, Key key)
{
    const StoredTroop *x = nullptr, *y = nullptr;
    const int v = validity(*a, *b, x, y);
    if (v == 1 || v == 2) return true;
    if (v == -1) return false;
    const auto kx = key(*x), ky = key(*y);
    if (kx != ky) return kx < ky;
    return *a < *b;
}

bool storedBeforeByKind(const TroopRef* a, const TroopRef* b)
{
    return ascendingThenSlot(a, b, [](const StoredTroop& t) { return kindOf(t); });
}
bool storedBeforeByExperience(const TroopRef* a, const TroopRef* b)
{
    return ascendingThenSlot(a, b, [](const StoredTroop& t) { return experienceLevel(t.experience); });
}
bool storedBeforeByCost(const TroopRef* a, const TroopRef* b)
{
    return ascendingThenSlot(
        a, b, [](const StoredTroop& t) { return static_cast<uint32_t>(t.cost(g_sort.game->masterData())); });
}
// Names have no tie-break: equal names let the later one be the pick.
bool storedBeforeByName(const TroopRef* a, const TroopRef* b)
{
    const StoredTroop *x = nullptr, *y = nullptr;
    const int v = validity(*a, *b, x, y);
    if (v == 1 || v == 2) return true;
    if (v == -1) return false;
    return lstrcmpA(x->name, y->name) < 0;
}

constexpr TroopRefComparator kStoredComparators[4] = {storedBeforeByKind, storedBeforeByExperience,
                                                      storedBeforeByName, storedBeforeByCost};

}  // namespace

// ---- The list ----

VNQCMyTroopListBox::VNQCMyTroopListBox(VNQCMyTroopDialog* dialog, int id)
    : ktCControl("ListBox", dialog, id,
                 WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT |
                     LBS_DISABLENOSCROLL),
      dialog_(dialog),
      wheelMessage_(RegisterWindowMessageA("MSWHEEL_ROLLMSG"))
{
}

int VNQCMyTroopListBox::onMessage(WindowMessage& m)
{
    bool scrolls = false;
    switch (m.message) {
    case WM_MOUSEWHEEL:
    case WM_HSCROLL:
    case LB_SETTOPINDEX: scrolls = true; break;
    case WM_VSCROLL: scrolls = LOWORD(m.wParam) != SB_ENDSCROLL; break;
    case WM_KEYDOWN:
        switch (m.wParam) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: scrolls = true; break;
        default: break;
        }
        break;
    default: scrolls = m.message == wheelMessage_;
    }
    if (scrolls) InvalidateRect(hwnd, nullptr, FALSE);
    return ktCControl::onMessage(m);
}

void VNQCMyTroopListBox::onDrawItem(DRAWITEMSTRUCT* item) { dialog_->drawRow(item); }

// ---- The dialog ----

VNQCMyTroopDialog::VNQCMyTroopDialog(ktCWindow* owner)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr),
      owner_(owner),
      background_(loadPicture("regist_bg2.bmp")),
      clean_(loadPicture("regist_bg2.bmp")),
      strip_(loadPicture("Q3-edit_btn.bmp"))
{
}

VNQCMyTroopDialog::~VNQCMyTroopDialog() = default;

int VNQCMyTroopDialog::run()
{
    result = 0;
    if (!runModal()) return 0;
    return result;
}

void VNQCMyTroopDialog::end(int value)
{
    result = value;
    endModal();
}

bool VNQCMyTroopDialog::hardRule() const
{
    VNQCGame* game = theGame();
    return game && game->isHdTroopGame();
}

int VNQCMyTroopDialog::capacity() const
{
    VNQCGame* game = theGame();
    if (!game) return 0;
    return hardRule() ? VNQCGame::hdTroopCapacity() : game->myTroopCapacity();
}

StoredTroop* VNQCMyTroopDialog::stored(int slot) const
{
    VNQCGame* game = theGame();
    if (!game || slot < 0 || slot >= capacity()) return nullptr;
    return hardRule() ? &game->hdTroop(slot) : &game->myTroop(slot);
}

const char* VNQCMyTroopDialog::storeTitle() const
{
    return hardRule() ? "ハードルール用マイ部隊確認" : "マイ部隊確認";
}

int VNQCMyTroopDialog::onInitDialog()
{
    setClientSize(hwnd, kConfirmWidth, kConfirmHeight);
    centreOverOwner(hwnd, owner_ ? owner_->hwnd : nullptr);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    moveIntoWorkArea(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, false, 1);

    VNQCGame* game = theGame();
    HWND kinds = makeDropList(this, ItemKind, 280, 12, 180, 160, gameFont(kFont12));
    if (kinds) {
        SetWindowLongA(kinds, GWL_EXSTYLE, GetWindowLongA(kinds, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        addListEntry(kinds, "全兵器タイプ", 0);
        for (int k = 0; k <= 56; ++k) {
            if (k == 34 || k == 39 || !isUnitTypeListed(k, game ? game->playMode() : PlayNormal)) continue;
            addListEntry(kinds, unitTypeName(k), k + 1);
        }
        SendMessageA(kinds, CB_SETCURSEL, 0, 0);
    }
    for (int s = 0; s < 4; ++s) {
        static const int xs[4] = {12, 44, 76, 276};
        new VNQCLabelledButton<VNQCMyTroopButton>(this, 14 + s, ItemSortKind + s, xs[s], 180, kSortLabels[s]);
    }
    collectStored();
    auto* list = new VNQCMyTroopListBox(this, ItemRoster);
    if (list->createAt(ControlPlace{kListLeft, kListTop,
                                    VNQCMyTroopListBox::kRowWidth + GetSystemMetrics(SM_CXVSCROLL), kListHeight})) {
        SendMessageA(list->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(gameFont(kFont12)), FALSE);
        SendMessageA(list->hwnd, LB_SETITEMHEIGHT, 0, VNQCMyTroopListBox::kRowHeight);
    } else {
        delete list;
    }
    new VNQCLabelledButton<VNQCMyTroopButton>(this, 13, ItemRename, 364, 448, "名前変更");
    new VNQCLabelledButton<VNQCMyTroopButton>(this, 12, ItemDetails, 364, 488, "詳細");
    new VNQCLabelledButton<VNQCMyTroopButton>(this, 11, ItemClose, 364, 528, "閉じる");
    for (int layer = 0; layer < kLayers; ++layer) {
        auto* b = new VNQCLabelledButton<VNQCMyTroopButton>(this, layer, ItemFirstLayer + layer, 60 + 44 * layer, 126,
                                                            kLayerLabels[layer]);
        b->setLatched(true);
    }
    drawHeadings();
    fillRoster();
    sortBy(SortKind, true);
    updateButtons();
    drawSummary();
    SetWindowTextA(hwnd, storeTitle());
    nameChanged_ = false;
    return TRUE;
}

void VNQCMyTroopDialog::collectStored()
{
    storedList_.clear();
    for (int i = 0; i < capacity(); ++i)
        if (const StoredTroop* t = stored(i); t && t->used == 1) storedList_.push_back(i);
}

void VNQCMyTroopDialog::fillRoster()
{
    VNQCGame* game = theGame();
    const LPARAM kind = selectedListData(GetDlgItem(hwnd, ItemKind), 0);
    shown_.clear();
    for (int slot : storedList_) {
        const StoredTroop* t = stored(slot);
        const UnitTypeRecord* type = t && game ? game->masterData().unitType(t->unitTypeId) : nullptr;
        const int layer = type ? type->layer() : 0;
        if (!(layerMask_ & (1 << layer))) continue;
        if (kind != 0 && (!type || kind != type->code + 1)) continue;
        shown_.push_back(slot);
    }
    if (latchedSort_ >= 0) sortBy(latchedSort_, true);
    HWND list = GetDlgItem(hwnd, ItemRoster);
    if (!list) return;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < shown_.size(); ++i) SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(i + 1));
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, FALSE);
}

void VNQCMyTroopDialog::sortBy(int key, bool resort)
{
    if (key < 0 || key > 3) return;
    if (!resort && key == latchedSort_) {
        std::reverse(shown_.begin(), shown_.end());
    } else {
        latchedSort_ = key;
        for (int s = 0; s < 4; ++s)
            if (HWND b = GetDlgItem(hwnd, ItemSortKind + s))
                if (auto* button = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(b))) {
                    button->setLatched(s == key);
                    InvalidateRect(b, nullptr, FALSE);
                }
        std::vector<TroopRef> refs(shown_.begin(), shown_.end());
        g_sort = SortStore{theGame(), hardRule(), capacity()};
        selectionSortTroopRefs(refs, kStoredComparators[key]);
        g_sort = SortStore{};
        shown_.assign(refs.begin(), refs.end());
    }
    if (HWND list = GetDlgItem(hwnd, ItemRoster)) {
        InvalidateRect(list, nullptr, FALSE);
        SetFocus(list);
    }
}

std::vector<int> VNQCMyTroopDialog::selectedRows() const
{
    std::vector<int> rows;
    HWND list = GetDlgItem(hwnd, ItemRoster);
    if (!list) return rows;
    const int count = static_cast<int>(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
    if (count <= 0) return rows;
    rows.resize(static_cast<size_t>(count));
    const int got = static_cast<int>(SendMessageA(list, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(rows.data())));
    rows.resize(static_cast<size_t>(std::max(0, got)));
    return rows;
}

void VNQCMyTroopDialog::updateButtons()
{
    const std::vector<int> rows = selectedRows();
    const bool any = !rows.empty();
    enableControl(GetDlgItem(hwnd, ItemRename), any);
    enableControl(GetDlgItem(hwnd, ItemDetails), any && rows.front() < static_cast<int>(shown_.size()));
}

VNQCMyTroopDialog::Summary VNQCMyTroopDialog::summary() const
{
    Summary s;
    VNQCGame* game = theGame();
    if (!game) return s;
    for (int slot : storedList_) {
        const StoredTroop* t = stored(slot);
        if (!t || t->used != 1) continue;
        const long long cost = t->cost(game->masterData());
        const UnitTypeRecord* type = game->masterData().unitType(t->unitTypeId);
        const int layer = type ? std::clamp(type->layer(), 0, kLayers - 1) : 0;
        ++s.count;
        s.cost += cost;
        ++s.layerCount[layer];
        s.layerCost[layer] += cost;
    }
    return s;
}

void VNQCMyTroopDialog::drawHeadings()
{
    if (!background_) return;
    HDC screen = GetDC(hwnd);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, background_->handle());
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, gameFont(kFont12));
    const auto text = [&](const char* t, int left, int top, int right, UINT align) {
        RECT r{left, top, right, top + 12};
        DrawTextA(dc, t, -1, &r, align | DT_SINGLELINE | DT_NOPREFIX);
    };
    SetTextColor(dc, kWhite);
    text(storeTitle(), 12, 14, 260, DT_LEFT);
    SetTextColor(dc, kHeading);
    text("種類", 228, 14, 276, DT_RIGHT);
    // Over the summary's columns, and beside its two rows.
    for (int i = 0; i < 7; ++i) {
        const int x = 102 + 56 * i;
        text(i == 0 ? "合計" : kLayerLabels[i - 1], x - 30, 42, x + 18, DT_RIGHT);
    }
    text("部隊数", 12, 42 + kSummaryShift, 66, DT_LEFT);
    text("コスト", 12, 66 + kSummaryShift, 66, DT_LEFT);
    text("表示", 12, 132, 56, DT_LEFT);
    SelectObject(dc, oldFont);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(hwnd, screen);
}

void VNQCMyTroopDialog::drawSummary()
{
    if (!background_) return;
    HDC screen = GetDC(hwnd);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, background_->handle());
    ktCDC canvas(dc);
    if (clean_)
        canvas.drawBitmap(kSummaryArea.left, kSummaryArea.top, clean_->handle(), kSummaryArea);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kWhite);
    HGDIOBJ oldFont = SelectObject(dc, gameFont(kFont12));
    const Summary s = summary();
    const auto text = [&](const std::string& t, int left, int top, int right) {
        RECT r{left, top, right, top + 12};
        DrawTextA(dc, t.c_str(), -1, &r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    };
    for (int i = 0; i < 7; ++i) {
        const int x = 102 + 56 * i;
        const int top1 = 42 + kSummaryShift, top2 = 66 + kSummaryShift;
        if (i == 0) {
            text(format("%3d/%d", s.count, capacity()), x - 24, top1, x + 18);
            text(format("%8lld", s.cost), x - 30, top2, x + 18);
        } else {
            text(format("%3d", s.layerCount[i - 1]), x, top1, x + 18);
            text(format("%8lld", s.layerCost[i - 1]), x - 30, top2, x + 18);
        }
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(hwnd, screen);
    InvalidateRect(hwnd, &kSummaryArea, FALSE);
}

void VNQCMyTroopDialog::drawRow(DRAWITEMSTRUCT* item)
{
    if (item->itemID == static_cast<UINT>(-1)) return;
    const int w = VNQCMyTroopListBox::kRowWidth, h = VNQCMyTroopListBox::kRowHeight;
    HDC target = item->hDC;
    HDC dc = CreateCompatibleDC(target);
    HBITMAP canvas = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ oldCanvas = SelectObject(dc, canvas);
    ktCDC compose(dc);
    compose.fillRect(0, 0, w, h, RGB(0, 0, 0));
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const int rowTop = item->rcItem.top;
    if (selected && strip_) {
        compose.drawBitmap(0, 0, strip_->handle(), {0, 428, w, 428 + h});
    } else if (background_) {
        compose.drawBitmap(0, 0, background_->handle(),
                           {kListLeft, rowTop + kListTop, kListLeft + w, rowTop + kListTop + h});
    }
    VNQCGame* game = theGame();
    const int row = static_cast<int>(item->itemID);
    const StoredTroop* t = row < static_cast<int>(shown_.size()) ? stored(shown_[static_cast<size_t>(row)]) : nullptr;
    if (game && t && t->used == 1) {
        const UnitTypeRecord* type = game->masterData().unitType(t->unitTypeId);
        if (HBITMAP symbols = game->picture(VNQCGame::PictureCategory).handle(); symbols && type) {
            const int column = 16 * type->mapSymbolCode(game->masterData(), false);
            compose.drawBitmapTransparent(8, 1, symbols, {column, 0, column + 16, 16}, kMagenta);
        }
        const int level = std::clamp(experienceLevel(t->experience), 0, 5);
        if (HBITMAP badges = game->picture(VNQCGame::PictureInfoButtons).handle())
            compose.drawBitmapTransparent(40, 1, badges, {320 - 16 * level, 54, 336 - 16 * level, 70}, kMagenta);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kWhite);
        HGDIOBJ oldFont = SelectObject(dc, gameFont(kFont12));
        RECT r{66, 3, 266, 15};
        DrawTextA(dc, t->name, static_cast<int>(strnlen(t->name, sizeof t->name)), &r,
                  DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        r = {266, 3, 310, 15};
        const std::string cost = format("%6lld", static_cast<long long>(t->cost(game->masterData())));
        DrawTextA(dc, cost.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
    BitBlt(target, item->rcItem.left, rowTop, w, h, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(dc);
}

void VNQCMyTroopDialog::showDetails()
{
    // The troop-detail window belongs to the information windows; until it
    // is there, the stored troop's figures stand in a box owned by this
    // dialog.
    const std::vector<int> rows = selectedRows();
    VNQCGame* game = theGame();
    if (!game || rows.empty() || rows.front() >= static_cast<int>(shown_.size())) return;
    const StoredTroop* t = stored(shown_[static_cast<size_t>(rows.front())]);
    if (!t || t->used != 1) return;
    const UnitTypeRecord* type = game->masterData().unitType(t->unitTypeId);
    const std::string text = format("%.35s\n%s\n機数 %d  レベル %d  燃料 %d  コスト %lld", t->name, type ? type->name : "",
                                    t->memberCount(), experienceLevel(t->experience), t->fuel,
                                    static_cast<long long>(t->cost(game->masterData())));
    showMessageBox(this, text.c_str(), "詳細表示", MB_OK);
}

void VNQCMyTroopDialog::renameSelected()
{
    HWND list = GetDlgItem(hwnd, ItemRoster);
    const int caret = list ? static_cast<int>(SendMessageA(list, LB_GETCARETINDEX, 0, 0)) : -1;
    if (caret < 0 || caret >= static_cast<int>(shown_.size())) return;
    StoredTroop* t = stored(shown_[static_cast<size_t>(caret)]);
    if (!t || t->used != 1) return;
    HWND main = owner_ ? owner_->hwnd : nullptr;
    const bool mainWasEnabled = main && IsWindowEnabled(main);
    if (main) EnableWindow(main, FALSE);
    VNQCMyTroopRenameDialog dialog(this, *t);
    const int answer = dialog.run();
    if (main && mainWasEnabled) EnableWindow(main, TRUE);
    if (answer != 1) return;
    InvalidateRect(list, nullptr, FALSE);
    SetFocus(list);
    nameChanged_ = true;
}

void VNQCMyTroopDialog::closeWithConfirm()
{
    VNQCGame* game = theGame();
    const std::string question = std::string(hardRule() ? "ハードルール用" : "") + "マイ部隊確認を終了します。\nよろしいですか？";
    if (showMessageBox(this, question.c_str(), "確認", MB_YESNO) != IDYES) return;
    if (game && nameChanged_ &&
        showMessageBox(this, "部隊名が変更されています。\n保存しますか？", "確認", MB_YESNO) == IDYES) {
        try {
            if (hardRule())
                game->writeHdTroopFile();
            else
                game->writeMyTroopFile();
        } catch (ktCError* e) {
            // The old file stays; so do the renames, and the dialog, so that
            // nothing typed is lost to a failed write.
            showAndDelete(e, hwnd);
            return;
        }
    }
    if (game) {
        if (hardRule())
            game->readHdTroopFile();
        else
            game->readMyTroopFile();
    }
    end(1);
}

int VNQCMyTroopDialog::onCommand(WindowMessage&, int id, int code)
{
    if (id >= ItemFirstLayer && id < ItemFirstLayer + kLayers) {
        const int layer = id - ItemFirstLayer;
        layerMask_ ^= 1 << layer;
        if (auto* b = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(hwnd, id)))) {
            b->setLatched((layerMask_ & (1 << layer)) != 0);
            InvalidateRect(b->hwnd, nullptr, FALSE);
        }
        fillRoster();
        updateButtons();
        return 1;
    }
    if (id >= ItemSortKind && id <= ItemSortCost) {
        sortBy(id - ItemSortKind, false);
        return 1;
    }
    switch (id) {
    case ItemRoster:
        if (code == LBN_SELCHANGE) updateButtons();
        if (code == LBN_DBLCLK) showDetails();
        return 1;
    case ItemKind:
        if (code == CBN_SELCHANGE) {
            fillRoster();
            updateButtons();
        }
        return 1;
    case ItemDetails: showDetails(); return 1;
    case ItemRename: renameSelected(); return 1;
    case ItemClose:
    case IDCANCEL: closeWithConfirm(); return 1;
    default: return 0;
    }
}

int VNQCMyTroopDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        if (background_) dc.drawBitmap(0, 0, background_->handle(), {0, 0, kConfirmWidth, kConfirmHeight});
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND: {
        if (!background_) return 0;
        RECT r{};
        GetClipBox(reinterpret_cast<HDC>(m.wParam), &r);
        ktCDC dc(reinterpret_cast<HDC>(m.wParam));
        dc.drawBitmap(r.left, r.top, background_->handle(), r);
        m.result = 1;
        return 1;
    }
    case WM_CLOSE:
        closeWithConfirm();
        return 1;
    case WM_NCHITTEST: {
        const LRESULT hit = DefWindowProcA(hwnd, m.message, m.wParam, m.lParam);
        POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
        ScreenToClient(hwnd, &p);
        if (hit == HTCLOSE || hit == HTSYSMENU || p.y < 0) return 0;
        m.result = HTCAPTION;
        return 1;
    }
    case WM_CTLCOLORLISTBOX: {
        HWND list = reinterpret_cast<HWND>(m.lParam);
        HDC dc = reinterpret_cast<HDC>(m.wParam);
        const int rows = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        const int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        if (background_ && rows - top < 20) {
            const int y = std::max(0, rows - top) * VNQCMyTroopListBox::kRowHeight;
            ktCDC canvas(dc);
            canvas.drawBitmap(0, y, background_->handle(),
                              {kListLeft, kListTop + y, kListLeft + VNQCMyTroopListBox::kRowWidth, kListTop + kListHeight});
        }
        if ((GetKeyState(VK_LBUTTON) & 0x8000) && top != lastTop_) InvalidateRect(list, nullptr, FALSE);
        lastTop_ = top;
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    }
    case WM_MOVING:
        clampRectToWorkArea(*reinterpret_cast<RECT*>(m.lParam));
        m.result = TRUE;
        return 1;
    default:
        return 0;
    }
}

// ---- Rename ----

VNQCMyTroopRenameDialog::VNQCMyTroopRenameDialog(ktCWindow* owner, StoredTroop& troop)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr), owner_(owner), troop_(troop)
{
}

int VNQCMyTroopRenameDialog::run()
{
    result = 0;
    if (!runModal()) return 0;
    return result;
}

void VNQCMyTroopRenameDialog::end(int value)
{
    result = value;
    endModal();
}

int VNQCMyTroopRenameDialog::onInitDialog()
{
    SetWindowTextA(hwnd, "部隊名の変更");
    setClientSize(hwnd, 246, 74);
    centreOverOwner(hwnd, owner_ ? owner_->hwnd : nullptr);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    moveIntoWorkArea(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, false, 1);
    HFONT font = gameFont(kFont14);
    makeStatic(this, ItemCaption, "部隊名の変更", 4, 4, 84, 14, 0, font);
    const std::string name(troop_.name, strnlen(troop_.name, sizeof troop_.name));
    if (HWND edit = makeEdit(this, ItemName, name.c_str(), 4, 20, 238, 22, kNameBytes, false, 0, font)) {
        SetWindowLongA(edit, GWL_EXSTYLE, GetWindowLongA(edit, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    makeButton(this, ItemOk, "OK", 19, 46, 96, 24, BS_DEFPUSHBUTTON, font);
    makeButton(this, ItemCancel, "ｷｬﾝｾﾙ", 127, 46, 96, 24, BS_PUSHBUTTON, font);
    return TRUE;
}

void VNQCMyTroopRenameDialog::apply()
{
    std::string trimmed;
    trimTrailingBlanks(trimmed, controlText(GetDlgItem(hwnd, ItemName), kNameBytes).c_str());
    if (trimmed.empty()) {
        MessageBoxA(hwnd, "部隊名が空白です。\n部隊名を入力してください。", "注意", MB_OK);
        return;
    }
    copyTextField(troop_.name, sizeof troop_.name, trimmed.c_str());
    end(1);
}

int VNQCMyTroopRenameDialog::onCommand(WindowMessage&, int id, int)
{
    switch (id) {
    case ItemOk:
    case IDOK: apply(); return 1;
    case ItemCancel:
    case IDCANCEL: end(0); return 1;
    default: return 0;
    }
}

int VNQCMyTroopRenameDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
        end(0);
        return 1;
    case WM_MOVING:
        clampRectToWorkArea(*reinterpret_cast<RECT*>(m.lParam));
        m.result = TRUE;
        return 1;
    case WM_ACTIVATEAPP:
        return 1;
    default:
        return 0;
    }
}

// ---- Entry ----

void runMyTroopConfirmation(ktCWindow* owner, bool hardRule)
{
    VNQCGame* game = theGame();
    if (!game || game->isRunning()) return;
    const bool wasHard = game->isHdTroopGame();
    game->setHdTroopGame(hardRule);
    {
        VNQCMyTroopDialog dialog(owner);
        dialog.run();
    }
    // The hard-rule store's command clears the flag again; the other one
    // leaves it as it found it.
    game->setHdTroopGame(hardRule ? false : wasHard);
}
