/*
 * Finds hexes, facilities and partners for one troop of the computer player by walking rings
 * around a centre and testing each hex against the troop's move range. The base search borrows a
 * finished range or builds and owns one, and its helpers reachable and startDistance give the
 * derived visit methods their costs and distances. A visit drops a hex by returning early and
 * otherwise records it with addHit, where value is a score, cost or distance and extra, if used,
 * points to a facility, a hex or a troop. markAirThreats fills a byte map that two of the advance
 * searches build in their constructors and consult at each visit.
 */
#include "game/ai/rangesearches.h"

#include "game/ai/areamarkers.h"
#include "game/ai/targetsearches.h"
#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/data/scenariotables.h"
#include "game/data/sightinglayers.h"
#include "game/rules/moverange.h"

#include <algorithm>

namespace {
constexpr int kNoCapture = 57;  // terrain number no troop takes
constexpr int kLastDistanceClass = 16;
constexpr int kVehicleDistanceClass = 9;
constexpr int kMergeBusyFlags = 0x400A;
constexpr int kUnitCodeEngineers = 38;
constexpr std::uint16_t kWorkOrAirborne = 0x0100 | 0x1000;

// The strike and repair searches treat these categories apart: a ground troop acts on them from a
// neighbouring hex instead of standing on them.
bool isBridgeLike(int category)
{
    return category == TerrainBridge || category == TerrainDam || category == TerrainShelter;
}

}  // namespace

// ---- The base ----

VNQCTroopRangeSearch::VNQCTroopRangeSearch(VNQCGame& game, int country, int troop, VNQCMoveRange* range)
    : VNQCTroopRangeSearch(game, country, troop, -1, range)
{
}

// A range passed in is only borrowed and has to outlive the search; with a null one the search
// builds its own from the troop's present hex.
VNQCTroopRangeSearch::VNQCTroopRangeSearch(VNQCGame& game, int country, int troop, int points, VNQCMoveRange* range)
    : VNQCTroopRangeSearch(game, country, troop, points, Unbuilt{})
{
    range_ = range;
    if (!range_) buildRange(troop_.col, troop_.row, false);
}

// Sets up everything but the range, so range_ must be set before the first visit. points -1 stands
// for the troop's own move allowance. A country number outside the country table gets
// kCountryCount as its target, which startDistance answers with -1, and a troop without a type, or
// with a movement type above 16, uses distance class 9.
VNQCTroopRangeSearch::VNQCTroopRangeSearch(VNQCGame& game, int country, int troop, int points, Unbuilt)
    : VNQCHexAreaWalker(game),
      country_(country),
      troopIndex_(troop),
      troop_(game.troop(country, troop)),
      type_(game.masterData().unitType(troop_.unitTypeId)),
      points_(points == -1 ? game.moveAllowance(troop_) : points),
      targetCountry_(country < kCountryCount ? game.country(country).targetCountry : kCountryCount),
      distanceClass_(type_ && type_->movementType <= kLastDistanceClass ? type_->movementType : kVehicleDistanceClass)
{
}

VNQCTroopRangeSearch::VNQCTroopRangeSearch(VNQCGame& game, int country, int troop, int startCol, int startRow,
                                           int points)
    : VNQCTroopRangeSearch(game, country, troop, points, Unbuilt{})
{
    buildRange(startCol, startRow, true);
}

VNQCTroopRangeSearch::~VNQCTroopRangeSearch() = default;

void VNQCTroopRangeSearch::buildRange(int startCol, int startRow, bool fromStart)
{
    // range_ ends up pointing into owned_, so a range built here lives exactly as long as the
    // search holds it. The start hex, points and second pass are set before compute, which works
    // from them.
    owned_ = std::make_unique<VNQCMoveRange>(game_, country_, troopIndex_);
    if (fromStart) owned_->addStartHex(startCol, startRow, false);
    owned_->setMovementPoints(points_);
    owned_->setSecondPass(true);
    owned_->compute();
    owned_->markTargets(false);
    range_ = owned_.get();
}

void VNQCTroopRangeSearch::runFromTroop()
{
    // The point budget doubles as the radius: where each step costs at least one point, no hex
    // farther out than points_ rings can be reached.
    run(troop_.col, troop_.row, points_);
}

