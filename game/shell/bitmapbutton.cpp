/*
 * Cuts button faces out of strip bitmaps and draws whichever one the item state calls for. A
 * subclass constructor asks its facesFor for the cells, the base constructor creates the control,
 * and loadFaces then sets the faces if the strip can be read. From there onDrawItem picks a face
 * through faceFor and remembers it in lastFace, which onMessage paints in place of an erased
 * background. A mouse release sets skipNextDraw, and the next draw consumes it. The record of
 * readable strips and the caption font are function statics, shared by the buttons and kept for
 * the whole run.
 */
#include "game/shell/bitmapbutton.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// Right and bottom are exclusive, as usual for a RECT: the cell {24, 20} of a 24 by 20 button
// gives {24, 20, 48, 40}.
RECT cellRect(ButtonCell cell, int width, int height)
{
    return {cell.x, cell.y, cell.x + width, cell.y + height};
}

// Whether a strip can be read. Buttons are built on the user-interface and
// the phase thread alike; the first failure of a strip is shown, later
// buttons of the same strip stay silent.
bool isStripReadable(const std::string& path)
{
    // Guards only the map. The file is read outside the lock, so two threads may probe the same
    // unknown strip at once; the emplace below settles which of them counts as the first.
    static std::mutex mutex;
    // Holds failures as well as successes, so a strip that failed once is not tried again during
    // the run.
    static std::map<std::string, bool> known;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = known.find(path);
        if (found != known.end()) return found->second;
    }
    ktCError* error = nullptr;
    try {
        // Loaded only to see whether loadFile throws, and destroyed at the end of the try block;
        // loadFaces passes the path on, not this bitmap.
        ktCBitmap probe;
        probe.loadFile(path.c_str());
    } catch (ktCError* e) {
        // The exception is thrown by pointer, so it is kept here and must be disposed of exactly
        // once: by showAndDelete or by the delete below.
        error = e;
    }
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // emplace leaves an existing entry alone and reports true only to the caller that inserted
        // it, so of several threads failing on one strip just one shows the error.
        first = known.emplace(path, error == nullptr).second;
    }
    if (!error) return true;
    if (first) {
        // Shown with the lock released, so another thread building buttons does not wait for it.
        showAndDelete(error, nullptr);
    } else {
        delete error;
    }
    return false;
}

// The default focus cell has x = -1, which loadFaces takes as no focus face.
ButtonFaces cells(const char* strip, int width, int height, ButtonCell normal, ButtonCell pressed,
                  ButtonCell disabled, ButtonCell focus = {-1, 0}, bool keep = false, bool hover = false)
{
    return {strip, width, height, normal, pressed, disabled, focus, keep, hover};
}

}  // namespace

// The inclusive upper end of the range flushed on WM_SHOWWINDOW. With WM_MOUSEWHEEL, queued moves,
// button messages and wheel turns are dropped together.
UINT VNQCBitmapButton::lastFlushedMouseMessage = WM_MOUSEWHEEL;

// The DC belongs to the caller, so font, background mode and text colour are put back before
// returning. A null DC or an empty label changes nothing.
void drawButtonLabel(HDC dc, RECT face, UINT itemState, const char* label, const ButtonLabelStyle& style)
{
    if (!dc || !label || !*label) return;
    // face is a copy, so the shift moves the outline and the label together without touching the
    // caller's rectangle.
    if (itemState & ODS_SELECTED) OffsetRect(&face, 1, 1);
    HGDIOBJ oldFont = style.font ? SelectObject(dc, style.font) : nullptr;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = GetTextColor(dc);
    // DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX keeps an ampersand in the
    // label as a character.
    const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    if (style.outline) {
        SetTextColor(dc, PALETTERGB(0, 0, 0));
        // The outline is the label drawn four times in black, one pixel to each side. It has to
        // come before the coloured text, which would otherwise be covered.
        for (POINT shift : {POINT{-1, 0}, POINT{1, 0}, POINT{0, -1}, POINT{0, 1}}) {
            RECT r = face;
            OffsetRect(&r, shift.x, shift.y);
            DrawTextA(dc, label, -1, &r, flags);
        }
    }
    const bool disabled = (itemState & ODS_DISABLED) && style.greyWhenDisabled;
    // Grey wins over yellow: a latched button that is disabled gets a grey label unless the style
    // turns greying off.
    SetTextColor(dc, disabled ? PALETTERGB(150, 150, 150) : style.latched ? PALETTERGB(255, 255, 0) : PALETTERGB(255, 255, 255));
    DrawTextA(dc, label, -1, &face, flags);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (oldFont) SelectObject(dc, oldFont);
}

