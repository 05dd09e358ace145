/*
 * Draws a unit's data sheet into one canvas bitmap, from which the window then repaints itself. A
 * button or control message changes the entry, page, sheet mode or text mode; the draw methods
 * then restore the background, draw over it and invalidate the area, and WM_PAINT copies the
 * canvas to the screen. The weapon table and the description text share the lower area, so
 * whichever is drawn last is seen. The page must therefore be set before the sheet is drawn, and
 * the text drawn after it.
 */
#include "weaponbook/panel.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "framework/scroll.h"
#include "game/data/sjistext.h"
#include "game/data/unittype.h"
#include "game/infowin/datasheet.h"
#include "game/shell/bitmapbutton.h"
#include "weaponbook/bookbuttons.h"
#include "weaponbook/bookdata.h"
#include "weaponbook/bookmessages.h"
#include "weaponbook/modelview.h"
#include "weaponbook/trackbar.h"

#include <mmsystem.h>

#include <algorithm>
#include "framework/file.h"

#include <cstdio>

namespace {

// The high byte 0x02 makes the COLORREF palette-relative, so on a palette display GDI picks the
// nearest entry of the logical palette instead of dithering.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr int kVisibleLines = 5;

// A memory DC selected onto the panel's canvas with a font, white text and a
// transparent background; everything the panel paints goes through one of these.
class CanvasPainter {
public:
    // GDI lets a bitmap be selected into one DC at a time, so callers keep the painter in a block
    // of its own that ends before the canvas is copied to the window.
    CanvasPainter(ktCBitmap& canvas, HFONT font) : dc(nullptr)
    {
        dc.select(canvas.handle());
        oldFont = SelectObject(dc.hdc, font);
        SetTextColor(dc.hdc, kWhite);
        SetBkMode(dc.hdc, TRANSPARENT);
    }
    // The body runs before the dc member is destroyed, so the old font goes back in while the DC
    // still exists.
    ~CanvasPainter() { SelectObject(dc.hdc, oldFont); }
    CanvasPainter(const CanvasPainter&) = delete;
    CanvasPainter& operator=(const CanvasPainter&) = delete;

    ktCMemoryDC dc;

private:
    HGDIOBJ oldFont = nullptr;
};

// The count wraps to 0 after about 49.7 days; a difference of two readings stays right because
// DWORD subtraction wraps too.
DWORD millisecondsNow()
{
    MMTIME t{};
    t.wType = TIME_MS;
    timeGetSystemTime(&t, sizeof t);
    return t.u.ms;
}

// The scroll bar's thumb: a light bar over the track picture.
class VNQCBookScrollThumb : public ktCScrollThumb {
public:
    using ktCScrollThumb::ktCScrollThumb;
    void paint(ktCDC& dc) override
    {
        RECT r{};
        GetClientRect(hwnd, &r);
        dc.fillRect(0, 0, r.right - 1, r.bottom - 1, 0x02000000 | RGB(176, 184, 168));
        dc.frameRect(0, 0, r.right - 1, r.bottom - 1, 0x02000000 | RGB(64, 72, 60));
    }
};

}  // namespace

// Counts line ends, plus one for a last line without one: "a\nb" gives 2, "a\n" gives 1 and an
// empty text 0. It must split the text just as lineOf does, because drawDescription uses this
// count as the limit for the line numbers it asks for.
int VNQCWeaponBookPanel::countLines(const std::string& text)
{
    if (text.empty()) return 0;
    int lines = 0;
    bool pending = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A Shift-JIS pair is stepped over whole, so its second byte is not examined as a
        // character of its own. A lead byte that ends the text has no partner and counts as a
        // single character.
        if (isShiftJisLeadByte(c) && i + 1 < text.size()) {
            ++i;
            pending = true;
            continue;
        }
        if (c == '\n') {
            ++lines;
            pending = false;
        } else {
            pending = true;
        }
    }
    return lines + (pending ? 1 : 0);
}

// Line k, counted from 0, without its line end: for "ab\r\ncd" k = 1 gives "cd". The text is
// scanned from the start on each call, and a k past the last line gives an empty string.
std::string VNQCWeaponBookPanel::lineOf(const std::string& text, int k)
{
    std::string line;
    int current = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (isShiftJisLeadByte(c) && i + 1 < text.size()) {
            // Both bytes are appended together; half a pair would garble the rest of the line in
            // DrawTextA.
            if (current == k) line.append(text, i, 2);
            ++i;
            continue;
        }
        if (c == '\r') continue;
        if (c == '\n') {
            if (current == k) return line;
            ++current;
            continue;
        }
        if (current == k) line += static_cast<char>(c);
    }
    return line;
}

