// The special actions of troops: destroy, jam, restore, reinforce, bridge,
// and the tests of civil transport and unloading next door.
#include "game/rules/troopactions.h"

#include "game/ai/commandsearches.h"
#include "game/ai/hexareawalker.h"
#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "game/rules/battle.h"
#include "game/rules/battleodds.h"
#include "game/rules/commandsession.h"
#include "game/rules/occupation.h"
#include "game/rules/windowservices.h"

#include <algorithm>
#include <cstring>

namespace {
// Both bits are tested through hasTypeFlag. Destroying accepts either one, reinforcing and
// bridging demand kConstructionFlag, and restoring treats the two differently: a type with
// kEngineerFlag may work on a neighbouring hex only if that hex is bridge-like.
constexpr unsigned kEngineerFlag = 0x0100;
constexpr unsigned kConstructionFlag = 0x1000;
// Unit type code for which restoring and reinforcing count the members of the troop instead of its
// strengthTenths.
constexpr int kEngineerCode = 38;
// Index of a terrain record. It is written into the cell when a bridge is built, and the same
// record supplies the new bridge's durability, base graphic and movement costs.
constexpr int kTemporaryBridgeTerrain = 53;
// Movement type against which the unloading hexes are tested, whatever the carrier's own movement
// type is.
constexpr int kInfantryMovement = 14;
constexpr int kDestroySound = 13;
constexpr unsigned kAfterMoveWeapon = 0x80;

// Categories that are worked on from next door and not from the hex itself. Both the destroy and
// the restore search leave out the troop's own hex when it falls in this group.
bool isBridgeLike(int category)
{
    return category == TerrainTemporaryBridge || category == TerrainBridge || category == TerrainDam ||
           category == TerrainShelter;
}

// Mask and grades are cleared together so that no grade outlives its road, and supply is marked
// dirty because the road net has changed.
void clearRoad(VNQCGame& game, int col, int row)
{
    HexCell& cell = game.hexCell(col, row);
    cell.roadMask = 0;
    std::memset(cell.roadGrade, 0, sizeof cell.roadGrade);
    game.setSupplyDirty(true);
}

// Every unit the jammer's weapon reaches that belongs to an enemy.
class JamVisitor : public VNQCHexAreaWalker {
public:
    JamVisitor(VNQCGame& game, int country) : VNQCHexAreaWalker(game), country_(country) {}
    // Holds one entry per unit, not per hex, so a hex with enemies in two layers adds two. The
    // caller filters it further before marking anyone.
    std::vector<HexOccupant> found;

protected:
    void visit(int col, int row) override
    {
        for (int layer = 0; layer < kAltitudeLayers; ++layer) {
            HexOccupant u{};
            if (!game_.unitAt(col, row, layer, u)) continue;
            const int c = listCountry(u.list);
            // The range test stands before isEnemy, so a list that belongs to no country is
            // dropped without being looked up in the relations.
            if (c == country_ || c >= kCountryCount || !game_.isEnemy(country_, c)) continue;
            found.push_back(u);
        }
    }

private:
    int country_;
};

}  // namespace

// ---- The base ----

VNQCTroopAction::VNQCTroopAction(VNQCGame& game, VNQCCommandSession& session, int list, int index)
    : game_(game), session_(session), list_(list), index_(index), country_(listCountry(list))
{
}

// Looks the record up by list and index on each call and keeps no pointer to it. The reference is
// writable even from const methods.
TroopRecord& VNQCTroopAction::troop() const { return game_.troop(list_, index_); }

// Can be null, which is why callers test the result before they read a field.
const UnitTypeRecord* VNQCTroopAction::type() const { return game_.masterData().unitType(troop().unitTypeId); }

bool VNQCTroopAction::isBlockedAt(int col, int row) const { return session_.isBlockedAt(list_, index_, col, row); }

// A troop whose type is not found counts as lacking the ability. With a mask of several bits, one
// matching bit would be enough.
bool VNQCTroopAction::hasTypeFlag(unsigned flag) const
{
    const UnitTypeRecord* t = type();
    return t && (t->abilities & flag) != 0;
}

void VNQCTroopAction::gainExperienceForMembers() { gainExperienceShown(session_, list_, index_, ExperienceGain::Members); }

// Decides only whether notices and their blasts appear. Durability, ownership, history and
// experience change the same way when it returns false.
bool VNQCTroopAction::noticesShown() const
{
    return game_.options().flag(OptShowBuildDialog) && session_.windowServices().isMainWindowShown();
}

// The sound option is handed to the animation, so with the animation switched off this blast is
// silent as well.
void VNQCTroopAction::showBlast(int col, int row)
{
    if (game_.options().flag(OptMapOnBombAnim))
        session_.windowServices().playBombAnimation(col, row, game_.options().flag(OptPlaySE), false);
}

// Unlike showBlast, the sound is played on its own and is heard even with the animation off. The
// animation then gets false for its sound argument, so the two do not overlap.
void VNQCTroopAction::showFinalBlast(int col, int row)
{
    if (game_.options().flag(OptPlaySE)) session_.windowServices().playSound(kDestroySound);
    if (game_.options().flag(OptMapOnBombAnim)) session_.windowServices().playBombAnimation(col, row, false, true);
}

