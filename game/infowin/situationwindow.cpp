/*
 * Draws the situation graph into a bitmap owned by the window and shows it on a child page that
 * lies on a tab control. The tab picks the statistic, and two bit masks, the lines switched on and
 * the lines the viewer may see, pick the countries: a line appears where both bits are set. Clicks
 * on the mark buttons reach the page first, which posts them on to the window. A change redraws
 * the bitmap before the page is repainted, as painting merely copies the bitmap.
 */
#include "game/data/rulenumbers.h"
#include "game/infowin/situationwindow.h"

#include "framework/controls.h"
#include "framework/dc.h"
#include "framework/settings.h"
#include "game/data/game.h"
#include "game/data/vocabulary.h"
#include "game/data/warstats.h"
#include "game/infowin/infowindowplace.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kFont14 = 6, kFont12 = 8;
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Indexed by tab, like kStatistic below, so moving or adding a tab means changing both arrays and
// kTabCount together.
constexpr const char* kCaptions[VNQCConditionInfoWindow::kTabCount] = {
    "領土数", "収入", "戦力部隊数", "戦力価値", "撃破機数", "損害機数", "被害額",
};
// The statistic of the country's seven that each tab shows.
constexpr int kStatistic[VNQCConditionInfoWindow::kTabCount] = {0, 1, 4, 5, 2, 3, 6};

// The rows must ascend by top, because the search takes the first one that fits. In each row step
// * 400 / top is a whole number, for example 5 * 400 / 200 = 10 pixels, so ticks placed by adding
// that distance do not drift away from the lines.
constexpr SituationScale kValueScales[] = {
    {50, 1, 10},          {100, 1, 10},         {200, 5, 50},        {400, 5, 50},         {800, 10, 50},
    {2000, 20, 100},      {4000, 50, 200},      {5000, 50, 200},     {10000, 100, 500},    {20000, 200, 1000},
    {50000, 500, 2000},   {100000, 1000, 5000}, {200000, 2000, 10000}, {500000, 5000, 20000},
    {1000000, 10000, 100000},
};
constexpr int kForceTroopTab = 2;

// Lives outside the window, so a situation window opened later starts on the tab chosen last.
// setCurrentTab is the one place that writes it and keeps it in range.
int sharedTab = 0;

// An absent country gets neither a mark button nor a permitted bit.
bool participates(VNQCGame& game, int c) { return game.country(c).control != ControlAbsent; }

}  // namespace

// Takes the smallest scale that holds the largest value: 130 gets a top of 200. A value beyond the
// last top still gets the last row, and drawCountryLines then caps the line at the upper edge of
// the plot.
SituationScale situationValueScale(int64_t largest, int tab)
{
    const int count = static_cast<int>(sizeof kValueScales / sizeof kValueScales[0]);
    for (int i = 0; i < count; ++i) {
        SituationScale s = kValueScales[i];
        // On this tab the sixth row ends at 1000 instead of 2000: a largest value of 900 gets
        // 1000, while 1500 moves on to 4000. The test goes by position, so a row inserted before
        // it means changing the 5.
        if (i == 5 && tab == kForceTroopTab) s = {1000, 10, 100};
        if (s.top >= largest) return s;
    }
    return kValueScales[count - 1];
}

// The turn axis is 500 pixels long, and step * 500 / top is whole here too: 5 * 500 / 250 = 10
// pixels a tick. Turns after 1000 keep the last scale.
SituationScale situationTurnScale(int turn)
{
    if (turn <= 50) return {50, 1, 10};
    if (turn <= 100) return {100, 1, 10};
    if (turn <= 250) return {250, 5, 50};
    if (turn <= 500) return {500, 10, 50};
    return {1000, 10, 50};
}

