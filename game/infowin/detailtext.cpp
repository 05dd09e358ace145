/*
 * Splits a unit type's description into lines and paints five of them into the sheet's background
 * picture, from where the window's normal background painting brings them to the screen. Setting a
 * text counts its lines and sets the scroll bar; the wheel and the scroll bar then both end in
 * paint, which reads the first line back from the bar. The remaining functions load pictures,
 * place the window and prepare a picture for the sheet painters. A picture can be selected into
 * one device context at a time, so each drawing step releases it when done.
 */
#include "game/infowin/detailtext.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "framework/scroll.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/infowin/datasheet.h"
#include "game/shell/windowhelpers.h"
#include "game/data/unittype.h"
#include "game/infowin/infoscrollbar.h"
#include "game/infowin/infowindowplace.h"

#include <cstring>

namespace {

size_t textEnd(const std::string& text)
{
    const size_t nul = text.find('\0');
    return nul == std::string::npos ? text.size() : nul;
}

}  // namespace

// Counts by splitting, so the scroll range cannot disagree with the lines that paint draws.
int countDescriptionLines(const std::string& text)
{
    return static_cast<int>(descriptionLines(text).size());
}

std::vector<std::string> descriptionLines(const std::string& text)
{
    std::vector<std::string> lines;
    const size_t end = textEnd(text);
    std::string line;
    // True when bytes have come since the last LF, so the text's tail counts as a line. "A\nB"
    // gives two lines, "A\n" gives one, and "\n\n" gives two empty ones.
    bool open = false;
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A lead byte at the very end has no partner and falls through to be kept as a single
        // byte.
        if (isShiftJisLeadByte(c) && i + 1 < end) {
            line.push_back(text[i]);
            line.push_back(text[++i]);
            open = true;
        } else if (c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
        } else if (c != '\r') {
            line.push_back(static_cast<char>(c));
            open = true;
        } else {
            open = true;
        }
    }
    if (open) lines.push_back(line);
    return lines;
}

// Stores the pointers without taking ownership, so the bar, pictures and font must outlive their
// use here. The other methods test them for null before use.
void VNQCDetailDescription::attach(HWND window, VNQCInfoScrollBar* bar, ktCBitmap* background,
                                   const ktCBitmap* textPanel, HFONT font)
{
    window_ = window;
    bar_ = bar;
    background_ = background;
    textPanel_ = textPanel;
    font_ = font;
}

void VNQCDetailDescription::load(const UnitTypeRecord* type)
{
    std::string text;
    if (type) type->description(text);
    setText(text);
}

// Goes back to the first line but does not repaint; paint must follow for the new text to appear.
// For 12 lines the bar gets the range 0-11 and a page of 5. An empty text hides the bar.
void VNQCDetailDescription::setText(const std::string& text)
{
    text_ = text;
    lineCount_ = countDescriptionLines(text_);
    if (!bar_) return;
    if (lineCount_ > 0) {
        bar_->setRange(0, lineCount_ - 1, kVisibleLines);
        bar_->setPosition(0, false);
        ShowWindow(bar_->hwnd, textMode ? SW_SHOW : SW_HIDE);
    } else {
        ShowWindow(bar_->hwnd, SW_HIDE);
    }
}

int VNQCDetailDescription::firstLine() const { return bar_ && bar_->position > 0 ? bar_->position : 0; }

