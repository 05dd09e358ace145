/*
 * Finds and carries out attacks for computer-led troops, both as routines shared by the base
 * action and as actions for strikes, emplacements, jamming, missiles and bombardment.
 * estimateThinkAttack puts a value on a shot, the searches compare such values over targets and
 * firing hexes, and the winner goes to executeAttack or moveAndAct. Commands started here run
 * through runThinkCommand. A target is named by list and index, or by kPositionList with a hex
 * packed into the index; slots of 100 and above mean self-destruction. Plans that last several
 * turns live in the troop's order words, the others in fields that commit reads.
 */
#include "game/data/terrain.h"
#include "game/ai/thinkattackactions.h"

#include "game/ai/destinationsearches.h"
#include "game/ai/commandsearches.h"
#include "game/ai/rangesearches.h"
#include "game/ai/rulesearches.h"
#include "game/ai/targetsearches.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkscript.h"
#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/rules/battle.h"
#include "game/rules/battleodds.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "game/rules/weaponrange.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
// With this list number the index is no troop but a hex: column in the low byte, row in the next.
// Column 12, row 5 gives 5 * 256 + 12 = 1292.
constexpr int kPositionList = BattlePairSide::kPositionTarget;
constexpr int kTargetClasses = 8;
constexpr int kOccupier = AbilityOccupation;
constexpr int kUnitCodeAntiShipMissile = 32;
constexpr int kEmplacementRadius = 4;
constexpr int kEmplacementPatience = 8;
constexpr std::uint16_t kNoFacility = 0xFFFF;
// Standing-order kinds of the attack actions.
constexpr std::uint8_t OrderStrikeFacility = 11;
constexpr std::uint8_t OrderEmplacement = 20;
constexpr std::uint8_t OrderJamming = 24;

// A troop of a country's list that takes part in the searches.
bool isAliveTarget(const TroopRecord& t)
{
    return VNQCGame::isTroopPresent(t) && !(t.flags & TroopInProduction) && t.totalStrength() > 0;
}

int unitPrice(const VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    return type ? std::max(type->price, 0) : 0;
}

int strengthTenths(const VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    return type ? t.strengthTenths(*type) : 0;
}

std::uint32_t packHex(int col, int row)
{
    // Unlike the byte packing of position targets this keeps 16 bits each: column 5, row 3 gives 3
    // * 65536 + 5 = 196613. The targets of GoalDestroy and CommandFire are passed this way.
    return static_cast<std::uint32_t>(col & 0xFFFF) | (static_cast<std::uint32_t>(row & 0xFFFF) << 16);
}

// A random hit of a finished search, drawn from the game's pool.
bool randomHit(VNQCGame& game, const VNQCHexAreaWalker& search, int& col, int& row)
{
    // Without hits the outputs stay as they were and no random number is drawn, so callers set col
    // and row beforehand.
    if (search.resultCount() == 0) return false;
    const HexAreaHit& h = search.hit(game.randomInt(0, search.resultCount() - 1));
    col = h.col;
    row = h.row;
    return true;
}

// The hostile sides the attack search weighs, in their order: countries
// 0-7, then the civil side.
bool countsAsHostile(VNQCGame& game, int country, int other, bool delegated)
{
    if (other == country) return false;
    // The civil side is settled here, before the delegated test, so a delegated country can still
    // attack it unless the two are allied.
    if (other == kCivilSide) return !game.isAllied(country, kCivilSide);
    if (!game.isTakingPart(other) || game.isAllied(country, other)) return false;
    return !delegated || game.isEnemy(country, other);
}

}  // namespace

// ---- Estimates ----

ThinkAttackEstimate estimateThinkAttack(VNQCGame& game, int country, int troop, int fromCol, int fromRow, int targetList,
                                        int targetIndex, bool moved)
{
    // Compares the damage expected on both sides and weights it with prices. A negative slot means
    // no shot is possible; callers test it before they use the other values.
    ThinkAttackEstimate e;
    int slot = -1;
    const int own = estimateDamage(game, country, troop, targetList, targetIndex, fromCol, fromRow,
                                   moved ? EstimateAttackAfterMove : EstimateAttack, slot);
    e.slot = slot;
    if (slot < 0) return e;
    const TroopRecord& x = game.troop(targetList, targetIndex);
    const TroopRecord& t = game.troop(country, troop);
    int answerSlot = -1;
    // The roles are swapped for the answer: the target fires from its own hex, and the slot it
    // would use is found but not kept.
    const int their = estimateDamage(game, targetList, targetIndex, country, troop, x.col, x.row, EstimateDefence, answerSlot);
    e.balance = own - their;
    // xs is 10 when the damage equals the target's whole strength and falls with what would be
    // left. At strength 10 and price 500, damage 10 gains 10 * (100 * 500 / 100) = 5000, damage 5
    // only 5 * (25 * 500 / 100) = 625, so finishing a target off pays far more than wounding it.
    const int xs = own - strengthTenths(game, x) + 10;
    e.gain = own * (xs * xs * unitPrice(game, x) / 100);
    const int ts = their - strengthTenths(game, t) + 10;
    // Half of ts is the floor, so a weakened troop runs a risk even when no answer is expected:
    // strength 4 and price 500 give ts = 6 and (36 * 500 / 100) * 3 = 540.
    e.risk = (ts * ts * unitPrice(game, t) / 100) * std::max(their, ts / 2);
    return e;
}

bool thinkTorpedoReaches(VNQCGame& game, int country, const TroopRecord& t, int slot, int fromCol, int fromRow,
                         int toCol, int toRow)
{
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    if (!type || slot < 0 || type->weaponKind(game.masterData(), slot) != WeaponTorpedo) return true;
    // A torpedo runs along water: the target is within its range by water
    // from the firing hex, not merely by distance.
    return hasTorpedoRun(game, country, fromCol, fromRow, toCol, toRow, type->weaponRange(game.masterData(), slot));
}

int thinkTargetBonus(VNQCGame& game, int targetList, int targetIndex)
{
    const TroopRecord& x = game.troop(targetList, targetIndex);
    const UnitTypeRecord* type = game.masterData().unitType(x.unitTypeId);
    if (!type || !(type->abilities & kOccupier)) return 0;
    const int side = listCountry(targetList);
    if (const FacilityRecord* f = game.facilityAt(x.col, x.row)) {
        // Judged from the target's side: it could take unowned facilities and those of its
        // enemies. Such a target gets priority, since the callers multiply the bonus by 100 and
        // let a bonus override their balance threshold.
        const bool takeable = !f->hasOwner() || (f->ownerCountry() < kCountryCount && game.isEnemy(side, f->ownerCountry()));
        if (takeable) return game.terrainRecord(f->terrainType).category == TerrainCapital ? 200 : 100;
    }
    VNQCEnemyFacilityProbe probe(game, side);
    probe.run(x.col, x.row, game.moveAllowance(x));
    return probe.found() ? 50 : 0;
}

int thinkAttackThreshold(VNQCGame& game, int country, bool delegated)
{
    // Greater numbers lower the bar: with 30 troops, allies included, against 10, the result is
    // -(30 / 10) = -3, so an exchange that loses up to 3 is accepted. Equal or smaller numbers
    // give 0, and no hostile troops give 0 without dividing.
    int own = 0, hostile = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game.isTakingPart(c)) continue;
        if (c == country || game.isAllied(country, c)) own += game.usedTroopCount(c);
        else if (!delegated || game.isEnemy(country, c)) hostile += game.usedTroopCount(c);
    }
    if (!game.isAllied(country, kCivilSide)) hostile += game.usedTroopCount(kCivilSide);
    return hostile > 0 && hostile < own ? -(own / hostile) : 0;
}

