// The objective planner of a computer turn: once, in the script's first
// pass, the country's occupying troops are given facilities to capture,
// chosen along the route corridor of the map analysis and each handed to
// the troop that reaches it first. The reach estimate counts the turns on
// foot, or aboard the troop's assigned carrier when that is faster.
#pragma once

#include "game/ai/thinkaction.h"

#include <cstdint>
#include <memory>
#include <vector>

class VNQCMoveRange;

// Whether a troop of a side that is not the country's enemy (an ally, a
// peace partner, the civil side) stands on the facility's hex.
bool isHeldByNonEnemy(const VNQCGame& game, int country, int facility);

class VNQCReachEstimate {
public:
    VNQCReachEstimate(VNQCThinkContext& context, int country, int troop);
    ~VNQCReachEstimate();
    // Turns and cost to the facility's hex; false when it cannot be reached.
    bool estimate(int facility, int& turns, int& cost);

private:
    VNQCThinkContext& context_;
    int country_;
    int troop_;
    int carrier_ = -1;
    std::unique_ptr<VNQCMoveRange> own_;
    std::unique_ptr<VNQCMoveRange> carrierRange_;
};

class VNQCThinkObjective {
public:
    static constexpr int kEntries = 12;
    struct Entry {
        std::uint16_t facilityPlusOne;  // 0 = free
        std::uint16_t turns;
        std::uint16_t cost;
    };
    struct Candidate {
        std::uint16_t troop;
        Entry entries[kEntries];
    };

    VNQCThinkObjective(VNQCThinkContext& context, int country, int policy);
    void run();

    static void addEntry(Candidate& c, int facility, int turns, int cost);
    static bool findEntry(const Candidate& c, int facility, int& turns, int& cost);
    // The facilities given out by the last run, by facility index.
    const std::vector<std::uint8_t>& assigned() const { return assigned_; }

private:
    bool isOccupier(const TroopRecord& t) const;
    bool carriedFarFromGoal(int troop) const;

    VNQCThinkContext& context_;
    VNQCGame& game_;
    int country_;
    int targetCountry_;
    int policy_;
    std::vector<Candidate> candidates_;
    std::vector<std::uint8_t> assigned_;
};

// The first troop of the country holding a carry order (kind 5) for troop
// that already carries it or has hangar room for it; index + 1, 0 none.
int findCarrierFor(VNQCThinkContext& context, int country, int troop);
