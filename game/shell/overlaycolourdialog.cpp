/*
 * Edits the hues of twelve colour entries: 0-3 are the area overlays, shown on page 1, and 4-11
 * the country colours, shown on page 0. A choice passes through three stages: current_ holds the
 * colour being tried, "apply" stores it in entries_, and "OK" writes entries_ to the game's table.
 * select loads an entry into current_, and setHue is the common way for trackbar, edit and default
 * button to change it and renew the previews. Choosing another swatch or pressing "OK" drops a hue
 * that was not applied.
 */
#include "game/shell/overlaycolourdialog.h"

#include "framework/dc.h"
#include "framework/edit.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/vocabulary.h"
#include "game/editors/dialogcontrols.h"
#include "game/shell/windowhelpers.h"

#include <commctrl.h>

#include <cstdlib>
#include <string>

namespace {

using D = VNQCCustomColorDialog;

// The colour key of the pictures: pixels of this colour are left out, so the layer below shows
// through.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kFont6 = 6, kFont8 = 8;
constexpr RECT kCell{0, 0, 48, 48};
// In the order of entries 0-3, since showPage indexes it by swatch number.
constexpr const char* kAreaLabels[4] = {"迎撃：味方", "迎撃：敵", "ECM：味方", "ECM：敵"};

// A picture tinted by the entry (hue rotation); throws the framework's error.
std::unique_ptr<VNQCTintBitmap> tinted(const char* file, const CustomColorEntry& e)
{
    auto picture = std::make_unique<VNQCTintBitmap>(e.hue, e.value2, e.value3, VNQCTintBitmap::RotateHue);
    picture->loadFile(dataPath(file, DataFolderBitmap).c_str());
    return picture;
}

const char* sampleFileOf(int entry) { return entry < 4 ? "ecmcc.bmp" : "unit48.bmp"; }
// The sample's cell: the area picture's first; the unit sheet's first cell
// is its empty symbol, so the troop sample is the next one.
RECT sampleCellOf(int entry) { return entry < 4 ? RECT{0, 0, 48, 48} : RECT{48, 0, 96, 48}; }

}  // namespace

// ---- Swatches ----

VNQCColorSwatchButton::VNQCColorSwatchButton(ktCWindow* parent, int id, std::function<void(HDC)> draw)
    : ktCControl("Button", parent, id, BS_OWNERDRAW), draw_(std::move(draw))
{
}

// The frame and the picture are drawn on the canvas first, and present puts the finished swatch on
// the button's DC.
void VNQCColorSwatchButton::onDrawItem(DRAWITEMSTRUCT* item)
{
    VNQCRowCanvas canvas(item->hDC, 64, 64);
    HDC dc = canvas.dc();
    RECT frame{0, 0, 64, 64};
    UINT state = DFCS_BUTTONPUSH;
    // The chosen swatch looks held down even when the mouse is not on it.
    if ((item->itemState & ODS_SELECTED) || marked) state |= DFCS_PUSHED;
    if (item->itemState & ODS_DISABLED) state |= DFCS_INACTIVE | DFCS_FLAT;
    DrawFrameControl(dc, &frame, DFC_BUTTON, state);
    // Calling an empty std::function would throw, so a swatch without one shows its frame alone.
    if (draw_) draw_(dc);
    canvas.present(0, 0);
}

// ---- The dialog ----

VNQCCustomColorDialog::VNQCCustomColorDialog(ktCWindow* owner)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr), owner_(owner)
{
    habits.keepInWorkArea = true;
    // Without a game object the entries stay zeroed.
    if (VNQCGame* game = theGame())
        for (int i = 0; i < VNQCCustomColorTable::kEntries; ++i) entries_[i] = *game->colourTable().entry(i);
    // Comes after the copy, because the sample pictures are tinted with entries_.
    ready_ = loadPictures();
}

VNQCCustomColorDialog::~VNQCCustomColorDialog() = default;

bool VNQCCustomColorDialog::loadPictures()
{
    // A picture that cannot be read is told here; the dialog then does not
    // open, and the table and its file stay as they are.
    try {
        landBase_ = std::make_unique<ktCBitmap>();
        landBase_->loadFile(dataPath("Q3-land48_base.bmp", DataFolderBitmap).c_str());
        buildingSource_ = std::make_unique<ktCBitmap>();
        buildingSource_->loadFile(dataPath("Q3-land48_build.bmp", DataFolderBitmap).c_str());
        for (int i = 0; i < 12; ++i) sampleTints_[i] = tinted(sampleFileOf(i), entries_[i]);
        current_ = entries_[currentEntry_];
        refreshPreviews();
        return true;
    } catch (ktCError* e) {
        // The dialog has no window yet, so the owner is the parent of the message.
        showAndDelete(e, owner_ ? owner_->hwnd : nullptr);
        return false;
    }
}