bool VNQCTroopRangeSearch::reachable(int col, int row, int& cost) const
{
    // cost is written even when the answer is false, and is then negative; callers that go on with
    // an unreachable hex have to replace it.
    cost = range_->costAt(col, row, -1);
    return cost >= 0;
}

int VNQCTroopRangeSearch::startDistance(int col, int row) const
{
    // Without a valid target country there is no distance to give. The callers take a negative
    // answer as a reason to drop the hex.
    if (targetCountry_ < 0 || targetCountry_ >= kCountryCount) return -1;
    return game_.distanceFromStart(targetCountry_, distanceClass_, col, row);
}

// ---- Air threats ----

void markAirThreats(VNQCGame& game, int country, std::uint8_t* map)
{
    // map needs one byte for each hex of the map, laid out row by row, since the searches read it
    // at row * width + col. Only troops that the asking country can see add to it, so an unseen
    // enemy leaves no mark.
    const VNQCMasterData& data = game.masterData();
    for (int c = 0; c < kCountryCount; ++c) {
        if (c == country || !game.isTakingPart(c) || game.isAllied(country, c)) continue;
        for (int i = 0; i < game.troopCount(c); ++i) {
            const TroopRecord& t = game.troop(c, i);
            if (!VNQCGame::isTroopPresent(t) || (t.flags & (0x40 | 0x2 | 0x8 | 0x4000))) continue;
            if (!game.canFight(t) || !game.canCountrySeeTroop(country, c, i)) continue;
            const UnitTypeRecord* type = data.unitType(t.unitTypeId);
            if (!type) continue;
            int longest = 0;
            for (int s = 0; s < weaponSlotCount; ++s) {
                // A weapon counts only with ammunition left and a positive hit rate in column 1 or
                // 2; the longest range among such weapons decides the radius.
                if (!type->hasWeapon(s) || t.ammunition[s] == 0) continue;
                if (type->weaponHitRate(data, s, 1) <= 0 && type->weaponHitRate(data, s, 2) <= 0) continue;
                longest = std::max(longest, std::max(type->weaponRange(data, s), 1));
            }
            if (longest == 0) continue;
            // A weapon that reaches only the next hex threatens as far as its troop can move:
            // range 1 with an allowance of 6 marks 6 rings, while range 3 marks 3.
            if (longest == 1) longest = game.moveAllowance(t);
            VNQCByteMapMarker marker(game, map);
            marker.run(t.col, t.row, longest);
        }
    }
}

// ---- Capture targets ----

VNQCCaptureTargetSearch::VNQCCaptureTargetSearch(VNQCGame& game, int country, int troop, VNQCMoveRange* range)
    : VNQCTroopRangeSearch(game, country, troop, range)
{
    // visit grants the objective bonus up to a cost of five times reach: an allowance of 6 allows
    // a cost of 30, a troop that can be dropped from an air carrier only 5.
    reach = game.canDropFromAirCarrier(country, troop) ? 1 : game.moveAllowance(troop_);
}

void VNQCCaptureTargetSearch::visit(int col, int row)
{
    int cost;
    if (!reachable(col, row, cost)) return;
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f) return;
    const TerrainRecord& t = game_.terrainRecord(f->terrainType);
    if (t.number == kNoCapture) return;
    // Unowned facilities pass; an owned one passes only if its owner is a listed country and an
    // enemy.
    if (f->hasOwner() && !(f->ownerCountry() < kCountryCount && game_.isEnemy(country_, f->ownerCountry()))) return;
    // With income 50, some production, sight 2 and storage 1 the score is 50 + 400 + 300 = 750; an
    // objective near enough brings it to 1750.
    int score = t.income;
    if (t.production > 0) score += 400;
    score += 100 * (t.sight[0] + t.storage);
    const int picture = game_.hexPictures().findByHex(col, row);
    if (cost <= 5 * reach && picture >= 0 && game_.hexPictures().record(picture).objective) score += 1000;
    const int index = static_cast<int>(f - game_.facilities().data());
    // The facility's index plus one, so a hit that names a facility never has extra 0. Readers
    // subtract one to get back to the list.
    addHit(col, row, score, index + 1);
}

