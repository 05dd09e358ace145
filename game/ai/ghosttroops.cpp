/*
 * Cross-checks the links that troops, hexes, cargo slots and facility slots hold to one another,
 * and returns a line of text for each mismatch, or an empty string when they all agree. The pass
 * over the countries starts from the troop records and follows them to hex, facility, cargo and
 * carrier. The passes over facilities and hexes then go the other way, from the stored entry back
 * to the troop. This catches links that only one side still holds. The game is only read, and
 * findings collect in one shared string in the order of the passes.
 */
#include "game/ai/ghosttroops.h"
#include "framework/textformat.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/troopref.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kCargoSlots = 8;

// Meant for a single run: the text is never cleared, so a second run would repeat the first one's
// lines. It keeps a reference, so the game must outlive it.
class Report {
public:
    explicit Report(const VNQCGame& game) : game_(game) {}

    std::string run()
    {
        for (int c = 0; c < kCountryCount; ++c) {
            if (!takesPart(c)) continue;
            for (int i = 0; i < game_.troopCount(c); ++i) checkTroop(c, i);
            checkReserve(c);
        }
        checkFacilities();
        checkHexes();
        return text_;
    }

private:
    // The cast only reaches country() from a const game; the record is just read.
    bool takesPart(int c) const
    {
        const CountryRecord& r = const_cast<VNQCGame&>(game_).country(c);
        return r.control != ControlAbsent && r.inPlay == 1;
    }

    static bool isOnMap(const TroopRecord& t)
    {
        return t.used == 1 && t.carryOverHigh == 0 && !(t.flags & TroopInProduction) && !(t.flags & kOffMapFlags);
    }

    // The length is bounded because a name that fills its array has no terminating zero.
    static std::string nameOf(const TroopRecord& t) { return std::string(t.name, strnlen(t.name, sizeof t.name)); }

    std::string countryName(int list) const
    {
        const int c = listCountry(list);
        if (c < 0 || c >= kCountryCount) return std::string();
        const CountryRecord& r = const_cast<VNQCGame&>(game_).country(c);
        return std::string(r.name, strnlen(r.name, sizeof r.name));
    }

    // Only the index is tested, so the list must already be valid. A stored link of 0 becomes
    // index -1 after the caller subtracts one, and gives nullptr here.
    const TroopRecord* troopOf(int list, int index) const
    {
        if (index < 0 || index >= game_.troopCount(list)) return nullptr;
        return &game_.troop(list, index);
    }

    // A troop of unknown type is looked up in layer 0, so it is still checked.
    int layerOf(const TroopRecord& t) const
    {
        const UnitTypeRecord* type = game_.masterData().unitType(t.unitTypeId);
        return type ? type->layer() : 0;
    }

    // The hex of a troop on the map must name it.
    void checkHexOf(int list, int index, const TroopRecord& t)
    {
        const std::string who = countryName(list), name = nameOf(t);
        HexOccupant o{};
        if (!game_.unitAt(t.col, t.row, layerOf(t), o)) {
            appendFormat(text_, "%s国 No.%d %s (%d,%d) 幽霊部隊!!\n", who.c_str(), index + 1, name.c_str(), t.col, t.row);
        } else if (o.list != list || o.index != index) {
            appendFormat(text_, "%s国 No.%d %s (%d,%d) 幽霊部隊(他の部隊がいる,%d,%d)!!\n", who.c_str(), index + 1, name.c_str(), t.col,
                t.row, o.list, o.index + 1);
        }
    }

    // Without storage a troop in production waits in its hex's second slot.
    void checkProduction(int c, int index, const TroopRecord& t)
    {
        if (game_.rule(RuleStorage)) return;
        const std::string who = countryName(c), name = nameOf(t);
        HexOccupant o{};
        if (!game_.secondUnitAt(t.col, t.row, layerOf(t), o)) {
            appendFormat(text_, "%s国 No.%d %s (%d,%d) 生産部隊が消失!!\n", who.c_str(), index + 1, name.c_str(), t.col, t.row);
        } else if (o.list != c || o.index != index) {
            appendFormat(text_, "%s国 No.%d %s (%d,%d) 生産幽霊部隊(他の生産部隊がいる,%d,%d)!!\n", who.c_str(), index + 1, name.c_str(),
                t.col, t.row, o.list, o.index + 1);
        }
    }

    // Passes only when the hex has a facility whose owner is allied with the troop's country. An
    // ownerless one is reported too, and hasOwner() is asked before the owner is used.
    void checkStationed(int c, int index, const TroopRecord& t)
    {
        const FacilityRecord* f = game_.facilityAt(t.col, t.row);
        if (f && f->hasOwner() && game_.isAllied(c, f->ownerCountry())) return;
        appendFormat(text_, "%s国 No.%d %s (%d,%d) 中立敵対建物に収納中!!\n", countryName(c).c_str(), index + 1, nameOf(t).c_str(), t.col,
            t.row);
    }

    void checkCargo(int c, int index, const TroopRecord& t)
    {
        for (int slot = 0; slot < kCargoSlots; ++slot) {
            if (t.cargoSlots[slot] == 0) continue;
            int list = c;
            // The cargo number is one-based, with 0 for an empty slot. The list starts as the
            // carrier's own and is handed to cargo() before it is used for the lookup.
            const int carried = t.cargo(slot, list) - 1;
            const TroopRecord* cargo = troopOf(list, carried);
            // The link must hold both ways, with one-based numbers in the cargo: for a carrier at
            // index 4 of list 2 it must store carrier index 5 and carrier list 3.
            const bool pointsBack = cargo && cargo->used && (cargo->flags & TroopCarried) &&
                                    cargo->carrierIndex == index + 1 && cargo->carrierList == c + 1;
            if (pointsBack) continue;
            appendFormat(text_, "%s国 No.%d %s 実際には搭載されていない部隊 (%d %s)\n", countryName(c).c_str(), index + 1,
                nameOf(t).c_str(), t.cargoSlots[slot], cargo ? nameOf(*cargo).c_str() : "");
        }
    }

