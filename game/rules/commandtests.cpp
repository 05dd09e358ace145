// The tests of the troop commands, the two command sets of the troop
// command window and the target collectors.
#include "game/ai/commandsearches.h"
#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"

#include <algorithm>
#include <utility>

namespace {
// Troops whose unit type has this code are refused by canStore whatever the facility offers.
constexpr int kHeadquartersCode = 39;
// A facility with this terrain type is refused by canOccupy before its owner is looked at.
constexpr int kFacilityNoOccupation = 57;
// In canBuildRoadBetween a hex of this terrain may be one end of a road, provided the other end
// has road-building ground.
constexpr int kRoadTerrain53 = 53;
// Movement group that collectSplitHexes lets use hex connections of kCivilSide as well as those of
// its own country.
constexpr int kInfantryGroup = 3;
constexpr int kNoTargetTerrain = 30;

}  // namespace

// An off-map hex counts as blocked, so a caller that tests this first may read the hex afterwards.
// Passing list and index leaves the troop itself out of the check: its own hex does not block it,
// but another troop on the same layer does.
bool VNQCCommandSession::isBlockedAt(int list, int index, int col, int row) const
{
    if (!game_.isOnMap(col, row)) return true;
    return game_.seesOtherTroopAt(col, row, layerOf(list, index), list, index);
}

// ---- The command sets ----

std::uint32_t VNQCCommandSession::allowedCommands(int list, int index, int col, int row, bool afterMove)
{
    std::uint32_t set = 0;
    // The loop includes CommandMove, so a new command is found here only if its number is not
    // above CommandMove, and its number must have a bit of its own in the 32-bit set.
    for (int c = 0; c <= CommandMove; ++c)
        if (canDoCommand(list, index, col, row, c, afterMove)) set |= commandBit(c);
    // Once a drop is possible, whatever lies outside kAirborneCommandSet is removed. This has to
    // follow the loop, because the airborne bit is known only after the single tests have run.
    if (set & commandBit(CommandAirborne)) set &= kAirborneCommandSet;
    return set;
}

// The tests run as if the troop had already moved, so transform, supply and disband drop out,
// while road building can appear. The load bit is cleared and the move bit is set at the end
// whatever canLoad and canMove answered; the airborne test is not asked.
std::uint32_t VNQCCommandSession::commandMask(int list, int index, int col, int row)
{
    std::uint32_t set = 0;
    for (int c = 0; c <= CommandMove; ++c)
        if (c != CommandAirborne && canDoCommand(list, index, col, row, c, true)) set |= commandBit(c);
    return (set & ~commandBit(CommandLoad)) | commandBit(CommandMove);
}

// This is the gate to the single tests. Many of them use the unit type without a null check and
// index the troop list directly, so code calling one of them by itself must first make sure of a
// valid index and a known type.
bool VNQCCommandSession::canDoCommand(int list, int index, int col, int row, int command, bool afterMove)
{
    if (index < 0 || index >= game_.troopCount(list) || !typeOf(list, index)) return false;
    switch (command) {
    case CommandAttack: return canAttack(list, index, col, row, afterMove);
    case CommandFire: return canFire(list, index, col, row, afterMove);
    case CommandOccupy: return canOccupy(list, index, col, row, false);
    case CommandTransform: return canTransform(list, index, col, row, afterMove);
    case CommandDestroy:
    case CommandJam:
    case CommandRestore:
    case CommandReinforce:
    case CommandBridge:
    case CommandCivilTransport:
    case CommandUnloadAdjacent:
        return execution_->canDoSpecialAction(game_, command, list, index, col, row, afterMove);
    case CommandMerge: return canMerge(list, index, col, row);
    case CommandSplit: return canSplit(list, index, col, row);
    case CommandStore: return canStore(list, index, col, row);
    case CommandLoad: return canLoad(list, index, col, row);
    case CommandAirborne: return canAirborne(list, index);
    case CommandChangeArms: return canChangeArms(list, index, col, row);
    case CommandPillbox: return canBuildPillbox(list, index, col, row);
    // Road and supply exclude each other: a road follows the path of a move, so it needs
    // afterMove, while supply is refused once the troop has moved.
    case CommandRoad: return afterMove && canBuildRoad(list, index, col, row);
    case CommandSupply: return !afterMove && canSupplyTroop(list, index, col, row);
    case CommandDisband: return canDisband(list, index, afterMove);
    case CommandSelfDestruct: return canSelfDestruct(list, index, col, row);
    case CommandClearMines: return canClearMines(list, index, col, row);
    case CommandSweepMines: return canSweepNavalMines(list, index, col, row);
    case CommandTemporaryBase: return canBuildTemporaryBase(list, index, col, row);
    case CommandMove: return canMove(list, index, col, row);
    default: return false;
    }
}

// ---- The tests ----