// The order matters: the canvas gives the window its size, the window must exist before its
// children, and the buttons before the update methods that look them up by number. The scroll bar
// must be there before loadDescription, which uses it without a test.
VNQCWeaponBookPanel::VNQCWeaponBookPanel(ktCWindow* frame) : ktCWindow(kBookPanelClass, frame, 0)
{
    VNQCWeaponBookData& book = *theBook();
    const DWORD before = millisecondsNow();
    // The pictures are loaded into locals and handed to the members after the last load succeeds,
    // so one failure leaves none of them set, not a partial set.
    try {
        auto sheet = std::make_unique<ktCBitmap>();
        sheet->loadFile(book.dataFile("info_weapon.bmp", BookFolderBitmap).c_str());
        const std::string buttons = book.dataFile("info_btn.bmp", BookFolderBitmap);
        auto back = std::make_unique<ktCBitmap>();
        // The part is 704 x 188 (668 - 480), the size drawDescription copies from it; the track
        // below is 20 x 144, the size of the scroll bar.
        back->loadFilePart(buttons.c_str(), 0, 480, 704, 668);
        auto track = std::make_unique<ktCBitmap>();
        track->loadFilePart(buttons.c_str(), 676, 516, 696, 660);
        canvas = std::move(sheet);
        textBackground = std::move(back);
        scrollTrack = std::move(track);
    } catch (ktCError* e) {
        delete e;  // without a canvas nothing is painted
    }
    char timing[48];
    std::snprintf(timing, sizeof timing, "time = %d\n", static_cast<int>(millisecondsNow() - before));
    OutputDebugStringA(timing);

    SIZE size = canvas ? canvas->getSize() : SIZE{kDataSheetWidth, kDataSheetHeight};
    // The window is created hidden and shown at the end, when the canvas and the children are
    // complete.
    style = (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN) & ~WS_VISIBLE;
    x = 0;
    y = 0;
    cx = size.cx;
    cy = size.cy;
    // With the null brush Windows does not fill the background itself; eraseFromCanvas supplies it
    // from the canvas.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    text = "";
    create();

    modelView = new VNQCModelView(this, currentEntry, 12, 56);

    new VNQCBookButton<VNQCInfoButton80x24>(this, 2, kPanelPrevious, 456, 8, "前の兵器");
    new VNQCBookButton<VNQCInfoButton80x24>(this, 3, kPanelNext, 544, 8, "次の兵器");
    updateStepButtons();
    new VNQCBookButton<VNQCInfoButton80x24>(this, 4, kPanelClose, 632, 8, "閉じる");
    new VNQCBookButton<VNQCInfoButton56x24>(this, 0, kPanelText, 16, 472, "解説");
    new VNQCBookButton<VNQCInfoButton72x24>(this, 0, kPanelAbilities, 152, 322, "能力");
    button(kPanelAbilities)->setLatched(true);
    new VNQCBookButton<VNQCInfoButton72x24>(this, 1, kPanelMoveCosts, 224, 322, "移動力");
    static const char* const packLabels[4] = {"兵装1", "兵装2", "兵装3", "兵装4"};
    for (int i = 0; i < 4; ++i)
        new VNQCBookButton<VNQCInfoButton48x16>(this, i, kPanelFirstPack + i, 460 + 64 * i, 432, packLabels[i], true);
    // Also sets the page, which drawSheet below reads.
    updatePageButtons();

    zoomBar = new ktCTrackBar(this, kPanelZoom, 376, 54, 60, 24, canvas.get());
    zoomBar->travel = {0, 0, 60, 24};
    ShowWindow(zoomBar->hwnd, SW_SHOW);
    // The same 0 to 10 that the view's setZoom clamps its step to.
    zoomBar->setRange(0, 10);
    zoomBar->setPosition(0, false);
    if (!modelView->showsModel()) ShowWindow(zoomBar->hwnd, SW_HIDE);

    scrollBar = new ktCScrollControl(this, kPanelScroll, 684, 500, 20, 144, false);
    // A plain pointer: the bitmap stays owned by the panel's scrollTrack, and is null when the
    // pictures could not be loaded.
    scrollBar->trackImage = scrollTrack.get();
    scrollBar->thumbArea = {0, 0, 19, 143};
    scrollBar->setThumb(new VNQCBookScrollThumb(scrollBar, 0, 0, 20, 16, false));

    drawSheet();
    loadDescription();
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
}

