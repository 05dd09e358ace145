/*
 * Builds and paints the tables that cross the terrain records with movement types or transport
 * kinds. A table window settles its rows once, in its constructor, draws the row labels into a
 * bitmap and leaves the terrain columns to a child window that scrolls on its own. The child asks
 * landTableCell for each cell's text and colour whenever it paints, so values come fresh from the
 * running game while the labels do not. Labels and cells line up only because both sides place row
 * k at kTopBlock + kRowHeight * k.
 */
#include "game/infowin/landtables.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/sjistext.h"
#include "game/data/vocabulary.h"
#include "game/infowin/infowindowplace.h"
#include "game/mapview/tilesheets.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont = 8;  // the game's 12-pixel regular font
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
// The tables draw their own cells: a header block with room for the
// vertical name and the tile, then one framed value cell per row.
constexpr COLORREF kHeadFill = RGB(206, 214, 228);
constexpr COLORREF kCellFill = RGB(248, 248, 244);
constexpr COLORREF kLine = RGB(120, 132, 156);

// Row counts come from the sizes of this list and the next, while landTableRows filters by them,
// so the entries must be unique and stay below 26 and kLandTransportKinds.
constexpr int kSimpleMovementTypes[] = {0, 1, 2, 3, 6, 7, 9, 10, 11, 14, 17, 18, 19, 20, 22};
constexpr int kSimpleTransportKinds[] = {0, 1, 3, 4, 7, 8, 9, 10};
constexpr int kSupplyLineCategory = 11;
constexpr int kTopBlock = VNQCLandTableWindow::kTopBlock;
constexpr int kRowHeight = VNQCLandTableWindow::kRowHeight;
constexpr int kColumnWidth = VNQCLandTableWindow::kColumnWidth;

// False without a game, which gives the full tables. The window asks only in its constructor, so a
// table that is already open keeps its rows if the mode changes.
bool isSimplePlay()
{
    VNQCGame* game = theGame();
    return game && game->playMode() == PlaySimple;
}

void headBlock(ktCDC& dc, int x, int width)
{
    dc.fillRect(x, 0, x + width - 1, kTopBlock - 1, kHeadFill);
    dc.frameRect(x, 0, x + width - 1, kTopBlock - 1, kLine);
}

void valueCell(ktCDC& dc, int x, int top, int width, COLORREF fill)
{
    dc.fillRect(x, top, x + width - 1, top + kRowHeight - 1, fill);
    dc.frameRect(x, top, x + width - 1, top + kRowHeight - 1, kLine);
}

// Text in the tables is drawn through here, so the log, when set, mirrors what was drawn.
// DT_NOPREFIX keeps an ampersand literal. The text colour stays changed in dc afterwards.
void drawLogged(HDC dc, const std::string& text, RECT box, COLORREF colour, UINT format, VNQCTextLog* log)
{
    SetTextColor(dc, colour);
    DrawTextA(dc, text.c_str(), -1, &box, DT_NOPREFIX | format);
    if (log) log->push_back({text, box, colour, format});
}

}  // namespace

