// Move execution: the selected troop walks its path hex by hex (pact
// borders, mines, interceptions, zones of control, held hexes), then the
// command is carried out where the move ended.
#include "game/ai/rulesearches.h"
#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/troopactions.h"
#include "game/rules/windowservices.h"

#include <algorithm>

namespace {
constexpr int kAircraftGroup = 0;
// Matches the ten strength slots of a troop, so one detonation can reach the whole formation.
constexpr int kMaxMineHits = 10;

// The fuel a move burns: moving beyond the normal move costs double (a fast
// move), and an aircraft that cannot refuel where it ends burns at least a
// half (a quarter under the least-fuel rule) of its normal move.
struct MoveFuel {
    int cost;
    bool fast;
};
// The troop must already stand on its end hex with its housing flags up to date, because both are
// read here. With a normal move of 10, a cost of 10 stays 10, while a cost of 12 becomes 24 and
// counts as fast. An aircraft still in the air there with a cost of 3 is raised to 5, or to 2
// under the least-fuel rule. The floor is applied after the doubling and also holds for an
// aircraft that did not move.
MoveFuel moveFuel(const VNQCGame& game, const TroopRecord& t, const UnitTypeRecord& type, int country, int cost)
{
    // A pack number outside the type's table falls back to pack 0 rather than reading past the
    // array.
    const int pack = t.pack < armamentPackCount ? t.pack : 0;
    const int normalMove = type.packs[pack].normalMove;
    MoveFuel fuel{cost, false};
    if (cost > normalMove) {
        fuel.fast = true;
        fuel.cost *= 2;
    }
    if (type.movementGroup() == kAircraftGroup && !(t.flags & (TroopInFacility | TroopCarried))) {
        const FacilityRecord* f = game.facilityAt(t.col, t.row);
        if (!f || !f->canRefuel(game, country, type.mobilityClass()))
            fuel.cost = std::max(fuel.cost, normalMove / (game.rule(RuleLeastFuel) ? 4 : 2));
    }
    return fuel;
}

}  // namespace

// An index outside the list counts as gone, so callers can ask before they touch the record. A
// troop whose last member fell counts as gone even while its record is still in use, which is how
// the walk notices a loss before executeCommand removes the troop.
bool VNQCCommandSession::isGone(int list, int index) const
{
    if (index < 0 || index >= game_.troopCount(list)) return true;
    const TroopRecord& t = game_.troop(list, index);
    return t.carryOverHigh != 0 || t.used != 1 || (t.flags & TroopInProduction) || t.totalStrength() == 0;
}

// Writes over whatever the slot holds and takes the hex from the record, so the record's position
// must be final and the hex free for this layer before the call.
void VNQCCommandSession::takeLayerSlot(int list, int index)
{
    const TroopRecord& t = game_.troop(list, index);
    game_.setUnitAt(t.col, t.row, layerOf(list, index), hexSlotValue(list), index);
}

// Takes the hex as arguments because the record may point elsewhere during a move. The slot is
// emptied only while it still names this troop; a housed troop shares its hex with others, and
// clearing blindly would wipe the unit that really holds the slot.
void VNQCCommandSession::leaveLayerSlot(int list, int index, int col, int row)
{
    if (!game_.isOnMap(col, row)) return;
    const int layer = layerOf(list, index);
    if (game_.isTroopAt(col, row, layer, list, index)) game_.setUnitAt(col, row, layer, 0, 0);
    if (VNQCHexBitSet* dirty = game_.dirtyHexes()) dirty->set(col, row);
}

void VNQCCommandSession::leaveLayerSlot(int list, int index)
{
    const TroopRecord& t = game_.troop(list, index);
    leaveLayerSlot(list, index, t.col, t.row);
}

// Asks about the borders that walkPath will later break. Without a selected troop, or with a list
// beyond the countries' own, there is nothing to ask and the order goes ahead.
bool VNQCCommandSession::confirmPactBorders(const std::vector<HexPoint>& path)
{
    if (selectedIndex_ < 0 || selectedList_ >= kCountryCount) return true;
    const TroopRecord& t = selected();
    const int country = listCountry(selectedList_);
    HexPoint previous{t.col, t.row};
    // The mask outlives the call, so an owner agreed to on an earlier leg of the same order is not
    // asked about again. Territory 3 gives owner 2 and bit value 4; territory 0 gives owner -1 and
    // is skipped.
    std::uint16_t agreed = pactBorderMask_;
    for (HexPoint h : path) {
        if (!(h == previous) && game_.isPactBorderBetween(h.col, h.row, previous.col, previous.row, country)) {
            const int owner = game_.hexCell(h.col, h.row).territory - 1;
            if (owner >= 0 && owner < 16 && !(agreed & (1 << owner))) {
                // A No drops the whole order; the countries agreed to before stay agreed.
                if (!commandWindows().confirmPactBorder(owner)) return false;
                agreed = static_cast<std::uint16_t>(agreed | (1 << owner));
                pactBorderMask_ = agreed;
            }
        }
        previous = h;
    }
    return true;
}

// Looks at the hex itself and its six neighbours. Own and allied troops hold no zone against the
// mover, but a troop of a country that is merely at peace does. Under the needs-weapon rule a
// troop counts only if it can attack the mover's target class.
bool VNQCCommandSession::isOutsideEnemyZone(int col, int row) const
{
    if (!game_.rule(RuleZoneOfControl)) return true;
    const int country = listCountry(selectedList_);
    const UnitTypeRecord* mover = typeOf(selectedList_, selectedIndex_);
    const int targetClass = mover ? mover->targetClass() : 0;
    const auto holds = [&](int c, int r) {
        std::vector<HexOccupant> units;
        game_.unitsAt(c, r, units);
        for (const HexOccupant& u : units) {
            if (u.list >= kReserveListBase || u.country == country || game_.isAllied(country, u.country)) continue;
            if (!game_.rule(RuleZoneNeedsWeapon) || game_.canAttackLayer(game_.troop(u.list, u.index), targetClass))
                return true;
        }
        return false;
    };
    if (holds(col, row)) return false;
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, col, row, d, game_.mapWidth(), game_.mapHeight());
        // A neighbour off the map comes back with a negative column and must not be looked up.
        if (n.col >= 0 && holds(n.col, n.row)) return false;
    }
    return true;
}