void prepareThinkBattle(VNQCGame& game, int list, int index, int col, int row, bool moved, int targetList,
                        int targetIndex, int slot)
{
    // The pair is the game's shared one, so it is reset before it is filled and nothing of an
    // earlier battle remains.
    BattlePair& pair = game.battlePair();
    pair = BattlePair{};
    setBattleAttackerAt(game, pair, list, index, col, row, moved ? 1 : 0);
    if (targetList == kPositionList) setBattlePosition(pair, targetIndex & 0xFF, (targetIndex >> 8) & 0xFF);
    else setBattleDefender(game, pair, targetList, targetIndex);
    chooseWeapons(game, pair);
    // The wanted slot is set after chooseWeapons, so that it has the last word, and before
    // computeOdds, so that the odds belong to the weapon fired.
    if (slot >= 0) pair.side[0].weaponSlot = static_cast<std::int16_t>(slot);
    computeOdds(game, pair);
}

int usableStrikeWeapon(VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    if (!type || !game.canFight(t)) return -1;
    for (int i = 0; i < weaponSlotCount; ++i)
        if (type->hasWeapon(i) && t.ammunition[i] > 0 && t.reload[i] == 0 && type->weaponBombing(game.masterData(), i) > 0)
            return i;
    return -1;
}

// ---- The attack weighing of the move-and-act search ----

void weighAttacksFrom(VNQCGame& game, const VNQCThinkProcAction& action, int col, int row, bool moved, int hexScore,
                      int threshold, int& best, ThinkAttackChoice& choice)
{
    const TroopRecord& t = game.troop(action.country, action.troop);
    const VNQCThinkMap* map = game.thinkMap();
    const bool misfireRule = game.rule(RuleMisfireFriendlyDamage) != 0;
    for (int layer = 0; layer < kAltitudeLayers; ++layer) {
        const int radius = moved ? game.longestAfterMoveWeaponRange(t, layer) : game.longestStationaryWeaponRange(t, layer);
        if (radius <= 0) continue;
        VNQCForeignUnitSearch search(game, action.country, 1 << layer, true, true, !action.delegated);
        search.run(col, row, radius);
        for (int i = 0; i < search.resultCount(); ++i) {
            const HexAreaHit& h = search.hit(i);
            const TroopRef ref = static_cast<TroopRef>(h.extra);
            const int list = troopRefList(ref), index = troopRefIndex(ref);
            if (game.isAllied(action.country, listCountry(list))) continue;
            if (map && !map->isWatchedHex(h.col, h.row)) continue;
            const int bonus = thinkTargetBonus(game, list, index);
            const ThinkAttackEstimate e = estimateThinkAttack(game, action.country, action.troop, col, row, list, index, moved);
            if (e.slot < 0 || (bonus == 0 && e.balance < threshold)) continue;
            const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
            if (misfireRule && type && (type->weaponFlags(game.masterData(), e.slot) & ArmamentMega) &&
                game.countAdjacentAlliedUnits(h.col, h.row, action.country, type->layer()) > 0)
                continue;
            int value = bonus * 100 + e.gain - e.risk;
            // Used below for an unfriendly facility under the target. Strength 4 against
            // durability 3 brings the flat 1000, against durability 50 it brings 400. The floor of
            // 1 keeps the extra above zero.
            const int z = std::max(game.attackStrength(t, e.slot), 1);
            if (const FacilityRecord* f = game.facilityAt(h.col, h.row);
                f && f->hasOwner() && !game.isAllied(action.country, f->ownerCountry()))
                value += f->durability < z ? 1000 : z * 100;
            if (value + hexScore > best) {
                // Checked last, so the water path is looked for only when the shot would win.
                if (!thinkTorpedoReaches(game, action.country, t, e.slot, col, row, h.col, h.row)) continue;
                best = value + hexScore;
                choice = {list, index, e.slot, col, row};
            }
        }
    }
}

// ---- The shared routines of the actions ----

// The attack search of findAttack over one hostile side at a time: the
// troops of the side's map and reserve lists within the acting troop's
// reach, each weighed from where the troop stands and from a firing hex
// after a move; the least isolated target first, then the best value.
class VNQCAttackSearch {
public:
    // Holds references to the action's troop record and type, so selfType must be checked before
    // and the object is meant for one search only.
    explicit VNQCAttackSearch(VNQCThinkProcAction& action)
        : action_(action), g_(action.game()), t_(action.self()), type_(*action.selfType()),
          allowance_(g_.moveAllowance(t_)), map_(g_.thinkMap()), misfireRule_(g_.rule(RuleMisfireFriendlyDamage) != 0)
    {
        for (int c = 0; c < kTargetClasses; ++c) {
            direct_[c] = g_.longestStationaryWeaponRange(t_, c);
            afterMove_[c] = g_.longestAfterMoveWeaponRange(t_, c);
            if (direct_[c] > 0) reach_ = std::max(reach_, direct_[c]);
            // A move of 6 and a range of 3 after it reach 9 hexes. Ranges of 0 are left out, so a
            // troop that cannot fire after moving gets no credit for its move.
            if (afterMove_[c] > 0) reach_ = std::max(reach_, allowance_ + afterMove_[c]);
        }
    }
    // The farthest hex distance at which any target class is in reach,
    // from here or after a move; -1 when none is.
    int reach() const { return reach_; }

    ThinkAttackChoice bestOn(int side)
    {
        // The state of a side starts afresh with each call. Isolation is 0 or 1, so the starting
        // value 2 shuts no target out.
        side_ = side;
        counted_ = false;
        best_ = INT_MIN;
        bestIsolation_ = 2;
        choice_ = {};
        const int lists[2] = {side, side < kCountryCount ? kReserveListBase + side : -1};
        for (int list : lists) {
            if (list < 0) continue;
            const int count = g_.troopCount(list);
            if (count <= 0) continue;
            // A list's records lie side by side: the scan reads them in place.
            const TroopRecord* records = &g_.troop(list, 0);
            for (int i = 0; i < count; ++i)
                if (!weigh(list, i, records[i])) return {};
        }
        return choice_;
    }

private:
    // False when the side turns out to have no troops at all.
    bool weigh(int list, int i, const TroopRecord& x)
    {
        // The hex distance is at least the column and the row difference: a
        // troop outside the square of the reach is passed over before its
        // record is looked into further.
        if (std::abs(x.col - t_.col) > reach_ || std::abs(x.row - t_.row) > reach_) return true;
        if (!isAliveTarget(x) || (x.flags & kOffMapFlags)) return true;
        const UnitTypeRecord* xt = g_.masterData().unitType(x.unitTypeId);
        if (!xt) return true;
        const int dist = hexDistance({t_.col, t_.row}, {x.col, x.row});
        const int cls = xt->targetClass();
        const int rangeDirect = cls >= 0 && cls < kTargetClasses ? direct_[cls] : 0;
        const int rangeMove = cls >= 0 && cls < kTargetClasses ? afterMove_[cls] : 0;
        const bool fromHere = rangeDirect > 0 && rangeDirect >= dist;
        // Distance 8 with a move of 6 and a range of 2 is just in reach, as 6 + 2 >= 8. Terrain
        // plays no part yet; firingHex finds out whether such a hex can really be reached.
        const bool afterMove = rangeMove > 0 && allowance_ + rangeMove >= dist;
        // Thousands of troops on a large map: one out of reach from here
        // and after a move is passed over before any dearer look.
        if (!fromHere && !afterMove) return true;
        if (!counted_ && !countSide()) return false;
        if (!g_.canCountrySeeTroop(action_.country, list, i)) return true;
        if (map_ && !map_->isWatchedHex(x.col, x.row)) return true;
        const int bonus = thinkTargetBonus(g_, list, i);
        // 0 when a friendly unit stands beside the target, else 1. Once a target with 0 is held,
        // those with 1 are no longer weighed, and a later 0 still has to beat the worth held.
        const int isolation = g_.hasFriendlyNeighbour(x.col, x.row, action_.country) ? 0 : 1;
        if (fromHere && isolation <= bestIsolation_) weighFrom(list, i, x, t_.col, t_.row, false, bonus, 1, isolation);
        if (afterMove && isolation <= bestIsolation_) {
            // Weight of a hex from the first search in firingHex; a shot from where the troop
            // stands counts with 1. A raw worth of 300 thus becomes 3000 after an approach, and a
            // loss grows tenfold as well.
            long long weight = 10;
            const HexPoint fire = firingHex(x, rangeMove, weight);
            if (fire.col >= 0) weighFrom(list, i, x, fire.col, fire.row, true, bonus, weight, isolation);
        }
        return true;
    }

