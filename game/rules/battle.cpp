/*
 * Resolves one battle between the two sides of a BattlePair and applies damage to facilities and
 * the troops stationed in them. The resolver works on the pair first: rolls lower membersAfter and
 * raise experienceAfter, while most of the troop records keep their old state until the battle has
 * been shown. Writing back, removing the destroyed and breaking treaties follow. Chance comes from
 * the game's own random numbers, so adding, dropping or reordering a draw changes the results that
 * follow it.
 */
#include "game/rules/battle.h"

#include "game/rules/commandrules.h"

#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/data/vocabulary.h"
#include "game/rules/commandhooks.h"
#include "game/rules/battledisplay.h"
#include "game/rules/battleodds.h"
#include "game/rules/occupation.h"
#include "game/rules/windowservices.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kTorpedoMovement = 17;
// One chance in so many, by experience level: level 0 misfires once in 10 shots, level 5 once in
// 100.
constexpr int kMisfireOdds[6] = {10, 20, 30, 50, 70, 100};
constexpr int kCivil = kCivilSide;

// Null when the side has no troop, for example a bare position; callers test for it.
const UnitTypeRecord* sideType(const VNQCGame& game, const BattlePair& pair, int side)
{
    return hasTroop(pair, side) ? game.masterData().unitType(battleTroop(game, pair, side).unitTypeId) : nullptr;
}

// Looks at the opposite side: side is the one that shoots, the durability is its target's.
int otherDurability(const VNQCGame& game, const BattlePair& pair, int side)
{
    const UnitTypeRecord* type = sideType(game, pair, 1 - side);
    return type ? type->durability : 0;
}

bool isOwnOrAllied(const VNQCGame& game, int a, int b)
{
    return a == b || game.isAllied(a, b);
}

// A negative slot means the side uses no weapon.
int sideWeaponKind(const VNQCGame& game, const BattlePair& pair, int side)
{
    const UnitTypeRecord* type = sideType(game, pair, side);
    const int slot = pair.side[side].weaponSlot;
    return type && slot >= 0 ? type->weaponKind(game.masterData(), slot) : WeaponNone;
}

int sideWeaponFlags(const VNQCGame& game, const BattlePair& pair, int side)
{
    const UnitTypeRecord* type = sideType(game, pair, side);
    const int slot = pair.side[side].weaponSlot;
    return type && slot >= 0 ? type->weaponFlags(game.masterData(), slot) : 0;
}

bool torpedoWater(const VNQCGame& game, int col, int row)
{
    return game.terrainMoveValue(col, row, kTorpedoMovement) > 0;
}

// The first member at or after position start, going round, that still
// has strength; -1 when none has.
int firstLiveMember(const int16_t (&members)[10], int start)
{
    for (int k = 0; k < 10; ++k) {
        const int m = (start + k) % 10;
        if (members[m] > 0) return m;
    }
    return -1;
}

// The battle scene has no pictures of its own for the trench, the pillbox
// and the sites (54-58): it shows the terrain each is built on.
int sceneTerrain(int terrain)
{
    switch (terrain) {
    case 54:
    case 55: return 52;
    case 56: return 30;
    case 57: return 49;
    case 58: return 37;
    default: return terrain;
    }
}

// A hex an animation must not show.
constexpr int kHiddenHex = 0xFFFF;

bool viewerSees(const VNQCGame& game, int viewer, const BattlePairSide& s)
{
    // There is no troop to hide here, so visibility does not depend on the viewer.
    if (s.code < 0 || s.code == BattlePairSide::kPositionTarget) return true;
    return game.canCountrySeeTroopAt(viewer, s.code, s.index, s.col, s.row);
}

void clearFromHex(VNQCGame& game, int list, int index)
{
    takeTroopOffMap(game, list, index);
}

}  // namespace

// ---- The rolls ----

int rollSideHitChance(VNQCGame& game, const BattlePair& pair, int side, bool vary)
{
    const BattlePairSide& s = pair.side[side];
    int h = s.hitChance;
    // A side that cannot hit keeps its value and uses no draw; otherwise the clamp below would
    // raise it to 1.
    if (h <= 0) return h;
    // Varies the chance by up to 5 percent either way: 60 becomes 57 with a draw of 0 and 63 with
    // a draw of 10.
    if (vary) h = h * (game.randomInt(0, 10) + 95) / 100;
    const int f = finalHitChance(game, h, pair.side[1 - side].evasion, s.experienceHitBonus, s.country);
    // A side that can fire at all is neither certain to hit nor certain to miss.
    return std::clamp(f, 1, 99);
}

// The average result, without the random variation. With 2 shots, 10 firing members and a chance
// of 40 there are 8 hits. A damage of 6 counts as (18 + 1) / 4 = 4, capped by the target's
// durability, so 32 is expected.
int expectedBattleDamage(VNQCGame& game, const BattlePair& pair, int side, int* outHits)
{
    const BattlePairSide& s = pair.side[side];
    const int chance = rollSideHitChance(game, pair, side, false);
    const int hits = s.shots * s.firingMembers * std::max(chance, 0) / 100;
    if (outHits) *outHits = hits;
    return std::min(otherDurability(game, pair, side), (s.damage * 3 + 1) / 4) * hits;
}

int damagePerHit(VNQCGame& game, const BattlePair& pair, int side)
{
    const int n = pair.side[side].damage;
    if (n <= 1) return n;
    // Draws from a range twice as wide as the low half and cuts it at n, so half the draws give
    // full damage. For n = 6 the draw runs from 3 to 8: 3, 4 and 5 come up once each in six, and 6
    // three times.
    const int a = (n + 1) / 2;
    const int r = game.randomInt(a, 2 * n - a - 1);
    return r < n ? r : n;
}

