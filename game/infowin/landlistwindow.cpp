/*
 * Shows the terrain table as a window with a self-painted heading over an owner-drawn list, and a
 * companion window of check boxes that chooses its columns. The stored option bits, cut down to
 * what the running game's rules allow, give a mask; the heading, the rows and the window width all
 * follow from that one mask. A click on a check box writes the option and posts kColumnsChanged,
 * upon which the table rebuilds its mask and width and repaints. The mask and the frame size must
 * be known before the window is created, because its size limits are computed from them.
 */
#include "game/infowin/landlistwindow.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/sjistext.h"
#include "game/infowin/infowindowplace.h"
#include "game/mapview/tilesheets.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kFont12 = 8;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// The list draws its own header and rows: a heading band with the column
// labels, pale rows with a rule between the columns.
constexpr COLORREF kHeadFill = RGB(206, 214, 228);
constexpr COLORREF kRowFill = RGB(248, 248, 244);
constexpr COLORREF kLine = RGB(120, 132, 156);
// The name block's width is also the x at which the first shown column starts.
constexpr int kNameBlock = 95;
constexpr int kSupplyLineCategory = 11;

// label, block, lead-in, text width
constexpr LandListColumn kColumns[kLandListColumns] = {
    {"収入", 44, 5, 36},     {"物資", 32, 4, 24},     {"視界", 76, 5, 66},     {"占領耐久度", 64, 13, 36},
    {"破壊耐久度", 64, 13, 36}, {"収納", 32, 9, 12},     {"補充", 32, 9, 12},     {"修理", 32, 9, 12},
    {"弾薬補給", 52, 21, 12}, {"燃料補給", 52, 21, 12}, {"隠蔽", 32, 11, 12},    {"空挺", 32, 11, 12},
    {"ヘリ着陸", 52, 19, 12}, {"VTOL着陸", 52, 19, 12}, {"架橋", 32, 11, 12},    {"設営", 32, 11, 12},
    {"道路施設", 32, 11, 12},
};

bool runs(const VNQCGame* game) { return game && game->isRunning(); }

std::string format(const char* f, int v)
{
    char text[32];
    std::snprintf(text, sizeof text, f, v);
    return text;
}

// The log receives the same box and colour that were drawn, and `format` without the two flags
// added here. DT_NOPREFIX keeps an ampersand in a name from turning into an underline.
void drawLogged(HDC dc, const std::string& text, RECT box, COLORREF colour, UINT format, VNQCTextLog* log)
{
    SetTextColor(dc, colour);
    DrawTextA(dc, text.c_str(), -1, &box, DT_NOPREFIX | DT_SINGLELINE | format);
    if (log) log->push_back({text, box, colour, format});
}

// Shown columns left to right, each with its block's left edge.
template <typename F>
void forShownColumns(int mask, F f)
{
    // Hidden columns take no space. With mask 5 (columns 0 and 2), column 0 starts at 95 and
    // column 2 at 95 + 44 = 139. Heading, rows and width all use this walk, so they cannot drift
    // apart.
    int x = kNameBlock;
    for (int n = 0; n < kLandListColumns; ++n) {
        if (!(mask >> n & 1)) continue;
        f(n, x);
        x += kColumns[n].block;
    }
}

}  // namespace

// A number out of range gets the first or the last column instead of reading past the table.
const LandListColumn& landListColumn(int n) { return kColumns[std::clamp(n, 0, kLandListColumns - 1)]; }

bool isLandListColumnAllowed(const VNQCGame* game, int n)
{
    // With no running game there are no rules to ask, so any valid column number is allowed.
    if (!runs(game)) return n >= 0 && n < kLandListColumns;
    switch (n) {
    case 0: return const_cast<VNQCGame*>(game)->scenarioHeader().incomeOn != 0;
    case 1: return game->playMode() == PlayStrategic;
    case 2: return game->rule(RuleFogOfWar) != 0;
    case 3: return game->rule(RuleOccupationDurability) != 0;
    case 4: return game->rule(RuleBombing) != 0;
    case 5: return game->rule(RuleStorage) != 0;
    case 6: return game->rule(RuleReplenishment) != 0;
    case 7: return game->rule(RuleRepair) != 0;
    case 10: return game->rule(RuleConcealment) != 0;
    // The columns without a case of their own, such as 8, 9 and 11 to 16, depend on no rule and
    // need only be in range.
    default: return n >= 0 && n < kLandListColumns;
    }
}

