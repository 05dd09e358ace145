// Reinforcements: troops of a scenario that join their country at a later
// turn. Their record holds the turn of arrival in place of the used flag;
// at the end of the country's Fill phase those whose turn has come are put
// on the map near their stored hex, with their cargo.
#include "game/ai/rulesearches.h"
#include "game/data/game.h"

#include <cstring>

namespace {

constexpr int kPlaceRadius = 10;

// The 16-bit used word: byte 94 high, byte 0 low.
int usedWord(const TroopRecord& t) { return t.carryOverHigh << 8 | t.used; }

void putIntoUse(TroopRecord& t)
{
    t.used = 1;
    t.carryOverHigh = 0;
}

}  // namespace

int VNQCGame::arriveReinforcements(int country, const ArrivalShown& shown)
{
    if (country < 0 || country >= kCountryCount) return 0;
    const int turn = progress_.turn;
    int arrived = 0;
    bool firstShown = true;
    for (int i = 0; i < troopCount(country); ++i) {
        TroopRecord& t = troop(country, i);
        const int due = usedWord(t);
        if (due < 2 || due > turn || (t.flags & TroopCarried)) continue;
        const bool intoFacility = (t.flags & TroopInFacility) != 0;
        // The search takes the troop for one on the map: its own hex
        // is its stored hex, where the rings begin.
        VNQCPlaceHexSearch search(*this, country, i);
        search.setMayEnterFacility(intoFacility);
        search.run(t.col, t.row, kPlaceRadius);
        if (search.resultCount() == 0) continue;  // waits for a later turn
        const HexAreaHit& place = search.hit(0);
        putIntoUse(t);
        t.col = static_cast<uint8_t>(place.col);
        t.row = static_cast<uint8_t>(place.row);
        countries_[country].membersAtStart += static_cast<uint32_t>(t.memberCount());
        const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
        const int layer = type ? type->layer() : 0;
        if (place.extra > 0 && place.extra <= static_cast<int>(facilities_.size())) {
            t.flags |= TroopInFacility;
            for (FacilitySlot& slot : facilities_[place.extra - 1].slots)
                if (!slot.listPlusOne) {
                    slot.listPlusOne = static_cast<uint16_t>(country + 1);
                    slot.troop = static_cast<uint16_t>(i);
                    break;
                }
        } else {
            t.flags &= static_cast<uint16_t>(~TroopInFacility);
            if (!(t.flags & kOffMapFlags)) setUnitAt(t.col, t.row, layer, hexSlotValue(country), i);
        }
        const bool visible = isUserCountry(country) || progress_.viewingCountry < 0 ||
                             progress_.viewingCountry >= kCountryCount ||
                             canCountrySeeTroop(progress_.viewingCountry, country, i);
        std::vector<TroopRef> arrivals{makeTroopRef(country, i)};
        history().addReinforcement(country, i);
        ++arrived;
        if (!(t.flags & kOffMapFlags) && sighting_) markTroopSighting(t.col, t.row, country, i, true);
        if (t.flags & TroopCarriesCargo) arriveCargo(country, i, arrivals);
        arrived += static_cast<int>(arrivals.size()) - 1;
        if (visible) {
            if (!(t.flags & kOffMapFlags) && type && (type->canIntercept(master_) || type->hasEcmRank()))
                markTroopZones(country, i);
            if (shown) shown(arrivals, firstShown, due);
            firstShown = false;
        }
    }
    if (arrived > 0) {
        recomputeZones();
        if (dirtyHexes_) dirtyHexes_->fill();
    }
    return arrived;
}

void VNQCGame::arriveCargo(int country, int index, std::vector<TroopRef>& arrivals)
{
    std::vector<std::pair<int, int>> pending{{country, index}};
    // A breadth-first walk of the cargo tree, bounded as every cargo walk.
    for (size_t k = 0; k < pending.size() && k <= static_cast<size_t>(kMaxCargoTree); ++k) {
        const auto [list, carrier] = pending[k];
        const TroopRecord& c = troop(list, carrier);
        walkCargo(c, list, 0, [&](int cargoList, int cargo, int) {
            TroopRecord& t = troop(cargoList, cargo);
            if (isTroopPresent(t)) return false;
            putIntoUse(t);
            t.col = c.col;
            t.row = c.row;
            if (cargoList < kCountryCount) countries_[cargoList].membersAtStart += static_cast<uint32_t>(t.memberCount());
            arrivals.push_back(makeTroopRef(cargoList, cargo));
            history().addReinforcement(cargoList, cargo);
            if (t.flags & TroopCarriesCargo) pending.emplace_back(cargoList, cargo);
            return false;
        });
    }
}

void VNQCGame::clearCountryTroops(int country)
{
    if (country < 0 || country >= kCountryCount) return;
    countries_[country].targetCountry = 8;
    for (int i = 0; i < troopCount(country); ++i) {
        TroopRecord& t = troop(country, i);
        if (isTroopInUse(t)) std::memset(&t, 0, sizeof t);
    }
}
