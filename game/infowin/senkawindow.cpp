/*
 * Draws the whole results table into a memory picture and answers paints by copying that picture,
 * so painting never reads the game data. create places the window, composes the table and then
 * shows it. A refresh or redraw message composes it afresh and repaints at once. The labels are
 * written whenever a game and the picture exist, the numbers only for a valid viewing country.
 */
#include "game/infowin/senkawindow.h"

#include "framework/dc.h"
#include "framework/settings.h"
#include "game/data/game.h"
#include "game/infowin/infowindowplace.h"
#include "game/infowin/palettebase.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <cstdio>

namespace {

// The high byte 2 is the PALETTERGB form: on a palette device GDI takes the nearest palette colour
// instead of dithering.
constexpr COLORREF kBlack = 0x02000000 | RGB(0, 0, 0);
constexpr int kFont16 = 4, kFont12 = 8;

// Our picture carries the boxes only: the window writes the labels.
struct Label {
    int x, y;
    const char* text;
};
constexpr Label kLabels[] = {
    {8, 12, "ターン"},        {24, 32, "制限ターン"},   {24, 52, "経過ターン"},   {24, 72, "残りターン"},
    {8, 104, "資金"},         {24, 124, "獲得資金"},    {24, 144, "消費資金"},    {24, 164, "資金収支"},
    {8, 196, "戦略物資"},     {24, 216, "獲得物資"},    {24, 236, "損失物資"},    {24, 256, "現在物資"},
    {224, 12, "自軍"},        {240, 32, "初期機数"},    {240, 52, "損失機数"},    {240, 72, "残存機数"},
    {224, 104, "他国"},       {240, 124, "初期機数"},   {240, 144, "損失機数"},   {240, 164, "現在機数"},
    {224, 196, "施設"},       {240, 216, "全施設数"},   {240, 236, "他国施設数"}, {240, 256, "自軍施設数"},
};

}  // namespace

std::string formatSenkaValue(int64_t value)
{
    if (value < 0) return "--------";
    char t[24];
    // The cap is applied to the 64-bit value before the cast to int, so 5000000000 shows as
    // 999999999 and not as a wrapped number. Shorter numbers are padded with spaces to nine
    // characters.
    std::snprintf(t, sizeof t, "%9d", static_cast<int>(value > 999999999 ? 999999999 : value));
    return t;
}

VNQCSenkaInfoWindow::VNQCSenkaInfoWindow(ktCWindow* mainWindow) : ktCWindow(kClassName, mainWindow, 0), main_(mainWindow)
{
    declareToolWindowHabits(*this, {main_, WMUS_CLOSE_SENKAINFO, kClassName, false, false});
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    text = "戦果表";
    // The picture is loaded twice: compose draws on canvas_ and starts each time from background_,
    // which stays as loaded, so old figures do not show under new ones.
    canvas_ = loadPalettePicture("Q3-senka.bmp");
    background_ = loadPalettePicture("Q3-senka.bmp");
}

void VNQCSenkaInfoWindow::post(UINT message)
{
    if (main_ && main_->hwnd) PostMessageA(main_->hwnd, message, 0, 0);
}

bool VNQCSenkaInfoWindow::create()
{
    VNQCGame* game = theGame();
    if (!game) return false;
    RECT frame{0, 0, kWidth, kHeight};
    // Grows the client size by the caption and borders, so cx and cy are outer sizes and the
    // picture fills the client area exactly.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const POINT origin = infoWindowOrigin(main_);
    auto read = [&](const char* key, int fallback) { return rememberedPlace(kClassName, key, fallback); };
    x = read("WindowPosLeft", origin.x);
    y = read("WindowPosTop", origin.y);
    cx = frame.right - frame.left;
    cy = frame.bottom - frame.top;
    if (!ktCWindow::create()) return false;
    moveIntoWorkArea(x, y, cx, cy, true, 1);
    // Composed before the window is shown, so the first paint already finds the finished table.
    compose();
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    return true;
}

