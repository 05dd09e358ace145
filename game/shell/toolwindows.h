// The main window's twenty tool-window slots: which slot holds which
// modeless window, the "Show" keys that remember a window was left open,
// and the column and filter windows that go with their lists.
#pragma once

#include "framework/window.h"

#include <functional>
#include <utility>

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

// Makes the window of a slot, owned by owner (a companion also gets its
// list window); null when it could not be made (nothing of it is left then). The information windows
// install theirs; a slot without a maker does not open.
using ToolWindowMaker = std::function<ktCWindow*(ktCWindow* owner, ktCWindow* list)>;

// One slot's maker in VNQCToolWindowMakers. It has no empty form: a member
// left out of the makers' list does not compile.
struct RequiredToolWindowMaker {
    RequiredToolWindowMaker() = delete;
    template <typename Maker>
    RequiredToolWindowMaker(Maker maker) : make(std::move(maker))
    {
    }
    ToolWindowMaker make;
};

// The makers of every slot but the campaign deployment (its opener places
// it), in the order of the slots, each given by name.
struct VNQCToolWindowMakers {
    RequiredToolWindowMaker landList;
    RequiredToolWindowMaker landMoveList;
    RequiredToolWindowMaker landAvoidList;
    RequiredToolWindowMaker weaponList;
    RequiredToolWindowMaker ruleInfo;
    RequiredToolWindowMaker toolWindow;
    RequiredToolWindowMaker thinkProgress;
    RequiredToolWindowMaker troopList;
    RequiredToolWindowMaker destroyedTroopList;
    RequiredToolWindowMaker countryInfo;
    RequiredToolWindowMaker conditionInfo;
    RequiredToolWindowMaker landTransportList;
    RequiredToolWindowMaker autoMove;
    RequiredToolWindowMaker senkaInfo;
    RequiredToolWindowMaker history;
    RequiredToolWindowMaker historyOption;
    RequiredToolWindowMaker troopListOption;
    RequiredToolWindowMaker landListOption;
    RequiredToolWindowMaker winInfo;
};

class VNQCToolWindowSlots {
public:
    // Gives every slot its maker from the list.
    static void install(const VNQCToolWindowMakers& makers);
    static void setMaker(ToolWindowSlot slot, ToolWindowMaker maker);
    static bool hasMaker(ToolWindowSlot slot);
    // Every slot but the campaign deployment (its opener places it) is made
    // by its maker: one the program forgot to connect would never open, so
    // this throws std::logic_error naming it, before the main window comes.
    static void requireEveryMaker();

    VNQCToolWindowSlots() = default;
    VNQCToolWindowSlots(const VNQCToolWindowSlots&) = delete;
    VNQCToolWindowSlots& operator=(const VNQCToolWindowSlots&) = delete;

    ktCWindow* window(ToolWindowSlot slot) const { return windows_[slot]; }
    bool isOpen(ToolWindowSlot slot) const { return windows_[slot] != nullptr; }

    // Writes the slot's "Show" key as 1, once the window exists: a window
    // that never came up is not remembered as open.
    void rememberShown(ToolWindowSlot slot) const;
    // An open window comes to the front. Otherwise the slot's maker makes
    // it; it is shown on top, its "Show" key written, and a list's
    // companion made with it. True when the slot holds a window afterwards.
    bool open(ToolWindowSlot slot, ktCWindow* owner);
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
    // Makes an existing companion again for its list, shown as it was.
    void remakeCompanion(ToolWindowSlot list, ktCWindow* owner);
    // Places the companion at the list's right edge, level with the list's
    // client top, directly behind the list.
    void dockCompanion(ToolWindowSlot list);

    // Posts the message (of the receiving window's own enumeration) to the
    // window of the slot when it is open.
    void notify(ToolWindowSlot slot, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

private:

    ktCWindow* windows_[kToolWindowSlotCount] = {};
};