// The tab leads through kStatistic to a position in values: tab 2 gives 4, the troops in use. The
// order of values must therefore match the numbers in kStatistic. The tab is clamped; the country
// must be one the snapshot holds.
int32_t situationValue(const WarStatsSnapshot& snapshot, int country, int tab)
{
    const WarStatsCountry& c = snapshot.country[country];
    const int32_t values[7] = {c.facilities,  c.facilityIncome, c.enemyMembersDestroyed, c.ownMembersLost,
                               c.troopsInUse, c.forceValue,     c.valueLost};
    return values[kStatistic[std::clamp(tab, 0, VNQCConditionInfoWindow::kTabCount - 1)]];
}

const char* situationTabCaption(int tab)
{
    return tab >= 0 && tab < VNQCConditionInfoWindow::kTabCount ? kCaptions[tab] : "";
}

// ---- The page ----

VNQCConditionInfoPageWindow::VNQCConditionInfoPageWindow(ktCWindow* parentWindow, ktCWindow* situation,
                                                         const ktCBitmap* graph)
    : ktCWindow(kClassName, parentWindow, 0), situation_(situation), graph_(graph)
{
    style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

int VNQCConditionInfoPageWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT:
        // Without a bitmap the message goes to the base class, both here and in the erase below.
        if (graph_ && graph_->handle()) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            ktCDC(dc).drawBitmap(0, 0, graph_->handle(),
                                 {0, 0, VNQCConditionInfoWindow::kGraphWidth, VNQCConditionInfoWindow::kGraphHeight});
            EndPaint(hwnd, &ps);
            return 1;
        }
        break;
    case WM_ERASEBKGND:
        if (graph_ && graph_->handle()) {
            // The area to erase is filled from the same place in the graph, not with the class's
            // black brush, so the page does not flash black before it is painted. The result 1
            // tells Windows that the background is done.
            RECT update{};
            GetClipBox(reinterpret_cast<HDC>(m.wParam), &update);
            ktCDC(reinterpret_cast<HDC>(m.wParam)).drawBitmap(update.left, update.top, graph_->handle(), update);
            m.result = 1;
            return 1;
        }
        break;
    default: break;
    }
    return ktCWindow::onMessage(m);
}

// The mark buttons are children of this page, so their commands arrive here and not at the window
// that keeps the masks. The command is posted on, id in wParam and code in lParam, and acted on
// after this call has returned.
int VNQCConditionInfoPageWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    if (situation_ && situation_->hwnd)
        PostMessageA(situation_->hwnd, VNQCConditionInfoWindow::kForwardedCommand, static_cast<WPARAM>(controlId), code);
    m.result = 0;
    return 1;
}

// ---- The window ----

int VNQCConditionInfoWindow::currentTab() { return sharedTab; }
void VNQCConditionInfoWindow::setCurrentTab(int tab) { sharedTab = std::clamp(tab, 0, kTabCount - 1); }

VNQCConditionInfoWindow::VNQCConditionInfoWindow(ktCWindow* mainWindow)
    : ktCWindow(kClassName, mainWindow, 0), main_(mainWindow)
{
    declareToolWindowHabits(*this, {main_, WMUS_CLOSE_CONDITIONINFO, kClassName, false});
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    text = "状況表";
}