int effectiveLandListMask(const VNQCGame* game)
{
    // Without a game the value -1 has all bits set, so all 17 columns are shown. Bits of columns
    // the rules forbid are masked out here but stay in the stored option, ready for a game that
    // allows them.
    const int stored = game ? const_cast<VNQCGame*>(game)->options().value(OptLandListOption) : -1;
    int mask = 0;
    for (int n = 0; n < kLandListColumns; ++n)
        if ((stored >> n & 1) && isLandListColumnAllowed(game, n)) mask |= 1 << n;
    return mask;
}

int landListTableWidth(int mask)
{
    // The name block and one closing pixel come to 96. Mask 5 gives 96 + 44 + 76 = 216, and all 17
    // columns give 840.
    int width = kNameBlock + 1;
    forShownColumns(mask, [&](int n, int) { width += kColumns[n].block; });
    return width;
}

LandListCell landListCell(const VNQCGame& game, int terrainIndex, int n)
{
    const TerrainRecord& t = game.terrainRecord(terrainIndex);
    // This answer comes before the column is looked at, so such a terrain has the same mark in all
    // its cells.
    if (t.category == kSupplyLineCategory) return {"＊", kBlack};
    // The two tests differ on purpose in the code below: `facility` includes TerrainBuilding
    // itself but needs an occupation durability, while `building` starts above that category and
    // ignores durability. The first decides whether figures are shown, the second whether a
    // service names whom it serves.
    const bool facility = t.category >= TerrainBuilding && t.occupationDurability != 0;
    const bool building = t.category > TerrainBuilding;
    const bool anyGame = runs(&game);
    auto rule = [&](int r) { return game.rule(r) != 0; };
    // A zero mask means no service, whatever the terrain. A non-zero mask gives a plain circle
    // outside buildings; for a building the rule passed in picks between the two owner marks. A
    // repair mask of 3 on a building with RuleAlliedRepair off gives "自".
    auto service = [&](uint16_t mask, bool alliedRule) -> LandListCell {
        if (mask == 0) return {"×", kBlack};
        if (!building) return {"○", kBlack};
        return {alliedRule ? "味" : "自", kBlack};
    };
    auto flag = [&](uint8_t bit) -> LandListCell { return {(t.flags & bit) ? "○" : "×", kBlack}; };
    // Like `service`, but a building's mark depends on RuleBasingAtAnyBuilding, and no variant is
    // limited to "自".
    auto landing = [&](uint8_t bit) -> LandListCell {
        if (!(t.flags & bit)) return {"×", kBlack};
        if (!building) return {"○", kBlack};
        return {rule(RuleBasingAtAnyBuilding) ? "全" : "味", kBlack};
    };
    switch (n) {
    case 0: return facility ? LandListCell{format("%4d", t.income), kBlack} : LandListCell{"-", kBlack};
    case 1:
        if (!facility) return {"-", kBlack};
        // A positive supplies value wins and is blue; otherwise the capacity is shown in black.
        // Value 50 with capacity 200 shows a blue 50, value 0 shows a black 200.
        if (t.suppliesValue > 0) return {format("%3d", t.suppliesValue), kBlue};
        return {format("%3d", t.suppliesCapacity), kBlack};
    case 2: {
        if (!facility) return {"-", kBlack};
        // The six values are written out when sight is layered or no game runs. Otherwise the
        // largest stands for all: 3, 2, 2, 1, 1, 0 becomes "3/2/2/1/1/0" or just "3".
        if (!anyGame || rule(RuleLayeredSight)) {
            char text[48];
            std::snprintf(text, sizeof text, "%d/%d/%d/%d/%d/%d", t.sight[0], t.sight[1], t.sight[2], t.sight[3],
                          t.sight[4], t.sight[5]);
            return {text, kBlack};
        }
        return {format("%d", *std::max_element(std::begin(t.sight), std::end(t.sight))), kBlack};
    }
    case 3: return facility ? LandListCell{format("%2d", t.occupationDurability), kBlack} : LandListCell{"-", kBlack};
    case 4:
        // Terrain that is no facility still shows its figure when it can be destroyed. A facility
        // with durability 0 shows 0, other terrain with 0 a dash.
        if (facility || t.destructionDurability > 0) return {format("%2d", t.destructionDurability), kBlack};
        return {"-", kBlack};
    case 5: return facility ? LandListCell{format("%d", t.storage), kBlack} : LandListCell{"-", kBlack};
    case 6: return service(t.replenishment, rule(RuleAlliedReplenish));
    case 7: return service(t.repair, rule(RuleAlliedRepair));
    case 8: return service(t.ammunition, rule(RuleAlliedRearm));
    // No rule is asked here: a building that refuels is marked "味" in any game.
    case 9: return service(t.refuel, true);
    case 10: return flag(TerrainConcealment);
    case 11: return flag(TerrainAirborneLanding);
    case 12: return landing(TerrainHelicopterLanding);
    case 13: return landing(TerrainVtolLanding);
    case 14: return flag(TerrainBridging);
    case 15: return flag(TerrainConstructionSite);
    case 16: return flag(TerrainRoadBuilding);
    default: return {"", kBlack};
    }
}

