// A country's supply lines: from each source hex the road network is flooded
// at three supply levels, and what leads nowhere is cut back again.
#pragma once

#include "game/data/hexgrid.h"

#include <cstdint>
#include <vector>

class VNQCGame;

// The directions through which supply of level 1-3 passes the hex: a usable
// bridge's own mask, an overlay terrain's mask, the map's explicit mask, or
// the roads whose grade reaches the level. Other facilities pass nothing of
// their own.
int hexSupplyMask(const VNQCGame& game, int col, int row, int level);

class VNQCSupplyNetwork {
public:
    static constexpr int kLevels = 3;
    static constexpr std::uint16_t kUnreached = 0xFFFF;

    // Empty maps for the game's current map size.
    VNQCSupplyNetwork(const VNQCGame& game, int country);
    ~VNQCSupplyNetwork();
    VNQCSupplyNetwork(const VNQCSupplyNetwork&) = delete;
    VNQCSupplyNetwork& operator=(const VNQCSupplyNetwork&) = delete;

    int country() const { return country_; }
    // Floods levels 1, 2 and 3 in turn from the hex; a hex off the map adds nothing.
    void addSource(int col, int row);

    // level 1-3; positions on the map.
    bool isReached(int col, int row, int level) const { return distance(col, row, level) != kUnreached; }
    std::uint16_t distance(int col, int row, int level) const { return maps(level).distance[index(col, row)]; }
    std::uint8_t lineMask(int col, int row, int level) const { return maps(level).lineMask[index(col, row)]; }
    std::uint8_t baseMask(int col, int row, int level) const { return maps(level).baseMask[index(col, row)]; }
    void setDistance(int col, int row, int level, std::uint16_t d) { maps(level).distance[index(col, row)] = d; }
    void setLineMask(int col, int row, int level, std::uint8_t m) { maps(level).lineMask[index(col, row)] = m; }
    void setBaseMask(int col, int row, int level, std::uint8_t m) { maps(level).baseMask[index(col, row)] = m; }

private:
    struct LevelMaps {
        std::vector<std::uint16_t> distance;  // steps from the nearest source
        std::vector<std::uint8_t> lineMask;   // the connections left after pruning
        std::vector<std::uint8_t> baseMask;   // the connections as reached
    };
    // A dead end found by the flood: cut back from hex, first towards direction.
    struct PruneSeed {
        HexPoint hex;
        int direction;
    };
    enum Extend { Nothing = 0, Queued = 1, Blocked = 2 };

    int index(int col, int row) const { return col + row * width_; }
    LevelMaps& maps(int level) { return levels_[level - 1]; }
    const LevelMaps& maps(int level) const { return levels_[level - 1]; }
    bool onMap(HexPoint p) const { return p.col >= 0; }
    // A facility that stops supply passing on its own: any but a usable bridge.
    bool holdsStoppingFacility(int col, int row) const;
    bool holdsHeadquarters(int col, int row) const { return headquarters_[index(col, row)] != 0; }

    void flood(int col, int row, int level);
    Extend tryExtend(HexPoint hex, int distance, int backBit, int level);
    void prune(const PruneSeed& seed, int level);

    const VNQCGame& game_;
    int country_;
    int width_;
    int height_;
    LevelMaps levels_[kLevels];
    // Hexes where a headquarters of the country stands, found once.
    std::vector<std::uint8_t> headquarters_;
    std::vector<HexPoint> queue_;
    std::vector<PruneSeed> seeds_;
};
