#include "game/editors/campaigndialogs.h"

#include "game/data/game.h"
#include "game/editors/briefingdialog.h"
#include "game/editors/newsdialog.h"

namespace {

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
