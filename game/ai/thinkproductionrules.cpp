// The category rules of the production planner: from the second turn on
// they plan most of the slots by what the country owns and plans and what
// its target country fields. They only plan; the buying passes buy.
#include "game/ai/thinkproduction.h"

#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"

#include <algorithm>

namespace {

// Target values from here on mean that there is no target country.
constexpr int kNoCountry = 8;
constexpr int kStartClassAircraft = 14;
// Bits of a region's features, tested in planLandingShips.
constexpr std::uint8_t kRegionLanding = 0x04;
constexpr std::uint8_t kRegionHarbour = 0x08;

}  // namespace

// With an enemy near home the first unit goes to list 1, and a later one goes to list 2 for two of
// the three values drawn and to list 1 for the third.
int VNQCThinkProduct::nthPlanPriority(int i)
{
    // The pool is drawn for every unit while an enemy is near home.
    if (enemyNearHome == 1) return rand(2) != 0 && i > 0 ? 2 : 1;
    return i == 0 ? 1 : 2;
}

// The rules test separate kinds, so one does not change the counts another compares; their order
// still decides which random draws each one gets. None of them lowers capacity, so together they
// may plan more than fits, and the buying passes make the cut.
void VNQCThinkProduct::planByCategory()
{
    planAircraft();
    planHelicopters();
    planConstructionUnits();
    planTanks();
    planInfantry();
    planArtillery();
    planAntiAir();
    planReconVehicles();
    planRadarVehicles();
    planSupplyTrucks();
    planInfantryCarriers();
    planMissileVehicles();
    if (enemyNearHome == 0 && ownProductionPorts > 0) {
        planCarriers();
        planLandingShips();
        planWarships();
    }
}

void VNQCThinkProduct::planAircraft()
{
    // Six units of layer 1 for each own airfield and each owned unit of kind 48: 2 airfields and 1
    // such unit allow 18.
    const int A = (ownAirfields + ownByKind[48]) * 6;
    const int O1 = ownByLayer[1];
    if (O1 >= A) return;
    const int* T = targetByLayer.data();
    // Choices wait here so that they can be cut to the room left; have() does not see them before
    // the last loop.
    std::vector<int> local;
    auto collect = [&](int kind) {
        const int id = pickUnitType(-1, kind);
        if (id >= 0) local.push_back(id);
        return id;
    };
    if (have(0) + have(1) < (T[1] + T[2] + 1) / 2) collect(rand(2) != 0 ? 1 : 0);
    // One for every four enemy ground units, rounded up: 9 call for 3. Kind 2 is tried first only
    // while the target country has more units in layer 1; otherwise kind 4 comes up for one value
    // in five, with kind 3 as the fallback.
    if (have(2) + have(3) + have(4) < (T[3] + 3) / 4) {
        bool done = false;
        if (O1 < T[1]) done = collect(2) >= 0;
        if (!done) {
            const int kind = rand(4) == 0 ? 4 : 3;
            if (collect(kind) < 0 && kind != 3) collect(3);
        }
    }
    // With the bombing rule the facilities set the number, rounded down, so 14 give none and 15
    // give one. Without it enemy ground units do, rounded up.
    const int bomberLimit = game_.rule(RuleBombing) ? otherFacilities / 15 : (T[3] + 14) / 15;
    if (have(5) < bomberLimit) collect(5);
    if (have(6) < std::min((ownByKind[0] + ownByKind[1] + 5) / 6, percentOfLimit(3))) collect(6);
    if (game_.rule(RuleFogOfWar)) {
        int hostile = 0;
        for (int i = 0; i < kCountryCount; ++i)
            if (i != country && game_.isTakingPart(i) && !game_.isAllied(country, i)) ++hostile;
        if (have(7) + have(8) < std::min(hostile, percentOfLimit(6))) collect(rand(1) != 0 ? 8 : 7);
    }
    if (have(9) < std::min((T[5] + 3) / 4, percentOfLimit(3))) collect(9);
    if (aircraftBases > 1) {
        const int target = targetCountry();
        // Without a target country the distance is unknown.
        const int distance = target < kNoCountry ? game_.distanceFromStart(target, kStartClassAircraft,
                                                                           game_.startPosition(country).col,
                                                                           game_.startPosition(country).row)
                                                 : -1;
        if (distance != -1) {
            // With a known distance the units to be airlifted set the want, up to 2 percent of the
            // troop limit. Otherwise it is one for every twelve own ground units, rounded up.
            if (airliftNeeders > 0 && have(10) < airliftNeeders && have(10) < (troopLimit() + 49) / 50) collect(10);
        } else if (have(10) < (ownByLayer[3] + 11) / 12) {
            collect(10);
        }
    }
    const int n = static_cast<int>(local.size());
    if (n + O1 < A && have(11) < O1 / 20) collect(11);
    // Mixing before the cut leaves it to chance which choices are dropped. With a ceiling of 18,
    // 16 owned and 5 chosen, 2 remain. The early return keeps the new size above 0.
    if (n + O1 > A) {
        for (int i = 0; i < n; ++i) {
            const int k = rand(n - 1);
            if (k != i) std::swap(local[i], local[k]);
        }
        local.resize(static_cast<size_t>(A - O1));
    }
    for (int id : local) addPlan(1, id);
}

