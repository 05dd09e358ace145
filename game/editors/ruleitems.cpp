/*
 * Keeps the layout and wording of the rule items in one constant table and finds an entry by its
 * rule number. Callers build their controls from the entry they get back.
 */
#include "game/editors/ruleitems.h"

namespace {

// The pair shared by the rules that are simply off or on; like the other choices, the first text
// belongs to value 0 and the second to value 1.
constexpr const char* kNone = "なし";
constexpr const char* kSome = "あり";

// Sorted by rule number, but the position is not the number: rules 35 and 36 have no entry, so the
// element at index 35 is rule 37. Places lie in two columns, x 0 and 192, in steps of 30
// downwards, and no two items of a page share one; a new item needs a free place. A label starting
// with ・ stands below one starting with ●, as rule 2 at y 60 under rule 1 at y 30. A world label
// changes only the wording, from production to placement; the choices and their values stay the
// same.
const RuleItemDef kItems[] = {
    {0, RulePageTroops, 192, 120, "●最低燃料消費", nullptr, "1/2", "1/4"},
    {1, RulePageTroops, 0, 30, "●ZOC(支配地域)", nullptr, kNone, kSome},
    {2, RulePageTroops, 0, 60, "・ZOC発生に攻撃可能武器が", nullptr, "不要", "必要"},
    {3, RulePageTroops, 0, 90, "●索敵", nullptr, kNone, kSome},
    {4, RulePageTroops, 0, 120, "・索敵の階層化", nullptr, kNone, kSome},
    {5, RulePageSides, 192, 60, "●占領耐久度", nullptr, kNone, kSome},
    {6, RulePageSides, 0, 210, "●収納", nullptr, kNone, kSome},
    {7, RulePageSides, 192, 300, "●補給フェイズ", nullptr, kNone, kSome},
    {8, RulePageSides, 192, 0, "●補給で軍資金を消費", nullptr, "しない", "する"},
    {9, RulePageSides, 0, 90, "・相場", nullptr, kNone, kSome},
    {10, RulePageTroops, 0, 150, "・隠蔽", nullptr, kNone, kSome},
    {11, RulePageTroops, 192, 60, "●疲労度", nullptr, kNone, kSome},
    {12, RulePageTroops, 192, 90, "●経験値", nullptr, kNone, kSome},
    {13, RulePageSides, 0, 60, "・生産可能建物は首都/司令部から", "・配置可能建物は首都/司令部から", "８HEX以内", "無制限"},
    {14, RulePageSides, 0, 240, "・首都/司令部隣接ﾍｯｸｽでの生産", "・首都/司令部隣接ﾍｯｸｽでの配置", kNone, kSome},
    {15, RulePageSides, 192, 90, "●建物の破壊", nullptr, kNone, kSome},
    {16, RulePageSides, 0, 300, "●ミサイルフェイズ", nullptr, kNone, kSome},
    {17, RulePageTroops, 0, 0, "●スタック", nullptr, kNone, kSome},
    {18, RulePageTroops, 192, 150, "●合流", nullptr, kNone, kSome},
    {19, RulePageTroops, 192, 210, "●高速移動", nullptr, kNone, kSome},
    {20, RulePageAttack, 0, 60, "●誤射", nullptr, kNone, kSome},
    {21, RulePageAttack, 192, 0, "●包囲効果", nullptr, kNone, kSome},
    {22, RulePageAttack, 0, 30, "●クリティカルヒット", nullptr, kNone, kSome},
    {23, RulePageAlliance, 192, 30, "●同盟陣営への占領／攻撃", nullptr, kNone, kSome},
    {24, RulePageSides, 192, 150, "・破壊された建物の所有国", nullptr, "そのまま", "中立国"},
    {25, RulePageSides, 192, 210, "●勝利条件達成時の敗北陣営建物", nullptr, "達成国", "中立国"},
    {26, RulePageSides, 0, 270, "・搭載及び発進可能な建物", nullptr, "味方建物", "全建物"},
    {27, RulePageTroops, 0, 180, "●搭載機数制限", nullptr, kNone, kSome},
    {28, RulePageTroops, 192, 180, "●分散", nullptr, kNone, kSome},
    {29, RulePageTroops, 192, 0, "●補充", nullptr, kNone, kSome},
    {30, RulePageAttack, 0, 90, "●味方命中時の損害", nullptr, kNone, kSome},
    {31, RulePageAttack, 0, 0, "●迎撃", nullptr, kNone, kSome},
    {32, RulePageSides, 0, 0, "●陣営情報", nullptr, "非公開", "公開"},
    {33, RulePageSides, 0, 30, "●生産", "●転戦部隊の配置", kNone, kSome},
    {34, RulePageSides, 192, 120, "・首都の破壊", nullptr, kNone, kSome},
    {37, RulePageSides, 0, 150, "・初期生産", "・初期配置", kNone, kSome},
    {38, RulePageSides, 192, 30, "●補給線", nullptr, kNone, kSome},
    {39, RulePageAlliance, 0, 0, "●同盟陣営での生産", "●同盟陣営への配置", kNone, kSome},
    {40, RulePageAlliance, 0, 30, "●同盟陣営での補充", nullptr, kNone, kSome},
    {41, RulePageAlliance, 0, 60, "●同盟陣営での修理", nullptr, kNone, kSome},
    {42, RulePageAlliance, 192, 0, "●同盟陣営での弾薬補給", nullptr, kNone, kSome},
    {43, RulePageSides, 192, 240, "●陣営フェイズランダム", nullptr, kNone, kSome},
    {44, RulePageAttack, 192, 30, "●先制間接攻撃", nullptr, kNone, kSome},
    {45, RulePageSides, 0, 120, "・生産カウント", "・配置カウント", kNone, kSome},
    {46, RulePageAttack, 192, 60, "●地上指定攻撃", nullptr, kNone, kSome},
    {47, RulePageSides, 192, 180, "・建物の補強", nullptr, kNone, kSome},
    {48, RulePageTroops, 192, 30, "●修理", nullptr, kNone, kSome},
    {49, RulePageSides, 192, 270, "・同一陣営フェイズの連続", nullptr, kNone, kSome},
    {50, RulePageSides, 0, 180, "・生産数制限", "・配置数制限", kNone, kSome},
};

}  // namespace

// Searches by number because indexing would go wrong after the gap: 37 is found at index 35. The
// pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const RuleItemDef* findRuleItem(int rule)
{
    for (const RuleItemDef& item : kItems)
        if (item.rule == rule) return &item;
    // Reached for 35, 36, -1 or 51, for example. Callers have to test for null before they read
    // the entry.
    return nullptr;
}
