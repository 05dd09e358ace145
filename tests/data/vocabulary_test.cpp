/*
 * Checks the fixed word table and the small functions around it against literal values. Table
 * entries are reached either by absolute number or through a group, given by its first entry and
 * its count, and look-ups answer with the position inside that group. The later tests cover the
 * hangar masks, the classes derived from a unit type's layer, movement type and code, and helpers
 * for sorting, star ratings, prices and country order. No test depends on state left by another.
 */
#include "game/data/vocabulary.h"

#include <gtest/gtest.h>

#include <string>

#include "game/data/unittype.h"
#include "game/data/utility.h"

TEST(Vocabulary, GroupsStartWhereTheFilesExpectThem)
{
    struct Case {
        int entry;
        const char* text;
    };
    // Mostly entries at the edges of groups, so a word inserted or dropped shifts the ones behind
    // it and shows up here. Entries outside the table, such as -1, give an empty text and not
    // null.
    const Case cases[] = {
        {0, "超高空"},      {5, "海中"},        {6, "要撃機"},        {23, "対潜哨戒ﾍﾘ"}, {24, "対潜哨戒ﾍﾘ"},
        {62, "特殊潜航艇"}, {63, "超高空"},     {66, "キャタピラA"},  {88, "特殊"},       {89, "なし"},
        {97, "ホバークラフト"}, {98, "通常"},   {110, "自爆"},        {111, "艦載"},      {118, "ホバー"},
        {119, "侵攻重視"},  {127, "CHAOS"},     {128, "Name"},        {131, "最低燃料消費"}, {132, "ZOC"},
        {181, "生産数制限"}, {185, "航空部隊"}, {187, "海上部隊"},    {188, "BLUE"},      {196, "民間人"},
        {197, ""},          {213, "ｷｬﾀﾋﾟﾗA"},   {219, "通常"},        {231, "自爆"},      {232, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(vocabularyText(c.entry), c.text) << c.entry;
}

TEST(Vocabulary, KeywordLookUpsAreExact)
{
    EXPECT_EQ(vocabularyIndexOf("ECM", Vocabulary::weaponTypeFirst, Vocabulary::weaponTypeCount), 10);
    // The blank at the end is enough to miss: nothing is trimmed before comparing.
    EXPECT_EQ(vocabularyIndexOf("ECM ", Vocabulary::weaponTypeFirst, Vocabulary::weaponTypeCount), -1);
    // Entries 23 and 24 hold the same word. The search returns the first, and 17 is counted from
    // the start of the unit type group.
    EXPECT_EQ(vocabularyIndexOf("対潜哨戒ﾍﾘ", Vocabulary::unitTypeFirst, Vocabulary::unitTypeCodeCount), 17);
    EXPECT_EQ(vocabularyIndexOf("海上", Vocabulary::layerFirst, Vocabulary::layerCount), 4);
    EXPECT_EQ(vocabularyIndexOf("道路", Vocabulary::movementTypeFirst, Vocabulary::movementTypeCount), 24);
    // The word exists, but among the layers; a search does not leave its group.
    EXPECT_EQ(vocabularyIndexOf("海中", Vocabulary::movementTypeFirst, Vocabulary::movementTypeCount), -1);
    EXPECT_STREQ(unitTypeName(37), "歩兵");
    EXPECT_STREQ(movementTypeName(22), "ホバークラフト");
    EXPECT_STREQ(movementTypeShortName(3), "ｷｬﾀﾋﾟﾗA");
    EXPECT_STREQ(movementTypeShortName(22), "ホバーA");
    EXPECT_STREQ(movementTypeShortName(23), "ホバーB");
    EXPECT_STREQ(movementTypeShortName(9), "車両A");
    EXPECT_STREQ(sideColourName(8), "民間人");
    EXPECT_EQ(sideColourValue(1), 0x02F05000u);
    EXPECT_EQ(sideColourValue(12), 0x0200FFFFu);
    EXPECT_STREQ(policyName(2), "攻防均等");
    EXPECT_STREQ(difficultyName(2), "MIDDLE");
}

TEST(Vocabulary, HangarKindsAndMasks)
{
    EXPECT_EQ(carrierMaskOfName("VTOL"), 0x60);
    EXPECT_STREQ(carrierKindName(0x60), "VTOL");
    EXPECT_STREQ(carrierKindName(0), "なし");
    EXPECT_STREQ(carrierKindName(0x05), "軽車両");
    // 0xE0 contains both bits of 0x60 and still has a name of its own, so masks must be matched
    // whole and not bit by bit.
    EXPECT_STREQ(carrierKindName(0xE0), "艦載");
    EXPECT_EQ(carrierMaskOfName("なし"), 0);
    // An unknown name gives 0 just like the word for none, so callers cannot tell the two apart by
    // the mask.
    EXPECT_EQ(carrierMaskOfName("戦車"), 0);
    for (int kind = 0; kind < Vocabulary::hangarKindCount; ++kind)
        EXPECT_EQ(carrierMaskOfName(carrierKindName(hangarKindMasks[kind])), hangarKindMasks[kind]);
    EXPECT_EQ(characteristicWeaponType[38], 11);
    EXPECT_EQ(characteristicWeaponType[53], 6);
    EXPECT_EQ(characteristicWeaponType[0], 13);
}

TEST(UnitClassification, MobilityClassAndMovementGroup)
{
    struct Case {
        int layer, movement, code;
        int mobility, group;
    };
    // In layer 2 the code decides the mobility class: 4 gives 1, while 13 and 18 give 2. Movement
    // types 22 and 23 give class 5 in either layer, and type 24 keeps class 3 but falls into group
    // 0.
    const Case cases[] = {
        {1, 1, 1, 0, 0},   {2, 2, 4, 1, 0},   {2, 2, 13, 2, 0},  {2, 2, 18, 2, 0},  {3, 3, 19, 3, 1},
        {3, 9, 21, 3, 2},  {3, 14, 37, 3, 3}, {4, 17, 44, 4, 4}, {5, 20, 54, 4, 4}, {4, 22, 51, 5, 5},
        {3, 23, 51, 5, 5}, {3, 24, 37, 3, 0}, {0, 0, 34, 0, 0},
    };
    for (const Case& c : cases) {
        UnitTypeRecord u{};
        u.layerByte = static_cast<std::uint8_t>(c.layer);
        u.movementType = static_cast<std::uint8_t>(c.movement);
        u.code = static_cast<std::uint8_t>(c.code);
        EXPECT_EQ(u.mobilityClass(), c.mobility) << c.layer << "/" << c.movement << "/" << c.code;
        EXPECT_EQ(u.movementGroup(), c.group) << c.movement;
    }
}

TEST(SmallFunctions, SortStarsFiltersAndPrices)
{
    // Items 1 and 3 tie with key 5. The strict comparator lets the later one win, so item 3 ends
    // ahead of item 1.
    std::vector<SortEntry> entries = {{1, 5}, {2, 3}, {3, 5}};
    selectionSortEntries(entries, sortKeyLess);
    EXPECT_EQ(entries[0].key, 3u);
    EXPECT_EQ(entries[1].item, 3);
    EXPECT_EQ(entries[2].item, 1);
    std::vector<SortEntry> down = {{1, 1}, {2, 0xFFFFFFFF}, {3, 7}};
    selectionSortEntries(down, sortKeyGreater);
    EXPECT_EQ(down[0].item, 2);  // keys compare unsigned
    EXPECT_EQ(down[2].item, 1);

    // Ratings are limited to 0 to 5 stars.
    EXPECT_STREQ(starRatingText(-1), "☆☆☆☆☆");
    EXPECT_STREQ(starRatingText(3), "★★★☆☆");
    EXPECT_STREQ(starRatingText(9), "★★★★★");

    EXPECT_FALSE(isUnitTypeListed(15, 1));
    EXPECT_TRUE(isUnitTypeListed(2, 1));
    EXPECT_FALSE(isUnitTypeListed(2, 0));
    EXPECT_TRUE(isUnitTypeListed(19, 0));

    UnitTypeRecord u{};
    u.formationSize = 4;
    u.price = 300;
    // 300 * 4 = 1200 at 100 percent, and 2 of 4 gives 600. A share above the whole, 9 of 4, counts
    // as 4 of 4.
    EXPECT_EQ(scaledUnitCount(u, 100, 2, 4), 600u);
    EXPECT_EQ(scaledUnitCount(u, 50, 4, 4), 600u);
    EXPECT_EQ(scaledUnitCount(u, 100, 9, 4), 1200u);
    u.price = 0;
    // The result does not drop below 1, and a whole of 0 is accepted.
    EXPECT_EQ(scaledUnitCount(u, 100, 0, 0), 1u);
    EXPECT_EQ(scaledUnitCount(u, 100, 3, 3), 1u);

    const std::uint8_t order[8] = {3, 1, 0, 2, 7, 6, 5, 4};
    EXPECT_EQ(countryOrderEntry(order, 0), 3);
    EXPECT_EQ(countryOrderPosition(order, 2), 3);
    // A country missing from the order gives the length, 8.
    EXPECT_EQ(countryOrderPosition(order, 8), 8);
    EXPECT_EQ(nextCountryOrderEntry(order, 7), 4);
}
