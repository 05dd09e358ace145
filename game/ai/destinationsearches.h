// Where the computer player moves its troops: visitors of the hex-area
// walker that keep a best hex or a list of candidates around a centre,
// judged against movement ranges the caller has computed. A hex is
// reachable when the range's cost to it is not below 0 (that is its cost);
// marked, closed, in a zone of control or in an interception zone by the
// range's flags. The start distance is the path distance from a country's
// start position (-1 where it has none). Best-hex searches start at
// (-1, -1) with a found ring and a best cost of 10000.
#pragma once

#include "game/ai/hexareawalker.h"
#include "game/data/hexoccupancy.h"
#include "game/data/troopref.h"

#include <vector>

class VNQCCommandSession;
class VNQCMoveRange;
class VNQCThinkMap;
struct UnitTypeRecord;

constexpr int kNoSearchValue = 10000;

// The best hex of the searches that keep one.
struct SearchBest {
    int col = -1;
    int row = -1;
    int ring = kNoSearchValue;
    int cost = kNoSearchValue;
    bool found() const { return col >= 0; }
};

// A walker judged against one movement range the caller has computed.
class VNQCRangeHexSearch : public VNQCHexAreaWalker {
protected:
    VNQCRangeHexSearch(VNQCGame& game, const VNQCMoveRange& range) : VNQCHexAreaWalker(game), range_(range) {}

    const VNQCMoveRange& range_;
};

// The same, with its hits handed out cheapest first.
class VNQCSortedRangeHexSearch : public VNQCRangeHexSearch {
protected:
    using VNQCRangeHexSearch::VNQCRangeHexSearch;
    void result() override { sortHitsByValue(); }
};

// A walker that answers whether the walk came on a hex it asks about.
class VNQCHexProbe : public VNQCHexAreaWalker {
public:
    bool found() const { return found_; }

protected:
    using VNQCHexAreaWalker::VNQCHexAreaWalker;

    bool found_ = false;
};

// Reachable within the troop's allowance and free in its layer, unless the
// search's own test turns the hex down. Value: the target country's start
// distance; cheapest first.
class VNQCFreeReachHexSearch : public VNQCSortedRangeHexSearch {
protected:
    VNQCFreeReachHexSearch(VNQCGame& game, int country, int troop, const VNQCMoveRange& range);
    void visit(int col, int row) override;
    virtual bool turnedDown(int col, int row) = 0;

    // The troop's unit type (nullptr when its record names none).
    const UnitTypeRecord* troopType_ = nullptr;
    int movementType_ = 0;
    int layer_ = 0;
    int allowance_ = 0;
    int targetCountry_ = 0;
};

// No interception area of a country other than the target country and
// their allies within the troop's widest interception range.
class VNQCUnexposedReachHexSearch : public VNQCFreeReachHexSearch {
public:
    VNQCUnexposedReachHexSearch(VNQCGame& game, int country, int troop, const VNQCMoveRange& range);

protected:
    bool turnedDown(int col, int row) override;

private:
    int interceptLayer_ = 0;
    int interceptRange_ = 0;
};

// Whether a hex of the walk lies in the interception area (of the layer) of
// a country other than the given one and its allies. Walks on once found.
class VNQCForeignInterceptProbe : public VNQCHexProbe {
public:
    VNQCForeignInterceptProbe(VNQCGame& game, int country, int layer)
        : VNQCHexProbe(game), country_(country), layer_(layer)
    {
    }

protected:
    void visit(int col, int row) override;

private:
    int country_;
    int layer_;
};

// No unit of the same code of an allied country within the troop type's
// sight.
class VNQCSpreadReachHexSearch : public VNQCFreeReachHexSearch {
public:
    VNQCSpreadReachHexSearch(VNQCGame& game, int country, int troop, const VNQCMoveRange& range);

protected:
    bool turnedDown(int col, int row) override;

private:
    int country_;
    int troop_;
    int code_ = 0;
    int sight_ = 0;
};

