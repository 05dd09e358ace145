/*
 * Moves live members between two troop records and recomputes the numbers that depend on them.
 * Both operations read the member counts first, then lift the strengths out as a list without gaps
 * and write them back from the first slot on. Fuel, experience and the other averages are weighted
 * with the counts from before the move.
 */
#include "game/rules/mergesplit.h"

#include "game/data/troop.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Leaves the troop without members: each call needs a putStrengths after it, or those not handed
// over are lost.
std::vector<std::uint8_t> takeStrengths(TroopRecord& t)
{
    std::vector<std::uint8_t> live;
    for (std::uint8_t s : t.strengths)
        if (s > 0) live.push_back(s);
    std::memset(t.strengths, 0, sizeof t.strengths);
    return live;
}

void putStrengths(TroopRecord& t, const std::vector<std::uint8_t>& live, size_t from)
{
    for (size_t k = from, slot = 0; k < live.size() && slot < 10; ++k, ++slot) t.strengths[slot] = live[k];
}

// (a x wa + b x wb) / (wa + wb); b when there is no weight at all.
int weighted(int a, int wa, int b, int wb)
{
    // For example, 100 with weight 2 and 40 with weight 4 give 360 / 6 = 60.
    const int weight = wa + wb;
    return weight > 0 ? (a * wa + b * wb) / weight : b;
}

void raiseToLive(TroopRecord& t)
{
    t.fullMemberCount = static_cast<std::uint8_t>(std::max<int>(t.fullMemberCount, t.memberCount()));
}

}  // namespace

int mergeStepFuel(int g, bool fastMove, int moveCost, int normalMove)
{
    if (fastMove) return 2 * g;
    return moveCost + g > normalMove ? 2 * g + moveCost : g;
}

int mergeTroopNumbers(TroopRecord& troop, TroopRecord& partner, int total, int stepFuel, int formationSize,
                      std::uint8_t slotsWithAmmunition)
{
    const int m = troop.memberCount();
    const int n = partner.memberCount();
    const std::vector<std::uint8_t> live = takeStrengths(troop);
    const int moved = std::min<int>(total - n, static_cast<int>(live.size()));
    if (moved < 1) {
        putStrengths(troop, live, 0);
        return 0;
    }
    // Writes behind the partner's n members, so these must already fill its first n slots.
    for (int k = 0; k < moved && n + k < 10; ++k) partner.strengths[n + k] = live[k];
    putStrengths(troop, live, static_cast<size_t>(moved));

    // Only the arriving members' fuel pays for the step.
    partner.fuel = static_cast<std::uint16_t>(weighted(std::max(0, troop.fuel - stepFuel), moved, partner.fuel, n));
    partner.setExperience(weighted(troop.experience, moved, partner.experience, n), false);
    partner.fatigue = static_cast<std::uint16_t>(weighted(troop.fatigue, moved, partner.fatigue, n));

    // The formation count moves in proportion: a troop of 5 live members and a full count of 10
    // that gives 2 passes on 4 and keeps 6.
    const int b = m > 0 ? moved * troop.fullMemberCount / m : 0;
    partner.fullMemberCount = static_cast<std::uint8_t>(std::min(formationSize, partner.fullMemberCount + b));
    troop.fullMemberCount = static_cast<std::uint8_t>(std::max(0, troop.fullMemberCount - b));
    raiseToLive(partner);
    raiseToLive(troop);

    for (int i = 0; i < 5; ++i)
        if (slotsWithAmmunition & (1u << i))
            partner.ammunition[i] = static_cast<std::uint8_t>(weighted(troop.ammunition[i], moved, partner.ammunition[i], n));
    return moved;
}

void splitTroopNumbers(TroopRecord& troop, TroopRecord& newTroop, int count, int stepFuel)
{
    const int m = troop.memberCount();
    const int a = troop.fullMemberCount;
    const std::vector<std::uint8_t> live = takeStrengths(troop);
    std::memset(newTroop.strengths, 0, sizeof newTroop.strengths);
    const int given = std::clamp(count, 0, static_cast<int>(live.size()));
    for (int k = 0; k < given; ++k) newTroop.strengths[k] = live[k];
    putStrengths(troop, live, static_cast<size_t>(given));
    newTroop.fuel = static_cast<std::uint16_t>(std::max(0, newTroop.fuel - stepFuel));

    const int w = newTroop.memberCount();
    const int r = troop.memberCount();
    // The larger part's share is rounded down and the smaller gets the remainder, so the sum
    // holds: 9 over 4 members split 3 to 1 gives 6 and 3.
    const int b = m > 0 ? std::max(w, r) * a / m : 0;
    const bool troopLarger = w < r;
    troop.fullMemberCount = static_cast<std::uint8_t>(std::max(0, troopLarger ? b : a - b));
    newTroop.fullMemberCount = static_cast<std::uint8_t>(std::max(0, troopLarger ? a - b : b));
    // Rounding must not leave a full count below the live members.
    raiseToLive(troop);
    raiseToLive(newTroop);
}
