/*
 * Runs the two modal lists of stored slots, one for rule sets and one for composition ratios, and
 * the dialog that edits a ratio. The common list window paints the picture and headings, creates
 * the rows and tracks the selected one, while its two derived windows supply a row's texts and its
 * editing. Rows keep no texts: they ask for them at each drawing, so redrawing a row is enough to
 * show changed data. A click selects, and a double click or the edit button edits. After a
 * confirmed edit the slot is stamped with the local time, redrawn and then saved.
 */
#include "game/editors/slotlistwindows.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/editors/dialogcontrols.h"
#include "game/editors/labelledbuttons.h"
#include "game/editors/ruledialog.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// These are the numbers editorFont takes, not heights.
constexpr int kFont12 = 8;
constexpr int kFont14 = 6;
// The high byte 2 is the PALETTERGB form, which on a palette display picks the nearest colour of
// the logical palette.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kHeading = 0x02000000 | RGB(255, 230, 150);
constexpr const char* kEmptyRow = "--------";
// Where the highlighted row's face lies in the button strip.
constexpr RECT kHighlightFace{0, 320, VNQCSlotRowButton::kWidth, 320 + VNQCSlotRowButton::kHeight};

}  // namespace

// Both texts come from one reading of the clock, so they cannot fall on different sides of
// midnight. Zero padding keeps their width fixed for the list's columns: five past nine gives
// 09:05:00.
void localStamp(std::string& date, std::string& time)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", now.wYear, now.wMonth, now.wDay);
    date = text;
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
    time = text;
}

// ---- Rows ----

VNQCSlotRowButton::VNQCSlotRowButton(VNQCSlotListWindow* window, int row)
    : ktCControl("Button", window, VNQCSlotListWindow::CmdFirstRow + row, BS_OWNERDRAW), window_(window), row_(row)
{
}

// Composed on a canvas and copied to the button in one go at the end, which avoids flicker. The
// ground is the highlight face, else the part of the window's picture behind the row, else black.
void VNQCSlotRowButton::onDrawItem(DRAWITEMSTRUCT* item)
{
    const int w = kWidth, h = kHeight;
    HDC target = item->hDC;
    VNQCRowCanvas canvas(target, w, h);
    HDC dc = canvas.dc();
    ktCDC compose(dc);
    compose.fillRect(0, 0, w, h, RGB(0, 0, 0));
    if (highlighted && window_->strip()) {
        compose.drawBitmap(0, 0, window_->strip()->handle(), kHighlightFace);
    } else if (window_->background()) {
        // The button's screen rectangle is turned into client coordinates of the window. As the
        // picture is painted from the client origin, they are also the picture coordinates: row 0
        // at (8, 36) takes the part starting at (8, 36).
        RECT own{};
        GetWindowRect(hwnd, &own);
        MapWindowPoints(nullptr, window_->hwnd, reinterpret_cast<POINT*>(&own), 2);
        compose.drawBitmap(0, 0, window_->background()->handle(), {own.left, own.top, own.left + w, own.top + h});
    }
    std::string name, date, time;
    window_->rowTexts(row_, name, date, time);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kWhite);
    HGDIOBJ oldFont = SelectObject(dc, editorFont(kFont12));
    const UINT flags = DT_SINGLELINE | DT_NOPREFIX | DT_TOP;
    // The name alone decides whether a row counts as filled; with an empty name, a stored date or
    // time is not drawn.
    if (!name.empty()) {
        // The columns are tied to the headings in paintFace. Rows start at x 8 in the window, so
        // 8, 96 and 172 here match 16, 104 and 180 there; move both together.
        RECT r{8, 4, 80, 16};
        DrawTextA(dc, name.c_str(), -1, &r, flags | DT_LEFT);
        r = {96, 4, 156, 16};
        DrawTextA(dc, date.c_str(), -1, &r, flags | DT_LEFT);
        r = {172, 4, 220, 16};
        DrawTextA(dc, time.c_str(), -1, &r, flags | DT_LEFT);
    } else {
        RECT r{8, 4, 80, 16};
        DrawTextA(dc, kEmptyRow, -1, &r, flags | DT_CENTER);
    }
    SelectObject(dc, oldFont);
    canvas.present(0, 0);
}