// Gives the neighbours in direction order 0 to 5 and the hex itself last. A neighbour with a
// negative column lies off the map and is left out, so a hex with two such sides yields four
// neighbours plus itself, five entries.
std::vector<HexPoint> VNQCTroopAction::neighboursThenSelf(int col, int row) const
{
    std::vector<HexPoint> hexes;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, col, row, d, game_.mapWidth(), game_.mapHeight());
        if (n.col >= 0) hexes.push_back(n);
    }
    hexes.push_back({col, row});
    return hexes;
}

// The owner is a country number counted from 0, or negative for an object nobody owns. Hitting an
// ally's object calls breakAlliances, which is given no partner, while hitting a peace partner's
// object ends just the pact with that owner. The troop's own objects and owners beyond the
// countries change nothing.
void VNQCTroopAction::breakTreatiesOver(int owner, int col, int row)
{
    if (country_ >= kCountryCount) return;
    if (owner >= 0 && owner < kCountryCount && owner != country_) {
        if (game_.isAllied(country_, owner))
            breakAlliances(game_, country_);
        else if (game_.isAtPeace(country_, owner))
            breakPact(game_, country_, owner);
        return;
    }
    // Without an owner, the territory of the hex decides. Territory is stored as country plus one,
    // so a stored 3 means country 2.
    if (owner < 0 && game_.isHexOfPeacePartner(country_, col, row))
        breakPact(game_, country_, game_.hexCell(col, row).territory - 1);
}

// The caller owns the returned action. Null comes back for an index outside the list or a command
// not handled here. The index is checked at this point because the constructor takes it unchecked
// and troop() relies on it afterwards.
std::unique_ptr<VNQCTroopAction> makeTroopAction(VNQCGame& game, VNQCCommandSession& session, int command, int list,
                                                 int index)
{
    if (index < 0 || index >= game.troopCount(list)) return nullptr;
    switch (command) {
    case CommandDestroy: return std::make_unique<VNQCActionDestroy>(game, session, list, index);
    case CommandJam: return std::make_unique<VNQCActionJam>(game, session, list, index);
    case CommandRestore: return std::make_unique<VNQCActionRestore>(game, session, list, index);
    case CommandReinforce: return std::make_unique<VNQCActionReinforce>(game, session, list, index);
    case CommandBridge: return std::make_unique<VNQCActionBridge>(game, session, list, index);
    case CommandCivilTransport: return std::make_unique<VNQCActionCivilTransport>(game, session, list, index);
    case CommandUnloadAdjacent: return std::make_unique<VNQCActionUnloadAdjacent>(game, session, list, index);
    default: return nullptr;
    }
}

// ---- Destroy ----

bool VNQCActionDestroy::canDo(int col, int row, bool afterMove)
{
    if (isBlockedAt(col, row)) return false;
    std::vector<HexPoint> hexes;
    collectTargetHexes(hexes, col, row);
    // One demolition target in reach is enough. The bombing search below matters only for a troop
    // that has none.
    if (!hexes.empty()) return true;
    // Bombing needs the rule, a troop able to fight and a list that belongs to a country. The
    // target search is not started unless a loaded weapon has a range above zero.
    if (!game_.rule(RuleBombing) || !game_.canFight(troop()) || list_ >= kCountryCount) return false;
    if (maxLoadedBombingRange(game_, list_, index_, afterMove) <= 0) return false;
    (void)kAfterMoveWeapon;
    VNQCDestroyTargetSearch search(session_, list_, index_, col, row, afterMove, -1, true);
    search.run();
    return search.resultCount() > 0;
}

// Gathers what the troop can demolish from where it stands, as opposed to what it can bomb. It
// alters nothing, so canDo can call it for a hex the troop has not entered.
void VNQCActionDestroy::collectTargetHexes(std::vector<HexPoint>& out, int col, int row) const
{
    const bool builder = hasTypeFlag(kEngineerFlag) || hasTypeFlag(kConstructionFlag);
    if (game_.rule(RuleBombing) && builder) {
        for (HexPoint h : neighboursThenSelf(col, row)) {
            if (!isTargetHex(h.col, h.row)) continue;
            const bool self = h.col == col && h.row == row;
            const bool bridgeLike = isBridgeLike(game_.effectiveTerrain(h.col, h.row).category);
            // Bridge-like hexes qualify only as neighbours, other hexes only as the troop's own.
            // Standing on a road beside a bridge, the troop is offered both its own hex and the
            // bridge; a plain road next door is not offered, nor is a bridge it stands on.
            if ((bridgeLike && !self) || (!bridgeLike && self)) out.push_back(h);
        }
    }
    // A pillbox under a construction troop is offered even when the bombing rule is off. The loop
    // above may have added the same hex already, so it is looked for first to avoid a duplicate.
    if (hasTypeFlag(kConstructionFlag) && game_.effectiveTerrain(col, row).category == TerrainPillbox) {
        const bool already = std::any_of(out.begin(), out.end(), [&](HexPoint h) { return h.col == col && h.row == row; });
        if (!already) out.push_back({col, row});
    }
}

