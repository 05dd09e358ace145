// The game program's run: the game object, the battle-animation data, the
// main window and its message loop.
#include "framework/app.h"
#include "framework/error.h"
#include "framework/window.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/shell/mainwindow.h"
#include "game/shell/startmode.h"

namespace {

// Creates and initialises the game object; the application owns it from
// here and deletes it when the loop ends (or at exit when start-up stops).
VNQCGame* startGame(ktCApp& app)
{
    auto* game = new VNQCGame();
    setTheGame(game);
    app.owned = game;
    game->init(runStartModeDialog);
    return game;
}

void loadBattleAnimationData(VNQCGame& game)
{
    std::vector<uint16_t> ids;
    for (const UnitTypeRecord& type : game.masterData().standardUnitTypes()) ids.push_back(type.id);
    game.realFightData().load(dataPath("unitdata.dat", DataFolderBattle), dataPath("uunitdata.dat", DataFolderBattle),
                              ids, game.isSimplePlay());
}

}  // namespace

void ktCApp::run()
{
    try {
        VNQCGame* game = startGame(*this);
        loadBattleAnimationData(*game);
        auto* window = new VNQCMainWindow();
        if (!window->create()) {
            delete window;
            return;
        }
        mainWindow = window;
        ShowWindow(window->hwnd, showCommand ? showCommand : SW_SHOWNORMAL);
        UpdateWindow(window->hwnd);
        messageLoop();
    } catch (ktCError* e) {
        showAndDelete(e, nullptr);
    }
    mainWindow = nullptr;
}
