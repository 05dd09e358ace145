// The goal range of the move-and-act search: the costs from a goal hex by
// a troop's movement, asked about the troop's own hex and the hexes it may
// move to this turn.
#pragma once

#include "game/data/hexgrid.h"

#include <memory>
#include <vector>

class VNQCGame;
class VNQCMoveRange;

// The points of a goal range that looks over the whole map.
constexpr int kGoalRangePoints = 10000;

// A range from the goal by the troop's movement through the open hexes of
// the map analysis, without the troops, that answers the troop's hex and
// every asked hex as the range of kGoalRangePoints would. It is built with
// the smallest budget that does: first one for a way back that costs about
// the way there (reachCost, the troop's cost to the goal, and dearest, its
// dearest asked hex, both by its own range), then bound, then the whole
// budget. reachCost -1: the troop does not reach the goal, and bound is
// kGoalRangePoints.
std::unique_ptr<VNQCMoveRange> buildGoalRange(VNQCGame& game, int country, int troop, HexPoint goal, int reachCost,
                                              int dearest, int bound, const std::vector<HexPoint>& asked);
