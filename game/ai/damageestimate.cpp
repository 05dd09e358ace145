// The damage estimate of the computer player's attack evaluations: the
// battle pair's expected damage of the best weapon, dealt to the target's
// members one expected hit after another, as a battle deals its hits.
#include "game/ai/thinkmap.h"

#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/rules/battle.h"
#include "game/rules/battleodds.h"

#include <algorithm>

// Returns the strength in tenths that the target is expected to lose to the attacker's best weapon
// from the given hex. slot receives that weapon, or -1 with a result of 0 when none can be used.
int estimateDamage(VNQCGame& game, int list, int index, int targetList, int targetIndex, int fromCol, int fromRow,
                   int mode, int& slot)
{
    slot = -1;
    BattlePair pair;
    setBattleAttackerAt(game, pair, list, index, fromCol, fromRow, (mode & ArmamentAfterMove) ? 1 : 0);
    setBattleDefender(game, pair, targetList, targetIndex);
    WeaponChoice choice;
    choice.attackerCol = fromCol;
    choice.attackerRow = fromRow;
    choice.targetCol = pair.side[1].col;
    choice.targetRow = pair.side[1].row;
    choice.required = mode;
    slot = chooseBestWeapon(game, list, index, targetList, targetIndex, choice);
    if (slot < 0) return 0;
    // The pair needs the chosen weapon before the odds and the expected hits are computed from it.
    pair.side[0].weaponSlot = static_cast<std::int16_t>(slot);
    pair.side[1].weaponSlot = -1;
    computeOdds(game, pair);
    const BattlePairSide& a = pair.side[0];
    int hits = 0;
    expectedBattleDamage(game, pair, 0, &hits);
    const UnitTypeRecord* targetType = game.masterData().unitType(pair.side[1].unitType);
    const int durability = targetType ? targetType->durability : 0;
    // Three quarters of the damage, rounded to the nearest with halves down: 5 gives 16 / 4 = 4, 6
    // gives 19 / 4 = 4. A hit takes no more than one member's durability, and an unknown target
    // type gives 0, which skips the loop.
    const int perHit = std::min(durability, (a.damage * 3 + 1) / 4);
    std::int16_t(&members)[10] = pair.side[1].membersAfter;
    for (int i = 0; i < hits && perHit > 0; ++i) {
        int m = -1;
        // Hit i starts at member i and goes round to the next one alive. With member 0 gone, hits
        // 0 and 1 both fall on member 1 while it lives. Damage beyond what a member has left is
        // lost.
        for (int k = 0; k < 10 && m < 0; ++k)
            if (members[(i + k) % 10] > 0) m = (i + k) % 10;
        if (m < 0) break;
        members[m] = static_cast<std::int16_t>(members[m] - std::min<int>(perHit, members[m]));
    }
    return strengthTenthsOf(game, pair, 1, false) - strengthTenthsOf(game, pair, 1, true);
}