// Takes the first fitting troop in neighbour order and stops there, so at most one ambusher is
// recorded. The hex itself is not searched. Both ambush flags are cleared first, so a second call
// discards the result of the first; lookForAmbushers relies on this.
void VNQCCommandSession::findAmbusher(int col, int row)
{
    ambushPending_ = false;
    splitAmbush_ = false;
    const int country = listCountry(selectedList_);
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        hexNeighbour(n, col, row, d, game_.mapWidth(), game_.mapHeight());
        if (n.col < 0) continue;
        std::vector<HexOccupant> units;
        game_.unitsAt(n.col, n.row, units);
        for (const HexOccupant& u : units) {
            if (u.list >= kReserveListBase || u.country == country || game_.isAllied(country, u.country)) continue;
            // A troop the mover's country can see is no surprise and is left out.
            if (game_.canCountrySeeTroop(country, u.list, u.index)) continue;
            // Peace alone does not rule out an ambush. It still happens when the mover's hex
            // belongs to a country not allied with the mover, or the ambusher's hex to one not
            // allied with the ambusher. Territories 1 to 8 stand for countries 0 to 7, and other
            // values count for neither case.
            const bool hostile = !game_.isAtPeace(country, u.country) ||
                                 (game_.hexCell(col, row).territory >= 1 && game_.hexCell(col, row).territory <= 8 &&
                                  !game_.isAllied(country, game_.hexCell(col, row).territory - 1)) ||
                                 (game_.hexCell(n.col, n.row).territory >= 1 && game_.hexCell(n.col, n.row).territory <= 8 &&
                                  !game_.isAllied(u.country, game_.hexCell(n.col, n.row).territory - 1));
            if (!hostile) continue;
            // A negative result means no usable weapon; the search then goes on to the next troop
            // instead of giving up.
            if (battle_->chooseWeapon(game_, u.list, u.index, n.col, n.row, selectedList_, selectedIndex_,
                                      ArmamentDirect | ArmamentOnAttack) < 0)
                continue;
            ambushPending_ = true;
            ambusherList_ = u.list;
            ambusherIndex_ = u.index;
            return;
        }
    }
}

bool VNQCCommandSession::hasIntercepted(int list, int index) const
{
    return std::find(appliedList_.begin(), appliedList_.end(), makeTroopRef(list, index)) != appliedList_.end();
}

// Searches around the position in the record, so the caller must first put the troop on the hex
// where it is to be intercepted. The list is the selected one. Hits are appended to what the
// vector already holds, and the result tells whether this call added one that had not fired yet.
bool VNQCCommandSession::collectInterceptors(int index, std::vector<TroopRef>& out)
{
    const int list = selectedList_;
    const TroopRecord& t = game_.troop(list, index);
    const UnitTypeRecord* type = typeOf(list, index);
    if (!type) return false;
    VNQCInterceptorSearch search(game_, listCountry(list), type->targetClass(), type->layer());
    search.run(t.col, t.row, VNQCInterceptorSearch::kRadius);
    bool any = false;
    for (int i = 0; i < search.resultCount(); ++i) {
        const TroopRef ref = static_cast<TroopRef>(search.hit(i).extra);
        if (hasIntercepted(troopRefList(ref), troopRefIndex(ref))) continue;
        out.push_back(ref);
        any = true;
    }
    return any;
}

// An interceptor is marked as used only after it has fought. One without a weapon for this target
// stays unmarked and may be found again on a later hex. The order of the vector is the order of
// fire, and the rest are spared their shot once the mover has no strength left.
void VNQCCommandSession::fightInterceptions(int list, int index, int command, const std::vector<TroopRef>& interceptors)
{
    for (TroopRef ref : interceptors) {
        const int il = troopRefList(ref);
        const int ii = troopRefIndex(ref);
        // An interceptor with nothing to fire is passed over unseen.
        if (!battle_->hasInterceptionWeapon(game_, il, ii, list, index)) continue;
        const TroopRecord& mover = game_.troop(list, index);
        if (threadCommand_) game_.hexCell(mover.col, mover.row).marks13 |= static_cast<uint8_t>(1 << layerOf(list, index));
        if (listCountry(list) == game_.localCountry()) commandWindows().showEventNotice(NoticeIntercepted, list, index);
        battle_->fightInterception(game_, il, ii, list, index, command);
        markIntercepted(ref);
        if (game_.troop(list, index).totalStrength() == 0) break;
    }
}

void VNQCCommandSession::resolveInterceptions(int list, int index, int command)
{
    std::vector<TroopRef> interceptors;
    if (collectInterceptors(index, interceptors)) fightInterceptions(list, index, command, interceptors);
}

// The used interceptors are remembered from one troop to the next as long as the calls come with
// rising indices for the same country. Calls for troops 3 and 7 of one country share the list; a
// call for troop 1 after them, or for another country, starts afresh. The result says that the
// troop was exposed, not that a fight took place.
bool VNQCCommandSession::interceptAtPhaseEnd(int country, int index)
{
    if (country != phaseEndCountry_ || index <= phaseEndIndex_) appliedList_.clear();
    phaseEndCountry_ = country;
    phaseEndIndex_ = index;
    selectedList_ = country;
    selectedIndex_ = index;
    const TroopRecord& t = game_.troop(country, index);
    if (!isExposedToInterception(t.col, t.row, country, index)) return false;
    // Set only around the fight, so that fightInterceptions leaves its layer mark on the hex; it
    // is reset before returning.
    threadCommand_ = 1;
    resolveInterceptions(country, index, CommandMove);
    threadCommand_ = 0;
    return true;
}