// Builds from the outside in. The bitmap must exist before the page, which is given a plain
// pointer to it, and the buttons before updateMasks, which sets their state. The window is shown
// last, when the graph has been drawn. Only a missing game or frame window makes it fail; without
// a tab control or page it still opens.
bool VNQCConditionInfoWindow::create()
{
    VNQCGame* game = theGame();
    if (!game) return false;
    // kWidth and kHeight are the size of the client area; the frame is added round them from the
    // styles set in the constructor.
    RECT frame{0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const POINT origin = infoWindowOrigin(main_);
    auto read = [&](const char* key, int fallback) { return rememberedPlace(kClassName, key, fallback); };
    x = read("WindowPosLeft", origin.x);
    y = read("WindowPosTop", origin.y);
    cx = frame.right - frame.left;
    cy = frame.bottom - frame.top;
    if (!ktCWindow::create()) return false;
    moveIntoWorkArea(x, y, cx, cy, true, 1);

    HDC screen = GetDC(nullptr);
    graph_ = std::make_unique<ktCBitmap>();
    graph_->createCompatible(screen, kGraphWidth, kGraphHeight);
    ReleaseDC(nullptr, screen);

    // The page lies on the tab control, which fills the client area and
    // leaves its page to paint itself.
    auto* tabs = new ktCTabControl(this, kTabs, WS_CLIPCHILDREN | TCS_FOCUSNEVER);
    if (tabs->createAt({0, 0, kWidth, kHeight})) {
        SendMessageA(tabs->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(game->font(kFont14)), FALSE);
        for (int t = 0; t < kTabCount; ++t) {
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(kCaptions[t]);
            SendMessageA(tabs->hwnd, TCM_INSERTITEMA, static_cast<WPARAM>(t), reinterpret_cast<LPARAM>(&item));
        }
        SendMessageA(tabs->hwnd, TCM_SETCURSEL, static_cast<WPARAM>(sharedTab), 0);
    } else {
        delete tabs;
        tabs = nullptr;
    }
    // Without a tab control the page lies straight on this window. From (4, 24) its 582 by 438
    // pixels reach to 586 and 462, inside the 590 by 470 client area.
    auto* page = new VNQCConditionInfoPageWindow(tabs ? static_cast<ktCWindow*>(tabs) : this, this, graph_.get());
    page->x = 4;
    page->y = 24;
    page->cx = kGraphWidth;
    page->cy = kGraphHeight;
    if (page->create()) {
        page_ = page;
        ShowWindow(page_->hwnd, SW_SHOW);
        int k = 0;
        for (int c = 0; c < kCountryCount; ++c) {
            if (!participates(*game, c)) continue;
            // The place counts the participants, the id keeps the country number. If countries 0,
            // 2 and 5 take part, their buttons stand at x 8, 26 and 44 with the ids 1001, 1003 and
            // 1006. The entries of absent countries stay null.
            marks_[c] = new VNQCCountryMarkButton(page_, c, kFirstMark + c, 8 + 18 * k, 424);
            ++k;
        }
    } else {
        delete page;
    }
    updateMasks();
    drawGraph();
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    return true;
}

void VNQCConditionInfoWindow::updateMasks()
{
    VNQCGame* game = theGame();
    if (!game) return;
    // Starting from zero leaves no line permitted when the viewing country is out of range.
    permitted_ = 0;
    const int v = game->progress().viewingCountry;
    if (v >= 0 && v < kCountryCount) {
        for (int i = 0; i < kCountryCount; ++i)
            if (participates(*game, i) && (game->rule(RuleOpenSideInformation) || game->isAllied(v, i)))
                permitted_ = static_cast<uint8_t>(permitted_ | (1 << i));
    }
    for (int i = 0; i < kCountryCount; ++i) {
        if (!marks_[i] || !marks_[i]->hwnd) continue;
        const uint8_t bit = static_cast<uint8_t>(1 << i);
        // The latch shows both masks combined, but shown_ itself is left alone: a line switched
        // off stays off while its permission goes and comes back.
        marks_[i]->setLatched((shown_ & permitted_ & bit) != 0);
        ShowWindow(marks_[i]->hwnd, (permitted_ & bit) ? SW_SHOW : SW_HIDE);
        InvalidateRect(marks_[i]->hwnd, nullptr, FALSE);
    }
}

void VNQCConditionInfoWindow::drawGraph()
{
    VNQCGame* game = theGame();
    if (!game || !graph_ || !graph_->handle()) return;
    if (texts_) texts_->clear();
    if (segments_) segments_->clear();
    const int tab = sharedTab;
    const std::vector<WarStatsSnapshot>& stats = game->warStats();
    // Absent, hidden and forbidden countries count as well, so switching a line on or off never
    // changes the scale.
    int64_t largest = 0;
    for (const WarStatsSnapshot& s : stats)
        for (int c = 0; c < kCountryCount; ++c) largest = std::max<int64_t>(largest, situationValue(s, c, tab));

    ktCMemoryDC dc(nullptr);
    dc.select(graph_->handle());
    HBRUSH menu = GetSysColorBrush(COLOR_MENU);
    // The zero point of the plot is (62, 406), with 500 pixels for the turns to the right and 400
    // for the values upwards. The black fill has to come last, as it covers the upper rows of the
    // bottom strip, 400 to 405.
    RECT r{0, 0, 62, kGraphHeight};
    FillRect(dc.hdc, &r, menu);
    r = {62, 400, kGraphWidth, kGraphHeight};
    FillRect(dc.hdc, &r, menu);
    r = {62, 0, kGraphWidth, 406};
    FillRect(dc.hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc.hdc, TRANSPARENT);
    SetTextColor(dc.hdc, kBlack);
    HGDIOBJ oldFont = SelectObject(dc.hdc, game->font(kFont12));
    auto label = [&](int value, RECT box, UINT align) {
        char t[16];
        std::snprintf(t, sizeof t, "%d", value);
        DrawTextA(dc.hdc, t, -1, &box, DT_NOPREFIX | DT_SINGLELINE | align);
        if (texts_) texts_->push_back({t, box, kBlack, align});
    };

    // In turn 30 the axis ends at 50: a tick every 10 pixels and a number at every tenth turn, 100
    // pixels apart.
    const SituationScale turns = situationTurnScale(game->progress().turn);
    const int s = turns.step * 500 / turns.top;
    for (int d = turns.step, x = 61 + s; d <= turns.top; d += turns.step, x += s) {
        if (d % turns.labelEvery == 0) {
            dc.drawLine(x, 406, x, 410, kBlack);
            label(d, {x - 12, 412, x + 12, 424}, DT_CENTER);
        } else {
            dc.drawLine(x, 406, x, 408, kBlack);
        }
    }
    const SituationScale values = situationValueScale(largest, tab);
    const int u = values.step * 400 / values.top;
    for (int e = values.step, y = 406 - u; e <= values.top; e += values.step, y -= u) {
        if (e % values.labelEvery == 0) {
            dc.drawLine(58, y, 62, y, kBlack);
            label(e, {0, y - 6, 60, y + 6}, DT_RIGHT);
        } else {
            dc.drawLine(64, y, 66, y, kBlack);
        }
    }

    drawCountryLines(dc, stats, turns.top, values.top, tab);
    // The game's font is taken out before the DC ends, and the bitmap too, because GDI lets a
    // bitmap be selected into one DC at a time and the page is about to copy from it.
    SelectObject(dc.hdc, oldFont);
    dc.deselect();
}

// Each shown country's line, a turn's values averaged where several turns
// fall on one pixel column.
void VNQCConditionInfoWindow::drawCountryLines(ktCDC& dc, const std::vector<WarStatsSnapshot>& stats, int turnsTop,
                                               int valuesTop, int tab)
{
    const int n = static_cast<int>(stats.size());
    const uint8_t drawn = static_cast<uint8_t>(shown_ & permitted_);
    if (n == 0 || !drawn) return;
    // A value of 130 on a scale of 200 becomes 260 pixels. The product is formed in 64 bits, since
    // a large 32-bit value times 400 would overflow an int.
    auto scaled = [&](int64_t value) {
        return static_cast<int>(std::min<int64_t>(value * 400 / valuesTop, 400));
    };
    int prev[kCountryCount] = {};
    int64_t sum[kCountryCount] = {};
    // The first snapshot is the starting point at x 0; no segment leads to it.
    for (int c = 0; c < kCountryCount; ++c)
        if (drawn & (1 << c)) prev[c] = scaled(situationValue(stats[0], c, tab));
    int lastX = 0, count = 0;
    for (int i = 1; i < n; ++i) {
        // With turnsTop 1000, snapshots 1 and 2 give x 0 and 1: the first is only added up, the
        // second draws to the mean of both. Snapshot 3 is again at x 1 and waits for snapshot 4.
        // With turnsTop 100 the columns lie 5 pixels apart and each mean is of one value.
        const int x = i * 500 / turnsTop;
        ++count;
        for (int c = 0; c < kCountryCount; ++c) {
            if (!(drawn & (1 << c))) continue;
            sum[c] += situationValue(stats[i], c, tab);
            if (x == lastX) continue;
            const int y = scaled(sum[c] / count);
            // A stretch with both ends at zero is left out, so a country that has nothing draws no
            // line along the axis.
            if (prev[c] > 0 || y > 0) {
                const COLORREF colour = sideColourValue(c + 1);
                dc.drawLine(lastX + 62, 406 - prev[c], x + 62, 406 - y, colour);
                if (segments_) segments_->push_back({c, lastX + 62, 406 - prev[c], x + 62, 406 - y});
            }
            prev[c] = y;
            sum[c] = 0;
        }
        // Reset after the country loop, because the countries share this count as the divisor of
        // their sums.
        if (x != lastX) {
            lastX = x;
            count = 0;
        }
    }
}

void VNQCConditionInfoWindow::repaintPage()
{
    if (page_ && page_->hwnd) {
        InvalidateRect(page_->hwnd, nullptr, TRUE);
        UpdateWindow(page_->hwnd);
    }
}

int VNQCConditionInfoWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    if (controlId >= kFirstMark && controlId < kFirstMark + kCountryCount) {
        const int c = controlId - kFirstMark;
        // Flips the country's bit in shown_: id 1003 is country 2, bit 4. The permission needs no
        // new look here, as drawGraph combines the masks.
        shown_ = static_cast<uint8_t>(shown_ ^ (1 << c));
        if (marks_[c]) {
            marks_[c]->setLatched((shown_ & (1 << c)) != 0);
            InvalidateRect(marks_[c]->hwnd, nullptr, FALSE);
        }
        drawGraph();
        repaintPage();
        return 1;
    }
    return ktCWindow::onCommand(m, controlId, code);
}

