/*
 * Translates between codes and words through one flat table in which each kind of word owns a
 * block, given by a first index and a count. The name functions check a code against its block and
 * add the block's start; the search goes the other way, from a word to its number in the block.
 * The mask and weapon-type tables are indexed by the same codes, so moving or inserting a word
 * means changing the block constants and the parallel tables with it.
 */
#include "game/data/vocabulary.h"

#include <cstring>

namespace {

// colour(0, 80, 240) gives 0x02F05000: the fixed high byte, then blue F0, green 50 and red 00.
constexpr std::uint32_t colour(int r, int g, int b)
{
    return 0x02000000u | (static_cast<std::uint32_t>(b) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(r);
}

const std::uint32_t colourValues[Vocabulary::colourCount] = {
    colour(198, 198, 198), colour(0, 80, 240),   colour(224, 0, 0),   colour(0, 160, 80),
    colour(200, 160, 0),   colour(160, 0, 200),  colour(0, 200, 240), colour(240, 144, 0),
    colour(240, 48, 160),  colour(198, 198, 198), colour(255, 0, 0),  colour(239, 159, 0),
    colour(255, 255, 0),   colour(0, 255, 0),    colour(0, 255, 255), colour(0, 0, 255),
};

// Colour entries hold no text; the table keeps their places empty.
const char* const entries[Vocabulary::entryCount] = {
    // 0-5 altitude layers
    "超高空", "高空", "低空", "地上", "海上", "海中",
    // 6-62 unit-type codes 0-56
    "要撃機", "戦闘機", "戦闘攻撃機", "攻撃機", "VTOL", "爆撃機", "電子戦機", "早期警戒機", "偵察機",
    "対潜哨戒機", "輸送機", "給油機", "弾道弾迎撃機", "攻撃ﾍﾘ", "兵員輸送ﾍﾘ", "大型輸送ﾍﾘ", "偵察ﾍﾘ",
    "対潜哨戒ﾍﾘ", "対潜哨戒ﾍﾘ", "主力戦車", "歩兵戦闘車", "兵員輸送車", "偵察車", "戦車駆逐車", "自走砲",
    "牽引野砲", "自走ﾛｹｯﾄ砲", "対地ﾐｻｲﾙ車両", "対空車両", "牽引対空砲", "自走対空ﾐｻｲﾙ", "対空ﾐｻｲﾙ車両",
    "対艦ﾐｻｲﾙ車両", "弾道ﾐｻｲﾙ車両", "弾頭", "ﾚｰﾀﾞｰ車両", "補給車", "歩兵", "工作部隊", "司令部", "戦艦",
    "ｲｰｼﾞｽ巡洋艦", "巡洋艦", "ｲｰｼﾞｽ駆逐艦", "駆逐艦", "ﾌﾘｹﾞｰﾄ", "ｺﾙﾍﾞｯﾄ", "高速ﾐｻｲﾙ艇", "空母", "ﾍﾘ空母",
    "揚陸艦", "ﾎﾊﾞｰｸﾗﾌﾄ", "輸送艦", "補給艦", "潜水艦", "戦略型潜水艦", "特殊潜航艇",
    // 63-88 movement types 0-25
    "超高空", "高空", "低空", "キャタピラA", "キャタピラB", "キャタピラC", "キャタピラD", "キャタピラE",
    "キャタピラF", "車両A", "車両B", "車両C", "車両D", "車両E", "歩兵A", "歩兵B", "歩兵C", "海上A", "海上B",
    "海上C", "海中A", "海中B", "ホバークラフト", "ホバークラフトB", "道路", "特殊",
    // 89-97 boarding types 0-8
    "なし", "艦載機", "VTOL", "ヘリ", "重車両", "車両", "軽車両", "歩兵", "ホバークラフト",
    // 98-110 weapon types 0-12
    "通常", "ﾐｻｲﾙ", "巡航ﾐｻｲﾙ", "弾道ﾐｻｲﾙ", "対空", "魚雷", "補給", "大砲", "爆弾", "弾頭", "ECM", "工作", "自爆",
    // 111-118 hangar kinds 0-7
    "艦載", "VTOL", "ヘリ", "重車両", "車両", "軽車両", "歩兵", "ホバー",
    // 119-121 computer-player policies
    "侵攻重視", "防御重視", "攻防均等",
    // 122-127 difficulty keywords
    "NOT", "LOW", "MIDDLE", "HIGH", "MANIA", "CHAOS",
    // 128-130 rule-slot keys, 131-181 rules 0-50
    "Name", "Date", "Time",
    "最低燃料消費", "ZOC", "ZOC攻撃武器必要", "索敵", "索敵階層化", "占領耐久度", "収納", "補給フェイズ",
    "補給軍事費消費", "相場", "隠蔽", "疲労度", "経験値", "生産可能建物の首都から距離", "首都隣接ヘックスでの生産",
    "爆撃", "ミサイルフェイズ", "スタック", "合流", "高速移動", "誤射", "包囲効果", "クリティカルヒット",
    "同盟国への攻撃占領", "壊滅建物の所属", "首都占領時の建物所属", "搭載可能となる建物所属", "搭載機数制限",
    "分散", "補充", "誤射による味方ダメージ", "迎撃", "陣営情報公開", "生産", "首都破壊", "昼夜区別",
    "部隊行動設定時", "初期生産", "補給線", "同盟国での生産", "同盟国での補充", "同盟国での修理",
    "同盟国での弾薬補給", "陣営フェーズランダム", "先制攻撃", "生産カウント", "間接地上攻撃地点目標", "補強",
    "修理", "同一陣営フェイズの連続", "生産数制限",
    // 182-184 ratio-preset keys, 185-187 ratio keys
    "Name", "Date", "Time", "航空部隊", "陸上部隊", "海上部隊",
    // 188-196 sides
    "BLUE", "RED", "GREEN", "YELLOW", "PURPLE", "CYAN", "ORANGE", "MAGENTA", "民間人",
    // 197-212 colour values (see colourValues)
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    // 213-218 short caterpillar names
    "ｷｬﾀﾋﾟﾗA", "ｷｬﾀﾋﾟﾗB", "ｷｬﾀﾋﾟﾗC", "ｷｬﾀﾋﾟﾗD", "ｷｬﾀﾋﾟﾗE", "ｷｬﾀﾋﾟﾗF",
    // 219-231 short weapon-type names
    "通常", "ﾐｻｲﾙ", "巡航", "弾道", "対空", "魚雷", "補給", "大砲", "爆弾", "弾頭", "ECM", "工作", "自爆",
};

// The check is against the block's own count, so movement type 26 gives an empty text and not the
// first boarding type, which is the next entry in the table.
const char* entryOrEmpty(int n, int first, int count)
{
    if (n < 0 || n >= count)
        return "";
    return entries[first + n];
}

}  // namespace

const char* const vocabularyNone = "なし";

// The highest bit of kind k's mask is bit 7 - k, and carrierKindName depends on that. 重車両 has
// 0x1E, which covers the boarding bits 0x10, 0x08, 0x04 and 0x02, so the lighter vehicles and
// infantry are accepted too, but not hovercraft, 0x01.
const std::uint8_t hangarKindMasks[Vocabulary::hangarKindCount] = {0xE0, 0x60, 0x20, 0x1E,
                                                                    0x0E, 0x06, 0x02, 0x01};
// Type b from 1 up has the single bit 0x80 >> (b - 1). Type 0 has no bit, so it shares none with
// any hangar mask.
const std::uint8_t boardingTypeMasks[Vocabulary::boardingTypeCount] = {0x00, 0x80, 0x40, 0x20, 0x10,
                                                                       0x08, 0x04, 0x02, 0x01};

// 13 is one past the last weapon type, so weaponTypeName gives an empty text for it. The other
// values are 6 (補給), as for code 11, 給油機, and 11 (工作) for code 38, 工作部隊.
const std::uint8_t characteristicWeaponType[Vocabulary::unitTypeCodeCount] = {
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 6,  13, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 6,  13, 11, 13,
    13, 13, 13, 13, 13, 13, 13, 13, 6,  6,  13, 13, 13, 6,  13, 13, 13,
};

// Takes an index into the whole table, unlike the name functions, which take a code within a
// block.
const char* vocabularyText(int n)
{
    if (n < 0 || n >= Vocabulary::entryCount)
        return "";
    return entries[n];
}

// The range is not checked: first + count must stay within the table. Of equal words the lowest
// number wins, so 対潜哨戒ﾍﾘ, unit types 17 and 18, gives 17.
int vocabularyIndexOf(const char* word, int first, int count)
{
    for (int k = 0; k < count; ++k)
        if (std::strcmp(entries[first + k], word) == 0)
            return k;
    return -1;
}

// A reference is returned, so the out-of-range case needs an object that outlives the call, hence
// the static zero.
const std::uint32_t& sideColourValue(int n)
{
    static const std::uint32_t none = 0;
    return n >= 0 && n < Vocabulary::colourCount ? colourValues[n] : none;
}

const char* sideColourName(int n) { return entryOrEmpty(n, Vocabulary::sideFirst, Vocabulary::sideCount); }
const char* unitTypeName(int code)
{
    return entryOrEmpty(code, Vocabulary::unitTypeFirst, Vocabulary::unitTypeCodeCount);
}
const char* movementTypeName(int type)
{
    return entryOrEmpty(type, Vocabulary::movementTypeFirst, Vocabulary::movementTypeCount);
}
const char* layerName(int layer) { return entryOrEmpty(layer, Vocabulary::layerFirst, Vocabulary::layerCount); }
const char* weaponTypeName(int type)
{
    return entryOrEmpty(type, Vocabulary::weaponTypeFirst, Vocabulary::weaponTypeCount);
}
const char* policyName(int n) { return entryOrEmpty(n, Vocabulary::policyFirst, policyCount()); }
const char* difficultyName(int n) { return entryOrEmpty(n, Vocabulary::difficultyFirst, 6); }

// Type 5 gives entry 213 + 5 - 3 = 215, ｷｬﾀﾋﾟﾗC. The two hovercraft forms are not in the table and
// are given here; the other types use their normal name.
const char* movementTypeShortName(int type)
{
    if (type >= 3 && type <= 8)
        return entries[Vocabulary::shortCaterpillarFirst + type - 3];
    if (type == 22)
        return "ホバーA";
    if (type == 23)
        return "ホバーB";
    return movementTypeName(type);
}

// 0x0E has bit 3 as its highest, so entry 7 - 3 = 4 of the block, 車両, is returned and the lower
// bits do not matter.
const char* carrierKindName(std::uint8_t mask)
{
    for (int bit = 7; bit >= 0; --bit)
        if (mask & (1u << bit))
            return entries[Vocabulary::hangarKindFirst + (7 - bit)];
    return vocabularyNone;
}

// Undoes carrierKindName for the masks in hangarKindMasks: 車両 is kind 4 and gives 0x0E. なし is not
// in the hangar block and gives 0.
std::uint8_t carrierMaskOfName(const char* text)
{
    int kind = vocabularyIndexOf(text, Vocabulary::hangarKindFirst, Vocabulary::hangarKindCount);
    return kind < 0 ? 0 : hangarKindMasks[kind];
}
