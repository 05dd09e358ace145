/*
 * Lists the game's recorded events ten turns at a time, writes them to a text file and offers
 * check boxes that choose the kinds shown. An entry passes when its turn, its country mask and the
 * filter bit of its kind all match. The window adds the history index of each matching entry as a
 * row, and the row painter reads the entry back by that index. Refilling goes on where it stopped
 * unless the turn, page, viewer or filter changed. The option window changes the stored filter and
 * posts a refresh, which makes the list rebuild itself.
 */
#include "game/infowin/historywindow.h"

#include "framework/control.h"
#include "framework/dc.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/scenario.h"
#include "game/data/sjistext.h"
#include "game/infowin/infowindowplace.h"
#include "game/mapview/tilesheets.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(180, 180, 180);
constexpr int kFont12 = 8, kFont12Bold = 9;
constexpr int kBarHeight = 20;

// The key names the setting that keeps the user's width; the width here is the default when
// nothing is stored.
struct Column {
    const char* caption;
    const char* key;
    int width;
};
constexpr Column kColumns[4] = {
    {"ターン", "HistoryWinTimeWidth", 54},
    {"座標", "HistoryWinPosWidth", 54},
    {"出来事", "HistoryWinActionWidth", 240},
    {"結果", "HistoryWinResultWidth", 180},
};

// The option boxes: caption and the kinds they filter.
struct OptionBox {
    const char* caption;
    // Kind numbers, with -1 for an unused second place. The table below puts each kind from 0 to
    // 31 in exactly one box, so the boxes together reach every filter bit.
    int kinds[2];
};
constexpr OptionBox kBoxes[VNQCHistoryOptionWindow::kBoxCount] = {
    {"生産", {0, 23}},     {"増援登場", {24, -1}}, {"輸送完了", {31, -1}}, {"燃料切れ", {21, 22}},
    {"戦闘", {14, 28}},    {"射撃", {19, -1}},     {"自爆", {11, -1}},     {"誤射", {15, 30}},
    {"地雷作動", {20, -1}}, {"機雷作動", {18, -1}}, {"占領", {3, -1}},      {"変形", {2, -1}},
    {"破壊", {12, -1}},    {"修復", {1, -1}},      {"補強", {27, -1}},     {"合流", {7, -1}},
    {"分散", {8, -1}},     {"武装交換", {6, -1}},  {"妨害", {13, -1}},     {"設営", {9, -1}},
    {"架橋", {10, -1}},    {"道路施設", {26, -1}}, {"補給", {4, -1}},      {"補充", {5, -1}},
    {"修理", {25, -1}},    {"解散", {17, -1}},     {"地雷除去", {29, -1}}, {"機雷掃海", {16, -1}},
};

// Arguments beyond those the format names are ignored, which lets one function serve one to four
// numbers. Results longer than 95 bytes are cut.
std::string format(const char* f, int a, int b = 0, int c = 0, int d = 0)
{
    char t[96];
    std::snprintf(t, sizeof t, f, a, b, c, d);
    return t;
}

// A name that fills its field has no terminating NUL, so the length is limited to 34 bytes.
std::string nameText(const char* field) { return std::string(field, strnlen(field, 34)); }


// Without a game the answer is -1, which has all bits set and so lets every kind through.
int historyOption()
{
    VNQCGame* game = theGame();
    return game ? game->options().value(OptHistoryOption) : -1;
}

// A member change "%2d → %2d", with the second pair in parentheses.
std::string memberChange(int pair, int second)
{
    // The upper byte is the count before and the lower byte the count after: 0x0A07 becomes "10 →
    // 7". A second pair of 0 means there is nothing to add.
    std::string t = format("%2d → %2d", pair >> 8 & 0xFF, pair & 0xFF);
    if (second) t += format(" (%2d → %2d)", second >> 8 & 0xFF, second & 0xFF);
    return t;
}

}  // namespace

// The filter has 32 bits, so HistBaseBuilt shares the bit of kind 9 and is switched by the same
// box. Any other kind outside 0-31 gets 0, which no filter matches.
int historyFilterBit(int kind) { return kind == HistBaseBuilt ? 1 << 9 : (kind >= 0 && kind < 32 ? 1 << kind : 0); }

// A viewer outside 0-7 gets the bits of all eight countries; viewer 3 gets 0x08. The result is
// never 0, and refill relies on that when it uses 0 as the mark for a list that must be rebuilt.
int historyViewerMask(int viewingCountry) { return viewingCountry > 7 || viewingCountry < 0 ? 0xFF : 1 << viewingCountry; }

// Page 0 starts at turn 1 and so has nine turns. In turn 23 page 1 covers 10-19 and page 2 ends
// early, covering 20-23.
void historyPageTurns(int page, int turn, int& from, int& to)
{
    from = std::max(10 * page, 1);
    to = std::min(10 * page + 9, turn);
}

std::string historyPageLabel(int page, int turn)
{
    int from = 0, to = 0;
    historyPageTurns(page, turn, from, to);
    char t[64];
    std::snprintf(t, sizeof t, "%03d-%03dターン", from, to);
    return t;
}

// Both ends of the turn range are included. One shared bit is enough for the country mask, so a
// viewer mask of 0xFF accepts any entry that names one of the eight countries.
bool isHistoryListed(const HistoryEntry& e, int viewerMask, int filter, int from, int to)
{
    return e.turn >= from && e.turn <= to && (e.countryMask & viewerMask) != 0 &&
           (static_cast<unsigned>(filter) & static_cast<unsigned>(historyFilterBit(e.kind))) != 0;
}

