// The campaign briefing ("指令書"): the story, the mission with its
// minimap of blinking objectives, the orders with the sides, and, for the
// user's own army entering a map, the choice of the side it fights for.
// A modal dialog of 640 by 680 client pixels composed into one page
// bitmap; long texts scroll in a child view instead.
#pragma once

#include "framework/bitmap.h"
#include "framework/font.h"
#include "framework/window.h"
#include "game/data/hexgrid.h"
#include "game/editors/briefinglayout.h"
#include "game/shell/noticewindow.h"

#include <memory>
#include <string>
#include <vector>

class VNQCBitmapButton;

// The scrolling view of a scrolled story or mission text. It borrows its
// four pictures from the dialog and owns only its back buffer.
class VNQCBriefingBitmapWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_BRIEFINTBITMAPWINDOW_CNAME";
    static constexpr int kBufferWidth = 620, kBufferHeight = 504;
    enum Layout { StoryLayout = 0, MissionLayout = 1 };

    explicit VNQCBriefingBitmapWindow(ktCWindow* dialog);
    ~VNQCBriefingBitmapWindow() override;
    bool create() override;
    int onMessage(WindowMessage& m) override;

    void setBackground(ktCBitmap* b) { background_ = b; }
    void setPicture(ktCBitmap* b) { picture_ = b; }
    void setMinimap(ktCBitmap* b) { minimap_ = b; }
    void setTextLayer(ktCBitmap* b) { textLayer_ = b; }
    void setLayout(int layout) { layout_ = layout; }
    void setScrollRange(int height);
    void render();
    void renderMinimap();

    int position() const { return position_; }
    int rangeMaximum() const { return rangeMax_; }
    int page() const { return page_; }
    int layout() const { return layout_; }
    // Scrolls as the scroll bar's request does; true when it moved.
    bool scrollBy(int request, int thumb = 0);
    HBITMAP buffer() const { return buffer_ ? buffer_->handle() : nullptr; }

private:
    ktCWindow* dialog_;
    std::unique_ptr<ktCBitmap> buffer_;
    ktCBitmap* background_ = nullptr;
    ktCBitmap* picture_ = nullptr;
    ktCBitmap* minimap_ = nullptr;
    ktCBitmap* textLayer_ = nullptr;
    int layout_ = StoryLayout;
    int position_ = 0;
    int rangeMax_ = 0;
    int page_ = 336;
};

class VNQCBriefingDialog : public VNQCNoticeDialog {
public:
    enum Mode { StartMode = 0, ReviewMode = 1 };
    enum Section { StorySection = 0, MissionSection = 1, OrdersSection = 2, SideSection = 3 };
    enum ButtonId { BackButton = 1000, NextButton = 1001, OkButton = 1002, MapSettingsButton = 1003, FirstSideButton = 1004 };
    static constexpr int kWidth = 640, kHeight = 680;
    static constexpr UINT_PTR kBlinkTimer = 1;
    static constexpr UINT kBlinkMs = 100;
    static constexpr int kTextsSize = 16063;

    VNQCBriefingDialog(ktCWindow* owner, int mode);
    ~VNQCBriefingDialog() override;

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // What the dialog shows now, for its callers and tests.
    int section() const { return section_; }
    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    int lastPage() const { return pageCount_ > 0 ? pageCount_ - 1 : 0; }
    int chosenSide() const { return chosenSide_; }
    bool transferred() const { return transferred_; }
    bool offersSideChoice() const { return sideChoice_; }
    int blinkCounter() const { return blinkCounter_; }
    bool blinking() const { return timerRunning_; }
    const Briefing::PageTable& storyPages() const { return storyPages_; }
    const Briefing::PageTable& missionPages() const { return missionPages_; }
    const Briefing::PageTable& ordersPages() const { return ordersPages_; }
    const std::string& campaignMapText() const { return campaignText_; }
    ktCBitmap* pageBitmap() const { return pageBitmap_.get(); }
    ktCBitmap* minimap() const { return minimap_.get(); }
    POINT minimapOrigin() const { return minimapOrigin_; }
    const std::vector<POINT>& blinkPoints() const { return blinkPoints_; }
    VNQCBriefingBitmapWindow* view() const { return view_; }
    // Whether a picture was drawn into the picture box of the current page.
    bool pictureShown() const { return pictureShown_; }
    // The text drawn on the page last, line by line (for the tests).
    const std::vector<std::string>& drawnLines() const { return drawnLines_; }

    // The first section by mode and forms.
    int firstSection() const;

private:
    const char* field(int offset) const { return reinterpret_cast<const char*>(texts_.data()) + offset; }
    const char* storyText() const;
    const char* ordersFirstText() const;
    int storyForm() const;
    int missionForm() const;
    bool hasBackgrounds() const;
    void loadBitmaps();
    void loadCampaignMapText();
    void paginate();
    int pageCountOf(int section) const;
    void enterSection(int section, bool atLastPage);
    void composeSection();
    void showStoryView();
    void showMissionView();
    void drawSideTexts(HDC dc);
    void drawPage();
    void drawTitle(HDC dc);
    void drawHeading(HDC dc);
    void drawStoryPicture(HDC dc);
    void drawLine(HDC dc, const char* text, const RECT& box);
    void restore(HDC dc, ktCBitmap* from, const RECT& r);
    void buildMinimap();
    void buildStoryLayer();
    void buildMissionLayer();
    void blinkObjectives();
    void applyButtonRule();
    void updateBackButton();
    void createSideButtons();
    void showSideButtons();
    void removeSideButtons();
    void repaint();
    void stopTimer();
    void startTimer();
    void moveNext();
    void moveBack();
    void confirm();
    void onEnter();
    void showMapSettings();
    void playMoveSound(int slot);

    int mode_;
    std::vector<uint8_t> texts_;
    bool transferred_ = false;
    bool sideChoice_ = false;
    int chosenSide_ = -1;
    std::string campaignText_;
    int section_ = StorySection;
    int page_ = 0;
    int pageCount_ = 0;
    Briefing::PageTable storyPages_, missionPages_, ordersPages_;
    int pixelSize_ = 1, step_ = 1;
    POINT minimapOrigin_{0, 0};
    std::vector<HexPoint> objectives_, transportGoals_;
    std::vector<POINT> blinkPoints_;
    bool timerRunning_ = false;
    int blinkCounter_ = 0;
    std::unique_ptr<ktCBitmap> pageBitmap_, storyBackground_, missionBackground_, ordersBackground_, sideBackground_;
    std::unique_ptr<ktCBitmap> briefingPicture_, minimap_, textLayer_;
    ktCFont titleFont_, headingFont_;
    VNQCBriefingBitmapWindow* view_ = nullptr;
    std::vector<VNQCBitmapButton*> sideButtons_;
    bool pictureShown_ = false;
    std::vector<std::string> drawnLines_;
};
