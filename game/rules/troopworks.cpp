// The executions on the commanding troop of the commands that change the
// shape of troops or of the map (merge, split, pillbox, temporary base,
// mine clearing, civil transport and the delivery of transport troops),
// and of store, load, the changes of arms, transform and supply.
#include "game/rules/troopactions.h"

#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "game/data/scenariotables.h"
#include "game/rules/battle.h"
#include "game/rules/battleodds.h"
#include "game/rules/commandrules.h"
#include "game/rules/commandsession.h"
#include "game/rules/mergesplit.h"
#include "game/rules/occupation.h"
#include "game/rules/windowservices.h"

#include <algorithm>
#include <cstring>

namespace {
// Index into the terrain table, written both to the hex and to the facility record of a temporary
// base; the two must stay the same number.
constexpr int kTemporaryBaseTerrain = 58;
// Hits passed to the mines when a whole troop comes onto the hex (split, civil boarding and
// unloading). A merge passes the number of members moved instead.
constexpr int kMaxMineHits = 10;

const UnitTypeRecord* typeOf(VNQCGame& game, const TroopRecord& t) { return game.masterData().unitType(t.unitTypeId); }

// The layer comes from the unit type; a troop whose type id finds no record counts as a ground
// troop.
int layerOf(VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = typeOf(game, t);
    return type ? type->layer() : kGroundLayer;
}

// For a troop whose strength has reached zero. Its slot on the hex is given up while the record
// still exists, then the troop is destroyed and the running command is told of the loss through
// its flags.
void removeTroop(VNQCCommandSession& session, int list, int index)
{
    session.leaveLayerSlot(list, index);
    session.battle().destroyTroop(session.game(), list, index);
    session.raiseCommandFlags(CommandTroopLost);
}

// The step fuel of a merge or split onto the hex.
int stepFuelAt(VNQCGame& game, const TroopRecord& t, int col, int row, bool fastMove, int cost)
{
    const UnitTypeRecord* type = typeOf(game, t);
    // An unknown type costs no fuel, so the merge or split goes on without a charge.
    if (!type) return 0;
    const int g = game.terrainMoveValue(col, row, type->movementType);
    // A pack number outside the table falls back to pack 0, which keeps the index into packs
    // within bounds.
    const int pack = t.pack < armamentPackCount ? t.pack : 0;
    return mergeStepFuel(g, fastMove, cost, type->packs[pack].normalMove);
}

// Mines of the hex go off on a troop that came onto it.
void minesOnArrival(VNQCCommandSession& session, int col, int row, int list, int index, int hits)
{
    VNQCGame& game = session.game();
    // Whether mines count depends on the troop as well as on the hex, so one hex can be harmless
    // to one troop and mined for another.
    if (!session.isMinedForTroop(col, row, list, index)) return;
    if (VNQCHexBitSet* dirty = game.dirtyHexes()) dirty->set(col, row);
    // The notice is picked from the hex's mine kind before the mines are detonated below, and only
    // the local player's own troops cause one.
    if (listCountry(list) == game.localCountry())
        session.commandWindows().showEventNotice(game.hexCell(col, row).mineKind == MinesSea ? NoticeSeaMines
                                                                                               : NoticeLandMines,
                                                 list, index);
    session.detonateMinesOnTroop(col, row, list, index, hits);
}

// A pact border crossed between the two hexes ends the pact.
void breakPactAcross(VNQCCommandSession& session, int col, int row, int fromCol, int fromRow, int country)
{
    VNQCGame& game = session.game();
    // The country number is checked first because it indexes per-country data; troops of lists
    // beyond the countries have no pacts to break.
    if (country >= kCountryCount || !game.isPactBorderBetween(col, row, fromCol, fromRow, country)) return;
    // Territory holds the country number plus one: 3 means country 2, and 0 (unowned) gives -1,
    // which the next check turns away.
    const int owner = game.hexCell(col, row).territory - 1;
    if (owner < 0 || owner >= kCountryCount) return;
    breakPact(game, country, owner);
    session.commandWindows().showEventNotice(NoticePactBroken, country, owner);
    session.commandWindows().bringMainWindowToFront();
}

// Bit s is set when the unit type's current pack has ammunition for slot s. It reads the type's
// table, not what the troop has left, so an emptied slot still counts: ammunition in slots 0 and 2
// gives 1 + 4 = 5.
std::uint8_t slotsWithAmmunition(VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = typeOf(game, t);
    if (!type) return 0;
    const int pack = t.pack < armamentPackCount ? t.pack : 0;
    std::uint8_t bits = 0;
    for (int s = 0; s < weaponSlotCount; ++s)
        if (type->packs[pack].ammunition[s] > 0) bits = static_cast<std::uint8_t>(bits | (1 << s));
    return bits;
}

}  // namespace