int VNQCCustomColorDialog::run()
{
    result = 0;
    if (!ready_ || !runModal()) return 0;
    return result;
}

void VNQCCustomColorDialog::refreshPreviews()
{
    // Throws when a picture cannot be read; both callers catch it. Each preview is replaced only
    // once its new picture is loaded, so a failure leaves the old one in place.
    currentSample_ = tinted(sampleFileOf(currentEntry_), current_);
    // The area overlays have no building or border preview.
    if (page_ == 0) {
        buildingTint_ = tinted("Q3-land48_build.bmp", current_);
        borderTint_ = tinted("border48.bmp", current_);
    }
}

void VNQCCustomColorDialog::redraw(int id)
{
    if (HWND control = GetDlgItem(hwnd, id)) InvalidateRect(control, nullptr, FALSE);
}

// index is an entry number, or -1 for the colour being edited, which uses the sample cell of the
// current entry.
void VNQCCustomColorDialog::drawSwatch(HDC target, int index)
{
    ktCDC dc(target);
    // A cell of land goes under the overlay. The offset of 8 centres 48 pixels in the 64-pixel
    // button: (64 - 48) / 2.
    if (landBase_) dc.drawBitmapTransparent(8, 8, landBase_->handle(), {48, 0, 96, 48}, kMagenta);
    const ktCBitmap* overlay = index < 0 ? currentSample_.get() : sampleTints_[index].get();
    const RECT cell = sampleCellOf(index < 0 ? currentEntry_ : index);
    if (overlay) dc.drawBitmapTransparent(8, 8, overlay->handle(), cell, kMagenta);
}

void VNQCCustomColorDialog::drawBuilding(HDC target)
{
    ktCDC dc(target);
    if (buildingSource_) dc.drawBitmapTransparent(8, 8, buildingSource_->handle(), kCell, kMagenta);
    // The tinted cell comes from the second row of the same picture and lies over the untinted
    // building from the first.
    if (buildingTint_) dc.drawBitmapTransparent(8, 8, buildingTint_->handle(), {0, 48, 48, 96}, kMagenta);
}

void VNQCCustomColorDialog::drawBorder(HDC target)
{
    ktCDC dc(target);
    if (landBase_) dc.drawBitmapTransparent(8, 8, landBase_->handle(), {48, 0, 96, 48}, kMagenta);
    if (!borderTint_) return;
    // Six neighbouring cells of one row, x = 0 to 240, are laid over each other at the same place,
    // so the preview shows all six pieces together.
    for (int x = 0; x <= 240; x += 48) dc.drawBitmapTransparent(8, 8, borderTint_->handle(), {x, 144, x + 48, 192}, kMagenta);
}

