// The area-control actions: troops go to contested sectors (code 7),
// guard weakly held own facilities (10), stay near enemy facilities (13),
// advance on the enemy or fall back (14), sail to enemy coasts (15), hold
// firing positions near enemy facilities (48), guard the headquarters
// (49) and move onto their goal hex (54).
#pragma once

#include "game/ai/thinkwarsupport.h"

class VNQCThinkProcActionFrontSector : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionGuardFacility : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    // Guards of one category a facility takes, by policy.
    static int guardLimit(int policy) { return policy == 0 ? 1 : policy == 1 ? 3 : 2; }

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionRaidFacility : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    static int stayLimit(int policy) { return 4 + 2 * std::clamp(policy, 0, 2); }
    static int crowdingLimit(int policy) { return 2 + 2 * std::clamp(policy, 0, 2); }

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionAdvance : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    std::uint8_t found = 0;
    int targetCol = -1, targetRow = -1;
    int goalType = GoalMoveOutsideZones;

protected:
    bool planB() override;
    void commit() override;

private:
    void take(HexPoint h, int goal);
    // The rules in turn; the first to find a target takes it.
    void holdFacilityHere(const UnitTypeRecord& type);
    void makeForFacility(int goal);
    void makeForStart(const UnitTypeRecord& type, int goal);
    void takeSafeStep();
    void leaveShortCarrier(const UnitTypeRecord& type);
    void leaveFacility();
};

class VNQCThinkProcActionNavalPatrol : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionStrikePosition : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    static constexpr int kStayTurns = 3;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;

private:
    bool isTargetFacility(int f);
};

class VNQCThinkProcActionHomeGuard : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override { return self().order.kind == OrderHomeGuard; }
    void commit() override;
};

class VNQCThinkProcActionGoalHex : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    void commit() override;
};
