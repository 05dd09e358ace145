// What a troop regains in the Fill phase: new members (replenishment) and
// the strength of its living members (repair), each step of a random
// grade and paid from the country's funds, or repaired by its carrier for
// free; the full-pack cost, the resupply of a whole country and the merge
// test.
#include "game/rules/refill.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/utility.h"

#include <algorithm>

namespace {

// Splits a draw from 0 to 99 into grades: below low gives 1, from high upwards gives 3, the rest
// 2. Level 4 with {60, 70} therefore gets grade 1 in 60 cases of 100, grade 2 in 10 and grade 3 in
// 30.
struct GradeThresholds {
    int low, high;
};
// By experience level 0-5, with rule 12; without it {30, 90}.
constexpr GradeThresholds kGradeByLevel[6] = {{10, 40}, {30, 40}, {10, 70}, {30, 90}, {60, 70}, {60, 90}};
constexpr GradeThresholds kPlainGrade = {30, 90};
// Added when RuleStorage is off, which moves the grades from 1-3 to 3-5.
constexpr int kNoStorageBonus = 2;

// Sizes and strengths a damaged record may give as 0: never a divisor of 0.
int formationOf(const TroopRecord& t, const UnitTypeRecord& type)
{
    // The upper limit of 10 also bounds the loops over the member strengths.
    return std::clamp(t.formationSize(type), 1, 10);
}
int strengthPerMember(const UnitTypeRecord& type) { return std::max<int>(type.durability, 1); }
int productionTurnsOf(const UnitTypeRecord& type) { return std::max(type.productionTurns(), 1); }

// A step of about one and a half times base, drawn at random between base
// and twice the mean minus base; never more than ceiling.
int drawnStep(VNQCGame& game, int base, int ceiling)
{
    // The half is rounded up and the result is capped at mean, so the top value is the likeliest.
    // With base 4 and a high ceiling, mean is 6, the draw runs from 4 to 7, and 7 becomes 6.
    const int mean = std::min(base + (base + 1) / 2, ceiling);
    // Reached when base already equals the ceiling. Past this line mean is at least base + 1, so
    // the range for the draw is never empty.
    if (mean <= base) return mean;
    return std::min(game.randomInt(base, 2 * mean - base - 1), mean);
}

}  // namespace

// Draws a new random number on every call, so two calls for the same troop can differ. A caller
// that shows the amount and then applies it must keep the first result, as fillTroop does in its
// request.
int VNQCGame::fillGrade(int country, int index)
{
    const int c = randomInt(0, 99);
    GradeThresholds g = kPlainGrade;
    if (rule(RuleExperience)) g = kGradeByLevel[std::clamp(troopExperienceLevel(country, index), 0, 5)];
    int grade = c < g.low ? 1 : c >= g.high ? 3 : 2;
    if (!rule(RuleStorage)) grade += kNoStorageBonus;
    return std::max(grade, 1);
}