    // Counted at the side's first troop in reach: counting walks the whole
    // list, and a side with none in reach yields nothing anyway. False for
    // a side without troops: it has nothing to attack and divides nothing.
    bool countSide()
    {
        counted_ = true;
        const int theirs = g_.usedTroopCount(side_);
        if (theirs <= 0) return false;
        const int ours = g_.troopCount(action_.country);
        // Forty troops against 10 give -4, so an exchange that loses up to 4 is still taken. The
        // division is reached only with at least one troop on the other side.
        threshold_ = theirs < ours ? -(ours / theirs) : 0;
        return true;
    }

    // The firing hex first: the estimate is made from where the troop would
    // fire. Range A is the one whose stopping hexes are marked. A hex that
    // only the plain search finds counts once, and only on a safe path.
    HexPoint firingHex(const TroopRecord& x, int rangeMove, long long& weight)
    {
        VNQCCheapestOpenHexSearch approach(g_, *action_.rangeA);
        // With a range of 2 or more the hexes next to the target are left out, so the troop fires
        // from a distance.
        approach.setMinRadius(rangeMove >= 2 ? 2 : 0);
        approach.costLimit = allowance_;
        approach.alternativeCosts = true;
        approach.avoidCoasts = type_.layer() >= 4;
        approach.run(x.col, x.row, rangeMove);
        if (approach.best().found()) return {approach.best().col, approach.best().row};
        VNQCCheapestOpenHexSearch plain(g_, *action_.rangeA);
        plain.setMinRadius(rangeMove >= 2 ? 2 : 0);
        plain.costLimit = allowance_;
        plain.zocAllowed = true;
        plain.run(x.col, x.row, rangeMove);
        weight = 1;
        if (!plain.best().found() || !action_.isPathSafe(plain.best().col, plain.best().row)) return {-1, -1};
        return {plain.best().col, plain.best().row};
    }

    void weighFrom(int list, int i, const TroopRecord& x, int col, int row, bool moved, int bonus, long long weight,
                   int isolation)
    {
        const ThinkAttackEstimate e = estimateThinkAttack(g_, action_.country, action_.troop, col, row, list, i, moved);
        if (e.slot < 0 || !(bonus != 0 || e.balance >= threshold_) || areaBlocked(x, e.slot)) return;
        // The weight is a 64-bit number, so the product is not cut to an int; best_ is an int and
        // gets the clamped value.
        const long long worth = static_cast<long long>(bonus * 100 + e.gain - e.risk) * weight;
        // The first admissible shot is taken whatever its worth, even below zero; later ones must
        // beat it.
        if (choice_.found() && worth <= best_) return;
        if (moved && !thinkTorpedoReaches(g_, action_.country, t_, e.slot, col, row, x.col, x.row)) return;
        best_ = static_cast<int>(std::clamp<long long>(worth, INT_MIN + 1, INT_MAX));
        bestIsolation_ = isolation;
        choice_ = {list, i, e.slot, col, row};
    }

    // With the misfire rule an area weapon is not fired beside own troops.
    bool areaBlocked(const TroopRecord& x, int slot) const
    {
        return misfireRule_ && (type_.weaponFlags(g_.masterData(), slot) & ArmamentMega) &&
               g_.countAdjacentAlliedUnits(x.col, x.row, action_.country, type_.layer()) > 0;
    }

    VNQCThinkProcAction& action_;
    VNQCGame& g_;
    const TroopRecord& t_;
    const UnitTypeRecord& type_;
    const int allowance_;
    const VNQCThinkMap* map_;
    const bool misfireRule_;
    int direct_[kTargetClasses];
    int afterMove_[kTargetClasses];
    int reach_ = -1;
    int side_ = -1;
    bool counted_ = false;
    int threshold_ = 0;
    // Weighted worth and isolation of the shot in choice_; weighFrom changes the three together.
    int best_ = INT_MIN;
    int bestIsolation_ = 2;
    ThinkAttackChoice choice_;
};

ThinkAttackChoice VNQCThinkProcAction::findAttack()
{
    if (!selfType() || !rangeA) return {};
    if (isSelfDestructMode()) return findSelfDestructAttack();
    VNQCAttackSearch search(*this);
    if (search.reach() < 0) return {};
    // The first side that yields a target ends the search, so sides are not compared with each
    // other and a lower country number goes first.
    for (int other = 0; other <= kCivilSide; ++other) {
        if (!countsAsHostile(game(), country, other, delegated)) continue;
        const ThinkAttackChoice choice = search.bestOn(other);
        if (choice.found()) return choice;
    }
    return {};
}

// kind is a weapon slot, or 100 plus the slot for self-destruction. The result is false on every
// path, also after a shot, so it does not tell whether anything was fired.
bool VNQCThinkProcAction::executeAttack(int list, int index, int col, int row, int kind)
{
    VNQCGame& g = game();
    const UnitTypeRecord* type = selfType();
    if (!type || !g.isOnMap(col, row) || g.terrainMoveValue(col, row, type->movementType) == 0) return false;
    if (kind >= 100 && !g.canSelfDestruct(self())) return false;
    // For an area weapon tryAreaAttack may pick a better aim near the target. When it returns true
    // it has already run the command, so nothing more may be done here.
    if (kind < 100 && list != kPositionList && tryAreaAttack(list, index, col, row, kind)) return false;
    // The command walks range A: a firing hex it does not reach is no place to fire from.
    VNQCMoveRange* range = rangeA;
    if (!range || range->normalCostAt(col, row) < 0) return false;
    const TroopRecord& t = self();
    const bool moved = col != t.col || row != t.row;
    const int target = list == kPositionList ? static_cast<int>(makeTroopRef(kPositionList, index)) : static_cast<int>(makeTroopRef(list, index));
    runThinkCommand(context(), country, troop, range, kind >= 100 ? CommandSelfDestruct : CommandAttack,
                    [&](VNQCCommandSession& session) {
                        if (kind >= 100) {
                            session.computerMoveAndAct(col, row, CommandSelfDestruct, target, kind - 100, false);
                        } else {
                            prepareThinkBattle(g, country, troop, col, row, moved, list, index, kind);
                            session.computerMoveAndAct(col, row, CommandAttack, target, kind, false);
                        }
                    });
    advanceThinkProgress(context());
    return false;
}

