/*
 * Edits a private copy of one stored production type and writes it back to its slot only on a
 * save. The constructor copies the slot, onInitDialog builds the controls, and exchange(false)
 * fills them. Both lists are derived from the copy through the same layer and code filters, so a
 * changed filter refills both, while a move edits the copy and carries the rows across directly.
 * List rows hold unit type ids as item data, and sorting rewrites those ids in place. The
 * selection, the last used list and the modified flag decide which buttons are enabled.
 */
#include "game/editors/producteditwindow.h"

#include "framework/app.h"
#include "framework/dc.h"
#include "framework/edit.h"
#include "game/data/game.h"
#include "game/data/utility.h"
#include "game/data/vocabulary.h"
#include "game/editors/dialogcontrols.h"
#include "game/editors/labelledbuttons.h"
#include "game/data/sjistext.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using W = VNQCProductEditWindow;

// These two are indexes handed to editorFont, not heights in pixels.
constexpr int kFont12 = 8;
constexpr int kFont14 = 6;
// The high byte 0x02 marks a palette-relative RGB value, which GDI matches to the nearest colour
// on a palette display. The low three bytes are the plain colour.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kYellow = 0x02000000 | RGB(255, 255, 0);
constexpr COLORREF kHeading = 0x02000000 | RGB(255, 230, 150);
constexpr int kListTop = 140, kListBottom = 500;
// Follows from the list height and the row height: (500 - 140) / 18 = 20. Change the three
// together, because the scroll limit in move and the painting below the last row both count on it.
constexpr int kVisibleRows = 20;
constexpr int kMostMoved = 2000;
constexpr int kCandidateLeft = 8, kMemberLeft = 438;
// Encloses the figures paintFace draws: the first column ends at 436 and is 48 wide, so the left
// edge is 388; the seventh ends at 436 + 6 * 56 = 772. A shifted column needs this rectangle
// shifted too, or updateStats leaves old figures standing.
constexpr RECT kStatsArea{388, 38, 772, 74};
// The highlight strips lie one below the other in the same picture, each 18 pixels high like a
// row: members at 144 to 162, candidates at 162 to 180.
constexpr RECT kSelectedMember{0, 144, W::kMemberWidth, 162};
constexpr RECT kSelectedCandidate{0, 162, W::kCandidateWidth, 180};

// Accepts null, so the result of an id lookup can be passed straight in.
bool available(const UnitTypeRecord* type) { return type && type->enabled == 1; }
// The price of a full formation: 10 members at 50 each cost 500.
int unitCost(const UnitTypeRecord& type) { return type.formationSize * type.price; }

// The comparators of the sort keys (stable sorts keep the rest in order).
const UnitTypeRecord* typeOf(int id)
{
    VNQCGame* game = theGame();
    return game ? game->masterData().unitType(id) : nullptr;
}
// An id without a record sorts after those that have one, and two such ids count as equal. That
// keeps the strict weak ordering std::stable_sort requires. Types of the same code follow their
// sequence number.
bool beforeByCode(int a, int b)
{
    const UnitTypeRecord *x = typeOf(a), *y = typeOf(b);
    if (!x || !y) return x && !y;
    if (x->code != y->code) return x->code < y->code;
    return x->sequence < y->sequence;
}
// Compares bytes, not by language rules, and stops at the field size, so a name that fills its
// field without a terminator is not read past its end.
bool beforeByName(int a, int b)
{
    const UnitTypeRecord *x = typeOf(a), *y = typeOf(b);
    if (!x || !y) return x && !y;
    return std::strncmp(x->name, y->name, sizeof x->name) < 0;
}
// Equal formation costs fall back to the sequence number, so 10 members at 30 and 5 at 60, both
// 300, keep a fixed order.
bool beforeByCost(int a, int b)
{
    const UnitTypeRecord *x = typeOf(a), *y = typeOf(b);
    if (!x || !y) return x && !y;
    if (unitCost(*x) != unitCost(*y)) return unitCost(*x) < unitCost(*y);
    return x->sequence < y->sequence;
}

