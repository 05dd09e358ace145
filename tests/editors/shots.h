// Screenshots of the campaign windows for a person to look at: with
// VNQ_CAMPAIGN_SHOTS naming a folder, a window is written there as a
// 24-bit BMP, as it stands on the screen.
#pragma once

#include "tests/support/windowshot.h"

inline std::string campaignShotsFolder() { return shotsFolderFrom("VNQ_CAMPAIGN_SHOTS"); }

// After its late painting (150 ms).
inline void writeCampaignShot(HWND window, const std::string& name)
{
    writeWindowShotTo(campaignShotsFolder(), window, name, 150);
}
