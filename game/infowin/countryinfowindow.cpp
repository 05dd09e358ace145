/*
 * Shows eight countries in two blocks of four, with their funds, income, troops, state, allies and
 * pacts, and lets the user change a country's anthem. Text and marks are drawn into canvas_, a
 * copy of background_ that the tool window habits hold as the window's background; background_
 * itself stays free of them, so a cell can be restored from it. After each resetCanvas, drawHeader
 * has to run before drawValues, which writes no labels. A click opens the one combo box over an
 * anthem cell, and its closing stores the choice and redraws the values.
 */
#include "game/infowin/countryinfowindow.h"

#include "framework/dc.h"
#include "game/data/game.h"
#include "game/data/productiontype.h"
#include "game/data/rulenumbers.h"
#include "game/data/sjistext.h"
#include "game/data/vocabulary.h"
#include "game/infowin/detailtext.h"
#include "game/infowin/infowindowplace.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont12 = 8, kFont14 = 6;
// beginAnthemChoice has this width built into its own numbers (columns 124 apart, last pixel 121),
// so the two must change together.
constexpr int kColumnWidth = 122;
constexpr int kValueHeight = 14;
// anthemName, create and endAnthemChoice all split the country's anthem number here; stored
// numbers change their meaning if this moves.
constexpr int kFirstCustomMusic = 50;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
// The window draws its own background when the picture is missing: a
// dark value box per country and row beside a pale label column.
constexpr COLORREF kPanel = RGB(192, 198, 210);
constexpr COLORREF kLabelFill = RGB(222, 226, 234);
constexpr COLORREF kValueFill = RGB(36, 44, 64);
constexpr COLORREF kLine = RGB(96, 108, 132);

// label, label top normal, label top simple (-1: absent), value top normal, value top simple
struct RowSpec {
    // The tops count from the top of the country's block, not from the top of the window.
    const char* label;
    int labelTop, labelTopSimple, valueTop, valueTopSimple;
};
// row() indexes this table by the Row constants, so the order must match them. The simple layout
// has no tuning row, so anthem and alliance move up by 21 pixels (218 to 197, 239 to 218), and it
// drops the pact row. The colour row has no value top because no text is written there.
constexpr RowSpec kRows[VNQCCountryInfoWindow::kRowCount] = {
    {"国      色", 6, 6, -1, -1},        {"陣  営  名", 29, 29, 27, 27},     {"参  戦  者", 50, 50, 49, 49},
    {"状      態", 71, 71, 70, 70},      {"軍  資  金", 92, 92, 91, 91},     {"収      入", 113, 113, 112, 112},
    {"保有建物数", 134, 134, 133, 133},  {"保有部隊数", 155, 155, 154, 154}, {"生産タイプ", 176, 176, 175, 175},
    {" チューン ", 197, -1, 196, -1},    {"国　　　歌", 218, 197, 217, 196}, {"同      盟", 239, 218, 238, 217},
    {"協      定", 260, -1, 259, -1},
};

// A format with one number ignores b. The arguments are long long, so each conversion in f must be
// an lld one; a result over 63 characters is cut.
std::string format(const char* f, long long a, long long b = 0)
{
    char t[64];
    std::snprintf(t, sizeof t, f, a, b);
    return t;
}

// Without a game this answers false, which gives the full layout.
bool isSimplePlay()
{
    VNQCGame* game = theGame();
    return game && game->playMode() == PlaySimple;
}

// The anthem's name: an entry of the anthem list below 50, of the custom
// music list from 50; empty for a choice past its list.
std::string anthemName(VNQCGame& game, int choice)
{
    if (choice < kFirstCustomMusic) {
        const auto& names = game.anthems().names();
        return choice < static_cast<int>(names.size()) ? names[static_cast<size_t>(choice)] : std::string();
    }
    // The custom list counts from 0, so choice 52 is its entry 2.
    const auto& custom = game.customBgmNames();
    const size_t entry = static_cast<size_t>(choice - kFirstCustomMusic);
    return entry < custom.size() ? custom[entry] : std::string();
}

}  // namespace

VNQCComboBox::VNQCComboBox(ktCWindow* parentWindow, int controlId, DWORD comboStyle)
    : ktCControl("ComboBox", parentWindow, controlId, WS_CHILD | WS_VISIBLE | comboStyle)
{
}