// ---- The list box ----

VNQCLandListBox::VNQCLandListBox(ktCWindow* parentWindow)
    : ktCControl("ListBox", parentWindow, VNQCLandListWindow::ListId,
                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                     LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL)
{
}

void VNQCLandListBox::onDrawItem(DRAWITEMSTRUCT* item)
{
    VNQCGame* game = theGame();
    // Windows sends item -1 for an empty list that has the focus. itemID is unsigned, so the cast
    // is what makes that case negative.
    if (!item || static_cast<int>(item->itemID) < 0 || !game) return;
    // The item data is the terrain index stored when the list was filled. The row number would be
    // wrong here, because rows are sorted by terrain number.
    const int index = static_cast<int>(item->itemData);
    if (index < 0 || index >= static_cast<int>(game->masterData().terrain().size())) return;
    const auto* window = dynamic_cast<const VNQCLandListWindow*>(parent);
    // The mask comes from the window and is not computed again, so rows match the heading already
    // painted. Under a parent of another class only the name block is drawn.
    const int mask = window ? window->shownMask() : 0;
    const RECT& r = item->rcItem;
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Composed off screen, copied in one blit.
    ktCBitmap picture(item->hDC, std::max(1, width), std::max(1, height));
    // Declared after the bitmap, the context is destroyed first, so the bitmap outlives the
    // context it is selected into. The bitmap is kept at least 1 x 1 because an empty row could
    // not make one.
    ktCMemoryDC dc(item->hDC);
    dc.select(picture.handle());
    dc.fillRect(0, 0, width - 1, height - 1, GetSysColor(COLOR_BTNFACE));
    const int table = landListTableWidth(mask);
    dc.fillRect(0, 0, table - 1, height - 1, kRowFill);
    dc.drawLine(0, height - 1, table - 1, height - 1, kLine);
    dc.drawLine(kNameBlock - 1, 0, kNameBlock - 1, height - 1, kLine);
    // The rule stands on the last pixel of its block: for column 0 at 95, that is x 138.
    forShownColumns(mask, [&](int n, int x) { dc.drawLine(x + kColumns[n].block - 1, 0, x + kColumns[n].block - 1, height - 1, kLine); });
    const TerrainRecord& t = game->terrainRecord(index);
    if (game->hasTileSheets()) game->tileSheets().drawSmallTerrainTile(dc, 2, 1, index, 0, 1, 16);
    SetBkMode(dc.hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc.hdc, game->font(kFont12));
    // The log holds list-box coordinates: the row's own place.
    VNQCTextLog rowLog;
    VNQCTextLog* log = log_ ? &rowLog : nullptr;
    drawLogged(dc.hdc, fieldText(t.name, sizeof t.name), RECT{20, 3, 92, 15}, kBlack, DT_LEFT, log);
    forShownColumns(mask, [&](int n, int x) {
        const LandListCell cell = landListCell(*game, index, n);
        // The lead-in and the text width set the cell's box inside its block: column 0 at 95 is
        // centred between 100 and 136.
        const int left = x + kColumns[n].leadIn;
        drawLogged(dc.hdc, cell.text, RECT{left, 3, left + kColumns[n].width, 15}, cell.colour, DT_CENTER, log);
    });
    SelectObject(dc.hdc, oldFont);
    BitBlt(item->hDC, r.left, r.top, width, height, dc.hdc, 0, 0, SRCCOPY);
    if (log_)
        for (VNQCDrawnText d : rowLog) {
            // The texts were drawn with the row's corner at 0,0. In a row whose top is 48, a box
            // starting at 3 is logged at 51.
            OffsetRect(&d.rect, r.left, r.top);
            log_->push_back(d);
        }
}

