/*
 * Shows one scenario event as a dialog whose title, picture and text are drawn into a memory
 * bitmap, background_, which is then handed to the base class with its messages. The constructor
 * loads the bitmaps, and onInitDialog splits the body into pages and draws the fixed parts and the
 * first page. On a page change onCommand copies the untouched textPanel_ over the old text before
 * drawPage writes the new. Paging and drawing both use splitTextLine with the same limit, so their
 * line breaks agree.
 */
#include "game/shell/scenarioeventwindow.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/sjistext.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/gamesound.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "game/shell/windowhelpers.h"

#include <cstring>

namespace {

constexpr UINT_PTR kEventTimer = 1;
constexpr UINT kEventTimerMs = 8000;
constexpr int kBitmapWidth = 768;

// A file that cannot be loaded gives null, not an error, so users of the result test it before
// drawing. The caught error object belongs to this handler, which deletes it.
std::unique_ptr<ktCBitmap> loadPart(int left, int top, int right, int bottom)
{
    auto part = std::make_unique<ktCBitmap>();
    try {
        part->loadFilePart(dataPath("event.bmp", DataFolderBitmap).c_str(), left, top, right, bottom);
        return part;
    } catch (ktCError* e) {
        delete e;  // the window shows without its background
        return nullptr;
    }
}

// Points into the game's own table and must not be freed. Null without a game or for an index
// outside the table.
const ScenarioEvent* eventAt(int index)
{
    VNQCGame* game = theGame();
    if (!game || index < 0 || index >= VNQCScenarioEventTable::kSize) return nullptr;
    return &game->scenarioEvents().record(index);
}

}  // namespace

// Copies one line of at most limit bytes and returns where the next begins, or -1 when no text is
// left. The destination needs limit + 1 bytes. With limit 4, "ab\ncd" gives "ab\n" and 3, then
// "cd" and 5, then an empty line and -1.
int splitTextLine(char* destination, const char* text, int position, int limit)
{
    destination[0] = '\0';
    if (position < 0 || !text) return -1;
    int out = 0;
    int p = position;
    while (out < limit) {
        const unsigned char c = static_cast<unsigned char>(text[p]);
        if (c == '\0') {
            destination[out] = '\0';
            return out == 0 && p == position ? -1 : p;
        }
        // Dropped, so a carriage return with a line feed counts as one break and takes no room in
        // the line.
        if (c == '\r') {
            ++p;
            continue;
        }
        if (c == '\n') {
            destination[out++] = '\n';
            destination[out] = '\0';
            return p + 1;
        }
        if (isShiftJisLeadByte(c) && text[p + 1] != '\0') {
            // A two-byte character is not split: with limit 5 and four bytes written, the pair
            // would end at 6, so the line closes at four.
            if (out > limit - 2) break;  // the pair goes to the next line
            destination[out++] = text[p++];
            destination[out++] = text[p++];
            continue;
        }
        destination[out++] = text[p++];
    }
    destination[out] = '\0';
    return p;
}

VNQCScenarioEventDialog::VNQCScenarioEventDialog(ktCWindow* owner, int eventIndex)
    : VNQCNoticeDialog(IDD_NOTICE, owner), eventIndex_(eventIndex)
{
    dragByAnyPoint_ = true;
    textPanel_ = loadPart(309, 0, kBitmapWidth, kHeight);
    const ScenarioEvent* event = eventAt(eventIndex_);
    // Without a picture the window loses its left part: the offset becomes 0 and the background is
    // cut from kPictureWidth onwards. Later x positions add pictureWidth_ and so fit both layouts.
    pictureWidth_ = event && event->pictureKey != 0 ? kPictureWidth : 0;
    background_ = loadPart(kPictureWidth - pictureWidth_, 0, kBitmapWidth, kHeight);
}

VNQCScenarioEventDialog::~VNQCScenarioEventDialog()
{
    // This is the bitmap's own release(), reached through the arrow; the unique_ptr still deletes
    // the object afterwards.
    if (background_) background_->release();
    if (textPanel_) textPanel_->release();
}

