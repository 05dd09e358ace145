// Searches around one troop over the area it can reach: where it can
// capture, advance, strike, repair, replenish, rearm, be based or merge.
// The base carries the troop, its records and a movement range (given by
// the caller or built here); each subclass adds one test and one score.
// A hex is reachable when the range's cost to it is 0 or more; the start
// distance is the path distance from the start position of the troop's
// target country (-1 where it has none).
#pragma once

#include "game/ai/hexareawalker.h"

#include <cstdint>
#include <memory>
#include <vector>

class VNQCMoveRange;
struct TroopRecord;
struct UnitTypeRecord;

class VNQCTroopRangeSearch : public VNQCHexAreaWalker {
public:
    // Points: the troop's movement allowance. A range given is walked
    // against and left to the caller; without one the search builds its own.
    VNQCTroopRangeSearch(VNQCGame& game, int country, int troop, VNQCMoveRange* range = nullptr);
    // Points given (-1: the movement allowance).
    VNQCTroopRangeSearch(VNQCGame& game, int country, int troop, int points, VNQCMoveRange* range);
    // Always its own range, starting from the given hex.
    VNQCTroopRangeSearch(VNQCGame& game, int country, int troop, int startCol, int startRow, int points);
    ~VNQCTroopRangeSearch() override;

    void runAt(int col, int row, int radius) { run(col, row, radius); }
    // Around the troop's hex with the points as radius.
    void runFromTroop();

    bool ownsRange() const { return owned_ != nullptr; }
    const VNQCMoveRange& range() const { return *range_; }
    int points() const { return points_; }

protected:
    bool reachable(int col, int row, int& cost) const;
    // The start distance of the hex, -1 when unknown.
    int startDistance(int col, int row) const;

    int country_;
    int troopIndex_;
    const TroopRecord& troop_;
    const UnitTypeRecord* type_;
    int points_;
    int targetCountry_;
    int distanceClass_;
    VNQCMoveRange* range_ = nullptr;

private:
    struct Unbuilt {};
    VNQCTroopRangeSearch(VNQCGame& game, int country, int troop, int points, Unbuilt);
    void buildRange(int startCol, int startRow, bool fromStart);
    std::unique_ptr<VNQCMoveRange> owned_;
};

// Every hex within the weapon range of a visible, able enemy of the
// country that can hit air targets gets 1 in the map (column + row x map
// width), which the caller zero-fills.
void markAirThreats(VNQCGame& game, int country, std::uint8_t* map);

// Facilities to take: unowned or of a country at war. Value: income, +400
// when producing, +100 x the sight and storage, +1000 for a near objective
// hex; extra: facility index + 1. Highest first.
class VNQCCaptureTargetSearch : public VNQCTroopRangeSearch {
public:
    VNQCCaptureTargetSearch(VNQCGame& game, int country, int troop, VNQCMoveRange* range);
    int reach = 0;

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValueDescending(); }
};

// Facilities by owner class. Value: start distance; extra: facility
// index + 1. Highest first.
class VNQCFacilityByOwnerSearch : public VNQCTroopRangeSearch {
public:
    using VNQCTroopRangeSearch::VNQCTroopRangeSearch;
    std::uint8_t acceptUnowned = 0, acceptAllied = 0, acceptOwn = 0, acceptOther = 0;
    void acceptNeutralAndForeign() { acceptUnowned = acceptOther = 1; }

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValueDescending(); }
};

// Where to advance without entering danger. Value: 10000 - start distance
// (+ evasion x 65536 for a ground troop closing in). Highest first.
class VNQCAdvanceSafeHexSearch : public VNQCTroopRangeSearch {
public:
    VNQCAdvanceSafeHexSearch(VNQCGame& game, int country, int troop, VNQCMoveRange* range);
    int excludedCol = -1, excludedRow = -1;
    // With it, a hex joins only when it scores above the last one added.
    bool risingOnly = false;
    std::uint8_t enemyFacilityNear = 0;
    // Around the facility: radius 5 when it has an owner, else 3.
    void runAtFacility(int facilityIndex);

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValueDescending(); }