// ---- Facilities by owner ----

void VNQCFacilityByOwnerSearch::visit(int col, int row)
{
    int cost;
    if (!reachable(col, row, cost)) return;
    // The hit is valued by this distance, not by the cost of getting there; the cost only decides
    // whether the hex counts.
    const int d = startDistance(col, row);
    if (d < 0) return;
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f) return;
    bool accepted;
    if (!f->hasOwner()) accepted = acceptUnowned;
    else if (f->ownerCountry() == country_) accepted = acceptOwn;
    else if (game_.isAllied(country_, f->ownerCountry())) accepted = acceptAllied;
    else accepted = acceptOther;
    if (accepted) addHit(col, row, d, static_cast<int>(f - game_.facilities().data()) + 1);
}

// ---- Advancing ----

VNQCAdvanceSafeHexSearch::VNQCAdvanceSafeHexSearch(VNQCGame& game, int country, int troop, VNQCMoveRange* range)
    : VNQCTroopRangeSearch(game, country, troop, range)
{
    // Only with both rules off is the country's start position looked up, and visit then refuses
    // that hex as a stopping place.
    if (!game.rule(RuleStorage) && !game.rule(RuleCapitalSideProduction)) {
        const HexPoint home = game.startPosition(country);
        startCol_ = home.col;
        startRow_ = home.row;
    }
    // For higher layers threats_ stays empty, which visit takes as no threat test at all. The
    // probe walks as far as the troop's points reach, and a find makes visit demand seen hexes.
    if (type_ && type_->layer() <= 2) {
        threats_.assign(static_cast<size_t>(game.mapWidth()) * game.mapHeight(), 0);
        markAirThreats(game, country, threats_.data());
        VNQCEnemyFacilityProbe probe(game, country);
        probe.run(troop_.col, troop_.row, points_);
        enemyFacilityNear = probe.found() ? 1 : 0;
    }
}

void VNQCAdvanceSafeHexSearch::runAtFacility(int facilityIndex)
{
    const FacilityRecord& f = game_.facility(facilityIndex);
    // The area around an owned facility is searched 5 rings deep, around an unowned one 3.
    run(f.col, f.row, f.hasOwner() ? 5 : 3);
}

void VNQCAdvanceSafeHexSearch::visit(int col, int row)
{
    if ((col == excludedCol && row == excludedRow) || (col == startCol_ && row == startRow_)) return;
    if (col == centreCol() && row == centreRow()) return;
    int cost;
    if (!reachable(col, row, cost) || !range_->isMarked(col, row)) return;
    const int d = startDistance(col, row);
    if (d < 0 || !type_) return;
    const int layer = type_->layer();
    if (game_.isOtherTroopAt(col, row, layer, country_, troopIndex_)) return;
    if (range_->isInZoneOfControl(col, row)) return;
    if (!threats_.empty() && threats_[static_cast<size_t>(row) * game_.mapWidth() + col]) return;
    // With an enemy facility near, a hex the country does not see on the troop's layer is refused.
    // Without sighting layers this test falls away.
    if (enemyFacilityNear) {
        const VNQCSightingLayers* sight = game_.sightingLayers();
        if (sight && !sight->isSeen(country_, col, row, layer)) return;
    }
    // A shorter distance scores higher, and for ground troops that get closer than the centre one
    // point of evasion outweighs any distance difference below 65536. Distance 40 with evasion 2
    // gives 9960 + 131072 = 141032. If the centre has no distance (-1), no hex can be closer and
    // the terrain adds nothing.
    int score = 10000 - d;
    const int centreDistance = startDistance(centreCol(), centreRow());
    if (layer == kGroundLayer && d < centreDistance)
        score += static_cast<std::int8_t>(game_.effectiveTerrain(col, row).evasion[type_->movementType % 26]) * 65536;
    // With risingOnly each kept hit beats the one before it, so the last hit is the best: scores
    // 100, 90, 120 leave 100 and 120. The count test lets the first hit in whatever lastScore_
    // holds.
    if (risingOnly && resultCount() > 0 && score <= lastScore_) return;
    lastScore_ = score;
    addHit(col, row, score, 0);
}

