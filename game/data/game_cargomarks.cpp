/*
 * Finds out whether a troop's cargo, at any level down to the depth limit, has a victory mark, and
 * picks the question asked before disbanding from that and from the troop's own state.
 */
#include "game/data/cargomarks.h"

#include "game/data/game.h"

namespace {

// The depth stops a damaged record whose cargo leads back to itself.
bool carriesMarkedTroopBelow(const VNQCGame& game, const TroopRecord& carrier, int carrierList, int depth)
{
    if (depth > 8) return false;
    for (int slot = 0; slot < 8; ++slot) {
        int list = carrierList;
        const int index = carrier.cargo(slot, list) - 1;
        if (index < 0 || index >= game.troopCount(list)) continue;
        const TroopRecord& cargo = game.troop(list, index);
        if ((cargo.victoryMarks & VictoryMarksAny) || carriesMarkedTroopBelow(game, cargo, list, depth + 1)) return true;
    }
    return false;
}

}  // namespace

bool carriesMarkedTroop(const VNQCGame& game, const TroopRecord& carrier, int carrierList)
{
    return carriesMarkedTroopBelow(game, carrier, carrierList, 0);
}

const char* disbandQuestion(const VNQCGame& game, const TroopRecord& troop, int list)
{
    // Cargo goes with its carrier: three active troops, two of them aboard this one, make it the
    // last. This warning comes before those about victory marks, so one question is shown.
    if (game.countActiveTroops(list) == game.cargoCount(troop, list) + 1)
        return "部隊を解散します。\n最後の部隊ですがよろしいですか？";
    if (troop.victoryMarks & 7) return "部隊を解散します。\n勝敗条件が設定されていますがよろしいですか？";
    if (carriesMarkedTroop(game, troop, list))
        return "部隊を解散します。\n勝敗条件が設定された部隊を搭載していますがよろしいですか？";
    return "部隊を解散します。\nよろしいですか？";
}