// clang-format off
const uint8_t landTransportTable[kLandTransportRows][kLandTransportKinds] = {
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2},
    {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2},
    {2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 1, 1, 1, 1, 2, 1, 1, 1, 2}, {2, 2, 2, 2, 1, 1, 2, 1, 2, 2, 2},
    {2, 2, 2, 2, 1, 1, 2, 1, 2, 2, 2}, {2, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2},
    {2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 1, 2, 1, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2},
    {2, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {2, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {2, 2, 1, 1, 1, 1, 2, 1, 2, 1, 2}, {2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 2},
};
// clang-format on

const char* landTransportKindName(int kind)
{
    static const char* const names[kLandTransportKinds] = {"輸送機",       "輸送ヘリ",   "歩兵戦闘車", "兵員輸送車",
                                                            "空母",         "ﾍﾘ空母(空)", "ﾍﾘ空母(陸)", "揚陸艦(空)",
                                                            "揚陸艦(陸)",   "ﾎﾊﾞｰｸﾗﾌﾄ",   "輸送艦"};
    return kind >= 0 && kind < kLandTransportKinds ? names[kind] : "";
}

bool isSimpleMovementType(int type)
{
    return std::find(std::begin(kSimpleMovementTypes), std::end(kSimpleMovementTypes), type) !=
           std::end(kSimpleMovementTypes);
}

bool isSimpleTransportKind(int kind)
{
    return std::find(std::begin(kSimpleTransportKinds), std::end(kSimpleTransportKinds), kind) !=
           std::end(kSimpleTransportKinds);
}

int landTableRowCount(bool simple) { return simple ? static_cast<int>(std::size(kSimpleMovementTypes)) : 26; }

int landTransportRowCount(bool simple)
{
    return simple ? static_cast<int>(std::size(kSimpleTransportKinds)) : kLandTransportKinds;
}

// The result holds type or kind numbers, not row positions. In simple play the transport table
// skips kind 2, so its row 2 stands for kind 3; label and cell lookups must go through this list.
// Counting upward keeps the rows in ascending order however the simple lists are arranged.
std::vector<int> landTableRows(LandTableKind kind, bool simple)
{
    std::vector<int> rows;
    const bool transport = kind == LandTableTransport;
    const int all = transport ? kLandTransportKinds : 26;
    for (int k = 0; k < all; ++k)
        if (!simple || (transport ? isSimpleTransportKind(k) : isSimpleMovementType(k))) rows.push_back(k);
    return rows;
}

// terrainIndex has to name an existing record, since the record is fetched before anything else;
// drawColumn checks it against the terrain count. A row outside the table yields an empty cell.
LandTableCell landTableCell(LandTableKind kind, const VNQCGame& game, int terrainIndex, int row)
{
    const TerrainRecord& t = game.terrainRecord(terrainIndex);
    if (kind == LandTableTransport) {
        // Terrain records past the built-in table have no transport codes.
        if (terrainIndex < 0 || terrainIndex >= kLandTransportRows || row < 0 || row >= kLandTransportKinds)
            return {"", kBlack};
        switch (landTransportTable[terrainIndex][row]) {
        case 9: return {"", kBlack};
        case 0: return {"－", kBlack};
        case 1:
            // Code 1 splits by terrain category: up to TerrainBuilding it is a plain ○, beyond
            // that the basing rule decides between 全 and 味.
            if (t.category <= TerrainBuilding) return {"○", kBlack};
            return {game.rule(RuleBasingAtAnyBuilding) ? "全" : "味", kBlack};
        case 3: return {"＊", kBlack};
        default: return {"×", kBlack};
        }
    }
    if (row < 0 || row >= 26) return {"", kBlack};
    // Tested before the costs, so a zero cost on such terrain still shows ＊ and not a dash.
    if (t.category == kSupplyLineCategory) return {"＊", kBlack};
    char text[16];
    if (kind == LandTableMove) {
        if (t.moveCost[row] == 0) return {"-", kBlack};
        std::snprintf(text, sizeof text, "%d", t.moveCost[row]);
        return {text, kBlack};
    }
    // A movement cost of 0 replaces the evasion value with a dash too, even if the record stores
    // one.
    if (t.moveCost[row] == 0) return {"-", kBlack};
    // The byte is read as signed and the sign is shown by colour alone: a stored 0xFB becomes -5
    // and appears as a red 5. Widening to int first lets -128 turn into 128 without overflow.
    const int evasion = static_cast<int8_t>(t.evasion[row]);
    std::snprintf(text, sizeof text, "%d", evasion < 0 ? -evasion : evasion);
    return {text, evasion < 0 ? kRed : kBlack};
}

// Walks the Shift-JIS text one character at a time, taking two bytes after a lead byte and one
// otherwise; a lead byte at the very end counts as a single byte, so reading stops with the
// string. Six characters from y 2 end at 74, just above the tile that drawColumn puts at 76. The
// caller sets the text colour first.
void drawVerticalName(HDC dc, int x, int y, const char* text, VNQCTextLog* log)
{
    static const char kLongVowel[] = "ー";
    const size_t length = std::strlen(text);
    size_t i = 0;
    for (int n = 0; n < 6 && i < length; ++n, y += 12) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool wide = isShiftJisLeadByte(c) && i + 1 < length;
        std::string one(text + i, wide ? 2 : 1);
        i += one.size();
        int dx = 0;
        // Compares whole characters, so the literal has to be compiled into the same Shift-JIS
        // bytes as the names.
        if (one == kLongVowel) {
            one = "l";
            dx = 4;
        }
        RECT box{x + dx, y, x + dx + 12, y + 12};
        drawLogged(dc, one, box, GetTextColor(dc), DT_SINGLELINE | DT_NOCLIP, log);
    }
}