// The value fields change their meaning with the kind, so a case reads them in its own way. For a
// restoration the low value is the durability reached: equal to the full one it means completed,
// otherwise still going on. For an occupation 0 means captured. An unknown kind gets an empty
// label.
const char* historyEventLabel(const HistoryEntry& e)
{
    const int lo = e.valuesLow(), hi = e.valuesHigh();
    const int full = e.side1;  // a facility event keeps its full durability in the code byte
    const int32_t value = static_cast<int32_t>(e.values);
    const bool completed = e.oneSided == 1;  // kinds 5 and 25 keep their completion there
    switch (e.kind) {
    case HistProductionDone: return "生産完了";
    case HistRestoration: return lo == full ? "修復完了" : "修復実行";
    case HistTransform: return "変形完了";
    case HistOccupation: return lo == 0 ? "占領完了" : "占領実行";
    case HistSupply: return value == 1 ? "補給完了" : "補給不可";
    case HistReplenish: return completed ? "補充完了" : "補充実行";
    case HistPackChange: return lo == hi ? "交換不可" : "交換完了";
    case HistMerge: return value == -1 ? "合流失敗" : "合流完了";
    case HistSplit: return value == -1 ? "分散失敗" : "分散完了";
    case HistCampSetUp: return "設営完了";
    case HistBridgeBuilt: return "架橋完了";
    // The full-width spaces bring this label to the width of the others, four full-width
    // characters, because drawEvent starts the participants at a fixed distance.
    case HistSelfDestruct: return "自爆　　";
    case HistDestruction: return lo == 0 ? "破壊完了" : "破壊実行";
    case HistJamming: return "妨害開始";
    case HistBattle: return "戦闘発生";
    case HistMisfire: return "誤射発生";
    case HistMineSweeping: return "機雷掃海";
    case HistDisband: return "部隊解散";
    case HistSeaMineHit: return "機雷作動";
    case HistMissileLaunch: return "ﾐｻｲﾙ発射";
    case HistLandMineHit: return "地雷作動";
    case HistCrash:
    case HistFuelOut: return "燃料切れ";
    case HistProductionStart: return "生産開始";
    case HistReinforcement: return "増援登場";
    case HistRepair: return completed ? "修理完了" : "修理実行";
    case HistRoadBuilt: return "道路施設";
    case HistReinforcing: return lo == full ? "補強完了" : "補強実行";
    case HistGroundAttack: return "地上攻撃";
    case HistMineClearing: return "地雷除去";
    case HistGroundMisfire: return "誤射発生";
    case HistTransportDone: return "輸送完了";
    case HistBaseBuilt: return "基地完了";
    default: return "";
    }
}

// Turns a map name into a usable file name: "A/B" in turn 12 gives "A_B_12.txt".
std::string historyExportName(const std::string& mapName, int turn)
{
    std::string safe;
    for (size_t i = 0; i < mapName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(mapName[i]);
        // The trail byte of a Shift-JIS character can be 0x5C, the code of the backslash. Copying
        // both bytes together keeps such a character from being torn apart by the replacement
        // below.
        if (isShiftJisLeadByte(c) && i + 1 < mapName.size()) {
            safe += mapName.substr(i, 2);
            ++i;
        } else if (c < 0x20 || std::strchr("\\/:*?\"<>|", c)) {
            safe += '_';
        } else {
            safe += static_cast<char>(c);
        }
    }
    // A name of dots only would name the folder or its parent.
    if (safe.find_first_not_of(". ") == std::string::npos) safe = "history" + safe;
    return safe + "_" + std::to_string(turn) + ".txt";
}