bool VNQCThinkProcAction::isSelfDestructMode() const
{
    VNQCGame& g = const_cast<VNQCThinkProcAction*>(this)->game();
    const TroopRecord& t = g.troop(country, troop);
    const UnitTypeRecord* type = g.masterData().unitType(t.unitTypeId);
    if (!type || !g.canSelfDestruct(t) || g.countActiveTroops(country) <= 1) return false;
    bool any = false;
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!type->hasWeapon(i)) continue;
        // One weapon of another kind is enough to rule the mode out, and a type with no weapon at
        // all does not qualify either.
        if (type->weaponKind(g.masterData(), i) != WeaponSelfDestruct) return false;
        any = true;
    }
    return any;
}

int VNQCThinkProcAction::selfDestructGain(int col, int row, int slot, int targetList, int targetIndex)
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || targetList < 0 || targetIndex < 0 || targetIndex >= g.troopCount(targetList)) return INT_MIN;
    const TroopRecord& x = g.troop(targetList, targetIndex);
    // The pair is local, so weighing targets does not disturb the shared one that
    // prepareThinkBattle fills.
    BattlePair pair;
    setBattleAttackerAt(g, pair, country, troop, col, row, (col != t.col || row != t.row) ? 1 : 0);
    setBattleDefender(g, pair, targetList, targetIndex);
    pair.side[0].weaponSlot = static_cast<std::int16_t>(slot);
    pair.side[1].weaponSlot = -1;
    computeOdds(g, pair);
    int hits = 0;
    const int damage = expectedBattleDamage(g, pair, 0, &hits);
    // No expected hit, or hits that do no damage, kill nothing (and
    // divide nothing).
    if (hits <= 0) return INT_MIN;
    const int perHit = damage / hits;
    if (perHit <= 0 || type->durability <= 0) return INT_MIN;
    const int hitsPerKill = (type->durability + perHit - 1) / perHit;
    const int killed = std::min(x.memberCount(), hits / hitsPerKill);
    // The price of what dies is set against that of the whole acting troop. Two killed at 300 each
    // against one member at 400 gain 200; a negative result is a bad trade. INT_MIN above stands
    // for no result at all.
    return killed * unitPrice(g, x) - t.memberCount() * unitPrice(g, t);
}

bool VNQCThinkProcAction::weighSelfDestructFrom(int col, int row, int hexScore, int& best, ThinkAttackChoice& choice)
{
    VNQCGame& g = game();
    std::vector<int> slots;
    if (!g.collectSelfDestructWeapons(self(), slots)) return false;
    std::vector<HexOccupant> targets;
    context().session.collectAttackTargets(targets, country, troop, col, row, true);
    bool raised = false;
    for (int slot : slots)
        for (const HexOccupant& o : targets) {
            const int gain = selfDestructGain(col, row, slot, o.list, o.index);
            // A good hex score cannot save a trade without net gain. best carries the hex score as
            // in weighAttacksFrom, so both kinds of attack can be compared on one scale.
            if (gain == INT_MIN || gain <= 0 || gain + hexScore <= best) continue;
            best = gain + hexScore;
            choice = {o.list, o.index, 100 + slot, col, row};
            raised = true;
        }
    return raised;
}

ThinkAttackChoice VNQCThinkProcAction::findSelfDestructAttack()
{
    // Takes the first gain above zero in search order rather than the highest, unlike
    // weighSelfDestructFrom.
    VNQCGame& g = game();
    const TroopRecord& t = self();
    if (!selfType() || !rangeA) return {};
    std::vector<int> slots;
    if (!g.collectSelfDestructWeapons(t, slots)) return {};
    const int allowance = g.moveAllowance(t);
    VNQCReachWithinHexSearch around(g, *rangeA, allowance);
    around.run(t.col, t.row, allowance);
    VNQCCommandSession& session = context().session;
    std::vector<HexOccupant> targets;
    for (int h = 0; h < around.resultCount(); ++h) {
        const int c = around.hit(h).col, r = around.hit(h).row;
        if (!rangeA->isMarked(c, r) && (c != t.col || r != t.row)) continue;
        targets.clear();
        session.collectAttackTargets(targets, country, troop, c, r, true);
        for (int slot : slots)
            for (const HexOccupant& o : targets) {
                const int gain = selfDestructGain(c, r, slot, o.list, o.index);
                if (gain == INT_MIN || gain <= 0) continue;
                return {o.list, o.index, 100 + slot, c, r};
            }
    }
    return {};
}

int VNQCThinkProcAction::countAreaTargets(int col, int row, unsigned classMask) const
{
    VNQCGame& g = const_cast<VNQCThinkProcAction*>(this)->game();
    int score = 0;
    // Steps 0 to 5 are the neighbours and 6 is the hex itself, which comes last and can void the
    // sum.
    for (int d = 0; d <= 6; ++d) {
        HexPoint p{col, row};
        if (d < 6) hexNeighbour(p, col, row, d, g.mapWidth(), g.mapHeight());
        if (p.col < 0 || !g.isOnMap(p.col, p.row)) continue;
        HexOccupant o{};
        // A unit the country cannot see is treated like an empty hex, so the score gives no hidden
        // knowledge away.
        if (!g.unitAt(p.col, p.row, kGroundLayer, o) || !g.canCountrySeeTroop(country, o.list, o.index)) continue;
        const UnitTypeRecord* type = g.masterData().unitType(g.troop(o.list, o.index).unitTypeId);
        const int cls = type ? type->targetClass() : -1;
        const bool target = type && o.country != country && g.isEnemy(country, o.country) && cls >= 0 &&
                            (classMask & (1u << cls));
        // A target in the middle counts 2, one beside it 1: one in the middle with three around it
        // scores 5, and 8 is the most. If a visible unit in the middle is no target, the whole hex
        // scores 0.
        if (target) score += d == 6 ? 2 : 1;
        else if (d == 6) return 0;
    }
    return score;
}

bool VNQCThinkProcAction::tryAreaAttack(int list, int index, int col, int row, int slot)
{
    // Returns true only after it has run a command; false leaves the attack to the caller.
    VNQCGame& g = game();
    const UnitTypeRecord* type = selfType();
    if (!type || slot < 0 || !g.rule(RuleIndirectMines) || list < 0 || list > kCivilList) return false;
    if (index < 0 || index >= g.troopCount(list)) return false;
    const VNQCMasterData& data = g.masterData();
    if (!(type->weaponFlags(data, slot) & ArmamentMega)) return false;
    // Bit n stands for target class n and is set if the weapon can hit that class, so
    // countAreaTargets ignores units it could not hurt.
    unsigned mask = 0;
    for (int cls = 0; cls < targetClassCount; ++cls)
        if (type->weaponHitRate(data, slot, cls) > 0) mask |= 1u << cls;
    const TroopRecord& x = g.troop(list, index);
    const int range = type->weaponRange(data, slot);
    const bool misfireRule = g.rule(RuleMisfireFriendlyDamage) != 0;
    VNQCCommandSession& session = context().session;
    int bestScore = 0;
    HexPoint best{-1, -1};
    for (int d = 0; d <= 6; ++d) {
        HexPoint p{x.col, x.row};
        if (d < 6) hexNeighbour(p, x.col, x.row, d, g.mapWidth(), g.mapHeight());
        if (p.col < 0 || !g.isOnMap(p.col, p.row)) continue;
        if (!session.canGroundAttackHex(country, p.col, p.row, false, troop)) continue;
        const int dist = hexDistance({col, row}, p);
        // An aim next to the firing hex is left out along with those beyond the range, since the
        // area counted around an aim includes its neighbours and so would include the troop.
        if (dist <= 1 || dist > range) continue;
        if (misfireRule && g.countAdjacentAlliedUnits(p.col, p.row, country, kGroundLayer) > 0) continue;
        const int score = countAreaTargets(p.col, p.row, mask);
        // Only a higher score replaces the best, so a tie keeps the earlier neighbour, and the
        // target's own hex, tested last, must beat them all.
        if (score > bestScore) {
            bestScore = score;
            best = p;
        }
    }
    if (bestScore <= 0) return false;
    VNQCMoveRange* range0 = rangeA && rangeA->normalCostAt(col, row) >= 0 ? rangeA.get() : rangeB();
    if (!range0 || range0->normalCostAt(col, row) < 0) return false;
    const TroopRecord& t = self();
    const bool moved = col != t.col || row != t.row;
    int targetList = kPositionList, targetIndex = (best.col & 0xFF) | ((best.row & 0xFF) << 8);
    // If the hex cannot be attacked as a bare position, the ground unit on it becomes the target
    // instead.
    if (!session.canGroundAttackHex(country, best.col, best.row, true, troop)) {
        HexOccupant o{};
        if (!g.unitAt(best.col, best.row, kGroundLayer, o)) return false;
        targetList = o.list;
        targetIndex = o.index;
    }
    runThinkCommand(context(), country, troop, range0, CommandAttack, [&](VNQCCommandSession& s) {
        prepareThinkBattle(g, country, troop, col, row, moved, targetList, targetIndex, slot);
        s.computerMoveAndAct(col, row, CommandAttack, static_cast<int>(makeTroopRef(targetList, targetIndex)), slot, false);
    });
    advanceThinkProgress(context());
    return true;
}

