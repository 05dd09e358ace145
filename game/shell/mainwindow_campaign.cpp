// The main window's part in a campaign between its maps: the deployment
// window of the carried troops while the phase thread waits for it, the
// map's placement of one of them, and a new game's briefing.
#include "game/data/game.h"
#include "game/editors/campaigndeploy.h"
#include "game/editors/campaigndialogs.h"
#include "game/infowin/infowindowmessages.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/mainwindow.h"

bool VNQCMainWindow::onCampaignMessage(const WindowMessage& m)
{
    switch (m.message) {
    case WMUS_OPEN_CAMPAIGNDEPLOY:
        openCampaignDeploy();
        return true;
    case WMUS_CLOSE_CAMPAIGNDEPLOY:
        closeCampaignDeploy(m.wParam != 0);
        return true;
    default:
        return false;
    }
}

void VNQCMainWindow::openCampaignDeploy()
{
    VNQCGame* game = theGame();
    // A request the game no longer waits for (closed meanwhile) opens nothing.
    if (!game || !game->isCampaignDeployActive()) return;
    if (!toolWindows_.isOpen(SlotCampaignDeploy)) {
        if (ktCWindow* window = makeCampaignDeployWindow(this)) toolWindows_.place(SlotCampaignDeploy, window);
    }
    if (mapWindow_) {
        if (game->dirtyHexes()) game->dirtyHexes()->fill();
        const HexPoint centre = game->startPosition(game->campaignUserCountry());
        PostMessageA(mapWindow_->hwnd, WMUS_NOTIFY_CENTERING_MAP, static_cast<WPARAM>(centre.col),
                     static_cast<LPARAM>(centre.row));
    }
}

void VNQCMainWindow::closeCampaignDeploy(bool answer)
{
    // The answer first: the phase thread goes on while the window goes.
    if (VNQCGame* game = theGame()) game->answerCampaignDeploy(answer ? 1 : 0);
    toolWindows_.dismiss(SlotCampaignDeploy);
}

void VNQCMainWindow::showDeployHexes(int carriedIndex)
{
    if (mapWindow_) PostMessageA(mapWindow_->hwnd, WMUS_NOTIFY_BEGIN_DEPLOY, static_cast<WPARAM>(carriedIndex), 0);
}

void VNQCMainWindow::endDeployPlacement(int value)
{
    toolWindows_.notify(SlotCampaignDeploy, VNQCCampaignTroopDeployWindow::kRedisplayMessage, value ? 1 : 0);
}

void VNQCMainWindow::notifyTroopListsChanged(int flag)
{
    toolWindows_.notify(SlotTroopList, WMUS_INFO_REFRESH, static_cast<WPARAM>(flag));
    toolWindows_.notify(SlotDestroyTroopList, WMUS_INFO_REFRESH);
}

bool VNQCMainWindow::runStartBriefing()
{
    VNQCGame* game = theGame();
    if (!game || !game->hasScenarioTexts()) return true;
    return showBriefing(this, 0) == 1;
}