bool VNQCCommandSession::canAttack(int list, int index, int col, int row, bool afterMove)
{
    // An attack is possible in two ways: against a target found by the search, or, under
    // RuleIndirectMines, against a ground hex at a distance. The second is tried only when the
    // first finds nothing.
    const TroopRecord& t = game_.troop(list, index);
    // With the fatigue rule on, 49 still attacks and 50 does not; with it off, fatigue has no say
    // here.
    if (game_.rule(RuleFatigue) && t.fatigue >= 50) return false;
    if (isBlockedAt(list, index, col, row)) return false;
    VNQCAttackTargetSearch search(*this, list, index, col, row, afterMove);
    search.run();
    if (!search.targets().empty()) return true;
    if (!game_.rule(RuleIndirectMines)) return false;
    const int reach = game_.longestWeaponRange(t, 3, afterMove, 0, 0);
    // The ground search starts at radius 2, so a reach of 1 would leave it no ring to look at.
    if (reach < 2) return false;
    VNQCGroundAttackHexSearch ground(*this, listCountry(list), index);
    ground.setMinRadius(2);
    ground.run(col, row, reach);
    return ground.found();
}

// Collects the missile units of the weapon slots that are ready, then runs a target search for one
// after the other until one finds something. The cheap slot tests come first so that a troop with
// nothing to launch costs no search.
bool VNQCCommandSession::canFire(int list, int index, int col, int row, bool afterMove)
{
    const TroopRecord& t = game_.troop(list, index);
    const UnitTypeRecord* type = typeOf(list, index);
    if (!game_.canFight(t)) return false;
    std::vector<int> projectiles;
    for (int i = 0; i < weaponSlotCount; ++i) {
        // A slot is ready when it has a weapon, some ammunition and a reload count of exactly 0.
        if (!type->hasWeapon(i) || t.ammunition[i] == 0 || t.reload[i] != 0) continue;
        // Missile unit numbers start at 1; a lower value means the weapon launches no unit and is
        // no use for this command.
        const int unit = type->weaponMissileUnit(game_.masterData(), i);
        if (unit < 1) continue;
        if (afterMove && !(type->weaponFlags(game_.masterData(), i) & ArmamentAfterMove)) continue;
        projectiles.push_back(unit);
    }
    if (projectiles.empty() || isBlockedAt(list, index, col, row)) return false;
    // Equal unit numbers from two slots are not merged, so the same search can run twice when the
    // first run finds no target.
    for (int unit : projectiles) {
        VNQCFireTargetSearch search(*this, listCountry(list), unit, col, row, 0);
        search.run();
        if (search.resultCount() > 0) return true;
    }
    return false;
}

// The answer depends on the owner: no owner or an owner who is not allied allows it, one's own
// facility needs durability to restore, and an ally's facility needs RuleAttackAllies and a troop
// that has not moved.
bool VNQCCommandSession::canOccupy(int list, int index, int col, int row, bool afterMove) const
{
    const UnitTypeRecord* type = typeOf(list, index);
    if (isBlockedAt(list, index, col, row) || !(type->abilities & AbilityOccupation)) return false;
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f || f->terrainType == kFacilityNoOccupation) return false;
    const int country = listCountry(list);
    if (!f->hasOwner()) return true;
    const int owner = f->ownerCountry();
    if (owner == country) {
        // Occupying one's own facility makes sense only while its capture durability is below the
        // full value of its terrain: with a full value of 200, 150 passes and 200 does not.
        return game_.rule(RuleOccupationDurability) &&
               f->captureDurability < game_.terrainRecord(f->terrainType).occupationDurability;
    }
    if (!game_.isAllied(country, owner)) return true;
    if (afterMove) return false;
    return game_.rule(RuleAttackAllies) != 0;
}

// The hex parameters are unnamed because a transformation happens before a move, so the troop's
// own position is the one tested.
bool VNQCCommandSession::canTransform(int list, int index, int, int, bool afterMove) const
{
    if (afterMove) return false;
    const TroopRecord& t = game_.troop(list, index);
    if (isBlockedAt(list, index, t.col, t.row)) return false;
    return typeOf(list, index)->hasTransformTarget();
}

bool VNQCCommandSession::canMerge(int list, int index, int col, int row) const
{
    const TroopRecord& t = game_.troop(list, index);
    if (t.flags & TroopCarriesCargo) return false;
    if (isBlockedAt(list, index, col, row)) return false;
    // Only the low three bits of victoryMarks matter: a value of 8 passes since 8 & 7 is 0, while
    // 5 stops the merge. A troop that holds a stored troop cannot merge either.
    if ((t.victoryMarks & 7) || t.storedTroopId > 0) return false;
    if (!game_.rule(RuleMerge)) return false;
    // The list is needed by the collector but dropped here; only whether it found a partner
    // counts.
    std::vector<HexPoint> partners;
    return collectMergePartners(partners, list, index, col, row) > 0;
}

// Splitting creates a second troop, so it needs a free place in the troop list, at least two
// members to share out and a neighbouring hex to put the new troop in.
bool VNQCCommandSession::canSplit(int list, int index, int col, int row) const
{
    const TroopRecord& t = game_.troop(list, index);
    const UnitTypeRecord* type = typeOf(list, index);
    if (isBlockedAt(list, index, col, row) || !game_.rule(RuleDispersal)) return false;
    // At the limit there is no place for the new troop: with a limit of 100, 99 used troops still
    // allow a split and 100 do not.
    if (game_.usedTroopCount(list) >= game_.troopLimit(list)) return false;
    if (t.flags & TroopCarriesCargo) return false;
    if (t.formationSize(*type) < 2 || t.memberCount() < 2) return false;
    if ((t.victoryMarks & 7) || t.storedTroopId > 0) return false;
    std::vector<HexPoint> hexes;
    return collectSplitHexes(hexes, list, index, col, row) > 0;
}

