/*
 * Keeps one table of window makers for the whole program and, in each object, an array of the
 * windows now open, both indexed by slot. The makers are filled and checked first; open then makes
 * a window, stores it and notes it in the settings, and a list brings its companion along. A
 * window leaves through close, which records it as shut, or through dismiss, which leaves the
 * setting alone. A null pointer marks an empty slot throughout.
 */
#include "game/shell/toolwindows.h"

#include "framework/settings.h"
#include "game/data/settingkeys.h"

#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// Being local to the function, the array is built on the first call, so a maker can be set even
// while other statics are still being initialised.
ToolWindowMaker& makerOf(ToolWindowSlot slot)
{
    static ToolWindowMaker makers[kToolWindowSlotCount];
    return makers[slot];
}

// Slots without a key, such as the land lists and the companions, write nothing.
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

// A slot without a companion gets itself back, so callers compare the result with the slot before
// acting on it.
ToolWindowSlot VNQCToolWindowSlots::companionOf(ToolWindowSlot list)
{
    switch (list) {
    case SlotLandList: return SlotLandListOption;
    case SlotTroopList: return SlotTroopListOption;
    case SlotHistory: return SlotHistoryOption;
    default: return list;
    }
}

void VNQCToolWindowSlots::install(const VNQCToolWindowMakers& makers)
{
    using M = VNQCToolWindowMakers;
    static constexpr std::pair<ToolWindowSlot, RequiredToolWindowMaker M::*> kSlots[] = {
        {SlotLandList, &M::landList},
        {SlotLandMoveList, &M::landMoveList},
        {SlotLandAvoidList, &M::landAvoidList},
        {SlotWeaponList, &M::weaponList},
        {SlotRuleInfo, &M::ruleInfo},
        {SlotToolWindow, &M::toolWindow},
        {SlotThinkProgress, &M::thinkProgress},
        {SlotTroopList, &M::troopList},
        {SlotDestroyTroopList, &M::destroyedTroopList},
        {SlotCountryInfo, &M::countryInfo},
        {SlotConditionInfo, &M::conditionInfo},
        {SlotLandTransportList, &M::landTransportList},
        {SlotAutoMove, &M::autoMove},
        {SlotSenkaInfo, &M::senkaInfo},
        {SlotHistory, &M::history},
        {SlotHistoryOption, &M::historyOption},
        {SlotTroopListOption, &M::troopListOption},
        {SlotLandListOption, &M::landListOption},
        {SlotWinInfo, &M::winInfo},
    };
    // A member added to the list without its row here, or a slot without
    // its member, stops the build.
    static_assert(std::size(kSlots) == kToolWindowSlotCount - 1);
    // Twenty slots less the campaign deployment give 19 rows, and the struct must be exactly 19
    // makers in size. Only counts are compared: a slot entered twice in place of another still
    // compiles, and requireEveryMaker finds the one left out.
    static_assert(sizeof(M) == std::size(kSlots) * sizeof(RequiredToolWindowMaker));
    for (const auto& [slot, member] : kSlots) setMaker(slot, (makers.*member).make);
}

void VNQCToolWindowSlots::setMaker(ToolWindowSlot slot, ToolWindowMaker maker)
{
    makerOf(slot) = std::move(maker);
}

bool VNQCToolWindowSlots::hasMaker(ToolWindowSlot slot)
{
    return static_cast<bool>(makerOf(slot));
}

void VNQCToolWindowSlots::requireEveryMaker()
{
    for (int i = 0; i < kToolWindowSlotCount; ++i) {
        const auto slot = static_cast<ToolWindowSlot>(i);
        // The throw comes at the lowest empty slot, so several missing makers show up one start at
        // a time. The text gives the enum's number: a missing troop list reads as slot 7.
        if (slot != SlotCampaignDeploy && !hasMaker(slot))
            throw std::logic_error("tool-window slot " + std::to_string(i) + " has no maker");
    }
}

bool VNQCToolWindowSlots::open(ToolWindowSlot slot, ktCWindow* owner)
{
    // A filled slot is taken to hold a living window, so a window that ends by another route than
    // dismiss must have its slot emptied.
    if (ktCWindow* open = windows_[slot]) {
        SetForegroundWindow(open->hwnd);
        return true;
    }
    const ToolWindowMaker& maker = makerOf(slot);
    if (!maker) return false;
    ktCWindow* window = maker(owner, nullptr);
    if (!window) return false;
    // Stored before the window is shown and painted, so code run by those messages already finds
    // the slot filled.
    windows_[slot] = window;
    SetWindowPos(window->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (!IsWindowVisible(window->hwnd)) ShowWindow(window->hwnd, SW_SHOW);
    UpdateWindow(window->hwnd);
    writeShowKey(slot, true);
    const ToolWindowSlot companion = companionOf(slot);
    // The companion is optional: one already present is kept, and a failed maker leaves its slot
    // empty while open still answers true.
    if (companion != slot && !windows_[companion] && makerOf(companion)) {
        ktCWindow* made = makerOf(companion)(owner, window);
        if (made) windows_[companion] = made;
    }
    return true;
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
    // The companion slots have no key to write, so dismiss is enough; it does nothing when the
    // companion was not made.
    if (companion != slot) dismiss(companion);
}

void VNQCToolWindowSlots::closeGameWindows()
{
    // The companions are listed by name because dismiss, unlike close, does not take them along.
    // The land, weapon, thinking progress and campaign deployment windows are not in the list and
    // stay open.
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
    // For a slot without a companion the lookup yields the slot's own window; the first test keeps
    // that window from being hidden.
    if (companionOf(list) == list || !companion) return;
    ShowWindow(companion->hwnd, IsWindowVisible(companion->hwnd) ? SW_HIDE : SW_SHOW);
    UpdateWindow(companion->hwnd);
}

void VNQCToolWindowSlots::remakeCompanion(ToolWindowSlot list, ktCWindow* owner)
{
    const ToolWindowSlot companion = companionOf(list);
    ktCWindow* old = windows_[companion];
    if (companion == list || !old || !windows_[list] || !makerOf(companion)) return;
    // Read before dismiss, since the old window is gone afterwards. If the maker then fails, the
    // companion's slot stays empty.
    const bool visible = IsWindowVisible(old->hwnd) != FALSE;
    dismiss(companion);
    ktCWindow* made = makerOf(companion)(owner, windows_[list]);
    if (!made) return;
    windows_[companion] = made;
    ShowWindow(made->hwnd, visible ? SW_SHOW : SW_HIDE);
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
    // Left comes from the list's outer frame and top from its client area: a frame ending at x =
    // 500 with its client starting at y = 230 puts the companion at (500, 230). SWP_NOACTIVATE
    // leaves the activation where it was.
    SetWindowPos(companion->hwnd, owner->hwnd, frame.right, clientOrigin.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void VNQCToolWindowSlots::notify(ToolWindowSlot slot, UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Posting queues the message and returns at once, so no answer comes back, and lParam must not
    // point at anything that ends with the caller.
    if (ktCWindow* window = windows_[slot]) PostMessageA(window->hwnd, message, wParam, lParam);
}
