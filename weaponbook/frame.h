// The encyclopedia's start and its one top-level window: the frame carries
// the menu, holds the panel, owns the selection dialog while it is open and
// shows the version box.
#pragma once

#include "framework/dialog.h"
#include "framework/window.h"

class ktCApp;
class VNQCWeaponBookPanel;
class VNQCWeaponSelectDialog;

class VNQCWeaponBookFrame : public ktCFrameWindow {
public:
    static constexpr int kClientWidth = 720;
    static constexpr int kClientHeight = 660;

    VNQCWeaponBookFrame();
    ~VNQCWeaponBookFrame() override;

    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    void open();
    void closeAll();
    void closeSelection();
    void applySelection();
    void showDeviceError();

    BOOL savedScreenSaver = FALSE;
    VNQCWeaponBookPanel* panel = nullptr;
    VNQCWeaponSelectDialog* selection = nullptr;
};

class VNQCWeaponBookAboutDialog : public ktCDialog {
public:
    explicit VNQCWeaponBookAboutDialog(ktCWindow* parent);
    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
};

// Why a start is refused (screen size or DirectX), or null when it may go on.
const char* screenSizeRefusal(int width, int height);

void weaponBookRun(ktCApp& app);
