// The phase guidance shown at the start of a phase, and a short message
// that closes itself while another player's actions are replayed.
#pragma once

#include "framework/dialog.h"

#include <string>

// What both small dialogs share: they end with a value, the close box ends
// them with closeValue, and a drag keeps them reachable.
class VNQCSmallModalDialog : public ktCDialog {
public:
    VNQCSmallModalDialog(int templateId, ktCWindow* owner, int closeValue);
    int onMessage(WindowMessage& m) override;

private:
    int closeValue_;
};

class VNQCPhaseGuideDialog : public VNQCSmallModalDialog {
public:
    VNQCPhaseGuideDialog(ktCWindow* mainWindow, int phase);

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // Caption and message of a phase; empty for phases without guidance.
    static const char* captionOf(int phase);
    static const char* messageOf(int phase);

private:
    int phase_;
};

class VNQCTimedMessageDialog : public VNQCSmallModalDialog {
public:
    VNQCTimedMessageDialog(ktCWindow* owner, const char* caption, const char* message, bool twoButtons);

    // 1 for OK or Yes; 0 for No, the close box or the automatic close.
    int run();

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // The width of the message line: 6 pixels a byte, at least 184 with two
    // buttons and 128 with one.
    static int textWidthFor(const char* message, bool twoButtons);

private:
    std::string caption_;
    std::string message_;
    int charWidth_ = 6;
    bool twoButtons_;
};
