// The combat and command rules of a command session: interception and
// ambush battles, missile strikes, and the commands carried out where a
// move ended.
#include "game/rules/commandrules.h"

#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "game/rules/battle.h"
#include "game/rules/battleodds.h"
#include "game/rules/commandsession.h"
#include "game/rules/occupation.h"
#include "game/rules/troopactions.h"
#include "game/rules/windowservices.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPositionCode = BattlePairSide::kPositionTarget;

// A packed hex holds the column in the low 16 bits and the row in the 16 above, the form attack
// and the missile strike build with (col & 0xFFFF) | (row << 16). Column 12, row 5 packs to
// 327692, which reads back as 12 and 5. Both halves come back unsigned, so a coordinate of -1
// would return as 65535.
int packedCol(int v) { return v & 0xFFFF; }
int packedRow(int v) { return (v >> 16) & 0xFFFF; }

// The range test comes first, so a list whose country is kCountryCount or above answers false and
// isUserCountry is not asked about it.
bool isUserCommandCountry(VNQCGame& game, int list)
{
    const int country = listCountry(list);
    return country < kCountryCount && game.isUserCountry(country);
}

// Whether a confirmation may be asked of a user at all: never in a network
// game, whose peers must fight the same battles without waiting.
bool mayAsk(VNQCGame& game) { return !game.networkSession().isActive(); }

}  // namespace

// ---- Battles met on a move ----

BattleContext VNQCCombatRules::battleContext() const { return commandBattleContext(session_); }

// The callbacks keep plain pointers to the session's windows and game, so the context must not
// outlive them. It is built anew for each battle because the selected troop and the thread flag
// are copied at this moment.
BattleContext commandBattleContext(VNQCCommandSession& session)
{
    BattleContext context;
    context.selectedList = session.selectedList();
    context.selectedIndex = session.selectedIndex();
    context.onPhaseThread = session.isThreadCommand();
    context.windows = &session.windowServices();
    VNQCCommandWindows* asker = &session.commandWindows();
    // Any answer but 0 lets the counterattack go on. An answer of -1, when nobody is there to ask,
    // therefore counts as yes.
    context.askCounterAttack = [asker](BattlePair& pair, bool& show) {
        const int answer = asker->confirmBattle(pair, BattleConfirmCounterAttack, show);
        // The question took the foreground from the game.
        asker->bringMainWindowToFront();
        return answer != 0;
    };
    // The pointers are copied to locals for the capture: the context is returned by value, and a
    // callback holding a reference to the local one would dangle.
    VNQCWindowServices* windows = context.windows;
    VNQCGame* game = &session.game();
    context.showModal = [windows, game](const BattleSceneSide (&scene)[2]) {
        windows->playBattleAnimation(scene, game->options().flag(OptPlaySE));
    };
    return context;
}

namespace {

// The interceptor as attacker from its own hex, the mover as defender.
BattlePair interceptionPair(VNQCGame& game, int interceptorList, int interceptorIndex, int moverList, int moverIndex)
{
    // The pair is built in a local, so the game's own pair, which may hold the mover's prepared
    // attack, stays as it is. Both sides must be filled before chooseWeapons, since the choice
    // depends on the target and the distance.
    BattlePair pair{};
    const TroopRecord& interceptor = game.troop(interceptorList, interceptorIndex);
    setBattleAttackerAt(game, pair, interceptorList, interceptorIndex, interceptor.col, interceptor.row, 0);
    setBattleDefender(game, pair, moverList, moverIndex);
    chooseWeapons(game, pair);
    return pair;
}

}  // namespace

// Builds the same pair as fightInterception, so this answer agrees with the weapon test there. It
// computes no odds and asks nobody.
bool VNQCCombatRules::hasInterceptionWeapon(VNQCGame& game, int interceptorList, int interceptorIndex, int moverList,
                                            int moverIndex)
{
    return interceptionPair(game, interceptorList, interceptorIndex, moverList, moverIndex).side[0].weaponSlot >= 0;
}

