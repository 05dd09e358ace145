// Area searches the rules, the map commands and the computer player share:
// where a troop can be set down again, the nearest hexes a range reaches,
// the hex of one range closest by another, who may intercept a flying unit,
// whether a command post is near, and which foreign units stand nearby.
#pragma once

#include "game/ai/hexareawalker.h"
#include "game/data/hexoccupancy.h"

#include <vector>

class VNQCMoveRange;

// The first hex, ring by ring from the troop's own, where it can be put back
// on the map: value 0, extra the facility index + 1 when it had to go into a
// facility of its own country (only with mayEnterFacility).
class VNQCPlaceHexSearch : public VNQCHexAreaWalker {
public:
    VNQCPlaceHexSearch(VNQCGame& game, int country, int troop);
    void setMayEnterFacility(bool on) { mayEnterFacility_ = on; }

protected:
    void visit(int col, int row) override;

private:
    bool qualifies(int col, int row) const;

    int country_;
    int movementType_ = 0;
    int layer_ = 0;
    int mobilityClass_ = 0;
    bool mayEnterFacility_ = false;
    int homeTerritory_ = 0;
};

// The hexes of the nearest ring that the range reaches within the limit
// and that hold no unit in the range's layer, cheapest first.
class VNQCReachHexSearch : public VNQCHexAreaWalker {
public:
    VNQCReachHexSearch(VNQCGame& game, const VNQCMoveRange& range, int limit);

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValue(); }

private:
    int foundRing_;
    int limit_;
    const VNQCMoveRange& range_;
};

// Among the hexes the mark range marks, the one cheapest in the cost range
// (unreachable counts as cheapest), nearest rings first; ties go to the
// lower mark-range cost, then to the first visited.
class VNQCApproachHexSearch : public VNQCHexAreaWalker {
public:
    VNQCApproachHexSearch(VNQCGame& game, const VNQCMoveRange& costRange, const VNQCMoveRange& markRange);
    int bestCol() const { return bestCol_; }
    int bestRow() const { return bestRow_; }

protected:
    void visit(int col, int row) override;

private:
    const VNQCMoveRange& costRange_;
    const VNQCMoveRange& markRange_;
    int bestCol_ = -1;
    int bestRow_ = -1;
    int foundRing_ = 1000;
    int bestCost_ = 1000;
    int bestSecondCost_ = 1000;
};

// Units at war with the target's country that may intercept it at their
// distance: value the distance, extra the unit's TroopRef; nearest first.
// Units already in the game's position list have fought and are left out.
class VNQCInterceptorSearch : public VNQCHexAreaWalker {
public:
    static constexpr int kRadius = 99;
    VNQCInterceptorSearch(VNQCGame& game, int targetCountry, int targetClass, int targetLayer);

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValue(); }

private:
    int country_;
    int targetClass_;
    int layer_;
    std::vector<HexOccupant> units_;
};

// Production without rule 13: a capital of the country or a headquarters
// troop of it within the walked rings.
class VNQCCommandPostProbe : public VNQCHexAreaWalker {
public:
    static constexpr int kRadius = 8;
    VNQCCommandPostProbe(VNQCGame& game, int country) : VNQCHexAreaWalker(game), country_(country) {}
    bool found() const { return found_; }

protected:
    void visit(int col, int row) override;

private:
    int country_;
    bool found_ = false;
    std::vector<HexOccupant> units_;
};

// Foreign units in the layers of the mask: at war with the searcher (any
// foreign one with anyForeign), seen by it with visibleOnly. Collecting
// lists them {hex, 0, TroopRef}; otherwise the walk ends at the first.
class VNQCForeignUnitSearch : public VNQCHexAreaWalker {
public:
    VNQCForeignUnitSearch(VNQCGame& game, int country, int layerMask, bool collect, bool visibleOnly, bool anyForeign);
    bool found() const { return found_; }

protected:
    void visit(int col, int row) override;

private:
    int country_;
    bool found_ = false;
    int layerMask_;
    bool collect_;
    bool visibleOnly_;
    bool anyForeign_;
    std::vector<HexOccupant> units_;
};
