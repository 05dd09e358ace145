// The rules of a game, by their numbers in the rule set (VNQCGame::rule),
// each with its key in the rule files.
#pragma once

enum GameRule {
    RuleLeastFuel = 0,                  // "最低燃料消費"
    RuleZoneOfControl = 1,              // "ZOC"
    RuleZoneNeedsWeapon = 2,            // "ZOC攻撃武器必要": only an enemy that can attack the mover holds it
    RuleFogOfWar = 3,                   // "索敵"
    RuleLayeredSight = 4,               // "索敵階層化"
    RuleOccupationDurability = 5,       // "占領耐久度": occupation wears a facility down over turns
    RuleStorage = 6,                    // "収納"
    RuleSupplyPhase = 7,                // "補給フェイズ"
    RuleSupplyCosts = 8,                // "補給軍事費消費"
    RuleMarketPrices = 9,               // "相場": production prices follow spending
    RuleConcealment = 10,               // "隠蔽"
    RuleFatigue = 11,                   // "疲労度"
    RuleExperience = 12,                // "経験値"
    RuleProductionAnywhere = 13,        // "生産可能建物の首都から距離": production is not bound to a capital or headquarters nearby
    RuleCapitalSideProduction = 14,     // "首都隣接ヘックスでの生産"
    RuleBombing = 15,                   // "爆撃"
    RuleMissilePhase = 16,              // "ミサイルフェイズ": missiles fly a step per Missile phase
    RuleStacking = 17,                  // "スタック": a slot per altitude layer
    RuleMerge = 18,                     // "合流"
    RuleFastMove = 19,                  // "高速移動"
    RuleMisfire = 20,                   // "誤射"
    RuleEncirclement = 21,              // "包囲効果"
    RuleCriticalHits = 22,              // "クリティカルヒット"
    RuleAttackAllies = 23,              // "同盟国への攻撃占領"
    RuleRuinsOwnerless = 24,            // "壊滅建物の所属": a destroyed facility loses its owner
    RuleCapitalOwnerless = 25,          // "首都占領時の建物所属": a taken capital and a removed country's facilities go to nobody
    RuleBasingAtAnyBuilding = 26,       // "搭載可能となる建物所属"
    RuleCarrierStrength = 27,           // "搭載機数制限"
    RuleDispersal = 28,                 // "分散"
    RuleReplenishment = 29,             // "補充"
    RuleMisfireFriendlyDamage = 30,     // "誤射による味方ダメージ"
    RuleInterception = 31,              // "迎撃"
    RuleOpenSideInformation = 32,       // "陣営情報公開"
    RuleProduction = 33,                // "生産"
    RuleCapitalDestruction = 34,        // "首都破壊": capitals can be destroyed
    RuleDayAndNight = 35,               // "昼夜区別"
    RuleActionSetting = 36,             // "部隊行動設定時"
    RuleFirstTurnQuickProduction = 37,  // "初期生産": produced troops of turn 1 wait one turn only
    RuleSupplyLines = 38,               // "補給線"
    RuleAlliedProduction = 39,          // "同盟国での生産"
    RuleAlliedReplenish = 40,           // "同盟国での補充"
    RuleAlliedRepair = 41,              // "同盟国での修理"
    RuleAlliedRearm = 42,               // "同盟国での弾薬補給"
    RuleRandomOrder = 43,               // "陣営フェーズランダム": the turn order is shuffled
    RuleFirstStrike = 44,               // "先制攻撃": a ranged defender fires back with survivors only
    RuleProductionCount = 45,           // "生産カウント": produced units wait in the second slot set
    RuleIndirectMines = 46,             // "間接地上攻撃地点目標": ranged attacks set off mines
    RuleReinforcement = 47,             // "補強"
    RuleRepair = 48,                    // "修理"
    RuleConsecutivePhases = 49,         // "同一陣営フェイズの連続": the last mover may move first again
    RuleProductionLimit = 50,           // "生産数制限"
};
constexpr int ruleCount = 51;
