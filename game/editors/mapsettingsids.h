// Control ids and item data of the map settings dialog. Per-country controls
// are id + column (0-3); the alliance and pact boxes id + 8 x column + country;
// the labels of a column's rows id + 13 x column.
#pragma once

namespace MapSettingsIds {

enum : int {
    kMapName = 1000,
    kMapSize = 1001,
    kPreview = 1002,
    kShowImage = 1003,
    kShowBuildings = 1004,
    kTurnLabel = 1005,
    kTurnLimit = 1006,
    kDifficulty = 1007,
    kCountTable = 1008,
    kSwitchLabel = 1009,
    kCountLabel = 1010,
    kGroup = 1011,
    kRowLabel = 1024,          // + 13c + row (0-9, not 7)
    kAllianceLabel = 1034,     // + 13c
    kPactLabel = 1035,         // + 13c
    kProductionLabel = 1036,   // + 13c
    kParticipation = 1128,
    kName = 1136,
    kProductionType = 1144,
    kFunds = 1152,
    kFundsCap = 1160,
    kTroopLimit = 1168,
    kProductionLimit = 1176,
    kLevel = 1184,
    kMusic = 1192,
    kPolicy = 1200,
    kAlliance = 1208,          // + 8c + n
    kPact = 1280,              // + 8c + n
    kShareLabel = 1344,        // + 8k + c: air, land, sea
    kShare = 1368,             // + 8k + c
    kPreset = 1392,
    kShareTotal = 1400,
    kMusicButton = 1408,
    kOk = 1416,
    kCancel = 1417,
    kMailFileLabel = 1418,
    kMailFileEdit = 1419,
    kMailHistoryLabel = 1420,
    kMailHistoryOn = 1421,
    kMailHistoryOff = 1422,
    kDescription = 1424,
    kRules = 1425,
    kVictory = 1426,
    kNote = 1427,
    kDayOnly = 1428,
    kNightOnly = 1429,
    kDayAndNight = 1430,
    kCycleLabel = 1431,
    kCycle = 1432,
    kStartDay = 1433,
    kStartNight = 1434,
    kStartLabel = 1435,
    kIncomeLabel = 1436,
    kIncomeOn = 1437,
    kIncomeOff = 1438,
    kIncomeOpen = 1439,
    kIncomeRate = 1440,
    kIncomeClose = 1441,
    kTabs = 1442,
};

// Item data of the participation lists ("滅亡" shares the computer's value).
enum : int {
    kParticipationAbsent = 0,
    kParticipationUser = 0x100,
    kParticipationComputer = 0x200,
    kParticipationDestroyed = 512,
};

// The production-type entry of a country's own type that no list holds.
inline constexpr int kOwnProductionType = 0xFFFF;
// The ratio preset of a country's own shares, and the first user preset.
inline constexpr int kCustomPreset = 200;
inline constexpr int kFirstUserPreset = 100;
// Music choices from here on are entries of the custom music list.
inline constexpr int kCustomMusicChoice = 50;

}  // namespace MapSettingsIds