    // The reverse of checkCargo: one slot of the named carrier that leads back to this troop is
    // enough. A stored carrier list of 0 becomes -1 and counts as no carrier.
    void checkCarrier(int c, int index, const TroopRecord& t)
    {
        const int list = t.carrierList - 1;
        const int carrierIndex = t.carrierIndex - 1;
        const TroopRecord* carrier = list >= 0 && list < VNQCGame::kMapLists ? troopOf(list, carrierIndex) : nullptr;
        if (carrier) {
            for (int slot = 0; slot < kCargoSlots; ++slot) {
                int cargoList = list;
                // The order matters: cargo() is called with cargoList before cargoList is
                // compared.
                if (carrier->cargoSlots[slot] != 0 && carrier->cargo(slot, cargoList) - 1 == index && cargoList == c)
                    return;
            }
        }
        appendFormat(text_, "%s国 No.%d %s 搭乗しているが搭載されていない部隊 (%d %s)\n", countryName(c).c_str(), index + 1,
            nameOf(t).c_str(), carrierIndex + 1, carrier ? nameOf(*carrier).c_str() : "");
    }

    // At most one of the three position checks runs, and production comes before facility when
    // both flags are set. The cargo and carrier checks are separate, since they can apply along
    // with any of them.
    void checkTroop(int c, int index)
    {
        const TroopRecord& t = game_.troop(c, index);
        if (t.used == 0) return;
        if (isOnMap(t)) checkHexOf(c, index, t);
        else if (t.flags & TroopInProduction) checkProduction(c, index, t);
        else if (t.flags & TroopInFacility) checkStationed(c, index, t);
        if (t.flags & TroopCarriesCargo) checkCargo(c, index, t);
        if (t.flags & TroopCarried) checkCarrier(c, index, t);
    }

    // Reserve troops get the hex check only, and launched missiles are left out of it.
    void checkReserve(int c)
    {
        const int list = kReserveListBase + c;
        for (int i = 0; i < game_.troopCount(list); ++i) {
            const TroopRecord& t = game_.troop(list, i);
            if (isOnMap(t) && !(t.flags & TroopMissileLaunched)) checkHexOf(list, i, t);
        }
    }

    void checkFacilities()
    {
        for (const FacilityRecord& f : game_.facilities()) {
            for (int k = 0; k < kFacilitySlots; ++k) {
                const FacilitySlot& s = f.slots[k];
                if (s.listPlusOne == 0) continue;
                // The slot's list is one-based but its troop index is zero-based, so only the list
                // is reduced.
                const int list = s.listPlusOne - 1;
                if (list >= VNQCGame::kMapLists) continue;
                checkFacilitySlot(f, list, s.troop);
                // Comparing only with later slots reports each pair once: three equal slots give
                // three lines, two from the first and one from the second.
                for (int later = k + 1; later < kFacilitySlots; ++later)
                    if (f.slots[later].listPlusOne == s.listPlusOne && f.slots[later].troop == s.troop) {
                        const TroopRecord* t = troopOf(list, s.troop);
                        appendFormat(text_, "(%d,%d)建物において同一部隊の収納情報あり %s国 No.%d %s\n", f.col, f.row,
                            countryName(list).c_str(), s.troop + 1, t ? nameOf(*t).c_str() : "");
                    }
            }
        }
    }

    void checkFacilitySlot(const FacilityRecord& f, int list, int index)
    {
        const TroopRecord* t = troopOf(list, index);
        if (t && (t->flags & TroopInProduction)) return;
        // The troop must be in use, flagged as inside and have the facility's own coordinates.
        // When no record exists, the line gives the position as (-1,-1).
        const bool inside = t && VNQCGame::isTroopInUse(*t) && (t->flags & TroopInFacility) && t->col == f.col &&
                            t->row == f.row;
        if (inside) return;
        appendFormat(text_, "(%d,%d)建物に 幽霊収納部隊 %s国 No.%d %s 実際の位置(%d,%d)\n", f.col, f.row, countryName(list).c_str(),
            index + 1, t ? nameOf(*t).c_str() : "", t ? t->col : -1, t ? t->row : -1);
    }

    // Finds entries left behind in a hex. If a troop's record says (5,4) but (3,4) still names it,
    // checkHexOf looks only at (5,4), while this pass reports (3,4).
    void checkHexes()
    {
        std::vector<HexOccupant> units;
        for (int row = 0; row < game_.mapHeight(); ++row)
            for (int col = 0; col < game_.mapWidth(); ++col) {
                // The vector is reused for each hex, so it is emptied to keep the last hex's units
                // out.
                units.clear();
                game_.unitsAt(col, row, units);
                for (const HexOccupant& o : units) {
                    // The range test must come first, because takesPart() looks up the country's
                    // record.
                    if (o.country < 0 || o.country >= kCountryCount || !takesPart(o.country)) continue;
                    const TroopRecord* t = troopOf(o.list, o.index);
                    // A troop in production has its own check above.
                    if (t && (t->flags & TroopInProduction)) continue;
                    if (t && isOnMap(*t) && t->col == col && t->row == row) continue;
                    appendFormat(text_, "(%d,%d)座標の部隊情報に幽霊部隊あり %s国 No.%d\n", col, row, countryName(o.list).c_str(),
                        o.index + 1);
                }
            }
    }

    const VNQCGame& game_;
    std::string text_;
};

}  // namespace

std::string ghostTroopReport(const VNQCGame& game)
{
    return Report(game).run();
}
