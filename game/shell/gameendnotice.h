// The notice of why a country's game has ended. It asks the main window
// for the fanfare while it is open and closes once at least eight seconds
// have passed and the fanfare has finished, or at a click.
#pragma once

#include "game/shell/noticewindow.h"

#include <memory>

class VNQCMainWindow;

class VNQCGameEndNotice : public VNQCNoticeDialog {
public:
    VNQCGameEndNotice(VNQCMainWindow* mainWindow, int country, int reason);
    ~VNQCGameEndNotice() override;

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;

    static constexpr int kWidth = 456;
    static constexpr int kHeight = 400;
    static constexpr int kReasons = 8;
    // The picture number (1-5), the particle after the country's name and
    // the reason's text; reasons outside 0-7 read as 0.
    static int pictureNumber(int reason);
    static const char* particleOf(int reason);
    static const char* textOf(int reason);
    bool hasPicture() const { return picture_ != nullptr; }

private:
    void writeTexts();

    VNQCMainWindow* mainWindow_;
    std::unique_ptr<ktCBitmap> picture_;
    int country_;
    int reason_;
    bool closingTimer_ = false;
    bool fanfarePoll_ = false;
};
