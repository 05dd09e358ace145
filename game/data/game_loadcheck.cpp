// The values of a loaded map's or save's troop and facility records,
// checked before anything is played on them. The readers check the shape
// of a file (sizes, counts, magic); a file that is whole but damaged inside
// would otherwise put troops off the map, on one another or aboard carriers
// that do not carry them, and the game would play on values no writer of
// ours produces. Such a file is refused with the first fault found.
#include "game/data/game_loadcheck.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/troopref.h"

#include <set>
#include <string>

namespace {

std::string troopText(int list, int index, const char* what)
{
    return "部隊 " + std::to_string(list) + ":" + std::to_string(index) + " " + what;
}

// The highest order kind the rules give a troop.
constexpr int kHighestOrderKind = 36;

// Orders whose third word names a troop of the holder's own list.
bool orderNamesOwnTroop(int kind)
{
    switch (kind) {
    case 4: case 5: case 6: case 14: case 15: case 16: case 23: case 25: return true;
    default: return false;
    }
}

// The troop a cargo slot or a carrier link names, or null. A troop on the
// map links only troops on the map; one still to arrive (its used word the
// turn) only troops that arrive with it.
const TroopRecord* namedTroop(const VNQCGame& game, const int* counts, int list, int index, bool present)
{
    if (list < 0 || list >= VNQCGame::kMapLists || index < 0 || index >= counts[list]) return nullptr;
    const TroopRecord& t = game.troop(list, index);
    const bool same = present ? VNQCGame::isTroopPresent(t) : VNQCGame::isTroopInUse(t) && !VNQCGame::isTroopPresent(t);
    return same ? &t : nullptr;
}

}  // namespace

const char* troopLinkFault(const VNQCGame& game, const int* counts, int list, int i)
{
    const TroopRecord& t = game.troop(list, i);
    const bool present = VNQCGame::isTroopPresent(t);
    if (t.order.kind > kHighestOrderKind) return "の命令の種類が範囲の外";
    if (orderNamesOwnTroop(t.order.kind) && t.order.words[2] >= counts[list]) return "の命令が一覧の外の部隊を指す";
    if (t.flags & TroopCarried) {
        const int carrierList = t.carrierList ? t.carrierList - 1 : list;
        const TroopRecord* c = namedTroop(game, counts, carrierList, t.carrierIndex - 1, present);
        bool aboard = false;
        if (c && (c->flags & TroopCarriesCargo))
            for (int s = 0; s < 8; ++s) {
                int cargoList = carrierList;
                if (c->cargo(s, cargoList) - 1 == i && cargoList == list) aboard = true;
            }
        if (!aboard) return "を運ぶ部隊がない";
        if (c->col != t.col || c->row != t.row) return "の位置が運ぶ部隊と違う";
    }
    // The mark goes with the last cargo; slots left without it would
    // still be moved and set down with the troop.
    if (!(t.flags & TroopCarriesCargo))
        for (int s = 0; s < 8; ++s)
            if (t.cargoSlots[s] != 0) return "に積荷の印がないのに積荷がある";
    if (t.flags & TroopCarriesCargo) {
        int held = 0;
        for (int s = 0; s < 8; ++s) {
            int cargoList = list;
            const int n = t.cargo(s, cargoList) - 1;
            if (n < 0) continue;
            ++held;
            const TroopRecord* p = namedTroop(game, counts, cargoList, n, present);
            const int back = p && p->carrierList ? p->carrierList - 1 : cargoList;
            if (!p || !(p->flags & TroopCarried) || p->carrierIndex != i + 1 || back != list)
                return "の積荷が積まれていない部隊を指す";
        }
        if (held == 0) return "に積荷の印があるが積荷がない";
    }
    return nullptr;
}