void drawButtonLabel(DRAWITEMSTRUCT* item, const char* label, bool latched, HFONT font)
{
    if (!item) return;
    ButtonLabelStyle style;
    style.font = font;
    style.latched = latched;
    drawButtonLabel(item->hDC, item->rcItem, item->itemState, label, style);
}

// The cells share x and differ only in y. A negative focusY turns into a focus cell with x = -1,
// the mark for none, so a caller without a focus face can leave the argument out.
ButtonFaces stripColumn(const char* strip, int width, int height, int x, int normalY, int pressedY, int disabledY,
                        int focusY, bool keep, bool hover)
{
    return cells(strip, width, height, {x, normalY}, {x, pressedY}, {x, disabledY}, {focusY < 0 ? -1 : x, focusY},
                 keep, hover);
}

// BS_OWNERDRAW makes Windows ask for the drawing through WM_DRAWITEM instead of painting a
// standard button; without it the faces would not be asked for.
VNQCBitmapButton::VNQCBitmapButton(ktCWindow* parentWindow, int controlId, int atX, int atY, int width, int height)
    : ktCButton(parentWindow, controlId, BS_OWNERDRAW | WS_TABSTOP)
{
    createAt({atX, atY, width, height});
}

// The delegated constructor creates the control first. If the strip then cannot be read, the
// button still exists, only without faces from it.
VNQCBitmapButton::VNQCBitmapButton(ktCWindow* parentWindow, int controlId, int atX, int atY,
                                   const ButtonFaces& faces)
    : VNQCBitmapButton(parentWindow, controlId, atX, atY, faces.width, faces.height)
{
    loadFaces(faces);
}

void VNQCBitmapButton::loadFaces(const ButtonFaces& faces)
{
    std::string path = dataPath(faces.strip, DataFolderBitmap);
    // Checked first so that an unreadable strip leaves the faces unset instead of throwing out of
    // a constructor. Such a button still draws its caption.
    if (isStripReadable(path)) {
        setFaces(path.c_str(), cellRect(faces.normal, faces.width, faces.height),
                 cellRect(faces.pressed, faces.width, faces.height),
                 cellRect(faces.disabled, faces.width, faces.height));
        if (faces.focus.x >= 0) setFocusFace(path.c_str(), cellRect(faces.focus, faces.width, faces.height));
    }
    // Set whether or not the strip could be read, since both describe behaviour and not a picture.
    keepPressedLook = faces.keepPressedLook;
    focusOnHover = faces.focusOnHover ? 1 : 0;
}

// The state bits can be set together, so the order of the tests is the priority: pressed or
// latched, then disabled, then focused, then normal. A missing disabled or focus face falls
// through to the next test.
const ktCBitmap* VNQCBitmapButton::faceFor(UINT itemState) const
{
    if (!normalFace || !pushedFace) return nullptr;
    // latched() is tested before the disabled bit, so a latched button shows its pressed face even
    // while disabled.
    if ((itemState & ODS_SELECTED) || latched()) return pushedFace.get();
    if ((itemState & ODS_DISABLED) && ignoreDisabled == 0 && disabledFace) return disabledFace.get();
    if ((itemState & ODS_FOCUS) && focusFace) return focusFace.get();
    return normalFace.get();
}

void VNQCBitmapButton::onDrawItem(DRAWITEMSTRUCT* item)
{
    if (!item) return;
    // A click on a button that keeps its pressed look: the release redraw
    // is left out once, so the pressed face stays.
    if (!(skipNextDraw && drawnOnce)) {
        // Without a face lastFace keeps its old value, and an erase goes on painting the face
        // drawn last.
        if (const ktCBitmap* face = faceFor(item->itemState)) {
            ktCDC dc(item->hDC);
            dc.drawBitmap(0, 0, face->handle(), faceRect);
            lastFace = face;
        }
        // Written after the face, which would otherwise cover it.
        if (!caption_.empty()) drawCaption(item->hDC, item->itemState);
    }
    // Cleared after every draw, so one release suppresses at most one draw. drawnOnce keeps the
    // very first draw from being left out, when there is no earlier picture to keep.
    skipNextDraw = false;
    drawnOnce = true;
}