// A unit in the layer of a country allied with the given one (itself
// included) with the unit-type code, other than the asking troop (list,
// index; -1 none), which would otherwise always find itself. Ends the walk
// at the first.
class VNQCAlliedUnitKindProbe : public VNQCHexProbe {
public:
    VNQCAlliedUnitKindProbe(VNQCGame& game, int country, int code, int layer, int askingList = -1,
                            int askingIndex = -1)
        : VNQCHexProbe(game), country_(country), code_(code), layer_(layer), askingList_(askingList),
          askingIndex_(askingIndex)
    {
    }

protected:
    void visit(int col, int row) override;

private:
    int country_;
    int code_;
    int layer_;
    int askingList_;
    int askingIndex_;
};

// The cheapest reachable, unclosed hex of the nearest ring with one, of the
// terrain set asked for, with no own unit of the code (57: no test) within
// the spacing radius.
class VNQCSpacedHexSearch : public VNQCRangeHexSearch {
public:
    VNQCSpacedHexSearch(VNQCGame& game, const VNQCMoveRange& range, int country, int code, int spacingRadius,
                        bool terrainA, bool terrainB);
    const SearchBest& best() const { return best_; }

protected:
    void visit(int col, int row) override;

private:
    int country_;
    int code_;
    int spacing_;
    bool terrainA_;
    bool terrainB_;
    SearchBest best_;
};

// The cheapest marked, open, unclosed hex of the nearest ring with one,
// outside zones of control unless allowed; in alternative-cost mode also
// outside interception zones and with an alternative cost.
class VNQCNearestOpenHexSearch : public VNQCRangeHexSearch {
public:
    VNQCNearestOpenHexSearch(VNQCGame& game, const VNQCThinkMap& map, const VNQCMoveRange& range);
    int costLimit = kNoSearchValue;
    bool zocAllowed = false;
    bool alternativeCosts = false;
    const SearchBest& best() const { return best_; }
    // The walk from the middle of the box, within the radius: true when the
    // nearest hex lies in the box [c0, c1] x [r0, r1]. The walk ends at the
    // box's last ring: a nearest hex of a ring past it lies outside the box,
    // so the rings past it never change the answer.
    bool runForBox(int c0, int r0, int c1, int r1, int radius);

protected:
    void visit(int col, int row) override;

private:
    const VNQCThinkMap& map_;
    SearchBest best_;
};

// The cheapest qualifying hex of the whole area (the first of equals):
// marked, outside zones of control unless allowed, away from terrain set B
// with avoidCoasts, unclosed; the alternative cost in that mode.
class VNQCCheapestOpenHexSearch : public VNQCRangeHexSearch {
public:
    VNQCCheapestOpenHexSearch(VNQCGame& game, const VNQCMoveRange& range);
    int costLimit = kNoSearchValue;
    bool zocAllowed = false;
    bool alternativeCosts = false;
    bool avoidCoasts = false;
    const SearchBest& best() const { return best_; }

protected:
    void visit(int col, int row) override;

private:
    SearchBest best_;
};

// The marked, unclosed hex nearest the centre that no other troop holds in
// the troop's layer; equal distances go to the lower cost.
class VNQCClosestReachHexSearch : public VNQCRangeHexSearch {
public:
    VNQCClosestReachHexSearch(VNQCGame& game, int country, int troop, const VNQCMoveRange& range);
    int bestCol() const { return bestCol_; }
    int bestRow() const { return bestRow_; }
    int bestDistance() const { return bestDistance_; }
    int bestCost() const { return bestCost_; }

protected:
    void visit(int col, int row) override;

private:
    int country_;
    int troop_;
    int layer_ = 0;
    int bestCol_ = -1;
    int bestRow_ = -1;
    int bestDistance_ = kNoSearchValue;
    int bestCost_ = kNoSearchValue;
};

