// Where an engineer should build a bridge so that its side reaches another
// land region: a bank hex from which a chain of bridgeable hexes leads to a
// hex of another region. A visitor of the hex-area walker with a
// breadth-first search over bridgeable hexes.
#pragma once

#include "game/ai/hexareawalker.h"
#include "game/data/hexgrid.h"

#include <cstdint>
#include <functional>
#include <vector>

class VNQCMoveRange;
class VNQCThinkRegionMap;

class VNQCBridgeSiteSearch : public VNQCHexAreaWalker {
public:
    // Whether the engineer's bridge action can bridge the hex.
    using BridgeTest = std::function<bool(int col, int row)>;
    static constexpr int kNoDepth = 255;

    VNQCBridgeSiteSearch(VNQCGame& game, const VNQCThinkRegionMap& regions, const VNQCMoveRange& ownRange,
                         const VNQCMoveRange& farRange, int targetRegion, int country, int troop, BridgeTest canBridge);
    ~VNQCBridgeSiteSearch() override;

    // The lowest own-range cost of a bank hex that gave a hit (1000 none).
    int bestCost() const { return bestCost_; }

    // Hit value: the low bytes from the highest down are the next hex's row
    // and column, then the first bridge hex's row and column.
    static std::int32_t packBridge(int bridgeCol, int bridgeRow, int nextCol, int nextRow)
    {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(nextRow & 0xFF) << 24) |
                                         (static_cast<std::uint32_t>(nextCol & 0xFF) << 16) |
                                         (static_cast<std::uint32_t>(bridgeRow & 0xFF) << 8) |
                                         static_cast<std::uint32_t>(bridgeCol & 0xFF));
    }

protected:
    void visit(int col, int row) override;
    // Shorter bridge chains first.
    void result() override { sortHitsByExtra(); }

private:
    struct Probe {
        bool success = false;
        bool touched = false;
    };
    Probe probe(int col, int row, int bankCol, int bankRow, bool landing, int bound);
    // The shortest chain found below the first bridge hex, or -1; a hit
    // for each second hex a chain lands from.
    int extend(int col, int row, int bankCol, int bankRow, int bound);
    // The shortest chain that lands from start (at depth, the probes' bound
    // bound), or -1. A chain may run as deep as the map is wide.
    int chainBelow(HexPoint start, int depth, int bound);
    // Whether the hex beyond the side direction of (col, row) links a chain
    // at depth (shorter than any chain that reached it before); next is it.
    bool entersChain(int col, int row, int direction, int depth, HexPoint& next) const;
    void newGeneration();
    int connectionMask(int col, int row) const;
    bool meetsRoadEnd(int col, int row) const;
    void addBridgeHit(int bankCol, int bankRow, int bridgeCol, int bridgeRow, int nextCol, int nextRow, int extra);
    bool depthAbove(int col, int row, int depth) const;
    void setDepth(int col, int row, int depth);

    const VNQCThinkRegionMap& regions_;
    const VNQCMoveRange& ownRange_;
    const VNQCMoveRange& farRange_;
    int targetRegion_;
    int bestCost_ = 1000;
    int country_;
    int troop_;
    BridgeTest canBridge_;
    int width_;
    int height_;
    // A hex's depth counts only when its stamp is the current generation:
    // a new extension starts by raising the generation, not by refilling.
    std::vector<std::uint8_t> depth_;
    std::vector<std::uint32_t> stamp_;
    std::uint32_t generation_ = 0;
    // The hexes of the chain search's current and next depth.
    std::vector<HexPoint> level_;
    std::vector<HexPoint> nextLevel_;
};