bool VNQCActionDestroy::isTargetHex(int col, int row) const
{
    if (!game_.isOnMap(col, row)) return false;
    // Where a facility stands it alone decides the answer, and the terrain tests further down are
    // not reached.
    if (const FacilityRecord* f = game_.facilityAt(col, row)) {
        if (f->durability == 0) return false;
        // An ownerless facility passes this block. The troop's own is refused, and an ally's is
        // refused unless the rule permits attacking allies.
        if (f->hasOwner()) {
            const int owner = f->ownerCountry();
            if (owner == country_) return false;
            if (!game_.rule(RuleAttackAllies) && owner < kCountryCount && country_ < kCountryCount &&
                game_.isAllied(country_, owner))
                return false;
        }
        if (game_.terrainRecord(f->terrainType).category == TerrainCapital && !game_.rule(RuleCapitalDestruction))
            return false;
        return true;
    }
    const int category = game_.effectiveTerrain(col, row).category;
    // Pillboxes and temporary bridges keep their durability in records of their own. A missing
    // record or a durability of zero leaves nothing to destroy.
    if (category == TerrainPillbox) {
        const int p = game_.findPillbox(col, row);
        return p >= 0 && game_.pillbox(p).durability > 0;
    }
    if (category == TerrainTemporaryBridge) {
        const int o = game_.findOverlayTerrain(col, row);
        return o >= 0 && game_.overlayTerrain(o).durability > 0;
    }
    // Everything else, permanent bridges included, is a target only through the road on it.
    return game_.hexCell(col, row).roadMask != 0;
}

// A missile spends nothing here, and a slot outside the weapon table is ignored. The count is
// tested before it is lowered because an unsigned byte at 0 would wrap to 255.
void VNQCActionDestroy::useShot(int slot, bool missile)
{
    if (missile || slot < 0 || slot >= weaponSlotCount) return;
    uint8_t& ammunition = troop().ammunition[slot];
    if (ammunition > 0) --ammunition;
}

// Empties the troop on the ground layer of the hex. If that is another troop, it also leaves the
// map and its record is destroyed; destroyTroop comes last because the steps before it still use
// the list and index.
void VNQCActionDestroy::killGroundTroop(int col, int row)
{
    HexOccupant u{};
    if (!game_.unitAt(col, row, kGroundLayer, u)) return;
    // The acting troop may be standing there itself. It only loses its members, since the rest of
    // the action still reaches its record through troop().
    if (u.list == list_ && u.index == index_) {
        uint8_t none[10] = {};
        game_.setMembers(list_, index_, none, kNoCause);
        return;
    }
    uint8_t none[10] = {};
    game_.setMembers(u.list, u.index, none, country_);
    game_.setUnitAt(col, row, kGroundLayer, 0, 0);
    destroyTroop(game_, u.list, u.index);
}

void VNQCActionDestroy::removeRoad(int col, int row) { clearRoad(game_, col, row); }

void VNQCActionDestroy::execute(int packedHex, int slot)
{
    // The column sits in the low 16 bits and the row in the high 16. For example, 0x0005000C is
    // column 12, row 5.
    const int col = packedHex & 0xFFFF;
    const int row = (packedHex >> 16) & 0xFFFF;
    if (!game_.isOnMap(col, row)) return;
    const int damage = game_.attackStrength(troop(), slot);
    // An attack too weak to do damage ends here, before a treaty is broken or a shot is spent.
    if (damage < 1) return;
    // List numbers above 99 are treated as missiles, which changes the use of ammunition and,
    // under the missile phase rule, the effect on treaties.
    const bool missile = list_ > 99;
    if (game_.facilityAt(col, row)) {
        destroyFacility(col, row, damage, missile, slot);
    } else {
        // A map object has no owner of its own, so the pact at stake is the one with the country
        // whose territory the hex is. Territory 0 becomes -1 and breaks nothing. The facility
        // branch settles treaties and ammunition by itself.
        const int territory = game_.hexCell(col, row).territory - 1;
        if (territory >= 0 && country_ < kCountryCount && game_.isHexOfPeacePartner(country_, col, row))
            breakPact(game_, country_, territory);
        damageMapObject(col, row, damage, game_.effectiveTerrain(col, row).category);
        useShot(slot, missile);
    }
    const int e = game_.scenarioEvents().findByHex(col, row);
    if (e >= 0 && game_.scenarioEvents().record(e).kind == ScenarioEvent::ObjectDestroyed &&
        game_.facilityAt(col, row) == nullptr)
        session_.windowServices().showScenarioEvent(e);
}