// Fires for side and lowers the other side's membersAfter; returns the hits. The total is held
// near the expected damage: with 32 expected and durability 4, an ordinary attack does at most 40
// and is topped up to 24 while there is strength left. full, set for a critical hit, gives full
// damage per hit and lifts the upper limit.
int distributeDamage(VNQCGame& game, BattlePair& pair, int side, bool full)
{
    const BattlePairSide& s = pair.side[side];
    int16_t(&target)[10] = pair.side[1 - side].membersAfter;
    const int expected = expectedBattleDamage(game, pair, side);
    const int d = otherDurability(game, pair, side);
    const int p = rollSideHitChance(game, pair, side, true);
    const int ceiling = expected + 2 * d;
    const int shots = s.shots * s.firingMembers;
    int total = 0, hits = 0;
    for (int i = 0; i < shots; ++i) {
        if (game.randomInt(0, 99) >= p) continue;
        ++hits;
        int f = full ? s.damage : damagePerHit(game, pair, side);
        // Successive shots start at successive members, which spreads the damage; a dead member
        // passes the hit on to the next live one. When nobody is left the hit still counts, and
        // its draws have been made.
        const int m = firstLiveMember(target, i % 10);
        if (m < 0) continue;
        f = std::min<int>(f, target[m]);
        // Near the ceiling a hit is shortened, down to 0 once it is reached.
        if (!full) f = std::clamp(ceiling - total, 0, f);
        target[m] = static_cast<int16_t>(target[m] - f);
        total += f;
    }
    // Bad luck is evened out: what is missing from the lower limit is taken from the members in
    // order, beginning with the first. If 15 was done and the limit is 24, another 9 comes off.
    int shortfall = expected - 2 * d - total;
    for (int m = 0; m < 10 && shortfall > 0; ++m) {
        const int take = std::min<int>(shortfall, target[m]);
        target[m] = static_cast<int16_t>(target[m] - take);
        shortfall -= take;
    }
    return hits;
}

// Carries one side's result from the pair into the game. Treaties, history and the removal of a
// destroyed troop are left to the caller.
void writeBackBattleSide(VNQCGame& game, const BattlePair& pair, int side, bool keepExperience)
{
    if (!hasTroop(pair, side)) return;
    const BattlePairSide& s = pair.side[side];
    uint8_t strengths[10] = {};
    for (int k = 0; k < 10; ++k) strengths[k] = static_cast<uint8_t>(std::clamp<int>(s.membersAfter[k], 0, 255));
    // A self-destructing attacker loses every member whatever membersAfter says, and the loss is
    // credited to the civil side instead of the opponent.
    const bool selfDestructing = side == 0 && pair.selfDestruct;
    if (selfDestructing) std::memset(strengths, 0, sizeof strengths);
    const int credit = selfDestructing ? kCivil : pair.side[1 - side].country;
    game.setMembers(s.code, s.index, strengths, credit);
    // For these codes only the strengths are stored; experience, fatigue and ammunition are left
    // alone.
    if (s.code >= 100) return;
    TroopRecord& t = game.troop(s.code, s.index);
    // The larger value wins, so writing back does not take away experience the troop already has.
    if (!keepExperience) t.setExperience(std::max<int>(s.experienceAfter, t.experience), false);
    // A battle costs 6 fatigue plus one for each member lost: from 10 live members to 7 adds 9. It
    // stops at 50.
    if (game.rule(RuleFatigue))
        t.fatigue = static_cast<uint16_t>(std::min(50, t.fatigue + s.liveBefore() - s.liveAfter() + 6));
    // One round is used for the whole battle, however many shots were rolled.
    if (s.weaponSlot >= 0 && s.weaponSlot < weaponSlotCount && t.ammunition[s.weaponSlot] > 0) --t.ammunition[s.weaponSlot];
    t.flags |= TroopFought;
}

// ---- Resolution ----

namespace {

// Carries one battle from aiming to clean-up. It keeps references, so game, pair and context must
// outlive it, and the pair is changed in place: a misfire can even replace the defender the caller
// put there.
class BattleResolver {
public:
    BattleResolver(VNQCGame& game, BattlePair& pair, const BattleContext& context)
        : game_(game), pair_(pair), context_(context)
    {
    }

    BattleOutcome run()
    {
        // The order matters. The target must be final before criticals and fire are rolled,
        // experience needs the losses of both sides, and show needs the records as they were
        // before applySplash and writeBack. The carried defender taken off in show goes back
        // aboard after the splash victims are removed and before the results are stored.
        begin();
        aimAtPosition();
        askCounterAttack();
        rollMisfire();
        rollCriticals();
        attackerFires();
        splash();
        counterAttack();
        gainExperience();
        writeHistory();
        setOffMines();
        show();
        applySplash();
        reattachCarriedDefender();
        writeBack();
        settleTreaties();
        carryOutRequests();
        return out_;
    }

private:
    BattlePairSide& attacker() { return pair_.side[0]; }
    BattlePairSide& defender() { return pair_.side[1]; }

    void begin()
    {
        // Stays set until endBattle in carryOutRequests, so the steps in between must not return
        // out of run.
        game_.setBattleInProgress(true);
        out_.distance = hexDistance({attacker().col, attacker().row}, {defender().col, defender().row});
        out_.positionAttack = isPositionTarget(pair_, 1);
        // Remembered because aiming and a misfire can replace the defender; a stray shot must not
        // land on the troop it was first aimed at.
        firstDefenderCode_ = defender().code;
        firstDefenderIndex_ = defender().index;
    }

