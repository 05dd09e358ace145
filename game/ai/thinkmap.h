// The computer player's coarse picture of the map for one country at a
// time: sectors of 8 by 8 hexes with how much the country sees, whose
// facilities lie there, how strong each side is by altitude layer and by
// the computer player's unit category, how far the sector lies from home
// and how much of it is of the two terrain sets; beside them two bit maps
// with one bit per hex (the hexes the country's units may enter, which the
// movement range asks for every country, and the hexes the computer player
// watches for enemy units), the region map, the route corridor and the
// territory flag.
//
// One instance, owned by the game object and reused for every country and
// every game. update rebuilds it for the country about to act; the civil
// side's turn rebuilds only the bit maps. Nothing is locked: the writer runs
// while the other thread waits.
#pragma once

#include "game/data/hexoccupancy.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class VNQCGame;
class VNQCThinkRegionMap;
class VNQCThinkCorridor;

class VNQCThinkMap {
public:
    // Bit maps are 256 hexes wide whatever the map's width.
    static constexpr int kStride = 256;
    static constexpr int kSectorSize = 8;
    static constexpr int kMaxSectors = 32;  // per direction, for the largest map
    static constexpr int kSides = 3;
    static constexpr int kLayers = 6;
    // Sides of the strength layers.
    enum Side { SideOwn = 0, SideOwnAndAllied = 1, SideOther = 2 };
    // Strength layers of a category of 6 (and above) are not stored.
    static constexpr int kStoredCategories = 6;
    // Added to distanceFromHome outside the box of all facilities.
    static constexpr int kOutsideFacilityBox = 100;

    VNQCThinkMap();
    virtual ~VNQCThinkMap();
    VNQCThinkMap(const VNQCThinkMap&) = delete;
    VNQCThinkMap& operator=(const VNQCThinkMap&) = delete;

    // The whole analysis for country 0-7 (others are ignored): sight,
    // facility share, rearm sites, strengths, distance from home, terrain
    // shares, regions, bit maps and the territory flag.
    void update(VNQCGame& game, int country);
    // Rebuilds both bit maps for country (8 and above: every hex open).
    void updateHexMaps(VNQCGame& game, int country);
    // The route corridor for the country (its own turn's plan).
    void updateCorridor(VNQCGame& game, int country);
    // After a computer command: moves the troop's contribution (sides 0 and
    // 1) from its old sector and strength to where it stands now; a troop
    // no longer on the map only loses the old one.
    void applyTroopChange(VNQCGame& game, int list, int index, int oldCol, int oldRow, int oldStrengthTenths,
                          int layer, int category);

    // The country of the last update; -1 before the first.
    int country() const { return country_; }

    // ---- Sector geometry of the last update's map ----
    int sectorColumns() const { return columns_; }
    int sectorRows() const { return rows_; }
    static void sectorOfHex(int col, int row, int& sx, int& sy)
    {
        sx = col / kSectorSize;
        sy = row / kSectorSize;
    }
    // First and last column and row of the sector, clipped to the map.
    void sectorHexBounds(int sx, int sy, int& c0, int& r0, int& c1, int& r1) const;

    // ---- Sector layers. Callers pass sectors of the grid and sides 0-2.
    // A layer or category the analysis does not store (a think category of
    // 6 and above) has no strength: its readers answer 0. ----
    int sightDensity(int sx, int sy, int layer) const { return nibble(sight_[layer], sx, sy); }
    int facilityShare(int sx, int sy) const { return nibble(facilityShare_, sx, sy); }
    int rearmSiteCount(int sx, int sy) const { return nibble(rearmSites_, sx, sy); }
    int rearmSiteCountAtHex(int col, int row) const { return rearmSiteCount(col / kSectorSize, row / kSectorSize); }
    int layerStrength(int side, int sx, int sy, int layer) const
    {
        return static_cast<unsigned>(layer) < kLayers ? layerStrength_[side][layer][cell(sx, sy)] : 0;
    }
    int layerStrengthAtHex(int side, int col, int row, int layer) const
    {
        return layerStrength(side, col / kSectorSize, row / kSectorSize, layer);
    }
    int categoryStrength(int side, int sx, int sy, int category) const
    {
        return static_cast<unsigned>(category) < kStoredCategories ? categoryStrength_[side][category][cell(sx, sy)] : 0;
    }
    int categoryStrengthAtHex(int side, int col, int row, int category) const
    {
        return categoryStrength(side, col / kSectorSize, row / kSectorSize, category);
    }
    int distanceFromHome(int sx, int sy) const { return distanceFromHome_[cell(sx, sy)]; }
    int terrainShareA(int sx, int sy) const { return terrainShareA_[cell(sx, sy)]; }
    int terrainShareB(int sx, int sy) const { return terrainShareB_[cell(sx, sy)]; }
    void setLayerStrength(int side, int sx, int sy, int layer, int value)
    {
        layerStrength_[side][layer][cell(sx, sy)] = static_cast<std::uint8_t>(value);
    }
    void setCategoryStrength(int side, int sx, int sy, int category, int value)
    {
        categoryStrength_[side][category][cell(sx, sy)] = static_cast<std::uint8_t>(value);
    }
    // The threat the temporary-base test weighs: the visible strength of
    // other countries' ground units in the hex's sector (side 2, layer 3).
    // Below 2 means at most one unit at a fifth of its strength or less.
    int threatAtHex(int col, int row) const { return layerStrengthAtHex(SideOther, col, row, kGroundLayer); }