bool VNQCThinkProcAction::storeTroop(int a)
{
    VNQCGame& g = game();
    if (a < 0 || a >= g.troopCount(country)) return false;
    TroopRecord& t = g.troop(country, a);
    const UnitTypeRecord* type = g.masterData().unitType(t.unitTypeId);
    if (!type || (t.flags & TroopActed) || !isThinkTroopOnMap(t)) return false;
    // A troop able to occupy is left standing on a facility that no ally holds, since storing it
    // would take it off the place.
    if (type->abilities & kOccupier)
        if (const FacilityRecord* f = g.facilityAt(t.col, t.row); f && !(f->hasOwner() && g.isAllied(country, f->ownerCountry())))
            return false;
    VNQCCommandSession& session = context().session;
    // The troop a need not be the acting one, so it gets a range of its own. The settings come
    // before compute, which works with them, and the marks after it.
    VNQCMoveRange range(g, country, a);
    range.setMovementPoints(g.moveAllowance(t));
    range.setSecondPass(true);
    range.setThinkMapFilter(true);
    range.compute();
    range.markTargets(false);
    const auto move = [&](int col, int row, int command) {
        runThinkCommand(context(), country, a, &range, command,
                        [&](VNQCCommandSession& s) { s.computerMoveAndAct(col, row, command, 0, 0, false); });
    };
    bool moved = false;
    // Storing on the spot is the else branch. Otherwise the hits are tried in order: one that
    // allows storing ends the search, and so does one that allows a plain move, if the troop is
    // not inside a facility.
    if ((t.flags & TroopInFacility) || !session.canStore(country, a, t.col, t.row)) {
        VNQCReachWithinHexSearch around(g, range, g.moveAllowance(t));
        around.setMinRadius(1);
        around.run(t.col, t.row, t.fuel);
        for (int i = 0; i < around.resultCount() && !moved; ++i) {
            const HexAreaHit& h = around.hit(i);
            if (!range.isMarked(h.col, h.row)) continue;
            if (session.canStore(country, a, h.col, h.row)) {
                move(h.col, h.row, CommandStore);
                moved = true;
            } else if (!(t.flags & TroopInFacility) && !g.facilityAt(h.col, h.row) &&
                       session.canMove(country, a, h.col, h.row)) {
                move(h.col, h.row, CommandPlainMove);
                moved = true;
            }
        }
    } else {
        move(t.col, t.row, CommandStore);
        moved = true;
    }
    // self() is the acting troop, not a: the caller learns whether that troop is still in use
    // after the command.
    return moved && VNQCGame::isTroopInUse(self());
}

bool VNQCThinkProcAction::isFacilityClaimed(int facilityPlusOne) const
{
    for (int holder : context_.work.holders(OrderMarchOnFacility, facilityPlusOne))
        if (holder != troop) return true;
    return false;
}

bool VNQCThinkProcAction::hasJammer(int key, int param) const
{
    VNQCGame& g = context_.game;
    // Jam orders are looked up by the target's list; its index in word 3 has to be compared here.
    // The acting troop's own order is not left out, unlike in isFacilityClaimed.
    for (int holder : context_.work.holders(OrderJamming, key))
        if (holder >= 0 && holder < g.troopCount(country) && g.troop(country, holder).order.words[3] == param) return true;
    return false;
}

bool VNQCThinkProcAction::isPathSafe(int col, int row)
{
    VNQCGame& g = game();
    if (!g.rule(RuleInterception)) return true;
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type) return true;
    std::vector<HexPoint> path;
    if (col == t.col && row == t.row) {
        // Standing still is safe, unless the troop comes out of a carrier
        // or a facility onto its hex.
        if (!(t.flags & kOffMapFlags)) return true;
        path.push_back({col, row});
    } else {
        VNQCMoveRange* range = rangeB() ? rangeB() : rangeA.get();
        if (!range || !range->tracePath(col, row, path, g.moveAllowance(t)) || path.empty()) return true;
    }
    const int layer = type->layer(), targetClass = type->targetClass();
    const int members = t.memberCount();
    for (int other = 0; other < kCountryCount; ++other) {
        if (other == country || !g.isTakingPart(other) || !g.isEnemy(country, other)) continue;
        for (int i = 0; i < g.troopCount(other); ++i) {
            const TroopRecord& x = g.troop(other, i);
            if (!isThinkTroopOnMap(x) || (x.flags & kOffMapFlags) || !g.canCountrySeeTroop(country, other, i))
                continue;
            int nearest = 1 << 30, farthest = 0;
            for (const HexPoint& h : path) {
                const int d = hexDistance({x.col, x.row}, h);
                nearest = std::min(nearest, d);
                farthest = std::max(farthest, d);
            }
            // An interceptor may be unable to act at the nearest distance yet able to a step
            // farther out. A path with nearest 0 and farthest 4 is therefore tested at 0, 1 and 2;
            // one with nearest 3 only at 3.
            const bool threat =
                canInterceptAtDistance(g, other, i, nearest, layer, targetClass) ||
                (nearest < 2 && (canInterceptAtDistance(g, other, i, 1, layer, targetClass) ||
                                 (farthest > 1 && canInterceptAtDistance(g, other, i, 2, layer, targetClass))));
            if (!threat) continue;
            // A weaker flyer or ground troop is a risk the troop may take.
            const UnitTypeRecord* xt = g.masterData().unitType(x.unitTypeId);
            // Half the time such an interceptor is ignored, so two calls for the same path can
            // differ. The random number is drawn only when the other conditions hold.
            if (xt && xt->layer() <= kGroundLayer && x.memberCount() < members && g.randomInt(0, 1) == 0) continue;
            return false;
        }
    }
    return true;
}

// ---- Code 11 ----

bool VNQCThinkProcActionOpportunityAttack::planB()
{
    const ThinkAttackChoice choice = findAttack();
    // The whole choice goes into fields, because commit hands moveAndAct neither a hex nor a
    // target.
    if (choice.found()) target = choice.list, targetIndex = choice.index, fireCol = choice.col, fireRow = choice.row, slot = choice.slot;
    found = choice.found() ? 1 : 0;
    return found == 1;
}