// Indexed by layer number, so the position of a label is also the bit its button toggles in
// layerMask_.
const char* const kLayerLabels[6] = {"超高", "高空", "低空", "地上", "海上", "海中"};

}  // namespace

// Counts the whole set whatever the window filters hide. A unit on layer 3 with 10 members at 50
// adds 1 and 500 to entry 0 and again to entry 4.
ProductEditStats productEditStats(const ProductionType& type, const VNQCMasterData& data)
{
    ProductEditStats s;
    for (int i = 0; i < productionUnitIdCount; ++i) {
        if (!type.has(i)) continue;
        const UnitTypeRecord* unit = data.unitType(i);
        if (!available(unit)) continue;
        const int layer = unit->layer();
        ++s.count[0];
        s.cost[0] += unitCost(*unit);
        // The total has already been raised here, so a unit outside layers 0 to 5 appears in entry
        // 0 but in no layer column, and the columns need not add up to the total.
        if (layer < 0 || layer >= 6) continue;
        ++s.count[1 + layer];
        s.cost[1 + layer] += unitCost(*unit);
    }
    return s;
}

// Says nothing about membership or filters; fillCandidates tests those itself.
bool isProductCandidate(const UnitTypeRecord& type, const VNQCMasterData& data)
{
    if (type.enabled != 1 || type.code == UnitCodeWarhead || type.code == UnitCodeHeadquarters) return false;
    // Only the first four bytes of the name are compared, so whatever follows the prefix does not
    // matter. The name counts for these two codes alone.
    if ((type.code == UnitCodeInfantry || type.code == UnitCodePersonnelCarrier) && std::strncmp(type.name, "民間", 4) == 0) return false;
    return !type.isDeployedForm(data);
}

VNQCProductEditWindow::VNQCProductEditWindow(ktCWindow* parent, int slot)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), parent, nullptr), slot_(slot)
{
    habits.declarePictureWindow([this](HDC dc, const RECT* only) { paintFace(dc, only); }, [this] { end(0); });
    habits.placementName = kPlacementName;
    VNQCGame* game = theGame();
    // Without a game or a stored type the copy keeps its value-initialised state, and the editor
    // starts from an empty type.
    if (const ProductionType* stored =
            game ? game->productionBanks().slot(VNQCProductionBanks::userSlotFirst + slot) : nullptr)
        copy_ = *stored;
    // A missing picture leaves it and the ones after it empty.
    background_ = loadEditorPicture("edit_bg.bmp");
    if (background_) strip_ = loadEditorPicture("Q3-edit_btn.bmp");
    symbols_ = loadEditorPicture("category.bmp");
}

VNQCProductEditWindow::~VNQCProductEditWindow() = default;

// Reads the ids back from the list box, so the result follows the current filter and sort order. A
// missing list gives a count of 0 and an empty vector.
std::vector<int> VNQCProductEditWindow::rowsOf(int listId) const
{
    std::vector<int> ids;
    HWND list = GetDlgItem(hwnd, listId);
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) ids.push_back(static_cast<int>(SendMessageA(list, LB_GETITEMDATA, i, 0)));
    return ids;
}