void gainExperienceShown(VNQCCommandSession& session, int list, int index, ExperienceGain gain)
{
    VNQCGame& game = session.game();
    TroopRecord& t = game.troop(list, index);
    // Kept before the gain, because the gain functions change the record in place and the level
    // effect needs both values.
    const int before = t.experience;
    switch (gain) {
    case ExperienceGain::Members: game.gainExperienceForMembers(t); break;
    case ExperienceGain::Small: game.gainExperienceSmall(t); break;
    case ExperienceGain::Large: game.gainExperienceLarge(t); break;
    }
    showLevelEffect(game, session.windowServices(), list, index, before, game.troop(list, index).experience,
                    session.isThreadCommand());
}

// ---- Merge and split ----

void mergeTroops(VNQCCommandSession& session, int partnerList, int partnerIndex, int total, bool fastMove, int cost)
{
    VNQCGame& game = session.game();
    const int list = session.selectedList();
    const int index = session.selectedIndex();
    // The selected troop gives and the partner receives, so both indexes must be valid before any
    // record is touched.
    if (partnerIndex < 0 || partnerIndex >= game.troopCount(partnerList) || index < 0) return;
    TroopRecord& t = game.troop(list, index);
    TroopRecord& p = game.troop(partnerList, partnerIndex);
    const UnitTypeRecord* partnerType = typeOf(game, p);
    if (!partnerType) return;
    const int levelBefore = p.experience;
    // Fuel is worked out for the selected troop stepping onto the partner's hex, before the
    // numbers of either troop change.
    const int fuel = stepFuelAt(game, t, p.col, p.row, fastMove, cost);
    const int moved = mergeTroopNumbers(t, p, total, fuel, partnerType->formationSize, slotsWithAmmunition(game, t));
    showLevelEffect(game, session.windowServices(), partnerList, partnerIndex, levelBefore, p.experience,
                    session.isThreadCommand());
    // By now the numbers have been merged, so the count recorded is what remains in the giving
    // troop.
    game.history().addMerge(partnerList, partnerIndex, t.memberCount());
    // Only newcomers can set off mines: nothing happens when no member moved, and 3 moved members
    // pass 3 as the hits.
    if (moved > 0) minesOnArrival(session, p.col, p.row, partnerList, partnerIndex, moved);
    breakPactAcross(session, p.col, p.row, t.col, t.row, listCountry(list));
    // Read again after the mines, which may have wiped out the partner. A survivor has acted for
    // this turn; a destroyed one is removed.
    TroopRecord& after = game.troop(partnerList, partnerIndex);
    if (after.totalStrength() > 0)
        game.markActed(partnerList, partnerIndex, game.progress().currentCountry);
    else
        removeTroop(session, partnerList, partnerIndex);
}

