// The battle-results table ("戦果表"): eighteen numbers about the viewing
// country against the others (turns, funds, strategic stock, troop members
// and facilities) on a fixed 432 x 284 picture. The close request is
// WMUS_CLOSE_SENKAINFO.
#pragma once

#include "framework/bitmap.h"
#include "framework/window.h"
#include "game/infowin/drawntext.h"
#include "game/infowin/infowindowmessages.h"

#include <cstdint>
#include <memory>
#include <string>

class VNQCGame;

// A cell's text: "%9d", at most 999999999, "--------" below 0.
std::string formatSenkaValue(int64_t value);

class VNQCSenkaInfoWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_SENKAINFOWINDOW_CNAME";
    static constexpr int kWidth = 432, kHeight = 284;

    explicit VNQCSenkaInfoWindow(ktCWindow* mainWindow);
    bool create() override;
    int onMessage(WindowMessage& m) override;
    void compose();
    void setTextLog(VNQCTextLog* log) { log_ = log; }
    const ktCBitmap* canvas() const { return canvas_.get(); }

private:
    void post(UINT message);
    ktCWindow* main_;
    std::unique_ptr<ktCBitmap> canvas_;
    std::unique_ptr<ktCBitmap> background_;
    VNQCTextLog* log_ = nullptr;
};

// The slot maker the program gives the main window.
ktCWindow* makeSenkaInfoWindow(ktCWindow* owner, ktCWindow*);
void installSenkaInfoWindow();
