// Resupply of one troop from the sources around it: its carrier, the
// facility of its hex and a supply unit next to it.
#include "framework/window.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"

namespace {

constexpr const char* kNoFundsText = "軍資金が不足しているため、補給を行うことができません。";
constexpr const char* kNoFundsCaption = "注意";

// Leaves the needed amount alone, so a cleared part still counts as needed but can no longer be
// offered or taken.
void clearPart(SupplyPart& part)
{
    part.affordable = part.chosen = 0;
}

bool anyAffordable(const VNQCSupplyRequest& r)
{
    return r.fuel.affordable || r.normal.affordable || r.engineer.affordable || r.supply.affordable;
}

bool anyChosen(const VNQCSupplyRequest& r)
{
    return r.fuel.chosen || r.normal.chosen || r.engineer.chosen || r.supply.chosen;
}

}  // namespace

VNQCSupplyRequest VNQCGame::supplyRequestFor(int list, int index) const
{
    VNQCSupplyRequest r;
    r.list = list;
    r.index = index;
    fillSupplyRequest(r);
    return r;
}

// Without the question, the amounts chosen by fillSupplyRequest stand, which is the automatic
// path. With it, the chooser changes the request in place.
void VNQCGame::askSupply(VNQCSupplyRequest& r)
{
    if (!options_.flag(OptAskSupply) || !isUserCountry(listCountry(r.list))) return;
    if (!supplyChooser_) missingWindowHook("supply question");
    supplyChooser_(r);
}

// Uses up one round from the first supply weapon that still has any: if slot 1 is an empty supply
// weapon and slot 3 holds 4, slot 3 drops to 3. Returns false, with nothing changed, when there is
// none.
bool VNQCGame::giveSupplyUnit(TroopRecord& giver, int country)
{
    const UnitTypeRecord* type = master_.unitType(giver.unitTypeId);
    if (!type) return false;
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (type->weaponKind(master_, i) != WeaponSupply || giver.ammunition[i] == 0) continue;
        --giver.ammunition[i];
        if (country >= 0 && country < kCountryCount) ++countries_[country].secondStock;
        return true;
    }
    return false;
}

// Returns an index in the same list, or -1. The six neighbours are taken around the troop's
// recorded position, while col and row name the hex searched under the stacking rule and passed to
// canSupply.
int VNQCGame::findSupplier(int list, int index, int col, int row) const
{
    const TroopRecord& t = troop(list, index);
    const int country = listCountry(list);
    std::vector<HexOccupant> units;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, t.col, t.row, d, mapWidth_, mapHeight_);
        // A negative column marks a neighbour beyond the map edge.
        if (n.col >= 0) unitsAt(n.col, n.row, units);
    }
    if (rule(RuleStacking) && isOnMap(col, row)) unitsAt(col, row, units);
    for (const HexOccupant& u : units) {
        if (u.list != list || u.country != country || u.index == index) continue;
        if (canSupply(troop(u.list, u.index), list, index, col, row)) return u.index;
    }
    return -1;
}

void VNQCGame::supplyFromFacility(int facilityIndex, VNQCSupplyRequest& r)
{
    FacilityRecord& f = facilities_[facilityIndex];
    const UnitTypeRecord* type = master_.unitType(troop(r.list, r.index).unitTypeId);
    const int country = listCountry(r.list);
    const int mobility = type ? type->mobilityClass() : -1;
    // What the facility cannot give is removed before the question, so the user is never offered
    // it. An unknown unit type is asked about with mobility -1.
    if (!f.canRefuel(*this, country, mobility)) clearPart(r.fuel);
    if (!f.canRearm(*this, country, mobility)) {
        clearPart(r.normal);
        clearPart(r.engineer);
        clearPart(r.supply);
    }
    if (!anyAffordable(r)) return;
    askSupply(r);
    // In strategic play the facility's own stock is handed to apply, and an empty stock gives
    // nothing. Otherwise no stock is involved.
    if (playMode_ == PlayStrategic) {
        if (f.stock >= 1) r.apply(*this, &f.stock);
        return;
    }
    r.apply(*this, nullptr);
}