// The new troop is built as a full copy of the selected one, the numbers are divided between the
// two, and the copy is then put on the target hex. There it faces mines, interception and ambush
// in that order, each later danger only if it still has strength.
int splitTroop(VNQCCommandSession& session, int col, int row, int count, bool fastMove, int cost)
{
    VNQCGame& game = session.game();
    const int list = session.selectedList();
    const int index = session.selectedIndex();
    // All arguments are checked before a slot is taken, so a refused split leaves no empty slot
    // behind.
    if (index < 0 || !game.isOnMap(col, row) || count < 1) return -1;
    const int n = game.takeTroopSlot(list);
    if (n < 0) return -1;
    TroopRecord copy = game.troop(list, index);
    // The copy needs a serial of its own, or two troops of the country would share one.
    copy.serial = static_cast<std::uint16_t>(game.nextTroopSerial(listCountry(list)));
    // The copy still has the source's type and pack here, so the fuel is that of the original
    // troop stepping to the target hex.
    const int fuel = stepFuelAt(game, copy, col, row, fastMove, cost);
    TroopRecord& t = game.troop(list, index);
    splitTroopNumbers(t, copy, count, fuel);
    copy.col = static_cast<std::uint8_t>(col);
    copy.row = static_cast<std::uint8_t>(row);
    // The flags came over with the copy. The source may stand in a facility or ride a carrier, but
    // the new troop stands in the open on its hex, so both bits are cleared.
    copy.flags = static_cast<std::uint16_t>(copy.flags & ~(TroopInFacility | TroopCarried));
    // The record must be in its slot before the calls below, which find the new troop by list and
    // index.
    game.troop(list, n) = copy;
    session.takeLayerSlot(list, n);
    game.history().addSplit(list, n, game.troop(list, index).memberCount());
    minesOnArrival(session, col, row, list, n, kMaxMineHits);

    // Interception needs three things: the rule is on, the mines left someone alive, and the hex
    // is exposed to interception for this troop.
    if (game.rule(RuleInterception) && game.troop(list, n).totalStrength() > 0 &&
        session.isExposedToInterception(col, row, list, n)) {
        std::vector<TroopRef> interceptors;
        if (session.collectInterceptors(n, interceptors)) session.fightInterceptions(list, n, CommandSplit, interceptors);
    }
    if (game.troop(list, n).totalStrength() > 0 && session.isSplitAmbushPending()) {
        const TroopRef a = session.ambusher();
        session.battle().fightAmbush(game, troopRefList(a), troopRefIndex(a), list, n);
        if (listCountry(list) == game.localCountry())
            session.commandWindows().showEventNotice(NoticeAmbushed, list, n);
        // A troop wiped out by an ambush during a threaded command leaves a mark on the hex, one
        // bit per layer: layer 2 sets the bit of value 4. The type is read from the dead troop's
        // record, which is why removal waits until the end.
        if (game.troop(list, n).totalStrength() == 0 && session.isThreadCommand())
            game.hexCell(col, row).marks15 |= static_cast<std::uint8_t>(1 << layerOf(game, game.troop(list, n)));
    }
    const TroopRecord& from = game.troop(list, index);
    // The border was crossed even if the new troop died on arrival, so the pact is tested before
    // survival is.
    breakPactAcross(session, col, row, from.col, from.row, listCountry(list));
    if (game.troop(list, n).totalStrength() > 0) {
        game.markActed(list, n, game.progress().currentCountry);
        return n;
    }
    // The caller gets -1 and must not use the slot number of a troop that is gone.
    removeTroop(session, list, n);
    return -1;
}

// ---- Construction ----

void buildPillbox(VNQCCommandSession& session)
{
    VNQCGame& game = session.game();
    const int list = session.selectedList();
    const int index = session.selectedIndex();
    TroopRecord& t = game.troop(list, index);
    // Checked on the effective terrain. Nothing has been changed yet when this returns, so a
    // refused build costs no material and gives no experience.
    if (!(game.effectiveTerrain(t.col, t.row).flags & TerrainConstructionSite)) return;
    const int pillbox = game.masterData().terrainIndexes().pillbox;
    HexCell& cell = game.hexCell(t.col, t.row);
    // Terrain type and graphic are changed together; changing one alone would leave a hex that
    // looks like something other than what the rules read.
    cell.terrainType = static_cast<std::uint8_t>(pillbox);
    cell.graphic = game.terrainRecord(pillbox).graphic;
    gainExperienceShown(session, list, index, ExperienceGain::Members);
    PillboxRecord record{};
    record.col = t.col;
    record.row = t.row;
    record.durability = game.terrainRecord(pillbox).destructionDurability;
    game.pillboxes().push_back(record);
    // The same amount is taken from the engineer's ammunition and added to the country's
    // secondStock: 2 for a pillbox, 1 for a road step and 6 for a temporary base. Change both
    // numbers together.
    game.useEngineerAmmunition(t, 2);
    if (listCountry(list) < kCountryCount) game.country(listCountry(list)).secondStock += 2;
    game.history().addCampSetUp(list, index);
}