void VNQCActionDestroy::destroyFacility(int col, int row, int damage, bool missile, int slot)
{
    FacilityRecord* f = game_.facilityAt(col, row);
    // A full copy is taken because damageFacility changes the record, while the notice, the
    // capital test and the treaty check need the old values.
    const FacilityRecord before = *f;
    // The loss stops at zero. With durability 30, damage 12 leaves 18 and damage 45 leaves 0, and
    // in the second case a loss of 30 is passed on, not 45.
    const int after = before.durability < damage ? 0 : before.durability - damage;
    game_.history().addDestruction(list_, index_, after, before.durability, before.owner, before.terrainType);
    const bool wasCapital = game_.terrainRecord(before.terrainType).category == TerrainCapital;

    // The facility's troops share its loss; a destroyed one loses what it held.
    damageFacility(game_, col, row, before.durability - after);
    // The facility is looked up again after the damage, and the steps below allow for there being
    // none.
    f = game_.facilityAt(col, row);
    // A destroyed capital passes to the attacking country unless the rule leaves capitals without
    // an owner. The owner field holds country plus one, the form transferFacilityStats is given
    // too.
    if (after == 0 && wasCapital && f && !game_.rule(RuleCapitalOwnerless) && country_ < kCountryCount) {
        f->owner = static_cast<uint8_t>(country_ + 1);
        game_.transferFacilityStats(country_ + 1, f->terrainType, 0, false, -1);
    }
    if (noticesShown() && f) {
        showBlast(col, row);
        session_.windowServices().showFacilityNotice(*f, before, NoticeDestroyed);
        if (after == 0) showFinalBlast(col, row);
        session_.commandWindows().bringMainWindowToFront();
    }
    if (after == 0) {
        const int e = game_.scenarioEvents().findByHex(col, row);
        if (e >= 0 && game_.scenarioEvents().record(e).kind == ScenarioEvent::ObjectDestroyed)
            session_.windowServices().showScenarioEvent(e);
    }
    // Relations: a missile of the missile phase changes none.
    if (before.hasOwner()) {
        // A missile fired under the missile phase rule skips the treaty check for an owned
        // facility. In other cases the old owner counts, taken from the copy because the capital
        // step may have changed the field.
        if (!(missile && game_.rule(RuleMissilePhase))) breakTreatiesOver(before.ownerCountry(), col, row);
    } else {
        breakTreatiesOver(-1, col, row);
    }
    // Raised only on full destruction, so that mere damage does not ask for a victory check.
    if (after == 0) session_.raiseCommandFlags(static_cast<uint8_t>(game_.victoryCheckFlags()));
    useShot(slot, missile);
    gainExperienceForMembers();
}

// Pillboxes and temporary bridges wear down through their durability. Anything else has no such
// record here, so its road goes in a single hit however small the damage was.
void VNQCActionDestroy::damageMapObject(int col, int row, int damage, int category)
{
    if (category == TerrainPillbox || category == TerrainTemporaryBridge) {
        const bool pillbox = category == TerrainPillbox;
        const int n = pillbox ? game_.findPillbox(col, row) : game_.findOverlayTerrain(col, row);
        if (n < 0) return;
        // A reference into the record itself, so the assignment below stores the new durability.
        // It is computed as int first: 20 less 25 becomes 0 instead of wrapping in the byte.
        uint8_t& durability = pillbox ? game_.pillbox(n).durability : game_.overlayTerrain(n).durability;
        const int before = durability;
        const int after = before - damage < 1 ? 0 : before - damage;
        durability = static_cast<uint8_t>(after);
        game_.history().addDestruction(list_, index_, after, before, 0, game_.effectiveTerrainType(col, row));
        if (noticesShown()) {
            showBlast(col, row);
            session_.windowServices().showMapObjectNotice(category, col, row, after, before, NoticeDestroyed);
            if (after == 0) showFinalBlast(col, row);
            session_.commandWindows().bringMainWindowToFront();
        }
        // The object still stands, so terrain, road and occupants stay as they are.
        if (after > 0) {
            if (pillbox) gainExperienceForMembers();
            return;
        }
        if (pillbox) {
            demolishPillboxAndRoad(col, row);
            return;
        }
        // Copied, not referenced, so it does not depend on the record that removeOverlayTerrainAt
        // drops. The cell gets back the terrain, graphic and river saved when the bridge was
        // built.
        const OverlayTerrainRecord o = game_.overlayTerrain(n);
        HexCell& cell = game_.hexCell(col, row);
        cell.terrainType = o.formerTerrain;
        cell.graphic = o.formerGraphic;
        cell.river = o.formerRiver;
        game_.removeOverlayTerrainAt(col, row);
        removeRoad(col, row);
        // Whoever stood on the bridge is lost with it, without a test of whether the unit could
        // cross the restored terrain.
        killGroundTroop(col, row);
        gainExperienceForMembers();
        return;
    }
    removeRoad(col, row);
    if (noticesShown()) showFinalBlast(col, row);
    // On a river hex the ground unit survives only if its movement type still has a move value
    // there. The road must already be gone at this point, or the test would judge the hex with its
    // road.
    if (game_.hexCell(col, row).river != 0) {
        HexOccupant u{};
        if (game_.unitAt(col, row, kGroundLayer, u)) {
            const UnitTypeRecord* t = game_.masterData().unitType(game_.troop(u.list, u.index).unitTypeId);
            if (t && game_.terrainMoveValue(col, row, t->movementType) == 0) killGroundTroop(col, row);
        }
    }
    gainExperienceForMembers();
    HexCell& cell = game_.hexCell(col, row);
    // The change may leave ground that cannot hold land mines, so mines of that kind are cleared.
    // Other kinds are left alone.
    if (cell.mineKind == MinesLand && !cell.canHoldLandMines(game_.effectiveTerrain(col, row))) cell.clearMines();
}

// The terrain is replaced only while the hex still counts as a pillbox, but the road is removed in
// either case. Experience is gained only with the replacement.
void VNQCActionDestroy::demolishPillboxAndRoad(int col, int row)
{
    if (game_.effectiveTerrain(col, row).category == TerrainPillbox) {
        constexpr int kGroundAfterPillbox = 8;
        HexCell& cell = game_.hexCell(col, row);
        cell.terrainType = kGroundAfterPillbox;
        cell.graphic = game_.terrainRecord(kGroundAfterPillbox).graphic;
        gainExperienceForMembers();
        game_.removePillboxAt(col, row);
    }
    removeRoad(col, row);
}

