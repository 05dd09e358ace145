// Where a troop command meets the combat rules: the weapon a troop would
// fire, the interception and ambush battles met on a move, the removal of
// a lost troop, a missile that strikes at once and the end of a pact. The
// battles and the strike are the implementation's to fight (the combat
// rules, which the command session is handed); the base gives the weapon
// choice, the removal and the end of a pact that every implementation
// shares.
#pragma once

class VNQCGame;

class VNQCBattleHook {
public:
    virtual ~VNQCBattleHook() = default;

    // The weapon slot troop (list, index) standing at (col, row) would fire
    // at troop (targetList, targetIndex), needing the armament flags of
    // required; -1 when none reaches. The base takes the first loaded slot
    // that hits the target's class at the hex distance.
    virtual int chooseWeapon(VNQCGame& game, int list, int index, int col, int row, int targetList, int targetIndex,
                             int requiredFlags);
    // The interceptor fires at the mover, which does not fire back; true
    // when a battle was resolved.
    virtual bool fightInterception(VNQCGame& game, int interceptorList, int interceptorIndex, int moverList,
                                   int moverIndex, int command) = 0;
    // Whether the interceptor has a weapon to fire at the mover from where
    // it stands; one without is passed over before anything is shown.
    virtual bool hasInterceptionWeapon(VNQCGame& game, int interceptorList, int interceptorIndex, int moverList,
                                       int moverIndex);
    // The hidden ambusher fires at the troop that stopped beside it.
    virtual bool fightAmbush(VNQCGame& game, int ambusherList, int ambusherIndex, int list, int index) = 0;
    // A troop with no members left (or crashed) leaves the game; the base
    // enters it in its country's destroyed list and clears it.
    virtual void destroyTroop(VNQCGame& game, int list, int index);
    // A missile launched while the missile phase is off strikes at once.
    virtual void launchReserveMissile(VNQCGame& game, int country, int index) = 0;
    // Countries a and b are no longer at peace.
    virtual void breakPact(VNQCGame& game, int a, int b);
};