void VNQCBitmapButton::setCaption(const std::string& text)
{
    caption_ = text;
    // A null window handle would make InvalidateRect repaint every window on the desktop, hence
    // the test. FALSE asks for no erase, as the face covers the old caption.
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

void VNQCBitmapButton::drawCaption(HDC dc, UINT itemState) const
{
    // The caption is centred in the control's client area, not in the cell rectangle the face was
    // cut from.
    RECT face{};
    GetClientRect(hwnd, &face);
    // The button serves the encyclopedia too, which has no game and its
    // fonts: the label has a font of its own, of the game's face and size.
    static HFONT font = CreateFontA(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH, "ＭＳ ゴシック");
    ButtonLabelStyle style;
    style.font = font;
    style.latched = latched();
    style.outline = true;
    // A button set to keep its normal look while disabled keeps the white lettering too, so label
    // and face agree.
    style.greyWhenDisabled = !ignoreDisabled;
    drawButtonLabel(dc, face, itemState, caption_.c_str(), style);
}

// Needs a non-null lastFace; onMessage tests it before calling.
bool VNQCBitmapButton::eraseWithLastFace(WindowMessage& m)
{
    RECT update{};
    // Read before anything is drawn and handed back to InvalidateRect below, so the same area is
    // painted again by the owner-draw. With nothing to update the erase is left undone.
    if (!GetUpdateRect(hwnd, &update, FALSE)) return false;
    ktCDC dc(reinterpret_cast<HDC>(m.wParam));
    dc.drawBitmap(0, 0, lastFace->handle(), faceRect);
    // The owner-draw still follows.
    InvalidateRect(hwnd, &update, FALSE);
    // A nonzero result tells Windows that the background is already erased.
    m.result = 1;
    return true;
}

int VNQCBitmapButton::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_ERASEBKGND:
        // The last face instead of the background: no flash on a repaint.
        if (lastFace) return eraseWithLastFace(m) ? 1 : 0;
        break;
    case WM_SHOWWINDOW:
        if (m.wParam) {
            // Clicks queued while the button was hidden never reach it.
            MSG queued;
            // The null window means any window of the calling thread, so mouse messages for its
            // other windows go too. Each call removes one message, and the loop ends when none in
            // the range is left.
            while (PeekMessageA(&queued, nullptr, WM_MOUSEFIRST, lastFlushedMouseMessage, PM_REMOVE)) {
            }
        }
        break;
    case WM_LBUTTONUP:
        // Set before the base class handles the release, so the flag is already in place when the
        // redraw caused by the release arrives.
        if (keepPressedLook) skipNextDraw = true;
        break;
    default:
        break;
    }
    return ktCControl::onMessage(m);
}

// ---- The family: strip, cell size and the cells of index i.

#define VNQ_BUTTON_FACES(Name, expression)                                                   \
    ButtonFaces Name::facesFor(int i)                                                       \
    {                                                                                       \
        (void)i;                                                                            \
        return expression;                                                                  \
    }                                                                                       \
    Name::Name(ktCWindow* parent, int index, int id, int x, int y)                          \
        : VNQCBitmapButton(parent, id, x, y, facesFor(index))                               \
    {                                                                                       \
    }

