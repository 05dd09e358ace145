/*
 * Turns a battle pair into the odds a confirmation dialog shows and writes the chosen weapon slots
 * back. The pair's odds are computed, then copied into a display record to which final hit chances
 * and expected hits are added. While the dialog runs, two callbacks serve it: one recomputes the
 * odds for other slots on a private copy, the other works out the hits for given member strengths.
 * The caller's pair takes new slots only after an answer of 1.
 */
#include "game/shell/battleconfirmation.h"

#include "game/data/battlepair.h"
#include "game/data/game.h"
#include "game/rules/battleodds.h"
#include "game/shell/mainwindow.h"

#include <algorithm>
#include <iterator>

namespace {

// Copies what one side knows by itself. The final hit chance and the expected hits depend on the
// opponent too, so battleOddsOfPair fills them in afterwards.
VNQCBattleSide sideOf(const BattlePairSide& s)
{
    VNQCBattleSide v;
    v.list = s.code;
    v.index = s.index;
    v.country = s.country;
    v.unitTypeId = s.unitType;
    v.slot = s.weaponSlot;
    v.column = s.col;
    v.row = s.row;
    v.hitChance = s.hitChance;
    v.rawHitChance = s.rawHitChance;
    v.experienceBonus = s.experienceHitBonus;
    v.evasion = s.evasion;
    v.rawEvasion = s.rawEvasion;
    v.damagePerHit = s.damage;
    v.shots = s.shots;
    // The breakdown is read by position, so these indexes must stay in step with the code that
    // fills the array.
    v.baseHit = s.oddsBreakdown[0];
    v.hitBonus = s.oddsBreakdown[1];
    v.baseEvasion = s.oddsBreakdown[2];
    v.evasionBonus = s.oddsBreakdown[3];
    v.ecmReduction = s.oddsBreakdown[4];
    v.terrainEvasion = s.oddsBreakdown[5];
    v.jammingReduction = s.oddsBreakdown[6];
    v.encirclementReduction = s.oddsBreakdown[7];
    return v;
}

// Guards the troop lookups below: a side whose code lies outside 0-8, or whose index is past its
// list, counts as having no members and causes no hits.
bool isMapTroop(const VNQCGame& game, const BattlePair& pair, int side)
{
    const BattlePairSide& s = pair.side[side];
    return hasTroop(pair, side) && s.code >= 0 && s.code <= 8 && s.index >= 0 && s.index < game.troopCount(s.code);
}

// The hits the side takes when the other side fires members live members.
int hitsTaken(const VNQCGame& game, const BattlePair& pair, int side, int members)
{
    const BattlePairSide& firer = pair.side[1 - side];
    if (!isMapTroop(game, pair, 1 - side) || firer.weaponSlot < 0 || firer.weaponSlot > 4) return 0;
    const UnitTypeRecord* type = game.masterData().unitType(game.troop(firer.code, firer.index).unitTypeId);
    if (!type) return 0;
    const int hit = std::min<int>(firer.hitChance, 99);
    const int f = finalHitChance(game, hit < 1 ? 0 : hit, pair.side[side].evasion, firer.experienceHitBonus,
                                 battleCountryOfCode(firer.code));
    // Multiplied out before the division, which drops the fraction: 4 attacks by 7 members at 35
    // percent make 980 / 100, so 9 hits. Dividing the percentage first would give 0 for chances
    // below 100.
    return type->weaponAttacks(firer.weaponSlot) * members * f / 100;
}

}  // namespace

VNQCBattleOdds battleOddsOfPair(const VNQCGame& game, const BattlePair& pair)
{
    VNQCBattleOdds odds;
    for (int s = 0; s < 2; ++s) odds.side[s] = sideOf(pair.side[s]);
    for (int s = 0; s < 2; ++s) {
        const BattlePairSide& me = pair.side[s];
        const BattlePairSide& other = pair.side[1 - s];
        odds.side[s].finalHitChance =
            me.hitChance > 0
                ? finalHitChance(game, me.hitChance, other.evasion, me.experienceHitBonus, battleCountryOfCode(me.code))
                : 0;
        // The final hit chance describes side s as the firer, but the expected hits describe it as
        // the target, so the members counted here are the opponent's.
        const int firing = isMapTroop(game, pair, 1 - s) ? game.troop(other.code, other.index).memberCount() : 0;
        odds.side[s].expectedHits = hitsTaken(game, pair, s, firing);
    }
    return odds;
}

