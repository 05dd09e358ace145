/*
 * Lets the user place stored troops on one hex and pay for them from the current country's funds.
 * The rows are a vector of store slots with a flag bit; the list box holds as many items and draws
 * each by its index in that vector, so sorting needs a repaint but no refill. The hex's production
 * masks are computed first, then the rows are filled, flagged and sorted. Each placement changes
 * the store, the funds and the masks, after which the remaining rows are tested again. The store
 * file is written once, on closing, if something was placed.
 */
#include "game/editors/deploydialog.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/game.h"
#include "game/data/hexoccupancy.h"
#include "game/data/rulenumbers.h"
#include "game/data/sjistext.h"
#include "game/data/storedplacement.h"
#include "game/data/trooproster.h"
#include "game/editors/dialogcontrols.h"
#include "game/editors/labelledbuttons.h"
#include "game/editors/storedtroopsort.h"
#include "game/infowin/troopinfowindow.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/messagebox.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kFont12 = 8;
constexpr int kFont14 = 6;
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// Fills the low 16 bits of an entry, so a row is recognised as empty after masking with 0xFFFF. No
// slot may reach this number.
constexpr std::uint32_t kEmptyRow = 0xFFFF;
static_assert(VNQCDeployDialog::ColCost == static_cast<int>(StoredSortCost) &&
                  VNQCDeployDialog::ColRank == static_cast<int>(StoredSortLevel),
              "the columns sort by the store orders of the same number");
// Right edges in pixels, which must agree with the header buttons made in onInitDialog and the
// cells in drawRow. The type column, for example, runs from 276 to 504, the 228 pixels of its
// button.
constexpr int kColumnRight[VNQCDeployDialog::kColumns] = {24, 48, 276, 504, 536, 564, 596, 664};

}  // namespace

// ---- The list ----

VNQCDeployListBox::VNQCDeployListBox(VNQCDeployDialog* dialog, int id)
    : ktCControl("ListBox", dialog, id,
                 WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL),
      dialog_(dialog)
{
}

void VNQCDeployListBox::onDrawItem(DRAWITEMSTRUCT* item) { dialog_->drawRow(item); }

// ---- The dialog ----

VNQCDeployDialog::VNQCDeployDialog(ktCWindow* owner, int col, int row)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr), owner_(owner), game_(theGame()), col_(col), row_(row)
{
    // The window's own ways of closing go through close() too, since that is where the store file
    // gets written.
    habits.close = [this] { close(); };
    habits.closeOnRightClick = true;
    habits.closeOnChildRightClick = true;
    habits.raiseOnChildClick = true;
    habits.keepInWorkArea = true;
}

// Gives 0 without a game, so loops over the store run zero times and range checks reject every
// slot.
int VNQCDeployDialog::storeCapacity() const
{
    if (!game_) return 0;
    return game_->isHdTroopGame() ? VNQCGame::hdTroopCapacity() : game_->myTroopCapacity();
}

// The troop's cost is scaled by the country's percentage, multiplying before dividing so that
// little is lost: a cost of 250 at 90 percent gives 225. A fraction is dropped, so 333 at 50
// percent gives 166. A bad slot or country gives 0.
long long VNQCDeployDialog::priceOf(int n) const
{
    if (!game_ || n < 0 || n >= storeCapacity()) return 0;
    const int country = game_->progress().currentCountry;
    if (country < 0 || country >= kCountryCount) return 0;
    return game_->placedRosterEntry(n).cost(game_->masterData()) * game_->country(country).costPercent / 100;
}

// Works out what the hex, and the capital if the hex is next to it, can produce;
// canPlaceStoredTroop takes both masks. It uses game_ unchecked, so callers must have tested it.
// Run it again after a placement, since the masks describe the map as it was at the call.
void VNQCDeployDialog::computeMasks()
{
    const int country = game_->progress().currentCountry;
    facilityMask_ = static_cast<uint8_t>(game_->canProduceAt(col_, row_, country, true, false));
    capitalMask_ = game_->isNextToOwnCapital(country, col_, row_) ? game_->capitalSideProductionMask(col_, row_) : 0;
}