bool VNQCCommandSession::canStore(int list, int index, int col, int row) const
{
    const TroopRecord& t = game_.troop(list, index);
    const UnitTypeRecord* type = typeOf(list, index);
    if (!game_.rule(RuleStorage) || type->code == kHeadquartersCode) return false;
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f) return false;
    const int country = listCountry(list);
    // The enemy test looks at the hex where the troop stands now, not at the hex passed in. Under
    // the stacking rule an enemy matters only on the troop's own layer, otherwise anywhere in the
    // hex.
    if (game_.rule(RuleStacking) ? game_.hasEnemyUnitAt(t.col, t.row, type->layer(), country)
                                 : game_.hasEnemyUnitInHex(t.col, t.row, country))
        return false;
    // A troop already inside this very facility may stay without asking acceptsUnit, which is kept
    // for troops coming from outside. Comparing the pointers is enough to tell that it is the same
    // facility.
    if ((t.flags & TroopInFacility) && game_.facilityAt(t.col, t.row) == f) return true;
    return f->acceptsUnit(game_, country, type->mobilityClass());
}

bool VNQCCommandSession::canLoad(int list, int index, int col, int row) const
{
    if (!game_.isOnMap(col, row)) return false;
    const int country = listCountry(list);
    std::vector<HexOccupant> units;
    // Troops in the open and those inside a facility go into one list, so both kinds of possible
    // carrier pass through the same loop.
    game_.unitsAt(col, row, units);
    game_.facilityOccupants(col, row, units);
    for (const HexOccupant& u : units) {
        // The country is compared, not the list, so a carrier from another list of the same
        // country qualifies. The troop cannot load itself.
        if (u.country != country || (u.list == list && u.index == index)) continue;
        if (game_.canLoadAnywhere(list, index, u.list, u.index, -1, -1)) return true;
    }
    return false;
}

bool VNQCCommandSession::canAirborne(int list, int index) const { return game_.canDropFromAirCarrier(list, index); }

bool VNQCCommandSession::canChangeArms(int list, int index, int col, int row) const
{
    const UnitTypeRecord* type = typeOf(list, index);
    int packs = 0;
    // hasPack adds 1 for a pack the type owns, so the sum is the number of packs. With one pack
    // there is nothing to change to.
    for (int p = 0; p < armamentPackCount; ++p) packs += type->hasPack(game_.masterData(), p);
    if (packs <= 1) return false;
    std::vector<HexPoint> hexes;
    // New arms must come from somewhere: a supply source in this hex or next to it is required, as
    // found by the same collector that lists the hexes.
    return collectSupplyHexes(hexes, list, index, col, row) > 0;
}

bool VNQCCommandSession::canBuildPillbox(int list, int index, int col, int row) const
{
    const UnitTypeRecord* type = typeOf(list, index);
    if (!(type->abilities & AbilityConstruction)) return false;
    // At least 2 units of engineer ammunition are needed, against 1 for a road and 6 for a
    // temporary base.
    if (game_.engineerAmmunition(game_.troop(list, index)) <= 1) return false;
    if (isBlockedAt(list, index, col, row)) return false;
    return (game_.effectiveTerrain(col, row).flags & TerrainConstructionSite) != 0;
}

// The path comes from the session's planned move, not from list and index, so this test holds for
// the troop whose move is being planned. One pair of neighbouring hexes on it that can still take
// a road is enough.
bool VNQCCommandSession::canBuildRoad(int list, int index, int col, int row) const
{
    const UnitTypeRecord* type = typeOf(list, index);
    if (!(type->abilities & AbilityConstruction)) return false;
    const TroopRecord& t = game_.troop(list, index);
    if (game_.engineerAmmunition(t) <= 0 || isBlockedAt(list, index, col, row)) return false;
    std::vector<HexPoint> path;
    if (!buildCommandPath(path, col, row)) return false;
    // The walk starts at the troop's present hex so that the first step is tested too. Should the
    // path itself begin with that hex, the pair of equal hexes is simply refused, because a hex is
    // not its own neighbour.
    HexPoint previous{t.col, t.row};
    for (HexPoint h : path) {
        if (canBuildRoadBetween(previous, h)) return true;
        previous = h;
    }
    return false;
}