// ---- The list window ----

VNQCSlotListWindow::VNQCSlotListWindow(ktCWindow* owner, const char* background)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr),
      background_(loadEditorPicture(background)),
      strip_(loadEditorPicture("Q3-edit_btn.bmp"))
{
    // Closing this way answers 0 and the close button answers 1, but neither undoes anything,
    // because each confirmed edit has already been stored by editRow.
    habits.close = [this] { end(0); };
    habits.closeOnRightClick = true;
    habits.closeOnChildRightClick = true;
    habits.drag = ktCWindowHabits::Drag::ClientArea;
    habits.keepInWorkArea = true;
    habits.placementName = kPlacementName;
}

VNQCSlotListWindow::~VNQCSlotListWindow() = default;

int VNQCSlotListWindow::onInitDialog()
{
    // Not shown (the window has no caption), but names it in the task list.
    SetWindowTextA(hwnd, title());
    // The size is set before centring, which depends on it.
    setClientSize(hwnd, kClientWidth, kClientHeight);
    centreOverOwner(hwnd, parent ? parent->hwnd : nullptr);
    for (int r = 0; r < kRows; ++r) {
        auto* row = new VNQCSlotRowButton(this, r);
        if (!row->createAt(ControlPlace{8, 36 + VNQCSlotRowButton::kHeight * r, VNQCSlotRowButton::kWidth,
                                        VNQCSlotRowButton::kHeight})) {
            // A row that could not be created is dropped and the others are still made. This is
            // why redrawRow and select check each row's handle.
            delete row;
            continue;
        }
        row->highlighted = r == selected_;
    }
    new VNQCLabelledButton<VNQCEditButton72x24>(this, 0, CmdEdit, 80, 448, "編集");
    new VNQCLabelledButton<VNQCEditButton72x24>(this, 2, CmdClose, 168, 448, "閉じる");
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The centred place is only the default. The stored placement is applied last, so it has the
    // final say.
    moveIntoWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, false, 1);
    restorePlacement(kPlacementName, false, true);
    return TRUE;
}

// Serves both painting and erasing. The erase message brings a device context that belongs to the
// caller, so font, colour and mode are put back at the end.
void VNQCSlotListWindow::paintFace(HDC target)
{
    ktCDC dc(target);
    if (background_)
        dc.drawBitmap(0, 0, background_->handle(), {0, 0, kClientWidth, kClientHeight});
    else
        dc.fillRect(0, 0, kClientWidth, kClientHeight, RGB(32, 36, 44));
    const int oldMode = SetBkMode(target, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(target, kWhite);
    HGDIOBJ oldFont = SelectObject(target, editorFont(kFont12));
    const UINT flags = DT_SINGLELINE | DT_NOPREFIX | DT_TOP | DT_LEFT;
    RECT r{12, 5, 236, 17};
    DrawTextA(target, title(), -1, &r, flags);
    SetTextColor(target, kHeading);
    // Over the columns of the rows below.
    const struct {
        const char* text;
        int left, right;
    } heads[] = {{"名前", 16, 88}, {"日付", 104, 164}, {"時刻", 180, 228}};
    for (const auto& head : heads) {
        r = {head.left, 18, head.right, 30};
        DrawTextA(target, head.text, -1, &r, flags);
    }
    SelectObject(target, oldFont);
    SetTextColor(target, oldColour);
    SetBkMode(target, oldMode);
}

// Nothing is erased first, since the row paints its whole area. UpdateWindow draws at once, so
// after an edit the new texts are visible before the file is written.
void VNQCSlotListWindow::redrawRow(int row)
{
    if (HWND item = GetDlgItem(hwnd, CmdFirstRow + row)) {
        InvalidateRect(item, nullptr, FALSE);
        UpdateWindow(item);
    }
}

// Goes through all rows but repaints only those whose state changes: moving from row 2 to row 5
// redraws these two. Without redraw the flags still change, and the picture follows at the next
// drawing.
void VNQCSlotListWindow::select(int row, bool redraw)
{
    selected_ = row;
    for (int r = 0; r < kRows; ++r) {
        HWND item = GetDlgItem(hwnd, CmdFirstRow + r);
        auto* button = item ? dynamic_cast<VNQCSlotRowButton*>(ktCWindow::fromHandle(item)) : nullptr;
        if (!button) continue;
        const bool on = r == row;
        if (button->highlighted == on) continue;
        button->highlighted = on;
        if (redraw) redrawRow(r);
    }
}

int VNQCSlotListWindow::onCommand(WindowMessage&, int id, int code)
{
    // Row ids are consecutive from CmdFirstRow, so the id itself gives the row; no other command
    // may lie in that range.
    if (id >= CmdFirstRow && id < CmdFirstRow + kRows) {
        const int row = id - CmdFirstRow;
        if (code == BN_DOUBLECLICKED) {
            // The first click of the double click has already arrived as BN_CLICKED and
            // highlighted the row, so no repaint is needed here.
            select(row, false);
            if (editRow(row)) redrawRow(row);
        } else if (code == BN_CLICKED) {
            select(row, true);
        }
        return 1;
    }
    switch (id) {
    case CmdEdit:
        // editRow answers false after cancel or for a row without a slot, and then the row is left
        // as it is.
        if (editRow(selected_)) redrawRow(selected_);
        return 1;
    case CmdClose:
        end(1);
        return 1;
    // The dialog manager sends this for the Escape key.
    case IDCANCEL:
        end(0);
        return 1;
    default:
        return 0;
    }
}

int VNQCSlotListWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        paintFace(dc.hdc);
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND:
        paintFace(reinterpret_cast<HDC>(m.wParam));
        // A nonzero result tells Windows that the background is done, so it does not fill the
        // window with a brush of its own.
        m.result = 1;
        return 1;
    case WM_CTLCOLORBTN:
        // An empty brush keeps the system from painting a ground behind the buttons, which would
        // cover the picture.
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    default:
        return 0;
    }
}