    // A ground attack on a hex hits the enemy unit standing there.
    void aimAtPosition()
    {
        if (!out_.positionAttack) {
            // The layer of the battle follows the defender's type, or is the ground without one.
            // Stray shots and splash use it to pick out the units they can hit.
            const UnitTypeRecord* type = sideType(game_, pair_, 1);
            out_.battleLayer = type ? type->layer() : kGroundLayer;
            return;
        }
        const int col = defender().col, row = defender().row;
        // Firing at a peace partner's hex breaks the pact even if nobody stands there. The cell
        // stores its territory as country plus one.
        if (game_.isOnMap(col, row) && game_.isHexOfPeacePartner(attacker().country, col, row))
            breakPact(game_, attacker().country, game_.hexCell(col, row).territory - 1);
        out_.battleLayer = kGroundLayer;
        HexOccupant u{};
        if (!game_.isOnMap(col, row) || !game_.unitAt(col, row, kGroundLayer, u)) return;
        // An own or allied unit on the hex is not made the target unless the rule allows friendly
        // damage; the attack then stays on the position.
        if (!game_.rule(RuleMisfireFriendlyDamage) && isOwnOrAllied(game_, attacker().country, u.country)) return;
        // chooseWeapons picks anew for both sides, so the attacker's chosen slot is kept and put
        // back before the odds are computed.
        const int16_t slot = attacker().weaponSlot;
        setBattleDefender(game_, pair_, u.list, u.index);
        chooseWeapons(game_, pair_);
        attacker().weaponSlot = slot;
        computeOdds(game_, pair_);
    }

    void askCounterAttack()
    {
        if (game_.networkSession().isActive() || !game_.options().flag(OptSelArms) || !hasTroop(pair_, 1)) return;
        if (defender().weaponSlot < 0 || !game_.isUserCountry(defender().country) || !context_.askCounterAttack) return;
        bool watch = false;
        // A refusal takes away the defender's weapon. The odds are computed again so that the hit
        // chance tested in counterAttack matches.
        if (!context_.askCounterAttack(pair_, watch)) defender().weaponSlot = -1;
        displayRequested_ |= watch;
        computeOdds(game_, pair_);
    }

    bool misfirePossible()
    {
        // Adjacent fire does not go astray. A torpedo also needs a neighbouring hex with water for
        // it, or there is nowhere for it to go.
        if (!game_.rule(RuleMisfire) || out_.distance <= 1 || !hasTroop(pair_, 0)) return false;
        if (sideWeaponKind(game_, pair_, 0) != WeaponTorpedo) return true;
        for (int d = 0; d < 6; ++d) {
            HexPoint n{};
            hexNeighbour(n, defender().col, defender().row, d, game_.mapWidth(), game_.mapHeight());
            if (n.col >= 0 && torpedoWater(game_, n.col, n.row)) return true;
        }
        return false;
    }

    void rollMisfire()
    {
        if (!misfirePossible()) return;
        TroopRecord& t = battleTroop(game_, pair_, 0);
        // The count falls once for each battle in which a misfire was possible. At level 0 it is
        // set to 10 / 2 = 5, so the next five such battles cannot misfire and the sixth rolls
        // again.
        if (t.misfireCoolDown > 0) {
            --t.misfireCoolDown;
            return;
        }
        const int odds = kMisfireOdds[std::clamp(experienceLevelOf(t), 0, 5)];
        if (game_.randomInt(0, odds - 1) != 0) return;
        out_.misfire = true;
        defender().revealed = 0;
        t.misfireCoolDown = static_cast<uint8_t>(odds / 2);
        const int viewer = game_.progress().viewingCountry;
        // Has to be settled before divertTo, which replaces the defender that is tested here.
        if (viewer >= 0 && viewer < kCountryCount && !viewerSees(game_, viewer, attacker()) &&
            !viewerSees(game_, viewer, defender()))
            misfireUnseen_ = true;
        // The search begins at a random neighbour and goes round to the first that is on the map
        // and suits the weapon. If none does, the shot keeps its target but is still recorded as a
        // misfire.
        const int first = game_.randomInt(0, 5);
        const bool torpedo = sideWeaponKind(game_, pair_, 0) == WeaponTorpedo;
        for (int k = 0; k < 6; ++k) {
            HexPoint n{};
            hexNeighbour(n, defender().col, defender().row, (first + k) % 6, game_.mapWidth(), game_.mapHeight());
            if (n.col < 0 || game_.hexCell(n.col, n.row).terrainType == 0) continue;
            if (torpedo && !torpedoWater(game_, n.col, n.row)) continue;
            divertTo(n.col, n.row);
            return;
        }
    }

    void divertTo(int col, int row)
    {
        HexOccupant u{};
        // A unit of the battle's layer on the new hex becomes the defender, unless it is the one
        // first aimed at.
        if (game_.unitAt(col, row, out_.battleLayer, u)) {
            const TroopRecord& t = game_.troop(u.list, u.index);
            const UnitTypeRecord* type = game_.masterData().unitType(t.unitTypeId);
            const bool firstDefender = u.list == firstDefenderCode_ && u.index == firstDefenderIndex_;
            if (firstDefender || !type || type->layer() != out_.battleLayer) {
                makeNobody(col, row);
            } else {
                setBattleDefender(game_, pair_, u.list, u.index);
                // A troop hit by a stray shot does not fire back; the slot must be cleared before
                // the odds are computed.
                defender().weaponSlot = -1;
                computeOdds(game_, pair_);
            }
            return;
        }
        // A ground attack still strikes the empty hex as a position, while a shot at a unit ends
        // up hitting nobody.
        if (out_.positionAttack) {
            setBattlePosition(pair_, col, row);
            computeOdds(game_, pair_);
        } else {
            makeNobody(col, row);
        }
    }

    void makeNobody(int col, int row)
    {
        // Starting from an empty side removes the old defender's strengths and weapon. The hex is
        // kept because the mines and the animations still use it.
        defender() = BattlePairSide{};
        defender().code = BattlePairSide::kNobody;
        defender().col = col;
        defender().row = row;
        computeOdds(game_, pair_);
    }

