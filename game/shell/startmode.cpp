/*
 * Asks for the play mode in a modal dialog and stores the answer as a number in the settings;
 * separate helpers compare a stored text with a fixed value. A mode button is the way out of the
 * dialog: its command writes the choice, sets the result and destroys the window, while a close
 * request is swallowed.
 */
#include "game/shell/startmode.h"

#include "framework/settings.h"
#include "game/data/settingkeys.h"
#include "game/shell/resource.h"

#include <cstring>

namespace {

constexpr const char* kDeveloperSwitchValue = "MOSK";

}  // namespace

VNQCStartModeDialog::VNQCStartModeDialog() : ktCDialog(MAKEINTRESOURCEA(IDD_START_MODE), nullptr, nullptr) {}

int VNQCStartModeDialog::onInitDialog()
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT own{};
    GetWindowRect(hwnd, &own);
    int width = own.right - own.left;
    int height = own.bottom - own.top;
    SetWindowPos(hwnd, nullptr, ((area.right - area.left) - width) / 2, ((area.bottom - area.top) - height) / 2, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER);
    return 0;
}

int VNQCStartModeDialog::onMessage(WindowMessage& m)
{
    // Without a choice the game cannot start: the close box does nothing.
    return m.message == WM_CLOSE ? 1 : 0;
}

int VNQCStartModeDialog::onCommand(WindowMessage&, int commandId, int)
{
    if (commandId < IDC_MODE_SIMPLE || commandId > IDC_MODE_STRATEGIC) return 0;
    // The stored mode is the button's distance from IDC_MODE_SIMPLE: that button gives 0, the next
    // id 1. The mode buttons' ids must therefore stay consecutive.
    ktCProfile(kEnvironmentSection, settingKey(SettingSimpleMode)).writeInt(commandId - IDC_MODE_SIMPLE);
    result = 1;
    destroy();
    return 1;
}

void runStartModeDialog()
{
    VNQCStartModeDialog dialog;
    dialog.create();
}

bool readDeveloperSwitch(const char* section, const char* key)
{
    char value[256] = {};
    ktCProfile(section, key).readRaw("", value, sizeof value);
    return std::strcmp(value, kDeveloperSwitchValue) == 0;
}

bool isDeveloperMode()
{
    return readDeveloperSwitch(kEnvironmentSection, settingKey(SettingDeveloperSwitch));
}