// Returns true only when the troop is lost, which ends the walk. A troop that survives, or that
// nobody could fire at, walks on.
bool VNQCCommandSession::interceptOnTheWay(int list, int index, HexPoint h, HexPoint lastFree,
                                           std::vector<HexPoint>& traversed, int command)
{
    if (!game_.rule(RuleInterception) || !isExposedToInterception(h.col, h.row, list, index)) return false;
    TroopRecord& t = game_.troop(list, index);
    // The search and the fight read the record's position, so the troop is put on a hex where it
    // can stand instead of the held one it may be passing. moveTroop puts it back on its start hex
    // after the walk.
    t.col = static_cast<uint8_t>(lastFree.col);
    t.row = static_cast<uint8_t>(lastFree.row);
    std::vector<TroopRef> interceptors;
    if (collectInterceptors(index, interceptors)) {
        const UnitTypeRecord* type = typeOf(list, index);
        // The path so far is shown before the fight, so that the viewer sees the troop arrive
        // first. The list then restarts at this hex, and the next showing does not repeat the
        // hexes already walked.
        showMoveAlongPath(traversed, type ? type->movementSound : 0, command);
        traversed.assign(1, h);
        fightInterceptions(list, index, command, interceptors);
    }
    if (isGone(list, index)) {
        interrupted_ = true;
        interruptedHex_ = h;
        return true;
    }
    if (VNQCHexBitSet* dirty = game_.dirtyHexes()) dirty->set(h.col, h.row);
    return false;
}

// Hits the members from the last slot down. With a formation of 3 and strengths 10, 10 and 0, the
// empty third slot is passed over without using up a hit, then the second and the first are
// struck. A hit may cost nothing, since the random loss starts at 0. For a troop of unknown type
// nothing happens and the mines stay as they are.
void VNQCCommandSession::detonateMinesOnTroop(int col, int row, int list, int index, int maxHits)
{
    TroopRecord& t = game_.troop(list, index);
    const UnitTypeRecord* type = typeOf(list, index);
    if (!type) return;
    const int membersBefore = t.memberCount();
    const int totalBefore = t.totalStrength();
    uint8_t strengths[10];
    // The losses are worked out on a copy and handed to setMembers in one go, so the record is not
    // changed member by member.
    std::copy(std::begin(t.strengths), std::end(t.strengths), strengths);
    int hits = 0;
    // The formation size is held between 1 and 10, which keeps the slot inside the array.
    for (int slot = std::min<int>(std::max<int>(t.formationSize(*type), 1), 10) - 1; slot >= 0 && hits < maxHits; --slot) {
        if (strengths[slot] == 0) continue;
        const int loss = game_.randomInt(0, type->durability);
        strengths[slot] = static_cast<uint8_t>(std::max(0, strengths[slot] - loss));
        ++hits;
    }
    game_.setMembers(list, index, strengths, kNoCause);
    if (game_.options().flag(OptMapOnBombAnim)) {
        windows_.playBombAnimation(col, row, game_.options().flag(OptPlaySE), true);
        if (game_.troop(list, index).totalStrength() == 0) windows_.playDestroyAnimation(col, row, list, index);
    }
    HexCell& cell = game_.hexCell(col, row);
    // Counted after setMembers and set against the numbers taken on entry. The history entry must
    // also come before the mines are cleared, because it is chosen by the kind of mine in the
    // cell.
    const int membersAfter = game_.troop(list, index).memberCount();
    const int totalAfter = game_.troop(list, index).totalStrength();
    if (cell.mineKind == MinesSea)
        game_.history().addSeaMineHit(list, index, col, row, membersBefore, membersAfter, totalBefore, totalAfter);
    else
        game_.history().addLandMineHit(list, index, col, row, membersBefore, membersAfter, totalBefore, totalAfter);
    // One detonation uses up one mine, however many members it hit. A count of 3 becomes 2 and the
    // troop's country now knows of the field; a count of 1 clears the field altogether.
    if (cell.mineCount < 2) {
        cell.clearMines();
    } else {
        --cell.mineCount;
        const int country = listCountry(list);
        if (country < kCountryCount) cell.minesKnownBy |= static_cast<uint8_t>(1 << country);
    }
    if (VNQCHexBitSet* dirty = game_.dirtyHexes()) dirty->set(col, row);
}

// With targetAlone the path is just the target hex; otherwise it comes from buildCommandPath. The
// end mark is taken off here because the animation sets and clears marks of its own along the way.
void VNQCCommandSession::moveSelectedTroop(int col, int row, int command, int arg1, int arg2, bool targetAlone)
{
    std::vector<HexPoint> path;
    if (targetAlone) path.push_back({col, row});
    else buildCommandPath(path, col, row);
    if (!path.empty()) {
        game_.clearHexFlags(path.back().col, path.back().row, DisplayLegStart);
        windows_.requestRedraw(nullptr);
    }
    moveTroop(path, col, row, command, arg1, arg2, true);
}

