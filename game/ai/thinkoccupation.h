// The occupation actions of the computer player's script: troops that can
// occupy march on facilities that are not yet their country's, on foot or
// aboard an own carrier when that is faster; the objective march follows
// what the objective planner remembered in the troop; the nearest-facility
// grab takes what can be reached this very turn. The delivery estimate
// tells how long a carrier takes to bring a passenger to a facility.
#pragma once

#include "game/ai/thinkaction.h"

#include <memory>

class VNQCGame;
class VNQCMoveRange;

// For a carrier, a passenger and a facility: the landing hex near the
// facility and turns and cost to it, and the pick-up hex where the
// passenger meets the carrier; -1 where there is none.
class VNQCTransportEstimate {
public:
    VNQCTransportEstimate(VNQCGame& game, int carrierCountry, int carrier, int troopCountry, int troop, int facility,
                          const VNQCMoveRange& carrierRange, const VNQCMoveRange& troopRange);
    void run();

    int turns = -1;
    int cost = -1;
    int landingCol = -1;
    int landingRow = -1;
    int pickupCol = -1;
    int pickupRow = -1;

private:
    VNQCGame& game_;
    int carrierCountry_, carrier_, troopCountry_, troop_, facility_;
    const VNQCMoveRange& carrierRange_;
    const VNQCMoveRange& troopRange_;
};

// A troop's range as the think builds it for a troop it plans with: the
// points given, the zone-of-control pass on, open hexes only, targets marked.
std::unique_ptr<VNQCMoveRange> rangeFor(VNQCGame& game, int country, int troop, int points);

// Turns toward a cost at the move points: ceil(cost / move), 999 without
// move points, -1 for an unknown cost.
int thinkTurnsFor(int cost, int move);

// Code 2: choose a facility and the faster way to it.
class VNQCThinkProcActionOccupyTarget : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;

private:
    bool canOccupyAtAll();
    // The carrier that may take the troop this turn and its range; -1 none.
    int carrierOption(std::unique_ptr<VNQCMoveRange>& range);
    void chooseWay(int facility, int col, int row, int carrier, const VNQCMoveRange* carrierRange);
    bool planFromSectors(int carrier, const VNQCMoveRange* carrierRange);
};

// Code 3: march on the objective the planner remembered.
class VNQCThinkProcActionObjectiveMarch : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    void commit() override;

private:
    void sendCarrier(int carrier, int col, int row);
};

// Code 25: occupy the nearest facility reachable this turn.
class VNQCThinkProcActionOccupyNearest : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    int chosenCol = -1;
    int chosenRow = -1;

protected:
    bool planB() override;
    void commit() override;
};

// Order queries of the occupation actions over the acting country's troops.
bool hasObjectiveHolder(VNQCGame& game, int country, int facilityPlusOne);