// Writes the entries that pass the viewer mask and the filter from the whole history, not from one
// page of turns. False means that the file could not be opened or that some write failed; in the
// second case a partial file stays behind.
bool writeHistoryText(const VNQCGame& constGame, const std::string& path, int viewerMask, int filter)
{
    VNQCGame& game = const_cast<VNQCGame&>(constGame);
    // Binary mode keeps the C library from changing the CR LF pairs added below.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    const VNQCActionHistory& history = game.history();
    std::string line;
    for (uint32_t i = 0; i < history.count(); ++i) {
        const HistoryEntry& e = history.entry(i);
        if (!(e.countryMask & viewerMask) || !(static_cast<unsigned>(filter) & static_cast<unsigned>(historyFilterBit(e.kind))))
            continue;
        line.clear();
        game.formatHistoryCsvLine(e, line, game.progress().viewingCountry);
        line += "\r\n";
        // The write stands before the old result in the expression, so later lines are still
        // written after a failure.
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && ok;
    }
    // Buffered data may reach the disk only when the file is closed, so a failing close counts as
    // a failed export.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// ---- The event list ----

VNQCHistoryListView::VNQCHistoryListView(ktCWindow* parentWindow, int controlId)
    : ktCListView(parentWindow, controlId,
                  WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER | LVS_SINGLESEL |
                      LVS_SHOWSELALWAYS)
{
    // One row-sized bitmap serves every row in turn. It is made from the screen's device context
    // because one compatible with a fresh memory context would be monochrome.
    HDC screen = GetDC(nullptr);
    rowBitmap_ = CreateCompatibleBitmap(screen, 2048, kRowHeight);
    ReleaseDC(nullptr, screen);
}

VNQCHistoryListView::~VNQCHistoryListView()
{
    if (rowBitmap_) DeleteObject(rowBitmap_);
}

// A party is known to its own country and to the countries whose bits are set in its mask: with
// seenBy0 0x06, viewers 1 and 2 see party 0. The lower seven bits of the side code are the
// country.
bool VNQCHistoryListView::sees(const HistoryEntry& e, int party) const
{
    VNQCGame* game = theGame();
    const int viewer = game ? game->progress().viewingCountry : 8;
    const int mask = party == 0 ? e.seenBy0 : e.seenBy1;
    const int country = (party == 0 ? e.side0 : e.side1) & 0x7F;
    return (viewer >= 0 && viewer < 8 && (mask >> viewer & 1)) || viewer == country;
}

// Coordinates are those of the row bitmap, whose top is 0 for every row. The log gets them moved
// down by the row number, so its rectangles are those of the unscrolled list.
void VNQCHistoryListView::text(HDC dc, const std::string& t, int left, int right, COLORREF colour)
{
    RECT r{left, 3, right, 17};
    SetTextColor(dc, colour);
    DrawTextA(dc, t.c_str(), -1, &r, DT_NOPREFIX | DT_SINGLELINE | DT_LEFT | DT_END_ELLIPSIS);
    if (log_) log_->push_back({t, {left, 3 + kRowHeight * row_, right, 17 + kRowHeight * row_}, colour, 0});
    SetTextColor(dc, kBlack);
}

void VNQCHistoryListView::drawHiddenBox(HDC dc, int x, int top)
{
    RECT box{x, top, x + 16, top + 16};
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetTextColor(dc, RGB(255, 255, 255));
    // Drawing the mark four times, one pixel off in each direction, thickens its strokes.
    for (POINT o : {POINT{-1, 0}, POINT{1, 0}, POINT{0, -1}, POINT{0, 1}}) {
        RECT r{x + o.x, top + 2 + o.y, x + 16 + o.x, top + 16 + o.y};
        DrawTextA(dc, "？", -1, &r, DT_NOPREFIX | DT_SINGLELINE | DT_CENTER);
    }
    SetTextColor(dc, kBlack);
}

// Without a game or its tile sheets the place stays empty, and the caller's text still stands
// where it would have been.
void VNQCHistoryListView::drawFacilityTile(HDC dc, int x, int top, int terrainType, int ownerCode)
{
    VNQCGame* game = theGame();
    if (!game || !game->hasTileSheets()) return;
    ktCDC out(dc);
    game->tileSheets().drawSmallTerrainTile(out, x, top, terrainType, ownerCode, 0, 16);
}

// Draws one participant and moves x past it, so that the caller can continue on the same line. A
// seen one has a 16-pixel symbol, a 1-pixel gap and a name at 6 pixels a byte: a 10-byte name
// moves x by 77. A hidden one gets the question mark box instead.
void VNQCHistoryListView::drawParty(HDC dc, const HistoryEntry& e, int party, int& x, int right, bool symbolOnly)
{
    VNQCGame* game = theGame();
    const int code = party == 0 ? e.side0 : e.side1;
    const int unitType = party == 0 ? e.unitType0 : e.unitType1;
    if (sees(e, party)) {
        const UnitTypeRecord* type = game ? game->masterData().unitType(unitType) : nullptr;
        const HBITMAP symbols = game ? game->picture(VNQCGame::PictureCategory).handle() : nullptr;
        if (type && symbols && x < right) {
            // The sheet has the unit symbols in columns and the countries in rows, with country 8
            // in the top row and country 0 in the next. Symbol 5 of country 2 is the cell at (80,
            // 48).
            const int sx = 16 * type->mapSymbolCode(game->masterData(), true);
            const int country = code & 0x7F;
            const int sy = country == 8 ? 0 : (country + 1) * 16;
            // The symbol is cut at the right edge of the column. Once a long name has pushed x
            // past that edge, the test above leaves the symbol out.
            const int w = std::min(16, right - x);
            ktCDC(dc).drawBitmapTransparent(x, 1, symbols, {sx, sy, sx + w, sy + 16}, RGB(255, 0, 255));
        }
        if (!symbolOnly) {
            const std::string name = nameText(party == 0 ? e.name0 : e.name1);
            text(dc, name, x + 17, right);
            x += 17 + 6 * static_cast<int>(name.size());
        } else {
            x += 17;
        }
    } else {
        drawHiddenBox(dc, x, 1);
        if (!symbolOnly) text(dc, "Unknwon", x + 17, right);
        x += 59;
    }
}

void VNQCHistoryListView::drawEvent(HDC dc, const HistoryEntry& e, int left, int right)
{
    text(dc, historyEventLabel(e), left, right);
    // The label takes four full-width characters, 48 pixels in this font, and one pixel of space
    // follows.
    int x = left + 49;
    switch (e.kind) {
    case HistTransform:
        // Party 1 is the unit before the change and party 0 the unit after it, hence the reversed
        // order.
        drawParty(dc, e, 1, x, right, false);
        text(dc, " → ", x, right);
        // The arrow and its two spaces are four bytes in Shift-JIS, 24 pixels at 6 a byte. The "
        // vs " of the battle cases has the same width.
        x += 24;
        drawParty(dc, e, 0, x, right, false);
        break;
    case HistSelfDestruct:
        drawParty(dc, e, 0, x, right, false);
        text(dc, " -> ", x, right);
        x += 24;
        drawParty(dc, e, 1, x, right, false);
        break;
    case HistBattle:
    case HistMisfire:
        drawParty(dc, e, 0, x, right, false);
        text(dc, e.oneSided ? " → " : " vs ", x, right);
        x += 24;
        drawParty(dc, e, 1, x, right, false);
        break;
    case HistMissileLaunch:
        if (e.side0 & 0x08) {
            // For a facility the unit type field holds a terrain type in the low byte and an owner
            // code in the high byte: 0x0312 is terrain 0x12 with owner code 3. The targets below
            // are packed the same way.
            drawFacilityTile(dc, x, 1, e.unitType0 & 0xFF, e.unitType0 >> 8);
            x += 17;
        } else {
            drawParty(dc, e, 0, x, right, false);
        }
        text(dc, " → ", x, right);
        x += 24;
        drawFacilityTile(dc, x, 1, e.unitType1 & 0xFF, e.unitType1 >> 8);
        text(dc, nameText(e.name1), x + 17, right);
        break;
    case HistGroundAttack:
    case HistGroundMisfire:
        drawParty(dc, e, 0, x, right, false);
        text(dc, " vs ", x, right);
        x += 24;
        drawFacilityTile(dc, x, 1, e.unitType1 & 0xFF, e.unitType1 >> 8);
        text(dc, nameText(e.name1), x + 17, right);
        break;
    default: drawParty(dc, e, 0, x, right, false); break;
    }
}

// Chooses the text by kind, since the same value fields carry durability, member counts, pack
// numbers or a position. For durability and replenishment the high value is the state before and
// the low value the state after. Kinds without a result of their own leave the column empty.
void VNQCHistoryListView::drawResult(HDC dc, const HistoryEntry& e, int left, int right)
{
    const int lo = e.valuesLow(), hi = e.valuesHigh();
    const int32_t value = static_cast<int32_t>(e.values);
    int x = left;
    switch (e.kind) {
    case HistRestoration:
    case HistDestruction:
    case HistReinforcing:
        drawFacilityTile(dc, x, 1, e.unitType1 & 0xFF, e.unitType1 >> 8);
        text(dc, format("耐久度 %d → %d", hi, lo), x + 17, right);
        break;
    case HistOccupation:
        drawFacilityTile(dc, x, 1, e.unitType1 & 0xFF, e.unitType1 >> 8);
        if (lo) {
            text(dc, format(" %d → %d", hi, lo), x + 17, right);
        } else {
            text(dc, " → ", x + 17, right);
            // When the capture is complete the tile is shown twice, first with the old owner and
            // then with the new one. Owner codes are one above the country number, so country 2
            // draws with code 3.
            drawFacilityTile(dc, x + 41, 1, e.unitType1 & 0xFF, (e.side0 & 0x7F) + 1);
        }
        break;
    case HistSupply:
        if (value == 0) text(dc, "軍資金不足", x, right);
        break;
    case HistReplenish: text(dc, format("機数 %d → %d", hi, lo), x, right); break;
    case HistPackChange:
        // Packs are stored from 0 and shown from 1: a high value of 0 and a low value of 1 read
        // "PACK1 → PACK2". Equal values mean no exchange, and the event label says so already.
        if (lo != hi) text(dc, format("PACK%d → PACK%d", hi + 1, lo + 1), x, right);
        break;
    case HistMerge:
        // The whole value -1 marks a failed merge, so it is tested before the two counts are used.
        // The split below works alike.
        if (value != -1) text(dc, format("合流後機数 %d  合流元残機数 %d", lo, hi), x, right);
        break;
    case HistSplit:
        if (value != -1) text(dc, format("分散後機数 %d  分散元残機数 %d", lo, hi), x, right);
        break;
    case HistSelfDestruct:
    case HistBattle:
    case HistMisfire: {
        // In a one-sided battle party 0 has no losses to show, and the result begins with party 1.
        // A self-destruction shows both, whatever the field says.
        const bool oneSided = e.kind != HistSelfDestruct && e.oneSided;
        if (!oneSided) {
            drawParty(dc, e, 0, x, right, true);
            // The low halves of both value fields belong to party 0 and the high halves to party
            // 1, each half a packed pair for memberChange. An unseen party's numbers are replaced
            // by question marks.
            const std::string t = sees(e, 0) ? memberChange(lo, static_cast<int>(e.values2 & 0xFFFF)) : " ? →  ?";
            text(dc, t, x, right);
            // "10 →  7" is 8 bytes in Shift-JIS, so x moves 48 pixels for the text and 13 more as
            // a gap.
            x += 13 + 6 * static_cast<int>(t.size());
        }
        drawParty(dc, e, 1, x, right, true);
        text(dc, sees(e, 1) ? memberChange(hi, static_cast<int>(e.values2 >> 16)) : " ? →  ?", x, right);
        break;
    }
    case HistMineSweeping:
    case HistMineClearing:
        // For these two kinds side1 is no country but a flag: zero means that the clearing is not
        // confirmed.
        text(dc, e.side1 ? (e.kind == HistMineSweeping ? "掃海完了" : "除去完了") : "未確認", x, right);
        break;
    case HistSeaMineHit:
    case HistLandMineHit: {
        drawParty(dc, e, 0, x, right, true);
        std::string t = " ? →  ?";
        if (sees(e, 0)) {
            // Unlike in the battle cases, the two values are plain counts here, the low one before
            // the hit and the high one after. The second pair is packed in bytes.
            t = format("%2d → %2d", lo, hi);
            const int second = static_cast<int>(e.values2 & 0xFFFF);
            if (second) t += format(" (%2d → %2d)", second >> 8 & 0xFF, second & 0xFF);
        }
        text(dc, t, x, right);
        break;
    }
    case HistMissileLaunch: text(dc, format("残ミサイル数 %d", value), x, right); break;
    case HistCrash: text(dc, "墜落", x, right); break;
    case HistFuelOut: text(dc, "燃料残 0", x, right); break;
    case HistRepair: text(dc, format("耐久度 %d → %d", hi, lo), x, right); break;
    // The two values are the column and row where the road starts; the entry's own position is its
    // end.
    case HistRoadBuilt: text(dc, format("%3d,%3d → %3d,%3d", lo, hi, e.col, e.row), x, right); break;
    case HistGroundAttack:
    case HistGroundMisfire: {
        drawParty(dc, e, 0, x, right, true);
        const std::string t = sees(e, 0) ? format("%2d → %2d", lo >> 8 & 0xFF, lo & 0xFF) : " ? →  ?";
        text(dc, t, x, right);
        x += 13 + 6 * static_cast<int>(t.size());
        // The target's loss is never known to the attacker's side.
        drawHiddenBox(dc, x, 1);
        text(dc, " ? →  ?", x + 17, right);
        break;
    }
    case HistTransportDone: {
        drawParty(dc, e, 1, x, right, false);
        // Party 1 is named by drawParty under the same visibility test, so the number is hidden
        // together with the name.
        text(dc, sees(e, 1) ? format("%2d", value) : " ?", x, right);
        break;
    }
    default: break;
    }
}

// Paints the complete row into the shared bitmap and copies it to the screen in one step, which
// avoids flicker. The columns are laid out from their current widths, so a width the user changes
// takes effect with the next repaint.
void VNQCHistoryListView::onDrawItem(DRAWITEMSTRUCT* item)
{
    VNQCGame* game = theGame();
    if (!item || !game || static_cast<int>(item->itemID) < 0) return;
    const uint32_t index = static_cast<uint32_t>(item->itemData);
    const VNQCActionHistory& history = game->history();
    // A row whose entry lies beyond the history names nothing.
    if (index >= history.count()) return;
    const HistoryEntry& e = history.entry(index);
    row_ = static_cast<int>(item->itemID);
    ktCMemoryDC memory(item->hDC);
    memory.select(rowBitmap_);
    HDC dc = memory.hdc;
    HGDIOBJ oldFont = SelectObject(dc, gameFont(kFont12));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    RECT all{0, 0, 2048, kRowHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Running sums of the column widths: the defaults 54, 54, 240 and 180 give edges at 0, 54,
    // 108, 348 and 528.
    int edges[5] = {0};
    for (int c = 0; c < 4; ++c)
        edges[c + 1] = edges[c] + static_cast<int>(SendMessageA(hwnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    text(dc, format("%03d", e.turn), edges[0] + 2, edges[1]);
    text(dc, format("%03d,%03d", e.col, e.row), edges[1] + 2, edges[2]);
    // Symbols and tiles do not stop at the column's edge by themselves, so the region does it. It
    // ends one pixel early to leave room for the grey line.
    HRGN clip = CreateRectRgn(edges[2], 0, edges[3] - 1, kRowHeight);
    SelectClipRgn(dc, clip);
    drawEvent(dc, e, edges[2] + 2, edges[3] - 1);
    // SelectClipRgn works with a copy, so the region can be deleted while the clipping is still in
    // force.
    DeleteObject(clip);
    clip = CreateRectRgn(edges[3], 0, edges[4] - 1, kRowHeight);
    SelectClipRgn(dc, clip);
    drawResult(dc, e, edges[3] + 2, edges[4] - 1);
    // The clipping is removed before the lines and the inversion, which run over the whole row.
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    HPEN grey = CreatePen(PS_SOLID, 1, kGrey);
    HGDIOBJ oldPen = SelectObject(dc, grey);
    for (int c : {3, 4}) {
        MoveToEx(dc, edges[c] - 1, 0, nullptr);
        LineTo(dc, edges[c] - 1, kRowHeight);
    }
    // Below the row: black where the next row is of another turn.
    bool nextOtherTurn = false;
    const int count = static_cast<int>(SendMessageA(hwnd, LVM_GETITEMCOUNT, 0, 0));
    if (static_cast<int>(item->itemID) + 1 < count) {
        const uint32_t next = static_cast<uint32_t>(itemData(static_cast<int>(item->itemID) + 1));
        nextOtherTurn = next < history.count() && history.entry(next).turn != e.turn;
    }
    SelectObject(dc, nextOtherTurn ? GetStockObject(BLACK_PEN) : static_cast<HGDIOBJ>(grey));
    MoveToEx(dc, 0, 17, nullptr);
    LineTo(dc, 2048, 17);
    if (log_) log_->push_back({nextOtherTurn ? "black line" : "grey line", {0, 17 + kRowHeight * row_, 2048, 18 + kRowHeight * row_}, nextOtherTurn ? kBlack : kGrey, 0});
    // Inverting comes after all drawing so that symbols, text and lines of a selected row change
    // together.
    if (item->itemState & ODS_SELECTED) InvertRect(dc, &all);
    // The left edge is negative when the list is scrolled sideways; copying the bitmap to that
    // place moves all columns together.
    const int left = item->rcItem.left;
    BitBlt(item->hDC, left, item->rcItem.top, 2048 - std::max(left, 0), kRowHeight, dc, 0, 0, SRCCOPY);
    // The grey pen may still be selected, and GDI does not delete a selected pen, so the old one
    // goes back first.
    SelectObject(dc, oldPen);
    DeleteObject(grey);
    SelectObject(dc, oldFont);
}

// ---- The window ----

VNQCHistoryWindow::VNQCHistoryWindow(ktCWindow* mainWindow) : ktCWindow(kClassName, mainWindow, 0), main_(mainWindow)
{
    declareToolWindowHabits(*this, {main_, WMUS_CLOSE_HISTORY, kClassName, false});
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    text = "履歴";
    VNQCGame* game = theGame();
    // The window opens on the page of the current turn: turn 23 gives page 2.
    page_ = game ? game->progress().turn / 10 : 0;
}

void VNQCHistoryWindow::post(UINT message)
{
    if (main_ && main_->hwnd) PostMessageA(main_->hwnd, message, 0, 0);
}

// Builds the controls from the remembered position and widths, then fills them. The page list
// comes before refill because it records the turn that refill compares with. The phase message
// comes last and decides whether the export button, created disabled, may be used.
bool VNQCHistoryWindow::create()
{
    VNQCGame* game = theGame();
    if (!game) return false;
    loadCommonControls();
    const SIZE frame = frameExtent(style, exStyle);
    const int frameWidth = frame.cx, frameHeight = frame.cy;
    const POINT origin = infoWindowOrigin(main_);
    auto read = [&](const char* key, int fallback) { return rememberedPlace(kClassName, key, fallback); };
    const int left = read("WindowPosLeft", origin.x), top = read("WindowPosTop", origin.y);
    const int right = read("WindowPosRight", origin.x + 548 + GetSystemMetrics(SM_CXVSCROLL) + frameWidth);
    const int bottom = read("WindowPosBottom", origin.y + 378 + frameHeight);
    x = left;
    y = top;
    // However small the stored rectangle is, the window gets a usable size; 220 is also the limit
    // while sizing.
    cx = std::max(right - left, 220);
    cy = std::max(bottom - top, frameHeight + 40);
    if (!ktCWindow::create()) return false;
    moveIntoWorkArea(x, y, cx, cy, true, 1);
    const HFONT font = gameFont(kFont12);
    RECT c{};
    GetClientRect(hwnd, &c);
    bar_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, c.right, kBarHeight, hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(BarId)), nullptr, nullptr);
    combo_ = CreateWindowExA(WS_EX_CLIENTEDGE, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0,
                             106, 128, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(PageComboId)), nullptr, nullptr);
    HWND exportButton = CreateWindowExA(0, "BUTTON", "ﾃｷｽﾄ出力", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, c.right - 106, 0,
                                        80, 20, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ExportId)), nullptr,
                                        nullptr);
    EnableWindow(exportButton, FALSE);
    toggle_ = CreateWindowExA(0, "BUTTON", ">>", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, c.right - 16, 0, 16, 16, hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(OptionToggleId)), nullptr, nullptr);
    for (HWND w : {bar_, combo_, exportButton, toggle_}) SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    list_ = new VNQCHistoryListView(this, ListId);
    list_->createAt({0, kBarHeight, c.right, std::max<int>(0, c.bottom - kBarHeight)});
    SendMessageA(list_->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    list_->setHeaderFont(gameFont(kFont12Bold));
    for (int k = 0; k < 4; ++k) {
        // A stored width below 10 is raised, so a column cannot vanish for good.
        const int width = std::max(10, ktCProfile(kEnvironmentSection, kColumns[k].key).readInt(kColumns[k].width));
        list_->insertColumn(k, kColumns[k].caption, width);
    }
    RECT headerRect{};
    if (HWND header = list_->headerWindow()) GetWindowRect(header, &headerRect);
    RECT w{};
    GetWindowRect(hwnd, &w);
    // Everything in the window's height except the button bar and the rows: the frame and the
    // column header. The sizing code needs it to fit whole rows.
    extraHeight_ = (w.bottom - w.top) - c.bottom + (headerRect.bottom - headerRect.top);
    buildPageList();
    refill();
    SendMessageA(hwnd, kPhaseChanged, 0, 0);
    return true;
}