bool layRoadStep(VNQCCommandSession& session, int col, int row, int toCol, int toRow)
{
    VNQCGame& game = session.game();
    // Gives -1 when the hexes are not neighbours, which is refused before the direction is used as
    // a shift and an array index.
    const int d = neighbourDirection(game, {col, row}, {toCol, toRow});
    if (d < 0 || !session.canBuildRoadBetween({col, row}, {toCol, toRow})) return false;
    const auto lay = [&game](int c, int r, int direction) {
        // Each hex is judged on its own: if only one of the two is road-building ground, only that
        // one gets its half of the road.
        if (!(game.effectiveTerrain(c, r).flags & TerrainRoadBuilding)) return;
        HexCell& cell = game.hexCell(c, r);
        cell.roadMask = static_cast<std::uint8_t>(cell.roadMask | (1 << direction));
        // Every further step over the same edge raises the grade by one up to 3, so 0 becomes 1
        // and 3 stays 3.
        if (cell.roadGrade[direction] < 3) ++cell.roadGrade[direction];
        if (VNQCHexBitSet* dirty = game.dirtyHexes()) dirty->set(c, r);
    };
    lay(col, row, d);
    // The far hex sees the road from the opposite side, three directions round of six: direction 1
    // becomes 4, and 5 becomes 2.
    lay(toCol, toRow, (d + 3) % 6);
    return true;
}

void finishRoadBuilding(VNQCCommandSession& session)
{
    VNQCGame& game = session.game();
    const int list = session.selectedList();
    TroopRecord& t = game.troop(list, session.selectedIndex());
    gainExperienceShown(session, list, session.selectedIndex(), ExperienceGain::Members);
    game.useEngineerAmmunition(t, 1);
    if (listCountry(list) < kCountryCount) game.country(listCountry(list)).secondStock += 1;
    // New road can change which hexes supply reaches, so the supply lines are marked for
    // recalculation. Laying a step does not do this by itself; it must be followed by this
    // function.
    game.setSupplyDirty(true);
}

void buildTemporaryBase(VNQCCommandSession& session)
{
    VNQCGame& game = session.game();
    const int list = session.selectedList();
    const int index = session.selectedIndex();
    const int country = listCountry(list);
    TroopRecord& t = game.troop(list, index);
    // The country is checked here because the owner and the stock below both need a real country;
    // lists beyond the countries cannot build a base.
    if (!(game.effectiveTerrain(t.col, t.row).flags & TerrainConstructionSite) || country >= kCountryCount) return;
    const TerrainRecord& base = game.terrainRecord(kTemporaryBaseTerrain);
    HexCell& cell = game.hexCell(t.col, t.row);
    cell.terrainType = kTemporaryBaseTerrain;
    cell.graphic = base.graphic;
    gainExperienceShown(session, list, index, ExperienceGain::Members);
    FacilityRecord f{};
    f.terrainType = kTemporaryBaseTerrain;
    // Owners are stored as country number plus one, as on the map, so country 0 becomes 1 and 0
    // stays free for unowned.
    f.owner = f.startOwner = static_cast<std::uint8_t>(country + 1);
    f.col = t.col;
    f.row = t.row;
    f.captureDurability = base.occupationDurability;
    if (game.rule(RuleBombing)) {
        // Built under fire it stands unusable until restored.
        f.durability = 1;
        f.disabled = 1;
    } else {
        f.durability = base.destructionDurability;
    }
    game.facilities().push_back(f);
    // The hex keeps the facility's index plus one. After the append the size is just that number:
    // the first facility has index 0 and is stored as 1, while 0 means no facility. The append
    // must therefore come first.
    game.hexOccupancy(t.col, t.row).facilityIndex = static_cast<std::uint16_t>(game.facilities().size());
    game.useEngineerAmmunition(t, 6);
    game.country(country).secondStock += 6;
    game.history().addBaseBuilt(list, index);
    game.setSupplyDirty(true);
}

