#include "tests/ai/troopinvariants.h"

#include "game/data/game.h"
#include "tests/support/gameharness.h"

#include <cstdio>

namespace {

// Orders whose target word names a troop of the holder's own list.
bool namesOwnTroop(int kind)
{
    switch (kind) {
    case 4: case 5: case 6: case 14: case 15: case 16: case 23: case 25: return true;
    default: return false;
    }
}

constexpr int kHighestOrderKind = 36;

std::string line(const char* what, int list, int index)
{
    char text[160];
    std::snprintf(text, sizeof text, "list %d troop %d: %s", list, index, what);
    return text;
}

bool isOnTheMap(const TroopRecord& t)
{
    return t.used == 1 && t.carryOverHigh == 0 && !(t.flags & TroopInProduction) && !(t.flags & kOffMapFlags) &&
           !(t.flags & TroopMissileLaunched);
}

}  // namespace

std::vector<std::string> troopInvariantFaults(const VNQCGame& game)
{
    std::vector<std::string> faults;
    for (int list = 0; list <= kCivilList; ++list) {
        const int count = game.troopCount(list);
        for (int i = 0; i < count; ++i) {
            const TroopRecord& t = game.troop(list, i);
            if (t.used == 0 && t.carryOverHigh == 0) continue;
            if (t.used > 1) faults.push_back(line("used byte above 1", list, i));
            const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
            if (!type) {
                faults.push_back(line("no unit type", list, i));
                continue;
            }
            if (t.carryOverHigh != 0) continue;
            if (isOnTheMap(t)) {
                if (!game.isOnMap(t.col, t.row)) {
                    faults.push_back(line("on the map but off its hexes", list, i));
                } else {
                    HexOccupant a{}, b{};
                    const bool first = game.unitAt(t.col, t.row, type->layer(), a) && a.list == list && a.index == i;
                    const bool second = game.secondUnitAt(t.col, t.row, type->layer(), b) && b.list == list && b.index == i;
                    if (!first && !second) faults.push_back(line("its hex does not name it", list, i));
                }
            }
            if (t.flags & TroopCarried) {
                const int carrierList = t.carrierList ? t.carrierList - 1 : list;
                const int carrier = t.carrierIndex - 1;
                if (carrier < 0 || carrierList > kCivilList || carrier >= game.troopCount(carrierList)) {
                    faults.push_back(line("carried by no troop", list, i));
                } else {
                    const TroopRecord& c = game.troop(carrierList, carrier);
                    bool named = false;
                    for (int s = 0; s < 8; ++s) {
                        int cargoList = carrierList;
                        const int n = c.cargo(s, cargoList) - 1;
                        if (n == i && cargoList == list) named = true;
                    }
                    if (!c.used || !(c.flags & TroopCarriesCargo) || !named)
                        faults.push_back(line("its carrier does not carry it", list, i));
                    if (c.col != t.col || c.row != t.row) faults.push_back(line("not where its carrier is", list, i));
                }
            }
            if (t.flags & TroopCarriesCargo) {
                int held = 0;
                for (int s = 0; s < 8; ++s) {
                    int cargoList = list;
                    const int n = t.cargo(s, cargoList) - 1;
                    if (n < 0) continue;
                    ++held;
                    if (n >= game.troopCount(cargoList)) {
                        faults.push_back(line("a cargo slot beyond its list", list, i));
                        continue;
                    }
                    const TroopRecord& p = game.troop(cargoList, n);
                    const int back = p.carrierList ? p.carrierList - 1 : cargoList;
                    if (!p.used || !(p.flags & TroopCarried) || p.carrierIndex != i + 1 || back != list)
                        faults.push_back(line("a cargo slot names a troop that is not aboard", list, i));
                }
                if (held == 0) faults.push_back(line("marked as carrying but carries nothing", list, i));
            }
            if (t.order.kind > kHighestOrderKind) faults.push_back(line("an order of no kind", list, i));
            if (namesOwnTroop(t.order.kind) && t.order.words[2] >= count)
                faults.push_back(line("an order that names a troop beyond its list", list, i));
        }
    }
    std::vector<HexOccupant> units;
    for (int r = 0; r < game.mapHeight(); ++r)
        for (int c = 0; c < game.mapWidth(); ++c) {
            units.clear();
            game.unitsAt(c, r, units);
            for (const HexOccupant& o : units) {
                if (o.list < 0 || o.list > kCivilList) continue;
                if (o.index < 0 || o.index >= game.troopCount(o.list)) {
                    faults.push_back(line("a hex names an index beyond the list", o.list, o.index));
                    continue;
                }
                const TroopRecord& t = game.troop(o.list, o.index);
                if (t.flags & TroopInProduction) continue;
                if (!isOnTheMap(t) || t.col != c || t.row != r)
                    faults.push_back(line("a hex names a troop that is not on it", o.list, o.index));
            }
        }
    return faults;
}

int playHeldComputerTurns(GameHarness& h, int lastTurn, unsigned long timeoutMs,
                          const std::function<bool(VNQCGame&)>& afterTurn)
{
    VNQCGame& game = h.game();
    int turns = 0;
    h.hold(GameHarness::AnswerThinkClose);
    const DWORD began = GetTickCount();
    for (;;) {
        const DWORD spent = GetTickCount() - began;
        if (spent >= timeoutMs) break;
        const bool waited = h.waitUntil(
            [&] { return h.isHeld(GameHarness::AnswerThinkClose) || game.isPhaseThreadFinished(); }, timeoutMs - spent);
        if (!waited || game.isPhaseThreadFinished()) break;
        ++turns;
        const bool goOn = afterTurn(game) && game.progress().turn <= lastTurn;
        h.release(GameHarness::AnswerThinkClose);
        if (!goOn) break;
        h.hold(GameHarness::AnswerThinkClose);
    }
    return turns;
}