int VNQCProductEditWindow::onInitDialog()
{
    SetWindowTextA(hwnd, "生産タイプ編集");
    setClientSize(hwnd, kClientWidth, kClientHeight);
    HWND owner = theApp.mainWindow ? theApp.mainWindow->hwnd : (parent ? parent->hwnd : nullptr);
    centreOverOwner(hwnd, owner);
    RECT r{};
    GetWindowRect(hwnd, &r);
    moveIntoWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, false, 1);
    restorePlacement(kPlacementName, false, true);

    auto* name = new ktCEdit(this, ItemName, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    name->setRejectedChars(".\\/:;*?\"<>|");
    // If the edit window cannot be created, the object is deleted here and the dialog goes on
    // without it.
    if (name->createWithText("", ControlPlace{113, 16, 110, 16})) {
        SendMessageA(name->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(editorFont(kFont12)), FALSE);
        SendMessageA(name->hwnd, EM_LIMITTEXT, 14, 0);
    } else {
        delete name;
    }
    if (HWND codes = makeDropList(this, ItemCodeFilter, 112, 40, 180, 256, editorFont(kFont14))) {
        SetWindowLongA(codes, GWL_STYLE, GetWindowLongA(codes, GWL_STYLE) | WS_BORDER | WS_VSCROLL);
        SetWindowLongA(codes, GWL_EXSTYLE, GetWindowLongA(codes, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        addListEntry(codes, "全兵器タイプ", kAllCodes);
        VNQCGame* game = theGame();
        // Two codes are left out for good, others depending on the play mode; without a game the
        // normal mode decides. The code itself is stored with each entry, so passesFilters does
        // not depend on the entry's position.
        for (int c = 0; c <= 56; ++c) {
            if (c == 34 || c == 39 || !isUnitTypeListed(c, game ? game->playMode() : PlayNormal)) continue;
            addListEntry(codes, unitTypeName(c), c);
        }
        SendMessageA(codes, CB_SETCURSEL, 0, 0);
    }
    // The ids run on from ItemFirstLayer, and onCommand gets the layer back by subtraction. All
    // six start latched because layerMask_ starts as 255.
    for (int layer = 0; layer < 6; ++layer) {
        auto* b = new VNQCLabelledButton<VNQCEditButton>(this, layer, ItemFirstLayer + layer, 8 + 48 * layer, 68,
                                                         kLayerLabels[layer]);
        b->setLatched(true);
    }
    // The sort buttons of a list need consecutive ids in the order code, name, cost, since
    // chooseSort receives the distance from the first one as its key. Members have no cost button
    // and thus two keys.
    new VNQCLabelledButton<VNQCEditButton>(this, 13, ItemCandidateByCode, 8, 120, "種類");
    new VNQCLabelledButton<VNQCEditButton>(this, 14, ItemCandidateByName, 126, 120, "兵器名");
    new VNQCLabelledButton<VNQCEditButton>(this, 15, ItemCandidateByCost, 326, 120, "コスト");
    new VNQCLabelledButton<VNQCEditButton>(this, 11, ItemMemberByCode, 438, 120, "種類");
    new VNQCLabelledButton<VNQCEditButton>(this, 12, ItemMemberByName, 556, 120, "兵器名");

    const int scroll = GetSystemMetrics(SM_CXVSCROLL);
    const DWORD listStyle = WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL |
                            LBS_NOINTEGRALHEIGHT;
    const struct {
        int id, x, width;
        bool member;
    } lists[] = {{ItemCandidates, kCandidateLeft, kCandidateWidth, false}, {ItemMembers, kMemberLeft, kMemberWidth, true}};
    for (const auto& l : lists) {
        const bool member = l.member;
        // The list styles lack LBS_HASSTRINGS, so an owner-drawn list keeps the value passed to
        // LB_ADDSTRING as item data. That is how a bare unit type id can be added as a row. The
        // scroll bar's width is added so that it takes nothing from the row width.
        auto* list = new VNQCBackdropListBox(this, l.id, listStyle,
                                             [this, member](DRAWITEMSTRUCT* item) { drawRow(item, member); });
        if (!list->createAt(ControlPlace{l.x, kListTop, l.width + scroll, kListBottom - kListTop})) {
            delete list;
            continue;
        }
        SendMessageA(list->hwnd, LB_SETITEMHEIGHT, 0, kRowHeight);
    }
    new VNQCLabelledButton<VNQCEditButton>(this, 7, ItemRemove, 128, 506, "削除");
    new VNQCLabelledButton<VNQCEditButton>(this, 6, ItemAdd, 248, 506, "追加");
    new VNQCLabelledButton<VNQCEditButton>(this, 8, ItemDetails, 408, 506, "詳細");
    new VNQCLabelledButton<VNQCEditButton>(this, 9, ItemSave, 568, 506, "保存");
    new VNQCLabelledButton<VNQCEditButton>(this, 10, ItemClose, 680, 506, "閉じる");
    // Posted rather than sent, so the repaint is handled only after this method has returned to
    // the message loop.
    PostMessageA(hwnd, W::kRepaintAll, 0, 0);
    return TRUE;
}

// With save false the copy goes to the controls; with save true the name is taken from its field
// and the copy is stored. The unit set needs no reading back, since move keeps it current. Returns
// 0 when nothing was stored.
int VNQCProductEditWindow::exchange(bool save)
{
    if (!save) {
        // Setting the text makes the edit control send EN_UPDATE, which onCommand would take for
        // typing. The guard keeps modified_ unchanged while the field is filled.
        guard_ = true;
        const std::string name = fieldText(copy_.name, sizeof copy_.name);
        SetDlgItemTextA(hwnd, ItemName, name.c_str());
        guard_ = false;
        fillMembers();
        fillCandidates();
        updateEnabling();
        updateStats();
        return 1;
    }
    std::string name;
    trimTrailingBlanks(name, controlText(GetDlgItem(hwnd, ItemName), sizeof copy_.name - 1).c_str());
    // The name is tested after trailing blanks are cut, so one made of blanks alone counts as
    // empty and the user is asked again.
    if (name.empty()) {
        showMessageBox(this, "生産タイプ名を入力してください。", "注意", MB_OK);
        return 0;
    }
    // Clearing the field first and copying at most its size minus one leaves a terminating zero
    // and no remains of a longer old name.
    std::memset(copy_.name, 0, sizeof copy_.name);
    std::memcpy(copy_.name, name.data(), std::min(name.size(), sizeof copy_.name - 1));
    VNQCGame* game = theGame();
    if (!game) return 0;
    game->productionBanks().setUserProductionType(slot_, copy_);
    game->productionBanks().saveUser(hwnd);
    // Cleared only after the slot and the file calls, so the early returns above leave the type
    // marked as unsaved.
    modified_ = false;
    return 1;
}

// Both filters must agree. With the mask at 251 bit 2 is off and units of layer 2 are hidden. The
// range test comes first because a shift by a negative or too large layer would be undefined.
bool VNQCProductEditWindow::passesFilters(const UnitTypeRecord& type) const
{
    const int layer = type.layer();
    if (layer < 0 || layer >= 16 || !(layerMask_ & (1 << layer))) return false;
    const LPARAM code = selectedListData(GetDlgItem(hwnd, ItemCodeFilter), kAllCodes);
    // The entry for all types carries 0xFFFF, above the last real code 56, so a value over 56 lets
    // every code through. The same value stands in when nothing is selected.
    return code > 56 || code == type.code;
}

// Filters and unavailable units affect only what is shown. A member hidden here stays in copy_ and
// is stored with it on a save.
void VNQCProductEditWindow::fillMembers()
{
    // The refill drops the selection the details button would use, so no list is active until the
    // next click.
    active_ = -1;
    HWND list = GetDlgItem(hwnd, ItemMembers);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    VNQCGame* game = theGame();
    if (game) {
        for (int i = 0; i < productionUnitIdCount; ++i) {
            if (!copy_.has(i)) continue;
            const UnitTypeRecord* unit = game->masterData().unitType(i);
            if (available(unit) && passesFilters(*unit)) SendMessageA(list, LB_ADDSTRING, 0, i);
        }
    }
    sortList(ItemMembers);
    updateEnabling();
}

void VNQCProductEditWindow::fillCandidates()
{
    active_ = -1;
    HWND list = GetDlgItem(hwnd, ItemCandidates);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    VNQCGame* game = theGame();
    if (game) {
        const VNQCMasterData& data = game->masterData();
        // The scenario's own unit types are never offered.
        for (const auto* bank : {&data.standardUnitTypes(), &data.userUnitTypes()})
            for (const UnitTypeRecord& unit : *bank) {
                // Ids at or above the limit are skipped before asking has(), and present members
                // are skipped so that a unit is not offered on both sides.
                if (unit.id >= productionUnitIdCount || copy_.has(unit.id)) continue;
                if (isProductCandidate(unit, data) && passesFilters(unit)) SendMessageA(list, LB_ADDSTRING, 0, unit.id);
            }
    }
    sortList(ItemCandidates);
    updateEnabling();
}

// Takes the ids out, orders them and writes them back over the same rows, so the number of rows
// never changes. The latch of each sort button is set here as well, which makes this the one place
// that shows the current key.
void VNQCProductEditWindow::sortList(int listId)
{
    const bool member = listId == ItemMembers;
    const int key = member ? memberKey_ : candidateKey_;
    const bool reverse = member ? memberReverse_ : candidateReverse_;
    std::vector<int> ids = rowsOf(listId);
    if (!ids.empty()) {
        bool (*before)(int, int) = key == 1 ? beforeByName : key == 2 ? beforeByCost : beforeByCode;
        std::stable_sort(ids.begin(), ids.end(), before);
        // Reversing after the sort also turns round the units that compared equal.
        if (reverse) std::reverse(ids.begin(), ids.end());
    }
    const int first = member ? ItemMemberByCode : ItemCandidateByCode;
    const int keys = member ? 2 : 3;
    for (int k = 0; k < keys; ++k) {
        auto* b = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(hwnd, first + k)));
        if (!b) continue;
        b->setLatched(k == key);
        InvalidateRect(b->hwnd, nullptr, FALSE);
    }
    HWND list = GetDlgItem(hwnd, listId);
    for (size_t i = 0; i < ids.size(); ++i) SendMessageA(list, LB_SETITEMDATA, i, ids[i]);
    InvalidateRect(list, nullptr, FALSE);
}

