// The script actions of the computer player's think: the base every action
// class derives from, its run protocol, and the common move-and-act search
// with which nearly every action ends. An action is built for one troop,
// given the three movement ranges the think prepared for that troop, run
// once and freed; what must outlive the turn goes into the troop's order.
#pragma once

#include "game/ai/thinkwork.h"
#include "game/data/troop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class VNQCGame;
class VNQCCommandSession;
class VNQCMoveRange;
struct UnitTypeRecord;
struct HexAreaHit;

// The attack an action chose: the target (list, index), the hex to fire
// from and the weapon slot (100 + slot: a self-destruct charge); list -1
// when none was found.
struct ThinkAttackChoice {
    int list = -1;
    int index = -1;
    int slot = -1;
    int col = -1;
    int row = -1;
    bool found() const { return list >= 0; }
};

// What every object of one computer turn reaches: the game, the command
// session its commands run through, the turn's work tables and the phase
// thread's stop flag.
struct VNQCThinkContext {
    VNQCGame& game;
    VNQCCommandSession& session;
    VNQCThinkWork& work;
    const std::atomic<bool>* stop = nullptr;
};

// One more troop of the turn handled: the progress window is told when
// the percentage has moved far enough.
void advanceThinkProgress(VNQCThinkContext& context);

// Runs one computer command of the country's troop: begins it on the range,
// lets act give the command through the session, ends it, and then brings
// the map analysis of the acting country up to date with it: the troop's
// strength moves from the sector it left (at the strength it had) to where
// it stands now (none when the battle destroyed it), and a command that
// changed the map (a bridge built, something destroyed) has the regions
// labelled again. command is the command act gives (0 for a plain move).
void runThinkCommand(VNQCThinkContext& context, int country, int troop, VNQCMoveRange* range, int command,
                     const std::function<void(VNQCCommandSession&)>& act);

// Goal types of moveAndAct: what the troop does when it reaches the goal.
enum ThinkGoal : int {
    GoalMove = 0,
    GoalMoveOutsideZones = 1,
    GoalOccupy = 2,
    GoalBoard = 3,
    GoalStore = 4,
    GoalDestroy = 5,
    GoalChangeArms = 6,
    GoalTransform = 7,
    GoalBridge = 8,
    GoalJam = 9,
    GoalDemolish = 10,
    GoalRestore = 11,
    GoalMoveOutsideZonesClaimed = 12,
    GoalRoad = 13,
    GoalMerge = 14,
    GoalClearMines = 15,
    GoalSweepMines = 16,
    GoalHandleMines = 17,
    GoalRefuelMove = 18,
    GoalMoveClaimed = 19,
    GoalTemporaryBase = 20,
};

// The standing-order kinds the actions of this folder write.
enum ThinkOrderKind : std::uint8_t {
    OrderNone = 0,
    OrderSectorPatrol = 1,
    OrderFacilityWatch = 2,
    OrderMarchOnFacility = 3,
    OrderRadarPicket = 19,
    OrderHomeGuard = 34,
};

// Builds a troop's ranges when an action first asks for them: many rows
// end in a precondition that looks at no range, most actions measure on
// range A alone, and a range of a large map is dear.
class VNQCThinkRangeProvider {
public:
    virtual ~VNQCThinkRangeProvider() = default;
    virtual VNQCMoveRange* rangeA() = 0;
    virtual VNQCMoveRange* rangeB() = 0;
    virtual VNQCMoveRange* rangeC() = 0;
};

// An action's range A: either a range given outright or the provider's,
// built at the first use. Asking whether there is one builds nothing.
class VNQCThinkRangeRef {
public:
    VNQCThinkRangeRef() = default;
    VNQCThinkRangeRef(VNQCMoveRange* range) : range_(range) {}
    explicit VNQCThinkRangeRef(VNQCThinkRangeProvider* provider) : provider_(provider) {}

    VNQCMoveRange* get() const
    {
        if (!range_ && provider_) range_ = provider_->rangeA();
        return range_;
    }
    VNQCMoveRange* operator->() const { return get(); }
    VNQCMoveRange& operator*() const { return *get(); }
    operator VNQCMoveRange*() const { return get(); }
    explicit operator bool() const { return range_ || provider_; }
    bool operator!() const { return !range_ && !provider_; }

private:
    mutable VNQCMoveRange* range_ = nullptr;
    VNQCThinkRangeProvider* provider_ = nullptr;
};

class VNQCThinkProcAction {
public:
    VNQCThinkProcAction(VNQCThinkContext& context, int country, int troop, int policy);
    virtual ~VNQCThinkProcAction() = default;
    VNQCThinkProcAction(const VNQCThinkProcAction&) = delete;
    VNQCThinkProcAction& operator=(const VNQCThinkProcAction&) = delete;

