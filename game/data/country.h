// A country of the running game, stored whole in saves.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct CountryRecord {
    char name[42];             // 0   zero-terminated Shift-JIS
    uint8_t thinkMode;         // 42  computer player's think mode
    uint8_t control;           // 43  0 absent, 1 user, 2 computer
    uint8_t allianceMask;      // 44  bit n: allied with country n
    uint8_t productionType;    // 45
    uint8_t anthem;            // 46  0-49 anthem list, 50+ custom music
    uint8_t unused47;
    uint16_t troopLimit;       // 48  at most the list size
    uint32_t funds;            // 50
    uint16_t inPlay;           // 54  1 taking part, 2 removed, 0 not taking part
    uint16_t victoryState;     // 56  0 undecided, 1-99 victory, 101+ defeat
    uint8_t costPercent;       // 58
    uint8_t unused59[17];
    uint16_t targetCountry;    // 76  8 none
    uint16_t capitalColumn;    // 78  cached
    uint16_t capitalRow;       // 80
    uint8_t unused82[4];
    uint32_t deliveredMembers; // 86
    int32_t productionSpent;   // 90  since the last Income phase
    uint32_t enemiesDestroyed; // 94
    uint32_t troopsLost;       // 98
    uint32_t facilitiesTaken;  // 102
    uint8_t unused106[4];
    uint16_t productionCount;  // 110
    uint16_t productionLimit;  // 112
    uint32_t mapSettingsFlag;  // 114
    uint8_t victoryConditions[4];  // 118
    uint8_t turnLimitOutcome;  // 122 1 victory, 2 defeat
    uint8_t unused123;
    int64_t incomeTotal;       // 124
    int64_t spendingTotal;     // 132
    uint32_t membersAtStart;   // 140
    uint32_t membersLost;      // 144
    uint32_t fundsAtLoad;      // 148 not read
    uint8_t peaceMask;         // 152 bit n: at peace with country n
    uint8_t unused153;
    uint32_t fundsCap;         // 154
    uint8_t ratioPreset;       // 158 preset number, 200 custom
    uint8_t ratioAir;          // 159 composition ratios, percent
    uint8_t ratioGround;       // 160
    uint8_t ratioSea;          // 161
    uint32_t lostInProduction; // 162
    int32_t level;             // 166 0-5
    int32_t priceRate;         // 170 percent 60-200
    int32_t purchaseShare;     // 174
    int64_t stockGained;       // 178
    int64_t secondStock;       // 186
    uint8_t moveLimitOn;       // 194
    uint8_t unused195;
    int32_t movesPerTurn;      // 196
    int32_t movesLeft;         // 200

    // Troops of a mobility class the composition ratio grants, rounded up:
    // classes 0-2 the air ratio, 3 ground, 4-5 sea.
    int ratioSlots(int mobilityClass) const
    {
        const int ratio = mobilityClass <= 2 ? ratioAir : mobilityClass == 3 ? ratioGround : ratioSea;
        return (troopLimit * ratio + 99) / 100;
    }
};
#pragma pack(pop)
static_assert(sizeof(CountryRecord) == 204);

inline constexpr int kCountryCount = 8;
inline constexpr int kCivilSide = 8;
// The side credited with a loss nobody inflicted (a crash, a melt-down, a
// disbanding): the civil side.
inline constexpr int kNoCause = kCivilSide;

enum CountryControl : uint8_t { ControlAbsent = 0, ControlUser = 1, ControlComputer = 2 };