// Adds one label for each page up to the current turn, in order, so that the index in the combo
// box is the page number. Setting the selection by message sends no CBN_SELCHANGE, so this does
// not start another refill.
void VNQCHistoryWindow::buildPageList()
{
    VNQCGame* game = theGame();
    const int t = game ? game->progress().turn : 0;
    pageTurn_ = t;
    SendMessageA(combo_, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i <= t / 10; ++i)
        SendMessageA(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(historyPageLabel(i, t).c_str()));
    SendMessageA(combo_, CB_SETCURSEL, static_cast<WPARAM>(page_), 0);
}

// Adds the entries that came since the last call. With 40 entries examined and 3 new ones, only
// 40, 41 and 42 are tested.
void VNQCHistoryWindow::refill()
{
    VNQCGame* game = theGame();
    if (!game || !list_) return;
    const int v = historyViewerMask(game->progress().viewingCountry);
    const int f = historyOption();
    const VNQCActionHistory& history = game->history();
    const int n = static_cast<int>(history.count());
    const int t = game->progress().turn;
    // A new turn moves the window to its page, even if the user was looking at an older one. The
    // mask 0 then forces the rebuild below, since no viewer mask is 0.
    if (t != pageTurn_) {
        page_ = t / 10;
        buildPageList();
        listedMask_ = 0;
    }
    if (v != listedMask_ || f != filter_) {
        listedMask_ = v;
        processed_ = 0;
        SendMessageA(list_->hwnd, LVM_DELETEALLITEMS, 0, 0);
    }
    filter_ = f;
    int from = 0, to = 0;
    historyPageTurns(page_, t, from, to);
    SendMessageA(list_->hwnd, WM_SETREDRAW, FALSE, 0);
    for (int i = processed_; i < n; ++i) {
        if (!isHistoryListed(history.entry(static_cast<uint32_t>(i)), v, f, from, to)) continue;
        // The placeholders only size the row; the row painter draws it.
        list_->setItemText(0, 0, "000", static_cast<LPARAM>(i));
    }
    SendMessageA(list_->hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_->hwnd, nullptr, FALSE);
    // Counts the entries examined, not those listed, so rejected ones are not tested again until a
    // rebuild.
    processed_ = n;
}