int VNQCDeployDialog::onInitDialog()
{
    // The scroll bar is added to the row width so that it covers no column. The height of 224 is
    // 20 for the headers, 180 for ten rows of 18, and 24 for the line of buttons.
    const int width = VNQCDeployListBox::kRowWidth + GetSystemMetrics(SM_CXVSCROLL);
    setClientSize(hwnd, width, 224);
    centreOverOwner(hwnd, owner_ ? owner_->hwnd : nullptr);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    moveIntoWorkArea(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, false, 1);
    new VNQCLabelledButton<VNQCButton24x20>(this, 0, ItemFirstHead + ColNumber, 0, 0, "No");
    new VNQCLabelledButton<VNQCButton24x20>(this, 1, ItemFirstHead + ColSymbol, 24, 0, "種");
    new VNQCLabelledButton<VNQCButton228x20>(this, 1, ItemFirstHead + ColName, 48, 0, "部隊名");
    new VNQCLabelledButton<VNQCButton228x20>(this, 0, ItemFirstHead + ColUnitType, 276, 0, "兵器名");
    new VNQCLabelledButton<VNQCButton32x20>(this, 0, ItemFirstHead + ColMembers, 504, 0, "機数");
    new VNQCLabelledButton<VNQCButton28x20>(this, 0, ItemFirstHead + ColRank, 536, 0, "ﾗﾝｸ");
    new VNQCLabelledButton<VNQCButton32x20>(this, 2, ItemFirstHead + ColFuel, 564, 0, "燃料");
    new VNQCLabelledButton<VNQCButton68x20>(this, 0, ItemFirstHead + ColCost, 596, 0, "コスト");
    auto* list = new VNQCDeployListBox(this, ItemList);
    if (list->createAt(ControlPlace{0, 20, width, 180})) {
        SendMessageA(list->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(editorFont(kFont14)), FALSE);
        SendMessageA(list->hwnd, LB_SETITEMHEIGHT, 0, VNQCDeployListBox::kRowHeight);
    } else {
        // Without the list window the dialog still opens: the later steps look the list up by its
        // id and cope with a null handle.
        delete list;
    }
    HFONT font = editorFont(kFont14);
    makeStatic(this, ItemCount, "", 0, 200, 118, 20, SS_SUNKEN | SS_CENTERIMAGE, font);
    makeStatic(this, ItemFunds, "", 118, 200, 118, 20, SS_SUNKEN | SS_CENTERIMAGE, font);
    makeButton(this, ItemDetails, "詳細", width - 226, 200, 64, 24, BS_PUSHBUTTON, font);
    makeButton(this, ItemDeploy, "配置", width - 154, 200, 64, 24, BS_PUSHBUTTON, font);
    makeButton(this, ItemClose, "閉じる", width - 82, 200, 64, 24, BS_PUSHBUTTON, font);
    if (game_) computeMasks();
    // From here the order matters: the controls must exist, and the masks be computed, before the
    // rows are filled, and the rows must be filled before they are sorted.
    fillList();
    updateLines();
    sortBy(ColNumber, true);
    updateButtons();
    SetWindowTextA(hwnd, game_ && game_->isTransferredCampaign() ? "転戦部隊配置" : "マイ部隊配置");
    return TRUE;
}

// Rebuilds the rows from the used slots and pads them with empty ones to at least ten, the number
// the list shows at once. With three stored troops, seven padding rows follow.
void VNQCDeployDialog::fillList()
{
    rows_.clear();
    bool into = false;
    for (int n = 0; game_ && n < storeCapacity(); ++n) {
        if (!game_->placedRosterEntry(n).used) continue;
        std::uint32_t entry = static_cast<std::uint32_t>(n);
        // The slot stays in the low bits beside the flag: slot 5 becomes 0x80000005 when it can't
        // be placed here.
        if (!game_->canPlaceStoredTroop(n, col_, row_, facilityMask_, capitalMask_, into)) entry |= kUnplaceable;
        rows_.push_back(entry);
    }
    while (rows_.size() < 10) rows_.push_back(kEmptyRow);
    HWND list = GetDlgItem(hwnd, ItemList);
    if (!list) return;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // The list is owner-drawn without LBS_HASSTRINGS, so the number is kept as item data and not
    // read as a text pointer. What matters is that there are as many items as rows.
    for (size_t i = 0; i < rows_.size(); ++i) SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(i + 1));
    InvalidateRect(list, nullptr, FALSE);
    SetFocus(list);
}