int VNQCCustomColorDialog::onInitDialog()
{
    // The client size is set first, so that the window rectangle read below has the final outer
    // size.
    setClientSize(hwnd, kClientWidth, kClientHeight);
    POINT at{50, 100};
    // The dialog opens at (50, 100) of the owner's client area; without an owner the same numbers
    // count as screen coordinates.
    if (owner_) ClientToScreen(owner_->hwnd, &at);
    RECT r{};
    GetWindowRect(hwnd, &r);
    moveIntoWorkArea(at.x, at.y, r.right - r.left, r.bottom - r.top, false, 1);

    HFONT font6 = editorFont(kFont6), font8 = editorFont(kFont8);
    if (HWND tabs = makeTabs(this, ItemTabs, 0, 0, 304, 208, font6)) {
        // The swatches are siblings lying on top of the tab control, and WS_CLIPSIBLINGS keeps it
        // from painting over them. TCS_FOCUSNEVER keeps the focus off the tabs when they are
        // clicked.
        SetWindowLongA(tabs, GWL_STYLE, GetWindowLongA(tabs, GWL_STYLE) | TCS_FOCUSNEVER | WS_CLIPSIBLINGS);
        TCITEMA tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<char*>("部隊/建物/国境線");
        SendMessageA(tabs, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&tab));
        tab.pszText = const_cast<char*>("迎撃/ECM");
        SendMessageA(tabs, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&tab));
    }
    for (int i = 0; i < 8; ++i) {
        // Text and position are placeholders; showPage sets both for the page shown.
        makeStatic(this, ItemFirstLabel + i, "", 0, 0, 64, 12, SS_CENTER, font8);
        // page_ is read at each drawing, not when the button is made, so the same eight buttons
        // serve both pages.
        auto* swatch = new VNQCColorSwatchButton(this, ItemFirstSwatch + i, [this, i](HDC dc) {
            drawSwatch(dc, page_ == 1 ? i : 4 + i);
        });
        // A swatch whose window could not be made is deleted here; select finds the others again
        // through their window handles.
        if (!swatch->createAt(ControlPlace{0, 0, 64, 64})) delete swatch;
    }
    const struct {
        int id, x;
        std::function<void(HDC)> draw;
    } previews[] = {{ItemSample, 312, [this](HDC dc) { drawSwatch(dc, -1); }},
                    {ItemBuilding, 376, [this](HDC dc) { drawBuilding(dc); }},
                    {ItemBorder, 440, [this](HDC dc) { drawBorder(dc); }}};
    for (const auto& p : previews) {
        auto* swatch = new VNQCColorSwatchButton(this, p.id, p.draw);
        if (!swatch->createAt(ControlPlace{p.x, 24, 64, 64})) {
            delete swatch;
            continue;
        }
        // A disabled preview takes no clicks and gets the flat frame in onDrawItem.
        EnableWindow(swatch->hwnd, FALSE);
    }
    auto* bar = new ktCControl(TRACKBAR_CLASSA, this, ItemHue, TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP);
    if (bar->createWithText("", ControlPlace{312, 92, 180, 20})) {
        SendMessageA(bar->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font8), FALSE);
        SendMessageA(bar->hwnd, TBM_SETRANGE, FALSE, MAKELPARAM(0, VNQCCustomColorTable::kMaxHue));
        SendMessageA(bar->hwnd, TBM_SETTICFREQ, 15, 0);
    } else {
        delete bar;
    }
    makeEdit(this, ItemHueText, "", 492, 92, 28, 20, 3, true, 0, font8);
    if (HWND edit = GetDlgItem(hwnd, ItemHueText))
        SetWindowLongA(edit, GWL_EXSTYLE, GetWindowLongA(edit, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    makeButton(this, ItemDefault, "初期化", 346, 120, 80, 20, BS_PUSHBUTTON, font8);
    makeButton(this, ItemApply, "適用", 442, 120, 80, 20, BS_PUSHBUTTON, font8);
    makeButton(this, ItemOk, "OK", 346, 216, 80, 22, BS_PUSHBUTTON, font6);
    makeButton(this, ItemCancel, "ｷｬﾝｾﾙ", 442, 216, 80, 22, BS_PUSHBUTTON, font6);
    // Runs last, since it positions the labels and swatches and, through select, fills the
    // trackbar and the edit made above.
    showPage();
    return TRUE;
}

void VNQCCustomColorDialog::showPage()
{
    // All eight pairs are hidden first because page 1 shows four; the loop below brings back those
    // in use.
    for (int i = 0; i < 8; ++i) {
        showControl(GetDlgItem(hwnd, ItemFirstLabel + i), false);
        showControl(GetDlgItem(hwnd, ItemFirstSwatch + i), false);
    }
    showControl(GetDlgItem(hwnd, ItemBuilding), page_ == 0);
    showControl(GetDlgItem(hwnd, ItemBorder), page_ == 0);
    // Page 0 has two rows of four, page 1 two rows of two. Swatch 5 of page 0 is in column 1, row
    // 1: x = 12 + 72 = 84, y = 32 + 86 = 118.
    const int count = page_ == 1 ? 4 : 8, across = page_ == 1 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        // Inside the tab's page, below its tabs.
        const int x = 4 + 8 + 72 * (i % across), y = 24 + 8 + 86 * (i / across);
        HWND label = GetDlgItem(hwnd, ItemFirstLabel + i);
        SetWindowTextA(label, page_ == 1 ? kAreaLabels[i] : sideColourName(i));
        // HWND_TOP lifts the label above the tab control, which covers the same area.
        SetWindowPos(label, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        HWND swatch = GetDlgItem(hwnd, ItemFirstSwatch + i);
        // The swatch starts 14 below its label, which is 12 high.
        SetWindowPos(swatch, HWND_TOP, x, y + 14, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    // Reloads the current entry, so the mark, the hue controls and the previews match the page.
    // currentEntry_ must already belong to page_.
    select(currentEntry_);
}

void VNQCCustomColorDialog::select(int entry)
{
    currentEntry_ = entry;
    current_ = entries_[entry];
    // Turns the entry into its button number: entry 7 on page 0 is button 3.
    const int marked = page_ == 1 ? entry : entry - 4;
    for (int i = 0; i < 8; ++i) {
        auto* swatch = dynamic_cast<VNQCColorSwatchButton*>(ktCWindow::fromHandle(GetDlgItem(hwnd, ItemFirstSwatch + i)));
        if (!swatch) continue;
        swatch->marked = i == marked;
        InvalidateRect(swatch->hwnd, nullptr, FALSE);
    }
    setHue(current_.hue, true, true);
}

// The flags tell which control to update, so that the one the player is using is not disturbed.
// Callers pass a hue within 0 to kMaxHue.
void VNQCCustomColorDialog::setHue(int hue, bool moveTrackbar, bool showText)
{
    current_.hue = static_cast<std::uint16_t>(hue);
    // Setting the edit's text sends EN_UPDATE back before the call returns; with accept_ off,
    // onCommand ignores it instead of entering setHue again.
    accept_ = false;
    if (moveTrackbar) SendMessageA(GetDlgItem(hwnd, ItemHue), TBM_SETPOS, TRUE, hue);
    if (showText) SetDlgItemTextA(hwnd, ItemHueText, std::to_string(hue).c_str());
    // Restored before the pictures are loaded, so a failed load cannot leave the controls ignored.
    accept_ = true;
    try {
        refreshPreviews();
    } catch (ktCError* e) {
        showAndDelete(e, hwnd);
    }
    for (int id : {ItemSample, ItemBuilding, ItemBorder}) redraw(id);
}

int VNQCCustomColorDialog::onNotify(WindowMessage& m, int id, NMHDR* header)
{
    if (id != ItemTabs || !header || header->code != TCN_SELCHANGE) return ktCWindow::onNotify(m, id, header);
    const int chosen = static_cast<int>(SendMessageA(GetDlgItem(hwnd, ItemTabs), TCM_GETCURSEL, 0, 0));
    // TCM_GETCURSEL gives -1 when no tab is selected.
    if (chosen == page_ || chosen < 0) return 1;
    page_ = chosen;
    // The first entry of the new page, set before showPage, which selects it.
    currentEntry_ = page_ == 0 ? 4 : 0;
    showPage();
    InvalidateRect(hwnd, nullptr, TRUE);
    return 1;
}

int VNQCCustomColorDialog::onCommand(WindowMessage&, int id, int code)
{
    if (id >= ItemFirstSwatch && id < ItemFirstSwatch + 8) {
        // The third swatch is entry 2 on page 1 and entry 6 on page 0.
        if (code == BN_CLICKED) select(page_ == 1 ? id - ItemFirstSwatch : id - ItemFirstSwatch + 4);
        return 1;
    }
    switch (id) {
    case ItemHueText:
        if (code == EN_UPDATE && accept_) {
            char text[8] = {};
            GetDlgItemTextA(hwnd, ItemHueText, text, sizeof text);
            // An emptied edit reads as 0, so the hue becomes 0 while the edit stays empty for the
            // next digit.
            const long typed = std::strtol(text, nullptr, 10);
            const int hue = typed < 0 ? 0 : typed > VNQCCustomColorTable::kMaxHue ? VNQCCustomColorTable::kMaxHue
                                                                                     : static_cast<int>(typed);
            // Only a replaced number is written back, so typing goes on.
            setHue(hue, true, hue != typed);
        }
        return 1;
    case ItemDefault:
        if (const CustomColorEntry* builtIn = VNQCCustomColorTable::defaultEntry(currentEntry_)) {
            // The whole entry is taken over, value2 and value3 included, not the hue alone. It
            // still has to be applied to reach entries_.
            current_ = *builtIn;
            setHue(current_.hue, true, true);
        }
        return 1;
    case ItemApply:
        entries_[currentEntry_] = current_;
        try {
            // If the tint fails, the swatch keeps its old picture although the entry is already
            // stored.
            sampleTints_[currentEntry_] = tinted(sampleFileOf(currentEntry_), current_);
        } catch (ktCError* e) {
            showAndDelete(e, hwnd);
        }
        // The reverse of the mapping in onCommand: entry 9 is button 5.
        redraw(ItemFirstSwatch + (currentEntry_ < 4 ? currentEntry_ : currentEntry_ - 4));
        return 1;
    case ItemOk:
    case IDOK:
        if (VNQCGame* game = theGame()) {
            // The table in memory is changed before the file is written, so when saving fails the
            // error is shown and the new colours still hold for the running game.
            for (int i = 0; i < VNQCCustomColorTable::kEntries; ++i) game->colourTable().setEntry(i, entries_[i]);
            try {
                game->colourTable().save();
            } catch (ktCError* e) {
                showAndDelete(e, hwnd);
            }
        }
        result = 1;
        endModal();
        return 1;
    case ItemCancel:
    case IDCANCEL:
        result = 0;
        endModal();
        return 1;
    default:
        return 0;
    }
}

int VNQCCustomColorDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_HSCROLL: {
        // TB_ENDTRACK reports the end of a movement whose positions were already handled, so it is
        // skipped.
        if (GetDlgCtrlID(reinterpret_cast<HWND>(m.lParam)) != ItemHue || LOWORD(m.wParam) == TB_ENDTRACK || !accept_)
            return 0;
        // The trackbar already stands at this position; only the edit has to follow.
        setHue(static_cast<int>(SendMessageA(GetDlgItem(hwnd, ItemHue), TBM_GETPOS, 0, 0)), false, true);
        return 1;
    }
    case WM_CLOSE:
        result = 0;
        endModal();
        return 1;
    default:
        return 0;
    }
}