// ---- Jam ----

bool VNQCActionJam::canDo(int, int, bool)
{
    // The hex does not matter: an ECM weapon and the fog of war rule are enough, and no test for a
    // blocked hex is made.
    return game_.rule(RuleFogOfWar) && game_.ecmWeaponSlot(troop()) >= 0;
}

// Works from the troop's own hex and finds the weapon slot itself, so both arguments go unused.
// One shot is spent even if no enemy is in range.
void VNQCActionJam::execute(int, int)
{
    const int slot = game_.ecmWeaponSlot(troop());
    const UnitTypeRecord* t = type();
    if (slot < 0 || !t || country_ >= kCountryCount) return;
    JamVisitor walk(game_, country_);
    walk.run(troop().col, troop().row, t->weaponRange(game_.masterData(), slot));
    for (const HexOccupant& u : walk.found) {
        // Lists from 100 up are not marked, nor are units in the underwater layer or units whose
        // type is unknown.
        if (u.list >= 100) continue;
        const UnitTypeRecord* ut = game_.masterData().unitType(game_.troop(u.list, u.index).unitTypeId);
        if (!ut || ut->layer() == kUnderwaterLayer) continue;
        // One bit stands for each jamming country, so country 2 sets 1 << 2, which is 4. Jamming
        // the same unit twice adds nothing, and marks of other countries are kept.
        game_.troop(u.list, u.index).jammed |= static_cast<uint8_t>(1u << country_);
    }
    if (troop().ammunition[slot] > 0) --troop().ammunition[slot];
    gainExperienceForMembers();
    // Sighting and zones are recomputed after the marks are set, so that both work from the jammed
    // state.
    game_.recomputeSightingForCurrent();
    game_.recomputeZones();
    game_.history().addJamming(list_, index_);
}

// ---- Restore and reinforce ----

namespace {

// The durability record of a pillbox or temporary bridge at the hex.
uint8_t* mapObjectDurability(VNQCGame& game, int col, int row)
{
    // The pointer leads into the stored record, so a caller that writes through it changes the
    // object. Null means the hex has another category or its record is missing.
    const int category = game.effectiveTerrain(col, row).category;
    if (category == TerrainPillbox) {
        const int p = game.findPillbox(col, row);
        return p >= 0 ? &game.pillbox(p).durability : nullptr;
    }
    if (category == TerrainTemporaryBridge) {
        const int o = game.findOverlayTerrain(col, row);
        return o >= 0 ? &game.overlayTerrain(o).durability : nullptr;
    }
    return nullptr;
}

}  // namespace

bool VNQCActionRestore::canDo(int col, int row, bool)
{
    if (isBlockedAt(col, row)) return false;
    std::vector<HexPoint> hexes;
    collectTargetHexes(hexes, col, row);
    return !hexes.empty();
}

// Offers damaged objects only. The troop's own hex is skipped when bridge-like, and a type with
// the engineer flag is held to bridge-like neighbours even if it also has the construction flag.
void VNQCActionRestore::collectTargetHexes(std::vector<HexPoint>& out, int col, int row) const
{
    const bool engineer = hasTypeFlag(kEngineerFlag);
    if (!engineer && !hasTypeFlag(kConstructionFlag)) return;
    for (HexPoint h : neighboursThenSelf(col, row)) {
        const TerrainRecord& terrain = game_.effectiveTerrain(h.col, h.row);
        const int category = terrain.category;
        const bool self = h.col == col && h.row == row;
        if (self && isBridgeLike(category)) continue;
        if (!self && engineer && !isBridgeLike(category)) continue;
        // Relies on the order of the categories: those above TerrainBuilding are looked up as
        // facilities, so moving an entry across that limit would change what can be restored.
        if (category > TerrainBuilding) {
            const FacilityRecord* f = game_.facilityAt(h.col, h.row);
            if (!f) continue;
            // Ownerless facilities and those of the troop's own country or an ally may be
            // restored.
            if (f->hasOwner() && f->ownerCountry() != country_ &&
                !(country_ < kCountryCount && f->ownerCountry() < kCountryCount && game_.isAllied(country_, f->ownerCountry())))
                continue;
            // Restoring ends at destructionDurability. Raising an object beyond that level is the
            // work of reinforcing.
            if (f->durability < game_.terrainRecord(f->terrainType).destructionDurability) out.push_back(h);
        } else if (category == TerrainPillbox || category == TerrainTemporaryBridge) {
            // The helper returns a writable pointer and so needs a non-const game. Here the value
            // is only read.
            const uint8_t* d = mapObjectDurability(const_cast<VNQCGame&>(game_), h.col, h.row);
            if (d && *d < terrain.destructionDurability) out.push_back(h);
        }
    }
}