// The numbers after the cell size are x, then y of the normal, pressed, disabled and focus cells;
// equal values share a cell. For index 3 the first entry gives x = 54, normal {54, 14, 72, 28} and
// pressed {54, 0, 72, 14}, which also serves as disabled. Entries that switch layout by index
// offset x to join the runs: VNQCAutoMoveButton at 3 gives 88 * 3 - 72 = 192, just after three
// cells of 64, and VNQCMergeButton at 2 gives 88 * 2 - 136 = 40, just after two of 20.
VNQ_BUTTON_FACES(VNQCCountryMarkButton, stripColumn("cmark18_14.bmp", 18, 14, 18 * i, 14, 0, 0, -1, true))
VNQ_BUTTON_FACES(VNQCButton24x20, stripColumn("btn24x20.bmp", 24, 20, 24 * i, 0, 20, 20))
VNQ_BUTTON_FACES(VNQCButton28x20, stripColumn("btn28x20.bmp", 28, 20, 28 * i, 0, 20, 20))
VNQ_BUTTON_FACES(VNQCButton32x20, stripColumn("btn32x20.bmp", 32, 20, 32 * i, 0, 20, 20))
VNQ_BUTTON_FACES(VNQCButton64x40, stripColumn("Q3-btn64x40.bmp", 32, 20, 32 * i, 0, 20, 20))
VNQ_BUTTON_FACES(VNQCButton48x16, stripColumn("btn48x16.bmp", 48, 16, 48 * i, 0, 16, 32))
VNQ_BUTTON_FACES(VNQCButton48x20, stripColumn("btn48x20.bmp", 48, 20, 48 * i, 0, 20, 40))
VNQ_BUTTON_FACES(VNQCCommandButton72x24, stripColumn("Q3-com_btn.bmp", 72, 24, 600 + 72 * i, 0, 24, 48))
VNQ_BUTTON_FACES(VNQCButton68x20, stripColumn("btn68x20.bmp", 68, 20, 68 * i, 0, 20, 20))
VNQ_BUTTON_FACES(VNQCEnvButton80x24, stripColumn("env_btn.bmp", 80, 24, 80 * i, 0, 48, 48, 24, false, true))
VNQ_BUTTON_FACES(VNQCButton96x20, stripColumn("btn96x20.bmp", 96, 20, 96 * i, 0, 20, 20))
VNQ_BUTTON_FACES(VNQCEventButton80x32, stripColumn("event.bmp", 80, 32, 80 * i, 256, 320, 352, 288))
VNQ_BUTTON_FACES(VNQCEventButton120x32, stripColumn("event.bmp", 120, 32, 160 + 120 * i, 256, 320, 352, 288))
VNQ_BUTTON_FACES(VNQCEventButton128x32, stripColumn("event.bmp", 128, 32, 280 + 128 * i, 256, 320, 352, 288))
VNQ_BUTTON_FACES(VNQCEnvButton160x24, stripColumn("env_btn.bmp", 160, 24, 160, 0, 48, 0, 24, false, true))
VNQ_BUTTON_FACES(VNQCButton228x20, stripColumn("btn228x20.bmp", 228, 20, 228 * i, 0, 20, 20))
VNQ_BUTTON_FACES(VNQCButton272x20, stripColumn("btn272x20.bmp", 272, 20, 272 * i, 0, 20, 20))
VNQ_BUTTON_FACES(VNQCStrategyButton20x20, stripColumn("Q3-stra_w.bmp", 20, 20, 280 + 20 * i, 0, 40, 60))
VNQ_BUTTON_FACES(VNQCStrategyButton48x20, stripColumn("Q3-stra_w.bmp", 48, 20, 216 + 48 * i, 84, 124, 144))
VNQ_BUTTON_FACES(VNQCPanelButton20x20, stripColumn("panel_btn.bmp", 20, 20, 480 + 20 * i, 72, 112, 92))
VNQ_BUTTON_FACES(VNQCPanelButton30x20, stripColumn("panel_btn.bmp", 30, 20, 192 + 30 * i, 0, 20, 0))
VNQ_BUTTON_FACES(VNQCPanelButton32x20,
                 cells("panel_btn.bmp", 32, 20, {560 + 32 * (i % 2), 16 + 20 * (i / 2)},
                       {624 + 32 * (i % 2), 16 + 20 * (i / 2)}, {560 + 32 * (i % 2), 16 + 20 * (i / 2)}))
VNQ_BUTTON_FACES(VNQCToolButton40x22, stripColumn("tool_btn.bmp", 40, 22, 160 + 40 * i, 0, 22, 44, -1, true))
VNQ_BUTTON_FACES(VNQCInfoButton48x16, stripColumn("info_btn.bmp", 48, 16, 344 + 48 * i, 54, 70, 54))
VNQ_BUTTON_FACES(VNQCInfoButton56x24B, stripColumn("info_btn.bmp", 56, 24, 0, 72, 96, 120))
VNQ_BUTTON_FACES(VNQCPanelButton64x20, stripColumn("panel_btn.bmp", 64, 20, 64 * i, 0, 20, 0, -1, true))
VNQ_BUTTON_FACES(VNQCInfoButton72x24, stripColumn("info_btn.bmp", 72, 24, 56 + 72 * i, 72, 96, 96, -1, true))
VNQ_BUTTON_FACES(VNQCInfoButton80x24, stripColumn("info_btn.bmp", 80, 24, 80 * i, 264, 312, 336, 288, false, true))
VNQ_BUTTON_FACES(VNQCInfoButton56x24, stripColumn("info_btn.bmp", 56, 24, 56 * i, 0, 24, 48, 0, false, true))
VNQ_BUTTON_FACES(VNQCPanelButton240x24, stripColumn("Q3-panel_btn-b.bmp", 240, 24, 0, 0, 24, 48))
VNQ_BUTTON_FACES(VNQCPanelButton22x24, stripColumn("panel_btn.bmp", 22, 24, 600 + 22 * i, 128, 152, 128, -1, true))
VNQ_BUTTON_FACES(VNQCPanelButton64x28, i == 0 ? stripColumn("panel_btn.bmp", 64, 28, 600, 176, 232, 176, -1, true)
                                              : stripColumn("Q3-stra_w.bmp", 64, 28, 216, 0, 56, 0, -1, true))