void VNQCThinkProcActionOpportunityAttack::commit()
{
    moveAndAct(-1, -1, GoalMove, 3, 0, 0);
}

// ---- Code 12 ----

bool VNQCThinkProcActionStrikeFacility::planA()
{
    const TroopRecord& t = self();
    if (t.order.kind != OrderStrikeFacility || usableStrikeWeapon(game(), t) < 0) return false;
    const int f = t.order.words[2] - 1;
    if (f < 0 || f >= static_cast<int>(game().facilities().size())) return false;
    const FacilityRecord& facility = game().facility(f);
    if (facility.state != 0) return false;
    return !(facility.hasOwner() && game().isAllied(country, facility.ownerCountry()));
}

bool VNQCThinkProcActionStrikeFacility::planB()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    const int slot = usableStrikeWeapon(g, t);
    if (!g.rule(RuleBombing) || slot < 0 || !type || !rangeA) return false;
    std::uint16_t mask = 0;
    // The bits match the stored owner, country plus one: an enemy country 2 sets bit 3, value 8.
    // Bit 0 stays clear, so unowned facilities are not asked for.
    for (int i = 0; i < kCountryCount; ++i)
        if (i != country && g.isTakingPart(i) && g.isEnemy(country, i)) mask |= static_cast<std::uint16_t>(1u << (i + 1));
    if (!mask) return false;
    const int range = type->weaponRange(g.masterData(), slot);
    const int allowance = g.moveAllowance(t);
    // A factor of -1 searches as far as the fuel goes. Otherwise, with fuel 30, move 6, factor 3
    // and range 2, the radius is 2 + min(30, 18) = 20.
    const int radius = range + (reachFactor == -1 ? t.fuel : std::min<int>(t.fuel, allowance * reachFactor));
    VNQCFacilityStrikeSearch search(g, country, troop, rangeA, mask, range);
    search.run(t.col, t.row, radius);
    for (int i = 0; i < search.resultCount(); ++i) {
        const HexAreaHit& h = search.hit(i);
        // extra carries the facility's hex, column in the low half and row in the high one, the
        // same layout as in packHex.
        const int col = h.extra & 0xFFFF, row = h.extra >> 16;
        const FacilityRecord* f = g.facilityAt(col, row);
        if (!f) continue;
        const int plusOne = static_cast<int>(f - g.facilities().data()) + 1;
        if (isFacilityClaimed(plusOne) || !isFacilityWelcome(g, plusOne, country, delegated != 0)) continue;
        // No hex is stored: commit looks for the firing hex again each time from where the troop
        // then stands.
        writeOrder(OrderStrikeFacility, 0, 0, plusOne, 0, 0);
        return true;
    }
    return false;
}

void VNQCThinkProcActionStrikeFacility::commit()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    const int slot = usableStrikeWeapon(g, t);
    const int f = t.order.words[2] - 1;
    if (!type || slot < 0 || f < 0 || f >= static_cast<int>(g.facilities().size())) return;
    const FacilityRecord& facility = g.facility(f);
    const int range = type->weaponRange(g.masterData(), slot);
    VNQCCheapestOpenHexSearch firing(g, *rangeA);
    firing.costLimit = g.moveAllowance(t);
    firing.zocAllowed = true;
    firing.alternativeCosts = true;
    firing.setMinRadius(range >= 2 ? 2 : 0);
    firing.run(facility.col, facility.row, range);
    // A firing hex within this turn's move leads to the strike. Otherwise the troop only heads for
    // the facility, and the order stays in place for another try.
    if (firing.best().found())
        moveAndAct(firing.best().col, firing.best().row, GoalDestroy, 0,
                   static_cast<int>(packHex(facility.col, facility.row)), slot);
    else
        moveAndAct(facility.col, facility.row, GoalMove, 0, 0, 0);
}

// ---- Code 24 ----

int VNQCThinkProcActionEmplacement::deployedFormId()
{
    // The slower form is the deployed one: with moves of 8 and 2 it is the second. With equal
    // moves, or no other form, it is the present type, so the troop does not count as travelling.
    const UnitTypeRecord* type = selfType();
    if (!type) return -1;
    const UnitTypeRecord* other = type->transformTargetType(game().masterData());
    if (!other) return type->id;
    const int own = type->packs[std::min<int>(type->initialPack, 3)].normalMove;
    const int theirs = other->packs[std::min<int>(other->initialPack, 3)].normalMove;
    return theirs < own ? other->id : type->id;
}

bool VNQCThinkProcActionEmplacement::isTravelling()
{
    const UnitTypeRecord* type = selfType();
    return type && deployedFormId() != type->id;
}

bool VNQCThinkProcActionEmplacement::planA()
{
    VNQCGame& g = game();
    TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type) return false;
    // A troop already deployed but without this order gets one for its present hex. The current
    // turn in word 3 marks it as deployed.
    if (t.order.kind != OrderEmplacement && type->hasTransformTarget() && !isTravelling())
        writeOrder(OrderEmplacement, t.col, t.row, kNoFacility, g.progress().turn, type->id);
    if (t.order.kind != OrderEmplacement) return false;
    // Word 2 is the facility plus one or kNoFacility, word 3 the turn of deployment or 0 on the
    // way, word 4 the deployed type. The copy keeps the old words at hand for the writeOrder call
    // below.
    const TroopOrder o = t.order;
    if (o.words[2] != kNoFacility) {
        const int f = o.words[2] - 1;
        if (f < 0 || f >= static_cast<int>(g.facilities().size()) || g.facility(f).owner != country + 1) return false;
    }
    if (o.words[3] != 0) {
        // Deployed: fire while the longest weapon has ammunition.
        int longest = -1, best = -1;
        for (int i = 0; i < weaponSlotCount; ++i)
            if (g.packAmmunitionCapacity(t, i) > 0 && type->weaponRange(g.masterData(), i) > best) {
                best = type->weaponRange(g.masterData(), i);
                longest = i;
            }
        // Only the longest-ranged weapon with room for ammunition decides: once it is empty the
        // troop packs up, whatever the others hold.
        if (longest >= 0 && t.ammunition[longest] == 0) {
            packUp = 1;
            return true;
        }
        if (const ThinkAttackChoice choice = findAttack(); choice.found() && choice.col == t.col && choice.row == t.row) {
            attackMode = 1;
            targetList = choice.list, targetIndex = choice.index, weaponSlot = choice.slot;
            return true;
        }
        // Deployed in turn 5, the troop waits through turn 13 and packs up from turn 14 if it
        // finds no target.
        if (g.progress().turn > o.words[3] + kEmplacementPatience) packUp = 1;
        return true;
    }
    if (isTravelling()) {
        if (!rangeA || !rangeA->isMarked(o.words[0], o.words[1])) return false;
        // On the way the order ends when the hex is no longer marked in range A or the probe finds
        // a unit of the deployed type within kEmplacementRadius of it.
        VNQCCompanionProbe probe(g, country, o.words[4]);
        probe.run(o.words[0], o.words[1], kEmplacementRadius);
        return !probe.found();
    }
    // Reached when the troop has just taken its deployed form: the turn is entered in word 3,
    // which switches planA to the deployed branch.
    writeOrder(OrderEmplacement, o.words[0], o.words[1], o.words[2], g.progress().turn, o.words[4]);
    return true;
}

