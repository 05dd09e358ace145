/*
 * Completes the map view's table of building callbacks with functions that open the windows of
 * this folder, each filling a slot only when it is empty.
 */
#include "game/editors/buildingdialogs.h"

#include "game/editors/buildingpopups.h"
#include "game/editors/deploydialog.h"
#include "game/editors/productiondialog.h"
#include "game/mapview/mapcommandhost.h"

void installBuildingDialogs()
{
    // This copy is completed and then handed back whole, so a function already in a slot passes
    // through unchanged.
    VNQCBuildingDialogs dialogs = buildingDialogs();
    if (!dialogs.production)
        dialogs.production = [](ktCWindow* mapWindow, int col, int row) {
            VNQCProductionDialog dialog(mapWindow, col, row);
            return dialog.run() == 1;
        };
    if (!dialogs.deploy)
        dialogs.deploy = [](ktCWindow* mapWindow, int col, int row) {
            VNQCDeployDialog dialog(mapWindow, col, row);
            return dialog.run() == 1;
        };
    if (!dialogs.chooser)
        dialogs.chooser = [](ktCWindow* mapWindow, int x, int y, bool deployOnly) {
            VNQCProduceOrDeployPopup popup(mapWindow, x, y, deployOnly);
            // Both buttons end the run with 1, so the answer is taken from choice() afterwards
            // instead of from run().
            popup.run();
            return popup.choice();
        };
    if (!dialogs.deployOntoMap)
        dialogs.deployOntoMap = [](ktCWindow* mapWindow) {
            VNQCDeployOrStoreDialog dialog(mapWindow);
            return dialog.run() == 1;
        };
    setBuildingDialogs(std::move(dialogs));
}
