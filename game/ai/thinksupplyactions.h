// The supply and service actions: a troop short of fuel or ammunition goes
// to a base or an own supplier (code 8); one that follows the player's
// automatic route goes on with it (9); troops move to another friendly base
// (21); a troop that lost too many members goes to be replenished (22); a
// supply unit serves the own troop that needs it most (32).
#pragma once

#include "game/ai/thinkwarsupport.h"

class VNQCThinkProcActionResupply : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    // Whether the troop's key weapon (or, for a ship, its weapons taken
    // together) has run dry.
    static bool needsAmmunition(VNQCGame& game, const TroopRecord& t);

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;

private:
    bool goesBackFor(int cost, int otherMove);
};

class VNQCThinkProcActionAutoMove : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override { return self().autoMove == 1; }
    void commit() override;
};

class VNQCThinkProcActionRebase : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionReplenish : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
    // The replenishment need: below the whole formation (keep) or below half
    // of it (start), with the price of the missing members affordable.
    virtual bool kindFilter(int keep);
};

class VNQCThinkProcActionSupply : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planB() override;
    void commit() override;

private:
    bool wantsService(const TroopRecord& o);
};

// The rebase choice and move, shared with the transports' return to base.
bool planRebase(VNQCThinkContext& context, int country, int troop, const VNQCMoveRange& range, int& facilityPlusOne);
int rebaseGoalType(VNQCGame& game, int country, int troop, int facility);
