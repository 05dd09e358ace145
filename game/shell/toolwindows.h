// The main window's twenty tool-window slots: which slot holds which
// modeless window, the "Show" keys that remember a window was left open,
// and the column and filter windows that go with their lists.
#pragma once

#include "framework/window.h"

enum ToolWindowSlot {
    SlotLandList,
    SlotLandMoveList,
    SlotLandAvoidList,
    SlotWeaponList,
    SlotRuleInfo,
    SlotToolWindow,
    SlotThinkProgress,
    SlotTroopList,
    SlotDestroyTroopList,
    SlotCountryInfo,
    SlotConditionInfo,
    SlotLandTransportList,
    SlotAutoMove,
    SlotCampaignDeploy,
    SlotSenkaInfo,
    SlotHistory,
    SlotHistoryOption,
    SlotTroopListOption,
    SlotLandListOption,
    SlotWinInfo,
    kToolWindowSlotCount
};

class VNQCToolWindowSlots {
public:
    VNQCToolWindowSlots() = default;
    VNQCToolWindowSlots(const VNQCToolWindowSlots&) = delete;
    VNQCToolWindowSlots& operator=(const VNQCToolWindowSlots&) = delete;

    ktCWindow* window(ToolWindowSlot slot) const { return windows_[slot]; }
    bool isOpen(ToolWindowSlot slot) const { return windows_[slot] != nullptr; }

    // Writes the slot's "Show" key as 1. Openers do it before they make the
    // window, so a window that fails to come up is still tried next game.
    void rememberShown(ToolWindowSlot slot) const;
    // Stores the window its opener has made.
    void place(ToolWindowSlot slot, ktCWindow* window) { windows_[slot] = window; }
    // Writes the slot's "Show" key as 0, destroys the window and empties the
    // slot; a list takes its companion window with it. Nothing happens to an
    // empty slot, so its key stays as it was.
    void close(ToolWindowSlot slot);
    // Destroys the window and empties the slot; the "Show" key stays.
    void dismiss(ToolWindowSlot slot);
    // The end of a game: the game's windows go, their "Show" keys stay, so
    // the next game opens them again.
    void closeGameWindows();
    // The main window's own end: its native children are already gone.
    void forgetAll();

    // The "Show" key of a slot, null when the slot has none.
    static const char* showKey(ToolWindowSlot slot);
    // The companion (column or filter window) of a list, or the slot itself.
    static ToolWindowSlot companionOf(ToolWindowSlot list);

    // Companion windows are shown and hidden, not destroyed.
    void toggleCompanion(ToolWindowSlot list);
    bool isCompanionVisible(ToolWindowSlot list) const;
    // Places the companion at the list's right edge, level with the list's
    // client top, directly behind the list.
    void dockCompanion(ToolWindowSlot list);

    // Posts WM_USER + n to the window of the slot when it is open.
    void notify(ToolWindowSlot slot, int n, WPARAM wParam = 0, LPARAM lParam = 0) const;

private:

    ktCWindow* windows_[kToolWindowSlotCount] = {};
};