// Runs the move in two passes. walkPath first meets the dangers and finds out how far the troop
// gets; then the record goes back to the start, and the way actually passed is paid for, sighted
// and, for a road command, built on. Only then is the troop put on its end hex and the command
// carried out. The last argument is not used.
void VNQCCommandSession::moveTroop(const std::vector<HexPoint>& pathIn, int col, int row, int command, int arg1,
                                   int arg2, bool)
{
    confirmationShown_ = false;
    chosenWeapon_ = -1;
    roadLaid_ = false;
    interrupted_ = false;
    const int list = selectedList_;
    const int index = selectedIndex_;
    if (index < 0 || index >= game_.troopCount(list)) return;
    const TroopRef mover = makeTroopRef(list, index);
    if (commandWithoutMove(mover, pathIn, command, arg1, arg2)) return;

    const UnitTypeRecord* type = typeOf(list, index);
    if (!type) return;
    TroopRecord& t = game_.troop(list, index);
    // Kept before the walk, since mines and interceptions on the way rewrite the position in the
    // record.
    const HexPoint start{t.col, t.row};
    std::vector<HexPoint> path = pathIn;
    // In an automatic move, a plain move onto the troop's own hex is treated as standing still, so
    // its dangers are those of meetDangersInPlace.
    if (autoMoveRunning_ && command == CommandPlainMove && path.size() == 1 && path[0] == start) path.clear();

    PathWalk walk = walkPath(mover, path, command, *type);
    if (path.empty()) meetDangersInPlace(mover, command, arg1, arg2, type->layer());
    // Must come before the showing, because it cuts the held hexes at the end off the traversed
    // list.
    const HexPoint end = endOfWalk(walk, path, command);
    showMoveAlongPath(walk.traversed, type->movementSound, command);

    // The walk may have left the record on a hex along the way, so the troop is set back to where
    // it still holds its slot.
    t.col = static_cast<uint8_t>(start.col);
    t.row = static_cast<uint8_t>(start.row);
    if (t.totalStrength() > 0) lookForAmbushers(end, command, arg1);
    leaveLayerSlot(list, index, start.col, start.row);

    int cost = 0;
    // A troop can end where it began and still have moved: if the first hex is held by another
    // troop and an enemy zone stops it there, it falls back to the start with one hex passed, and
    // that hex is paid for.
    if (!(end == start) || walk.passed > 0) {
        cost = passAlongPath(mover, start, path, walk.passed, command, *type);
        moved_ = 1;
    }
    if (command == CommandRoad && roadLaid_) {
        finishRoadBuilding(*this);
        const HexPoint last = walk.passed > 0 && walk.passed <= static_cast<int>(path.size()) ? path[walk.passed - 1] : start;
        game_.history().addRoadBuilt(list, index, last.col, last.row);
    }
    const int country = listCountry(list);
    // The walk ran into a troop on a held hex inside an enemy zone, so the hex is now seen by the
    // mover's country at all altitude layers.
    if (walk.discovery.col >= 0 && country < kCountryCount)
        if (VNQCSightingLayers* sight = game_.sightingLayers())
            for (int l = 0; l < kAltitudeLayers; ++l) sight->setSeen(country, walk.discovery.col, walk.discovery.row, l);

    // Set before executeCommand, which reads the end hex from the record for cargo, housing, fuel
    // and the test for reaching the target.
    t.col = static_cast<uint8_t>(end.col);
    t.row = static_cast<uint8_t>(end.row);
    executeCommand(start.col, start.row, col, row, command, arg1, arg2, cost);

    // The pacts were broken during the walk; the notices wait until the command is done.
    for (int owner : walk.brokenPacts) {
        commandWindows().showEventNotice(NoticePactBroken, country, owner);
        commandWindows().bringMainWindowToFront();
    }
}

// True means the order is finished and moveTroop must not walk. Fire and a change of arms are
// handled here only with an empty path; with a path they return false and are carried out at the
// end hex. Transform and disband ignore a path, and supply is the one order here that uses up no
// move.
bool VNQCCommandSession::commandWithoutMove(TroopRef mover, const std::vector<HexPoint>& path, int command, int arg1,
                                            int arg2)
{
    const int list = troopRefList(mover);
    const int index = troopRefIndex(mover);
    switch (command) {
    case CommandFire:
        if (!path.empty()) return false;
        // Each argument packs two 16-bit values, the first in the low half: 0x00050003 gives 3 and
        // then 5.
        launchMissile(arg1 & 0xFFFF, (arg1 >> 16) & 0xFFFF, arg2 & 0xFFFF, (arg2 >> 16) & 0xFFFF);
        consumeMove(list);
        return true;
    case CommandTransform:
    case CommandDisband:
        execution_->runWithoutMove(game_, command, list, index, arg1, arg2);
        consumeMove(list);
        return true;
    case CommandChangeArms: {
        if (!path.empty()) return false;
        execution_->runWithoutMove(game_, command, list, index, arg1, arg2);
        const TroopRecord& t = game_.troop(list, index);
        // If the troop is housed or launched after the change, it must not keep the layer slot of
        // its hex.
        if (t.flags & (TroopCarried | TroopInFacility | TroopMissileLaunched)) leaveLayerSlot(list, index, t.col, t.row);
        consumeMove(list);
        return true;
    }
    case CommandSupply: execution_->runWithoutMove(game_, command, list, index, arg1, arg2); return true;
    default: return false;
    }
}