void VNQCActionRestore::execute(int col, int row)
{
    const UnitTypeRecord* t = type();
    if (!t || !game_.isOnMap(col, row)) return;
    // With the engineer code, 8 members restore 80 points. Other types contribute their
    // strengthTenths.
    const int amount = t->code == kEngineerCode ? troop().memberCount() * 10 : troop().strengthTenths(*t);
    if (FacilityRecord* f = game_.facilityAt(col, row)) {
        const FacilityRecord before = *f;
        const TerrainRecord& terrain = game_.terrainRecord(f->terrainType);
        const int full = terrain.destructionDurability;
        // The sum is limited as an int before it is narrowed to a byte. With 70 present, 80 added
        // and a full value of 100, the result is 100.
        f->durability = static_cast<uint8_t>(std::min(full, f->durability + amount));
        game_.history().addRestoration(list_, index_, f->durability, before.durability, full, f->owner, f->terrainType);
        if (noticesShown()) {
            session_.windowServices().showFacilityNotice(*f, before, NoticeRestored);
            session_.commandWindows().bringMainWindowToFront();
        }
        const bool building = terrain.category == TerrainTemporaryBase && f->disabled;
        // A facility returns to service only on reaching full durability, and only if it was in
        // state 1 or was a disabled temporary base. Resetting both fields keeps a later
        // restoration from adding its income again.
        if (f->durability >= full && (f->state == 1 || building)) {
            game_.setSupplyDirty(true);
            f->state = 0;
            if (terrain.category == TerrainTemporaryBase) f->disabled = 0;
            if (f->hasOwner()) {
                game_.addFacilityIncomeStat(f->owner, f->terrainType);
                // The facility's index is found by pointer distance from the first one, which
                // holds only while the facilities lie in one contiguous block.
                game_.markFacilitySighting(static_cast<int>(f - &game_.facility(0)));
            }
        }
    } else if (uint8_t* d = mapObjectDurability(game_, col, row)) {
        const int before = *d;
        const int full = game_.effectiveTerrain(col, row).destructionDurability;
        *d = static_cast<uint8_t>(std::min(full, before + amount));
        game_.history().addRestoration(list_, index_, *d, before, full, 0, game_.effectiveTerrainType(col, row));
        if (noticesShown()) {
            session_.windowServices().showMapObjectNotice(game_.effectiveTerrain(col, row).category, col, row, *d,
                                                          before, NoticeRestored);
            session_.commandWindows().bringMainWindowToFront();
        }
    }
    gainExperienceForMembers();
}

bool VNQCActionReinforce::canDo(int col, int row, bool)
{
    if (!game_.rule(RuleReinforcement) || isBlockedAt(col, row)) return false;
    std::vector<HexPoint> hexes;
    collectTargetHexes(hexes, col, row);
    return !hexes.empty();
}

void VNQCActionReinforce::collectTargetHexes(std::vector<HexPoint>& out, int col, int row) const
{
    // Each reinforcement costs one unit of engineer ammunition, so a troop with none left has no
    // targets.
    if (!hasTypeFlag(kConstructionFlag) || game_.engineerAmmunition(troop()) <= 0) return;
    for (HexPoint h : neighboursThenSelf(col, row)) {
        if (const FacilityRecord* f = game_.facilityAt(h.col, h.row)) {
            // Unlike restoring, reinforcing leaves ownerless facilities out.
            if (!f->hasOwner()) continue;
            const int owner = f->ownerCountry();
            if (owner != country_ && !(country_ < kCountryCount && owner < kCountryCount && game_.isAllied(country_, owner)))
                continue;
            const TerrainRecord& terrain = game_.terrainRecord(f->terrainType);
            // Reinforcing begins where restoring ends. With a normal value of 100 and a ceiling of
            // 150, durability 99 must be restored first, 100 to 149 can be reinforced and 150 is
            // finished.
            if (f->durability >= terrain.destructionDurability && f->durability < terrain.durabilityCeiling)
                out.push_back(h);
        } else if (const uint8_t* d = mapObjectDurability(const_cast<VNQCGame&>(game_), h.col, h.row)) {
            const TerrainRecord& terrain = game_.effectiveTerrain(h.col, h.row);
            if (*d >= terrain.destructionDurability && *d < terrain.durabilityCeiling) out.push_back(h);
        }
    }
}

void VNQCActionReinforce::execute(int col, int row)
{
    const UnitTypeRecord* t = type();
    if (!t || !game_.isOnMap(col, row)) return;
    // A member with the engineer code adds 5 points, half of what it restores. Other types add the
    // same amount as when restoring.
    const int amount = t->code == kEngineerCode ? troop().memberCount() * 5 : troop().strengthTenths(*t);
    if (FacilityRecord* f = game_.facilityAt(col, row)) {
        const FacilityRecord before = *f;
        const int ceiling = game_.terrainRecord(f->terrainType).durabilityCeiling;
        f->durability = static_cast<uint8_t>(std::min(ceiling, f->durability + amount));
        game_.history().addReinforcing(list_, index_, f->durability, before.durability, ceiling, f->owner,
                                       f->terrainType);
        if (noticesShown()) {
            session_.windowServices().showFacilityNotice(*f, before, NoticeReinforced);
            session_.commandWindows().bringMainWindowToFront();
        }
    } else if (uint8_t* d = mapObjectDurability(game_, col, row)) {
        const int before = *d;
        const int ceiling = game_.effectiveTerrain(col, row).durabilityCeiling;
        *d = static_cast<uint8_t>(std::min(ceiling, before + amount));
        game_.history().addReinforcing(list_, index_, *d, before, ceiling, 0, game_.effectiveTerrainType(col, row));
        if (noticesShown()) {
            session_.windowServices().showMapObjectNotice(game_.effectiveTerrain(col, row).category, col, row, *d,
                                                          before, NoticeReinforced);
            session_.commandWindows().bringMainWindowToFront();
        }
    } else {
        // With nothing to strengthen, the method leaves before experience, ammunition and stock
        // are touched.
        return;
    }
    gainExperienceForMembers();
    game_.useEngineerAmmunition(troop(), 1);
    // The country's secondStock rises by the same number as the ammunition used, as it does with
    // the 3 units of a bridge. The two figures should be changed together.
    if (country_ < kCountryCount) game_.country(country_).secondStock += 1;
}

