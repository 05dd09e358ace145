// The hex-area walker: visits the hexes around a centre ring by ring and
// hands each one on the map to a visitor. The searches of the rules, the map
// commands and the computer player derive from it; each is built on its
// caller's stack, run once, read and dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class VNQCGame;

#pragma pack(push, 1)
// One finding of a search. What value and extra mean is the search's own.
struct HexAreaHit {
    std::int16_t col;
    std::int16_t row;
    std::int32_t value;
    std::int32_t extra;

    // Column in the low half, row in the high half.
    std::uint32_t packedHex() const
    {
        return static_cast<std::uint16_t>(col) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(row)) << 16);
    }
};

#pragma pack(pop)
static_assert(sizeof(HexAreaHit) == 12);

// Puts the hits in order: each position takes the best of those left, and
// of equally good ones the last (a later hit that is not worse wins).
template <typename Better>
void selectionSortHits(HexAreaHit* items, int count, Better better)
{
    for (int i = 0; i + 1 < count; ++i) {
        int best = i;
        for (int j = i + 1; j < count; ++j)
            if (!better(items[best], items[j])) best = j;
        if (best != i) std::swap(items[i], items[best]);
    }
}

class VNQCHexAreaWalker {
public:
    static constexpr int kGrowth = 10;

    // The map's size comes from the game; random orders draw from its pool.
    explicit VNQCHexAreaWalker(VNQCGame& game);
    virtual ~VNQCHexAreaWalker() = default;
    VNQCHexAreaWalker(const VNQCHexAreaWalker&) = delete;
    VNQCHexAreaWalker& operator=(const VNQCHexAreaWalker&) = delete;

    // begin, the walk with visit for each hex, then result. The result list
    // is kept between runs and the ring counter keeps counting, so a search
    // is built fresh for each question.
    void run(int col, int row, int radius);
    // The walk alone with another per-hex call.
    template <typename Visit>
    void walk(int col, int row, int radius, Visit&& visitHex);

    // The last ring of a walk from (col, row) that holds a hex of the box
    // [c0, c1] x [r0, r1] (the distance of its farthest hex; 0 for an empty box).
    static int lastRingWithBox(int col, int row, int c0, int r0, int c1, int r1);

    // Rings below it are not visited; 0 also visits the centre.
    void setMinRadius(int r) { minRadius_ = r; }
    // The walk ends after a ring in which no visitor asked to go on.
    void setStopAfterRing(bool on) { stopAfterRing_ = on; }

    int resultCount() const { return count_; }
    int resultCapacity() const { return capacity_; }
    // nullptr while the list has never held a hit.
    const HexAreaHit* results() const { return items_.get(); }
    const HexAreaHit& hit(int i) const { return items_[i]; }
    // False when i is not below the count (the outputs are left alone).
    bool resultAt(int i, int& col, int& row) const;
    void releaseResults();
    // For a list left unsorted by its result step: the index of the first
    // hit, in the order sortHitsByValue gives, that accept takes (-1 when
    // none). The list is put in that order only as far as that hit, each
    // step in a time that grows with the log of the list's length, so a
    // wide walk whose first hits are refused is never sorted whole.
    template <typename Accept>
    int firstByValueThat(Accept&& accept);

    // The walk state visitors read at a visit.
    int ringCounter() const { return ringCounter_; }
    int radius() const { return radius_; }
    int side() const { return side_; }
    int step() const { return step_; }
    int centreCol() const { return centreCol_; }
    int centreRow() const { return centreRow_; }

protected:
    virtual void visit(int col, int row);
    virtual void begin() {}
    virtual void result() {}

    void stop() { stop_ = true; }
    void continueRing() { continueRing_ = true; }
    // The list takes its first kGrowth items at the first hit and grows by
    // kGrowth when full; earlier items keep their values.
    void addHit(int col, int row, std::int32_t value, std::int32_t extra);
    void swapHits(int a, int b);
    // Empties the list, keeping its room.
    void clearHits() { count_ = 0; }