// Looks for a source in a fixed order: the carrier for a carried troop, then the facility in the
// troop's hex, then a supplying troop. It stops at the first that can meet a need.
bool VNQCCommandSession::canSupplyTroop(int list, int index, int col, int row) const
{
    if (game_.rule(RuleSupplyPhase)) return false;
    const TroopRecord& t = game_.troop(list, index);
    const UnitTypeRecord* type = typeOf(list, index);
    const bool fuel = game_.needsFuel(t);
    const bool rearm = game_.needsRearming(t);
    if (!fuel && !rearm) return false;
    const int country = listCountry(list);
    const int mobility = type->mobilityClass();
    // The facility must serve a need the troop really has: one that can only rearm does not help a
    // troop that lacks only fuel. It is looked up at the troop's own position, not at col and row.
    const auto facilityServes = [&]() {
        const FacilityRecord* f = game_.facilityAt(t.col, t.row);
        if (!f) return false;
        return (fuel && f->canRefuel(game_, country, mobility)) || (rearm && f->canRearm(game_, country, mobility));
    };
    // A carried troop ends here: if neither its carrier nor the facility can help, no outside
    // supplier is searched.
    if (t.flags & TroopCarried) {
        if ((fuel || game_.needsAmmunition(t)) && game_.carrierSupplyStock(t)) return true;
        return facilityServes();
    }
    // With the storage rule off a troop need not be inside the facility; standing in its hex is
    // enough.
    if ((t.flags & TroopInFacility) || !game_.rule(RuleStorage))
        if (facilityServes()) return true;
    // Without a need for fuel, a supplying troop is of use only for ammunition, and not to a troop
    // on the high layer. A troop that needs fuel goes on to the search whatever its layer.
    if (!fuel && (type->layer() == kHighLayer || !game_.needsAmmunition(t))) return false;
    // findSupplier gives a negative number when there is none, so 0 is a valid answer.
    return game_.findSupplier(list, index, col, row) >= 0;
}

// Disbanding belongs to the action phase and to a troop that has neither moved nor acted. A
// carried troop must in addition be able to act.
bool VNQCCommandSession::canDisband(int list, int index, bool afterMove) const
{
    if (afterMove) return false;
    const TroopRecord& t = game_.troop(list, index);
    if (t.flags & TroopActed) return false;
    if (game_.progress().phase != PhaseAction) return false;
    if ((t.flags & TroopCarried) && !game_.canTroopAct(list, index, false)) return false;
    return true;
}

bool VNQCCommandSession::canSelfDestruct(int list, int index, int col, int row) const
{
    const TroopRecord& t = game_.troop(list, index);
    // Unlike in canAttack, this limit holds whether or not the fatigue rule is on.
    if (t.fatigue >= 50) return false;
    std::vector<HexOccupant> targets;
    // Passing true includes the six neighbouring hexes, so a target next to the troop is enough.
    return collectAttackTargets(targets, list, index, col, row, true);
}

bool VNQCCommandSession::canClearMines(int list, int index, int col, int row) const
{
    const TroopRecord& t = game_.troop(list, index);
    // Fatigue of 45 still allows clearing, 46 does not. The same limit holds for sweeping at sea.
    if (isBlockedAt(list, index, col, row) || t.fatigue > 45) return false;
    if (!(typeOf(list, index)->abilities & AbilityMineClearing)) return false;
    std::vector<HexPoint> hexes;
    // Passing false means that known mines are not required: this hex or a neighbour only has to
    // pass canHoldLandMines.
    return collectLandMineHexes(hexes, listCountry(list), col, row, false);
}

bool VNQCCommandSession::canSweepNavalMines(int list, int index, int col, int row) const
{
    const TroopRecord& t = game_.troop(list, index);
    if (isBlockedAt(list, index, col, row) || t.fatigue > 45) return false;
    if (!(typeOf(list, index)->abilities & AbilityMineSweeping)) return false;
    std::vector<HexPoint> hexes;
    return collectNavalMineHexes(hexes, listCountry(list), col, row, false);
}

bool VNQCCommandSession::canBuildTemporaryBase(int list, int index, int col, int row) const
{
    // The larger stock is checked first; the ability, the free hex and the construction site are
    // the same as for a pillbox and are left to that test.
    if (game_.engineerAmmunition(game_.troop(list, index)) <= 5) return false;
    return canBuildPillbox(list, index, col, row);
}

bool VNQCCommandSession::canMove(int list, int index, int col, int row) const
{
    // A troop that can drop from an air carrier is refused here, so the move and airborne tests do
    // not both pass for the same troop.
    return !isBlockedAt(list, index, col, row) && !game_.canDropFromAirCarrier(list, index);
}

// ---- Collectors ----

namespace {

// Whether troop (list, index) can take partner (list, other) into its
// formation: two troops of one country, one type and pack, neither with cargo.
bool canMergeWith(const VNQCGame& game, int list, int index, int other)
{
    if (other == index) return false;
    const TroopRecord& t = game.troop(list, index);
    const TroopRecord& p = game.troop(list, other);
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    if (!type || !VNQCGame::isTroopPresent(p)) return false;
    // Joining the flags with | tests both troops at once: cargo on either side stops the merge.
    if ((t.flags | p.flags) & TroopCarriesCargo) return false;
    if (t.formationSize(*type) <= 1) return false;
    if ((p.victoryMarks & 7) || p.storedTroopId > 0) return false;
    // The partner must have room for at least one more member. How full the troop itself is plays
    // no part, so a full troop can still fill up a weakened one.
    if (p.memberCount() >= p.formationSize(*type)) return false;
    return p.unitTypeId == t.unitTypeId && p.pack == t.pack;
}

}  // namespace