// Pressing the current key again flips the direction; a new key starts ascending. References let
// one body serve the separate settings of both lists.
void VNQCProductEditWindow::chooseSort(int listId, int key)
{
    int& current = listId == ItemMembers ? memberKey_ : candidateKey_;
    bool& reverse = listId == ItemMembers ? memberReverse_ : candidateReverse_;
    if (key == current) {
        reverse = !reverse;
    } else {
        current = key;
        reverse = false;
    }
    sortList(listId);
}

// Moves the selected rows and updates copy_ to match. Only the receiving list is sorted, since
// deleting rows leaves the order of the others intact.
void VNQCProductEditWindow::move(bool toMembers)
{
    HWND from = GetDlgItem(hwnd, toMembers ? ItemCandidates : ItemMembers);
    HWND to = GetDlgItem(hwnd, toMembers ? ItemMembers : ItemCandidates);
    const int top = static_cast<int>(SendMessageA(from, LB_GETTOPINDEX, 0, 0));
    std::vector<int> rows(kMostMoved);
    const int n = static_cast<int>(SendMessageA(from, LB_GETSELITEMS, kMostMoved, reinterpret_cast<LPARAM>(rows.data())));
    // A failed call returns LB_ERR, which is negative and becomes an empty selection.
    rows.resize(n > 0 ? n : 0);
    std::sort(rows.begin(), rows.end());
    std::vector<int> ids;
    // The ids must be read before the first deletion, because each deletion renumbers the rows
    // below it.
    for (int row : rows) ids.push_back(static_cast<int>(SendMessageA(from, LB_GETITEMDATA, row, 0)));
    // From the bottom, so that the rows above keep their places.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) SendMessageA(from, LB_DELETESTRING, *it, 0);
    for (int id : ids) {
        copy_.set(id, toMembers);
        SendMessageA(to, LB_ADDSTRING, 0, id);
    }
    sortList(toMembers ? ItemMembers : ItemCandidates);
    if (!ids.empty()) modified_ = true;
    const int left = static_cast<int>(SendMessageA(from, LB_GETCOUNT, 0, 0));
    // Keeps the scroll position where it can. With 35 rows left and the old top at 30, the top
    // becomes 15, the last position that fills the window; with 12 left the result is -8 and is
    // raised to 0.
    SendMessageA(from, LB_SETTOPINDEX, std::max(0, std::min(top, left - kVisibleRows)), 0);
    InvalidateRect(from, nullptr, FALSE);
    updateEnabling();
    updateStats();
}