// Runs through the body as drawPage will, but keeps just the offset at which each page starts.
// Text beyond kPages pages is not shown.
void VNQCScenarioEventDialog::paginate(const char* body)
{
    for (int& start : pageStarts_) start = -1;
    char line[kLineBytes + 2];
    int position = 0;
    for (int n = 0; n < kPages * kLinesPerPage; ++n) {
        const int start = position;
        position = splitTextLine(line, body, position, kLineBytes);
        // Tested before the start is recorded, so text that ends exactly with a page opens no
        // empty one, and an empty body gives no page at all.
        if (position < 0 && line[0] == '\0') break;
        if (n % kLinesPerPage == 0) pageStarts_[n / kLinesPerPage] = start;
        if (position < 0) break;
    }
    // Pages are filled from the front, so the first -1 marks the end of the used ones.
    pageCount_ = 0;
    while (pageCount_ < kPages && pageStarts_[pageCount_] >= 0) ++pageCount_;
}

// Draws the current page over whatever background_ holds, so the text area must be clean
// beforehand. With no pages it returns early, as the first start would be -1.
void VNQCScenarioEventDialog::drawPage()
{
    const ScenarioEvent* event = eventAt(eventIndex_);
    if (!event || !background_ || !background_->handle() || pageCount_ == 0) return;
    // One zeroed byte more than the field, which ends a body that fills it completely.
    char body[sizeof event->body + 1] = {};
    std::memcpy(body, event->body, sizeof event->body);
    ktCMemoryDC dc(nullptr);
    dc.select(background_->handle());
    SetBkMode(dc.hdc, TRANSPARENT);
    SetTextColor(dc.hdc, PALETTERGB(255, 255, 255));
    HGDIOBJ oldFont = SelectObject(dc.hdc, gameFont(2));
    char line[kLineBytes + 2];
    int position = pageStarts_[page_];
    for (int k = 0; k < kLinesPerPage && position >= 0; ++k) {
        position = splitTextLine(line, body, position, kLineBytes);
        const size_t n = std::strlen(line);
        // The line feed has done its work in the split and is removed, as the text is drawn in
        // single-line mode.
        if (n && line[n - 1] == '\n') line[n - 1] = '\0';
        // Rows are 20 pixels high and 30 apart: the first spans 54 to 74, the second 84 to 104.
        RECT box{pictureWidth_ + 19, 54 + 30 * k, pictureWidth_ + 459, 74 + 30 * k};
        DrawTextA(dc.hdc, line, -1, &box, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE);
    }
    SelectObject(dc.hdc, oldFont);
    dc.deselect();
}

void VNQCScenarioEventDialog::showPageButtons(bool moveFocus)
{
    HWND previous = GetDlgItem(hwnd, PreviousButton);
    HWND next = GetDlgItem(hwnd, NextButton);
    const bool showPrevious = page_ > 0;
    const bool showNext = page_ < pageCount_ - 1;
    if (previous) ShowWindow(previous, showPrevious ? SW_SHOW : SW_HIDE);
    if (next) ShowWindow(next, showNext ? SW_SHOW : SW_HIDE);
    if (!moveFocus) return;
    // A button that has just been hidden must not keep the focus. With three pages, the first puts
    // it on Next, the last on Close, and the middle one, where both buttons show, leaves it where
    // it was.
    if (!showNext) {
        SetFocus(GetDlgItem(hwnd, CloseButton));
    } else if (!showPrevious) {
        SetFocus(next);
    }
}