// Gives the neighbouring hexes the troop could enter, with the direction of each, which the
// callers need for testing the hex side. A single step is measured against the full movement
// points of the range: with 6 points a value of 6 is kept, while 7 or 0 is dropped.
std::vector<VNQCCommandSession::NeighbourStep> VNQCCommandSession::stepsWithinPoints(int list, int index, int col,
                                                                                   int row) const
{
    std::vector<NeighbourStep> steps;
    const UnitTypeRecord* type = typeOf(list, index);
    // Without a range there are 0 points, no step qualifies, and so neither a merge nor a split is
    // offered.
    const int points = ownedRange_ ? ownedRange_->movementPoints() : 0;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, col, row, d, game_.mapWidth(), game_.mapHeight());
        // hexNeighbour marks a neighbour beyond the map edge with a negative column, so this has
        // to be checked before the hex is used.
        if (n.col < 0) continue;
        const int value = game_.terrainMoveValue(n.col, n.row, type->movementType);
        if (value > 0 && value <= points) steps.push_back({n, d});
    }
    return steps;
}

// Appends to the list without clearing it and returns how many hexes it added itself. A partner
// must be on the same layer and in the same list, not merely of the same country.
int VNQCCommandSession::collectMergePartners(std::vector<HexPoint>& out, int list, int index, int col, int row) const
{
    const UnitTypeRecord* type = typeOf(list, index);
    const int country = listCountry(list);
    int count = 0;
    for (const auto [n, d] : stepsWithinPoints(list, index, col, row)) {
        HexOccupant o{};
        if (!game_.unitAt(n.col, n.row, type->layer(), o) || o.list != list) continue;
        if (!canMergeWith(game_, list, index, o.index)) continue;
        if (!game_.isHexSideOpen(col, row, d)) continue;
        // Ground troops need a connection for their country across the hex side as well; for other
        // layers an open side is enough.
        if (type->layer() == kGroundLayer && !game_.areHexesConnected(col, row, d, country)) continue;
        out.push_back(n);
        ++count;
    }
    return count;
}

int VNQCCommandSession::collectSplitHexes(std::vector<HexPoint>& out, int list, int index, int col, int row) const
{
    const UnitTypeRecord* type = typeOf(list, index);
    const int country = listCountry(list);
    int count = 0;
    for (const auto [n, d] : stepsWithinPoints(list, index, col, row)) {
        if (isBlockedAt(list, index, n.col, n.row) || !game_.isHexSideOpen(col, row, d)) continue;
        // Ground troops need a connection between the hexes. Infantry has a second chance: if its
        // own country has none, one of kCivilSide will do.
        if (type->layer() == kGroundLayer && !game_.areHexesConnected(col, row, d, country) &&
            !(type->movementGroup() == kInfantryGroup && game_.areHexesConnected(col, row, d, kCivilSide)))
            continue;
        out.push_back(n);
        ++count;
    }
    return count;
}

int VNQCCommandSession::collectSupplyHexes(std::vector<HexPoint>& out, int list, int index, int col, int row) const
{
    int count = 0;
    std::vector<HexOccupant> sources;
    // The source list is shared by the seven calls, so it is cleared at the start of each;
    // otherwise sources of an earlier hex would make a later one count.
    const auto tryHex = [&](int c, int r, bool neighbour) {
        sources.clear();
        if (collectSupplySources(sources, list, index, c, r, col, row, neighbour) > 0) {
            out.push_back({c, r});
            ++count;
        }
    };
    if (game_.isOnMap(col, row)) tryHex(col, row, false);
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, col, row, d, game_.mapWidth(), game_.mapHeight());
        if (n.col >= 0) tryHex(n.col, n.row, true);
    }
    return count;
}

// In the troop's own target hex the sources are the facility, carriers with stock and a ground
// troop. In a neighbouring hex only the ground troop counts, as facilities and carriers must be in
// the same hex.
int VNQCCommandSession::collectSupplySources(std::vector<HexOccupant>& out, int list, int index, int sourceCol,
                                             int sourceRow, int col, int row, bool neighbour) const
{
    const TroopRecord& t = game_.troop(list, index);
    const UnitTypeRecord* type = typeOf(list, index);
    const int country = listCountry(list);
    int count = 0;
    if (!neighbour) {
        if (const FacilityRecord* f = game_.facilityAt(sourceCol, sourceRow)) {
            const bool rearms = f->canRearm(game_, country, type->mobilityClass());
            // A free slot is required only under the storage rule, and not from a troop that is
            // already inside this facility.
            const bool room = !game_.rule(RuleStorage) ||
                              ((t.flags & TroopInFacility) && game_.facilityAt(t.col, t.row) == f) ||
                              f->hasFreeSlot(game_);
            if (rearms && room) {
                // A facility is not a troop, so its position is packed into the index: row 3,
                // column 10 gives 3 * 256 + 10 = 778. Code reading the entry must check for
                // kFacilitySource first. The packing needs columns below 256 and rows up to 127 to
                // fit int16_t.
                out.push_back({static_cast<int16_t>(kFacilitySource),
                               static_cast<int16_t>(sourceRow * 256 + sourceCol), 0});
                ++count;
            }
        }
        std::vector<TroopRef> carriers;
        collectLoadCarriersAt(carriers, list, index, sourceCol, sourceRow, false);
        for (TroopRef ref : carriers) {
            const int cl = troopRefList(ref);
            const int ci = troopRefIndex(ref);
            if (game_.supplyStock(game_.troop(cl, ci)) <= 0) continue;
            out.push_back({static_cast<int16_t>(cl), static_cast<int16_t>(ci), static_cast<int16_t>(cl)});
            ++count;
        }
        // If another troop already holds the troop's layer in this hex, the ground supplier is
        // left out, but the facility and carriers found so far still count.
        if (game_.isOtherTroopAt(sourceCol, sourceRow, type->layer(), list, index)) return count;
    }
    HexOccupant o{};
    // Only troops from lists below kCountryCount can supply here, and the troop cannot supply
    // itself.
    if (game_.unitAt(sourceCol, sourceRow, kGroundLayer, o) && o.country == country && o.list < kCountryCount &&
        !(o.list == list && o.index == index) && game_.canSupply(game_.troop(o.list, o.index), list, index, col, row)) {
        out.push_back(o);
        ++count;
    }
    return count;
}

