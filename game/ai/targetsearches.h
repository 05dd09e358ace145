// What the computer player's actions act upon: where a missile or bomb hits
// most, what an engineer can sabotage, loose road ends and valuable enemies
// on roads, mined chokepoints, a region's landing hexes, and the yes-or-no
// probes asked before an action commits. Visitors of the hex-area walker.
#pragma once

#include "game/ai/hexareawalker.h"
#include "game/data/hexoccupancy.h"
#include "game/data/troopref.h"

#include <memory>
#include <vector>

class VNQCCommandSession;
class VNQCMoveRange;
class VNQCThinkMap;

// Hexes where 4 or more seen enemy ground units (the hex and its six
// neighbours) can be hit by the weapon unit's first armament. Value: the
// ring; ring order. Runs around the firing hex as far as the unit type's
// movement points.
class VNQCAreaStrikeHexSearch : public VNQCHexAreaWalker {
public:
    static constexpr int kMinTargets = 4;
    VNQCAreaStrikeHexSearch(VNQCCommandSession& session, int country, int weaponTypeId, int col, int row);
    ~VNQCAreaStrikeHexSearch() override;
    // Around the firing hex given to the constructor.
    void run();

protected:
    void visit(int col, int row) override;

private:
    bool isTarget(int col, int row) const;

    VNQCCommandSession& session_;
    int country_;
    int weaponTypeId_;
    int col_;
    int row_;
    int points_ = 0;
    std::unique_ptr<VNQCMoveRange> range_;
    std::vector<HexOccupant> units_;
};

// Gates, connectors and roads an engineer can cut where the region can be
// bypassed: always on enemy territory, never where an own or allied unit
// stands. Hit: the stand hex (the cheapest reachable neighbour), value its
// cost, extra the target hex (row x 65536 + column); cheapest first.
class VNQCSabotageSiteSearch : public VNQCHexAreaWalker {
public:
    VNQCSabotageSiteSearch(VNQCGame& game, VNQCThinkMap& map, int country, const VNQCMoveRange& range, int costBound);

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValue(); }

private:
    bool isTargetTerrain(int col, int row) const;

    VNQCThinkMap& map_;
    int country_;
    const VNQCMoveRange& range_;
    int costBound_;
};

// Hexes of terrain 53 with an overlay record whose durability is within
// the bound. Loose-end mode (mode not 0): once per road direction that
// leads off the map or is not answered by the neighbour. Valuable-enemy
// mode (0): a ground unit at war whose members x price is 800 or more, with
// that value. Highest value first.
class VNQCRoadGapSearch : public VNQCHexAreaWalker {
public:
    static constexpr int kValuableEnemy = 800;
    VNQCRoadGapSearch(VNQCGame& game, int country, int overlayBound, int mode)
        : VNQCHexAreaWalker(game), country_(country), overlayBound_(overlayBound), mode_(mode)
    {
    }

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValueDescending(); }

private:
    int backMask(int col, int row) const;

    int country_;
    int overlayBound_;
    int mode_;
};

// Airborne-landing hexes of the region within the cost bound; shuffled.
class VNQCRegionHexSearch : public VNQCHexAreaWalker {
public:
    VNQCRegionHexSearch(VNQCGame& game, const VNQCThinkMap& map, int country, int costBound, const VNQCMoveRange& range,
                        int region)
        : VNQCHexAreaWalker(game), map_(map), country_(country), costBound_(costBound), range_(range), region_(region)
    {
    }

protected:
    void visit(int col, int row) override;
    void result() override { shuffleHits(); }

private:
    const VNQCThinkMap& map_;
    int country_;
    int costBound_;
    const VNQCMoveRange& range_;
    int region_;
};

// Known mines worth clearing (own-seen fields only at chokepoints), with
// the cheapest alternative cost of a neighbour as value; cheapest first.
class VNQCMineClearSiteSearch : public VNQCHexAreaWalker {
public:
    VNQCMineClearSiteSearch(VNQCGame& game, int country, int costBound, const VNQCMoveRange& range)
        : VNQCHexAreaWalker(game), country_(country), costBound_(costBound), range_(range)
    {
    }
    bool landMines = false;
    bool navalMines = false;

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValue(); }

private:
    bool isChokepoint(int col, int row, int kind) const;

    int country_;
    int costBound_;
    const VNQCMoveRange& range_;
};

// Ground-attack points over known land mines (the hex, with neighboursToo
// its six neighbours): 2 or more fields; the most first, ties shuffled.
class VNQCMineBombardSiteSearch : public VNQCHexAreaWalker {
public:
    VNQCMineBombardSiteSearch(VNQCCommandSession& session, int country);
    bool neighboursToo = false;
    bool includePeaceTerritory = true;

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValueDescendingShuffleTies(); }

private:
    bool countsMines(int col, int row) const;

    VNQCCommandSession& session_;
    int country_;
};

// A facility whose owner is at war with the country. Ends at the first.
class VNQCEnemyFacilityProbe : public VNQCHexAreaWalker {
public:
    VNQCEnemyFacilityProbe(VNQCGame& game, int country) : VNQCHexAreaWalker(game), country_(country) {}
    bool found() const { return found_; }

protected:
    void visit(int col, int row) override;

private:
    int country_;
    bool found_ = false;
};

// The first unit at war with the asker with a loaded weapon reaching the
// asker's target class: hit {0, 0, -1, its TroopRef}; ends the walk.
class VNQCEnemyArmedUnitProbe : public VNQCHexAreaWalker {
public:
    static constexpr int kRadius = 8;
    VNQCEnemyArmedUnitProbe(VNQCGame& game, int country, int targetClass)
        : VNQCHexAreaWalker(game), country_(country), targetClass_(targetClass)
    {
    }
    bool found() const { return resultCount() > 0; }

protected:
    void visit(int col, int row) override;

private:
    int country_;
    int targetClass_;
    std::vector<HexOccupant> units_;
};

// A ground unit of the unit type of the country or an ally within the
// walked rings and, with needsShore, a coast hex (terrain 29 or 30).
// Builders that need only the unit set foundShore beforehand.
class VNQCCompanionProbe : public VNQCHexAreaWalker {
public:
    static constexpr int kRadius = 4;
    VNQCCompanionProbe(VNQCGame& game, int country, int unitTypeId)
        : VNQCHexAreaWalker(game), country_(country), unitTypeId_(unitTypeId)
    {
    }
    bool foundUnit = false;
    bool needsShore = false;
    bool foundShore = true;
    bool found() const { return foundUnit && foundShore; }

protected:
    void visit(int col, int row) override;

private:
    int country_;
    int unitTypeId_;
};
