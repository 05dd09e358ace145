// Where a new supply connection could run: a breadth-first search over the
// hexes a road could be built on, from a facility's connected area out to
// the existing network, or from a hex to a target's connected area.
#pragma once

#include "game/data/hexgrid.h"

#include <cstdint>
#include <vector>

class VNQCGame;

class VNQCRouteSearch {
public:
    static constexpr int kMaxResults = 10;

    // Marks of a hex.
    enum Mark : std::uint8_t {
        MarkNetwork = 1,        // a hex of the existing network
        MarkNetworkReached = 2, // a network hex the search arrived at
        MarkTarget = 4,         // in the target's connected area
        MarkVisited = 8,        // seen by the area walk
    };

    VNQCRouteSearch(const VNQCGame& game, int country);

    // From the connected area of (col, row) out to the nearest hexes of the
    // country's network (its connected facilities and the displayed supply
    // lines): up to ten of them in results(), nearest first.
    void searchFromNetwork(int col, int row);
    // From start towards the connected area of target: results() holds the
    // path from the hex reached in the area back to the first step; next is
    // that first step, (-1, -1) when there is no way. Answers whether one
    // was found.
    bool searchToArea(HexPoint start, HexPoint target, HexPoint& next);

    const std::vector<HexPoint>& results() const { return results_; }
    bool found() const { return found_; }
    HexPoint foundHex() const { return foundHex_; }
    int distance(int col, int row) const { return distance_[index(col, row)]; }
    std::uint8_t marks(int col, int row) const { return marks_[index(col, row)]; }

private:
    int index(int col, int row) const { return col + row * width_; }
    void reset(std::uint8_t mode);
    // The directions a road-following walk may leave the hex by.
    int walkMask(int col, int row) const;
    // Whether the area walk may enter the hex arriving with back bit.
    bool canEnterArea(int col, int row, int backBit) const;
    // From the seed, every hex connected to it: marked, and each handed to visit.
    template <typename Visit>
    void walkArea(HexPoint seed, Visit visit);
    // Whether the outward search may cross the hex on its way.
    bool canCross(int col, int row) const;
    void searchOutward();
    bool tracePath();

    const VNQCGame& game_;
    int country_;
    int width_;
    int height_;
    std::vector<std::int32_t> distance_;  // -1 unreached
    std::vector<std::uint8_t> marks_;
    std::vector<HexPoint> queue_;
    size_t queueHead_ = 0;
    std::vector<HexPoint> results_;
    std::uint8_t mode_ = 0;  // 1 while searching towards a target area
    bool found_ = false;
    HexPoint foundHex_{-1, -1};
};
