/*
 * Paints the strategic side panel into a back buffer: a small map, counts, funds, income and a
 * paged list of the current country's stock facilities. To renew an area, a clean strip of the
 * empty picture is put back, the figures are written on it and the area is invalidated. The list
 * is a copy taken by the rebuild message. Clicks change the copy, and the write-back message
 * carries its stock states into the game and empties it, so a rebuild must come first and a
 * write-back last. The budget share is changed in the country record at once.
 */
#include "game/infowin/strategypanel.h"

#include "framework/dc.h"
#include "framework/settings.h"
#include "game/data/game.h"
#include "game/infowin/detailtext.h"
#include "game/infowin/infowindowplace.h"
#include "game/mapview/mapwindow.h"
#include "game/mapview/tilesheets.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindow.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFont16 = 4;  // the game's 16-pixel regular font
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kLabel = RGB(176, 192, 220);

// The panel's own picture: the information panel's colours, value slots
// where the figures go, a rule between the list rows.
constexpr COLORREF kBody = RGB(30, 38, 58);
constexpr COLORREF kRim = RGB(156, 176, 208);
constexpr COLORREF kSlot = RGB(18, 22, 34);
constexpr COLORREF kSection = RGB(64, 80, 112);
constexpr COLORREF kGauge = RGB(64, 200, 96);

// A band of rows across the whole panel width, in panel pixels.
struct Strip {
    int top, height;
};
// The funds rows 136 to 279 and the income rows 268 to 335 overlap in 268 to 279. No figure is
// written there, so putting one strip back does not wipe the figures of the other.
constexpr Strip kFundsStrip{136, 144};
constexpr Strip kIncomeStrip{268, 68};
constexpr Strip kListStrip{408, 288};

// The source must not be selected into another DC at the time of the call, as GDI allows a bitmap
// in one DC only. A null source or an empty size copies nothing.
void copyBitmap(HDC dest, int x, int y, HBITMAP source, int left, int top, int width, int height)
{
    if (!source || width <= 0 || height <= 0) return;
    ktCMemoryDC src(dest);
    src.select(source);
    BitBlt(dest, x, y, width, height, src.hdc, left, top, SRCCOPY);
}

std::unique_ptr<ktCBitmap> cutStrip(HDC screen, HBITMAP picture, int width, const Strip& s)
{
    auto strip = std::make_unique<ktCBitmap>(screen, width, s.height);
    ktCMemoryDC dc(screen);
    dc.select(strip->handle());
    copyBitmap(dc.hdc, 0, 0, picture, 0, s.top, width, s.height);
    return strip;
}

// The frame lies one pixel outside the text box at the left and top: the box at (56, 152) gets its
// corner at (55, 151). The text calls can so use the same numbers as the slots.
void slot(ktCDC& dc, int left, int top, int right, int bottom)
{
    dc.fillRect(left - 1, top - 1, right, bottom, kSlot);
    dc.frameRect(left - 1, top - 1, right, bottom, kSection);
}

// The format must hold exactly one conversion for a long long. The full-width percent sign is
// therefore appended by the caller.
std::string format(const char* f, long long v)
{
    char t[32];
    std::snprintf(t, sizeof t, f, v);
    return t;
}

// The cast only lets the country be read from a const game; nothing is changed through it.
int currentCountry(const VNQCGame& g) { return const_cast<VNQCGame&>(g).progress().currentCountry; }

}  // namespace

// Indexed by stockState. A click steps through the states in this order and returns from the last
// to the first.
const char* const VNQCStrategyInfoPanelWindow::kStateNames[4] = {"備蓄", "停止", "分配", "還元"};

VNQCStrategyInfoPanelWindow::VNQCStrategyInfoPanelWindow(ktCWindow* parentWindow)
    : ktCWindow(kClassName, parentWindow, 0), panelWidth_(VNQCGame::infoPanelWidth())
{
    // Created without WS_VISIBLE; relayout shows it once it has been filled.
    style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    // The panel shows its back buffer; what an erase uncovers is painted again.
    habits.repaintAfterErase = true;
    x = y = 0;
    cx = panelWidth_;
    RECT client{};
    // With no parent window to measure, the height stays 0 until setHeight gives one.
    if (parentWindow && parentWindow->hwnd) GetClientRect(parentWindow->hwnd, &client);
    cy = client.bottom - client.top;
}

