// The combat and command rules a command session carries out: the battles
// met on a move (interceptions, ambushes), the strike of a missile, and the
// execution of every command at the hex where its move ended (attack and
// self-destruct battles, occupation, the special actions, merge and split,
// construction, mine clearing, civil transport, store, load, changes of
// arms, transform, supply and disband). A session made without hooks of its
// own gets these.
#pragma once

#include "game/rules/battlehook.h"
#include "game/rules/commandhooks.h"

#include <memory>

class VNQCCommandSession;
class VNQCGame;
class VNQCWindowServices;
struct BattleContext;
struct BattlePair;

class VNQCCombatRules : public VNQCBattleHook {
public:
    explicit VNQCCombatRules(VNQCCommandSession& session) : session_(session) {}

    bool fightInterception(VNQCGame& game, int interceptorList, int interceptorIndex, int moverList, int moverIndex,
                           int command) override;
    bool hasInterceptionWeapon(VNQCGame& game, int interceptorList, int interceptorIndex, int moverList,
                               int moverIndex) override;
    bool fightAmbush(VNQCGame& game, int ambusherList, int ambusherIndex, int list, int index) override;
    void destroyTroop(VNQCGame& game, int list, int index) override;
    void launchReserveMissile(VNQCGame& game, int country, int index) override;
    void breakPact(VNQCGame& game, int a, int b) override;

    // The level-change effect of troop (list, index) whose experience went from
// oldExperience to newExperience: shown only with the option on, when the
// levels differ and the viewing country sees the troop.
void showLevelEffect(VNQCGame& game, VNQCWindowServices& windows, int list, int index, int oldExperience,
                     int newExperience, bool wait);

// The context of a battle fought in the running command: the commanding
    // troop, the thread, the windows and the defending user's question.
    BattleContext battleContext() const;

private:
    VNQCCommandSession& session_;
};

class VNQCCommandRules : public VNQCCommandExecution {
public:
    explicit VNQCCommandRules(VNQCCommandSession& session) : session_(session) {}

    bool canDoSpecialAction(VNQCGame& game, int command, int list, int index, int col, int row,
                            bool afterMove) override;
    bool isDestroyTarget(VNQCGame& game, int list, int index, int col, int row, int slot) override;
    bool carryOut(VNQCGame& game, int command, int list, int index, int arg1, int arg2, bool fastMove,
                  int cost) override;
    void runWithoutMove(VNQCGame& game, int command, int list, int index, int arg1, int arg2) override;
    bool checkVictory(VNQCGame& game, unsigned commandFlags) override;

private:
    void attack(VNQCGame& game, int list, int index, int weaponSlot);
    void selfDestruct(VNQCGame& game, int list, int index, int arg1, int arg2);

    VNQCCommandSession& session_;
};

// The level-change effect of troop (list, index) whose experience went from
// oldExperience to newExperience: shown only with the option on, when the
// levels differ and the viewing country sees the troop.
void showLevelEffect(VNQCGame& game, VNQCWindowServices& windows, int list, int index, int oldExperience,
                     int newExperience, bool wait);

// The context of a battle fought in the running command of session.
BattleContext commandBattleContext(VNQCCommandSession& session);

// The missile phase's flight steps, strikes and end-of-phase interceptions
// of the game, carried out through session.
void installMissileCombat(VNQCGame& game, VNQCCommandSession& session);

// The game's one command session with these rules, its missile combat and
// its troop removal; the user interface, the computer player and the
// missiles all command through it.
std::shared_ptr<VNQCCommandSession> installCommandSession(VNQCGame& game, VNQCWindowServices& windows);