// Asks for a single row only, so one of several selected rows is used. The id is posted to the
// main window, and this dialog stays open.
void VNQCProductEditWindow::showDetails()
{
    if (active_ < 0) return;
    HWND list = GetDlgItem(hwnd, active_ == 0 ? ItemMembers : ItemCandidates);
    int row = -1;
    if (SendMessageA(list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&row)) != 1 || row < 0) return;
    const WPARAM id = static_cast<WPARAM>(SendMessageA(list, LB_GETITEMDATA, row, 0));
    if (theApp.mainWindow) PostMessageA(theApp.mainWindow->hwnd, WMUS_OPEN_WEAPONINFO, id, 0);
}

// Call it after anything that changes a selection, active_ or modified_, as the buttons do not
// follow by themselves. Adding and removing depend on each list's own selection, not on the active
// list.
void VNQCProductEditWindow::updateEnabling()
{
    auto selected = [&](int id) { return SendMessageA(GetDlgItem(hwnd, id), LB_GETSELCOUNT, 0, 0) > 0; };
    enableControl(GetDlgItem(hwnd, ItemDetails), active_ >= 0);
    enableControl(GetDlgItem(hwnd, ItemSave), modified_);
    enableControl(GetDlgItem(hwnd, ItemAdd), selected(ItemCandidates));
    enableControl(GetDlgItem(hwnd, ItemRemove), selected(ItemMembers));
}