namespace {

constexpr uint16_t kNotOnHex = TroopMissileLaunched | TroopInFacility | TroopCarried;

// The troops of the map lists: a unit type that exists, a place on the map
// for a troop on it, a hex slot of its own, and links that hold.
bool checkMapTroops(const VNQCGame& game, const int* counts, bool fromSave, std::string& why)
{
    constexpr int kMapLists = VNQCGame::kMapLists;
    const VNQCMasterData& master = game.masterData();
    // The hex slots taken by a troop on the map, first and second set: a
    // slot per altitude layer with the stacking rule, else one a hex; a
    // troop in production waits in the second set only with the production
    // count rule.
    std::set<int> taken[2];
    auto takeSlot = [&](const TroopRecord& t, const UnitTypeRecord& type, bool inProduction) {
        const int layer = game.rule(RuleStacking) ? type.layer() : 0;
        const int set = inProduction && game.rule(RuleProductionCount) ? 1 : 0;
        return taken[set].insert((t.row * game.mapWidth() + t.col) * 256 + layer).second;
    };
    for (int list = 0; list < kMapLists; ++list)
        for (int i = 0; i < counts[list]; ++i) {
            const TroopRecord& t = game.troop(list, i);
            if (!VNQCGame::isTroopInUse(t)) continue;
            const UnitTypeRecord* type = master.unitType(t.unitTypeId);
            // A map's troop of a user unit type is matched by its name later.
            const bool byName = !fromSave && t.unitTypeId >= UnitTypeIds::userFirst;
            if (!type && !byName) return why = troopText(list, i, "の兵器番号が兵器表にない"), false;
            // A troop still to arrive comes onto the map with its order and
            // links as they are read now.
            if (!VNQCGame::isTroopPresent(t)) {
                if (const char* fault = troopLinkFault(game, counts, list, i))
                    return why = troopText(list, i, fault), false;
                continue;
            }
            // The launch mark belongs to missiles of the reserve lists alone:
            // a troop of a map list with it is taken off its hex slot while the
            // game still moves it and sets others down on its hex.
            if (t.flags & TroopMissileLaunched) return why = troopText(list, i, "に飛行中のミサイルの印がある"), false;
            if (!(t.flags & kNotOnHex)) {
                if (!game.isOnMap(t.col, t.row)) return why = troopText(list, i, "の位置がマップの外"), false;
                if (type && !takeSlot(t, *type, (t.flags & TroopInProduction) != 0))
                    return why = troopText(list, i, "が他の部隊と同じ地点と高度にある"), false;
            }
            if (const char* fault = troopLinkFault(game, counts, list, i)) return why = troopText(list, i, fault), false;
        }
    return true;
}

bool checkMissilesInFlight(const VNQCGame& game, std::string& why)
{
    constexpr int kTroopListSize = VNQCGame::kTroopListSize;
    const VNQCMasterData& master = game.masterData();
    // Missiles in flight stand on the hexes too (over a unit, where they may
    // share its slot).
    for (int r = 0; r < VNQCGame::kReserveLists; ++r)
        for (int i = 0; i < kTroopListSize; ++i) {
            const TroopRecord& t = game.troop(kReserveListBase + r, i);
            if (!VNQCGame::isTroopPresent(t) || (t.flags & kNotOnHex)) continue;
            const UnitTypeRecord* type = master.unitType(t.unitTypeId);
            if (!type) return why = troopText(kReserveListBase + r, i, "の兵器番号が兵器表にない"), false;
            if (!game.isOnMap(t.col, t.row)) return why = troopText(kReserveListBase + r, i, "の位置がマップの外"), false;
        }
    return true;
}

// A save's facilities: their terrain, their owners and their stationed troops.
bool checkFacilities(const VNQCGame& game, const int* counts, std::string& why)
{
    constexpr int kMapLists = VNQCGame::kMapLists;
    const VNQCMasterData& master = game.masterData();
    for (size_t k = 0; k < game.facilities().size(); ++k) {
        const FacilityRecord& f = game.facilities()[k];
        const std::string at = "施設 " + std::to_string(k);
        if (f.terrainType >= master.terrain().size()) return why = at + " の地形番号が地形表の外", false;
        if (f.owner > kMapLists || f.startOwner > kMapLists) return why = at + " の持ち主が国の外", false;
        for (const FacilitySlot& s : f.slots) {
            if (s.listPlusOne == 0) continue;
            const TroopRecord* t = namedTroop(game, counts, s.listPlusOne - 1, s.troop, true);
            if (!t) return why = at + " の駐留部隊が一覧の外", false;
            if (!(t->flags & TroopInFacility) || t->col != f.col || t->row != f.row)
                return why = at + " の駐留部隊が施設の中にいない", false;
        }
    }
    return true;
}

// A troop in a facility is one of its stationed troops.
bool checkStationedTroops(const VNQCGame& game, const int* counts, std::string& why)
{
    for (int list = 0; list < VNQCGame::kMapLists; ++list)
        for (int i = 0; i < counts[list]; ++i) {
            const TroopRecord& t = game.troop(list, i);
            if (!VNQCGame::isTroopPresent(t) || !(t.flags & TroopInFacility)) continue;
            const FacilityRecord* f = game.isOnMap(t.col, t.row) ? game.facilityAt(t.col, t.row) : nullptr;
            bool stationed = false;
            if (f)
                for (const FacilitySlot& s : f->slots)
                    if (s.listPlusOne == list + 1 && s.troop == i) stationed = true;
            if (!stationed) return why = troopText(list, i, "が施設の中の印があるが施設にいない"), false;
        }
    return true;
}

}  // namespace

bool checkLoadedRecords(const VNQCGame& game, std::string& why, bool fromSave)
{
    constexpr int kTroopListSize = VNQCGame::kTroopListSize;
    constexpr int kMapLists = VNQCGame::kMapLists;
    auto countOf = [&](int list) {
        for (int i = kTroopListSize - 1; i >= 0; --i)
            if (VNQCGame::isTroopInUse(game.troop(list, i))) return i + 1;
        return 0;
    };
    int counts[kMapLists];
    for (int list = 0; list < kMapLists; ++list) counts[list] = countOf(list);
    if (!checkMapTroops(game, counts, fromSave, why) || !checkMissilesInFlight(game, why)) return false;
    return !fromSave || (checkFacilities(game, counts, why) && checkStationedTroops(game, counts, why));
}