// The walk stops where the troop is lost, intercepted or meets an enemy's
// zone; the troop stands meanwhile on the last hex no other troop holds.
VNQCCommandSession::PathWalk VNQCCommandSession::walkPath(TroopRef mover, const std::vector<HexPoint>& path,
                                                          int command, const UnitTypeRecord& type)
{
    const int list = troopRefList(mover);
    const int index = troopRefIndex(mover);
    const int country = listCountry(list);
    const int layer = type.layer();
    TroopRecord& t = game_.troop(list, index);
    const HexPoint start{t.col, t.row};
    PathWalk walk;
    walk.traversed.push_back(start);
    // The start counts as free, so a troop that finds no free hex on its way falls back to it.
    walk.lastFree = start;
    HexPoint previous = start;
    for (const HexPoint h : path) {
        walk.traversed.push_back(h);
        ++walk.passed;
        if (!(h == previous) && game_.isPactBorderBetween(h.col, h.row, previous.col, previous.row, country)) {
            const int owner = game_.hexCell(h.col, h.row).territory - 1;
            // The pact is broken on crossing, before the dangers of the new hex are met, so these
            // already see the changed relations.
            battle_->breakPact(game_, country, owner);
            walk.brokenPacts.push_back(owner);
        }
        if (game_.isOtherTroopAt(h.col, h.row, layer, list, index)) {
            // Counts the held hexes in a row since the last free one. For a path of free, held,
            // held it ends at 2 with the first hex as the last free one; a free hex after them
            // resets it to 0.
            ++walk.held;
        } else {
            walk.lastFree = h;
            walk.held = 0;
        }
        // Mines come first, then interceptors, then the enemy zone. A troop lost to mines is thus
        // not fired at, and one that a zone stops has already met the other two dangers of that
        // hex.
        if (isMinedForTroop(h.col, h.row, list, index)) {
            t.col = static_cast<uint8_t>(walk.lastFree.col);
            t.row = static_cast<uint8_t>(walk.lastFree.row);
            showMoveAlongPath(walk.traversed, type.movementSound, command);
            if (country == game_.localCountry())
                commandWindows().showEventNotice(layer == kSeaLayer ? NoticeSeaMines : NoticeLandMines, list, index);
            walk.traversed.assign(1, h);
            detonateMinesOnTroop(h.col, h.row, list, index, kMaxMineHits);
            if (isGone(list, index)) {
                walk.stopped = true;
                break;
            }
            if (VNQCHexBitSet* dirty = game_.dirtyHexes()) dirty->set(h.col, h.row);
        }
        if (interceptOnTheWay(list, index, h, walk.lastFree, walk.traversed, command)) {
            walk.stopped = true;
            break;
        }
        if (!isOutsideEnemyZone(h.col, h.row)) {
            // Only a hex entered straight from a free one is a discovery; deeper in a row of held
            // hexes nothing is recorded.
            if (walk.held == 1) walk.discovery = h;
            walk.stopped = true;
            break;
        }
        previous = h;
    }
    return walk;
}

// A troop that leaves a carrier, a facility or its launch without moving
// meets the mines and the interceptors of its own hex.
void VNQCCommandSession::meetDangersInPlace(TroopRef mover, int command, int arg1, int arg2, int layer)
{
    const int list = troopRefList(mover);
    const int index = troopRefIndex(mover);
    const int country = listCountry(list);
    const TroopRecord& t = game_.troop(list, index);
    const HexPoint start{t.col, t.row};
    // A troop already standing on the open hex does not set off its mines again by staying. The
    // interception further down has no such limit.
    if (t.flags & (TroopCarried | TroopInFacility | TroopMissileLaunched)) {
        // Changing from one carrier to another inside the same outermost carrier never brings the
        // troop into the open, so the mines are spared. Comparing the outermost carriers also
        // covers nested loads.
        bool sameCarrier = false;
        if (command == CommandLoad) {
            int a = 0, b = 0, c = 0, d = 0;
            game_.outermostCarrierOf(list, index, a, b);
            game_.outermostCarrierOf(arg1, arg2, c, d);
            sameCarrier = a == c && b == d;
        }
        if (!sameCarrier && isMinedForTroop(start.col, start.row, list, index)) {
            if (country == game_.localCountry())
                commandWindows().showEventNotice(layer == kSeaLayer ? NoticeSeaMines : NoticeLandMines, list, index);
            detonateMinesOnTroop(start.col, start.row, list, index, kMaxMineHits);
        }
    }
    // Asked again because the mines may just have destroyed the troop.
    if (!isGone(list, index) && game_.rule(RuleInterception) && isExposedToInterception(start.col, start.row, list, index)) {
        std::vector<TroopRef> interceptors;
        if (collectInterceptors(index, interceptors)) fightInterceptions(list, index, command, interceptors);
        if (isGone(list, index)) {
            interrupted_ = true;
            interruptedHex_ = start;
        }
    }
}

HexPoint VNQCCommandSession::endOfWalk(PathWalk& walk, const std::vector<HexPoint>& path, int command) const
{
    // A stopped walk keeps its count of passed hexes, held ones included, so the troop pays for
    // hexes it entered and had to leave again.
    if (walk.stopped || path.empty()) return walk.lastFree;
    // Storing, loading and changing arms end on the path's last hex, held by the carrier or facility there.
    if (command == CommandStore || command == CommandLoad || command == CommandChangeArms) return path.back();
    // The troop backs off every hex at the end that another troop holds.
    walk.passed -= walk.held;
    // With a start and three hexes, the last two held, the list shrinks from 4 to 2 and the passed
    // count from 3 to 1. At least one entry is kept, because the list may have been restarted
    // after mines or a fight and be shorter than the held count.
    walk.traversed.resize(walk.traversed.size() -
                          static_cast<size_t>(std::min<int>(walk.held, static_cast<int>(walk.traversed.size()) - 1)));
    return walk.lastFree;
}

// An ambush on the moving troop takes precedence, and the split-off part is then not looked at. An
// ambush on the part alone is recorded as splitAmbush_ with ambushPending_ cleared, since
// otherwise executeCommand would let the ambusher fight the moving troop and drop the split.
void VNQCCommandSession::lookForAmbushers(HexPoint end, int command, int arg1)
{
    findAmbusher(end.col, end.row);
    if (command != CommandSplit || ambushPending_) return;
    // The part split off is ambushed at its own hex.
    findAmbusher(arg1 & 0xFFFF, (arg1 >> 16) & 0xFFFF);
    if (ambushPending_) {
        splitAmbush_ = true;
        ambushPending_ = false;
    }
}

// Goes over the passed hexes only, without the start, and sums their terrain cost. A troop lost on
// the way is no longer sighted, but the cost and the road step are still worked out.
int VNQCCommandSession::passAlongPath(TroopRef mover, HexPoint start, const std::vector<HexPoint>& path, int passed,
                                      int command, const UnitTypeRecord& type)
{
    const int list = troopRefList(mover);
    const int index = troopRefIndex(mover);
    HexPoint previous = start;
    int cost = 0;
    for (int i = 0; i < passed && i < static_cast<int>(path.size()); ++i) {
        const HexPoint h = path[i];
        if (!isGone(list, index)) game_.markTroopSighting(h.col, h.row, list, index, true);
        cost += game_.terrainMoveValue(h.col, h.row, type.movementType);
        // A road command lays one step of road on its way.
        if (command == CommandRoad && !roadLaid_ && layRoadStep(*this, previous.col, previous.row, h.col, h.row))
            roadLaid_ = true;
        previous = h;
    }
    return cost;
}