void VNQCProductEditWindow::updateStats()
{
    VNQCGame* game = theGame();
    stats_ = game ? productEditStats(copy_, game->masterData()) : ProductEditStats{};
    // Only the figures are invalidated; the rest of the window, lists included, is not repainted
    // for a changed total.
    InvalidateRect(hwnd, &kStatsArea, TRUE);
}

void VNQCProductEditWindow::drawRow(DRAWITEMSTRUCT* item, bool member)
{
    // Windows sends an item of -1 when an empty list gets the focus; there is no row to draw then.
    if (item->itemID == static_cast<UINT>(-1)) return;
    const int w = member ? kMemberWidth : kCandidateWidth;
    const int id = static_cast<int>(item->itemData);
    VNQCRowCanvas canvas(item->hDC, w, kRowHeight);
    HDC dc = canvas.dc();
    ktCDC compose(dc);
    compose.fillRect(0, 0, w, kRowHeight, RGB(0, 0, 0));
    if (item->itemState & ODS_SELECTED) {
        if (strip_) compose.drawBitmap(0, 0, strip_->handle(), member ? kSelectedMember : kSelectedCandidate);
    } else if (background_) {
        const int left = member ? kMemberLeft : kCandidateLeft;
        // A plain row shows the piece of the window picture that lies behind it. A row at 36
        // inside the list copies from 140 + 36 = 176, so the list looks transparent. Without the
        // picture the row stays black.
        const int y = kListTop + item->rcItem.top;
        compose.drawBitmap(0, 0, background_->handle(), {left, y, left + w, y + kRowHeight});
    }
    VNQCGame* game = theGame();
    const UnitTypeRecord* unit = game ? game->masterData().unitType(id) : nullptr;
    if (unit) {
        if (symbols_) {
            // Symbols are 16 pixel cells, taken from the second line of the sheet: symbol 5 is
            // copied from x 80 to 96, y 16 to 32.
            const int symbol = unit->mapSymbolCode(game->masterData(), true);
            compose.drawBitmap(2, 1, symbols_->handle(), {symbol * 16, 16, symbol * 16 + 16, 32});
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, id >= UnitTypeIds::userFirst ? kYellow : kWhite);
        HGDIOBJ oldFont = SelectObject(dc, editorFont(kFont12));
        const UINT flags = DT_SINGLELINE | DT_NOPREFIX | DT_TOP | DT_LEFT;
        RECT r{20, 3, 116, 15};
        DrawTextA(dc, unitTypeName(unit->code), -1, &r, flags);
        const std::string name = fieldText(unit->name, sizeof unit->name);
        r = {122, 3, 314, 15};
        DrawTextA(dc, name.c_str(), -1, &r, flags);
        if (!member) {
            r = {322, 3, 358, 15};
            DrawTextA(dc, formatText("%5d", unitCost(*unit)).c_str(), -1, &r, flags);
        }
        // The font goes back before the canvas is presented and destroyed, so the editor font is
        // not left selected in a device context that is being released.
        SelectObject(dc, oldFont);
    }
    canvas.present(item->rcItem.left, item->rcItem.top);
}