// ---- The window ----

VNQCLandListWindow::VNQCLandListWindow(ktCWindow* mainWindow)
    : ktCWindow(kClassName, mainWindow, 0), main_(mainWindow)
{
    // The three flags left out keep their defaults, so clicks on the window or on its list raise
    // it and right clicks ask to close. The class name doubles as the placement name and as the
    // key prefix read back in create().
    declareToolWindowHabits(*this, {main_, WMUS_CLOSE_LANDLIST, kClassName});
    // WS_CLIPCHILDREN keeps the heading's painting off the list and the toggle button.
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    text = "地形情報";
}

void VNQCLandListWindow::post(UINT message)
{
    if (main_ && main_->hwnd) PostMessageA(main_->hwnd, message, 0, 0);
}

void VNQCLandListWindow::setTextLog(VNQCTextLog* log)
{
    // The log is not owned. It is kept here as well because the list may not exist yet; create()
    // then hands it on.
    log_ = log;
    if (list_) list_->setTextLog(log);
}

// Valid once composeHeader() has set the table width and create() the frame width. A table of 216
// with a scroll bar of 17 and a frame of 16 gives 249.
int VNQCLandListWindow::fixedWidth() const { return tableWidth_ + GetSystemMetrics(SM_CXVSCROLL) + frameWidth_; }

void VNQCLandListWindow::composeHeader()
{
    mask_ = effectiveLandListMask(theGame());
    tableWidth_ = landListTableWidth(mask_);
    // create() calls this before there is a window, when only the mask and the width are wanted.
    // Later calls also repaint the heading strip and the list.
    if (hwnd) {
        RECT header{0, 0, tableWidth_ + GetSystemMetrics(SM_CXVSCROLL), kHeaderHeight};
        InvalidateRect(hwnd, &header, TRUE);
    }
    if (list_ && list_->hwnd) InvalidateRect(list_->hwnd, nullptr, FALSE);
}

