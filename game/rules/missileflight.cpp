// A missile's flight step: the missile flies as a troop of its country's
// reserve list through the command session, so that its step is a command
// like any other: it follows its range toward the target as far as its
// move allowance, enemies that may intercept it fight it on the way, and
// the fuel it burns is the range's cost of the hexes it crossed.
#include "game/ai/rulesearches.h"
#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/rules/commandrules.h"
#include "game/rules/commandsession.h"
#include "game/rules/windowservices.h"

#include <algorithm>
#include <cstring>

namespace {

// The reach-hex search stops at the first ring that has a free hex; the
// radius only bounds a walk that finds none.
constexpr int kStopSearchRadius = 8;

// The last hex of path whose cost in range stays within the allowance.
bool reachPoint(const VNQCMoveRange& range, const std::vector<HexPoint>& path, int allowance, HexPoint& out)
{
    bool found = false;
    for (HexPoint h : path) {
        const int cost = range.costAt(h.col, h.row, -1);
        if (cost < 0 || cost > allowance) break;
        out = h;
        found = true;
    }
    return found;
}

}  // namespace

bool VNQCCommandSession::flyMissile(int col, int row)
{
    const int list = selectedList_;
    const int index = selectedIndex_;
    if (!isReserveList(list) || index < 0 || index >= game_.troopCount(list)) return false;
    TroopRecord& m = game_.troop(list, index);
    if (m.col == col && m.row == row) return true;
    const UnitTypeRecord* type = typeOf(list, index);
    if (!type) return false;
    const int layer = type->layer();
    const int allowance = game_.moveAllowance(m);

    // The reach point toward the target; a range that does not reach the
    // target at all is built afresh from where the missile stands.
    if (!currentRange_) buildMissileRange(list, index);
    std::vector<HexPoint> path;
    HexPoint reach{-1, -1};
    bool hasReach = currentRange_->tracePath(col, row, path, -1) && reachPoint(*currentRange_, path, allowance, reach);
    if (path.empty() && !(m.col == col && m.row == row)) {
        buildMissileRange(list, index);
        path.clear();
        hasReach = currentRange_->tracePath(col, row, path, -1) && reachPoint(*currentRange_, path, allowance, reach);
    }
    if (!hasReach) return false;

    // Where the step ends: the nearest free hex around the reach point.
    VNQCReachHexSearch search(game_, *currentRange_, allowance);
    search.run(reach.col, reach.row, kStopSearchRadius);
    int stopCol = -1;
    int stopRow = -1;
    if (!search.resultAt(0, stopCol, stopRow)) return false;
    std::vector<HexPoint> stopPath;
    if (!currentRange_->tracePath(stopCol, stopRow, stopPath, -1)) return false;

    const HexPoint start{m.col, m.row};
    leaveLayerSlot(list, index, start.col, start.row);
    m.flags = static_cast<std::uint16_t>(m.flags & ~(TroopActed | TroopMissileLaunched));
    std::vector<HexPoint> traversed{start};
    HexPoint lastFree = start;
    std::vector<HexPoint> passed;
    for (HexPoint h : stopPath) {
        if (currentRange_->costAt(h.col, h.row, -1) > allowance) break;
        traversed.push_back(h);
        passed.push_back(h);
        if (!game_.hasUnitAt(h.col, h.row, layer)) lastFree = h;
        if (interceptOnTheWay(list, index, h, lastFree, traversed, CommandMove)) {
            // Shot down: the wreck leaves nothing on the map.
            TroopRecord& lost = game_.troop(list, index);
            if (game_.isOnMap(lost.col, lost.row)) leaveLayerSlot(list, index, lost.col, lost.row);
            std::memset(&lost, 0, sizeof lost);
            return false;
        }
        if (h.col == stopCol && h.row == stopRow) break;
    }

    if (passed.empty()) {
        if (game_.options().flag(OptPlaySE) && !windows_.isSoundPlaying(type->movementSound + 2))
            windows_.playSound(type->movementSound + 2);
    } else {
        showMoveAlongPath(traversed, type->movementSound, CommandMove);
    }
    for (HexPoint h : passed) game_.markTroopSighting(h.col, h.row, list, index, true);
    m.col = static_cast<std::uint8_t>(lastFree.col);
    m.row = static_cast<std::uint8_t>(lastFree.row);
    const int cost = std::max(0, currentRange_->costAt(lastFree.col, lastFree.row, -1));
    m.fuel = static_cast<std::uint16_t>(std::max(0, m.fuel - cost));

    const bool onTarget = m.col == col && m.row == row;
    if (onTarget) return true;
    if (m.fuel == 0) {
        // Dry short of its target: it falls where it is.
        m.used = 0;
        m.carryOverHigh = 0;
        return false;
    }
    if (!game_.hasUnitAt(m.col, m.row, layer)) takeLayerSlot(list, index);
    return hexDistance({m.col, m.row}, {col, row}) == 1;
}