// ---- Rule slots ----

VNQCRuleSlotWindow::VNQCRuleSlotWindow(ktCWindow* owner) : VNQCSlotListWindow(owner, "slot_rule.bmp") {}

void VNQCRuleSlotWindow::rowTexts(int row, std::string& name, std::string& date, std::string& time) const
{
    // Cleared first, so that each early return leaves an empty name, which the row draws as
    // dashes.
    name.clear();
    date.clear();
    time.clear();
    VNQCGame* game = theGame();
    const int n = kFirstSlot + row;
    // Simple play keeps a single slot: the rows stand empty there.
    if (!game || n >= game->ruleSlots().count()) return;
    const RuleSlot& slot = game->ruleSlots().slot(n);
    name = slot.name;
    date = slot.date;
    time = slot.time;
}

// The dialog works on a copy, so cancelling leaves the stored slot untouched. Rows are offset by
// kFirstSlot from the slot numbers, and a row beyond the stored slots cannot be edited.
bool VNQCRuleSlotWindow::editRow(int row)
{
    VNQCGame* game = theGame();
    const int n = kFirstSlot + row;
    if (!game || row < 0 || row >= kRows || n >= game->ruleSlots().count()) return false;
    RuleSlot work = game->ruleSlots().slot(n);
    if (runRuleDialog(this, work, RuleDialogEdit) != 1) return false;
    // The slot keeps its own number, whatever the dialog's choices were:
    // it names the file the slot is written to.
    work.rules.ruleClass = static_cast<uint8_t>(n);
    localStamp(work.date, work.time);
    game->ruleSlots().slot(n) = work;
    redrawRow(row);
    game->ruleSlots().save(n, hwnd);
    return true;
}

// ---- Ratio presets ----

VNQCRatioPresetWindow::VNQCRatioPresetWindow(ktCWindow* owner) : VNQCSlotListWindow(owner, "slot_think.bmp") {}

void VNQCRatioPresetWindow::rowTexts(int row, std::string& name, std::string& date, std::string& time) const
{
    name.clear();
    date.clear();
    time.clear();
    VNQCGame* game = theGame();
    // A number without a preset gives null, and the row then stays empty.
    const RatioPreset* preset = game ? game->ratioPresets().find(kFirstNumber + row) : nullptr;
    if (!preset) return;
    name = preset->name;
    date = preset->date;
    time = preset->time;
}