void VNQCLandListWindow::refitWidth()
{
    // This must come before the resize: fixedWidth() reads the new table width, and
    // WM_GETMINMAXINFO holds the window to that same width.
    composeHeader();
    RECT w{};
    GetWindowRect(hwnd, &w);
    const int width = fixedWidth();
    // The right edge stays and the left one moves, so the companion docked at the right edge keeps
    // its place while boxes are ticked. With the right edge at 800, a width going from 400 to 324
    // moves the left edge from 400 to 476.
    SetWindowPos(hwnd, nullptr, w.right - width, w.top, width, w.bottom - w.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void VNQCLandListWindow::paintHeader(HDC dc)
{
    VNQCGame* game = theGame();
    ktCDC out(dc);
    out.fillRect(0, 0, tableWidth_ - 1, kHeaderHeight - 1, kHeadFill);
    out.frameRect(0, 0, kNameBlock - 1, kHeaderHeight - 1, kLine);
    // Without a game the context keeps its own font, and the null handle tells the end of the
    // method that there is nothing to restore.
    HGDIOBJ oldFont = game ? SelectObject(dc, game->font(kFont12)) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    drawLogged(dc, "地形", RECT{20, 4, 92, 16}, kBlack, DT_LEFT, log_);
    forShownColumns(mask_, [&](int n, int x) {
        // Starting one pixel early puts this frame's left side on the rule of the block before it,
        // so neighbours share a single line.
        out.frameRect(x - 1, 0, x + kColumns[n].block - 1, kHeaderHeight - 1, kLine);
        // "道路施設" does not fit its 32-pixel column: the heading says "道路".
        const char* heading = n == 16 ? "道路" : kColumns[n].label;
        drawLogged(dc, heading, RECT{x, 4, x + kColumns[n].block - 1, 16}, kBlack, DT_CENTER, log_);
    });
    if (oldFont) SelectObject(dc, oldFont);
}

bool VNQCLandListWindow::create()
{
    VNQCGame* game = theGame();
    if (!game) return false;
    // The order matters: the table width and then the frame size feed fixedWidth(), which the
    // rectangle below and the size limits asked for during creation both use.
    composeHeader();
    const SIZE frame = frameExtent(style, exStyle);
    frameWidth_ = frame.cx;
    frameHeight_ = frame.cy;
    const POINT origin = infoWindowOrigin(main_);
    auto read = [&](const char* key, int fallback) { return rememberedPlace(kClassName, key, fallback); };
    x = read("WindowPosLeft", origin.x);
    y = read("WindowPosTop", origin.y);
    read("WindowPosRight", x + fixedWidth());  // the width is the table's
    RECT r{x, y, x + fixedWidth(), read("WindowPosBottom", y + frameHeight_ + 380)};
    // The remembered or default bottom may cut through a row. Treating it as a drag of the bottom
    // edge rounds it to whole rows and keeps the top left corner.
    onSizing(WMSZ_BOTTOM, r);
    cx = r.right - r.left;
    cy = r.bottom - r.top;
    if (!ktCWindow::create()) return false;
    // A remembered place can lie outside the present work area, for example after a change of
    // screen size.
    moveIntoWorkArea(x, y, cx, cy, true, 1);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The button sits at the right end of the heading, above the list's scroll bar.
    toggle_ = CreateWindowExA(0, "BUTTON", ">>", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, tableWidth_ + bar - 16, 0, 16, 16,
                              hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ToggleId)), nullptr, nullptr);
    SendMessageA(toggle_, WM_SETFONT, reinterpret_cast<WPARAM>(game->font(kFont12)), FALSE);
    list_ = new VNQCLandListBox(this);
    RECT c{};
    GetClientRect(hwnd, &c);
    list_->createAt({0, kHeaderHeight, tableWidth_ + bar, std::max<int>(0, c.bottom - kHeaderHeight)});
    list_->setTextLog(log_);
    SendMessageA(list_->hwnd, LB_SETITEMHEIGHT, 0, kRowHeight);
    // Rows in the order of the terrain numbers.
    std::vector<std::pair<int, int>> rows;
    const int count = static_cast<int>(game->masterData().terrain().size());
    // Each pair holds the sort key and the terrain index. Terrains numbered 5, 2, 5 come out as
    // indexes 1, 0, 2, the stable sort keeping equal numbers in index order.
    for (int i = 0; i < count; ++i) rows.emplace_back(game->terrainRecord(i).number, i);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // With redraw off, the list does not repaint for each added row.
    SendMessageA(list_->hwnd, WM_SETREDRAW, FALSE, 0);
    // The list has neither LBS_HASSTRINGS nor LBS_SORT, so the value passed in place of a string
    // becomes the item data and rows stay in the order they are added.
    for (const auto& row : rows) SendMessageA(list_->hwnd, LB_ADDSTRING, 0, row.second);
    SendMessageA(list_->hwnd, WM_SETREDRAW, TRUE, 0);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Shown without activation, the window leaves the keyboard focus where it was.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    return true;
}

void VNQCLandListWindow::onSizing(WPARAM edge, RECT& r) const
{
    VNQCGame* game = theGame();
    const int count = game ? static_cast<int>(game->masterData().terrain().size()) : 0;
    const int base = frameHeight_ + kHeaderHeight;
    // The division drops a part row, and the clamp covers both a height below the heading's and
    // one beyond the last terrain. With rows of 16 and a base of 50, a height of 215 holds 165 /
    // 16 = 10 rows and becomes 210.
    const int rows = std::clamp((static_cast<int>(r.bottom - r.top) - base) / kRowHeight, 0, count);
    const int height = base + rows * kRowHeight;
    // The edge being dragged takes the correction and the opposite one stays still; otherwise the
    // window would creep while being sized.
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top = r.bottom - height;
    else r.bottom = r.top + height;
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left = r.right - fixedWidth();
    else r.right = r.left + fixedWidth();
}