int VNQCConditionInfoWindow::onNotify(WindowMessage& m, int controlId, NMHDR* header)
{
    if (controlId == kTabs && header && header->code == TCN_SELCHANGE) {
        const int chosen = static_cast<int>(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0));
        // The control answers -1 when no tab is selected; that and the tab already shown cause no
        // redraw.
        if (chosen >= 0 && chosen != sharedTab) {
            setCurrentTab(chosen);
            updateMasks();
            drawGraph();
            repaintPage();
        }
        m.result = 0;
        return 1;
    }
    return ktCWindow::onNotify(m, controlId, header);
}

int VNQCConditionInfoWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    // Refresh works out anew who may be seen; the redraw message below keeps the masks and only
    // draws the current figures.
    case WMUS_INFO_REFRESH:
        updateMasks();
        drawGraph();
        InvalidateRect(hwnd, nullptr, TRUE);
        repaintPage();
        return 1;
    case WMUS_INFO_REDRAW:
        drawGraph();
        InvalidateRect(hwnd, nullptr, TRUE);
        repaintPage();
        return 1;
    case kRepaintPage: repaintPage(); return 1;
    case kForwardedCommand: return onCommand(m, static_cast<int>(m.wParam), static_cast<int>(m.lParam));
    // Posted, not called, because the base class erases the window only after this break; the page
    // is repainted from the queue afterwards.
    case WM_ERASEBKGND: PostMessageA(hwnd, kRepaintPage, 0, 0); break;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.lParam);
        // A change of stacking order repaints the page; a plain move or resize that sets
        // SWP_NOZORDER does not.
        if (pos && !(pos->flags & SWP_NOZORDER)) repaintPage();
        break;
    }
    default: break;
    }
    return ktCWindow::onMessage(m);
}

ktCWindow* makeSituationWindow(ktCWindow* owner, ktCWindow*)
{
    return createdOrDiscarded(new VNQCConditionInfoWindow(owner));
}

// Registers the maker only; the window is created when the maker is called.
void installSituationWindow()
{
    VNQCToolWindowSlots::setMaker(SlotConditionInfo, makeSituationWindow);
}
