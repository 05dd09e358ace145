/*
 * Judges hexes one at a time for the computer player's actions and records those worth acting on.
 * The hex-area walker calls visit, which drops unfit hexes by early returns and adds a hit with a
 * value; where the header overrides result, the hits are then sorted or shuffled. Area counts and
 * stand-hex choices share a helper that leaves out neighbours beyond the map edge. Costs come from
 * a move range computed beforehand, in which a negative cost means not reached. The probes at the
 * end look for a single answer and stop the walk once they have it.
 */
#include "game/ai/targetsearches.h"

#include "game/ai/commandsearches.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/battleodds.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int kLandMineMovement = 3;
constexpr int kNavalMineMovement = 17;
constexpr int kShoreTerrainA = 29;
constexpr int kShoreTerrainB = 30;

// Calls visit with column, row and direction 0 to 5. hexNeighbour marks a hex beyond the edge by a
// negative column, so a border hex gets fewer than six calls and callers need no bounds test.
template <typename Visit>
void forNeighbours(const VNQCGame& game, int col, int row, Visit&& visit)
{
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        if (hexNeighbour(n, col, row, d, game.mapWidth(), game.mapHeight()).col >= 0) visit(n.col, n.row, d);
    }
}

}  // namespace

// ---- Area strike ----

VNQCAreaStrikeHexSearch::VNQCAreaStrikeHexSearch(VNQCCommandSession& session, int country, int weaponTypeId, int col,
                                                 int row)
    : VNQCHexAreaWalker(session.game()), session_(session), country_(country), weaponTypeId_(weaponTypeId), col_(col),
      row_(row)
{
    range_ = projectileRange(game_, country, weaponTypeId, col, row, points_);
}

// Defined here, where VNQCMoveRange is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
VNQCAreaStrikeHexSearch::~VNQCAreaStrikeHexSearch() = default;

void VNQCAreaStrikeHexSearch::run()
{
    if (!range_ || points_ <= 0) return;
    VNQCHexAreaWalker::run(col_, row_, points_);
}

// A seen enemy counts only if its unit type also belongs to the ground layer and the weapon in
// slot 0 has a hit rate above zero against its target class.
bool VNQCAreaStrikeHexSearch::isTarget(int col, int row) const
{
    HexOccupant o{};
    if (!game_.unitAt(col, row, kGroundLayer, o)) return false;
    if (!game_.isEnemy(country_, o.country) || !game_.canCountrySeeTroop(country_, o.list, o.index)) return false;
    const VNQCMasterData& data = game_.masterData();
    const UnitTypeRecord* target = data.unitType(game_.troop(o.list, o.index).unitTypeId);
    const UnitTypeRecord* weapon = data.unitType(weaponTypeId_);
    if (!target || !weapon || target->layer() != kGroundLayer) return false;
    // With the missile phase a target may move before the strike; the
    // troop record keeps no turn-start position, so its current one counts.
    return weapon->weaponHitRate(data, 0, target->targetClass()) > 0;
}

void VNQCAreaStrikeHexSearch::visit(int col, int row)
{
    if (range_->normalCostAt(col, row) < 0 || !session_.isGroundTargetTerrain(col, row)) return;
    const VNQCMasterData& data = game_.masterData();
    const UnitTypeRecord* weapon = data.unitType(weaponTypeId_);
    // With this rule on, a mega weapon is not aimed where an allied ground unit stands next to the
    // hex, however many targets there are.
    if (game_.rule(RuleMisfireFriendlyDamage) && weapon && (weapon->weaponFlags(data, 0) & ArmamentMega)) {
        bool nearFriend = false;
        forNeighbours(game_, col, row, [&](int c, int r, int) {
            HexOccupant o{};
            if (game_.unitAt(c, r, kGroundLayer, o) && game_.isAllied(o.country, country_)) nearFriend = true;
        });
        if (nearFriend) return;
    }
    // The centre counts too: a target there and three around it make 4 and pass, with two around
    // it they make 3 and do not.
    int targets = isTarget(col, row) ? 1 : 0;
    forNeighbours(game_, col, row, [&](int c, int r, int) { targets += isTarget(c, r); });
    if (targets >= kMinTargets) addHit(col, row, ringCounter(), 0);
}

// ---- Sabotage ----

VNQCSabotageSiteSearch::VNQCSabotageSiteSearch(VNQCGame& game, VNQCThinkMap& map, int country,
                                               const VNQCMoveRange& range, int costBound)
    : VNQCHexAreaWalker(game), map_(map), country_(country), range_(range), costBound_(costBound)
{
}

