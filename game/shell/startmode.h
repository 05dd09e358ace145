// The start-mode question of a first start, and the developer switch.
#pragma once

#include "framework/dialog.h"

// Asks for the play mode and writes it to "SimpleMode"; it cannot be closed
// without a choice.
class VNQCStartModeDialog : public ktCDialog {
public:
    VNQCStartModeDialog();
    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
};

// Runs the dialog modally (the game object's start-up asks through this).
void runStartModeDialog();

// True only when the stored text of section/key is exactly the switch value.
bool readDeveloperSwitch(const char* section, const char* key);
bool isDeveloperMode();