void applyChosenSlots(BattlePair& pair, const VNQCBattleOdds& odds)
{
    for (int s = 0; s < 2; ++s) pair.side[s].weaponSlot = static_cast<int16_t>(odds.side[s].slot);
}

VNQCBattleOddsSource rulesBattleOddsSource(const VNQCGame& game, const BattlePair& base)
{
    // The pair is captured by value and the game by reference: the callback may outlive the pair
    // but not the game. Starting from the base on each call keeps one trial of slots from leaking
    // into the next.
    return [&game, base](const VNQCBattleOdds& in) {
        BattlePair copy = base;
        applyChosenSlots(copy, in);
        computeOdds(game, copy);
        return battleOddsOfPair(game, copy);
    };
}

VNQCExpectedHitsSource rulesExpectedHitsSource(const VNQCGame& game)
{
    // Follows hitsTaken, but the number of firing members comes from the strengths passed in, not
    // from the troop on the map. They are the firer's: strengths of 10, 8 and eight zeros make 2
    // members firing at the given side.
    return [&game](const VNQCBattleOdds& odds, int side, const unsigned char (&strengths)[10]) {
        const VNQCBattleSide& firer = odds.side[1 - side];
        if (firer.list < 0 || firer.list > 8 || firer.index < 0 || firer.index >= game.troopCount(firer.list) ||
            firer.slot < 0 || firer.slot > 4)
            return 0;
        const UnitTypeRecord* type = game.masterData().unitType(game.troop(firer.list, firer.index).unitTypeId);
        if (!type) return 0;
        int members = 0;
        for (unsigned char s : strengths) members += s > 0;
        const int hit = std::min(firer.hitChance, 99);
        const int f = finalHitChance(game, hit < 1 ? 0 : hit, odds.side[side].evasion, firer.experienceBonus,
                                     battleCountryOfCode(firer.list));
        return type->weaponAttacks(firer.slot) * members * f / 100;
    };
}

int confirmBattle(ktCWindow* owner, VNQCGame& game, BattlePair& pair, int afterMoving, int mode, bool* animate)
{
    // Must come before the dialog is built, because battleOddsOfPair copies the odds out of the
    // pair.
    computeOdds(game, pair);
    auto* main = dynamic_cast<VNQCMainWindow*>(owner);
    std::function<void(bool)> troopList;
    // With an owner other than the main window the function stays empty, and the dialog gets no
    // way to switch the troop list.
    if (main) troopList = [main](bool on) { main->enableTroopList(on); };
    VNQCBattleConfirmDialog dialog(owner, battleOddsOfPair(game, pair), rulesBattleOddsSource(game, pair),
                                   afterMoving, mode, std::move(troopList));
    dialog.setExpectedHitsSource(rulesExpectedHitsSource(game));
    // On the main window's own thread the close of the game waits for the
    // answer (a phase-thread confirmation ends with the phase thread).
    const bool guarded = main && main->hwnd && GetWindowThreadProcessId(main->hwnd, nullptr) == GetCurrentThreadId();
    if (guarded) main->beginMapConfirmation();
    const int answer = dialog.run();
    if (guarded) main->endMapConfirmation();
    // Another answer than 1 stores false, whatever the dialog's animation choice was.
    if (animate) *animate = answer == 1 && dialog.animateRequested();
    if (answer == 1) {
        // The slots go in first because the odds are computed for them. After another answer the
        // pair keeps its own slots and the odds from the start of this call.
        applyChosenSlots(pair, dialog.pair());
        computeOdds(game, pair);
    }
    return answer;
}
