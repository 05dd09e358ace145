/*
 * Fills and paints an owner-drawn troop list whose items hold no text: each is only a row number
 * into a vector of references kept by the opener. Setting the row count creates the items, and
 * when Windows asks for one to be drawn, its reference is resolved against the current game, the
 * row is painted into a shared off-screen bitmap and then copied to the list. The mode decides
 * both how a reference is read (map troop lists or the carried-over list) and which columns show.
 * The same column mask must drive texts, separators and total width, or they drift apart.
 */
#include "game/infowin/trooplistbox.h"

#include "framework/dc.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/sjistext.h"
#include "game/data/troop.h"
#include "game/infowin/trooplistwindow.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The high byte 2 makes these palette-relative colours, so a palette display picks the nearest
// palette entry instead of dithering.
constexpr COLORREF kBlack = 0x02000000 | RGB(0, 0, 0);
constexpr COLORREF kRed = 0x02000000 | RGB(255, 0, 0);
constexpr COLORREF kOrange = 0x02000000 | RGB(255, 160, 64);
constexpr COLORREF kBlue = 0x02000000 | RGB(0, 0, 255);
constexpr COLORREF kGrey = 0x02000000 | RGB(128, 128, 128);
constexpr COLORREF kLightGrey = 0x02000000 | RGB(200, 200, 200);
constexpr int kRowFont = 6;

std::string format(const char* f, int value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, f, value);
    return buffer;
}

// Integer division sets the limits: with full 10, values up to 2 are red, 3 to 5 orange and 6
// upwards black. With full 0, a value of 0 is red and a positive one black.
COLORREF byShare(int value, int full)
{
    if (value <= full / 4) return kRed;
    if (value <= full / 2) return kOrange;
    return kBlack;
}

// Writes the texts of one row, column after column, into the row bitmap.
class RowPainter {
public:
    RowPainter(HDC dc, int mask, VNQCTextLog* log, int row) : dc_(dc), mask_(mask), log_(log), row_(row) {}

    bool shown(int column) const { return (mask_ >> column & 1) != 0; }
    // The next column: false (and nothing to draw) when it is hidden.
    bool next(int column)
    {
        // The left edge moves by the width of the column before, so callers must ask for each
        // column in ascending order from 0, hidden ones included. Skipping a call would shift
        // everything to its right.
        if (column > 0 && shown(column - 1)) left_ += kTroopListColumnTable[column - 1].width;
        return shown(column);
    }
    int left() const { return left_; }
    // A negative width means the full column width. The indent moves the whole text box rather
    // than narrowing it.
    void text(const std::string& t, int column, COLORREF colour, int indent = 0, int width = -1, bool centred = true)
    {
        const int w = width < 0 ? kTroopListColumnTable[column].width : width;
        RECT r{left_ + indent, 2, left_ + indent + w, 16};
        SetTextColor(dc_, colour);
        const UINT flags = DT_NOPREFIX | DT_SINGLELINE | (centred ? DT_CENTER : DT_LEFT);
        DrawTextA(dc_, t.c_str(), -1, &r, flags);
        // The bitmap holds a single row, so the logged rectangle is moved down by the rows above
        // it. The log thus gets list coordinates counted from row 0, regardless of scrolling.
        if (log_) log_->push_back({t, {r.left, r.top + kTroopListRowHeight * row_, r.right, r.bottom + kTroopListRowHeight * row_}, colour, flags});
    }
    // The position's column and row either side of a dot.
    void position(const std::string& col, const std::string& row, COLORREF colour)
    {
        // Two 21 pixel boxes, at offsets 0 and 26, leave a gap for the dot at offset 24.
        text(col, ColumnPosition, colour, 0, 21);
        SetPixel(dc_, left_ + 24, 13, RGB(0, 0, 0));
        text(row, ColumnPosition, colour, 26, 21);
    }

private:
    HDC dc_;
    int mask_;
    VNQCTextLog* log_;
    int row_;
    int left_ = 0;
};

// A row without a troop: dashes in every column but the symbol's.
void drawEmptyRow(RowPainter& p)
{
    // Indexed by column number, so the order must match the column table. The symbol's entry is
    // not drawn, and the position gets its dashes separately on both sides of the dot.
    const char* texts[kTroopListColumns] = {"---", "", "------", "", "--",
                                            "--------------------------------",
                                            "--------------------------------", "--", "--", "--", "---"};
    for (int c = 0; c < kTroopListColumns; ++c) {
        if (!p.next(c)) continue;
        if (c == ColumnPosition) p.position("---", "---", kBlack);
        else if (c == ColumnTroopName || c == ColumnUnitName) p.text(texts[c], c, kBlack, 2, 226, false);
        else if (c != ColumnSymbol) p.text(texts[c], c, kBlack);
    }
}