VNQCWeaponBookPanel::~VNQCWeaponBookPanel() = default;

// The cast gives null when the control is not a bitmap button, which is why the loops over the
// buttons test the result.
VNQCBitmapButton* VNQCWeaponBookPanel::button(int id) const
{
    return dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(hwnd, id)));
}

// Decides in drawSheet whether the unit's picture is painted into the canvas, which is done when
// there is no device for the 3D view.
bool VNQCWeaponBookPanel::deviceReady() const { return modelView && modelView->deviceReady == 1; }

// On false the bitmap must not be drawn. Callers then skip the background and draw over what the
// canvas already holds.
bool VNQCWeaponBookPanel::reloadBackground(ktCBitmap& into, const char* name) const
{
    try {
        into.loadFile(theBook()->dataFile(name, BookFolderBitmap).c_str());
        return true;
    } catch (ktCError* e) {
        delete e;
        return false;
    }
}

// The steps build on each other: updatePageButtons picks the page that drawSheet draws, and
// drawSheet fills the lower area with the weapon table, which loadDescription covers again in text
// mode. textMode itself is kept from one entry to the next.
void VNQCWeaponBookPanel::showCurrentEntry()
{
    if (modelView) {
        modelView->setModelIndex(currentEntry);
        modelView->reloadModel();
        if (zoomBar) ShowWindow(zoomBar->hwnd, modelView->showsModel() ? SW_SHOW : SW_HIDE);
    }
    updateStepButtons();
    updatePageButtons();
    drawSheet();
    loadDescription();
    UpdateWindow(hwnd);
}

// Hides the button that would lead past an end: with 3 entries, entry 0 shows "next" alone, entry
// 1 both and entry 2 "previous" alone.
void VNQCWeaponBookPanel::updateStepButtons()
{
    const int count = theBook()->entryCount();
    if (HWND b = GetDlgItem(hwnd, kPanelPrevious)) ShowWindow(b, currentEntry > 0 ? SW_SHOW : SW_HIDE);
    if (HWND b = GetDlgItem(hwnd, kPanelNext)) ShowWindow(b, currentEntry < count - 1 ? SW_SHOW : SW_HIDE);
}

// Makes the four buttons act as one group: the one at index pressed is latched and the others
// released. They are repainted at once, before the slower drawing of the page.
void VNQCWeaponBookPanel::setPackPressed(int pressed)
{
    for (int i = 0; i < 4; ++i) {
        if (VNQCBitmapButton* b = button(kPanelFirstPack + i)) {
            b->setLatched(i == pressed);
            InvalidateRect(b->hwnd, nullptr, FALSE);
            UpdateWindow(b->hwnd);
        }
    }
}

void VNQCWeaponBookPanel::updatePageButtons()
{
    const VNQCWeaponBookData& book = *theBook();
    const UnitTypeRecord& type = book.entryType(currentEntry);
    // A new entry starts on its own initial pack, not on the page last looked at; a value of 4 or
    // more falls back to page 0.
    page = type.initialPack < 4 ? type.initialPack : 0;
    for (int i = 0; i < 4; ++i)
        if (HWND b = GetDlgItem(hwnd, kPanelFirstPack + i))
            ShowWindow(b, type.hasPack(book.masterData(), i) ? SW_SHOW : SW_HIDE);
    setPackPressed(page);
}

