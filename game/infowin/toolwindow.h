// The tool window: the small palette over the map with the player's
// everyday switches (next troop and facility, hex size, map overlays, the
// openers of the information windows) and the end-of-phase or end-of-turn
// button. Every button only posts a command to the main window, which
// keeps the buttons current with the messages of ToolWindowMessage.
#pragma once

#include "framework/bitmap.h"
#include "framework/window.h"
#include "game/infowin/palettebuttons.h"

#include <memory>
#include <vector>

class VNQCBitmapButton;
class VNQCMainWindow;
class VNQCToolWindowSlots;

inline constexpr const char* kToolWindowClassName = "VNQC_TOOLWINDOW_CNAME";

// Button ids.
enum ToolButton : int {
    ToolNextTroop = 1000,
    ToolNextFacility = 1001,
    ToolTroopList = 1002,
    ToolCountryInfo = 1003,
    ToolConditionInfo = 1004,
    ToolRuleInfo = 1005,
    ToolHex16 = 1006,
    ToolHex32 = 1007,
    ToolHex48 = 1008,
    ToolWeaponList = 1009,
    ToolLandList = 1010,
    ToolHexFrame = 1011,
    ToolLabels = 1012,
    ToolBorder = 1013,
    ToolSupplyLine = 1014,
    ToolEndAction = 1016,
    ToolEndTurn = 1017,
};

// Messages the window takes: the main window posts them so that the
// buttons follow the game and the other windows.
enum ToolWindowMessage : UINT {
    WMUS_TOOL_HEX_SIZE = WM_USER + 105,             // the hex-size buttons from the display size
    WMUS_TOOL_PHASE_BUTTONS = WM_USER + 106,
    WMUS_TOOL_WEAPON_LIST_OPEN = WM_USER + 107,     // the latch of a window's button from its slot
    WMUS_TOOL_LAND_LIST_OPEN = WM_USER + 108,
    WMUS_TOOL_COUNTRY_INFO_OPEN = WM_USER + 109,
    WMUS_TOOL_TROOP_LIST_OPEN = WM_USER + 110,
    WMUS_TOOL_CONDITION_INFO_OPEN = WM_USER + 111,
    WMUS_TOOL_RULE_INFO_OPEN = WM_USER + 112,
    WMUS_TOOL_LABELS = WM_USER + 113,
    WMUS_TOOL_FLIP_HEX_FRAME = WM_USER + 114,
    WMUS_TOOL_PRODUCTION_PHASE = WM_USER + 116,
    WMUS_TOOL_ENABLE_END_ACTION = WM_USER + 117,
    WMUS_TOOL_DISABLE_END_ACTION = WM_USER + 118,
    WMUS_TOOL_DISABLE_PHASE_BUTTONS = WM_USER + 119,
    WMUS_TOOL_ENABLE_PHASE_BUTTONS = WM_USER + 120,
    WMUS_TOOL_DISABLE_END_TURN = WM_USER + 121,
    WMUS_TOOL_ENABLE_END_TURN = WM_USER + 122,
    WMUS_TOOL_FLIP_BORDER = WM_USER + 123,
    WMUS_TOOL_FLIP_SUPPLY_LINE = WM_USER + 124,
    WMUS_TOOL_INFO_BUTTONS = WM_USER + 125,
};

class VNQCToolWindow : public ktCWindow {
public:
    // slots: the main window's windows, which tell which ones are open
    // (null: none counts as open).
    VNQCToolWindow(ktCWindow* mainWindow, const VNQCToolWindowSlots* slots);
    ~VNQCToolWindow() override;

    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    VNQCBitmapButton* button(int id) const;
    const ktCBitmap* background() const { return background_.get(); }

    // The phase buttons and the information buttons as the game stands.
    void updatePhaseButtons();
    void updateInfoButtons();
    void updateHexSizeButtons();

private:
    bool build();
    void setLatch(int id, bool on);
    void flipLatch(int id);
    void enable(int id, bool on);
    void show(int id, bool on);
    void post(UINT message, WPARAM wParam = 0);
    bool isOpen(int slot) const;

    std::unique_ptr<ktCBitmap> background_;
    const VNQCToolWindowSlots* slots_;
    VNQCPaletteButtons buttons_;
};