// Without RuleProductionCount the grade itself is the number of members. With it the step follows
// the production time: a formation of 10 that takes 3 turns has base 3, so 3 to 5 members return.
int VNQCGame::replenishStep(int country, int index)
{
    const TroopRecord& t = troop(country, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return 0;
    if (!rule(RuleProductionCount)) return fillGrade(country, index);
    const int size = formationOf(t, *type);
    const int base = std::max(size / productionTurnsOf(*type), 1);
    return drawnStep(*this, base, size);
}

// Counts strength points over the whole formation. Without RuleProductionCount the grade means
// tenths of full strength: 5 members of 10 points make 50, and grade 3 gives 15. The result is at
// least 1, so small troops still gain.
int VNQCGame::repairStep(int country, int index)
{
    const TroopRecord& t = troop(country, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return 0;
    const int full = strengthPerMember(*type) * formationOf(t, *type);
    if (!rule(RuleProductionCount)) {
        const int grade = fillGrade(country, index);
        if (grade <= 0) return 0;
        return std::max(grade * full / 10, 1);
    }
    const int base = std::max(full / productionTurnsOf(*type), 1);
    return drawnStep(*this, base, full);
}

// Takes the random step and cuts it in turn by the missing members, the room on the carrier and
// the funds. The result can be 0 or negative; callers must treat both as nothing to add.
int VNQCGame::replenishableMembers(int country, int index)
{
    const TroopRecord& t = troop(country, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return 0;
    int result = std::min(replenishStep(country, index), missingMembers(t));
    const int size = formationOf(t, *type);
    int room = size;
    // Under RuleCarrierStrength a weakened carrier holds fewer members of its cargo. At 6 tenths,
    // a formation of 5 has room for 3; if 4 are aboard, the result becomes -1.
    if (rule(RuleCarrierStrength) && (t.flags & TroopCarried))
        if (const TroopRecord* carrier = carrierOf(t))
            if (const UnitTypeRecord* carrierType = master_.unitType(carrier->unitTypeId))
                room = carrier->strengthTenths(*carrierType) * size / 10;
    const int members = t.memberCount();
    if (members + result > room) result = room - members;
    if (result <= 0) return result;
    // The minimum price of 1 keeps the division below valid. With funds of 25 and a price of 10, a
    // step of 3 is cut to 2.
    const int64_t price = std::max<int64_t>(scaledUnitCount(*type, countryCostPercent(country), 1, size), 1);
    const int64_t funds = fundsOf(country);
    if (funds < result * price) result = static_cast<int>(funds / price);
    return result;
}

int VNQCGame::repairableStrength(int country, int index, bool free)
{
    const TroopRecord& t = troop(country, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return 0;
    const int size = formationOf(t, *type);
    const int perMember = strengthPerMember(*type);
    int need = 0;
    // Members at strength 0 are lost, not damaged, and add nothing to the need; they come back
    // through replenishment.
    for (int k = 0; k < size; ++k)
        if (t.strengths[k] > 0 && t.strengths[k] < perMember) need += perMember - t.strengths[k];
    int result = repairStep(country, index);
    // A paid repair is halved, rounding up, where the facility cannot replenish this type: 7
    // points become 4. Repair by a carrier skips this.
    if (!free && isOnMap(t.col, t.row))
        if (const FacilityRecord* f = facilityAt(t.col, t.row))
            if (!f->canReplenish(*this, listCountry(country), *type)) result = (result + 1) / 2;
    result = std::min(need, result);
    if (result <= 0 || free) return result;
    const int64_t price = std::max<int64_t>(scaledUnitCount(*type, countryCostPercent(country), 1, 10), 1);
    const int64_t funds = fundsOf(country);
    if (funds < result * price / size) result = static_cast<int>(std::min<int64_t>(size * funds / price, result));
    return result;
}

// Works out both offers first, lets the user choose or accepts everything for other countries,
// then applies the choice. A carrier repairs but never adds members. With nothing to offer it
// returns without a question and without calling refillDone_.
void VNQCGame::fillTroop(int country, int index, bool replenish, bool repair, bool byCarrier)
{
    VNQCFillRequest request;
    request.country = country;
    request.troop = index;
    request.addCount = replenish && !byCarrier ? replenishableMembers(country, index) : 0;
    request.restorePoints = repair ? repairableStrength(country, index, byCarrier) : 0;
    request.restoreOnly = byCarrier ? 1 : 0;
    if (request.addCount <= 0 && request.restorePoints <= 0) return;
    if (isUserCountry(country)) {
        if (!refillChooser_) missingWindowHook("refill question");
        refillChooser_(request);
    } else {
        request.restoreChosen = request.restorePoints > 0;
        request.addChosen = request.addCount > 0;
    }
    // Both values are taken before the changes, because new members dilute experience and the
    // service may cost funds. refillDone_ receives the old experience and whether the funds
    // changed.
    const int experience = troop(country, index).experience;
    const int64_t funds = fundsOf(country);
    // Repair comes first and may spend funds that the offer of new members counted on.
    // replenishMembers checks the funds again and buys fewer if needed.
    if (request.restoreChosen && request.restorePoints > 0)
        repairStrength(country, index, request.restorePoints, byCarrier);
    if (request.addChosen && request.addCount > 0) replenishMembers(country, index, request.addCount, true);
    if (refillDone_) refillDone_(country, index, experience, fundsOf(country) != funds);
}

void VNQCGame::replenishMembers(int country, int index, int count, bool)
{
    if (count < 1) return;
    TroopRecord& t = troop(country, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return;
    const int size = formationOf(t, *type);
    const int64_t price = std::max<int64_t>(scaledUnitCount(*type, countryCostPercent(country), 1, size), 1);
    const int64_t funds = fundsOf(country);
    // Lists from kCountryCount upwards have no such limit and are not charged below either.
    if (country < kCountryCount && funds < count * price) count = static_cast<int>(funds / price);
    if (count <= 0) return;
    const int before = t.memberCount();
    int added = 0;
    // New members take the empty places in order and start at full strength, so they need no
    // repair.
    for (int k = 0; k < size && added < count; ++k)
        if (t.strengths[k] == 0) {
            t.strengths[k] = static_cast<uint8_t>(strengthPerMember(*type));
            ++added;
        }
    if (added == 0) return;
    if (country < kCountryCount) {
        countries_[country].membersAtStart += static_cast<uint32_t>(added);
        spendFunds(country, added * price);
    }
    const int after = before + added;
    // Newcomers count as having no experience, so the average falls: 4 members at 50 joined by 1
    // give 4 * 50 / 5 = 40.
    t.setExperience(before * t.experience / after, false);
    history().addReplenish(country, index, before);
}

void VNQCGame::applyReplenish(int country, int index, int count, int flag)
{
    if (flag == 1 && count > 0) replenishMembers(country, index, count, false);
}

// Hands out the points from the first member on, filling one before moving to the next. With full
// strength 5, members at 3, 0 and 4 and an amount of 10, it adds 2 and 1; the other 7 points are
// dropped.
void VNQCGame::repairStrength(int country, int index, int amount, bool byCarrier)
{
    if (amount < 1) return;
    TroopRecord& t = troop(country, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return;
    const int size = formationOf(t, *type);
    const int perMember = strengthPerMember(*type);
    const int before = t.totalStrength();
    int left = amount;
    for (int k = 0; k < size && left > 0; ++k) {
        if (t.strengths[k] == 0 || t.strengths[k] >= perMember) continue;
        const int add = std::min(left, perMember - t.strengths[k]);
        t.strengths[k] = static_cast<uint8_t>(t.strengths[k] + add);
        left -= add;
    }
    const int repaired = amount - left;
    // When no living member was damaged, no history entry is written and nothing is charged.
    if (repaired <= 0) return;
    history().addRepair(country, index, before);
    if (byCarrier) {
        // The carrier gives up one unit of supply stock per repair, however many points were
        // restored.
        if (TroopRecord* carrier = const_cast<TroopRecord*>(carrierOf(t))) useSupplyStock(*carrier, 1);
    } else if (country < kCountryCount) {
        const int64_t price = scaledUnitCount(*type, countryCostPercent(country), 1, 10);
        spendFunds(country, repaired * price / perMember);
    }
}

void VNQCGame::applyRepair(int country, int index, int amount, int flag, bool byCarrier)
{
    if (flag == 1 && amount > 0) repairStrength(country, index, amount, byCarrier);
}

// Prices a full load of the given pack for the living members, weapon slot by slot. It is 0
// without RuleSupplyCosts and for an invalid pack or unknown unit type.
int VNQCGame::packSupplyCost(int country, int index, int pack) const
{
    if (!rule(RuleSupplyCosts) || pack < 0 || pack >= armamentPackCount) return 0;
    const TroopRecord& t = troop(country, index);
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return 0;
    const int64_t size = formationOf(t, *type);
    const int64_t members = t.memberCount();
    int64_t total = 0;
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!type->hasWeaponOrTarget(master_, i)) continue;
        const int64_t a = type->packs[pack].ammunition[i];
        if (a <= 0) continue;
        const int kind = type->weaponKindOrTarget(master_, i);
        // In strategic play supply and engineering slots cost nothing.
        if (playMode_ == PlayStrategic && (kind == WeaponSupply || kind == WeaponEngineering)) continue;
        const int64_t price = type->weaponSupplyPrice(master_, i);
        // Rounds each slot up on its own. With size 10, price 3, 7 members and 2 rounds, the
        // product is 42 and the slot costs 5.
        total += (size + price * members * a - 1) / size;
    }
    return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

void VNQCGame::resupplyCurrentCountry()
{
    const int c = progress_.currentCountry;
    if (c < 0 || c >= kCountryCount) return;
    for (int i = 0; i < troopCount(c); ++i) {
        const TroopRecord& t = troop(c, i);
        // Troops still in production or already marked as acted are passed over.
        if (!isTroopPresent(t) || (t.flags & (TroopInProduction | TroopActed))) continue;
        resupply(c, i);
    }
}

// The two troops are not interchangeable: victory marks, a stored troop and free member places are
// tested on the partner alone, so swapping the arguments can change the answer. Cargo on either
// one forbids the merge.
bool VNQCGame::canMergeWith(int list, int index, int partnerList, int partnerIndex) const
{
    if (list != partnerList || index == partnerIndex) return false;
    const TroopRecord& t = troop(list, index);
    const TroopRecord& p = troop(partnerList, partnerIndex);
    if ((t.flags | p.flags) & TroopCarriesCargo) return false;
    const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
    if (!type) return false;
    const int size = t.formationSize(*type);
    if (size <= 1) return false;
    if ((p.victoryMarks & VictoryMarksAny) || p.storedTroopId > 0) return false;
    if (p.memberCount() >= size) return false;
    return t.unitTypeId == p.unitTypeId && t.pack == p.pack;
}

// ---- The Fill phase's service of one troop ----

namespace {

// Serves the carrier before its cargo. The order matters for funds, which the carrier uses first,
// and under RuleCarrierStrength, where a stronger carrier leaves room for more members of its
// cargo.
void refillBelow(VNQCGame& game, int list, int index, int depth)
{
    // The depth limit ends the recursion even if damaged records make troops carry each other.
    if (depth > VNQCGame::kMaxCargoTree || index < 0 || index >= game.troopCount(list)) return;
    TroopRecord& t = game.troop(list, index);
    if (!VNQCGame::isTroopInUse(t)) return;
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    // Returning here also leaves the cargo of a headquarters unvisited.
    if (!type || type->code == UnitCodeHeadquarters) return;
    // With troops stored inside facilities only those inside one, or
    // carried by one that is, are served there.
    bool served = true;
    if (game.rule(RuleStorage)) {
        served = (t.flags & TroopInFacility) != 0;
        int carrierList = list, carrierIndex = index;
        // Climbs from carrier to carrier until one stands in a facility. List and index are stored
        // plus one, with 0 for none; a broken link or too many hops leaves the troop unserved.
        for (int hop = 0; !served && hop <= VNQCGame::kMaxCargoTree; ++hop) {
            const TroopRecord& at = game.troop(carrierList, carrierIndex);
            if (!(at.flags & TroopCarried) || at.carrierIndex == 0 || at.carrierList == 0) break;
            carrierList = at.carrierList - 1;
            carrierIndex = at.carrierIndex - 1;
            if (carrierIndex >= game.troopCount(carrierList)) break;
            served = (game.troop(carrierList, carrierIndex).flags & TroopInFacility) != 0;
        }
    }
    // A troop that is not served gets no facility, yet its cargo is still walked below.
    const FacilityRecord* f = served && game.isOnMap(t.col, t.row) ? game.facilityAt(t.col, t.row) : nullptr;
    if (f) {
        const int country = listCountry(list);
        const bool replenish = game.rule(RuleReplenishment) && f->canReplenish(game, country, *type) &&
                               game.missingMembers(t) > 0;
        const bool repair = game.rule(RuleRepair) && f->canRepair(game, country, type->mobilityClass()) &&
                            game.needsRepair(t);
        if (replenish || repair) game.fillTroop(list, index, replenish, repair, false);
    }
    bool anyCargo = false;
    for (int slot = 0; slot < 8; ++slot) {
        int cargoList = list;
        // The call may change cargoList, which starts as the carrier's own list. Subtracting 1
        // turns an empty slot into -1.
        const int cargo = t.cargo(slot, cargoList) - 1;
        if (cargo < 0 || (cargoList != list && cargoList != kCivilSide)) continue;
        if (cargo < game.troopCount(cargoList) && VNQCGame::isTroopInUse(game.troop(cargoList, cargo))) {
            anyCargo = true;
            refillBelow(game, cargoList, cargo, depth + 1);
        } else {
            // A slot that points to a troop no longer in use is emptied, so stale links disappear
            // during the walk.
            t.clearCargo(slot);
        }
    }
    // Without this the troop would still count as loaded, and canMergeWith would refuse it.
    if ((t.flags & TroopCarriesCargo) && !anyCargo) t.flags &= static_cast<uint16_t>(~TroopCarriesCargo);
}

}  // namespace

void refillWhereItStands(VNQCGame& game, int list, int index)
{
    refillBelow(game, list, index, 0);
}

// Depends on the carrier alone and asks no facility, unlike refillWhereItStands.
void serviceByCarrier(VNQCGame& game, int list, int index)
{
    if (game.rule(RuleRepair) && game.isServicedByCarrier(game.troop(list, index))) game.fillCarriedTroop(list, index);
}
