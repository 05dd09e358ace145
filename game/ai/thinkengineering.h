// The engineering actions: engineers bridge rivers between regions (code
// 26), join facilities to the supply network with roads (35), build
// temporary bases (55), restore damaged friendly facilities (34) and
// destroy enemy facilities and map objects (33, 46); mine handlers clear
// or sweep mines (40, 41); weak troops merge into friendly ones (37, 38).
#pragma once

#include "game/ai/thinkwarsupport.h"

class VNQCThinkProcActionBridge : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    // Whether a bridge from the work hex to the far side serves the policy.
    static bool passesRegionTest(VNQCGame& game, int country, int policy, HexPoint work, HexPoint far);
    // Whether a hex of bridging terrain lies next to a hex the troop may
    // reach with the points, by the lower bound of hex distance times its
    // movement's cheapest step. The bridge site search bridges only such
    // hexes from a bank its range reaches: false, and it finds no site.
    static bool mayBridgeWithin(VNQCGame& game, int country, int troop, int points);

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionSabotage : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionRestore : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionSupplyLine : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionMerge : public VNQCThinkProcAction {
public:
    VNQCThinkProcActionMerge(VNQCThinkContext& context, int country, int troop, int policy, int reach)
        : VNQCThinkProcAction(context, country, troop, policy), reachFactor(reach)
    {
    }
    int workCol = -1, workRow = -1, partnerA = 0, partnerB = 0;
    int reachFactor;

protected:
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionClearMinesHere : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionClearMinefield : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionDemolish : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    int workCol = -1, workRow = -1, targetCol = -1, targetRow = -1;

protected:
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionTemporaryBase : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};
