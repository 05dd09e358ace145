// The two ways the game's tool and information dialogs run: always
// modeless, or modal or modeless as the owner chooses.
#pragma once

#include "framework/dialog.h"

// Joins the application's modeless chain for its whole life, so the message
// loop gives it Tab, Enter and Escape.
class VNQCModelessDialog : public ktCDialog {
public:
    VNQCModelessDialog(const char* dialogTemplate, ktCWindow* parent);
    ~VNQCModelessDialog() override;
};

class VNQCDualModeDialog : public ktCDialog {
public:
    VNQCDualModeDialog(const char* dialogTemplate, ktCWindow* parent, bool modeless,
                       const DialogControlEntry* controlTable = nullptr);
    ~VNQCDualModeDialog() override;

    // Modeless: creates the window (true when there is one). Modal: runs the
    // dialog to its end and keeps its end value as result (true unless the
    // system could not run it).
    bool show();
    // Modeless: destroys the window. Modal: ends with the stored result.
    void close();

    bool create() override { return show(); }
    void destroy() override { close(); }

    bool isModeless() const { return modeless != 0; }

    int32_t modeless = 0;
};
