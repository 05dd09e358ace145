// The one constant table of words shared by the loaders, the writers, the
// rule and preset files and every display, and the tables that go with it.
#pragma once

#include <cstdint>

namespace Vocabulary {
constexpr int entryCount = 232;
constexpr int layerFirst = 0;          // 6 altitude layers
constexpr int unitTypeFirst = 6;       // unit-type codes 0-56
constexpr int movementTypeFirst = 63;  // movement types 0-25
constexpr int boardingTypeFirst = 89;  // boarding types 0-8
constexpr int weaponTypeFirst = 98;    // weapon types 0-12
constexpr int hangarKindFirst = 111;   // hangar kinds 0-7
constexpr int policyFirst = 119;       // computer-player policies 0-2
constexpr int difficultyFirst = 122;   // difficulty keywords 0-5
constexpr int ruleSlotKeyFirst = 128;  // Name, Date, Time
constexpr int ruleKeyFirst = 131;      // rules 0-50
constexpr int ratioSlotKeyFirst = 182; // Name, Date, Time
constexpr int ratioKeyFirst = 185;     // air, land, sea
constexpr int sideFirst = 188;         // sides 0-8
constexpr int colourFirst = 197;       // colour values 0-15
constexpr int shortCaterpillarFirst = 213;
constexpr int shortWeaponTypeFirst = 219;

constexpr int layerCount = 6;
constexpr int unitTypeCodeCount = 57;
constexpr int movementTypeCount = 26;
constexpr int boardingTypeCount = 9;
constexpr int weaponTypeCount = 13;
constexpr int hangarKindCount = 8;
constexpr int ruleCount = 51;
constexpr int sideCount = 9;
constexpr int colourCount = 16;
}  // namespace Vocabulary

// Entry n of the table as text; the colour entries 197-212 and indexes out of
// range give the empty text.
const char* vocabularyText(int n);

// The number k of the first entry first + k (k < count) whose text equals
// word exactly; -1 when none does.
int vocabularyIndexOf(const char* word, int first, int count);

// Palette-relative colour value n (0-15): 0x02bbggrr.
const std::uint32_t& sideColourValue(int n);
const char* sideColourName(int n);
const char* unitTypeName(int code);
const char* movementTypeName(int type);
const char* movementTypeShortName(int type);
const char* layerName(int layer);
const char* weaponTypeName(int type);
const char* policyName(int n);
constexpr int policyCount() { return 3; }
const char* difficultyName(int n);

// Boarding-type bits accepted by a hangar of each kind (0 艦載 ... 7 ホバー).
extern const std::uint8_t hangarKindMasks[Vocabulary::hangarKindCount];
// The boarding mask of each boarding type 0 なし ... 8 ホバークラフト.
extern const std::uint8_t boardingTypeMasks[Vocabulary::boardingTypeCount];
// Weapon type that characterises each unit-type code; 13 for none.
extern const std::uint8_t characteristicWeaponType[Vocabulary::unitTypeCodeCount];

// The hangar-kind name of the highest set bit of mask; "なし" for 0.
const char* carrierKindName(std::uint8_t mask);
// The hangar mask of the hangar kind named text; 0 when none matches.
std::uint8_t carrierMaskOfName(const char* text);

// The text "なし" (no kind, no hangar).
extern const char* const vocabularyNone;
