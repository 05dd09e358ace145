// The two sides of the battle being fought: the attacker (side 0) and the
// defender (side 1), as the rules fill them before a battle and update them
// with its result. Held by the game object, stored in no file.
#pragma once

#include <cstdint>

struct BattlePairSide {
    static constexpr std::int16_t kPositionTarget = 250;  // code and country of a hex target
    static constexpr std::int16_t kNobody = -1;

    std::int16_t code = kNobody;      // list code 0-8 or 100-107, kPositionTarget, kNobody
    std::int16_t index = 0;           // troop index; a hex target: column + row x 256
    std::int16_t country = 0;         // the code's country; kPositionTarget for a hex
    std::uint16_t unitType = 0;
    std::int32_t col = 0;
    std::int32_t row = 0;
    std::int16_t membersBefore[10] = {};  // member strengths when the pair was filled
    std::int16_t membersAfter[10] = {};   // and after the damage
    std::int16_t weaponSlot = -1;     // chosen weapon slot 0-4, -1 none
    std::int16_t hitChance = 0;       // of the chosen weapon, at most 99
    std::int16_t rawHitChance = 0;    // the same before the cap
    std::int16_t experienceHitBonus = 0;
    std::int16_t evasion = 0;         // at most 99
    std::int16_t rawEvasion = 0;
    std::int16_t damage = 0;          // nominal damage of one hit: the weapon's power
    std::int16_t shots = 0;           // attacks per action of the weapon
    std::int16_t firingMembers = 0;   // live members that fire
    std::int16_t experienceBefore = 0;
    std::int16_t experienceAfter = 0;
    std::uint8_t attackMode = 0;      // 1: the attack follows a move
    std::uint8_t revealed = 0;        // treated as seen by the viewing country's allies
    // For the odds windows: base hit rate, experience hit bonus, base
    // evasion, experience evasion bonus, ECM evasion, terrain evasion,
    // jamming, encirclement.
    std::int32_t oddsBreakdown[8] = {};

    static int liveMembers(const std::int16_t* strengths)
    {
        int n = 0;
        for (int k = 0; k < 10; ++k) n += strengths[k] > 0;
        return n;
    }
    int liveBefore() const { return liveMembers(membersBefore); }
    int liveAfter() const { return liveMembers(membersAfter); }
};

struct BattlePair {
    BattlePairSide side[2];
    // The defender is the target the attacker aimed at, not one that a
    // misfire diverted the attack to.
    std::uint8_t aimedTarget = 0;
    // The attacker destroys itself with the attack.
    std::uint8_t selfDestruct = 0;
};