    // ---- Hex bit maps. No range check: the caller passes a hex of the map. ----
    bool isOpenHex(int col, int row) const { return testBit(openHexBits_, col, row); }
    bool isWatchedHex(int col, int row) const { return testBit(watchedHexBits_, col, row); }
    // The open bits of a row, eight hexes a byte: col's is bit col % 8 of byte col / 8.
    const std::uint8_t* openHexRow(int row) const { return openHexBits_.data() + row * (kStride / 8); }

    // Some hex of the map is territory of a country analysed in this game.
    bool hasOwnTerritory() const { return hasOwnTerritory_ != 0; }
    // A new game read into the program starts without what the last one found.
    void forgetGame() { hasOwnTerritory_ = 0; }

    VNQCThinkRegionMap& regionMap() { return *regionMap_; }
    const VNQCThinkRegionMap& regionMap() const { return *regionMap_; }
    VNQCThinkCorridor& corridor() { return *corridor_; }
    const VNQCThinkCorridor& corridor() const { return *corridor_; }

    // ---- The steps of update, in its order ----
    void updateSightDensity(VNQCGame& game, int country);
    void updateFacilityShare(VNQCGame& game, int country);
    void updateRearmSiteCount(VNQCGame& game);
    void updateStrength(VNQCGame& game, int country);
    void updateDistanceFromHome(VNQCGame& game, int country);
    void updateTerrainShares(VNQCGame& game);
    void updateTerritoryFlag(VNQCGame& game, int country);

    // The byte layer that the distance fill writes (row stride: columns).
    std::uint8_t* distanceCells() { return distanceFromHome_.data(); }

private:
    static constexpr int kCells = kMaxSectors * kMaxSectors;
    using NibbleLayer = std::array<std::uint8_t, kCells / 2>;
    using ByteLayer = std::array<std::uint8_t, kCells>;

    int cell(int sx, int sy) const { return sy * columns_ + sx; }
    int nibbleIndex(int sx, int sy) const { return sy * ((columns_ + 1) / 2) + sx / 2; }
    int nibble(const NibbleLayer& layer, int sx, int sy) const
    {
        const std::uint8_t b = layer[nibbleIndex(sx, sy)];
        return (sx & 1) ? b >> 4 : b & 0x0F;
    }
    void setNibble(NibbleLayer& layer, int sx, int sy, int value);
    void setGrid(VNQCGame& game);
    static bool testBit(const std::vector<std::uint8_t>& bits, int col, int row)
    {
        const int i = col + row * kStride;
        return (bits[i >> 3] >> (i & 7)) & 1;
    }
    static void setBit(std::vector<std::uint8_t>& bits, int col, int row)
    {
        const int i = col + row * kStride;
        bits[i >> 3] = static_cast<std::uint8_t>(bits[i >> 3] | (1 << (i & 7)));
    }
    // Adds delta to both own sides' layer (and category) strength at the sector, within 0-255.
    void addOwnStrength(int sx, int sy, int layer, int category, int delta);

    int country_ = -1;
    int columns_ = 0;
    int rows_ = 0;
    int width_ = 0;
    int height_ = 0;
    NibbleLayer sight_[kLayers]{};
    NibbleLayer facilityShare_{};
    NibbleLayer rearmSites_{};
    ByteLayer layerStrength_[kSides][kLayers]{};
    ByteLayer categoryStrength_[kSides][kStoredCategories]{};
    ByteLayer distanceFromHome_{};
    ByteLayer terrainShareA_{};
    ByteLayer terrainShareB_{};
    std::vector<std::uint8_t> openHexBits_;
    std::vector<std::uint8_t> watchedHexBits_;
    std::unique_ptr<VNQCThinkRegionMap> regionMap_;
    std::unique_ptr<VNQCThinkCorridor> corridor_;
    std::uint8_t hasOwnTerritory_ = 0;
};

// ---- The damage estimate of the attack evaluations ----

// Armament flags that a weapon of the estimate must carry: an attack after
// a move (OnAttack | AfterMove), a standing attack, the defender's answer.
enum DamageEstimateMode : int { EstimateAttackAfterMove = 136, EstimateAttack = 8, EstimateDefence = 16 };

// The strength (0-10 scale) the target is expected to lose when troop
// (list, index) fires at it from (fromCol, fromRow) with the best weapon
// whose flags hold the mode: the battle pair's expected damage of that
// weapon, dealt to the target's members hit by hit as a battle deals it.
// slot: the chosen weapon slot, -1 (and 0 answered) when none can fire.
// Draws nothing from the random pool and changes nothing in the game.
int estimateDamage(VNQCGame& game, int list, int index, int targetList, int targetIndex, int fromCol, int fromRow,
                   int mode, int& slot);