// ---- The terrain columns ----

VNQCLandTableColumns::VNQCLandTableColumns(ktCWindow* parentWindow, LandTableKind kind, std::vector<int> rows)
    : ktCWindow("VNQC_LANDTABLECOLUMNS_CNAME", parentWindow, VNQCLandTableWindow::ColumnsId),
      kind_(kind),
      rows_(std::move(rows))
{
    style = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_TABSTOP;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

bool VNQCLandTableColumns::createAt(int left, int top, int width, int height)
{
    x = left;
    y = top;
    cx = width;
    cy = height;
    if (!create()) return false;
    // The bar is always there, even when every column fits.
    ShowScrollBar(hwnd, SB_HORZ, TRUE);
    updateScrollRange();
    return true;
}

// The page is the number of whole columns in view and nMax the last record, so Windows stops the
// thumb at count - page. With 59 records in a 700-pixel view the page is 35 and the furthest first
// column is 24.
void VNQCLandTableColumns::updateScrollRange()
{
    VNQCGame* game = theGame();
    const int count = game ? static_cast<int>(game->masterData().terrain().size()) : 0;
    RECT c{};
    GetClientRect(hwnd, &c);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // SIF_DISABLENOSCROLL greys the bar when all columns fit; without it Windows would hide the
    // bar and the client area would grow.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = std::max(0, count - 1);
    info.nPage = static_cast<UINT>(std::max<LONG>(1, c.right / kColumnWidth));
    first_ = std::clamp(first_, 0, std::max(0, count - static_cast<int>(info.nPage)));
    info.nPos = first_;
    SetScrollInfo(hwnd, SB_HORZ, &info, TRUE);
}

// Any column may be passed, as it is clamped to the same limit as in updateScrollRange. An
// unchanged target returns early and causes no repaint.
void VNQCLandTableColumns::scrollTo(int column)
{
    VNQCGame* game = theGame();
    const int count = game ? static_cast<int>(game->masterData().terrain().size()) : 0;
    RECT c{};
    GetClientRect(hwnd, &c);
    const int page = std::max<int>(1, c.right / kColumnWidth);
    const int target = std::clamp(column, 0, std::max(0, count - page));
    if (target == first_) return;
    first_ = target;
    SetScrollPos(hwnd, SB_HORZ, first_, TRUE);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The empty head is drawn before the check, so a position past the last terrain shows a framed
// block with no name, tile or cells.
void VNQCLandTableColumns::drawColumn(HDC dc, int x0, int terrainIndex)
{
    VNQCGame* game = theGame();
    ktCDC out(dc);
    headBlock(out, x0, kColumnWidth);
    if (!game || terrainIndex < 0 || terrainIndex >= static_cast<int>(game->masterData().terrain().size())) return;
    const TerrainRecord& t = game->terrainRecord(terrainIndex);
    if (game->hasTileSheets()) game->tileSheets().drawSmallTerrainTile(out, x0 + 2, 76, terrainIndex, 0, 1, 16);
    SetTextColor(dc, kBlack);
    drawVerticalName(dc, x0 + 4, 2, fieldText(t.name, sizeof t.name).c_str(), log_);
    for (size_t k = 0; k < rows_.size(); ++k) {
        const int top = kTopBlock + kRowHeight * static_cast<int>(k);
        valueCell(out, x0, top, kColumnWidth, kCellFill);
        const LandTableCell cell = landTableCell(kind_, *game, terrainIndex, rows_[k]);
        // The value's box ends 16 pixels below the cell's top, inside the
        // cell; a wider value runs past its sides rather than being cut.
        if (kind_ == LandTableTransport)
            drawLogged(dc, cell.text, RECT{x0 + 2, top + 2, x0 + 14, top + 14}, cell.colour,
                       DT_SINGLELINE | DT_LEFT | DT_NOCLIP, log_);
        else
            drawLogged(dc, cell.text, RECT{x0 + 3, top + 4, x0 + 15, top + 16}, cell.colour,
                       DT_SINGLELINE | DT_CENTER | DT_NOCLIP, log_);
    }
}

// The whole client area is composed for each paint, but only the invalid part is copied. picture
// is declared before mem so that it outlives the device context it is selected into.
void VNQCLandTableColumns::paint(HDC dc, const RECT& area)
{
    VNQCGame* game = theGame();
    RECT c{};
    GetClientRect(hwnd, &c);
    // Composed off screen and copied in one piece.
    ktCBitmap picture(dc, std::max<LONG>(1, c.right), std::max<LONG>(1, c.bottom));
    ktCMemoryDC mem(dc);
    mem.select(picture.handle());
    mem.fillRect(0, 0, c.right - 1, c.bottom - 1, GetSysColor(COLOR_BTNFACE));
    SetBkMode(mem.hdc, TRANSPARENT);
    HGDIOBJ oldFont = game ? SelectObject(mem.hdc, game->font(kFont)) : nullptr;
    // The condition lets in a last column that is only partly visible: a 710-pixel view draws 36
    // columns, the last one cut at 10 pixels.
    for (int i = 0; kColumnWidth * i < c.right; ++i) drawColumn(mem.hdc, kColumnWidth * i, first_ + i);
    if (oldFont) SelectObject(mem.hdc, oldFont);
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, mem.hdc, area.left, area.top,
           SRCCOPY);
}

int VNQCLandTableColumns::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        paint(dc.hdc, dc.paint.rcPaint);
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND: m.result = 1; return 1;
    case WM_SIZE: updateScrollRange(); break;
    // nTrackPos carries the full position during a drag, while the message has only 16 bits for
    // it. Targets beyond either end are left to scrollTo: SB_RIGHT passes count - 1 and lands on
    // count - page. Other codes, such as SB_ENDSCROLL, keep first_ and so change nothing.
    case WM_HSCROLL: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(hwnd, SB_HORZ, &info);
        int target = first_;
        switch (LOWORD(m.wParam)) {
        case SB_LINELEFT: target -= 1; break;
        case SB_LINERIGHT: target += 1; break;
        case SB_PAGELEFT: target -= static_cast<int>(info.nPage); break;
        case SB_PAGERIGHT: target += static_cast<int>(info.nPage); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: target = info.nTrackPos; break;
        case SB_LEFT: target = 0; break;
        case SB_RIGHT: target = info.nMax; break;
        default: break;
        }
        scrollTo(target);
        m.result = 0;
        return 1;
    }
    default: break;
    }
    return ktCWindow::onMessage(m);
}