// Adds to the list and returns the number of new entries, so a caller may collect into a list that
// already has some.
int VNQCCommandSession::collectLoadCarriersAt(std::vector<TroopRef>& out, int list, int index, int col, int row,
                                              bool ownCarrierOnly) const
{
    const size_t before = out.size();
    const int country = listCountry(list);
    std::vector<HexOccupant> examined;
    // A troop that cannot act by itself may change carriers only within its outermost carrier, so
    // that one is the sole starting point and the hex is not searched. Both variables start as the
    // troop itself; if they stay so, the loop below skips the entry.
    if (ownCarrierOnly && !game_.canTroopAct(list, index, false)) {
        int cl = list;
        int ci = index;
        game_.outermostCarrierOf(list, index, cl, ci);
        examined.push_back({static_cast<int16_t>(cl), static_cast<int16_t>(ci), static_cast<int16_t>(listCountry(cl))});
    } else if (game_.isOnMap(col, row)) {
        game_.unitsAt(col, row, examined);
        game_.facilityOccupants(col, row, examined);
    }
    for (const HexOccupant& u : examined) {
        if (u.country != country || (u.list == list && u.index == index)) continue;
        game_.collectLoadTargets(out, list, index, u.list, u.index);
    }
    return static_cast<int>(out.size() - before);
}

namespace {

// Walks the hex itself and then its six neighbours and keeps those the caller's test accepts. The
// list is appended to, and the result tells whether this call added something.
template <typename Qualifies>
bool collectMineHexes(const VNQCGame& game, std::vector<HexPoint>& out, int col, int row, Qualifies&& qualifies)
{
    bool any = false;
    const auto tryHex = [&](int c, int r) {
        // The map check must stay in front, because the tests passed in read the cell directly.
        if (!game.isOnMap(c, r) || !qualifies(c, r)) return;
        out.push_back({c, r});
        any = true;
    };
    tryHex(col, row);
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, col, row, d, game.mapWidth(), game.mapHeight());
        if (n.col >= 0) tryHex(n.col, n.row);
    }
    return any;
}

}  // namespace

bool VNQCCommandSession::collectLandMineHexes(std::vector<HexPoint>& out, int country, int col, int row,
                                              bool knownOnly) const
{
    return collectMineHexes(game_, out, col, row, [&](int c, int r) {
        // Reads through the const form of hexCell, as nothing is changed here.
        const HexCell& cell = std::as_const(game_).hexCell(c, r);
        if (!knownOnly) return cell.canHoldLandMines(game_.effectiveTerrain(c, r));
        // minesKnownBy has one bit per country: country 3 is tested with 1 << 3 = 8. The range
        // check keeps the shift within the bits for countries 0 to 7.
        return cell.mineKind == MinesLand && country >= 0 && country < 8 && (cell.minesKnownBy & (1 << country));
    });
}

bool VNQCCommandSession::collectNavalMineHexes(std::vector<HexPoint>& out, int country, int col, int row,
                                               bool knownOnly) const
{
    return collectMineHexes(game_, out, col, row, [&](int c, int r) {
        const HexCell& cell = std::as_const(game_).hexCell(c, r);
        if (!knownOnly) return cell.canHoldSeaMines(game_.effectiveTerrain(c, r));
        // Same test as for land mines with the other mine kind; a hex mined on land does not count
        // even if the country knows of it.
        return cell.mineKind == MinesSea && country >= 0 && country < 8 && (cell.minesKnownBy & (1 << country));
    });
}