VNQ_BUTTON_FACES(VNQCPanelButton80x24, stripColumn("panel_btn.bmp", 80, 24, 320 + 80 * i, 72, 96, 120))
VNQ_BUTTON_FACES(VNQCToolButton160x22, stripColumn("tool_btn.bmp", 160, 22, i == 0 ? 280 : 1080 + 160 * i, 0, 22, 44))
VNQ_BUTTON_FACES(VNQCEditButton72x24,
                 stripColumn("Q3-edit_btn.bmp", 72, 24, 424 + 72 * i, 0, 48, 72, 24, false, true))
VNQ_BUTTON_FACES(VNQCEditButton72x24B,
                 stripColumn("Q3-edit_btn.bmp", 72, 24, 496 + 72 * i, 96, 144, 168, 120, false, true))
VNQ_BUTTON_FACES(VNQCEditButton96x24, stripColumn("Q3-edit_btn.bmp", 96, 24, 640, 96, 144, 168, 120, false, true))
VNQ_BUTTON_FACES(VNQCIncomeButton, stripColumn("income.bmp", 112, 32, 264, 0, 32, 32))
VNQ_BUTTON_FACES(VNQCFillButton72x24, stripColumn("filltroop.bmp", 72, 24, 288 + 72 * i, 84, 108, 132, -1, true))
VNQ_BUTTON_FACES(VNQCSupplyButton72x24, stripColumn("supplytroop.bmp", 72, 24, 288 + 72 * i, 84, 108, 132, -1, true))
VNQ_BUTTON_FACES(VNQCFillButton96x24, stripColumn("filltroop.bmp", 96, 24, 288 + 96 * i, 156, 180, 204, -1, true))
VNQ_BUTTON_FACES(VNQCSupplyButton96x24,
                 stripColumn("supplytroop.bmp", 96, 24, 288 + 96 * i, 156, 180, 204, -1, true))
VNQ_BUTTON_FACES(VNQCFillButton104x28, stripColumn("filltroop.bmp", 104, 28, 288 + 104 * i, 0, 28, 56))
VNQ_BUTTON_FACES(VNQCSupplyButton104x28, stripColumn("supplytroop.bmp", 104, 28, 288 + 104 * i, 0, 28, 56))
VNQ_BUTTON_FACES(VNQCAutoMoveButton, i <= 2 ? stripColumn("automove_sub.bmp", 64, 24, 64 * i, 0, 24, 0, -1, true)
                                            : stripColumn("automove_sub.bmp", 88, 24, 88 * i - 72, 0, 24, 0, -1, true))
VNQ_BUTTON_FACES(VNQCMergeButton, i <= 1 ? stripColumn("btn_merge.bmp", 20, 20, 20 * i, 0, 20, 0)
                                         : stripColumn("btn_merge.bmp", 88, 24, 88 * i - 136, 0, 24, 0))
VNQ_BUTTON_FACES(VNQCEditButton20x16, stripColumn("Q3-edit_btn.bmp", 20, 16, 500 + 20 * i, 340, 356, 372, -1, true))
VNQ_BUTTON_FACES(VNQCCountryEntryButton, stripColumn("country.bmp", 104, 36, 216, 480, 552, 480, 516, false, true))

ButtonFaces VNQCWeaponListButton::facesFor(int i)
{
    static const int widths[5] = {120, 200, 40, 48, 64};
    // Running sums of the widths, so changing a width moves the entries after it: 120 + 200 = 320,
    // plus 40 is 360.
    static const int xs[5] = {0, 120, 320, 360, 408};
    // An index outside 0 to 4 falls back to the first column instead of reading past the tables.
    int k = i >= 0 && i < 5 ? i : 0;
    return stripColumn("list_weap.bmp", widths[k], 24, xs[k], 0, 24, 24);
}

