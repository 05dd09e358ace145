// The work tables of one computer turn, shared by the think and its
// actions: the per-pass done flags, the claimed hexes, the air-service
// state of the troop being searched with its return-cost map, the far-base
// flags, and an index of the standing orders of the acting country so that
// "who holds an order of this kind on this key" is a look-up, not a scan.
// One object serves every computer turn of the program, one at a time.
#pragma once

#include "game/data/troop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class VNQCGame;

struct ThinkTargetClaim {
    int troop;
    int priority;
    int col;
    int row;
    int layer;
};

class VNQCThinkWork {
public:
    static constexpr int kTroopSlots = 1000;
    static constexpr int kMaxClaims = 999;
    static constexpr int kMapSide = 256;

    // Claims, done flags and the order index emptied; the index built
    // afresh from the country's list.
    void beginTurn(VNQCGame& game, int country);

    void clearDoneFlags();
    bool isDone(int troop) const { return troop >= 0 && troop < kTroopSlots && done_[troop] != 0; }
    void setDone(int troop)
    {
        if (troop >= 0 && troop < kTroopSlots) done_[troop] = 1;
    }

    // The claim on the hex and layer, null when none.
    const ThinkTargetClaim* claimAt(int col, int row, int layer) const;
    // An existing claim is taken over only when its priority is below 1; a
    // new one is appended while the table has room. False when nothing
    // was written.
    bool claim(int troop, int col, int row, int layer);
    int claimCount() const { return static_cast<int>(claims_.size()); }
    const ThinkTargetClaim& claimRecord(int i) const { return claims_[i]; }

    // Air service of the troop being searched (0 none, 1 a refuelling
    // facility, 2 a carrier with stock, 3 a supplier within reach): worked
    // out by the source the think set for the troop when first read, since
    // it needs the troop's range C and most troops' actions never ask.
    int airServiceState()
    {
        if (airServiceState_ < 0) airServiceState_ = airServiceSource_ ? airServiceSource_() : 0;
        return airServiceState_;
    }
    void setAirServiceSource(std::function<int()> source)
    {
        airServiceSource_ = std::move(source);
        airServiceState_ = -1;
    }
    // Row x 256 + column: the cost back to the nearest refuelling source,
    // -1 unreachable.
    std::vector<std::int32_t>& returnCostMap();
    bool farNavalBase = false;
    bool farAirBase = false;

    // ---- Standing orders of the acting country ----
    // Called by every writer of an order of the acting country.
    void orderChanged(int troop, const TroopOrder& before, const TroopOrder& after);
    // The troops holding an order of the kind with the target word.
    const std::vector<int>& holders(int kind, int target) const;
    int country() const { return country_; }

private:
    static std::uint32_t claimKey(int col, int row, int layer)
    {
        return static_cast<std::uint32_t>(layer) << 16 | static_cast<std::uint32_t>(row & 0xFF) << 8 |
               static_cast<std::uint32_t>(col & 0xFF);
    }
    static std::uint32_t orderKey(int kind, int target)
    {
        return static_cast<std::uint32_t>(kind & 0xFF) << 16 | static_cast<std::uint32_t>(target & 0xFFFF);
    }
    void removeHolder(int troop, const TroopOrder& order);
    void addHolder(int troop, const TroopOrder& order);

    int country_ = 0;
    int airServiceState_ = 0;
    std::function<int()> airServiceSource_;
    std::uint8_t done_[kTroopSlots] = {};
    std::vector<ThinkTargetClaim> claims_;
    std::unordered_map<std::uint32_t, int> claimIndex_;
    std::vector<std::int32_t> returnCost_;
    std::unordered_map<std::uint32_t, std::vector<int>> orderHolders_;
};

// Set by the think when its own look at the mouse took a left click, so
// that the progress window's poll thread still sees the click on its
// button; the poll thread reads and clears it.
std::atomic<bool>& thinkClickSeen();