// True means that a battle was resolved. False means that the interceptor has no weapon or the
// user refused, and in both cases the game's pair has not been written.
bool VNQCCombatRules::fightInterception(VNQCGame& game, int interceptorList, int interceptorIndex, int moverList,
                                        int moverIndex, int command)
{
    // The battle below is fought in the game's pair, so what was prepared there is kept aside and
    // put back at the end.
    const BattlePair saved = game.battlePair();
    BattlePair pair = interceptionPair(game, interceptorList, interceptorIndex, moverList, moverIndex);
    if (pair.side[0].weaponSlot < 0) return false;
    // An intercepted troop does not fire back.
    pair.side[1].weaponSlot = -1;
    // The odds follow the clearing of the mover's slot, so that they are worked out for a battle
    // without return fire.
    computeOdds(game, pair);

    BattleContext context = battleContext();
    // The question goes to the user who commands the interceptor, not to the mover's side.
    if (mayAsk(game) && game.options().flag(OptAskIntercept) && isUserCommandCountry(game, interceptorList)) {
        bool show = false;
        const int answer = session_.commandWindows().confirmBattle(pair, BattleConfirmIntercept, show);
        session_.commandWindows().bringMainWindowToFront();
        if (answer == 0) return false;
        // The dialog may have changed the weapon in the pair, so the odds are worked out again.
        // With -1 the prepared weapon, its odds and the context's own display setting stand.
        if (answer > 0) {
            computeOdds(game, pair);
            context.displayRequested = show;
        }
    }
    game.battlePair() = pair;
    resolveBattle(game, game.battlePair(), context);

    BattlePair restored = saved;
    // The mover's own attack on this interceptor goes on with fresh odds.
    if (command == CommandAttack && game.troop(moverList, moverIndex).totalStrength() > 0 &&
        restored.side[1].code == interceptorList && restored.side[1].index == interceptorIndex) {
        // chooseWeapons sets the slots again, but the mover's weapon was already settled for this
        // attack. If slot 2 was prepared and the fresh choice is 0, side 0 goes back to 2. The
        // slot must be back before computeOdds, or the odds would belong to the other weapon. The
        // interceptor keeps its fresh choice, made from what the battle left of it.
        const int slot = restored.side[0].weaponSlot;
        refreshBattleSide(game, restored, 0);
        refreshBattleSide(game, restored, 1);
        chooseWeapons(game, restored);
        restored.side[0].weaponSlot = static_cast<int16_t>(slot);
        computeOdds(game, restored);
    }
    // In the other cases, such as a mover destroyed here or an attack on another troop, the saved
    // pair returns unchanged.
    game.battlePair() = restored;
    return true;
}

// Nobody is asked and the ambushed troop does not fire back. Unlike an interception, the battle
// replaces the game's pair, which still holds the ambush afterwards. False means that the
// ambusher's index names no troop.
bool VNQCCombatRules::fightAmbush(VNQCGame& game, int ambusherList, int ambusherIndex, int list, int index)
{
    if (ambusherIndex < 0 || ambusherIndex >= game.troopCount(ambusherList)) return false;
    const TroopRecord& ambusher = game.troop(ambusherList, ambusherIndex);
    BattlePair& pair = game.battlePair();
    pair = BattlePair{};
    setBattleAttackerAt(game, pair, ambusherList, ambusherIndex, ambusher.col, ambusher.row, 0);
    setBattleDefender(game, pair, list, index);
    chooseWeapons(game, pair);
    pair.side[1].weaponSlot = -1;
    computeOdds(game, pair);
    resolveBattle(game, pair, battleContext());
    return true;
}

// The leading :: is needed here and in breakPact: without it the name would find this member and
// the call would recurse without end.
void VNQCCombatRules::destroyTroop(VNQCGame& game, int list, int index) { ::destroyTroop(game, list, index); }

void VNQCCombatRules::breakPact(VNQCGame& game, int a, int b) { ::breakPact(game, a, b); }

void VNQCCombatRules::launchReserveMissile(VNQCGame& game, int country, int index)
{
    const int selected = session_.selectedIndex();
    game.launchReserveMissile(country, index);
    (void)selected;
}

// ---- The commands ----

bool VNQCCommandRules::canDoSpecialAction(VNQCGame& game, int command, int list, int index, int col, int row,
                                          bool afterMove)
{
    // A command for which makeTroopAction gives no action answers false, the same case in which
    // carryOut does nothing.
    std::unique_ptr<VNQCTroopAction> action = makeTroopAction(game, session_, command, list, index);
    return action && action->canDoAt(col, row, afterMove);
}

bool VNQCCommandRules::isDestroyTarget(VNQCGame& game, int list, int index, int col, int row, int slot)
{
    VNQCActionDestroy destroy(game, session_, list, index);
    // A weapon slot must have an attack strength of at least 1 against the hex to count. A slot of
    // -1 skips this test and leaves the decision to isTargetHex.
    if (slot >= 0 && game.attackStrength(game.troop(list, index), slot) < 1) return false;
    return destroy.isTargetHex(col, row);
}