void VNQCSenkaInfoWindow::compose()
{
    VNQCGame* game = theGame();
    if (!canvas_ || !canvas_->handle() || !game) return;
    ktCMemoryDC dc(nullptr);
    dc.select(canvas_->handle());
    if (background_ && background_->handle()) dc.drawBitmap(0, 0, background_->handle(), {0, 0, kWidth, kHeight});
    SetBkMode(dc.hdc, TRANSPARENT);
    SetTextColor(dc.hdc, kBlack);
    HGDIOBJ old = SelectObject(dc.hdc, game->font(kFont12));
    for (const Label& l : kLabels) {
        RECT r{l.x, l.y + 2, l.x + 110, l.y + 16};
        DrawTextA(dc.hdc, l.text, -1, &r, DT_NOPREFIX | DT_SINGLELINE);
    }
    const int v = game->progress().viewingCountry;
    // Only countries 0 to 7 are looked up; any other viewing country leaves the table with labels
    // and no numbers.
    if (v >= 0 && v < 8) {
        SelectObject(dc.hdc, game->font(kFont16));
        auto cell = [&](int left, int top, int64_t value) {
            const std::string t = formatSenkaValue(value);
            RECT r{left, top, left + 72, top + 16};
            DrawTextA(dc.hdc, t.c_str(), -1, &r, DT_NOPREFIX | DT_SINGLELINE | DT_LEFT);
            if (log_) log_->push_back({t, r, kBlack, DT_LEFT});
        };
        const CountryRecord& c = game->country(v);
        const int limit = game->scenarioHeader().turnLimit, turn = game->progress().turn;
        cell(136, 32, limit);
        cell(136, 52, turn);
        cell(136, 72, limit - turn);
        cell(136, 124, c.incomeTotal);
        cell(136, 144, c.spendingTotal);
        // More spent than earned gives dashes, not a minus sign: 500 earned and 800 spent is -300,
        // which formatSenkaValue writes as "--------".
        cell(136, 164, c.incomeTotal - c.spendingTotal);
        cell(136, 216, c.stockGained);
        cell(136, 236, c.secondStock);
        cell(136, 256, game->countryStock(v));
        // The own members as unsigned 32-bit numbers: a difference below
        // zero shows as the largest value, not as a negative one.
        cell(352, 32, static_cast<int64_t>(c.membersAtStart));
        cell(352, 52, static_cast<int64_t>(c.membersLost));
        // With 10 members at the start and 12 lost, the difference -2 becomes 4294967294 and is
        // then capped to 999999999.
        cell(352, 72, static_cast<int64_t>(static_cast<uint32_t>(c.membersAtStart - c.membersLost)));
        int64_t othersAtStart = 0, othersLost = 0, othersNow = 0;
        for (int o = 0; o < kCountryCount; ++o) {
            if (o == v || !game->country(o).control) continue;
            othersAtStart += game->country(o).membersAtStart;
            othersLost += game->country(o).membersLost;
            // The present number is counted on the map, not worked out as start minus losses, so
            // the three figures of the others need not add up.
            othersNow += game->onMapMemberCount(o);
        }
        cell(352, 124, othersAtStart);
        cell(352, 144, othersLost);
        cell(352, 164, othersNow);
        int all = 0, notFriendly = 0;
        for (const FacilityRecord& f : game->facilities()) {
            ++all;
            // A facility without an owner counts as not friendly, and hasOwner is asked before
            // ownerCountry. The last cell takes in the facilities of allies too: of 20 facilities,
            // 5 without owner and 8 held by countries not allied give 20, 13 and 7.
            if (!f.hasOwner() || !game->isAllied(f.ownerCountry(), v)) ++notFriendly;
        }
        cell(352, 216, all);
        cell(352, 236, notFriendly);
        cell(352, 256, all - notFriendly);
    }
    // The font goes back before the picture is released, so the game's font is not left selected
    // in a device context about to go away.
    SelectObject(dc.hdc, old);
    dc.deselect();
}

int VNQCSenkaInfoWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WMUS_INFO_REFRESH:
    case WMUS_INFO_REDRAW:
        compose();
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        return 1;
    case WM_PAINT:
        if (canvas_ && canvas_->handle()) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            ktCDC(dc).drawBitmap(0, 0, canvas_->handle(), {0, 0, kWidth, kHeight});
            EndPaint(hwnd, &ps);
            return 1;
        }
        break;
    case WM_ERASEBKGND:
        if (canvas_ && canvas_->handle()) {
            RECT update{};
            GetClipBox(reinterpret_cast<HDC>(m.wParam), &update);
            // Copies just the part to be erased from the same place in the picture, so the grey
            // class brush does not flash up before the paint.
            ktCDC(reinterpret_cast<HDC>(m.wParam)).drawBitmap(update.left, update.top, canvas_->handle(), update);
            m.result = 1;
            return 1;
        }
        break;
    default: break;
    }
    return ktCWindow::onMessage(m);
}

ktCWindow* makeSenkaInfoWindow(ktCWindow* owner, ktCWindow*)
{
    return createdOrDiscarded(new VNQCSenkaInfoWindow(owner));
}

void installSenkaInfoWindow()
{
    VNQCToolWindowSlots::setMaker(SlotSenkaInfo, makeSenkaInfoWindow);
}
