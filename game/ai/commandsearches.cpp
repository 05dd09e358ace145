/*
 * Walks the hexes around a point and picks out what a troop command could act on there. Where a
 * search has its own run, that method sets the radius from weapon or projectile range and hands
 * over to the walker, which calls visit for the hexes. The attack, destroy and ground-attack
 * searches leave the decision to the command session, while the fire search applies its own rules
 * in accepts. Ranges that visit depends on are computed in the constructors, so a search reflects
 * the game state at its creation.
 */
#include "game/ai/commandsearches.h"

#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"

#include <algorithm>

namespace {

constexpr int kSeaMovement = 17;
// The largest range among the loaded weapons of the troop.
int maxLoadedWeaponRange(const VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    // A range of 0 covers both an unknown unit type and a troop that can't fight.
    if (!type || !game.canFight(t)) return 0;
    int best = 0;
    for (int i = 0; i < weaponSlotCount; ++i)
        if (type->hasWeapon(i) && t.ammunition[i] > 0) best = std::max(best, type->weaponRange(game.masterData(), i));
    return best;
}

// Counts only loaded slots with a bombing value above 0, and with afterMoveOnly only those usable
// after a move. A result of 0 makes the destroy search return without walking.
int maxLoadedBombingRange(const VNQCGame& game, const TroopRecord& t, bool afterMoveOnly)
{
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    if (!type || !game.canFight(t)) return 0;
    int best = 0;
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!type->hasWeapon(i) || t.ammunition[i] == 0 || type->weaponBombing(game.masterData(), i) <= 0) continue;
        if (afterMoveOnly && !(type->weaponFlags(game.masterData(), i) & ArmamentAfterMove)) continue;
        best = std::max(best, type->weaponRange(game.masterData(), i));
    }
    return best;
}

}  // namespace

// ---- Attack targets ----

VNQCAttackTargetSearch::VNQCAttackTargetSearch(VNQCCommandSession& session, int country, int troop, int col, int row,
                                               bool afterMoving)
    : VNQCHexAreaWalker(session.game()),
      session_(session),
      country_(country),
      troop_(troop),
      col_(col),
      row_(row),
      afterMoving_(afterMoving)
{
    const TroopRecord& t = game_.troop(country, troop);
    const int torpedo = game_.longestWeaponRangeOfKind(t, WeaponTorpedo, afterMoving);
    // At a torpedo range of 1 or less no sea range is built, and visit passes a null pointer to
    // the attack test.
    if (torpedo > 1) {
        torpedoRange_ = std::make_unique<VNQCMoveRange>(
            VNQCMoveRange::fromPosition(game_, listCountry(country), t.col, t.row, kSeaMovement, kSeaLayer));
        // The weapon range serves as movement points, so a torpedo of range 3 gets 3 points to
        // spend along the water. The settings have to be made before compute.
        torpedoRange_->setMovementPoints(torpedo);
        torpedoRange_->setMode(1);
        torpedoRange_->setSecondPass(false);
        torpedoRange_->compute();
    }
}

// Defined here because the header only forward-declares VNQCMoveRange, and unique_ptr needs the
// complete type to delete it.
VNQCAttackTargetSearch::~VNQCAttackTargetSearch() = default;

void VNQCAttackTargetSearch::run()
{
    // This run hides the walker's run of the same name, so the call has to name the base class.
    VNQCHexAreaWalker::run(col_, row_, maxLoadedWeaponRange(game_, game_.troop(country_, troop_)));
}

void VNQCAttackTargetSearch::visit(int col, int row)
{
    std::vector<HexOccupant> units;
    game_.unitsAt(col, row, units);
    // Each unit on the hex is tested by itself, so one hex can give several targets.
    for (const HexOccupant& u : units)
        if (session_.canAttackTroop(country_, troop_, col_, row_, u.list, u.index, afterMoving_, torpedoRange_.get()))
            targets_.push_back(makeTroopRef(u.list, u.index));
}

// ---- Destroy targets ----

VNQCDestroyTargetSearch::VNQCDestroyTargetSearch(VNQCCommandSession& session, int country, int troop, int col,
                                                 int row, bool afterMoveOnly, int slot, bool probe)
    : VNQCHexAreaWalker(session.game()),
      session_(session),
      country_(country),
      troop_(troop),
      col_(col),
      row_(row),
      afterMoveOnly_(afterMoveOnly),
      slot_(slot),
      probe_(probe)
{
}

void VNQCDestroyTargetSearch::run()
{
    const TroopRecord& t = game_.troop(country_, troop_);
    int radius = 0;
    // A negative slot stands for the troop's longest bombing range, any other for that weapon
    // alone. With an unknown unit type the radius stays 0 and nothing is walked.
    if (slot_ < 0) {
        radius = maxLoadedBombingRange(game_, t, afterMoveOnly_);
    } else if (const UnitTypeRecord* type = game_.masterData().unitType(t.unitTypeId)) {
        radius = type->weaponRange(game_.masterData(), slot_);
        // Without the direct flag the walk starts at ring 2, so the hex itself and its neighbours
        // are left out.
        if (!(type->weaponFlags(game_.masterData(), slot_) & ArmamentDirect)) setMinRadius(2);
    }
    if (radius <= 0) return;
    VNQCHexAreaWalker::run(col_, row_, radius);
}