// What arg1 and arg2 mean depends on the command: arg1 is a troop reference for a merge or a
// self-destruct, and a packed hex for a split, mine clearing or civil transport. True says that
// the command was handed on, even where attack or selfDestruct then finds nothing to fight. False
// comes from an unknown command or a missing action.
bool VNQCCommandRules::carryOut(VNQCGame& game, int command, int list, int index, int arg1, int arg2, bool fastMove,
                                int cost)
{
    switch (command) {
    case CommandAttack: attack(game, list, index, arg2); return true;
    case CommandOccupy:
        // A capital or an objective taken is looked at when the command ends.
        if (occupyFacility(game, list, index, &session_.windowServices(), session_.isThreadCommand()).captured)
            session_.raiseCommandFlags(static_cast<uint8_t>(game.victoryCheckFlags()));
        return true;
    case CommandDestroy:
    case CommandJam:
    case CommandRestore:
    case CommandReinforce:
    case CommandBridge: {
        // canDoAt is not asked again before execute, so the caller has to test the hex first.
        std::unique_ptr<VNQCTroopAction> action = makeTroopAction(game, session_, command, list, index);
        if (!action) return false;
        action->execute(arg1, arg2);
        return true;
    }
    case CommandMerge:
        mergeTroops(session_, troopRefList(static_cast<TroopRef>(arg1)), troopRefIndex(static_cast<TroopRef>(arg1)),
                    arg2, fastMove, cost);
        return true;
    case CommandSplit:
        // The result of the split is passed to the session, which is how the rest of the command
        // learns of the new troop.
        session_.noteSplitTroop(splitTroop(session_, packedCol(arg1), packedRow(arg1), arg2, fastMove, cost));
        return true;
    case CommandPillbox: buildPillbox(session_); return true;
    case CommandTemporaryBase: buildTemporaryBase(session_); return true;
    case CommandCivilTransport: takeCivilTroopAboard(session_, packedCol(arg1), packedRow(arg1)); return true;
    case CommandUnloadAdjacent: unloadCivilTroop(session_, packedCol(arg1), packedRow(arg1)); return true;
    case CommandSelfDestruct: selfDestruct(game, list, index, arg1, arg2); return true;
    case CommandClearMines: clearMinesAt(session_, packedCol(arg1), packedRow(arg1), MinesLand); return true;
    case CommandSweepMines: clearMinesAt(session_, packedCol(arg1), packedRow(arg1), MinesSea); return true;
    case CommandStore: storeTroop(session_, list, index); return true;
    case CommandLoad: loadTroopInto(session_, list, index, arg1, arg2); return true;
    // The last argument tells a change of arms after a move (false) from one made in place, where
    // runWithoutMove passes true.
    case CommandChangeArms: changeArms(session_, list, index, arg1, arg2, false); return true;
    default: return false;
    }
}

// Fights the battle already prepared in the game's pair; the weapon is the one in side 0, not the
// argument. The pair must name this troop as attacker, otherwise nothing happens.
void VNQCCommandRules::attack(VNQCGame& game, int list, int index, int /*weaponSlot*/)
{
    BattlePair& pair = game.battlePair();
    if (pair.side[0].code != list || pair.side[0].index != index) return;  // no battle was prepared
    // The troop may have lost members on the way to its end hex, so its side is loaded again
    // before the battle.
    refreshBattleSide(game, pair, 0);
    bool fights = isPositionTarget(pair, 1);
    // The target may have gone since the attack was prepared. The index is checked against the
    // list before the record is read, and a record with both used and carryOverHigh at 0 is not
    // fought. A position target needs neither test.
    if (!fights && hasTroop(pair, 1) && pair.side[1].index < game.troopCount(pair.side[1].code)) {
        const TroopRecord& d = battleTroop(game, pair, 1);
        fights = d.used != 0 || d.carryOverHigh != 0;
    }
    if (!fights) return;

    BattleContext context = commandBattleContext(session_);
    context.displayRequested = session_.takeBattleDisplayRequest();
    if (game.isDelegated() && game.options().flag(OptSelArms) && mayAsk(game) && isUserCommandCountry(game, list)) {
        bool show = false;
        // The dialog works on a copy, and only the chosen weapon is taken over from it. A refusal
        // therefore leaves the prepared pair as it was.
        BattlePair asked = pair;
        const int answer = session_.commandWindows().confirmBattle(asked, BattleConfirmDelegatedAttack, show);
        session_.commandWindows().bringMainWindowToFront();
        // The session is told -1 for a refusal; otherwise it gets the slot that will fire, also
        // when nobody was there to answer.
        if (answer == 0) {
            session_.noteAttackConfirmation(-1);
            return;
        }
        if (answer > 0) {
            pair.side[0].weaponSlot = asked.side[0].weaponSlot;
            computeOdds(game, pair);
            context.displayRequested = show;
        }
        session_.noteAttackConfirmation(pair.side[0].weaponSlot);
    }
    // Slot and target hex are copied before the battle, because resolveBattle works on the pair
    // itself and the bombing below still needs the values from before it.
    const int slot = pair.side[0].weaponSlot;
    const int targetCol = pair.side[1].col;
    const int targetRow = pair.side[1].row;
    resolveBattle(game, pair, context);

    // Bombing: the attack also strikes what stands on the hex, without a
    // second shot.
    TroopRecord& attacker = game.troop(list, index);
    // These tests read the attacker after the battle, so a troop lost or left without strength in
    // that slot does not bomb.
    if (slot >= 0 && game.rule(RuleBombing) && attacker.used == 1 && game.attackStrength(attacker, slot) >= 1) {
        VNQCActionDestroy destroy(game, session_, list, index);
        if (destroy.isTargetHex(targetCol, targetRow)) {
            // Whatever execute spends is given back: with 3 rounds left after the battle, the slot
            // holds 3 again afterwards. The record is looked up anew for the write instead of
            // relying on the reference taken before execute.
            const uint8_t ammunition = attacker.ammunition[slot];
            destroy.execute((targetCol & 0xFFFF) | (targetRow << 16), slot);
            game.troop(list, index).ammunition[slot] = ammunition;
        }
    }
}