bool VNQCThinkProcActionEmplacement::planB()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type || !type->hasTransformTarget()) return false;
    if (!isTravelling()) {
        packUp = 1;
        return true;
    }
    const int deployed = deployedFormId();
    const int target = g.country(country).targetCountry;
    const HexPoint home = g.startPosition(country);
    const int D = target < kCountryCount ? g.distanceFromStart(target, type->movementType, t.col, t.row) : -1;
    std::vector<int> nearList, farList;
    for (int i = 0; i < static_cast<int>(g.facilities().size()); ++i) {
        const FacilityRecord& f = g.facility(i);
        if (f.owner != country + 1 || !g.isOnMap(f.col, f.row)) continue;
        if (!g.rule(RuleStorage) && f.col == home.col && f.row == home.row) continue;
        VNQCCompanionProbe probe(g, country, deployed);
        probe.needsShore = type->code == kUnitCodeAntiShipMissile;
        probe.run(f.col, f.row, kEmplacementRadius);
        if (probe.foundUnit || (probe.needsShore && !probe.foundShore)) continue;
        // Facilities nearer to the target country's start than the troop is now are preferred.
        // Without a target country D is -1, so all of them land in farList and the draw is made
        // from that.
        const int d = target < kCountryCount ? g.distanceFromStart(target, type->movementType, f.col, f.row) : -1;
        (d >= 0 && d < D ? nearList : farList).push_back(i);
    }
    const std::vector<int>& list = nearList.empty() ? farList : nearList;
    if (list.empty() || !rangeA) return false;
    const int chosen = list[g.randomInt(0, static_cast<int>(list.size()) - 1)];
    const FacilityRecord& f = g.facility(chosen);
    // A facility 9 hexes from home gives a limit of 9, one at 2 hexes gives 4. The limit is
    // measured from the home hex, so the site does not lie much deeper in the field than the
    // facility.
    const int limit = std::max(hexDistance(home, {f.col, f.row}), kEmplacementRadius);
    VNQCMarkedNearPointSearch approach(g, home.col, home.row, limit, rangeA);
    approach.run(f.col, f.row, kEmplacementRadius);
    int col = -1, row = -1;
    if (!randomHit(g, approach, col, row)) return false;
    writeOrder(OrderEmplacement, col, row, chosen + 1, 0, deployed);
    return true;
}

void VNQCThinkProcActionEmplacement::commit()
{
    const TroopRecord& t = self();
    const TroopOrder o = t.order;
    if (packUp) {
        moveAndAct(t.col, t.row, GoalTransform, 0, 0, 0);
        // Cleared after the transformation, so that the troop, travelling again, plans a new site.
        clearOrder();
        return;
    }
    if (o.words[3] != 0) {
        if (attackMode == 1) executeAttack(targetList, targetIndex, t.col, t.row, weaponSlot);
        else holdPosition();
        return;
    }
    const bool there = t.col == o.words[0] && t.row == o.words[1];
    moveAndAct(o.words[0], o.words[1], there ? GoalTransform : GoalMove, 0, 0, 0);
}

// ---- Code 31 ----

bool VNQCThinkProcActionJam::findTarget(int col, int row, int radius, int& outList, int& outIndex)
{
    VNQCGame& g = game();
    VNQCForeignUnitSearch search(g, country, 1 << kHighLayer, true, true, true);
    search.run(col, row, radius);
    int widest = -1;
    outList = outIndex = -1;
    for (int i = 0; i < search.resultCount(); ++i) {
        const TroopRef ref = static_cast<TroopRef>(search.hit(i).extra);
        const int list = troopRefList(ref), index = troopRefIndex(ref);
        if (list >= kReserveListBase || list >= kCountryCount) continue;
        // Jamming is an act of war: a country at peace is left alone.
        if (!g.isEnemy(country, list)) continue;
        const TroopRecord& x = g.troop(list, index);
        if (!isAliveTarget(x) || !g.canCountrySeeTroop(country, list, index)) continue;
        int sight = 0;
        for (int layer = 0; layer < kAltitudeLayers; ++layer) sight = std::max(sight, g.sightRange(x, layer, false));
        // The widest sight not yet jammed wins, and equal sight keeps the first one found.
        // hasJammer comes second, so it runs only for a candidate that would win.
        if (sight <= widest || hasJammer(list, index)) continue;
        widest = sight;
        outList = list;
        outIndex = index;
    }
    return outList >= 0;
}

bool VNQCThinkProcActionJam::planA()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    if (t.order.kind != OrderJamming) return false;
    const int slot = g.ecmWeaponSlot(t);
    const UnitTypeRecord* type = selfType();
    if (slot < 0 || !type) return false;
    const int list = t.order.words[2], index = t.order.words[3];
    if (list >= kCountryCount || index >= g.troopCount(list)) return false;
    const TroopRecord& x = g.troop(list, index);
    if (!isAliveTarget(x) || !g.canCountrySeeTroop(country, list, index) || !g.isEnemy(country, list)) return false;
    // Measured from the troop's present hex, not from words 0 and 1: an order whose hex has not
    // been reached yet fails here if the target is still out of range, and needs a new plan.
    return hexDistance({t.col, t.row}, {x.col, x.row}) <= type->weaponRange(g.masterData(), slot);
}

bool VNQCThinkProcActionJam::planB()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const int slot = g.ecmWeaponSlot(t);
    const UnitTypeRecord* type = selfType();
    if (slot < 0 || !type || !rangeA) return false;
    const int d = type->weaponRange(g.masterData(), slot);
    int list = -1, index = -1;
    if (!findTarget(t.col, t.row, d, list, index) && !findTarget(t.col, t.row, 3 * d, list, index)) return false;
    const TroopRecord& x = g.troop(list, index);
    VNQCCheapestOpenHexSearch hex(g, *rangeA);
    hex.alternativeCosts = true;
    // Not tied to this turn's move allowance, so the hex may be one the troop needs several turns
    // to reach.
    hex.costLimit = 10000;
    hex.run(x.col, x.row, d);
    if (!hex.best().found()) return false;
    writeOrder(OrderJamming, hex.best().col, hex.best().row, list, index, 0);
    return true;
}

void VNQCThinkProcActionJam::commit()
{
    const TroopOrder o = self().order;
    moveAndAct(o.words[0], o.words[1], GoalJam, 0, 0, 0);
}

// ---- Code 39 ----

bool VNQCThinkProcActionLaunchMissile::planB()
{
    VNQCGame& g = game();
    // Lets the launch through one time in three, before the searches are made.
    if (g.randomInt(0, 2) != 0) return false;
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    std::vector<int> slots;
    if (!type || !g.collectMissileWeapons(t, true, slots, false)) return false;
    if ((t.flags & TroopInFacility) && g.hasUnitAt(t.col, t.row, type->layer())) return false;
    VNQCCommandSession& session = context().session;
    // The limits apply to a delegated country only: no hex of a peace partner, and no facility
    // that isFacilityWelcome turns down.
    const auto accepted = [&](int col, int row) {
        if (!delegated) return true;
        if (g.isHexOfPeacePartner(country, col, row)) return false;
        const FacilityRecord* f = g.facilityAt(col, row);
        return !f || isFacilityWelcome(g, static_cast<int>(f - g.facilities().data()) + 1, country, true);
    };
    for (int slot : slots) {
        const int missile = type->weaponMissileUnit(g.masterData(), slot);
        int col = -1, row = -1;
        VNQCFireTargetSearch fire(session, country, missile, t.col, t.row, 1);
        fire.setMinRadius(2);
        fire.run();
        // One random hit is drawn from each search. A refused one is not redrawn; the area search
        // follows, and after that the next slot.
        if (!randomHit(g, fire, col, row) || !accepted(col, row)) {
            col = -1;
            VNQCAreaStrikeHexSearch area(session, country, missile, t.col, t.row);
            area.setMinRadius(2);
            area.run();
            if (!randomHit(g, area, col, row) || !accepted(col, row)) col = -1;
        }
        if (col < 0) continue;
        // A state of 2 tells commit that all target fields are set.
        targetCol = col, targetRow = row, weaponSlot = slot, missileType = missile, state = 2;
        return true;
    }
    return false;
}