    void rollCriticals()
    {
        if (!game_.rule(RuleCriticalHits)) return;
        for (int side = 0; side < 2; ++side) {
            if (!hasTroop(pair_, side)) continue;
            const int level = experienceLevelOf(battleTroop(game_, pair_, side));
            // Five percent for each level, counting from one: 5 at level 0 and 30 at level 5. It
            // is drawn for a defender too, even if it does not get to fire.
            out_.critical[side] = game_.randomInt(0, 99) < (level + 1) * 5;
        }
    }

    // A misfire onto the attacker's own side does no harm unless rule 30 says so.
    bool harmlessMisfire()
    {
        return out_.misfire && hasTroop(pair_, 1) && !game_.rule(RuleMisfireFriendlyDamage) &&
               isOwnOrAllied(game_, attacker().country, defender().country);
    }

    void attackerFires()
    {
        if (!hasTroop(pair_, 1) || !hasTroop(pair_, 0) || harmlessMisfire()) return;
        out_.hits[0] = distributeDamage(game_, pair_, 0, out_.critical[0]);
    }

    // An area weapon reaches the neighbouring hexes only when fired from a distance; a warhead
    // does so even next to its target.
    bool hasAreaEffect()
    {
        const UnitTypeRecord* type = sideType(game_, pair_, 0);
        if (!type || attacker().weaponSlot < 0) return false;
        return (out_.distance > 1 || type->code == UnitCodeWarhead) && (sideWeaponFlags(game_, pair_, 0) & ArmamentMega);
    }

    // The new strengths of a splash victim that survived, held back until the battle has been
    // shown.
    struct HeldStrengths {
        HexOccupant unit;
        uint8_t after[10];
    };

    void splash()
    {
        if (!hasAreaEffect()) return;
        area_ = true;
        rollSideHitChance(game_, pair_, 0, true);  // drawn and not used: the pool's order depends on it
        // The splash uses a pair of its own, so the main battle's figures stay untouched. Its
        // attacker gets the same weapon slot; the defender is exchanged for each unit hit.
        BattlePair second{};
        setBattleAttackerAt(game_, second, attacker().code, attacker().index, attacker().col, attacker().row,
                            attacker().attackMode);
        second.side[0].weaponSlot = attacker().weaponSlot;
        std::vector<HexOccupant> units;
        for (int dir = 0; dir < 6; ++dir) {
            HexPoint n{};
            hexNeighbour(n, defender().col, defender().row, dir, game_.mapWidth(), game_.mapHeight());
            if (n.col < 0) continue;
            units.clear();
            game_.unitsAt(n.col, n.row, units);
            for (const HexOccupant& u : units) splashOnto(second, u);
        }
    }

    void splashOnto(BattlePair& second, const HexOccupant& u)
    {
        // The main defender has already taken the direct fire and is not hit a second time.
        if (hasTroop(pair_, 1) && u.list == defender().code && u.index == defender().index) return;
        const UnitTypeRecord* type = game_.masterData().unitType(game_.troop(u.list, u.index).unitTypeId);
        if (!type || type->layer() != out_.battleLayer) return;
        const bool friendly = isOwnOrAllied(game_, attacker().country, u.country);
        if (friendly && !game_.rule(RuleMisfireFriendlyDamage)) return;
        setBattleDefender(game_, second, u.list, u.index);
        computeOdds(game_, second);
        // A splash hit does half the weapon's damage, rounded up, so 7 becomes 4. Unlike direct
        // fire it has neither an upper nor a lower limit on the total.
        BattlePairSide& by = second.side[0];
        BattlePairSide& victim = second.side[1];
        by.damage = static_cast<int16_t>((by.damage + 1) / 2);
        if (by.hitChance <= 0) return;
        const int p = rollSideHitChance(game_, second, 0, true);
        int hits = 0;
        for (int i = 0; i < by.shots * by.firingMembers; ++i) {
            if (game_.randomInt(0, 99) >= p) continue;
            ++hits;
            const int m = firstLiveMember(victim.membersAfter, i % 10);
            if (m >= 0) victim.membersAfter[m] = static_cast<int16_t>(std::max(0, victim.membersAfter[m] - by.damage));
        }
        // A unit that was missed is not listed as a victim and gets no history entry.
        if (hits == 0) return;
        out_.hits[0] += hits;
        out_.areaHits += hits;
        out_.areaVictims.push_back(u);
        if (victim.liveAfter() == 0) {
            out_.areaDestroyed.push_back(u);
            // Marks an own or allied country whose troop a stray shot destroyed. The mask keeps
            // the shift within the eight bits of the field.
            if (out_.misfire && friendly) out_.attackedCountries |= static_cast<uint8_t>(1u << (u.country & 7));
        } else {
            TroopRecord& t = game_.troop(u.list, u.index);
            uint8_t before[10];
            std::memcpy(before, t.strengths, sizeof before);
            // Only the strengths are put back afterwards: fatigue and the fought mark take effect
            // here. Experience is left out, as splash gives none.
            writeBackBattleSide(game_, second, 1, true);
            HeldStrengths held{u, {}};
            std::memcpy(held.after, t.strengths, sizeof held.after);
            held_.push_back(held);
            // The old strengths stay until the display has shown the battle.
            std::memcpy(t.strengths, before, sizeof before);
        }
        game_.history().addBattle(second, true, out_.misfire);
    }

    void counterAttack()
    {
        if (!hasTroop(pair_, 1) || pair_.selfDestruct || defender().hitChance <= 0) return;
        if (game_.rule(RuleFirstStrike) && out_.distance > 1) {
            // With the first strike rule a distant attacker's fire takes effect first, and only
            // the defenders that survived it shoot back. Otherwise the firing members counted
            // before the attack are used, as if both sides fired at once.
            out_.firstStrike = true;
            countSurvivors(pair_, 1);
        }
        out_.counterAttacked = true;
        out_.hits[1] = distributeDamage(game_, pair_, 1, out_.critical[1]);
    }