// Unlike a rule slot, the preset is changed by the dialog itself, which finds it by number and
// writes to it only on an accepted OK. Only stamping, redrawing and saving remain here. The
// pointer is held while the dialog runs, so the presets must not move in memory meanwhile.
bool VNQCRatioPresetWindow::editRow(int row)
{
    VNQCGame* game = theGame();
    const int number = kFirstNumber + row;
    RatioPreset* preset = game && row >= 0 && row < kRows ? game->ratioPresets().find(number) : nullptr;
    if (!preset) return false;
    VNQCRatioDialog dialog(this, number);
    if (dialog.run() != 1) return false;
    localStamp(preset->date, preset->time);
    redrawRow(row);
    game->ratioPresets().save(number, hwnd);
    return true;
}

// ---- The composition-ratio dialog ----

VNQCRatioDialog::VNQCRatioDialog(ktCWindow* owner, int number)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr), owner_(owner), number_(number)
{
    habits.close = [this] { end(0); };
    habits.closeOnRightClick = true;
    habits.closeOnChildRightClick = true;
}

namespace {

HWND makeShareEdit(ktCWindow* dialog, int id, int y)
{
    HWND edit = makeEdit(dialog, id, "", 40, y, 40, 20, 3, true, ES_RIGHT);
    if (!edit) return nullptr;
    SetWindowLongA(edit, GWL_STYLE, GetWindowLongA(edit, GWL_STYLE) & ~WS_BORDER);
    SetWindowLongA(edit, GWL_EXSTYLE, GetWindowLongA(edit, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    // Windows caches the frame, so the switch from a plain border to a sunken edge takes effect
    // only with SWP_FRAMECHANGED.
    SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return edit;
}

// The client width the caption needs beside the frame's buttons: the
// title is never cut.
int captionClientWidth(HWND dialog, int width)
{
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    // If the metrics cannot be read, the wanted width is used unchanged.
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return width;
    char title[128] = {};
    GetWindowTextA(dialog, title, sizeof title);
    HFONT font = CreateFontIndirectA(&metrics.lfCaptionFont);
    HDC dc = GetDC(dialog);
    // Measured in the caption's own font; the device context's default font would give a different
    // width. It has to be deselected again before it can be deleted.
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, title, static_cast<int>(strlen(title)), &extent);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    DeleteObject(font);
    // The icon, up to three frame buttons (some window managers add the
    // minimise and maximise boxes) and the gaps between them and the title.
    const int needed = extent.cx + GetSystemMetrics(SM_CXSMICON) + 3 * metrics.iCaptionWidth + 32;
    // A title 100 wide with a 16 wide icon and 18 wide buttons needs 100 + 16 + 54 + 32 = 202, so
    // a wanted width of 160 grows to 202, while 240 stays.
    return std::max(width, needed);
}

}  // namespace

int VNQCRatioDialog::onInitDialog()
{
    setClientSize(hwnd, captionClientWidth(hwnd, kClientWidth), kClientHeight);
    centreOverOwner(hwnd, owner_ ? owner_->hwnd : nullptr);
    HFONT font12 = editorFont(kFont12), font14 = editorFont(kFont14);
    makeStatic(this, ItemCaption, "構成比率", 8, 12, 48, 12, 0, font12);
    HWND name = makeEdit(this, ItemName, "", 64, 8, 96, 24, kNameBytes, false, 0, font14);
    if (name) {
        SetWindowLongA(name, GWL_EXSTYLE, GetWindowLongA(name, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        SetWindowPos(name, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    // Labels are 12 high and share fields 20, so each label lies 4 lower to be level with its
    // field: 38 + 6 and 34 + 10 both give 44.
    makeStatic(this, ItemAirLabel, "空", 20, 38, 12, 12, 0, font12);
    makeShareEdit(this, ItemAir, 34);
    makeStatic(this, ItemLandLabel, "陸", 20, 66, 12, 12, 0, font12);
    makeShareEdit(this, ItemLand, 62);
    makeStatic(this, ItemSeaLabel, "海", 20, 94, 12, 12, 0, font12);
    makeShareEdit(this, ItemSea, 90);
    makeStatic(this, ItemTotal, "合計    ", 112, 94, 48, 12, 0, font12);
    makeButton(this, ItemOk, "OK", 8, 122, 64, 24, BS_DEFPUSHBUTTON, font14);
    makeButton(this, ItemCancel, "ｷｬﾝｾﾙ", 96, 122, 64, 24, BS_PUSHBUTTON, font14);
    RECT r{};
    GetWindowRect(hwnd, &r);
    moveIntoWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, false, 1);
    return TRUE;
}

// Clamped before the cast, so a huge entry cannot overflow the int. Three shares add up to at most
// 2997, which fits the four digits of the total.
int VNQCRatioDialog::share(int item) const
{
    return static_cast<int>(std::clamp<long long>(controlNumber(GetDlgItem(hwnd, item)), 0, 999));
}

void VNQCRatioDialog::showTotal()
{
    char text[32];
    std::snprintf(text, sizeof text, "合計%4d", share(ItemAir) + share(ItemLand) + share(ItemSea));
    SetDlgItemTextA(hwnd, ItemTotal, text);
}

// With false it fills the controls from the preset, with true it checks them, stores them and ends
// the dialog. The preset is looked up anew at each call, and a missing one leaves the fields empty
// and makes saving answer 0.
int VNQCRatioDialog::exchange(bool save)
{
    VNQCGame* game = theGame();
    RatioPreset* preset = game ? game->ratioPresets().find(number_) : nullptr;
    if (!save) {
        // Setting a field's text raises EN_UPDATE. The flag keeps onCommand from adding up
        // half-filled fields; the total is shown once, after all three are set.
        filling_ = true;
        if (preset) {
            SetDlgItemTextA(hwnd, ItemName, preset->name.c_str());
            setControlNumber(GetDlgItem(hwnd, ItemAir), preset->air);
            setControlNumber(GetDlgItem(hwnd, ItemLand), preset->land);
            setControlNumber(GetDlgItem(hwnd, ItemSea), preset->sea);
        }
        filling_ = false;
        showTotal();
        return 1;
    }
    const int air = share(ItemAir), land = share(ItemLand), sea = share(ItemSea);
    // Checked before anything is written, so a refused entry changes nothing and the dialog stays
    // open: 50, 30 and 30 make 110 and are refused, 50, 30 and 20 pass. No share is negative, so a
    // sum of 100 also keeps each within 100 and the casts to a byte lose nothing.
    if (air + land + sea != 100) {
        MessageBoxA(hwnd, "生産割合の設定で空陸海の合計が100になるよう設定してください。", "注意", MB_OK);
        return 0;
    }
    if (!preset) return 0;
    preset->name = controlText(GetDlgItem(hwnd, ItemName), kNameBytes);
    preset->air = static_cast<uint8_t>(air);
    preset->land = static_cast<uint8_t>(land);
    preset->sea = static_cast<uint8_t>(sea);
    // The answer 1 is what makes editRow stamp and save the preset.
    end(1);
    return 1;
}

int VNQCRatioDialog::onCommand(WindowMessage&, int id, int code)
{
    switch (id) {
    // Enter and Escape can arrive as IDOK and IDCANCEL instead of the buttons' own ids. Their
    // notification code is 0, the same as BN_CLICKED, so they pass the test below.
    case IDOK:
    case ItemOk:
        if (code == BN_CLICKED) exchange(true);
        return 1;
    case IDCANCEL:
    case ItemCancel:
        if (code == BN_CLICKED) end(0);
        return 1;
    case ItemAir:
    case ItemLand:
    case ItemSea:
        // Keeps the total in step with typing. A wrong sum is only displayed here; it is refused
        // on OK.
        if (code == EN_UPDATE && !filling_) showTotal();
        return 1;
    default:
        return 0;
    }
}

// ---- Entries ----

void runRuleSlotWindow(ktCWindow* owner)
{
    // The window can live on the stack because run() returns only after it has ended. Its answer
    // is not needed, as edits are stored while it is open.
    VNQCRuleSlotWindow window(owner);
    window.run();
}

void runRatioPresetWindow(ktCWindow* owner)
{
    VNQCRatioPresetWindow window(owner);
    window.run();
}