void VNQCThinkProcActionLaunchMissile::commit()
{
    if (state != 2) return;
    const TroopRecord& t = self();
    runThinkCommand(context(), country, troop, rangeA, CommandFire, [&](VNQCCommandSession& session) {
        // The target hex is packed with 16 bits each, and the next number joins missile type and
        // slot: type 5 in slot 1 gives 5 + 65536 = 65541.
        session.moveTroop({}, t.col, t.row, CommandFire, static_cast<int>(packHex(targetCol, targetRow)),
                          missileType | (weaponSlot << 16), true);
    });
    advanceThinkProgress(context());
}

// ---- Code 42 ----

bool VNQCThinkProcActionBombardMinefield::planB()
{
    VNQCGame& g = game();
    if (!g.rule(RuleIndirectMines)) return false;
    const TroopRecord& t = self();
    // The search is centred on the present hex with no move added, because commit fires from
    // there.
    const int d = g.longestMegaWeaponRange(t, kGroundLayer, false);
    if (d <= 0) return false;
    VNQCMineBombardSiteSearch search(context().session, country);
    search.neighboursToo = true;
    search.setMinRadius(2);
    search.run(t.col, t.row, d);
    if (search.resultCount() == 0) return false;
    targetCol = search.hit(0).col;
    targetRow = search.hit(0).row;
    weaponSlot = g.megaWeaponSlotInRange(t, kGroundLayer, hexDistance({t.col, t.row}, {targetCol, targetRow}), false);
    return true;
}

void VNQCThinkProcActionBombardMinefield::commit()
{
    if (targetCol < 0 || weaponSlot < 0) return;
    const TroopRecord& t = self();
    // As a position target this skips tryAreaAttack in executeAttack, so the hex chosen here is
    // the one fired on.
    executeAttack(kPositionList, (targetCol & 0xFF) | ((targetRow & 0xFF) << 8), t.col, t.row, weaponSlot);
}

// ---- Code 45 ----

bool VNQCThinkProcActionMegaStrike::planB()
{
    VNQCGame& g = game();
    if (!g.rule(RuleIndirectMines) || !rangeA) return false;
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    if (!type) return false;
    const VNQCMasterData& data = g.masterData();
    // Among loaded area weapons that can hit class 3 or class 6, the one with the longest range is
    // used.
    int slot = -1, range = 0;
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!type->hasWeapon(i) || t.ammunition[i] == 0 || !(type->weaponFlags(data, i) & ArmamentMega)) continue;
        if (type->weaponHitRate(data, i, 3) <= 0 && type->weaponHitRate(data, i, 6) <= 0) continue;
        if (type->weaponRange(data, i) > range) {
            range = type->weaponRange(data, i);
            slot = i;
        }
    }
    if (slot < 0 || range <= 0) return false;
    // Without this flag the move allowance passed to the position search is 0, so the shot has to
    // come from the present hex.
    const bool afterMove = (type->weaponFlags(data, slot) & ArmamentAfterMove) != 0;
    const VNQCCommandSession& session = context().session;
    for (int c = 0; c < kCountryCount; ++c) {
        if (c == country || !g.isTakingPart(c) || !g.isEnemy(country, c)) continue;
        const std::uint8_t marks = t.victoryMarks;
        // A country is a target if the troop has mark 0x01 or 0x04 and entry 1 of the victory
        // conditions is set, if it has 0x02 and neither of those, or if the country is down to one
        // troop.
        const bool allowed = ((marks & 0x05) && g.country(country).victoryConditions[1] != 0) || (!(marks & 0x05) && (marks & 0x02)) ||
                             g.usedTroopCount(c) == 1;
        if (!allowed) continue;
        for (int i = 0; i < g.troopCount(c); ++i) {
            const TroopRecord& x = g.troop(c, i);
            if (!isAliveTarget(x) || (x.flags & kOffMapFlags)) continue;
            const UnitTypeRecord* xt = data.unitType(x.unitTypeId);
            if (!xt || type->weaponHitRate(data, slot, xt->targetClass()) <= 0) continue;
            if (delegated && g.isHexOfPeacePartner(country, x.col, x.row)) continue;
            VNQCMarkedReachHexSearch positions(g, country, afterMove ? g.moveAllowance(t) : 0, *rangeA);
            // Only the ring one hex beyond the range is searched, so the troop aims beside its
            // target: with range 5 it fires from distance 6 at a neighbour hex at 5, next to the
            // target.
            positions.setMinRadius(range + 1);
            positions.run(x.col, x.row, range + 1);
            for (int p = 0; p < positions.resultCount(); ++p) {
                const HexAreaHit& pos = positions.hit(p);
                for (int d = 0; d < 6; ++d) {
                    HexPoint n{};
                    if (hexNeighbour(n, x.col, x.row, d, g.mapWidth(), g.mapHeight()).col < 0) continue;
                    if (hexDistance({pos.col, pos.row}, n) > range) continue;
                    if (!session.canGroundAttackHex(country, n.col, n.row, true, -1)) continue;
                    fireCol = pos.col, fireRow = pos.row, aimCol = n.col, aimRow = n.row, weaponSlot = slot;
                    return true;
                }
            }
        }
    }
    return false;
}

void VNQCThinkProcActionMegaStrike::commit()
{
    if (fireCol < 0 || weaponSlot < 0) return;
    executeAttack(kPositionList, (aimCol & 0xFF) | ((aimRow & 0xFF) << 8), fireCol, fireRow, weaponSlot);
}

// ---- Code 47 ----

bool VNQCThinkProcActionBombTarget::planB()
{
    VNQCGame& g = game();
    const TroopRecord& t = self();
    const UnitTypeRecord* type = selfType();
    const int slot = usableStrikeWeapon(g, t);
    if (!g.rule(RuleBombing) || slot < 0 || !type || !rangeA) return false;
    const VNQCMasterData& data = g.masterData();
    if (g.rule(RuleSupplyCosts) && type->weaponSupplyPrice(data, slot) > 10) return false;
    const int range = type->weaponRange(data, slot);
    const int reach = range + ((type->weaponFlags(data, slot) & ArmamentAfterMove) ? g.moveAllowance(t) : 0);
    VNQCRoadGapSearch search(g, country, type->weaponBombing(data, slot) * t.memberCount(), 0);
    search.run(t.col, t.row, reach);
    // The first hit with a firing hex in this turn's move wins; hits without one are passed over.
    for (int i = 0; i < search.resultCount(); ++i) {
        const HexAreaHit& h = search.hit(i);
        VNQCCheapestOpenHexSearch firing(g, *rangeA);
        firing.costLimit = g.moveAllowance(t);
        firing.zocAllowed = true;
        firing.alternativeCosts = true;
        firing.setMinRadius(1);
        firing.run(h.col, h.row, range);
        if (!firing.best().found()) continue;
        fireCol = firing.best().col, fireRow = firing.best().row, targetCol = h.col, targetRow = h.row;
        weaponSlot = slot;
        return true;
    }
    return false;
}

void VNQCThinkProcActionBombTarget::commit()
{
    if (targetRow < 0) return;
    moveAndAct(fireCol, fireRow, GoalDestroy, 0, static_cast<int>(packHex(targetCol, targetRow)), weaponSlot);
}
