// Questions asked of one troop and the changes made to it: weapons and
// ranges, needs, supply, members, boarding and experience.
#include "game/data/game.h"

#include <algorithm>

namespace {

constexpr int kCodeHeadquarters = 39;

}  // namespace

int VNQCGame::missingMembers(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type || type->code == kCodeHeadquarters) return 0;
    const int full = t.fullMemberCount == 0 ? 10 : t.fullMemberCount;
    return std::max(full - t.memberCount(), 0);
}

bool VNQCGame::needsRepair(const TroopRecord& t) const
{
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return false;
    const int size = std::min<int>(t.formationSize(*type), 10);
    for (int k = 0; k < size; ++k)
        if (t.strengths[k] > 0 && t.strengths[k] < type->durability) return true;
    return false;
}

int VNQCGame::cargoCount(const TroopRecord& t, int list) const
{
    return cargoCountBelow(t, list, 0);
}

// The depth stops a damaged record whose cargo leads back to itself.
int VNQCGame::cargoCountBelow(const TroopRecord& t, int list, int depth) const
{
    if (depth > kMaxCargoTree) return 0;
    int n = 0;
    for (int k = 0; k < 8; ++k) {
        int cargoList = list;
        const int index = t.cargo(k, cargoList) - 1;
        if (index < 0 || index >= troopCount(cargoList)) continue;
        const TroopRecord& carried = troop(cargoList, index);
        if (&carried == &t) continue;
        n += 1 + cargoCountBelow(carried, cargoList, depth + 1);
    }
    return n;
}