// What a troop on the map is doing; red once it has acted.
void drawTroopState(RowPainter& p, const TroopRecord& t)
{
    const int c = ColumnState;
    const bool acted = (t.flags & TroopActed) != 0;
    // The first matching state wins: a carried troop that has acted still reads as carried, but in
    // red. A troop matching none of them leaves the cell blank.
    if (t.flags & TroopInProduction) p.text("生産中", c, kBlack);
    else if (t.flags & TroopCarried) p.text("搭乗中", c, acted ? kRed : kBlack);
    else if (t.flags & TroopInFacility) p.text("収納中", c, acted ? kRed : kBlack);
    else if (t.flags & TroopCarriesCargo) p.text("搭載中", c, acted ? kRed : kBlack);
    else if (acted) p.text("行動済", c, kRed);
    else if (t.autoMove == 1) p.text("オート", c, kBlack);
}

// The unit's map symbol in its side's colour row of the category sheet.
void drawUnitSymbol(HDC dc, int x, VNQCGame& game, const UnitTypeRecord& type, int symbolRow)
{
    const ktCBitmap& sheet = game.picture(VNQCGame::PictureCategory);
    if (!sheet.handle()) return;
    // Symbols are 16 pixel squares and the sheet's top row is skipped: symbol code 5 with symbol
    // row 2 is taken from x 80, y 48. Magenta pixels stay transparent.
    const int sx = 16 * type.mapSymbolCode(game.masterData(), true), sy = (symbolRow + 1) * 16;
    ktCDC(dc).drawBitmapTransparent(x, 1, sheet.handle(), {sx, sy, sx + 16, sy + 16}, RGB(255, 0, 255));
}

// Column separators and, under the last row, the closing line.
void drawRowLines(HDC dc, int mask, int right, bool lastRow)
{
    HPEN pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    int x = 0;
    for (int c = 0; c < kTroopListColumns; ++c) {
        if (!(mask >> c & 1)) continue;
        x += kTroopListColumnTable[c].width;
        // A separator sits on the last pixel of its column. One that would fall within about 8
        // pixels of the right edge is left out.
        if (x < right - 8) {
            MoveToEx(dc, x - 1, 0, nullptr);
            LineTo(dc, x - 1, 18);
        }
    }
    if (lastRow) {
        MoveToEx(dc, 0, 17, nullptr);
        LineTo(dc, right, 17);
    }
    SelectObject(dc, oldPen);
}

}  // namespace

bool isLevelColumnAllowed(const VNQCGame& game) { return game.rule(RuleExperience) != 0; }
bool isFatigueColumnAllowed(const VNQCGame& game) { return game.rule(RuleFatigue) != 0; }

int troopListColumnMask(const VNQCGame& game, int mode)
{
    // Mode 1 takes a fixed mask that hides column 4, whatever the options and rules say. Bits
    // beyond the last column do no harm, as the loops stop at the column count.
    if (mode == 1) return 0xFFEF;
    int mask = const_cast<VNQCGame&>(game).options().value(OptTroopListOption);
    // The rules override the player's option: a column whose rule is off stays hidden even if it
    // was chosen.
    if (!isLevelColumnAllowed(game)) mask &= ~(1 << ColumnLevel);
    if (!isFatigueColumnAllowed(game)) mask &= ~(1 << ColumnFatigue);
    return mask;
}

int troopListColumnsWidth(int mask)
{
    int width = 0;
    for (int c = 0; c < kTroopListColumns; ++c)
        if (mask >> c & 1) width += kTroopListColumnTable[c].width;
    return width;
}

// Without LBS_HASSTRINGS the list box stores the added value itself, and without LBS_SORT rows
// keep their insertion order. The reference vector is held by pointer, not copied, so it must
// outlive its use here.
VNQCTroopListBox::VNQCTroopListBox(ktCWindow* parent, int id, const std::vector<uint32_t>* refs)
    : ktCControl("ListBox", parent, id,
                 WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS |
                     LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL),
      refs_(refs),
      owner_(parent)
{
    HDC screen = GetDC(nullptr);
    // Made compatible with the screen to get its colour format, and wide enough for all columns,
    // so a change of mask needs no new bitmap.
    rowBitmap_ = CreateCompatibleBitmap(screen, kTroopListAllColumnsWidth, kTroopListRowHeight);
    ReleaseDC(nullptr, screen);
}

