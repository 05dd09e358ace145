// Numbers of the rules the game object's tests read (VNQCGame::rule).
#pragma once

enum GameRule {
    RuleLeastFuel = 0,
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
    RuleSupplyLines = 38,          // "補給線"
    RuleAlliedProduction = 39,     // "同盟国での生産"
    RuleAlliedReplenish = 40,      // "同盟国での補充"
    RuleAlliedRepair = 41,         // "同盟国での修理"
    RuleAlliedRearm = 42,          // "同盟国での弾薬補給"
    RuleProductionCount = 45,      // "生産カウント": produced units wait in the second slot set
};
