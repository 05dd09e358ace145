// Numbers of the rules the game object's tests read (VNQCGame::rule).
#pragma once

enum GameRule {
    RuleLeastFuel = 0,
    RuleZoneOfControl = 1,         // "ZOC"
    RuleZoneNeedsWeapon = 2,       // "ZOC攻撃武器必要": only an enemy that can attack the mover holds it
    RuleInterception = 31,         // "迎撃"
    RuleSupplyPhase = 7,           // "補給フェイズ"
    RuleFogOfWar = 3,              // "索敵"
    RuleLayeredSight = 4,
    RuleConcealment = 10,          // "隠蔽"
    RuleSupplyCosts = 8,
    RuleFatigue = 11,
    RuleExperience = 12,
    RuleStorage = 6,               // "収納"
    RuleCapitalSideProduction = 14,  // "首都隣接ヘックスでの生産"
    RuleStacking = 17,             // "スタック": a slot per altitude layer
    RuleBasingAtAnyBuilding = 26,  // "搭載可能となる建物所属"
    RuleCarrierStrength = 27,
    RuleProduction = 33,           // "生産"
    RuleCapitalDestruction = 34,   // "首都破壊": capitals can be destroyed
    RuleSupplyLines = 38,          // "補給線"
    RuleAlliedProduction = 39,     // "同盟国での生産"
    RuleAlliedReplenish = 40,      // "同盟国での補充"
    RuleAlliedRepair = 41,         // "同盟国での修理"
    RuleAlliedRearm = 42,          // "同盟国での弾薬補給"
    RuleProductionCount = 45,      // "生産カウント": produced units wait in the second slot set
    RuleMarketPrices = 9,          // "相場": production prices follow spending
    RuleBombing = 15,              // "爆撃"
    RuleReplenishment = 29,        // "補充"
    RuleRandomOrder = 43,          // "陣営フェーズランダム": the turn order is shuffled
    RuleRepair = 48,               // "修理"
    RuleCapitalLeavesOwnerless = 25,  // a taken capital and a removed country's facilities go to nobody
    RuleProductionAnywhere = 13,   // production is not bound to a capital or headquarters nearby
    RuleMissilePhase = 16,         // "ミサイルフェイズ": missiles fly a step per Missile phase
    RuleFirstTurnQuickProduction = 37,  // produced troops of turn 1 wait one turn only
    RuleConsecutivePhases = 49,    // "同一陣営フェイズの連続": the last mover may move first again
    RuleProductionLimit = 50,      // "生産数制限"
    RuleOccupationDurability = 5,  // "占領耐久度": occupation wears a facility down over turns
    RuleMisfire = 20,              // "誤射"
    RuleEncirclement = 21,         // "包囲効果"
    RuleCriticalHits = 22,         // "クリティカルヒット"
    RuleRuinsOwnerless = 24,       // "壊滅建物の所属": a destroyed facility loses its owner
    RuleCapitalOwnerless = 25,     // a taken capital's facilities pass to nobody
    RuleMisfireFriendlyDamage = 30,  // "誤射による味方ダメージ"
    RuleFirstStrike = 44,          // "先制攻撃": a ranged defender fires back with survivors only
    RuleIndirectMines = 46,        // "間接地上攻撃地点目標": ranged attacks set off mines
};