VNQCStrategyInfoPanelWindow::~VNQCStrategyInfoPanelWindow() = default;

bool VNQCStrategyInfoPanelWindow::create()
{
    if (!ktCWindow::create()) return false;
    // Needs the window handle, so it follows the base create. The picture must hold no figures
    // yet, because the strips cut from this first one serve for as long as the panel lives.
    buildBackground(false);
    auto add = [this](VNQCBitmapButton* b, const char* caption) {
        b->setCaption(caption);
        buttons_.push_back(b);
    };
    add(new VNQCPanelButton64x28(this, 1, BattleScreen, 144, 8), "戦場");
    add(new VNQCStrategyButton20x20(this, 0, BudgetDown, 24, 238), "－");
    add(new VNQCStrategyButton20x20(this, 1, BudgetUp, 172, 238), "＋");
    const char* const pages[4] = {"先頭", "前", "次", "最後"};
    // The four ids must be consecutive from FirstPage, in the order of the captions. The buttons
    // stand side by side at x 12, 60, 108 and 156.
    for (int i = 0; i < 4; ++i) add(new VNQCStrategyButton48x20(this, i, FirstPage + i, 12 + 48 * i, 356), pages[i]);
    return true;
}

VNQCBitmapButton* VNQCStrategyInfoPanelWindow::button(int id) const
{
    for (VNQCBitmapButton* b : buttons_)
        if (b->id == id) return b;
    return nullptr;
}