// The picture is drawn first and the text transparently over it. The caller's text mode, colour
// and font are restored at the end, since the device context is not this window's to change.
void VNQCProductEditWindow::paintFace(HDC target, const RECT* only)
{
    drawWindowPicture(target, background_.get(), only, kClientWidth, kClientHeight, RGB(30, 36, 44));
    const int oldMode = SetBkMode(target, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(target, kHeading);
    HGDIOBJ oldFont = SelectObject(target, editorFont(kFont12));
    const UINT flags = DT_SINGLELINE | DT_NOPREFIX | DT_TOP;
    RECT r{12, 18, 108, 30};
    DrawTextA(target, "生産タイプ名", -1, &r, flags | DT_LEFT);
    r = {12, 44, 108, 56};
    DrawTextA(target, "兵器タイプ", -1, &r, flags | DT_LEFT);
    static const char* const kColumns[7] = {"総数", "超高", "高空", "低空", "地上", "海上", "海中"};
    for (int k = 0; k < 7; ++k) {
        // Columns are placed by their right edge, 56 apart, so figures of different length line
        // up. Heading, count and cost use the same formula and must change together; k is also the
        // index into stats_, 0 being the total.
        const int right = 436 + 56 * k;
        r = {right - 48, 12, right, 24};
        DrawTextA(target, kColumns[k], -1, &r, flags | DT_RIGHT);
    }
    // Left of the figures, over the name panel.
    r = {330, 38, 382, 50};
    DrawTextA(target, "兵器数", -1, &r, flags | DT_RIGHT);
    r = {330, 62, 382, 74};
    DrawTextA(target, "コスト", -1, &r, flags | DT_RIGHT);
    r = {8, 104, 300, 116};
    DrawTextA(target, "生産できない兵器", -1, &r, flags | DT_LEFT);
    r = {438, 104, 700, 116};
    DrawTextA(target, "生産できる兵器", -1, &r, flags | DT_LEFT);
    SetTextColor(target, kWhite);
    for (int k = 0; k < 7; ++k) {
        const int right = 436 + 56 * k;
        r = {right - 24, 38, right, 50};
        DrawTextA(target, formatText("%4d", stats_.count[k]).c_str(), -1, &r, flags | DT_RIGHT);
        r = {right - 48, 62, right, 74};
        DrawTextA(target, formatText("%8d", stats_.cost[k]).c_str(), -1, &r, flags | DT_RIGHT);
    }
    SelectObject(target, oldFont);
    SetTextColor(target, oldColour);
    SetBkMode(target, oldMode);
}

// Answering anything but yes leaves the dialog open with its edits. An unmodified type closes
// without a question.
void VNQCProductEditWindow::closeAsked()
{
    if (modified_ &&
        showMessageBox(this, "保存されていない生産タイプですが、編集を終了してよろしいですか？", "確認", MB_YESNO) !=
            IDYES)
        return;
    end(1);
}

int VNQCProductEditWindow::onCommand(WindowMessage&, int id, int code)
{
    if (id >= ItemFirstLayer && id < ItemFirstLayer + 6) {
        const int layer = id - ItemFirstLayer;
        // Flips the one bit: with all on, pressing layer 2 turns 255 into 251, and pressing it
        // again restores 255. The button is latched from the new mask, so the two cannot differ.
        layerMask_ ^= 1 << layer;
        if (auto* b = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(hwnd, id)))) {
            b->setLatched((layerMask_ & (1 << layer)) != 0);
            InvalidateRect(b->hwnd, nullptr, FALSE);
        }
        fillMembers();
        fillCandidates();
        return 1;
    }
    switch (id) {
    case ItemCodeFilter:
        if (code == CBN_SELCHANGE) {
            fillMembers();
            fillCandidates();
        }
        return 1;
    case ItemMemberByCode:
    case ItemMemberByName: chooseSort(ItemMembers, id - ItemMemberByCode); return 1;
    case ItemCandidateByCode:
    case ItemCandidateByName:
    case ItemCandidateByCost: chooseSort(ItemCandidates, id - ItemCandidateByCode); return 1;
    case ItemMembers:
    case ItemCandidates:
        if (code == LBN_SELCHANGE) {
            active_ = id == ItemMembers ? 0 : 1;
            updateEnabling();
        } else if (code == LBN_DBLCLK) {
            // A double click on a candidate adds and one on a member removes, using the list's
            // whole selection just as the buttons do.
            move(id == ItemCandidates);
        }
        return 1;
    case ItemAdd: move(true); return 1;
    case ItemRemove: move(false); return 1;
    case ItemName:
        if (code == EN_UPDATE && !guard_) {
            modified_ = true;
            updateEnabling();
        }
        return 1;
    case ItemSave:
        // The result needs no check: after a refused save modified_ is still set, and
        // updateEnabling leaves the save button usable.
        exchange(true);
        updateEnabling();
        return 1;
    case ItemClose: closeAsked(); return 1;
    case ItemDetails: showDetails(); return 1;
    // Enter in the name field neither saves nor closes.
    case IDOK: return 1;
    case IDCANCEL: end(0); return 1;
    default: return 0;
    }
}

int VNQCProductEditWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_CTLCOLORBTN:
        // The null brush keeps the system from filling the area with a solid colour behind the
        // bitmap buttons.
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    case WM_CTLCOLORLISTBOX: {
        HWND list = reinterpret_cast<HWND>(m.lParam);
        const int listId = GetDlgCtrlID(list);
        if (listId != ItemMembers && listId != ItemCandidates) return 0;
        const int which = listId == ItemMembers ? 0 : 1;
        const int left = which == 0 ? kMemberLeft : kCandidateLeft;
        const int width = which == 0 ? kMemberWidth : kCandidateWidth;
        const int rows = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        const int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        // Rows paint only themselves, so the space below the last one is filled here. With 25 rows
        // and the top at 10, 15 are visible and the picture is drawn from 15 * 18 = 270 down to
        // the end of the list.
        if (background_ && rows - top < kVisibleRows) {
            const int y = std::max(0, rows - top) * kRowHeight;
            ktCDC canvas(reinterpret_cast<HDC>(m.wParam));
            canvas.drawBitmap(0, y, background_->handle(), {left, kListTop + y, left + width, kListBottom});
        }
        // Scrolling moves the pixels already drawn, and with them the picture pieces inside the
        // rows. When the top row has changed while the left button is held, the whole list is
        // redrawn to put them right.
        if ((GetKeyState(VK_LBUTTON) & 0x8000) && top != lastTop_[which]) InvalidateRect(list, nullptr, FALSE);
        lastTop_[which] = top;
        // A brush must be returned for this message; the null one leaves the picture just drawn in
        // place.
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    }
    case W::kRepaintAll:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    default:
        return 0;
    }
}
