// Small searches over the map analysis's sectors. Sector scans walk the
// hexes of one 8 by 8 sector, each with its distance from the sector's
// centre hex as weight, and collect the facilities of chosen owners or the
// hexes a troop can reach. Ring scans walk the sector grid in square rings
// around a centre sector and collect the sectors whose analysis values fit
// a test; the distance fill writes each sector's ring number. Equal rings
// are mixed with the game's random pool so that a replay draws the same.
#pragma once

#include "game/ai/hexareawalker.h"
#include "game/data/hexoccupancy.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class VNQCGame;
class VNQCMoveRange;
class VNQCThinkMap;

#pragma pack(push, 1)
struct SectorScanHit {
    std::uint16_t col;  // or sector column
    std::uint16_t row;  // or sector row
    std::int32_t value;
    std::int32_t extra;

    std::uint32_t packedHex() const { return col | (static_cast<std::uint32_t>(row) << 16); }
};
#pragma pack(pop)
static_assert(sizeof(SectorScanHit) == 12);
static_assert(offsetof(SectorScanHit, value) == offsetof(HexAreaHit, value));

// The shared comparators: values (or extras) compared as unsigned 32-bit
// numbers. They read only the value or extra field, which HexAreaHit holds
// in the same place.
bool hitValueLess(const SectorScanHit& a, const SectorScanHit& b);
bool hitRingLess(const SectorScanHit& a, const SectorScanHit& b);
inline bool hitValueLess(const HexAreaHit& a, const HexAreaHit& b)
{
    return static_cast<std::uint32_t>(a.value) < static_cast<std::uint32_t>(b.value);
}

// The growable hit list both families keep.
class SectorHitList {
public:
    static constexpr int kGrowth = 10;
    SectorHitList();
    int count() const { return count_; }
    int capacity() const { return capacity_; }
    const SectorScanHit& hit(int i) const { return hits_[i]; }
    SectorScanHit& hit(int i) { return hits_[i]; }
    void add(int col, int row, std::int32_t value, std::int32_t extra);
    void swap(int a, int b);
    // Selection sorts; among equal keys the last one found moves forward first.
    void sortByValue();
    void sortByRing();
    // Every run of equal extras longer than one is shuffled with the pool.
    void shuffleEqualRings(VNQCGame& game);

private:
    template <typename Less>
    void selectionSort(Less less);

    int capacity_ = kGrowth;
    int count_ = 0;
    std::unique_ptr<SectorScanHit[]> hits_;
};

// ---- Sector scans ----

class VNQCSectorScan {
public:
    // The weights of an 8 by 8 sector: hex distance from column 3 of row 3.
    static const std::int8_t kWeights[8][8];

    VNQCSectorScan(VNQCGame& game, const VNQCThinkMap& map);
    virtual ~VNQCSectorScan() = default;
    VNQCSectorScan(const VNQCSectorScan&) = delete;
    VNQCSectorScan& operator=(const VNQCSectorScan&) = delete;

    // begin, the hexes of the sector row by row (each visit with its
    // weight), result. Hits accumulate over runs of one object.
    void run(int sx, int sy);

    const SectorHitList& hits() const { return hits_; }
    int sectorX() const { return sectorX_; }
    int sectorY() const { return sectorY_; }

protected:
    virtual void visit(int col, int row) {}
    virtual void begin() {}
    virtual void result() {}
    void sortHitsByValue() { hits_.sortByValue(); }

    VNQCGame& game_;
    const VNQCThinkMap& map_;
    SectorHitList hits_;
    int sectorX_ = 0;
    int sectorY_ = 0;
    int hexWeight_ = 0;
    bool stop_ = false;
};

// The facilities of the sector by owner: set the take flags wanted. Hit:
// value the hex weight, extra the facility index + 1.
class VNQCSectorFacilityScan : public VNQCSectorScan {
public:
    VNQCSectorFacilityScan(VNQCGame& game, const VNQCThinkMap& map, int country);
    bool takeUnowned = false;
    bool takeOther = false;
    bool takeOwn = false;
    bool takeAllied = false;

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValue(); }

private:
    int country_;
};

