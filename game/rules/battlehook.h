// Where a troop command meets the combat rules: the weapon a troop would
// fire, the interception and ambush battles met on a move, the removal of
// a lost troop, a missile that strikes at once and the end of a pact. The
// base resolves no battle: a move that meets one stops where the rules of
// the move say, and nobody is hurt. The combat rules derive from it and
// are handed to the command session.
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
    virtual bool fightInterception(VNQCGame&, int /*interceptorList*/, int /*interceptorIndex*/, int /*moverList*/,
                                   int /*moverIndex*/, int /*command*/)
    {
        return false;
    }
    // Whether the interceptor has a weapon to fire at the mover from where
    // it stands; one without is passed over before anything is shown.
    virtual bool hasInterceptionWeapon(VNQCGame& game, int interceptorList, int interceptorIndex, int moverList,
                                       int moverIndex);
    // The hidden ambusher fires at the troop that stopped beside it.
    virtual bool fightAmbush(VNQCGame&, int /*ambusherList*/, int /*ambusherIndex*/, int /*list*/, int /*index*/)
    {
        return false;
    }
    // A troop with no members left (or crashed) leaves the game; the base
    // enters it in its country's destroyed list and clears it.
    virtual void destroyTroop(VNQCGame& game, int list, int index);
    // A missile launched while the missile phase is off strikes at once.
    virtual void launchReserveMissile(VNQCGame&, int /*country*/, int /*index*/) {}
    // Countries a and b are no longer at peace.
    virtual void breakPact(VNQCGame& game, int a, int b);
};