VNQCTroopListBox::~VNQCTroopListBox()
{
    if (rowBitmap_) DeleteObject(rowBitmap_);
}

bool VNQCTroopListBox::createAt(int left, int top, int width, int height)
{
    if (!ktCControl::createAt({left, top, width, height})) return false;
    SendMessageA(hwnd, LB_SETITEMHEIGHT, 0, kTroopListRowHeight);
    return true;
}

int VNQCTroopListBox::onCommand(WindowMessage&, int controlId, int code)
{
    // Posted rather than sent, so the owner reacts only after the combo box has finished closing.
    if (controlId == kNumberComboId && code == CBN_CLOSEUP && owner_ && owner_->hwnd)
        PostMessageA(owner_->hwnd, WMUS_TROOPLIST_NUMBER_CLOSED, 0, 0);
    return 0;
}

void VNQCTroopListBox::setRowCount(int rows)
{
    // One repaint for the whole fill: a thousand rows added one by one
    // with redrawing on would repaint the list a thousand times.
    SendMessageA(hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageA(hwnd, LB_RESETCONTENT, 0, 0);
    SendMessageA(hwnd, LB_INITSTORAGE, static_cast<WPARAM>(rows), 0);
    // The row number travels where a string pointer would normally go, which is valid only because
    // this list box keeps no strings.
    for (int r = 0; r < rows; ++r) SendMessageA(hwnd, LB_ADDSTRING, 0, static_cast<LPARAM>(r));
    SendMessageA(hwnd, WM_SETREDRAW, TRUE, 0);
    // Switching redraw back on does not repaint by itself, so the new rows need this invalidation
    // to appear.
    InvalidateRect(hwnd, nullptr, FALSE);
}

int VNQCTroopListBox::selectedRow() const
{
    const LRESULT r = SendMessageA(hwnd, LB_GETCURSEL, 0, 0);
    return r == LB_ERR ? -1 : static_cast<int>(r);
}

// Both outputs start at -1 but may be filled even when the result is Empty, so callers must check
// the kind before using them. In carried mode the list stays -1.
VNQCTroopListBox::RowKind VNQCTroopListBox::classify(int row, int& list, int& index) const
{
    list = index = -1;
    VNQCGame* game = theGame();
    if (!game || !refs_ || row < 0 || row >= static_cast<int>(refs_->size())) return RowKind::Empty;
    const uint32_t e = (*refs_)[static_cast<size_t>(row)];
    int marker = 0;
    if (mode_ == 0) {
        // A map reference packs the list in the low 16 bits and the index in the high 16:
        // 0x00050002 is troop 5 of list 2.
        list = static_cast<int>(e & 0xFFFF);
        index = static_cast<int>(e >> 16);
        // List codes past the civil side's name no troop list.
        if (list > 8 || index >= game->troopCount(list)) return RowKind::Empty;
        marker = VNQCGame::carriedMarker(game->troop(list, index));
        if (marker == 1) return RowKind::Present;
        return marker == 1000 ? RowKind::NotYetAppeared : RowKind::Empty;
    }
    index = static_cast<int>(e);
    if (index >= game->carriedTroopCount()) return RowKind::Empty;
    marker = VNQCGame::carriedMarker(game->carriedTroop(index));
    // Looser than the map branch: here a marker other than 0 and 1000 counts as present, whereas a
    // map troop needs exactly 1.
    if (marker == 0) return RowKind::Empty;
    return marker == 1000 ? RowKind::NotYetAppeared : RowKind::Present;
}

bool VNQCTroopListBox::presentTroopAt(int row, int& list, int& index) const
{
    return classify(row, list, index) == RowKind::Present;
}

void VNQCTroopListBox::onDrawItem(DRAWITEMSTRUCT* item)
{
    // An empty list box that has the focus asks for item -1, which has no row to paint.
    if (!item || static_cast<int>(item->itemID) < 0) return;
    const int right = item->rcItem.right - item->rcItem.left;
    ktCMemoryDC memory(item->hDC);
    memory.select(rowBitmap_);
    drawRow(memory.hdc, static_cast<int>(item->itemID), right, (item->itemState & ODS_SELECTED) != 0);
    // The finished row is copied in one step, so its clearing and redrawing do not flicker on
    // screen.
    BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, right, kTroopListRowHeight, memory.hdc, 0, 0, SRCCOPY);
}