// Each line plans at most one unit a turn, so a shortfall is made up over several turns.
void VNQCThinkProduct::planHelicopters()
{
    const int* T = targetByLayer.data();
    const int p3 = percentOfLimit(3);
    if (have(13) < (T[3] + 3) / 4) planKind(1, 13);
    if (have(14) + have(15) < (ownByKind[37] + 9) / 10) planKind(1, rand(1) != 0 ? 15 : 14);
    if (game_.rule(RuleFogOfWar) && have(16) < std::min(ownByLayer[3] / 10, p3)) planKind(1, 16);
    if (have(17) < std::min((T[5] + 3) / 4, p3)) planKind(1, 17);
    if (have(18) < std::min((T[5] + 5) / 6, p3)) planKind(1, 18);
}

void VNQCThinkProduct::planConstructionUnits()
{
    // Starting at 1 keeps one unit wanted even when no facility is in state 1.
    int w = 1;
    for (const FacilityRecord& f : game_.facilities())
        if (f.state == 1) ++w;
    const int h = have(38);
    if (h != 0 && h >= w) return;
    const int id = pickUnitType(3, 38);
    // Urgent until more than half the want is covered: with w = 6, up to 3 units lead to list 1,
    // and 4 or 5 to list 2.
    if (id >= 0) addPlan(w / 2 < h ? 2 : 1, id);
}

void VNQCThinkProduct::planTanks()
{
    const int T3 = targetByLayer[3];
    const int a = have(19) + have(23);
    if (a >= T3 + 5) return;
    // Aims at five more than the enemy's ground units, using at most half the slots: against 12
    // with 10 in hand and a capacity of 8 it is min(7, 4) = 4.
    const int n = std::min(T3 - a + 5, capacity / 2);
    for (int i = 0; i < n; ++i) {
        const int kind = rand(3) != 0 ? 19 : 23;
        int id = pickUnitType(-1, kind);
        if (id < 0 && kind == 23) id = pickUnitType(-1, 19);
        if (id < 0) continue;
        addPlan(nthPlanPriority(i), id);
    }
}

void VNQCThinkProduct::planInfantry()
{
    const int a = have(37);
    const int c = (troopLimit() + 9) / 10;
    if (a >= c) return;
    const int n = std::min((capacity + 1) / 2, c - a);
    for (int i = 0; i < n; ++i) {
        // The count from before the loop decides for the whole batch. With a want of 10, none in
        // hand sends all to list 0, 3 in hand sends the first to list 1 and the rest to list 2,
        // and 5 or more sends all to list 3.
        const int priority = a == 0 ? 0 : a >= c / 2 ? 3 : i == 0 ? 1 : 2;
        planKind(priority, 37);
    }
}

void VNQCThinkProduct::planArtillery()
{
    // Only tanks already owned count, so tanks planned in this turn draw no artillery yet.
    const int armour = ownByKind[19] + ownByKind[23];
    const int a = have(24) + have(25) + have(26);
    if (a >= armour) return;
    const int n = std::min(armour - a, capacity / 3);
    for (int i = 0; i < n; ++i) {
        const int r = rand(6);
        // Of the seven values one gives kind 25, three give kind 26 and three give kind 24.
        const int id = pickUnitType(-1, r == 0 ? 25 : r <= 3 ? 26 : 24);
        if (id < 0) continue;
        addPlan(nthPlanPriority(i), id);
    }
}

void VNQCThinkProduct::planAntiAir()
{
    const int a = have(28) + have(29) + have(30);
    const int b = (targetByLayer[1] + targetByLayer[2] + 2) / 3;
    if (a >= b) return;
    const int n = std::min(b - a, (capacity + 3) / 4);
    for (int i = 0; i < n; ++i) {
        const int r = rand(2);
        // Neither a nor n changes in the loop, so the whole batch lands in one list. Against 10
        // enemy aircraft b is 4; with 1 in hand and a capacity of 6, n is 2 and the batch goes to
        // list 2.
        planKind(a < (n + 1) / 2 ? 1 : 2, r == 1 ? 30 : r == 2 ? 29 : 28);
    }
}

void VNQCThinkProduct::planReconVehicles()
{
    if (!game_.rule(RuleFogOfWar)) return;
    const int players = countPlayers(true);
    // The number of players is a floor that the 3 percent cap does not lower: 40 tanks, a limit of
    // 100 and 4 players give max(min(10, 3), 4) = 4.
    const int want = std::max(std::min((ownByKind[19] + ownByKind[23]) / 4, percentOfLimit(3)), players);
    if (have(22) < want) planKind(have(22) < players ? 1 : 2, 22);
}

void VNQCThinkProduct::planRadarVehicles()
{
    if (!game_.rule(RuleFogOfWar) || otherAirfields < 1) return;
    if (have(35) < std::min(countPlayers(false), percentOfLimit(3))) planKind(2, 35);
}