std::vector<int> VNQCHistoryWindow::rowEntries() const
{
    std::vector<int> rows;
    for (int r = 0; r < list_->rowCount(); ++r) rows.push_back(static_cast<int>(list_->itemData(r)));
    return rows;
}

// Uses the mask and filter of the last refill, so the file follows the list's viewer and kinds but
// covers all turns.
bool VNQCHistoryWindow::exportTo(const std::string& path)
{
    VNQCGame* game = theGame();
    return game && writeHistoryText(*game, path, listedMask_, filter_);
}

void VNQCHistoryWindow::exportWithDialog()
{
    VNQCGame* game = theGame();
    if (!game) return;
    std::string folder;
    makeDataPath(folder, "data", DataFolderProgram);
    const ScenarioHeader& header = game->scenarioHeader();
    const std::string mapName = fieldText(header.mapName, sizeof header.mapName);
    char file[MAX_PATH] = {};
    const std::string name = historyExportName(mapName, game->progress().turn);
    // The buffer starts zeroed and its last byte is never written, so a name that is too long
    // still ends with a NUL.
    std::strncpy(file, name.c_str(), sizeof file - 1);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = main_ ? main_->hwnd : hwnd;
    // The filter list must end with two NULs: one is written out, the other is the literal's own.
    ofn.lpstrFilter = "ﾃｷｽﾄﾌｧｲﾙ(*.txt)\0*.txt\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = "履歴テキストの出力";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE | OFN_EXPLORER;
    if (!GetSaveFileNameA(&ofn)) return;
    // The dialog is not given OFN_OVERWRITEPROMPT, so the question about an existing file is asked
    // here.
    if (GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES &&
        showMessageBox(this, "同じ名前のファイルが存在しています。\n上書きしますか？", "確認", MB_YESNO) != IDYES)
        return;
    exportTo(file);
}