    // Each member the opponent lost counts once, plus once for every level it stands above this
    // side; wiping it out adds 5. Three lost at level 3 against level 1 give (3 * 3 + 5) * 10 =
    // 140 before campaign scaling. Even without losses a side gets 50.
    int gainFor(int side, int opponentLevel, int ownLevel)
    {
        const BattlePairSide& o = pair_.side[1 - side];
        const int lost = o.liveBefore() - o.liveAfter();
        const int wiped = o.liveAfter() == 0 ? 5 : 0;
        return game_.campaignScaledAmount((wiped + (std::max(0, opponentLevel - ownLevel) + 1) * lost + 5) * 10);
    }

    void gainExperience()
    {
        if (!game_.rule(RuleExperience) || !hasTroop(pair_, 1) || !hasTroop(pair_, 0)) return;
        // Both levels are taken from the experience before the battle, so the first side's gain
        // does not affect the second's.
        const int la = experienceLevel(attacker().experienceBefore);
        const int ld = experienceLevel(defender().experienceBefore);
        // Firing at a position teaches the attacker nothing, even if a unit stood there; that unit
        // still gains.
        if (!out_.positionAttack) {
            out_.experienceGain[0] = gainFor(0, ld, la);
            attacker().experienceAfter =
                static_cast<int16_t>(std::min(2550, attacker().experienceAfter + out_.experienceGain[0]));
        }
        out_.experienceGain[1] = gainFor(1, la, ld);
        defender().experienceAfter = static_cast<int16_t>(std::min(2550, defender().experienceAfter + out_.experienceGain[1]));
    }

    void writeHistory()
    {
        VNQCActionHistory& history = game_.history();
        // Self-destruction comes first because such an attacker may also have a defender. The last
        // branch records a stray shot that hit nobody.
        if (pair_.selfDestruct)
            history.addSelfDestruct(pair_);
        else if (hasTroop(pair_, 1))
            history.addBattle(pair_, false, out_.misfire);
        else if (isPositionTarget(pair_, 1))
            history.addGroundAttack(pair_, out_.misfire);
        else if (out_.misfire)
            history.addGroundAttack(pair_, true);
    }

    void setOffMinesAt(int col, int row)
    {
        if (!game_.isOnMap(col, row)) return;
        HexCell& cell = game_.hexCell(col, row);
        if (cell.mineKind != MinesLand || cell.mineCount == 0) return;
        const int country = attacker().country;
        // Asked before the detonation, which changes the cell. Clearing is recorded only if the
        // attacker's country knew of the mines and none are left.
        const bool known = country >= 0 && country < kCountryCount && (cell.minesKnownBy & (1u << country));
        cell.detonateMines(game_);
        if (known && cell.mineKind == MinesNone)
            game_.history().addMineClearing(attacker().code, attacker().index, col, row, true);
    }

    void setOffMines()
    {
        // Only distant fire by a troop from the map lists sets off mines.
        if (!game_.rule(RuleIndirectMines) || out_.distance <= 1 || attacker().code < 0 ||
            attacker().code >= VNQCGame::kMapLists)
            return;
        // Uses the final defender's hex, so a stray shot sets off the mines where it came down.
        const int col = defender().col, row = defender().row;
        setOffMinesAt(col, row);
        if (!area_) return;
        for (int dir = 0; dir < 6; ++dir) {
            HexPoint n{};
            hexNeighbour(n, col, row, dir, game_.mapWidth(), game_.mapHeight());
            if (n.col >= 0) setOffMinesAt(n.col, n.row);
        }
    }

    void fillScene(BattleSceneSide (&scene)[2])
    {
        const VNQCMasterData& data = game_.masterData();
        for (int side = 0; side < 2; ++side) {
            // Without a troop on the second side the scene is filled from the attacker and marked
            // hidden. The display thus gets two complete sides, and country 9 stands for one that
            // must not be identified.
            const int from = hasTroop(pair_, side) ? side : 0;
            const BattlePairSide& s = pair_.side[from];
            BattleSceneSide& out = scene[side];
            out = BattleSceneSide{};
            const UnitTypeRecord* type = sideType(game_, pair_, from);
            const int viewer = game_.progress().viewingCountry;
            const bool hidden = from != side || (viewer >= 0 && viewer < kCountryCount && !viewerSees(game_, viewer, s));
            out.country = hidden ? 9 : s.country;
            if (type) {
                out.mapSymbol = type->mapSymbolCode(data, false);
                out.unitType = type->id;
                out.layer = type->layer();
                std::memcpy(out.unitTypeName, type->name, sizeof type->name);
                // The last bytes are left out of the copy; the side was zeroed above, so the text
                // stays terminated.
                std::memcpy(out.troopName, battleTroop(game_, pair_, from).name, sizeof out.troopName - 1);
                std::strncpy(out.categoryName, unitTypeName(type->code), sizeof out.categoryName - 1);
                if (s.weaponSlot >= 0) std::memcpy(out.weaponName, type->weapons[s.weaponSlot].name, sizeof out.weaponName - 2);
            }
            out.weaponSlot = s.weaponSlot;
            if (game_.isOnMap(s.col, s.row)) out.terrain = sceneTerrain(game_.effectiveTerrainType(s.col, s.row));
            out.liveBefore = s.liveBefore();
            out.liveAfter = s.liveAfter();
            out.strengthBefore = strengthTenthsOf(game_, pair_, from, false);
            out.strengthAfter = strengthTenthsOf(game_, pair_, from, true);
            out.critical = out_.critical[from];
            out.hits = out_.hits[from];
            out.firstStrike = side == 1 && out_.firstStrike;
            out.night = game_.dayNightState() ? 1 : 0;
        }
    }