// An r out of range is clamped to the nearest row. Callers have to test the tops for -1 before
// drawing, as a row may be absent in the simple layout.
CountryInfoRow VNQCCountryInfoWindow::row(int r, bool simple)
{
    const RowSpec& s = kRows[std::clamp(r, 0, kRowCount - 1)];
    return {s.label, simple ? s.labelTopSimple : s.labelTop, simple ? s.valueTopSimple : s.valueTop};
}

// simple_ is read once here, so the layout stays the same for the window's life even if the play
// mode changes. It must be set before makeBackground, which picks the picture by it, and
// background_ must exist before resetCanvas copies it.
VNQCCountryInfoWindow::VNQCCountryInfoWindow(ktCWindow* mainWindow)
    : ktCWindow(kClassName, mainWindow, 0), main_(mainWindow), simple_(isSimplePlay())
{
    declareToolWindowHabits(*this, {main_, WMUS_CLOSE_COUNTRYINFO, kClassName, true, true, false});  // a click picks an anthem
    style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    text = "陣営情報";
    background_ = makeBackground();
    resetCanvas();
    // The default request goes to the main window; if main_ is of another class the cast gives
    // null and no music is asked for.
    musicRequest_ = [this](int track) {
        if (auto* main = dynamic_cast<VNQCMainWindow*>(main_)) main->requestBgm(track, true);
    };
}

// The picture of the bitmap folder, or one drawn here when the folder has
// none: frames only, the window writes every text.
std::unique_ptr<ktCBitmap> VNQCCountryInfoWindow::makeBackground() const
{
    if (auto loaded = loadDetailPicture(simple_ ? "jineis.bmp" : "Q3-jinei.bmp", nullptr)) return loaded;
    HDC screen = GetDC(nullptr);
    auto picture = std::make_unique<ktCBitmap>(screen, kWidth, height());
    ktCMemoryDC dc(screen);
    dc.select(picture->handle());
    dc.fillRect(0, 0, kWidth - 1, height() - 1, kPanel);
    auto marks = loadDetailPicture("cmark18_14.bmp", nullptr);
    for (int block = 0; block < 2; ++block) {
        const int top = blockTop(4 * block, simple_);
        // The first frame stops 4 pixels above the second block; the second stops 4 pixels above
        // the window's lower edge.
        const int bottom = block == 0 ? blockTop(4, simple_) - 4 : height() - 4;
        dc.frameRect(2, top + 2, kWidth - 3, bottom, kLine);
        for (int r = 0; r < kRowCount; ++r) {
            const CountryInfoRow info = row(r, simple_);
            if (info.labelTop < 0) continue;
            dc.fillRect(4, top + info.labelTop - 1, 104, top + info.labelTop + kValueHeight, kLabelFill);
            // 4 * block + k is the country number. Block 1 with k 1 is country 5, whose mark is
            // cut from x 92 to 106 of the strip, leaving out 2 pixels at either side of its
            // 18-pixel cell.
            for (int k = 0; k < 4; ++k) {
                const int x = columnX(k);
                // The colour row's value top is -1, so its cell lines up with the label instead.
                const int valueTop = r == RowColour ? info.labelTop : info.valueTop;
                dc.fillRect(x, top + valueTop, x + kColumnWidth - 1, top + valueTop + kValueHeight - 1, kValueFill);
                // The country's colour: its mark drawn across the cell.
                if (r == RowColour && marks)
                    dc.stretchBitmap(RECT{x + 1, top + valueTop + 1, x + kColumnWidth - 1, top + valueTop + kValueHeight - 1},
                                     marks->handle(), RECT{18 * (4 * block + k) + 2, 16, 18 * (4 * block + k) + 16, 26});
            }
        }
    }
    ReleaseDC(nullptr, screen);
    return picture;
}

// Centres the text across the box only; it starts at the box's top, and whatever exceeds the box
// is clipped. With a log set, each text is also recorded with its box and colour.
void VNQCCountryInfoWindow::drawText(HDC dc, const std::string& t, int left, int top, int right, int bottom, COLORREF colour)
{
    RECT box{left, top, right, bottom};
    SetTextColor(dc, colour);
    DrawTextA(dc, t.c_str(), -1, &box, DT_NOPREFIX | DT_SINGLELINE | DT_CENTER);
    if (log_) log_->push_back({t, box, colour, DT_CENTER});
}

