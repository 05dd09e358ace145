// The version information of the help menu: the program's icon, its title,
// its version and the rights line, with an OK button.
#pragma once

#include "framework/dialog.h"

class VNQCAboutDialog : public ktCDialog {
public:
    enum ControlId { TitleText = 1000, VersionText = 1001, RightsText = 1002, OkButton = 1003 };
    static constexpr int kClientWidth = 308, kClientHeight = 98;

    explicit VNQCAboutDialog(ktCWindow* owner);

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
};

// The texts the dialog shows, in control order.
extern const char* const kAboutTitle;
extern const char* const kAboutVersion;
extern const char* const kAboutRights;
