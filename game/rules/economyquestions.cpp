// The questions of the refill and the resupply that cross from the phase
// thread to the main window.
#include "game/data/game.h"
#include "game/rules/commandhooks.h"
#include "game/rules/commandrules.h"
#include "game/rules/refill.h"
#include "game/rules/turnrules.h"
#include "game/rules/windowservices.h"
#include "game/shell/mainwindow.h"

namespace {

// The choice is asked of the main window only from another thread: on the
// user-interface thread itself the dialogs run directly.
bool onWindowThread(HWND window)
{
    return window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

void chooseParts(SupplyPart& part, int answer, int bit)
{
    part.chosen = (answer & bit) && part.affordable ? 1 : 0;
}

}  // namespace

void installEconomyQuestions(VNQCGame& game, VNQCWindowServices& windows)
{
    game.setRefillChooser([&game, &windows](VNQCFillRequest& request) {
        const HWND main = windows.mainWindow();
        request.addChosen = request.addCount > 0;
        request.restoreChosen = request.restorePoints > 0;
        if (!main || onWindowThread(main)) return;
        const std::optional<int> answer = game.waitForWindow(VNQCGame::WaitQuestion, [&](ktCEvent& event) {
            PostMessageA(main, WMUS_REFILL_QUESTION, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(&event));
        });
        // A close answers nothing: nothing is taken.
        const int choice = answer.value_or(0);
        request.addChosen = (choice & RefillReplenish) && request.addCount > 0;
        request.restoreChosen = (choice & RefillRepair) && request.restorePoints > 0;
    });
    game.setSupplyChooser([&game, &windows](VNQCSupplyRequest& request) {
        const HWND main = windows.mainWindow();
        const bool ownActionPhase = game.progress().phase == PhaseAction && !game.isDelegated();
        // The user's own order is asked at once, where the user gave it.
        if (onWindowThread(main) || ownActionPhase) {
            windows.commandWindows().chooseSupply(request);
            return;
        }
        if (!main) return;
        const std::optional<int> answer = game.waitForWindow(VNQCGame::WaitQuestion, [&](ktCEvent& event) {
            PostMessageA(main, WMUS_SUPPLY_QUESTION, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(&event));
        });
        const int choice = answer.value_or(0);
        chooseParts(request.fuel, choice, SupplyFuel);
        chooseParts(request.normal, choice, SupplyNormal);
        chooseParts(request.engineer, choice, SupplyEngineer);
        chooseParts(request.supply, choice, SupplyStock);
    });
    // A refill dilutes the experience of the new members: the level mark
    // follows, and what the country paid shows in its information.
    game.setRefillDone([&game, &windows](int list, int index, int oldExperience, bool paid) {
        const int viewer = game.progress().viewingCountry;
        const int country = listCountry(list);
        const bool seen = viewer >= 0 && viewer < kCountryCount && (viewer == country || game.isAllied(viewer, country));
        const HWND main = windows.mainWindow();
        if (seen)
            showLevelEffect(game, windows, list, index, oldExperience, game.troop(list, index).experience,
                            !onWindowThread(main));
        if (paid) windows.notifyCountryInfoChanged();
    });
}

void VNQCTurnRules::attachWindows(VNQCWindowServices& windows)
{
    windows_ = &windows;
    installEconomyQuestions(game_, windows);
    // An aircraft that falls from the sky at its turn's end is lost; the
    // victory check after the fuel step then sees it gone. A user is told
    // of the loss, and the panel and the map show the hex without it.
    VNQCGame& game = game_;
    VNQCWindowServices* services = &windows;
    game_.setAircraftCrashHandler([&game, services](int list, int index) {
        const TroopRecord& t = game.troop(list, index);
        const int col = t.col, row = t.row;
        if (list < kCountryCount && game.isUserCountry(list)) services->showEventNotice(NoticeCrash, list, index);
        game.destroyTroopForVictory(list, index);
        services->refreshInfoPanel();
        services->refreshPanelTroop();
        if (game.isOnMap(col, row)) services->redrawHex(col, row);
    });
}