// Copies the same rectangle back from background_, which works because canvas and background share
// size and coordinates. It removes the old text before a new one, since text is drawn
// transparently and would otherwise pile up.
void VNQCCountryInfoWindow::clearCell(HDC dc, int left, int top, int width, int cellHeight)
{
    if (!background_) return;
    ktCDC out(dc);
    out.drawBitmap(left, top, background_->handle(), RECT{left, top, left + width, top + cellHeight});
}

bool VNQCCountryInfoWindow::create()
{
    VNQCGame* game = theGame();
    if (!game) return false;
    RECT frame{0, 0, kWidth, height()};
    // kWidth and height() are the client area; the caption and border are added here so that the
    // drawing coordinates fit the window.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const POINT origin = infoWindowOrigin(main_);
    x = rememberedPlace(kClassName, "WindowPosLeft", origin.x);
    y = rememberedPlace(kClassName, "WindowPosTop", origin.y);
    cx = frame.right - frame.left;
    cy = frame.bottom - frame.top;
    // The window must exist before the combo box, which is created as its child.
    if (!ktCWindow::create()) return false;
    moveIntoWorkArea(x, y, cx, cy, true, 1);
    drawHeader();
    drawValues();
    combo_ = new VNQCComboBox(this, kComboId, CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP);
    if (!combo_->createAt({0, 0, kColumnWidth, 128})) {
        // The other methods test combo_ before use, so it must not keep pointing to a control that
        // failed.
        combo_ = nullptr;
        return false;
    }
    SetWindowLongA(combo_->hwnd, GWL_EXSTYLE, GetWindowLongA(combo_->hwnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    // The control is created with WS_VISIBLE, so it is hidden here until a click on an anthem cell
    // places it.
    ShowWindow(combo_->hwnd, SW_HIDE);
    SendMessageA(combo_->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(game->font(kFont12)), FALSE);
    const auto& names = game->anthems().names();
    // An anthem is offered only if it has both a name and a wave: 12 names with 10 waves give 10
    // entries.
    const size_t anthems = std::min(names.size(), game->anthems().waves().size());
    // The item data carries the anthem number because the list position differs from it: after 10
    // anthems the first custom piece is item 10 but number 50.
    auto add = [&](const std::string& t, int data) {
        const LRESULT i = SendMessageA(combo_->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        if (i >= 0) SendMessageA(combo_->hwnd, CB_SETITEMDATA, static_cast<WPARAM>(i), data);
    };
    for (size_t i = 0; i < anthems; ++i) add(i < names.size() ? names[i] : std::string(), static_cast<int>(i));
    const auto& custom = game->customBgmNames();
    // The number is stored in one byte, so the list ends at 255, which leaves room for 206 custom
    // pieces.
    for (size_t j = 0; j < custom.size() && kFirstCustomMusic + j < 256; ++j)
        add(custom[j], kFirstCustomMusic + static_cast<int>(j));
    // Raised and shown without activation, so the window that has the focus keeps it.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    return true;
}

// Writes the labels of both blocks, then name, player and production type of the countries in use.
// It clears nothing, so it is meant for a canvas fresh from resetCanvas.
void VNQCCountryInfoWindow::drawHeader()
{
    VNQCGame* game = theGame();
    if (!canvas_ || !game) return;
    HDC screen = GetDC(nullptr);
    {
        ktCMemoryDC dc(screen);
        dc.select(canvas_->handle());
        SetBkMode(dc.hdc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc.hdc, game->font(kFont14));
        for (int block = 0; block < 2; ++block)
            for (int r = 0; r < kRowCount; ++r) {
                const CountryInfoRow info = row(r, simple_);
                if (info.labelTop < 0) continue;
                const int top = blockTop(4 * block, simple_) + info.labelTop;
                drawText(dc.hdc, info.label, 4, top, 104, top + kValueHeight, kBlack);
            }
        for (int n = 0; n < 8; ++n) {
            const CountryRecord& c = game->country(n);
            // A country with control 0 takes no part; its cells stay as the background shows them.
            if (c.control == 0) continue;
            const int x = columnX(n), top = blockTop(n, simple_);
            auto at = [&](int r, const std::string& t) {
                const int v = top + row(r, simple_).valueTop;
                drawText(dc.hdc, t, x, v, x + kColumnWidth, v + kValueHeight, kWhite);
            };
            at(RowName, fieldText(c.name, sizeof c.name));
            at(RowPlayer, c.control == 1 ? "ＵＳＥＲ" : "ＣＯＭＰ");
            const auto* type = reinterpret_cast<const ProductionType*>(game->countryProductionType(n));
            at(RowProduction, game->isTransferredCampaign() && c.control == 1 ? std::string("－－")
                                                                               : fieldText(type->name, sizeof type->name));
        }
        SelectObject(dc.hdc, oldFont);
    }
    ReleaseDC(nullptr, screen);
}

// Draws the marks of n's allies, or of its peace partners when pacts is true, in a row at top. The
// caller clears the cell first, as marks of ended treaties would remain.
void VNQCCountryInfoWindow::drawMarks(HDC dc, HBITMAP marks, int n, int top, bool pacts)
{
    VNQCGame* game = theGame();
    int partners[8];
    int count = 0;
    for (int m = 0; m < 8; ++m) {
        if (m == n || game->country(m).control == 0) continue;
        if (pacts ? game->isAtPeace(n, m) : game->isAllied(n, m)) partners[count++] = m;
    }
    int start = count;
    if (pacts) {
        // The pact row is centred on the partners that are not allies too.
        start = 0;
        for (int m = 0; m < 8; ++m)
            if (m != n && game->isAtPeace(n, m) && !game->isAllied(n, m)) ++start;
    }
    if (!marks) return;
    ktCDC out(dc);
    // Centres the row by 18 pixels a mark: with two allies it starts (122 - 36) / 2 = 43 pixels
    // into the column.
    int x = columnX(n) + (kColumnWidth - 18 * start) / 2;
    for (int i = 0; i < count; ++i, x += 18) out.drawBitmap(x, top, marks, RECT{18 * partners[i], 14, 18 * partners[i] + 18, 28});
}

// Redraws the changing values of all countries in use into the canvas. Nothing reaches the screen
// until the caller invalidates the window.
void VNQCCountryInfoWindow::drawValues()
{
    VNQCGame* game = theGame();
    if (!canvas_ || !game) return;
    const int viewer = game->progress().viewingCountry;
    auto marks = loadDetailPicture("cmark18_14.bmp", nullptr);
    HDC screen = GetDC(nullptr);
    {
        ktCMemoryDC dc(screen);
        dc.select(canvas_->handle());
        SetBkMode(dc.hdc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc.hdc, game->font(kFont14));
        for (int n = 0; n < 8; ++n) {
            CountryRecord& c = game->country(n);
            if (c.control == 0) continue;
            // The amounts of other countries are hidden unless the open information rule is on;
            // the viewing country sees its own.
            const bool visible = game->rule(RuleOpenSideInformation) != 0 || n == viewer;
            const int x = columnX(n), top = blockTop(n, simple_);
            // value() captures this by reference, so a change below colours every later row. Name,
            // player and production type are written before the state is known and stay white even
            // for a fallen country.
            COLORREF colour = kWhite;
            auto value = [&](int r, const std::string& t, bool clear = true) {
                const int v = row(r, simple_).valueTop;
                if (v < 0) return;
                if (clear) clearCell(dc.hdc, x, top + v, kColumnWidth, kValueHeight);
                drawText(dc.hdc, t, x, top + v, x + kColumnWidth, top + v + kValueHeight, colour);
            };
            // Name and player again over a cleared cell.
            clearCell(dc.hdc, x, top + 27, kColumnWidth, 63 - 27);
            // The strip cleared above, 27 to 63, covers both the name cell (27 to 41) and the
            // player cell (49 to 63), so neither needs its own clearing.
            value(RowName, fieldText(c.name, sizeof c.name), false);
            value(RowPlayer, c.control == 1 ? "ＵＳＥＲ" : "ＣＯＭＰ", false);
            const auto* type = reinterpret_cast<const ProductionType*>(game->countryProductionType(n));
            value(RowProduction,
                  game->isTransferredCampaign() && c.control == 1 ? std::string("－－")
                                                                  : fieldText(type->name, sizeof type->name),
                  false);
            std::string state;
            // A victoryState above 100 is a defeat whether or not the country is in play. From 1
            // to 99 it is a victory, and any other value reads as still standing, but only while
            // in play; out of play it reads as destroyed.
            if (c.inPlay == 1) {
                state = c.victoryState > 100 ? "敗　　北" : c.victoryState >= 1 && c.victoryState <= 99 ? "勝　　利"
                                                                                                         : "健　　在";
                if (c.victoryState > 100) colour = kGrey;
            } else {
                state = c.victoryState > 100 ? "敗　　北" : "滅　　亡";
                colour = kGrey;
            }
            value(RowState, state);
            // The cap is shown even when the funds are hidden. The literal is split because two
            // question marks followed by a slash form a trigraph, which some compiler modes turn
            // into a backslash.
            value(RowFunds, visible ? format("%8lld/%-8lld", c.funds, c.fundsCap)
                                    : format("????????" "/%-8lld", c.fundsCap));
            // Income is cut at 99999999, so it never takes more than eight digits of the nine-wide
            // field.
            value(RowIncome, visible ? format("%9lld", std::min(game->countryIncome(n), 99999999)) : "?????????");
            value(RowFacilities, visible ? format("%9lld", game->countFacilitiesOwned(n)) : "?????????");
            value(RowTroops, visible ? format("%4lld/%-4lld", game->usedTroopCount(n), c.troopLimit)
                                     : format("????" "/%-4lld", c.troopLimit));
            if (!simple_) value(RowLevel, difficultyName(c.level), false);
            value(RowAnthem, anthemName(*game, c.anthem));
            const int allies = row(RowAllies, simple_).valueTop;
            clearCell(dc.hdc, x, top + allies, kColumnWidth, kValueHeight);
            drawMarks(dc.hdc, marks ? marks->handle() : nullptr, n, top + allies, false);
            if (!simple_) {
                const int pacts = row(RowPacts, simple_).valueTop;
                clearCell(dc.hdc, x, top + pacts, kColumnWidth, kValueHeight);
                drawMarks(dc.hdc, marks ? marks->handle() : nullptr, n, top + pacts, true);
            }
        }
        SelectObject(dc.hdc, oldFont);
    }
    ReleaseDC(nullptr, screen);
}

// Takes client coordinates. The anthem cells form a grid of four columns 124 apart and two rows
// one pitch apart, starting at (107, top). In the full layout a click at (240, 500) gives dx 133
// and dy 286, so column 1 and row 1: country 5.
void VNQCCountryInfoWindow::beginAnthemChoice(int px, int py)
{
    VNQCGame* game = theGame();
    const int top = simple_ ? 193 : 214, pitch = simple_ ? 236 : 278;
    const int dx = px - 107, dy = py - top;
    // The signs are tested first because division rounds toward zero: a dx of -5 would give column
    // 0 and pass the other tests. The remainders reject the 2-pixel gap between columns and
    // everything below the 19-pixel cell.
    const bool inCell = dx >= 0 && dy >= 0 && dx / 124 <= 3 && dy / pitch <= 1 && dx % 124 <= 121 && dy % pitch <= 18;
    if (inCell && game && combo_) {
        const int n = dx / 124 + 4 * (dy / pitch);
        const CountryRecord& c = game->country(n);
        // Only a country that is in use and still in play can get another anthem.
        if (c.control != 0 && c.inPlay == 1) {
            // Kept until endAnthemChoice, which has no other way to know whose cell the box
            // covers.
            choosing_ = n;
            const int count = static_cast<int>(SendMessageA(combo_->hwnd, CB_GETCOUNT, 0, 0));
            // Looks for the item by its data, since the item's position is not the anthem number.
            for (int i = 0; i < count; ++i)
                if (static_cast<int>(SendMessageA(combo_->hwnd, CB_GETITEMDATA, i, 0)) == c.anthem) {
                    SendMessageA(combo_->hwnd, CB_SETCURSEL, i, 0);
                    break;
                }
            // For a drop-down combo box the height of 128 includes the opened list, not just the
            // field over the cell.
            MoveWindow(combo_->hwnd, 107 + 124 * (dx / 124), top + pitch * (dy / pitch), kColumnWidth, 128, TRUE);
            ShowWindow(combo_->hwnd, SW_SHOW);
            InvalidateRect(combo_->hwnd, nullptr, TRUE);
            SetFocus(combo_->hwnd);
        }
    }
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Runs when the list closes. It stores the choice, if there is a country and a selected item, and
// in any case ends the choice, redraws and hides the box.
void VNQCCountryInfoWindow::endAnthemChoice()
{
    VNQCGame* game = theGame();
    const int selected = combo_ ? static_cast<int>(SendMessageA(combo_->hwnd, CB_GETCURSEL, 0, 0)) : -1;
    if (game && choosing_ >= 0 && selected >= 0) {
        CountryRecord& c = game->country(choosing_);
        const int choice = static_cast<uint8_t>(SendMessageA(combo_->hwnd, CB_GETITEMDATA, selected, 0));
        // Compared before the store below, which would make both sides equal. Picking the same
        // anthem again thus neither restarts the music nor rewrites the custom name.
        const bool changed = choice != c.anthem;
        c.anthem = static_cast<uint8_t>(choice);
        // Only the country whose turn it is gets its new anthem played; the track number is the
        // country number plus one.
        if (changed && choosing_ == game->progress().currentCountry && musicRequest_) musicRequest_(choosing_ + 1);
        // For a custom piece the name is also copied into the progress record, in the slot of the
        // country.
        if (changed && choice >= kFirstCustomMusic) {
            const auto& custom = game->customBgmNames();
            const size_t entry = static_cast<size_t>(choice - kFirstCustomMusic);
            if (entry < custom.size()) {
                char* slot = game->progress().customMusic[choosing_];
                std::strncpy(slot, custom[entry].c_str(), sizeof game->progress().customMusic[choosing_] - 1);
                // strncpy writes no terminator when the name fills the space, so the last byte is
                // set by hand.
                slot[sizeof game->progress().customMusic[choosing_] - 1] = 0;
            }
        }
    }
    choosing_ = -1;
    // The values go into the canvas first, so that the repaint below already shows the new name
    // where the box was.
    drawValues();
    if (combo_) ShowWindow(combo_->hwnd, SW_HIDE);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

int VNQCCountryInfoWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    if (isSwallowedCommand(controlId)) return 1;
    if (controlId == kComboId && code == CBN_CLOSEUP) {
        endAnthemChoice();
        return 1;
    }
    return ktCWindow::onCommand(m, controlId, code);
}

// Starts a new canvas as a plain copy of the background, which loses every text and mark;
// drawHeader and drawValues have to follow.
void VNQCCountryInfoWindow::resetCanvas()
{
    // The habits hold a bare pointer to the canvas, so it is cleared before the bitmap is
    // destroyed and set again once the new one stands.
    habits.background = nullptr;
    canvas_.reset();
    if (background_) {
        HDC screen = GetDC(nullptr);
        const SIZE s = background_->getSize();
        canvas_ = std::make_unique<ktCBitmap>(screen, s.cx, s.cy);
        ktCMemoryDC dc(screen);
        dc.select(canvas_->handle());
        dc.drawBitmap(0, 0, background_->handle(), RECT{0, 0, s.cx, s.cy});
        ReleaseDC(nullptr, screen);
    }
    habits.background = canvas_.get();
}

int VNQCCountryInfoWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    // A refresh redraws only the values over the existing canvas. The redraw message below
    // rebuilds the canvas and the labels as well.
    case WMUS_INFO_REFRESH:
        drawValues();
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        return 1;
    case WMUS_INFO_REDRAW:
        resetCanvas();
        drawHeader();
        drawValues();
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        return 1;
    case WM_LBUTTONDOWN:
        // LOWORD and HIWORD are unsigned; the casts restore the sign, so a negative position fails
        // the cell test instead of becoming a large one.
        beginAnthemChoice(static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam)));
        return 1;
    default: break;
    }
    return ktCWindow::onMessage(m);
}

ktCWindow* makeCountryInfoWindow(ktCWindow* owner, ktCWindow*)
{
    return createdOrDiscarded(new VNQCCountryInfoWindow(owner));
}

// Only registers the maker for the slot; no window is built here.
void installCountryInfoWindow()
{
    VNQCToolWindowSlots::setMaker(SlotCountryInfo, makeCountryInfoWindow);
}