void VNQCDestroyTargetSearch::visit(int col, int row)
{
    // The destroy action's own test decides.
    if (!session_.isDestroyTarget(country_, troop_, col, row, slot_)) return;
    addHit(col, row, 0, 0);
    if (probe_) stop();
}

// ---- Fire targets ----

std::unique_ptr<VNQCMoveRange> projectileRange(VNQCGame& game, int country, int typeId, int col, int row, int& points)
{
    // Set before the first return, so a caller that gets no range also reads 0 points.
    points = 0;
    const UnitTypeRecord* type = game.masterData().unitType(typeId);
    if (!type) return nullptr;
    // An initial pack outside the pack table falls back to pack 0 rather than reading past the
    // array.
    const int pack = type->initialPack < armamentPackCount ? type->initialPack : 0;
    points = type->packs[pack].normalMove;
    auto range = std::make_unique<VNQCMoveRange>(
        VNQCMoveRange::fromPosition(game, country, col, row, type->movementType, type->layer()));
    range->setMovementPoints(points);
    range->compute();
    return range;
}

VNQCFireTargetSearch::VNQCFireTargetSearch(VNQCCommandSession& session, int country, int projectileType, int col,
                                           int row, int mode)
    : VNQCHexAreaWalker(session.game()),
      session_(session),
      country_(country),
      projectileType_(projectileType),
      col_(col),
      row_(row),
      mode_(mode)
{
    range_ = projectileRange(game_, country, projectileType, col, row, points_);
}

VNQCFireTargetSearch::~VNQCFireTargetSearch() = default;

void VNQCFireTargetSearch::run()
{
    // accepts uses range_ without a test, so this check has to come before the walk.
    if (!range_ || points_ <= 0) return;
    VNQCHexAreaWalker::run(col_, row_, points_);
}

// Passes a hex only if the projectile reaches it, the mode's own conditions hold and nothing on it
// has to be spared. Modes other than 0 need the bombing rule.
bool VNQCFireTargetSearch::accepts(int col, int row) const
{
    if (range_->normalCostAt(col, row) < 0) return false;
    const FacilityRecord* f = game_.facilityAt(col, row);
    const bool bombing = game_.rule(RuleBombing) != 0;
    const bool alliedAttack = game_.rule(RuleAttackAllies) != 0;
    if (!bombing && mode_ != 0) return false;
    if (mode_ == 0) {
        // With the bombing rule, a facility or ground-target terrain is enough. Without it the
        // second test leaves only ground-target terrain, whether or not a facility stands there.
        if (!f && !session_.isGroundTargetTerrain(col, row)) return false;
        if (!bombing && !session_.isGroundTargetTerrain(col, row)) return false;
    } else if (f) {
        if (game_.hasFriendlyUnitAt(col, row, kAnyLayer, country_) || f->durability == 0) return false;
        if (f->hasOwner() && f->ownerCountry() == country_) return false;
        // Unowned facilities fail in mode 1 and pass in mode 2. The same goes for an owner that is
        // neither ally nor enemy; an ally's facility passes only in mode 2 with the allied attack
        // rule.
        if (!f->hasOwner() && mode_ == 1) return false;
        if (f->hasOwner()) {
            const int owner = f->ownerCountry();
            if (game_.isAllied(country_, owner) && (mode_ == 1 || !alliedAttack)) return false;
            if (!game_.isAllied(country_, owner) && mode_ == 1 && !game_.isEnemy(country_, owner)) return false;
        }
        if (!game_.rule(RuleCapitalDestruction) && game_.terrainRecord(f->terrainType).category == TerrainCapital) return false;
    } else {
        // Without a facility there must be a pillbox with durability left.
        const int p = game_.findPillbox(col, row);
        if (p < 0 || game_.pillbox(p).durability == 0) return false;
    }
    // A unit or facility of the firer's side on the hex is spared.
    HexOccupant o{};
    if (game_.unitAt(col, row, kGroundLayer, o)) {
        if (o.country == country_) return false;
        if (game_.isAllied(country_, o.country) && !alliedAttack) return false;
    }
    // Mode 0 has not looked at the owner so far, so this test is what spares the firer's own
    // facilities there.
    if (f && f->hasOwner()) {
        if (f->ownerCountry() == country_) return false;
        if (game_.isAllied(country_, f->ownerCountry()) && !alliedAttack) return false;
    }
    return true;
}

void VNQCFireTargetSearch::visit(int col, int row)
{
    if (!accepts(col, row)) return;
    ++accepted_;
    // Marking returns before the stop below, so in mode 0 the whole area is marked and not just
    // the first hex.
    if (markOnly_) {
        game_.setHexFlags(col, row, DisplayTargetMark);
        return;
    }
    // The ring is the hit's value, so the sort in result orders the hits of mode 1 by distance
    // from the firing hex.
    addHit(col, row, ringCounter(), 0);
    if (mode_ == 0) stop();
}

// ---- Ground-attack points ----

VNQCGroundAttackHexSearch::VNQCGroundAttackHexSearch(VNQCCommandSession& session, int country, int troop)
    : VNQCHexAreaWalker(session.game()), session_(session), country_(country), troop_(troop)
{
}

void VNQCGroundAttackHexSearch::visit(int col, int row)
{
    if (!session_.canGroundAttackHex(country_, col, row, true, troop_)) return;
    // In this mode found_ stays false and the walk goes on; only a run without marking answers
    // found().
    if (markOnly_) {
        game_.setHexFlags(col, row, DisplayTargetMark);
        return;
    }
    found_ = true;
    stop();
}
