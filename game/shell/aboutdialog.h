// The version information: the program icon, the title, the version and the
// rights line, with an OK button.
#pragma once

#include "framework/dialog.h"

class VNQCAboutDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 126;
    enum Item { ItemTitle = 1000, ItemVersion = 1001, ItemRights = 1002, ItemOk = 1003 };
    static constexpr int kClientWidth = 308, kClientHeight = 98;
    // How far right of and below the template's place the dialog opens.
    static constexpr int kOffsetX = 220, kOffsetY = 40;
    static constexpr const char* kTitle = "Varnokクォーラント3.0";
    static constexpr const char* kVersion = "Version 1.00";
    static constexpr const char* kRights = "(C) Varnok Quorant 開発チーム";

    explicit VNQCAboutDialog(ktCWindow* owner);

    // Modal: 0 after OK or the close box (as after a failure to open).
    int run();

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
};