// The order of the steps matters: cargo follows first, then the troop leaves its housing, because
// the fuel rule reads the housing flags. The ambush is fought before the command, which it
// prevents, and the crash is tested after it, so that an aircraft stored or loaded by this very
// command is spared.
void VNQCCommandSession::executeCommand(int startCol, int startRow, int col, int row, int command, int arg1, int arg2,
                                        int cost)
{
    const int list = selectedList_;
    const int index = selectedIndex_;
    TroopRecord& t = game_.troop(list, index);
    const UnitTypeRecord* type = typeOf(list, index);
    if (!type) return;
    const TroopRef mover = makeTroopRef(list, index);
    for (int c = 0; c < kCountryCount; ++c) game_.deliveredThisCommand(c) = 0;
    splitTroop_ = -1;
    game_.moveCargoAlong(t, list);

    leaveHousingAtEnd(mover, HexPoint{startCol, startRow}, HexPoint{col, row}, command, arg2, type->layer());
    if (ambushPending_) fightPendingAmbush(mover, type->layer());

    // A negative cost means that the caller did not work it out. It is then read from the current
    // range, and the total of the last waypoint is added: 4 in the range after waypoints costing 6
    // gives 10. Without a range it is 0.
    if (cost < 0) {
        cost = currentRange_ ? std::max(0, currentRange_->costAt(t.col, t.row, -1)) : 0;
        if (currentRange_ && !waypoints_.empty()) cost += waypoints_.back().totalCost;
    }
    const MoveFuel fuel = moveFuel(game_, t, *type, listCountry(list), cost);
    const int fuelBefore = t.fuel;
    t.fuel = static_cast<uint16_t>(std::max(0, fuelBefore - fuel.cost));
    fuelChanged_ = t.fuel != fuelBefore;

    // The command runs only for a living troop that reached the ordered hex undisturbed.
    // ambushPending_ stays set after the ambush, so even a troop that survives one carries out
    // nothing.
    const bool runs = t.totalStrength() > 0 && !ambushPending_ && !interrupted_ && t.col == col && t.row == row;
    const bool tookPart = runs && carryOutAtEnd(mover, command, arg1, arg2, fuel.fast, fuel.cost);
    // A troop that carried out nothing (or only moved on) stands on its hex.
    if (!tookPart && !(t.flags & (TroopInFacility | TroopCarried | TroopMissileLaunched)) && t.totalStrength() > 0)
        takeLayerSlot(list, index);

    if (t.totalStrength() > 0) game_.markActed(list, index, game_.progress().currentCountry);
    if (type->movementGroup() != kAircraftGroup) {
        // Recorded only when this command burned the last fuel, not again for a troop that was
        // already dry.
        if (t.totalStrength() > 0 && fuelBefore > 0 && t.fuel == 0) game_.history().addFuelOut(list, index);
    } else if (t.totalStrength() > 0 && t.fuel == 0 && !(t.flags & (TroopInFacility | TroopCarried))) {
        crashWithoutFuel(mover, *type);
    }
    // Transport troops reach their goal; a troop left without members is
    // removed. The troop split off in this command is treated alike.
    deliverOrRemove(mover);
    // splitTroop_ was set to -1 above, so a number here belongs to a troop split off by this
    // command.
    if (splitTroop_ >= 0 && splitTroop_ < game_.troopCount(list)) deliverOrRemove(makeTroopRef(list, splitTroop_));
    if (VNQCHexBitSet* dirty = game_.dirtyHexes()) dirty->fill();
}

// Costs nothing while the country's move limit is off or when the list belongs to no country.
void VNQCCommandSession::consumeMove(int list)
{
    const int country = listCountry(list);
    if (country < kCountryCount && game_.country(country).moveLimitOn) game_.consumeMovesLeft(country, 1);
}

// A troop leaves its facility or carrier unless it stayed where another
// troop is and its command keeps it there.
void VNQCCommandSession::leaveHousingAtEnd(TroopRef mover, HexPoint start, HexPoint target, int command, int arg2,
                                           int layer)
{
    const int list = troopRefList(mover);
    const int index = troopRefIndex(mover);
    TroopRecord& t = game_.troop(list, index);
    const bool stayed = t.col == start.col && t.row == start.row;
    bool leaves = true;
    // While another troop holds the start hex in this layer, a troop that stayed cannot come out
    // into the open. It leaves its housing only to go straight into another on the same hex: from
    // a carrier into the facility, from the facility onto a carrier, or onto a different carrier.
    if (t.totalStrength() > 0 && stayed && game_.isOtherTroopAt(start.col, start.row, layer, list, index)) {
        leaves = false;
        if (target.col == t.col && target.row == t.row) {
            if (command == CommandStore && (t.flags & TroopCarried)) leaves = true;
            // carrierIndex counts from 1 and arg2 from 0, so a stored 5 means the same carrier as
            // an arg2 of 4.
            if (command == CommandLoad && ((t.flags & TroopInFacility) || ((t.flags & TroopCarried) && t.carrierIndex - 1 != arg2)))
                leaves = true;
        }
    }
    if (!leaves || !(t.flags & (TroopInFacility | TroopCarried))) return;
    // Read now, because leaving the housing changes the record and the sighting rule below still
    // needs to know where the troop came from.
    const bool fromFacility = (t.flags & TroopInFacility) != 0;
    if (fromFacility) {
        const int f = game_.hexOccupancy(start.col, start.row).facilityIndex;
        if (f > 0) game_.facility(f - 1).removeOccupant(list, index);
        VNQCGame::leaveFacility(t, f);
    } else if (t.carrierList > 0 && t.carrierIndex > 0 && t.carrierIndex - 1 < game_.troopCount(t.carrierList - 1)) {
        // The carrier's cargo entry and the troop's own link must be dropped together. If the link
        // names no troop in the list, only the troop's side is cleared.
        game_.troop(t.carrierList - 1, t.carrierIndex - 1).unloadCargo(list, index, t.carrierList - 1);
        VNQCGame::leaveCarrier(t);
    } else {
        VNQCGame::leaveCarrier(t);
    }
    // A troop going from facility to storage, or from one carrier to another, on its own hex does
    // not show itself. After a real move, passAlongPath has already marked the sightings.
    const bool keepsSight = (fromFacility && command == CommandStore) || (!fromFacility && command == CommandLoad);
    if (stayed && !keepsSight) game_.markTroopSighting(t.col, t.row, list, index, true);
}