// Finds targets for self-destruct weapons and keeps at most one per hex, with the neighbours
// before the troop's own hex. An entry therefore says that a hex is worth attacking, not that its
// troop is the only one there.
bool VNQCCommandSession::collectAttackTargets(std::vector<HexOccupant>& out, int list, int index, int col, int row,
                                              bool withNeighbours) const
{
    const TroopRecord& t = game_.troop(list, index);
    const UnitTypeRecord* type = typeOf(list, index);
    std::vector<int> slots;
    for (int i = 0; i < weaponSlotCount; ++i)
        if (type->hasWeapon(i) && t.ammunition[i] > 0 && type->weaponKind(game_.masterData(), i) == WeaponSelfDestruct)
            slots.push_back(i);
    if (slots.empty()) return false;
    const int country = listCountry(list);
    bool any = false;
    const auto examine = [&](int c, int r) {
        std::vector<HexOccupant> units;
        game_.unitsAt(c, r, units);
        for (const HexOccupant& u : units) {
            if (u.country == country) continue;
            // Allies are targets only under RuleAttackAllies, and kCivilSide is spared even then.
            // The visibility test applies to the others, since a hidden enemy must not show up as
            // a target.
            if (game_.isAllied(country, u.country)) {
                if (!game_.rule(RuleAttackAllies) || u.country == kCivilSide) continue;
            } else if (!game_.canCountrySeeTroop(country, u.list, u.index)) {
                continue;
            }
            const UnitTypeRecord* targetType = typeOf(u.list, u.index);
            if (!targetType) continue;
            // One loaded slot with a hit rate above 0 against this target class is enough.
            const bool hits = std::any_of(slots.begin(), slots.end(), [&](int s) {
                return type->weaponHitRate(game_.masterData(), s, targetType->targetClass()) > 0;
            });
            if (hits) {
                out.push_back(u);
                any = true;
                // This leaves the lambda, not the collector: the hex is done and the search goes
                // on with the next one.
                return;
            }
        }
    };
    if (withNeighbours) {
        for (int d = 0; d < 6; ++d) {
            HexPoint n{};
            hexNeighbour(n, col, row, d, game_.mapWidth(), game_.mapHeight());
            if (n.col >= 0) examine(n.col, n.row);
        }
    }
    if (game_.isOnMap(col, row)) examine(col, row);
    return any;
}

// Prefers move hexes already stored, in which case col and row are not used. Otherwise the path is
// traced in the current range, and with waypoints the stored route comes first.
bool VNQCCommandSession::buildCommandPath(std::vector<HexPoint>& out, int col, int row) const
{
    if (!moveHexes_.empty()) {
        out.insert(out.end(), moveHexes_.begin(), moveHexes_.end());
        return true;
    }
    if (!currentRange_) return false;
    if (waypoints_.empty()) return currentRange_->tracePath(col, row, out, -1);
    out.insert(out.end(), routeHexes_.begin(), routeHexes_.end());
    std::vector<HexPoint> rest;
    currentRange_->tracePath(col, row, rest, -1);
    out.insert(out.end(), rest.begin(), rest.end());
    // With waypoints, success is judged by the cost of the last hex. On failure the list may
    // already hold the route hexes, so a caller should drop it when the result is false.
    return currentRange_->costAt(col, row, -1) >= 0;
}

// ---- Further queries ----

bool VNQCCommandSession::canAttackTroop(int list, int index, int fromCol, int fromRow, int targetList,
                                        int targetIndex, bool afterMove, const VNQCMoveRange*)
{
    // Target numbers may be out of date by the time they are tested, so the index and the presence
    // of the troop are checked before it is used.
    if (targetIndex < 0 || targetIndex >= game_.troopCount(targetList)) return false;
    if (!VNQCGame::isTroopPresent(game_.troop(targetList, targetIndex))) return false;
    const int country = listCountry(list);
    const int target = listCountry(targetList);
    if (target == country) return false;
    if (game_.isAllied(country, target)) {
        if (!game_.rule(RuleAttackAllies) || target == kCivilSide) return false;
    } else if (!game_.canCountrySeeTroop(country, targetList, targetIndex)) {
        return false;
    }
    // After a move the weapon must have both flags; before it ArmamentOnAttack alone is enough. A
    // negative slot from chooseWeapon means that no weapon fits.
    const int required = afterMove ? (ArmamentAfterMove | ArmamentOnAttack) : ArmamentOnAttack;
    return battle_->chooseWeapon(game_, list, index, fromCol, fromRow, targetList, targetIndex, required) >= 0;
}

bool VNQCCommandSession::isGroundTargetTerrain(int col, int row) const
{
    return game_.effectiveTerrainType(col, row) != kNoTargetTerrain;
}

// Terrain decides first, and without checkUnits it decides alone. Otherwise the hex is refused
// only for another ground troop that the country can see, and only while stacking is off.
bool VNQCCommandSession::canGroundAttackHex(int country, int col, int row, bool checkUnits, int index) const
{
    const int terrain = game_.effectiveTerrainType(col, row);
    if (terrain == 0 || terrain == kNoTargetTerrain) return false;
    if (!checkUnits) return true;
    HexOccupant o{};
    if (!game_.unitAt(col, row, kGroundLayer, o)) return true;
    // A hidden troop does not stop the attack; a refusal here would give its position away.
    if (!game_.canCountrySeeTroop(country, o.list, o.index)) return true;
    if (o.list == country && o.index == index) return true;
    if (game_.rule(RuleStacking)) return true;
    return layerOf(o.list, o.index) != kGroundLayer;
}

bool VNQCCommandSession::canTransferToOtherCarrier(int list, int index) const
{
    const TroopRecord& t = game_.troop(list, index);
    if (!(t.flags & TroopCarried) || (t.flags & TroopActed)) return false;
    std::vector<TroopRef> carriers;
    collectLoadCarriersAt(carriers, list, index, t.col, t.row, true);
    // The carrier's list and index are stored one higher than their real values: list 0, index 4
    // is kept as 1 and 5. Without the subtraction the present carrier would pass for a different
    // one.
    const TroopRef present = makeTroopRef(t.carrierList - 1, t.carrierIndex - 1);
    return std::any_of(carriers.begin(), carriers.end(), [&](TroopRef r) { return r != present; });
}