void VNQCFacilityTargetSearch::visit(int col, int row)
{
    int cost;
    // The start distance serves only as a filter here; the hit is valued by the movement cost.
    if (!reachable(col, row, cost) || startDistance(col, row) < 0) return;
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f) return;
    const bool takes = enemyOnly ? f->hasOwner() && f->ownerCountry() < kCountryCount && game_.isEnemy(country_, f->ownerCountry())
                                 : !f->hasOwner();
    if (takes) addHit(col, row, cost, static_cast<int>(f - game_.facilities().data()) + 1);
}

VNQCAdvanceHexSearch::VNQCAdvanceHexSearch(VNQCGame& game, int country, int troop, VNQCMoveRange* range)
    : VNQCTroopRangeSearch(game, country, troop, range)
{
    // Only types of layer 1 with codes 6 to 9 avoid the marked hexes; for others threats_ stays
    // empty and visit skips the test.
    if (type_ && type_->layer() == 1 && type_->code >= 6 && type_->code <= 9) {
        threats_.assign(static_cast<size_t>(game.mapWidth()) * game.mapHeight(), 0);
        markAirThreats(game, country, threats_.data());
    }
}

void VNQCAdvanceHexSearch::visit(int col, int row)
{
    if (col == centreCol() && row == centreRow()) return;
    int cost;
    if (!reachable(col, row, cost)) return;
    const int d = startDistance(col, row);
    if (d < 0 || static_cast<std::uint32_t>(d) > limit_) return;
    if (range_->isInZoneOfControl(col, row) || !range_->isOutsideEffectiveZoneOfControl(col, row)) return;
    if (!threats_.empty() && threats_[static_cast<size_t>(row) * game_.mapWidth() + col]) return;
    // The limit drops with each hit, so the list never moves away from the target: after a hit at
    // 12, a hex at 15 is refused, another at 12 is kept, and one at 9 lowers the limit to 9. It is
    // lowered only after the zone and threat tests, so a refused hex cannot shut out later ones.
    limit_ = static_cast<std::uint32_t>(d);
    addHit(col, row, d, 0);
}

// ---- Strikes ----

VNQCFacilityStrikeSearch::VNQCFacilityStrikeSearch(VNQCGame& game, int country, int troop, VNQCMoveRange* range,
                                                   std::uint16_t ownerMask, int ringThreshold)
    : VNQCTroopRangeSearch(game, country, troop, range), ownerMask_(ownerMask), threshold_(ringThreshold)
{
}

bool VNQCFacilityStrikeSearch::isTargetFacility(int col, int row, bool bridgesOnly) const
{
    const FacilityRecord* f = game_.facilityAt(col, row);
    // The owner value is a bit number in the mask: a mask of 5 admits owners 0 and 2. A facility
    // with no durability left is no target.
    if (!f || f->durability == 0 || !((ownerMask_ >> f->owner) & 1)) return false;
    const int category = game_.terrainRecord(f->terrainType).category;
    if (bridgesOnly) return isBridgeLike(category);
    return game_.rule(RuleCapitalDestruction) || category != TerrainCapital;
}