VNQCWeaponListButton::VNQCWeaponListButton(ktCWindow* parent, int index, int id, int x, int y)
    : VNQCBitmapButton(parent, id, x, y, facesFor(index))
{
}

ButtonFaces VNQCEditButton::facesFor(int i)
{
    const char* strip = "Q3-edit_btn.bmp";
    // Index 8 gives x = 192 with normal at y 180, focus at 212, pressed at 244 and disabled at
    // 480.
    if (i >= 6 && i <= 10) return stripColumn(strip, 96, 32, 96 * (i - 6), 180, 244, 480, 212, false, true);
    if (i >= 11 && i <= 16) {
        struct Wide {
            int width, x, y;
        };
        // One row for each index from 11 to 16, since widths and places follow no common step.
        // Pressed and disabled share the cell 20 below: index 12 is 200 wide at {118, 64}, pressed
        // at {118, 84}.
        static const Wide wide[6] = {{118, 0, 64}, {200, 118, 64}, {118, 0, 104},
                                     {200, 118, 104}, {44, 318, 104}, {30, 362, 104}};
        const Wide& w = wide[i - 11];
        return stripColumn(strip, w.width, 20, w.x, w.y, w.y + 20, w.y + 20);
    }
    // Takes indices 0 to 5, and also any index outside the ranges above, without a bounds check.
    return stripColumn(strip, 48, 24, 48 * i, 0, 32, 32, -1, true);
}

VNQCEditButton::VNQCEditButton(ktCWindow* parent, int index, int id, int x, int y)
    : VNQCBitmapButton(parent, id, x, y, facesFor(index))
{
}

ButtonFaces VNQCMyTroopButton::facesFor(int i)
{
    const char* strip = "Q3-edit_btn.bmp";
    if (i >= 6 && i <= 13) {
        // The regular place, kept by indices 6, 8 and 9; the switch moves the others. Focus lies
        // 32 and pressed 64 below the base in both layouts, but disabled lies 300 below here and
        // 96 below in the moved ones. Index 8 gives normal 180 and disabled 480; index 7 gives
        // normal 340, focus 372, pressed 404 and disabled 436.
        ButtonCell base{96 * (i - 6), 180};
        int disabledBelow = 300;
        switch (i) {
        case 7: base = {404, 340}; disabledBelow = 96; break;
        case 10: base = {308, 340}; disabledBelow = 96; break;
        case 11: base = {596, 388}; disabledBelow = 96; break;
        case 12: base = {500, 388}; disabledBelow = 96; break;
        case 13: base = {692, 388}; disabledBelow = 96; break;
        default: break;
        }
        return stripColumn(strip, 96, 32, base.x, base.y, base.y + 64, base.y + disabledBelow, base.y + 32, false,
                           true);
    }
    if (i >= 14 && i <= 17) {
        static const int widths[4] = {32, 32, 200, 44};
        // Running sums of the widths above: 32, 64, then 64 + 200 = 264.
        static const int xs[4] = {0, 32, 64, 264};
        return stripColumn(strip, widths[i - 14], 20, xs[i - 14], 388, 408, 408);
    }
    return stripColumn(strip, 44, 24, 44 * i, 340, 364, 364, -1, true);
}

VNQCMyTroopButton::VNQCMyTroopButton(ktCWindow* parent, int index, int id, int x, int y)
    : VNQCBitmapButton(parent, id, x, y, facesFor(index))
{
}

// ---- Buttons that draw more than their face.

ButtonFaces VNQCToolButton80x22::facesFor(int i)
{
    // Indices 0 and 1 start at the left edge; from 2 on the cells start 280 further right, so
    // index 2 lies at x = 440. Only those later buttons keep their pressed look after a click.
    return stripColumn("tool_btn.bmp", 80, 22, i <= 1 ? 80 * i : 80 * i + 280, 0, 22, 44, -1, i > 1);
}

VNQCToolButton80x22::VNQCToolButton80x22(ktCWindow* parent, int index, int id, int x, int y)
    : VNQCBitmapButton(parent, id, x, y, facesFor(index))
{
}

void VNQCToolButton80x22::onDrawItem(DRAWITEMSTRUCT* item)
{
    // Noted before the base draw, which may leave the painting out, so the flag follows the item
    // state and not what was painted. It stays set once seen.
    if (item && (item->itemState & ODS_SELECTED)) pressedSeen = 1;
    VNQCBitmapButton::onDrawItem(item);
}