    void show()
    {
        VNQCWindowServices* windows = context_.windows;
        // A battle between computer countries is shown only if the option for all fights is on.
        const bool involved = game_.options().flag(OptFightOfAll) || game_.isUserCountry(attacker().country) ||
                              (hasTroop(pair_, 1) && game_.isUserCountry(defender().country));
        out_.shown = involved && windows && windows->isMainWindowShown() && !(out_.misfire && misfireUnseen_);
        // Done even when nothing is shown, because applySplash removes the destroyed carriers in
        // either case.
        detachCarriedDefender();
        if (!out_.shown) return;
        // The hexes the viewing country may see of this battle.
        const int viewer = game_.progress().viewingCountry;
        const bool anyViewer = viewer >= 0 && viewer < kCountryCount;
        bool hexShown[2];
        for (int side = 0; side < 2; ++side)
            hexShown[side] = !anyViewer || viewerSees(game_, viewer, pair_.side[side]);
        // A bare position counts as seen by anyone, so a hidden attacker has to hide it too;
        // otherwise the impact would give the attack away.
        if (!hexShown[0] && !hasTroop(pair_, 1)) hexShown[1] = false;
        const bool anyShown = hexShown[0] || hexShown[1];
        const bool mapEffects = game_.options().flag(OptMapOnBombAnim);
        if (anyShown && (mapEffects || game_.options().flag(OptMovingFight))) {
            const BattlePairSide& a = attacker();
            const BattlePairSide& d = defender();
            // After a misfire the animation is not told where the shot went.
            const bool targetShown = hexShown[1] && !out_.misfire;
            windows->playAttackAnimation(hexShown[0] ? a.col : kHiddenHex, hexShown[0] ? a.row : kHiddenHex,
                                         targetShown ? d.col : kHiddenHex, targetShown ? d.row : kHiddenHex);
        }
        if (anyShown && out_.misfire && game_.options().flag(OptShowSwerve)) {
            windows->showEventNotice(NoticeMisfire, attacker().code, attacker().index);
            if (context_.onPhaseThread) windows->commandWindows().bringMainWindowToFront();
        }
        const bool wanted = game_.options().flag(OptShowFight) || displayRequested_;
        // Needs a unit or a position as target; a stray shot that hit nobody has no scene.
        if (anyShown && wanted && (out_.positionAttack || hasTroop(pair_, 1))) {
            BattleSceneSide scene[2];
            fillScene(scene);
            out_.displayed = true;
            // On the phase thread this waits for the display to end, with a time limit; elsewhere
            // the caller's modal display is used.
            if (context_.onPhaseThread) {
                out_.displayEnd = static_cast<int>(waitForBattleDisplay(game_, windows->mainWindow(), scene,
                                                                        game_.options().flag(OptPlaySE),
                                                                        context_.displayTimeoutMs));
            } else if (context_.showModal) {
                context_.showModal(scene);
            }
        }
        if (anyShown && mapEffects) showOnMap(*windows, hexShown);
    }

    // The battle's marks on the map: the large blast of an area weapon, the
    // new strengths on the hexes, the destruction of what was wiped out and
    // the blast of a shot gone astray.
    void showOnMap(VNQCWindowServices& windows, const bool (&hexShown)[2])
    {
        const BattlePairSide& d = defender();
        const bool targetOnMap = game_.isOnMap(d.col, d.row);
        if (area_ && targetOnMap) windows.playAreaAttackAnimation(d.col, d.row);
        if (targetOnMap) windows.redrawHex(d.col, d.row);
        // The victims can still be found on their hexes here, as applySplash comes later.
        for (const HexOccupant& u : out_.areaVictims) {
            const TroopRecord& t = game_.troop(u.list, u.index);
            windows.redrawHex(t.col, t.row);
        }
        for (int side = 0; side < 2; ++side) {
            const BattlePairSide& s = pair_.side[side];
            if (!hexShown[side] || !hasTroop(pair_, side)) continue;
            const bool lost = s.liveAfter() == 0 || (side == 0 && pair_.selfDestruct);
            if (lost) windows.playDestroyAnimation(s.col, s.row, s.code, s.index);
        }
        if (out_.misfire && !area_ && targetOnMap)
            windows.playBombAnimation(d.col, d.row, game_.options().flag(OptPlaySE), true);
        const int viewer = game_.progress().viewingCountry;
        for (const HexOccupant& u : out_.areaDestroyed) {
            const TroopRecord& t = game_.troop(u.list, u.index);
            // Each splash victim is checked by itself, because hexShown speaks only for the two
            // sides of the main battle.
            if (viewer < 0 || viewer >= kCountryCount || game_.canCountrySeeTroopAt(viewer, u.list, u.index, t.col, t.row))
                windows.playDestroyAnimation(t.col, t.row, u.list, u.index);
        }
    }

    // A carrier the splash destroys takes its cargo with it: the carried
    // defender leaves it while the battle's victims are removed and goes
    // back aboard when the carrier is still there.
    void detachCarriedDefender()
    {
        if (out_.areaDestroyed.empty() || !hasTroop(pair_, 1) || defender().code >= VNQCGame::kMapLists) return;
        TroopRecord& t = game_.troop(defender().code, defender().index);
        // Both fields hold the number plus one, with 0 for no carrier.
        if (!(t.flags & TroopCarried) || t.carrierList == 0 || t.carrierIndex == 0) return;
        const int list = t.carrierList - 1, index = t.carrierIndex - 1;
        if (list >= VNQCGame::kMapLists || index >= game_.troopCount(list)) return;
        TroopRecord& carrier = game_.troop(list, index);
        for (int slot = 0; slot < 8; ++slot) {
            int slotList = list;
            if (carrier.cargo(slot, slotList) != defender().index + 1 || slotList != defender().code) continue;
            // Everything needed to undo the unloading is saved before unloadCargo and the lines
            // below wipe it.
            detached_ = Detached{true, list, index, slot, carrier.cargoSlots[slot], t.carrierList, t.carrierIndex};
            carrier.unloadCargo(defender().code, defender().index, list);
            t.flags &= static_cast<uint16_t>(~TroopCarried);
            t.carrierList = 0;
            t.carrierIndex = 0;
            return;
        }
    }