// ---- The table window ----

VNQCLandTableWindow::VNQCLandTableWindow(ktCWindow* mainWindow, LandTableKind kind)
    : ktCWindow(kind == LandTableMove    ? VNQCLandMoveListWindow::kClassName
                : kind == LandTableAvoid ? VNQCLandAvoidListWindow::kClassName
                                         : VNQCLandTransportListWindow::kClassName,
                mainWindow, 0),
      main_(mainWindow),
      kind_(kind),
      rows_(landTableRows(kind, isSimplePlay()))
{
    declareToolWindowHabits(*this, {main_, closeRequest(), placementName()});
    style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    text = kind == LandTableMove    ? "地形移動表"
           : kind == LandTableAvoid ? "地形回避表"
                                    : "輸送可能地形（搭載及び発進が可能となる地形）";
}

// Each table kind has its own class name and therefore its own remembered position. The pointer
// belongs to className and lasts no longer than the window.
const char* VNQCLandTableWindow::placementName() const { return className.c_str(); }

UINT VNQCLandTableWindow::closeRequest() const
{
    return kind_ == LandTableMove    ? WMUS_CLOSE_LANDMOVELIST
           : kind_ == LandTableAvoid ? WMUS_CLOSE_LANDAVOIDLIST
                                     : WMUS_CLOSE_LANDTRANSPORTLIST;
}

