// The supply and service actions: a troop short of fuel or ammunition goes
// to a base or an own supplier (code 8); one that follows the player's
// automatic route goes on with it (9); troops move to another friendly base
// (21); a troop that lost too many members goes to be replenished (22); a
// supply unit serves the own troop that needs it most (32).
#pragma once

#include "game/ai/thinkwarsupport.h"
#include "game/data/hexoccupancy.h"

#include <vector>

// Picks the armament pack a troop should change to where it rearms: the
// facility (index + 1; -1 for a supplier troop, 0 none usable) or beside a
// supplier. The packs whose strongest layer holds troops of the country's
// target country come first, then the packs that can attack any layer that
// holds them.
class VNQCPackChooser {
public:
    VNQCPackChooser(VNQCGame& game, int country, int troop, int facility);
    // A pack 0-3, or -1: keep the current one (it suits, the troop has a
    // single pack, the facility cannot rearm it, nothing suits better).
    int choosePack();
    bool currentPackSuits() const;

private:
    std::vector<int> candidates() const;

    VNQCGame& game_;
    int country_;
    int troop_;
    int facility_;
    int targets_[kAltitudeLayers] = {};
};

// The change of arms at the facility on the hex, when its pack chooser gives
// a pack: goal GoalChangeArms, argA the pack, argB a facility source that
// names the hex (the strategic stock the change draws on is that
// facility's). Otherwise the goal and arguments stay as they are.
void thinkPackCheckAtFacility(VNQCGame& game, int country, int troop, HexPoint at, int& goal, int& argA, int& argB);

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

private:
    // The cheapest replenishing facility within this turn's move that can
    // take the troop, (-1, -1) for none.
    HexPoint replenishStopThisTurn();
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
