// The notice at the start of a transferred campaign's game that tells which
// side the player joins: the sides' colour keywords and a sentence, on a
// part of "country.bmp", with one button.
#pragma once

#include "game/shell/noticewindow.h"

#include <memory>
#include <string>

class VNQCCountryEntryWindow : public VNQCNoticeDialog {
public:
    explicit VNQCCountryEntryWindow(ktCWindow* owner);
    ~VNQCCountryEntryWindow() override;

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 140;
    static constexpr int kLineBytes = 24;
    static constexpr int kButtonId = 1000;
    // The keywords of the user's countries, run together, and the sentence.
    static std::string entryText();

private:
    std::unique_ptr<ktCBitmap> background_;
};
