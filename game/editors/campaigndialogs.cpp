/*
 * Joins the campaign's briefing and end-of-map news to the rest of the game. At the start,
 * installCampaignSteps fills two hooks: the briefing step of a new game and the runner behind the
 * briefing's map settings button. After a map, campaignOutcome picks the record's flag that
 * decides whether showGameEndNews opens the news. The dialogs are modal, so these calls return
 * after the user has closed them.
 */
#include "game/editors/campaigndialogs.h"

#include "game/data/game.h"
#include "game/editors/briefingdialog.h"
#include "game/editors/mapsettingsdialog.h"
#include "game/editors/newsdialog.h"
#include "game/shell/setupsteps.h"

namespace {

// A local static is built at the first call, so the slot is ready whichever side asks first; until
// it is set it holds an empty function.
BriefingMapSettingsRunner& runnerSlot()
{
    static BriefingMapSettingsRunner runner;
    return runner;
}

}  // namespace

void setBriefingMapSettingsRunner(BriefingMapSettingsRunner runner)
{
    runnerSlot() = std::move(runner);
}

const BriefingMapSettingsRunner& briefingMapSettingsRunner()
{
    return runnerSlot();
}

int showBriefing(ktCWindow* owner, int mode)
{
    VNQCBriefingDialog dialog(owner, mode);
    return dialog.run();
}

int campaignOutcome(const VNQCGame& game)
{
    // Victory is tested first, so a user who counts as both victorious and out gets outcome 0.
    if (game.isCampaignUserVictorious()) return 0;
    return game.isCampaignUserOut() ? 2 : 1;
}

bool shouldShowGameEndNews(const VNQCGame& game)
{
    if (!game.hasScenarioNews()) return false;
    if (game.isCampaignGame()) {
        const CampaignState& campaign = game.campaignState();
        return campaign.record.newsFlag(campaign.mapNumber, campaignOutcome(game)) == 1;
    }
    return game.isUserVictorious();
}

bool showGameEndNews(ktCWindow* owner)
{
    VNQCGame* game = theGame();
    if (!game || !shouldShowGameEndNews(*game)) return false;
    VNQCNewsDialog news(owner);
    news.run();
    return true;
}

void installCampaignSteps()
{
    // A game whose scenario has texts opens with its briefing, and so does
    // every game of world mode, where the briefing chooses the user's side;
    // one without goes to its map settings list as before.
    setupSteps().briefing = [](ktCWindow* owner) {
        VNQCGame* game = theGame();
        if (game && (game->hasScenarioTexts() || game->isTransferredCampaign())) return showBriefing(owner, 0) == 1;
        return runMapSettingsList(owner, 1, game && game->isCampaignGame() ? 0 : 1).ok;
    };
    setBriefingMapSettingsRunner([](ktCWindow* owner, bool changeable) {
        VNQCMapSettingsListDialog list(owner, changeable ? 1 : 0, changeable ? 1 : 0);
        // A closed list or one left without a change request counts as no change, and the settings
        // dialog stays unopened.
        if (list.run() != 1 || !list.changeRequested()) return false;
        VNQCMapSettingsDialog dialog(owner, MapSettingsNewGame);
        if (dialog.run() != 1) return false;
        if (VNQCGame* game = theGame()) copyCustomMusicChoices(*game);
        return true;
    });
}