// Sets the place only and leaves the size alone. Without show, the panel stays hidden or visible
// as it was.
void VNQCStrategyInfoPanelWindow::relayout(bool show)
{
    SetWindowPos(hwnd, nullptr, sidePanelLeft(parent, panelWidth_), 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (show) {
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
    }
}

// The first argument is not used: the width is fixed at panelWidth_. The new size sends WM_SIZE,
// which rebuilds the back buffer around what is already drawn.
void VNQCStrategyInfoPanelWindow::setHeight(int, int height, bool show)
{
    relayout(show);
    SetWindowPos(hwnd, nullptr, 0, 0, panelWidth_, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void VNQCStrategyInfoPanelWindow::text(HDC dc, const char* t, int left, int top, int right, int bottom)
{
    RECT r{left, top, right, bottom};
    SetTextColor(dc, kGreen);
    // A figure wider than its box runs on to the left rather than losing
    // its leading digits (a capacity of four digits).
    DrawTextA(dc, t, -1, &r, DT_NOPREFIX | DT_SINGLELINE | DT_RIGHT | DT_NOCLIP);
    // The box given is logged, even where a long figure has run out of it to the left.
    if (log_) log_->push_back({t, r, kGreen, DT_RIGHT});
}

void VNQCStrategyInfoPanelWindow::invalidate(int left, int top, int right, int bottom)
{
    RECT r{left, top, right, bottom};
    InvalidateRect(hwnd, &r, FALSE);
}

void VNQCStrategyInfoPanelWindow::restore(HDC dc, const ktCBitmap* strip, int top)
{
    if (!strip) return;
    const SIZE s = strip->getSize();
    copyBitmap(dc, 0, top, strip->handle(), 0, 0, s.cx, s.cy);
}

// The labels of the figures, in the panel's own picture.
void VNQCStrategyInfoPanelWindow::drawLabels(HDC dc)
{
    // The game must exist at the first build, since the strips cut then carry these labels and put
    // them back with each redraw.
    VNQCGame* g = theGame();
    if (!g) return;
    HGDIOBJ oldFont = SelectObject(dc, g->font(8));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kLabel);
    auto label = [&](const char* t, int left, int top) {
        RECT r{left, top, left + 64, top + 12};
        DrawTextA(dc, t, -1, &r, DT_NOPREFIX | DT_SINGLELINE | DT_LEFT);
    };
    label("資源施設", 144, 58), label("備蓄施設", 144, 98);
    label("軍資金", 10, 154), label("備蓄量", 10, 178), label("価格", 10, 202), label("単価", 124, 202);
    label("備蓄予算", 10, 222);
    label("収入", 10, 298), label("施設収入", 124, 284), label("購入額", 10, 322), label("搬入", 124, 322);
    label("施設", 24, 392), label("状態", 72, 392), label("備蓄／容量", 136, 392);
    SelectObject(dc, oldFont);
}

// Makes a new back buffer with frames, slots and labels. With keep, the old buffer is copied over
// it, so a resize loses no figures; without it the panel is empty and must be drawn again.
void VNQCStrategyInfoPanelWindow::buildBackground(bool keep)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const int width = std::max<int>(client.right, panelWidth_);
    // Never smaller than the full layout, so drawing needs no regard for a short window; what does
    // not fit is simply not visible.
    const int height = std::max<int>(client.bottom, kPictureHeight + 4);
    ktCClientDC screen(hwnd);
    auto picture = std::make_unique<ktCBitmap>(screen.hdc, width, height);
    {
        // The inner block ends this DC before the strips are cut, since the picture must be out of
        // it to be selected as their source.
        ktCMemoryDC dc(screen.hdc);
        dc.select(picture->handle());
        dc.fillRect(0, 0, width - 1, height - 1, kBody);
        dc.frameRect(0, 0, panelWidth_ - 1, height - 1, kRim);
        slot(dc, 8, 8, 136, 136);
        slot(dc, 172, 73, 204, 89), slot(dc, 172, 113, 204, 129);
        dc.frameRect(3, 140, panelWidth_ - 4, 262, kSection);
        slot(dc, 56, 152, 120, 168), slot(dc, 56, 176, 120, 192);
        slot(dc, 72, 200, 112, 216), slot(dc, 176, 200, 200, 216);
        slot(dc, 48, 238, 168, 258);
        dc.frameRect(3, 270, panelWidth_ - 4, 342, kSection);
        slot(dc, 56, 296, 120, 312), slot(dc, 168, 296, 200, 312);
        slot(dc, 56, 320, 120, 336), slot(dc, 168, 320, 200, 336);
        dc.frameRect(3, 386, panelWidth_ - 4, kPictureHeight + 2, kSection);
        for (int k = 0; k < kRowsPerPage; ++k) {
            const int top = kListTop + kRowHeight * k;
            dc.drawLine(8, top + kRowHeight - 2, panelWidth_ - 9, top + kRowHeight - 2, kSection);
        }
        drawLabels(dc.hdc);
        if (keep && backBuffer_) {
            const SIZE old = backBuffer_->getSize();
            copyBitmap(dc.hdc, 0, 0, backBuffer_->handle(), 0, 0, old.cx, old.cy);
        }
    }
    backBuffer_ = std::move(picture);
    // Has to be set again after each build, because the move above destroys the bitmap it pointed
    // to.
    habits.background = backBuffer_.get();
    // Cut once, from the first picture. A later build with keep has figures in it and would spoil
    // the strips.
    if (!fundsStrip_) fundsStrip_ = cutStrip(screen.hdc, backBuffer_->handle(), panelWidth_, kFundsStrip);
    if (!incomeStrip_) incomeStrip_ = cutStrip(screen.hdc, backBuffer_->handle(), panelWidth_, kIncomeStrip);
    if (!listStrip_) listStrip_ = cutStrip(screen.hdc, backBuffer_->handle(), panelWidth_, kListStrip);
}

// Decides what enters the list, and writeBack uses it again to find the same facilities. The owner
// is tested before ownerCountry() is asked. Facilities without an intake level, or whose terrain
// holds no supplies, are left out.
bool VNQCStrategyInfoPanelWindow::isListed(const VNQCGame& game, const FacilityRecord& f)
{
    const int country = currentCountry(game);
    return f.hasOwner() && f.ownerCountry() == country && f.isUsable() && f.intakeLevel > 0 &&
           game.terrainRecord(f.terrainType).suppliesCapacity > 0;
}

// Adds up what the storing facilities (state 0) would take in. Each takes the step of its level,
// but no more than the room left: with a step of 10, a stock of 95 out of 100 adds 5. Levels
// outside 1 to 3 and full facilities add nothing.
int VNQCStrategyInfoPanelWindow::intake(const VNQCGame& game, const std::vector<FacilityRecord>& list)
{
    int n = 0;
    for (const FacilityRecord& f : list) {
        const int capacity = game.terrainRecord(f.terrainType).suppliesCapacity;
        if (f.stockState == 0 && f.stock < capacity && f.intakeLevel >= 1 && f.intakeLevel <= 3)
            n += std::min(VNQCGame::stockStepForLevel(f.intakeLevel), capacity - f.stock);
    }
    return n;
}

// Puts no strip back before writing, so it relies on a freshly built background.
// rebuildFacilityList, its caller, provides that; a second call on the same picture would write
// over the old digits.
void VNQCStrategyInfoPanelWindow::drawCounts()
{
    VNQCGame* g = theGame();
    if (!g || !backBuffer_) return;
    const int country = currentCountry(*g);
    ktCMemoryDC dc(nullptr);
    dc.select(backBuffer_->handle());
    SetBkMode(dc.hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc.hdc, g->font(kFont16));
    text(dc.hdc, format("%3lld", std::min(g->resourceFacilityCount(country), 999)).c_str(), 172, 73, 204, 89);
    text(dc.hdc, format("%3lld", std::min(g->stockFacilityCount(country), 999)).c_str(), 172, 113, 204, 129);
    SelectObject(dc.hdc, oldFont);
    invalidate(172, 73, 204, 129);
}

void VNQCStrategyInfoPanelWindow::drawFunds()
{
    VNQCGame* g = theGame();
    if (!g || !backBuffer_ || !fundsStrip_) return;
    const int country = currentCountry(*g);
    // The number is used as an index into the eight countries, so it is checked before the record
    // is fetched.
    if (country < 0 || country >= 8) return;
    const CountryRecord& c = g->country(country);
    ktCMemoryDC dc(nullptr);
    dc.select(backBuffer_->handle());
    restore(dc.hdc, fundsStrip_.get(), kFundsStrip.top);
    SetBkMode(dc.hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc.hdc, g->font(kFont16));
    // Capped at the eight digits the 64-pixel slot has room for.
    text(dc.hdc, format("%8lld", std::min<long long>(c.funds, 99999999)).c_str(), 56, 152, 120, 168);
    text(dc.hdc, format("%8lld", std::min<long long>(g->countryStock(country), 99999999)).c_str(), 56, 176, 120, 192);
    text(dc.hdc, (format("%3lld", c.priceRate) + "％").c_str(), 72, 200, 112, 216);
    text(dc.hdc, format("%3lld", static_cast<long long>(g->scaledPrice(country, 1))).c_str(), 176, 200, 200, 216);
    SelectObject(dc.hdc, oldFont);
    // The budget gauge: one cell per ten percent.
    for (int i = 0; i < c.purchaseShare / 10 && i < 10; ++i)
        dc.fillRect(48 + 12 * i + 1, 239, 48 + 12 * i + 10, 256, kGauge);
    invalidate(0, kFundsStrip.top, panelWidth_, kFundsStrip.top + kFundsStrip.height);
}

// Reads the states from list_, so a click shows its effect on the purchase before anything is
// written to the game. Outside strategic play the intake and the purchase come out as 0.
void VNQCStrategyInfoPanelWindow::drawIncome()
{
    VNQCGame* g = theGame();
    if (!g || !backBuffer_ || !incomeStrip_) return;
    const int country = currentCountry(*g);
    if (country < 0 || country >= 8) return;
    const bool strategic = g->playMode() == PlayStrategic;
    const int s = strategic ? g->strategicFacilityIncome(country) : 0;
    const int n = strategic ? intake(*g, list_) : 0;
    // The facility income and the stock of facilities in states 2 and 3 are used up before
    // anything is bought.
    long long returned = s;
    for (const FacilityRecord& f : list_)
        if (f.stockState == 2 || f.stockState == 3) returned += f.stock;
    if (!strategic) returned = 0;
    // With 30 from income, 20 from returned stock and an intake of 80, the price is that of the
    // missing 30 units. When the supply covers the intake, it is 0.
    const long long purchase = returned < n ? g->scaledPrice(country, n - returned) : 0;
    ktCMemoryDC dc(nullptr);
    dc.select(backBuffer_->handle());
    restore(dc.hdc, incomeStrip_.get(), kIncomeStrip.top);
    SetBkMode(dc.hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc.hdc, g->font(kFont16));
    text(dc.hdc, format("%8lld", std::min(g->countryIncome(country), 99999999)).c_str(), 56, 296, 120, 312);
    text(dc.hdc, format("%4lld", std::min(s, 9999)).c_str(), 168, 296, 200, 312);
    text(dc.hdc, format("%4lld", std::min(n, 9999)).c_str(), 168, 320, 200, 336);
    text(dc.hdc, format("%8lld", purchase).c_str(), 56, 320, 120, 336);
    SelectObject(dc.hdc, oldFont);
    invalidate(0, kIncomeStrip.top, panelWidth_, kIncomeStrip.top + kIncomeStrip.height);
}

void VNQCStrategyInfoPanelWindow::drawPage()
{
    VNQCGame* g = theGame();
    if (!g || !backBuffer_ || !listStrip_) return;
    ktCMemoryDC dc(nullptr);
    dc.select(backBuffer_->handle());
    restore(dc.hdc, listStrip_.get(), kListStrip.top);
    SetBkMode(dc.hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc.hdc, g->font(kFont16));
    for (int k = 0; k < kRowsPerPage; ++k) {
        // Row k of page 2 (counted from 0) is entry 2 * kRowsPerPage + k. The rows after the last
        // entry stay empty, because the whole strip was put back first.
        const size_t index = static_cast<size_t>(page_ * kRowsPerPage + k);
        const int top = 412 + kRowHeight * k;
        if (index >= list_.size() || top >= 700) break;
        const FacilityRecord& f = list_[index];
        if (g->hasTileSheets()) g->tileSheets().drawSmallTerrainTile(dc, 24, top, f.terrainType, 0, 0, 16);
        // Clamped because the state is used as an index into the four names.
        text(dc.hdc, kStateNames[std::clamp(f.stockState, 0, 3)], 72, top, 104, top + 16);
        char stock[32];
        std::snprintf(stock, sizeof stock, "%3d/%3d", f.stock, g->terrainRecord(f.terrainType).suppliesCapacity);
        text(dc.hdc, stock, 136, top, 192, top + 16);
    }
    SelectObject(dc.hdc, oldFont);
    invalidate(0, kListStrip.top, panelWidth_, kListStrip.top + kListStrip.height);
}

// A view source that has been set takes precedence over the map beside the panel. The return value
// tells whether v can be used.
bool VNQCStrategyInfoPanelWindow::viewArea(VNQCHqMap::ViewArea& v) const
{
    if (viewSource_) return viewSource_(v);
    return VNQCHqMap::mapViewBeside(parent ? parent->hwnd : nullptr, v);
}

// Looked up by class name among the parent's children at each call, so no handle is kept that
// could go stale. Callers must expect null.
HWND VNQCStrategyInfoPanelWindow::mapWindow() const
{
    return parent && parent->hwnd ? FindWindowExA(parent->hwnd, nullptr, kMapWindowClassName, nullptr) : nullptr;
}

// Puts the small map into the back buffer and repaints just the rectangle that compose reports.
// With the view area unknown, compose is given null in its place.
void VNQCStrategyInfoPanelWindow::composeHq()
{
    VNQCGame* g = theGame();
    if (!g || !backBuffer_) return;
    VNQCHqMap::ViewArea v;
    const bool known = viewArea(v);
    ktCMemoryDC back(nullptr);
    back.select(backBuffer_->handle());
    const RECT r = hq_.compose(*g, back.hdc, known ? &v : nullptr);
    invalidate(r.left, r.top, r.right, r.bottom);
}

// The order matters: the empty background first, as it wipes the figures and the small map, then
// the list, and after it the income and the page, which read the list. The panel is shown at the
// end, when the picture is complete.
void VNQCStrategyInfoPanelWindow::rebuildFacilityList()
{
    VNQCGame* g = theGame();
    buildBackground(false);
    if (g) {
        ktCClientDC screen(hwnd);
        hq_.build(screen.hdc, *g);
        hq_.draw(*g, 0, false, nullptr);
        composeHq();
    }
    list_.clear();
    if (g)
        for (const FacilityRecord& f : g->facilities())
            if (isListed(*g, f)) list_.push_back(f);
    drawCounts();
    InvalidateRect(hwnd, nullptr, FALSE);
    drawFunds();
    drawIncome();
    // Rounded up: with ten rows a page, 21 facilities would need 3 pages. An empty list gives 0,
    // and the paging buttons then do nothing.
    pageCount_ = static_cast<int>((list_.size() + kRowsPerPage - 1) / kRowsPerPage);
    page_ = 0;
    drawPage();
    UpdateWindow(hwnd);
    relayout(true);
}

// Pairs the copy with the game by position: the n-th facility that passes isListed gets the state
// of entry n. The current country and what isListed tests must therefore be unchanged since the
// rebuild, or the states land on other facilities. The stock state is not part of that test, so
// writing it during the walk does not disturb the count.
void VNQCStrategyInfoPanelWindow::writeBack()
{
    VNQCGame* g = theGame();
    if (g) {
        size_t i = 0;
        for (FacilityRecord& f : g->facilities()) {
            if (!isListed(*g, f)) continue;
            if (i < list_.size() && f.stockState != list_[i].stockState) f.stockState = list_[i].stockState;
            ++i;
        }
    }
    // With the list empty, a second write-back changes nothing and clicks in the list area find no
    // entry.
    list_.clear();
}

void VNQCStrategyInfoPanelWindow::requestMapRedraw()
{
    if (auto* map = dynamic_cast<VNQCMapWindow*>(ktCWindow::fromHandle(mapWindow()))) map->requestRedraw(nullptr);
}

// Asks the map for a line from a list row to the facility's hex. The entry must be on the page
// shown, because its height is worked out from page_; selectFacility turns the page first, and
// onMouse takes the index from the current page.
void VNQCStrategyInfoPanelWindow::postLeaderLine(int index)
{
    const HWND map = mapWindow();
    if (!map || index < 0 || index >= static_cast<int>(list_.size())) return;
    POINT at{0, 0};
    // Turns the panel's left edge into parent coordinates. Only x is used: relayout keeps the
    // panel at the top, so y needs no conversion.
    MapWindowPoints(hwnd, parent ? parent->hwnd : nullptr, &at, 1);
    // 420 is the middle of the first row's 16-pixel text line, which starts at 412.
    const int y = 420 + kRowHeight * (index - kRowsPerPage * page_);
    const FacilityRecord& f = list_[static_cast<size_t>(index)];
    // Packed as y above x in wParam, and row above column in lParam. The masks keep a negative x
    // or column from spilling into the upper half.
    PostMessageA(map, WMUS_NOTIFY_LINE_TO_HEX, (static_cast<WPARAM>(y) << 16) | static_cast<WPARAM>(at.x & 0xFFFF),
                 (static_cast<LPARAM>(f.row) << 16) | (f.col & 0xFFFF));
}

// Finds the entry at this hex and turns to its page: with ten rows a page, entry 23 would be on
// page 2. A hex that is not in the list changes nothing.
void VNQCStrategyInfoPanelWindow::selectFacility(int column, int row)
{
    for (size_t i = 0; i < list_.size(); ++i) {
        if (list_[i].col != column || list_[i].row != row) continue;
        page_ = static_cast<int>(i) / kRowsPerPage;
        drawPage();
        requestMapRedraw();
        postLeaderLine(static_cast<int>(i));
        UpdateWindow(hwnd);
        return;
    }
}

void VNQCStrategyInfoPanelWindow::onMouse(UINT message, int px, int py)
{
    VNQCGame* g = theGame();
    if (!g || !g->isRunning()) return;
    VNQCHqMap::ViewArea v;
    const bool known = viewArea(v);
    // The small map gets the mouse first. While it reports a drag, the message goes no further, so
    // dragging across the list does not change a row.
    switch (hq_.onMouse(message, px, py, *g, known ? &v : nullptr)) {
    case VNQCHqMap::DragMoved:
        // Captured so that the drag goes on, and its release arrives, when the pointer leaves the
        // panel.
        if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
        composeHq();
        UpdateWindow(hwnd);
        return;
    case VNQCHqMap::DragReleased:
        hq_.postDragOrigin(parent ? parent->hwnd : nullptr);
        ReleaseCapture();
        return;
    default: break;
    }
    const bool inList = px >= 0 && px < 216 && py >= kListTop && py < kPictureHeight;
    if (!inList) return;
    const int index = page_ * kRowsPerPage + (py - kListTop) / kRowHeight;
    // A click below the last entry of a page that is not full does nothing.
    if (index >= static_cast<int>(list_.size())) return;
    if (message == WM_LBUTTONDOWN) {
        FacilityRecord& f = list_[static_cast<size_t>(index)];
        // Changes the copy only. The income has to be drawn again as well, since the state decides
        // between taking in and giving back stock.
        f.stockState = (f.stockState + 1) % 4;
        drawIncome();
        drawPage();
        UpdateWindow(hwnd);
    } else if (message == WM_RBUTTONDOWN) {
        // The right button changes nothing: it makes the hex blink on the map and draws the line
        // to it.
        if (const HWND map = mapWindow()) {
            const FacilityRecord& f = list_[static_cast<size_t>(index)];
            PostMessageA(map, WMUS_NOTIFY_BLINK, (static_cast<WPARAM>(f.row) << 16) | (static_cast<WPARAM>(f.col) & 0xFFFF), 0);
        }
        postLeaderLine(index);
    }
}

int VNQCStrategyInfoPanelWindow::onCommand(WindowMessage&, int commandId, int)
{
    VNQCGame* g = theGame();
    switch (commandId) {
    case BattleScreen:
        if (parent && parent->hwnd) PostMessageA(parent->hwnd, WMUS_TOGGLE_STRATEGIC_SCREEN, 0, 0);
        return 1;
    case BudgetDown:
    case BudgetUp: {
        const int country = g ? currentCountry(*g) : -1;
        if (country < 0 || country >= 8) return 1;
        // A reference into the country record, so the new share holds at once and does not wait
        // for the write-back. At 0 or 100 the command is accepted without a redraw.
        int32_t& share = g->country(country).purchaseShare;
        if (commandId == BudgetDown && share > 0) share = std::max(0, share - 10);
        else if (commandId == BudgetUp && share < 100) share = std::min(100, share + 10);
        else return 1;
        drawFunds();
        UpdateWindow(hwnd);
        return 1;
    }
    case FirstPage:
    case PreviousPage:
    case NextPage:
    case LastPage: {
        int target = page_;
        // First and last need at least two pages; previous and next may step outside the range
        // here and are stopped by the check below.
        if (commandId == FirstPage && pageCount_ >= 2) target = 0;
        if (commandId == PreviousPage) target = page_ - 1;
        if (commandId == NextPage) target = page_ + 1;
        if (commandId == LastPage && pageCount_ >= 2) target = pageCount_ - 1;
        if (target == page_ || target < 0 || target >= pageCount_) return 1;
        page_ = target;
        drawPage();
        requestMapRedraw();
        UpdateWindow(hwnd);
        return 1;
    }
    default: return 0;
    }
}

int VNQCStrategyInfoPanelWindow::onMessage(WindowMessage& m)
{
    VNQCGame* g = theGame();
    switch (m.message) {
    case WM_SIZE:
        // The size message sent during creation comes before there is a buffer and is passed over;
        // create() builds the first one itself.
        if (backBuffer_) buildBackground(true);
        return 0;
    case WM_CTLCOLORBTN:
        // The empty brush keeps Windows from filling the button backgrounds over the panel's
        // picture.
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        // The casts to short keep the sign: during a captured drag the pointer may be left of or
        // above the panel, where coordinates are negative.
        onMouse(m.message, static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam)));
        return 0;
    case WMUS_STRATEGY_DRAW_HQ:
        // Draws the small map's own picture anew before placing it; the compose message below only
        // places the existing one, which suffices when just the view has moved.
        if (g) hq_.draw(*g, 0, false, nullptr);
        composeHq();
        UpdateWindow(hwnd);
        return 1;
    case WMUS_STRATEGY_COMPOSE_HQ:
        composeHq();
        UpdateWindow(hwnd);
        return 1;
    case WMUS_STRATEGY_REBUILD: rebuildFacilityList(); return 1;
    case WMUS_STRATEGY_WRITE_BACK: writeBack(); return 1;
    case WMUS_STRATEGY_SELECT: selectFacility(static_cast<int>(m.wParam), static_cast<int>(m.lParam)); return 1;
    case WMUS_STRATEGY_RELAYOUT: relayout(true); return 1;
    default: return 0;
    }
}
