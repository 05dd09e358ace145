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

// What the buttons post to the main window.
enum ToolWindowRequest : UINT {
    WMUS_TOOLREQ_TROOP_LIST = WM_USER + 122,
    WMUS_TOOLREQ_COUNTRY_INFO = WM_USER + 123,
    WMUS_TOOLREQ_CONDITION_INFO = WM_USER + 124,
    WMUS_TOOLREQ_RULE_INFO = WM_USER + 125,
    WMUS_TOOLREQ_HEX_WIDTH = WM_USER + 126,  // wParam 16, 32 or 48
    WMUS_TOOLREQ_HEX_FRAME = WM_USER + 127,
    WMUS_TOOLREQ_VISUAL_MAP = WM_USER + 128,
    WMUS_TOOLREQ_LABELS = WM_USER + 129,
    WMUS_TOOLREQ_WEAPON_LIST = WM_USER + 131,
    WMUS_TOOLREQ_LAND_LIST = WM_USER + 132,
    WMUS_TOOLREQ_NEXT_TROOP = WM_USER + 135,
    WMUS_TOOLREQ_NEXT_FACILITY = WM_USER + 136,
    WMUS_TOOLREQ_BORDER = WM_USER + 198,
    WMUS_TOOLREQ_SUPPLY_LINE = WM_USER + 199,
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