// Redraws the whole sheet. The clean background has to come first, because text is drawn
// transparently and the old entry's letters would show through. The lower area ends up with the
// weapon table, so callers in text mode must draw the description again.
void VNQCWeaponBookPanel::drawSheet()
{
    if (!canvas) return;
    const VNQCWeaponBookData& book = *theBook();
    const UnitTypeRecord& type = book.entryType(currentEntry);
    {
        CanvasPainter painter(*canvas, book.mediumFont());
        ktCMemoryDC& dc = painter.dc;
        ktCBitmap clean;
        if (reloadBackground(clean, "info_weapon.bmp"))
            dc.drawBitmap(0, 0, clean.handle(), {0, 0, kDataSheetWidth, kDataSheetHeight});
        drawSheetHeader(dc, book, type, -1, false);
        if (sheetMode == 1)
            drawSheetMoveCosts(dc, book, page, type);
        else
            drawSheetAbilities(dc, book, type);
        drawSheetPack(dc, book, page, type, nullptr);
        drawSheetWeapons(dc, book, page, type);
        if (!deviceReady()) drawUnitPicture(dc, book, type);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Redraws just the parts that depend on the pack, leaving the header and picture alone. Choosing
// the current page does nothing, so a caller that needs the lower area restored must call
// drawLowerArea itself.
void VNQCWeaponBookPanel::selectPage(int p)
{
    if (p == page || !canvas) return;
    page = p;
    const VNQCWeaponBookData& book = *theBook();
    const UnitTypeRecord& type = book.entryType(currentEntry);
    {
        CanvasPainter painter(*canvas, book.mediumFont());
        ktCMemoryDC& dc = painter.dc;
        ktCBitmap clean;
        if (reloadBackground(clean, "info_weapon.bmp")) {
            dc.drawBitmap(456, 264, clean.handle(), {456, 264, 698, 430});
            dc.drawBitmap(8, 497, clean.handle(), {8, 497, 712, 660});
        }
        // The move costs depend on the page, the abilities do not, so the upper table is redrawn
        // in that mode alone.
        if (sheetMode == 1) drawSheetMoveCosts(dc, book, page, type);
        drawSheetPack(dc, book, page, type, nullptr);
        drawSheetWeapons(dc, book, page, type);
    }
    // The canvas is up to date by now; these rectangles bring the move cost table, the pack and
    // the weapon table to the screen.
    for (RECT r : {RECT{12, 348, 436, 452}, RECT{456, 264, 698, 430}, RECT{8, 497, 712, 660}})
        InvalidateRect(hwnd, &r, FALSE);
    UpdateWindow(hwnd);
}

// A missing, unreadable or empty file gives zero lines, which hides the scroll bar and leaves
// drawSheet's weapon table in view.
void VNQCWeaponBookPanel::loadDescription()
{
    const UnitTypeRecord& type = theBook()->entryType(currentEntry);
    description.clear();
    std::string path;
    bookDescriptionFile(type, path);
    if (fileExists(path)) {
        try {
            std::vector<std::uint8_t> bytes = readWholeFile(path);
            // The text stops at the first zero byte; without one, find returns the end and the
            // whole file is taken.
            auto end = std::find(bytes.begin(), bytes.end(), 0);
            description.assign(bytes.begin(), end);
        } catch (ktCError* e) {
            delete e;  // an unreadable text is shown as none
        }
    }
    lineCount = countLines(description);
    if (lineCount >= 1) {
        // The position is the number of the top line, so 12 lines give a range of 0 to 11.
        scrollBar->setRange(0, lineCount - 1, kVisibleLines);
        scrollBar->setPosition(0, false);
        // Outside text mode the text is just kept ready, to be drawn when the text button is
        // pressed.
        if (textMode) {
            ShowWindow(scrollBar->hwnd, SW_SHOW);
            drawDescription();
            textShown = 1;
        }
    } else {
        ShowWindow(scrollBar->hwnd, SW_HIDE);
        if (textShown) {
            // The weapon table drawn by drawSheet stands in the lower area.
            textShown = 0;
        }
    }
}

// Draws up to kVisibleLines lines from the scroll position on. The background goes in first to
// wipe out the lines drawn before.
void VNQCWeaponBookPanel::drawDescription()
{
    if (lineCount == 0 || !canvas) return;
    const int first = scrollBar->position < 0 ? 0 : scrollBar->position;
    {
        CanvasPainter painter(*canvas, theBook()->largeFont());
        ktCMemoryDC& dc = painter.dc;
        if (textBackground) dc.drawBitmap(8, 464, textBackground->handle(), {0, 0, 704, 188});
        for (int k = first; k < first + kVisibleLines && k < lineCount; ++k) {
            const std::string line = lineOf(description, k);
            // Rows are 26 pixels apart and 16 high: the first spans 510 to 526, the fifth 614 to
            // 630.
            RECT r{28, 510 + 26 * (k - first), 668, 526 + 26 * (k - first)};
            DrawTextA(dc.hdc, line.c_str(), static_cast<int>(line.size()), &r, DT_NOPREFIX);
        }
    }
    RECT area{0, 480, 704, 668};
    InvalidateRect(hwnd, &area, FALSE);
}

// Puts the lower area in line with textMode. In text mode without a description it still draws the
// weapon table, so textShown can be 0 while textMode is 1.
void VNQCWeaponBookPanel::drawLowerArea()
{
    if (textMode && lineCount >= 1) {
        drawDescription();
        ShowWindow(scrollBar->hwnd, SW_SHOW);
        textShown = 1;
    } else if (canvas) {
        const VNQCWeaponBookData& book = *theBook();
        ktCBitmap lower;
        const bool haveLower = reloadBackground(lower, "info_heiki.bmp");
        {
            CanvasPainter painter(*canvas, book.mediumFont());
            ktCMemoryDC& dc = painter.dc;
            if (haveLower) dc.drawBitmap(4, 462, lower.handle(), {4, 462, 720, 650});
            drawSheetWeapons(dc, book, page, book.entryType(currentEntry));
        }
        ShowWindow(scrollBar->hwnd, SW_HIDE);
        textShown = 0;
    }
    RECT area{4, 462, 720, 650};
    InvalidateRect(hwnd, &area, FALSE);
    UpdateWindow(hwnd);
}

// Fills the part to be updated from the canvas, using the DC that WM_ERASEBKGND passes in wParam.
// The result 1 tells Windows that the background is done; on the early return it is not set here.
void VNQCWeaponBookPanel::eraseFromCanvas(WindowMessage& m)
{
    RECT update{};
    if (!canvas || !GetUpdateRect(hwnd, &update, FALSE)) return;
    ktCDC dc(reinterpret_cast<HDC>(m.wParam));
    dc.drawBitmap(update.left, update.top, canvas->handle(), update);
    InvalidateRect(hwnd, &update, FALSE);
    m.result = 1;
}

int VNQCWeaponBookPanel::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        // Painting has to be begun and ended even when there is no canvas to copy, since Windows
        // repeats WM_PAINT for as long as the update region remains.
        ktCPaintDC dc(hwnd);
        if (canvas) {
            SIZE s = canvas->getSize();
            dc.drawBitmap(0, 0, canvas->handle(), {0, 0, s.cx, s.cy});
        }
        return 1;
    }
    case WM_ERASEBKGND:
        eraseFromCanvas(m);
        return m.result ? 1 : 0;
    case WM_HSCROLL:
        return 1;
    // wParam is the number of the control that moved. The description reads its position from the
    // scroll bar, while the zoom step is taken from lParam.
    case kBookPositionChanged:
        if (static_cast<int>(m.wParam) == kPanelScroll) {
            drawDescription();
            UpdateWindow(hwnd);
        } else if (static_cast<int>(m.wParam) == kPanelZoom && modelView) {
            modelView->setZoom(static_cast<int>(m.lParam));
        }
        return 0;
    // Here the view leads and the track bar follows: the step is read from the view and not
    // written back to it.
    case kPanelWheelZoom:
        if (zoomBar && modelView) zoomBar->setPosition(modelView->zoom(), false);
        return 1;
    default:
        return 0;
    }
}