void clearMinesAt(VNQCCommandSession& session, int col, int row, int kind)
{
    VNQCGame& game = session.game();
    const int list = session.selectedList();
    const int index = session.selectedIndex();
    if (!game.isOnMap(col, row)) return;
    HexCell& cell = game.hexCell(col, row);
    // Both the kind and the count must match. A search that finds nothing still costs fatigue,
    // gives experience and goes into the history, with found false.
    const bool found = cell.mineKind == kind && cell.mineCount > 0;
    if (found) cell.clearMines();
    TroopRecord& t = game.troop(list, index);
    // Adds 5 but stops at 50: 44 becomes 49, 45 becomes 50, and anything from 46 up is set to 50.
    if (game.rule(RuleFatigue)) t.fatigue = static_cast<std::uint8_t>(t.fatigue >= 46 ? 50 : t.fatigue + 5);
    if (VNQCHexBitSet* dirty = game.dirtyHexes()) dirty->set(col, row);
    if (found && listCountry(list) == game.localCountry()) {
        session.commandWindows().bringMainWindowToFront();
        session.commandWindows().showEventNotice(kind == MinesSea ? NoticeSeaMinesCleared : NoticeLandMinesCleared,
                                                 list, index);
        session.commandWindows().bringMainWindowToFront();
    }
    if (kind == MinesSea)
        game.history().addMineSweeping(list, index, col, row, found);
    else
        game.history().addMineClearing(list, index, col, row, found);
    gainExperienceShown(session, list, index, ExperienceGain::Small);
    // A troop that worked from inside a facility comes out onto the hex. The facility's list of
    // occupants and the troop's own record both name the stay, so both sides are undone.
    if (t.flags & TroopInFacility) {
        // Stored as index plus one, hence the test for above 0 and the - 1 on the next line.
        const int f = game.hexOccupancy(t.col, t.row).facilityIndex;
        if (f > 0) game.facility(f - 1).removeOccupant(list, index);
        VNQCGame::leaveFacility(t, f);
        game.markTroopSighting(t.col, t.row, list, index, true);
        if (VNQCHexBitSet* dirty = game.dirtyHexes()) dirty->fill();
    }
    // The slot holds one troop per layer, so it is taken only if no other troop of this layer
    // stands on the hex; otherwise that troop would be pushed out of it.
    if (!game.isOtherTroopAt(t.col, t.row, layerOf(game, t), list, index)) session.takeLayerSlot(list, index);
    game.markActed(list, index, game.progress().currentCountry);
}

// ---- Civil transport ----

void takeCivilTroopAboard(VNQCCommandSession& session, int col, int row)
{
    VNQCGame& game = session.game();
    const int list = session.selectedList();
    const int index = session.selectedIndex();
    TroopRecord& carrier = game.troop(list, index);
    if (session.isBlockedAt(list, index, carrier.col, carrier.row) || !game.isOnMap(col, row)) return;
    HexOccupant u{};
    // Only a civil troop on the ground layer can be taken aboard; an empty hex or another list's
    // troop ends the command unchanged.
    if (!game.unitAt(col, row, kGroundLayer, u) || u.list != kCivilList) return;
    const int civil = u.index;
    // A civil troop from the next hex has to walk onto the carrier's hex, so mines there can hit
    // it. One that already shares the hex takes no step and sets off nothing.
    if (col != carrier.col || row != carrier.row) minesOnArrival(session, carrier.col, carrier.row, kCivilList, civil, kMaxMineHits);
    TroopRecord& c = game.troop(kCivilList, civil);
    if (c.totalStrength() == 0) {
        removeTroop(session, kCivilList, civil);
        return;
    }
    // When the carrier has no room, the civil troop stays where it was, with any losses from the
    // mines kept.
    if (!game.troop(list, index).loadCargo(game.masterData(), game.troopLookup(), kCivilList, civil, list)) return;
    c.flags |= TroopCarried;
    // Carrier list and index are both stored plus one, so 0 can mean no carrier.
    c.carrierList = static_cast<std::uint8_t>(list + 1);
    c.carrierIndex = static_cast<std::uint16_t>(index + 1);
    // The old hex is named explicitly and left before the position below is overwritten with the
    // carrier's.
    session.leaveLayerSlot(kCivilList, civil, col, row);
    c.col = game.troop(list, index).col;
    c.row = game.troop(list, index).row;
}

void unloadCivilTroop(VNQCCommandSession& session, int col, int row)
{
    VNQCGame& game = session.game();
    const int list = session.selectedList();
    const int index = session.selectedIndex();
    TroopRecord& carrier = game.troop(list, index);
    if (session.isBlockedAt(list, index, carrier.col, carrier.row) || !game.isOnMap(col, row)) return;
    // The ground layer of the target hex must be empty, since the civil troop is about to take
    // that slot.
    if (game.hasUnitAt(col, row, kGroundLayer)) return;
    int civil = -1;
    // Finds the first civil troop in the 8 cargo slots. Slots hold index plus one, so an empty
    // slot gives -1 and is passed over; cargoList is set afresh each round because cargo() can
    // change it.
    for (int s = 0; s < 8 && civil < 0; ++s) {
        int cargoList = list;
        const int i = carrier.cargo(s, cargoList) - 1;
        if (i >= 0 && cargoList == kCivilList) civil = i;
    }
    if (civil < 0 || civil >= game.troopCount(kCivilList)) return;
    TroopRecord& c = game.troop(kCivilList, civil);
    VNQCGame::leaveCarrier(c);
    c.flags = static_cast<std::uint16_t>(c.flags & ~TroopCarried);
    c.col = static_cast<std::uint8_t>(col);
    c.row = static_cast<std::uint8_t>(row);
    session.takeLayerSlot(kCivilList, civil);
    // The troop's own link to the carrier was cut above; this frees the carrier's cargo slot, so
    // that neither side still names the other.
    game.troop(list, index).unloadCargo(kCivilList, civil, list);
    minesOnArrival(session, col, row, kCivilList, civil, kMaxMineHits);
    if (game.troop(kCivilList, civil).totalStrength() == 0) {
        removeTroop(session, kCivilList, civil);
        return;
    }
    // The hex may be the troop's transport goal, in which case it is delivered at once and leaves
    // the map.
    deliverTransportAt(session, kCivilList, civil, col, row);
}

