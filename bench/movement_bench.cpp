// Movement ranges and the sighting rebuild on the bundled 256 x 256 map
// "continent" (eight countries of 1,000 troops), against the floor of a
// plain breadth-first flood over every hex of the same map.
#include "bench/benchgame.h"
#include "bench/benchtiming.h"
#include "game/data/rulenumbers.h"
#include "game/rules/moverange.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kRepetitions = 21;

// The least any range search must do: every hex once, six neighbours each,
// a queue of (column, row) and a seen mark per hex.
int floodAllHexes(int width, int height, int startCol, int startRow)
{
    static std::vector<std::uint8_t> seen;
    static std::vector<HexPoint> queue;
    seen.assign(static_cast<size_t>(width) * height, 0);
    queue.resize(static_cast<size_t>(width) * height);
    int read = 0, write = 0;
    queue[write++] = {startCol, startRow};
    seen[startCol + startRow * width] = 1;
    static constexpr int kColumnStep[2][6] = {{-1, 1, -1, 0, -1, 0}, {-1, 1, 0, 1, 0, 1}};
    static constexpr int kRowStep[6] = {0, 0, -1, -1, 1, 1};
    while (read < write) {
        const HexPoint h = queue[read++];
        const int* columnStep = kColumnStep[h.row & 1];
        for (int d = 0; d < 6; ++d) {
            const int col = h.col + columnStep[d], row = h.row + kRowStep[d];
            if (static_cast<unsigned>(col) >= static_cast<unsigned>(width) ||
                static_cast<unsigned>(row) >= static_cast<unsigned>(height))
                continue;
            const int n = col + row * width;
            if (seen[n]) continue;
            seen[n] = 1;
            queue[write++] = {col, row};
        }
    }
    return write;
}

// The first standard unit type of the layer and mobility class.
const UnitTypeRecord* typeOf(const VNQCGame& game, int layer, int mobilityClass)
{
    for (const UnitTypeRecord& t : game.masterData().standardUnitTypes())
        if (t.enabled && t.layer() == layer && t.mobilityClass() == mobilityClass) return &t;
    return nullptr;
}

// Turns a troop of country 0 into a troop of the type at the hex.
int recast(VNQCGame& game, int index, const UnitTypeRecord& type, int col, int row)
{
    TroopRecord& t = game.troop(0, index);
    HexOccupant old{};
    if (game.unitAt(t.col, t.row, 0, old)) game.setUnitAt(t.col, t.row, 0, 0, 0);
    t.unitTypeId = type.id;
    t.pack = 0;
    t.fuel = type.packs[0].fuel;
    t.col = static_cast<std::uint8_t>(col);
    t.row = static_cast<std::uint8_t>(row);
    for (int i = 0; i < weaponSlotCount; ++i) t.ammunition[i] = type.packs[0].ammunition[i];
    game.setUnitAt(col, row, type.layer(), hexSlotValue(0), index);
    return index;
}

// The open-sea hex nearest the map's middle row, going out from the west
// edge: it and its whole ring of radius 2 are water the ship enters, with
// no troop on it, so that its range is a real one.
HexPoint openSea(const VNQCGame& game, int movementType)
{
    std::uint8_t plain[256], roaded[256];
    game.terrainMoveTables(movementType, plain, roaded);
    const int w = game.mapWidth(), h = game.mapHeight();
    auto water = [&](int col, int row) {
        return col >= 0 && row >= 0 && col < w && row < h && plain[game.hexCell(col, row).terrainType] > 0;
    };
    for (int col = 2; col < w - 2; ++col)
        for (int dr = 0; dr < h / 2 - 2; ++dr)
            for (int row : {h / 2 - dr, h / 2 + dr}) {
                bool open = true;
                for (int r = row - 2; r <= row + 2 && open; ++r)
                    for (int c = col - 2; c <= col + 2 && open; ++c) open = water(c, r);
                std::vector<HexOccupant> units;
                game.unitsAt(col, row, units);
                if (open && units.empty()) return {col, row};
            }
    return {0, h / 2};
}

int reachedHexes(const VNQCMoveRange& range, const VNQCGame& game)
{
    int n = 0;
    for (int row = 0; row < game.mapHeight(); ++row)
        for (int col = 0; col < game.mapWidth(); ++col) n += range.normalCostAt(col, row) >= 0;
    return n;
}

struct RangeCase {
    const char* name;
    int troop;
    int points;
    bool markUnits;
    bool secondPass;
};