void VNQCFacilityStrikeSearch::visit(int col, int row)
{
    int cost;
    const bool canReach = reachable(col, row, cost);
    const int ring = hexDistance({centreCol(), centreRow()}, {col, row});
    // Inside the threshold a hex is considered even if the troop cannot reach it; from the
    // threshold outwards it has to be reachable.
    if (ring >= threshold_ && !canReach) return;
    std::vector<HexOccupant> units;
    game_.unitsAt(col, row, units);
    // One occupant that is neither the troop's own country nor an enemy rules out the whole hex,
    // whatever else stands there.
    for (const HexOccupant& u : units)
        if (u.country != country_ && !(u.country < kCountryCount && game_.isEnemy(country_, u.country))) return;
    const bool ground = type_ && type_->layer() == kGroundLayer;
    int target = -1;
    const FacilityRecord* here = game_.facilityAt(col, row);
    const bool bridgeHere = here && isBridgeLike(game_.terrainRecord(here->terrainType).category);
    // The target is packed with the row in the high half: column 12, row 7 gives 7 * 65536 + 12 =
    // 458764. A ground troop does not take the bridge-like facility on the hex itself.
    if (isTargetFacility(col, row, false) && !(ground && bridgeHere)) target = row * 65536 + col;
    if (ground && target < 0) {
        // With no target on the hex itself, a ground troop looks for a bridge-like one next to it.
        // The loop runs through all six directions, so of several the one with the highest
        // direction number is kept.
        for (int d = 0; d < 6; ++d) {
            HexPoint n{};
            if (hexNeighbour(n, col, row, d, game_.mapWidth(), game_.mapHeight()).col < 0) continue;
            if (!isTargetFacility(n.col, n.row, true)) continue;
            if (game_.hasFriendlyUnitAt(n.col, n.row, kGroundLayer, country_)) continue;
            target = n.row * 65536 + n.col;
        }
    }
    if (target < 0) return;
    const int base = canReach ? cost : -1;
    // Near hexes get a random share of the threshold, far ones ten times the threshold. With
    // threshold 8 and a draw of 5, a hex at cost 6 scores 6 + 4 = 10; from ring 8 outwards the
    // same cost scores 86.
    const int ringTerm = ring < threshold_ ? game_.randomInt(1, 9) * threshold_ / 10 : threshold_ * 10;
    addHit(col, row, base + ringTerm, target);
}

// ---- Repair, replenishment, rearming, basing, merging ----

bool VNQCRepairSiteSearch::cheapestStand(int col, int row, bool bridgeRule, int& standCol, int& standRow, int& best) const
{
    // best stays -1 when no neighbour can be reached, and standCol and standRow are then left
    // alone. Of equally cheap neighbours the first direction wins, as only a lower cost replaces
    // it.
    best = -1;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        if (hexNeighbour(n, col, row, d, game_.mapWidth(), game_.mapHeight()).col < 0) continue;
        int cost;
        if (!reachable(n.col, n.row, cost)) continue;
        // For bridges, a neighbour held by another ground troop of the same country is passed over
        // if that troop's type has either of the two ability bits.
        if (bridgeRule) {
            HexOccupant o{};
            if (game_.unitAt(n.col, n.row, kGroundLayer, o) && o.list == country_ && o.index != troopIndex_) {
                const UnitTypeRecord* t = game_.masterData().unitType(game_.troop(o.list, o.index).unitTypeId);
                if (t && (t->abilities & kWorkOrAirborne)) continue;
            }
        }
        if (best < 0 || cost < best) {
            best = cost;
            standCol = n.col;
            standRow = n.row;
        }
    }
    return best >= 0;
}

void VNQCRepairSiteSearch::visit(int col, int row)
{
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f || !f->isDamaged(game_) || !type_) return;
    const bool own = f->hasOwner() && f->ownerCountry() == country_;
    const bool friendly = !f->hasOwner() || game_.isAllied(country_, f->ownerCountry());
    // An own facility always qualifies. An unowned or allied one does too, unless ownTerritory is
    // set and its hex does not belong to the country.
    if (!own && !(friendly && (!ownTerritory || game_.isHexOfCountry(country_, col, row)))) return;
    const bool engineer = type_->code == kUnitCodeEngineers;
    int cost;
    const bool canReach = reachable(col, row, cost);
    int standCol = col, standRow = row;
    bool onNeighbour = false;
    const bool bridge = isBridgeLike(game_.terrainRecord(f->terrainType).category);
    if (bridge) {
        // A bridge is always worked on from a neighbour, even if its own hex can be reached, and
        // the neighbour's cost replaces the site's.
        if (!cheapestStand(col, row, true, standCol, standRow, cost)) return;
        onNeighbour = true;
    } else if (!canReach || (engineer && game_.isOtherTroopAt(col, row, kGroundLayer, country_, troopIndex_))) {
        if (!engineer) return;
        if (!cheapestStand(col, row, false, standCol, standRow, cost)) return;
        cost = -1;
        onNeighbour = true;
    }
    const int reach = game_.moveAllowance(troop_);
    int score = cost;
    // Sites beyond this turn's reach rank behind those within it. With reach 6, cost 10 and a draw
    // of 80 the score is 8 + 6 + 300 = 314, while an unowned site within reach has at most 6 + 200
    // = 206.
    if (score > reach) score = score * game_.randomInt(70, 100) / 100 + reach + 300;
    if (!f->hasOwner()) score += 200;
    else if (!own) score += 100;
    // Extra 0 means the troop stands on the site itself. Otherwise it holds the neighbour plus
    // one: column 3, row 2 gives 2 * 256 + 3 + 1 = 516, which can be unpacked only for columns
    // below 256.
    addHit(col, row, score, onNeighbour ? standRow * 256 + standCol + 1 : 0);
}

