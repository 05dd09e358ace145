// The main window's services for the orders given on the map: the running
// game's command session, the information panel, the phase buttons, the
// troop list, the message boxes, the troop command window and the battle
// confirmation, the strategic panel, and the building, merge, split and
// armament dialogs on the real windows.
#include "game/shell/mapcommandhost.h"

#include "game/data/game.h"
#include "game/data/troopref.h"
#include "game/editors/armamentdialog.h"
#include "game/editors/buildingpopups.h"
#include "game/editors/deploydialog.h"
#include "game/editors/mergesplitdialogs.h"
#include "game/editors/productiondialog.h"
#include "game/editors/weaponplacedialog.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/strategypanel.h"
#include "game/infowin/troopcommandwindow.h"
#include "game/mapview/mapwindow.h"
#include "game/rules/commandsession.h"
#include "game/shell/battleconfirmation.h"
#include "game/shell/gamecommands.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/startmode.h"
#include "game/shell/windowservices.h"

namespace {

// Holds a close of the main window back while the dialog runs.
class MapOrderDialogScope {
public:
    // Entering in the constructor and leaving in the destructor covers each way out of a dialog
    // method, early returns and exceptions included.
    explicit MapOrderDialogScope(VNQCMainWindow& main) : main_(main) { main_.enterMapOrderDialog(); }
    ~MapOrderDialogScope() { main_.leaveMapOrderDialog(); }
    // Not copyable: a copy would leave twice for one enter.
    MapOrderDialogScope(const MapOrderDialogScope&) = delete;
    MapOrderDialogScope& operator=(const MapOrderDialogScope&) = delete;

private:
    VNQCMainWindow& main_;
};

// Wraps the command window by its handle alone. The window can be destroyed from elsewhere, for
// instance along with its parent, and a handle can be tested for that where an object pointer
// could not.
class ShellTroopCommandPopup : public VNQCTroopCommandPopup {
public:
    explicit ShellTroopCommandPopup(VNQCTroopCommandWindow* window) : hwnd_(window ? window->hwnd : nullptr) {}
    ~ShellTroopCommandPopup() override
    {
        // DestroyWindow works only on the thread that created the window, so the popup has to be
        // released on the user-interface thread.
        if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    }
    void show(bool visible) override
    {
        // SW_SHOWNA shows the window without activating it, so the keyboard focus stays where it
        // was.
        if (hwnd_ && IsWindow(hwnd_)) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    }
    // IsWindowVisible also fails for a destroyed handle and when a parent is hidden, so this says
    // whether the window counts as shown, not just whether show(true) was called.
    bool isShown() const override { return hwnd_ && IsWindowVisible(hwnd_); }

private:
    HWND hwnd_;
};

// Connects the map's order flows to the main window. The session and the panels are asked for on
// each call instead of being kept, so a closed game or an absent panel simply makes the call do
// nothing or fail. Panels are told by posted messages; dialogs run within a MapOrderDialogScope.
// The one state of its own is the troop last sent to the panel.
class ShellMapCommandHost : public VNQCMapCommandHost {
public:
    explicit ShellMapCommandHost(VNQCMainWindow& main) : main_(main) {}