void VNQCCommandRules::selfDestruct(VNQCGame& game, int list, int index, int arg1, int arg2)
{
    const TroopRef target = static_cast<TroopRef>(arg1);
    const int targetList = troopRefList(target);
    const int targetIndex = troopRefIndex(target);
    // The reference may name a troop that is no longer in its list; the command then ends before
    // the game's pair is touched.
    if (targetIndex < 0 || targetIndex >= game.troopCount(targetList)) return;
    const TroopRecord& t = game.troop(list, index);
    BattlePair& pair = game.battlePair();
    pair = BattlePair{};
    setBattleAttackerAt(game, pair, list, index, t.col, t.row, session_.hasFuelChanged() ? 1 : 0);
    setBattleDefender(game, pair, targetList, targetIndex);
    chooseWeapons(game, pair);
    // The slot given with the command replaces the automatic choice and must be set before
    // computeOdds. The target does not fire back.
    pair.side[0].weaponSlot = static_cast<int16_t>(arg2);
    pair.side[1].weaponSlot = -1;
    computeOdds(game, pair);
    // Set last, because filling a side clears this byte.
    pair.selfDestruct = 1;
    resolveBattle(game, pair, commandBattleContext(session_));
}

void VNQCCommandRules::runWithoutMove(VNQCGame& game, int command, int list, int index, int arg1, int arg2)
{
    switch (command) {
    case CommandTransform: transformTroop(session_, list, index); break;
    case CommandSupply:
        // With arg1 at 1, arg2 is a reference to the supplying troop; otherwise -1, -1 is passed
        // and no supplier is named.
        if (arg1 == 1)
            supplyTroopFrom(session_, list, index, troopRefList(static_cast<TroopRef>(arg2)),
                            troopRefIndex(static_cast<TroopRef>(arg2)));
        else
            supplyTroopFrom(session_, list, index, -1, -1);
        break;
    case CommandDisband:
        // The history entry comes before the removal, while list and index still name the troop.
        game.history().addDisband(list, index);
        removeDisbandedTroop(game, list, index);
        session_.raiseCommandFlags(CommandTroopLost);
        break;
    case CommandChangeArms: changeArms(session_, list, index, arg1, arg2, true); break;
    default: break;
    }
}

bool VNQCCommandRules::checkVictory(VNQCGame& game, unsigned commandFlags)
{
    // The low eight bits are added to the checks already waiting: 0x01 waiting and command flags
    // of 0x104 give 0x05. The capital test below reads the full command flags.
    game.setVictoryCheckFlags(static_cast<uint8_t>(game.victoryCheckFlags() | (commandFlags & 0xFF)));
    // The war's evaluation shows the game-end notice of a lost capital; the
    // capital step after it settles what the evaluation left.
    game.checkVictoryConditions(true);
    if (commandFlags & CommandCapitalChanged) decideCapitalLosses(game);
    return game.progress().gameOver != 0;
}

// ---- The level effect ----