namespace {

// The scenario's goal event of the troop, shown when the goal is reached.
void showGoalEventOf(VNQCCommandSession& session, int list, int index)
{
    VNQCScenarioEventTable& events = session.game().scenarioEvents();
    // Negative when no event names the troop; an event of another kind is passed over as well.
    const int e = events.findByUnit(list, index);
    if (e >= 0 && events.record(e).kind == ScenarioEvent::GoalReached) session.windowServices().showScenarioEvent(e);
}

}  // namespace

void deliverTransportAt(VNQCCommandSession& session, int list, int index, int col, int row)
{
    VNQCGame& game = session.game();
    if (index < 0 || index >= game.troopCount(list)) return;
    TroopRecord& t = game.troop(list, index);
    // Cargo slots hold the index + 1 in the carrier's own list unless the
    // civil bit names the civil list.
    for (int s = 0; s < 8; ++s) {
        // Reset for each slot, as the call may switch it to the civil list and the next slot must
        // not inherit that.
        int cargoList = list;
        const int i = t.cargo(s, cargoList) - 1;
        // Cargo is handled before its carrier, to any depth. Marked cargo must be counted and
        // erased on its own account, because erasing the carrier first would take it along
        // uncounted.
        if (i >= 0) deliverTransportAt(session, cargoList, i, col, row);
    }
    // Only troops marked for transport whose goal is this very hex are delivered. An unmarked
    // carrier stays on the map even when its cargo has just been delivered.
    TroopRecord& d = game.troop(list, index);
    if (!(d.victoryMarks & VictoryMarkTransport) || d.goalCol != col || d.goalRow != row) return;
    // Counted before the troop is erased, for the history and both totals below.
    const int members = d.memberCount();
    // Governs only the notices and the history entry; the delivered members are counted and the
    // troop erased in either case.
    if (game.isTransportGoalReachable(list)) {
        VNQCWindowServices& services = session.windowServices();
        const int byList = session.selectedList();
        const int byIndex = session.selectedIndex();
        if (list == kCivilList) {
            // Civilians who walked to the goal under their own command are reported themselves;
            // otherwise the notice and the goal event belong to the selected troop that brought
            // them.
            if (byList == list && byIndex == index) {
                services.showEventNotice(NoticeEvacuated, list, index);
            } else {
                services.showEventNotice(NoticeCiviliansCarried, byList, byIndex);
                showGoalEventOf(session, byList, byIndex);
            }
        } else if (game.isUserCountry(listCountry(list))) {
            services.showEventNotice(NoticeTransportArrived, list, index);
            showGoalEventOf(session, list, index);
        }
        game.history().addTransportDone(byList, byIndex, list, index, members, col, row);
    }
    // The victory check reads the list's own count; the country's, kept as
    // the troops are erased, is its record for the statistics.
    std::uint16_t& delivered = game.progress().deliveredMembers[list];
    // The total stops at 65535 instead of wrapping: 65530 + 10 gives 65535.
    delivered = static_cast<std::uint16_t>(std::min(0xFFFF, delivered + members));
    const int country = listCountry(list);
    if (country < kCountryCount)
        game.deliveredThisCommand(country) = static_cast<std::uint8_t>(game.deliveredThisCommand(country) + members);
    // Bits are added to those already set, so checks asked for earlier in the command are kept.
    game.setVictoryCheckFlags(static_cast<std::uint8_t>(game.victoryCheckFlags() | 0x0C));
    session.raiseCommandFlags(CommandTroopLost | CommandTransportDelivered);
    // The facility or carrier must forget the troop before it is erased, or it would go on naming
    // a troop that no longer exists.
    if (d.flags & TroopInFacility) {
        if (FacilityRecord* f = game.facilityAt(d.col, d.row)) f->removeOccupant(list, index);
        d.flags = static_cast<std::uint16_t>(d.flags & ~TroopInFacility);
    } else if (d.flags & TroopCarried) {
        // The stored numbers are plus one: list 3 and index 6 mean list 2, index 5. Both are
        // tested for 0 and against the list's length before use.
        if (d.carrierList > 0 && d.carrierIndex > 0 && d.carrierIndex - 1 < game.troopCount(d.carrierList - 1))
            game.troop(d.carrierList - 1, d.carrierIndex - 1).unloadCargo(list, index, d.carrierList - 1);
        VNQCGame::leaveCarrier(d);
    }
    session.leaveLayerSlot(list, index, col, row);
    // What it still carries, unmarked, arrives and leaves the war with it.
    game.eraseDeliveredTroop(list, index);
}

