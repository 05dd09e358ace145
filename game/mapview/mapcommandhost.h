// The orders given on the map: the command state the map window keeps
// while a troop or facility command is in progress, the values its clicks
// and pop-up picks are read by, and the services of the main window and
// the dialogs that the order flows use. The host is an interface: the main
// window gives the map window its own when it makes it, with every service
// on the real windows.
#pragma once

#include "game/data/battlepair.h"
#include "game/data/hexgrid.h"
#include "game/mapview/hexmark.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VNQCCommandSession;
class ktCWindow;

// The meaning of the next left click while a command is in progress.
enum MapCommandMode : int {
    ModeNone = 0,
    ModeAttackTarget = 1,
    ModeMergePartner = 2,
    ModeSplitHex = 3,
    ModeFireTarget = 4,
    ModeFacilityFireTarget = 5,
    ModeDestroyTarget = 6,
    ModeBridgeSite = 7,
    ModeBridgeFarEnd = 8,
    ModeSupplier = 9,
    ModeRestoreTarget = 10,
    ModeReinforceTarget = 11,
    ModeMoveTarget = 12,
    ModeCommandAtTarget = 13,
    ModeCivilTransportTarget = 14,
    ModeUnloadTarget = 15,
    ModeDropPoint = 16,
    ModeCommandAtDropPoint = 17,
    ModeArmamentSupplier = 18,
    ModeLandMineHex = 19,
    ModeNavalMineHex = 20,
    ModeSelfDestructTarget = 21,
};

// What a pick of the unit chooser or a weapon menu continues.
enum PickPurpose : int {
    PickUnitToCommand = 0,
    PickGroupMember = 1,
    PickCarrier = 2,
    PickAttackTarget = 3,
    PickAutoMoveTarget = 4,
    PickArmamentSupplier = 5,
    PickSelfDestructTarget = 6,
    PickFireWeapon = 7,
    PickDestroyWeapon = 8,
    PickSelfDestructWeapon = 9,
};

// One entry of the unit chooser's lists: the list code (or a kind below)
// in the low half, the index (or the kind's value) in the high half.
using ChooserEntry = std::uint32_t;
enum ChooserCode : int {
    ChooserFacility = 200,
    ChooserPillbox = 201,
    ChooserHex = 250,        // high half: column + row x 256
    ChooserCaption = 0x8000, // high half: caption number 0-3
};
constexpr ChooserEntry makeChooserEntry(int low, int high)
{
    return (static_cast<std::uint32_t>(high) << 16) | (static_cast<std::uint32_t>(low) & 0xFFFF);
}
constexpr int chooserLow(ChooserEntry e) { return static_cast<int>(e & 0xFFFF); }
constexpr int chooserHigh(ChooserEntry e) { return static_cast<int>(e >> 16); }
constexpr ChooserEntry chooserHexEntry(int col, int row) { return makeChooserEntry(ChooserHex, col + row * 256); }

// A packed hex of the command arguments: column + row x 65536.
constexpr int packHex(int col, int row) { return col + row * 65536; }

// Per-hex marks as the map commands test them.
inline constexpr std::uint16_t kRangeMarks = 0x000B;
inline constexpr std::uint16_t kTargetMarks = 0x1C04;
inline constexpr std::uint16_t kTargetAndLegMarks = 0x1C24;
inline constexpr std::uint16_t kRangeAndPreviewMarks = 0x020B;

// The treaties an order breaks when it is carried out: the user's consents
// are collected while the questions are asked and applied only when the
// order reaches the rules, so a later No leaves every treaty as it was.
struct TreatyConsents {
    std::uint16_t pacts = 0;  // bit n: the pact with country n ends
    bool alliances = false;   // every alliance of the commanding country ends
    void clear() { *this = TreatyConsents{}; }
    bool any() const { return pacts != 0 || alliances; }
};

// The state of the command on the map (one command at a time).
struct MapCommandState {
    std::uint8_t active = 0;
    int mode = ModeNone;
    int col = -1, row = -1;  // the command hex
    std::uint8_t dropPointChosen = 0;
    int savedCol = -1, savedRow = -1;
    int pickPurpose = PickUnitToCommand;
    int fireProjectile = 0, fireSlot = -1;  // the destroy command keeps its slot in fireProjectile
    int selfDestructList = 0, selfDestructIndex = -1;
    int bridgeCol = -1, bridgeRow = -1;
    std::uint8_t deployMode = 0;
    int deployIndex = 0;
    std::uint16_t pactBorderMask = 0;
    TreatyConsents consents;
};

// The troop command window beside the hex (the information windows build
// it); the map window holds at most one and destroys it by dropping it.
class VNQCTroopCommandPopup {
public:
    virtual ~VNQCTroopCommandPopup() = default;
    virtual void show(bool visible) = 0;
    virtual bool isShown() const = 0;
};

