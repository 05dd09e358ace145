// The attack actions of the computer player's script: the opportunity
// attack, strikes at facilities and map objects, missile launches, the
// bombardment of minefields and area-weapon strikes, jamming, and guns and
// missile vehicles that emplace, fire and pack up again. Also the attack
// weighing the common move-and-act search asks for when it may attack.
#pragma once

#include "game/ai/thinkaction.h"

class VNQCGame;

// What a troop expects from an attack on a target: the chosen weapon slot
// (-1 none), the balance own damage minus the damage returned, and the
// gain and risk weighed by the units' prices.
struct ThinkAttackEstimate {
    int slot = -1;
    int balance = -10;
    int gain = 0;
    int risk = 0;
};
ThinkAttackEstimate estimateThinkAttack(VNQCGame& game, int country, int troop, int fromCol, int fromRow, int targetList,
                                        int targetIndex, bool moved);
// Extra weight of a target that can occupy: on a facility it could take
// (200 a capital, 100 others), or near an enemy facility (50).
int thinkTargetBonus(VNQCGame& game, int targetList, int targetIndex);
// Whether the weapon in the slot reaches the target hex from the firing
// hex: always for other weapons; a torpedo only along water within its
// range.
bool thinkTorpedoReaches(VNQCGame& game, int country, const TroopRecord& t, int slot, int fromCol, int fromRow,
                         int toCol, int toRow);
// The balance an attack may lose by when the own side outnumbers the
// hostile side: -(own / hostile), else 0.
int thinkAttackThreshold(VNQCGame& game, int country, bool delegated);

// Weighs the attacks from (col, row) for the action's troop; a better one
// than best (value + hex score) replaces the choice and raises best.
void weighAttacksFrom(VNQCGame& game, const VNQCThinkProcAction& action, int col, int row, bool moved, int hexScore,
                      int threshold, int& best, ThinkAttackChoice& choice);
// Fills the game's battle pair for the troop's attack from (col, row) on
// the target (list 250: the hex packed column low, row high byte) with the
// slot, as the command expects it before the move.
void prepareThinkBattle(VNQCGame& game, int list, int index, int col, int row, bool moved, int targetList,
                        int targetIndex, int slot);

// The first weapon slot that has ammunition, is reloaded and can bomb.
int usableStrikeWeapon(VNQCGame& game, const TroopRecord& t);

// Code 11: when an attack exists, a free move with attack.
class VNQCThinkProcActionOpportunityAttack : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    std::uint8_t found = 0;
    int target = -1, targetIndex = -1, fireCol = -1, fireRow = -1, slot = -1;

protected:
    bool planB() override;
    void commit() override;
};

// Code 12: destroy an enemy facility with a weapon from a firing hex.
class VNQCThinkProcActionStrikeFacility : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    int reachFactor = 2;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

// Code 24: a towed gun or missile vehicle goes to a firing position near an
// own facility, deploys, fires from there and packs up again.
class VNQCThinkProcActionEmplacement : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    std::uint8_t packUp = 0;
    int attackMode = 27;
    int targetList = -1, targetIndex = -1, weaponSlot = -1;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;

private:
    // The deployed form of the troop's type (itself when it is deployed).
    int deployedFormId();
    bool isTravelling();
};

// Code 31: jam the enemy high-altitude unit with the widest sight.
class VNQCThinkProcActionJam : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;

private:
    // The target around (col, row) within radius: list and index, -1 none.
    bool findTarget(int col, int row, int radius, int& list, int& index);
};

// Code 39: one turn in three, launch a missile at a random target.
class VNQCThinkProcActionLaunchMissile : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    int state = 0;
    int targetCol = -1, targetRow = -1, weaponSlot = -1, missileType = -1;

protected:
    bool planB() override;
    void commit() override;
};

// Code 42 (rule 46): bombard a hex among known land mines.
class VNQCThinkProcActionBombardMinefield : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    int targetCol = -1, targetRow = -1, weaponSlot = -1;

protected:
    bool planB() override;
    void commit() override;
};

// Code 45 (rule 46): an area-weapon strike at a hex next to an enemy troop.
class VNQCThinkProcActionMegaStrike : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    int fireCol = -1, fireRow = -1, aimCol = -1, aimRow = -1, weaponSlot = -1;

protected:
    bool planB() override;
    void commit() override;
};

// Code 47: destroy a map object under a valuable enemy troop.
class VNQCThinkProcActionBombTarget : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    int fireCol = -1, fireRow = -1, targetCol = -1, targetRow = -1, weaponSlot = -1;

protected:
    bool planB() override;
    void commit() override;
};