    // Result orders. The sorts are selection sorts in which, among equal
    // items, the one found last in the current order is taken first.
    void sortHitsByValue();
    void sortHitsByValueDescending();
    void sortHitsByExtra();
    void sortHitsByValueJittered();
    void sortHitsByValueShuffleTies();
    void sortHitsByValueDescendingShuffleTies();
    void shuffleHits();
    // The chosen item's hex; false when the list is empty.
    bool pickRandomHit(int& col, int& row);
    void shuffleLeadingTies();

    VNQCGame& game_;

private:
    template <typename Better>
    void selectionSort(Better better) { selectionSortHits(items_.get(), count_, better); }
    int randomBelow(int n);

    int capacity_ = kGrowth;
    int count_ = 0;
    std::unique_ptr<HexAreaHit[]> items_;
    int centreCol_ = 0;
    int centreRow_ = 0;
    int radius_ = 0;
    int ringCounter_ = 0;
    int side_ = 0;
    int step_ = 0;
    bool stop_ = false;
    int minRadius_ = 0;
    bool stopAfterRing_ = false;
    bool continueRing_ = false;
    int width_ = 0;
    int height_ = 0;
};

// One step of the ring walk from (col, row); odd rows are shifted right.
// Directions as the hex grid numbers them (0 W ... 5 NW).
inline void walkerStep(int& col, int& row, int direction)
{
    const int odd = row & 1;
    switch (direction) {
    case 0: --col; break;
    case 1: col += odd - 1; ++row; break;
    case 2: col += odd; ++row; break;
    case 3: ++col; break;
    case 4: col += odd; --row; break;
    default: col += odd - 1; --row; break;
    }
}

// The steps of VNQCHexAreaWalker::sortHitsByValue one position at a time:
// the hit that goes to a position is the last of the least values (compared
// unsigned) among the hits not yet placed, and it changes places with the
// hit that stood there. A tree over the positions answers which that is.
class VNQCValueOrder {
public:
    VNQCValueOrder(HexAreaHit* items, int count);
    // Puts the next hit in position i, the first not yet placed.
    void place(int i);

private:
    int winner(int a, int b) const;
    void refresh(int position);

    HexAreaHit* items_;
    int leaves_ = 1;
    std::vector<int> tree_;  // the winning position of each node, -1 none
};

template <typename Accept>
int VNQCHexAreaWalker::firstByValueThat(Accept&& accept)
{
    if (count_ == 0) return -1;
    VNQCValueOrder order(items_.get(), count_);
    for (int i = 0; i < count_; ++i) {
        order.place(i);
        if (accept(items_[i])) return i;
    }
    return -1;
}

template <typename Visit>
void VNQCHexAreaWalker::walk(int col, int row, int radius, Visit&& visitHex)
{
    // The sides of a ring from its south-west corner: NW, NE, E, SE, SW, W.
    static constexpr int kSideDirections[6] = {5, 4, 3, 2, 1, 0};
    stop_ = false;
    const auto onMap = [this](int c, int r) { return c >= 0 && r >= 0 && c < width_ && r < height_; };
    if (minRadius_ == 0 && onMap(col, row)) {
        visitHex(col, row);
        if (stop_) return;
    }
    int cornerCol = col;
    int cornerRow = row;
    for (int n = 1; n <= radius; ++n) {
        ++ringCounter_;
        side_ = 0;
        walkerStep(cornerCol, cornerRow, 1);
        int c = cornerCol;
        int r = cornerRow;
        for (int s = 0; s < 6; ++s) {
            side_ = s;
            for (int t = 0; t < n; ++t) {
                step_ = t;
                walkerStep(c, r, kSideDirections[s]);
                if (n >= minRadius_ && onMap(c, r)) {
                    visitHex(c, r);
                    if (stop_) return;
                }
            }
        }
        if (stopAfterRing_) {
            if (!continueRing_) return;
            continueRing_ = false;
        }
    }
}
