// The news of a finished map: a title and a text in pages of ten lines,
// each page with the picture the scenario gives it. A modal dialog of 640
// by 680 client pixels composed into one page bitmap.
#pragma once

#include "framework/bitmap.h"
#include "framework/font.h"
#include "game/editors/briefinglayout.h"
#include "game/shell/noticewindow.h"

#include <memory>
#include <string>
#include <vector>

class VNQCNewsDialog : public VNQCNoticeDialog {
public:
    enum ButtonId { BackButton = 1000, NextButton = 1001, OkButton = 1002 };
    static constexpr int kWidth = 640, kHeight = 680;

    explicit VNQCNewsDialog(ktCWindow* owner);
    ~VNQCNewsDialog() override;

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    const Briefing::PageTable& pages() const { return pages_; }
    ktCBitmap* pageBitmap() const { return pageBitmap_.get(); }
    // The title's font height (48, or 28 for a long title) and its left edge.
    int titleHeight() const { return titleHeight_; }
    int titleLeft() const { return titleLeft_; }
    // The page index whose picture the box shows now (-1: none yet).
    int pictureFromPage() const { return pictureFromPage_; }
    const std::vector<std::string>& drawnLines() const { return drawnLines_; }

private:
    const char* newsTitle() const;
    const char* newsText() const;
    void composeNewsPage();
    void drawNewsTitle(HDC dc);
    void drawPagePart();
    void showPreviousPage();
    void showNextPage();
    void showButtons();

    std::vector<uint8_t> texts_;
    std::unique_ptr<ktCBitmap> pageBitmap_, background_;
    ktCFont titleFont_, smallTitleFont_;
    Briefing::PageTable pages_;
    int page_ = 0;
    int pageCount_ = 1;
    int titleHeight_ = 48;
    int titleLeft_ = 57;
    int pictureFromPage_ = -1;
    std::vector<std::string> drawnLines_;
};