void showLevelEffect(VNQCGame& game, VNQCWindowServices& windows, int list, int index, int oldExperience,
                     int newExperience, bool wait)
{
    // Experience gained or lost within one level shows nothing.
    if (!game.options().flag(OptLevelEffect) || experienceLevel(oldExperience) == experienceLevel(newExperience)) return;
    const int viewer = game.progress().viewingCountry;
    if (viewer < 0 || viewer >= kCountryCount || index < 0 || index >= game.troopCount(list)) return;
    const TroopRecord& t = game.troop(list, index);
    // The effect must not reveal a troop that the viewing country cannot see, and a destroyed
    // troop has nothing to show.
    if (t.totalStrength() <= 0 || !game.canCountrySeeTroopAt(viewer, list, index, t.col, t.row)) return;
    // The flag is true for a rise in level and false for a fall.
    windows.playLevelEffect(list, index, t.col, t.row, experienceLevel(newExperience) > experienceLevel(oldExperience),
                            wait);
}

// ---- Missiles ----

void installMissileCombat(VNQCGame& game, VNQCCommandSession& session)
{
    // The callbacks hold references to the session and the game, so both must live for as long as
    // the game can call them.
    VNQCGame::MissileCombat combat;
    // The missile is a troop of its country's reserve list, so country 3 attacks from list 103.
    // The target is a hex, not a troop, and nothing fires back. The strike overwrites the game's
    // pair and does not restore it.
    combat.strike = [&session, &game](int country, int index, int col, int row) {
        const int list = kReserveListBase + country;
        BattlePair& pair = game.battlePair();
        pair = BattlePair{};
        setBattleAttacker(game, pair, list, index);
        setBattlePosition(pair, col, row);
        chooseWeapons(game, pair);
        pair.side[1].weaponSlot = -1;
        computeOdds(game, pair);
        const int slot = pair.side[0].weaponSlot;
        resolveBattle(game, pair, commandBattleContext(session));
        // The slot was read before the battle. Unlike in attack, the missile's ammunition is not
        // put back and its record is not tested again after the battle.
        if (slot >= 0 && game.rule(RuleBombing)) {
            VNQCActionDestroy destroy(game, session, list, index);
            if (destroy.isTargetHex(col, row)) destroy.execute((col & 0xFFFF) | (row << 16), slot);
        }
    };
    // Starts the missile's command and marks it as a thread command before the flight. The mark
    // stays set when this returns, so each step must be followed by endStep, which undoes the two
    // in reverse order.
    combat.flyStep = [&session, &game](int country, int index) {
        session.beginMissileCommand(country, index);
        session.setThreadCommand(true);
        const TroopRecord& m = game.troop(kReserveListBase + country, index);
        return session.flyMissile(m.missileWords[0], m.missileWords[1]);
    };
    combat.endStep = [&session]() {
        session.setThreadCommand(false);
        session.endMissileCommand();
    };
    // The user's own strike in the Action phase is drawn with the command's end.
    combat.showStrike = [&session, &game](int col, int row) {
        // A missile flown as a thread command redraws its hex at once even in the Action phase, as
        // does a strike in another phase.
        if (game.progress().phase != PhaseAction || session.isThreadCommand()) session.windowServices().redrawHex(col, row);
    };
    combat.interceptionShown = [&session]() { session.postCommandRefreshes(); };
    combat.intercept = [&session](int country, int index) {
        return session.interceptAtPhaseEnd(country, index);
    };
    // The pact is broken before the notice is shown, and the main window is brought to the front
    // once the notice call returns.
    combat.breakPact = [&game, &session](int a, int b) {
        breakPact(game, a, b);
        session.windowServices().showEventNotice(14, a, b);
        session.commandWindows().bringMainWindowToFront();
    };
    game.setMissileCombat(std::move(combat));
}

// The windows are captured by reference in the game's callbacks and must outlive their use. The
// session has to exist first, because the missile callbacks refer to it.
std::shared_ptr<VNQCCommandSession> installCommandSession(VNQCGame& game, VNQCWindowServices& windows)
{
    auto session = std::make_shared<VNQCCommandSession>(game, windows);
    installMissileCombat(game, *session);
    installTroopRemovalRules(game);
    // The game's own notices: the end of a country's war and the
    // scenario's events, shown by the windows the game runs with.
    game.setGameEndNotice([&windows](int country, int reason) {
        // The end notice is dropped while the main window is not shown; scenario events and the
        // alarm are passed on without this test.
        if (windows.isMainWindowShown()) windows.showGameEndNotice(country, reason);
    });
    game.setScenarioEventShower([&windows](int event) { windows.showScenarioEvent(event); });
    // The low-funds alarm is a sound effect of the main window.
    game.setMoneyAlarm([&windows](int soundEffect) { windows.playSound(soundEffect); });
    // The game receives a share of the session, which keeps the object behind the missile
    // callbacks alive even if the caller drops the returned pointer.
    game.setCommandSession(session);
    return session;
}