    void setRanges(VNQCMoveRange* a, VNQCMoveRange* b, VNQCMoveRange* c)
    {
        rangeA = a;
        rangeB_ = b;
        rangeC_ = c;
        provider_ = nullptr;
    }
    // All three from the provider, each built when first asked for.
    void setRanges(VNQCThinkRangeProvider* ranges)
    {
        rangeA = VNQCThinkRangeRef(ranges);
        rangeB_ = rangeC_ = nullptr;
        provider_ = ranges;
    }
    VNQCMoveRange* rangeB() { return provider_ ? provider_->rangeB() : rangeB_; }
    VNQCMoveRange* rangeC() { return provider_ ? provider_->rangeC() : rangeC_; }
    // Precondition, then plan A or plan B, then commit. True: the troop is
    // finished for its current row.
    bool run(bool lastPass);

    int country;
    int troop;
    int policy;
    std::uint8_t delegated = 0;
    std::uint8_t finished = 0;
    std::uint8_t lastPass = 1;
    VNQCThinkRangeRef rangeA;
    std::uint8_t layerMask = 0;

protected:
    virtual bool precondition();
    virtual bool planA() { return false; }
    virtual bool planB() { return false; }
    virtual void commit() {}

    // The common move-and-act search: (-1, -1) is no goal hex.
    void moveAndAct(int goalCol, int goalRow, int goalType, int attackPermission, int argA, int argB);
    // Ends the troop's part where it stands (a move to its own hex).
    bool holdPosition();
    // The whole order at once; clearing writes zeros.
    void writeOrder(std::uint8_t kind, int col, int row, int target, int param, int param2);
    void clearOrder() { writeOrder(OrderNone, 0, 0, 0, 0, 0); }

    // ---- Attacks, stores and order queries (thinkattackactions.cpp) ----
    // The best attack of the troop.
    ThinkAttackChoice findAttack();
    // The attack on its own from (col, row); list 250 is a hex target whose
    // index holds the column in the low byte and the row in the next.
    // Always false.
    bool executeAttack(int list, int index, int col, int row, int kind);
    // With the rule that lets ranged attacks aim at a hex and a weapon that
    // hits an area: fires from (col, row) at the hex on or around the
    // target that catches the most visible enemies. True when it attacked.
    bool tryAreaAttack(int list, int index, int col, int row, int slot);
    // Visible enemy ground units of the mask's target classes on the hex
    // (2) and its neighbours (1 each); 0 when the hex itself holds a
    // visible unit that is no such target.
    int countAreaTargets(int col, int row, unsigned classMask) const;
    // The troop fights only by blowing itself up: every weapon it holds is
    // a self-destruct charge, it can use one, and its side keeps others.
    bool isSelfDestructMode() const;
    // The best self-destruct attack from the hexes the troop reaches: the
    // first whose expected kills are worth more than the troop itself.
    ThinkAttackChoice findSelfDestructAttack();
    // What blowing up from (col, row) with the slot at the target gains:
    // the expected kills' price less the troop's own; INT_MIN when it
    // would kill nothing.
    int selfDestructGain(int col, int row, int slot, int targetList, int targetIndex);
    // The move-and-act search's weighing for such a troop: a gain above 0
    // that with the hex's score beats best becomes the choice (slot 100 +
    // the charge's slot).
    bool weighSelfDestructFrom(int col, int row, int hexScore, int& best, ThinkAttackChoice& choice);
    // Moves own troop a into a facility or out of the way; true when a move
    // was made and the acting troop still exists.
    bool storeTroop(int a);
    // Another own troop marches on the facility (order 3).
    bool isFacilityClaimed(int facilityPlusOne) const;
    // The facilities the country may take (unowned, or an enemy's, in use)
    // that no other own troop marches on, as hits {hex, distance from the
    // troop, facility index}, nearest first; answers the count.
    int listTargetFacilities(std::vector<HexAreaHit>& list);
    // The drop hex of an air drop (order 26): beside the nearest unclaimed
    // neutral or allied facility in another region, or far off in the
    // troop's own, within half its fuel; without one a hex of its own
    // region some way off, or its own hex.
    void findRelocationFacility();
    // An own troop already jams the target (order 24).
    bool hasJammer(int key, int param) const;
    // With interception on: no visible enemy could intercept the troop on
    // its way to the hex (the path of range B within the move allowance).
    // A threat from a weaker flyer or ground troop is taken one time in two.
    bool isPathSafe(int col, int row);

    VNQCGame& game() { return context_.game; }
    VNQCThinkContext& context() { return context_; }
    TroopRecord& self();
    const UnitTypeRecord* selfType();
    bool isReachableThisTurn(int col, int row);

private:
    friend class VNQCMoveAndAct;
    friend class VNQCAttackSearch;
    VNQCThinkContext& context_;
    VNQCMoveRange* rangeB_ = nullptr;
    VNQCMoveRange* rangeC_ = nullptr;
    VNQCThinkRangeProvider* provider_ = nullptr;
};

// The auxiliary action that moves a troop to a hex (holdPosition and the
// carriers' pick-up moves); the factory never builds it.
class VNQCThinkProcActionMoveTo : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    int targetCol = -1;
    int targetRow = -1;

protected:
    bool planA() override { return true; }
    void commit() override;
};

// Whether the troop is alive on the map for the actions: used, not held
// off the map, not in production.
bool isThinkTroopOnMap(const TroopRecord& t);