// Where the troop can refuel (or rearm): a carrier with supply on the hex
// (aircraft, VTOL, helicopters), a supply unit on or next to it, or a
// facility. Ends at the first find.
class VNQCResupplyHexSearch : public VNQCRangeHexSearch {
public:
    enum Kind { KindNeighbourSupply = 0, KindFacility = 1, KindCarrier = 2 };
    VNQCResupplyHexSearch(VNQCCommandSession& session, int country, int troop, const VNQCMoveRange& range,
                          int costLimit, int mobilityClass);
    bool ammunition = false;
    bool neighbourSupply = true;
    int foundCol() const { return foundCol_; }
    int foundRow() const { return foundRow_; }
    int kind() const { return kind_; }
    TroopRef carrier() const { return carrier_; }

protected:
    void visit(int col, int row) override;

private:
    void answer(int col, int row, int kind);

    VNQCCommandSession& session_;
    int country_;
    int troop_;
    int costLimit_;
    int mobilityClass_;
    int layer_ = 0;
    int foundCol_ = -1;
    int foundRow_ = -1;
    int kind_ = -1;
    TroopRef carrier_ = 0;
    std::vector<HexOccupant> units_;
};

// Cheap safe hexes in list order (never the centre): a hex joins when the
// list is empty or it beats the first hit's cost, or equals it with a
// smaller start distance. Value: cost, extra: start distance (class 1).
class VNQCLowCostHexSearch : public VNQCRangeHexSearch {
public:
    VNQCLowCostHexSearch(VNQCGame& game, int country, const VNQCMoveRange& range);

protected:
    void visit(int col, int row) override;

private:
    int country_;
};

// Where troops A and B meet soonest: a base for A's unit type that both
// ranges reach; turns from the per-turn moves of their packs.
class VNQCRendezvousHexSearch : public VNQCHexAreaWalker {
public:
    VNQCRendezvousHexSearch(VNQCGame& game, int listA, int troopA, int listB, int troopB, const VNQCMoveRange& rangeA,
                            const VNQCMoveRange& rangeB);
    int bestCol() const { return bestCol_; }
    int bestRow() const { return bestRow_; }
    int bestTurns() const { return bestTurns_; }
    int bestCostB() const { return bestCostB_; }

protected:
    void visit(int col, int row) override;
    // Turns for the costs; false when the hex does not count.
    virtual bool turnsAt(int col, int row, int costA, int costB, int& turns, int& weightedB) const;

    const VNQCMoveRange& rangeA_;
    const VNQCMoveRange& rangeB_;
    int listA_, troopA_, listB_, troopB_;
    int movesA_ = 0;
    int movesB_ = 0;

private:
    int bestCol_ = -1;
    int bestRow_ = -1;
    int bestTurns_ = 1000;
    int bestCostB_ = kNoSearchValue;
};

// The same, marked in both ranges, with the paired count of turns.
class VNQCPairedRendezvousHexSearch : public VNQCRendezvousHexSearch {
public:
    using VNQCRendezvousHexSearch::VNQCRendezvousHexSearch;

protected:
    bool turnsAt(int col, int row, int costA, int costB, int& turns, int& weightedB) const override;
};

// A reachable hex without a facility scored by its start distance (class 1)
// plus a random 0-10; the lowest score wins.
class VNQCRandomNearHexSearch : public VNQCRangeHexSearch {
public:
    VNQCRandomNearHexSearch(VNQCGame& game, int country, int movementClass, int minRadius, const VNQCMoveRange& range);
    int bestCol() const { return bestCol_; }
    int bestRow() const { return bestRow_; }
    int bestScore() const { return bestScore_; }

protected:
    void visit(int col, int row) override;

private:
    int country_;
    int bestCol_ = -1;
    int bestRow_ = -1;
    int bestScore_ = kNoSearchValue;
};

