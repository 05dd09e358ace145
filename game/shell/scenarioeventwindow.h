// The window of one of the scenario's authored events: a title, an
// optional picture and up to five pages of five lines, with previous, next
// and close buttons. splitTextLine breaks Shift-JIS text into display lines
// for it and for the country entry notice.
#pragma once

#include "game/shell/noticewindow.h"

#include <cstddef>
#include <memory>

// Copies the next display line of text from position into destination (at
// most limit bytes and the terminator): a double-byte character stays whole
// on one line, an LF ends the line and is kept, a CR is dropped. Answers
// the position of the next line, or -1 when the text had nothing more
// (position -1 gives an empty line and -1).
int splitTextLine(char* destination, const char* text, int position, int limit);

class VNQCScenarioEventDialog : public VNQCNoticeDialog {
public:
    VNQCScenarioEventDialog(ktCWindow* owner, int eventIndex);
    ~VNQCScenarioEventDialog() override;

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    static constexpr int kPages = 5;
    static constexpr int kLinesPerPage = 5;
    static constexpr int kLineBytes = 44;
    static constexpr int kPictureWidth = 289;
    static constexpr int kPanelWidth = 479;
    static constexpr int kHeight = 256;
    enum ButtonId { PreviousButton = 1000, NextButton = 1001, CloseButton = 1002 };

    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    int pictureWidth() const { return pictureWidth_; }
    bool hasBackground() const { return background_ != nullptr; }

private:
    void paginate(const char* body);
    void drawPage();
    void showPageButtons(bool moveFocus);

    std::unique_ptr<ktCBitmap> background_;
    std::unique_ptr<ktCBitmap> textPanel_;
    bool timerArmed_ = false;
    int eventIndex_;
    int pictureWidth_ = 0;
    int page_ = 0;
    int pageCount_ = 0;
    int pageStarts_[kPages] = {-1, -1, -1, -1, -1};
};