// A click on the latched column reverses the present order; another column, or resort, latches its
// header and sorts afresh. The column number is passed on as the sort key, so the two numberings
// must stay equal.
void VNQCDeployDialog::sortBy(int column, bool resort)
{
    if (column < 0 || column >= kColumns) return;
    if (!resort && column == latched_) {
        std::reverse(rows_.begin(), rows_.end());
    } else {
        latched_ = column;
        for (int c = 0; c < kColumns; ++c)
            if (auto* b = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(hwnd, ItemFirstHead + c)))) {
                b->setLatched(c == column);
                InvalidateRect(b->hwnd, nullptr, FALSE);
            }
        // The columns and the store orders go in the same order.
        if (game_) sortStoredSlots(*game_, rows_, column);
    }
    if (HWND list = GetDlgItem(hwnd, ItemList)) {
        InvalidateRect(list, nullptr, FALSE);
        SetFocus(list);
    }
}

// Returns the row's raw entry, not a bare slot: callers mask it with 0xFFFF and compare the result
// with kEmptyRow. No selection gives -1.
int VNQCDeployDialog::selectedSlot() const
{
    HWND list = GetDlgItem(hwnd, ItemList);
    const int row = list ? static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)) : -1;
    if (row < 0 || row >= static_cast<int>(rows_.size())) return -1;
    return static_cast<int>(rows_[static_cast<size_t>(row)]);
}

void VNQCDeployDialog::updateLines()
{
    if (!game_) return;
    int used = 0;
    // Counts the store itself, not the rows, so a troop that has left the store is no longer
    // counted although its row is still in the list.
    for (int n = 0; n < storeCapacity(); ++n) used += game_->placedRosterEntry(n).used ? 1 : 0;
    SetDlgItemTextA(hwnd, ItemCount, formatText("部隊数 %3d/%d", used, storeCapacity()).c_str());
    const int country = game_->progress().currentCountry;
    const unsigned funds = country >= 0 && country < kCountryCount ? game_->country(country).funds : 0;
    SetDlgItemTextA(hwnd, ItemFunds, formatText("軍資金 %9u", funds).c_str());
}

void VNQCDeployDialog::updateButtons()
{
    const int entry = selectedSlot();
    const int n = entry & 0xFFFF;
    const bool used = game_ && entry >= 0 && n != static_cast<int>(kEmptyRow) && n < storeCapacity() &&
                      game_->placedRosterEntry(n).used;
    const int country = game_ ? game_->progress().currentCountry : -1;
    enableControl(GetDlgItem(hwnd, ItemDeploy),
                  used && !(static_cast<std::uint32_t>(entry) & kUnplaceable) && game_->canAffordStoredTroop(country, n));
    enableControl(GetDlgItem(hwnd, ItemDetails), used);
}