int VNQCLandTableWindow::terrainCount() const
{
    VNQCGame* game = theGame();
    return game ? static_cast<int>(game->masterData().terrain().size()) : 0;
}

// Works before or after create(), which hands log_ to the new child. The labels are logged only
// while buildRowHeader runs, so a log set later does not receive them.
void VNQCLandTableWindow::setTextLog(VNQCTextLog* log)
{
    log_ = log;
    if (columns_) columns_->setTextLog(log);
}

// Runs once the window exists, since it needs hwnd for a compatible bitmap. WM_PAINT and
// WM_ERASEBKGND then copy from the result, so a change of rows would call for a rebuild.
void VNQCLandTableWindow::buildRowHeader()
{
    VNQCGame* game = theGame();
    ktCClientDC screen(hwnd);
    rowHeader_ = std::make_unique<ktCBitmap>(screen.hdc, kHeaderWidth, tableHeight());
    ktCMemoryDC dc(screen.hdc);
    dc.select(rowHeader_->handle());
    headBlock(dc, 0, kHeaderWidth);
    SetBkMode(dc.hdc, TRANSPARENT);
    HGDIOBJ oldFont = game ? SelectObject(dc.hdc, game->font(kFont)) : nullptr;
    for (size_t k = 0; k < rows_.size(); ++k) {
        const int top = kTopBlock + kRowHeight * static_cast<int>(k);
        valueCell(dc, 0, top, kHeaderWidth, kHeadFill);
        const char* label =
            kind_ == LandTableTransport ? landTransportKindName(rows_[k]) : movementTypeShortName(rows_[k]);
        drawLogged(dc.hdc, label, RECT{4, top + 4, 76, top + 16}, kBlack, DT_SINGLELINE | DT_LEFT, log_);
    }
    if (oldFont) SelectObject(dc.hdc, oldFont);
}

// The frame extents come first because onSizing relies on them. Only left, top and right are
// remembered; the height follows from the rows. The right edge goes through onSizing to snap to
// whole columns: the fallback of 764 inside the frame gives (764 - 64 + 10) / 20 = 35 columns, if
// there are that many terrains.
bool VNQCLandTableWindow::create()
{
    const SIZE frame = frameExtent(style, exStyle);
    frameWidth_ = frame.cx;
    frameHeight_ = frame.cy;
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    const POINT origin = infoWindowOrigin(main_);
    auto read = [&](const char* key, int fallback) { return rememberedPlace(placementName(), key, fallback); };
    x = read("WindowPosLeft", origin.x);
    y = read("WindowPosTop", origin.y);
    const int right = read("WindowPosRight", x + frameWidth_ + 764);
    cy = frameHeight_ + bar + tableHeight();
    RECT r{x, y, right, y + cy};
    onSizing(WMSZ_RIGHT, r);
    cx = r.right - r.left;
    if (!ktCWindow::create()) return false;
    moveIntoWorkArea(x, y, cx, cy, true, 1);
    buildRowHeader();
    RECT c{};
    GetClientRect(hwnd, &c);
    columns_ = new VNQCLandTableColumns(this, kind_, rows_);
    columns_->setTextLog(log_);
    // The extra bar height holds the scroll bar, leaving exactly tableHeight() for the cells.
    if (!columns_->createAt(kHeaderWidth, 0, std::max<LONG>(0, c.right - kHeaderWidth), bar + tableHeight())) {
        columns_ = nullptr;
        return false;
    }
    CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, tableHeight(), kHeaderWidth, bar, hwnd,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(CornerId)), GetModuleHandleA(nullptr), nullptr);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    return true;
}