void VNQCLandListWindow::dockOptions()
{
    if (auto* main = dynamic_cast<VNQCMainWindow*>(main_)) main->toolWindows().dockCompanion(SlotLandList);
}

int VNQCLandListWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    if (isSwallowedCommand(controlId)) return 1;
    if (controlId == ToggleId && code == BN_CLICKED) {
        // The click took the focus to the button; giving it back lets the keys scroll the list
        // again.
        if (list_) SetFocus(list_->hwnd);
        auto* main = dynamic_cast<VNQCMainWindow*>(main_);
        const bool visible = main && main->toolWindows().isCompanionVisible(SlotLandList);
        // The toggle is posted and has not happened yet, so the label shows the coming state: a
        // visible companion is about to go, hence ">>".
        SetWindowTextA(toggle_, visible ? ">>" : "<<");
        post(WMUS_TOGGLE_LANDLISTOPTION);
        return 1;
    }
    return ktCWindow::onCommand(m, controlId, code);
}

int VNQCLandListWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WMUS_INFO_REFRESH:
    case WMUS_INFO_REDRAW: {
        composeHeader();
        RECT w{};
        GetWindowRect(hwnd, &w);
        // Unlike refitWidth(), this keeps the top left corner and lets the right edge move.
        SetWindowPos(hwnd, nullptr, 0, 0, fixedWidth(), w.bottom - w.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    }
    case VNQCLandListWindow::kColumnsChanged: refitWidth(); return 1;
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        paintHeader(dc.hdc);
        m.result = 0;
        return 1;
    }
    case WM_SIZING:
        onSizing(m.wParam, *reinterpret_cast<RECT*>(m.lParam));
        // TRUE tells Windows that the drag rectangle was changed in place.
        m.result = TRUE;
        return 1;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(m.lParam);
        VNQCGame* game = theGame();
        const int count = game ? static_cast<int>(game->masterData().terrain().size()) : 0;
        // Equal least and greatest widths leave the height as the one thing a drag can change,
        // from the bare heading up to all the terrains.
        info->ptMinTrackSize.x = info->ptMaxTrackSize.x = info->ptMaxSize.x = fixedWidth();
        info->ptMinTrackSize.y = frameHeight_ + kHeaderHeight;
        info->ptMaxTrackSize.y = info->ptMaxSize.y = frameHeight_ + kRowHeight * count + kHeaderHeight;
        return 1;
    }
    case WM_SIZE: {
        const int bar = GetSystemMetrics(SM_CXVSCROLL);
        // The first WM_SIZE can arrive during creation, before the list and the button exist, so
        // both are tested.
        if (list_ && list_->hwnd)
            MoveWindow(list_->hwnd, 0, kHeaderHeight, tableWidth_ + bar,
                       std::max(0, static_cast<int>(HIWORD(m.lParam)) - kHeaderHeight), TRUE);
        if (toggle_) MoveWindow(toggle_, LOWORD(m.lParam) - 16, 0, 16, 16, TRUE);
        dockOptions();
        break;
    }
    case WM_MOVE: dockOptions(); break;
    case WM_WINDOWPOSCHANGED:
        // A missing SWP_NOZORDER means the stacking may have changed, and the companion must then
        // follow the table up or down.
        if (!(reinterpret_cast<WINDOWPOS*>(m.lParam)->flags & SWP_NOZORDER)) dockOptions();
        break;
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    case WM_MEASUREITEM:
        // The list asks for its row height while it is being created, before create() can send
        // LB_SETITEMHEIGHT.
        if (answerListRowHeight(m, ListId, kRowHeight)) return 1;
        break;
    default: break;
    }
    return ktCWindow::onMessage(m);
}

// ---- The column choice ----

VNQCLandListOptionWindow::VNQCLandListOptionWindow(ktCWindow* mainWindow, ktCWindow* landList)
    : ktCWindow(kClassName, mainWindow, 0), partner_(landList)
{
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DLGFRAME;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_MENU);
    text = "";
}