// The reachable hexes with the smallest start distance (unsigned, so -1
// ranks last); one of them chosen at random.
class VNQCNearestToStartHexSearch : public VNQCRangeHexSearch {
public:
    VNQCNearestToStartHexSearch(VNQCGame& game, int country, int movementClass, const VNQCMoveRange& range);
    int chosenCol() const { return chosenCol_; }
    int chosenRow() const { return chosenRow_; }

protected:
    void visit(int col, int row) override;
    void result() override { pickRandomHit(chosenCol_, chosenRow_); }

private:
    int country_;
    int movementClass_;
    unsigned smallest_ = 0xFFFFFFFFu;
    int chosenCol_ = -1;
    int chosenRow_ = 0;
};

// Every reachable, unclosed hex; one chosen at random.
class VNQCRandomReachHexSearch : public VNQCRangeHexSearch {
public:
    VNQCRandomReachHexSearch(VNQCGame& game, const VNQCMoveRange& range) : VNQCRangeHexSearch(game, range) {}
    int chosenCol() const { return chosenCol_; }
    int chosenRow() const { return chosenRow_; }

protected:
    void visit(int col, int row) override;
    void result() override { pickRandomHit(chosenCol_, chosenRow_); }

private:
    int chosenCol_ = -1;
    int chosenRow_ = -1;
};

// Reachable hexes where the troop may build a temporary base, cheapest first.
class VNQCTemporaryBaseSiteSearch : public VNQCSortedRangeHexSearch {
public:
    VNQCTemporaryBaseSiteSearch(VNQCCommandSession& session, int country, int troop, const VNQCMoveRange& range,
                                bool stopAfterRing);

protected:
    void visit(int col, int row) override;

private:
    VNQCCommandSession& session_;
    int country_;
    int troop_;
};

// Reachable open hexes where the unit type can be based, in ring order.
class VNQCBaseSiteSearch : public VNQCRangeHexSearch {
public:
    VNQCBaseSiteSearch(VNQCGame& game, const VNQCThinkMap& map, int country, const UnitTypeRecord& type,
                       const VNQCMoveRange& range, bool stopAfterRing);

protected:
    void visit(int col, int row) override;

private:
    const VNQCThinkMap& map_;
    int country_;
    const UnitTypeRecord& type_;
};

// Marked hexes within the cost limit, cheapest first.
class VNQCMarkedReachHexSearch : public VNQCSortedRangeHexSearch {
public:
    VNQCMarkedReachHexSearch(VNQCGame& game, int country, int costLimit, const VNQCMoveRange& range)
        : VNQCSortedRangeHexSearch(game, range), costLimit_(costLimit)
    {
    }

protected:
    void visit(int col, int row) override;

private:
    int costLimit_;
};

// The first reachable hex of the walk.
class VNQCFirstReachableHexProbe : public VNQCRangeHexSearch {
public:
    VNQCFirstReachableHexProbe(VNQCGame& game, const VNQCMoveRange& range) : VNQCRangeHexSearch(game, range) {}
    int foundCol() const { return foundCol_; }
    int foundRow() const { return foundRow_; }

protected:
    void visit(int col, int row) override;

private:
    int foundCol_ = -1;
    int foundRow_ = -1;
};

// Reachable hexes within the limit in ring order; extra: the cost.
class VNQCReachWithinHexSearch : public VNQCRangeHexSearch {
public:
    VNQCReachWithinHexSearch(VNQCGame& game, const VNQCMoveRange& range, int costLimit = 65535)
        : VNQCRangeHexSearch(game, range), costLimit(costLimit)
    {
    }

protected:
    void visit(int col, int row) override;

private:

public:
    int costLimit;
};

// The hexes within the distance of the point (and marked by the range,
// when one is given).
class VNQCMarkedNearPointSearch : public VNQCHexAreaWalker {
public:
    VNQCMarkedNearPointSearch(VNQCGame& game, int col, int row, int distanceLimit, const VNQCMoveRange* range)
        : VNQCHexAreaWalker(game), pointCol_(col), pointRow_(row), limit_(distanceLimit), range_(range)
    {
    }

protected:
    void visit(int col, int row) override;

private:
    int pointCol_;
    int pointRow_;
    int limit_;
    const VNQCMoveRange* range_;
};
