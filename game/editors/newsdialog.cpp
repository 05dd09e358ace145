/*
 * Shows a scenario's news as a dialog of numbered pages, with a title, an optional picture and a
 * block of text lines. The constructor copies the scenario's texts and splits the news into pages;
 * onInitDialog then composes the first page into a bitmap held in memory. Turning a page redraws
 * just the picture and text areas of that bitmap, invalidates the window and switches the buttons.
 * The title is drawn once and stays, as page turns do not touch its area.
 */
#include "game/editors/newsdialog.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/editors/campaigndialogs.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/windowhelpers.h"

#include <cstring>

namespace {

// Byte offsets of the title and the news text within the copied block of scenario texts, and the
// size of that block. The buffer has one byte more, for a closing zero.
constexpr int kNewsTitle = 11196, kNewsText = 11258, kTextsSize = 16063;
constexpr const char* kFace = "ＭＳ ゴシック";
constexpr int kFont20 = 2;
constexpr int kButtonY = 640;
constexpr int kTitleWidth = 528;
constexpr COLORREF kBlack = PALETTERGB(0, 0, 0);
constexpr COLORREF kWhite = PALETTERGB(255, 255, 255);

}  // namespace

VNQCNewsDialog::VNQCNewsDialog(ktCWindow* owner) : VNQCNoticeDialog(kBriefingTemplate, owner), texts_(kTextsSize + 1, 0)
{
    dragByAnyPoint_ = true;
    // The same picture is loaded twice: one copy is drawn over, the other stays unmarked so that
    // old text and pictures can be wiped by copying from it.
    for (std::unique_ptr<ktCBitmap>* slot : {&pageBitmap_, &background_}) {
        try {
            auto b = std::make_unique<ktCBitmap>();
            b->loadFile(dataPath("news3.bmp", DataFolderBitmap).c_str());
            // A slot is filled only with a usable bitmap, so a null background_ later means plain
            // paper.
            if (b->handle()) *slot = std::move(b);
        } catch (ktCError* e) {
            delete e;  // the page is composed on plain paper
        }
    }
    if (!pageBitmap_) {
        HDC screen = GetDC(nullptr);
        pageBitmap_ = std::make_unique<ktCBitmap>(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
    }
    if (VNQCGame* game = theGame()) game->copyScenarioTexts(texts_.data());
    // Ends the block whatever was copied, so that reading the title or text as a string stops
    // inside the buffer. Without a game the block stays zero and both are empty.
    texts_[kTextsSize] = 0;
    Briefing::paginateNews(newsText(), pages_);
    pageCount_ = Briefing::newsPageCount(pages_);
    titleFont_.create(48, 700, kFace);
    smallTitleFont_.create(28, 700, kFace);
}

VNQCNewsDialog::~VNQCNewsDialog()
{
    if (pageBitmap_) pageBitmap_->release();
    if (background_) background_->release();
}

const char* VNQCNewsDialog::newsTitle() const { return reinterpret_cast<const char*>(texts_.data()) + kNewsTitle; }
const char* VNQCNewsDialog::newsText() const { return reinterpret_cast<const char*>(texts_.data()) + kNewsText; }

// Measures the title in the 48-pixel font and changes to the 28-pixel one when it is wider than
// kTitleWidth. The smaller title is centred in the same 48-pixel band: its top is 20 + (48 - 28) /
// 2 = 30.
void VNQCNewsDialog::drawNewsTitle(HDC dc)
{
    HGDIOBJ old = SelectObject(dc, titleFont_.handle);
    SIZE size{};
    const int length = static_cast<int>(std::strlen(newsTitle()));
    GetTextExtentPoint32A(dc, newsTitle(), length, &size);
    titleHeight_ = 48;
    if (size.cx > kTitleWidth && smallTitleFont_.handle) {
        SelectObject(dc, smallTitleFont_.handle);
        GetTextExtentPoint32A(dc, newsTitle(), length, &size);
        titleHeight_ = 28;
    }
    const int w = size.cx;
    // A title still too wide moves left by half its excess, keeping its middle at x 321: at 600
    // pixels it starts at 57 - 36 = 21.
    titleLeft_ = 57 - (w > kTitleWidth ? (w - kTitleWidth) / 2 : 0);
    const int top = 20 + (48 - titleHeight_) / 2;
    // Eight white copies, shifted two pixels around the title, form its outline; the black text
    // must come last to lie on top.
    static constexpr POINT kOutline[] = {{2, 2}, {-2, -2}, {2, -2}, {-2, 2}, {0, 2}, {2, 0}, {-2, 0}, {0, -2}};
    SetTextColor(dc, kWhite);
    for (const POINT& o : kOutline) {
        RECT r{titleLeft_ + o.x, top + o.y, titleLeft_ + o.x + w, top + o.y + titleHeight_};
        DrawTextA(dc, newsTitle(), -1, &r, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
    }
    SetTextColor(dc, kBlack);
    RECT r{titleLeft_, top, titleLeft_ + w, top + titleHeight_};
    DrawTextA(dc, newsTitle(), -1, &r, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
}

void VNQCNewsDialog::composeNewsPage()
{
    ktCMemoryDC dc(nullptr);
    dc.select(pageBitmap_->handle());
    if (background_) dc.drawBitmap(0, 0, background_->handle(), {0, 0, kWidth, 660});
    else dc.fillRect(0, 0, kWidth, kHeight, RGB(236, 228, 204));
    SetBkMode(dc.hdc, TRANSPARENT);
    drawNewsTitle(dc.hdc);
    // The bitmap must leave this DC first, since drawPagePart selects it into its own and GDI
    // allows a bitmap in one DC at a time.
    dc.deselect();
    drawPagePart();
}

void VNQCNewsDialog::drawPagePart()
{
    ktCMemoryDC dc(nullptr);
    dc.select(pageBitmap_->handle());
    SetBkMode(dc.hdc, TRANSPARENT);
    SetTextColor(dc.hdc, kBlack);
    if (background_) dc.drawBitmap(20, 336, background_->handle(), {20, 336, 680, 636});
    else dc.fillRect(20, 336, 620, 636, RGB(236, 228, 204));
    HGDIOBJ old = SelectObject(dc.hdc, gameFont(kFont20));
    drawnLines_.clear();
    char line[256];
    // A negative position means no more text, so a page past the table draws no lines.
    int position = page_ < Briefing::kMaxPages ? pages_.starts[page_] : -1;
    for (int i = 0; i < Briefing::kNewsLines && position >= 0; ++i) {
        position = Briefing::nextNewsLine(line, newsText(), position, Briefing::kNewsWidth);
        // The last line can come back together with a negative position; it is still drawn, and
        // the loop then ends.
        if (position < 0 && !line[0]) break;
        size_t n = std::strlen(line);
        while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
        // Rows are 30 pixels apart and 20 high: the third (i = 2) spans y 396 to 416.
        RECT box{20, 336 + 30 * i, 620, 356 + 30 * i};
        DrawTextA(dc.hdc, line, -1, &box, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
        drawnLines_.emplace_back(line);
    }
    SelectObject(dc.hdc, old);
    // The page's own picture; a page without one keeps the picture drawn
    // last, so a run of pages can share one.
    if (VNQCGame* game = theGame()) {
        VNQCNewsPictureTable& table = game->newsPictures();
        const int record = table.find(page_, 1);
        const std::vector<uint8_t>* image = record >= 0 ? table.pictureAt(record) : nullptr;
        if (image && !image->empty()) {
            ktCBitmap picture;
            bool made = true;
            try {
                picture.createFromMemory(image->data(), image->size(), 0, 0);
            } catch (ktCError* e) {
                delete e;
                made = false;
            }
            // The old picture is wiped only after the new one has decoded, so an unreadable image
            // leaves the former in place.
            if (made && picture.handle()) {
                if (background_) dc.drawBitmap(20, 88, background_->handle(), {20, 88, 620, 328});
                const SIZE s = picture.getSize();
                dc.stretchBitmap(Briefing::fitBriefingPicture(s.cx, s.cy), picture.handle(), {0, 0, s.cx, s.cy});
                picture.release();
                pictureFromPage_ = page_;
            }
        }
    }
    dc.deselect();
}

void VNQCNewsDialog::showButtons()
{
    ShowWindow(GetDlgItem(hwnd, BackButton), page_ > 0 ? SW_SHOW : SW_HIDE);
    // Also true when there are no pages, so OK is still offered.
    const bool last = page_ >= pageCount_ - 1;
    ShowWindow(GetDlgItem(hwnd, NextButton), last ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(hwnd, OkButton), last ? SW_SHOW : SW_HIDE);
    // OK takes the place of Next, which may have held the focus and is now hidden.
    if (last) SetFocus(GetDlgItem(hwnd, OkButton));
}

void VNQCNewsDialog::showPreviousPage()
{
    if (page_ == 0) return;
    --page_;
    drawPagePart();
    InvalidateRect(hwnd, nullptr, FALSE);
    showButtons();
}

void VNQCNewsDialog::showNextPage()
{
    if (page_ >= pageCount_ - 1) return;
    ++page_;
    drawPagePart();
    InvalidateRect(hwnd, nullptr, FALSE);
    showButtons();
}

int VNQCNewsDialog::onInitDialog()
{
    SetWindowTextA(hwnd, "ニュース");
    composeNewsPage();
    new VNQCEventButton128x32(this, 0, BackButton, 352, kButtonY);
    new VNQCEventButton128x32(this, 1, NextButton, 492, kButtonY);
    (new VNQCEventButton120x32(this, 0, OkButton, 492, kButtonY))->setCaption("OK");
    // Needs the buttons created above, as it finds them by their ids.
    showButtons();
    // Grows the wanted client area by the window's borders and caption, so the page fits whole.
    RECT frame{0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)));
    placeOverOwner(frame.right - frame.left, frame.bottom - frame.top);
    return 0;
}

int VNQCNewsDialog::onCommand(WindowMessage&, int id, int)
{
    switch (id) {
    case BackButton: showPreviousPage(); return 1;
    case NextButton: showNextPage(); return 1;
    case OkButton: end(1); return 1;
    case IDOK:
    case IDCANCEL: return 1;  // neither Enter nor Escape closes the news
    default: return 0;
    }
}

int VNQCNewsDialog::onMessage(WindowMessage& m)
{
    // A right click closes the news from whichever page is shown, ending with 0 where OK gives 1.
    if (m.message == WM_RBUTTONDOWN) {
        end(0);
        return 1;
    }
    return onNoticeMessage(m, pageBitmap_.get()) ? 1 : 0;
}
