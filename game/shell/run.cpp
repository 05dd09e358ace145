// The game program's run: the start-up checks, the game object, the main
// window and its message loop, and the restart after a mode switch.
#include "framework/app.h"
#include "framework/control.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/infowin/victorywindow.h"
#include "game/editors/campaigndialogs.h"
#include "game/editors/mapsettingsdialog.h"
#include "game/rules/game_supplylines.h"
#include "game/rules/phasethread.h"
#include "game/shell/directxversion.h"
#include "game/shell/gamecommands.h"
#include "game/shell/mainwindow.h"
#include "game/shell/programstart.h"
#include "game/shell/resource.h"
#include "game/shell/startmode.h"
#include "game/shell/windowservices.h"

namespace {

// Creates and initialises the game object; the application owns it from
// here and deletes it when the loop ends (or at exit when start-up stops).
// Null when it could not start: its error has been shown.
VNQCGame* startGame(ktCApp& app)
{
    try {
        auto* game = new VNQCGame();
        setTheGame(game);
        app.owned = game;
        game->init(runStartModeDialog);
        installSupplyRules(*game);
        installPhaseThread(*game, shellWindowServices());
        // A slot left without its maker stops the program here.
        installToolWindowMakers();
        setVictoryConditionRunner(runVictoryConditionWindow);
        return game;
    } catch (ktCError* e) {
        showAndDelete(e, nullptr);
        return nullptr;
    }
}

bool hasDirectX6()
{
    DWORD version = 0;
    DWORD platform = 0;
    getDirectXVersion(version, platform);
    return version >= kRequiredDirectXVersion;
}

void loadBattleAnimationData(VNQCGame& game)
{
    std::vector<uint16_t> ids;
    for (const UnitTypeRecord& type : game.masterData().standardUnitTypes()) ids.push_back(type.id);
    game.realFightData().load(dataPath("unitdata.dat", DataFolderBattle), dataPath("uunitdata.dat", DataFolderBattle),
                              ids, game.isSimplePlay());
}

// Everything from the checks that need the game object to the loop's end.
void runGame(ktCApp& app)
{
    VNQCGame* game = startGame(app);
    if (!game) return;
    game->setTransferredCampaign(asksWorldMode(app.commandLine));
    // The weapon list starts with every unit type of every layer, in
    // the order of the first key.
    game->setWeaponLayerFilter(kEveryLayerMask);
    game->buildWeaponList(0);
    game->sortWeaponList(0, false);
    if (!hasDirectX6()) {
        showDirectXRefusal();
        return;
    }
    if (!isScreenLargeEnough(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))) {
        showScreenSizeRefusal();
        return;
    }
    try {
        loadBattleAnimationData(*game);
    } catch (ktCError* e) {
        showAndDelete(e, nullptr);
        return;
    }
    app.loadAccelerators(MAKEINTRESOURCEA(IDR_ACCELERATORS));
    installSetupSteps();
    auto* window = new VNQCMainWindow();
    app.mainWindow = window;
    if (!window->createWindow(VNQCMainWindow::StartFlow::NewGame)) {
        app.mainWindow = nullptr;
        delete window;
        return;
    }
    try {
        app.messageLoop();
    } catch (ktCError* e) {
        showAndDelete(e, nullptr);
    }
    app.mainWindow = nullptr;
    // The settings are written back before a restarted program reads them.
    // A game that an error out of the loop left running is stopped by the
    // game object before it frees anything its thread uses.
    app.deleteOwned();
}

}  // namespace

void ktCApp::run()
{
    if (isSiblingToolRunning()) {
        showSiblingToolRefusal();
        return;
    }
    VNQCInstanceMutex instanceMutex;
    if (!instanceMutex.acquire(kMainWindowClassName)) {
        bringRunningInstanceToFront();
        return;
    }
    loadCommonControls();
    runGame(*this);
    // Closed before the restart, so the new program does not see it.
    instanceMutex.close();
    if (VNQCGame::restartRequested()) {
        std::string path;
        getModuleFileName(path);
        startRestartedProcess(path.c_str());
    }
}