    void reattachCarriedDefender()
    {
        if (!detached_.on) return;
        TroopRecord& carrier = game_.troop(detached_.carrierList, detached_.carrierIndex);
        TroopRecord& t = game_.troop(defender().code, defender().index);
        // Nothing is restored if the carrier or the defender is gone by now.
        if (!VNQCGame::isTroopInUse(carrier) || !VNQCGame::isTroopInUse(t)) return;
        // The old slot is preferred, then the first free one. A result of 8 means all are taken,
        // and the troop stays off the carrier.
        int slot = detached_.slot;
        if (carrier.cargoSlots[slot] != 0)
            slot = static_cast<int>(std::find(carrier.cargoSlots, carrier.cargoSlots + 8, 0) - carrier.cargoSlots);
        if (slot >= 8) return;
        carrier.cargoSlots[slot] = detached_.slotValue;
        carrier.flags |= TroopCarriesCargo;
        t.flags |= TroopCarried;
        t.carrierList = detached_.troopCarrierList;
        t.carrierIndex = detached_.troopCarrierIndex;
    }

    void applySplash()
    {
        // The troop leaves its hex while its record still says where it stands, and is destroyed
        // after that.
        for (const HexOccupant& u : out_.areaDestroyed) {
            clearFromHex(game_, u.list, u.index);
            destroyTroop(game_, u.list, u.index);
        }
        // Only survivors were held, so no strength is written into a record destroyed above.
        for (const HeldStrengths& h : held_) {
            TroopRecord& t = game_.troop(h.unit.list, h.unit.index);
            std::memcpy(t.strengths, h.after, sizeof h.after);
        }
    }

    void writeBack()
    {
        const bool defenderTroop = hasTroop(pair_, 1);
        writeBackBattleSide(game_, pair_, 0);
        if (defenderTroop) writeBackBattleSide(game_, pair_, 1);
        // The survivors' level marks move where the battle changed a level.
        if (context_.windows)
            for (int side = 0; side < (defenderTroop ? 2 : 1); ++side) {
                // The level before the battle is compared with the experience now stored, so both
                // sides must be written back first.
                const BattlePairSide& s = pair_.side[side];
                if (!hasTroop(pair_, side) || s.code >= 100) continue;
                showLevelEffect(game_, *context_.windows, s.code, s.index, s.experienceBefore,
                                game_.troop(s.code, s.index).experience, context_.onPhaseThread);
            }
        if (hasTroop(pair_, 0) && attacker().liveAfter() == 0 && defenderTroop) out_.attackedCountry = defender().country;
        if (!defenderTroop || defender().liveAfter() > 0) return;
        // The troop selected by the caller stays on the map even without strength.
        // defenderDestroyed stays false, which tells the caller that it was not removed here.
        const bool selected = defender().code == context_.selectedList && defender().index == context_.selectedIndex;
        if (selected) return;
        if (out_.misfire && isOwnOrAllied(game_, attacker().country, defender().country))
            out_.attackedCountries |= static_cast<uint8_t>(1u << (defender().country & 7));
        clearFromHex(game_, defender().code, defender().index);
        destroyTroop(game_, defender().code, defender().index);
        out_.defenderDestroyed = true;
    }

    void settleTreaties()
    {
        // Stray shots, ground attacks and the missile phase do not end treaties here; a ground
        // attack had its pact checked in aimAtPosition.
        if (!hasTroop(pair_, 1) || out_.misfire || out_.positionAttack || game_.progress().phase == PhaseMissile) return;
        const int a = attacker().country, d = defender().country;
        if (a == d) return;
        if (game_.isAllied(a, d)) {
            // A defender beyond the countries is on the civil side, whose alliance is ended
            // separately.
            if (d >= kCountryCount)
                leaveCivilAlliance(game_, a);
            else
                breakAlliances(game_, a);
        } else if (d < kCountryCount && game_.isAtPeace(a, d)) {
            breakPact(game_, a, d);
        }
    }

    // What the user asked for while the battle ran: a stop ends a delegated
    // turn or pauses the computer, and a quit is asked again.
    void carryOutRequests()
    {
        // Closes the battle opened in begin and hands over the requests made meanwhile.
        const VNQCGame::BattleRequests asked = game_.endBattle();
        VNQCWindowServices* windows = context_.windows;
        if (asked.stop) {
            if (game_.isDelegated()) {
                game_.setDelegated(false);
                if (windows) windows->closeThinkWindow();
            } else if (!game_.isUiRequestPending()) {
                game_.setUiRequestPending();
                if (windows) windows->showThinkStopPressed();
            }
        }
        if (asked.quit && windows) windows->requestQuit();
    }

    VNQCGame& game_;
    BattlePair& pair_;
    const BattleContext& context_;
    BattleOutcome out_;
    int firstDefenderCode_ = -1;
    int firstDefenderIndex_ = -1;
    bool misfireUnseen_ = false;
    bool area_ = false;
    // Reads context_, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    bool displayRequested_ = context_.displayRequested;
    // carrierList and carrierIndex count from zero for looking the carrier up; the troopCarrier
    // fields keep the raw values, one higher, for putting back.
    struct Detached {
        bool on = false;
        int carrierList = 0, carrierIndex = 0, slot = 0;
        uint16_t slotValue = 0;
        uint8_t troopCarrierList = 0;
        uint16_t troopCarrierIndex = 0;
    } detached_;
    std::vector<HeldStrengths> held_;
};

}  // namespace