// ---- Bridge ----

int neighbourDirection(const VNQCGame& game, HexPoint a, HexPoint b)
{
    // Tries the six directions from a until one leads to b. A neighbour off the map has a negative
    // column and cannot match a hex on it.
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, a.col, a.row, d, game.mapWidth(), game.mapHeight());
        if (n.col == b.col && n.row == b.row) return d;
    }
    // The hexes are not adjacent, or they are the same hex. Callers must test for this before
    // using the result as a direction.
    return -1;
}

void collectOppositeNeighbours(const VNQCGame& game, std::vector<HexPoint>& out, int bridgeCol, int bridgeRow, int col,
                               int row)
{
    const int a = neighbourDirection(game, {col, row}, {bridgeCol, bridgeRow});
    if (a < 0) return;
    for (int k = 2; k <= 4; ++k) {
        HexPoint n{};
        hexNeighbour(n, bridgeCol, bridgeRow, (a + k) % 6, game.mapWidth(), game.mapHeight());
        if (n.col >= 0) out.push_back(n);
    }
}

// Gives the offset added to the base graphic for a bridge joining two sides of its hex. The table
// is symmetric, so the ends can be swapped: 0 to 3 and 3 to 0 both give 2. Equal or adjacent
// sides, such as 0 and 1, have no picture and give -1.
int temporaryBridgeGraphic(int entry, int exit)
{
    static const int kTable[6][6] = {
        {-1, -1, 8, 2, 4, -1}, {-1, -1, -1, 7, 0, 3}, {8, -1, -1, -1, 6, 1},
        {2, 7, -1, -1, -1, 5}, {4, 0, 6, -1, -1, -1}, {-1, 3, 1, 5, -1, -1},
    };
    // Also catches the -1 that neighbourDirection returns for hexes that do not touch.
    if (entry < 0 || entry > 5 || exit < 0 || exit > 5) return -1;
    return kTable[entry][exit];
}

// Used both to offer a hex and again just before building. The terrain must permit bridging, and
// the units already there, in whatever layer, must be able to move on the bridge terrain; a unit
// of unknown type rules the hex out.
bool VNQCActionBridge::canBridgeAt(int col, int row) const
{
    if (!game_.isOnMap(col, row) || !(game_.effectiveTerrain(col, row).flags & TerrainBridging)) return false;
    const TerrainRecord& bridge = game_.terrainRecord(kTemporaryBridgeTerrain);
    for (int layer = 0; layer < kAltitudeLayers; ++layer) {
        HexOccupant u{};
        if (!game_.unitAt(col, row, layer, u)) continue;
        const UnitTypeRecord* t = game_.masterData().unitType(game_.troop(u.list, u.index).unitTypeId);
        if (!t || bridge.moveCost[t->movementType] == 0) return false;
    }
    return true;
}

void VNQCActionBridge::collectBridgeHexes(std::vector<HexPoint>& out, int col, int row) const
{
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, col, row, d, game_.mapWidth(), game_.mapHeight());
        if (n.col < 0) continue;
        HexOccupant u{};
        if (game_.unitAt(n.col, n.row, kGroundLayer, u)) {
            const int c = listCountry(u.list);
            // A ground unit on the site must be the country's own or an ally's. Other layers are
            // not tested for ownership, only for movement in canBridgeAt.
            if (c != country_ && !(c < kCountryCount && country_ < kCountryCount && game_.isAllied(country_, c))) continue;
        }
        if (canBridgeAt(n.col, n.row)) out.push_back(n);
    }
}

bool VNQCActionBridge::canDo(int col, int row, bool)
{
    // More than 2 units of ammunition are required because building uses 3.
    if (!hasTypeFlag(kConstructionFlag) || game_.engineerAmmunition(troop()) <= 2 || isBlockedAt(col, row)) return false;
    std::vector<HexPoint> hexes;
    collectBridgeHexes(hexes, col, row);
    return !hexes.empty();
}

