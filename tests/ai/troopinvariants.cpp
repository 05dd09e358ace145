/*
 * Checks a game's troop records against its map from both ends and returns the disagreements as
 * text. One pass goes from the records to their hexes and on to the order and cargo links. A
 * second goes from the hexes back to the records and finds stale entries the first cannot see. The
 * turn player stops a running game as a computer's think closes, so that a callback can make such
 * a check while the phase thread is held.
 */
#include "tests/ai/troopinvariants.h"

#include "game/data/game.h"
#include "game/data/game_loadcheck.h"
#include "tests/support/gameharness.h"

#include <cstdio>

namespace {

std::string line(const char* what, int list, int index)
{
    char text[160];
    std::snprintf(text, sizeof text, "list %d troop %d: %s", list, index, what);
    return text;
}

bool isOnTheMap(const TroopRecord& t)
{
    // The used byte has to be exactly 1, so a record with 2 is reported for the byte and then
    // passes over the first pass's hex check.
    return t.used == 1 && t.carryOverHigh == 0 && !(t.flags & TroopInProduction) && !(t.flags & kOffMapFlags) &&
           !(t.flags & TroopMissileLaunched);
}

}  // namespace

std::vector<std::string> troopInvariantFaults(const VNQCGame& game)
{
    std::vector<std::string> faults;
    int counts[VNQCGame::kMapLists];
    for (int list = 0; list < VNQCGame::kMapLists; ++list) counts[list] = game.troopCount(list);
    for (int list = 0; list <= kCivilList; ++list) {
        const int count = counts[list];
        for (int i = 0; i < count; ++i) {
            const TroopRecord& t = game.troop(list, i);
            // Both fields at zero mark an empty slot. With used 0 and carryOverHigh set, the unit
            // type is still checked.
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
                    // Two units can share a hex and layer, so being either of them is enough.
                    const bool first = game.unitAt(t.col, t.row, type->layer(), a) && a.list == list && a.index == i;
                    const bool second = game.secondUnitAt(t.col, t.row, type->layer(), b) && b.list == list && b.index == i;
                    if (!first && !second) faults.push_back(line("its hex does not name it", list, i));
                }
            }
            // The order and the carrier and cargo links as a load checks them.
            if (const char* fault = troopLinkFault(game, counts, list, i)) faults.push_back(line(fault, list, i));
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
                // A hex may name a troop still in production. isOnTheMap is false for it, so
                // without this line it would be reported.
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
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms. The test below it keeps timeoutMs - spent from going under zero.
        const DWORD spent = GetTickCount() - began;
        if (spent >= timeoutMs) break;
        const bool waited = h.waitUntil(
            [&] { return h.isHeld(GameHarness::AnswerThinkClose) || game.isPhaseThreadFinished(); }, timeoutMs - spent);
        if (!waited || game.isPhaseThreadFinished()) break;
        ++turns;
        // afterTurn runs first, so with lastTurn 5 a stop where the turn reads 6 is still shown to
        // it and counted before the loop ends.
        const bool goOn = afterTurn(game) && game.progress().turn <= lastTurn;
        h.release(GameHarness::AnswerThinkClose);
        if (!goOn) break;
        h.hold(GameHarness::AnswerThinkClose);
    }
    return turns;
}