void VNQCThinkProduct::planSupplyTrucks()
{
    const int a = have(36);
    // One for every eight other ground units, rounded up. With 30 owned and none of kind 36, b is
    // 4 and the unit goes to list 1, since 0 is below (4 + 1) / 2 = 2.
    const int b = (ownByLayer[3] - a + 7) / 8;
    if (a < b) planKind(a < (b - a + 1) / 2 ? 1 : 2, 36);
}

void VNQCThinkProduct::planInfantryCarriers()
{
    const int a = have(20) + have(21);
    if (a < ownByKind[37] / 4) planKind(a != 0 ? 2 : 1, rand(2) != 0 ? 20 : 21);
}

void VNQCThinkProduct::planMissileVehicles()
{
    static constexpr int kKinds4[4] = {27, 31, 32, 33};
    // The draw comes before the tests: a kind without enemy units to fire at plans nothing this
    // turn, and no other kind is drawn instead.
    const int kind = kKinds4[rand(3)];
    if (kind == 31 && targetByLayer[1] == 0 && targetByLayer[2] == 0) return;
    if (kind == 32 && targetByLayer[4] == 0) return;
    planKind(ownByKind[kind] != 0 ? 3 : 2, kind);
}

void VNQCThinkProduct::planCarriers()
{
    const VNQCMasterData& data = game_.masterData();
    int n = 0, m = 0;
    for (int i = 0; i < game_.troopCount(country); ++i) {
        const TroopRecord& t = game_.troop(country, i);
        if (!VNQCGame::isTroopPresent(t) || (t.flags & TroopInProduction)) continue;
        const UnitTypeRecord* type = data.unitType(t.unitTypeId);
        if (!type) continue;
        const std::uint8_t b = type->boardingMask;
        // The mask is compared as a whole, so a type with further bits set is not counted.
        if (b == 0x80 || b == 0x40 || b == 0x20) ++n;
        if (b == 0x40 || b == 0x20) ++m;
    }
    if (have(48) < n / 5) {
        const int compared = have(48);
        // Kind 49 is considered only when no type of kind 48 could be picked.
        if (planKind(compared != 0 ? 3 : 1, 48) >= 0) return;
        if (have(49) < m / 5) planKind(have(49) != 0 ? 3 : 1, 49);
    }
}

void VNQCThinkProduct::planLandingShips()
{
    const VNQCThinkMap* map = game_.thinkMap();
    const int regions = map ? map->regionMap().regionCount() : 0;
    // Without a map there are 0 regions, so the limit is 0 and this return is taken before map is
    // used below.
    if (have(50) + have(52) >= std::min((troopLimit() + 19) / 20, 2 * regions)) return;
    std::uint8_t f = 0;
    for (int i = 0; i < regions; ++i) {
        const ThinkRegionInfo& info = map->regionMap().regionInfo(i);
        // Only regions that still hold facilities of others or of nobody matter; their features
        // are merged over the whole map.
        if (info.otherFacilities + info.unownedFacilities > 0) f |= info.features;
    }
    std::vector<int> kinds;
    if (f & kRegionLanding) kinds.push_back(50);
    if (shipBases > 1 && (f & kRegionHarbour)) kinds.push_back(52);
    if (kinds.empty()) return;
    planKind(1, kinds[game_.randomInt(0, static_cast<int>(kinds.size()) - 1)]);
}

// Each group below plans at most one unit a turn, the first of its group in list 1 and further
// ones in list 3, behind the other needs.
void VNQCThinkProduct::planWarships()
{
    const int* T = targetByLayer.data();
    const int a = ownByKind[40] + ownByKind[41] + ownByKind[42];
    if (a < (T[1] + T[2]) / 4 + 4) {
        // The second draw happens only when the first is not 0, which gives kind 40 half the cases
        // and kinds 41 and 42 a quarter each.
        const int kind = rand(1) == 0 ? 40 : rand(1) == 0 ? 41 : 42;
        int id = pickUnitType(-1, kind);
        if (id < 0 && kind == 41) id = pickUnitType(-1, 42);
        if (id >= 0) addPlan(a != 0 ? 3 : 1, id);
    }
    const int b = have(46) + have(47);
    if (b < T[4] / 2) planKind(b != 0 ? 3 : 1, rand(1) != 0 ? 47 : 46);
    const int c = have(43) + have(44) + have(45);
    if (c < T[5]) {
        const int kind = rand(1) != 0 ? 45 : rand(1) != 0 ? 44 : 43;
        int id = pickUnitType(-1, kind);
        if (id < 0 && kind == 43) id = pickUnitType(-1, 44);
        if (id >= 0) addPlan(c != 0 ? 3 : 1, id);
    }
    const int d = have(53);
    if (d < ownByLayer[4] / 12) planKind(d != 0 ? 3 : 1, 53);
    const int e = have(54) + have(55);
    if (e < T[4] / 4) {
        // Kind 55 comes up for one value in four and falls back to kind 54 when it cannot be
        // produced.
        const int kind = rand(3) == 0 ? 55 : 54;
        int id = pickUnitType(-1, kind);
        if (id < 0 && kind == 55) id = pickUnitType(-1, 54);
        if (id >= 0) addPlan(e != 0 ? 3 : 1, id);
    }
}