    VNQCCommandSession* commandSession() override
    {
        VNQCGame* game = theGame();
        return game ? game->commandSession() : nullptr;
    }
    void showTroopInPanel(int list, int index) override
    {
        // Remembered here as well: the panel takes it only when it reads its messages.
        panelList_ = list;
        // Stored even when no panel exists, so panelTroop() reports the last troop asked for, not
        // what is on the screen.
        panelIndex_ = index;
        if (VNQCInfoPanelWindow* panel = main_.infoPanel())
            PostMessageA(panel->hwnd, WMUS_PANEL_TROOP, static_cast<WPARAM>(list), index);
    }
    // Gives -1 and -1 until the first showTroopInPanel().
    void panelTroop(int& list, int& index) const override
    {
        list = panelList_;
        index = panelIndex_;
    }
    void showHexInPanel(int col, int row) override
    {
        if (VNQCInfoPanelWindow* panel = main_.infoPanel())
            PostMessageA(panel->hwnd, WMUS_PANEL_HEX, static_cast<WPARAM>(col), row);
    }
    void showPanelTerrainEvasion(bool on) override
    {
        if (VNQCInfoPanelWindow* panel = main_.infoPanel()) PostMessageA(panel->hwnd, WMUS_PANEL_EVASION, on ? 1 : 0, 0);
    }
    void selectFacilityInStrategyPanel(int col, int row) override
    {
        // The panel object can be there without a window, so the handle is tested separately.
        if (VNQCStrategyInfoPanelWindow* panel = main_.strategicPanel())
            if (panel->hwnd) PostMessageA(panel->hwnd, WMUS_STRATEGY_SELECT, static_cast<WPARAM>(col), row);
    }
    void viewMoved() override
    {
        if (const HWND panel = shownPanel(main_)) PostMessageA(panel, WMUS_PANEL_COMPOSE_HQ, 0, 0);
    }
    void lockPhaseButtons() override { main_.lockPhaseButtons(); }
    void unlockPhaseButtons() override { main_.unlockPhaseButtons(); }
    void enableTroopList(bool enabled) override { main_.enableTroopList(enabled); }
    bool isTroopListEnabled() const override { return main_.isTroopListEnabled(); }
    // The window passed in is ignored: the box belongs to the main window, whose close is held
    // back until the user has answered.
    int ask(HWND, const std::string& text, const char* caption, UINT type) override
    {
        MapOrderDialogScope scope(main_);
        return showMessageBox(&main_, text.c_str(), caption, type);
    }
    // The same hold as MapOrderDialogScope, for a loop that the caller runs itself. The caller
    // must match each begin with an end, or the main window stays held.
    void modalLoopBegins() override { main_.enterMapOrderDialog(); }
    void modalLoopEnds() override { main_.leaveMapOrderDialog(); }
    void postToMain(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        PostMessageA(main_.hwnd, message, wParam, lParam);
    }
    std::unique_ptr<VNQCTroopCommandPopup> openTroopCommandWindow(const TroopCommandPlace& place) override
    {
        VNQCMapWindow* map = main_.mapWindow();
        if (!map) return nullptr;
        // After a move the command test is the after-move one (road building
        // in place of supplying); a drop point offers what the troop can do
        // where it stands.
        auto* window = new VNQCTroopCommandWindow(map, place.clientX, place.clientY, place.list, place.index, place.col,
                                                  place.row, place.moved, place.drop);
        if (!window->hwnd) return nullptr;
        // The popup takes just the handle out of window and keeps no pointer to the object.
        return std::make_unique<ShellTroopCommandPopup>(window);
    }
    bool runProductionDialog(ktCWindow* mapWindow, int col, int row) override
    {
        MapOrderDialogScope scope(main_);
        VNQCProductionDialog dialog(mapWindow, col, row);
        // A result of 1 counts as confirmed; anything else is taken as a cancel. The other dialogs
        // here follow the same rule.
        return dialog.run() == 1;
    }
    bool runDeployDialog(ktCWindow* mapWindow, int col, int row) override
    {
        MapOrderDialogScope scope(main_);
        VNQCDeployDialog dialog(mapWindow, col, row);
        return dialog.run() == 1;
    }
    int runBuildingChooser(ktCWindow* mapWindow, int x, int y, bool deployOnly) override
    {
        MapOrderDialogScope scope(main_);
        VNQCProduceOrDeployPopup popup(mapWindow, x, y, deployOnly);
        popup.run();
        // The choice is read from the popup after its loop; what run() returns is not used.
        return popup.choice();
    }
    bool askDeployOntoMap(ktCWindow* mapWindow) override
    {
        MapOrderDialogScope scope(main_);
        VNQCDeployOrStoreDialog dialog(mapWindow);
        return dialog.run() == 1;
    }
    // Needs both a session, for the route costs, and a map window as parent. members is written on
    // success alone, so after false the caller still has its old value.
    bool runMergeDialog(int list, int index, int partner, int col, int row, int& members) override
    {
        VNQCCommandSession* session = commandSession();
        if (!session || !main_.mapWindow()) return false;
        MapOrderDialogScope scope(main_);
        // The dialog takes a country where this method has a troop list, hence listCountry(). The
        // last argument lets the dialog switch the troop list window while it is up.
        VNQCMergeTroopsDialog dialog(main_.mapWindow(), listCountry(list), index, partner, col, row, routeCost(*session),
                                     [this](bool on) { main_.enableTroopList(on); });
        if (dialog.run() != 1) return false;
        members = dialog.partnerMemberCount();
        return true;
    }
    // Works like runMergeDialog(), with a target hex for the new troop; members then is the size
    // of that troop.
    bool runSplitDialog(int list, int index, int col, int row, int targetCol, int targetRow, int& members) override
    {
        VNQCCommandSession* session = commandSession();
        if (!session || !main_.mapWindow()) return false;
        MapOrderDialogScope scope(main_);
        VNQCSplitTroopDialog dialog(main_.mapWindow(), listCountry(list), index, col, row, targetCol, targetRow,
                                    routeCost(*session), [this](bool on) { main_.enableTroopList(on); });
        if (dialog.run() != 1) return false;
        members = dialog.newTroopMemberCount();
        return true;
    }
    // Takes the list as it is, without listCountry(), and needs no session because no route cost
    // is involved. pack is left alone on a cancel.
    bool runArmChangeDialog(int list, int index, int& pack) override
    {
        if (!main_.mapWindow()) return false;
        MapOrderDialogScope scope(main_);
        VNQCArmChangeDialog dialog(main_.mapWindow(), list, index);
        if (dialog.run() != 1) return false;
        pack = dialog.chosenPack();
        return true;
    }
    // The :: is needed: without it the name would find this method again, and it would call itself
    // without end.
    bool isDeveloperMode() const override { return ::isDeveloperMode(); }
    void showInfoPanelAtEdge(bool shown) override
    {
        if (shown) main_.showInfoPanel();
        else main_.hideInfoPanel();
    }
    bool runWeaponPlaceDialog(ktCWindow* mapWindow, int col, int row, int country) override
    {
        MapOrderDialogScope scope(main_);
        VNQCWeaponPlaceDialog dialog(mapWindow, col, row, country);
        return dialog.run() == 1;
    }
    void refreshAfterProduction() override
    {
        VNQCWindowServices& windows = shellWindowServices();
        windows.refreshInfoPanel();
        windows.notifyTroopListsChanged(1);
        windows.notifyCountryInfoChanged();
        windows.notifyConditionTableChanged();
        windows.notifyResultTableChanged();
        windows.notifyHistoryChanged();
    }
    // A troop placed by hand (or the placement given up) brings the
    // campaign deployment window back, with its list refreshed after a
    // placement.
    void refreshDeployWindow(bool refresh) override { main_.endDeployPlacement(refresh ? 1 : 0); }
    int confirmBattle(BattlePair& pair, bool moved, bool& animate) override
    {
        VNQCGame* game = theGame();
        // Returns before animate is written, so the caller's value stands.
        if (!game) return 0;
        MapOrderDialogScope scope(main_);
        return ::confirmBattle(&main_, *game, pair, moved ? 1 : 0, 0, &animate);
    }

private:
    // The costs through the range of the command in progress.
    static VNQCRouteCost routeCost(VNQCCommandSession& session)
    {
        // Holds the session by reference. That works because the dialogs that get it run to their
        // end inside the calling method; do not store it for later.
        return [&session](int col, int row) { return session.routeCostTo(col, row); };
    }

    // A plain reference: the main window has to outlive every shared pointer to this host.
    VNQCMainWindow& main_;
    // -1 means that no troop has been sent to the panel yet.
    int panelList_ = -1;
    int panelIndex_ = -1;
};

}  // namespace

std::shared_ptr<VNQCMapCommandHost> makeShellMapCommandHost(VNQCMainWindow& main)
{
    return std::make_shared<ShellMapCommandHost>(main);
}