// ---- Store, load and the changes of arms ----

void storeTroop(VNQCCommandSession& session, int list, int index)
{
    VNQCGame& game = session.game();
    TroopRecord& t = game.troop(list, index);
    FacilityRecord* f = game.facilityAt(t.col, t.row);
    if (!f || (t.flags & TroopInFacility)) return;
    // The troop ends up either inside the facility without a layer slot or, when there is no room,
    // in the open holding one.
    if (f->addOccupant(game, list, index)) {
        t.flags |= TroopInFacility;
        session.leaveLayerSlot(list, index);
    } else {
        session.takeLayerSlot(list, index);
    }
}

void loadTroopInto(VNQCCommandSession& session, int list, int index, int carrierList, int carrierIndex)
{
    VNQCGame& game = session.game();
    if (carrierIndex < 0 || carrierIndex >= game.troopCount(carrierList)) return;
    TroopRecord& t = game.troop(list, index);
    // Already aboard this very carrier: loading again would use a second cargo slot for the same
    // troop.
    if ((t.flags & TroopCarried) && t.carrierList == carrierList + 1 && t.carrierIndex == carrierIndex + 1) return;
    if (!game.troop(carrierList, carrierIndex).loadCargo(game.masterData(), game.troopLookup(), list, index, carrierList))
        return;
    // Set only after the carrier has accepted the cargo, so a refusal leaves the troop untouched.
    // The position is not changed here, so the troop should already be on the carrier's hex.
    t.flags |= TroopCarried;
    t.carrierList = static_cast<std::uint8_t>(carrierList + 1);
    t.carrierIndex = static_cast<std::uint16_t>(carrierIndex + 1);
    session.leaveLayerSlot(list, index);
}