int VNQCWeaponBookPanel::onCommand(WindowMessage& m, int id, int code)
{
    const int count = theBook()->entryCount();
    switch (id) {
    case kPanelPrevious:
        // Clamped at the first entry, as the next case is at the last: with 40 entries, 39 stays
        // 39.
        currentEntry = currentEntry - 1 < 0 ? 0 : currentEntry - 1;
        showCurrentEntry();
        return 1;
    case kPanelNext:
        currentEntry = currentEntry + 1 > count - 1 ? count - 1 : currentEntry + 1;
        showCurrentEntry();
        return 1;
    case kPanelClose:
        // Posted, not sent, so this button's click is finished before the frame acts on the
        // message.
        if (parent) PostMessageA(parent->hwnd, kFrameCloseAll, 0, 0);
        return 1;
    case kPanelAbilities:
    case kPanelMoveCosts:
        for (int b : {kPanelAbilities, kPanelMoveCosts}) {
            if (VNQCBitmapButton* button = this->button(b)) {
                button->setLatched(b == id);
                InvalidateRect(button->hwnd, nullptr, FALSE);
            }
        }
        sheetMode = id == kPanelAbilities ? 0 : 1;
        drawSheet();
        // drawSheet has just painted the weapon table over the description.
        if (textMode) drawDescription();
        UpdateWindow(hwnd);
        return 1;
    case kPanelFirstPack:
    case kPanelFirstPack + 1:
    case kPanelFirstPack + 2:
    case kPanelFirstPack + 3:
        setPackPressed(id - kPanelFirstPack);
        // The weapon table must come back before selectPage, which returns at once when the button
        // of the current page was pressed.
        if (textMode) {
            textMode = 0;
            drawLowerArea();
        }
        selectPage(id - kPanelFirstPack);
        return 1;
    case kPanelText:
        textMode = textMode ? 0 : 1;
        drawLowerArea();
        return 1;
    default:
        return 0;
    }
}
