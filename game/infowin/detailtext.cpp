#include "game/infowin/detailtext.h"

#include "framework/dc.h"
#include "game/data/unittype.h"
#include "game/infowin/infoscrollbar.h"

#include <cstring>

namespace {

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

size_t textEnd(const std::string& text)
{
    const size_t nul = text.find('\0');
    return nul == std::string::npos ? text.size() : nul;
}

}  // namespace

int countDescriptionLines(const std::string& text)
{
    return static_cast<int>(descriptionLines(text).size());
}

std::vector<std::string> descriptionLines(const std::string& text)
{
    std::vector<std::string> lines;
    const size_t end = textEnd(text);
    std::string line;
    bool open = false;
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c) && i + 1 < end) {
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
        if (textPanel_ && textPanel_->handle())
            dc.drawBitmap(kPanelAt.x, kPanelAt.y, textPanel_->handle(), {0, 0, 704, 188});
        SetBkMode(dc.hdc, TRANSPARENT);
        const COLORREF white = 0x02000000 | RGB(255, 255, 255);
        SetTextColor(dc.hdc, white);
        HGDIOBJ old = font_ ? SelectObject(dc.hdc, font_) : nullptr;
        const std::vector<std::string> lines = descriptionLines(text_);
        const int first = firstLine();
        for (int n = first; n < static_cast<int>(lines.size()) && n < first + kVisibleLines; ++n) {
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
    bar_->setPosition(bar_->position + (delta > 0 ? -1 : 1), false);
    paint();
    return true;
}