// Uses up the move here, because carryOutAtEnd does not run after an ambush; the order thus costs
// one move either way.
void VNQCCommandSession::fightPendingAmbush(TroopRef mover, int layer)
{
    const int list = troopRefList(mover);
    const int index = troopRefIndex(mover);
    battle_->fightAmbush(game_, ambusherList_, ambusherIndex_, list, index);
    if (listCountry(list) == game_.localCountry()) commandWindows().showEventNotice(NoticeAmbushed, list, index);
    consumeMove(list);
    const TroopRecord& t = game_.troop(list, index);
    if (t.totalStrength() == 0 && threadCommand_) game_.hexCell(t.col, t.row).marks15 |= static_cast<uint8_t>(1 << layer);
}

// The command itself at the end hex; true when the troop took part in it
// (a housed troop takes part without acting).
bool VNQCCommandSession::carryOutAtEnd(TroopRef mover, int command, int arg1, int arg2, bool fast, int cost)
{
    const int list = troopRefList(mover);
    const int index = troopRefIndex(mover);
    const TroopRecord& t = game_.troop(list, index);
    switch (command) {
    // These commands put the troop into or leave it with its housing, so the slot is not taken
    // first. Returning true also keeps executeCommand from taking it afterwards.
    case CommandStore:
    case CommandLoad:
    case CommandChangeArms:
        commandKind_ = static_cast<uint16_t>(command);
        execution_->carryOut(game_, command, list, index, arg1, arg2, fast, cost);
        consumeMove(list);
        return true;
    // Returning false makes executeCommand put an unhoused troop with strength left on its hex; no
    // move is used up.
    case CommandTransform:
    case CommandSupply:
    case CommandDisband:
    case CommandMove:
    case CommandCancel: return false;
    default:
        if (t.flags & (TroopInFacility | TroopCarried)) return true;
        commandKind_ = static_cast<uint16_t>(command);
        // Taken before the action, so that it finds the troop in place on the map.
        takeLayerSlot(list, index);
        if (command == CommandFire) {
            // A plain move, an airborne move and a road command have nothing left to do here; the
            // road step was laid in passAlongPath.
            launchMissile(arg1 & 0xFFFF, (arg1 >> 16) & 0xFFFF, arg2 & 0xFFFF, (arg2 >> 16) & 0xFFFF);
        } else if (command != CommandPlainMove && command != CommandAirborne && command != CommandRoad) {
            execution_->carryOut(game_, command, list, index, arg1, arg2, fast, cost);
        }
        consumeMove(list);
        return true;
    }
}

// An aircraft out of fuel away from a hex that refuels it crashes, and what
// it split off in this command goes down with it.
void VNQCCommandSession::crashWithoutFuel(TroopRef mover, const UnitTypeRecord& type)
{
    const int list = troopRefList(mover);
    const int index = troopRefIndex(mover);
    const TroopRecord& t = game_.troop(list, index);
    // The terrain's refuel value has one bit for each mobility class; class 2 is tested with 4. A
    // set bit saves the aircraft.
    if (game_.effectiveTerrain(t.col, t.row).refuel & (1 << type.mobilityClass())) return;
    game_.history().addCrash(list, index);
    const int country = listCountry(list);
    if (country < kCountryCount && game_.isUserCountry(country)) commandWindows().showEventNotice(NoticeCrash, list, index);
    // The slot and the history entry are dealt with while the record still describes the troop,
    // before it is destroyed.
    leaveLayerSlot(list, index, t.col, t.row);
    battle_->destroyTroop(game_, list, index);
    commandFlags_ |= CommandTroopLost;
    if (splitTroop_ >= 0 && splitTroop_ < game_.troopCount(list) && game_.troop(list, splitTroop_).used == 1) {
        const TroopRecord& s = game_.troop(list, splitTroop_);
        leaveLayerSlot(list, splitTroop_, s.col, s.row);
        battle_->destroyTroop(game_, list, splitTroop_);
    }
}

// A record not in use is passed over, so the call also suits a troop that this command has already
// removed.
void VNQCCommandSession::deliverOrRemove(TroopRef troop)
{
    const int list = troopRefList(troop);
    const int index = troopRefIndex(troop);
    TroopRecord& x = game_.troop(list, index);
    if (x.used != 1) return;
    if (x.totalStrength() > 0) {
        deliverTransportAt(*this, list, index, x.col, x.row);
    } else {
        leaveLayerSlot(list, index, x.col, x.row);
        battle_->destroyTroop(game_, list, index);
        commandFlags_ |= CommandTroopLost;
    }
}