// Places the selected troop and charges for it. A double click comes here without passing the
// button, so the conditions behind the button's state are tested again.
void VNQCDeployDialog::deploy()
{
    const int entry = selectedSlot();
    if (!game_ || entry < 0 || (static_cast<std::uint32_t>(entry) & kUnplaceable)) return;
    const int n = entry & 0xFFFF;
    if (n == static_cast<int>(kEmptyRow) || n >= storeCapacity() || !game_->placedRosterEntry(n).used) return;
    const int country = game_->progress().currentCountry;
    if (!game_->canAffordStoredTroop(country, n)) {
        showMessageBox(this, "軍資金が足りません。", "確認", MB_OK);
        return;
    }
    bool into = false;
    // Besides the answer, this call sets into, which the placement below needs.
    if (!game_->canPlaceStoredTroop(n, col_, row_, facilityMask_, capitalMask_, into)) return;
    // Read the price before placing: the troop leaves the store with the placement, and its slot
    // then no longer tells the cost.
    const long long price = priceOf(n);
    // Funds are spent after the placement has succeeded, so a refused one costs nothing.
    if (placeStoredTroop(*game_, n, col_, row_, into) < 0) return;
    game_->spendFunds(country, price);
    placed_ = true;
    computeMasks();
    bool more = false;
    // If the country can't take one more troop, more stays false and the dialog closes, whatever
    // rows are left.
    if (game_->canAddTroopTo(country, 1)) {
        for (std::uint32_t& r : rows_) {
            // Rows already flagged are passed over, so a flag, once set, stays for the life of the
            // dialog. Here into is just a place for the unused answer.
            if ((r & kUnplaceable) || (r & 0xFFFF) == kEmptyRow) continue;
            if (!game_->canPlaceStoredTroop(static_cast<int>(r & 0xFFFF), col_, row_, facilityMask_, capitalMask_, into))
                r |= kUnplaceable;
            else
                more = true;
        }
    }
    if (!more) {
        close();
        return;
    }
    updateLines();
    updateButtons();
    InvalidateRect(GetDlgItem(hwnd, ItemList), nullptr, FALSE);
}

// Opens the troop's window with the used slots in their present display order, so stepping from
// troop to troop there follows the list as sorted.
void VNQCDeployDialog::showDetails()
{
    const int entry = selectedSlot();
    const int n = entry & 0xFFFF;
    if (!game_ || entry < 0 || n >= storeCapacity() || !game_->placedRosterEntry(n).used) return;
    std::vector<int> order;
    for (std::uint32_t r : rows_) {
        const int slot = static_cast<int>(r & 0xFFFF);
        if (slot != static_cast<int>(kEmptyRow) && slot < storeCapacity() && game_->placedRosterEntry(slot).used) order.push_back(slot);
    }
    VNQCTroopInfoWindow window(this, VNQCTroopInfoWindow::kStoredCountry, n, false);
    window.setSteppingOrder(std::move(order));
    window.run();
}

// Writes the file of the store the troops came from, and nothing when none was placed. A failed
// write is reported but does not keep the dialog open, and the result is still 1 because the
// troops are on the map.
void VNQCDeployDialog::close()
{
    if (placed_ && game_) {
        try {
            if (game_->isHdTroopGame())
                game_->writeHdTroopFile();
            else
                game_->writeMyTroopFile();
        } catch (ktCError* e) {
            // The troops stand on the map; the old file still lists them,
            // which the user is told.
            showAndDelete(e, hwnd);
        }
    }
    end(placed_ ? 1 : 0);
}

