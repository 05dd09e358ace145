// The rule items: where each of the 51 rules stands on the four rule pages
// (陣営, 部隊, 攻撃, 同盟), its label and its two choices. The rule dialog
// and the rule information windows show the same items.
#pragma once

enum RulePage { RulePageSides = 0, RulePageTroops = 1, RulePageAttack = 2, RulePageAlliance = 3, kRulePageCount = 4 };

struct RuleItemDef {
    int rule;
    int page;
    int x, y;               // on the page
    const char* label;
    const char* worldLabel;  // in world mode (a transferred campaign country plays); null: the same
    const char* choice0;
    const char* choice1;
};

// Null for the two rules without an item (35 and 36) and numbers outside 0-50.
const RuleItemDef* findRuleItem(int rule);

// Where the five rules of simple play stand on its one page.
struct SimpleRulePlace {
    int rule;
    int x, y;
};
inline constexpr SimpleRulePlace kSimpleRulePlaces[] = {{3, 4, 0}, {12, 4, 30}, {31, 196, 0}, {22, 196, 30}, {20, 196, 60}};

// Control ids of rule n's item.
constexpr int ruleLabelId(int n) { return 1002 + 3 * n; }
constexpr int ruleChoiceButtonId(int n, int choice) { return 1003 + 3 * n + choice; }
constexpr int ruleChoiceLabelId(int n, int choice) { return 1203 + 3 * n + choice; }