BenchFigures benchRange(VNQCGame& game, const RangeCase& c)
{
    VNQCMoveRange range(game, 0, c.troop);
    range.setMovementPoints(c.points);
    range.setMarkUnits(c.markUnits);
    range.setSecondPass(c.secondPass);
    const BenchFigures f = benchCase(c.name, kRepetitions, [&] { range.compute(); });
    std::printf("  (%d points, %d hexes reached)\n", c.points, reachedHexes(range, game));
    return f;
}

}  // namespace

int main()
{
    std::unique_ptr<VNQCGame> game = startBenchGame("continent.dm3");
    if (!game) return 1;
    game->startSession();
    for (int rule : {RuleZoneOfControl, RuleFogOfWar, RuleInterception}) game->setRule(rule, 1);
    const int w = game->mapWidth(), h = game->mapHeight();
    std::printf("movement on continent.dm3 (%d x %d, %d troops in country 0), rules 1, 3 and 31 on\n", w, h,
                game->troopCount(0));

    int flooded = 0;
    const BenchFigures floor = benchCase("floor: breadth-first flood over all hexes", kRepetitions,
                                         [&] { flooded = floodAllHexes(w, h, w / 2, h / 2); });
    std::printf("  (%d hexes flooded)\n", flooded);

    const UnitTypeRecord* fighter = typeOf(*game, 1, 0);
    const UnitTypeRecord* ship = typeOf(*game, 4, 4);
    if (!fighter || !ship) {
        std::fprintf(stderr, "the master data lacks an aircraft or a ship\n");
        return 1;
    }
    // A troop of the bundle's first band for the ground case; an aircraft at
    // the middle of the map and a ship on the open sea nearest its west edge.
    const int ground = 0;
    const TroopRecord& tank = game->troop(0, ground);
    const int groundPoints = std::max(game->moveAllowance(tank), game->fastMoveAllowance(tank));
    const int aircraft = recast(*game, 999, *fighter, w / 2, h / 2);
    const HexPoint sea = openSea(*game, ship->movementType);
    const int boat = recast(*game, 998, *ship, sea.col, sea.row);
    const int shipPoints = std::max(game->moveAllowance(game->troop(0, boat)), 8);
    game->recomputeSighting();
    game->recomputeZones();
    const int wholeMap = 2 * (w + h);

    std::printf("ground troop: type %d; aircraft: type %d, fuel %d; ship: type %d at (%d, %d)\n", tank.unitTypeId,
                fighter->id, fighter->packs[0].fuel, ship->id, sea.col, sea.row);
    const RangeCase cases[] = {
        {"range: ground troop", ground, groundPoints, true, false},
        {"range: aircraft, whole map", aircraft, wholeMap, true, false},
        {"range: aircraft, whole map, no unit marks", aircraft, wholeMap, false, false},
        {"range: ship", boat, shipPoints, true, false},
        {"range with safe map: ground troop", ground, groundPoints, true, true},
        {"range with safe map: aircraft, whole map", aircraft, wholeMap, true, true},
        {"range with safe map: ship", boat, shipPoints, true, true},
    };
    for (const RangeCase& c : cases) {
        const BenchFigures f = benchRange(*game, c);
        benchRatio(c.name, f, floor);
    }

    // The rules and the computer player make a new search for each question.
    const BenchFigures fresh = benchCase("range: ground troop, a new search each time", kRepetitions, [&] {
        VNQCMoveRange range(*game, 0, ground);
        range.setMovementPoints(groundPoints);
        range.setMarkUnits(true);
        range.compute();
    });
    benchRatio("range: ground troop, a new search each time", fresh, floor);

    game->setRule(RuleSupplyLines, 1);
    const BenchFigures supply =
        benchCase("supply-line flood: country 0", kRepetitions, [&] { game->supplyNetworkForCountry(0, 0); });
    benchRatio("supply-line flood: country 0", supply, floor);

    benchCase("sighting rebuild: 8 countries x 1,000 troops", kRepetitions, [&] { game->recomputeSighting(); });
    game->setRule(RuleLayeredSight, 1);
    benchCase("sighting rebuild by layer: 8 countries x 1,000 troops", kRepetitions,
              [&] { game->recomputeSighting(); });
    benchCase("interception and jamming areas: 8 countries x 1,000 troops", kRepetitions,
              [&] { game->recomputeZones(); });
    game->closeSession();
    setTheGame(nullptr);
    return 0;
}