void changeArms(VNQCCommandSession& session, int list, int index, int pack, int source, bool inPlace)
{
    VNQCGame& game = session.game();
    const int country = listCountry(list);
    TroopRecord& t = game.troop(list, index);
    // Saved now because selecting the pack overwrites it, and the history wants both.
    const int oldPack = t.pack;
    // The low byte of source tells two cases apart. Above 7 the change is paid from the country's
    // funds, and the upper bytes name the facility's hex; otherwise the whole value is a reference
    // to the supplying troop.
    if ((source & 0xFF) > 7) {
        if (country >= kCountryCount) return;
        const int price = game.packSupplyCost(country, index, pack);
        // Compared as signed 64-bit values, so large funds are not misread as negative.
        if (static_cast<int64_t>(game.country(country).funds) < price) {
            // The message box is kept to commands run outside the thread and to countries played
            // by a user; elsewhere the change simply does not happen.
            if (!session.isThreadCommand() && game.isUserCountry(country))
                MessageBoxA(session.windowServices().mainWindow(), "軍資金が不足しています。", "警告", MB_OK);
            // A troop that moved here for the change stands on the hex all the same.
            if (!inPlace && !(t.flags & (TroopCarried | TroopInFacility | TroopMissileLaunched))) session.takeLayerSlot(list, index);
            return;
        }
        game.spendFunds(country, price);
        t.selectPack(game.masterData(), pack);
        game.history().addPackChange(list, index, pack, oldPack);
        if (game.playMode() == PlayStrategic) {
            // Column in bits 16 to 23, row in bits 24 to 31: 0x0C0500FF has low byte 255, column 5
            // and row 12. The masks also drop the sign bits that shifting a negative source would
            // bring in.
            const int col = (source >> 16) & 0xFF;
            const int row = (source >> 24) & 0xFF;
            if (FacilityRecord* f = game.facilityAt(col, row))
                if (f->stock > 0) --f->stock;
        }
        // A change made without a move marks the troop as having acted here; on this paid path a
        // change after a move is not marked by this function.
        if (inPlace) {
            game.markActed(list, index, game.progress().currentCountry);
            if (!(t.flags & (TroopCarried | TroopInFacility)) && game.rule(RuleStorage)) storeTroop(session, list, index);
        } else if (game.rule(RuleStorage)) {
            // Not stored (no free slot): it stands on the hex, taken below.
            storeTroop(session, list, index);
        }
    } else {
        const TroopRef supplier = static_cast<TroopRef>(source);
        const int sl = troopRefList(supplier);
        const int si = troopRefIndex(supplier);
        t.selectPack(game.masterData(), pack);
        game.markActed(list, index, game.progress().currentCountry);
        if (si >= 0 && si < game.troopCount(sl)) {
            TroopRecord& s = game.troop(sl, si);
            // The troop boards its supplier only when both share a hex and loading is allowed;
            // otherwise it stays outside, and one unit of the supplier's stock is used all the
            // same.
            if (s.col == t.col && s.row == t.row && game.canLoadTroop(list, index, sl, si, -1, -1, false))
                loadTroopInto(session, list, index, sl, si);
            game.history().addPackChange(list, index, pack, oldPack);
            game.useSupplyStock(s, 1);
        }
    }
    // After a move the troop has no slot on its new hex yet. It takes one unless it went into a
    // facility, aboard a carrier or off as a missile.
    if (!inPlace && !(t.flags & (TroopCarried | TroopInFacility | TroopMissileLaunched))) session.takeLayerSlot(list, index);
}

void transformTroop(VNQCCommandSession& session, int list, int index)
{
    VNQCGame& game = session.game();
    TroopRecord& t = game.troop(list, index);
    if (session.isBlockedAt(list, index, t.col, t.row)) return;
    const UnitTypeRecord* type = typeOf(game, t);
    const int before = t.unitTypeId;
    // The old id was saved above for the history. A type without a transform target keeps its id.
    if (type && type->hasTransformTarget()) t.unitTypeId = static_cast<std::uint16_t>(type->transformTargetId());
    // Done after the type change, so the sighting is marked for the troop in its new form.
    game.markTroopSighting(t.col, t.row, list, index, true);
    // A transformed troop does not stay inside: it leaves the facility or the carrier, with the
    // link removed on both sides, and takes a layer slot on the hex.
    if (t.flags & TroopInFacility) {
        const int f = game.hexOccupancy(t.col, t.row).facilityIndex;
        if (f > 0) game.facility(f - 1).removeOccupant(list, index);
        t.flags = static_cast<std::uint16_t>(t.flags & ~TroopInFacility);
        session.takeLayerSlot(list, index);
    } else if (t.flags & TroopCarried) {
        if (t.carrierList > 0 && t.carrierIndex > 0 && t.carrierIndex - 1 < game.troopCount(t.carrierList - 1))
            game.troop(t.carrierList - 1, t.carrierIndex - 1).unloadCargo(list, index, t.carrierList - 1);
        VNQCGame::leaveCarrier(t);
        t.flags = static_cast<std::uint16_t>(t.flags & ~TroopCarried);
        session.takeLayerSlot(list, index);
    }
    t.flags |= TroopActed;
    if (VNQCHexBitSet* dirty = game.dirtyHexes()) dirty->fill();
    game.history().addTransform(list, index, before);
}

void supplyTroopFrom(VNQCCommandSession& session, int list, int index, int supplierList, int supplierIndex)
{
    VNQCGame& game = session.game();
    const TroopRecord& t = game.troop(list, index);
    // Supply is for records in use that are on the map and have not acted yet; troops carried
    // over, still in production or already done are passed over silently.
    if (t.used != 1 || t.carryOverHigh != 0 || (t.flags & (TroopInProduction | TroopActed))) return;
    // The supplier's index only chooses between the two calls: a valid one resupplies quietly, and
    // -1 takes the ordinary way.
    if (supplierIndex >= 0 && supplierIndex < game.troopCount(supplierList))
        game.resupplyQuietly(list, index);
    else
        game.resupply(list, index);
}