int VNQCScenarioEventDialog::onInitDialog()
{
    const ScenarioEvent* event = eventAt(eventIndex_);
    char body[sizeof(ScenarioEvent::body) + 1] = {};
    if (event) std::memcpy(body, event->body, sizeof event->body);
    // Paging comes first, because the buttons' visibility and drawPage depend on the page count.
    paginate(body);
    page_ = 0;
    new VNQCEventButton80x32(this, 0, PreviousButton, pictureWidth_ + 119, 208);
    new VNQCEventButton80x32(this, 1, NextButton, pictureWidth_ + 219, 208);
    // The face is plain (the editors' OK shares it): the name is written.
    (new VNQCEventButton120x32(this, 0, CloseButton, pictureWidth_ + 339, 208))->setCaption("閉じる");
    showPageButtons(false);
    // Title and picture are drawn once. The title ends at y 36 and the picture lies left of the
    // text, so the page change, which restores from y 54 down, leaves both intact.
    if (event && background_ && background_->handle()) {
        ktCMemoryDC dc(nullptr);
        dc.select(background_->handle());
        SetBkMode(dc.hdc, TRANSPARENT);
        SetTextColor(dc.hdc, PALETTERGB(255, 255, 255));
        HGDIOBJ oldFont = SelectObject(dc.hdc, gameFont(0));
        char title[sizeof event->title + 1] = {};
        std::memcpy(title, event->title, sizeof event->title);
        RECT box{pictureWidth_ + 19, 14, pictureWidth_ + 740, 36};
        DrawTextA(dc.hdc, title, -1, &box, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE);
        if (pictureWidth_) {
            // theGame() needs no test here: event is not null, and eventAt finds one only through
            // a game.
            const std::vector<uint8_t>* picture = theGame()->scenarioEvents().pictureAt(eventIndex_);
            if (picture && !picture->empty()) drawPictureFitted(dc.hdc, picture->data(), picture->size(), {8, 8, 288, 248});
        }
        SelectObject(dc.hdc, oldFont);
        dc.deselect();
    }
    drawPage();
    VNQCGame* game = theGame();
    // The sound needs the main window as owner; under another owner the dialog opens silently.
    auto* main = dynamic_cast<VNQCMainWindow*>(owner_);
    if (main && game && game->options().flag(OptPlaySE)) main->playSound(SoundCall);
    placeOverOwner(pictureWidth_ + kPanelWidth, kHeight);
    SetTimer(hwnd, kEventTimer, kEventTimerMs, nullptr);
    timerArmed_ = true;
    return 1;
}

int VNQCScenarioEventDialog::onCommand(WindowMessage&, int id, int)
{
    switch (id) {
    case PreviousButton:
    case NextButton:
        if (id == PreviousButton && page_ > 0) --page_;
        if (id == NextButton && page_ < pageCount_ - 1) ++page_;
        // Source and target both start at y 54, so the clean strip lands where it came from.
        // Without this the new page would be written across the old one.
        if (background_ && background_->handle() && textPanel_ && textPanel_->handle()) {
            ktCMemoryDC dc(nullptr);
            dc.select(background_->handle());
            dc.drawBitmap(pictureWidth_ + 20, 54, textPanel_->handle(), {0, 54, kPanelWidth - 20, kHeight});
            dc.deselect();
        }
        drawPage();
        showPageButtons(true);
        {
            // Only the text area is repainted, and without erasing.
            RECT area{pictureWidth_, 54, pictureWidth_ + 478, kHeight};
            InvalidateRect(hwnd, &area, FALSE);
        }
        return 1;
    case CloseButton:
        end(1);
        return 1;
    default:
        return 0;
    }
}

int VNQCScenarioEventDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_TIMER:
        // The timer only keeps the window awake; nothing is tied to it.
        return 1;
    // Undoes what onInitDialog started, the timer and the sound. The flag prevents killing a timer
    // that was not set, and 0 lets the normal handling go on.
    case WM_DESTROY:
        if (timerArmed_) KillTimer(hwnd, kEventTimer);
        timerArmed_ = false;
        if (auto* main = dynamic_cast<VNQCMainWindow*>(owner_)) main->stopSound(SoundCall);
        return 0;
    default:
        return onNoticeMessage(m, background_.get()) ? 1 : 0;
    }
}