void VNQCDeployDialog::drawRow(DRAWITEMSTRUCT* item)
{
    // Windows sends item -1 when a list without items has the focus; there is no row to draw then.
    if (item->itemID == static_cast<UINT>(-1) || !game_) return;
    const int w = VNQCDeployListBox::kRowWidth, h = VNQCDeployListBox::kRowHeight;
    HDC target = item->hDC;
    // The row is composed in memory and copied to the list in one step at the end, so its white
    // ground never flashes on the screen.
    VNQCRowCanvas canvas(target, w, h);
    HDC dc = canvas.dc();
    ktCDC compose(dc);
    compose.fillRect(0, 0, w, h, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, editorFont(kFont14));
    const int row = static_cast<int>(item->itemID);
    const std::uint32_t entry = row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : kEmptyRow;
    const int n = static_cast<int>(entry & 0xFFFF);
    const bool used = n != static_cast<int>(kEmptyRow) && n < storeCapacity() && game_->placedRosterEntry(n).used;
    const auto cell = [&](const std::string& text, int left, int right, UINT align) {
        RECT r{left, 2, right, 16};
        DrawTextA(dc, text.c_str(), -1, &r, align | DT_SINGLELINE | DT_NOPREFIX);
    };
    if (used) {
        const StoredTroop& s = game_->placedRosterEntry(n);
        const UnitTypeRecord* type = game_->masterData().unitType(s.unitTypeId);
        const int country = game_->progress().currentCountry;
        COLORREF ink = RGB(0, 0, 0);
        // Grey for unplaceable comes before red for unaffordable, so a row that is both is grey.
        if (entry & kUnplaceable) ink = RGB(200, 200, 200);
        else if (!game_->canAffordStoredTroop(country, n)) ink = RGB(255, 0, 0);
        SetTextColor(dc, 0x02000000 | ink);
        cell(formatText("%3d", static_cast<int>(s.slotPlusOne)), 0, 24, DT_CENTER);
        if (HBITMAP symbols = game_->picture(VNQCGame::PictureCategory).handle(); symbols && type) {
            // The symbols lie side by side, 16 pixels each: code 3 is cut from 48 to 64. Without
            // the picture or the unit type the cell stays blank.
            const int column = 16 * type->mapSymbolCode(game_->masterData(), false);
            compose.drawBitmapTransparent(28, 1, symbols, {column, 0, column + 16, 16}, kMagenta);
        }
        cell(fieldText(s.name, sizeof s.name), 50, 276, DT_LEFT);
        cell(type ? fieldText(type->name, sizeof type->name) : "", 278, 504, DT_LEFT);
        cell(formatText("%2d", s.memberCount()), 504, 536, DT_CENTER);
        cell(experienceRankName(experienceLevel(s.experience)), 536, 564, DT_CENTER);
        cell(formatText("%3d", static_cast<int>(s.fuel)), 564, 596, DT_CENTER);
        cell(formatText("%6lld", priceOf(n)), 596, 664, DT_CENTER);
    } else {
        SetTextColor(dc, 0x02000000);
        const std::string dashes(32, '-');
        cell("---", 0, 24, DT_CENTER);
        cell(dashes, 50, 276, DT_LEFT);
        cell(dashes, 278, 504, DT_LEFT);
        cell("--", 504, 536, DT_CENTER);
        cell("--", 536, 564, DT_CENTER);
        cell("---", 564, 596, DT_CENTER);
        cell("------", 596, 664, DT_CENTER);
    }
    // Each line takes the last pixel of its column. The last edge, 664, is not below 656, so no
    // line is drawn against the scroll bar.
    for (int c = 0; c < kColumns; ++c)
        if (kColumnRight[c] < w - 8) compose.fillRect(kColumnRight[c] - 1, 0, kColumnRight[c], h, RGB(0, 0, 0));
    if (row == static_cast<int>(rows_.size()) - 1) compose.fillRect(0, h - 1, w, h, RGB(0, 0, 0));
    // Inverting comes after all other drawing, so texts, symbol and lines are inverted with the
    // ground.
    if (item->itemState & ODS_SELECTED) PatBlt(dc, 0, 0, w, h, DSTINVERT);
    // The font is shared and outlives the row, so it must be out of the canvas's device context
    // before that is destroyed.
    SelectObject(dc, oldFont);
    canvas.present(item->rcItem.left, item->rcItem.top);
}

int VNQCDeployDialog::onCommand(WindowMessage&, int id, int code)
{
    // Header ids map straight to columns: 1001 to 1008 become 0 to 7. ItemDeploy is 1009, so
    // another column needs the ids after it moved, or its header would take over that button's
    // command.
    if (id >= ItemFirstHead && id < ItemFirstHead + kColumns) {
        sortBy(id - ItemFirstHead, false);
        return 1;
    }
    switch (id) {
    case ItemList:
        if (code == LBN_SELCHANGE) updateButtons();
        if (code == LBN_DBLCLK) deploy();
        return 1;
    case ItemDeploy: deploy(); return 1;
    case ItemDetails: showDetails(); return 1;
    case ItemClose:
    // Escape arrives as IDCANCEL and must take the same way out as the button, or the placements
    // would not reach the file.
    case IDCANCEL: close(); return 1;
    default: return 0;
    }
}

int VNQCDeployDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    default:
        return 0;
    }
}