// The height is fixed; the width shows the row labels and whole columns,
// at most every terrain type.
void VNQCLandTableWindow::onSizing(WPARAM edge, RECT& r) const
{
    const int height = frameHeight_ + GetSystemMetrics(SM_CYHSCROLL) + tableHeight();
    // Adding half a column before dividing rounds to the nearest count: 709 pixels for columns
    // give 35, 710 give 36. A rectangle narrower than the labels ends at 0 columns.
    const int columns =
        std::clamp((static_cast<int>(r.right - r.left) - frameWidth_ - kHeaderWidth + kColumnWidth / 2) / kColumnWidth,
                   0, terrainCount());
    const int width = frameWidth_ + kHeaderWidth + kColumnWidth * columns;
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left = r.right - width;
    else r.right = r.left + width;
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top = r.bottom - height;
    else r.bottom = r.top + height;
}

int VNQCLandTableWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    if (isSwallowedCommand(controlId)) return 1;
    return ktCWindow::onCommand(m, controlId, code);
}

int VNQCLandTableWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        // Only the label strip is painted here; the child windows cover the rest. rowHeader_ is
        // still null for messages that arrive during creation.
        if (rowHeader_) dc.drawBitmap(0, 0, rowHeader_->handle(), RECT{0, 0, kHeaderWidth, tableHeight()});
        m.result = 0;
        return 1;
    }
    // Erases with the labels themselves rather than a brush, limited to the update rectangle, so
    // the strip does not go blank between erase and paint.
    case WM_ERASEBKGND: {
        RECT r{};
        if (!rowHeader_ || !GetUpdateRect(hwnd, &r, FALSE)) break;
        ktCDC dc(reinterpret_cast<HDC>(m.wParam));
        dc.drawBitmap(r.left, r.top, rowHeader_->handle(), r);
        m.result = 1;
        return 1;
    }
    case WM_SIZING:
        onSizing(m.wParam, *reinterpret_cast<RECT*>(m.lParam));
        m.result = TRUE;
        return 1;
    // Minimum and maximum share one height, so the window can change only in width, from the
    // labels alone to all terrains.
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(m.lParam);
        const int height = frameHeight_ + GetSystemMetrics(SM_CYHSCROLL) + tableHeight();
        info->ptMinTrackSize = {frameWidth_ + kHeaderWidth, height};
        info->ptMaxTrackSize = info->ptMaxSize = {frameWidth_ + kHeaderWidth + kColumnWidth * terrainCount(), height};
        return 1;
    }
    // Moving the child to a new size sends it its own WM_SIZE, which refreshes its page size and
    // first column. The check covers sizes reported before create() has made the child.
    case WM_SIZE:
        if (columns_ && columns_->hwnd)
            MoveWindow(columns_->hwnd, kHeaderWidth, 0, std::max(0, static_cast<int>(LOWORD(m.lParam)) - kHeaderWidth),
                       GetSystemMetrics(SM_CYHSCROLL) + tableHeight(), TRUE);
        break;
    case WM_CTLCOLORSTATIC:
        // The corner under the row labels, beside the scroll bar.
        m.result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    default: break;
    }
    return ktCWindow::onMessage(m);
}

ktCWindow* makeLandMoveListWindow(ktCWindow* owner, ktCWindow*)
{
    return createdOrDiscarded(new VNQCLandMoveListWindow(owner));
}

ktCWindow* makeLandAvoidListWindow(ktCWindow* owner, ktCWindow*)
{
    return createdOrDiscarded(new VNQCLandAvoidListWindow(owner));
}

ktCWindow* makeLandTransportListWindow(ktCWindow* owner, ktCWindow*)
{
    return createdOrDiscarded(new VNQCLandTransportListWindow(owner));
}

// Only registers functions; a window, and with it the choice of simple or full rows, is made when
// a maker is called.
void installLandTableWindows()
{
    VNQCToolWindowSlots::setMaker(SlotLandMoveList, makeLandMoveListWindow);
    VNQCToolWindowSlots::setMaker(SlotLandAvoidList, makeLandAvoidListWindow);
    VNQCToolWindowSlots::setMaker(SlotLandTransportList, makeLandTransportListWindow);
}