// The hexes of the sector the range reaches, nearest the centre first:
// value cost + 1000 x weight. The scan ends at the first hex whose weight
// exceeds that of the last accepted one.
class VNQCSectorReachScan : public VNQCSectorScan {
public:
    static constexpr int kNoProximity = 57;
    VNQCSectorReachScan(VNQCGame& game, const VNQCThinkMap& map, int proximityCountry, const VNQCMoveRange& range);
    int minWeight = 0;
    int lastWeight = 100;
    // With a kind other than kNoProximity, a hex with a unit of that code
    // of the proximity country within the radius is refused.
    int proximityKind = kNoProximity;
    int proximityRadius = 0;
    bool needTerrainA = false;
    bool needTerrainB = false;

protected:
    void visit(int col, int row) override;
    void result() override { sortHitsByValue(); }

private:
    const VNQCMoveRange& range_;
    int proximityCountry_;
};

// Whether a unit of the country with the unit-type code stands within the
// walked rings (a radar vehicle counts only when its transform target, if
// any, sees less on the high layer). Ends the walk at the first.
class VNQCOwnUnitKindProbe : public VNQCHexAreaWalker {
public:
    VNQCOwnUnitKindProbe(VNQCGame& game, int country, int code)
        : VNQCHexAreaWalker(game), country_(country), code_(code)
    {
    }
    bool found() const { return found_; }

protected:
    void visit(int col, int row) override;

private:
    int country_;
    int code_;
    bool found_ = false;
    std::vector<HexOccupant> units_;
};

// ---- Ring scans ----

class VNQCSectorRingScan {
public:
    VNQCSectorRingScan(VNQCGame& game, const VNQCThinkMap& map);
    virtual ~VNQCSectorRingScan() = default;
    VNQCSectorRingScan(const VNQCSectorRingScan&) = delete;
    VNQCSectorRingScan& operator=(const VNQCSectorRingScan&) = delete;

    // The centre (ring 0, when minRing is 0), then rings 1 up to maxRing
    // (no further than the grid), each side top, bottom, left, right.
    void run(int centreX, int centreY, int minRing, int maxRing);

    const SectorHitList& hits() const { return hits_; }
    bool firstHitOnly = false;

protected:
    virtual void visit(int sx, int sy) {}
    virtual void begin() {}
    virtual void result() {}
    void shuffleEqualRings() { hits_.shuffleEqualRings(game_); }
    void sortByRingAndShuffle()
    {
        hits_.sortByRing();
        hits_.shuffleEqualRings(game_);
    }
    VNQCGame& game_;
    const VNQCThinkMap& map_;
    SectorHitList hits_;
    // The sector grid walked: the analysis's, unless a subclass fills another.
    int gridColumns_ = 0;
    int gridRows_ = 0;
    int centreX_ = 0;
    int centreY_ = 0;
    int minRing_ = 0;
    int maxRing_ = 0;
    int ring_ = 0;
};

// Sight density of the layer in [minValue, maxValue]; hit value the
// density, extra the ring (+100 outside the facilities' box).
class VNQCSightDensityRingScan : public VNQCSectorRingScan {
public:
    VNQCSightDensityRingScan(VNQCGame& game, const VNQCThinkMap& map, int minValue, int maxValue, int layer);
    bool needTerrainB = false;  // terrain share B above 9
    bool needTerrainA = false;  // terrain share A at least 10

protected:
    void visit(int sx, int sy) override;
    void result() override { sortByRingAndShuffle(); }

private:
    int minValue_;
    int maxValue_;
    int layer_;
};

// Facility share in [minValue, maxValue]; value the share, extra the ring.
class VNQCFacilityShareRingScan : public VNQCSectorRingScan {
public:
    VNQCFacilityShareRingScan(VNQCGame& game, const VNQCThinkMap& map, int minValue, int maxValue);

protected:
    void visit(int sx, int sy) override;
    void result() override { shuffleEqualRings(); }

private:
    int minValue_;
    int maxValue_;
};

// Sectors with enemies on the altitude layer numbered category where the
// own side (with allies) is not above twice as strong; value own - enemy.
class VNQCContestedRingScan : public VNQCSectorRingScan {
public:
    VNQCContestedRingScan(VNQCGame& game, const VNQCThinkMap& map, int category);

protected:
    void visit(int sx, int sy) override;
    void result() override { shuffleEqualRings(); }

private:
    int category_;
};

// Writes each sector's ring number into a byte layer of the grid size.
class VNQCDistanceFillScan : public VNQCSectorRingScan {
public:
    VNQCDistanceFillScan(VNQCGame& game, const VNQCThinkMap& map, std::uint8_t* cells, int columns, int rows);

protected:
    void visit(int sx, int sy) override;

private:
    std::uint8_t* cells_;
};