// The caller's pair holds the outcome afterwards, including a defender changed by aiming or a
// misfire.
BattleOutcome resolveBattle(VNQCGame& game, BattlePair& pair, const BattleContext& context)
{
    return BattleResolver(game, pair, context).run();
}

BattleOutcome runBattle(VNQCGame& game, const BattleContext& context)
{
    return resolveBattle(game, game.battlePair(), context);
}

// ---- Facility damage ----

namespace {

// Keeps strength from the first member on until total is used up: 5, 5, 5 with a total of 8
// becomes 5, 3, 0.
void spreadStrength(uint8_t (&strengths)[10], int total)
{
    for (uint8_t& s : strengths) {
        const int keep = std::min<int>(s, total);
        s = static_cast<uint8_t>(keep);
        total -= keep;
    }
}

void destroyStationedTroop(VNQCGame& game, FacilityRecord& f, int slot)
{
    const FacilitySlot s = f.slots[slot];
    // The slot is emptied from a copy before the troop is destroyed, so the facility no longer
    // points to it by then.
    f.slots[slot] = FacilitySlot{};
    if (s.listPlusOne == 0) return;
    const int list = s.listPlusOne - 1;
    if (s.troop < game.troopCount(list)) destroyTroop(game, list, s.troop);
}

}  // namespace

// Takes amount off the durability. While some is left, the stationed troops lose strength in
// proportion; at zero the facility is ruined, everything in it is destroyed, and stock, statistics
// and ownership are settled.
void damageFacility(VNQCGame& game, int col, int row, int amount)
{
    if (!game.isOnMap(col, row)) return;
    FacilityRecord* f = game.facilityAt(col, row);
    if (!f) return;
    const int old = f->durability;
    const int now = std::max(0, old - amount);
    f->durability = static_cast<uint8_t>(now);
    if (now > 0) {
        for (int s = 0; s < kFacilitySlots; ++s) {
            if (f->slots[s].listPlusOne == 0) continue;
            const int list = f->slots[s].listPlusOne - 1;
            const int index = f->slots[s].troop;
            if (index >= game.troopCount(list)) continue;
            TroopRecord& t = game.troop(list, index);
            // A facility that had no durability to lose takes nothing from its troops.
            const int keep = old > 0 ? t.totalStrength() * now / old : t.totalStrength();
            // The share is rounded down. From durability 40 to 10, a strength of 30 keeps 7, but a
            // strength of 3 keeps nothing and the troop is destroyed.
            if (keep == 0) {
                destroyStationedTroop(game, *f, s);
                continue;
            }
            uint8_t strengths[10];
            std::memcpy(strengths, t.strengths, sizeof strengths);
            spreadStrength(strengths, keep);
            game.setMembers(list, index, strengths, kCivil);
        }
        return;
    }
    // Read before the state changes, so that the owner's income is reduced only for a facility
    // that was still in use.
    const bool wasUsable = f->isUsable();
    const TerrainRecord& terrain = game.terrainRecord(f->terrainType);
    // The materiel a stock facility held goes back to its owner's stock.
    if (terrain.suppliesCapacity > 0 && f->hasOwner() && f->ownerCountry() < kCountryCount) {
        game.country(f->ownerCountry()).secondStock += std::max(f->stock, 0);
        f->stock = 0;
    }
    game.setSupplyDirty(true);
    f->state = 1;
    if (wasUsable && f->hasOwner()) game.removeFacilityIncomeStat(f->owner, f->terrainType);
    const int category = terrain.category;
    // The ground unit on the hex depends on these structures and is lost with them.
    if (category == TerrainBridge || category == TerrainDam || category == TerrainShelter) {
        HexOccupant u{};
        if (game.unitAt(col, row, kGroundLayer, u)) {
            destroyTroop(game, u.list, u.index);
            game.setUnitAt(col, row, kGroundLayer, 0, 0);
        }
    }
    for (int s = 0; s < kFacilitySlots; ++s) destroyStationedTroop(game, *f, s);
    if (game.rule(RuleProductionCount))
        for (int layer = 0; layer < kAltitudeLayers; ++layer) {
            HexOccupant u{};
            if (!game.secondUnitAt(col, row, layer, u)) continue;
            destroyTroop(game, u.list, u.index);
            game.setSecondUnitAt(col, row, layer, 0, 0);
        }
    // A capital is left out because it changes its terrain type below and loses its owner there,
    // whatever this rule says.
    if (game.rule(RuleRuinsOwnerless) && category != TerrainCapital && f->hasOwner()) {
        game.transferFacilityStats(0, f->terrainType, f->owner, false, -1);
        f->owner = 0;
    }
    if (game.isObjectiveHex(col, row))
        game.setVictoryCheckFlags(static_cast<uint8_t>(game.victoryCheckFlags() | VictoryCheckKeyLost));
    if (category == TerrainCapital) {
        constexpr int kRuinType = 32;
        const TerrainRecord& ruin = game.terrainRecord(kRuinType);
        game.setVictoryCheckFlags(static_cast<uint8_t>(game.victoryCheckFlags() | VictoryCheckCapital));
        // The map cell and the facility record both store the terrain type, so both are changed to
        // the ruin.
        HexCell& cell = game.hexCell(col, row);
        cell.terrainType = kRuinType;
        cell.graphic = ruin.graphic;
        f->terrainType = kRuinType;
        f->durability = std::min(f->durability, ruin.destructionDurability);
        if (f->hasOwner()) game.transferFacilityStats(0, kRuinType, f->owner, false, -1);
        f->owner = 0;
    }
}