bool VNQCCommandSession::isInInterceptArea(int list, int index, int col, int row) const
{
    const VNQCInterceptLayers* layers = game_.interceptLayers();
    if (!layers) return false;
    int k = layerOf(list, index);
    // Troops of reserve lists use areas of their own: layer 0 becomes 6, and the other layers
    // become 7. isExposedToInterception must map in the same way, or the two would read different
    // areas.
    if (isReserveList(list)) k = k == 0 ? 6 : 7;
    return layers->isInForeignArea(listCountry(list), col, row, k);
}

// A troop is exposed when it is inside a foreign area, alone on its layer in the hex, and seen
// there by a country that is not allied and whose area covers the hex.
bool VNQCCommandSession::isExposedToInterception(int col, int row, int list, int index) const
{
    // This call also makes sure that the intercept layers exist, which the reading of the area
    // bits below relies on.
    if (!isInInterceptArea(list, index, col, row)) return false;
    const int layer = layerOf(list, index);
    if (game_.isOtherTroopAt(col, row, layer, list, index)) return false;
    int k = layer;
    if (isReserveList(list)) k = k == 0 ? 6 : 7;
    const uint8_t bits = game_.interceptLayers()->areaBits(col, row, k);
    const int own = listCountry(list);
    for (int c = 0; c < kCountryCount; ++c) {
        // Each country has one bit in the area value: 5 stands for countries 0 and 2.
        if (c == own || game_.isAllied(own, c) || !(bits & (1 << c))) continue;
        if (game_.canCountrySeeTroopAt(c, list, index, col, row)) return true;
    }
    return false;
}

bool VNQCCommandSession::isMinedForTroop(int col, int row, int list, int index) const
{
    const int layer = layerOf(list, index);
    const HexCell& cell = std::as_const(game_).hexCell(col, row);
    if (cell.mineCount == 0) return false;
    // Mines matter only to the layer they are meant for: land mines to ground troops, sea mines to
    // troops on layer 4.
    return (layer == kGroundLayer && cell.mineKind == MinesLand) || (layer == 4 && cell.mineKind == MinesSea);
}

bool VNQCCommandSession::canFacilityResupply(int list, int index, int col, int row) const
{
    const FacilityRecord* f = game_.facilityAt(col, row);
    if (!f) return false;
    const TroopRecord& t = game_.troop(list, index);
    const int mobility = typeOf(list, index)->mobilityClass();
    const int country = listCountry(list);
    // Fuel comes first: if the troop needs it, the answer rests on refuelling alone and rearming
    // is not asked.
    if (game_.needsFuel(t)) return f->canRefuel(game_, country, mobility);
    return game_.needsRearming(t) && f->canRearm(game_, country, mobility);
}

// The country number also serves as the list number of the troop to be supplied, so the troop must
// be in its country's own list.
bool VNQCCommandSession::hasSupplyUnitAt(int country, int index, int sourceCol, int sourceRow, int col, int row) const
{
    std::vector<HexOccupant> units;
    game_.unitsAt(sourceCol, sourceRow, units);
    for (const HexOccupant& u : units)
        if (u.country == country && !(u.list == country && u.index == index) &&
            game_.canSupply(game_.troop(u.list, u.index), country, index, col, row))
            return true;
    return false;
}

bool VNQCCommandSession::canBuildRoadBetween(HexPoint a, HexPoint b) const
{
    if (!game_.isOnMap(a.col, a.row) || !game_.isOnMap(b.col, b.row)) return false;
    const auto roadGround = [&](HexPoint h) { return (game_.effectiveTerrain(h.col, h.row).flags & TerrainRoadBuilding) != 0; };
    const bool aGround = roadGround(a);
    const bool bGround = roadGround(b);
    const bool a53 = game_.effectiveTerrainType(a.col, a.row) == kRoadTerrain53;
    const bool b53 = game_.effectiveTerrainType(b.col, b.row) == kRoadTerrain53;
    // At least one end must have road-building ground; the other may have it too or be of terrain
    // 53. Two hexes of terrain 53 are refused.
    if (!((aGround && (bGround || b53)) || (bGround && (aGround || a53)))) return false;
    int direction = -1;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, a.col, a.row, d, game_.mapWidth(), game_.mapHeight());
        if (n.col == b.col && n.row == b.row) direction = d;
    }
    // No direction was found, so the hexes are not neighbours or are one and the same.
    if (direction < 0) return false;
    // A facility counts as a grade 3 road to every side. Elsewhere the cell's own mask and grade
    // for that side apply.
    const auto roadToward = [&](HexPoint h, int d, int& grade) {
        if (game_.facilityAt(h.col, h.row)) {
            grade = 3;
            return true;
        }
        const HexCell& cell = game_.hexCell(h.col, h.row);
        grade = cell.roadGrade[d];
        return (cell.roadMask & (1 << d)) != 0;
    };
    int gradeA = 0;
    int gradeB = 0;
    const bool roadA = roadToward(a, direction, gradeA);
    // Seen from b the shared side has the opposite direction, so the two cells are asked about the
    // same border.
    const bool roadB = roadToward(b, oppositeDirection(direction), gradeB);
    // There is work left unless both halves exist with a grade above 2. Grade 3 facing a facility
    // is finished, while grade 3 facing grade 2 can still be built.
    return !(roadA && roadB && gradeA > 2 && gradeB > 2);
}