bool VNQCLandListOptionWindow::create()
{
    VNQCGame* game = theGame();
    if (!game) return false;
    int boxes = 0;
    for (int n = 0; n < kLandListColumns; ++n)
        if (isLandListColumnAllowed(game, n)) ++boxes;
    // The title takes the top 20 pixels and each box 16, so 5 boxes need 100. The count uses the
    // same test as the loop that makes the boxes, which keeps height and content in step.
    RECT r{0, 0, 86, 20 + 16 * boxes};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    cx = r.right - r.left;
    cy = r.bottom - r.top;
    const POINT place = companionPlace(partner_);
    x = place.x;
    y = place.y;
    if (!ktCWindow::create()) return false;
    moveIntoWorkArea(x, y, cx, cy, false, 1);
    HFONT font = game->font(kFont12);
    HWND title = CreateWindowExA(0, "STATIC", "表示項目", WS_CHILD | WS_VISIBLE, 4, 4, 48, 12, hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(1021)), nullptr, nullptr);
    SendMessageA(title, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const int mask = effectiveLandListMask(game);
    // `k` counts places and `n` names the column. If column 1 is not allowed and column 0 is,
    // column 2 moves up to y 36 but keeps the id kFirstBoxId + 2.
    int k = 0;
    for (int n = 0; n < kLandListColumns; ++n) {
        if (!isLandListColumnAllowed(game, n)) continue;
        boxes_[n] = CreateWindowExA(0, "BUTTON", kColumns[n].label, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                    4, 20 + 16 * k, 78, 14, hwnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstBoxId + n)), nullptr, nullptr);
        SendMessageA(boxes_[n], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SendMessageA(boxes_[n], BM_SETCHECK, (mask >> n & 1) ? BST_CHECKED : BST_UNCHECKED, 0);
        ++k;
    }
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

int VNQCLandListOptionWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    const int n = controlId - kFirstBoxId;
    VNQCGame* game = theGame();
    if (n >= 0 && n < kLandListColumns && boxes_[n] && game && code == BN_CLICKED) {
        // The change starts from the raw option and not from the effective mask, so the choices
        // for columns this game forbids survive. With 7 stored and column 1 forbidden, unticking
        // column 2 stores 3.
        int stored = game->options().value(OptLandListOption);
        // An automatic check box has already switched when BN_CLICKED arrives, so this reads the
        // new state.
        if (SendMessageA(boxes_[n], BM_GETCHECK, 0, 0) == BST_CHECKED) stored |= 1 << n;
        else stored &= ~(1 << n);
        game->options().set(OptLandListOption, stored);
        // The option is stored before this, since the table reads it again when the message
        // arrives.
        if (partner_ && partner_->hwnd) PostMessageA(partner_->hwnd, VNQCLandListWindow::kColumnsChanged, 0, 0);
        return 1;
    }
    return ktCWindow::onCommand(m, controlId, code);
}

int VNQCLandListOptionWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    // Going no further keeps the default handling from destroying the window; its visibility is
    // switched through the table's toggle button.
    case WM_CLOSE: return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // Raising the table makes it dock its companion again, so a click here brings both
        // forward.
        if (partner_ && partner_->hwnd) SetWindowPos(partner_->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        break;
    case WM_PARENTNOTIFY:
        // Presses on the check boxes go to those controls, and the window learns of them only
        // through this notification.
        if ((LOWORD(m.wParam) == WM_LBUTTONDOWN || LOWORD(m.wParam) == WM_RBUTTONDOWN) && partner_ && partner_->hwnd)
            SetWindowPos(partner_->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        break;
    default: break;
    }
    return ktCWindow::onMessage(m);
}

// The second argument is there for the signature the slots expect; the table has no partner to
// stand beside.
ktCWindow* makeLandListWindow(ktCWindow* owner, ktCWindow*)
{
    return createdOrDiscarded(new VNQCLandListWindow(owner));
}

ktCWindow* makeLandListOptionWindow(ktCWindow* owner, ktCWindow* list)
{
    return createdOrDiscarded(new VNQCLandListOptionWindow(owner, list));
}

void installLandListWindows()
{
    // Only the makers are registered here; no window is created by this call.
    VNQCToolWindowSlots::setMaker(SlotLandList, makeLandListWindow);
    VNQCToolWindowSlots::setMaker(SlotLandListOption, makeLandListOptionWindow);
}
