// Starting a campaign: the campaign record into the campaign state and the
// first map of the file into the game object.
#include "game/data/datapath.h"
#include "game/data/game.h"

#include "framework/error.h"
#include "framework/window.h"

#include <cstdio>
#include <cstring>

void VNQCGame::clearCampaignState()
{
    campaign_.clear();
}

void VNQCGame::clearBgmLists()
{
    bgmNames_.clear();
    customBgmNames_.clear();
}

bool VNQCGame::loadCampaignFile(const std::string& path)
{
    clearCampaignState();
    // A new campaign carries nothing over: the weapons of the map before go.
    weaponBlocks_->removeScenarioWeapons();
    VNQCCampaignFile file;
    std::vector<uint8_t> block;
    CampaignRecord record{};
    std::string fault;
    if (path.size() >= sizeof campaign_.filePath) fault = "キャンペーンファイルのパスが長すぎます。\n" + path;
    else if (!file.read(path, &record, 0, &block)) fault = file.failureText();
    // A map that is no scenario would fail silently below: the campaign file is damaged.
    else if (block.size() < Scenario::kMagicSize || VNQCScenarioContainer::checkMagic(block.data()) != 1)
        fault = campaignDamagedText(path) + "\n(マップ 1 がシナリオではない)";
    if (!fault.empty()) {
        resetGameState();
        MessageBoxA(theApp.mainWindow ? theApp.mainWindow->hwnd : nullptr, fault.c_str(), "エラー", MB_OK | MB_ICONERROR);
        return false;
    }
    campaign_.record = record;
    campaign_.active = 1;
    campaign_.mapNumber = 1;
    std::snprintf(campaign_.filePath, sizeof campaign_.filePath, "%s", path.c_str());
    fileWriteTime(path, campaign_.lastWriteLow, campaign_.lastWriteHigh);

    if (!loadScenarioImage(block.data(), block.size(), path + " (マップ 1)")) {
        clearCampaignState();
        return false;
    }
    std::snprintf(progress_.mapFilePath, sizeof progress_.mapFilePath, "%s", path.c_str());
    progress_.campaignBlock = 0;
    setCampaignExperienceDivisor(record.scaled == 1 ? record.scaleDivisor : 0);
    chooseCampaignUserCountry();
    return true;
}

void VNQCGame::chooseCampaignUserCountry()
{
    for (int c = 0; c < kCountryCount; ++c)
        if (isTakingPart(c) && isPlayerSide(c)) {
            campaign_.userCountry = static_cast<uint8_t>(c);
            campaign_.userTroopLimit = countries_[c].troopLimit;
            break;
        }
    for (TroopRecord& t : carriedOver_) std::memset(&t, 0, sizeof t);
    carriedOverCount_ = 0;
}