private:
    int startCol_ = -1, startRow_ = -1;
    int lastScore_ = 0;
    std::vector<std::uint8_t> threats_;
};

// Facilities to approach: unowned ones, or with enemyOnly those of
// countries at war. Value: cost; jittered order.
class VNQCFacilityTargetSearch : public VNQCTroopRangeSearch {
public:
    using VNQCTroopRangeSearch::VNQCTroopRangeSearch;
    std::uint8_t enemyOnly = 0;

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValueJittered(); }
};

// The next step toward the target: outside zones of control and air
// threats, never farther from the target's start than the last accepted
// hex. Value: start distance.
class VNQCAdvanceHexSearch : public VNQCTroopRangeSearch {
public:
    VNQCAdvanceHexSearch(VNQCGame& game, int country, int troop, VNQCMoveRange* range);

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValueShuffleTies(); }

private:
    std::uint32_t limit_ = 0xFFFFFFFFu;
    std::vector<std::uint8_t> threats_;
};

// Facilities to attack: the hex itself (a facility with durability of an
// owner in the mask; capitals only with rule 34) or, for a ground troop, a
// neighbouring bridge, dam or shelter. Value: cost plus a ring term;
// extra: the target hex (row x 65536 + column). Lowest first.
class VNQCFacilityStrikeSearch : public VNQCTroopRangeSearch {
public:
    VNQCFacilityStrikeSearch(VNQCGame& game, int country, int troop, VNQCMoveRange* range, std::uint16_t ownerMask,
                             int ringThreshold);

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValue(); }

private:
    bool isTargetFacility(int col, int row, bool bridgesOnly) const;
    std::uint16_t ownerMask_;
    int threshold_;
};

// Damaged facilities to repair. Value: cost (far ones weighed up); extra:
// the stand hex (row x 256 + column) + 1 when the troop works from a
// neighbour, 0 on the hex. Lowest first (unsigned).
class VNQCRepairSiteSearch : public VNQCTroopRangeSearch {
public:
    using VNQCTroopRangeSearch::VNQCTroopRangeSearch;
    std::uint8_t ownTerritory = 0;

protected:
    void visit(int col, int row) override;
    void result() override;

private:
    bool cheapestStand(int col, int row, bool bridgeRule, int& standCol, int& standRow, int& cost) const;
};

// Facilities that can replenish the unit type. Value: cost; extra:
// facility index + 1. With spare set only the cheapest remains.
class VNQCReplenishSiteSearch : public VNQCTroopRangeSearch {
public:
    using VNQCTroopRangeSearch::VNQCTroopRangeSearch;
    std::uint8_t enterFacility = 0;
    bool cheapestOnly = false;

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValue(); }

private:
    int cheapest_ = 0x7FFFFFFF;
};

// Facilities that can rearm the troop's mobility class. Value: cost;
// extra: facility index + 1.
class VNQCRearmSiteSearch : public VNQCTroopRangeSearch {
public:
    using VNQCTroopRangeSearch::VNQCTroopRangeSearch;

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValue(); }
};

// Hexes where the unit type can be based. Value: cost.
class VNQCBaseReachSearch : public VNQCTroopRangeSearch {
public:
    VNQCBaseReachSearch(VNQCGame& game, int country, int troop, int startCol, int startRow, int points,
                        const UnitTypeRecord& type);

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValue(); }

private:
    const UnitTypeRecord& baseType_;
};

// Own troops to merge with. Value: the summed members; extra: the
// partner's TroopRef. Highest first.
class VNQCMergePartnerSearch : public VNQCTroopRangeSearch {
public:
    using VNQCTroopRangeSearch::VNQCTroopRangeSearch;

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValueDescending(); }
};
