// One whole troop command session on the bundled 256 x 256 map "continent"
// (eight countries of 1,000 troops): select an aircraft in the middle of
// the map, show its range, move it 10 hexes east and end the command with
// its recomputes (zones, interception and jamming areas, the whole map
// marked for redrawing). The floor is the one movement range the begin
// must build anyway, measured in the same run.
#include "bench/benchgame.h"
#include "bench/benchwindows.h"
#include "bench/benchtiming.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "game/rules/windowservices.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kRepetitions = 21;
constexpr int kSteps = 10;

const UnitTypeRecord* typeOf(const VNQCGame& game, int layer, int mobilityClass)
{
    for (const UnitTypeRecord& t : game.masterData().standardUnitTypes())
        if (t.enabled && t.layer() == layer && t.mobilityClass() == mobilityClass) return &t;
    return nullptr;
}

}  // namespace

int main()
{
    std::unique_ptr<VNQCGame> game = startBenchGame("continent.dm3");
    if (!game) return 1;
    game->startSession();
    // Zones of control off: the walk goes the whole ten hexes past the troops of the middle.
    for (int rule : {RuleFogOfWar, RuleInterception}) game->setRule(rule, 1);
    game->progress().phase = PhaseAction;
    game->progress().currentCountry = 0;
    const int w = game->mapWidth(), h = game->mapHeight();
    const UnitTypeRecord* fighter = typeOf(*game, 1, 0);
    if (!fighter) {
        std::fprintf(stderr, "the master data lacks an aircraft\n");
        return 1;
    }
    // Troop 999 of country 0 becomes an aircraft in the middle of the map.
    const int index = 999;
    TroopRecord& t = game->troop(0, index);
    HexOccupant old{};
    if (game->unitAt(t.col, t.row, 0, old)) game->setUnitAt(t.col, t.row, 0, 0, 0);
    // The first run of eleven free hexes from the middle row down: the
    // walk backs off hexes held by other troops, and the map is full of them.
    int startCol = w / 2 - kSteps / 2, row = h / 2;
    for (bool found = false; !found && row < h; ++row) {
        for (int c = 0; c + kSteps < w && !found; ++c) {
            bool free = true;
            for (int k = 0; k <= kSteps && free; ++k) free = !game->hasUnitAt(c + k, row, 0) || (c + k == t.col && row == t.row);
            if (free) {
                startCol = c;
                found = true;
            }
        }
        if (found) break;
    }
    t.unitTypeId = fighter->id;
    t.pack = 0;
    for (int i = 0; i < weaponSlotCount; ++i) t.ammunition[i] = fighter->packs[0].ammunition[i];
    game->recomputeSighting();
    game->recomputeZones();
    std::vector<HexPoint> path;
    for (int k = 1; k <= kSteps; ++k) path.push_back({startCol + k, row});
    const auto place = [&] {
        TroopRecord& a = game->troop(0, index);
        if (game->isTroopAt(a.col, a.row, fighter->layer(), 0, index)) game->setUnitAt(a.col, a.row, fighter->layer(), 0, 0);
        a.col = static_cast<std::uint8_t>(startCol);
        a.row = static_cast<std::uint8_t>(row);
        a.flags = 0;
        a.fuel = 60000;
        game->setUnitAt(startCol, row, fighter->layer(), hexSlotValue(0), index);
    };
    place();
    std::printf("command session on continent.dm3 (%d x %d): aircraft type %d, move of %d hexes, rules 3 and 31 on\n",
                w, h, fighter->id, kSteps);

    const BenchFigures floor = benchCase("floor: the range the begin builds", kRepetitions, [&] {
        VNQCMoveRange range(*game, 0, index);
        range.setMovementPoints(game->moveAllowance(game->troop(0, index)));
        range.setMarkUnits(true);
        range.setSecondPass(true);
        range.compute();
    });
    VNQCBenchNoWindows noWindows;
    VNQCCommandSession session(*game, noWindows);
    int endCol = 0;
    const BenchFigures whole = benchCase("command session: select, range, move 10 hexes, end", kRepetitions, [&] {
        place();
        session.beginMoveCommand(0, index, false);
        session.moveTroop(path, path.back().col, path.back().row, CommandMove, 0, 0, true);
        endCol = game->troop(0, index).col;
        session.endTroopCommand(0);
    });
    std::printf("  (the aircraft ended at column %d of %d)\n", endCol, path.back().col);
    benchRatio("command session", whole, floor);
    const BenchFigures end = benchCase("end of a command alone (zones, marks, refreshes)", kRepetitions, [&] {
        session.selectTroop(0, index);
        session.endTroopCommand(0);
    });
    benchRatio("end of a command", end, floor);
    game->closeSession();
    setTheGame(nullptr);
    return 0;
}