// Carriers and supply units give fuel and normal ammunition only, paid
// from the funds. True when the user (or the automatic path) took anything.
bool VNQCGame::supplyFuelAndAmmunition(VNQCSupplyRequest& r)
{
    clearPart(r.engineer);
    clearPart(r.supply);
    if (!r.fuel.affordable && !r.normal.affordable) return false;
    askSupply(r);
    r.apply(*this, nullptr);
    // Tells the callers whether to charge the supplier: if the user declines everything, no supply
    // round is used and no experience is gained.
    return anyChosen(r);
}

void VNQCGame::supplyFromCarrier(VNQCSupplyRequest& r)
{
    if (!supplyFuelAndAmmunition(r)) return;
    const TroopRecord& t = troop(r.list, r.index);
    // Carrier list and index are stored plus one, with 0 for none: 2 and 5 mean list 1, index 4.
    if (t.carrierList == 0 || t.carrierIndex == 0) return;
    const int carrierList = t.carrierList - 1;
    const int carrierIndex = t.carrierIndex - 1;
    if (carrierIndex < troopCount(carrierList)) giveSupplyUnit(troop(carrierList, carrierIndex), listCountry(r.list));
}

// The supplier must be in the receiver's own list, as findSupplier ensures.
void VNQCGame::supplyFromUnit(VNQCSupplyRequest& r, int supplierIndex)
{
    TroopRecord& supplier = troop(r.list, supplierIndex);
    const UnitTypeRecord* type = master_.unitType(supplier.unitTypeId);
    // Aircraft high up deliver fuel only.
    if (type && type->layer() <= kHighLayer) clearPart(r.normal);
    if (!supplyFuelAndAmmunition(r)) return;
    giveSupplyUnit(supplier, listCountry(r.list));
    gainExperienceSmall(supplier);
}

// Speaks only to a user giving orders in the action phase. Computer countries and delegated play
// pass silently, so no box interrupts them.
void VNQCGame::reportNoSupplyFunds(int list) const
{
    if (!isUserCountry(listCountry(list)) || progress_.phase != PhaseAction || delegated_) return;
    MessageBoxA(theApp.mainWindow ? theApp.mainWindow->hwnd : nullptr, kNoFundsText, kNoFundsCaption, MB_OK);
}

// Tries the carrier, then the facility, then a neighbouring unit. The request is built anew after
// each of the first two, so the next source sees only what is still lacking and affordable.
void VNQCGame::resupply(int list, int index)
{
    VNQCSupplyRequest r = supplyRequestFor(list, index);
    if (!r.anyNeeded()) return;
    if (!anyAffordable(r)) {
        reportNoSupplyFunds(list);
        return;
    }
    const TroopRecord& t = troop(list, index);
    const bool storageRule = rule(RuleStorage) != 0;
    bool inFacility = (t.flags & TroopInFacility) != 0;
    if (t.flags & TroopCarried) {
        if (carrierSupplyStock(t)) {
            supplyFromCarrier(r);
            r = supplyRequestFor(list, index);
        }
        // Cargo counts as inside a facility when its outermost carrier is, however deeply it is
        // nested.
        int outerList = list, outerIndex = index;
        outermostCarrier(outerList, outerIndex);
        inFacility = (troop(outerList, outerIndex).flags & TroopInFacility) != 0;
    }
    // The stored index is plus one, so a hex without a facility gives -1 and fails the range test.
    // With the storage rule off, standing on the hex is enough.
    const int facility = isOnMap(t.col, t.row) ? hexOccupancy(t.col, t.row).facilityIndex - 1 : -1;
    if (facility >= 0 && facility < static_cast<int>(facilities_.size()) && (inFacility || !storageRule)) {
        supplyFromFacility(facility, r);
        r = supplyRequestFor(list, index);
    }
    if (t.flags & kOffMapFlags) return;
    const int supplier = findSupplier(list, index, t.col, t.row);
    if (supplier >= 0) supplyFromUnit(r, supplier);
}

// Looks only for a supply unit, passing over carrier and facility, and so considers just fuel and
// normal ammunition. The supply question and the message about funds can still appear.
void VNQCGame::resupplyQuietly(int list, int index)
{
    VNQCSupplyRequest r = supplyRequestFor(list, index);
    if (!r.fuel.needed && !r.normal.needed) return;
    if (!r.fuel.affordable && !r.normal.affordable) {
        reportNoSupplyFunds(list);
        return;
    }
    const TroopRecord& t = troop(list, index);
    const int supplier = findSupplier(list, index, t.col, t.row);
    if (supplier >= 0) supplyFromUnit(r, supplier);
}
