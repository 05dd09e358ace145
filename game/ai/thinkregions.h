// The two companions of the computer player's map analysis: the region map,
// which labels the connected areas of terrain set B and sums up, for the
// analysed country, whose facilities and units each holds and which special
// terrain it has; and the route corridor, the order in which a country goes
// for the facilities between its own reference position and its target
// country's.
#pragma once

#include "game/data/hexgrid.h"
#include "game/data/utility.h"

#include <cstdint>
#include <vector>

class VNQCGame;

#pragma pack(push, 1)
// The summary of one region; the six counts stop at 255.
struct ThinkRegionInfo {
    std::uint8_t ownFacilities;
    std::uint8_t alliedFacilities;
    std::uint8_t otherFacilities;
    std::uint8_t unownedFacilities;
    std::uint8_t ownUnits;
    std::uint8_t hostileUnits;
    // (hex, neighbour) pairs where the hex's terrain has the bridging flag
    // and the neighbour lies in this region; wraps past 255.
    std::uint8_t flag20Contacts;
    std::uint8_t features;          // RegionFeature bits
    std::uint8_t ownKeyFacilities;  // RegionKeyFacility bits
};
#pragma pack(pop)
static_assert(sizeof(ThinkRegionInfo) == 9);

enum RegionFeature : std::uint8_t {
    RegionAirborneLanding = 0x01,   // a hex with terrain flag 16
    RegionHelicopterLanding = 0x02,
    RegionShallowsOrPort = 0x04,    // category 5, or a usable port as below
    RegionUsablePort = 0x08,        // a port facility usable by the country
    RegionUsableAirfield = 0x10,    // a facility with terrain flag 2, usable by the country
    RegionMove22 = 0x20,            // a facility whose terrain enters movement type 22
    RegionMove23 = 0x40,            // a facility whose terrain enters movement type 23
};
enum RegionKeyFacility : std::uint8_t { RegionOwnCapital = 0x01, RegionOwnKeyFacility = 0x02 };

class VNQCThinkRegionMap {
public:
    VNQCThinkRegionMap();
    ~VNQCThinkRegionMap();
    VNQCThinkRegionMap(const VNQCThinkRegionMap&) = delete;
    VNQCThinkRegionMap& operator=(const VNQCThinkRegionMap&) = delete;

    // Labels and summaries for the country from the game's current map.
    void rebuild(VNQCGame& game, int country);

    // No range checks: a hex of the last rebuild's map; 0 none.
    int regionAt(int col, int row) const { return regionIds_[col + row * width_]; }
    void setRegionAt(int col, int row, int n) { regionIds_[col + row * width_] = static_cast<std::uint16_t>(n); }
    int regionCount() const { return regionCount_; }
    // The summary of region i + 1 (callers pass the region number - 1).
    const ThinkRegionInfo& regionInfo(int i) const { return regions_[i]; }
    ThinkRegionInfo& regionInfo(int i) { return regions_[i]; }
    int country() const { return country_; }

    // Marks every hex of terrain set B reachable from the start without
    // entering the avoided hex; read with isMarked, then releaseScratch.
    void markReachableAvoiding(const VNQCGame& game, int startCol, int startRow, int avoidCol, int avoidRow);
    bool isMarked(int col, int row) const { return !scratch_.empty() && scratch_[col + row * width_] != 0; }
    void releaseScratch();

private:
    // Breadth-first over terrain-set-B neighbours from the start, marking
    // accepted hexes; the queue holds every hex of the map, so no fill can
    // overflow it.
    template <typename Accept>
    void flood(const VNQCGame& game, int col, int row, Accept&& accept);
    void summarise(VNQCGame& game);

    std::vector<std::uint16_t> regionIds_;
    int country_ = -1;
    int regionCount_ = 0;
    std::vector<ThinkRegionInfo> regions_;
    std::vector<std::uint8_t> scratch_;
    std::vector<HexPoint> queue_;
    int width_ = 0;
    int height_ = 0;
};

// A facility of the corridor with its sort value.
using CorridorEntry = SortEntry;

class VNQCThinkCorridor {
public:
    VNQCThinkCorridor() = default;

    // Recomputes the order for the country: empty when its target country
    // is none (8 or more) or cannot be reached from home.
    void update(VNQCGame& game, int country);

    // Appends, in corridor order, the facility index of every chosen
    // facility that passes the mode: 0 all; 2 those not on enemy territory
    // of the corridor's country; any other mode those without owner on
    // unclaimed, own or other-side territory.
    void collectFacilities(const VNQCGame& game, std::vector<int>& out, int mode) const;

    int country() const { return country_; }
    int chosenCount() const { return chosenCount_; }
    // The chosen facilities in order, each as facility index + 1.
    const std::vector<std::uint16_t>& order() const { return order_; }
    // 0 when not chosen, else the position in the order from 1.
    int rankOf(int facility) const { return facility >= 0 && facility < static_cast<int>(rankOf_.size()) ? rankOf_[facility] : 0; }
    bool isChosen(int facility) const { return rankOf(facility) != 0; }

    // The lists of the last update, sorted (read by the tests).
    const std::vector<CorridorEntry>& balanceList() const { return balanceList_; }
    const std::vector<CorridorEntry>& nearList() const { return nearList_; }
    const std::vector<CorridorEntry>& enemyList() const { return enemyList_; }

private:
    void collect(VNQCGame& game, const std::vector<std::int32_t>& fromHome, const std::vector<std::int32_t>& fromTarget,
                 int width, int target, int homeToTarget);
    void buildOrder(const VNQCGame& game);
    void pickFrom(const VNQCGame& game, std::vector<CorridorEntry>& list);
    bool takesType(int type) const;
    void choose(int facility);
    void countChosenType(const VNQCGame& game, int facility);

    std::vector<std::uint16_t> rankOf_;
    std::vector<std::uint16_t> order_;
    int country_ = -1;
    std::vector<CorridorEntry> balanceList_;
    std::vector<CorridorEntry> nearList_;
    std::vector<CorridorEntry> enemyList_;
    int chosenCount_ = 0;
    int chosenType35_ = 0;
    int chosenType37_ = 0;
};