// An overlay qualifies whoever holds the ground. A gate or connector needs a facility in state 0
// that is unowned or an enemy's.
bool VNQCSabotageSiteSearch::isTargetTerrain(int col, int row) const
{
    const int terrain = game_.hexCell(col, row).terrainType;
    if (terrain == TerrainTypeOverlay) return true;
    if (terrain != TerrainTypeGate && terrain != TerrainTypeConnector) return false;
    const FacilityRecord* f = game_.facilityAt(col, row);
    return f && f->state == 0 && (!f->hasOwner() || game_.isEnemy(country_, f->ownerCountry()));
}

void VNQCSabotageSiteSearch::visit(int col, int row)
{
    // Once an analysed country holds territory any bypassable gate or
    // object will do; before, only one on enemy territory.
    if (!map_.hasOwnTerritory() && !game_.isHexOfEnemy(country_, col, row)) return;
    if (game_.hasFriendlyUnitAt(col, row, kAnyLayer, country_)) return;
    if (!isTargetTerrain(col, row)) return;
    VNQCThinkRegionMap& regions = map_.regionMap();
    const int region = regions.regionAt(col, row);
    // Starting one above the bound lets a cost equal to the bound pass. The comparison is strict,
    // so the first of equal neighbours wins: with bound 10 and costs 12, 7, 7 the second becomes
    // the stand hex.
    int standCol = -1, standRow = -1, standCost = costBound_ + 1;
    HexPoint noted[6];
    int notedCount = 0;
    forNeighbours(game_, col, row, [&](int c, int r, int) {
        const int cost = range_.costAt(c, r, -1);
        if (cost >= 0 && cost < standCost) {
            standCol = c;
            standRow = r;
            standCost = cost;
        }
        // Six neighbours at most fit the array. With a region of zero or below none is noted, and
        // the bypass test passes at once.
        if (region > 0 && regions.regionAt(c, r) == region) noted[notedCount++] = {c, r};
    });
    if (standCol < 0) return;
    // The marks show what the stand hex still reaches with the target hex barred. An unmarked
    // neighbour of the same region means the target is the link to it, so no hit is added. The
    // marks must be read before releaseScratch gives them up.
    regions.markReachableAvoiding(game_, standCol, standRow, col, row);
    bool bypassed = true;
    for (int k = 0; k < notedCount && bypassed; ++k) bypassed = regions.isMarked(noted[k].col, noted[k].row);
    regions.releaseScratch();
    if (bypassed) addHit(standCol, standRow, standCost, row * 65536 + col);
}

// ---- Roads ----

int VNQCRoadGapSearch::backMask(int col, int row) const
{
    // Gives the directions in which a hex answers a road, one bit each. hexOccupancy counts
    // facilities from 1, hence the subtraction. Other terrain answers on all six sides, so a road
    // running into it is no loose end.
    const int terrain = game_.effectiveTerrainType(col, row);
    if (terrain == TerrainTypeGate || terrain == TerrainTypeConnector)
        return game_.facilityConnectionMask(game_.hexOccupancy(col, row).facilityIndex - 1);
    if (terrain == TerrainTypeOverlay) return game_.hexConnectionMask(col, row);
    return 0x3F;
}

void VNQCRoadGapSearch::visit(int col, int row)
{
    if (game_.effectiveTerrainType(col, row) != TerrainTypeOverlay) return;
    const int overlay = game_.findOverlayTerrain(col, row);
    if (overlay < 0 || game_.overlayTerrain(overlay).durability > overlayBound_) return;
    if (mode_ != 0) {
        const int mask = game_.hexConnectionMask(col, row);
        for (int d = 0; d < 6; ++d) {
            if (!(mask & (1 << d))) continue;
            HexPoint n{};
            const bool off = hexNeighbour(n, col, row, d, game_.mapWidth(), game_.mapHeight()).col < 0;
            // The test for the map edge comes first, because backMask must not be asked about a
            // hex that does not exist.
            if (off || !(backMask(n.col, n.row) & (1 << oppositeDirection(d)))) addHit(col, row, 0, 0);
        }
        return;
    }
    HexOccupant o{};
    if (!game_.unitAt(col, row, kGroundLayer, o) || !game_.isEnemy(country_, o.country)) return;
    const TroopRecord& t = game_.troop(o.list, o.index);
    const UnitTypeRecord* type = game_.masterData().unitType(t.unitTypeId);
    if (!type) return;
    // Widened before multiplying so that the product cannot overflow, then cut to the 32-bit limit
    // for the hit. Eight members at price 100 give 800 and pass; at 99 they give 792 and do not.
    const long long value = static_cast<long long>(t.memberCount()) * type->price;
    if (value >= kValuableEnemy) addHit(col, row, static_cast<std::int32_t>(std::min<long long>(value, 0x7FFFFFFF)), 0);
}

// ---- Region, mines ----