// Returns until the list exists, because sizing messages arrive while create is still making the
// controls. The combo box keeps its place at the left and needs no move.
void VNQCHistoryWindow::layout()
{
    if (!list_ || !list_->hwnd) return;
    RECT c{};
    GetClientRect(hwnd, &c);
    MoveWindow(bar_, 0, 0, c.right, kBarHeight, TRUE);
    MoveWindow(toggle_, c.right - 16, 0, 16, 16, TRUE);
    MoveWindow(exportButton(), c.right - 106, 0, 80, 20, TRUE);
    MoveWindow(list_->hwnd, 0, kBarHeight, c.right, std::max<int>(0, c.bottom - kBarHeight), TRUE);
}

int VNQCHistoryWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    switch (controlId) {
    case IDOK:
    case IDCANCEL: return 1;
    case OptionToggleId: {
        auto* main = dynamic_cast<VNQCMainWindow*>(main_);
        const bool visible = main && main->toolWindows().isCompanionVisible(SlotHistory);
        // The toggle is posted and happens later, so the visibility read above is the old one and
        // the caption is set for the state to come.
        SetWindowTextA(toggle_, visible ? ">>" : "<<");
        post(WMUS_TOGGLE_HISTORYOPTION);
        return 1;
    }
    case PageComboId:
        if (code == CBN_SELCHANGE) {
            const int chosen = static_cast<int>(SendMessageA(combo_, CB_GETCURSEL, 0, 0));
            if (chosen >= 0 && chosen != page_) {
                page_ = chosen;
                // The mask 0 makes refill empty the list and start again from the first entry, now
                // with the new page's turns.
                listedMask_ = 0;
                refill();
            }
        }
        return 1;
    case ExportId: exportWithDialog(); return 1;
    default: break;
    }
    return ktCWindow::onCommand(m, controlId, code);
}