void VNQCDetailDescription::paint()
{
    RECT area = kPanelArea;
    if (lineCount_ > 0 && background_ && background_->handle()) {
        ktCMemoryDC dc(nullptr);
        dc.select(background_->handle());
        // The panel picture covers the lines of the previous paint; without it new lines would be
        // drawn over the old ones.
        if (textPanel_ && textPanel_->handle())
            dc.drawBitmap(kPanelAt.x, kPanelAt.y, textPanel_->handle(), {0, 0, 704, 188});
        SetBkMode(dc.hdc, TRANSPARENT);
        const COLORREF white = 0x02000000 | RGB(255, 255, 255);
        SetTextColor(dc.hdc, white);
        HGDIOBJ old = font_ ? SelectObject(dc.hdc, font_) : nullptr;
        const std::vector<std::string> lines = descriptionLines(text_);
        const int first = firstLine();
        for (int n = first; n < static_cast<int>(lines.size()) && n < first + kVisibleLines; ++n) {
            // Lines are 26 pixels apart and 16 high: the first takes 510-526, the fifth 614-630.
            RECT r{28, 510 + 26 * (n - first), 668, 526 + 26 * (n - first)};
            DrawTextA(dc.hdc, lines[static_cast<size_t>(n)].c_str(), -1, &r, DT_NOPREFIX | DT_SINGLELINE);
            if (log) log->push_back({lines[static_cast<size_t>(n)], r, white, DT_NOPREFIX | DT_SINGLELINE});
        }
        if (old) SelectObject(dc.hdc, old);
        dc.deselect();
    }
    if (window_) InvalidateRect(window_, &area, FALSE);
}

bool VNQCDetailDescription::wheel(POINT client, int delta)
{
    if (!textShown || !bar_ || delta == 0) return false;
    if (!(client.x > 8 && client.x < 711 && client.y > 464 && client.y < 651)) return false;
    // One wheel message moves one line, however large its delta.
    bar_->setPosition(bar_->position + (delta > 0 ? -1 : 1), false);
    paint();
    return true;
}

bool answerSheetMessage(HWND window, const ktCBitmap* background, VNQCDetailDescription& text, int scrollId,
                        WindowMessage& m)
{
    if (paintSheetBackground(window, background, m)) return true;
    switch (m.message) {
    case WM_CTLCOLORBTN: m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return true;
    case WM_MOUSEWHEEL: {
        // The wheel position comes in screen coordinates that are negative on a monitor left of or
        // above the main one, so both halves are read as signed before the conversion. The delta
        // below is signed too.
        POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
        ScreenToClient(window, &p);
        text.wheel(p, static_cast<short>(HIWORD(m.wParam)));
        return true;
    }
    case kScrollPositionChanged:
        if (static_cast<int>(m.wParam) == scrollId) text.paint();
        return true;
    default: return false;
    }
}

std::unique_ptr<ktCBitmap> loadDetailPicture(const char* name, const RECT* part)
{
    auto bitmap = std::make_unique<ktCBitmap>();
    try {
        const std::string path = dataPath(name, DataFolderBitmap);
        if (part) bitmap->loadFilePart(path.c_str(), part->left, part->top, part->right, part->bottom);
        else bitmap->loadFile(path.c_str());
    } catch (ktCError* e) {
        // The framework throws its errors as pointers, so the handler has to free the object.
        delete e;
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    return bitmap->handle() ? std::move(bitmap) : nullptr;
}

void placeDetailWindow(ktCWindow& window, HWND owner, const char* placement)
{
    // The client size is set first so that the outer size, frame included, can be measured for
    // centring. The placement is restored last and thus works on the centred window. Without an
    // owner the main screen is the area.
    setClientSize(window.hwnd, kDataSheetWidth, kDataSheetHeight);
    RECT w{};
    GetWindowRect(window.hwnd, &w);
    const int width = w.right - w.left, height = w.bottom - w.top;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner) {
        GetClientRect(owner, &area);
        MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&area), 2);
    }
    window.moveIntoWorkArea((area.left + area.right - width) / 2, (area.top + area.bottom - height) / 2, width, height,
                            true, 1);
    window.restorePlacement(placement, false, true);
}

// The picture stays selected for the canvas's whole life, so no other device context can draw into
// it until the canvas is gone.
VNQCSheetCanvas::VNQCSheetCanvas(VNQCGame& game, ktCBitmap& picture) : dc(nullptr), source(game)
{
    dc.select(picture.handle());
    SetBkMode(dc.hdc, TRANSPARENT);
    SetTextColor(dc.hdc, 0x02000000 | RGB(255, 255, 255));
    oldFont = SelectObject(dc.hdc, game.font(6));  // the 14-pixel font
}

VNQCSheetCanvas::~VNQCSheetCanvas()
{
    // The font goes back before the picture is released, so the game's font is no longer selected
    // when the device context is destroyed.
    SelectObject(dc.hdc, oldFont);
    dc.deselect();
}
