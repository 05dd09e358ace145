// The distance maps of the computer player: the movement cost from a
// country's reference position to every hex, one map per country and
// movement type, each built when it is first asked for. A game on the
// largest map asks for a few movement types of a few countries; building
// all 8 x 26 of them up front would hold some 54 MB for nothing.
#include "game/data/game.h"
#include "game/rules/moverange.h"

namespace {

constexpr int kDistancePoints = 10000;

}  // namespace

int32_t VNQCGame::distanceFromStart(int country, int movementType, int col, int row)
{
    if (!isOnMap(col, row) || movementType < 0 || movementType >= kMovementTypes) return -1;
    if (country < 0 || country >= kCountryCount) return -1;
    const std::vector<int32_t>* map = distanceMap(country, movementType);
    if (!map) {
        const HexPoint start = startPosition(country);
        std::vector<int32_t> costs(static_cast<size_t>(mapWidth_) * mapHeight_, -1);
        if (isOnMap(start.col, start.row)) {
            VNQCMoveRange range = VNQCMoveRange::fromPosition(*this, country, start.col, start.row, movementType, 0);
            range.setMovementPoints(kDistancePoints);
            range.compute();
            range.copyCostMap(costs.data());
        }
        const bool wasValid = distanceMapsValid(country) || !anyDistanceMap(country);
        storeDistanceMap(country, movementType, std::move(costs));
        // A block marked for freeing stays marked: its maps measure from an
        // old position and go at the next start of play.
        if (!wasValid) invalidateDistanceMaps(country);
        map = distanceMap(country, movementType);
    }
    return (*map)[col + row * mapWidth_];
}