// Cuts the traced path down to what the troop may walk and hands it to moveTroop. Without a
// current range, a known type or a path to the target, nothing happens and no move is used up.
void VNQCCommandSession::computerMoveAndAct(int col, int row, int command, int arg1, int arg2, bool fastMove)
{
    if (!currentRange_) return;
    const int list = selectedList_;
    const int index = selectedIndex_;
    TroopRecord& t = game_.troop(list, index);
    const UnitTypeRecord* type = typeOf(list, index);
    if (!type) return;
    std::vector<HexPoint> path;
    if (!currentRange_->tracePath(col, row, path, -1)) return;
    const int allowance = fastMove ? game_.fastMoveAllowance(t) : game_.moveAllowance(t);
    std::vector<HexPoint> movePath;
    // A drop from an air carrier goes exactly one hex, which must be next to the troop and free in
    // its layer; otherwise the order is dropped.
    if (game_.canDropFromAirCarrier(list, index)) {
        if (path.empty() || hexDistance({t.col, t.row}, path.front()) != 1) return;
        if (game_.hasUnitAt(path.front().col, path.front().row, type->layer())) return;
        movePath.push_back(path.front());
    } else {
        // In this mode the troop halts one hex short of the target, unless a particular stop hex
        // is set and the path does not end on it.
        if (stopMode_ == 2 && !path.empty() && (stopHex_.col == -1 || stopHex_ == path.back())) path.pop_back();
        // The length of the longest stretch that ends on an acceptable hex. An unsuitable hex does
        // not end the search, since the troop may pass over it: fit, unfit, fit gives 3, while
        // fit, fit, unfit gives 2. Only a cost beyond the allowance breaks off.
        size_t accepted = 0;
        for (size_t i = 0; i < path.size(); ++i) {
            const HexPoint h = path[i];
            if (currentRange_->costAt(h.col, h.row, -1) > allowance) break;
            bool ok = true;
            if (game_.hasUnitAt(h.col, h.row, type->layer()) && !(h.col == t.col && h.row == t.row)) {
                // An occupied hex can be an end only if it is the target and the command takes the
                // troop inside: a facility with a free slot, or a carrier with room for its
                // members. The stop modes below are asked for the other hexes only.
                ok = h.col == col && h.row == row;
                if (ok && (command == CommandStore || command == CommandChangeArms)) {
                    const FacilityRecord* f = game_.facilityAt(h.col, h.row);
                    ok = f && f->hasFreeSlot(game_);
                } else if (ok && command == CommandLoad) {
                    ok = arg2 >= 0 && arg2 < game_.troopCount(arg1) &&
                         game_.troop(arg1, arg2).hasHangarRoom(game_.masterData(), game_.constTroopLookup(),
                                                               type->boardingMask, t.memberCount(), arg1);
                } else if (ok) {
                    ok = false;
                }
            } else if (stopMode_ == 1) {
                ok = !currentRange_->isInZoneOfControl(h.col, h.row);
            } else if (stopMode_ == 3) {
                ok = !game_.canSupplyAdjacentTroop(h.col, h.row, list, index);
            } else if (stopMode_ == 4) {
                ok = !game_.hasAdjacentSupplier(h.col, h.row, list, index);
            }
            if (ok) accepted = i + 1;
        }
        movePath.assign(path.begin(), path.begin() + static_cast<long>(accepted));
    }
    game_.setHexFlags(t.col, t.row, DisplayCommander);
    const bool endsOnTarget = movePath.empty() ? (t.col == col && t.row == row)
                                               : (movePath.back().col == col && movePath.back().row == row);
    // If the cut path falls short of the target, the command could not be carried out there, so
    // the troop merely moves closer.
    if (!endsOnTarget) command = CommandPlainMove;
    moveTroop(movePath, col, row, command, arg1, arg2, true);
}

// Only sets display marks; the troop and its waypoints stay unchanged. The leg starts at the last
// waypoint if there is one, otherwise at the troop. The old end mark is lifted from that hex and
// the target receives it last. Without a range only the two ends are marked.
void VNQCCommandSession::previewPathTo(int col, int row, bool targetAlone)
{
    const TroopRecord& t = selected();
    if (col == t.col && row == t.row && waypoints_.empty()) {
        game_.setHexFlags(col, row, DisplayCommander | DisplayLegStart);
        windows_.requestRedraw(nullptr);
        return;
    }
    std::vector<HexPoint> path;
    if (targetAlone) path.push_back({col, row});
    else if (currentRange_) currentRange_->tracePath(col, row, path, -1);
    const HexPoint start = waypoints_.empty() ? HexPoint{t.col, t.row} : HexPoint{waypoints_.back().col, waypoints_.back().row};
    game_.clearHexFlags(start.col, start.row, DisplayLegStart);
    game_.setHexFlags(start.col, start.row, DisplayPathPreview);
    for (HexPoint h : path) game_.setHexFlags(h.col, h.row, DisplayPathPreview);
    game_.setHexFlags(col, row, DisplayLegStart);
    windows_.requestRedraw(nullptr);
}

bool VNQCCommandSession::hasRangeMark(int col, int row) const
{
    return (game_.hexFlags(col, row) & (DisplayReachable | DisplayReachableIntercepted | DisplayReachableFast)) != 0;
}

bool VNQCCommandSession::hasTargetMark(int col, int row) const
{
    return (game_.hexFlags(col, row) & (0x0004 | 0x0400 | 0x0800 | 0x1000)) != 0;
}

// Troops other than aircraft, and those of unknown type, never lack a landing. A facility that can
// refuel the aircraft counts only while the storage rule is off; after that, class 1 needs a VTOL
// base and class 2 a helicopter base, and other classes have no further way to land.
bool VNQCCommandSession::lacksLandingAt(int list, int index, int col, int row) const
{
    const UnitTypeRecord* type = typeOf(list, index);
    if (!type || type->movementGroup() != kAircraftGroup) return false;
    const int country = listCountry(list);
    const int mobility = type->mobilityClass();
    if (!game_.rule(RuleStorage))
        if (const FacilityRecord* f = game_.facilityAt(col, row))
            if (f->canRefuel(game_, country, mobility)) return false;
    if (mobility == 1 && game_.isVtolBaseAt(col, row, -1)) return false;
    if (mobility == 2 && game_.isHelicopterBaseAt(col, row, -1)) return false;
    return true;
}