void VNQCRepairSiteSearch::result()
{
    // Scores compare unsigned: a site that cannot be reached itself (-1)
    // goes last.
    for (int i = 0; i < resultCount(); ++i)
        for (int j = i + 1; j < resultCount(); ++j)
            if (static_cast<std::uint32_t>(hit(j).value) < static_cast<std::uint32_t>(hit(i).value)) swapHits(i, j);
}

void VNQCReplenishSiteSearch::visit(int col, int row)
{
    int cost;
    if (!reachable(col, row, cost) || !type_) return;
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f || !f->canReplenish(game_, country_, *type_)) return;
    if (enterFacility) {
        // Under the storage rule the facility decides whether it takes the unit's class; otherwise
        // the troop's layer on that hex must be free of other troops.
        const bool fits = game_.rule(RuleStorage) ? f->acceptsUnit(game_, country_, type_->mobilityClass())
                                                  : !game_.isOtherTroopAt(col, row, type_->layer(), country_, troopIndex_);
        if (!fits) return;
    }
    const int extra = static_cast<int>(f - game_.facilities().data()) + 1;
    if (cheapestOnly) {
        // The list holds one hit at most in this mode. Costs 7, 5, 5, 9 leave the first 5: an
        // equal cost does not replace it, so the hex visited earlier, on the same or a nearer
        // ring, wins.
        if (cost >= cheapest_) return;
        cheapest_ = cost;
        clearHits();
    }
    addHit(col, row, cost, extra);
}

void VNQCRearmSiteSearch::visit(int col, int row)
{
    constexpr int kRearmTerrain = 41;
    int cost;
    if (!reachable(col, row, cost) || !type_) return;
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f) return;
    // A facility of the rearm terrain counts without asking canRearm; any other has to pass it for
    // the country and the unit's mobility class.
    if (f->terrainType != kRearmTerrain && !f->canRearm(game_, country_, type_->mobilityClass())) return;
    addHit(col, row, cost, static_cast<int>(f - game_.facilities().data()) + 1);
}

VNQCBaseReachSearch::VNQCBaseReachSearch(VNQCGame& game, int country, int troop, int startCol, int startRow, int points,
                                         const UnitTypeRecord& type)
    : VNQCTroopRangeSearch(game, country, troop, startCol, startRow, points), baseType_(type)
{
}

void VNQCBaseReachSearch::visit(int col, int row)
{
    int cost;
    // The range follows the troop's movement, but the basing test uses the mobility class of the
    // type passed to the constructor, which need not be the troop's own.
    if (reachable(col, row, cost) && game_.canBaseAtByClass(baseType_.mobilityClass(), col, row, country_))
        addHit(col, row, cost, 0);
}

void VNQCMergePartnerSearch::visit(int col, int row)
{
    int cost;
    if (!reachable(col, row, cost) || !type_) return;
    HexOccupant o{};
    if (!game_.unitAt(col, row, type_->layer(), o) || o.list != country_ || o.index == troopIndex_) return;
    const TroopRecord& partner = game_.troop(o.list, o.index);
    if (!(partner.flags & 1) || (partner.flags & kMergeBusyFlags)) return;
    if (!game_.canMergeWith(country_, troopIndex_, o.list, o.index)) return;
    const int sum = partner.memberCount() + troop_.memberCount();
    // The merged troop must fit one formation: with a formation size of 10, members 6 + 4 pass and
    // 6 + 5 do not. The sum is also the hit's value, and extra carries the partner's packed
    // reference.
    if (sum < 1 || sum > type_->formationSize) return;
    addHit(col, row, sum, static_cast<int>(makeTroopRef(o.list, o.index)));
}
