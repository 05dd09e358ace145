// The one table of settings keys that every reader and writer of the
// settings indexes by number: entry 0 is the section, 1-89 the keys.
#pragma once

inline constexpr int kSettingKeyCount = 90;
extern const char* const kSettingKeys[kSettingKeyCount];

enum SettingKey {
    SettingSection = 0,
    SettingDeveloperSwitch = 1,
    SettingNewGamePath = 2,
    SettingShowTroopList = 6,
    SettingShowDestroyTroopList = 7,
    SettingShowCountryInfo = 8,
    SettingShowConditionInfo = 9,
    SettingShowSenkaInfo = 10,
    SettingShowRuleInfo = 11,
    SettingShowWinInfo = 12,
    SettingShowTool = 13,
    SettingShowActionHistory = 52,
    SettingShowUnitIcon = 53,
    SettingSupplyLine = 62,
    SettingSimpleMode = 73,
    SettingPhaseGuideFirst = 74,  // "FaseStart" + phase 0-6
    SettingCreateDirectMusic = 81,
    SettingScenarioIdRoot = 83,
    SettingScenarioIdNode = 84,
    SettingScoutLayerButtonInfo = 86,
    SettingUnitLayerButtonInfo = 87,
    SettingEcmAreaButtonInfo = 88,
    SettingInterceptAreaButtonInfo = 89,
};

inline const char* settingKey(int index)
{
    return kSettingKeys[index];
}