void VNQCRegionHexSearch::visit(int col, int row)
{
    const int cost = range_.costAt(col, row, -1);
    // A cost equal to the bound is refused here, while the sabotage and mine-clearing searches
    // accept it.
    if (cost < 0 || cost >= costBound_) return;
    if (!game_.isFlag16TerrainAt(col, row) || map_.regionMap().regionAt(col, row) != region_) return;
    addHit(col, row, cost, 0);
}

bool VNQCMineClearSiteSearch::isChokepoint(int col, int row, int kind) const
{
    const int movement = kind == MinesLand ? kLandMineMovement : kNavalMineMovement;
    int runs = 0;
    bool inRun = false;
    forNeighbours(game_, col, row, [&](int c, int r, int) {
        // Mines of the same kind close a neighbour just as terrain does that this movement type
        // cannot enter.
        const bool open = game_.terrainMoveValue(c, r, movement) != 0 && game_.hexCell(c, r).mineKind != kind;
        if (!open && !inRun) ++runs;
        inRun = !open;
    });
    return runs >= 2;
}

void VNQCMineClearSiteSearch::visit(int col, int row)
{
    const HexCell& cell = std::as_const(game_).hexCell(col, row);
    const int kind = cell.mineKind;
    if (kind != MinesLand && kind != MinesSea) return;
    // Both mine fields of the cell hold one bit per country. A field the country has seen must
    // also be a chokepoint; one it merely knows of skips that test.
    const int bit = 1 << country_;
    if ((cell.minesSeenBy & bit) && !isChokepoint(col, row, kind)) return;
    if (!(cell.minesKnownBy & bit)) return;
    if ((kind == MinesLand && !landMines) || (kind == MinesSea && !navalMines)) return;
    // The neighbours' costs decide, while the hit names the mined hex itself. If none lies within
    // the bound, the start value remains and no hit is added.
    int cheapest = costBound_ + 1;
    forNeighbours(game_, col, row, [&](int c, int r, int) {
        const int cost = range_.alternativeCostAt(c, r);
        if (cost >= 0 && cost < cheapest) cheapest = cost;
    });
    if (cheapest < costBound_ + 1) addHit(col, row, cheapest, 0);
}

VNQCMineBombardSiteSearch::VNQCMineBombardSiteSearch(VNQCCommandSession& session, int country)
    : VNQCHexAreaWalker(session.game()), session_(session), country_(country)
{
}

bool VNQCMineBombardSiteSearch::countsMines(int col, int row) const
{
    if (!includePeaceTerritory && game_.isHexOfPeacePartner(country_, col, row)) return false;
    const HexCell& cell = game_.hexCell(col, row);
    return cell.mineKind == MinesLand && (cell.minesKnownBy & (1 << country_));
}

void VNQCMineBombardSiteSearch::visit(int col, int row)
{
    if (!session_.canGroundAttackHex(country_, col, row, true, -1)) return;
    // With neighboursToo, a mined centre and one mined neighbour give 2, and so do two mined
    // neighbours around a clear centre.
    int count = countsMines(col, row) ? 1 : 0;
    if (neighboursToo) forNeighbours(game_, col, row, [&](int c, int r, int) { count += countsMines(c, r); });
    if (count >= 2) addHit(col, row, count, 0);
}

// ---- Probes ----

void VNQCEnemyFacilityProbe::visit(int col, int row)
{
    // The flag is not reset between runs, so the answer covers all that this probe has walked.
    if (found_) return;
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f || !f->hasOwner() || !game_.isEnemy(country_, f->ownerCountry())) return;
    found_ = true;
    stop();
}

void VNQCEnemyArmedUnitProbe::visit(int col, int row)
{
    units_.clear();
    game_.unitsAt(col, row, units_);
    for (const HexOccupant& o : units_) {
        if (!game_.isEnemy(country_, o.country)) continue;
        bool direct = false;
        if (maxWeaponRangeAgainst(game_, o.list, o.index, targetClass_, direct) <= 0) continue;
        addHit(0, 0, -1, static_cast<std::int32_t>(makeTroopRef(o.list, o.index)));
        stop();
        return;
    }
}

// The walk ends once both answers are true. The shore is looked for only with needsShore set and
// foundShore false; foundShore starts as true, so a caller who wants the coast must clear it as
// well.
void VNQCCompanionProbe::visit(int col, int row)
{
    if (!foundUnit) {
        HexOccupant o{};
        if (game_.unitAt(col, row, kGroundLayer, o) && game_.isAllied(o.country, country_) &&
            game_.troop(o.list, o.index).unitTypeId == unitTypeId_) {
            foundUnit = true;
            if (foundShore) return stop();
        }
    }
    if (needsShore && !foundShore) {
        const int terrain = game_.effectiveTerrainType(col, row);
        if (terrain == kShoreTerrainA || terrain == kShoreTerrainB) {
            foundShore = true;
            if (foundUnit) stop();
        }
    }
}
