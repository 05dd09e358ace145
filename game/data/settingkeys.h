// The one table of settings keys that every reader and writer of the
// settings indexes by number: entry 0 is the section, 1-89 the keys.
#pragma once

inline constexpr int kSettingKeyCount = 90;
extern const char* const kSettingKeys[kSettingKeyCount];

enum SettingKey {
    SettingSection = 0,
    SettingDeveloperSwitch = 1,
    SettingNewGamePath = 2,
    SettingShowUnitIcon = 53,
    SettingSupplyLine = 62,
    SettingSimpleMode = 73,
    SettingPhaseGuideFirst = 74,  // "FaseStart" + phase 0-6
    SettingScenarioIdRoot = 83,
    SettingScenarioIdNode = 84,
};

inline const char* settingKey(int index)
{
    return kSettingKeys[index];
}