// Where the troop command window opens and for what.
struct TroopCommandPlace {
    int x = 0, y = 0;  // screen pixels
    int clientX = 0, clientY = 0;  // the same in the map window's client area
    int list = 0, index = 0;
    int col = 0, row = 0;
    bool moved = false;
    bool drop = false;
};

// What the chooser of a building click answers.
enum BuildingChoice { BuildingChoiceNone = 0, BuildingChoiceProduce = 1, BuildingChoiceDeploy = 2 };

class VNQCMapCommandHost {
public:
    virtual ~VNQCMapCommandHost() = default;

    // The session the orders are handed to; null: no order is given.
    virtual VNQCCommandSession* commandSession() = 0;

    // The information panel.
    virtual void showTroopInPanel(int list, int index) = 0;
    // The troop the panel shows (-1, -1: none).
    virtual void panelTroop(int& list, int& index) const = 0;
    virtual void showHexInPanel(int col, int row) = 0;
    virtual void showPanelTerrainEvasion(bool on) = 0;
    // The information panel that is not fixed beside the map comes while
    // the pointer is at the map's edge and goes when it leaves.
    virtual void showInfoPanelAtEdge(bool shown) = 0;
    // The strategic panel selects the facility at the hex.
    virtual void selectFacilityInStrategyPanel(int col, int row) = 0;
    // The view's origin or hex size changed: the panel's HQ map frame follows.
    virtual void viewMoved() = 0;
    // The end-phase and end-turn buttons while a command runs.
    virtual void lockPhaseButtons() = 0;
    virtual void unlockPhaseButtons() = 0;
    virtual void enableTroopList(bool enabled) = 0;
    virtual bool isTroopListEnabled() const = 0;
    // A message box owned by the main window (type MB_OK or MB_YESNO).
    virtual int ask(HWND owner, const std::string& text, const char* caption, UINT type) = 0;
    // A dialog of the map window's own (the unit chooser) begins and ends
    // its modal loop inside a click's handling: the main window holds a
    // close back meanwhile.
    virtual void modalLoopBegins() = 0;
    virtual void modalLoopEnds() = 0;
    // Posts to the main window (the route-setting answers
    // WMUS_AUTOMOVE_FINISH_ROUTE and WMUS_AUTOMOVE_END_ROUTE).
    virtual void postToMain(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // The troop command window; null when none can be shown.
    virtual std::unique_ptr<VNQCTroopCommandPopup> openTroopCommandWindow(const TroopCommandPlace& place) = 0;
    // The battle confirmation of an attack given on the map: 1 to attack.
    // The dialog may change the attacker's weapon in the pair; animate is
    // set when the user asked to see this battle's animation.
    virtual int confirmBattle(BattlePair& pair, bool moved, bool& animate) = 0;

    // The dialogs of the building, merge, split and armament commands;
    // each answers true when the user confirmed (with its result).
    virtual bool runProductionDialog(ktCWindow* mapWindow, int col, int row) = 0;
    virtual bool runDeployDialog(ktCWindow* mapWindow, int col, int row) = 0;
    // The chooser of a building click (a BuildingChoice) and the
    // deploy-or-store question of a deploy click.
    virtual int runBuildingChooser(ktCWindow* mapWindow, int x, int y, bool deployOnly) = 0;
    virtual bool askDeployOntoMap(ktCWindow* mapWindow) = 0;
    // Troop index of list moves to the stop hex beside partner (same list)
    // and gives or takes members: members is the partner's count after.
    virtual bool runMergeDialog(int list, int index, int partner, int col, int row, int& members) = 0;
    // From the stop hex a new troop of members goes to the target hex.
    virtual bool runSplitDialog(int list, int index, int col, int row, int targetCol, int targetRow,
                                int& members) = 0;
    // The armament pack chosen for the troop.
    virtual bool runArmChangeDialog(int list, int index, int& pack) = 0;

    // The developer's switch is on: a Shift + right click opens the map
    // edits instead of a drag.
    virtual bool isDeveloperMode() const = 0;
    // The developer's placement of a new troop of the country on the hex
    // (any unit type, no price); true when one was placed.
    virtual bool runWeaponPlaceDialog(ktCWindow* mapWindow, int col, int row, int country) = 0;

    // The refreshes after a production placed a troop.
    virtual void refreshAfterProduction() = 0;
    // The campaign deployment window follows the end of deploy mode.
    virtual void refreshDeployWindow(bool refresh) = 0;

    // The target hexes of the special actions (restore, reinforce, civil
    // transport, unloading next door, the bridge sites; with a target hex
    // the bridge's far ends beyond that site), from the rules' actions of
    // the host's session.
    int collectActionTargets(int command, int list, int index, int col, int row, int targetCol, int targetRow,
                             std::vector<HexPoint>& out);
};