// Both hexes are packed like the target of a destroy order, column low and row high. The site is
// tested again before anything is changed, so a refused order costs nothing.
void VNQCActionBridge::execute(int packedBridgeHex, int packedFarBank)
{
    const HexPoint bridge{packedBridgeHex & 0xFFFF, (packedBridgeHex >> 16) & 0xFFFF};
    const HexPoint farBank{packedFarBank & 0xFFFF, (packedFarBank >> 16) & 0xFFFF};
    if (!canBridgeAt(bridge.col, bridge.row)) return;
    HexCell& cell = game_.hexCell(bridge.col, bridge.row);
    OverlayTerrainRecord record{};
    record.col = bridge.col;
    record.row = bridge.row;
    // A new bridge starts at the normal full value, so it can be reinforced at once but needs no
    // restoring.
    record.durability = game_.terrainRecord(kTemporaryBridgeTerrain).destructionDurability;
    // The old terrain, graphic and river must be saved before the cell is overwritten below,
    // because destroying the bridge puts them back from this record.
    record.formerTerrain = cell.terrainType;
    record.formerGraphic = static_cast<uint8_t>(cell.graphic);
    record.formerRiver = static_cast<uint8_t>(cell.river);
    cell.terrainType = kTemporaryBridgeTerrain;
    cell.river = 0;
    // The side of the bridge hex that faces the troop. It is -1 if the troop is not next to the
    // site.
    const int entry = neighbourDirection(game_, bridge, {troop().col, troop().row});
    int exit = -1;
    // The far bank must lie two to four sides round from the entry, which rules out the entry and
    // the sides beside it. With entry 1, the exits 3, 4 and 5 are accepted.
    for (int k = 2; k <= 4 && entry >= 0; ++k) {
        HexPoint n{};
        hexNeighbour(n, bridge.col, bridge.row, (entry + k) % 6, game_.mapWidth(), game_.mapHeight());
        if (n.col == farBank.col && n.row == farBank.row) {
            exit = (entry + k) % 6;
            break;
        }
    }
    // If the far bank fits none of those sides, the bridge runs straight across: entry 1 gets exit
    // 4.
    if (exit < 0 && entry >= 0) exit = (entry + 3) % 6;
    const int graphic = temporaryBridgeGraphic(entry, exit);
    // A pair without a picture yields -1, which is raised to 0 so that the graphic cannot fall
    // below the bridge's own range.
    cell.graphic = static_cast<uint16_t>(game_.terrainRecord(kTemporaryBridgeTerrain).graphic + std::max(graphic, 0));
    game_.overlayTerrains().push_back(record);
    gainExperienceForMembers();
    game_.useEngineerAmmunition(troop(), 3);
    if (country_ < kCountryCount) game_.country(country_).secondStock += 3;
    game_.history().addBridgeBuilt(list_, index_);
    game_.setSupplyDirty(true);
}

// ---- Civil transport and unloading next door ----

void VNQCActionCivilTransport::collectTargetHexes(std::vector<HexPoint>& out, int col, int row) const
{
    for (HexPoint h : neighboursThenSelf(col, row)) {
        HexOccupant u{};
        // Only ground units of the civil list can be picked up.
        if (!game_.unitAt(h.col, h.row, kGroundLayer, u) || u.list != kCivilList) continue;
        const bool self = h.col == col && h.row == row;
        // A neighbour must be reachable through an open, connected hex side. The troop's own hex
        // has no side to cross and skips this test.
        if (!self) {
            const int d = neighbourDirection(game_, {col, row}, h);
            if (d < 0 || !game_.isHexSideOpen(col, row, d) || !game_.areHexesConnected(col, row, d, country_)) continue;
        }
        if (game_.canLoadTroop(kCivilList, u.index, list_, index_, col, row, false)) out.push_back(h);
    }
}

bool VNQCActionCivilTransport::canDo(int col, int row, bool)
{
    // The country bound is checked before isAllied, so a list without a country does not reach the
    // relations. A country that is not allied with the civil list cannot transport its troops.
    if (isBlockedAt(col, row) || country_ >= kCountryCount || !game_.isAllied(country_, kCivilList)) return false;
    std::vector<HexPoint> hexes;
    collectTargetHexes(hexes, col, row);
    return !hexes.empty();
}

void VNQCActionUnloadAdjacent::collectTargetHexes(std::vector<HexPoint>& out, int col, int row) const
{
    const UnitTypeRecord* t = type();
    // The carrier must be able to base at the hex it stands on, by its mobility class. Otherwise
    // no hex is offered, not even a free neighbour.
    if (!t || !game_.canBaseAtByClass(t->mobilityClass(), col, row, country_)) return;
    const bool ground = t->layer() == kGroundLayer;
    for (HexPoint h : neighboursThenSelf(col, row)) {
        const bool self = h.col == col && h.row == row;
        // A ground carrier takes up the ground layer of its own hex, so it must unload next door.
        // A carrier in another layer may also unload beneath itself.
        if (self && ground) continue;
        HexOccupant u{};
        // Only a unit the country can see closes a hex. One it cannot see leaves the hex on the
        // list, so the choice of targets does not give the hidden unit away. The carrier does not
        // count as an obstacle to itself.
        if (game_.unitAt(h.col, h.row, kGroundLayer, u) && !(u.list == list_ && u.index == index_) &&
            game_.canCountrySeeTroop(country_, u.list, u.index))
            continue;
        if (game_.terrainMoveValue(h.col, h.row, kInfantryMovement) <= 0) continue;
        if (!self) {
            const int d = neighbourDirection(game_, {col, row}, h);
            if (d < 0 || !game_.isHexSideOpen(col, row, d) || !game_.areHexesConnected(col, row, d, country_)) continue;
        }
        out.push_back(h);
    }
}

bool VNQCActionUnloadAdjacent::canDo(int col, int row, bool)
{
    // Without a neutral troop aboard there is nothing to unload, so the hexes are not searched.
    if (isBlockedAt(col, row) || !troop().carriesNeutralTroop()) return false;
    std::vector<HexPoint> hexes;
    collectTargetHexes(hexes, col, row);
    return !hexes.empty();
}