int VNQCHistoryWindow::onNotify(WindowMessage& m, int controlId, NMHDR* header)
{
    // Whether the header sends the ANSI or the wide form depends on how the control was set up, so
    // both are accepted.
    if (header && (header->code == HDN_DIVIDERDBLCLICKA || header->code == HDN_DIVIDERDBLCLICKW)) {
        InvalidateRect(list_->hwnd, nullptr, FALSE);
        return 1;
    }
    return ktCWindow::onNotify(m, controlId, header);
}

int VNQCHistoryWindow::onMessage(WindowMessage& m)
{
    VNQCGame* game = theGame();
    switch (m.message) {
    case WMUS_INFO_REFRESH: refill(); return 1;
    case kPhaseChanged:
        // Export is possible just while the game waits for the user in the action phase. Without a
        // game the button is disabled.
        EnableWindow(exportButton(), game && game->isWaitingForUserPhase() && game->progress().phase == PhaseAction);
        return 1;
    case WM_MEASUREITEM:
        if (answerListRowHeight(m, ListId, VNQCHistoryListView::kRowHeight)) return 1;
        break;
    case WM_SIZE: layout(); break;
    case WM_SIZING: {
        RECT& r = *reinterpret_cast<RECT*>(m.lParam);
        // Rounds the height down to whole rows of 18. With an extra height of 50 and 300 proposed,
        // 230 pixels remain for rows: 12 rows, or 216, make the height 286. The edge that is not
        // dragged stays in place.
        const int height = extraHeight_ + std::max(0, (static_cast<int>(r.bottom - r.top) - extraHeight_ - kBarHeight) / 18) * 18 + kBarHeight;
        if (m.wParam == WMSZ_TOP || m.wParam == WMSZ_TOPLEFT || m.wParam == WMSZ_TOPRIGHT) r.top = r.bottom - height;
        else r.bottom = r.top + height;
        if (r.right - r.left < 220) {
            if (m.wParam == WMSZ_LEFT || m.wParam == WMSZ_TOPLEFT || m.wParam == WMSZ_BOTTOMLEFT) r.left = r.right - 220;
            else r.right = r.left + 220;
        }
        m.result = TRUE;
        return 1;
    }
    // The parent gets WM_DESTROY before its child windows are destroyed, so the list can still be
    // asked for its column widths.
    case WM_DESTROY:
        if (list_ && list_->hwnd)
            for (int k = 0; k < 4; ++k)
                ktCProfile(kEnvironmentSection, kColumns[k].key)
                    .writeInt(static_cast<int>(SendMessageA(list_->hwnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(k), 0)));
        break;
    default: break;
    }
    return ktCWindow::onMessage(m);
}

