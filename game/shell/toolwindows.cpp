#include "game/shell/toolwindows.h"

#include "framework/settings.h"
#include "game/data/settingkeys.h"

namespace {

void writeShowKey(ToolWindowSlot slot, bool shown)
{
    if (const char* key = VNQCToolWindowSlots::showKey(slot)) ktCProfile(kEnvironmentSection, key).writeBool(shown);
}

}  // namespace

const char* VNQCToolWindowSlots::showKey(ToolWindowSlot slot)
{
    switch (slot) {
    case SlotRuleInfo: return settingKey(SettingShowRuleInfo);
    case SlotToolWindow: return settingKey(SettingShowTool);
    case SlotTroopList: return settingKey(SettingShowTroopList);
    case SlotDestroyTroopList: return settingKey(SettingShowDestroyTroopList);
    case SlotCountryInfo: return settingKey(SettingShowCountryInfo);
    case SlotConditionInfo: return settingKey(SettingShowConditionInfo);
    case SlotSenkaInfo: return settingKey(SettingShowSenkaInfo);
    case SlotHistory: return settingKey(SettingShowActionHistory);
    case SlotWinInfo: return settingKey(SettingShowWinInfo);
    default: return nullptr;
    }
}

ToolWindowSlot VNQCToolWindowSlots::companionOf(ToolWindowSlot list)
{
    switch (list) {
    case SlotLandList: return SlotLandListOption;
    case SlotTroopList: return SlotTroopListOption;
    case SlotHistory: return SlotHistoryOption;
    default: return list;
    }
}

void VNQCToolWindowSlots::rememberShown(ToolWindowSlot slot) const
{
    writeShowKey(slot, true);
}

void VNQCToolWindowSlots::dismiss(ToolWindowSlot slot)
{
    ktCWindow* window = windows_[slot];
    if (!window) return;
    // Emptied first: a window that reports its own end finds no slot.
    windows_[slot] = nullptr;
    window->destroy();
}

void VNQCToolWindowSlots::close(ToolWindowSlot slot)
{
    if (!windows_[slot]) return;
    writeShowKey(slot, false);
    dismiss(slot);
    ToolWindowSlot companion = companionOf(slot);
    if (companion != slot) dismiss(companion);
}

void VNQCToolWindowSlots::closeGameWindows()
{
    static constexpr ToolWindowSlot kGameWindows[] = {
        SlotTroopList, SlotTroopListOption, SlotDestroyTroopList, SlotCountryInfo, SlotToolWindow, SlotAutoMove,
        SlotConditionInfo, SlotSenkaInfo, SlotRuleInfo, SlotWinInfo, SlotHistory, SlotHistoryOption,
    };
    for (ToolWindowSlot slot : kGameWindows) dismiss(slot);
}

void VNQCToolWindowSlots::forgetAll()
{
    for (ktCWindow*& window : windows_) window = nullptr;
}

void VNQCToolWindowSlots::toggleCompanion(ToolWindowSlot list)
{
    ktCWindow* companion = windows_[companionOf(list)];
    if (companionOf(list) == list || !companion) return;
    ShowWindow(companion->hwnd, IsWindowVisible(companion->hwnd) ? SW_HIDE : SW_SHOW);
    UpdateWindow(companion->hwnd);
}

bool VNQCToolWindowSlots::isCompanionVisible(ToolWindowSlot list) const
{
    ktCWindow* companion = windows_[companionOf(list)];
    return companionOf(list) != list && companion && IsWindowVisible(companion->hwnd);
}

void VNQCToolWindowSlots::dockCompanion(ToolWindowSlot list)
{
    ktCWindow* companion = windows_[companionOf(list)];
    ktCWindow* owner = windows_[list];
    if (companionOf(list) == list || !companion || !owner) return;
    RECT frame{};
    GetWindowRect(owner->hwnd, &frame);
    POINT clientOrigin{0, 0};
    ClientToScreen(owner->hwnd, &clientOrigin);
    SetWindowPos(companion->hwnd, owner->hwnd, frame.right, clientOrigin.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void VNQCToolWindowSlots::notify(ToolWindowSlot slot, UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (ktCWindow* window = windows_[slot]) PostMessageA(window->hwnd, message, wParam, lParam);
}
