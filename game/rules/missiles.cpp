// Missiles in flight and the interceptions at the end of an Action phase.
// A missile flies as a troop of its country's reserve list with its target
// hex in its record; each Missile phase moves it one step, and when it is
// on or next to its target it strikes there. The battles themselves belong
// to combat, reached through the game's missile-combat hooks.
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kNotOnMapFlags = TroopInProduction | kOffMapFlags;

HexPoint missileTarget(const TroopRecord& missile) { return {missile.missileWords[0], missile.missileWords[1]}; }

int missileLayer(const VNQCMasterData& data, const TroopRecord& m)
{
    const UnitTypeRecord* type = data.unitType(m.unitTypeId);
    return type ? type->layer() : 0;
}

// The missile's slot at its hex emptied when it still holds the missile.
void vacateMissileSlot(VNQCGame& game, int list, int index)
{
    const TroopRecord& m = game.troop(list, index);
    const int layer = missileLayer(game.masterData(), m);
    if (game.isOnMap(m.col, m.row) && game.isTroopAt(m.col, m.row, layer, list, index)) game.setUnitAt(m.col, m.row, layer, 0, 0);
}

}  // namespace

// Without move execution: straight toward the target, one hex at a time,
// as far as the missile's move allows.
bool VNQCGame::straightMissileStep(int country, int index)
{
    const int list = kReserveListBase + country;
    TroopRecord& m = troop(list, index);
    const UnitTypeRecord* type = master_.unitType(m.unitTypeId);
    const int layer = type ? type->layer() : 0;
    const HexPoint target = missileTarget(m);
    int steps = std::max(moveAllowance(m), 1);
    HexPoint at{m.col, m.row};
    while (steps-- > 0 && hexDistance(at, target) > 1) {
        HexPoint best = at;
        for (int d = 0; d < 6; ++d) {
            HexPoint n{};
            hexNeighbour(n, at.col, at.row, d, mapWidth_, mapHeight_);
            if (n.col >= 0 && hexDistance(n, target) < hexDistance(best, target)) best = n;
        }
        if (best.col == at.col && best.row == at.row) break;
        at = best;
    }
    if (at.col != m.col || at.row != m.row) {
        vacateMissileSlot(*this, list, index);
        if (dirtyHexes_) dirtyHexes_->set(m.col, m.row);
        m.col = static_cast<uint8_t>(at.col);
        m.row = static_cast<uint8_t>(at.row);
        if (!hasUnitAt(at.col, at.row, layer)) setUnitAt(at.col, at.row, layer, hexSlotValue(list), index);
        if (dirtyHexes_) dirtyHexes_->set(at.col, at.row);
    }
    return hexDistance(at, target) <= 1;
}

void VNQCGame::missileFlightStep(int country, int index)
{
    if (country < 0 || country >= kCountryCount) return;
    const int list = kReserveListBase + country;
    if (index < 0 || index >= troopCount(list) || !isTroopInUse(troop(list, index))) return;
    const int fuelBefore = troop(list, index).fuel;
    setCommandingCountry(list);
    const bool arrived = missileCombat_.flyStep ? missileCombat_.flyStep(country, index) : straightMissileStep(country, index);
    if (arrived) launchReserveMissile(country, index);
    TroopRecord& m = troop(list, index);
    if (isTroopInUse(m)) {
        const UnitTypeRecord* type = master_.unitType(m.unitTypeId);
        const int move = type && m.pack < armamentPackCount ? type->packs[m.pack].normalMove : 0;
        const int use = rule(RuleLeastFuel) ? move / 4 : move / 2;
        const int fuel = std::max(fuelBefore - use, 0);
        if (fuel < m.fuel) m.fuel = static_cast<uint16_t>(fuel);
        if (m.fuel == 0) {
            vacateMissileSlot(*this, list, index);
            m.used = 0;
            m.carryOverHigh = 0;
        } else if (!(m.flags & TroopInProduction)) {
            m.flags |= TroopActed;
        }
    }
    setCommandingCountry(-1);
    if (missileCombat_.endStep) missileCombat_.endStep();
    if (victoryCheckFlags_) checkVictoryConditions(true);
}

void VNQCGame::launchReserveMissile(int country, int index)
{
    const int list = kReserveListBase + country;
    TroopRecord& m = troop(list, index);
    const HexPoint target = missileTarget(m);
    if (missileCombat_.strike && isOnMap(target.col, target.row)) missileCombat_.strike(country, index, target.col, target.row);
    vacateMissileSlot(*this, list, index);
    if (dirtyHexes_ && isOnMap(target.col, target.row)) dirtyHexes_->set(target.col, target.row);
    if (missileCombat_.showStrike && isOnMap(target.col, target.row)) missileCombat_.showStrike(target.col, target.row);
    std::memset(&m, 0, sizeof m);
    if (!isOnMap(target.col, target.row) || !isHexOfPeacePartner(country, target.col, target.row)) return;
    // A strike on a peace partner's land ends the peace, whatever it hit.
    const int partner = hexCell(target.col, target.row).territory - 1;
    if (missileCombat_.breakPact) {
        missileCombat_.breakPact(country, partner);
    } else {
        countries_[country].peaceMask &= static_cast<uint8_t>(~(1u << partner));
        countries_[partner].peaceMask &= static_cast<uint8_t>(~(1u << country));
    }
}

void VNQCGame::endOfPhaseInterceptions(int country)
{
    if (!rule(RuleInterception) || country < 0 || country >= kCountryCount || !missileCombat_.intercept) return;
    for (int i = 0; i < troopCount(country); ++i) {
        TroopRecord& t = troop(country, i);
        if (!isTroopPresent(t) || (t.flags & (kNotOnMapFlags | TroopActed))) continue;
        if (!missileCombat_.intercept(country, i)) continue;
        TroopRecord& after = troop(country, i);
        const bool gone = !isTroopPresent(after) || (after.flags & TroopInProduction) || after.memberCount() == 0;
        if (gone) {
            victoryCheckFlags_ |= VictoryCheckTroopLost;
            destroyTroopForVictory(country, i);
        } else {
            after.flags |= TroopActed;
        }
        recomputeZones();
        if (dirtyHexes_) dirtyHexes_->fill();
        if (missileCombat_.interceptionShown) missileCombat_.interceptionShown();
    }
    if (victoryCheckFlags_) checkVictoryConditions(true);
}