// ---- The option window ----

int VNQCHistoryOptionWindow::boxBits(int i)
{
    int bits = 0;
    for (int kind : kBoxes[i].kinds)
        if (kind >= 0) bits |= historyFilterBit(kind);
    return bits;
}

VNQCHistoryOptionWindow::VNQCHistoryOptionWindow(ktCWindow* mainWindow, ktCWindow* history)
    : ktCWindow(kClassName, mainWindow, 0), partner_(history)
{
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DLGFRAME;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_MENU);
    text = "";
}

bool VNQCHistoryOptionWindow::create()
{
    // The size fits the boxes exactly: 28 of them in two columns make 14 rows, and the last row
    // starts at 228 and is 14 high.
    RECT r{0, 0, 142, 242};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    cx = r.right - r.left;
    cy = r.bottom - r.top;
    x = y = 0;
    if (partner_ && partner_->hwnd) {
        RECT list{};
        GetWindowRect(partner_->hwnd, &list);
        POINT clientTop{0, 0};
        ClientToScreen(partner_->hwnd, &clientTop);
        // The window opens against the right edge of the history window, level with the top of its
        // client area. Without a partner it stays at the screen's origin.
        x = list.right;
        y = clientTop.y;
    }
    if (!ktCWindow::create()) return false;
    const HFONT font = gameFont(kFont12);
    HWND title = CreateWindowExA(0, "STATIC", "表示項目", WS_CHILD | WS_VISIBLE, 4, 4, 48, 12, hwnd, nullptr, nullptr, nullptr);
    SendMessageA(title, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const unsigned filter = static_cast<unsigned>(historyOption());
    for (int i = 0; i < kBoxCount; ++i) {
        boxes_[i] = CreateWindowExA(0, "BUTTON", kBoxes[i].caption, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, i % 2 ? 76 : 4,
                                    20 + 16 * (i / 2), 66, 14, hwnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstBox + i)), nullptr, nullptr);
        SendMessageA(boxes_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // A box with two kinds is shown checked when either of its bits is set.
        SendMessageA(boxes_[i], BM_SETCHECK, (filter & static_cast<unsigned>(boxBits(i))) ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return true;
}

// An automatic check box has already changed when BN_CLICKED arrives, so the state read here is
// the new one. Both bits of a box are set or cleared together. The refresh is posted to the
// history window, which finds the filter changed and rebuilds its list.
int VNQCHistoryOptionWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    const int i = controlId - kFirstBox;
    VNQCGame* game = theGame();
    if (i >= 0 && i < kBoxCount && game && code == BN_CLICKED) {
        unsigned filter = static_cast<unsigned>(game->options().value(OptHistoryOption));
        if (SendMessageA(boxes_[i], BM_GETCHECK, 0, 0) == BST_CHECKED) filter |= static_cast<unsigned>(boxBits(i));
        else filter &= ~static_cast<unsigned>(boxBits(i));
        game->options().set(OptHistoryOption, static_cast<int32_t>(filter));
        if (partner_ && partner_->hwnd) PostMessageA(partner_->hwnd, WMUS_INFO_REFRESH, 0, 0);
        return 1;
    }
    return ktCWindow::onCommand(m, controlId, code);
}

int VNQCHistoryOptionWindow::onMessage(WindowMessage& m)
{
    // A close request is consumed, so this window does not close on its own; the history window's
    // button posts the toggle for it.
    if (m.message == WM_CLOSE) return 1;
    return ktCWindow::onMessage(m);
}

ktCWindow* makeHistoryWindow(ktCWindow* owner, ktCWindow*)
{
    return createdOrDiscarded(new VNQCHistoryWindow(owner));
}

// The second argument becomes the partner that the option window places itself beside and
// refreshes.
ktCWindow* makeHistoryOptionWindow(ktCWindow* owner, ktCWindow* history)
{
    return createdOrDiscarded(new VNQCHistoryOptionWindow(owner, history));
}

// Registers the makers without creating a window; a window comes into being when its maker is
// called.
void installHistoryWindows()
{
    VNQCToolWindowSlots::setMaker(SlotHistory, makeHistoryWindow);
    VNQCToolWindowSlots::setMaker(SlotHistoryOption, makeHistoryOptionWindow);
}