void VNQCTroopListBox::drawRow(HDC dc, int row, int right, bool selected)
{
    VNQCGame* game = theGame();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    HGDIOBJ oldFont = game ? SelectObject(dc, game->font(kRowFont)) : nullptr;
    RECT all{0, 0, right, kTroopListRowHeight - 1};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Without a game the mask is 0, so the empty row drawn below shows no columns at all.
    const int mask = game ? troopListColumnMask(*game, mode_) : 0;
    int list = -1, index = -1;
    const RowKind kind = classify(row, list, index);
    RowPainter p(dc, mask, log_, row);
    if (kind == RowKind::Empty || !game) {
        drawEmptyRow(p);
    } else {
        const TroopRecord& t = mode_ == 0 ? game->troop(list, index) : game->carriedTroop(index);
        const VNQCMasterData& data = game->masterData();
        const UnitTypeRecord* type = data.unitType(t.unitTypeId);
        // Carried troops have no list number to pick a colour row, so the user's campaign country
        // stands in.
        const int symbolRow = mode_ == 0 ? list : game->campaignUserCountry();
        const bool present = kind == RowKind::Present;
        COLORREF plain = kBlack;
        // Troops not yet present are grey on the map. In carried mode, light grey marks a carrier
        // layer that cannot be deployed, while black or grey tells whether this troop can be.
        if (!present) {
            if (mode_ == 0) plain = kGrey;
            else if (!game->isCarrierLayerDeployable(index)) plain = kLightGrey;
            else plain = game->canDeployCarriedTroop(index) ? kBlack : kGrey;
        }
        for (int c = 0; c < kTroopListColumns; ++c) {
            if (!p.next(c)) continue;
            switch (c) {
            case ColumnNumber: p.text(format("%3d", t.serial), c, plain); break;
            case ColumnSymbol:
                if (type) drawUnitSymbol(dc, p.left() + 4, *game, *type, symbolRow);
                break;
            case ColumnState:
                if (present) drawTroopState(p, t);
                else p.text("未登場", c, plain);
                break;
            case ColumnPosition:
                if (present) p.position(format("%3d", t.col), format("%3d", t.row), kBlack);
                else p.position("---", "---", plain);
                break;
            case ColumnDelegation:
                p.text(present ? (t.userMark ? "○" : "×") : "--", c, plain);
                break;
            case ColumnTroopName:
            case ColumnUnitName: {
                const std::string name = c == ColumnTroopName ? fieldText(t.name, sizeof t.name)
                                                              : type ? fieldText(type->name, sizeof type->name) : "";
                // Blue marks a present troop linked to a stored one. For absent troops the
                // availability colour takes precedence.
                p.text(name, c, present ? (t.storedTroopId > 0 ? kBlue : kBlack) : plain, 2, 226, false);
                break;
            }
            case ColumnMembers:
                p.text(format("%2d", t.memberCount()), c,
                       present && type ? byShare(t.memberCount(), t.formationSize(*type)) : plain);
                break;
            case ColumnLevel: p.text(experienceRankName(experienceLevelOf(t)), c, plain); break;
            case ColumnFatigue:
                // Present troops turn orange from 25 and red from 37, so 36 is still orange.
                p.text(format("%2d", t.fatigue), c,
                       !present ? plain : t.fatigue >= 37 ? kRed : t.fatigue >= 25 ? kOrange : kBlack);
                break;
            case ColumnFuel: {
                // Fuel is judged against the current pack's capacity. The bounds check keeps an
                // invalid pack number from reading past the table and makes the capacity 0.
                const int capacity = type && t.pack < armamentPackCount ? type->packs[t.pack].fuel : 0;
                p.text(format("%3d", t.fuel), c, present && type ? byShare(t.fuel, capacity) : plain);
                break;
            }
            default: break;
            }
        }
        // On the map list only present troops show the selection, while in carried mode absent
        // ones do too. Inverting after the texts flips their colours as well.
        if (selected && (present || mode_ == 1)) {
            RECT inverted{0, 0, right, kTroopListRowHeight};
            InvertRect(dc, &inverted);
        }
    }
    SetTextColor(dc, kBlack);
    const LRESULT count = hwnd ? SendMessageA(hwnd, LB_GETCOUNT, 0, 0) : 0;
    // Drawn after the inversion so the lines stay black on a selected row. Without a window the
    // count is 0 and no row from 0 upwards gets the closing line.
    drawRowLines(dc, mask, right, row == static_cast<int>(count) - 1);
    if (oldFont) SelectObject(dc, oldFont);
}
